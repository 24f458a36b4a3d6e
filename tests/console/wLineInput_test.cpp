// Line input fields, the numeric field and the Yes/No bars, driven by keys
// scripted as the terminal sends them and checked on the shadow screen.
#include "wLineInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleTestKit.h"
#include "wConsole.h"

namespace {

// Keys that no terminal byte sequence decodes to, and Ctrl-Y.
const TKeyStep kCtrlLeft = Ext(kScanCtrlLeft), kCtrlRight = Ext(kScanCtrlRight);
const std::string kCtrlY = Ctrl('y');

// Keys from text, one per byte, then any further keys.
std::vector<TKeyStep> K(const std::string& Text, const std::vector<TKeyStep>& More = {}) {
  std::vector<TKeyStep> V;
  for (char C : Text) V.emplace_back(C);
  V.insert(V.end(), More.begin(), More.end());
  return V;
}

class LineInput : public TConsoleFixture {
 protected:
  // Clears any keys left from a previous call before adding, so one case's unused keys never reach
  // the next field.
  void Script(const std::vector<TKeyStep>& Ks) {
    Keys.Set({});
    Keys.Add(Ks);
  }
  void AllKeysUsed() {
    EXPECT_TRUE(Keys.Done()) << "keys left over";
  }
  // Runs InputStr at (5, 3) and returns the result.
  std::string Edit(int Field, int MaxLen, int Mode, const std::string& Default,
                   const std::vector<TKeyStep>& Ks) {
    Script(Ks);
    std::string R = InputStr(5, 3, Field, MaxLen, Mode, Default);
    AllKeysUsed();
    return R;
  }
  // The field of Field columns at (5, 3): text, then 0xB0 marks shown as '#'.
  std::string Shown(int Field) const {
    std::string S = Row(3, 5, 5 + Field - 1);
    for (char& C : S)
      if (static_cast<Byte>(C) == 0xB0) C = '#';
    return S;
  }
};

// Defaults of the shared input settings: only CR ends a field, text attribute 0x1F, fill attribute
// 0x17, fill byte 0xB0.
TEST_F(LineInput, StartValues) {
  EXPECT_EQ(InputLoChars, "\r");
  EXPECT_TRUE(InputHiChars.empty());
  EXPECT_EQ(InputExitKey, 0);
  EXPECT_EQ(InputAttr, 0x1F);
  EXPECT_EQ(static_cast<Byte>(InputFillChar), 0xB0);
  EXPECT_EQ(InputFillAttr, 0x17);
  EXPECT_FALSE(InputChanged);
}

// Trailing members default to mode 1, field width 20 and maximum length 40; cases that need others
// give them after Want.
struct EditCase {
  const char* Name;
  std::string Default;
  std::vector<TKeyStep> Keys;  // Enter is added
  std::string Want;
  int Mode = 1;
  int Field = 20, MaxLen = 40;
};

TEST_F(LineInput, EditingKeys) {
  // Modes as the cases show: 0 takes digits and '-' anywhere, 1 takes any printable byte, 2
  // upper-cases ASCII letters and leaves byte 0x82 as is, 3 builds a date and adds '/' after the
  // second and fourth digit, 4 and 9 take no typing. Byte 255 is never typed; 254 is. Control
  // bytes and unlisted extended keys are ignored.
  const EditCase Cases[] = {
      {"typing appends", "", K("hello"), "hello"},
      {"backspace", "abc", {kBackspace}, "ab"},
      {"backspace at the start", "abc", {kHome, kBackspace}, "abc"},
      {"backspace in the middle", "abc", {kLeft, kBackspace}, "ac"},
      {"del", "abc", {kHome, kDel}, "bc"},
      {"del at the end", "abc", {kDel}, "abc"},
      {"left then type inserts", "abc", {kLeft, kLeft, 'X'}, "aXbc"},
      {"left at the start", "abc", {kHome, kLeft, 'X'}, "Xabc"},
      {"right", "abc", {kHome, kRight, 'X'}, "aXbc"},
      {"right at the end", "abc", {kRight, 'X'}, "abcX"},
      {"home", "abc", {kHome, 'X'}, "Xabc"},
      {"end", "abc", {kHome, kEnd, 'X'}, "abcX"},
      {"ctrl-y clears", "abc", {kCtrlY, 'z'}, "z"},
      {"max length", "", K("abcdef"), "abc", 1, 20, 3},
      {"max length in the middle", "abc", {kHome, 'X'}, "abc", 1, 20, 3},
      {"unknown extended keys are ignored", "ab", {kF1, kUp, 'c'}, "abc"},
      {"control characters are ignored", "ab", {char(1), char(2), kTab, kEsc, 'c'}, "abc"},
      {"255 is no printable character", "ab", {char(0xFF), 'c'}, "abc"},
      {"254 is", "ab", {char(0xFE)}, "ab\xFE"},
      // word left: to the first character of the word left of the cursor
      {"word left from the end", "one two three", {kCtrlLeft, 'X'}, "one two Xthree"},
      {"word left twice", "one two three", {kCtrlLeft, kCtrlLeft, 'X'}, "one Xtwo three"},
      {"word left to the start", "one two three", {kCtrlLeft, kCtrlLeft, kCtrlLeft, 'X'},
       "Xone two three"},
      {"word left at the start of the field", "one two", {kHome, kCtrlLeft, 'X'}, "Xone two"},
      {"word left inside a word", "one two", {kLeft, kLeft, kCtrlLeft, 'X'}, "one Xtwo"},
      {"word left from a blank", "one two", {kHome, kRight, kRight, kRight, kCtrlLeft, 'X'},
       "Xone two"},
      {"word left over trailing blanks", "one   ", {kCtrlLeft, 'X'}, "Xone   "},
      {"word left with a leading blank at the start", "  ab", {kHome, kCtrlLeft, 'X'}, "X  ab"},
      {"word left over leading blanks", "  ab", {kCtrlLeft, kCtrlLeft, 'X'}, "X  ab"},
      {"word left in an empty field", "", {kCtrlLeft, 'X'}, "X"},
      // word right: just past the next blank
      {"word right", "one two three", {kHome, kCtrlRight, 'X'}, "one Xtwo three"},
      {"word right twice", "one two three", {kHome, kCtrlRight, kCtrlRight, 'X'},
       "one two Xthree"},
      {"word right to the end", "one two three", {kHome, kCtrlRight, kCtrlRight, kCtrlRight, 'X'},
       "one two threeX"},
      {"word right at the end", "one", {kCtrlRight, 'X'}, "oneX"},
      {"word right from a blank", "a  b", {kHome, kRight, kCtrlRight, 'X'}, "a X b"},
      {"word right in an empty field", "", {kCtrlRight, 'X'}, "X"},
      // modes
      {"mode 0 digits and minus", "", K("a1-b2.3"), "1-23", 0},
      {"mode 0 minus anywhere", "", K("12-3"), "12-3", 0},
      {"mode 1 everything", "", K("a B-!"), "a B-!", 1},
      {"mode 2 upper-cases letters", "", K("abC1 \x82"), "ABC1 \x82", 2},
      {"mode 3 date", "", K("1231"), "12/31/", 3},
      {"mode 3 full date", "", K("12311999"), "12/31/1999", 3},
      {"mode 3 digits only", "", K("1a2"), "12/", 3},
      {"mode 3 backspace removes the slash", "", K("12", {kBackspace}), "12", 3},
      {"mode 3 a digit after the removed slash", "", K("12", {kBackspace, '3'}), "12/3", 3},
      {"mode 4 nothing", "x", K("abc12"), "x", 4},
      {"mode 9 nothing", "x", K("abc12"), "x", 9},
  };
  for (const EditCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A copy, so Enter can be appended without changing the table.
    std::vector<TKeyStep> Ks = C.Keys;
    Ks.push_back(kEnter);
    EXPECT_EQ(Edit(C.Field, C.MaxLen, C.Mode, C.Default, Ks), C.Want);
    EXPECT_EQ(InputExitKey, '\r');
    // InputChanged compares the result with the default, not whether keys were pressed: "backspace
    // at the start" returns "abc", equal to the default, so it is false.
    EXPECT_EQ(InputChanged, C.Want != C.Default);
  }
}

// InputLoChars lists byte keys that end a field and InputHiChars lists extended codes. In this
// test kUp ends a field with InputExitKey 72 and kF1 with 59. The settings are globals and stay in
// force for later calls.
TEST_F(LineInput, OnlyExitKeysEndAField) {
  // Start values: Esc and Tab are ignored, only Enter ends.
  EXPECT_EQ(Edit(10, 10, 1, "a", {kEsc, kTab, kUp, kEnter}), "a");
  EXPECT_EQ(InputExitKey, '\r');
  EXPECT_FALSE(InputChanged);

  InputLoChars = "\t\r\x1b";
  EXPECT_EQ(Edit(10, 10, 1, "a", {'b', kEsc}), "ab");  // the caller decides what Esc means
  EXPECT_EQ(InputExitKey, 27);
  EXPECT_TRUE(InputChanged);
  // The settings persist: a later field also ends on Tab.
  EXPECT_EQ(Edit(10, 10, 1, "", {kTab}), "");
  EXPECT_EQ(InputExitKey, '\t');

  InputHiChars = std::string(1, char(72)) + char(59);
  EXPECT_EQ(Edit(10, 10, 1, "q", {kHome, 'z', kUp}), "zq");
  EXPECT_EQ(InputExitKey, 72);
  EXPECT_EQ(Edit(10, 10, 1, "q", {kF1}), "q");
  EXPECT_EQ(InputExitKey, 59);
  EXPECT_FALSE(InputChanged);
  // An editing key stays an editing key even when listed.
  InputHiChars = std::string(1, char(71));
  EXPECT_EQ(Edit(10, 10, 1, "q", {kHome, 'z', kEnter}), "zq");
}

// The 100-byte default is cut to 80. The result equals the cut default, so InputChanged is false.
TEST_F(LineInput, DefaultIsCutToEightyAndCompared) {
  const std::string Long(100, 'd');
  EXPECT_EQ(Edit(20, 255, 1, Long, {kEnter}), std::string(80, 'd'));
  EXPECT_FALSE(InputChanged);
  // A MaxLen above 80 counts as 80.
  std::vector<TKeyStep> Ks(90, 'x');
  Ks.push_back(kEnter);
  EXPECT_EQ(Edit(20, 255, 1, "", Ks), std::string(80, 'x'));
}

// With "ab" in a 6-wide field: columns 5 and 6 get the text attribute, columns 7 to 10 get the
// fill attribute, and the cursor waits at column 7, just after the text.
TEST_F(LineInput, DrawsTextFillAndCursor) {
  Script({kEnter});
  InputStr(5, 3, 6, 10, 1, "ab");
  EXPECT_EQ(Shown(6), "ab####");
  EXPECT_EQ(At(5, 3), 0x1F);
  EXPECT_EQ(At(6, 3), 0x1F);
  for (int X = 7; X <= 10; ++X) EXPECT_EQ(At(X, 3), 0x17);
  EXPECT_EQ(Ch(11, 3), ' ');  // nothing beyond the field
  EXPECT_EQ(WhereX(), 7);
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(Out->TextAttr, 0x1F);  // the field's attribute stays set

  Script({kEnter});
  // InputStrAttr takes the text attribute, fill attribute and fill byte as arguments; here the
  // text gets 0x4E and the fill is '.' with 0x21.
  InputStrAttr(5, 3, 6, 10, 1, 0x4E, 0x21, '.', "xyz");
  EXPECT_EQ(Row(3, 5, 10), "xyz...");
  EXPECT_EQ(At(5, 3), 0x4E);
  EXPECT_EQ(At(8, 3), 0x21);
  EXPECT_EQ(Out->TextAttr, 0x4E);

  // Changing the globals changes how later InputStr fields are drawn.
  InputFillChar = '_';
  InputAttr = 0x30;
  InputFillAttr = 0x03;
  Script({kEnter});
  InputStr(5, 3, 6, 10, 1, "k");
  EXPECT_EQ(Row(3, 5, 10), "k_____");
  EXPECT_EQ(At(5, 3), 0x30);
  EXPECT_EQ(At(6, 3), 0x03);
}

struct ScrollCase {
  const char* Name;
  std::string Default;
  std::vector<TKeyStep> Keys;  // Enter is added
  int Field, MaxLen;
  std::string Shown;      // the field, fill as '#'
  int CursorCol;          // column inside the field, 1-based
};

// With Field 10 and MaxLen 20, typing keeps the last column free for the cursor: 9 bytes fit, and
// each further one shifts the view by one. When Field equals MaxLen there is no scrolling, and the
// cursor may rest at column 11.
TEST_F(LineInput, HorizontalScrolling) {
  const ScrollCase Cases[] = {
      {"nine characters fit", "", K("abcdefghi"), 10, 20, "abcdefghi#", 10},
      {"the tenth scrolls once", "", K("abcdefghij"), 10, 20, "bcdefghij#", 10},
      {"every further one again", "", K("abcdefghijk"), 10, 20, "cdefghijk#", 10},
      {"a long default shows its end", "abcdefghijkl", {}, 10, 20, "cdefghijkl", 11},
      {"home shows the beginning", "abcdefghijkl", {kHome}, 10, 20, "abcdefghij", 1},
      {"end of a long text", "abcdefghijkl", {kHome, kEnd}, 10, 20, "cdefghijkl", 11},
      {"right to the end", "abcdefghij",
       {kHome, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight},
       10, 20, "abcdefghij", 11},
      {"right past the last column scrolls", "abcdefghijkl", {kHome, kRight, kRight, kRight,
       kRight, kRight, kRight, kRight, kRight, kRight, kRight}, 10, 20, "bcdefghijk", 10},
      {"left at the first column scrolls back", "abcdefghijkl",
       {kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft},
       10, 20, "bcdefghijk", 1},
      {"backspace at the first column scrolls back", "abcdefghijkl",
       {kHome, kEnd, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft,
        kBackspace},
       10, 20, "cdefghijkl", 1},
      {"backspace inside the field", "abcdefghijkl",
       {kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kBackspace},
       10, 20, "defghijkl#", 1},
      {"field equal to max length never scrolls", "", K("abcdefghijkl"), 10, 10, "abcdefghij",
       11},
      {"ctrl-y empties and fills", "abcdefghijkl", {kCtrlY}, 10, 20, "##########", 1},
      {"del redraws from the cursor", "abcdef", {kHome, kRight, kDel}, 10, 20, "acdef#####", 2},
      {"insert redraws from the cursor", "abcdef", {kHome, 'X'}, 10, 20, "Xabcdef###", 2},
      {"word left scrolls back", "aaaa bbbbbbbbbbbbbbbb", {kCtrlLeft, kCtrlLeft}, 10, 30,
       "aaaa bbbbb", 1},
      {"word right scrolls on", "aaaa bbbbbbbbbbbbbbbb", {kHome, kCtrlRight, kCtrlRight}, 10,
       30, "bbbbbbbbbb", 11},
  };
  for (const ScrollCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<TKeyStep> Ks = C.Keys;
    Ks.push_back(kEnter);
    Edit(C.Field, C.MaxLen, 1, C.Default, Ks);
    EXPECT_EQ(Shown(C.Field), C.Shown);
    // The cursor column on screen is 5 + CursorCol - 1; for example, CursorCol 11 is column 15,
    // just past a 10-wide field.
    EXPECT_EQ(WhereX(), 5 + C.CursorCol - 1);
    EXPECT_EQ(Ch(5 + C.Field, 3), ' ');  // the column after the field is never written
  }
}

// A 10-wide field at column 75 would need columns 75 to 84; only 75 to 80 are drawn, and row 4
// keeps its blank with attribute 7. After Home the view shows the text's start.
TEST_F(LineInput, AFieldAtTheRightEdgeDoesNotWrap) {
  Script(K("abcdefghijklmno", {kHome, kEnter}));
  InputStr(75, 3, 10, 20, 1, "");
  EXPECT_EQ(Row(3, 75, 80), "abcdef");
  EXPECT_EQ(Ch(1, 4), ' ');
  EXPECT_EQ(Ch(2, 4), ' ');
  EXPECT_EQ(At(1, 4), 7);
}

struct NumberCase {
  const char* Name;
  std::int32_t Min, Max, Default;
  std::vector<TKeyStep> Keys;  // Enter is added
  std::int32_t Want;
};

// The text is read as a number and clamped to [Min, Max]. Empty text, a lone '-' and "12-3" count
// as 0, so with Min 1 an empty field gives 1 and with Min 3 "12-3" gives 3. 45 clamps to 30.
// Letters are not accepted while typing.
TEST_F(LineInput, InputNumberClamps) {
  const NumberCase Cases[] = {
      {"default kept", 1, 30, 5, {}, 5},
      {"typed value", 1, 30, 5, {kBackspace, '1', '7'}, 17},
      {"above max", 1, 30, 5, {kCtrlY, '4', '5'}, 30},
      {"below min", 10, 30, 15, {kCtrlY, '3'}, 10},
      {"empty gives min above zero", 1, 30, 5, {kCtrlY}, 1},
      {"empty is zero inside the range", -5, 5, 3, {kCtrlY}, 0},
      {"a lone minus is zero", -5, 5, 3, {kCtrlY, '-'}, 0},
      {"12-3 is no number", -100, 100, 3, {kCtrlY, '1', '2', '-', '3'}, 0},
      {"12-3 then clamped", 3, 100, 3, {kCtrlY, '1', '2', '-', '3'}, 3},
      {"negative", -10, 10, 0, {kCtrlY, '-', '7'}, -7},
      {"letters are not typed", 0, 999, 0, {kCtrlY, '4', 'x', '2'}, 42},
      {"negative default", -50, 50, -20, {}, -20},
  };
  for (const NumberCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<TKeyStep> Ks = C.Keys;
    Ks.push_back(kEnter);
    Script(Ks);
    EXPECT_EQ(InputNumber(5, 3, 6, 6, C.Min, C.Max, C.Default), C.Want);
    AllKeysUsed();
  }
  // The exit key is the caller's to read.
  InputLoChars = "\r\x1b";
  Script({'9', kEsc});
  EXPECT_EQ(InputNumber(5, 3, 6, 6, 0, 999, 1), 19);
  EXPECT_EQ(InputExitKey, 27);
}

// ------------------------------------------------------------ bars

struct YesNoCase {
  const char* Name;
  bool Default;
  std::vector<TKeyStep> Keys;  // Enter is added
  bool Want;
};

// Left picks Yes, Right picks No and Space toggles. Only Enter ends the bar; letters, Esc and Tab
// are ignored.
TEST_F(LineInput, YesNoBarKeys) {
  const YesNoCase Cases[] = {
      {"default no", false, {}, false},
      {"default yes", true, {}, true},
      {"left chooses yes", false, {kLeft}, true},
      {"left twice stays yes", false, {kLeft, kLeft}, true},
      {"right chooses no", true, {kRight}, false},
      {"space toggles", false, {' '}, true},
      {"space twice", false, {' ', ' '}, false},
      {"letters are ignored", false, {'y', 'Y', 'n', kEsc, kTab}, false},
  };
  for (const YesNoCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Preset values that the bar must leave alone; the checks after the call show it neither sets
    // InputExitKey nor clears InputChanged.
    InputExitKey = 'q';
    InputChanged = true;
    std::vector<TKeyStep> Ks = C.Keys;
    Ks.push_back(kEnter);
    Script(Ks);
    EXPECT_EQ(YesNoBar(30, 10, 0x1F, 0x4F, 0x07, C.Default), C.Want);
    AllKeysUsed();
    EXPECT_EQ(InputExitKey, 'q');  // not touched
    EXPECT_TRUE(InputChanged);
  }
}

TEST_F(LineInput, YesNoBarHighlightsTheChoice) {
  std::vector<std::string> Seen;
  Script({' ', kEnter});
  // Watch the screen each time a key is read.
  Keys.OnRead = [&] {
    std::string V = Row(10, 30, 38);
    for (int X = 30; X <= 38; ++X) V += At(X, 10) == 0x07 ? '.' : (At(X, 10) == 0x1F ? 'Y' : 'N');
    Seen.push_back(V);
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 25);
  };
  EXPECT_TRUE(YesNoBar(30, 10, 0x1F, 0x4F, 0x07, false));
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_EQ(Seen[0], " Yes  No .....NNNN");
  EXPECT_EQ(Seen[1], " Yes  No YYYYY....");
}

// 1 is Yes, 2 No and 3 Cancel. Right wraps 3 to 1 and Left wraps 1 to 3. Default 0 starts at 1.
// Two Spaces from 2 give 1, through 3. The options start at columns 20, 25 and 29.
TEST_F(LineInput, YesNoCancelBar) {
  struct Case {
    Byte Default;
    std::vector<TKeyStep> Keys;
    Byte Want;
  };
  const Case Cases[] = {
      {1, {}, 1},          {2, {}, 2},          {3, {}, 3},
      {1, {kRight}, 2},    {3, {kRight}, 1},    {1, {kLeft}, 3},
      {2, {' ', ' '}, 1},  {0, {}, 1},          {1, {'x', kEsc}, 1},
  };
  for (const Case& C : Cases) {
    std::vector<TKeyStep> Ks = C.Keys;
    Ks.push_back(kEnter);
    Script(Ks);
    EXPECT_EQ(YesNoCancelBar(20, 10, 0x1F, 0, 0x07, C.Default), C.Want);
    AllKeysUsed();
    EXPECT_EQ(Row(10, 20, 36), " Yes  No  Cancel ");
    const int Col = C.Want == 1 ? 20 : (C.Want == 2 ? 25 : 29);
    EXPECT_EQ(At(Col, 10), 0x1F);
    // Checks an option that is not chosen: column 25 when Yes is chosen, else column 20.
    EXPECT_EQ(At(Col == 20 ? 25 : 20, 10), 0x07);
  }
}

// ---------------------------------------------------- small fields

TEST_F(LineInput, GetYesNoToggle) {
  // Space, Right and Left from Yes leave No, shown as "No " at (10, 4) with the text attribute.
  Script({' ', kRight, kLeft, kEnter});
  EXPECT_FALSE(GetYesNoToggle(10, 4, true));
  EXPECT_EQ(Row(4, 10, 12), "No ");
  EXPECT_EQ(At(10, 4), 0x1F);
  EXPECT_TRUE(InputChanged);
  EXPECT_EQ(InputExitKey, '\r');
  InputLoChars = "\t";
  Script({kEnter});
  // Enter ends the field even when it is not in InputLoChars, and InputExitKey then reads 0.
  EXPECT_TRUE(GetYesNoToggle(10, 4, true));  // Enter always ends
  EXPECT_EQ(InputExitKey, 0);
  EXPECT_FALSE(InputChanged);
  Script({' ', kTab});
  EXPECT_FALSE(GetYesNoToggle(10, 4, true));
  EXPECT_EQ(InputExitKey, '\t');
}

TEST_F(LineInput, GetCharField) {
  // Each typed byte replaces the single character shown; InputChanged stays false here even though
  // 'y' differs from the default 'a'.
  Script({'x', 'y', kEnter});
  EXPECT_EQ(GetCharField(10, 4, 'a'), 'y');
  EXPECT_EQ(Ch(10, 4), 'y');
  EXPECT_EQ(InputExitKey, '\r');
  EXPECT_FALSE(InputChanged);
  Script({'x', kEsc, kEnter});  // Esc puts the default back; not an exit key here
  EXPECT_EQ(GetCharField(10, 4, 'a'), 'a');
  InputLoChars = "\r\x1b";
  Script({'x', kEsc});
  EXPECT_EQ(GetCharField(10, 4, 'a'), 'a');
  EXPECT_EQ(InputExitKey, 27);
  InputHiChars = std::string(1, char(72));
  // char(3) and Left are ignored; Up is listed in InputHiChars and ends the field with code 72,
  // keeping 'q'.
  Script({'q', char(3), kLeft, kUp});
  EXPECT_EQ(GetCharField(10, 4, 'a'), 'q');
  EXPECT_EQ(InputExitKey, 72);
}

TEST_F(LineInput, WaitEnterField) {
  // Typed bytes and Esc are ignored. The label fills columns 10 to 17 with attribute 0x1F, column
  // 18 keeps 7, and Enter returns true and sets InputChanged.
  Script({'a', kEsc, kEnter});
  EXPECT_TRUE(WaitEnterField(10, 4, 8, "Go"));
  EXPECT_EQ(Row(4, 10, 18), "Go       ");
  EXPECT_EQ(At(17, 4), 0x1F);
  EXPECT_EQ(At(18, 4), 7);
  EXPECT_TRUE(InputChanged);
  InputLoChars = "\r\t";
  Script({kTab});
  // Tab is listed in InputLoChars here, so it ends the field with false, and InputChanged is
  // false.
  EXPECT_FALSE(WaitEnterField(10, 4, 8, "Go"));
  EXPECT_EQ(InputExitKey, '\t');
  EXPECT_FALSE(InputChanged);
  InputHiChars = std::string(1, char(59));
  Script({kF1});
  EXPECT_FALSE(WaitEnterField(10, 4, 8, "Go"));
  EXPECT_EQ(InputExitKey, 59);
}

TEST_F(LineInput, InputFiltered) {
  // InputFiltered starts at the current cursor position and restores the previous text attribute
  // when done.
  GotoXY(10, 6);
  ConsoleOut->SetTextAttr(0x05);
  Script(K("a1b2c3", {kBackspace, kEnter}));
  // Only bytes in "abc123" are taken. In a 4-wide view "a1b2c" shows its last four, "1b2c",
  // followed by a blank.
  EXPECT_EQ(InputFiltered("dflt", "abc123", 0, 4, 10, 0x1E), "a1b2c");
  EXPECT_EQ(Row(6, 10, 14), "1b2c ");  // the last 4 characters, blanks after
  EXPECT_EQ(At(10, 6), 0x1E);
  EXPECT_EQ(Out->TextAttr, 0x05);  // previous attribute back

  GotoXY(10, 6);
  Script(K("abc", {kEsc}));
  // Esc returns the default rather than the typed text.
  EXPECT_EQ(InputFiltered("dflt", "abc", 0, 4, 10, 0x1E), "dflt");

  GotoXY(10, 6);
  // With '*' as mask the text shows as stars. Enter on an empty text is ignored, so input goes on
  // until Enter ends "xy".
  Script(K("pw", {kCtrlY, kEnter, 'x', 'y', kEnter}));  // Enter on an empty text goes on
  EXPECT_EQ(InputFiltered("", "xyzpw", '*', 4, 10, 0x1E), "xy");
  EXPECT_EQ(Row(6, 10, 13), "**  ");

  GotoXY(10, 6);
  Script(K("aaaa", {kEnter}));
  // The maximum length 2 keeps only "aa" of the four typed bytes.
  EXPECT_EQ(InputFiltered("", "a", 0, 4, 2, 0x1E), "aa");
}

TEST_F(LineInput, OneKeyOf) {
  // 'q' and F1 are skipped. The lower-case 'y' is matched against "YN" and returned as 'Y'.
  Script({'q', kF1, 'y'});
  EXPECT_EQ(OneKeyOf("YN", false), 'Y');
  AllKeysUsed();
  GotoXY(1, 8);
  // With echo on, the chosen key is printed where the cursor stands and the cursor moves to the
  // next row, from 8 to 9.
  Script({'n'});
  EXPECT_EQ(OneKeyOf("YN", true), 'N');
  EXPECT_EQ(Ch(1, 8), 'N');
  EXPECT_EQ(WhereY(), 9);
}

}  // namespace
