// The menu bar and its pull-downs: what they draw, how the keys move through
// them, and what the items the editor has do.
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "wDialogs.h"
#include "wMainMenu.h"
#include "wScreens.h"
#include "wStrUtil.h"

namespace {

class EditorMenu : public EditorTest {
 protected:
  // The screen as each key of a script is about to be read.
  std::vector<TConsoleImageRec> Shots;

  void TearDown() override {
    Keys.OnRead = nullptr;
    EditorTest::TearDown();
  }

  // Runs the key loop over Steps, keeping a screen shot before each key.
  void Run(std::initializer_list<TKeyStep> Steps) {
    Shots.clear();
    Keys.OnRead = [&] {
      Shots.emplace_back();
      SaveScreen(Shots.back());
    };
    Keys.Add(Steps);
    const std::size_t Start = Keys.KeysRead();
    try {
      while (KeysLeft()) KeyLoopPass();
    } catch (const TScriptEnded&) {
      std::string Screen;
      for (int Y = 1; Y <= 25; ++Y) Screen += ScreenText(1, Y, 80) + "\n";
      ADD_FAILURE() << "a key was awaited after the " << Keys.KeysRead() - Start << " keys of the script\n"
                    << Screen;
    }
    Keys.OnRead = nullptr;
  }

  static std::string ShotText(const TConsoleImageRec& S, int X, int Y, int Len) {
    std::string R;
    for (int I = 0; I < Len; ++I) R += static_cast<char>(S.At(X + I, Y).Ch);
    return R;
  }
  // Attr for every cell of columns X..X+Len-1, except KeyX in KeyAttr.
  static void ExpectAttrs(const TConsoleImageRec& S, int X, int Y, int Len, Byte Attr, int KeyX, Byte KeyAttr) {
    for (int I = X; I < X + Len; ++I)
      EXPECT_EQ(S.At(I, Y).Attr, I == KeyX ? KeyAttr : Attr) << "column " << I << ", row " << Y;
  }
  // The help line: three shades, column 4 left alone, the text to column 79.
  static void ExpectHelpLine(const TConsoleImageRec& S, const std::string& Help) {
    EXPECT_EQ(ShotText(S, 1, 25, 3), "\xb2\xb1\xb0");
    for (int X = 1; X <= 3; ++X) EXPECT_EQ(S.At(X, 25).Attr, 8);
    EXPECT_EQ(ShotText(S, 5, 25, 75), PadRight(Help, 75, ' '));
    for (int X = 5; X <= 79; ++X) EXPECT_EQ(S.At(X, 25).Attr, 15) << X;
  }
};

// Where the hotkey of Label is highlighted: its first occurrence, or 0.
int HotColumn(int X, const std::string& Label, char Key) {
  const std::size_t P = UpperStr(Label).find(Key);
  return P == std::string::npos ? 0 : X + static_cast<int>(P);
}

TEST_F(EditorMenu, EscShowsTheBarWithFileHighlightedAndItsHelpLine) {
  Run({kEsc, kEsc});
  ASSERT_EQ(Shots.size(), 2u);
  const TConsoleImageRec& S = Shots[1];
  EXPECT_EQ(ShotText(S, 1, 1, 80),
            PadRight(std::string(" ") + MenuBarText, 80, ' '));
  for (int N = 0; N < MenuTitleCount; ++N) {
    const TMenuTitle& T = MenuTitles[N];
    const int Len = static_cast<int>(std::string(T.Label).size());
    EXPECT_EQ(ShotText(S, T.X, 1, Len), T.Label);
    const int Key = HotColumn(T.X, T.Label, T.HotKey);
    if (N == 0)
      ExpectAttrs(S, T.X, 1, T.Width, 112, Key, 240);
    else
      ExpectAttrs(S, T.X, 1, T.Width, 7, Key, 15);
  }
  EXPECT_EQ(HotColumn(2, " File ", 'M'), 0);  // M is not in the label
  EXPECT_EQ(S.At(1, 1).Attr, 7);
  EXPECT_EQ(S.At(80, 1).Attr, 7);
  ExpectHelpLine(S, "Main Program Functions");
  EXPECT_EQ(S.At(80, 25).Ch, Shots[0].At(80, 25).Ch);
  EXPECT_EQ(S.At(4, 25).Ch, Shots[0].At(4, 25).Ch);
  EXPECT_EQ(CurMenu, 0);
}

TEST_F(EditorMenu, EveryPullDownDrawsItsBoxTitleItemsAndHelpCellForCell) {
  for (int N = 1; N <= MenuTitleCount; ++N) {
    SCOPED_TRACE("pull-down " + std::to_string(N));
    const TPullDown& P = *MenuPullDown(N);
    CurMenu = 0;
    const char Key[2] = {static_cast<char>(MenuTitles[N - 1].HotKey + ('a' - 'A')), 0};  // lower case
    Run({kEsc, Key, kEsc});
    ASSERT_EQ(Shots.size(), 3u);
    const TConsoleImageRec& S = Shots[2];
    const int TitleLen = static_cast<int>(std::string(P.Title).size());
    EXPECT_EQ(ShotText(S, P.TitleX, 1, TitleLen), P.Title);
    for (int X = P.TitleX; X < P.TitleX + TitleLen; ++X) EXPECT_EQ(S.At(X, 1).Attr, 112);
    // The frame: corners of the single-line dialog style and its shadow.
    EXPECT_EQ(S.At(P.X1, P.Y1).Ch, 218);
    EXPECT_EQ(S.At(P.X2, P.Y1).Ch, 191);
    EXPECT_EQ(S.At(P.X1, P.Y2).Ch, 192);
    EXPECT_EQ(S.At(P.X2, P.Y2).Ch, 217);
    EXPECT_EQ(S.At(P.X2, P.Y1).Attr, 15);
    EXPECT_EQ(S.At(P.X1, P.Y2).Attr, 7);
    EXPECT_EQ(S.At(P.X1 + 1, P.Y1).Attr, 8);
    for (std::size_t I = 0; I < P.Count; ++I) {
      const TMenuItem& It = P.Items[I];
      const int Row = MenuItemRow(P, I);
      EXPECT_EQ(ShotText(S, P.ItemX, Row, P.Width), PadRight(It.Label, P.Width, ' ').substr(0, P.Width)) << Row;
      EXPECT_EQ(S.At(P.X2, Row).Ch, 179) << Row;  // the right edge stays
      const int Hot = HotColumn(P.ItemX, It.Label, It.HotKey);
      if (It.HotKey != 'X' || N != 2) { EXPECT_NE(Hot, 0) << It.Label; }  // Rename has no X
      if (I == 0)
        ExpectAttrs(S, P.ItemX, Row, P.Width, 112, Hot, 240);
      else
        ExpectAttrs(S, P.ItemX, Row, P.Width, 7, Hot, 15);
      EXPECT_LE(P.ItemX + P.Width - 1, P.X2 - 1);
      EXPECT_LT(Row, P.Y2);
    }
    EXPECT_EQ(MenuItemRow(P, P.Count - 1), P.Y2 - 1);
    ExpectHelpLine(S, P.Items[0].Help);
    // Esc took the menu away: the layer and the status bar are back.
    for (int X = 1; X <= 80; ++X) EXPECT_EQ(ScreenCh(X, 1), ' ');
    EXPECT_EQ(ScreenText(28, 25, 11), "Normal Mode");
    EXPECT_EQ(CurMenu, 0);
  }
  const TPullDown& Fonts = *MenuPullDown(4);
  EXPECT_EQ(MenuItemRow(Fonts, 4), 7);
  EXPECT_EQ(MenuItemRow(Fonts, 5), 9);
}

TEST_F(EditorMenu, FontsShowsItsSeparatorRow) {
  Run({kEsc, "F", kEsc});
  EXPECT_EQ(ShotText(Shots[2], 29, 8, 18), " ====---------====");
  for (int X = 29; X < 47; ++X) EXPECT_EQ(Shots[2].At(X, 8).Attr, 8);
  EXPECT_EQ(ShotText(Shots[2], 29, 1, 7), " Fonts ");
}

TEST_F(EditorMenu, DownUpAndTheArrowsMoveBetweenBarAndPullDowns) {
  struct Case {
    std::vector<std::string> Keys;  // after the first Esc, before the last
    int Title;                      // the pull-down shown at the end; 0 the bar
  };
  const Case Cases[] = {
      {{kDown}, 1},                          // Down opens the highlighted title
      {{kRight, kRight, kDown}, 3},          // the bar's Right moves along
      {{kLeft, kDown}, 1},                   // and does not wrap
      {{kDown, kLeft}, 7},                   // File, Left: Help
      {{kDown, kRight}, 2},                  // File, Right: Layer
      {{"h", kRight}, 1},                    // Help, Right wraps to File
      {{"h", kUp}, 0},                       // Up on the first item: the bar
      {{"s", kDown, kDown, kUp, kUp, kUp}, 0},
      {{"o", kUp, kDown}, 1},                // the bar highlights File again
      {{"t", kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kUp}, 5},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Title);
    CurMenu = 0;
    Shots.clear();
    Keys.OnRead = [&] {
      Shots.emplace_back();
      SaveScreen(Shots.back());
    };
    Keys.Add(kEsc);
    for (const std::string& K : C.Keys) Keys.Add(TKeyStep(K));
    Keys.Add(kEsc);
    while (KeysLeft()) KeyLoopPass();
    Keys.OnRead = nullptr;
    const TConsoleImageRec& S = Shots.back();
    if (C.Title == 0) {
      EXPECT_EQ(ShotText(S, 1, 2, 14), std::string(14, ' '));  // no box under the bar
      EXPECT_EQ(S.At(3, 1).Attr, 112);
    } else {
      const TPullDown& P = *MenuPullDown(C.Title);
      EXPECT_EQ(ShotText(S, P.TitleX, 1, 5), std::string(P.Title).substr(0, 5));
      EXPECT_EQ(S.At(P.TitleX, 1).Attr, 112);
      EXPECT_EQ(S.At(P.X1, P.Y1).Ch, 218);
    }
  }
}

TEST_F(EditorMenu, ACommandLeavesTheMenuAndTheNextEscReopensItsPullDown) {
  Type("abc");
  GotoXY(20, 7);
  Run({kEsc, "f", "e"});  // Fonts, Elite Mode
  EXPECT_EQ(DrawMode, DrawElite);
  EXPECT_EQ(CurMenu, 4);
  EXPECT_EQ(WhereX(), 20);
  EXPECT_EQ(WhereY(), 7);
  EXPECT_EQ(ScreenText(1, 1, 4), "abc ");  // the layer came back
  EXPECT_EQ(ScreenText(28, 25, 11), "Elite Write");
  Run({kEsc, "N"});  // straight into Fonts: Normal Font
  EXPECT_EQ(DrawMode, DrawNormal);
  EXPECT_EQ(ShotText(Shots[1], 29, 1, 7), " Fonts ");
  Run({kEsc, kEsc, kEsc, kEsc});  // Esc from a pull-down: the next Esc shows the bar
  EXPECT_EQ(CurMenu, 0);
  EXPECT_EQ(Shots[3].At(3, 1).Attr, 112);
  EXPECT_EQ(ShotText(Shots[3], 1, 2, 14), std::string(14, ' '));
}

TEST_F(EditorMenu, LayerAddTakesTheNameAndEscOrAnEmptyNameAddNothing) {
  Run({kEsc, "l", "a", "\x19", "Sky", kEnter});  // Ctrl-Y clears the offered name
  ASSERT_EQ(LayerCount, 2);
  EXPECT_EQ(LayerName(LayerRecs[2]), "Sky");
  EXPECT_EQ(CurLayer, 1);
  EXPECT_TRUE(Modified);
  Modified = false;
  Run({"\x1b", "a", "x", kEsc, kEsc});  // Esc in the field: nothing, the pull-down again
  EXPECT_EQ(LayerCount, 2);
  EXPECT_FALSE(Modified);
  EXPECT_EQ(ShotText(Shots[4], 10, 1, 8), " Layer  ");
  // The box of the field is gone from under the pull-down.
  EXPECT_EQ(ShotText(Shots[4], 30, 11, 10), std::string(10, ' '));
  Run({kEsc, "l", "a", "\x19", kEnter, kEsc});  // empty: nothing
  EXPECT_EQ(LayerCount, 2);
  // After a file dialog Esc ends text fields; it still cancels here.
  InputLoChars = "\t\r\x1b";
  Run({kEsc, "l", "a", kEsc, kEsc});
  EXPECT_EQ(LayerCount, 2);
  EXPECT_EQ(InputLoChars, "\t\r\x1b");
  Run({kEsc, "l", "a", kEnter});
  ASSERT_EQ(LayerCount, 3);
  EXPECT_EQ(LayerName(LayerRecs[3]), "Layer #3");
}

TEST_F(EditorMenu, LayerRenameDeleteClearMergeAndFlattenMarkTheDocumentModified) {
  AddLayer("Two");
  CurLayer = 2;
  GrChar.CurAttr = 15;  // attribute 7 is transparent when merging
  Type("x");
  Modified = false;
  Run({kEsc, "l", "x", "\x19", "Sea", kEnter});
  EXPECT_EQ(LayerName(LayerRecs[2]), "Sea");
  EXPECT_TRUE(Modified);
  Modified = false;
  Run({kEsc, "x", kEsc, kEsc});  // Esc keeps the name
  EXPECT_EQ(LayerName(LayerRecs[2]), "Sea");
  EXPECT_FALSE(Modified);

  Run({kEsc, "l", "m"});  // Merge Down: the "x" reaches layer 1
  EXPECT_EQ(LayerImages[1].At(1, 1).Ch, 'x');
  EXPECT_TRUE(Modified);

  Modified = false;
  Run({kEsc, "c", kRight, kEnter, kEsc});  // Clear answered No: nothing, the pull-down again
  EXPECT_EQ(LayerCh(1, 1), 'x');
  EXPECT_FALSE(Modified);
  Run({kEsc, "l", "c", kEnter});  // Yes
  EXPECT_EQ(LayerCh(1, 1), ' ');
  EXPECT_TRUE(Modified);

  Modified = false;
  Run({kEsc, "t", "n", kEsc});
  EXPECT_EQ(LayerCount, 2);
  Run({kEsc, "l", "t", "y"});
  EXPECT_EQ(LayerCount, 1);
  EXPECT_EQ(CurLayer, 1);
  EXPECT_TRUE(Modified);

  AddLayer("B");
  AddLayer("C");
  Modified = false;
  Run({kEsc, "f"});
  EXPECT_EQ(LayerCount, 1);
  EXPECT_TRUE(Modified);
  Modified = false;
  Run({kEsc, "f"});  // one layer: nothing to flatten
  EXPECT_FALSE(Modified);
  Run({kEsc, "m"});  // layer 1: nothing below
  EXPECT_FALSE(Modified);
}

TEST_F(EditorMenu, LayerCopyToCopiesAndShowsThePullDownAgainAndEscCancels) {
  AddLayer("Two");
  Type("hi");
  Modified = false;
  Run({kEsc, "l", "y", "\x19", "2", kEnter, kEsc});
  EXPECT_EQ(LayerImages[2].At(1, 1).Ch, 'h');
  EXPECT_EQ(ShotText(Shots[6], 10, 1, 8), " Layer  ");  // again
  EXPECT_TRUE(Modified);
  ClearImage(LayerImages[2]);
  Modified = false;
  InputLoChars = "\t\r\x1b";
  Run({kEsc, "l", "y", "\x19", "2", kEsc, kEsc});
  EXPECT_EQ(LayerImages[2].At(1, 1).Ch, ' ');
  EXPECT_FALSE(Modified);
  Run({kEsc, "l", "y", kEnter, kEsc});  // onto itself: nothing
  EXPECT_FALSE(Modified);
}

TEST_F(EditorMenu, OptionsToggleAndSayWhatTheyDid) {
  // A message box drops what follows its key: the pauses keep the next key apart.
  Run({kEsc, "o", "p", " ", Pause(50), "p", " ", Pause(50), kEsc});
  ASSERT_GE(Shots.size(), 6u);
  EXPECT_NE(ShotText(Shots[3], 1, 12, 80).find("Page Up/Down will change layers"), std::string::npos);
  EXPECT_NE(ShotText(Shots[5], 1, 12, 80).find("Page Up/Down returned to normal"), std::string::npos);
  EXPECT_FALSE(Settings.PGKeys);
  EXPECT_EQ(ShotText(Shots[6], 47, 1, 9), " Options ");  // the pull-down again

  Run({kEsc, "o", "c", kEnter, kEsc});
  EXPECT_NE(ShotText(Shots[3], 1, 12, 80).find("Save to Cursor Position?"), std::string::npos);
  EXPECT_TRUE(GrChar.SaveToCursorOption);
  Run({kEsc, "o", "c", "n", kEsc});
  EXPECT_FALSE(GrChar.SaveToCursorOption);

  LayerSetCell(3, 2, 0x1E, '#');
  GotoXY(3, 2);
  Run({kEsc, "o", "g", kEsc});
  EXPECT_EQ(Settings.TransChar, '#');
  EXPECT_EQ(Settings.TransAttr, 0x1E);
  Run({kEsc, "o", "n", kRight, kEnter, kEsc});  // the colour picker, one step right
  EXPECT_EQ(Settings.TransAttr, 0x1F);
  Run({kEsc, "o", "e", kEsc, kEsc});  // Esc in the character table keeps the character
  EXPECT_EQ(Settings.TransChar, '#');
}

TEST_F(EditorMenu, CursorShapesSendTheirBytesAndLeaveTheMenu) {
  Sent.clear();
  Run({kEsc, "o", "b"});
  EXPECT_NE(Sent.find("\x1b[?112c\x07"), std::string::npos);
  EXPECT_EQ(CurMenu, 6);
  Sent.clear();
  Run({kEsc, "u"});
  EXPECT_NE(Sent.find("\x1b[?2c\x07"), std::string::npos);
}

TEST_F(EditorMenu, TheDrawFontWithoutAFontSaysSoAndKeepsTheMode) {
  Run({kEsc, "f", "t", " "});
  EXPECT_NE(ShotText(Shots[3], 1, 12, 80).find("No Font Selected!"), std::string::npos);
  EXPECT_EQ(DrawMode, DrawNormal);
}

TEST_F(EditorMenu, ToolsPickersStoreTheirChoice) {
  Run({kEsc, "t", "p", kRight, kEnter});
  EXPECT_EQ(GrChar.CurAttr, 8);
  Run({kEsc, "a", kRight, kEnter});
  EXPECT_EQ(GrChar.AsciiPick, '!');
  Run({kEsc, "d", kDown, kEnter});
  EXPECT_EQ(DrawMode, DrawColor);
  Run({kEsc, "s", kUp, kEnter});
  EXPECT_EQ(GrChar.SelCharSet, 4);
}

TEST_F(EditorMenu, ScreenItemsWorkAtTheKeyLoopCursorOrMoveThePicture) {
  Type("abc");
  GotoXY(30, 3);
  Run({kEsc, "s", "l"});  // Move Left
  EXPECT_EQ(LayerCh(1, 1), 'b');
  EXPECT_EQ(LayerCh(80, 1), 0);
  EXPECT_EQ(ScreenText(1, 1, 3), "bc ");
  EXPECT_EQ(WhereX(), 30);
  EXPECT_EQ(WhereY(), 3);
  Run({kEsc, "s", "w"});  // Move Down
  EXPECT_EQ(LayerCh(1, 2), 'b');
  EXPECT_EQ(LayerAttr(1, 1), 0);
  GotoXY(2, 2);
  Run({kEsc, "s", "e"});  // Delete Col. at column 2
  EXPECT_EQ(LayerCh(2, 2), ' ');
  EXPECT_EQ(LayerCh(1, 2), 'b');
  Run({kEsc, "s", "i"});  // Insert Line at row 2
  EXPECT_EQ(LayerCh(1, 3), 'b');
  EXPECT_EQ(LayerCh(1, 2), 0);
  EXPECT_TRUE(Modified);
}

// A code inserted near the right edge: what the screen shows, while the
// Tools pull-down is back, is what the layer got, cell for cell, the part
// that runs on into the next row included.
TEST_F(EditorMenu, AMysticCodeAtColumn78ShowsWhatTheLayerGets) {
  const struct {
    const char* Name;
    int Category;  // downs in the category list
    std::string Code;
  } Cases[] = {
      {"BBS code ending at column 80", 3, "|BN"},
      {"box code running on", 1, "|#B#<style>#<Y position>#<header>#<text>#"},
  };
  for (const auto& C : Cases) {
    ClearImage(CurLayerImage());
    ShowImage(CurLayerImage());
    GrChar.CurAttr = 0x1E;
    GotoXY(78, 20);
    Keys.Add({kEsc, "t", "m"});
    for (int I = 0; I < C.Category; ++I) Keys.Add({kDown});
    Run({kEnter, kEnter, kEsc});
    ASSERT_FALSE(Shots.empty()) << C.Name;
    const TConsoleImageRec& S = Shots.back();  // the pull-down shown again
    std::string Layer;
    for (int I = 0; I < static_cast<int>(C.Code.size()); ++I) {
      const int X = 78 + I, Col = (X - 1) % 80 + 1, Row = 20 + (X - 1) / 80;
      Layer += static_cast<char>(LayerCh(Col, Row));
      EXPECT_EQ(LayerAttr(Col, Row), 0x1E) << C.Name << " " << Col << "," << Row;
    }
    EXPECT_EQ(Layer, C.Code) << C.Name;
    for (int Row = 20; Row <= 21; ++Row)
      for (int X = 1; X <= 80; ++X) {
        EXPECT_EQ(S.At(X, Row).Ch, LayerCh(X, Row)) << C.Name << " " << X << "," << Row;
        EXPECT_EQ(S.At(X, Row).Attr, LayerAttr(X, Row)) << C.Name << " " << X << "," << Row;
      }
  }
}

TEST_F(EditorMenu, HelpAndAboutTakeAWholeExtendedKey) {
  Type("ab");
  Run({kEsc, "h", "h", kRight});
  EXPECT_EQ(ScreenText(1, 1, 3), "ab ");
  EXPECT_EQ(LayerCh(3, 1), ' ');  // the arrow typed nothing
  Run({kEsc, "a", kLeft});
  EXPECT_EQ(LayerCh(3, 1), ' ');
  EXPECT_EQ(ScreenText(1, 1, 3), "ab ");
  EXPECT_EQ(WhereX(), 3);
}

TEST(MenuData, HelpTextsFitTheHelpLineAndLabelsTheirColumns) {
  for (int N = 1; N <= MenuTitleCount; ++N) {
    const TPullDown& P = *MenuPullDown(N);
    for (std::size_t I = 0; I < P.Count; ++I) {
      EXPECT_LE(std::string(P.Items[I].Help).size(), 75u) << P.Items[I].Label;
      // A label may be wider than its pull-down only by blanks, which the
      // menu cuts so that the frame stays whole.
      const std::string Label = P.Items[I].Label;
      if (Label.size() > P.Width) { EXPECT_EQ(Label.substr(P.Width), std::string(Label.size() - P.Width, ' ')); }
    }
  }
  EXPECT_EQ(MenuPullDown(0), nullptr);
  EXPECT_EQ(MenuPullDown(8), nullptr);
}

}  // namespace
