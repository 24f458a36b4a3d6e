// Framed boxes and pick lists, checked cell by cell on the shadow screen of a
// captured output object, with keys scripted as the terminal sends them.
#include "wMenuBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ConsoleTestKit.h"
#include "wConsole.h"

namespace {

// The keys of the lists' search that the kit has no name for.
const std::string kCtrlA = Ctrl('a'), kCtrlY = Ctrl('y');

// Shared fixture for boxes and lists. The screen is the captured output's buffer, read back cell
// by cell through the kit's helpers. The keyboard is a script consumed in order by whatever reads
// keys.
class Screen : public TConsoleFixture {
 protected:
  // Replaces the key script.
  void Script(const std::vector<TKeyStep>& K) {
    // Emptying the script first keeps keys left from an earlier run in the same test out of the
    // next one.
    Keys.Set({});
    Keys.Add(K);
  }
  // A cell's character as its CP437 code.
  Byte Ch(int X, int Y) const { return static_cast<Byte>(TConsoleFixture::Ch(X, Y)); }
  // Compares the raw bytes of a whole saved record with the live buffer. Every row must match,
  // characters and attributes alike, including those below row 25 that no test draws on.
  bool SameScreen(const TConsoleScreenRec& A) const {
    return std::memcmp(&A, &Out->Buffer, sizeof A) == 0;
  }
};

// Builds a string from byte values, each narrowed to char, so a value such as 0xDA becomes one
// byte in the string.
std::string Bytes(std::initializer_list<int> B) {
  std::string S;
  for (int C : B) S += static_cast<char>(C);
  return S;
}

// ================================================================ boxes

using MenuBox = Screen;

// One frame style with its eight characters in the order listed beside Chars; the loop below
// indexes them as F[0]..F[7].
struct FrameCase {
  Byte Type;
  std::string Chars;  // TL, top, TR, left, right, BL, bottom, BR
};

// The box 10,5-20,9 is 11 columns by 5 rows. Each horizontal edge has 9 cells between its corners,
// and the interior is 3 rows of 9 blanks. The shadow is off, so only the frame's own cells may
// change.
TEST_F(MenuBox, EveryFrameTypeDrawsItsEightCharacters) {
  const FrameCase Cases[] = {
      {1, Bytes({0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9})},
      {2, Bytes({0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC})},
      {3, Bytes({0xD6, 0xC4, 0xB7, 0xBA, 0xBA, 0xD3, 0xC4, 0xBD})},
      {4, Bytes({0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE})},
      {5, Bytes({0xDB, 0xDF, 0xDB, 0xDB, 0xDB, 0xDB, 0xDC, 0xDB})},
      {6, Bytes({0xDB, 0xDF, 0xDC, 0xDB, 0xDB, 0xDF, 0xDC, 0xDB})},
      {7, "        "},
      {8, ".-.||`-'"},
  };
  // Every case draws on the same fixture screen, so the fill pattern is laid down again before
  // each box.
  for (const FrameCase& C : Cases) {
    SCOPED_TRACE(int(C.Type));
    FillPattern();
    TMenuBox Box;
    Box.FrameType = C.Type;
    Box.Shadow = false;
    Box.Open(10, 5, 20, 9);
    const std::string& F = C.Chars;
    EXPECT_EQ(Row(5, 10, 20), F[0] + std::string(9, F[1]) + F[2]);
    for (int Y = 6; Y <= 8; ++Y) EXPECT_EQ(Row(Y, 10, 20), F[3] + std::string(9, ' ') + F[4]);
    EXPECT_EQ(Row(9, 10, 20), F[5] + std::string(9, F[6]) + F[7]);
    // With no shadow, the cells left of the box, right of it and below it must keep the fill
    // pattern.
    EXPECT_TRUE(Untouched(9, 5));   // left of the box untouched
    EXPECT_TRUE(Untouched(21, 7));  // right of it too
    EXPECT_TRUE(Untouched(15, 10));
  }
}

// Pins the values a new box starts with, which other tests rely on when they leave a field unset,
// such as the shadow being on.
TEST_F(MenuBox, DefaultsAreTheRaisedHalfBlockBox) {
  TMenuBox Box;
  EXPECT_EQ(Box.FrameType, 6);
  EXPECT_EQ(Box.BoxAttr, 0x7F);
  EXPECT_TRUE(Box.Box3D);
  EXPECT_EQ(Box.BoxAttr2, 0x78);
  EXPECT_EQ(Box.BoxAttr3, 0x7F);
  EXPECT_EQ(Box.BoxAttr4, 0x78);
  EXPECT_TRUE(Box.Shadow);
  EXPECT_EQ(Box.ShadowAttr, 0);
  EXPECT_EQ(Box.HeaderAttr, 0x1F);
  EXPECT_EQ(Box.HeaderType, 0);
  EXPECT_TRUE(Box.Header.empty());
  EXPECT_FALSE(Box.WasOpened);
  EXPECT_FALSE(Box.Sunken);
}

struct ColourCase {
  bool Box3D, Sunken;
  Byte TopRow, TR, Left, Right, BL, Bottom;
};

// Each case gives the attribute expected on the top row except its right corner, on that corner,
// on the interior and left edge, on the right edge, on the bottom-left corner and on the rest of
// the bottom row. Sunken swaps the roles of the 3D pieces, and a flat box uses BoxAttr everywhere
// whatever Sunken says.
TEST_F(MenuBox, FramePiecesTakeTheirAttributes) {
  // BoxAttr 0x11, BoxAttr2 0x22, BoxAttr3 0x33, BoxAttr4 0x44.
  const ColourCase Cases[] = {
      {true, false, 0x11, 0x44, 0x11, 0x22, 0x33, 0x22},
      {true, true, 0x44, 0x11, 0x22, 0x11, 0x22, 0x33},
      {false, false, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11},
      {false, true, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11},
  };
  for (const ColourCase& C : Cases) {
    SCOPED_TRACE(::testing::Message() << "3D " << C.Box3D << " sunken " << C.Sunken);
    TMenuBox Box;
    Box.Shadow = false;
    Box.Box3D = C.Box3D;
    Box.Sunken = C.Sunken;
    Box.BoxAttr = 0x11;
    Box.BoxAttr2 = 0x22;
    Box.BoxAttr3 = 0x33;
    Box.BoxAttr4 = 0x44;
    Box.Open(10, 5, 20, 9);
    // Columns 10..19 include the top-left corner; column 20 is checked separately as the top-right
    // corner.
    for (int X = 10; X <= 19; ++X) EXPECT_EQ(At(X, 5), C.TopRow) << X;
    EXPECT_EQ(At(20, 5), C.TR);
    for (int Y = 6; Y <= 8; ++Y) {
      // The interior is written with the same value as the left edge in every case.
      for (int X = 10; X <= 19; ++X) EXPECT_EQ(At(X, Y), C.Left) << X << "," << Y;
      EXPECT_EQ(At(20, Y), C.Right);
    }
    EXPECT_EQ(At(10, 9), C.BL);
    for (int X = 11; X <= 20; ++X) EXPECT_EQ(At(X, 9), C.Bottom) << X;
    // Opening a flat box writes BoxAttr into the other three fields. Switching Box3D back on
    // afterwards therefore still draws every piece in 0x11.
    if (!C.Box3D) {  // the copy is permanent
      EXPECT_EQ(Box.BoxAttr2, 0x11);
      EXPECT_EQ(Box.BoxAttr3, 0x11);
      EXPECT_EQ(Box.BoxAttr4, 0x11);
      Box.Box3D = true;
      Box.Open(10, 5, 20, 9);
      EXPECT_EQ(At(20, 5), 0x11);
    }
  }
}

// A 2 by 2 box has only corners: there are no top-edge cells between them and no middle rows.
// Nothing may spill past X2.
TEST_F(MenuBox, NarrowAndFlatBoxes) {
  TMenuBox Box;
  Box.Shadow = false;
  Box.FrameType = 1;
  Box.Open(10, 5, 11, 6);  // no interior columns, no middle rows
  EXPECT_EQ(Row(5, 10, 11), Bytes({0xDA, 0xBF}));
  EXPECT_EQ(Row(6, 10, 11), Bytes({0xC0, 0xD9}));
  EXPECT_EQ(Ch(12, 5), ' ');
}

// Start and Top derive from the 11-column box 10..20. Centring "AB" gives 10 + (11 - 2) div 2 =
// 14, left placement starts after the corner at 11, and right placement ends just before the
// corner at 18..19.
struct HeaderCase {
  Byte Type;
  std::string Header;
  int Start;         // first column of the header text, 0 for none
  std::string Top;   // columns 10..20 of the top row afterwards
  bool WholeRowAttr; // the whole top row is in the header attribute
};

TEST_F(MenuBox, HeaderPlacements) {
  const std::string T = Bytes({0xC4});
  auto Edge = [&](int N) {
    std::string S;
    for (int i = 0; i < N; ++i) S += T;
    return S;
  };
  const std::string TL = Bytes({0xDA}), TR = Bytes({0xBF});
  // Types 0..2 put the header into the frame line. Types 4..6 fill the whole top row with the
  // header attribute and place the text centred at 14, at the left end 10, or ending at 20 (start
  // 20 - 2 + 1 = 19). Types 3 and 7 draw no header.
  const HeaderCase Cases[] = {
      {0, "AB", 14, TL + Edge(3) + "AB" + Edge(4) + TR, false},
      {1, "AB", 11, TL + "AB" + Edge(7) + TR, false},
      {2, "AB", 18, TL + Edge(7) + "AB" + TR, false},
      {3, "AB", 0, TL + Edge(9) + TR, false},
      {4, "AB", 14, "    AB     ", true},
      {5, "AB", 10, "AB         ", true},
      {6, "AB", 19, "         AB", true},
      {7, "AB", 0, TL + Edge(9) + TR, false},
      // Too long: 0 starts left of the corner and runs over the frame,
      // 1 runs over the top-right corner, 4..6 are cut to the row.
      {0, "ABCDEFGHIJKL", 10, "ABCDEFGHIJK", false},
      {1, "ABCDEFGHIJKL", 11, TL + "ABCDEFGHIJ", false},
      {4, "ABCDEFGHIJKL", 10, "ABCDEFGHIJK", true},
      {6, "ABCDEFGHIJKL", 10, "ABCDEFGHIJK", true},
  };
  for (const HeaderCase& C : Cases) {
    SCOPED_TRACE(::testing::Message() << int(C.Type) << " " << C.Header);
    // Each case draws on a cleared screen, so the header-attribute checks do not see cells left by
    // the previous case.
    Out->ClearScreen();
    TMenuBox Box;
    Box.Shadow = false;
    Box.FrameType = 1;
    Box.HeaderType = C.Type;
    Box.Header = C.Header;
    Box.HeaderAttr = 0x4E;
    Box.Open(10, 5, 20, 8);
    EXPECT_EQ(Row(5, 10, 20), C.Top);
    if (C.WholeRowAttr) {
      for (int X = 10; X <= 20; ++X) EXPECT_EQ(At(X, 5), 0x4E) << X;
    } else if (C.Start > 0) {
      // The last header column is capped at 80, the screen width, so a long header is never
      // checked past the right edge.
      const int End = std::min<int>(C.Start + int(C.Header.size()) - 1, 80);
      for (int X = C.Start; X <= End; ++X) EXPECT_EQ(At(X, 5), 0x4E) << X;
      // The cell just before the header must not share its attribute, which shows the header
      // colour starts exactly at Start.
      EXPECT_NE(At(C.Start - 1, 5), 0x4E);
    } else {
      for (int X = 10; X <= 20; ++X) EXPECT_NE(At(X, 5), 0x4E) << X;
    }
  }
}

// With the default shadow and ShadowAttr 0x08, the shadow sits two columns right of the box and
// one row below it. That is columns 21..22 on rows 6..10, plus row 10 from column 12 to 22.
TEST_F(MenuBox, ShadowRewritesTheCellsRightOfAndBelowTheBox) {
  FillPattern();
  TConsoleScreenRec Before = Out->Buffer;
  TMenuBox Box;
  Box.ShadowAttr = 0x08;
  Box.Open(10, 5, 20, 9);
  for (int Y = 1; Y <= 25; ++Y) {
    for (int X = 1; X <= 80; ++X) {
      const bool InBox = X >= 10 && X <= 20 && Y >= 5 && Y <= 9;
      const bool Right = (X == 21 || X == 22) && Y >= 6 && Y <= 10;
      const bool Below = Y == 10 && X >= 12 && X <= 22;
      if (InBox) continue;
      const TCharInfo Was = Before.Line[Y - 1].Cell[X - 1];
      // The shadow only recolours: every cell outside the box keeps its character, and only shadow
      // cells change attribute.
      EXPECT_EQ(Ch(X, Y), Was.Ch) << X << "," << Y;  // still readable
      EXPECT_EQ(At(X, Y), (Right || Below) ? 0x08 : Was.Attr) << X << "," << Y;
    }
  }
}

// Open leaves the text attribute and cursor as they were. Close restores the ones saved at Open
// even after the test changed them in between.
TEST_F(MenuBox, CloseRestoresScreenAttributeAndCursor) {
  FillPattern();
  ConsoleOut->SetTextAttr(0x4E);
  GotoXY(33, 7);
  const TConsoleScreenRec Before = Out->Buffer;
  TMenuBox Box;
  Box.Header = " Title ";
  Box.Open(10, 5, 40, 15);
  EXPECT_EQ(Out->TextAttr, 0x4E);  // Open keeps attribute and cursor
  EXPECT_EQ(WhereX(), 33);
  EXPECT_EQ(WhereY(), 7);
  EXPECT_FALSE(SameScreen(Before));
  ConsoleOut->SetTextAttr(0x12);
  GotoXY(1, 1);
  Box.Close();
  EXPECT_TRUE(SameScreen(Before));
  EXPECT_EQ(Out->TextAttr, 0x4E);
  EXPECT_EQ(WhereX(), 33);
  EXPECT_EQ(WhereY(), 7);
  // Close does not use up the saved image: after another write, a second Close puts the same
  // screen back.
  WriteXY(1, 1, 7, "changed");
  Box.Close();  // the same image again
  EXPECT_TRUE(SameScreen(Before));
}

// Destroying an opened box restores nothing. The frame corners stay, and the shadow cell keeps
// attribute 0, the default ShadowAttr.
TEST_F(MenuBox, FreeingWithoutClosingLeavesTheFrame) {
  FillPattern();
  {
    TMenuBox Box;
    Box.FrameType = 2;
    Box.Open(10, 5, 20, 9);
  }
  EXPECT_EQ(Ch(10, 5), 0xC9);
  EXPECT_EQ(Ch(20, 9), 0xBC);
  EXPECT_EQ(At(21, 6), 0);
}

// The second Open draws over the first box without replacing the saved screen. Close therefore
// returns to the screen before the first Open, not the one in between.
TEST_F(MenuBox, OpeningTwiceThenClosingRestoresTheFirstScreen) {
  FillPattern();
  const TConsoleScreenRec Before = Out->Buffer;
  TMenuBox Box;
  Box.Open(10, 5, 20, 9);
  Box.Open(40, 12, 60, 20);
  EXPECT_EQ(Ch(40, 12), 0xDB);
  EXPECT_EQ(Ch(10, 5), 0xDB);
  Box.Close();
  EXPECT_TRUE(SameScreen(Before));
}

// With nothing saved, Close, Hide and Show touch neither the buffer, the attribute nor the cursor.
TEST_F(MenuBox, CloseOfANeverOpenedBoxChangesNothing) {
  FillPattern();
  ConsoleOut->SetTextAttr(0x2A);
  GotoXY(5, 6);
  const TConsoleScreenRec Before = Out->Buffer;
  TMenuBox Box;
  Box.Close();
  Box.Hide();  // nothing saved to put back
  Box.Show();
  EXPECT_TRUE(SameScreen(Before));
  EXPECT_EQ(Out->TextAttr, 0x2A);
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(WhereY(), 6);
}

// Hide puts back the screen saved under the box, and Show brings back the box image byte for byte.
TEST_F(MenuBox, HideAndShowBringTheBoxBack) {
  FillPattern();
  const TConsoleScreenRec Before = Out->Buffer;
  TMenuBox Box;
  Box.Open(10, 5, 20, 9);
  const TConsoleScreenRec WithBox = Out->Buffer;
  Box.Hide();
  EXPECT_TRUE(SameScreen(Before));
  Box.Show();
  EXPECT_TRUE(SameScreen(WithBox));
}

struct ClipCase {
  int X1, Y1, X2, Y2;
  Byte HeaderType;
  std::string Header;
};

// Boxes reaching past column 80 or row 25, or with headers wider than the box, must clip. Drawing
// past a row's end may not wrap into the next row, and buffer rows past 25 must not change.
TEST_F(MenuBox, NothingIsDrawnOutsideTheScreen) {
  const ClipCase Cases[] = {
      {70, 20, 80, 24, 0, "Header"},        // shadow columns 81 and 82
      {60, 22, 75, 25, 0, "Header"},        // shadow row 26
      {72, 20, 90, 30, 1, "A long header text"},
      {1, 1, 4, 3, 0, "A header much wider than the box"},  // starts left of column 1
      {75, 1, 79, 3, 2, "A header much wider than the box"},
      {2, 2, 8, 4, 1, std::string(300, 'H')},
  };
  for (const ClipCase& C : Cases) {
    SCOPED_TRACE(::testing::Message() << C.X1 << "," << C.Y1 << "-" << C.X2 << "," << C.Y2);
    FillPattern();
    const TConsoleScreenRec Before = Out->Buffer;
    TMenuBox Box;
    Box.HeaderType = C.HeaderType;
    Box.Header = C.Header;
    Box.ShadowAttr = 0x08;
    Box.Open(C.X1, C.Y1, C.X2, C.Y2);
    // Rows 26..50 are never touched; no cell left of the box or above it
    // changes (a wrap would carry text to column 1 of the next row).
    for (int Y = 26; Y <= 50; ++Y)
      EXPECT_EQ(std::memcmp(&Before.Line[Y - 1], &Out->Buffer.Line[Y - 1], 160), 0) << Y;
    // Cells from the box's left column rightwards on rows Y1..Y2+1 may change, for the box and its
    // shadow. Row Y1 is skipped whole because a wide header can start left of the box. Every other
    // cell must equal the saved screen.
    for (int Y = 1; Y <= 25; ++Y)
      for (int X = 1; X <= 80; ++X) {
        const bool Covered = X >= C.X1 && Y >= C.Y1 && Y <= C.Y2 + 1;
        if (Covered) continue;
        const bool HeaderRow = Y == C.Y1;
        if (HeaderRow) continue;  // a long header may run left of the box
        EXPECT_EQ(Ch(X, Y), Before.Line[Y - 1].Cell[X - 1].Ch) << X << "," << Y;
        EXPECT_EQ(At(X, Y), Before.Line[Y - 1].Cell[X - 1].Attr) << X << "," << Y;
      }
    // A box ending on row 25 would put its shadow row at 26, off screen. The bottom edge on row 25
    // must keep the default frame's bottom character and BoxAttr4 value 0x78, not the shadow
    // attribute.
    if (C.Y2 == 25) {  // the bottom edge stays: no shadow was folded onto row 25
      EXPECT_EQ(At(C.X1 + 5, 25), 0x78);
      EXPECT_EQ(Ch(C.X1 + 5, 25), 0xDC);
    }
    // Close must undo everything the box drew, including the clipped parts.
    Box.Close();
    EXPECT_TRUE(SameScreen(Before));
  }
}

// FrameType 0 and 200 lie outside styles 1..8 and draw with the characters of style 6, the
// default, as the table in the first frame test shows.
TEST_F(MenuBox, AStyleOutsideTheTableDrawsAsTheDefault) {
  TMenuBox Box;
  Box.Shadow = false;
  Box.FrameType = 0;
  Box.Open(10, 5, 20, 9);
  EXPECT_EQ(Ch(10, 5), 0xDB);
  EXPECT_EQ(Ch(20, 5), 0xDC);
  Box.FrameType = 200;
  Box.Open(30, 5, 40, 9);
  EXPECT_EQ(Ch(31, 5), 0xDF);
}

// ============================================================ pick lists

class MenuList : public Screen {
 protected:
  // The list box of most tests: (10,5)-(30,12), 19 columns by 6 lines.
  static constexpr int X1 = 10, Y1 = 5, X2 = 30, Y2 = 12;

  // Adds Item1..ItemN with tag 0, so none is marked.
  void AddItems(TMenuList& L, int N) {
    for (int i = 1; i <= N; ++i) L.Add("Item" + std::to_string(i), 0);
  }
  // Runs the list over the keys; every script ends with the list's exit.
  void Run(TMenuList& L, const std::vector<TKeyStep>& K, int A = X1, int B = Y1, int C = X2,
           int D = Y2) {
    // Open consumes the script before returning, so the script must reach an exit key. The box
    // defaults to the fixture's 10,5-30,12.
    Script(K);
    L.Open(A, B, C, D);
    // Keys left unused mean the list exited earlier than the script expected.
    EXPECT_TRUE(Keys.Done()) << "keys left over";
  }
  // Returns the 19 interior columns X1+1..X2-1 of a screen row; row 0 gives an empty string.
  std::string Line(int Row) const { return Row ? this->Row(Row, X1 + 1, X2 - 1) : ""; }
};

// Pins the starting state. LoChars holds Enter and Esc, which is why most scripts end with kEnter.
// A search handler is present from the start; a status handler is not.
TEST_F(MenuList, DefaultsOfANewList) {
  TMenuList L;
  EXPECT_NE(L.Box, nullptr);
  EXPECT_EQ(L.HiAttr, 0x1F);
  EXPECT_EQ(L.LoAttr, 0x71);
  EXPECT_TRUE(L.ScrollBar);
  EXPECT_EQ(L.Align, 0);
  EXPECT_EQ(L.LoChars, "\r\x1b");
  EXPECT_TRUE(L.HiChars.empty());
  EXPECT_EQ(L.Picked, 1);
  EXPECT_EQ(L.TopPage, 1);
  EXPECT_EQ(L.Count, 0);
  EXPECT_FALSE(L.AllowMark);
  EXPECT_EQ(L.MarkChar, '*');
  EXPECT_EQ(L.MarkKey, '\t');
  EXPECT_EQ(L.MarkAttr, 0x7F);
  EXPECT_EQ(L.Marked, 0);
  EXPECT_FALSE(L.NoInput);
  EXPECT_FALSE(L.NoWindow);
  EXPECT_TRUE(static_cast<bool>(L.SearchProc));
  EXPECT_FALSE(static_cast<bool>(L.StatusProc));
}

// The box 10,5-30,12 gives 30 - 10 - 1 = 19 text columns and 12 - 5 - 1 = 6 lines. Items are drawn
// after one leading space, and unused lines stay blank.
TEST_F(MenuList, DrawsFrameLinesHighlightAndScrollBar) {
  TMenuList L;
  AddItems(L, 3);
  Run(L, {kEnter});
  EXPECT_EQ(L.Width, 19);
  EXPECT_EQ(L.WinSize, 6);
  EXPECT_EQ(L.X, X1);
  EXPECT_EQ(L.Y, Y1);
  EXPECT_EQ(L.MarkX, X1 + 1);
  EXPECT_EQ(Ch(X1, Y1), 0xDB);  // the box's frame
  const char* Texts[] = {" Item1", " Item2", " Item3", "", "", ""};
  for (int i = 0; i < 6; ++i) {
    const int Row = Y1 + 1 + i;
    std::string Want = Texts[i];
    // The expected line is padded with blanks to the full 19 columns.
    Want.resize(19, ' ');
    EXPECT_EQ(Line(Row), Want) << Row;
    // Only the line of Picked is in HiAttr; every other line, empty ones too, is in LoAttr.
    for (int X = X1 + 1; X <= X2 - 1; ++X) EXPECT_EQ(At(X, Row), i == 0 ? 0x1F : 0x71);
    // The scroll bar takes the right frame column X2 on the item rows.
    EXPECT_EQ(Ch(X2, Row), i == 0 ? 0xB2 : 0xB0) << Row;  // thumb on the first line
    EXPECT_EQ(At(X2, Row), 0x78);
  }
  EXPECT_EQ(L.ExitCode, '\r');
  EXPECT_EQ(L.Picked, 1);
}

// One navigation script over Count items with Picked preset, plus the Picked and TopPage expected
// when the final Enter exits.
struct NavCase {
  const char* Name;
  int Count;
  int Picked;  // preselected
  std::vector<TKeyStep> Keys;
  int WantPicked, WantTop;
};

TEST_F(MenuList, NavigationKeys) {
  // With 6 visible lines, paging moves Picked and TopPage by 6 (1, 7, 13), and TopPage never
  // passes 20 - 6 + 1 = 15. Leaving the window lands the bar on the edge line: seven Downs from 1
  // give Picked 8 and TopPage 8 - 6 + 1 = 3. A preset Picked above Count becomes 1.
  const NavCase Cases[] = {
      {"down", 20, 1, {kDown}, 2, 1},
      {"down to the last line", 20, 1, {kDown, kDown, kDown, kDown, kDown}, 6, 1},
      {"down scrolls", 20, 1, {kDown, kDown, kDown, kDown, kDown, kDown, kDown}, 8, 3},
      {"down at the end", 3, 3, {kDown}, 3, 1},
      {"up at the top", 20, 1, {kUp}, 1, 1},
      {"up", 20, 4, {kUp}, 3, 1},
      {"up scrolls", 20, 1, {kEnd, kHome, kPgDn, kUp}, 6, 6},
      {"home", 20, 1, {kEnd, kHome}, 1, 1},
      {"end", 20, 1, {kEnd}, 20, 15},
      {"end in a short list", 4, 2, {kEnd}, 4, 1},
      {"pgdn", 20, 1, {kPgDn}, 7, 7},
      {"pgdn twice", 20, 1, {kPgDn, kPgDn}, 13, 13},
      {"pgdn to the end", 20, 1, {kPgDn, kPgDn, kPgDn, kPgDn}, 20, 15},
      {"pgdn keeps the last page full", 20, 1, {kPgDn, kPgDn, kPgDn}, 19, 15},
      {"right pages too", 20, 1, {kRight}, 7, 7},
      {"pgdn in a short list", 4, 1, {kPgDn}, 4, 1},
      {"pgup from the end", 20, 1, {kEnd, kPgUp}, 14, 9},
      {"pgup to the top", 20, 1, {kDown, kDown, kPgUp}, 1, 1},
      {"left pages up", 20, 1, {kEnd, kLeft}, 14, 9},
      {"preselected beyond the first page", 20, 10, {}, 10, 5},
      {"preselected above count", 20, 21, {}, 1, 1},
      {"unknown extended key", 20, 1, {kF1}, 1, 1},
  };
  for (const NavCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMenuList L;
    AddItems(L, C.Count);
    L.Picked = C.Picked;
    std::vector<TKeyStep> K = C.Keys;
    // Every script ends with Enter, one of the default exit keys.
    K.push_back(kEnter);
    Run(L, K);
    EXPECT_EQ(L.Picked, C.WantPicked);
    EXPECT_EQ(L.TopPage, C.WantTop);
    // The screen agrees: the highlighted line shows the picked item.
    const int Row = Y1 + 1 + L.Picked - L.TopPage;
    // Seven columns hold the leading space and the name; a one-digit number is followed by a
    // padding blank.
    EXPECT_EQ(Line(Row).substr(0, 7), " Item" + std::to_string(L.Picked) +
                                           (L.Picked < 10 ? " " : ""));
    EXPECT_EQ(At(X1 + 1, Row), 0x1F);
    for (int R = Y1 + 1; R < Y2; ++R)
      if (R != Row) {
        EXPECT_EQ(At(X1 + 1, R), 0x71) << R;
      }
  }
}

// A box on rows 5..16 shows 10 lines, so preset item 25 ends on the last line. TopPage is 25 - 10
// + 1 = 16, and the screen row is 5 + 1 + 25 - 16 = 15.
TEST_F(MenuList, PreselectionOnALaterPageEndsOnTheLastLine) {
  TMenuList L;
  AddItems(L, 40);
  L.Picked = 25;
  Run(L, {kEnter}, 10, 5, 30, 16);  // 10 visible lines
  EXPECT_EQ(L.TopPage, 16);
  EXPECT_EQ(Line(15).substr(0, 7), " Item25");
  EXPECT_EQ(At(11, 15), 0x1F);
}

// Every key is harmless on an empty list: lines stay blank in LoAttr and the scroll column shows
// only track.
TEST_F(MenuList, EmptyList) {
  TMenuList L;
  Run(L, {kHome, kUp, kPgUp, kEnd, kDown, kEnter});
  EXPECT_EQ(L.Picked, 1);
  for (int Row = Y1 + 1; Row < Y2; ++Row) {
    EXPECT_EQ(Line(Row), std::string(19, ' '));
    EXPECT_EQ(At(X1 + 1, Row), 0x71);  // no highlight
    EXPECT_EQ(Ch(X2, Row), 0xB0);      // track without a thumb
  }
  // After PgDn on the empty list, Picked reads 0.
  Run(L, {kPgDn, kEnter});
  EXPECT_EQ(L.Picked, 0);
  // Right pages like PgDn, and Esc still exits with code 27.
  Run(L, {kRight, kEsc});
  EXPECT_EQ(L.ExitCode, 27);
}

// ExitCode is the character matched in LoChars, or the extended key's code matched in HiChars. The
// exit leaves Picked and TopPage as they were.
TEST_F(MenuList, ExitCharactersAndScanCodes) {
  {
    TMenuList L;
    AddItems(L, 20);
    Run(L, {kDown, kEsc});
    EXPECT_EQ(L.ExitCode, 27);
    EXPECT_EQ(L.Picked, 2);
  }
  {
    TMenuList L;
    AddItems(L, 20);
    // Replacing LoChars drops Enter and Esc, so both are read and ignored until Tab arrives.
    L.LoChars = "\t";
    Run(L, {kEnter, kEsc, kTab});  // Enter and Esc no longer end it
    EXPECT_EQ(L.ExitCode, '\t');
  }
  {
    TMenuList L;
    AddItems(L, 20);
    // The scripts show kRight yielding 77 and kF1 yielding 59. A code listed in HiChars ends the
    // list before the key's usual action, so Right does not page.
    L.HiChars = std::string(1, char(77)) + char(59);
    Run(L, {kDown, kRight});  // Right ends instead of paging
    EXPECT_EQ(L.ExitCode, 77);
    EXPECT_EQ(L.Picked, 2);
    EXPECT_EQ(L.TopPage, 1);
    Run(L, {kF1});
    EXPECT_EQ(L.ExitCode, 59);
  }
}

TEST_F(MenuList, BarStepsRedrawTwoLinesAndTheThumb) {
  TMenuList L;
  AddItems(L, 20);
  Run(L, {kDown, kDown, kEnter});
  EXPECT_EQ(At(X1 + 1, 6), 0x71);
  EXPECT_EQ(At(X1 + 1, 7), 0x71);
  EXPECT_EQ(At(X1 + 1, 8), 0x1F);
  // Thumb: P = 3 * 6 div 20 = 0, so it stays on the first line.
  EXPECT_EQ(Ch(X2, 6), 0xB2);
  // For End, 20 * 6 div 20 = 6, one past the last line index 5; the thumb is drawn on the last
  // line, row 11.
  Run(L, {kEnd, kEnter});
  EXPECT_EQ(Ch(X2, 6), 0xB0);  // the old thumb is track again
  EXPECT_EQ(Ch(X2, 11), 0xB2);
  EXPECT_EQ(L.ThumbY, 11);
  Run(L, {kPgUp, kEnter});  // Picked 14: P = 14 * 6 div 20 = 4
  EXPECT_EQ(Ch(X2, 10), 0xB2);
  EXPECT_EQ(Ch(X2, 11), 0xB0);
}

// Opening again redraws the thumb even though its position did not change, so a covered thumb
// reappears.
TEST_F(MenuList, ReopeningDrawsTheThumbAgain) {
  TMenuList L;
  AddItems(L, 20);
  Run(L, {kEnter});
  WriteXY(X2, 6, 7, "x");  // something covered the thumb
  Run(L, {kEnter});
  EXPECT_EQ(Ch(X2, 6), 0xB2);
}

// Without a scroll bar, the right frame column keeps the frame character on every item row.
TEST_F(MenuList, NoScrollBarLeavesTheFrameColumn) {
  TMenuList L;
  AddItems(L, 20);
  L.ScrollBar = false;
  Run(L, {kEnd, kEnter});
  for (int Row = 6; Row <= 11; ++Row) EXPECT_EQ(Ch(X2, Row), 0xDB);
}

// NoInput lays the list out and draws the track without reading keys; the items appear only with
// Update. Picked 9 in 6 lines gives TopPage 9 - 6 + 1 = 4 and highlight row 5 + 1 + 9 - 4 = 11.
TEST_F(MenuList, NoInputOnlyLaysTheListOut) {
  TMenuList L;
  AddItems(L, 20);
  L.NoInput = true;
  L.Picked = 9;
  Run(L, {});
  EXPECT_EQ(L.TopPage, 4);
  EXPECT_EQ(Ch(X2, 6), 0xB0);                         // track drawn
  EXPECT_EQ(Line(6), std::string(19, ' '));           // items not yet
  L.Update();
  EXPECT_EQ(Line(6).substr(0, 6), " Item4");
  EXPECT_EQ(At(X1 + 1, 11), 0x1F);
}

// NoWindow skips the box, so the corner cell keeps the fill, and Close has nothing to restore.
TEST_F(MenuList, NoWindowDrawsNoBoxAndCloseLeavesTheScreen) {
  FillPattern();
  TMenuList L;
  AddItems(L, 3);
  L.NoWindow = true;
  Run(L, {kEnter});
  EXPECT_TRUE(Untouched(X1, Y1));
  const TConsoleScreenRec After = Out->Buffer;
  L.Close();
  EXPECT_TRUE(SameScreen(After));
}

// Close puts back the screen that lay under the list's box when it opened.
TEST_F(MenuList, CloseRestoresTheScreenUnderTheList) {
  FillPattern();
  const TConsoleScreenRec Before = Out->Buffer;
  TMenuList L;
  AddItems(L, 3);
  Run(L, {kDown, kEnter});
  L.Close();
  EXPECT_TRUE(SameScreen(Before));
}

// One item under one alignment in a 10,5-19,8 box, whose text columns 11..18 leave column 19 to
// the scroll bar.
struct AlignCase {
  Byte Align;
  std::string Text;
  std::string Want;  // the 8 columns of the line
};

TEST_F(MenuList, LineAlignmentAndCutting) {
  // Left keeps one leading space and right one trailing space. Centre splits the 8 - 2 = 6 blanks
  // 3 and 3. Text longer than 7 characters is cut to one space plus 7 characters whatever the
  // alignment.
  const AlignCase Cases[] = {
      {0, "ab", " ab     "},
      {1, "ab", "     ab "},
      {2, "ab", "   ab   "},
      {0, "abcdefghij", " abcdefg"},
      {1, "abcdefghij", " abcdefg"},
      {2, "abcdefghij", " abcdefg"},
  };
  for (const AlignCase& C : Cases) {
    SCOPED_TRACE(::testing::Message() << int(C.Align) << " " << C.Text);
    TMenuList L;
    L.Add(C.Text, 0);
    L.Align = C.Align;
    Run(L, {kEnter}, 10, 5, 19, 8);
    EXPECT_EQ(Row(6, 11, 18), C.Want);
    EXPECT_EQ(Ch(19, 6), 0xB2);  // the thumb column is not overwritten
  }
}

TEST_F(MenuList, StatusProcSeesEveryKey) {
  TMenuList L;
  AddItems(L, 5);
  std::vector<std::pair<int, std::string>> Calls;
  // The status handler runs before each key is read, with the picked number and its text. Three
  // keys therefore give three calls, the last for item 3.
  L.SetStatusProc([&](std::int32_t N, const std::string& T) { Calls.emplace_back(N, T); });
  Run(L, {kDown, kDown, kEnter});
  ASSERT_EQ(Calls.size(), 3u);
  EXPECT_EQ(Calls[0], (std::pair<int, std::string>{1, "Item1"}));
  EXPECT_EQ(Calls[2], (std::pair<int, std::string>{3, "Item3"}));
  TMenuList Empty;
  Calls.clear();
  Empty.SetStatusProc([&](std::int32_t N, const std::string& T) { Calls.emplace_back(N, T); });
  Run(Empty, {kEnter});
  // On an empty list the handler still gets number 1, with an empty text.
  EXPECT_EQ(Calls.at(0), (std::pair<int, std::string>{1, ""}));
}

// ----------------------------------------------------------- search

class MenuListSearch : public MenuList {
 protected:
  // The search display (17 columns from X1 + 2 on the bottom row) before every key.
  std::vector<std::string> Shown;
  // Each status call records columns 12..28 of the bottom row, so Shown holds the search display
  // as it stood before each key.
  void Watch(TMenuList& L) {
    L.SetStatusProc([&](std::int32_t, const std::string&) { Shown.push_back(Row(Y2, 12, 28)); });
  }
  // N copies of the default frame's bottom-edge character, which fills the display area when no
  // search text shows.
  static std::string Frame(int N) { return std::string(N, char(0xDC)); }
};

// Matching is by substring from the item after the bar, wrapping at the end. 'a' from item 1 finds
// Abe (2). "ab" from item 3 finds nothing in Bob, wraps, and finds Cab, which contains "ab".
TEST_F(MenuListSearch, TypingMovesToTheNextMatchAfterTheBar) {
  TMenuList L;
  L.Add("Cab", 0);
  L.Add("Abe", 0);
  L.Add("Bob", 0);
  Watch(L);
  // 'a' alone, then 'b' and Enter appended, giving one continuous script.
  Script({'a'});
  Keys.Add({'b', kEnter});
  L.Open(X1, Y1, X2, Y2);
  EXPECT_EQ(L.Picked, 1);  // a -> Abe, ab -> wraps past Bob back to Cab
  ASSERT_EQ(Shown.size(), 3u);
  EXPECT_EQ(Shown[0], Frame(17));
  EXPECT_EQ(Shown[1], "[a]" + Frame(14));
  EXPECT_EQ(Shown[2], "[ab]" + Frame(13));
  // After the exit, the display area is bottom frame again in BoxAttr4. SearchX, SearchY and
  // SearchAttr record where the display was drawn and in which attribute.
  EXPECT_EQ(Row(Y2, 12, 28), Frame(17));  // the exit removes the display
  EXPECT_EQ(At(12, Y2), L.Box->BoxAttr4);
  EXPECT_EQ(L.SearchX, X1 + 2);
  EXPECT_EQ(L.SearchY, Y2);
  EXPECT_EQ(L.SearchAttr, 0x78);
}

struct SearchCase {
  const char* Name;
  std::vector<std::string> Items;
  int Picked;
  std::vector<TKeyStep> Keys;
  int WantPicked, WantTop;
};

TEST_F(MenuListSearch, SearchKeys) {
  const std::vector<std::string> Abc = {"apple", "banana", "cherry", "apricot", "blueberry"};
  // No "num" item contains 't', so typing "t" reaches "target" only.
  std::vector<std::string> Low, High;  // "target" as item 15 or item 12 of 20
  for (int i = 1; i <= 20; ++i) {
    Low.push_back(i == 15 ? "target" : "num" + std::to_string(i));
    High.push_back(i == 12 ? "target" : "num" + std::to_string(i));
  }
  // In "ctrl-a again", 'a' from item 1 finds banana (2) and "ap" from 3 finds apricot (4). Ctrl-A
  // from 5 wraps to apple (1), and again finds apricot (4). In the backspace case, "bl" finds
  // blueberry (5), and Backspace searches "b" again, wrapping to banana. A navigation key or
  // Ctrl-Y empties the text, so the next letter starts a new search.
  const SearchCase Cases[] = {
      {"first letter", Abc, 1, {'b'}, 2, 1},
      {"case is ignored", Abc, 1, {'C', 'h'}, 3, 1},
      {"wraps around", Abc, 4, {'c'}, 3, 1},
      {"every search starts after the bar", Abc, 3, {'a', 'p'}, 1, 1},
      {"wraps to the top", Abc, 5, {'a', 'p', 'p'}, 1, 1},
      {"the last item searches itself too", {"x", "y", "abc"}, 3, {'a', 'b'}, 3, 1},
      {"no match moves nothing", Abc, 2, {'z'}, 2, 1},
      {"ctrl-a finds the next match", Abc, 1, {'a', 'p', kCtrlA}, 1, 1},
      {"ctrl-a again", Abc, 1, {'a', 'p', kCtrlA, kCtrlA}, 4, 1},
      {"ctrl-a without text", Abc, 1, {kCtrlA}, 1, 1},
      {"backspace drops a letter", Abc, 1, {'b', 'l', kBackspace}, 2, 1},
      {"backspace without text", Abc, 2, {kBackspace}, 2, 1},
      {"a navigation key ends the search", Abc, 1, {'b', kDown, 'y'}, 5, 1},
      {"ctrl-y ends the search", Abc, 1, {'a', 'p', kCtrlY, 'c'}, 3, 1},
      {"other control characters do nothing", Abc, 1, {'b', char(2), 'l'}, 5, 1},
      {"match below the window ends on the last line", Low, 1, {'t', 'a'}, 15, 10},
      {"match above the window ends on the first line", High, 20, {'t', 'a'}, 12, 12},
  };
  for (const SearchCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMenuList L;
    for (const std::string& S : C.Items) L.Add(S, 0);
    L.Picked = C.Picked;
    std::vector<TKeyStep> K = C.Keys;
    K.push_back(kEnter);
    Run(L, K);
    EXPECT_EQ(L.Picked, C.WantPicked);
    EXPECT_EQ(L.TopPage, C.WantTop);
    // The highlighted row agrees with the resulting Picked and TopPage.
    EXPECT_EQ(At(X1 + 1, Y1 + 1 + L.Picked - L.TopPage), 0x1F);
  }
}

// Eighteen upper-case letters are typed. The display keeps only the last 15, lower-cased, inside
// brackets: 15 + 2 = 17 columns.
TEST_F(MenuListSearch, DisplayShowsTheLastFifteenCharactersInLowerCase) {
  TMenuList L;
  L.Add("x", 0);
  Watch(L);
  std::vector<TKeyStep> K;
  for (char C : std::string("ABCDEFGHIJKLMNOPQR")) K.push_back(C);
  K.push_back(kEnter);
  Run(L, K);
  EXPECT_EQ(Shown.back(), "[defghijklmnopqr]");
}

// A box at columns 66..80 puts the display at 68..80, 13 columns: "[zz]" plus 9 frame cells.
// Nothing is written past column 80.
TEST_F(MenuListSearch, DisplayNearTheRightEdgeStopsAtColumnEighty) {
  FillPattern();
  TMenuList L;
  L.Add("abcdefghijklmnop", 0);
  L.Add("zz", 0);
  std::string Seen;
  L.SetStatusProc([&](std::int32_t, const std::string&) { Seen = Row(12, 68, 80); });
  Run(L, {'z', 'z', kEnter}, 66, 5, 80, 12);
  EXPECT_EQ(Seen, "[zz]" + Frame(9));
  EXPECT_TRUE(Untouched(1, 13));  // nothing wrapped onto the next row
  EXPECT_EQ(L.Picked, 2);
}

// A replaced search handler receives the text upper-cased after each letter. It receives an empty
// text when a navigation key ends the search.
TEST_F(MenuListSearch, ReplacedSearchProcGetsTheUpperCasedText) {
  TMenuList L;
  L.Add("abc", 0);
  std::vector<std::string> Calls;
  L.SetSearchProc([&](TMenuList&, const std::string& T) { Calls.push_back(T); });
  Run(L, {'a', 'b', kDown, kEnter});
  EXPECT_EQ(Calls, (std::vector<std::string>{"A", "AB", ""}));
}

// ------------------------------------------------------------ marks

TEST_F(MenuList, MarkKeyTogglesMarksAndSteps) {
  // The Add tag decides marking: 1 counts as marked, 2 can never be marked, and 0 starts unmarked.
  TMenuList L;
  L.AllowMark = true;
  L.MarkAttr = 0x4F;
  L.Add("one", 0);
  L.Add("two", 2);  // cannot be marked
  L.Add("three", 1);
  EXPECT_EQ(L.Marked, 1);
  Run(L, {kTab, kTab, kTab, kEnter});
  // one marked, two refused (Tab is no exit key, so nothing happens), three stays marked
  EXPECT_EQ(L.Marked, 2);
  // The first Tab marks item 1 and steps to item 2. Tabs on item 2 are refused without stepping,
  // so the bar stays there.
  EXPECT_EQ(L.Picked, 2);
  EXPECT_EQ(L.Items[1]->Tag, 1);
  EXPECT_EQ(L.Items[2]->Tag, 2);
  // With AllowMark, column X1+1 of each line shows MarkChar or a blank in MarkAttr.
  EXPECT_EQ(Ch(11, 6), '*');
  EXPECT_EQ(At(11, 6), 0x4F);
  EXPECT_EQ(Ch(11, 7), ' ');
  EXPECT_EQ(At(11, 7), 0x4F);
  EXPECT_EQ(Ch(11, 8), '*');
  Run(L, {kDown, kTab, kEnter});  // unmark three
  EXPECT_EQ(L.Marked, 1);
  EXPECT_EQ(L.Items[3]->Tag, 0);
  EXPECT_EQ(Ch(11, 8), ' ');
  std::string T;
  bool M = false;
  // Get fills in the text and whether the item counts as marked.
  L.Get(1, T, M);
  EXPECT_EQ(T, "one");
  EXPECT_TRUE(M);
}

// With nothing to mark, the mark count stays 0 and no item appears.
TEST_F(MenuList, MarkKeyOnAnEmptyListDoesNothing) {
  TMenuList L;
  L.AllowMark = true;
  Run(L, {kTab, kEnter});
  EXPECT_EQ(L.Marked, 0);
  EXPECT_EQ(L.Count, 0);
}

// Without AllowMark, the mark key is an ordinary key and can be an exit character.
TEST_F(MenuList, WithoutAllowMarkTheMarkKeyCanExit) {
  TMenuList L;
  AddItems(L, 3);
  L.LoChars = "\t";
  Run(L, {kTab});
  EXPECT_EQ(L.ExitCode, '\t');
  EXPECT_EQ(L.Marked, 0);
}

// ------------------------------------------------------ item store

TEST_F(MenuList, AddCutsDeleteGetAndClear) {
  // Items is 1-based. Add cuts text to 255 characters, and a tag of 1 raises Marked.
  TMenuList L;
  L.Add(std::string(300, 'x'), 0);
  L.Add("b", 1);
  L.Add("c", 0);
  EXPECT_EQ(L.Items[1]->Text.size(), 255u);
  EXPECT_EQ(L.Count, 3);
  EXPECT_EQ(L.Marked, 1);
  std::string T = "junk";
  bool M = true;
  // Positions outside 1..Count give an empty text and false.
  L.Get(4, T, M);
  EXPECT_EQ(T, "");
  EXPECT_FALSE(M);
  L.Get(0, T, M);
  EXPECT_EQ(T, "");
  L.Get(-5, T, M);
  EXPECT_EQ(T, "");
  L.Delete(2);  // a marked item: the mark count follows
  EXPECT_EQ(L.Count, 2);
  EXPECT_EQ(L.Marked, 0);
  L.Get(2, T, M);
  EXPECT_EQ(T, "c");
  // Deleting outside 1..Count changes nothing.
  L.Delete(0);
  L.Delete(3);
  L.Delete(-1);
  EXPECT_EQ(L.Count, 2);
  // Clear empties both the list and the mark count, and Add works afterwards.
  L.Clear();
  EXPECT_EQ(L.Count, 0);
  EXPECT_EQ(L.Marked, 0);
  L.Add("new", 0);
  L.Get(1, T, M);
  EXPECT_EQ(T, "new");
}

// Destroying the list leaves its box and lines on the screen; only Close restores.
TEST_F(MenuList, DestroyLeavesTheBoxOnScreen) {
  {
    TMenuList L;
    AddItems(L, 3);
    Run(L, {kEnter});
  }
  EXPECT_EQ(Ch(X1, Y1), 0xDB);
  EXPECT_EQ(Line(6).substr(0, 6), " Item1");
}

// 12345 items with every third tagged gives 4115 marked. End picks 12345 with TopPage 12345 - 6 +
// 1 = 12340. After Home, typing narrows by substring: '1' finds item 10, "12" finds 12, "123"
// finds 123, "1234" finds 1234, and "12340" finds 12340.
TEST_F(MenuList, MoreThanTenThousandItems) {
  TMenuList L;
  const int N = 12345;
  for (int i = 1; i <= N; ++i) L.Add("entry " + std::to_string(i), i % 3 == 0 ? 1 : 0);
  EXPECT_EQ(L.Count, N);
  EXPECT_EQ(L.Marked, N / 3);
  Run(L, {kEnd, kEnter});
  EXPECT_EQ(L.Picked, N);
  EXPECT_EQ(L.TopPage, N - 5);
  EXPECT_EQ(Line(11).substr(0, 12), " entry 12345");
  EXPECT_EQ(Ch(X2, 11), 0xB2);
  Run(L, {kHome, '1', '2', '3', '4', '0', kEnter});
  EXPECT_EQ(L.Picked, 12340);
  std::string T;
  bool M = false;
  L.Get(11000, T, M);
  EXPECT_EQ(T, "entry 11000");
}

// A list box 70,18-90,30 crosses both screen edges. Its lines, scroll bar and search display stay
// inside the 80 by 25 screen, and Close restores all of it.
TEST_F(MenuList, AListPastTheScreenEdgeIsClipped) {
  FillPattern();
  const TConsoleScreenRec Before = Out->Buffer;
  TMenuList L;
  AddItems(L, 30);
  // End picks 30; 'i' searches from the item after it, wraps, and finds Item1.
  Run(L, {kEnd, 'i', kEnter}, 70, 18, 90, 30);
  // Buffer rows 26..50 hold 160 bytes each and must stay unchanged.
  for (int Y = 26; Y <= 50; ++Y)
    EXPECT_EQ(std::memcmp(&Before.Line[Y - 1], &Out->Buffer.Line[Y - 1], 160), 0) << Y;
  for (int Y = 1; Y <= 25; ++Y)
    for (int X = 1; X < 70; ++X) EXPECT_EQ(Ch(X, Y), Before.Line[Y - 1].Cell[X - 1].Ch);
  EXPECT_EQ(L.Picked, 1);  // the search wrapped to the first item
  L.Close();
  EXPECT_TRUE(SameScreen(Before));
}

}  // namespace
