/*
 * Checks the string helpers through tables of cases: ASCII-only case change, padding and cutting
 * to a width, trimming, case-blind search and replace, pipe colour codes, fields split on a
 * separator, number parsing and formatting, and line splitting and justification. Each table test
 * loops over a const array under SCOPED_TRACE, so a failure names the input that broke. Positions
 * are 1-based, with 0 for not found, and several tests pin the 255-character cap on inputs and
 * results.
 */
#include "wStrUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Single characters with byte values above 127, used to build expected output; byte 255 is the
// character that TakeLine and JustifyLine insert to fill a line.
const std::string Ch221(1, static_cast<char>(221));
const std::string Ch222(1, static_cast<char>(222));
const char Ch255 = static_cast<char>(255);

// Only 'A'..'Z' and 'a'..'z' change. The neighbours '@' and '[', just outside 'A'..'Z', must stay
// as they are, and so must every byte from 128 up, such as 142 and the High string.
TEST(StrUtilCase, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(LoCaseChar('A'), 'a');
  EXPECT_EQ(LoCaseChar('Z'), 'z');
  EXPECT_EQ(LoCaseChar('a'), 'a');
  EXPECT_EQ(LoCaseChar('@'), '@');
  EXPECT_EQ(LoCaseChar('['), '[');
  EXPECT_EQ(LoCaseChar(static_cast<char>(142)), static_cast<char>(142));
  const std::string High = "\x80\x8e\x9a\xff";
  EXPECT_EQ(UpperStr("abc XYZ 09 {}" + High), "ABC XYZ 09 {}" + High);
  EXPECT_EQ(LowerStr("abc XYZ 09 @[" + High), "abc xyz 09 @[" + High);
}

TEST(StrUtilFill, CharStrGivesNCopies) {
  EXPECT_EQ(CharStr('x', 0), "");
  EXPECT_EQ(CharStr('-', 3), "---");
  EXPECT_EQ(CharStr('#', 255).size(), 255u);
}

// PadRight and PadLeft both keep the leftmost N characters of a longer text, so PadLeft("abcdef",
// 3) gives "abc", not "def". PadCenter puts half the fill, rounded down, on the left and the rest
// on the right: "ab" to 7 leaves 5 to fill, 2 on the left and 3 on the right, giving "--ab---".
TEST(StrUtilFill, PadsAndCuts) {
  struct Case {
    const char* Name;
    // All three pad functions take (text, width, fill), so one table drives them all.
    std::string (*Fn)(std::string_view, Byte, char);
    std::string S;
    Byte N;
    char Ch;
    std::string Want;
  };
  const Case Cases[] = {
      {"PadRight cuts a longer text", PadRight, "abcdef", 3, ' ', "abc"},
      {"PadRight fills", PadRight, "ab", 5, '.', "ab..."},
      {"PadRight exact", PadRight, "abc", 3, '.', "abc"},
      {"PadRight to 0", PadRight, "abc", 0, '.', ""},
      {"PadLeft cuts keeping the left part", PadLeft, "abcdef", 3, ' ', "abc"},
      {"PadLeft one digit with zeros", PadLeft, "7", 3, '0', "007"},
      {"PadLeft exact", PadLeft, "abc", 3, '0', "abc"},
      {"PadLeft empty", PadLeft, "", 2, '*', "**"},
      {"PadCenter odd fill goes right", PadCenter, "ab", 7, '-', "--ab---"},
      {"PadCenter even fill", PadCenter, "ab", 6, '-', "--ab--"},
      {"PadCenter cuts", PadCenter, "abcdef", 4, '-', "abcd"},
      {"PadCenter exact", PadCenter, "abc", 3, '-', "abc"},
      {"PadCenter one short", PadCenter, "abc", 4, '-', "abc-"},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Fn(c.S, c.N, c.Ch), c.Want);
  }
}

// The Cut variants take the fill before the width and always return exactly N characters:
// PadLeftCut("123", '0', 2) keeps the left part "12".
TEST(StrUtilFill, PadCutVariantsAlwaysGiveExactlyN) {
  struct Case {
    std::string (*Fn)(std::string_view, char, Byte);
    std::string S;
    char Ch;
    Byte N;
    std::string Want;
  };
  const Case Cases[] = {
      {PadLeftCut, "5", '0', 2, "05"},
      {PadLeftCut, "123", '0', 2, "12"},
      {PadLeftCut, "", '0', 3, "000"},
      {PadRightCut, "ab", '.', 4, "ab.."},
      {PadRightCut, "abcdef", '.', 4, "abcd"},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.S);
    EXPECT_EQ(c.Fn(c.S, c.Ch, c.N), c.Want);
  }
  // RightLine right-aligns in 80 columns, so "end" gets 77 blanks in front and a 90-character line
  // is cut to 80.
  EXPECT_EQ(RightLine("end"), std::string(77, ' ') + "end");
  EXPECT_EQ(RightLine(std::string(90, 'x')), std::string(80, 'x'));
}

// Each case checks both ends, the left only and the right only at once. A string made only of the
// trimmed character, such as "xxxx", becomes empty in all three.
TEST(StrUtilFill, TrimsLeadingAndTrailingCharacter) {
  struct Case {
    std::string S;
    char Ch;
    std::string Both, Left, Right;
  };
  const Case Cases[] = {
      {"  ab c  ", ' ', "ab c", "ab c  ", "  ab c"},
      {"xxabxx", 'x', "ab", "abxx", "xxab"},
      {"xxxx", 'x', "", "", ""},
      {"", 'x', "", "", ""},
      {"ab", 'x', "ab", "ab", "ab"},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.S);
    EXPECT_EQ(TrimChar(c.S, c.Ch), c.Both);
    EXPECT_EQ(TrimLeftChar(c.S, c.Ch), c.Left);
    EXPECT_EQ(TrimRightChar(c.S, c.Ch), c.Right);
  }
}

// AddSlash adds '/' only when it is missing, and an empty path becomes "/". StripSlash removes a
// trailing slash and leaves a path without one as it is.
TEST(StrUtilFill, SlashesAndStripping) {
  EXPECT_EQ(AddSlash(""), "/");
  EXPECT_EQ(AddSlash("/home"), "/home/");
  EXPECT_EQ(AddSlash("/home/"), "/home/");
  EXPECT_EQ(StripSlash("/home/"), "/home");
  EXPECT_EQ(StripSlash("/home"), "/home");
  EXPECT_EQ(StripSlash(""), "");
  EXPECT_EQ(StripChar("a-b--c-", '-'), "abc");
  // The literal is split so that \x01 and \x1f do not take the next letter as another hex digit.
  // Control bytes below 32, tab included, are dropped, while 127 is kept.
  EXPECT_EQ(StripCtrl(std::string("a\x01" "b\tc\x1f" "d\x7f", 8)), "abcd\x7f");
  // CenterLine centres in 80 columns with the left margin rounded down and adds nothing on the
  // right: "abcd" gets (80-4)/2 = 38 blanks, and "abc" gets 77/2, which is also 38.
  EXPECT_EQ(CenterLine("abcd"), std::string(38, ' ') + "abcd");
  EXPECT_EQ(CenterLine("abc"), std::string(38, ' ') + "abc");
  EXPECT_EQ(CenterLine(std::string(80, 'x')), std::string(80, 'x'));
  // CutToLastBlank keeps the text up to and including its last blank, and gives "" when there is
  // no blank.
  EXPECT_EQ(CutToLastBlank("one two three"), "one two ");
  EXPECT_EQ(CutToLastBlank("none"), "");
  EXPECT_EQ(IfStr(true, "a", "b"), "a");
  EXPECT_EQ(IfStr(false, "a", "b"), "b");
}

// The result is the 1-based start of Sub in S, found without regard to case: "yy" in "dd/YY"
// starts at 4. An absent, empty or longer Sub gives 0, and ContainsNoCase is true exactly when the
// position is above 0.
TEST(StrUtilSearch, PosNoCaseIgnoresCase) {
  struct Case {
    std::string Sub, S;
    Byte Want;
  };
  const Case Cases[] = {
      {"yy", "dd/YY", 4}, {"YY", "dd/yy", 4}, {"abc", "xxABC", 3}, {"q", "abc", 0},
      {"", "abc", 0},     {"abcd", "abc", 0}, {"a", "a", 1},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Sub + " in " + c.S);
    EXPECT_EQ(PosNoCase(c.Sub, c.S), c.Want);
    EXPECT_EQ(ContainsNoCase(c.Sub, c.S), c.Want > 0);
  }
}

// Matching ignores case, and each round searches again from the start of the text changed so far,
// so "xaab" with "ab" to "b" becomes "xab" and then "xb". Because of that restart, a replacement
// that holds the searched text, in any case, would be found again; such input comes back
// unchanged.
TEST(StrUtilSearch, ReplaceAllWithoutRegardToCase) {
  struct Case {
    std::string S, Find, Repl, Want;
  };
  const Case Cases[] = {
      {"YYYY-yy", "YY", "27", "2727-27"},
      {"banana", "a", "aa", "banana"},  // the replacement holds the searched text
      {"banana", "A", "a", "banana"},   // the same, only in another case
      {"Hello hello HELLO", "hello", "bye", "bye bye bye"},
      {"abc", "", "x", "abc"},
      {"abc", "z", "x", "abc"},
      {"aaa", "aa", "b", "ba"},
      {"xaab", "ab", "b", "xb"},  // each search starts again at the beginning
      {"abc", "b", "", "ac"},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.S + " / " + c.Find + " -> " + c.Repl);
    EXPECT_EQ(ReplaceAll(c.S, c.Find, c.Repl), c.Want);
  }
}

// Turning 200 'a' characters into "bcd" would give 600 characters. The result is cut to 255, and
// what is kept holds no 'a'.
TEST(StrUtilSearch, ReplaceAllCutsTo255) {
  const std::string R = ReplaceAll(std::string(200, 'a'), "a", "bcd");
  EXPECT_EQ(R.size(), 255u);
  EXPECT_EQ(R.find('a'), std::string::npos);
}

// A '|' with at least two characters after it starts a three-character code that takes no column,
// whatever those two are: "|xy" and "|||" both count 0. A '|' with fewer than two characters after
// it is shown text, so "ab|1" counts 4. PipePadWidth adds the hidden length to the width: "|07Hi"
// hides 3, so 10 becomes 13.
TEST(StrUtilPipes, PipeLengthCountsShownCharacters) {
  struct Case {
    std::string S;
    Byte Want;
  };
  const Case Cases[] = {
      {"|07Hello|1", 7}, {"Hello", 5}, {"|07|15ab", 2}, {"|", 1}, {"ab|", 3},
      {"ab|1", 4},       {"|xy", 0},   {"", 0},         {"|||", 0},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.S);
    EXPECT_EQ(PipeLength(c.S), c.Want);
  }
  EXPECT_EQ(PipePadWidth("|07Hi", 10), 13);
  EXPECT_EQ(PipePadWidth("Hi", 10), 10);
}

// StripPipeColors removes a '|' only when the next two characters read as a number from 0 to 23,
// and keeps "|24" or "|PM". StripPipes removes every '|' that has two characters after it. "||07"
// shows the scan: for colours the first '|' with "|0" is no number and stays, then "|07" goes,
// leaving "|"; StripPipes drops "||0" and leaves "7".
TEST(StrUtilPipes, StripAndMakeColourCodes) {
  struct Case {
    std::string S, Colors, All;
  };
  const Case Cases[] = {
      {"|07Hi|23x", "Hix", "Hix"},
      {"|00a", "a", "a"},
      {"|24a|99b", "|24a|99b", "ab"},
      {"|PMtext", "|PMtext", "text"},
      {"ab|1", "ab|1", "ab"},
      {"ab|", "ab|", "ab"},
      {"||07", "|", "7"},
      {"|$Fa|&7b", "ab", "ab"},         // pairs that read as numbers 1..23 in any base
      {"| 5a|+9b", "ab", "ab"},
      {"|-1a|1 b", "|-1a|1 b", "ab"},   // a negative number and a trailing blank are no colours
      {"|0xa", "|0xa", "a"},            // a prefix without digits is no number
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.S);
    EXPECT_EQ(StripPipeColors(c.S), c.Colors);
    EXPECT_EQ(StripPipes(c.S), c.All);
  }
  // Values 0 to 15 give a code with two zero-padded digits; 16 gives "|07".
  EXPECT_EQ(PipeColor(0), "|00");
  EXPECT_EQ(PipeColor(7), "|07");
  EXPECT_EQ(PipeColor(15), "|15");
  EXPECT_EQ(PipeColor(16), "|07");
}

// With '|', every separator starts a new field, so empty fields count: "||" has 3. With a blank, a
// run of blanks counts as one separator and leading blanks are skipped, but a trailing blank still
// opens an empty last word: "one two " has 3, while "   " has 0.
TEST(StrUtilWords, WordCountCountsSeparators) {
  struct Case {
    std::string S;
    char Sep;
    Byte Want;
  };
  const Case Cases[] = {
      {"", '|', 0},          {"one", '|', 1},       {"a|b", '|', 2},     {"a|b|", '|', 3},
      {"|b", '|', 2},        {"||", '|', 3},        {"", ' ', 0},        {"   ", ' ', 0},
      {"  one two", ' ', 2}, {"one   two", ' ', 2}, {"one two ", ' ', 3}, {"one", ' ', 1},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE("[" + c.S + "] sep " + c.Sep);
    EXPECT_EQ(WordCount(c.S, c.Sep), c.Want);
  }
}

// N is 1-based, and 0 gives the same as 1 ("a|b" gives "a" for both). Text without the separator
// gives "" for every N. A leading '|' makes field 1 empty in "|07|15", and blanks are grouped as
// in WordCount.
TEST(StrUtilWords, WordGetTakesTheNthField) {
  struct Case {
    Byte N;
    std::string S;
    char Sep;
    std::string Want;
  };
  const Case Cases[] = {
      {1, "no separator", '|', ""},
      {2, "no separator", '|', ""},
      {0, "|07|15", '|', ""},
      {1, "|07|15", '|', ""},
      {2, "|07|15", '|', "07"},
      {3, "|07|15", '|', "15"},
      {4, "|07|15", '|', ""},
      {0, "a|b", '|', "a"},
      {1, "a|b", '|', "a"},
      {2, "a||c", '|', ""},
      {3, "a||c", '|', "c"},
      {1, "  one   two ", ' ', "one"},
      {2, "  one   two ", ' ', "two"},
      {3, "  one   two ", ' ', ""},
      {9, "a b", ' ', ""},
      {255, "a|b", '|', ""},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE("[" + c.S + "] #" + std::to_string(c.N));
    EXPECT_EQ(WordGet(c.N, c.S, c.Sep), c.Want);
  }
}

// The result is the 1-based start of word N, with 0 treated as 1. Asking past the last word gives
// the start of the last word ("a b c" with 5 gives 5), and a text with one word or none gives 1.
// In "one   two", word 2 starts at 7, after three blanks.
TEST(StrUtilWords, WordPosFindsWordStart) {
  struct Case {
    Byte N;
    std::string S;
    char Sep;
    Byte Want;
  };
  const Case Cases[] = {
      {0, "one two", ' ', 1},     {1, "one two", ' ', 1},     {2, "one two", ' ', 5},
      {2, "one   two", ' ', 7},   {3, "a b c", ' ', 5},       {5, "a b c", ' ', 5},
      {3, "a b c   ", ' ', 5},    {2, "single", ' ', 1},      {2, "", ' ', 1},
      {2, "x|y", '|', 3},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE("[" + c.S + "] #" + std::to_string(c.N));
    EXPECT_EQ(WordPos(c.N, c.S, c.Sep), c.Want);
  }
}

// A valid text is optional leading blanks or tabs, one sign, then a base prefix ($, x, X or 0x for
// hex, % for binary, & for octal) and digits of that base, with nothing after them. Anything else
// gives 0. Decimal must fit the signed 32-bit range, while prefixed forms may fill all 32 bits and
// wrap, so "$FFFFFFFF" is -1 and "$80000000" is INT32_MIN. One bit more, "$100000000", gives 0,
// and leading zeros never count as overflow.
TEST(StrUtilNumbers, StrToNumReadsTheNumberSyntax) {
  struct Case {
    std::string S;
    std::int32_t Want;
  };
  const Case Cases[] = {
      {"12", 12},
      {" 12", 12},
      {"\t 12", 12},
      {"+12", 12},
      {"-12", -12},
      {"0", 0},
      {"007", 7},
      {"$1F", 31},
      {"$1f", 31},
      {"X1F", 31},
      {"x1F", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-$10", -16},
      {"%101", 5},
      {"&17", 15},
      {"$000000FF", 255},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", 0},
      {"-2147483649", 0},
      {"99999999999", 0},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$7FFFFFFF", 2147483647},
      {"$100000000", 0},
      {"%11111111111111111111111111111111", -1},
      {"&37777777777", -1},
      {"&40000000000", 0},
      {"00000000000000000000012", 12},
      {"$00000000000FF", 255},
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"+", 0},
      {"$", 0},
      {"0x", 0},
      {"%", 0},
      {"-$", 0},
      {"1A", 0},
      {"12 ", 0},
      {"1 2", 0},
      {"--1", 0},
      {"+-1", 0},
      {"%102", 0},
      {"&8", 0},
      {"$G", 0},
      {"1.5", 0},
      {"- 1", 0},
      {"$ 1", 0},
      {std::string("12\0zz", 5), 12},
      {std::string("\0" "12", 3), 0},
      {"07", 7},
      {"23", 23},
      {"&1", 1},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE("[" + c.S + "]");
    // The cases built with an explicit length hold a NUL byte, and reading stops there: "12"
    // before the NUL gives 12, and a leading NUL gives 0.
    EXPECT_EQ(StrToNum(c.S), c.Want);
  }
}

// The default comes back only for text that is not a valid number, including a number out of
// range. A valid "0" or "-0" gives 0, not 99.
TEST(StrUtilNumbers, StrToNumDefGivesDefaultOnlyForInvalidText) {
  struct Case {
    std::string S;
    std::int32_t Want;
  };
  const Case Cases[] = {
      {"0", 0}, {"-0", 0}, {"$ff", 255}, {"", 99}, {"zz", 99}, {"2147483648", 99}, {"0x", 99},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE("[" + c.S + "]");
    EXPECT_EQ(StrToNumDef(c.S, 99), c.Want);
  }
}

// TwoDigits keeps the first two characters of the number's text and pads a single digit with a
// zero, so 123 gives "12" and -123 gives "-1". CommaNum groups digits by three from the right and
// keeps the sign in front, INT32_MIN included.
TEST(StrUtilNumbers, NumberToText) {
  struct Case {
    std::int32_t N;
    std::string Num, Two, Comma;
  };
  const Case Cases[] = {
      {0, "0", "00", "0"},
      {5, "5", "05", "5"},
      {42, "42", "42", "42"},
      {123, "123", "12", "123"},
      {999, "999", "99", "999"},
      {1000, "1000", "10", "1,000"},
      {123456, "123456", "12", "123,456"},
      {1234567, "1234567", "12", "1,234,567"},
      {-5, "-5", "-5", "-5"},
      {-123, "-123", "-1", "-123"},
      {-1234, "-1234", "-1", "-1,234"},
      {INT32_MIN, "-2147483648", "-2", "-2,147,483,648"},
      {INT32_MAX, "2147483647", "21", "2,147,483,647"},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.N);
    EXPECT_EQ(NumToStr(c.N), c.Num);
    EXPECT_EQ(TwoDigits(c.N), c.Two);
    EXPECT_EQ(CommaNum(c.N), c.Comma);
  }
}

// HexByte always gives two lowercase digits. HexStr pads with zeros up to Digits but never cuts,
// shows a negative value as its 32-bit two's complement (-1 with 8 digits is "ffffffff"), and
// still writes "0" for zero with 0 digits.
TEST(StrUtilNumbers, HexText) {
  EXPECT_EQ(HexByte(171), "ab");
  EXPECT_EQ(HexByte(0), "00");
  EXPECT_EQ(HexByte(15), "0f");
  EXPECT_EQ(HexByte(255), "ff");
  struct Case {
    std::int32_t V;
    Byte Digits;
    std::string Want;
  };
  const Case Cases[] = {
      {255, 4, "00ff"},  {0, 2, "00"},          {0, 0, "0"},          {-1, 8, "ffffffff"},
      {0x1234, 2, "1234"},  // a value wider than Digits keeps every digit
      {0xABC, 3, "abc"}, {1, 10, "0000000001"},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.V);
    EXPECT_EQ(HexStr(c.V, c.Digits), c.Want);
  }
}

// FloatStr rounds to the given decimals and right-aligns in 10 columns. A wider result such as
// "1234567890.5" is not cut to 10, but any result stops at 255 characters, as 1e300 with 200
// decimals shows.
TEST(StrUtilNumbers, FloatStrRightAlignsInTen) {
  struct Case {
    double X;
    Byte Decimals;
    std::string Want;
  };
  const Case Cases[] = {
      {3.14159, 2, "      3.14"},
      {-2.5, 1, "      -2.5"},
      {42.0, 0, "        42"},
      {1234567890.5, 1, "1234567890.5"},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Want);
    EXPECT_EQ(FloatStr(c.X, c.Decimals), c.Want);
  }
  EXPECT_EQ(FloatStr(1e300, 200).size(), 255u);
}

// Bytes show as "b" up to 999, then the count is divided by 1000 per unit with halves rounding up
// (1499 gives 1K, 1500 gives 2K, 2,500,000 gives 3M). Each upper bound is inclusive: 1,000,000 is
// still " 1000K", and 1,000,001 becomes "1M". The number is right-aligned in five columns before
// the unit letter.
TEST(StrUtilNumbers, SizeStrPicksUnit) {
  struct Case {
    std::int32_t N;
    std::string Want;
  };
  const Case Cases[] = {
      {0, "    0b"},          {999, "  999b"},         {1000, "    1K"},        {1499, "    1K"},
      {1500, "    2K"},       {999999, " 1000K"},      {1000000, " 1000K"},     {1000001, "    1M"},
      {2500000, "    3M"},    {1000000000, " 1000M"},  {1000000001, "    1G"}, {INT32_MAX, "    2G"},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.N);
    EXPECT_EQ(SizeStr(c.N), c.Want);
  }
}

// YesNoStr pads "No" to three characters, the width of "Yes". HotkeyLabel puts the first character
// between Ch221 and Ch222 after the codes "|00|23", then switches to "|07|16" for the rest; empty
// input gives "".
TEST(StrUtilLabels, YesNoAndHotkey) {
  EXPECT_EQ(YesNoStr(true), "Yes");
  EXPECT_EQ(YesNoStr(false), "No ");
  EXPECT_EQ(HotkeyLabel("Save"), "|00|23" + Ch221 + "S" + Ch222 + "|07|16ave");
  EXPECT_EQ(HotkeyLabel("X"), "|00|23" + Ch221 + "X" + Ch222 + "|07|16");
  EXPECT_EQ(HotkeyLabel(""), "");
}

// The first A and the first B anywhere in S are found. If either is missing the result is "not
// found"; if B does not start after the end of A the result is "", as in "abc" where B at 2 starts
// inside A ending at 3. Otherwise the text between them is returned.
TEST(StrUtilText, TextBetweenMarkers) {
  struct Case {
    std::string S, A, B, Want;
  };
  const Case Cases[] = {
      {"key=[value] rest", "[", "]", "value"},
      {"<<x>>", "<<", ">>", "x"},
      {"[]", "[", "]", ""},
      {"no markers", "[", "]", "not found"},
      {"only [open", "[", "]", "not found"},
      {"only ]close", "[", "]", "not found"},
      {"]b[a]", "[", "]", ""},  // the first B comes before the first A
      {"[", "[", "[", ""},
      {"say \"hi\" now", "\"", "\"", ""},  // the same marker twice: both are its first occurrence
      {"abc", "ab", "b", ""},                // B starts inside A
      {"x[a]y]", "[", "]", "a"},             // the first B after A ends the text
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.S);
    EXPECT_EQ(TextBetween(c.S, c.A, c.B), c.Want);
  }
}

// ArrayToStr reads at most the given count and stops at the first NUL, so an array filled to the
// end without a NUL still converts.
TEST(StrUtilText, ArrayToStrStopsAtZero) {
  const char Data[6] = {'a', 'b', 'c', '\0', 'd', 'e'};
  EXPECT_EQ(ArrayToStr(Data, 6), "abc");
  EXPECT_EQ(ArrayToStr(Data, 2), "ab");
  EXPECT_EQ(ArrayToStr(Data, 0), "");
  const char Full[3] = {'x', 'y', 'z'};
  EXPECT_EQ(ArrayToStr(Full, 3), "xyz");
}

// SplitAtBlank splits only at the last blank whose 1-based position is below Size and returns that
// position. The blank goes into neither part, and Rest is overwritten, with "" when there is no
// split. "one two three" with 8 finds the blanks at 4 and 8, takes 4, and leaves "one" and "two
// three". Text shorter than Size, a Size of 0, or no blank below Size leave S whole and return 0.
TEST(StrUtilText, SplitAtBlank) {
  struct Case {
    std::string S;
    Byte Size;
    std::string WantS, WantRest;
    Byte Want;
  };
  const Case Cases[] = {
      {"one two three", 10, "one two", "three", 8},
      {"one two three", 8, "one", "two three", 4},
      {"one two", 20, "one two", "", 0},     // shorter than Size
      {"onetwothree", 5, "onetwothree", "", 0},  // no blank
      {"abcdef gh", 5, "abcdef gh", "", 0},  // no blank below Size
      {"a b", 0, "a b", "", 0},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.S + " / " + std::to_string(c.Size));
    std::string S = c.S, Rest = "old";
    EXPECT_EQ(SplitAtBlank(S, Rest, c.Size), c.Want);
    EXPECT_EQ(S, c.WantS);
    EXPECT_EQ(Rest, c.WantRest);
  }
}

// TakeLine cuts off up to Width characters, ending after the last blank inside them, and leaves
// the remainder in S; without a blank it cuts hard at Width. With true the line is also justified:
// from "aa bb cc dd" at 9 it takes "aa bb cc ", drops the trailing blank to get 8 characters, and
// puts one Ch255 after the first blank, while S keeps "dd".
TEST(StrUtilText, TakeLineWrapsAtLastBlank) {
  struct Case {
    std::string S;
    Byte Width;
    std::string Line, Rest;
  };
  const Case Cases[] = {
      {"the quick brown fox", 10, "the quick ", "brown fox"},
      {"short", 10, "short", ""},
      {"abcdefghijkl", 5, "abcde", "fghijkl"},
      {"exactly10!", 10, "exactly10!", ""},
      {"", 5, "", ""},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.S);
    std::string S = c.S;
    EXPECT_EQ(TakeLine(S, c.Width, false), c.Line);
    EXPECT_EQ(S, c.Rest);
  }
  std::string S = "aa bb cc dd";
  EXPECT_EQ(TakeLine(S, 9, true), std::string("aa ") + Ch255 + "bb" + " cc");
  EXPECT_EQ(S, "dd");
}

// Each case expects the missing width to be filled by inserting F after blanks, one blank after
// another from the left and round again when needed: "a b c" at 7 needs 2, one after each blank,
// and "a b" at 6 puts all 3 after its only blank. A text with no blank, or already at or over
// Width, is returned unchanged.
TEST(StrUtilText, JustifyLineFillsToWidth) {
  const std::string F(1, Ch255);
  struct Case {
    std::string S;
    Byte Width;
    std::string Want;
  };
  const Case Cases[] = {
      {"a b c", 7, "a " + F + "b " + F + "c"},
      {"  a b ", 4, "a " + F + "b"},          // leading blanks and one trailing blank go
      {"a b", 6, "a " + F + F + F + "b"},
      {"End. a b", 10, "End. " + F + "a " + F + "b"},  // starts from the first full stop
      {"a b.", 5, "a " + F + "b."},           // a full stop at the end starts from 1
      {"nospace", 10, "nospace"},
      {"a b", 3, "a b"},
      {"abc def ghi", 5, "abc def ghi"},  // longer than Width stays as it is
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.S);
    EXPECT_EQ(JustifyLine(c.S, c.Width), c.Want);
  }
}

// Inputs longer than 255 are taken as 255 characters, and results stop at 255 too: AddSlash on 255
// characters cannot grow, and HotkeyLabel's added codes still end at 255.
TEST(StrUtilLimits, LongInputsAreTakenAs255Characters) {
  const std::string Long(300, 'a');
  EXPECT_EQ(UpperStr(Long).size(), 255u);
  EXPECT_EQ(PipeLength(Long), 255);
  EXPECT_EQ(AddSlash(std::string(255, 'a')).size(), 255u);
  EXPECT_EQ(HotkeyLabel(Long).size(), 255u);
  EXPECT_EQ(PadLeft(Long, 255, ' ').size(), 255u);
}

}  // namespace
