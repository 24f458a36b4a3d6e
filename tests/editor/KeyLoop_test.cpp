// The key loop's commands: colour keys, Tab stops, layer paging, selecting
// a layer by number, the status-bar toggle, the exit question answered No,
// and the shared routines.
#include <functional>

#include "EditorFixture.h"
#include "wBlock.h"
#include "wFontTool.h"
#include "wStrUtil.h"
#include "wTDF.h"

namespace {

using EditorKeyLoop = EditorTest;

TEST_F(EditorKeyLoop, StartUpValues) {
  EXPECT_EQ(DrawMode, DrawNormal);
  EXPECT_EQ(GrChar.CurAttr, 7);
  EXPECT_EQ(GrChar.SelCharSet, 5);  // from the (missing) settings file
  EXPECT_EQ(GrChar.Tabs, 2);
  EXPECT_FALSE(GrChar.InsertMode);
  EXPECT_TRUE(GrChar.FontFile.empty());
  EXPECT_TRUE(StatusBarOn);
  EXPECT_FALSE(RulerOn);
  EXPECT_EQ(LastTab, 1);
  EXPECT_EQ(CurMenu, 0);
  EXPECT_EQ(MainMenu->HelpSize, 79);
  EXPECT_EQ(MainMenu->HelpX, 1);
  EXPECT_EQ(MainMenu->cHi, 112);
  EXPECT_EQ(MainMenu->cHiKey, 240);
  // With no settings file, the work directory and the fonts path both start as the current
  // directory.
  const std::string Here = std::filesystem::current_path().string();
  EXPECT_EQ(Settings.WorkDir, Here);
  EXPECT_EQ(FontsPath, Here);  // no settings file beside the program
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_EQ(ScreenText(28, 25, 11), "Normal Mode");
}

// A second set-up starts every unit that holds state from its start values,
// whatever the first run left behind; the terminal's size is kept.
TEST_F(EditorKeyLoop, SettingUpAgainStartsEveryUnitAfresh) {
  // Each unit pairs Dirty, which moves its state away from the start values, with Check, which
  // asserts the start values again.
  struct TUnit {
    const char* Name;
    std::function<void()> Dirty;
    std::function<void()> Check;
  };
  const TUnit Units[] = {
      {"typing",
       [] {
         GrChar.LoopX = 40;
         GrChar.FadeList = "|04|05";
         GrChar.LastGlyphW = 9;
         TypedGlyphs.push_back(TTypedGlyph{3, 3, 3});
       },
       [] {
         EXPECT_EQ(GrChar.LoopX, 1);
         EXPECT_TRUE(GrChar.FadeList.empty());
         EXPECT_EQ(GrChar.LastGlyphW, 0);
         EXPECT_TRUE(TypedGlyphs.empty());
       }},
      {"editor switches",
       [] {
         StatusBarOn = false;
         RulerOn = true;
         LastTab = 9;
       },
       [] {
         EXPECT_TRUE(StatusBarOn);
         EXPECT_FALSE(RulerOn);
         EXPECT_EQ(LastTab, 1);
       }},
      {"block mode",
       [] {
         Selection = TBlock{1, 2, 3, 4};
         SourceBlock = TBlock{5, 6, 7, 8};
         BoxSet = "abcdefghij";
         BoxSetNo = 4;
         BlockAttr = 0x1E;
         BlockFontFile = "x.tdf";
       },
       [] {
         EXPECT_EQ(Selection.X1 + Selection.Y1 + Selection.X2 + Selection.Y2, 0);
         EXPECT_EQ(SourceBlock.X1 + SourceBlock.Y1 + SourceBlock.X2 + SourceBlock.Y2, 0);
         EXPECT_TRUE(BoxSet.empty());
         EXPECT_EQ(BoxSetNo, 0);
         EXPECT_EQ(BlockAttr, 0);
         EXPECT_TRUE(BlockFontFile.empty());
       }},
      {"font tool",
       [] {
         FontToolDir = "/fonts/";
         FontToolTextX = 20;
         FontToolTextY = 9;
         FontToolTextColor = 4;
       },
       [] {
         EXPECT_TRUE(FontToolDir.empty());
         EXPECT_EQ(FontToolTextX, 1);
         EXPECT_EQ(FontToolTextY, 3);
         EXPECT_EQ(FontToolTextColor, 15);
       }},
      {"TheDraw collection",
       [] {
         TdfFileName = "y.tdf";
         TdfFontCount = 3;
         TdfCurFont = 2;
       },
       [] {
         EXPECT_TRUE(TdfFileName.empty());
         EXPECT_EQ(TdfFontCount, 0);
         EXPECT_EQ(TdfCurFont, 1);
       }},
      {"line input",
       [] {
         InputLoChars = "\t\r\x1b";
         InputHiChars = "H";
         InputAttr = 0x70;
         InputFillChar = '.';
         InputFillAttr = 0x07;
       },
       [] {
         EXPECT_EQ(InputLoChars, "\r");
         EXPECT_TRUE(InputHiChars.empty());
         EXPECT_EQ(InputAttr, 0x1F);
         EXPECT_EQ(InputFillChar, static_cast<char>(0xB0));
         EXPECT_EQ(InputFillAttr, 0x17);
       }},
      {"screen fields",
       [] {
         ConsoleInit(132, 43);  // a terminal larger than the picture
         PausePrompt = "Wait";
         SavedScreen.At(1, 1) = TCharInfo{0x1F, 'S'};
       },
       [] {
         EXPECT_EQ(PausePrompt, "Press a Key to continue...");
         EXPECT_EQ(SavedScreen.At(1, 1).Ch, 0);
         EXPECT_EQ(ScreenWidth, 132);
         EXPECT_EQ(ScreenHeight, 43);
         // ScreenMaxCol is the last column counted from 0, so 131 for a width of 132.
         EXPECT_EQ(ScreenMaxCol, 131);
       }},
  };
  // All units are dirtied before a single InitEditorState, so the checks show that one call resets
  // every unit together.
  for (const TUnit& U : Units) U.Dirty();
  InitEditorState();
  for (const TUnit& U : Units) {
    // SCOPED_TRACE puts the unit's name on any failure raised inside Check.
    SCOPED_TRACE(U.Name);
    U.Check();
  }
}

TEST_F(EditorKeyLoop, ColourKeysChangeTheCurrentAttribute) {
  struct Case {
    char Key;
    Byte Before, After;
  };
  // Alt-q steps the foreground nibble and wraps 15 to 0 while the high nibble stays, so 0x8F gives
  // 0x80. Alt-w steps the background, with 0x60 and 0x9E both going to background 0 and the
  // foreground kept. Alt-i swaps the two nibbles, so 0x1F becomes 0xF1.
  const Case Cases[] = {
      {'q', 15, 0},      {'q', 0x8F, 0x80}, {'q', 0x17, 0x18}, {'w', 0x60, 0x00},
      {'w', 0x9E, 0x0E}, {'w', 0x07, 0x17}, {'w', 0x5A, 0x6A}, {'i', 0x1F, 0xF1},
      {'i', 0x07, 0x70}, {'i', 0x9E, 0xE9}, {'i', 0x80, 0x08},
  };
  for (const Case& C : Cases) {
    GrChar.CurAttr = C.Before;
    Type(Alt(C.Key));
    EXPECT_EQ(GrChar.CurAttr, C.After) << "Alt-" << C.Key << " on " << int(C.Before);
  }
}

TEST_F(EditorKeyLoop, AltUTakesTheColourOfThePictureUnderTheCursor) {
  LayerSetCell(3, 4, 0x2C, 'x');
  WriteXY(3, 4, 0x2C, "x");
  GotoXY(3, 4);
  Type(Alt('u'));
  EXPECT_EQ(GrChar.CurAttr, 0x2C);
  // Only the layer holds this cell, since row 25 on screen shows the status bar. Alt-u still reads
  // 0x51 from the layer.
  LayerSetCell(1, 25, 0x51, 'y');  // under the status bar
  GotoXY(1, 25);
  Type(Alt('u'));
  EXPECT_EQ(GrChar.CurAttr, 0x51);
}

TEST_F(EditorKeyLoop, AltPTakesTheTransparencyPairUnderTheCursor) {
  // Alt-p copies both the character and the attribute of the layer cell into the transparency
  // settings.
  LayerSetCell(8, 8, 0x3B, '#');
  GotoXY(8, 8);
  Type(Alt('p'));
  EXPECT_EQ(Settings.TransChar, '#');
  EXPECT_EQ(Settings.TransAttr, 0x3B);
}

TEST_F(EditorKeyLoop, TabGoesToTheNextStopOfTheRuler) {
  struct Case {
    std::string Ruler;
    int From, LastTab, Want;
  };
  const std::string Default = DefaultTabRuler();
  // These cases put default stops at 4, 8, 12 and 80. A stop on the cursor's column is taken
  // unless it equals LastTab: from 8 with LastTab 1 the cursor stays on 8, but from 4 with LastTab
  // 4 it goes on to 8. Past the last stop the search wraps to the first, so 80 gives 4 and "--X"
  // from 10 gives 3.
  const Case Cases[] = {
      {Default, 1, 1, 4},   {Default, 4, 4, 8},   {Default, 80, 80, 4}, {Default, 8, 1, 8},
      {Default, 9, 1, 12},  {Default, 78, 1, 80}, {"--X", 10, 1, 3},    {"X", 1, 1, 1},
      {"X", 1, 0, 1},
  };
  for (const Case& C : Cases) {
    // Stops must be upper-case X, so each ruler is converted before use.
    Settings.TabRuler = UpperStr(C.Ruler);
    LastTab = static_cast<Byte>(C.LastTab);
    GotoXY(C.From, 6);
    Type("\t");
    EXPECT_EQ(WhereX(), C.Want) << C.Ruler << " from " << C.From;
    EXPECT_EQ(WhereY(), 6);
    // LastTab records the column the Tab landed on.
    EXPECT_EQ(LastTab, C.Want);
  }
}

TEST_F(EditorKeyLoop, TabWithARulerWithoutStopsDoesNothing) {
  for (const char* Ruler : {"", "----", "xxxx"}) {  // stops are upper-case X
    Settings.TabRuler = Ruler;
    LastTab = 1;
    GotoXY(9, 3);
    Type("\t");
    EXPECT_EQ(WhereX(), 9) << Ruler;
    EXPECT_EQ(LastTab, 1);
  }
}

TEST_F(EditorKeyLoop, PageKeysWithPGKeysCycleTheLayersAndShowThem) {
  Settings.PGKeys = true;
  AddLayer("two");
  AddLayer("three");
  // Layer images are indexed from 1 here. Each layer marks (1,1) with its own number, so the
  // screen shows which layer is current.
  LayerImages[1].At(1, 1).Ch = '1';
  LayerImages[2].At(1, 1).Ch = '2';
  LayerImages[3].At(1, 1).Ch = '3';
  GotoXY(40, 10);
  struct Step {
    Byte Key;
    int Layer;
  };
  // Scan 73 steps forward 1, 2, 3 and wraps to 1; scan 81 steps back 3, 2, 1.
  const Step Steps[] = {{73, 2}, {73, 3}, {73, 1}, {81, 3}, {81, 2}, {81, 1}};
  for (const Step& S : Steps) {
    Type(Ext(S.Key));
    EXPECT_EQ(CurLayer, S.Layer);
    EXPECT_EQ(ScreenCh(1, 1), '0' + S.Layer);
    EXPECT_EQ(WhereX(), 40);  // the cursor does not move
    EXPECT_EQ(WhereY(), 10);
  }
}

TEST_F(EditorKeyLoop, PageKeysWithOneLayerShowLayerOneAgain) {
  Settings.PGKeys = true;
  // With one layer, both keys wrap round to layer 1.
  Type(Ext(73) + Ext(81));
  EXPECT_EQ(CurLayer, 1);
}

TEST_F(EditorKeyLoop, AltJSelectsOnlyAnExistingLayer) {
  AddLayer("two");
  AddLayer("three");
  struct Case {
    const char* Answer;
    int Layer;
  };
  // With three layers, only "2" and "3" switch. 0, 31, letters, an empty answer and 4 all leave
  // layer 1 and the cursor unchanged.
  const Case Cases[] = {{"2", 2}, {"0", 1}, {"31", 1}, {"ab", 1}, {"", 1}, {"4", 1}, {"3", 3}};
  for (const Case& C : Cases) {
    CurLayer = 1;
    GotoXY(7, 7);
    // The two backspaces clear the field's starting text before the answer is typed.
    Type(Alt('j') + "\b\b" + C.Answer + "\r");
    EXPECT_EQ(CurLayer, C.Layer) << C.Answer;
    if (C.Layer == 1) {
      EXPECT_EQ(WhereX(), 7);  // nothing changed
      EXPECT_EQ(WhereY(), 7);
    }
  }
}

TEST_F(EditorKeyLoop, AltJAsksOnRowTwentyFive) {
  // The screen while the answer field waits for its key: the prompt on row
  // 25 in place of the status bar, the cursor in the field.
  std::string Row25;
  int FieldX = 0, FieldY = 0;
  // Records the screen only while row 25 shows the prompt, so reads after the prompt closes do not
  // overwrite it.
  Keys.OnRead = [&] {
    if (ScreenText(1, 25, 6) != "Select") return;
    Row25 = ScreenText(1, 25, 80);
    FieldX = WhereX();
    FieldY = WhereY();
  };
  Keys.Add(TKeyStep(Alt('j')));
  Keys.Add(TKeyStep("\r"));  // a step of its own: the screen is taken before it
  while (KeysLeft()) KeyLoopPass();
  Keys.OnRead = nullptr;
  // The rest of the row is cleared on the terminal (ESC [K), which the
  // shadow screen does not record; the end-to-end test sees that part.
  EXPECT_EQ(Row25.substr(0, 20), "Select Layer 1 to 30");
  EXPECT_EQ(FieldY, 25);
  // The cursor waits in the field, to the right of the 20-character prompt text.
  EXPECT_GE(FieldX, 22);
}

TEST_F(EditorKeyLoop, AltEPicksFromTheLayerList) {
  AddLayer("two");
  // Down then Enter picks the second entry, layer 2; Esc closes the list and leaves layer 2.
  Type(Alt('e') + Ext(80) + "\r");
  EXPECT_EQ(CurLayer, 2);
  Type(Alt('e') + "\x1b");
  EXPECT_EQ(CurLayer, 2);
}

TEST_F(EditorKeyLoop, PickerKeysStoreTheChoiceAndEscKeepsTheValue) {
  Type(Alt('d') + Ext(80) + "\r");  // Normal -> Color
  EXPECT_EQ(DrawMode, DrawColor);
  Type(Alt('d') + Ext(80) + "\r");
  EXPECT_EQ(DrawMode, DrawLine);
  Type(Alt('d') + "\x1b");
  EXPECT_EQ(DrawMode, DrawLine);

  GrChar.SelCharSet = 5;
  // Down moves the set picker from 5 to 6.
  Type(Alt('c') + Ext(80) + "\r");
  EXPECT_EQ(GrChar.SelCharSet, 6);
  Type(Alt('c') + "\x1b");
  EXPECT_EQ(GrChar.SelCharSet, 6);

  GrChar.CurAttr = 0x17;
  Type(Alt('a') + Ext(77) + Ext(80) + "\r");  // foreground + 1, background + 1
  EXPECT_EQ(GrChar.CurAttr, 0x28);
  // Esc keeps both the stored attribute and the terminal's text attribute at 0x28.
  Type(Alt('a') + Ext(77) + "\x1b");
  EXPECT_EQ(GrChar.CurAttr, 0x28);
  EXPECT_EQ(GetTextAttr(), 0x28);
}

TEST_F(EditorKeyLoop, AltRFlipsTheRulerFlag) {
  Type(Alt('r'));
  EXPECT_TRUE(RulerOn);
  Type(Alt('r'));
  EXPECT_FALSE(RulerOn);
}

TEST_F(EditorKeyLoop, KeysWithoutACommandChangeNothing) {
  GotoXY(5, 5);
  std::string Bytes;
  // Control bytes and high bytes with no command, then extended keys whose scans have none. Typing
  // them must not mark the picture modified, move the cursor, change the colour or write anything
  // in row 5.
  for (int C : {1, 2, 7, 10, 12, 14, 26, 28, 31, 128, 200, 255}) Bytes += static_cast<char>(C);
  for (Byte S : {Byte{21}, Byte{47}, Byte{83}, Byte{120}, Byte{133}, Byte{134}}) Bytes += Ext(S);
  Type(Bytes);
  EXPECT_FALSE(Modified);
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(GrChar.CurAttr, 7);
  for (int X = 1; X <= 80; ++X) EXPECT_EQ(LayerCh(X, 5), ' ');
}

TEST_F(EditorKeyLoop, ExitAnsweredNoLeavesTheScreenAsItWas) {
  Type("abc");
  TConsoleImageRec Before;
  SaveScreen(Before);
  Type(Alt('x') + "\r");  // Enter on the default No
  TConsoleImageRec After;
  SaveScreen(After);
  for (int Y = 1; Y <= 25; ++Y)
    for (int X = 1; X <= 80; ++X) {
      EXPECT_EQ(Before.At(X, Y).Ch, After.At(X, Y).Ch) << X << "," << Y;
      EXPECT_EQ(Before.At(X, Y).Attr, After.At(X, Y).Attr) << X << "," << Y;
    }
  // The cursor is back where "abc" left it, at column 4 of row 1.
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_FALSE(std::filesystem::exists(Dir / "tarvello.ini"));  // no settings written
}

TEST_F(EditorKeyLoop, ExitQuestionIsAskedInABoxThatCloses) {
  Queue("  \r");  // Space toggles twice: the answer is No
  ExitProgram();
  // Sent holds what was written to the terminal, so the question and the Yes button text must
  // appear in it.
  EXPECT_NE(Sent.find("Are you sure?"), std::string::npos);
  EXPECT_NE(Sent.find(" Yes "), std::string::npos);
  // After the box closes, the spans it covered on rows 10 and 11 show spaces again.
  EXPECT_EQ(ScreenText(30, 10, 21), std::string(21, ' '));
  EXPECT_EQ(ScreenText(34, 11, 13), std::string(13, ' '));
}

TEST(EditorPipeToAttr, LastForegroundAndBackgroundCodeWin) {
  struct Case {
    const char* S;
    Byte Want;
  };
  // Codes 0 to 15 set the foreground, and 16 to 31 set the background to the code minus 16; the
  // last code of each kind wins. "|15|17" gives 15 + 1*16 = 31, "|20|16|02" gives background 0 and
  // foreground 2, and "|31" gives 0xF0.
  const Case Cases[] = {{"|15|17", 31}, {"|04", 4}, {"", 0}, {"|01|09", 9}, {"|20|16|02", 2}, {"|23|15", 0x7F},
                        {"|31", 0xF0}};
  for (const Case& C : Cases) EXPECT_EQ(PipeToAttr(C.S), C.Want) << C.S;
}

TEST_F(EditorKeyLoop, ClearAreaBlanksScreenAndLayerInsideTheScreenOnly) {
  LayerWriteStr(1, 2, 0x1F, std::string(80, 'x'));
  ShowImage(CurLayerImage());
  GrChar.CurAttr = 0x40;
  // Columns 3 to 5 of row 2, inclusive, become spaces in CurAttr 0x40 in both the layer and the
  // screen; columns 2 and 6 keep their 'x'.
  ClearArea(3, 2, 5, 2);
  EXPECT_EQ(LayerCh(2, 2), 'x');
  EXPECT_EQ(LayerCh(3, 2), ' ');
  EXPECT_EQ(LayerAttr(5, 2), 0x40);
  EXPECT_EQ(ScreenAttr(4, 2), 0x40);
  EXPECT_EQ(LayerCh(6, 2), 'x');
  ClearArea(5, 2, 3, 2);  // X2 < X1: nothing
  EXPECT_EQ(LayerCh(5, 2), ' ');
  EXPECT_EQ(LayerCh(6, 2), 'x');
  // Past the edges: columns 78..80 of rows 2..25 are blanked; nothing wraps
  // into the next row and nothing is stored below row 25.
  for (int Y = 2; Y <= 26; ++Y) LayerWriteStr(1, Y, 0x1F, std::string(80, 'x'));
  // The area is clipped to column 80 and row 25, so the layer's row 26 keeps its 'x'.
  ClearArea(78, 2, 200, 30);
  for (int Y = 2; Y <= 25; ++Y) {
    EXPECT_EQ(LayerCh(77, Y), 'x') << Y;
    for (int X = 78; X <= 80; ++X) {
      EXPECT_EQ(LayerCh(X, Y), ' ') << X << "," << Y;
      EXPECT_EQ(LayerAttr(X, Y), 0x40) << X << "," << Y;
    }
    EXPECT_EQ(LayerCh(1, Y), 'x') << Y;
  }
  EXPECT_EQ(ScreenAttr(79, 25), 0x40);
  EXPECT_EQ(CurLayerImage().At(80, 26).Ch, 'x');
}

TEST_F(EditorKeyLoop, CursorPairsKeepAndGiveBackPositions) {
  GotoXY(11, 12);
  // SaveCursor and RestoreCursor keep the terminal cursor, while CopyCursorToSaved and
  // CopySavedToCursor keep the loop position GrChar.LoopX and GrChar.LoopY.
  SaveCursor();
  GotoXY(1, 1);
  RestoreCursor();
  EXPECT_EQ(WhereX(), 11);
  EXPECT_EQ(WhereY(), 12);
  GrChar.LoopX = 20;
  GrChar.LoopY = 21;
  CopyCursorToSaved();
  GrChar.LoopX = GrChar.LoopY = 1;
  CopySavedToCursor();
  EXPECT_EQ(GrChar.LoopX, 20);
  EXPECT_EQ(GrChar.LoopY, 21);
}

// No key waiting: a blocking wait delivers one, and polls are counted (a
// loop spinning on polls gets its key after 1000 of them).
class TWaitingKeys : public TInputSource {
 public:
  // Bytes holds the keys made ready so far, and Pos is the index of the next one to hand out.
  std::string Bytes;
  std::size_t Pos = 0;
  int Polls = 0;
  int Waits = 0;
  // Hands out up to Max pending bytes and returns how many it copied.
  int Read(Byte* Buf, int Max) override {
    int N = 0;
    while (N < Max && Pos < Bytes.size()) Buf[N++] = static_cast<Byte>(Bytes[Pos++]);
    return N;
  }
  // With bytes pending it reports ready at once. A negative TimeOut is a blocking wait: it is
  // counted in Waits and a 'k' is made ready. Any other TimeOut is a poll, counted in Polls, and
  // the thousandth poll makes the 'k' ready.
  bool Ready(int TimeOut) override {
    if (Pos < Bytes.size()) return true;
    if (TimeOut < 0) {
      ++Waits;
      Bytes += 'k';
      return true;
    }
    if (++Polls >= 1000) Bytes += 'k';
    return Pos < Bytes.size();
  }
  // Sleep does nothing, so a polling loop runs without delay.
  void Sleep(int) override {}
};

TEST_F(EditorKeyLoop, IdleLoopWaitsForTheKeyInsteadOfPolling) {
  TWaitingKeys Waiting;
  TInput* Saved = ConsoleIn;
  // ConsoleIn is swapped for a TInput reading from Waiting for one pass, then put back, so the
  // fixture keeps its own input afterwards.
  ConsoleIn = new TInput(&Waiting);
  KeyLoopPass();
  delete ConsoleIn;
  ConsoleIn = Saved;
  // One blocking wait and at most two polls show the pass waited instead of spinning; the 'k' it
  // got was typed into cell (1,1).
  EXPECT_EQ(Waiting.Waits, 1);
  EXPECT_LE(Waiting.Polls, 2);
  EXPECT_EQ(LayerCh(1, 1), 'k');
}

TEST_F(EditorKeyLoop, LoopPositionIsTakenBeforeEachKey) {
  GotoXY(9, 9);
  // Typing 'a' at (9,9) moves the cursor to column 10, and the loop position (10,9) is recorded
  // before 'b' is handled.
  Type("ab");
  EXPECT_EQ(GrChar.LoopX, 10);
  EXPECT_EQ(GrChar.LoopY, 9);
}

}  // namespace

namespace {

TEST_F(EditorKeyLoop, ExitAnsweredYesWritesTheSettingsAndEndsWithCodeZero) {
  Settings.PGKeys = true;
  Queue(kLeft + "\r");  // Left chooses Yes
  // ExitProgram throws TProcessEnd in place of ending the process, so the test can still check the
  // end code, the freed terminal objects and the settings file.
  EXPECT_THROW(ExitProgram(), TProcessEnd);
  EXPECT_TRUE(ProcessEnded);
  EXPECT_EQ(ProcessEndCode, 0);
  EXPECT_EQ(ConsoleOut, nullptr) << "the terminal objects are freed";
  EXPECT_EQ(MainMenu, nullptr);
  // On Yes the settings are written, including the PGKeys value set above.
  EXPECT_NE(ReadFile("tarvello.ini").find("PGKeys=1"), std::string::npos);
}

}  // namespace
