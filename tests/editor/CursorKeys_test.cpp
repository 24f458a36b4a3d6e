// Cursor keys: moves and edges, Color mode recolouring, Line mode pieces
// and their joining with the lines already drawn.
#include "EditorFixture.h"

namespace {

using EditorCursorKeys = EditorTest;

// Standard terminal escape sequences: CSI form for the four arrows and SS3 form for Home and End;
// Type feeds these bytes through the key loop.
const std::string Left = "\x1b[D";
const std::string Right = "\x1b[C";
const std::string Up = "\x1b[A";
const std::string Down = "\x1b[B";
const std::string Home = "\x1bOH";
const std::string End = "\x1bOF";

// Want is indexed [Key][Prev]; row 0 stays empty because keys start at 1. For example, Right (2)
// after Down (3) must give piece 3.
TEST(EditorLinePieces, ByKeyAndPreviousDirection) {
  // Key: 1 left, 2 right, 3 down, 4 up; previous 0..4.
  const Byte Want[5][5] = {{}, {0, 5, 5, 4, 2}, {0, 5, 5, 3, 1}, {0, 1, 2, 6, 6}, {0, 3, 4, 6, 6}};
  for (Byte Key = 1; Key <= 4; ++Key)
    for (Byte Prev = 0; Prev <= 4; ++Prev) EXPECT_EQ(LinePiece(Key, Prev), Want[Key][Prev]) << int(Key) << int(Prev);
}

TEST_F(EditorCursorKeys, ArrowsMoveOneStepAndStopAtTheEdges) {
  struct Case {
    int X, Y;
    std::string Key;
    int WantX, WantY;
    Byte Dir;
  };
  // Each row is start X, Y, key, expected X, Y and direction. Columns run from 1 to 80 and rows
  // from 1 to 25, so a move at an edge keeps the cursor in place but still records its direction.
  const Case Cases[] = {
      {5, 5, Left, 4, 5, 1},  {1, 5, Left, 1, 5, 1},   {5, 5, Right, 6, 5, 2}, {80, 5, Right, 80, 5, 2},
      {5, 5, Down, 5, 6, 3},  {5, 25, Down, 5, 25, 3}, {5, 5, Up, 5, 4, 4},    {5, 1, Up, 5, 1, 4},
      {9, 5, Home, 1, 5, 4},  {9, 5, End, 80, 5, 4},
  };
  for (const Case& C : Cases) {
    GotoXY(C.X, C.Y);
    // Setting LastDir to 4 before every key lets the Home and End rows, which expect 4, show that
    // those keys never change it.
    LastDir = 4;
    Type(C.Key);
    EXPECT_EQ(WhereX(), C.WantX);
    EXPECT_EQ(WhereY(), C.WantY);
    EXPECT_EQ(LastDir, C.Dir);  // Home and End leave the direction alone
  }
}

TEST_F(EditorCursorKeys, NormalModeMovesChangeNoCellAndNotTheModifiedFlag) {
  // Both Normal and Elite modes are checked; neither may touch a cell or set Modified.
  for (Byte Mode : {DrawNormal, DrawElite}) {
    DrawMode = Mode;
    GotoXY(10, 10);
    Type(Left + Right + Up + Down + Home + End);
    EXPECT_FALSE(Modified);
    EXPECT_EQ(LayerCh(10, 10), ' ');
  }
}

TEST_F(EditorCursorKeys, PageKeysWithoutPGKeysGoToTheTopAndBottomRow) {
  // With PGKeys off, the first page key jumps to row 1 and the second to row 25, and the column
  // stays 7.
  Settings.PGKeys = false;
  GotoXY(7, 9);
  Type(Ext(73));
  EXPECT_EQ(WhereY(), 1);
  EXPECT_EQ(WhereX(), 7);
  Type(Ext(81));
  EXPECT_EQ(WhereY(), 25);
}

// The cell reached, not the cell left, takes CurAttr and keeps its layer character; (5,5) keeps
// attribute 7.
TEST_F(EditorCursorKeys, ColorModeRecoloursTheCellReachedWithTheLayersCharacter) {
  DrawMode = DrawColor;
  GrChar.CurAttr = 0x4F;
  LayerSetCell(6, 5, 7, 'k');
  GotoXY(5, 5);
  Type(Right);
  EXPECT_EQ(LayerAttr(6, 5), 0x4F);
  EXPECT_EQ(LayerCh(6, 5), 'k');
  EXPECT_EQ(ScreenCh(6, 5), 'k');
  EXPECT_EQ(ScreenAttr(6, 5), 0x4F);
  EXPECT_EQ(LayerAttr(5, 5), 7);
  EXPECT_TRUE(Modified);
  GotoXY(1, 5);
  Type(Left);  // at the edge the cell under the cursor is recoloured
  EXPECT_EQ(LayerAttr(1, 5), 0x4F);
}

// Moving right twice from (1,25) recolours columns 2 and 3 with 'i' and 'c' taken from "picture"
// in the layer.
TEST_F(EditorCursorKeys, ColorModeOnRowTwentyFiveTakesThePictureNotTheStatusBar) {
  DrawMode = DrawColor;
  GrChar.CurAttr = 0x0C;
  LayerWriteStr(1, 25, 7, "picture");
  GotoXY(1, 25);
  Type(Right + Right);
  EXPECT_EQ(LayerCh(2, 25), 'i');
  EXPECT_EQ(LayerCh(3, 25), 'c');
  EXPECT_EQ(LayerAttr(3, 25), 0x0C);
}

// Home from column 10 recolours columns 1 to 10; End from column 10 recolours 10 to 80; every
// other cell keeps 7.
TEST_F(EditorCursorKeys, ColorModeHomeAndEndRecolourFromAndToTheOldColumn) {
  DrawMode = DrawColor;
  GrChar.CurAttr = 0x30;
  GotoXY(10, 3);
  Type(Home);
  for (int X = 1; X <= 80; ++X) EXPECT_EQ(LayerAttr(X, 3), X <= 10 ? 0x30 : 7) << X;
  GotoXY(10, 4);
  Type(End);
  for (int X = 1; X <= 80; ++X) EXPECT_EQ(LayerAttr(X, 4), X >= 10 ? 0x30 : 7) << X;
  EXPECT_EQ(WhereX(), 80);
}

// The first arrow has no earlier Line-mode step to join, so it draws nothing, yet it still sets
// Modified.
TEST_F(EditorCursorKeys, LineModeFirstArrowDrawsNothingThenPiecesFollowTheTurns) {
  DrawMode = DrawLine;
  GrChar.SelCharSet = 1;
  GotoXY(10, 10);
  Type(Right);
  EXPECT_EQ(LayerCh(10, 10), ' ');
  EXPECT_TRUE(Modified);
  Type(Right + Right + Down);  // from 11: 196, 196, then 191 at the turn
  EXPECT_EQ(LayerCh(11, 10), 196);
  EXPECT_EQ(LayerCh(12, 10), 196);
  EXPECT_EQ(LayerCh(13, 10), 191);
  EXPECT_EQ(ScreenCh(13, 10), 191);
  Type(Right);  // after a Down, Right puts 192 into the cell left
  EXPECT_EQ(LayerCh(13, 11), 192);
}

TEST_F(EditorCursorKeys, LineModeCrossingsJoinWithTheExistingLine) {
  struct Case {
    Byte Existing;
    Byte Set;
    Byte Want;
  };
  // The joined character depends on both the existing character and the selected set, so 196 gives
  // 197 with set 1 but 215 with set 2.
  const Case Cases[] = {{196, 1, 197}, {205, 1, 216}, {196, 2, 215}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(int(C.Existing));
    DrawMode = DrawLine;
    GrChar.SelCharSet = C.Set;
    LayerSetCell(20, 8, 7, static_cast<char>(C.Existing));
    GotoXY(20, 6);
    // LastDir 0 means the first Down has no previous direction.
    LastDir = 0;
    Type(Down + Down + Down);  // vertical run over (20, 8)
    EXPECT_EQ(LayerCh(20, 8), C.Want);
    EXPECT_EQ(ScreenCh(20, 8), C.Want);
  }
}

// At column 80 the second Right cannot move, so its piece lands at (80,2).
TEST_F(EditorCursorKeys, LineModeAtTheEdgeDrawsIntoTheCellUnderTheCursor) {
  DrawMode = DrawLine;
  GrChar.SelCharSet = 1;
  GotoXY(79, 2);
  Type(Right + Right);
  EXPECT_EQ(WhereX(), 80);
  EXPECT_EQ(LayerCh(80, 2), 196);
}

// LastDir is shared across modes: a Down in Normal mode makes the next Line-mode Right use the
// after-down piece.
TEST_F(EditorCursorKeys, LineModeUsesTheDirectionOfTheLastArrowOfAnyMode) {
  GotoXY(5, 5);
  Type(Down);  // Normal mode
  DrawMode = DrawLine;
  GrChar.SelCharSet = 1;
  Type(Right);  // after down: piece 3
  EXPECT_EQ(LayerCh(5, 6), 192);
}

TEST_F(EditorCursorKeys, LineModeFKeyCharacterIsJoinedByTheMoveAfterIt) {
  DrawMode = DrawLine;
  GrChar.SelCharSet = 1;
  GotoXY(30, 12);
  Type(Right);  // now LastDir is right
  Type(Ext(59 + 5));  // F6: 179 at (31,12), then Right joins a horizontal
  EXPECT_EQ(LayerCh(31, 12), 197);
}

}  // namespace
