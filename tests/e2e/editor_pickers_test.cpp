// The editor's pickers as a user meets them: Alt-A (colours), Alt-C
// (character sets), Alt-D (draw modes), Alt-E (the layer list), Alt-J (the
// layer number asked on row 25) and the Exit question of Alt-X. Each one is
// checked for what it draws, for its keys, for what the editor does with the
// answer, and for leaving the screen exactly as it found it.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "EditorSession.h"

namespace editor_e2e {
namespace {

// ---- screen helpers ----------------------------------------------------------

// Every character and attribute of the 25 rows, and the cursor.
struct TShot {
  std::vector<std::uint8_t> Chars, Attrs;
  int X = 0, Y = 0;
};

TShot Shoot(const TPtyTerminal& T) {
  TShot S;
  for (int Y = 1; Y <= 25; ++Y)
    for (int X = 1; X <= 80; ++X) {
      S.Chars.push_back(T.Char(X, Y));
      S.Attrs.push_back(T.Attr(X, Y));
    }
  S.X = T.CursorX();
  S.Y = T.CursorY();
  return S;
}

// The cells that differ (at most ten of them), or an empty text. Without
// BarTail the two cells right of the status bar (columns 79 and 80 of row 25)
// are left out: a prompt on row 25 clears the row in the colour then
// selected, and the status bar, 78 columns long, does not cover them again.
std::string Differences(const TShot& Was, const TShot& Now, bool BarTail = true) {
  std::string Out;
  int Count = 0;
  for (std::size_t I = 0; I < Was.Chars.size(); ++I) {
    if (Was.Chars[I] == Now.Chars[I] && Was.Attrs[I] == Now.Attrs[I]) continue;
    if (!BarTail && I >= 24 * 80 + 78) continue;
    if (++Count > 10) continue;
    Out += "(" + std::to_string(I % 80 + 1) + "," + std::to_string(I / 80 + 1) + "): was " +
           std::to_string(Was.Chars[I]) + "/" + std::to_string(Was.Attrs[I]) + " now " +
           std::to_string(Now.Chars[I]) + "/" + std::to_string(Now.Attrs[I]) + "\n";
  }
  if (Count > 10) Out += "... " + std::to_string(Count) + " cells in all\n";
  if (Was.X != Now.X || Was.Y != Now.Y)
    Out += "cursor was " + std::to_string(Was.X) + "," + std::to_string(Was.Y) + " now " + std::to_string(Now.X) +
           "," + std::to_string(Now.Y) + "\n";
  return Out;
}

void ExpectCell(const TPtyTerminal& T, int X, int Y, int Ch, int Attr, const std::string& What) {
  EXPECT_EQ(static_cast<int>(T.Char(X, Y)), Ch) << What << " character at (" << X << "," << Y << ")";
  EXPECT_EQ(static_cast<int>(T.Attr(X, Y)), Attr) << What << " attribute at (" << X << "," << Y << ")";
}

void ExpectText(const TPtyTerminal& T, int X, int Y, const std::string& Text, int Attr, const std::string& What) {
  EXPECT_EQ(T.Row(Y).substr(X - 1, Text.size()), Text) << What << " at (" << X << "," << Y << ")";
  for (std::size_t I = 0; I < Text.size(); ++I)
    EXPECT_EQ(static_cast<int>(T.Attr(X + static_cast<int>(I), Y)), Attr)
        << What << " attribute at (" << X + static_cast<int>(I) << "," << Y << ")";
}

// A box of the dialog style with its corners at (X1, Y1) and (X2, Y2), drawn
// over blank cells: single-line frame in dark grey with a grey bottom-left
// and a white top-right corner, the header in light cyan right after the
// top-left corner, and a dark-grey shadow two columns right and one row
// below. With ScrollBar the right edge is the list's track.
void ExpectDialogBox(const TPtyTerminal& T, int X1, int Y1, int X2, int Y2, const std::string& Header,
                     bool ScrollBar = false) {
  ExpectCell(T, X1, Y1, 0xDA, 8, "top-left corner");
  ExpectCell(T, X2, Y1, 0xBF, 15, "top-right corner");
  ExpectCell(T, X1, Y2, 0xC0, 7, "bottom-left corner");
  ExpectCell(T, X2, Y2, 0xD9, 8, "bottom-right corner");
  ExpectText(T, X1 + 1, Y1, Header, 11, "header");
  for (int X = X1 + 1 + static_cast<int>(Header.size()); X < X2; ++X) ExpectCell(T, X, Y1, 0xC4, 8, "top edge");
  for (int X = X1 + 1; X < X2; ++X) ExpectCell(T, X, Y2, 0xC4, 8, "bottom edge");
  for (int Y = Y1 + 1; Y < Y2; ++Y) {
    ExpectCell(T, X1, Y, 0xB3, 8, "left edge");
    if (!ScrollBar) ExpectCell(T, X2, Y, 0xB3, 8, "right edge");
  }
  for (int Y = Y1 + 1; Y <= Y2 + 1; ++Y) {
    ExpectCell(T, X2 + 1, Y, ' ', 8, "right shadow");
    ExpectCell(T, X2 + 2, Y, ' ', 8, "right shadow");
  }
  for (int X = X1 + 2; X <= X2; ++X) ExpectCell(T, X, Y2 + 1, ' ', 8, "bottom shadow");
  // Outside the box and its shadow nothing changes.
  ExpectCell(T, X2 + 1, Y1, ' ', 7, "beside the top-right corner");
  ExpectCell(T, X1 + 1, Y2 + 1, ' ', 7, "under the bottom-left corner");
}

// One line of a pick list inside the box from X1 to X2: a blank, the text and
// blanks up to the inner width.
void ExpectListLine(const TPtyTerminal& T, int X1, int X2, int Y, const std::string& Item, int Attr) {
  std::string Line = " " + Item;
  Line.resize(static_cast<std::size_t>(X2 - X1 - 1), ' ');
  ExpectText(T, X1 + 1, Y, Line, Attr, "list line \"" + Item + "\"");
}

std::string Repeat(const std::string& Key, int N) {
  std::string S;
  for (int I = 0; I < N; ++I) S += Key;
  return S;
}

const std::string kEsc = "\x1b";

// The ten character sets, as the status bar, the list and the F-keys write them.
const std::string kSets[10] = {
    "\xda\xbf\xc0\xd9\xc4\xb3\xc3\xb4\xc1\xc2", "\xc9\xbb\xc8\xbc\xcd\xba\xc7\xb9\xca\xcb",
    "\xd5\xb8\xd4\xbe\xcd\xb3\xc6\xbd\xcf\xd1", "\xc5\xce\xd8\xd7\x9f\xe9\x9b\x9c\x99\xef",
    "\xb0\xb1\xb2\xdb\xdc\xdf\xdd\xde\xfe\xf9", "\xd6\xb7\xd3\xbd\xc4\xba\xc7\xb6\xd0\xd2",
    "\xae\xaf\xf2\xf3\xf4\xf5\xf6\xf7\xf0\xfb", "\xa6\xa7\xa8\xa9\xaa\xab\xac\xf8\xfc\xfd",
    "\xe0\xe1\xe2\xeb\xee\xed\xea\xe4\xe5\xe6", "\xe8\xe9\xea\x9b\x9c\x9d\x9f\x91\x92\xf7"};

// A text as the terminal shows it: the byte 155 (0x9B), which a terminal
// may take for the start of a control sequence, is sent as a blank.
std::string Shown(std::string S) {
  for (char& Ch : S)
    if (static_cast<std::uint8_t>(Ch) == 0x9B) Ch = ' ';
  return S;
}

// ---- the session -------------------------------------------------------------

class PickerSession : public EditorSession {
 protected:
  // Sends Keys one by one (a lone Esc gets its pause) and waits until Done.
  void Send(const std::vector<std::string>& List, const std::function<bool()>& Done) {
    T.WriteKeys(List);
    EXPECT_TRUE(T.WaitUntil(Done)) << T.Dump();
    T.WaitForQuiet(40);
  }
  // Opens a picker with its Alt key and waits until Marker shows.
  void Open(const std::string& Key, const std::string& Marker) {
    T.Write(Key);
    ASSERT_TRUE(T.WaitForText(Marker)) << "waiting for " << Marker << "\n" << T.Dump();
    T.WaitForQuiet(40);
  }
  // Sends Keys and waits until Marker has gone and the editor is quiet.
  void CloseWith(const std::vector<std::string>& List, const std::string& Marker) {
    Send(List, [&] { return !T.ScreenContains(Marker); });
  }
  std::string ModeName() const { return Bar().substr(27, 15); }
  std::string SetShown() const { return Bar().substr(8, 10); }

  // Fills rows 1 to 21 with letters and digits in changing colours (Alt-Q
  // before every row), so that a box that does not put the screen back
  // leaves a visible trace. The cursor ends at column 40, row 12.
  void FillPicture() {
    std::string Keys;
    for (int Y = 1; Y <= 21; ++Y) {
      Keys += Alt('q');
      for (int X = 1; X <= 78; ++X)
        Keys += static_cast<char>((X + Y) % 3 == 0 ? '0' + (X + Y) % 10 : 'A' + (X * Y) % 26);
      Keys += "\r";
    }
    TypeTo(Keys, 1, 22);
    TypeTo(Repeat(kUp, 10) + Repeat(kRight, 39), 40, 12);
  }
};

// ---- every picker puts the screen back ----------------------------------------

using PickerScreenBack = PickerSession;

TEST_F(PickerScreenBack, LeavingAnyPickerShowsExactlyTheScreenOfBefore) {
  FillPicture();
  struct Case {
    const char* What;
    std::string Key, Marker;
    std::vector<std::string> Moves, Leave;
    bool BarTail;  // compare columns 79 and 80 of row 25 too
  };
  const Case Cases[] = {
      {"Alt-A, Esc", Alt('a'), " Colors ", {kRight, kDown, kDown}, {kEsc}, true},
      {"Alt-C, Esc", Alt('c'), " Charset ", {kDown, kDown}, {kEsc}, true},
      {"Alt-D, Esc", Alt('d'), " Draw Mode ", {kDown}, {kEsc}, true},
      {"Alt-E, Esc", Alt('e'), " Layers ", {kDown, kEnd}, {kEsc}, true},
      {"Alt-E, Enter on the current layer", Alt('e'), " Layers ", {}, {"\r"}, true},
      {"Alt-X, No", Alt('x'), "Are you sure?", {kLeft, " ", " ", kRight}, {"\r"}, true},
      {"Alt-J, refused", Alt('j'), "Select Layer 1 to 30", {"\x7f", "7"}, {"\r"}, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    const TShot Before = Shoot(T);
    Open(C.Key, C.Marker);
    EXPECT_NE(Differences(Before, Shoot(T)), "") << "the picker drew nothing";
    if (!C.Moves.empty()) {
      T.WriteKeys(C.Moves);
      T.WaitForQuiet(40);
    }
    CloseWith(C.Leave, C.Marker);
    EXPECT_EQ(Differences(Before, Shoot(T), C.BarTail), "") << T.Dump();
  }
  // Still the same editor: the next key types where the cursor was.
  TypeTo("!", 41, 12);
  EXPECT_EQ(T.Char(40, 12), '!');
}

// ---- the three lists ----------------------------------------------------------

using PickerLists = PickerSession;

TEST_F(PickerLists, EachListDrawsItsBoxItemsAndHighlightInTheDialogStyle) {
  struct Case {
    std::string Key, Header;
    int X1, Y1, X2, Y2;
    std::vector<std::string> Items;
    int Current;  // the item shown highlighted
    bool ScrollBar;
  };
  const Case Cases[] = {
      {Alt('d'), " Draw Mode ", 30, 11, 49, 15, {"Normal", "Color", "Line"}, 1, false},
      {Alt('c'), " Charset ", 30, 8, 43, 19, {kSets, kSets + 10}, 5, false},  // the settings' default set
      {Alt('e'), " Layers ", 30, 8, 48, 19, {"Layer #1     01"}, 1, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Header);
    Open(C.Key, C.Header);
    ExpectDialogBox(T, C.X1, C.Y1, C.X2, C.Y2, C.Header, C.ScrollBar);
    const int Lines = C.Y2 - C.Y1 - 1;
    for (int I = 1; I <= Lines; ++I) {
      const std::string Item = I <= static_cast<int>(C.Items.size()) ? C.Items[I - 1] : "";
      ExpectListLine(T, C.X1, C.X2, C.Y1 + I, Shown(Item), I == C.Current ? 0x70 : 7);
    }
    if (C.ScrollBar) {
      // The track in the right edge, the thumb on the first line for the first item.
      ExpectCell(T, C.X2, C.Y1 + 1, 0xB2, 8, "scroll-bar thumb");
      for (int Y = C.Y1 + 2; Y < C.Y2; ++Y) ExpectCell(T, C.X2, Y, 0xB0, 8, "scroll-bar track");
    }
    CloseWith({kEsc}, C.Header);
    for (int Y = 1; Y <= 24; ++Y) EXPECT_EQ(T.Row(Y), std::string(80, ' ')) << "row " << Y;
  }
}

// ---- Alt-D: the draw mode -----------------------------------------------------

using PickerDrawMode = PickerSession;

TEST_F(PickerDrawMode, KeysChooseTheModeThatTheStatusBarThenNames) {
  // In order: each case opens the list on the mode the one before chose.
  struct Case {
    std::vector<std::string> Keys;
    int Mode;  // 1 Normal, 2 Color, 3 Line
  };
  const char* const Names[] = {"", "Normal Mode    ", "Color Mode     ", "Line Mode      "};
  const Case Cases[] = {
      {{"\r"}, 1},                        // Enter takes the highlighted mode
      {{kDown, "\r"}, 2},                 //
      {{kDown, "\r"}, 3},                 // from Color one down
      {{kUp, kUp, kUp, kUp, "\r"}, 1},    // Up stops at the first item
      {{kEnd, "\r"}, 3},                  //
      {{kHome, "\r"}, 1},                 //
      {{kDown, kDown, kDown, kDown, "\r"}, 3},  // Down stops at the last: there are three modes only
      {{kPgUp, "\r"}, 1},                 //
      {{kPgDn, "\r"}, 3},                 //
      {{kHome, "c", "\r"}, 2},            // typing searches: "c" finds Color
      {{kHome, "l", "i", "\r"}, 3},       // "l" finds Color first, "li" goes on to Line
      {{kUp, kEsc}, 3},                   // Esc keeps the mode
  };
  int Current = 1;
  for (const Case& C : Cases) {
    SCOPED_TRACE("from mode " + std::to_string(Current) + " to " + std::to_string(C.Mode));
    Open(Alt('d'), " Draw Mode ");
    for (int I = 1; I <= 3; ++I)
      EXPECT_EQ(static_cast<int>(T.Attr(31, 11 + I)), I == Current ? 0x70 : 7) << "line " << I;
    CloseWith(C.Keys, " Draw Mode ");
    EXPECT_EQ(ModeName(), Names[C.Mode]) << T.Dump();
    EXPECT_EQ(PosText(1, 1), Bar().substr(73, 5));
    Current = C.Mode;
  }
}

struct TModeCase {
  const char* Name;
  std::vector<std::string> Choose;
  std::string Mode;
  std::string Typed;
  // Row 1, columns 1 to 3, after typing (with the colour 8 selected).
  int Ch[3], At[3];
};

void PrintTo(const TModeCase& C, std::ostream* Os) { *Os << C.Name; }

class PickerDrawModeTyping : public PickerSession, public ::testing::WithParamInterface<TModeCase> {
  void BeforeStart() override { T.WriteFile("tarvello.ini", "[Various]\nSelCharSet=1\n"); }
};

TEST_P(PickerDrawModeTyping, TheChosenModeDecidesWhatTypingDoes) {
  const TModeCase& C = GetParam();
  TypeUntil(Alt('q'), [&] { return T.Attr(1, 25) == 8; });
  Open(Alt('d'), " Draw Mode ");
  CloseWith(C.Choose, " Draw Mode ");
  EXPECT_EQ(ModeName().substr(0, C.Mode.size()), C.Mode);
  TypeTo(C.Typed, 3, 1);
  for (int I = 0; I < 3; ++I) ExpectCell(T, 1 + I, 1, C.Ch[I], C.At[I], C.Name);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PickerDrawModeTyping,
    ::testing::Values(
        // Letters and digits are written as typed.
        TModeCase{"Normal", {"\r"}, "Normal Mode", "x1", {'x', '1', ' '}, {8, 8, 7}},
        // A letter writes nothing; every step right recolours the cell reached.
        TModeCase{"Color", {kDown, "\r"}, "Color Mode", "x1", {' ', '1', ' '}, {7, 8, 8}},
        // A letter writes nothing; the second step right draws the horizontal
        // line of set 1 into the cell it leaves.
        TModeCase{"Line", {kDown, kDown, "\r"}, "Line Mode", "xx", {' ', 0xC4, ' '}, {7, 8, 7}}),
    [](const ::testing::TestParamInfo<TModeCase>& I) { return std::string(I.param.Name); });

// ---- Alt-C: the character set -------------------------------------------------

using PickerCharset = PickerSession;

TEST_F(PickerCharset, TheChosenSetShowsInTheStatusBarAndTheFKeysTypeIt) {
  TypeTo(Repeat(kRight, 4) + Repeat(kDown, 2), 5, 3);
  EXPECT_EQ(SetShown(), Shown(kSets[4]));
  // In order: each case opens the list on the set the one before chose.
  struct Case {
    std::vector<std::string> Keys;
    int Set;
  };
  const Case Cases[] = {
      {{"\r"}, 5},
      {{kDown, "\r"}, 6},
      {{kUp, kUp, kUp, kUp, kUp, kUp, kUp, "\r"}, 1},  // stops at the first set
      {{kEnd, "\r"}, 10},
      {{kDown, "\r"}, 10},  // stops at the last
      {{kHome, kDown, kDown, "\r"}, 3},
      {{kPgDn, "\r"}, 10},
      {{kPgUp, "\r"}, 1},
      {{kDown, kEsc}, 1},  // Esc keeps the set
  };
  int Current = 5, Col = 5;
  for (const Case& C : Cases) {
    SCOPED_TRACE("from set " + std::to_string(Current) + " to " + std::to_string(C.Set));
    Open(Alt('c'), " Charset ");
    for (int I = 1; I <= 10; ++I)
      EXPECT_EQ(static_cast<int>(T.Attr(31, 8 + I)), I == Current ? 0x70 : 7) << "line " << I;
    CloseWith(C.Keys, " Charset ");
    EXPECT_EQ(SetShown(), Shown(kSets[C.Set - 1])) << T.Dump();
    EXPECT_EQ(Bar().substr(73, 5), PosText(Col, 3)) << "the cursor is back where it was";
    // F1 and F10 type the first and the last character of the new set.
    TypeTo(std::string(kFKeys[0]) + kFKeys[9], Col + 2, 3);
    EXPECT_EQ(T.Char(Col, 3), static_cast<std::uint8_t>(Shown(kSets[C.Set - 1])[0]));
    EXPECT_EQ(T.Char(Col + 1, 3), static_cast<std::uint8_t>(Shown(kSets[C.Set - 1])[9]));
    Col += 2;
    Current = C.Set;
  }
}

// ---- Alt-A: the colour -------------------------------------------------------

using PickerColour = PickerSession;

TEST_F(PickerColour, DrawsTheGridTheSamplesAndTheSelection) {
  Open(Alt('a'), " Colors ");
  ExpectDialogBox(T, 5, 5, 76, 17, " Colors ");
  ExpectText(T, 13, 16, "Left/Right: Foreground Color  Up/Down:Background Color", 7, "help line");
  ExpectText(T, 9, 6, "Foreground", 8, "label");
  const std::string Background = "Background";
  for (int I = 0; I < 10; ++I) ExpectCell(T, 7, 6 + I, Background[I], 8, "downward label");
  // The current colour 7: foreground 7, background 0, attribute 007.
  ExpectText(T, 30, 6, "FG: ", 15, "FG label");
  ExpectText(T, 34, 6, "07", 7, "FG value");
  ExpectText(T, 40, 6, "BG: ", 15, "BG label");
  ExpectText(T, 44, 6, "00", 7, "BG value");
  ExpectText(T, 50, 6, "AT: ", 15, "AT label");
  ExpectText(T, 54, 6, "007", 7, "AT value");
  // The grid: blank in black, a foreground sample every four columns on row
  // 8, the background samples down column 10 (covering foreground 0).
  ExpectCell(T, 9, 7, ' ', 0, "grid");
  ExpectCell(T, 73, 7, ' ', 0, "grid");
  ExpectCell(T, 10, 8, ' ', 0, "background 0 sample");
  for (int I = 1; I < 16; ++I) {
    ExpectCell(T, 10 + 4 * I, 8, 0xDB, I, "foreground sample");
    ExpectCell(T, 11 + 4 * I, 8, 0xDB, I, "foreground sample");
  }
  for (int I = 1; I < 8; ++I) {
    ExpectCell(T, 10, 8 + I, ' ', 16 * I, "background sample");
    ExpectCell(T, 11, 8 + I, ' ', 16 * I, "background sample");
  }
  // The selection marks either side of foreground 7 and background 0.
  for (int X : {37, 40, 9, 12}) ExpectCell(T, X, 8, 0xB3, 15, "selection mark");
  // The characters 32 to 255 in the chosen colour, and the seven bars.
  ExpectCell(T, 13, 9, ' ', 7, "sample 32");
  ExpectCell(T, 14, 9, '!', 7, "sample 33");
  ExpectCell(T, 44, 9, '?', 7, "sample 63");
  ExpectCell(T, 13, 10, '@', 7, "sample 64");
  ExpectCell(T, 13, 15, 0xE0, 7, "sample 224");
  ExpectCell(T, 43, 15, 0xFE, 7, "sample 254");
  const int BarCh[7] = {0xB2, 0xB0, 0xB1, 0xB1, 0xB2, 0xB0, 0xDB};
  const int BarAt[7] = {0x70, 7, 7, 0x70, 7, 0x70, 7};  // 0x70: foreground and background swapped
  for (int I = 0; I < 7; ++I) {
    ExpectCell(T, 46, 9 + I, BarCh[I], BarAt[I], "bar start");
    ExpectCell(T, 71, 9 + I, BarCh[I], BarAt[I], "bar end");
    ExpectCell(T, 72, 9 + I, ' ', 0, "right of the bar");
  }
  ExpectCell(T, 75, 10, ' ', 8, "box interior");
  CloseWith({kEsc}, " Colors ");
}

TEST_F(PickerColour, ArrowsChooseTheColourThatTheBarShowsAndTypingUses) {
  struct Case {
    const char* What;
    std::vector<std::string> Moves;
    std::string Leave;  // Enter or Esc
    int Shown;          // the colour the picker shows before Leave
    int Attr;           // the colour then in force
  };
  const Case Cases[] = {
      {"Enter at once", {}, "\r", 0x07, 0x07},
      {"Right", {kRight}, "\r", 0x08, 0x08},
      {"Left", {kLeft}, "\r", 0x06, 0x06},
      {"Down", {kDown}, "\r", 0x17, 0x17},
      {"Up at background 0 does nothing", {kUp}, "\r", 0x07, 0x07},
      {"Right stops at 15", {kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight}, "\r", 0x0F, 0x0F},
      {"Left stops at 0", {kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft}, "\r", 0x00, 0x00},
      {"Down stops at 7", {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kLeft, kLeft, kLeft}, "\r", 0x74, 0x74},
      {"Down and back up", {kDown, kDown, kDown, kUp, kRight}, "\r", 0x28, 0x28},
      {"other keys do nothing", {"x", kHome, kPgDn, "\t", kRight}, "\r", 0x08, 0x08},
      {"Esc after moving keeps the colour", {kRight, kDown}, kEsc, 0x18, 0x07},
  };
  int Row = 1;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    // A blank cell of the layer under the cursor: Alt-U takes its colour 7.
    TypeUntil(Alt('u'), [&] { return T.Attr(1, 25) == 7 && T.Attr(5, 25) == 0; });
    Open(Alt('a'), " Colors ");
    // Each move is drawn at once: wait for the attribute number of the last.
    T.WriteKeys(C.Moves);
    char Want[8];
    std::snprintf(Want, sizeof Want, "%03d", C.Shown);
    EXPECT_TRUE(T.WaitUntil([&] { return T.Row(6).substr(53, 3) == Want; })) << T.Dump();
    T.WaitForQuiet(40);
    EXPECT_EQ(static_cast<int>(T.Attr(14, 9)), C.Shown) << "the samples";
    EXPECT_EQ(static_cast<int>(T.Char(9 + 4 * (C.Shown & 15), 8)), 0xB3) << "foreground mark";
    EXPECT_EQ(static_cast<int>(T.Char(9, 8 + (C.Shown >> 4))), 0xB3) << "background mark";
    CloseWith({C.Leave}, " Colors ");
    // The swatch: the foreground in blocks, the background in blanks.
    EXPECT_EQ(static_cast<int>(T.Attr(1, 25)), C.Attr & 0x0F) << T.Dump();
    EXPECT_EQ(static_cast<int>(T.Attr(5, 25)), C.Attr & 0xF0);
    EXPECT_EQ(Bar().substr(73, 5), PosText(1, Row)) << "the cursor is back";
    TypeTo("x", 2, Row);
    EXPECT_EQ(static_cast<int>(T.Attr(1, Row)), C.Attr) << "the typed character";
    TypeTo("\r", 1, ++Row);
  }
}

// A blinking colour keeps its background bits: the picker masks them instead
// of clamping, so 0x9F opens on background 1 and Enter gives 0x9F back.
TEST_F(PickerColour, ABlinkingColourKeepsItsBackgroundBits) {
  // 7, Alt-Q twice: 0x09; Alt-W: 0x19; Alt-I: 0x91; Alt-Q fourteen times: 0x9F,
  // blinking white on blue.
  TypeUntil(Repeat(Alt('q'), 2) + Alt('w') + Alt('i') + Repeat(Alt('q'), 14),
            [&] { return T.Attr(1, 25) == 15 && T.Attr(5, 25) == 0x90; });
  Open(Alt('a'), " Colors ");
  CloseWith({kEsc}, " Colors ");
  EXPECT_EQ(static_cast<int>(T.Attr(5, 25)), 0x90) << "Esc gives the colour back";
  EXPECT_EQ(static_cast<int>(T.Attr(1, 25)), 15);
  Open(Alt('a'), " Colors ");
  EXPECT_EQ(T.Row(6).substr(29, 27), "FG: 15    BG: 01    AT: 159") << T.Dump();
  EXPECT_EQ(static_cast<int>(T.Char(9, 9)), 0xB3) << "background mark on background 1";
  EXPECT_EQ(static_cast<int>(T.Char(69, 8)), 0xB3) << "foreground mark on foreground 15";
  CloseWith({"\r"}, " Colors ");
  EXPECT_EQ(static_cast<int>(T.Attr(5, 25)), 0x90) << T.Dump();
  TypeTo("x", 2, 1);
  EXPECT_EQ(static_cast<int>(T.Attr(1, 1)), 0x9F);
}

// ---- Alt-E: the layer list ----------------------------------------------------

using PickerLayerList = PickerSession;

TEST_F(PickerLayerList, EnterTakesTheHighlightedLayerAndEscKeepsTheCurrent) {
  TypeTo("pic" + kDown, 4, 2);
  struct Case {
    const char* What;
    std::vector<std::string> Keys;
  };
  // With the one layer of a new document every way out lands on layer 1.
  const Case Cases[] = {
      {"Enter", {"\r"}},
      {"Down, Enter", {kDown, "\r"}},
      {"End, Enter", {kEnd, "\r"}},
      {"search, Enter", {"l", "a", "\r"}},
      {"Esc", {kEsc}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    Open(Alt('e'), " Layers ");
    ExpectListLine(T, 30, 48, 9, "Layer #1     01", 0x70);
    CloseWith(C.Keys, " Layers ");
    EXPECT_EQ(Bar().substr(56, 16), "Layer #1     1/1") << T.Dump();
    EXPECT_EQ(Bar().substr(73, 5), PosText(4, 2)) << "the cursor stays";
    EXPECT_EQ(Text(1, 1, 3), "pic");
  }
}

// ---- Alt-J: a layer by number -------------------------------------------------

using PickerLayerNumber = PickerSession;

TEST_F(PickerLayerNumber, AsksOnRowTwentyFiveWithTheCurrentLayerInTheField) {
  TypeTo("ab" + kDown, 3, 2);
  Open(Alt('j'), "Select Layer 1 to 30");
  ExpectText(T, 1, 25, "Select Layer 1 to 30", 7, "prompt");
  ExpectCell(T, 22, 25, '1', 0x1F, "the current layer in the field");
  ExpectCell(T, 23, 25, 0xB0, 0x17, "the field's empty column");
  EXPECT_EQ(T.Row(25).substr(23), std::string(57, ' ')) << "the rest of the row is cleared";
  EXPECT_EQ(T.CursorX(), 23);
  EXPECT_EQ(T.CursorY(), 25);
  // Typing edits the field: Backspace empties it, the digits show.
  T.WriteKeys({"\x7f", "4"});
  EXPECT_TRUE(T.WaitUntil([&] { return T.Char(22, 25) == '4'; })) << T.Dump();
  CloseWith({"\r"}, "Select Layer");
  EXPECT_EQ(Bar().substr(56, 16), "Layer #1     1/1");
}

TEST_F(PickerLayerNumber, OnlyANumberOfAnExistingLayerSwitchesTheLayer) {
  TypeTo("abc", 4, 1);
  struct Case {
    const char* What;
    std::vector<std::string> Keys;  // typed into the field, then Enter
    bool Taken;
  };
  const Case Cases[] = {
      {"the offered current layer", {}, true},
      {"1 typed", {"\x7f", "1"}, true},
      {"1 after a blank", {"\x7f", " ", "1"}, true},
      {"Esc is no way out of the field", {kEsc}, true},
      {"0", {"\x7f", "0"}, false},
      {"a layer that does not exist", {"\x7f", "2"}, false},
      {"30, the highest number asked for", {"\x7f", "3", "0"}, false},
      {"31", {"\x7f", "3", "1"}, false},
      {"99", {"\x7f", "9", "9"}, false},
      {"a third digit is refused: 1 then 12", {"2", "3"}, false},
      {"letters", {"\x7f", "a", "b"}, false},
      {"nothing", {"\x7f"}, false},
      {"a minus sign", {"\x7f", "-", "1"}, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    // Start each case at column 5, row 3, going through (1, 1) so that the
    // wait cannot end on the position a refused case left.
    TypeTo(kPgUp + kHome, 1, 1);
    TypeTo(Repeat(kRight, 4) + Repeat(kDown, 2), 5, 3);
    const TShot Before = Shoot(T);
    Open(Alt('j'), "Select Layer 1 to 30");
    if (!C.Keys.empty()) {
      T.WriteKeys(C.Keys);
      T.WaitForQuiet(40);
    }
    const std::size_t Mark = T.Mark();
    // Switching clears the screen and shows the layer with the cursor at the
    // top left; a refused number leaves everything as it was.
    if (C.Taken)
      TypeTo("\r", 1, 1);
    else
      CloseWith({"\r"}, "Select Layer");
    EXPECT_EQ(T.RawSince(Mark).find("\x1b[2J") != std::string::npos, C.Taken) << T.Dump();
    if (!C.Taken) {
      EXPECT_EQ(Differences(Before, Shoot(T), false), "") << T.Dump();
    }
    EXPECT_EQ(Text(1, 1, 3), "abc");
    EXPECT_EQ(Bar().substr(56, 16), "Layer #1     1/1");
  }
}

// ---- Alt-X: the Exit question -------------------------------------------------

using PickerExitQuestion = PickerSession;

TEST_F(PickerExitQuestion, DrawsTheQuestionWithNoChosenAndParksTheCursor) {
  Open(Alt('x'), "Are you sure?");
  ExpectDialogBox(T, 30, 10, 50, 13, "");
  ExpectText(T, 34, 11, "Are you sure?", 15, "question");
  ExpectText(T, 36, 12, " Yes ", 8, "Yes");
  ExpectText(T, 41, 12, " No ", 0x70, "No, chosen");
  for (int X : {31, 33, 47, 49}) ExpectCell(T, X, 11, ' ', 8, "interior");
  for (int X : {31, 35, 45, 49}) ExpectCell(T, X, 12, ' ', 8, "interior");
  EXPECT_EQ(T.CursorX(), 1);
  EXPECT_EQ(T.CursorY(), 25);
  // Left chooses Yes: Yes highlighted, No plain.
  T.Write(kLeft);
  EXPECT_TRUE(T.WaitUntil([&] { return T.Attr(37, 12) == 0x7F; })) << T.Dump();
  T.WaitForQuiet(40);
  ExpectText(T, 36, 12, " Yes ", 0x7F, "Yes, chosen");
  ExpectText(T, 41, 12, " No ", 8, "No");
  CloseWith({kRight, "\r"}, "Are you sure?");
  EXPECT_TRUE(T.Running());
}

TEST_F(PickerExitQuestion, AnswersThatMeanNoKeepTheEditorAsItWas) {
  TypeTo("keep" + kDown + kDown, 5, 3);
  const std::vector<std::string> Answers[] = {
      {"\r"},                       // No is the default
      {kLeft, kRight, "\r"},        //
      {" ", " ", "\r"},             // Space twice is back on No
      {"y", "\r"},                  // letters are no answers
      {"Y", "n", "\r"},             //
      {kEsc, "\r"},                 // nor is Esc
      {kUp, kDown, kHome, "\r"},    // nor other extended keys
  };
  for (const auto& Keys : Answers) {
    SCOPED_TRACE(testing::PrintToString(Keys));
    const TShot Before = Shoot(T);
    Open(Alt('x'), "Are you sure?");
    T.WriteKeys({Keys.begin(), Keys.end() - 1});
    T.WaitForQuiet(40);
    EXPECT_TRUE(T.ScreenContains("Are you sure?")) << "only Enter ends the question";
    CloseWith({Keys.back()}, "Are you sure?");
    EXPECT_TRUE(T.Running());
    EXPECT_EQ(Differences(Before, Shoot(T)), "") << T.Dump();
  }
  TypeTo("!", 6, 3);
}

class PickerExitYes : public PickerSession, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(PickerExitYes, YesEndsTheEditorWithCodeZero) {
  TypeTo("bye", 4, 1);
  Open(Alt('x'), "Are you sure?");
  T.WriteKeys(GetParam());
  ASSERT_TRUE(T.WaitForText("Save File?")) << T.Dump();  // "bye" made it modified
  T.Write("n");
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
  EXPECT_EQ(T.ExitCode(), 0);
  termios Now{};
  ASSERT_TRUE(T.GetTermios(Now));
  EXPECT_TRUE(SameTermios(Now, T.InitialTermios()));
}

INSTANTIATE_TEST_SUITE_P(Answers, PickerExitYes,
                         ::testing::Values(std::vector<std::string>{kLeft, "\r"},
                                           std::vector<std::string>{" ", "\r"},
                                           std::vector<std::string>{kRight, "x", kLeft, "\r"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& Info) {
                           // The keys by name, joined: "Left_Enter".
                           std::string Name;
                           for (const std::string& K : Info.param) {
                             if (!Name.empty()) Name += "_";
                             if (K == kLeft) Name += "Left";
                             else if (K == kRight) Name += "Right";
                             else if (K == " ") Name += "Space";
                             else if (K == "\r") Name += "Enter";
                             else
                               for (char C : K) Name += std::isalnum(static_cast<unsigned char>(C)) ? C : 'X';
                           }
                           return Name;
                         });

}  // namespace
}  // namespace editor_e2e
