// The terminal's character set: the start-up choice from locale and TERM,
// the CP437 glyph table both ways, and UTF-8 of one character.
#include "wTermCharset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

// Only the codeset and the TERM name decide. A codeset spelled "UTF-8" or "utf8" picks Utf8 unless
// TERM is the console or a PC or BBS style name, and their variants with a suffix, such as
// "linux-16color" or "scoansi-new", count as well. Any other codeset, an empty one included, gives
// Cp437, while an empty TERM does not block Utf8.
TEST(TermCharsetChoice, Utf8OnlyForAUtf8LocaleOutsideTheConsoleAndPcTerminals) {
  struct Case {
    const char* Codeset;
    const char* Term;
    TTermCharset Want;
  };
  const Case Cases[] = {
      {"UTF-8", "xterm-256color", TTermCharset::Utf8},
      {"UTF-8", "tmux-256color", TTermCharset::Utf8},
      {"UTF-8", "screen", TTermCharset::Utf8},
      {"utf8", "xterm", TTermCharset::Utf8},
      {"UTF-8", "", TTermCharset::Utf8},
      {"UTF-8", "linux", TTermCharset::Cp437},
      {"UTF-8", "linux-16color", TTermCharset::Cp437},
      {"UTF-8", "ansi", TTermCharset::Cp437},
      {"UTF-8", "ansi-bbs", TTermCharset::Cp437},
      {"UTF-8", "ansi80x25", TTermCharset::Cp437},
      {"UTF-8", "pcansi", TTermCharset::Cp437},
      {"UTF-8", "pcansi-25", TTermCharset::Cp437},
      {"UTF-8", "syncterm", TTermCharset::Cp437},
      {"UTF-8", "cons25", TTermCharset::Cp437},
      {"UTF-8", "cons25l1", TTermCharset::Cp437},
      {"UTF-8", "scoansi", TTermCharset::Cp437},
      {"UTF-8", "scoansi-new", TTermCharset::Cp437},
      {"ANSI_X3.4-1968", "xterm-256color", TTermCharset::Cp437},
      {"ISO-8859-1", "xterm", TTermCharset::Cp437},
      {"", "xterm", TTermCharset::Cp437},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(ChooseTermCharset(C.Codeset, C.Term), C.Want) << C.Codeset << " / " << C.Term;
}

// The same names run through ChooseTermCharset with a UTF-8 codeset below, so this test passes
// only while both functions exclude the same set of terminals.
TEST(MetaSendsEscapeChoice, AskedOfEveryTerminalButTheConsoleAndThePcAndBbsTerminals) {
  struct Case {
    const char* Term;
    bool Asked;
  };
  const Case Cases[] = {
      {"xterm", true},           {"xterm-256color", true}, {"rxvt-unicode-256color", true},
      {"vte-256color", true},    {"konsole", true},        {"screen", true},
      {"tmux-256color", true},   {"", true},               {"linux", false},
      {"linux-16color", false},  {"ansi", false},          {"ansi-bbs", false},
      {"ansi80x25", false},      {"pcansi-25", false},     {"syncterm", false},
      {"cons25l1", false},       {"scoansi-new", false},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(AsksMetaSendsEscape(C.Term), C.Asked) << C.Term;
    // The terminals that keep CP437 on a UTF-8 locale are exactly the ones not asked.
    EXPECT_EQ(ChooseTermCharset("UTF-8", C.Term) == TTermCharset::Utf8, C.Asked) << C.Term;
  }
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // Any value already set is saved first, so the destructor can put it back; a variable that was
  // unset is removed again rather than left set to an empty string.
  ScopedEnv(const char* Name, const char* Value) : Name(Name) {
    if (const char* Old = std::getenv(Name)) Saved = Old, HadOld = true;
    setenv(Name, Value, 1);
  }
  ~ScopedEnv() {
    if (HadOld) setenv(Name, Saved.c_str(), 1);
    else unsetenv(Name);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* Name;
  std::string Saved;
  bool HadOld = false;
};

// LC_CTYPE is set back to "C" after checking that C.UTF-8 exists, so a Utf8 result shows the
// function reads the locale from the environment itself, and it must leave LC_CTYPE at "C". The
// inner blocks restore TERM before LC_ALL is restored. The final part shows that LC_ALL=C gives
// Cp437 even on xterm.
TEST(TermCharsetChoice, ReadsLocaleAndTermAndLeavesTheLocaleAtC) {
  {
    ScopedEnv Locale("LC_ALL", "C.UTF-8");
    if (std::setlocale(LC_CTYPE, "") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale here";
    std::setlocale(LC_CTYPE, "C");
    {
      ScopedEnv Term("TERM", "xterm-256color");
      EXPECT_EQ(ChooseTermCharsetFromEnvironment(), TTermCharset::Utf8);
      EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    }
    {
      ScopedEnv Term("TERM", "linux");
      EXPECT_EQ(ChooseTermCharsetFromEnvironment(), TTermCharset::Cp437);
    }
  }
  ScopedEnv Locale("LC_ALL", "C");
  ScopedEnv Term("TERM", "xterm-256color");
  EXPECT_EQ(ChooseTermCharsetFromEnvironment(), TTermCharset::Cp437);
}

// Each of the 256 bytes must map to a different code point, which the set's final size of 256
// confirms, and back to the same byte. Code points outside the table are refused.
TEST(Cp437Glyphs, OneToOneAndBack) {
  std::set<char32_t> Seen;
  for (int B = 0; B < 256; ++B) {
    const char32_t U = Cp437ToUnicode(static_cast<Byte>(B));
    Seen.insert(U);
    Byte Back = 0;
    ASSERT_TRUE(UnicodeToCp437(U, Back)) << B;
    EXPECT_EQ(Back, B);
  }
  EXPECT_EQ(Seen.size(), 256u);
  Byte B = 0;
  EXPECT_FALSE(UnicodeToCp437(0x20AC, B));  // the euro sign
  EXPECT_FALSE(UnicodeToCp437(0x1F600, B));
}

// Lead bytes 0x80 to 0xBF are continuation bytes, and 0xC0, 0xC1 and 0xF5 up can only begin
// overlong or out-of-range forms, so all of them report length 0.
TEST(Utf8, SequenceLengthsOfLeadBytes) {
  struct Case {
    int Lo, Hi, Len;
  };
  const Case Cases[] = {{0x00, 0x7F, 1}, {0x80, 0xBF, 0}, {0xC0, 0xC1, 0}, {0xC2, 0xDF, 2},
                        {0xE0, 0xEF, 3}, {0xF0, 0xF4, 4}, {0xF5, 0xFF, 0}};
  for (const Case& C : Cases)
    for (int B = C.Lo; B <= C.Hi; ++B) EXPECT_EQ(Utf8SequenceLength(static_cast<Byte>(B)), C.Len) << B;
}

TEST(Utf8, DecodesValidFormsAndRefusesTheRest) {
  struct Case {
    const char* Name;
    std::string Bytes;
    bool Valid;
    char32_t Code;
  };
  const Case Cases[] = {
      {"two bytes", "\xC3\xA9", true, 0xE9},
      {"three bytes", "\xE2\x96\x91", true, 0x2591},
      {"four bytes", "\xF0\x9F\x98\x80", true, 0x1F600},
      {"highest", "\xF4\x8F\xBF\xBF", true, 0x10FFFF},
      {"overlong three", "\xE0\x80\x80", false, 0},
      {"overlong four", "\xF0\x80\x80\x80", false, 0},
      {"surrogate", "\xED\xA0\x80", false, 0},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, 0},
      {"not a continuation", "\xC3\x41", false, 0},
      {"wrong length", "\xE2\x96", false, 0},
  };
  for (const Case& C : Cases) {
    char32_t U = 0;
    // The count passed is the whole byte length of the case, so "wrong length" gives only two
    // bytes for a lead byte that needs three.
    const bool Ok =
        DecodeUtf8(reinterpret_cast<const Byte*>(C.Bytes.data()), static_cast<int>(C.Bytes.size()), U);
    EXPECT_EQ(Ok, C.Valid) << C.Name;
    // U is compared only for valid input; on failure its value is left unchecked.
    if (C.Valid) {
      EXPECT_EQ(U, C.Code) << C.Name;
    }
  }
}

// One code point of each encoded length, from 1 to 4 bytes, is appended to an empty string and
// must give exactly these bytes.
TEST(Utf8, EncodesEveryLength) {
  struct Case {
    char32_t Code;
    std::string Bytes;
  };
  const Case Cases[] = {{'A', "A"}, {0xE9, "\xC3\xA9"}, {0x2591, "\xE2\x96\x91"}, {0x1F600, "\xF0\x9F\x98\x80"}};
  for (const Case& C : Cases) {
    std::string S;
    AppendUtf8(S, C.Code);
    EXPECT_EQ(S, C.Bytes) << static_cast<unsigned>(C.Code);
  }
}

}  // namespace
