// Line and column operations at the key loop's position and the line tools
// on the cursor row.
#include <cstring>

#include "EditorFixture.h"
#include "wLineTools.h"

namespace {

// Fixture for the row and column tools, which act on images directly or on the current layer.
class LineToolsTest : public EditorTest {
 protected:
  // A layer in which every cell of rows 1 to 25 differs from its neighbours.
  static TCharInfo Mark(int X, int Y) { return TCharInfo{static_cast<Byte>(X + Y), static_cast<Byte>(32 + (X * 7 + Y) % 90)}; }
  // Mark gives each cell attribute X+Y and character 32+(7X+Y) mod 90; for example (1,1) is
  // attribute 2, '('. Only rows 1 to 25 are filled.
  void FillLayer(TConsoleImageRec& Image) {
    for (int Y = 1; Y <= 25; ++Y)
      for (int X = 1; X <= 80; ++X) Image.At(X, Y) = Mark(X, Y);
  }
  // Only the attribute and the character are compared.
  static bool Same(const TCharInfo& A, const TCharInfo& B) { return A.Attr == B.Attr && A.Ch == B.Ch; }
  // Cells opened by the tools are all zero, unlike the blank with attribute 7 that ClearImage
  // leaves.
  static bool IsZero(const TCharInfo& A) { return A.Attr == 0 && A.Ch == 0; }
  // Writes into the current layer's image without drawing; the row comes first.
  void PutText(Byte Y, int X, const std::string& S, Byte Attr = 0x47) {
    for (std::size_t I = 0; I < S.size(); ++I)
      CurLayerImage().At(X + static_cast<int>(I), Y) = TCharInfo{Attr, static_cast<Byte>(S[I])};
  }
};

// Each case names the operation, the key-loop position it acts on, and a map from each cell to
// where its content came from.
TEST_F(LineToolsTest, RowsAndColumnsMoveAndTheOpenedCellsAreZero) {
  struct Case {
    const char* What;
    void (*Op)(TConsoleImageRec&);
    int X, Y;
    // Where the cell now at (x, y) came from; 0, 0 for a zero cell.
    std::pair<int, int> (*From)(int X0, int Y0, int x, int y);
  };
  // For example, inserting a line at row 10 keeps rows 1 to 9, zeroes row 10 and shifts old rows
  // 10 to 24 down. Old row 25 is lost.
  const Case Cases[] = {
      {"insert line", InsertLine, 5, 10,
       [](int, int Y0, int x, int y) { return y < Y0 ? std::pair{x, y} : y == Y0 ? std::pair{0, 0} : std::pair{x, y - 1}; }},
      {"insert line at 25", InsertLine, 1, 25,
       [](int, int Y0, int x, int y) { return y == Y0 ? std::pair{0, 0} : std::pair{x, y}; }},
      {"delete line", DeleteLine, 5, 10,
       [](int, int Y0, int x, int y) { return y < Y0 ? std::pair{x, y} : y == 25 ? std::pair{0, 0} : std::pair{x, y + 1}; }},
      {"delete line at 25", DeleteLine, 1, 25,
       [](int, int, int x, int y) { return y == 25 ? std::pair{0, 0} : std::pair{x, y}; }},
      {"insert column", InsertColumn, 30, 3,
       [](int X0, int, int x, int y) { return x < X0 ? std::pair{x, y} : x == X0 ? std::pair{0, 0} : std::pair{x - 1, y}; }},
      {"insert column at 1", InsertColumn, 1, 3,
       [](int, int, int x, int y) { return x == 1 ? std::pair{0, 0} : std::pair{x - 1, y}; }},
      {"insert column at 80", InsertColumn, 80, 3,
       [](int, int, int x, int y) { return x == 80 ? std::pair{0, 0} : std::pair{x, y}; }},
      {"delete column", DeleteColumn, 30, 3,
       [](int X0, int, int x, int y) { return x < X0 ? std::pair{x, y} : x == 80 ? std::pair{0, 0} : std::pair{x + 1, y}; }},
      {"delete column at 1", DeleteColumn, 1, 3,
       [](int, int, int x, int y) { return x == 80 ? std::pair{0, 0} : std::pair{x + 1, y}; }},
      {"delete column at 80", DeleteColumn, 80, 3,
       [](int, int, int x, int y) { return x == 80 ? std::pair{0, 0} : std::pair{x, y}; }},
  };
  for (const Case& C : Cases) {
    // A fresh image per case keeps one case's shift from feeding the next.
    TConsoleImageRec Image{};
    FillLayer(Image);
    // Row 26 and CursorX are set to confirm that the tools touch only rows 1 to 25 and no image
    // fields.
    Image.At(1, 26) = TCharInfo{9, 'k'};
    Image.CursorX = 33;
    // The operations read their position from GrChar.LoopX and LoopY, not from arguments.
    GrChar.LoopX = static_cast<Byte>(C.X);
    GrChar.LoopY = static_cast<Byte>(C.Y);
    C.Op(Image);
    // Reports are capped at three per case, so one bad shift does not flood the log.
    int Bad = 0;
    for (int Y = 1; Y <= 25; ++Y)
      for (int X = 1; X <= 80; ++X) {
        const auto [FX, FY] = C.From(C.X, C.Y, X, Y);
        const bool Ok = FX == 0 ? IsZero(Image.At(X, Y)) : Same(Image.At(X, Y), Mark(FX, FY));
        if (!Ok && ++Bad < 4) ADD_FAILURE() << C.What << ": cell " << X << "," << Y;
      }
    EXPECT_EQ(Image.At(1, 26).Ch, 'k') << C.What;
    EXPECT_EQ(Image.CursorX, 33) << C.What;
  }
}

// Each text is padded with two blanks on both sides, so the tool must trim before placing. Every
// other column of the row must end as a zero cell.
TEST_F(LineToolsTest, AlignToolsPlaceTheTrimmedTextInTheCurrentColourAmongZeroCells) {
  struct Case {
    TLineTool Tool;
    const char* Text;
    int At;     // where the text was
    int Start;  // where it goes
  };
  // Center puts "abc" and "a b" at 38. Right puts "abc" at 77 to 79 and "x" at 79. Left puts text
  // at 1. An empty text leaves the whole row zero.
  const Case Cases[] = {
      {TLineTool::Center, "abc", 5, 38},  {TLineTool::Right, "abc", 5, 77},   {TLineTool::Left, "abc", 40, 1},
      {TLineTool::Center, "a b", 70, 38}, {TLineTool::Right, "x", 1, 79},      {TLineTool::Center, "", 1, 1},
  };
  for (const Case& C : Cases) {
    TConsoleImageRec& Image = CurLayerImage();
    ClearImage(Image);
    PutText(7, C.At, std::string("  ") + C.Text + "  ");
    // The arguments are tool, image, row, colour and fill character; the last is 0 here because
    // the align tools take no character.
    ApplyLineTool(C.Tool, Image, 7, 0x1E, 0);
    const int L = static_cast<int>(std::strlen(C.Text));
    for (int X = 1; X <= 80; ++X) {
      const TCharInfo Cell = Image.At(X, 7);
      if (X >= C.Start && X < C.Start + L) {
        EXPECT_EQ(Cell.Ch, static_cast<Byte>(C.Text[X - C.Start])) << C.Text << " column " << X;
        EXPECT_EQ(Cell.Attr, 0x1E) << C.Text << " column " << X;
      } else {
        EXPECT_TRUE(IsZero(Cell)) << C.Text << " column " << X;
      }
    }
    // Row 6 keeps ClearImage's blank, so only row 7 was rewritten.
    EXPECT_EQ(Image.At(1, 6).Ch, ' ');  // other rows stay
  }
}

// For text of 78 to 80 characters, every tool must keep it inside row 4 without spilling into row
// 5. At 79 or 80 characters it must start at column 1.
TEST_F(LineToolsTest, FullRowsStartAtColumnOneAndStayInTheirRow) {
  for (const TLineTool Tool : {TLineTool::Center, TLineTool::Right, TLineTool::Left}) {
    for (const int L : {78, 79, 80}) {
      TConsoleImageRec& Image = CurLayerImage();
      ClearImage(Image);
      std::string Text;
      for (int I = 0; I < L; ++I) Text += static_cast<char>('A' + I % 26);
      PutText(4, 1, Text);
      ApplyLineTool(Tool, Image, 4, 7, 0);
      EXPECT_EQ(Image.At(1, 5).Ch, ' ');
      EXPECT_EQ(Image.At(1, 5).Attr, 7);
      // The scan runs leftward, so First ends at the leftmost 'A'. 'A' repeats every 26
      // characters, so that is where the text starts.
      int First = 0;
      for (int X = 80; X >= 1; --X)
        if (Image.At(X, 4).Ch == 'A') First = X;
      EXPECT_GE(First, 1) << L;
      EXPECT_LE(First + L - 1, 80) << L;
      if (L >= 79) {
        EXPECT_EQ(First, 1) << L;
      }
    }
  }
}

// FillFg takes the low nibble from the current colour and keeps the rest: 0x47 with 0x1E gives
// 0x4E. FillBg keeps the low nibble and takes the high one, blink bit included: 0x9E gives 0x97.
TEST_F(LineToolsTest, FillsAndClearChangeOnlyTheirRow) {
  struct Case {
    TLineTool Tool;
    Byte Cell, CurAttr;
    TCharInfo Want;
  };
  // Clear writes the current colour with character 0. FillChar writes the current colour and the
  // given character, 0xB1.
  const Case Cases[] = {
      {TLineTool::FillFg, 0x47, 0x1E, {0x4E, 'q'}}, {TLineTool::FillBg, 0x47, 0x1E, {0x17, 'q'}},
      {TLineTool::FillBg, 0x47, 0x9E, {0x97, 'q'}}, {TLineTool::FillFg, 0xC7, 0x1E, {0xCE, 'q'}},
      {TLineTool::Clear, 0x47, 0x1E, {0x1E, 0}},    {TLineTool::FillChar, 0x47, 0x2A, {0x2A, 0xB1}},
  };
  for (const Case& C : Cases) {
    TConsoleImageRec& Image = CurLayerImage();
    ClearImage(Image);
    for (int X = 1; X <= 80; ++X) Image.At(X, 9) = TCharInfo{C.Cell, 'q'};
    ApplyLineTool(C.Tool, Image, 9, C.CurAttr, 0xB1);
    // X steps by 79, so only columns 1 and 80 are checked.
    for (int X = 1; X <= 80; X += 79) {
      EXPECT_EQ(Image.At(X, 9).Attr, C.Want.Attr) << int(C.Tool) << " column " << X;
      EXPECT_EQ(Image.At(X, 9).Ch, C.Want.Ch) << int(C.Tool) << " column " << X;
    }
    EXPECT_EQ(Image.At(5, 10).Attr, 7);
    EXPECT_EQ(Image.At(5, 8).Ch, ' ');
  }
}

// Enter takes the first list entry, Center Text. It centres the five letters of "hello" on cursor
// row 3 at column 37 in GrChar.CurAttr, redraws, and puts the cursor back.
TEST_F(LineToolsTest, TheListRunsTheHighlightedToolOnTheCursorRow) {
  PutText(3, 10, "hello");
  GotoXY(20, 3);
  GrChar.CurAttr = 0x1F;
  Queue("\r");  // Center Text
  LineTools();
  EXPECT_EQ(LayerCh(37, 3), 'h');
  EXPECT_EQ(LayerAttr(37, 3), 0x1F);
  EXPECT_EQ(ScreenText(37, 3, 5), "hello");
  EXPECT_EQ(WhereX(), 20);
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(LineToolsTest, EscInTheListOrInTheCharacterPickerChangesNoCell) {
  PutText(3, 10, "hello");
  GotoXY(20, 3);
  const TConsoleImageRec Before = CurLayerImage();
  // The second script goes down six entries, opens that entry's character picker and leaves it
  // with Esc.
  for (const std::string& Script : {std::string("\x1b"), Ext(80) + Ext(80) + Ext(80) + Ext(80) + Ext(80) + Ext(80) + "\r\x1b"}) {
    Queue(Script);
    LineTools();
    EXPECT_EQ(std::memcmp(&Before, &CurLayerImage(), sizeof Before), 0) << Script.size();
  }
  // Every queued key was read, so neither script left a key behind.
  EXPECT_TRUE(!KeysLeft());
}

// At (2,4), Alt-L and Alt-K insert and delete a column, and Alt-N and Alt-M do the same for a
// line. The screen is redrawn after each.
TEST_F(LineToolsTest, AltKeysWorkAtTheKeyLoopPositionAndSetModified) {
  PutText(4, 1, "abc");
  GotoXY(2, 4);
  Type(Alt('l'));  // insert a column at 2
  EXPECT_EQ(LayerCh(1, 4), 'a');
  EXPECT_EQ(LayerCh(2, 4), 0);
  EXPECT_EQ(LayerCh(3, 4), 'b');
  EXPECT_TRUE(Modified);
  EXPECT_EQ(ScreenCh(3, 4), 'b');
  Type(Alt('k'));  // and delete it again
  EXPECT_EQ(LayerCh(2, 4), 'b');
  EXPECT_EQ(LayerCh(80, 4), 0);
  Type(Alt('n'));  // insert a line at 4
  EXPECT_EQ(LayerCh(1, 5), 'a');
  EXPECT_EQ(LayerCh(1, 4), 0);
  Type(Alt('m'));  // delete it
  EXPECT_EQ(LayerCh(1, 4), 'a');
  EXPECT_EQ(LayerAttr(1, 25), 0);
  Modified = false;
  // Opening the line tools with Alt-T marks the document modified even when Esc leaves without a
  // change. The cursor stays at (2,4).
  Type(Alt('t') + "\x1b");
  EXPECT_TRUE(Modified);
  EXPECT_EQ(WhereX(), 2);
  EXPECT_EQ(WhereY(), 4);
}

}  // namespace
