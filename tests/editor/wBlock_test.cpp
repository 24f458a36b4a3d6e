// Block mode: the selection and its key loop, the commands that draw into
// the selection, the floating block of Move and Copy, and block glyphs in
// TheDraw font files.
#include <cstring>

#include "EditorFixture.h"
#include "wBlock.h"
#include "wDialogs.h"
#include "wTDF.h"

namespace {

// An image whose cells all differ from their neighbours: character 'A' +
// (x + y) mod 26, attribute (x + 3y) mod 256, rows 26 to 50 zero.
TConsoleImageRec PatternImage() {
  // The loop below writes every cell of all 50 rows, so only the fields outside the cells keep
  // what ClearImage gave them. For example, cell (2, 1) gets attribute 2 + 3 = 5 and character 'A'
  // + 3 = 'D'.
  TConsoleImageRec I{};
  ClearImage(I);
  // Rows 26 to 50 are zero, so any write below row 25 shows up in Changed.
  for (int Y = 1; Y <= 50; ++Y)
    for (int X = 1; X <= 80; ++X)
      I.At(X, Y) = Y <= 25 ? TCharInfo{static_cast<Byte>((X + 3 * Y) & 0xFF), static_cast<Byte>('A' + (X + Y) % 26)}
                           : TCharInfo{0, 0};
  return I;
}

void Select(int X1, int Y1, int X2, int Y2) {
  // The corners are stored as given, without sorting; the casts to Byte wrap values outside
  // 0..255.
  Selection = TBlock{static_cast<Byte>(X1), static_cast<Byte>(Y1), static_cast<Byte>(X2), static_cast<Byte>(Y2)};
}

// The cells (x, y) that differ between two images, as a short text.
std::string Changed(const TConsoleImageRec& A, const TConsoleImageRec& B) {
  // Compares the two bytes of each cell over all 50 rows and lists them in row-major order; an
  // empty result means the cells are equal.
  std::string Out;
  for (int Y = 1; Y <= 50; ++Y)
    for (int X = 1; X <= 80; ++X)
      if (std::memcmp(&A.At(X, Y), &B.At(X, Y), 2) != 0) Out += "(" + std::to_string(X) + "," + std::to_string(Y) + ")";
  return Out;
}

// The fixture for calling the drawing commands directly. Each test starts with BlockAttr 0x1E and
// box set 1, and afterwards clears the global Selection that these commands read.
class BlockDrawing : public ::testing::Test {
 protected:
  TConsoleImageRec Image = PatternImage();
  void SetUp() override {
    BlockAttr = 0x1E;
    BoxSetNo = 1;
    SelectBoxSet(1);
  }
  void TearDown() override { Selection = TBlock{}; }
};

TEST_F(BlockDrawing, OneCellSelection) {
  Select(7, 7, 7, 7);
  struct Case {
    const char* Name;
    void (*Run)(TConsoleImageRec&);
    Byte Attr, Ch;
  };
  // Erase writes 7 and a space, and 3D writes 120 and 219. A one-cell box gets BlockAttr and 217,
  // the character the larger box below puts in its bottom-right corner.
  const Case Cases[] = {{"erase", BlockErase, 7, 32}, {"3D", Block3D, 120, 219}, {"box", BlockBox, 0x1E, 217}};
  for (const Case& C : Cases) {
    TConsoleImageRec I = PatternImage();
    C.Run(I);
    EXPECT_EQ(I.At(7, 7).Attr, C.Attr) << C.Name;
    EXPECT_EQ(I.At(7, 7).Ch, C.Ch) << C.Name;
    // Puts the tested cell back, so that Changed reports any other cell that was touched.
    I.At(7, 7) = Image.At(7, 7);
    EXPECT_EQ(Changed(I, Image), "") << C.Name;
  }
  TConsoleImageRec I = Image;
  BlockFlipX(I);
  BlockFlipY(I);
  // Flipping a one-cell selection in either direction leaves the image as it was.
  EXPECT_EQ(Changed(I, Image), "");
}

TEST_F(BlockDrawing, ThreeDFrame) {
  // The frame still covers columns 3 to 12: the left end gets 127 and 223, the right end 120 and
  // 219, and the cells between them 120 and 220.
  Select(12, 3, 3, 3);  // one row, corners in any order
  Block3D(Image);
  EXPECT_EQ(Image.At(3, 3).Attr, 127);
  EXPECT_EQ(Image.At(3, 3).Ch, 223);
  EXPECT_EQ(Image.At(12, 3).Attr, 120);
  EXPECT_EQ(Image.At(12, 3).Ch, 219);
  for (int X = 4; X <= 11; ++X) EXPECT_EQ(Image.At(X, 3).Attr * 256 + Image.At(X, 3).Ch, 120 * 256 + 220);

  // A selection of several rows: the top-left and bottom-right corners get 219, top-right 220,
  // bottom-left 223; the top edge gets 223, the bottom edge 220, and the inside 112 with spaces.
  TConsoleImageRec I = PatternImage();
  Select(2, 2, 6, 5);
  Block3D(I);
  EXPECT_EQ(I.At(2, 2).Ch, 219);
  EXPECT_EQ(I.At(6, 2).Ch, 220);
  EXPECT_EQ(I.At(2, 5).Ch, 223);
  EXPECT_EQ(I.At(6, 5).Ch, 219);
  EXPECT_EQ(I.At(4, 2).Ch, 223);
  EXPECT_EQ(I.At(4, 5).Ch, 220);
  EXPECT_EQ(I.At(4, 3).Attr, 112);
  EXPECT_EQ(I.At(4, 3).Ch, 32);
}

TEST_F(BlockDrawing, BoxInLineAndBlockLayouts) {
  // The corners are given reversed; the box runs over columns 10 to 20 and rows 5 to 8.
  Select(20, 8, 10, 5);
  BlockBox(Image);
  EXPECT_EQ(Image.At(10, 5).Ch, 218);
  EXPECT_EQ(Image.At(20, 5).Ch, 191);
  EXPECT_EQ(Image.At(10, 8).Ch, 192);
  EXPECT_EQ(Image.At(20, 8).Ch, 217);
  for (int X = 11; X <= 19; ++X) {
    EXPECT_EQ(Image.At(X, 5).Ch, 196);
    EXPECT_EQ(Image.At(X, 8).Ch, 196);
  }
  for (int Y = 6; Y <= 7; ++Y) {
    EXPECT_EQ(Image.At(10, Y).Ch, 179);
    EXPECT_EQ(Image.At(20, Y).Ch, 179);
    EXPECT_EQ(Image.At(15, Y).Ch, PatternImage().At(15, Y).Ch) << "the inside is not touched";
  }
  EXPECT_EQ(Image.At(10, 5).Attr, 0x1E);

  TConsoleImageRec I = PatternImage();
  // With set 5 the top edge gets 223, the bottom 220, the left side 221, the right side 222 and
  // every corner 219.
  BoxSetNo = 5;
  SelectBoxSet(5);
  BlockBox(I);
  EXPECT_EQ(I.At(15, 5).Ch, 223);
  EXPECT_EQ(I.At(15, 8).Ch, 220);
  EXPECT_EQ(I.At(10, 6).Ch, 221);
  EXPECT_EQ(I.At(20, 6).Ch, 222);
  for (auto [X, Y] : {std::pair{10, 5}, {20, 5}, {10, 8}, {20, 8}}) EXPECT_EQ(I.At(X, Y).Ch, 219);

  // The expected bytes are those of set 5, chosen above, so the calls with 0 and 11 leave BoxSet
  // as it was.
  SelectBoxSet(0);
  SelectBoxSet(11);
  EXPECT_EQ(BoxSet, std::string("\xB0\xB1\xB2\xDB\xDC\xDF\xDD\xDE\xFE\xF9")) << "no set outside 1..10";
}

TEST_F(BlockDrawing, FillModes) {
  struct Case {
    Byte Mode, Attr, Block, WantAttr;
    Byte Ch, WantCh;
  };
  // Mode 1 writes BlockAttr and keeps the character. Mode 2 takes the foreground from the block
  // and the background and bit 7 from the cell (0x97 with 14 gives 0x9E). Mode 3 takes the block's
  // high nibble and the cell's foreground (0x4E over 0x97 gives 0x47, 0xC0 over 0x17 gives 0xC7).
  // Mode 4 writes the character only, mode 5 both, and mode 0 nothing.
  const Case Cases[] = {
      {1, 0x97, 0x4E, 0x4E, 'x', 'q'}, {2, 0x97, 14, 0x9E, 'x', 'q'},   {3, 0x97, 0x4E, 0x47, 'x', 'q'},
      {3, 0x17, 0xC0, 0xC7, 'x', 'q'}, {4, 0x97, 0x4E, 0x97, 'x', 'x'}, {5, 0x97, 0x4E, 0x4E, 'x', 'x'},
      {0, 0x97, 0x4E, 0x97, 'x', 'q'},
  };
  for (const Case& C : Cases) {
    TConsoleImageRec I = PatternImage();
    I.At(4, 4) = TCharInfo{C.Attr, 'q'};
    BlockAttr = C.Block;
    Select(4, 4, 4, 4);
    BlockFillWith(I, C.Mode, C.Ch);
    EXPECT_EQ(I.At(4, 4).Attr, C.WantAttr) << "mode " << int(C.Mode);
    EXPECT_EQ(I.At(4, 4).Ch, C.WantCh) << "mode " << int(C.Mode);
  }
}

TEST_F(BlockDrawing, FlipsMoveWholeCells) {
  Select(3, 2, 7, 4);
  // Flipping columns 3 to 7 sends column X to 10 - X (3 + 7); flipping rows 2 to 4 sends row Y to
  // 6 - Y.
  BlockFlipX(Image);
  const TConsoleImageRec P = PatternImage();
  for (int Y = 2; Y <= 4; ++Y)
    for (int X = 3; X <= 7; ++X) EXPECT_EQ(std::memcmp(&Image.At(X, Y), &P.At(10 - X, Y), 2), 0);
  Image = P;
  BlockFlipY(Image);
  for (int Y = 2; Y <= 4; ++Y)
    for (int X = 3; X <= 7; ++X) EXPECT_EQ(std::memcmp(&Image.At(X, Y), &P.At(X, 6 - Y), 2), 0);
  // Column 8 lies outside the selection and is left alone.
  EXPECT_EQ(Image.At(8, 2).Ch, P.At(8, 2).Ch);
}

TEST_F(BlockDrawing, LineWritesBothEnds) {
  TConsoleImageRec I{};
  // From (1, 1) to (5, 3) the line writes one cell per column, because it spans more columns than
  // rows, and both ends are included.
  BlockDrawLine(1, 1, 5, 3, 9, I, '#');
  std::string Got;
  for (int Y = 1; Y <= 3; ++Y)
    for (int X = 1; X <= 5; ++X)
      if (I.At(X, Y).Ch == '#') Got += "(" + std::to_string(X) + "," + std::to_string(Y) + ")";
  EXPECT_EQ(Got, "(1,1)(2,2)(3,2)(4,3)(5,3)");
  // Each cell of the line gets the attribute passed in, 9 here.
  EXPECT_EQ(I.At(3, 2).Attr, 9);

  TConsoleImageRec J{};
  BlockDrawLine(5, 3, 1, 1, 9, J, '#');  // the other way round: same ends
  EXPECT_EQ(J.At(5, 3).Ch, '#');
  EXPECT_EQ(J.At(1, 1).Ch, '#');
  TConsoleImageRec K{};
  // A steep line writes one cell per row, from row 2 to row 9.
  BlockDrawLine(4, 2, 4, 9, 9, K, '|');  // steep
  for (int Y = 2; Y <= 9; ++Y) EXPECT_EQ(K.At(4, Y).Ch, '|');
}

TEST_F(BlockDrawing, CircleOfOneColumnDwellsOnItsCell) {
  TConsoleImageRec I{};
  // A selection one column wide: the only cell written is (9, 4), the first corner.
  BlockDrawCircle(9, 4, 9, 12, 3, I, 'o');
  EXPECT_EQ(I.At(9, 4).Ch, 'o');
  EXPECT_EQ(I.At(9, 4).Attr, 3);
  // Clearing that one cell leaves the image equal to an empty one, so nothing else was written.
  I.At(9, 4) = TCharInfo{};
  EXPECT_EQ(Changed(I, TConsoleImageRec{}), "");
}

TEST_F(BlockDrawing, CircleIsAWideEllipseFromTheBottom) {
  TConsoleImageRec I{};
  BlockDrawCircle(20, 5, 30, 6, 3, I, 'o');  // r = 5, centre (25, 10)
  // t = 0: the bottom point (25, 15); near t = pi/2 sin t stays just below
  // 1, so the right end is trunc(25 + 10.99...) = 35; the top is
  // trunc(10 - 5.1) = 4, one row above the selection.
  EXPECT_NE(I.At(25, 15).Ch, 0);
  EXPECT_NE(I.At(35, 10).Ch, 0);
  EXPECT_EQ(I.At(36, 10).Ch, 0);
  EXPECT_NE(I.At(14, 10).Ch, 0);
  EXPECT_NE(I.At(25, 4).Ch, 0);
  // The circle writes both '.' and the 'o' passed in, so each must appear somewhere in the first
  // 25 rows.
  int Dots = 0, Dwells = 0;
  for (int Y = 1; Y <= 25; ++Y)
    for (int X = 1; X <= 80; ++X) {
      Dots += I.At(X, Y).Ch == '.';
      Dwells += I.At(X, Y).Ch == 'o';
    }
  EXPECT_GT(Dots, 0);
  EXPECT_GT(Dwells, 0);
}

// Every circle and line of the unit only ever writes cells of the 80x25
// picture, however large the selection or wherever its corners lie: rows 26
// to 50 and the bytes after the cells stay as they were.
TEST_F(BlockDrawing, CirclesAndLinesStayOnThePicture) {
  struct Case {
    const char* Name;
    int X1, Y1, X2, Y2;
  };
  // The "far off" corners lie well outside both the grid and the byte range.
  const Case Cases[] = {{"whole screen", 1, 1, 80, 25}, {"right edge", 70, 20, 80, 25},
                        {"reversed", 80, 25, 1, 1},      {"top left", 1, 1, 30, 2},
                        {"far off", -1000, -1000, 5000, 4000}};
  for (const Case& C : Cases) {
    TConsoleImageRec I{};
    // Every byte, the cells and the fields after them, is set to 0xEE, so any write stands out.
    std::memset(&I, 0xEE, sizeof I);
    const TConsoleImageRec Before = I;
    BlockDrawCircle(C.X1, C.Y1, C.X2, C.Y2, 1, I, 'o');
    BlockMidpointCircle(C.X1, C.Y1, C.X2, C.Y2, 1, I, 'm');
    BlockOctantSketch(C.X1, C.Y1, C.X2, C.Y2, 1, I);
    // The line is drawn only in cases under 200 columns wide, so "far off" skips it.
    if (std::abs(C.X2 - C.X1) < 200) BlockDrawLine(C.X1, C.Y1, C.X2, C.Y2, 1, I, 'l');
    for (int Y = 26; Y <= 50; ++Y)
      for (int X = 1; X <= 80; ++X) ASSERT_EQ(I.At(X, Y).Ch, 0xEE) << C.Name << " wrote (" << X << "," << Y << ")";
    // Compares the 7 bytes from CursorX on with the copy taken before drawing.
    EXPECT_EQ(std::memcmp(&I.CursorX, &Before.CursorX, 7), 0) << C.Name;
  }
}

TEST_F(BlockDrawing, UncalledCircles) {
  TConsoleImageRec I{};
  BlockMidpointCircle(10, 5, 20, 15, 4, I, 'm');  // r = 5, centre (15, 10)
  // The four extreme points, at distance 5 from the centre (15, 10), carry the character and
  // attribute.
  for (auto [X, Y] : {std::pair{20, 10}, {10, 10}, {15, 15}, {15, 5}}) {
    EXPECT_EQ(I.At(X, Y).Ch, 'm') << X << "," << Y;
    EXPECT_EQ(I.At(X, Y).Attr, 4);
  }
  TConsoleImageRec J{};
  J.At(15, 5).Attr = 0x42;
  BlockOctantSketch(10, 5, 40, 15, 4, J);  // r = 15: the top point, then i = 10 .. 106 (clipped)
  EXPECT_EQ(J.At(25, 5).Ch, '*');
  // The sketch leaves the 0x42 attribute placed at (15, 5) untouched.
  EXPECT_EQ(J.At(15, 5).Attr, 0x42);
}

// ---- block mode with keys --------------------------------------------------------

class BlockKeys : public EditorTest {
 protected:
  // Image is the work picture that BlockMode edits; a test may put a fresh pattern into it before
  // each case.
  TConsoleImageRec Image = PatternImage();
  void TearDown() override {
    // Every queued key must have been read, so a test that queues more keys than the loop takes
    // fails here.
    EXPECT_TRUE(Keys.Done()) << "keys left over";
    EditorTest::TearDown();
  }
  // Puts the cursor on the cell where the selection is anchored, then runs block mode on Image
  // with the given attribute and box set. The result is false when Esc leaves without a command,
  // and true once a command has run.
  bool Run(int X, int Y, Byte Attr = 0x1E, Byte Set = 1) {
    GotoXY(X, Y);
    return BlockMode(Image, Attr, Set);
  }
};

TEST_F(BlockKeys, EscLeavesEverythingAsItWas) {
  Queue(kLeft);
  Queue(kUp);
  Queue(kEsc);
  // Left and Up move the cursor from (10, 10) to (9, 9); Esc keeps the picture, sets all four
  // corners of Selection to zero, and leaves the cursor where it was moved.
  EXPECT_FALSE(Run(10, 10));
  EXPECT_EQ(Changed(Image, PatternImage()), "");
  EXPECT_EQ(Selection.X1 + Selection.X2 + Selection.Y1 + Selection.Y2, 0);
  EXPECT_EQ(WhereX(), 9);
  EXPECT_EQ(WhereY(), 9);
}

TEST_F(BlockKeys, EraseTheMarkedRectangle) {
  Queue(kLeft);
  Queue(kLeft);
  Queue(kUp);
  Queue("e");
  // The anchor (10, 10) and the cursor (8, 9) mark columns 8 to 10 of rows 9 and 10, and 'e'
  // blanks them with attribute 7.
  EXPECT_TRUE(Run(10, 10));
  TConsoleImageRec Want = PatternImage();
  for (int Y = 9; Y <= 10; ++Y)
    for (int X = 8; X <= 10; ++X) Want.At(X, Y) = TCharInfo{7, ' '};
  EXPECT_EQ(Changed(Image, Want), "");
  EXPECT_EQ(ScreenCh(8, 9), ' ');  // the work image is put back on screen
  EXPECT_EQ(ScreenAttr(8, 9), 7);
}

TEST_F(BlockKeys, TheSelectionShowsInBlackOnGreyWithTheHelpLine) {
  Queue(kRight);
  Queue(kDown);
  // OnRead runs at each key read; once two keys (Right, Down) have been read, the screen is
  // checked in the middle of the loop.
  Keys.OnRead = [this] {
    if (Keys.KeysRead() != 2) return;
    for (int Y = 5; Y <= 6; ++Y)
      for (int X = 5; X <= 6; ++X) {
        // The 2x2 selection shows attribute 112 and keeps its characters; the cell beside it keeps
        // its own attribute.
        EXPECT_EQ(ScreenAttr(X, Y), 112);
        EXPECT_EQ(ScreenCh(X, Y), PatternImage().At(X, Y).Ch);
      }
    EXPECT_EQ(ScreenAttr(7, 5), PatternImage().At(7, 5).Attr);
    EXPECT_EQ(ScreenText(1, 25, 40), "[M]ove [C]opy [E]rase [F]ill [B]ox [X]Fl");
    EXPECT_EQ(ScreenAttr(1, 25), 7);
    // In the help line the brackets get 7 and the letter 15.
    EXPECT_EQ(ScreenAttr(2, 25), 15);
    EXPECT_EQ(ScreenAttr(3, 25), 7);
    EXPECT_EQ(ScreenText(66, 25, 15), "e [3]D [ESC]   ");
    EXPECT_EQ(ScreenAttr(80, 25), 7);
    EXPECT_EQ(WhereX(), 6);
    EXPECT_EQ(WhereY(), 6);
  };
  Queue(kEsc);
  EXPECT_FALSE(Run(5, 5));
  Keys.OnRead = nullptr;
}

// An arrow arrives as 0 and its scan code; the scan codes of Right (77, "M"),
// Home (71, "G"), End (79, "O") and PgDn (81, "Q") are no command letters.
TEST_F(BlockKeys, ExtendedKeysAreNeverCommandLetters) {
  // Each of these comes as 0 followed by a scan code, and no part may be taken as a letter
  // command, so Esc ends the loop with the picture unchanged.
  for (const std::string& K : {kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kF3, kDel, kIns}) Queue(K);
  Queue(kEsc);
  EXPECT_FALSE(Run(40, 12));
  EXPECT_EQ(Changed(Image, PatternImage()), "");
}

TEST_F(BlockKeys, ALetterWithoutACommandDoesNothing) {
  Queue("q");
  Queue("Z");
  Queue(kEsc);
  EXPECT_FALSE(Run(3, 3));
  EXPECT_EQ(Changed(Image, PatternImage()), "");
}

TEST_F(BlockKeys, CursorStopsAtTheEdges) {
  Queue(kHome);
  Queue(kLeft);
  Queue(kPgUp);
  Queue(kUp);
  // Home, Left, PgUp and Up all stop at (1, 1); '3' then frames (1, 1) to (3, 3): top-left 127,
  // bottom-right 120, inside 112.
  Queue("3");
  EXPECT_TRUE(Run(3, 3));
  EXPECT_EQ(Image.At(1, 1).Attr, 127);
  EXPECT_EQ(Image.At(3, 3).Attr, 120);
  EXPECT_EQ(Image.At(2, 2).Attr, 112);
}

TEST_F(BlockKeys, BoxWithTheCallersSetAndAttribute) {
  Queue(kRight);
  Queue(kRight);
  Queue(kDown);
  Queue("B");
  // The box takes the Attr and Set arguments of BlockMode: set 2 gives 201 and 188 on the corners
  // and 205 on the top edge, with attribute 0x4F.
  EXPECT_TRUE(Run(10, 5, 0x4F, 2));
  EXPECT_EQ(Image.At(10, 5).Ch, 201);
  EXPECT_EQ(Image.At(12, 6).Ch, 188);
  EXPECT_EQ(Image.At(11, 5).Ch, 205);
  EXPECT_EQ(Image.At(11, 5).Attr, 0x4F);
}

// Esc in the character picker of the line, the circle or the fill is a
// cancel: nothing is drawn, but the command has run.
TEST_F(BlockKeys, EscInAPickerDrawsNothing) {
  struct Case {
    const char* Name;
    std::vector<std::string> Keys;
  };
  // Each list is the keys typed after the selection. The fill cases go down the fill menu before
  // Enter and then press Esc in the picker; "line with no direction" picks a character with Enter
  // and presses Esc at the direction prompt.
  const std::vector<Case> Cases = {
      {"line", {"l", kEsc}},
      {"circle", {"r", kEsc}},
      {"fill character", {"f", kDown, kDown, kDown, kEnter, kEsc}},
      {"fill character and attribute", {"f", kDown, kDown, kDown, kDown, kEnter, kEsc}},
      {"fill mode", {"f", kEsc}},
      {"line with no direction", {"l", kEnter, kEsc}},
  };
  for (const Case& C : Cases) {
    Image = PatternImage();
    Queue(kRight);
    Queue(kDown);
    for (const std::string& K : C.Keys) Queue(K);
    // The result is true because the command counts as run even though it drew nothing.
    EXPECT_TRUE(Run(10, 10)) << C.Name;
    EXPECT_EQ(Changed(Image, PatternImage()), "") << C.Name;
  }
}

TEST_F(BlockKeys, TheLinePromptTakesRowTwentyFive) {
  Queue("l");
  Keys.OnRead = [this] {
    if (Keys.KeysRead() != 1) return;
    // Once 'l' is read, the prompt fills row 25 and columns 70 to 80 must be blank, so nothing of
    // the help line is left there.
    EXPECT_EQ(ScreenText(1, 25, 46), "[T]op - Bottom  [B]ottom - Top [ESC] Cancel   ");
    EXPECT_EQ(ScreenAttr(2, 25), 15);
    EXPECT_EQ(ScreenText(70, 25, 11), std::string(11, ' '));
  };
  Queue(kEsc);
  EXPECT_TRUE(Run(10, 10));
  Keys.OnRead = nullptr;
}

TEST_F(BlockKeys, CharacterZeroPickedWithEnterIsDrawn) {
  Queue(kRight);
  Queue("f");
  for (int I = 0; I < 3; ++I) Queue(kDown);
  Queue(kEnter);  // Character
  Queue(kUp);
  Queue(kUp);
  // The picker moves one code sideways and 16 codes per row, as the 33 after Right and the 48
  // after Down also show.
  Queue(kEnter);  // code 0: the picker opens on 32, two rows up
  EXPECT_TRUE(Run(10, 10));
  EXPECT_EQ(Image.At(10, 10).Ch, 0);
  EXPECT_EQ(Image.At(11, 10).Ch, 0);
  // Fill by character replaces only the character; the attribute of the pattern stays.
  EXPECT_EQ(Image.At(10, 10).Attr, PatternImage().At(10, 10).Attr);
}

TEST_F(BlockKeys, LineBothDiagonals) {
  struct Case {
    const char* Key;
    std::pair<int, int> From, To;
  };
  // Anchor (10, 10), moving corner (14, 8).
  const Case Cases[] = {{"t", {10, 10}, {14, 8}}, {"B", {10, 8}, {14, 10}}};
  for (const Case& C : Cases) {
    Image = PatternImage();
    // Four Rights and two Ups from (10, 10) put the moving corner at (14, 8).
    for (int I = 0; I < 4; ++I) Queue(kRight);
    Queue(kUp);
    Queue(kUp);
    Queue("L");
    Queue(kRight);  // code 33
    Queue(kEnter);
    Queue(kDown);  // an extended key in the prompt is read whole and ignored
    Queue(C.Key);
    // Both prompt answers join opposite corners of the selection: 't' draws from the anchor to the
    // moving corner, and 'B' from (10, 8) to (14, 10).
    EXPECT_TRUE(Run(10, 10, 0x2A));
    EXPECT_EQ(Image.At(C.From.first, C.From.second).Ch, '!') << C.Key;
    EXPECT_EQ(Image.At(C.To.first, C.To.second).Ch, '!') << C.Key;
    EXPECT_EQ(Image.At(C.To.first, C.To.second).Attr, 0x2A) << C.Key;
    // The corner in the From column on the To row is off the line and keeps its pattern character.
    EXPECT_EQ(Image.At(C.From.first, C.To.second).Ch, PatternImage().At(C.From.first, C.To.second).Ch) << C.Key;
  }
}

TEST_F(BlockKeys, CircleWithThePickedCharacter) {
  for (int I = 0; I < 6; ++I) Queue(kRight);
  Queue("r");
  Queue(kDown);  // code 48, "0"
  Queue(kEnter);
  // Six Rights from (30, 5) select columns 30 to 36 of row 5. The result must equal
  // BlockDrawCircle called on the same corners, character and attribute, and must differ from the
  // plain pattern.
  EXPECT_TRUE(Run(30, 5, 0x0C));
  TConsoleImageRec Want = PatternImage();
  BlockDrawCircle(30, 5, 36, 5, 0x0C, Want, '0');
  EXPECT_EQ(Changed(Image, Want), "");
  EXPECT_NE(Changed(Image, PatternImage()), "");
}

// ---- move and copy ------------------------------------------------------------------

TEST_F(BlockKeys, MoveOneColumnRight) {
  for (const std::string& K : {kRight, kRight, kDown, kDown}) Queue(K);
  Queue("m");
  Queue(kRight);
  Queue(kEnter);
  // The selection is columns 5 to 7 of rows 5 to 7; moved one column right, source column 5
  // becomes 7 and a space, and columns 6 to 8 take the old 5 to 7.
  EXPECT_TRUE(Run(5, 5));
  TConsoleImageRec Want = PatternImage();
  const TConsoleImageRec P = PatternImage();
  for (int Y = 5; Y <= 7; ++Y) {
    Want.At(5, Y) = TCharInfo{7, ' '};
    for (int X = 6; X <= 8; ++X) Want.At(X, Y) = P.At(X - 1, Y);
  }
  EXPECT_EQ(Changed(Image, Want), "");
}

TEST_F(BlockKeys, MoveConfirmedInPlaceChangesNothing) {
  // With either 'o' or 'u', confirming without moving leaves the picture as it was, and an
  // uppercase 'M' starts the move as well.
  for (const char* Mode : {"o", "u"}) {
    Image = PatternImage();
    Queue(kRight);
    Queue(kDown);
    Queue("M");
    Queue(Mode);
    Queue(kEnter);
    EXPECT_TRUE(Run(20, 20)) << Mode;
    EXPECT_EQ(Changed(Image, PatternImage()), "") << Mode;
  }
}

TEST_F(BlockKeys, MoveEscLeavesThePicture) {
  Queue(kRight);
  Queue("m");
  Queue(kDown);
  Queue(kDown);
  Queue(kEsc);
  // Esc during a move drops the floating block but still counts as a command run.
  EXPECT_TRUE(Run(20, 20));
  EXPECT_EQ(Changed(Image, PatternImage()), "");
}

TEST_F(BlockKeys, FloatingBlockShowsWhereItWouldLand) {
  Queue(kRight);
  Queue("m");
  Queue(kDown);
  Keys.OnRead = [this] {
    if (Keys.KeysRead() != 3) return;
    // Moved one row down: cells (20..21, 21) show the source's characters.
    EXPECT_EQ(ScreenCh(20, 21), PatternImage().At(20, 20).Ch);
    EXPECT_EQ(ScreenCh(21, 21), PatternImage().At(21, 20).Ch);
    EXPECT_EQ(ScreenAttr(20, 21), 112);
    EXPECT_EQ(ScreenAttr(20, 20), PatternImage().At(20, 20).Attr);
    EXPECT_EQ(ScreenText(1, 25, 20), "[O]ver [U]nder [ESC]");
    // The first cell of the Over/Under prompt is drawn with 8.
    EXPECT_EQ(ScreenAttr(1, 25), 8);
  };
  Queue(kEsc);
  EXPECT_TRUE(Run(20, 20));
  Keys.OnRead = nullptr;
}

TEST_F(BlockKeys, UnderLandsOnlyOnBlanks) {
  // Row 10 has blanks at columns 30 and 32 and a 'k' at 31; the copied cells (10..12, 9) in Under
  // mode land only on the blanks, so 31 keeps its 'k'.
  for (int X = 30; X <= 32; ++X) Image.At(X, 10) = TCharInfo{7, ' '};
  Image.At(31, 10) = TCharInfo{0x1F, 'k'};
  const TConsoleImageRec Start = Image;
  Queue(kRight);
  Queue(kRight);
  Queue("c");
  Queue("u");
  for (int I = 0; I < 20; ++I) Queue(kRight);
  Queue(kDown);
  // 'p' places the floating block and ends the copy.
  Queue("p");
  EXPECT_TRUE(Run(10, 9));
  TConsoleImageRec Want = Start;
  Want.At(30, 10) = Start.At(10, 9);
  Want.At(32, 10) = Start.At(12, 9);
  EXPECT_EQ(Changed(Image, Want), "");
}

TEST_F(BlockKeys, CopyClonesTwiceThenEscKeepsThem) {
  Queue(kRight);
  Queue("c");
  Queue(kDown);
  // The first 'c' starts the copy, each later 'c' or 'C' stamps one copy at the cursor, and Esc
  // ends the copy with the stamps kept.
  Queue("c");
  Queue(kDown);
  Queue("C");
  Queue(kEsc);
  EXPECT_TRUE(Run(40, 1));
  const TConsoleImageRec P = PatternImage();
  TConsoleImageRec Want = P;
  for (int Y = 2; Y <= 3; ++Y)
    for (int X = 40; X <= 41; ++X) Want.At(X, Y) = P.At(X, 1);
  EXPECT_EQ(Changed(Image, Want), "");
}

// After a clone over the source rectangle the floating block still shows
// what the next stamp writes: the cells as they were when Copy began.
TEST_F(BlockKeys, TheFloatingCopyShowsTheOriginalAfterAClone) {
  Queue(kRight);
  Queue(kRight);
  Queue("c");
  Queue(kRight);
  Queue("c");  // clone one column right, over the source
  Queue(kRight);
  const TConsoleImageRec P = PatternImage();
  Keys.OnRead = [&, this] {
    if (Keys.KeysRead() != 6) return;
    // At the sixth key read the floating block sits at columns 12 to 14 and still shows the
    // source's characters 10 to 12, though the clone has changed columns 11 to 13 of the picture.
    for (int I = 0; I < 3; ++I) EXPECT_EQ(ScreenCh(12 + I, 5), P.At(10 + I, 5).Ch) << I;
  };
  Queue("p");
  EXPECT_TRUE(Run(10, 5));
  Keys.OnRead = nullptr;
  for (int I = 0; I < 3; ++I) EXPECT_EQ(Image.At(12 + I, 5).Ch, P.At(10 + I, 5).Ch) << I;
  // Column 11 holds the clone's first cell and column 10 the untouched source.
  EXPECT_EQ(Image.At(11, 5).Ch, P.At(10, 5).Ch);
  EXPECT_EQ(Image.At(10, 5).Ch, P.At(10, 5).Ch);
}

TEST_F(BlockKeys, CopyPasteAtAThirdPlaceEnds) {
  Queue(kRight);
  Queue("c");
  Queue(kEnd);
  Queue("c");
  Queue(kPgDn);
  Queue("p");
  EXPECT_TRUE(Run(1, 1));
  const TConsoleImageRec P = PatternImage();
  TConsoleImageRec Want = P;
  // End stamps the two cells at columns 79 and 80, and PgDn with 'p' pastes them on row 25; the
  // source at row 1 stays.
  Want.At(79, 1) = P.At(1, 1);
  Want.At(80, 1) = P.At(2, 1);
  Want.At(79, 25) = P.At(1, 1);
  Want.At(80, 25) = P.At(2, 1);
  EXPECT_EQ(Changed(Image, Want), "");
}

// The floating block pushed against each edge and corner, then placed:
// every column and row of it lands, none cut off or piled up at the edge.
TEST_F(BlockKeys, AFloatingBlockPushedAgainstAnEdgeLandsWhole) {
  // Times gives N copies of one key, enough presses to reach the edge from (10, 10).
  auto Times = [](const std::string& K, int N) { return std::vector<std::string>(N, K); };
  const struct {
    const char* Name;
    std::vector<std::string> Keys;
    int X, Y;  // where the block's top left corner lands
  } Cases[] = {
      {"left", Times(kLeft, 20), 1, 10},    {"right", Times(kRight, 80), 78, 10}, {"up", Times(kUp, 20), 10, 1},
      {"down", Times(kDown, 30), 10, 24},   {"Home", {kHome}, 1, 10},            {"End", {kEnd}, 78, 10},
      {"PgUp", {kPgUp}, 10, 1},             {"PgDn", {kPgDn}, 10, 24},
      {"bottom right", {kEnd, kPgDn, kRight, kDown}, 78, 24},
      {"top left", {kHome, kPgUp, kLeft, kUp}, 1, 1},
  };
  const TConsoleImageRec P = PatternImage();
  for (const bool Move : {true, false}) {
    for (const auto& C : Cases) {
      const std::string What = std::string(Move ? "move " : "copy ") + C.Name;
      Image = P;
      Queue(kRight);
      Queue(kRight);
      Queue(kDown);
      Queue(Move ? "m" : "c");
      for (const std::string& K : C.Keys) Queue(K);
      // A move is placed with Enter and a copy with 'p'.
      Queue(Move ? kEnter : std::string("p"));
      EXPECT_TRUE(Run(10, 10)) << What;
      TConsoleImageRec Want = P;
      // A move blanks the source in Want first; the placed block then overwrites any overlap.
      for (int Y = 10; Y <= 11; ++Y)
        for (int X = 10; X <= 12; ++X)
          if (Move) Want.At(X, Y) = TCharInfo{7, ' '};
      for (int Y = 0; Y < 2; ++Y)
        for (int X = 0; X < 3; ++X) Want.At(C.X + X, C.Y + Y) = P.At(10 + X, 10 + Y);
      EXPECT_EQ(Changed(Image, Want), "") << What;
    }
  }
}

TEST_F(BlockKeys, AFullHeightBlockCannotMoveUpOrDown) {
  Queue(kPgDn);
  Queue("m");
  Queue(kDown);
  Queue(kUp);
  Queue(kPgUp);
  Queue(kPgDn);
  Queue(kRight);
  Queue(kEnter);
  // PgDn from (3, 1) marks column 3 over all 25 rows; Down, Up, PgUp and PgDn cannot shift it, and
  // Right moves it to column 4.
  EXPECT_TRUE(Run(3, 1));
  const TConsoleImageRec P = PatternImage();
  for (int Y = 1; Y <= 25; ++Y) {
    // The vacated column 3 is blank on every row.
    EXPECT_EQ(Image.At(3, Y).Ch, ' ');
    EXPECT_EQ(std::memcmp(&Image.At(4, Y), &P.At(3, Y), 2), 0) << Y;
  }
}

// ---- block glyphs ------------------------------------------------------------------

std::string FreshFont(Byte Type, const std::string& Name = "TEST") {
  // A one-font collection: the 20-byte signature, then a 213-byte header with the name length at 4
  // and the name from 5, the type at 21, a 16-bit block size of 0 at 23 and 24, and from 25 a
  // table of 94 16-bit glyph offsets, all 0xFFFF.
  std::string F;
  F += '\x13';
  F += "TheDraw FONTS file";
  F += '\x1a';
  std::string H(213, '\0');
  H[0] = '\x55';
  H[1] = '\xAA';
  H[2] = '\0';
  H[3] = '\xFF';
  H[4] = static_cast<char>(Name.size());
  H.replace(5, Name.size(), Name);
  H[21] = static_cast<char>(Type);
  H[22] = 1;
  for (int I = 25; I < 213; ++I) H[I] = '\xFF';
  return F + H;
}

std::uint16_t WordAt(const std::string& S, std::size_t At) {
  // Reads the 16-bit little-endian word at byte At.
  return static_cast<std::uint16_t>(static_cast<Byte>(S[At]) | static_cast<Byte>(S[At + 1]) << 8);
}

TEST(BlockGlyph, BlockAndColorBytes) {
  TConsoleImageRec I{};
  I.At(3, 2) = {0x1F, 'a'};
  I.At(4, 2) = {0x2E, 'b'};
  I.At(3, 3) = {0x0D, 0};  // ends the glyph if stored as is
  I.At(4, 3) = {0x00, 13};  // ends the row if stored as is
  // Type 1 stores the width, the height and each row's characters, with 13 between rows and 0 at
  // the end; a character 0 or 13 is written as a space, because stored as is it would end the
  // glyph or the row.
  EXPECT_EQ(BlockGlyphBytes(I, 3, 2, 4, 3, 1), std::string("\x02\x02" "ab\x0d" "  \x00", 8));
  // Type 2 follows each character with its attribute; there too the characters 0 and 13 become
  // spaces, while the attributes 0x0D and 0 are kept.
  EXPECT_EQ(BlockGlyphBytes(I, 3, 2, 4, 3, 2), std::string("\x02\x02" "a\x1f" "b\x2e\x0d" " \x0d \x00\x00", 12));
  // A single cell gives 1, 1, its character and the end byte.
  EXPECT_EQ(BlockGlyphBytes(I, 3, 2, 3, 2, 1), std::string("\x01\x01" "a\x00", 4));
}

TEST(BlockGlyph, AFreshFontGrowsByTheGlyph) {
  std::string F = FreshFont(1);
  ASSERT_EQ(F.size(), 233u);
  const TFontSpot Spot = LocateFont(F, 1);
  ASSERT_EQ(Spot.Status, TGlyphInsert::Done);
  // The header of font 1 starts right after the 20-byte signature.
  EXPECT_EQ(Spot.HeaderPos, 20u);
  TConsoleImageRec I{};
  ClearImage(I);
  const std::string G = BlockGlyphBytes(I, 1, 1, 3, 2, 1);  // 3 by 2: 2 + 4 x 2
  // The glyph is appended after the header: the size becomes 233 + 10, 'A' points at offset 0 of
  // the block, and the block size at header byte 23 (file byte 43) becomes 10.
  ASSERT_EQ(InsertGlyph(F, Spot, 'A', G), TGlyphInsert::Done);
  EXPECT_EQ(F.size(), 243u);
  EXPECT_EQ(WordAt(F, 20 + 25 + 2 * ('A' - 33)), 0);
  EXPECT_EQ(WordAt(F, 43), F.size() - 233);
  EXPECT_EQ(F.substr(233), G);
  // The slot of '!' at the start of the table is still 0xFFFF.
  EXPECT_EQ(WordAt(F, 20 + 25), 0xFFFF) << "other glyphs stay absent";

  // A second glyph for the same character: the old bytes stay, unreferenced.
  const TFontSpot Again = LocateFont(F, 1);
  ASSERT_EQ(InsertGlyph(F, Again, 'A', G), TGlyphInsert::Done);
  EXPECT_EQ(F.size(), 253u);
  // The second glyph is appended after the first: 'A' now points at offset 10 and the block grows
  // to 20.
  EXPECT_EQ(WordAt(F, 20 + 25 + 2 * ('A' - 33)), 10);
  EXPECT_EQ(WordAt(F, 43), 20);
}

TEST(BlockGlyph, OnlyTheCurrentFontOfACollectionChanges) {
  std::string One = FreshFont(2, "ONE");
  // substr(20) drops the signature, so only the first font of the collection carries it.
  std::string Two = FreshFont(1, "TWO").substr(20);
  std::string Three = FreshFont(2, "THREE").substr(20);
  // Font two already holds a glyph of 6 bytes.
  Two[23] = 6;
  Two[25] = 0;
  Two[26] = 0;
  // The five bytes 2, 1, 'x', 'y', 0 plus a 'Z' make the 6-byte block, and '!' points at its
  // offset 0.
  Two += std::string("\x02\x01" "xy\x00", 5) + "Z";
  Two[23] = 6;
  std::string F = One + Two + Three;
  // The second header begins at 20 + 213 = 233, and its type 1 and block size 6 are read from it.
  const TFontSpot Spot = LocateFont(F, 2);
  ASSERT_EQ(Spot.Status, TGlyphInsert::Done);
  EXPECT_EQ(Spot.HeaderPos, 233u);
  EXPECT_EQ(Spot.FontType, 1);
  EXPECT_EQ(Spot.BlockSize, 6);
  const std::string G("\x01\x01" "q\x00", 4);
  // '~' is 126, so its slot is 93 (126 - 33); the glyph goes at offset 6, the block grows to 10,
  // and font three moves up 4 bytes.
  ASSERT_EQ(InsertGlyph(F, Spot, '~', G), TGlyphInsert::Done);
  EXPECT_EQ(F.substr(0, 233), One) << "the first font stays";
  EXPECT_EQ(F.substr(233 + 213, 6), Two.substr(213)) << "the old glyphs stay";
  EXPECT_EQ(F.substr(233 + 213 + 6, 4), G);
  EXPECT_EQ(F.substr(233 + 213 + 10), Three) << "the font after it moves up unchanged";
  EXPECT_EQ(WordAt(F, 233 + 23), 10);
  EXPECT_EQ(WordAt(F, 233 + 25 + 2 * 93), 6);
  // The collection still parses, with the third font where it moved.
  EXPECT_EQ(LocateFont(F, 3).HeaderPos, 233u + 213 + 10);
  EXPECT_EQ(LocateFont(F, 0).HeaderPos, 233u + 213 + 10) << "0: the last font";
}

TEST(BlockGlyph, FilesThatAreNotWrittenInto) {
  const std::string G("\x01\x01" "q\x00", 4);
  std::string Full = FreshFont(1);
  // A block of 0xFFFE bytes: four more would pass 0xFFFF, so the block counts as full.
  Full[20 + 23] = '\xFE';
  Full[20 + 24] = '\xFF';
  Full += std::string(0xFFFE, 'x');
  std::string Exact = FreshFont(1);
  Exact[20 + 23] = '\xFB';  // 0xFFFB + 4 = 0xFFFF fits
  Exact[20 + 24] = '\xFF';
  Exact += std::string(0xFFFB, 'x');
  struct Case {
    const char* Name;
    std::string File;
    TGlyphInsert Want;
  };
  std::string BadSig = FreshFont(1);
  BadSig[5] = 'X';
  // The file is cut at 200 bytes, inside the header.
  std::string Truncated = FreshFont(1).substr(0, 200);
  std::string Overlong = FreshFont(1);
  Overlong[20 + 23] = 10;  // the block reaches past the end
  std::string Trailing = FreshFont(1) + "junk";
  std::string BadHeader = FreshFont(1) + FreshFont(1).substr(20);
  // One byte of the second header's fixed mark is changed.
  BadHeader[233 + 3] = 0;
  // A collection that reaches the largest size written with the glyph, and
  // one that would pass it: fonts with full blocks behind the fresh one.
  auto Sized = [](std::size_t Size) {
    // Sized(Size) builds a valid collection of exactly Size bytes: the fresh font, then fonts
    // whose blocks hold the rest.
    std::string F = FreshFont(1);
    std::size_t Rest = Size - F.size();
    // The rest shared out over as few fonts as hold it.
    for (std::size_t N = (Rest + 213 + 0xFFFF - 1) / (213 + 0xFFFF); N > 0; --N) {
      const std::size_t Block = (Rest - 213 * N + N - 1) / N;
      std::string Font = FreshFont(1).substr(20);
      Font[23] = static_cast<char>(Block & 0xFF);
      Font[24] = static_cast<char>(Block >> 8);
      F += Font + std::string(Block, 'x');
      Rest -= 213 + Block;
    }
    return F;
  };
  // With the 4-byte glyph added, AtLimit comes to exactly TdfMaxFileBytes and still takes it; one
  // byte more gives FileFull. The glyph goes into font 1, whose block is empty.
  const std::string AtLimit = Sized(TdfMaxFileBytes - G.size());
  const std::string PastLimit = Sized(TdfMaxFileBytes - G.size() + 1);
  ASSERT_EQ(AtLimit.size(), TdfMaxFileBytes - G.size());
  ASSERT_EQ(PastLimit.size(), TdfMaxFileBytes - G.size() + 1);
  const std::vector<Case> Cases = {
      {"no signature", BadSig, TGlyphInsert::NotAFontFile},
      {"empty", "", TGlyphInsert::NotAFontFile},
      {"signature only", FreshFont(1).substr(0, 20), TGlyphInsert::NoSuchFont},
      {"cut header", Truncated, TGlyphInsert::NotAFontFile},
      {"block past the end", Overlong, TGlyphInsert::NotAFontFile},
      {"bytes after the last font", Trailing, TGlyphInsert::NotAFontFile},
      {"second header broken", BadHeader, TGlyphInsert::NotAFontFile},
      {"outline", FreshFont(0), TGlyphInsert::WrongFontType},
      {"unknown type", FreshFont(7), TGlyphInsert::WrongFontType},
      {"block full", Full, TGlyphInsert::FontFull},
      {"block just fits", Exact, TGlyphInsert::Done},
      {"collection 16 MB with the glyph", AtLimit, TGlyphInsert::Done},
      {"collection past 16 MB with the glyph", PastLimit, TGlyphInsert::FileFull},
  };
  for (const Case& C : Cases) {
    std::string F = C.File;
    const TGlyphInsert Got = InsertGlyph(F, LocateFont(F, 1), '!', G);
    // The statuses are compared as ints, so a failed check prints numbers.
    EXPECT_EQ(static_cast<int>(Got), static_cast<int>(C.Want)) << C.Name;
    if (Got != TGlyphInsert::Done) {
      EXPECT_EQ(F, C.File) << C.Name << ": the file is not changed";
    }
  }
}

}  // namespace

namespace {

TEST(BlockSave, SelectionAnsiBytes) {
  TConsoleImageRec I{};
  ClearImage(I);
  // Each colour change writes a foreground SGR (1 for a bright foreground, 0 otherwise) and then a
  // background SGR with 5 when bit 7 is set. The DOS colour order is mapped to ANSI: foreground 4
  // becomes 31 and background 1 becomes 44.
  I.At(3, 2) = {0x1E, 'a'};  // yellow on blue
  I.At(4, 2) = {0x1E, 'b'};  // same colour: nothing between
  I.At(3, 3) = {0x94, 'c'};  // red on blue with bit 7
  I.At(4, 3) = {0x9F, 'd'};  // bright white on blue with bit 7
  // The corners are sorted, giving columns 3 to 4 and rows 2 to 3.
  Selection = TBlock{4, 3, 3, 2};
  EXPECT_EQ(SelectionAnsiText(I),
            "\x1b[1;33m\x1b[44mab\n"
            "\x1b[0;31m\x1b[44;5mc\x1b[1;37md\n");
  Selection = TBlock{1, 1, 2, 1};
  // Cells left by ClearImage print as spaces in 0;37 on 40, unlike the zero cells further down.
  EXPECT_EQ(SelectionAnsiText(I), "\x1b[0;37m\x1b[40m  \n");
  // Rows of 80 cells get no line end: a reader wraps there by itself.
  Selection = TBlock{80, 20, 1, 21};
  EXPECT_EQ(SelectionAnsiText(I), "\x1b[0;37m\x1b[40m" + std::string(160, ' '));
  // Bit 7 going off resets; unwritten cells are stepped over, and a row
  // that ends in them ends with its LF.
  I.At(5, 2) = {0x1F, 'e'};
  I.At(5, 3) = {0, 0};
  I.At(6, 3) = {0, 0};
  I.At(7, 3) = {0x1E, 'f'};
  I.At(8, 3) = {0, 0};
  Selection = TBlock{4, 2, 8, 3};
  // On row 3, (5, 3) and (6, 3) are zero and give ESC[2C. Then 'f' drops bit 7, which resets with
  // 0;33 and adds 1;33 again. The zero cell (8, 3) at the row's end leaves only the LF.
  EXPECT_EQ(SelectionAnsiText(I),
            "\x1b[1;33m\x1b[44mb\x1b[1;37me\x1b[0;37m\x1b[40m   \n"
            "\x1b[1;37m\x1b[44;5md\x1b[2C\x1b[0;33m\x1b[44m\x1b[1;33mf\n");
  Selection = TBlock{};
}

// Block to glyph through block mode's keys, on font files in the test's
// directory.
class BlockToGlyph : public EditorTest {
 protected:
  TConsoleImageRec Image = PatternImage();
  std::string Font;
  void SetUp() override {
    EditorTest::SetUp();
    // The font path lies in the fixture's directory, which the test removes.
    Font = (Dir / "test.tdf").string();
  }
  void TearDown() override {
    EXPECT_TRUE(Keys.Done()) << "keys left over";
    // Clears the chosen font file and the font state, so the next test starts with no font.
    BlockFontFile.clear();
    ResetFontState();
    EditorTest::TearDown();
  }
  // Marks a 3 by 2 block at (10, 5), copies it and asks for a glyph;
  // Answers are the keys after F, then Esc ends the copy.
  void Glyph(const std::vector<std::string>& Answers) {
    BlockFontFile = Font;
    Queue(kRight);
    Queue(kRight);
    Queue(kDown);
    Queue("c");
    Queue("f");
    for (const std::string& K : Answers) Queue(K);
    // A message box drops the keys typed ahead of it: the Esc comes later.
    Keys.Add(Pause(100));
    Queue(kEsc);
    GotoXY(10, 5);
    // The result is true because the copy command ran.
    EXPECT_TRUE(BlockMode(Image, 7, 1));
  }
  // Searches all output flushed so far for Text.
  bool Shown(const std::string& Text) { return Flushed().find(Text) != std::string::npos; }
};

TEST_F(BlockToGlyph, AFreshBlockFontGrowsByTheGlyph) {
  ASSERT_TRUE(CreateFontFile(Font, "TEST", FontBlock));
  ASSERT_TRUE(LoadFontFile(Font));
  // A fresh block font on disk has the 233-byte layout built by FreshFont.
  ASSERT_EQ(ReadFile("test.tdf").size(), 233u);
  Glyph({kEnter, "x"});  // "!", then the key the command waits for
  const std::string F = ReadFile("test.tdf");
  ASSERT_EQ(F.size(), 243u);
  EXPECT_EQ(WordAt(F, 20 + 25), 0) << "offset of !";
  EXPECT_EQ(WordAt(F, 43), 10) << "block size";
  const TConsoleImageRec P = PatternImage();
  // The expected glyph: width 3, height 2, each row's characters, 13 between the rows and 0 at the
  // end.
  std::string Want = "\x03\x02";
  for (int Y = 5; Y <= 6; ++Y) {
    for (int X = 10; X <= 12; ++X) Want += static_cast<char>(P.At(X, Y).Ch);
    Want += Y == 6 ? '\0' : '\r';
  }
  EXPECT_EQ(F.substr(233), Want);
  // The first entry of the glyph map is '!' once the written file has been read back.
  EXPECT_EQ(GetFontGlyphMap()[0], '!') << "the font is read again";
  EXPECT_EQ(Changed(Image, PatternImage()), "") << "the picture stays";
}

TEST_F(BlockToGlyph, AColorFontStoresTheAttributes) {
  ASSERT_TRUE(CreateFontFile(Font, "COLOR", FontColor));
  ASSERT_TRUE(LoadFontFile(Font));
  Glyph({kRight, kEnter, "x"});  // '"'
  const std::string F = ReadFile("test.tdf");
  // A 3x2 colour glyph has 2 size bytes, six character and attribute pairs and two end bytes, 16
  // in all; '"' takes slot 1, whose word is at file byte 47.
  ASSERT_EQ(F.size(), 233u + 2 + 7 * 2);
  EXPECT_EQ(WordAt(F, 20 + 25 + 2), 0);
  const TConsoleImageRec P = PatternImage();
  EXPECT_EQ(static_cast<Byte>(F[235]), P.At(10, 5).Ch);
  EXPECT_EQ(static_cast<Byte>(F[236]), P.At(10, 5).Attr);
}

TEST_F(BlockToGlyph, AnExistingCharacterIsAskedFor) {
  ASSERT_TRUE(CreateFontFile(Font, "TEST", FontBlock));
  ASSERT_TRUE(LoadFontFile(Font));
  Glyph({kEnter, "x"});
  const std::string Once = ReadFile("test.tdf");
  Glyph({kEnter, "n"});
  // A second glyph for '!' brings up the question; "n" leaves the file as it was.
  EXPECT_TRUE(Shown("Character exists. Proceed?"));
  EXPECT_EQ(ReadFile("test.tdf"), Once) << "No keeps the file";
  Glyph({kEnter, "y", "x"});
  const std::string Twice = ReadFile("test.tdf");
  ASSERT_EQ(Twice.size(), 253u);
  // The signature and the header up to the block size field are unchanged.
  EXPECT_EQ(Twice.substr(0, 43), Once.substr(0, 43));
  EXPECT_EQ(WordAt(Twice, 43), 20);
  // After "y" the new glyph is appended: '!' points at 10, the block is 20, and the first glyph's
  // bytes at 233 stay.
  EXPECT_EQ(WordAt(Twice, 20 + 25), 10) << "the new glyph; the old bytes stay unreferenced";
  EXPECT_EQ(Twice.substr(233, 10), Once.substr(233));
}

TEST_F(BlockToGlyph, EscInTheGlyphPickerWritesNothing) {
  ASSERT_TRUE(CreateFontFile(Font, "TEST", FontBlock));
  ASSERT_TRUE(LoadFontFile(Font));
  Glyph({kEsc});
  EXPECT_EQ(ReadFile("test.tdf").size(), 233u);
}

TEST_F(BlockToGlyph, TheCurrentFontOfACollectionTakesTheGlyph) {
  const std::string Other = (Dir / "two.tdf").string();
  ASSERT_TRUE(CreateFontFile(Font, "FIRST", FontBlock));
  ASSERT_TRUE(CreateFontFile(Other, "SECOND", FontColor));
  ASSERT_TRUE(LoadFontFile(Font));
  // The second file is appended into the first to make a two-font collection, and the collection
  // is then loaded again.
  AppendFontFile(Other);
  ASSERT_TRUE(LoadFontFile(Font));
  ASSERT_EQ(TdfFontCount, 2);
  ASSERT_TRUE(SelectFont(1));
  const std::string Before = ReadFile("test.tdf");
  // One signature and two fresh headers: 20 + 2 x 213 = 446 bytes.
  ASSERT_EQ(Before.size(), 20u + 2 * 213);
  Glyph({kEnter, "x"});
  const std::string F = ReadFile("test.tdf");
  ASSERT_EQ(F.size(), Before.size() + 10);
  EXPECT_EQ(WordAt(F, 43), 10) << "the first font's block";
  // Only the first font's block grows by 10; the second font's header and block shift up by 10
  // bytes unchanged.
  EXPECT_EQ(F.substr(233 + 10), Before.substr(233)) << "the second font moved up whole";
  EXPECT_EQ(TdfCurFont, 1) << "the font in use stays current";
  EXPECT_EQ(TdfFontCount, 2);
  EXPECT_EQ(GetFontGlyphMap()[0], '!');
}

TEST_F(BlockToGlyph, FontsThatTakeNoGlyphAreLeftAlone) {
  struct Case {
    const char* Name;
    std::string Bytes;
    std::string Message;
  };
  std::string Outline = FreshFont(0);
  std::string Broken = FreshFont(1) + "xy";
  const std::vector<Case> Cases = {
      {"outline", Outline, "Only Block and Color fonts take a glyph!"},
      {"bytes after the last font", Broken, "Not a TheDraw font file!"},
  };
  for (const Case& C : Cases) {
    WriteFile("test.tdf", C.Bytes);
    ASSERT_TRUE(LoadFontFile(Font)) << C.Name;
    ClearSent();
    Glyph({kEnter, "x"});  // "!", then the key that closes the message
    // The message names the reason, and the file stays byte for byte as it was written.
    EXPECT_TRUE(Shown(C.Message)) << C.Name;
    EXPECT_EQ(ReadFile("test.tdf"), C.Bytes) << C.Name;
  }
}

TEST_F(BlockToGlyph, NoFontSelected) {
  Queue(kRight);
  Queue("c");
  Queue("f");
  Queue(kEnter);  // closes the message
  Keys.Add(Pause(100));
  Queue(kEsc);
  GotoXY(10, 5);
  // With BlockFontFile empty, 'f' shows the message and changes nothing; the queued Enter closes
  // it.
  BlockFontFile.clear();
  EXPECT_TRUE(BlockMode(Image, 7, 1));
  EXPECT_TRUE(Shown("No Font Selected!"));
  EXPECT_EQ(Changed(Image, PatternImage()), "");
}

}  // namespace
