// The editor in the terminals of today: a UTF-8 terminal emulator shows the
// same glyphs as the Linux console, characters typed as UTF-8 arrive as their
// CP437 codes, a terminal smaller than 80x25 is asked to grow or refused, a
// resized window gets its screen back (and, while too small, says why and
// takes no keys), the ending signals leave a cleared screen, xterm and its
// kind send Home, End and Alt keys as the editor reads them (Alt once asked
// at start, and put back on every way out), the exit leaves a terminal
// emulator in its own colours, and no terminal at all is refused.
#include <fcntl.h>
#include <pty.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EditorSession.h"
#include "SystemCalls.h"

namespace editor_e2e {
namespace {

const char* const kKeyEcho = TARVELLO_PROGRAMS "/keyecho";

// What a terminal other than the Linux console and the PC and BBS terminals
// is asked at start (its own Alt mode saved, then Alt with a key as ESC and
// the key), what gives its own mode back, and the request alone, made again
// while the mode saved is still the terminal's.
const std::string kMetaOn = "\x1b[?1036s\x1b[?1036h", kMetaOff = "\x1b[?1036r", kMetaAgain = "\x1b[?1036h";
// Any part of either.
const std::string kMetaMode = "\x1b[?1036";
// Grey on black as a terminal emulator is given it, in palette colours, and
// as the Linux console and the PC and BBS terminals are: a reset.
const std::string kPalettePlain = "\x1b[0;37;40m", kConsolePlain = "\x1b[0m";

// xterm as TERM, in the C locale so that cells go out as CP437 bytes and the
// emulated screen reads them as such.
void UseXterm(TPtyTerminal& T) {
  T.SetEnv("TERM", "xterm");
  T.SetEnv("LC_ALL", "C");
}

// Every cell of the screen: its CP437 character and its attribute.
using TScreenShot = std::vector<std::pair<int, int>>;

TScreenShot Shot(const TPtyTerminal& T) {
  TScreenShot S;
  for (int Y = 1; Y <= 25; ++Y)
    for (int X = 1; X <= 80; ++X) S.emplace_back(T.Char(X, Y), T.Attr(X, Y));
  return S;
}

// The first cell where two screens differ, for the failure message.
std::string FirstDifference(const TScreenShot& A, const TScreenShot& B) {
  for (std::size_t I = 0; I < A.size() && I < B.size(); ++I)
    if (A[I] != B[I])
      return "column " + std::to_string(I % 80 + 1) + " row " + std::to_string(I / 80 + 1) + ": " +
             std::to_string(A[I].first) + "/" + std::to_string(A[I].second) + " against " +
             std::to_string(B[I].first) + "/" + std::to_string(B[I].second);
  return "none";
}

std::string Utf8Of(const std::string& Cp437) { return pty::Cp437ToUtf8(Cp437); }

// The three screens a user meets first: the splash, the empty layer with the
// status bar, and the help screen.
// The screen as Exit leaves it: every cell a blank in the plain attribute,
// the cursor at the top left.
void ExpectScreenLeftAsExitLeavesIt(const TPtyTerminal& T) {
  for (int Y = 1; Y <= T.Rows(); ++Y)
    for (int X = 1; X <= T.Cols(); ++X) {
      ASSERT_EQ(T.Char(X, Y), ' ') << X << "," << Y << "\n" << T.Dump();
      ASSERT_EQ(T.Attr(X, Y), 7) << X << "," << Y << "\n" << T.Dump();
    }
  EXPECT_EQ(T.CursorX(), 1);
  EXPECT_EQ(T.CursorY(), 1);
}

std::vector<TScreenShot> FirstScreens(TPtyTerminal& T) {
  std::vector<TScreenShot> Shots;
  EXPECT_TRUE(T.Start(TARVELLO_BIN));
  EXPECT_TRUE(T.WaitUntil([&] { return T.Row(7).substr(2, 75) == std::string(75, '\xdf') && T.CursorY() == 24; },
                          pty::kStartWaitMs))
      << T.Dump();
  T.WaitForQuiet(150);
  Shots.push_back(Shot(T));
  EXPECT_TRUE(T.WaitUntil([&] { return T.Row(25).find("Normal Mode") != std::string::npos; }, pty::kStartWaitMs))
      << T.Dump();
  T.WaitForQuiet(100);
  Shots.push_back(Shot(T));
  T.Write(Alt('h'));
  EXPECT_TRUE(T.WaitUntil([&] { return T.Row(25).find("Normal Mode") == std::string::npos; })) << T.Dump();
  T.WaitForQuiet(150);
  Shots.push_back(Shot(T));
  return Shots;
}

TEST(TerminalsUtf8, TheFirstScreensShowTheSameGlyphsAsOnTheLinuxConsole) {
  TPtyTerminal Console;
  const auto Want = FirstScreens(Console);
  TPtyTerminal Emulator;
  Emulator.UseUtf8Terminal();
  const auto Got = FirstScreens(Emulator);
  const char* const Names[] = {"splash", "start-up screen", "help screen"};
  ASSERT_EQ(Got.size(), Want.size());
  for (std::size_t I = 0; I < Want.size(); ++I)
    EXPECT_TRUE(Got[I] == Want[I]) << Names[I] << ", first difference at " << FirstDifference(Got[I], Want[I]) << "\n"
                                   << Emulator.Dump();
  // The emulator got UTF-8 glyphs and no switch to the console's mapping; the
  // console got raw CP437 bytes after it.
  const std::string& U = Emulator.RawOutput();
  EXPECT_EQ(U.rfind(kMetaOn + kPalettePlain + "\x1b[2J", 0), 0u) << Emulator.Dump();
  EXPECT_EQ(U.find("\x1b(U"), std::string::npos);
  EXPECT_NE(U.find(Utf8Of(std::string(75, '\xdf'))), std::string::npos);
  EXPECT_EQ(Console.RawOutput().rfind("\x1b(U\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_NE(Console.RawOutput().find(std::string(75, '\xdf')), std::string::npos);
}

// The character set follows the locale and TERM; Alt as ESC and the key is
// asked first of every terminal but the Linux console and the PC and BBS
// terminals, whatever the locale, and those get no word of it.
TEST(TerminalsUtf8, TheChoiceFollowsTheLocaleAndTerm) {
  struct Case {
    const char* Term;
    const char* Locale;
    bool Utf8;
    bool MetaAsked;
  };
  const Case Cases[] = {{"xterm-256color", "C.UTF-8", true, true},
                        {"xterm", "C.UTF-8", true, true},
                        {"tmux-256color", "C.UTF-8", true, true},
                        {"linux", "C.UTF-8", false, false},
                        {"ansi-bbs", "C.UTF-8", false, false},
                        {"syncterm", "C.UTF-8", false, false},
                        {"pcansi", "C", false, false},
                        {"xterm-256color", "C", false, true}};
  const std::string Bar75(75, '\xdf');
  for (const Case& C : Cases) {
    TPtyTerminal T;
    T.SetEnv("TERM", C.Term);
    T.SetEnv("LC_ALL", C.Locale);
    ASSERT_TRUE(T.Start(TARVELLO_BIN));
    const std::string Want = C.Utf8 ? Utf8Of(Bar75) : Bar75;
    EXPECT_TRUE(T.WaitForRaw(Want)) << C.Term << " " << C.Locale << "\n" << T.Dump();
    const std::string Asked = C.MetaAsked ? kMetaOn : "";
    EXPECT_EQ(T.RawOutput().rfind(Asked + "\x1b(U", 0) == 0, !C.Utf8) << C.Term << " " << C.Locale;
    EXPECT_EQ(T.RawOutput().rfind(Asked + (C.Utf8 ? kPalettePlain : "\x1b(U" + (C.MetaAsked ? kPalettePlain : kConsolePlain)), 0), 0u) << C.Term << " " << C.Locale;
    EXPECT_EQ(T.RawOutput().find(kMetaMode, Asked.size()), std::string::npos) << C.Term << " " << C.Locale;
  }
}

TEST(TerminalsUtf8, TypedCharactersArriveAsTheirCp437Codes) {
  TPtyTerminal T;
  T.UseUtf8Terminal();
  ASSERT_TRUE(T.Start(kKeyEcho));
  ASSERT_TRUE(T.WaitForRaw("SIZE 80 25\r\n")) << T.Dump();
  struct Case {
    const char* Name;
    std::string Bytes;
    std::string Lines;
  };
  const Case Cases[] = {
      {"typed e acute", "\xC3\xA9", "K 130\r\n"},
      {"pasted shades", "\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93", "K 176\r\nK 177\r\nK 178\r\n"},
      {"pound and box line", "\xC2\xA3\xE2\x94\x80", "K 156\r\nK 196\r\n"},
      {"euro sign dropped", "\xE2\x82\xAC", ""},
      {"broken sequence dropped", "\xE2\x96", ""},
      {"stray continuation dropped", "\xA9", ""},
  };
  for (const Case& C : Cases) {
    const std::size_t From = T.Mark();
    T.Write(C.Bytes);
    T.Pause(60);
    T.Write("z");
    ASSERT_TRUE(T.WaitForRaw("K 122\r\n", From)) << C.Name << "\n" << T.Dump();
    EXPECT_EQ(T.RawSince(From), C.Lines + "K 122\r\n") << C.Name;
  }
}

class EditorOnUtf8 : public EditorSession {
 protected:
  void BeforeStart() override { T.UseUtf8Terminal(); }
};

TEST_F(EditorOnUtf8, TheKeyLoopIgnoresHighCodesButATextFieldTakesThem) {
  // The key loop types only 32..126: e acute and a pasted shade are ignored
  // whole, no half of them is typed.
  TypeTo("\xC3\xA9\xE2\x96\x91x", 2, 1);
  EXPECT_EQ(Text(1, 1, 3), "x  ");
  // A text field takes them as the codes 130 and 176.
  T.Write(Alt('j'));
  ASSERT_TRUE(T.WaitForText("Select Layer 1 to 30")) << T.Dump();
  T.WriteKeys({"\x7f", "\xC3\xA9", "\xE2\x96\x91"});
  // The field's own fill character is the shade too: the text is told by its colour.
  EXPECT_TRUE(T.WaitUntil([&] {
    return T.Char(22, 25) == 130 && T.Attr(22, 25) == 0x1F && T.Char(23, 25) == 176 && T.Attr(23, 25) == 0x1F;
  })) << T.Dump();
  T.Write("\r");
  EXPECT_TRUE(T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; })) << T.Dump();
  EXPECT_EQ(Bar().substr(56, 16), "Layer #1     1/1");
  ExitEditor();
  EXPECT_EQ(T.ExitCode(), 0);
}

// Home and End as xterm (VTE, Konsole) and rxvt send them: "A", End, "B"
// puts the B in column 80 of the row, and Home then goes back to column 1.
TEST_F(EditorSession, HomeAndEndAsXtermAndRxvtSendThem) {
  struct Case {
    const char* Name;
    std::string End, Home;
  };
  const Case Cases[] = {{"xterm, normal cursor mode", "\x1b[F", "\x1b[H"},
                        {"xterm, application cursor mode", "\x1bOF", "\x1bOH"},
                        {"rxvt", "\x1b[8~", "\x1b[7~"}};
  int Row = 1;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (Row > 1) TypeTo(kDown + kHome, 1, Row);
    TypeTo("A", 2, Row);
    TypeTo(C.End, 80, Row);
    TypeTo("B", 80, Row);
    EXPECT_EQ(T.Row(Row), "A" + std::string(78, ' ') + "B") << T.Dump();
    TypeTo(C.Home + "C", 2, Row);
    EXPECT_EQ(T.Row(Row), "C" + std::string(78, ' ') + "B") << T.Dump();
    ++Row;
  }
  ExitEditor();
  EXPECT_EQ(T.ExitCode(), 0);
}

// ---- the size of the terminal ----------------------------------------------------

// A terminal asked for Alt as ESC and the key (xterm) has that put back too.
TEST(TerminalSize, TooSmallATerminalIsAskedToGrowThenRefused) {
  struct Case {
    int Cols, Rows;
    bool Xterm = false;
  };
  const Case Cases[] = {{80, 24}, {79, 25}, {40, 12}, {80, 24, true}};
  for (const Case& C : Cases) {
    TPtyTerminal T;
    if (C.Xterm) UseXterm(T);
    T.SetSize(C.Cols, C.Rows);
    ASSERT_TRUE(T.Start(TARVELLO_BIN));
    ASSERT_TRUE(T.WaitForExit()) << T.Dump();
    T.Pause(20);
    const std::string Size = std::to_string(C.Cols) + "x" + std::to_string(C.Rows) + (C.Xterm ? " xterm" : "");
    EXPECT_EQ(T.ExitCode(), 1) << Size;
    // The request, then the terminal as it was (output processing again turns
    // the message's LF into CR LF) and the one line of the message.
    const std::string On = C.Xterm ? kMetaOn : "", Off = C.Xterm ? kMetaOff : "";
    EXPECT_EQ(T.RawOutput(), On + "\x1b[8;25;80t" + Off + "tarvello: needs a terminal of at least 80x25; this one is " +
                                 std::to_string(C.Cols) + "x" + std::to_string(C.Rows) + "\r\n")
        << T.Dump();
    termios Now{};
    ASSERT_TRUE(T.GetTermios(Now));
    EXPECT_TRUE(SameTermios(Now, T.InitialTermios())) << Size;
  }
}

TEST(TerminalSize, ATerminalThatObeysTheRequestStartsTheEditor) {
  TPtyTerminal T;
  T.SetSize(80, 24);
  T.SetObeyResizeRequests(true);
  ASSERT_TRUE(T.Start(TARVELLO_BIN));
  ASSERT_TRUE(T.WaitUntil([&] { return T.Row(25).find("Normal Mode") != std::string::npos; }, pty::kStartWaitMs))
      << T.Dump();
  EXPECT_EQ(T.Rows(), 25);
  EXPECT_EQ(T.RawOutput().rfind("\x1b[8;25;80t\x1b(U\x1b[0m", 0), 0u) << T.Dump();
  ExitThroughTheQuestion(T);
  EXPECT_EQ(T.ExitCode(), 0);
}

// What a window too small for the editor is told, before its size.
const std::string kTooSmall = "needs a terminal of at least 80x25; this one is ";

class EditorResized : public EditorSession {
 protected:
  // Resizes the window to Cols by Rows, at least 80x25, and waits for the
  // repaint: the screen Before is back with the cursor at (X, Y).
  void GrowAndExpectRepaint(int Cols, int Rows, const TScreenShot& Before, int X, int Y) {
    const std::size_t From = T.Mark();
    T.Resize(Cols, Rows);
    ASSERT_TRUE(T.WaitForRaw("\x1b[0m\x1b[2J", From)) << T.Dump();
    T.WaitForQuiet(150);
    EXPECT_TRUE(Shot(T) == Before) << FirstDifference(Shot(T), Before) << "\n" << T.Dump();
    EXPECT_EQ(T.CursorX(), X);
    EXPECT_EQ(T.CursorY(), Y);
  }
};

TEST_F(EditorResized, AResizedWindowGetsTheWholeScreenBackFromTheShadowScreen) {
  TypeTo("Hello" + kDown + "\xdb", 6, 2);
  T.Write(std::string(1, '\x1b') + "OP");  // F1 types the set's first character
  T.WaitForQuiet(50);
  const TScreenShot Before = Shot(T);
  const int X = T.CursorX(), Y = T.CursorY();
  // Too small: it says why and nothing else is drawn into it.
  T.Resize(80, 24);
  ASSERT_TRUE(T.WaitForText(kTooSmall + "80x24")) << T.Dump();
  // Big enough again: cleared and repainted as it was.
  GrowAndExpectRepaint(80, 25, Before, X, Y);
  // A bigger window is repainted too, and typing goes on where it was.
  GrowAndExpectRepaint(100, 30, Before, X, Y);
  TypeTo("!", X + 1, Y);
  EXPECT_EQ(Text(1, 1, 5), "Hello");
  EXPECT_EQ(T.Char(X, Y), '!');
  ExitEditor();
  EXPECT_EQ(T.ExitCode(), 0);
}

// A window made too small in each kind of loop that waits for a key: the
// screen is cleared but for the reason (again at each new size), the keys
// typed meanwhile do nothing (at once or long after the notice), and the
// window grown back shows the screen as it was, with the loop still waiting
// for its own keys.
TEST_F(EditorResized, ATooSmallWindowSaysWhyAndDropsTheKeysTypedMeanwhile) {
  struct Case {
    const char* Name;
    std::string Open;  // the keys that bring up the loop
    std::function<bool(const TPtyTerminal&)> Shown;
    std::string Typed;  // keys that would change the picture or leave the loop
    int TypedAfterMs = 0;  // how long after the notice they are typed
  };
  const std::string Enter(keybytes::Enter), Esc(keybytes::Esc);
  auto Normal = [](const TPtyTerminal& S) { return S.Row(25).find("Normal Mode") != std::string::npos; };
  const Case Cases[] = {
      {"key loop", "", Normal, "Zz" + kDown + Alt('n') + Enter},
      {"key loop, typed after 300 ms", "", Normal, "Yy" + kDown + Alt('n') + Enter, 300},
      {"menu bar", Esc, [](const TPtyTerminal& S) { return S.Row(1).find(" File    Layer") != std::string::npos; }, Esc + Enter + "x"},
      {"dialog", Alt('x'), [](const TPtyTerminal& S) { return S.ScreenContains("Are you sure?"); }, kLeft + Enter},
      {"block mode", Alt('b'),
       [](const TPtyTerminal& S) { return S.Row(25).find("[M]ove [C]opy") != std::string::npos; },
       kRight + kRight + "f" + Esc},
  };
  TypeTo("Hello" + kDown, 6, 2);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (!C.Open.empty()) {
      if (C.Open == Esc)
        T.WriteEsc();
      else
        T.Write(C.Open);
      ASSERT_TRUE(T.WaitUntil([&] { return C.Shown(T); })) << T.Dump();
    }
    T.WaitForQuiet(60);
    const TScreenShot Before = Shot(T);
    const int X = T.CursorX(), Y = T.CursorY();

    T.Resize(60, 20);
    ASSERT_TRUE(T.WaitUntil([&] { return T.Row(1).substr(0, 53) == kTooSmall + "60x20"; })) << T.Dump();
    for (int Row = 2; Row <= 20; ++Row) EXPECT_EQ(T.Row(Row), std::string(80, ' ')) << "row " << Row;
    EXPECT_EQ(T.Attr(1, 1), 7);
    T.Pause(C.TypedAfterMs);
    T.Write(C.Typed);
    T.Pause(100);
    T.Resize(70, 22);
    ASSERT_TRUE(T.WaitForText(kTooSmall + "70x22")) << T.Dump();
    T.Write("q");
    T.Pause(100);
    EXPECT_TRUE(T.Running());

    GrowAndExpectRepaint(80, 25, Before, X, Y);
    EXPECT_TRUE(T.Running());
    // The loop takes its keys again: back to the key loop.
    if (C.Open == Esc || C.Open == Alt('b')) {
      T.WriteEsc();
    } else if (C.Open == Alt('x')) {
      T.Write(Enter);  // No, the default
    }
    ASSERT_TRUE(T.WaitUntil([&] { return Normal(T); })) << T.Dump();
    T.WaitForQuiet(60);
  }
  // Nothing typed while the window was too small reached the picture.
  EXPECT_EQ(Text(1, 1, 6), "Hello ");
  EXPECT_EQ(Text(1, 2, 6), "      ");
  EXPECT_EQ(Bar().substr(73, 5), PosText(6, 2));
  SaveAnsi("pic.ans");
  const std::string Saved = T.ReadFile("pic.ans");
  EXPECT_NE(Saved.find("Hello"), std::string::npos);
  for (const char Ch : {'Z', 'z', 'Y', 'y', 'x', 'f', 'q'}) EXPECT_EQ(Saved.find(Ch), std::string::npos) << Ch;
  ExitEditor();
  EXPECT_EQ(T.ExitCode(), 0);
}

// SIGTERM, SIGINT, SIGHUP and the other signals whose default action ends a
// process, with the terminal still there (also while the window is too
// small), hand the terminal back as Exit does: plain colours, a cleared
// screen, the cursor at the top left, the settings of before.
// Under xterm the Alt keys asked for at start are put back after the screen.
TEST(EditorEndedBySignal, TheTerminalIsLeftClearedAsExitLeavesIt) {
  struct Case {
    const char* Name;
    int Signal;
    bool Small;  // sent while the window is too small
    bool Xterm = false;
  };
  const Case Cases[] = {{"SIGTERM", SIGTERM, false},
                        {"SIGINT", SIGINT, false},
                        {"SIGHUP", SIGHUP, false},
                        {"SIGTERM, window too small", SIGTERM, true},
                        {"SIGUSR1", SIGUSR1, false},
                        {"SIGRTMAX", SIGRTMAX, false},
                        {"SIGALRM, window too small", SIGALRM, true},
                        {"SIGTERM, xterm", SIGTERM, false, true},
                        {"SIGHUP, xterm, window too small", SIGHUP, true, true}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPtyTerminal T;
    if (C.Xterm) UseXterm(T);
    ASSERT_TRUE(T.Start(TARVELLO_BIN));
    ASSERT_TRUE(T.WaitUntil([&] { return T.Row(25).find("Normal Mode") != std::string::npos; }, pty::kStartWaitMs))
        << T.Dump();
    // Typing on a blue background leaves the terminal in that colour.
    T.Write(Alt('w') + "Hello");
    ASSERT_TRUE(T.WaitUntil([&] { return T.Row(1).substr(0, 5) == "Hello"; })) << T.Dump();
    ASSERT_EQ(T.Attr(1, 1), 0x17) << T.Dump();
    if (C.Small) {
      T.Resize(60, 20);
      ASSERT_TRUE(T.WaitForText(kTooSmall + "60x20")) << T.Dump();
    }
    T.WaitForQuiet(50);
    kill(T.Pid(), C.Signal);
    ASSERT_TRUE(T.WaitForExit()) << T.Dump();
    T.Pause(20);
    EXPECT_EQ(T.TermSignal(), C.Signal);
    ExpectScreenLeftAsExitLeavesIt(T);
    // What the shell prints next comes in the plain colours, and Alt keys
    // are the terminal's own again.
    const std::string& Out = T.RawOutput();
    if (C.Xterm) {
      EXPECT_EQ(Out.rfind(kMetaOn, 0), 0u) << T.Dump();
      EXPECT_TRUE(Out.ends_with("\x1b[0m\x1b[2J\x1b[H" + kMetaOff)) << T.Dump();
      // xterm's own colours, not the picture's grey on black.
      EXPECT_TRUE(T.PenInDefaultColours());
      EXPECT_TRUE(T.CellInDefaultColours(1, 1) && T.CellInDefaultColours(T.Cols(), T.Rows())) << T.Dump();
    } else {
      EXPECT_TRUE(Out.ends_with("\x1b[0m\x1b[2J\x1b[H")) << T.Dump();
      EXPECT_EQ(Out.find(kMetaMode), std::string::npos) << T.Dump();
    }
    termios After{};
    ASSERT_TRUE(T.GetTermios(After));
    EXPECT_TRUE(SameTermios(After, T.InitialTermios()));
  }
}

// A quit and the faults leave the screen as they found it, but a terminal
// asked for Alt as ESC and the key gets its own Alt keys back all the same,
// and a terminal emulator its own colours for what the shell prints next;
// the Linux console and a BBS terminal hear of neither.
TEST(EditorEndedBySignal, AQuitOrAFaultPutsTheAltKeysAndColoursBack) {
  struct Case {
    const char* Name;
    int Signal;
    const char* Term;
    bool Asked;
  };
  const Case Cases[] = {{"SIGQUIT, xterm", SIGQUIT, "xterm", true},
                        {"SIGSEGV, xterm", SIGSEGV, "xterm", true},
                        {"SIGABRT, xterm-256color", SIGABRT, "xterm-256color", true},
                        {"SIGQUIT, linux", SIGQUIT, "linux", false},
                        {"SIGSEGV, ansi-bbs", SIGSEGV, "ansi-bbs", false}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPtyTerminal T;
    T.SetEnv("TERM", C.Term);
    T.SetEnv("LC_ALL", "C");
    ASSERT_TRUE(T.Start(TARVELLO_BIN));
    ASSERT_TRUE(T.WaitUntil([&] { return T.Row(25).find("Normal Mode") != std::string::npos; }, pty::kStartWaitMs))
        << T.Dump();
    T.WaitForQuiet(50);
    kill(T.Pid(), C.Signal);
    ASSERT_TRUE(T.WaitForExit()) << T.Dump();
    T.Pause(20);
    // In a sanitizer build the sanitizer's own handler of a fault takes over
    // after the editor's and ends the process with an error code.
    EXPECT_TRUE(T.TermSignal() == C.Signal || T.ExitCode() > 0) << T.Dump();
    const std::string& Out = T.RawOutput();
    // What the sanitizer reports then comes after the editor's last bytes.
    const bool LastBytesOwn = T.TermSignal() == C.Signal;
    if (LastBytesOwn) {
      EXPECT_NE(T.Row(25).find("Normal Mode"), std::string::npos) << "the screen as it was\n" << T.Dump();
    }
    if (C.Asked) {
      EXPECT_EQ(Out.rfind(kMetaOn, 0), 0u) << T.Dump();
      const std::size_t Off = Out.rfind(kMetaOff);
      EXPECT_TRUE(Off != std::string::npos && Off > Out.rfind(kMetaOn)) << T.Dump();
      if (LastBytesOwn) {
        EXPECT_TRUE(Out.ends_with("\x1b[0m" + kMetaOff)) << T.Dump();
        EXPECT_TRUE(T.PenInDefaultColours()) << T.Dump();
      }
    } else {
      EXPECT_EQ(Out.find(kMetaMode), std::string::npos) << T.Dump();
      if (LastBytesOwn) {
        EXPECT_FALSE(Out.ends_with("\x1b[0m")) << T.Dump();
      }
    }
    termios After{};
    ASSERT_TRUE(T.GetTermios(After));
    EXPECT_TRUE(SameTermios(After, T.InitialTermios()));
  }
}

// Input that ends while the screen's terminal is still there (standard input
// another terminal, which goes away) ends the editor with its screen left as
// it was; a terminal emulator gets its own colours back for what follows,
// and the Linux console and a BBS terminal their bytes as they were.
TEST(EditorInputEnded, ATerminalEmulatorGetsItsOwnColoursBack) {
  struct Case {
    const char* Term;
    bool Emulator;
  };
  const Case Cases[] = {{"xterm-256color", true}, {"xterm", true}, {"linux", false}, {"ansi-bbs", false}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Term);
    const int Keys = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(Keys, 0);
    fcntl(Keys, F_SETFD, FD_CLOEXEC);  // the editor holds only the other end
    ASSERT_TRUE(grantpt(Keys) == 0 && unlockpt(Keys) == 0);
    const std::string KeysName = ptsname(Keys);
    TPtyTerminal T;
    T.SetEnv("TERM", C.Term);
    T.SetEnv("LC_ALL", "C");
    ASSERT_TRUE(T.Start("/bin/sh", {"-c", "exec \"$0\" <\"$1\"", TARVELLO_BIN, KeysName}));
    ASSERT_TRUE(T.WaitUntil([&] { return T.Row(25).find("Normal Mode") != std::string::npos; }, pty::kStartWaitMs))
        << T.Dump();
    T.Write(Alt('w'));  // typed on the screen's terminal: not the editor's input
    T.WaitForQuiet(50);
    close(Keys);
    ASSERT_TRUE(T.WaitForExit()) << T.Dump();
    T.Pause(20);
    EXPECT_EQ(T.ExitCode(), 1) << T.Dump();
    EXPECT_NE(T.Row(25).find("Normal Mode"), std::string::npos) << "the screen as it was\n" << T.Dump();
    const std::string& Out = T.RawOutput();
    if (C.Emulator) {
      EXPECT_TRUE(T.PenInDefaultColours()) << T.Dump();
      EXPECT_TRUE(Out.ends_with("\x1b[0m" + kMetaOff)) << T.Dump();
    } else {
      EXPECT_FALSE(Out.ends_with("\x1b[0m")) << T.Dump();
    }
    termios After{};
    ASSERT_TRUE(T.GetTermios(After));
    EXPECT_TRUE(SameTermios(After, T.InitialTermios()));
  }
}

class EditorOnXterm : public EditorSession {
 protected:
  void BeforeStart() override { UseXterm(T); }
};

// xterm asked at start sends Alt with a key as ESC and the key: Alt-S saves,
// Alt-X asks "Are you sure?", and the exit puts xterm's own Alt keys back.
TEST_F(EditorOnXterm, AltKeysAreAskedForAtStartAndPutBackAtExit) {
  EXPECT_EQ(T.RawOutput().rfind(kMetaOn + "\x1b(U" + kPalettePlain + "\x1b[2J", 0), 0u) << T.Dump();
  TypeTo("Hi", 3, 1);
  SaveAnsi("alt.ans");
  EXPECT_NE(T.ReadFile("alt.ans").find("Hi"), std::string::npos);
  ExitEditor();
  EXPECT_EQ(T.ExitCode(), 0);
  const std::string& Out = T.RawOutput();
  EXPECT_TRUE(Out.ends_with(kMetaOff)) << T.Dump();
  EXPECT_EQ(Out.find(kMetaOn, 1), std::string::npos) << "asked once";
  EXPECT_EQ(Out.find(kMetaOff), Out.size() - kMetaOff.size()) << "put back once";
}

// The exit hands the terminal back cleared in its own colours, whatever
// colour was selected last: a terminal emulator gets its reset (ESC "[0m")
// before the last clear, as the signals and a stop send it, so the cleared
// screen and the shell after the editor show the terminal's own background
// and pen, not the picture's grey on black (xterm's shell is black on white).
// The Linux console and a BBS terminal, whose reset is grey on black, get
// the bytes they always got: the clear in attribute 7.
TEST(ExitOnEachTerminal, TheScreenIsLeftClearedInTheTerminalsOwnColours) {
  struct Case {
    const char* Name;
    const char* Term;  // nullptr: a UTF-8 terminal emulator (xterm-256color)
    bool TypeInBlue;   // Alt-W and text before the exit
    std::string Tail;  // how the exit's bytes end, after the cursor goes back where it was
  };
  const std::string Emulator = "\x1b[0m\x1b[2J\x1b[H" + kMetaOff, Console = "\x1b[2J\x1b[1;1H";
  const Case Cases[] = {{"xterm-256color", nullptr, false, Emulator},
                        {"xterm-256color, blue selected", nullptr, true, Emulator},
                        {"linux", "linux", false, Console},
                        {"linux, blue selected", "linux", true, Console},
                        {"ansi-bbs, blue selected", "ansi-bbs", true, Console}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPtyTerminal T;
    if (C.Term == nullptr) T.UseUtf8Terminal();
    else T.SetEnv("TERM", C.Term);
    ASSERT_TRUE(T.Start(TARVELLO_BIN));
    ASSERT_TRUE(T.WaitUntil([&] { return T.Row(25).find("Normal Mode") != std::string::npos; }, pty::kStartWaitMs))
        << T.Dump();
    if (C.TypeInBlue) {
      T.Write(Alt('w') + "Hi");
      ASSERT_TRUE(T.WaitUntil([&] { return T.Row(1).substr(0, 2) == "Hi"; })) << T.Dump();
      ASSERT_EQ(T.Attr(1, 1), 0x17) << T.Dump();
    }
    T.WaitForQuiet(50);
    const std::size_t From = T.Mark();
    ExitThroughTheQuestion(T);
    EXPECT_EQ(T.ExitCode(), 0);
    const std::string Out = T.RawSince(From);
    const std::string Cursor = C.TypeInBlue ? "\x1b[1;3H" : "\x1b[1;1H";
    EXPECT_TRUE(Out.ends_with(Cursor + C.Tail)) << T.Dump();
    if (C.Term == nullptr) {
      EXPECT_TRUE(T.PenInDefaultColours()) << "the pen after the exit";
      for (int Y = 1; Y <= 25; ++Y)
        for (int X = 1; X <= 80; ++X) {
          ASSERT_EQ(T.Char(X, Y), ' ') << X << "," << Y << "\n" << T.Dump();
          ASSERT_TRUE(T.CellInDefaultColours(X, Y)) << X << "," << Y << "\n" << T.Dump();
        }
    } else {
      ExpectScreenLeftAsExitLeavesIt(T);
    }
  }
}

// ---- a stop from outside ----------------------------------------------------------

// A stop as job control sends it (SIGTSTP) hands the terminal back as Exit
// does and stops the editor; SIGCONT takes the terminal again: raw with the
// settings of the start, the character-set mode of the start (none on a
// UTF-8 terminal), the whole screen sent again without waiting for a key,
// and the next key answered at once. A SIGSTOP from elsewhere leaves the
// terminal as it is; its continue repaints all the same. A window made too
// small while the editor was stopped says why when it is continued and
// drops the keys typed until it grows; so does one stopped while it said
// why, instead of coming back to a blank screen. A terminal asked for Alt
// as ESC and the key (xterm) gets its own Alt keys back at the stop and is
// asked again on the continue, before the screen (its own mode saved again;
// after a SIGSTOP, which gave nothing back, only asked again); the exit
// gives them back once more.
TEST(EditorStopped, AStopHandsTheTerminalBackAndAContinueTakesItAgain) {
  struct Case {
    const char* Name;
    int Signal;  // the stop
    bool Utf8;  // a UTF-8 terminal emulator (TERM=xterm-256color)
    bool SmallOnContinue;
    bool SmallAtStop = false;  // the window too small before the stop
    bool Xterm = false;  // TERM=xterm on CP437
  };
  const Case Cases[] = {{"SIGTSTP", SIGTSTP, false, false},
                        {"SIGTSTP, UTF-8 terminal", SIGTSTP, true, false},
                        {"SIGSTOP", SIGSTOP, false, false},
                        {"SIGTSTP, window too small on continue", SIGTSTP, false, true},
                        {"SIGTSTP while the window is too small", SIGTSTP, false, false, true},
                        {"SIGTSTP, xterm", SIGTSTP, false, false, false, true},
                        {"SIGSTOP, xterm", SIGSTOP, false, false, false, true},
                        {"SIGTSTP, xterm, window too small on continue", SIGTSTP, false, true, false, true}};
  const std::string Cleared = "\x1b[0m\x1b[2J\x1b[H";
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPtyTerminal T;
    if (C.Utf8) T.UseUtf8Terminal();
    if (C.Xterm) UseXterm(T);
    const bool Meta = C.Utf8 || C.Xterm;
    ASSERT_TRUE(T.Start(TARVELLO_BIN));
    ASSERT_TRUE(T.WaitUntil([&] { return T.Row(25).find("Normal Mode") != std::string::npos; }, pty::kStartWaitMs))
        << T.Dump();
    // A picture on a blue background: the terminal is left in that colour.
    T.Write(Alt('w') + "Hello\rW" + kRight);
    ASSERT_TRUE(T.WaitUntil([&] { return T.Row(25).find(PosText(3, 2)) != std::string::npos; })) << T.Dump();
    T.WaitForQuiet(60);
    const TScreenShot Before = Shot(T);
    ASSERT_EQ(T.Attr(1, 1), 0x17) << T.Dump();
    termios Raw{};
    ASSERT_TRUE(T.GetTermios(Raw));
    ASSERT_FALSE(SameTermios(Raw, T.InitialTermios()));
    if (C.SmallAtStop) {
      T.Resize(60, 20);
      ASSERT_TRUE(T.WaitForText(kTooSmall + "60x20")) << T.Dump();
      T.WaitForQuiet(60);
    }

    const std::size_t AtStop = T.Mark();
    kill(T.Pid(), C.Signal);
    ASSERT_TRUE(T.WaitUntil([&] { return T.Stopped(); })) << T.Dump();
    T.Pause(50);
    termios WhileStopped{};
    ASSERT_TRUE(T.GetTermios(WhileStopped));
    if (C.Signal == SIGTSTP) {
      EXPECT_TRUE(SameTermios(WhileStopped, T.InitialTermios()));
      EXPECT_EQ(T.RawSince(AtStop), Cleared + (Meta ? kMetaOff : "")) << T.Dump();
      ExpectScreenLeftAsExitLeavesIt(T);
    } else {
      EXPECT_TRUE(SameTermios(WhileStopped, Raw));
      EXPECT_EQ(T.RawSince(AtStop), "") << T.Dump();
    }
    EXPECT_TRUE(T.Running());

    if (C.SmallOnContinue) T.Resize(60, 20);
    const std::size_t AtContinue = T.Mark();
    kill(T.Pid(), SIGCONT);
    if (C.SmallOnContinue || C.SmallAtStop) {
      ASSERT_TRUE(T.WaitForText(kTooSmall + "60x20")) << T.Dump();
      T.Write("Zz" + kDown);
      T.Pause(100);
      T.Resize(80, 25);
    }
    EXPECT_TRUE(T.WaitUntil([&] { return Shot(T) == Before; })) << FirstDifference(Shot(T), Before) << "\n"
                                                               << T.Dump();
    T.WaitForQuiet(60);
    EXPECT_TRUE(Shot(T) == Before) << FirstDifference(Shot(T), Before) << "\n" << T.Dump();
    EXPECT_EQ(T.CursorX(), 3);
    EXPECT_EQ(T.CursorY(), 2);
    const std::string Sent = T.RawSince(AtContinue);
    // After a SIGSTOP nothing was given back: the mode saved at start stays.
    const std::string Ask = C.Signal == SIGSTOP ? kMetaAgain : kMetaOn;
    const std::string Modes = std::string(C.Utf8 ? "" : "\x1b(U") + (Meta ? Ask : "");
    const std::string Plain = Meta ? kPalettePlain : kConsolePlain;
    EXPECT_EQ(Sent.rfind(Modes + Plain + (C.SmallOnContinue || C.SmallAtStop ? "\x1b[2J\x1b[H" + kTooSmall : "\x1b[2J"), 0), 0u)
        << T.Dump();
    if (C.Utf8) {
      EXPECT_EQ(Sent.find("\x1b(U"), std::string::npos) << T.Dump();
    }
    EXPECT_EQ(Sent.find(kMetaMode, Modes.size()), std::string::npos) << T.Dump();
    termios Now{};
    ASSERT_TRUE(T.GetTermios(Now));
    EXPECT_TRUE(SameTermios(Now, Raw));

    // A key is read as it is typed, not once a line is ended.
    T.Write("!");
    EXPECT_TRUE(T.WaitUntil([&] { return T.Row(25).find(PosText(4, 2)) != std::string::npos; })) << T.Dump();
    EXPECT_EQ(T.Char(3, 2), '!');
    EXPECT_EQ(T.Row(1).substr(0, 6), "Hello ");
    ExitThroughTheQuestion(T);
    EXPECT_EQ(T.ExitCode(), 0);
    if (Meta) {
      EXPECT_TRUE(T.RawOutput().ends_with(kMetaOff)) << T.Dump();
    } else {
      EXPECT_EQ(T.RawOutput().find(kMetaMode), std::string::npos) << T.Dump();
    }
  }
}

// ---- signals at the worst moment ---------------------------------------------------

// strace attached to the running editor, holding up the return of each of
// its system calls Calls by HoldMs, so that a signal can be sent while the
// editor stands at a known point; detached when this goes.
class TStraceHold {
 public:
  TStraceHold(pid_t Editor, const std::string& Calls, int HoldMs) : Editor(Editor) {
    const std::string Pid = std::to_string(Editor), Inject = "inject=" + Calls + ":delay_exit=" +
                                                                std::to_string(HoldMs * 1000);
    Tracer = fork();
    if (Tracer == 0) {
      const int Null = open("/dev/null", O_RDWR);
      dup2(Null, 0);
      dup2(Null, 1);
      dup2(Null, 2);
      execl("/usr/bin/strace", "strace", "-o", "/dev/null", "-e", ("trace=" + Calls).c_str(), "-e", Inject.c_str(),
            "-p", Pid.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~TStraceHold() { Detach(); }
  TStraceHold(const TStraceHold&) = delete;
  TStraceHold& operator=(const TStraceHold&) = delete;

  // Waits until strace traces the editor.
  bool Attached() const {
    for (int Waited = 0; Waited < pty::kStartWaitMs; Waited += 10) {
      std::ifstream Status("/proc/" + std::to_string(Editor) + "/status");
      for (std::string Line; std::getline(Status, Line);)
        if (Line.rfind("TracerPid:", 0) == 0 && std::atoi(Line.c_str() + 10) == Tracer) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Detach() {
    if (Tracer <= 0) return;
    kill(Tracer, SIGTERM);
    waitpid(Tracer, nullptr, 0);
    Tracer = -1;
  }

 private:
  pid_t Editor;
  pid_t Tracer = -1;
};

using system_calls::SystemCallOf;
using system_calls::TSystemCall;

#ifdef SYS_poll
// The editor's look whether a key is waiting: a poll of one descriptor that
// does not wait.
bool IsReadinessCheck(const TSystemCall& C) {
  return C.Number == SYS_poll && C.Args.size() >= 3 && C.Args[1] == 1 && C.Args[2] == 0;
}
#endif

// A shrink of the window that lands after the key wait looked at what the
// signals noted and before it blocks (strace holds the return of each wait
// call; the shrink comes while the last look before the blocking wait is
// held) shows the too-small notice at once, with no key typed.
TEST_F(EditorSession, AShrinkJustBeforeTheKeyWaitBlocksShowsTheNoticeWithNoKeyTyped) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
#ifndef SYS_poll
  GTEST_SKIP() << "no poll system call to hold up here";
#else
  constexpr int kHoldMs = 1000;
  TStraceHold Hold(T.Pid(), "poll,ppoll", kHoldMs);
  ASSERT_TRUE(Hold.Attached());
  // A key that draws nothing but the status bar. Once it is answered the
  // editor looks twice whether another key is waiting (after the key, and
  // again as the next wait begins), each look held, then blocks.
  T.Write(keybytes::Ctrl('a'));
  ASSERT_TRUE(T.WaitUntil([&] { return IsReadinessCheck(SystemCallOf(T.Pid())); })) << T.Dump();
  const auto FirstLook = std::chrono::steady_clock::now();
  std::this_thread::sleep_until(FirstLook + std::chrono::milliseconds(kHoldMs * 3 / 2));
  const TSystemCall AtShrink = SystemCallOf(T.Pid());
  const std::size_t From = T.Mark();
  T.Resize(79, 25);
  ASSERT_TRUE(IsReadinessCheck(AtShrink)) << AtShrink.Line;
  EXPECT_TRUE(T.WaitForRaw(kTooSmall + "79x25", From, 4 * kHoldMs + pty::kWaitMs)) << T.Dump();
  Hold.Detach();
  T.Resize(80, 25);
  ASSERT_TRUE(T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; })) << T.Dump();
  ExitEditor();
  EXPECT_EQ(T.ExitCode(), 0);
#endif
}

// A continue that comes while the stop is being handled (strace holds up
// the return of the settings handed back, so it lands there) is not lost:
// the editor does not stop, takes the terminal again and sends its screen
// without a second continue; xterm's own Alt mode, given back at the stop,
// is saved and asked again.
TEST(EditorStopped, AContinueWhileTheStopIsHandledIsNotLost) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  TPtyTerminal T;
  UseXterm(T);
  ASSERT_TRUE(T.Start(TARVELLO_BIN));
  ASSERT_TRUE(T.WaitUntil([&] { return T.Row(25).find("Normal Mode") != std::string::npos; }, pty::kStartWaitMs))
      << T.Dump();
  T.Write(Alt('w') + "Hello");
  ASSERT_TRUE(T.WaitUntil([&] { return T.Row(1).substr(0, 5) == "Hello"; })) << T.Dump();
  T.WaitForQuiet(60);
  const TScreenShot Before = Shot(T);
  termios Raw{};
  ASSERT_TRUE(T.GetTermios(Raw));
  constexpr int kHoldMs = 1000;
  TStraceHold Hold(T.Pid(), "ioctl", kHoldMs);
  ASSERT_TRUE(Hold.Attached());
  const std::size_t AtStop = T.Mark();
  kill(T.Pid(), SIGTSTP);
  ASSERT_TRUE(T.WaitForRaw("\x1b[0m\x1b[2J\x1b[H" + kMetaOff, AtStop)) << T.Dump();
  // The handler is handing the settings back, held there.
  ASSERT_TRUE(T.WaitUntil([&] { return SystemCallOf(T.Pid()).Number == SYS_ioctl; })) << T.Dump();
  const std::size_t AtContinue = T.Mark();
  kill(T.Pid(), SIGCONT);
  EXPECT_TRUE(T.WaitUntil([&] { return Shot(T) == Before; }, 6 * kHoldMs + pty::kWaitMs))
      << FirstDifference(Shot(T), Before) << "\n" << T.Dump();
  EXPECT_EQ(T.RawSince(AtContinue).rfind("\x1b(U" + kMetaOn + kPalettePlain + "\x1b[2J", 0), 0u) << T.Dump();
  Hold.Detach();
  termios Now{};
  ASSERT_TRUE(T.GetTermios(Now));
  EXPECT_TRUE(SameTermios(Now, Raw));
  T.Write("!");
  EXPECT_TRUE(T.WaitUntil([&] { return T.Char(6, 1) == '!'; })) << T.Dump();
  ExitThroughTheQuestion(T);
  EXPECT_EQ(T.ExitCode(), 0);
  EXPECT_TRUE(T.RawOutput().ends_with(kMetaOff)) << T.Dump();
}

// A SIGTERM that comes while the exit is giving xterm its own Alt mode back
// (strace holds up the look whether the terminal takes the bytes) waits
// until they are sent: the mode is given back once, then the signal hands
// the terminal back as Exit does.
TEST(EditorEndedBySignal, ASigtermWhileTheExitGivesTheAltModeBackWaitsForIt) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
#ifndef SYS_poll
  GTEST_SKIP() << "no poll system call to hold up here";
#else
  TPtyTerminal T;
  UseXterm(T);
  ASSERT_TRUE(T.Start(TARVELLO_BIN));
  ASSERT_TRUE(T.WaitUntil([&] { return T.Row(25).find("Normal Mode") != std::string::npos; }, pty::kStartWaitMs))
      << T.Dump();
  T.Write(Alt('x'));
  ASSERT_TRUE(T.WaitForText("Are you sure?")) << T.Dump();
  T.Write(kLeft);
  T.Pause(50);
  constexpr int kHoldMs = 1000;
  TStraceHold Hold(T.Pid(), "poll,ppoll", kHoldMs);
  ASSERT_TRUE(Hold.Attached());
  // Yes: the key ends the wait, and the first look that does not wait is
  // the exit's, before it gives the Alt mode back.
  T.Write("\r");
  ASSERT_TRUE(T.WaitUntil([&] { return IsReadinessCheck(SystemCallOf(T.Pid())); }, 3 * kHoldMs + pty::kWaitMs))
      << T.Dump();
  ASSERT_EQ(T.RawOutput().find(kMetaOff), std::string::npos) << T.Dump();
  kill(T.Pid(), SIGTERM);
  ASSERT_TRUE(T.WaitForExit(3 * kHoldMs + pty::kWaitMs)) << T.Dump();
  T.Pause(20);
  EXPECT_EQ(T.TermSignal(), SIGTERM);
  const std::string& Out = T.RawOutput();
  const std::size_t Off = Out.find(kMetaOff);
  EXPECT_NE(Off, std::string::npos) << T.Dump();
  EXPECT_EQ(Out.find(kMetaOff, Off + 1), std::string::npos) << "given back once";
  EXPECT_TRUE(Out.ends_with(kMetaOff + "\x1b[0m\x1b[2J\x1b[H")) << T.Dump();
#endif
}

// ---- no terminal ----------------------------------------------------------------

struct TRun {
  int ExitCode = -1;
  std::string Out, Err;
};

// Runs the editor with standard input and output each either a terminal or
// not (input /dev/null, output a pipe); collects what reaches output and error.
TRun RunWithout(bool InTerminal, bool OutTerminal) {
  int Master = -1, Slave = -1;
  if (openpty(&Master, &Slave, nullptr, nullptr, nullptr) != 0) return {};
  int OutPipe[2], ErrPipe[2];
  if (pipe(OutPipe) != 0 || pipe(ErrPipe) != 0) return {};
  const pid_t Pid = fork();
  if (Pid == 0) {
    const int Null = open("/dev/null", O_RDONLY);
    dup2(InTerminal ? Slave : Null, 0);
    dup2(OutTerminal ? Slave : OutPipe[1], 1);
    dup2(ErrPipe[1], 2);
    execl(TARVELLO_BIN, TARVELLO_BIN, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(OutPipe[1]);
  close(ErrPipe[1]);
  close(Slave);
  TRun R;
  int Status = 0;
  waitpid(Pid, &Status, 0);
  R.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  auto Drain = [](int Fd, std::string& S) {
    fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) | O_NONBLOCK);
    char Buf[4096];
    for (ssize_t N; (N = read(Fd, Buf, sizeof Buf)) > 0;) S.append(Buf, static_cast<std::size_t>(N));
  };
  Drain(OutPipe[0], R.Out);
  Drain(ErrPipe[0], R.Err);
  if (OutTerminal) Drain(Master, R.Out);
  close(OutPipe[0]);
  close(ErrPipe[0]);
  close(Master);
  return R;
}

TEST(NoTerminal, TheEditorSaysSoAndWritesNothing) {
  struct Case {
    const char* Name;
    bool In, Out;
  };
  const Case Cases[] = {{"neither", false, false}, {"input only", true, false}, {"output only", false, true}};
  for (const Case& C : Cases) {
    const TRun R = RunWithout(C.In, C.Out);
    EXPECT_EQ(R.ExitCode, 1) << C.Name;
    EXPECT_EQ(R.Out, "") << C.Name;
    EXPECT_EQ(R.Err, "tarvello: standard input and output must be a terminal\n") << C.Name;
  }
}

}  // namespace
}  // namespace editor_e2e
