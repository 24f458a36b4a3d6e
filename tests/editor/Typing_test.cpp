// Typing: the letter maps, what each draw mode writes, insert mode, the
// F-keys, Enter, Backspace, the tab gap and the beep.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "EditorFixture.h"

namespace {

using TypingTest = EditorTest;

TEST(TypingLetterMaps, NormalIsIdentityAndEliteWritesItsTable) {
  for (int K = 65; K <= 122; ++K) EXPECT_EQ(NormalMap[K - 65], K);
  struct Case {
    char Key;
    Byte Elite;
  };
  const Case Cases[] = {{'A', 146}, {'B', 225}, {'D', 239}, {'S', 36}, {'s', 36}, {'o', 48}, {'t', 194},
                        {'U', 239}, {'z', 122}, {'Z', 90},  {'[', 91}, {'`', 96}, {'a', 224}, {'y', 230}};
  for (const Case& C : Cases) EXPECT_EQ(EliteMap[C.Key - 65], C.Elite) << C.Key;
}

TEST(TypingLetterMaps, WhatAKeyWritesInEachDrawMode) {
  struct Case {
    Byte Mode;
    char Key;
    Byte Written;
  };
  const Case Cases[] = {
      {DrawNormal, 'A', 65}, {DrawElite, 'A', 146}, {DrawElite, 't', 194}, {DrawColor, 'A', 0},
      {DrawLine, 'z', 0},    {DrawColor, '5', '5'}, {DrawLine, ' ', ' '},  {DrawElite, '~', '~'},
      {DrawElite, '@', '@'}, {DrawLine, '{', '{'},
  };
  for (const Case& C : Cases) EXPECT_EQ(MapTypedChar(C.Mode, C.Key), C.Written) << int(C.Mode) << C.Key;
}

TEST(TypingCharSets, FKeyCharactersOfTheSelectedSet) {
  EXPECT_EQ(static_cast<Byte>(CharSetChar(1, 1)), 218);
  EXPECT_EQ(static_cast<Byte>(CharSetChar(5, 10)), 249);
  EXPECT_EQ(static_cast<Byte>(CharSetChar(10, 1)), 232);
  EXPECT_EQ(static_cast<Byte>(CharSetChar(0, 1)), 218);    // no such set: set 1
  EXPECT_EQ(static_cast<Byte>(CharSetChar(200, 2)), 191);
}

TEST_F(TypingTest, TypedCharacterGoesToScreenAndLayerAndTheCursorMovesRight) {
  GrChar.CurAttr = 0x1E;
  Type("Hi!");
  EXPECT_EQ(ScreenText(1, 1, 3), "Hi!");
  EXPECT_EQ(LayerCh(1, 1), 'H');
  EXPECT_EQ(LayerCh(3, 1), '!');
  EXPECT_EQ(LayerAttr(2, 1), 0x1E);
  EXPECT_EQ(ScreenAttr(2, 1), 0x1E);
  EXPECT_EQ(WhereX(), 4);
  EXPECT_TRUE(Modified);
}

TEST_F(TypingTest, EliteModeTypesThroughTheEliteMap) {
  DrawMode = DrawElite;
  Type("AsSot1");
  const Byte Want[] = {146, 36, 36, 48, 194, '1'};
  for (int I = 0; I < 6; ++I) EXPECT_EQ(LayerCh(I + 1, 1), Want[I]) << I;
}

TEST_F(TypingTest, ColorAndLineModeLettersWriteNothingButMoveTheCursor) {
  DrawMode = DrawColor;
  GotoXY(1, 3);
  Type("a1");
  EXPECT_EQ(LayerCh(1, 3), ' ');
  EXPECT_EQ(LayerCh(2, 3), '1');
  EXPECT_EQ(WhereX(), 3);

  DrawMode = DrawLine;
  GrChar.SelCharSet = 1;
  GotoXY(1, 4);
  LastDir = 0;
  Type("a");
  EXPECT_EQ(LayerCh(1, 4), ' ');  // the first move draws nothing
  Type("1");                      // written, then the move joins a line piece into it
  EXPECT_EQ(LayerCh(2, 4), 196);
  EXPECT_EQ(WhereX(), 3);
}

TEST_F(TypingTest, TypingAtColumnEightyStaysThere) {
  GotoXY(80, 2);
  Type("xy");
  EXPECT_EQ(LayerCh(80, 2), 'y');
  EXPECT_EQ(WhereX(), 80);
}

TEST_F(TypingTest, InsertModeOpensAGapAndLosesOnlyTheLastCell) {
  LayerWriteStr(1, 1, 7, "abc");
  LayerSetCell(80, 1, 7, 'L');
  LayerSetCell(79, 1, 7, 'K');
  GrChar.InsertMode = true;
  GotoXY(2, 1);
  Type("X");
  EXPECT_EQ(LayerCh(1, 1), 'a');
  EXPECT_EQ(LayerCh(2, 1), 'X');
  EXPECT_EQ(LayerCh(3, 1), 'b');
  EXPECT_EQ(LayerCh(4, 1), 'c');
  EXPECT_EQ(LayerCh(80, 1), 'K');
  EXPECT_EQ(ScreenCh(4, 1), 'c');  // the layer was shown again
  EXPECT_EQ(WhereX(), 3);

  LayerSetCell(79, 1, 7, 'M');
  GotoXY(80, 1);
  Type("Z");
  EXPECT_EQ(LayerCh(80, 1), 'Z');
  EXPECT_EQ(LayerCh(79, 1), 'M');
}

TEST_F(TypingTest, FKeysTypeTheSelectedSetAndSetModified) {
  struct Case {
    Byte Set;
    Byte Key;  // scan code
    Byte Written;
  };
  const Case Cases[] = {{1, 59, 218}, {5, 68, 249}, {2, 63, 205}, {10, 59, 232}};
  for (const Case& C : Cases) {
    GrChar.SelCharSet = C.Set;
    Modified = false;
    GotoXY(10, 10);
    Type(Ext(C.Key));
    EXPECT_EQ(LayerCh(10, 10), C.Written);
    EXPECT_EQ(ScreenCh(10, 10), C.Written);
    EXPECT_EQ(WhereX(), 11);
    EXPECT_TRUE(Modified);
  }
}

TEST_F(TypingTest, EnterGoesToColumnOneOfTheNextRow) {
  GotoXY(30, 4);
  Type("\r");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 5);
  GotoXY(30, 25);
  Type("\r");
  EXPECT_EQ(WhereY(), 25);
}

TEST_F(TypingTest, BackspaceBlanksTheCellLeftOfTheCursorInTheCurrentColour) {
  Type("ab");
  GrChar.CurAttr = 0x20;
  Modified = false;
  Type("\b");
  EXPECT_EQ(WhereX(), 2);
  EXPECT_EQ(LayerCh(2, 1), ' ');
  EXPECT_EQ(LayerAttr(2, 1), 0x20);
  EXPECT_EQ(ScreenAttr(2, 1), 0x20);
  EXPECT_EQ(LayerCh(1, 1), 'a');
  EXPECT_TRUE(Modified);
  GotoXY(1, 1);
  Type("\x7f");  // DEL is Backspace too; at column 1 it blanks column 1
  EXPECT_EQ(LayerCh(1, 1), ' ');
}

TEST_F(TypingTest, InsToggleFlipsInsertMode) {
  Type(Ext(82));
  EXPECT_TRUE(GrChar.InsertMode);
  Type(Ext(82));
  EXPECT_FALSE(GrChar.InsertMode);
}

TEST_F(TypingTest, TabGapShiftsTheLayerCellsNotTheScreen) {
  LayerWriteStr(1, 25, 0x0A, "abcdef");
  GrChar.Tabs = 2;
  GrChar.CurAttr = 0x10;
  GotoXY(2, 25);  // row 25: the status bar stands over the layer on screen
  InsertTabSpaces();
  EXPECT_EQ(LayerCh(1, 25), 'a');
  EXPECT_EQ(LayerCh(2, 25), ' ');
  EXPECT_EQ(LayerAttr(3, 25), 0x10);
  EXPECT_EQ(LayerCh(4, 25), 'b');
  EXPECT_EQ(LayerCh(8, 25), 'f');
  EXPECT_EQ(LayerAttr(8, 25), 0x0A);
  EXPECT_EQ(WhereX(), 2);
}

TEST_F(TypingTest, TabGapWiderThanTheRowStaysInsideIt) {
  GrChar.Tabs = 200;
  GotoXY(70, 3);
  InsertTabSpaces();
  EXPECT_EQ(LayerCh(80, 3), ' ');
  EXPECT_EQ(LayerCh(1, 4), ' ');
}

TEST(TypingBeep, RunsTheCommandWithoutPrintingAnything) {
  EXPECT_STREQ(BeepCommand, "play -q -n synth 0.1 sin 880");
  // Standard output and error go to a pipe while the beep runs.
  int Pipe[2];
  ASSERT_EQ(pipe(Pipe), 0);
  const int SavedOut = dup(1), SavedErr = dup(2);
  dup2(Pipe[1], 1);
  dup2(Pipe[1], 2);
  Beep();
  dup2(SavedOut, 1);
  dup2(SavedErr, 2);
  close(SavedOut);
  close(SavedErr);
  close(Pipe[1]);
  fcntl(Pipe[0], F_SETFL, O_NONBLOCK);
  char Buf[256];
  const ssize_t N = read(Pipe[0], Buf, sizeof(Buf));
  close(Pipe[0]);
  EXPECT_LE(N, 0) << std::string(Buf, N > 0 ? N : 0);
}

// A sound player that notes each start in the file "runs" and then hangs
// until the file "gate" exists.
class TypingBeepPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    char Tmpl[] = "/tmp/tarvello-beep-XXXXXX";
    ASSERT_NE(mkdtemp(Tmpl), nullptr);
    Dir = Tmpl;
    const std::string Script = Dir + "/play";
    {
      std::ofstream F(Script);
      // It also ends when the directory is gone, so none outlives the test.
      F << "#!/bin/sh\necho x >> '" << Dir << "/runs'\nwhile [ -d '" << Dir << "' ] && [ ! -e '" << Dir
        << "/gate' ]; do sleep 0.02; done\n";
    }
    chmod(Script.c_str(), 0755);
    const char* Path = std::getenv("PATH");
    OldPath = Path ? Path : "";
    setenv("PATH", (Dir + ":" + OldPath).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", OldPath.c_str(), 1);
    std::filesystem::remove_all(Dir);
  }
  int Runs() const {
    std::ifstream F(Dir + "/runs");
    int N = 0;
    for (std::string L; std::getline(F, L);) ++N;
    return N;
  }
  void Open() const { std::ofstream(Dir + "/gate") << ""; }
  // Polls Done every 10 ms for at most Ms milliseconds.
  static bool WaitFor(const std::function<bool()>& Done, int Ms = 5000) {
    for (int T = 0; T < Ms; T += 10) {
      if (Done()) return true;
      usleep(10000);
    }
    return Done();
  }

  std::string Dir, OldPath;
};

TEST_F(TypingBeepPlayer, AHangingPlayerIsNotWaitedForNorJoinedByAnother) {
  // Beep returns while the player hangs: were it waited for, this test
  // would never get past the call that started it. (The beep of a test
  // before may still be ending, which keeps the first calls silent.)
  ASSERT_TRUE(WaitFor([&] {
    Beep();
    return Runs() >= 1;
  })) << "the player did not start";
  Beep();
  Beep();
  WaitFor([&] { return Runs() > 1; }, 200);
  EXPECT_EQ(Runs(), 1) << "a second player was started beside the hanging one";
  // Once the player has ended, it is reaped and the next beep sounds. With
  // the gate open every player ends at once, so between two looks a beep
  // may start and end and the next one start: the count can pass 2.
  Open();
  ASSERT_TRUE(WaitFor([&] {
    Beep();
    return Runs() >= 2;
  })) << "no beep after the player ended";
}

}  // namespace
