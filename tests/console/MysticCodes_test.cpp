// The Mystic code browser: the codes its rows give, its two lists on screen,
// Esc in either list; and the layer-attributes form of the same unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleTestKit.h"
#include "wDialogs.h"

namespace {

// Helpers that read one captured screen at 1-based coordinates: Text takes the row first, while
// Attr takes the column first and the row second.
class MysticCodes : public TShotsFixture {
 protected:
  // Collects the characters of row Y from column X1 to X2 inclusive, so (11, 31, 44) gives 14
  // characters.
  static std::string Text(const TConsoleScreenRec& S, int Y, int X1, int X2) {
    std::string R;
    for (int X = X1; X <= X2; ++X) R += static_cast<char>(S.Line[Y - 1].Cell[X - 1].Ch);
    return R;
  }
  static Byte Attr(const TConsoleScreenRec& S, int X, int Y) { return S.Line[Y - 1].Cell[X - 1].Attr; }
};

// N copies of one key step; Repeat(kDown, 15) moves the bar from the first row to the sixteenth.
std::vector<TKeyStep> Repeat(const std::string& Key, int N) { return std::vector<TKeyStep>(N, TKeyStep(Key)); }

// Category counts the Down presses in the menu before Enter opens a list; InList holds the keys
// pressed in that list before the closing Enter picks a row.
struct TCodeCase {
  const char* Name;
  int Category;  // 0 Colors .. 4 Various
  std::vector<TKeyStep> InList;
  std::string Expected;
};

// Rows past 32 give the "|T" codes (row 33 is "|T1"), and End lands on the last row, so row 42
// gives "|T0".
TEST_F(MysticCodes, EachRowGivesItsCode) {
  const std::string Bbs = "|XS";
  const TCodeCase Cases[] = {
      {"colour row 1", 0, {}, "|00"},
      {"colour row 16", 0, Repeat(kDown, 15), "|15"},
      {"colour row 17", 0, Repeat(kDown, 16), "|16"},
      {"colour row 32", 0, Repeat(kDown, 31), "|31"},
      {"colour row 33", 0, Repeat(kDown, 32), "|T1"},
      {"colour row 41", 0, Repeat(kDown, 40), "|T9"},
      {"colour row 42", 0, {kEnd}, "|T0"},
      {"box row 1", 1, {}, "|#B#<style>#<Y position>#<header>#<text>#"},
      {"box row 2", 1, {kDown}, "|#I<header>#<notification>#"},
      {"box row 5", 1, {kEnd}, "|#Y#<style #>#<Y position>#<header>#<text>#"},
      {"user row 1", 2, {}, "|AG"},
      {"user row 43", 2, Repeat(kDown, 42), "|U#"},
      {"user row 66", 2, {kEnd}, "|UZ"},
      {"bbs row 1", 3, {}, "|BN"},
      {"bbs typed x s", 3, {"x", "s"}, Bbs},
      {"various row 10", 4, Repeat(kDown, 9), "|RP##"},
      {"various row 12", 4, Repeat(kDown, 11), "|DF<file>|"},
      {"various row 13", 4, {kEnd}, "|DI##"},
  };
  // Each case scripts the category's Downs, Enter, the list keys and Enter; Keys.Done then proves
  // that the browser took every scripted key and asked for no more.
  for (const TCodeCase& C : Cases) {
    std::vector<TKeyStep> K = Repeat(kDown, C.Category);
    K.push_back(kEnter);
    K.insert(K.end(), C.InList.begin(), C.InList.end());
    K.push_back(kEnter);
    Script(K);
    EXPECT_EQ(PickMysticCode(), C.Expected) << C.Name;
    EXPECT_TRUE(Keys.Done()) << C.Name;
  }
}

TEST_F(MysticCodes, EscInEitherListGivesNothingAndTheScreenComesBack) {
  FillPattern();
  Script({kEsc});
  EXPECT_EQ(PickMysticCode(), "");
  // Three Downs reach the fourth category; a single Esc inside its list ends the whole browser,
  // since no second Esc is scripted and Keys.Done still holds.
  Script({kDown, kDown, kDown, kEnter, kDown, kEsc});
  EXPECT_EQ(PickMysticCode(), "");
  EXPECT_TRUE(Keys.Done());
  // Both ways out must give back every cell of the pattern painted before the browser opened.
  for (int Y = 1; Y <= 25; ++Y) EXPECT_EQ(Row(Y), PatternRow(Y)) << "row " << Y;
}

TEST_F(MysticCodes, TheListsShowTheirHeadersRowsAndSearch) {
  Script({kEnter, "1", "5", kEsc});
  PickMysticCode();
  const TConsoleScreenRec& Menu = Shot(0);
  EXPECT_EQ(Text(Menu, 11, 31, 44), " Mystic Codes ");
  EXPECT_EQ(Attr(Menu, 31, 11), 11);
  EXPECT_EQ(Text(Menu, 12, 31, 38), " Colors ");
  EXPECT_EQ(Attr(Menu, 31, 12), 0x70);
  EXPECT_EQ(Text(Menu, 16, 31, 39), " Various ");
  const TConsoleScreenRec& Colors = Shot(1);
  EXPECT_EQ(Text(Colors, 3, 11, 25), " Mystic Colors ");
  EXPECT_EQ(Text(Colors, 4, 11, 52), " 00 : Sets the current foreground to Black");
  EXPECT_EQ(Attr(Colors, 11, 4), 0x70);
  EXPECT_EQ(Text(Colors, 22, 11, 53), " 18 : Sets the current background to Green ");
  // Typing "15" finds the row of code 15; the search shows on the bottom frame.
  const TConsoleScreenRec& Found = Shot(3);
  // The bar sits on row 19 because code 00 is drawn on row 4, and 4 + 15 = 19.
  EXPECT_EQ(Attr(Found, 11, 19), 0x70);
  EXPECT_EQ(Text(Found, 19, 12, 15), "15 :");
  EXPECT_EQ(Text(Found, 23, 12, 15), "[15]");
  EXPECT_EQ(Attr(Found, 12, 23), 8);
}

// Where the backgrounds turn into the iCE colours: codes 23 to 25, with the
// bar moved down to code 25 at the bottom of the list's window.
TEST_F(MysticCodes, TheLabelsOfCodes23To25) {
  std::vector<TKeyStep> K = {kEnter};
  const std::vector<TKeyStep> Down = Repeat(kDown, 25);
  K.insert(K.end(), Down.begin(), Down.end());
  K.push_back(kEsc);
  Script(K);
  PickMysticCode();
  // Shot 0 is the menu and shot 1 the opened list, so after 25 Downs the list has scrolled: code
  // 18 sat on row 22 before, and now code 25 does.
  const TConsoleScreenRec& S = Shot(26);
  const struct {
    int Y;
    std::string Label;
  } Rows[] = {
      {20, " 23 : Sets the current background to Grey"},
      {21, " 24 : Sets the current background to Dark Grey (iCE colors)"},
      {22, " 25 : Sets the current background to Light Blue (iCE colors)"},
  };
  // The list's lines run from column 11 to 69: a longer label is cut there.
  for (const auto& R : Rows) {
    std::string Line = R.Label;
    // The list's lines are 59 columns wide (11 to 69), so the expected line is padded with blanks
    // or cut to that width.
    Line.resize(59, ' ');
    EXPECT_EQ(Text(S, R.Y, 11, 69), Line);
  }
  EXPECT_EQ(Attr(S, 11, 22), 0x70);
}

TEST_F(MysticCodes, LayerAttributesAsksBeforeStoring) {
  struct TCase {
    std::vector<TKeyStep> Keys;
    std::string Expected;
  };
  const std::string kCtrlY = Ctrl('y');
  // Enter edits the Title field, Ctrl-Y clears it, Esc ends the form and the answer decides the
  // store; a bare Esc changes nothing and asks nothing.
  const TCase Cases[] = {
      {{kEnter, kCtrlY, "n", "e", "w", kEnter, kEsc, "y"}, "new"},
      {{kEnter, kCtrlY, "n", "e", "w", kEnter, kEsc, "n"}, "old"},
      {{kEsc}, "old"},
  };
  for (const TCase& C : Cases) {
    std::string Title = "old";
    Script(C.Keys);
    EditLayerAttributes(Title);
    EXPECT_EQ(Title, C.Expected);
    EXPECT_TRUE(Keys.Done());
  }
  // A further run shows that the form displays the title it was given.
  Script({kEsc});
  std::string Title = "shown";
  EditLayerAttributes(Title);
  EXPECT_EQ(Text(Shot(0), 4, 11, 28), " Layer Attributes ");
  EXPECT_EQ(Text(Shot(0), 5, 12, 18), " Title ");
  EXPECT_EQ(Text(Shot(0), 5, 24, 28), "shown");
}

}  // namespace
