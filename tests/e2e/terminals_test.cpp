// The editor in the terminals of today: a UTF-8 terminal emulator shows the
// same glyphs as the Linux console, characters typed as UTF-8 arrive as their
// CP437 codes, a terminal smaller than 80x25 is asked to grow or refused, a
// resized window gets its screen back, and no terminal at all is refused.
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "EditorSession.h"

namespace editor_e2e {
namespace {

const char* const kKeyEcho = TARVELLO_PROGRAMS "/keyecho";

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
  EXPECT_EQ(U.rfind("\x1b[0m\x1b[2J", 0), 0u) << Emulator.Dump();
  EXPECT_EQ(U.find("\x1b(U"), std::string::npos);
  EXPECT_NE(U.find(Utf8Of(std::string(75, '\xdf'))), std::string::npos);
  EXPECT_EQ(Console.RawOutput().rfind("\x1b(U\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_NE(Console.RawOutput().find(std::string(75, '\xdf')), std::string::npos);
}

TEST(TerminalsUtf8, TheChoiceFollowsTheLocaleAndTerm) {
  struct Case {
    const char* Term;
    const char* Locale;
    bool Utf8;
  };
  const Case Cases[] = {{"xterm-256color", "C.UTF-8", true},
                        {"tmux-256color", "C.UTF-8", true},
                        {"linux", "C.UTF-8", false},
                        {"ansi-bbs", "C.UTF-8", false},
                        {"syncterm", "C.UTF-8", false},
                        {"xterm-256color", "C", false}};
  const std::string Bar75(75, '\xdf');
  for (const Case& C : Cases) {
    TPtyTerminal T;
    T.SetEnv("TERM", C.Term);
    T.SetEnv("LC_ALL", C.Locale);
    ASSERT_TRUE(T.Start(TARVELLO_BIN));
    const std::string Want = C.Utf8 ? Utf8Of(Bar75) : Bar75;
    EXPECT_TRUE(T.WaitForRaw(Want)) << C.Term << " " << C.Locale << "\n" << T.Dump();
    EXPECT_EQ(T.RawOutput().rfind("\x1b(U", 0) == 0, !C.Utf8) << C.Term << " " << C.Locale;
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

// ---- the size of the terminal ----------------------------------------------------

TEST(TerminalSize, TooSmallATerminalIsAskedToGrowThenRefused) {
  struct Case {
    int Cols, Rows;
  };
  const Case Cases[] = {{80, 24}, {79, 25}, {40, 12}};
  for (const Case& C : Cases) {
    TPtyTerminal T;
    T.SetSize(C.Cols, C.Rows);
    ASSERT_TRUE(T.Start(TARVELLO_BIN));
    ASSERT_TRUE(T.WaitForExit()) << T.Dump();
    T.Pause(20);
    const std::string Size = std::to_string(C.Cols) + "x" + std::to_string(C.Rows);
    EXPECT_EQ(T.ExitCode(), 1) << Size;
    // The request, then the terminal as it was (output processing again turns
    // the message's LF into CR LF) and the one line of the message.
    EXPECT_EQ(T.RawOutput(),
              "\x1b[8;25;80t" "tarvello: needs a terminal of at least 80x25; this one is " + Size + "\r\n")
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

using EditorResized = EditorSession;

TEST_F(EditorResized, AResizedWindowGetsTheWholeScreenBackFromTheShadowScreen) {
  TypeTo("Hello" + kDown + "\xdb", 6, 2);
  T.Write(std::string(1, '\x1b') + "OP");  // F1 types the set's first character
  T.WaitForQuiet(50);
  const TScreenShot Before = Shot(T);
  const int X = T.CursorX(), Y = T.CursorY();
  // Too small: nothing is drawn into it.
  std::size_t From = T.Mark();
  T.Resize(80, 24);
  T.Pause(200);
  EXPECT_EQ(T.RawSince(From), "") << T.Dump();
  // Big enough again: cleared and repainted as it was.
  From = T.Mark();
  T.Resize(80, 25);
  ASSERT_TRUE(T.WaitForRaw("\x1b[0m\x1b[2J", From)) << T.Dump();
  T.WaitForQuiet(100);
  EXPECT_TRUE(Shot(T) == Before) << FirstDifference(Shot(T), Before) << "\n" << T.Dump();
  EXPECT_EQ(T.CursorX(), X);
  EXPECT_EQ(T.CursorY(), Y);
  // A bigger window is repainted too, and typing goes on where it was.
  From = T.Mark();
  T.Resize(100, 30);
  ASSERT_TRUE(T.WaitForRaw("\x1b[0m\x1b[2J", From)) << T.Dump();
  T.WaitForQuiet(100);
  EXPECT_TRUE(Shot(T) == Before) << FirstDifference(Shot(T), Before);
  TypeTo("!", X + 1, Y);
  EXPECT_EQ(Text(1, 1, 5), "Hello");
  EXPECT_EQ(T.Char(X, Y), '!');
  ExitEditor();
  EXPECT_EQ(T.ExitCode(), 0);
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
