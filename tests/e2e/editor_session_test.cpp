// The editor as a user meets it in a terminal: start-up, the status bar,
// typing, the F-keys, Ins, Enter, Backspace, Tab, the Alt keys, the cursor
// keys, the page keys, Color and Line mode, the settings file, and the ways
// the program ends.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "EditorSession.h"

namespace editor_e2e {
namespace {

const std::string Sep(1, static_cast<char>(179));

using EditorStart = EditorSession;

TEST_F(EditorStart, ShowsAClearedLayerAndTheStatusBarCellByCell) {
  EXPECT_EQ(T.RawOutput().rfind("\x1b(U\x1b[0m", 0), 0u) << T.Dump();
  // The splash came first: its bars of upper and lower half blocks.
  EXPECT_NE(T.RawOutput().find(std::string(75, '\xdf')), std::string::npos);
  EXPECT_NE(T.RawOutput().find(std::string(74, '\xdc')), std::string::npos);
  for (int Y = 1; Y <= 24; ++Y) EXPECT_EQ(T.Row(Y), std::string(80, ' ')) << "row " << Y;
  const std::string Set = "\xb0\xb1\xb2\xdb\xdc\xdf\xdd\xde\xfe\xf9";
  const std::string Want = "\xdb\xdb\xdb" + Sep + "   " + Sep + Set + Sep + "Ins:No " + Sep + "Normal Mode    " +
                           Sep + "untitled.ans" + Sep + "Layer #1    " + " 1/1" + Sep + PosText(1, 1) + "  ";
  EXPECT_EQ(Bar(), Want);
  struct Span {
    int From, Len, Attr;
  };
  const Span Spans[] = {{1, 3, 7},   {4, 1, 8},   {5, 3, 0},   {8, 1, 8},   {9, 10, 7}, {19, 1, 8},
                        {20, 7, 7},  {27, 1, 8},  {28, 15, 7}, {43, 1, 8},  {44, 12, 7}, {56, 1, 8},
                        {57, 13, 7}, {70, 1, 15}, {71, 1, 8},  {72, 1, 15}, {73, 1, 8}, {74, 5, 7}};
  for (const Span& S : Spans)
    for (int X = S.From; X < S.From + S.Len; ++X) EXPECT_EQ(T.Attr(X, 25), S.Attr) << "column " << X;
  EXPECT_EQ(T.CursorX(), 1);
  EXPECT_EQ(T.CursorY(), 1);
  EXPECT_FALSE(T.FileExists("tarvello.ini"));  // nothing written before exit
}

using EditorTyping = EditorSession;

TEST_F(EditorTyping, TypedTextAppearsAndTheCursorFollows) {
  TypeTo("Hello, World", 13, 1);
  EXPECT_EQ(Text(1, 1, 12), "Hello, World");
  EXPECT_EQ(T.Attr(1, 1), 7);
  EXPECT_EQ(T.CursorX(), 13);
  EXPECT_EQ(T.CursorY(), 1);
}

TEST_F(EditorTyping, FKeysTypeTheSelectedSet) {
  std::string Keys;
  for (const std::string& K : kFKeys) Keys += K;
  TypeTo(Keys, 11, 1);
  EXPECT_EQ(Text(1, 1, 10), "\xb0\xb1\xb2\xdb\xdc\xdf\xdd\xde\xfe\xf9");
}

TEST_F(EditorTyping, InsShowsInTheBarAndTypingPushesTheRowRight) {
  TypeTo("abc" + kHome, 1, 1);
  TypeUntil(kIns, [&] { return Bar().substr(19, 7) == "Ins:Yes"; });
  TypeTo("XY", 3, 1);
  EXPECT_EQ(Text(1, 1, 5), "XYabc");
  TypeUntil(kIns, [&] { return Bar().substr(19, 7) == "Ins:No "; });
  TypeTo("Z", 4, 1);
  EXPECT_EQ(Text(1, 1, 5), "XYZbc");
}

TEST_F(EditorTyping, EnterBackspaceAndTab) {
  TypeTo("ab\rcd", 3, 2);
  EXPECT_EQ(Text(1, 2, 2), "cd");
  TypeTo("\x7f", 2, 2);  // DEL is Backspace
  EXPECT_EQ(Text(1, 2, 2), "c ");
  TypeTo("\t", 4, 2);  // the default ruler: a stop every fourth column
  TypeTo("\t", 8, 2);
  TypeTo(kEnd + "\t", 80, 2);  // column 80 is a stop
  TypeTo("\t", 4, 2);          // and the next Tab wraps to the first
}

TEST_F(EditorTyping, CursorKeysMoveAndStopAtTheEdges) {
  TypeTo(kDown + kDown + kRight + kRight + kRight, 4, 3);
  TypeTo(kUp + kLeft, 3, 2);
  TypeTo(kEnd, 80, 2);
  TypeTo(kRight + kRight + kDown, 80, 3);  // no step past column 80
  TypeTo(kHome, 1, 3);
  TypeTo(kLeft + kUp + kUp + kUp + kUp + kRight, 2, 1);
  TypeTo(kPgDn, 2, 25);  // without PGKeys: bottom and top row
  TypeTo(kDown + kDown + kRight, 3, 25);
  TypeTo(kPgUp, 3, 1);
  for (int Y = 1; Y <= 24; ++Y) EXPECT_EQ(T.Row(Y), std::string(80, ' '));
}

TEST_F(EditorTyping, AltKeysChangeTheColourAndTheBar) {
  TypeUntil(Alt('q'), [&] { return T.Attr(1, 25) == 8; });  // foreground 7 -> 8
  TypeUntil(Alt('w'), [&] { return T.Attr(5, 25) == 0x10; });
  TypeTo("A", 2, 1);
  EXPECT_EQ(T.Attr(1, 1), 0x18);
  TypeUntil(Alt('i'), [&] { return T.Attr(1, 25) == 1 && T.Attr(5, 25) == 0x80; });
  TypeTo(kLeft + Alt('u'), 1, 1);  // the colour of the "A" back
  EXPECT_EQ(T.Attr(1, 25), 8);
  EXPECT_EQ(T.Attr(5, 25), 0x10);
  TypeTo(Alt('r') + Alt('r') + kRight, 2, 1);
  // Alt-Z: off puts the layer's row 25 back, on draws the bar again.
  TypeUntil(Alt('z'), [&] { return T.Row(25) == std::string(80, ' '); });
  T.Write(kRight);  // the bar stays off
  T.WaitForQuiet(100);
  EXPECT_EQ(T.Row(25), std::string(80, ' '));
  TypeTo(Alt('z'), 3, 1);
  EXPECT_NE(Bar().find("Normal Mode"), std::string::npos);
}

TEST_F(EditorTyping, ColorModeRecoloursThePictureAndNotTheStatusBar) {
  TypeTo("abc" + kHome, 1, 1);
  TypeUntil(Alt('d'), [&] { return T.ScreenContains("Draw Mode"); });
  TypeUntil(kDown + "\r", [&] { return Bar().find("Color Mode") != std::string::npos; });
  TypeUntil(Alt('q'), [&] { return T.Attr(1, 25) == 8; });
  TypeTo(kRight + kRight, 3, 1);
  EXPECT_EQ(Text(1, 1, 3), "abc");
  EXPECT_EQ(T.Attr(1, 1), 7);
  EXPECT_EQ(T.Attr(2, 1), 8);
  EXPECT_EQ(T.Attr(3, 1), 8);
  // On row 25 the status bar stands over the picture: recolouring keeps the
  // picture's own characters.
  TypeTo(kPgDn + kLeft + kLeft, 1, 25);
  TypeUntil(Alt('z'), [&] { return T.Row(25) == std::string(80, ' '); });
  EXPECT_EQ(T.Attr(1, 25), 8);
  EXPECT_EQ(T.Attr(2, 25), 8);
  EXPECT_EQ(T.Attr(3, 25), 7);
}

TEST_F(EditorTyping, LineModeDrawsJoinedBoxLines) {
  TypeTo(Alt('c') + kUp + kUp + kUp + kUp + "\r", 1, 1);  // set 5 -> set 1
  EXPECT_EQ(Bar().substr(8, 10), "\xda\xbf\xc0\xd9\xc4\xb3\xc3\xb4\xc1\xc2");
  TypeUntil(Alt('d'), [&] { return T.ScreenContains("Draw Mode"); });
  TypeUntil(kDown + kDown + "\r", [&] { return Bar().find("Line Mode") != std::string::npos; });
  // A horizontal run on row 5, then a vertical run crossing it at column 10.
  TypeTo(kDown + kDown + kDown + kDown, 1, 5);
  std::string Run;
  for (int I = 0; I < 15; ++I) Run += kRight;
  TypeTo(Run, 16, 5);
  TypeTo(kUp + kUp + kUp + kUp, 16, 1);
  std::string LeftRun;
  for (int I = 0; I < 6; ++I) LeftRun += kLeft;
  TypeTo(LeftRun, 10, 1);
  TypeTo(kDown + kDown + kDown + kDown + kDown + kDown + kDown, 10, 8);
  EXPECT_EQ(static_cast<int>(T.Char(5, 5)), 196);
  EXPECT_EQ(static_cast<int>(T.Char(10, 5)), 197) << T.Dump();  // the crossing
  EXPECT_EQ(static_cast<int>(T.Char(10, 3)), 179);
  EXPECT_EQ(static_cast<int>(T.Char(16, 5)), 217);  // right, then up
  EXPECT_EQ(static_cast<int>(T.Char(16, 1)), 191);  // up, then left
  EXPECT_EQ(static_cast<int>(T.Char(10, 1)), 218);  // left, then down
}

TEST_F(EditorTyping, AltRShowsTheRulerCrosshairThroughTheCursorAndTakesItAway) {
  std::string Keys;
  for (int I = 0; I < 11; ++I) Keys += kDown;
  for (int I = 0; I < 39; ++I) Keys += kRight;
  TypeTo(Keys, 40, 12);
  TypeUntil(Alt('r'), [&] { return T.Char(40, 12) == 197; });
  struct Cell {
    int X, Y, Ch;
  };
  const Cell Cells[] = {{40, 12, 197}, {36, 12, 197}, {44, 12, 197}, {40, 8, 197}, {40, 16, 197},
                        {31, 12, 215}, {49, 12, 215}, {40, 3, 216},  {40, 21, 216}, {40, 1, 179},
                        {40, 24, 179}, {1, 12, 196},  {80, 12, 196}, {39, 12, 196}, {41, 12, 196}};
  for (const Cell& C : Cells) {
    EXPECT_EQ(static_cast<int>(T.Char(C.X, C.Y)), C.Ch) << C.X << "," << C.Y << "\n" << T.Dump();
    EXPECT_EQ(T.Attr(C.X, C.Y), 15) << C.X << "," << C.Y;
  }
  EXPECT_NE(Bar().find("Normal Mode"), std::string::npos);  // the bar covers row 25
  EXPECT_EQ(T.CursorX(), 40);
  EXPECT_EQ(T.CursorY(), 12);
  TypeTo(kRight, 41, 12);  // the crosshair follows the cursor
  EXPECT_EQ(static_cast<int>(T.Char(41, 1)), 179);
  EXPECT_EQ(T.Char(40, 1), ' ');
  TypeUntil(Alt('r'), [&] { return T.Char(41, 1) == ' '; });
  for (int Y = 1; Y <= 24; ++Y) EXPECT_EQ(T.Row(Y), std::string(80, ' ')) << "row " << Y;
}

TEST_F(EditorTyping, AltHShowsTheHelpUntilAKeyThenTheLayerComesBack) {
  TypeTo("art", 4, 1);
  TypeUntil(Alt('h'), [&] { return T.ScreenContains("Press A key to continue..."); });
  EXPECT_TRUE(T.ScreenContains("Show/Hide Ruler"));
  TypeUntil("z", [&] { return !T.ScreenContains("Press A key to continue..."); });
  TypeTo(kRight, 5, 1);
  EXPECT_EQ(Text(1, 1, 5), "art  ");  // the key that ended the help typed nothing
  for (int Y = 2; Y <= 24; ++Y) EXPECT_EQ(T.Row(Y), std::string(80, ' ')) << "row " << Y;
}

class EditorWithPGKeys : public EditorSession {
  void BeforeStart() override { T.WriteFile("tarvello.ini", "[Various]\nPGKeys=1\nSelCharSet=2\n"); }
};

TEST_F(EditorWithPGKeys, PageKeysChangeTheLayerAndLeaveTheCursor) {
  EXPECT_EQ(Bar().substr(8, 10), "\xc9\xbb\xc8\xbc\xcd\xba\xc7\xb9\xca\xcb");  // set 2 from the file
  TypeTo("x" + kDown, 2, 2);
  TypeTo(kPgUp + "y", 3, 2);  // one layer: it is shown again; the cursor stays
  TypeTo(kPgDn + "z", 4, 2);
  EXPECT_EQ(T.Char(1, 1), 'x');
  EXPECT_EQ(Text(2, 2, 2), "yz");
  EXPECT_NE(Bar().find(" 1/1"), std::string::npos);
}

using EditorExit = EditorSession;

TEST_F(EditorExit, AnsweredNoLeavesTheScreenAsItWas) {
  TypeTo("keep", 5, 1);
  const std::string Row12 = T.Row(12);
  T.Write(Alt('x'));
  ASSERT_TRUE(T.WaitForText("Are you sure?")) << T.Dump();
  T.Write("\r");
  EXPECT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("Are you sure?"); })) << T.Dump();
  T.WaitForQuiet(50);
  EXPECT_TRUE(T.Running());
  EXPECT_EQ(T.Row(12), Row12);
  EXPECT_EQ(Text(1, 1, 4), "keep");
  TypeTo("!", 6, 1);
}

TEST_F(EditorExit, YesWritesTheSettingsRestoresTheTerminalAndEndsWithZero) {
  TypeTo(std::string(kFKeys[0]), 2, 1);
  ExitEditor();
  EXPECT_EQ(T.ExitCode(), 0);
  termios Now{};
  ASSERT_TRUE(T.GetTermios(Now));
  EXPECT_TRUE(SameTermios(Now, T.InitialTermios()));
  ASSERT_TRUE(T.FileExists("tarvello.ini"));
  std::string Ruler;
  for (int I = 0; I < 20; ++I) Ruler += "---X";
  ExpectSettings(T.ReadFile("tarvello.ini"),
                 {{"Sauce", "Title", ""},
                  {"Sauce", "Artist", ""},
                  {"Sauce", "Group", ""},
                  {"Sauce", "Use", "0"},
                  {"Various", "Tabs", "2"},
                  {"Various", "CharSet", "1"},
                  {"Various", "PGKeys", "0"},
                  {"Various", "SelCharSet", "5"},
                  {"Various", "Tab", Ruler},
                  {"Transparent", "Char", "32"},
                  {"Transparent", "Attribute", "7"}});
}

TEST_F(EditorExit, HandsTheTerminalBackClearedInPlainColours) {
  // Alt-A with a blue background selects that colour for the terminal too.
  TypeUntil(Alt('a') + kDown + "\r", [&] { return T.Attr(5, 25) == 0x10; });
  ExitEditor();
  for (int Y : {1, 12, 25})
    for (int X : {1, 40, 80}) {
      EXPECT_EQ(T.Char(X, Y), ' ') << X << "," << Y;
      EXPECT_EQ(T.Attr(X, Y), 7) << X << "," << Y;
    }
}

class EditorExitKeepsOtherSections : public EditorSession {
  void BeforeStart() override {
    T.WriteFile("tarvello.ini", "[FontFx]\n1=|01|09\n[Various]\nSelCharSet=3\nOwn=yes\n");
  }
};

TEST_F(EditorExitKeepsOtherSections, SettingsSaveKeepsWhatTheEditorDoesNotOwn) {
  ExitEditor();
  ExpectSettings(T.ReadFile("tarvello.ini"),
                 {{"FontFx", "1", "|01|09"}, {"Various", "Own", "yes"}, {"Various", "SelCharSet", "3"}});
}

TEST_F(EditorExit, WritesEveryEditorSettingByteForByteWhenThereWasNoFile) {
  ASSERT_FALSE(T.FileExists("tarvello.ini"));
  ExitEditor();
  std::string Ruler;
  for (int I = 0; I < 20; ++I) Ruler += "---X";
  const std::string Want =
      "[Sauce]\nTitle=\nArtist=\nGroup=\nUse=0\n\n"
      "[Various]\nTabs=2\nCharSet=1\nPGKeys=0\nSelCharSet=5\nTab=" +
      Ruler +
      "\n\n"
      "[Transparent]\nChar=32\nAttribute=7\n";
  EXPECT_EQ(T.ReadFile("tarvello.ini"), Want);
}

class EditorWithOwnTabRuler : public EditorSession {
  void BeforeStart() override { T.WriteFile("tarvello.ini", "[Various]\nTab=x---------X-----x\n"); }
};

TEST_F(EditorWithOwnTabRuler, TabFollowsTheRulerOfTheFile) {
  struct Step {
    std::string Keys;
    int X;
  };
  // Stops at 1, 11 and 17 (lower-case x counts); no stops past the ruler.
  // A Tab on a stop stays there unless the previous Tab brought it there.
  const Step Steps[] = {{"\t", 11}, {"\t", 17}, {"\t", 1},        {"ab\t", 11},
                        {kHome + "\t", 1}, {"\t", 11}, {kEnd + "\t", 1}, {"\t", 11}};
  for (const Step& S : Steps) TypeTo(S.Keys, S.X, 1);
  EXPECT_EQ(Text(1, 1, 3), "ab ");
}

// A settings file that is no regular file neither holds the editor at start
// nor takes the keys away, and is left as it was at exit.
class EditorWithFifoSettings : public EditorSession {
  void BeforeStart() override { ASSERT_EQ(mkfifo((T.Dir() + "/tarvello.ini").c_str(), 0600), 0); }
};

TEST_F(EditorWithFifoSettings, StartsWithDefaultsAndExitLeavesTheFifo) {
  EXPECT_NE(Bar().find("Normal Mode"), std::string::npos);
  ExitEditor();
  EXPECT_EQ(T.ExitCode(), 0);
  struct stat St {};
  ASSERT_EQ(stat((T.Dir() + "/tarvello.ini").c_str(), &St), 0);
  EXPECT_TRUE(S_ISFIFO(St.st_mode));
}

class EditorWithEndlessSettings : public EditorSession {
  void BeforeStart() override { ASSERT_EQ(symlink("/dev/zero", (T.Dir() + "/tarvello.ini").c_str()), 0); }
};

TEST_F(EditorWithEndlessSettings, StartsWithDefaultsAndExitLeavesTheLink) {
  ExitEditor();
  EXPECT_EQ(T.ExitCode(), 0);
  char Target[64] = {};
  ASSERT_GT(readlink((T.Dir() + "/tarvello.ini").c_str(), Target, sizeof Target - 1), 0);
  EXPECT_STREQ(Target, "/dev/zero");
}

class EditorWithCrSettings : public EditorSession {
  void BeforeStart() override { T.WriteFile("tarvello.ini", "[Various]\rSelCharSet=2\rOwn=yes\r"); }
};

TEST_F(EditorWithCrSettings, ReadsEveryLineAndKeepsTheLineEnds) {
  EXPECT_EQ(Bar().substr(8, 10), "\xc9\xbb\xc8\xbc\xcd\xba\xc7\xb9\xca\xcb");  // set 2 from the file
  ExitEditor();
  const std::string Ini = T.ReadFile("tarvello.ini");
  EXPECT_EQ(Ini.find('\n'), std::string::npos) << Ini;
  EXPECT_EQ(Ini.find("[Various]"), Ini.rfind("[Various]")) << "no second section appended\n" << Ini;
  EXPECT_NE(Ini.find("\rSelCharSet=2\r"), std::string::npos) << Ini;
  EXPECT_NE(Ini.find("\rOwn=yes\r"), std::string::npos) << Ini;
  ExpectSettings(Ini, {{"Various", "SelCharSet", "2"}, {"Various", "Own", "yes"}, {"Sauce", "Use", "0"}});
}

// A fatal signal after start-up still hands the terminal back as it was.
TEST_F(EditorExit, AFatalSignalRestoresTheTerminal) {
  kill(T.Pid(), SIGABRT);
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
  EXPECT_EQ(T.TermSignal(), SIGABRT);
  termios After{};
  ASSERT_TRUE(T.GetTermios(After));
  EXPECT_TRUE(SameTermios(After, T.InitialTermios()));
}

class EditorWithBadSettings : public EditorSession {
  void BeforeStart() override {
    T.WriteFile("tarvello.ini", "[Various]\nSelCharSet=99\nTabs=-7\nCharSet=abc\nPGKeys=yes\nTab=" +
                                    std::string(300, 'x') + "\n[Transparent]\nChar=999\nAttribute=-1\n");
  }
};

TEST_F(EditorWithBadSettings, OutOfRangeValuesStartTheEditorWithSafeValues) {
  EXPECT_EQ(Bar().substr(8, 10), "\xb0\xb1\xb2\xdb\xdc\xdf\xdd\xde\xfe\xf9");  // set 5
  TypeTo(std::string(kFKeys[0]) + "\t", 2, 1);  // a stop in every column up to 80
  TypeTo(kEnd + "\t", 80, 1);
  TypeTo("\t", 1, 1);
  TypeTo(kPgDn, 1, 25);  // "yes" is no "1": the page keys move the cursor
  EXPECT_EQ(static_cast<int>(T.Char(1, 1)), 176);
  ExitEditor();
  EXPECT_EQ(T.ExitCode(), 0);
  ExpectSettings(T.ReadFile("tarvello.ini"), {{"Various", "SelCharSet", "5"},
                                              {"Various", "Tabs", "249"},
                                              {"Various", "CharSet", "1"},
                                              {"Various", "PGKeys", "0"},
                                              {"Various", "Tab", std::string(80, 'X')},
                                              {"Transparent", "Char", "231"},
                                              {"Transparent", "Attribute", "255"}});
}

// The editor started from a shell that records "stty -g" before and after
// it and the editor's exit code.
TEST(EditorInAShell, TerminalSettingsAreTheSameBeforeAndAfterAndTheExitCodeIsZero) {
  TPtyTerminal T;
  const std::string Script = "stty -g > before.txt; '" + std::string(TARVELLO_BIN) +
                             "'; echo $? > rc.txt; stty -g > after.txt";
  ASSERT_TRUE(T.Start("/bin/sh", {"-c", Script}));
  ASSERT_TRUE(T.WaitUntil([&] { return T.Row(25).find("Normal Mode") != std::string::npos; }, pty::kStartWaitMs)) << T.Dump();
  T.Write("abc");
  T.WaitForQuiet(50);
  ExitThroughTheQuestion(T);
  EXPECT_EQ(T.ExitCode(), 0);
  ASSERT_TRUE(T.FileExists("before.txt"));
  ASSERT_TRUE(T.FileExists("after.txt"));
  const std::string Before = T.ReadFile("before.txt");
  EXPECT_FALSE(Before.empty());
  EXPECT_EQ(T.ReadFile("after.txt"), Before);
  EXPECT_EQ(T.ReadFile("rc.txt"), "0\n");
}

TEST_F(EditorExit, EndsWhenTheTerminalGoesAway) {
  T.CloseMaster();
  EXPECT_TRUE(T.WaitForExit()) << T.Dump();
}

class EditorHangupIgnored : public EditorSession {
  void BeforeStart() override { T.SetIgnoreHangup(true); }
};

TEST_F(EditorHangupIgnored, EndsWhenTheTerminalGoesAway) {
  // Not killed by the hang-up signal: the editor itself notices that no key
  // can arrive any more.
  T.CloseMaster();
  EXPECT_TRUE(T.WaitForExit()) << T.Dump();
}

}  // namespace
}  // namespace editor_e2e
