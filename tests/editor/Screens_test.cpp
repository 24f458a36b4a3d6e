// The editor's screens and screen routines: the ruler crosshair and Alt-R,
// the framed boxes and the exit question, the splash, help and about
// screens, the cursor shapes, the centred writer and the list menu.
#include <vector>

#include "EditorFixture.h"
#include "wScreens.h"

namespace {

using EditorRuler = EditorTest;
using EditorBoxes = EditorTest;
using EditorScreens = EditorTest;

// One expected cell: its column, its row and the character the crosshair puts there.
struct TCell {
  int X, Y;
  Byte Ch;
};

// Every cell of rows 1 to 25 of the current layer, on screen too.
void FillLayer(Byte Attr, char Ch) {
  for (int Y = 1; Y <= 25; ++Y)
    for (int X = 1; X <= 80; ++X) LayerSetCell(X, Y, Attr, Ch);
  ShowImage(CurLayerImage());
}

// Returns a copy of the whole screen, for comparing before and after a routine.
TConsoleImageRec ScreenNow() {
  TConsoleImageRec Image;
  SaveScreen(Image);
  return Image;
}

// Compares the character and attribute of each of the 80 by 25 cells. The cursor and text
// attribute are not part of the comparison, so tests check them separately.
bool SameCells(const TConsoleImageRec& A, const TConsoleImageRec& B) {
  for (int Y = 1; Y <= 25; ++Y)
    for (int X = 1; X <= 80; ++X)
      if (A.At(X, Y).Ch != B.At(X, Y).Ch || A.At(X, Y).Attr != B.At(X, Y).Attr) return false;
  return true;
}

// Every cell the crosshair through (CX, CY) shows: the two lines, the centre
// and the marks that lie on the screen.
std::vector<TCell> Crosshair(int CX, int CY) {
  // The two full lines go in first and the marks after, so CrosshairAt, which keeps the last
  // match, gives a mark over the line it sits on. Ticks 4 cells from the centre are 197 in both
  // directions; ticks 9 away are 215 across and 216 up and down.
  std::vector<TCell> Cells;
  for (int Y = 1; Y <= 25; ++Y) Cells.push_back({CX, Y, 179});
  for (int X = 1; X <= 80; ++X) Cells.push_back({X, CY, 196});
  const TCell Marks[] = {{CX, CY, 197},     {CX - 4, CY, 197}, {CX + 4, CY, 197}, {CX - 9, CY, 215},
                         {CX + 9, CY, 215}, {CX, CY - 4, 197}, {CX, CY + 4, 197}, {CX, CY - 9, 216},
                         {CX, CY + 9, 216}};
  // A cursor at (1,1) keeps the marks at columns 5 and 10 and rows 5 and 10. It drops those at -3
  // and -8, which lie off the screen.
  for (const TCell& M : Marks)
    if (M.X >= 1 && M.X <= 80 && M.Y >= 1 && M.Y <= 25) Cells.push_back(M);
  return Cells;
}

// The character the crosshair puts at (X, Y), or 0 for a cell it leaves.
Byte CrosshairAt(const std::vector<TCell>& Cells, int X, int Y) {
  // 0 stands for a cell the crosshair leaves alone, since no crosshair cell holds character 0.
  Byte Ch = 0;
  for (const TCell& C : Cells)
    if (C.X == X && C.Y == Y) Ch = C.Ch;  // later entries (centre, marks) win
  return Ch;
}

TEST_F(EditorRuler, CrosshairThroughTheCursorWithItsMarks) {
  // Marks that fall off an edge are left out instead of landing on another
  // column or row.
  const std::pair<int, int> Cursors[] = {{40, 12}, {1, 1}, {80, 25}, {5, 20}, {72, 3}, {10, 10}};
  // Each cursor gets a fresh layer of 'p' in 0x1E. Every crosshair cell must show its character in
  // attribute 15, every other cell must show the layer, and the layer itself must stay 'p'. ASSERT
  // stops at the first wrong cell rather than reporting thousands. (72,3) loses the mark nine
  // columns right and both marks above; (80,25) loses every right and lower mark.
  for (const auto& [CX, CY] : Cursors) {
    SCOPED_TRACE(std::to_string(CX) + "," + std::to_string(CY));
    FillLayer(0x1E, 'p');
    GotoXY(CX, CY);
    ShowRuler();
    const std::vector<TCell> Cells = Crosshair(CX, CY);
    for (int Y = 1; Y <= 25; ++Y)
      for (int X = 1; X <= 80; ++X) {
        const Byte Want = CrosshairAt(Cells, X, Y);
        if (Want != 0) {
          ASSERT_EQ(ScreenCh(X, Y), Want) << X << "," << Y;
          ASSERT_EQ(ScreenAttr(X, Y), 15) << X << "," << Y;
        } else {
          ASSERT_EQ(ScreenCh(X, Y), 'p') << X << "," << Y;
          ASSERT_EQ(ScreenAttr(X, Y), 0x1E) << X << "," << Y;
        }
        ASSERT_EQ(LayerCh(X, Y), 'p');  // the layer is not changed
      }
    // Drawing the crosshair leaves the cursor on the cell it passes through.
    EXPECT_EQ(WhereX(), CX);
    EXPECT_EQ(WhereY(), CY);
  }
}

// For (40,12) the ticks fall at 40±4 = 36 and 44 and at 12±4 = 8 and 16. The outer marks fall at
// 40±9 = 31 and 49 and at 12±9 = 3 and 21. The lines run from column 1 to 80 and from row 1 to 25.
TEST_F(EditorRuler, CrosshairAtColumnFortyRowTwelveHasItsCrossesTicksAndLines) {
  GotoXY(40, 12);
  ShowRuler();
  const TCell Want[] = {{40, 12, 197}, {36, 12, 197}, {44, 12, 197}, {40, 8, 197},  {40, 16, 197},
                        {31, 12, 215}, {49, 12, 215}, {40, 3, 216},  {40, 21, 216}, {1, 12, 196},
                        {80, 12, 196}, {40, 1, 179},  {40, 25, 179}, {39, 12, 196}, {40, 13, 179}};
  for (const TCell& C : Want) EXPECT_EQ(ScreenCh(C.X, C.Y), C.Ch) << C.X << "," << C.Y;
}

// Drawing at (50,15) turns the cells of the crosshair at (10,5) back into blanks in attribute 7
// instead of leaving both crosshairs on screen.
TEST_F(EditorRuler, AnEarlierCrosshairGoesWhenTheNextIsDrawn) {
  GotoXY(10, 5);
  ShowRuler();
  GotoXY(50, 15);
  ShowRuler();
  EXPECT_EQ(ScreenCh(10, 1), ' ');
  EXPECT_EQ(ScreenCh(1, 5), ' ');
  EXPECT_EQ(ScreenAttr(10, 5), 7);
  EXPECT_EQ(ScreenCh(50, 1), 179);
}

// Alt-R sets RulerOn and draws at once, and after Right the crosshair moves to column 21. Typing
// "k" moves the cursor to 22, but the crosshair stays on column 21. The second Alt-R wipes the
// crosshair and leaves the typed cell and the cursor.
TEST_F(EditorRuler, AltRDrawsTheCrosshairAfterEveryExtendedKeyAndTakesItAway) {
  GotoXY(20, 10);
  Type(Alt('r'));
  EXPECT_TRUE(RulerOn);
  EXPECT_EQ(ScreenCh(20, 10), 197);
  EXPECT_EQ(ScreenCh(20, 2), 179);
  EXPECT_EQ(ScreenText(28, 25, 11), "Normal Mode");  // the bar covers row 25
  Type(Ext(77));  // Right: the crosshair follows the cursor
  EXPECT_EQ(ScreenCh(21, 2), 179);
  EXPECT_EQ(ScreenCh(20, 2), ' ');
  Type("k");  // a character key draws no crosshair of its own
  EXPECT_EQ(LayerCh(21, 10), 'k');
  EXPECT_EQ(ScreenCh(21, 10), 'k');
  EXPECT_EQ(ScreenCh(21, 2), 179);
  Type(Alt('r'));
  EXPECT_FALSE(RulerOn);
  for (int Y = 1; Y <= 24; ++Y) EXPECT_EQ(ScreenCh(22, Y), ' ') << Y;
  EXPECT_EQ(ScreenCh(21, 10), 'k');
  EXPECT_EQ(ScreenCh(21, 2), ' ');
  EXPECT_EQ(ScreenCh(1, 10), ' ');
  EXPECT_EQ(WhereX(), 22);
  EXPECT_EQ(WhereY(), 10);
}

// With the ruler on, Alt-U takes 0x2A from the picture under the cursor, not the crosshair's 15.
// Recolouring in DrawColor mode then changes attributes but leaves the characters.
TEST_F(EditorRuler, ColourKeysUnderTheRulerUseThePictureNotTheCrosshair) {
  LayerSetCell(30, 8, 0x2A, 'z');
  ShowImage(CurLayerImage());
  GotoXY(30, 8);
  Type(Alt('r') + Alt('u'));
  EXPECT_EQ(GrChar.CurAttr, 0x2A);
  DrawMode = DrawColor;
  GrChar.CurAttr = 0x4F;
  Type(Ext(80) + Ext(72));  // Down, Up: recolours (30, 9) and (30, 8)
  EXPECT_EQ(LayerCh(30, 8), 'z');
  EXPECT_EQ(LayerAttr(30, 8), 0x4F);
  EXPECT_EQ(LayerCh(30, 9), ' ');
}

// OpenBox keeps what it covers, so CloseBox restores the cells, the cursor and the text attribute.
// A second CloseBox with nothing held does nothing. ShowBox draws the same frame plus a shadow but
// holds nothing, so the CloseBox after it leaves the frame in place.
TEST_F(EditorBoxes, ShowBoxLeavesItsFrameOpenAndCloseLeaveTheScreenAsItWas) {
  FillLayer(0x1E, 'p');
  GotoXY(7, 7);
  SetTextAttr(0x35);
  const TConsoleImageRec Before = ScreenNow();
  OpenBox(10, 5, 30, 9);
  EXPECT_EQ(ScreenCh(10, 5), 218);
  EXPECT_EQ(ScreenCh(30, 9), 217);
  EXPECT_EQ(ScreenAttr(30, 5), 15);  // the white top-right corner
  EXPECT_EQ(ScreenAttr(10, 9), 7);   // the light grey bottom-left corner
  EXPECT_EQ(ScreenAttr(10, 5), 8);
  EXPECT_EQ(ScreenCh(20, 7), ' ');
  CloseBox();
  EXPECT_TRUE(SameCells(Before, ScreenNow()));
  EXPECT_EQ(WhereX(), 7);
  EXPECT_EQ(WhereY(), 7);
  EXPECT_EQ(GetTextAttr(), 0x35);
  CloseBox();  // without a held box: nothing
  EXPECT_TRUE(SameCells(Before, ScreenNow()));

  ShowBox(40, 10, 60, 14);
  EXPECT_EQ(ScreenCh(40, 10), 218);
  EXPECT_EQ(ScreenCh(60, 14), 217);
  EXPECT_EQ(ScreenAttr(61, 12) & 0x0F, 8);  // the shadow
  CloseBox();  // a shown box is not held
  EXPECT_EQ(ScreenCh(40, 10), 218);
}

TEST_F(EditorBoxes, ExitQuestionStandsInTheHeldBoxWithNoAsDefault) {
  // During is overwritten at each read. Enter is the one key, so During holds the screen while the
  // question waits.
  TConsoleImageRec During{};
  Keys.OnRead = [&] { SaveScreen(During); };
  const TConsoleImageRec Before = ScreenNow();
  Queue("\r");
  ExitProgram();  // Enter takes the default: No
  Keys.OnRead = nullptr;
  EXPECT_EQ(During.At(30, 10).Ch, 218);
  EXPECT_EQ(During.At(50, 13).Ch, 217);
  std::string Question;
  for (int X = 34; X < 47; ++X) Question += static_cast<char>(During.At(X, 11).Ch);
  EXPECT_EQ(Question, "Are you sure?");
  EXPECT_EQ(During.At(34, 11).Attr, 15);
  // The Yes/No bar from column 36 of row 12 with No highlighted.
  std::string Bar;
  for (int X = 36; X < 46; ++X) Bar += static_cast<char>(During.At(X, 12).Ch);
  EXPECT_NE(Bar.find("Yes"), std::string::npos) << Bar;
  EXPECT_NE(Bar.find("No"), std::string::npos) << Bar;
  // NoX keeps the last 'N' in columns 36 to 49, which must carry attribute 112.
  int NoX = 0;
  for (int X = 36; X < 50; ++X)
    if (During.At(X, 12).Ch == 'N') NoX = X;
  ASSERT_NE(NoX, 0);
  EXPECT_EQ(During.At(NoX, 12).Attr, 112);
  // Answering No returns from ExitProgram with the screen as it was before.
  EXPECT_TRUE(SameCells(Before, ScreenNow()));
}

TEST_F(EditorScreens, StartUpShowsTheSplashForASecondAndWipesItInFortySteps) {
  // The fixture's start-up ran the splash on the virtual clock.
  ASSERT_EQ(Delays.size(), 41u);
  // There are 41 delays: one of 1000, then 40 of 30, one for each wipe step.
  EXPECT_EQ(Delays[0], 1000);
  for (std::size_t I = 1; I < Delays.size(); ++I) EXPECT_EQ(Delays[I], 30) << I;
}

// The screen at every Delay of the splash.
std::vector<TConsoleImageRec>* SplashShots = nullptr;

TEST_F(EditorScreens, SplashShowsTheLogoBetweenTwoBarsThenClosesFromBothSides) {
  std::vector<TConsoleImageRec> Shots;
  SplashShots = &Shots;
  SetDelayProc([](std::uint16_t) {
    SplashShots->emplace_back();
    SaveScreen(SplashShots->back());
  });
  // A screen cleared in attribute 7 makes every cell outside the logo a blank for the checks
  // below.
  SetTextAttr(7);
  ClearScreen();
  SplashScreen();
  // The proc is cleared before Shots goes out of scope, so no later Delay writes through a
  // dangling pointer.
  SetDelayProc(nullptr);
  ASSERT_EQ(Shots.size(), 41u);
  const TConsoleImageRec& Logo = Shots[0];
  // Row 7's bar runs from column 3 and row 12's from column 4, both to column 77. The four logo
  // rows between them come from LogoRows and are drawn from column 3 in attribute 8.
  for (int X = 1; X <= 80; ++X) {
    EXPECT_EQ(Logo.At(X, 7).Ch, X >= 3 && X <= 77 ? 223 : ' ') << X;
    EXPECT_EQ(Logo.At(X, 12).Ch, X >= 4 && X <= 77 ? 220 : ' ') << X;
  }
  EXPECT_EQ(Logo.At(3, 7).Attr, 7);
  for (int Y = 8; Y <= 11; ++Y) {
    const std::string Row(LogoRows[Y - 8]);
    for (std::size_t I = 0; I < Row.size(); ++I) {
      EXPECT_EQ(Logo.At(3 + static_cast<int>(I), Y).Ch, static_cast<Byte>(Row[I]));
      EXPECT_EQ(Logo.At(3 + static_cast<int>(I), Y).Attr, 8);
    }
  }
  for (int Y : {1, 6, 13, 25}) EXPECT_EQ(Logo.At(40, Y).Ch, ' ') << Y;
  // After the first step columns 1 and 80 are blank, after the last all.
  EXPECT_EQ(Shots[1].At(1, 7).Ch, ' ');
  EXPECT_EQ(Shots[1].At(80, 7).Ch, ' ');
  // Column 3 still holds the bar after the first step, and column 40 still holds it after the
  // 39th. The 40th step blanks every cell.
  EXPECT_EQ(Shots[1].At(3, 7).Ch, 223);
  EXPECT_EQ(Shots[39].At(40, 7).Ch, 223);
  for (int Y = 1; Y <= 25; ++Y)
    for (int X = 1; X <= 80; ++X) ASSERT_EQ(Shots[40].At(X, Y).Ch, ' ') << X << "," << Y;
}

// ShowHelp waits for one key and returns; During holds the screen at that read, and the key
// reaches no layer. Attributes here are checked at the first cell of each text, and key names join
// "Alt" and the letter with character 250.
TEST_F(EditorScreens, HelpShowsTheKeyListAndTakesOneKey) {
  TConsoleImageRec During{};
  Keys.OnRead = [&] { SaveScreen(During); };
  Queue("a");
  ShowHelp();
  Keys.OnRead = nullptr;
  EXPECT_TRUE(Keys.Done());
  EXPECT_EQ(LayerCh(1, 1), ' ');  // the key is not typed
  auto Text = [&](int X, int Y, int Len) {
    std::string S;
    for (int I = 0; I < Len; ++I) S += static_cast<char>(During.At(X + I, Y).Ch);
    return S;
  };
  struct Case {
    int X, Y;
    std::string Text;
    Byte Attr;
  };
  const std::string Dot(1, static_cast<char>(250));
  const Case Cases[] = {
      {4, 7, "Alt" + Dot + "A", 15},       {10, 7, "Change text color attr.", 7},
      {4, 11, "Alt" + Dot + "E", 15},      {44, 11, "Alt" + Dot + "R", 15},
      {50, 11, "Show/Hide Ruler", 7},      {44, 17, "Alt" + Dot + "X", 15},
      {50, 17, "Exit Tarvello", 7},        {4, 20, "Alt" + Dot + "N", 15},
      {10, 20, "Insert Line", 7},          {44, 20, "F1-F10", 15},
      {51, 20, "Use Character from Set", 7}, {28, 24, "Press A key to continue...", 8},
      {4, 21, "Ctrl-Z", 15},               {11, 21, "Undo: back to the last snapshot", 7},
      {3, 2, std::string(LogoRows[0]).substr(0, 6), 8},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(Text(C.X, C.Y, static_cast<int>(C.Text.size())), C.Text) << C.X << "," << C.Y;
    EXPECT_EQ(During.At(C.X, C.Y).Attr, C.Attr) << C.X << "," << C.Y;
  }
  EXPECT_EQ(Text(10, 11, 20), std::string(20, ' '));  // Alt-E has no description
  EXPECT_EQ(Text(44, 7, 30), std::string(30, ' '));
}

// The Alt-H is queued and Type adds "q", which ends the help. Afterwards the typed "hi", the
// cursor at (30,9) and the status bar are back, and the prompt is gone from row 24.
TEST_F(EditorScreens, AltHShowsHelpThenTheLayerAndTheCursorComeBack) {
  Type("hi");
  GotoXY(30, 9);
  TConsoleImageRec During{};
  Keys.OnRead = [&] { SaveScreen(During); };
  Queue(Alt('h'));
  Type("q");  // the key that ends the help is not typed
  Keys.OnRead = nullptr;
  EXPECT_EQ(During.At(28, 24).Ch, 'P');
  EXPECT_EQ(ScreenText(1, 1, 3), "hi ");
  EXPECT_EQ(ScreenText(28, 24, 5), "     ");
  EXPECT_EQ(LayerCh(30, 9), ' ');
  EXPECT_EQ(WhereX(), 30);
  EXPECT_EQ(WhereY(), 9);
  EXPECT_EQ(ScreenText(28, 25, 11), "Normal Mode");
}

// The box runs from (19,7) to (62,19). The title, the rule and the prompt each fill the 40 columns
// from 21 to 60, and the screen is restored after the key.
TEST_F(EditorScreens, AboutBoxTakesOneKeyAndPutsTheScreenBack) {
  TConsoleImageRec During{};
  Keys.OnRead = [&] { SaveScreen(During); };
  const TConsoleImageRec Before = ScreenNow();
  Queue("x");
  ShowAbout();
  Keys.OnRead = nullptr;
  EXPECT_TRUE(Keys.Done());
  std::string Title, Rule, Prompt;
  for (int X = 21; X <= 60; ++X) {
    Title += static_cast<char>(During.At(X, 8).Ch);
    Rule += static_cast<char>(During.At(X, 9).Ch);
    Prompt += static_cast<char>(During.At(X, 18).Ch);
  }
  EXPECT_EQ(Title, "          Tarvello ANSI Editor          ");
  EXPECT_EQ(Rule, std::string(40, '-'));
  EXPECT_EQ(Prompt, "              Press A Key               ");
  EXPECT_EQ(During.At(30, 8).Attr, 15);
  EXPECT_EQ(During.At(21, 17).Attr, 8);
  EXPECT_EQ(During.At(19, 7).Ch, 218);
  EXPECT_EQ(During.At(62, 19).Ch, 217);
  EXPECT_TRUE(SameCells(Before, ScreenNow()));
}

// ClearSent empties Sent, so each shape's output is compared as exact bytes. Neither shape touches
// a screen cell or the cursor.
TEST_F(EditorScreens, CursorShapesGoOutUnbufferedAndLeaveTheScreen) {
  const TConsoleImageRec Before = ScreenNow();
  const Byte X = WhereX(), Y = WhereY();
  ClearSent();
  SetBlockCursor();
  EXPECT_EQ(Sent, std::string("\x1b[?112c\x07"));
  ClearSent();
  SetUnderlineCursor();
  EXPECT_EQ(Sent, std::string("\x1b[?2c\x07"));
  EXPECT_TRUE(SameCells(Before, ScreenNow()));
  EXPECT_EQ(WhereX(), X);
  EXPECT_EQ(WhereY(), Y);
}

// "Hello" starts at column 38, while "|15Hi", of the same length, starts at 39. So the pipe code
// changes the centring, yet its '|' still lands in the cell. A string of 100 characters starts at
// column 1. Each write reaches both layer and screen in attribute 7.
TEST_F(EditorScreens, CentredTextGoesToScreenAndLayer) {
  struct Case {
    std::string S;
    int X;
  };
  const Case Cases[] = {{"Hello", 38}, {"|15Hi", 39}, {std::string(100, 'w'), 1}};
  for (const Case& C : Cases) {
    WriteCenteredLayer(C.S, 5);
    EXPECT_EQ(LayerCh(C.X, 5), static_cast<Byte>(C.S[0])) << C.S;
    EXPECT_EQ(ScreenCh(C.X, 5), static_cast<Byte>(C.S[0])) << C.S;
    EXPECT_EQ(LayerAttr(C.X, 5), 7);
  }
}

// Down then Enter picks the second entry, and its hotkey, the letter before "-", is returned.
// Three entries make a box from (30,5) to (51,9), with entries from row 6. The fourth piece,
// "ignored", gets no row, and the box is gone once the menu returns.
TEST_F(EditorScreens, ListMenuOffersTheEntriesOfItsTextAndGivesTheChosenHotkey) {
  TConsoleImageRec During{};
  Keys.OnRead = [&] { SaveScreen(During); };
  Queue(Ext(80) + "\r");  // Down, Enter
  const char Got = PipeListMenu(5, "a-Apple|b-Banana with a long name|c-Cherry|ignored");
  Keys.OnRead = nullptr;
  EXPECT_EQ(Got, 'b');
  std::string Row6, Row7;
  for (int X = 31; X < 51; ++X) {
    Row6 += static_cast<char>(During.At(X, 6).Ch);
    Row7 += static_cast<char>(During.At(X, 7).Ch);
  }
  EXPECT_EQ(Row6.substr(0, 8), " a Apple");
  EXPECT_EQ(Row7, " b Banana with a lon");  // the text is cut to 18
  EXPECT_EQ(During.At(30, 5).Ch, 218);
  EXPECT_EQ(During.At(51, 9).Ch, 217);  // three entries: rows 5 to 9
  EXPECT_EQ(ScreenCh(30, 5), ' ');      // the box is closed again
}

}  // namespace
