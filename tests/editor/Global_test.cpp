// The global commands on a whole layer and the tab-ruler editor.
#include <cstring>

#include "EditorFixture.h"
#include "wGlobal.h"
#include "wIniFile.h"
#include "wStrUtil.h"

namespace {

class GlobalTest : public EditorTest {
 protected:
  // Gives each cell its own pattern so a command's effect shows cell by cell. The attribute is
  // (3X+Y)%128 and the character is 33+(X+Y)%90, so characters stay in 33..122. For example,
  // Mark(2,2) is attribute 8, character 37, and Mark(3,1) is attribute 10.
  static TCharInfo Mark(int X, int Y) { return TCharInfo{static_cast<Byte>((X * 3 + Y) % 128), static_cast<Byte>(33 + (X + Y) % 90)}; }
  void FillLayer() {
    for (int Y = 1; Y <= 25; ++Y)
      for (int X = 1; X <= 80; ++X) CurLayerImage().At(X, Y) = Mark(X, Y);
  }
  // Builds N presses of the extended key with scan 80, used to step down a list before Enter.
  static std::string Downs(int N) {
    std::string S;
    for (int I = 0; I < N; ++I) S += Ext(80);
    return S;
  }
  // Reads the 80 columns of row 24, the row where the ruler editor draws the ruler.
  std::string RulerRow() { return ScreenText(1, 24, 80); }
};

TEST_F(GlobalTest, CommandsChangeEveryCellAsTheyShould) {
  struct Case {
    TGlobalCommand Command;
    Byte A, B;
    // Want maps the cell that Mark put there, plus the attribute 0x9E passed to the command, to
    // the cell the command must leave.
    TCharInfo (*Want)(TCharInfo Was, Byte Attr);
  };
  // FillFg keeps the old background nibble and takes foreground 0x0E from 0x9E, so attribute 4
  // becomes 0x0E. FillBg keeps the old foreground and takes background 0x90, so 4 becomes 0x94.
  // ReplaceColor of 10 by 10 must leave every cell as it was.
  const Case Cases[] = {
      {TGlobalCommand::FillChar, 0xB0, 0, [](TCharInfo, Byte A) { return TCharInfo{A, 0xB0}; }},
      {TGlobalCommand::FillFg, 0, 0, [](TCharInfo W, Byte A) { return TCharInfo{Byte(A % 16 + W.Attr / 16 * 16), W.Ch}; }},
      {TGlobalCommand::FillBg, 0, 0, [](TCharInfo W, Byte A) { return TCharInfo{Byte(W.Attr % 16 + A / 16 * 16), W.Ch}; }},
      {TGlobalCommand::FillAttr, 0, 0, [](TCharInfo W, Byte A) { return TCharInfo{A, W.Ch}; }},
      {TGlobalCommand::ReplaceColor, 10, 0x4F, [](TCharInfo W, Byte) { return TCharInfo{W.Attr == 10 ? Byte(0x4F) : W.Attr, W.Ch}; }},
      {TGlobalCommand::ReplaceColor, 10, 10, [](TCharInfo W, Byte) { return W; }},
      {TGlobalCommand::ReplaceChar, 40, 'z', [](TCharInfo W, Byte) { return TCharInfo{W.Attr, W.Ch == 40 ? Byte('z') : W.Ch}; }},
  };
  for (const Case& C : Cases) {
    // The layer is refilled before each case, so one command's result is never the next case's
    // input.
    FillLayer();
    // 0x9E is the attribute the fill commands apply and 1 is the set number. A and B are the
    // case's two picked values, such as the colour to find and its replacement.
    ApplyGlobalCommand(C.Command, CurLayerImage(), 0x9E, 1, C.A, C.B);
    int Bad = 0;
    for (int Y = 1; Y <= 25; ++Y)
      for (int X = 1; X <= 80; ++X) {
        const TCharInfo W = C.Want(Mark(X, Y), 0x9E), G = CurLayerImage().At(X, Y);
        // Bad caps the report at three failing cells per command, so one wrong command does not
        // flood the output.
        if ((W.Attr != G.Attr || W.Ch != G.Ch) && ++Bad < 4) ADD_FAILURE() << int(C.Command) << " at " << X << "," << Y;
      }
  }
}

TEST_F(GlobalTest, BoxFramesTheLayerWithTheSelectedSet) {
  FillLayer();
  // With set 1 and attribute 0x1F, the corners and edges of the 80-column, 25-row layer get frame
  // characters and that attribute. Inner cells such as (2,2) and (79,24) keep what FillLayer put
  // there.
  ApplyGlobalCommand(TGlobalCommand::Box, CurLayerImage(), 0x1F, 1, 0, 0);
  const TConsoleImageRec& I = CurLayerImage();
  EXPECT_EQ(I.At(1, 1).Ch, 218);
  EXPECT_EQ(I.At(80, 1).Ch, 191);
  EXPECT_EQ(I.At(1, 25).Ch, 192);
  EXPECT_EQ(I.At(80, 25).Ch, 217);
  EXPECT_EQ(I.At(40, 1).Ch, 196);
  EXPECT_EQ(I.At(40, 25).Ch, 196);
  EXPECT_EQ(I.At(1, 12).Ch, 179);
  EXPECT_EQ(I.At(80, 12).Ch, 179);
  EXPECT_EQ(I.At(40, 25).Attr, 0x1F);
  EXPECT_EQ(I.At(2, 2).Ch, Mark(2, 2).Ch);
  EXPECT_EQ(I.At(79, 24).Attr, Mark(79, 24).Attr);
  // A second box with set 2 draws over the first, so the corner and edge characters change to that
  // set's.
  ApplyGlobalCommand(TGlobalCommand::Box, CurLayerImage(), 7, 2, 0, 0);
  EXPECT_EQ(I.At(1, 1).Ch, 201);
  EXPECT_EQ(I.At(80, 12).Ch, 186);
}

TEST_F(GlobalTest, TheListRunsACommandPutsTheLayerOnScreenAndKeepsTheCursor) {
  GotoXY(12, 7);
  GrChar.CurAttr = 0x2A;
  Queue(Downs(3) + "\r");  // Fill With Current Color
  GlobalCommands(CurLayerImage());
  // Both the layer and the screen must show CurAttr 0x2A in every cell, and the cursor, moved
  // while the list was open, must come back to (12,7).
  EXPECT_EQ(LayerAttr(80, 25), 0x2A);
  EXPECT_EQ(ScreenAttr(40, 12), 0x2A);
  EXPECT_TRUE(Modified);
  EXPECT_EQ(WhereX(), 12);
  EXPECT_EQ(WhereY(), 7);
}

TEST_F(GlobalTest, EscInTheListOrAnyPickerChangesNoCellYetSetsModified) {
  FillLayer();
  const TConsoleImageRec Before = CurLayerImage();
  // A message box takes one key and drops what else is waiting: the key
  // after it comes after a pause.
  const TKeyStep P = Pause(kEscPauseMS);
  const std::string Esc = "\x1b";
  // Each script must be used up (KeysLeft false) and leave the layer byte for byte equal to
  // Before, yet Modified is still set. In the picker cases, " " answers the message box and P
  // keeps the Esc from being dropped with it.
  const std::vector<std::vector<TKeyStep>> Cases = {
      {Esc},                                                   // the list
      {"\r" + Esc},                                            // Fill With Character, picker
      {Downs(5) + "\r", " ", P, Esc},                          // Replace Color, first picker
      {Downs(5) + "\r", " ", P, Ext(77) + "\r", " ", P, Esc},  // Replace Color, second picker
      {Downs(6) + "\r", " ", P, Esc},                          // Replace Character, first picker
      {Downs(6) + "\r", " ", P, "\r", " ", P, Esc},            // Replace Character, second picker
  };
  for (const auto& Script : Cases) {
    // Modified is cleared per script so each case must set it by itself.
    Modified = false;
    Keys.Add(Script);
    GlobalCommands(CurLayerImage());
    EXPECT_FALSE(KeysLeft());
    // Script.size() labels a failure with the script's step count.
    EXPECT_EQ(std::memcmp(&Before, &CurLayerImage(), sizeof Before), 0) << Script.size();
    EXPECT_TRUE(Modified);
  }
}

TEST_F(GlobalTest, ReplaceCharacterAsksTwiceAndReplacesEveryMatch) {
  FillLayer();
  // The first pick 32 + one step right = 33 ("!"), replaced by 32 (space).
  const TKeyStep P = Pause(kEscPauseMS);
  // Downs(6) + Enter opens Replace Character. The space answers each message box, and Ext(77)
  // moves the first picker one step right before Enter. The second picker takes its starting value
  // on Enter.
  Keys.Add({Downs(6) + "\r", " ", P, Ext(77) + "\r", " ", P, "\r"});
  GlobalCommands(CurLayerImage());
  EXPECT_FALSE(KeysLeft());
  // Mark gives '!' (33) wherever X+Y is 90, such as (65,25). Mark(2,2) has 37, which must stay.
  for (int Y = 1; Y <= 25; ++Y)
    for (int X = 1; X <= 80; ++X)
      if (Mark(X, Y).Ch == '!') {
        EXPECT_EQ(LayerCh(X, Y), ' ');
      }
  EXPECT_EQ(LayerCh(2, 2), Mark(2, 2).Ch);
}

TEST_F(GlobalTest, IncrementStops) {
  struct Case {
    int X0, N;
    std::vector<int> Stops;
  };
  std::vector<int> Every5From14;
  for (int X = 14; X <= 80; X += 5) Every5From14.push_back(X);
  // The first stop is X0+N-1, and further stops follow every N columns up to 80: 10 by 5 gives 14,
  // 19, ..., 79, and 1 by 40 gives 40, 80. 70 by 20 would start at 89 and so adds none; an N of 0,
  // a negative N and 41 add no stop.
  const Case Cases[] = {{10, 5, Every5From14}, {1, 40, {40, 80}}, {80, 1, {80}}, {70, 20, {}},
                        {10, 0, {}},           {10, -3, {}},      {10, 41, {}}};
  for (const Case& C : Cases) {
    std::string Ruler(80, '-');
    AddIncrementStops(Ruler, C.X0, C.N);
    std::vector<int> Got;
    for (int X = 1; X <= 80; ++X)
      if (Ruler[X - 1] == 'X') Got.push_back(X);
    EXPECT_EQ(Got, C.Stops) << C.X0 << " by " << C.N;
  }
}

TEST_F(GlobalTest, RulerEditorKeysAndTheRulerWrittenWhenItEnds) {
  // The settings file holds a comment line and another section, so the test can check that the
  // ruler lands in Various/Tab without losing either.
  WriteFile("tarvello.ini", "; mine\n[Various]\nTab=X\n[Other]\nKey=1\n");
  Settings.TabRuler = "X";
  Type("abc");
  TConsoleImageRec Before;
  SaveScreen(Before);
  // Erase, Right x3, Set (4), Right, Set (5), Left, Clear (4), Right x5,
  // Increment 3 from column 10 (12, 15, ...), then the screen, then Quit.
  std::string Script = "e" + Ext(77) + Ext(77) + Ext(77) + "s" + Ext(77) + "S" + Ext(75) + "c";
  // After Set (5), Left and Clear (4) the cursor is on column 4; these six presses take it to
  // column 10, where the increment starts.
  for (int I = 0; I < 6; ++I) Script += Ext(77);
  // "\b" erases the increment prompt's starting answer before 3 is typed.
  Queue(Script + "i\b3\r" + "?q");
  TabRulerEditor();
  EXPECT_FALSE(KeysLeft());
  std::string Want(80, '-');
  // Column 5 keeps the stop set with S; the stop on column 4 was cleared.
  Want[4] = 'X';
  for (int X = 12; X <= 80; X += 3) Want[X - 1] = 'X';
  EXPECT_EQ(Settings.TabRuler, Want);
  TIniFile Ini("tarvello.ini");
  EXPECT_EQ(Ini.ReadString("Various", "Tab", ""), Want);
  EXPECT_EQ(Ini.ReadString("Other", "Key", ""), "1");
  EXPECT_EQ(ReadFile("tarvello.ini").substr(0, 7), "; mine\n");
  TConsoleImageRec After;
  SaveScreen(After);
  // The editor must put back the 25 rows it drew over, so the screen matches what it showed after
  // "abc".
  EXPECT_EQ(std::memcmp(&Before.Data, &After.Data, 25 * sizeof(TConsoleLineRec)), 0);
}

TEST_F(GlobalTest, RulerEditorDrawsItsRowsAndReadsExtendedKeysAsPairs) {
  Settings.TabRuler = UpperStr(DefaultTabRuler());
  std::vector<std::string> Rows24, Rows25;
  std::vector<int> Cursor;
  // Runs on each key read, recording what the editor shows just before that key.
  Keys.OnRead = [&] {
    Rows24.push_back(ScreenText(1, 24, 80));
    Rows25.push_back(ScreenText(1, 25, 80));
    Cursor.push_back(WhereX());
  };
  // PgDn (scan 81, "Q") and Ins (82, "R") do nothing; Right moves; then
  // Increment with an empty answer adds nothing; then Quit.
  Keys.Add({Ext(81), Ext(82), Ext(77), "i", "\b", "\r", "Q"});
  TabRulerEditor();
  // Seven key steps give at least seven reads; entry 0 is the screen before the first key.
  ASSERT_GE(Rows24.size(), 7u);
  EXPECT_EQ(Rows24[0], UpperStr(DefaultTabRuler()));
  EXPECT_EQ(GetAttrAt(4, 24), 7);  // as stored: the ruler is written in grey
  // Row 25: the position label, then the help from column 7.
  EXPECT_EQ(Rows25[0].substr(0, 6), "\xDDX\xDE" "01\xB3");
  EXPECT_EQ(Rows25[0].substr(6, 22), "Move Using <> Arrows. ");
  EXPECT_EQ(Rows25[0].substr(28, 5), "\xDDS\xDE" "et");
  // Neither PgDn nor Ins ended the editor or reset the ruler.
  EXPECT_EQ(Settings.TabRuler, UpperStr(DefaultTabRuler()));
  // Only the one Right moved the cursor, from column 1 to 2. The empty increment and Quit leave it
  // there.
  EXPECT_EQ(Cursor.back(), 2);
}

}  // namespace
