// The pseudo-terminal harness itself: CP437 mapping, attributes, cursor,
// typing, files, termios, exit status and clean-up, checked against plain
// system programs.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "PtyTerminal.h"

namespace {

using pty::TPtyTerminal;

// Runs cat on a file holding Bytes and waits until it has printed them all.
void ShowBytes(TPtyTerminal& T, const std::string& Bytes) {
  // The file lands in the terminal's own directory, which is also the program's working directory,
  // so cat can open it by its bare name.
  T.WriteFile("bytes.bin", Bytes);
  // Raw, so that the terminal passes every byte unchanged.
  ASSERT_TRUE(T.Start("/bin/sh", {"-c", "stty raw -echo; cat bytes.bin"}));
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
  // Exit can be seen before the last output has been read from the terminal, so the short pause
  // lets it arrive before the size is checked.
  T.Pause(20);
  // An equal count shows that no byte was dropped or added; with raw mode off, output processing
  // would turn each newline into a carriage return and newline and make the count larger.
  ASSERT_EQ(T.RawOutput().size(), Bytes.size()) << T.Dump();
}

// Collecting into a set and requiring 256 distinct code points shows the table is one-to-one, and
// the reverse lookup must give back the same byte for each.
TEST(Cp437Table, IsOneToOneAndRoundTrips) {
  std::set<char32_t> Seen;
  for (int B = 0; B < 256; ++B) {
    const char32_t U = pty::Cp437ToUnicode(static_cast<std::uint8_t>(B));
    Seen.insert(U);
    std::uint8_t Back = 0;
    ASSERT_TRUE(pty::UnicodeToCp437(U, Back)) << B;
    EXPECT_EQ(Back, B);
  }
  EXPECT_EQ(Seen.size(), 256u);
  std::uint8_t B = 0;
  // A code point outside the table must be refused rather than mapped to some byte.
  EXPECT_FALSE(pty::UnicodeToCp437(0x4E00, B));
}

TEST(Cp437Table, KnownGlyphs) {
  struct Case {
    std::uint8_t Byte;
    char32_t Code;
  };
  const Case Cases[] = {{0x01, 0x263A}, {0x1B, 0x2190}, {0x41, 'A'},     {0x7F, 0x2302},
                        {0x80, 0x00C7}, {0xB0, 0x2591}, {0xB3, 0x2502},  {0xC4, 0x2500},
                        {0xC9, 0x2554}, {0xDB, 0x2588}, {0xDF, 0x2580},  {0xE1, 0x00DF},
                        {0xF9, 0x2219}, {0xFE, 0x25A0}, {0xFF, 0x00A0}};
  for (const auto& C : Cases) EXPECT_EQ(pty::Cp437ToUnicode(C.Byte), C.Code) << int(C.Byte);
}

TEST(Cp437Translator, TranslatesOnlyTextBytes) {
  struct Case {
    const char* Name;
    std::string In;
    std::string Out;
  };
  // The four controls a terminal acts on (bell, backspace, line feed, carriage return) pass
  // unchanged, other control bytes and NUL become glyphs, escape sequences pass, charset
  // designations vanish whole, and after a two-byte escape the following byte is plain text again.
  const Case Cases[] = {
      {"ascii passes", "Hello", "Hello"},
      {"high byte", "\xB3", "\u2502"},
      {"control glyph", "\x01\x1A", "\u263A\u2192"},
      {"acted-on controls pass", std::string("\x07\x08\n\r", 4), std::string("\x07\x08\n\r", 4)},
      {"nul glyph", std::string("\0", 1), "\u2400"},
      {"sgr passes", "\x1b[0;1;33m\xDB", "\x1b[0;1;33m\u2588"},
      {"cursor move passes", "\x1b[25;80H", "\x1b[25;80H"},
      {"private mode with bel", "\x1b[?112c\x07", "\x1b[?112c\x07"},
      {"designation dropped", "\x1b(UA\x1b)0B", "AB"},
      {"two-byte escape passes", "\x1b" "7x", "\x1b" "7x"},
  };
  for (const auto& C : Cases) {
    // Each case gets a fresh translator so that no half-read escape from a previous case carries
    // over.
    pty::TCp437Translator T;
    EXPECT_EQ(T.Translate(C.In), C.Out) << C.Name;
  }
}

// The translator must remember a part-read escape between calls: ESC, then "[1", then "m" finish
// one SGR sequence, and "ESC (" followed in the next chunk by "U" is still dropped as a
// designation, leaving two box glyphs.
TEST(Cp437Translator, KeepsStateAcrossChunks) {
  pty::TCp437Translator T;
  std::string Out = T.Translate("\x1b");
  Out += T.Translate("[1");
  Out += T.Translate("m\xC4\x1b(");
  Out += T.Translate("U\xC4");
  EXPECT_EQ(Out, "\x1b[1m\u2500\u2500");
}

TEST(PtyScreen, ShowsEveryCp437CellByte) {
  // Every byte but the five a terminal acts on, 32 to a row from row 1.
  std::string Bytes;
  std::string Expected;
  int Row = 0;
  for (int B = 0; B < 256; ++B) {
    // These five bytes would move the cursor or start an escape instead of filling a cell, leaving
    // 251 bytes over eight rows, the last with 27.
    if (B == 7 || B == 8 || B == 10 || B == 13 || B == 27) continue;
    // Counting on Expected rather than Bytes ignores the escape bytes already added, so a cursor
    // move to the next row is emitted before every 32nd cell byte.
    if (Expected.size() % 32 == 0) Bytes += "\x1b[" + std::to_string(++Row) + ";1H";
    Bytes += static_cast<char>(B);
    Expected += static_cast<char>(B);
  }
  TPtyTerminal T;
  ShowBytes(T, Bytes);
  for (std::size_t I = 0; I < Expected.size(); ++I) {
    const int X = static_cast<int>(I % 32) + 1;
    const int Y = static_cast<int>(I / 32) + 1;
    EXPECT_EQ(T.Char(X, Y), static_cast<std::uint8_t>(Expected[I])) << "byte " << int(std::uint8_t(Expected[I]));
  }
}

TEST(PtyScreen, AUtf8ScreenDecodesUtf8) {
  // The glyphs of all 256 CP437 bytes as UTF-8, 32 to a row from row 1.
  std::string Bytes;
  // No byte is skipped here because each is sent as its multi-byte UTF-8 glyph, so all 256 fill
  // exactly eight rows.
  for (int B = 0; B < 256; ++B) {
    if (B % 32 == 0) Bytes += "\x1b[" + std::to_string(B / 32 + 1) + ";1H";
    pty::AppendUtf8(Bytes, pty::Cp437ToUnicode(static_cast<std::uint8_t>(B)));
  }
  TPtyTerminal T;
  T.SetScreenCharset(pty::TScreenCharset::Utf8);
  ShowBytes(T, Bytes);
  // The UTF-8 screen must decode each glyph back to the CP437 byte it stands for.
  for (int B = 0; B < 256; ++B) EXPECT_EQ(T.Char(B % 32 + 1, B / 32 + 1), B) << "byte " << B;
}

TEST(PtyTerminal, SizeAndResize) {
  TPtyTerminal T;
  // Set before Start, the size is the one the program first sees; stty size prints rows before
  // columns, hence "30 100".
  T.SetSize(100, 30);
  ASSERT_TRUE(T.Start("/bin/sh", {"-c", "stty size; read x; stty size"}));
  ASSERT_TRUE(T.WaitForRaw("30 100")) << T.Dump();
  T.Resize(90, 27);
  // The carriage return completes the pending read so the shell runs the second stty size after
  // the resize.
  T.Write("\r");
  ASSERT_TRUE(T.WaitForRaw("27 90")) << T.Dump();
  EXPECT_EQ(T.Cols(), 90);
  EXPECT_EQ(T.Rows(), 27);
}

TEST(PtyScreen, CharsetDesignationChangesNothing) {
  TPtyTerminal T;
  // Neither "ESC ( U", "ESC ( 0" nor "ESC ) 0" with shift-out alters what is stored: q and x stay
  // as themselves, and the shift-out byte takes a cell as a glyph.
  ShowBytes(T, "\x1b(U" "qx\xC4\xB3" "\x1b(0" "qx" "\x1b)0\x0e" "q");
  EXPECT_EQ(T.Row(1).substr(0, 7), "qx\xC4\xB3qx\x0e") << T.Dump();
}

TEST(PtyScreen, AttributesFromSgr) {
  struct Case {
    const char* Sgr;
    std::uint8_t Attr;
  };
  // Attributes follow the PC layout: foreground in bits 0-2, bright in bit 3, background in bits
  // 4-6, blink in bit 7; ANSI and PC swap red and blue, so ANSI 3 yellow is PC 6, and bold, blink,
  // yellow and cyan give 0x80+0x30+0x08+0x06 = 0xBE.
  const Case Cases[] = {
      {"", 0x07},                 // the terminal's own colours
      {"\x1b[0m", 0x07},
      {"\x1b[1m", 0x0F},          // bold is bright
      {"\x1b[0;1;33m", 0x0E},     // yellow
      {"\x1b[0;31m", 0x04},       // ANSI red is PC 4
      {"\x1b[0;34m", 0x01},       // ANSI blue is PC 1
      {"\x1b[0;36m", 0x03},
      {"\x1b[0;33m", 0x06},       // brown
      {"\x1b[0;30;47m", 0x70},
      {"\x1b[0;37;44m", 0x17},
      {"\x1b[0;1;37;41m", 0x4F},
      {"\x1b[0;5;37;44m", 0x97},  // blink is bit 7
      {"\x1b[0;1;5;33;46m", 0xBE},
      {"\x1b[0;92m", 0x0A},       // a bright index given directly
      {"\x1b[0;1;91m", 0x0C},     // bright index and bold together
      {"\x1b[0;7m", 0x70},        // reverse
  };
  std::string Bytes;
  int Y = 0;
  // Each case gets its own row and starts with a reset, so no attribute leaks from the case
  // before.
  for (const auto& C : Cases) Bytes += "\x1b[" + std::to_string(++Y) + ";1H\x1b[0m" + C.Sgr + "X";
  TPtyTerminal T;
  ShowBytes(T, Bytes);
  Y = 0;
  for (const auto& C : Cases) {
    ++Y;
    EXPECT_EQ(T.Char(1, Y), 'X') << Y;
    EXPECT_EQ(T.Attr(1, Y), C.Attr) << "row " << Y;
  }
}

TEST(PtyScreen, ClearedScreenTakesCurrentBackground) {
  TPtyTerminal T;
  // Erasing the whole screen under a blue background must fill every cell with a space in grey on
  // blue, 0x17, checked at both corners of the 80 by 25 screen.
  ShowBytes(T, "\x1b[0;44m\x1b[2J\x1b[1;1H");
  EXPECT_EQ(T.Attr(1, 1), 0x17);
  EXPECT_EQ(T.Attr(80, 25), 0x17);
  EXPECT_EQ(T.Char(80, 25), ' ');
}

TEST(PtyScreen, CursorPosition) {
  struct Case {
    const char* Bytes;
    int X, Y;
  };
  // Writing moves the cursor past the text, so "AB" from column 5 leaves it at 7, and carriage
  // return with line feed goes to column 1 of the next row.
  const Case Cases[] = {{"", 1, 1},
                        {"\x1b[12;34H", 34, 12},
                        {"\x1b[25;80H", 80, 25},
                        {"\x1b[3;5HAB", 7, 3},
                        {"\x1b[2J\x1b[1;1H", 1, 1},
                        {"\x1b[5;5HA\r\n", 1, 6}};
  for (const auto& C : Cases) {
    TPtyTerminal T;
    ShowBytes(T, C.Bytes);
    EXPECT_EQ(T.CursorX(), C.X) << T.Dump();
    EXPECT_EQ(T.CursorY(), C.Y) << T.Dump();
  }
}

TEST(PtyScreen, RowGivesAllEightyCells) {
  TPtyTerminal T;
  // Placing "abc" in columns 78 to 80 shows that Row pads with spaces to the full width and that
  // text does not run on into the next row.
  ShowBytes(T, "\x1b[4;78Habc");
  EXPECT_EQ(T.Row(4), std::string(77, ' ') + "abc");
  EXPECT_EQ(T.Row(5), std::string(80, ' '));
  EXPECT_TRUE(T.ScreenContains("abc"));
  EXPECT_FALSE(T.ScreenContains("abcd"));
}

TEST(PtyTerminal, KeepsRawOutputExactly) {
  std::string Bytes;
  for (int B = 0; B < 256; ++B) Bytes += static_cast<char>(B);
  TPtyTerminal T;
  T.WriteFile("bytes.bin", Bytes);
  // The terminal is cooked: stty makes it pass bytes unchanged.
  ASSERT_TRUE(T.Start("/bin/sh", {"-c", "stty raw -echo; cat bytes.bin"}));
  ASSERT_TRUE(T.WaitForExit());
  T.Pause(20);
  EXPECT_EQ(T.RawOutput(), Bytes);
}

TEST(PtyTerminal, TypedBytesReachTheProgram) {
  TPtyTerminal T;
  ASSERT_TRUE(T.Start("/bin/cat"));
  // In cooked mode the carriage return becomes a newline and is echoed, so the first "hello" is
  // the echo and the second is cat's output.
  T.Write("hello\r");
  ASSERT_TRUE(T.WaitForRaw("hello\r\nhello\r\n")) << T.Dump();
  EXPECT_EQ(T.Row(1).substr(0, 5), "hello");
  EXPECT_EQ(T.Row(2).substr(0, 5), "hello");
  // Mark records how much raw output exists now; the wait and RawSince then look only at what
  // comes after it.
  const std::size_t M = T.Mark();
  T.Write("x\r");
  ASSERT_TRUE(T.WaitForRaw("x\r\nx\r\n", M)) << T.Dump();
  EXPECT_EQ(T.RawSince(M), "x\r\nx\r\n");
  T.Write("\x04");  // end of input in cooked mode
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
  EXPECT_EQ(T.ExitCode(), 0);
}

TEST(PtyTerminal, WindowSizeAndTerm) {
  TPtyTerminal T;
  // With no settings given, the program sees an 80 by 25 window and TERM set to linux.
  ASSERT_TRUE(T.Start("/bin/sh", {"-c", "echo \"[$(stty size)] [$TERM]\""}));
  ASSERT_TRUE(T.WaitForText("[25 80] [linux]")) << T.Dump();
}

TEST(PtyTerminal, SetEnvReachesTheProgram) {
  TPtyTerminal T;
  T.SetEnv("TARVELLO_PROBE", "seen");
  // SetEnv both adds new variables and overrides the default TERM.
  T.SetEnv("TERM", "xterm");
  ASSERT_TRUE(T.Start("/bin/sh", {"-c", "echo \"$TARVELLO_PROBE/$TERM\""}));
  ASSERT_TRUE(T.WaitForText("seen/xterm")) << T.Dump();
}

TEST(PtyTerminal, RunsInItsOwnDirectory) {
  std::string Dir;
  {
    TPtyTerminal T;
    Dir = T.Dir();
    EXPECT_TRUE(std::filesystem::is_directory(Dir));
    T.WriteFile("in.txt", "given");
    // The program's output, its working directory and its exit status are each checked after it
    // ends, and the directory must be removed once the terminal is destroyed.
    ASSERT_TRUE(T.Start("/bin/sh", {"-c", "cat in.txt; pwd; echo made > out.txt; exit 3"}));
    ASSERT_TRUE(T.WaitForExit());
    EXPECT_EQ(T.ExitCode(), 3);
    EXPECT_EQ(T.TermSignal(), 0);
    ASSERT_TRUE(T.WaitForText("given")) << T.Dump();
    EXPECT_TRUE(T.ScreenContains(Dir));
    EXPECT_TRUE(T.FileExists("out.txt"));
    EXPECT_FALSE(T.FileExists("nothing.txt"));
    EXPECT_EQ(T.ReadFile("out.txt"), "made\n");
  }
  EXPECT_FALSE(std::filesystem::exists(Dir));
}

TEST(PtyTerminal, EachTerminalHasAFreshDirectory) {
  // Each terminal gets its own directory, which starts empty.
  TPtyTerminal A, B;
  EXPECT_NE(A.Dir(), B.Dir());
  EXPECT_TRUE(std::filesystem::is_empty(A.Dir()));
}

TEST(PtyTerminal, KeptDirectoryStays) {
  std::string Dir;
  {
    TPtyTerminal T;
    // With KeepDir the directory outlives the terminal, so the test removes it itself.
    T.KeepDir();
    Dir = T.Dir();
  }
  EXPECT_TRUE(std::filesystem::is_directory(Dir));
  std::filesystem::remove_all(Dir);
}

TEST(PtyTerminal, ReadsTheProgramsTermios) {
  TPtyTerminal T;
  const termios& Before = T.InitialTermios();
  // sleep keeps the program alive so that its raw settings are still in force when read; before it
  // runs, the terminal starts cooked, with canonical input and echo.
  ASSERT_TRUE(T.Start("/bin/sh", {"-c", "stty raw -echo; echo ready; sleep 20"}));
  EXPECT_TRUE(T.InitialTermios().c_lflag & ICANON);
  EXPECT_TRUE(T.InitialTermios().c_lflag & ECHO);
  ASSERT_TRUE(T.WaitForText("ready")) << T.Dump();
  termios Now{};
  // GetTermios reads the settings the program has set now, which must differ from the initial
  // ones.
  ASSERT_TRUE(T.GetTermios(Now));
  EXPECT_FALSE(Now.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(Now.c_oflag & OPOST);
  EXPECT_NE(Now.c_lflag, Before.c_lflag);
}

TEST(PtyTerminal, FailedStartShowsAsExitCode127) {
  TPtyTerminal T;
  // Start still succeeds when the program cannot be run; the failure shows only as exit code 127.
  ASSERT_TRUE(T.Start("/nonexistent/program"));
  ASSERT_TRUE(T.WaitForExit());
  EXPECT_EQ(T.ExitCode(), 127);
}

TEST(PtyTerminal, WaitsEndAtTheirTimeOut) {
  TPtyTerminal T;
  ASSERT_TRUE(T.Start("/bin/sleep", {"20"}));
  // Since sleep prints nothing, each wait must give up at its time-out and report false, while a
  // quiet wait succeeds once 50 ms pass with no output.
  EXPECT_FALSE(T.WaitForText("never", 100));
  EXPECT_FALSE(T.WaitForRaw("never", 0, 100));
  EXPECT_FALSE(T.WaitForExit(100));
  EXPECT_TRUE(T.WaitForQuiet(50, 1000));
  EXPECT_TRUE(T.Running());
}

TEST(PtyTerminal, QuietWaitEndsWhileOutputFlows) {
  TPtyTerminal T;
  // Output every 10 ms means 200 ms of quiet never comes within the 500 ms allowed.
  ASSERT_TRUE(T.Start("/bin/sh", {"-c", "while :; do echo x; sleep 0.01; done"}));
  EXPECT_FALSE(T.WaitForQuiet(200, 500));
}

TEST(PtyTerminal, KillsTheProgramWhenDestroyed) {
  pid_t Pid = -1;
  {
    TPtyTerminal T;
    ASSERT_TRUE(T.Start("/bin/sleep", {"30"}));
    Pid = T.Pid();
    EXPECT_TRUE(T.Running());
  }
  // Killed and reaped: the process id no longer exists.
  EXPECT_EQ(kill(Pid, 0), -1);
  // A zombie would still answer kill with signal 0, so ESRCH shows that the process was both
  // killed and reaped.
  EXPECT_EQ(errno, ESRCH);
}

TEST(PtyTerminal, ClosedMasterHangsUpTheProgram) {
  TPtyTerminal T;
  ASSERT_TRUE(T.Start("/bin/sleep", {"30"}));
  T.Pause(50);
  T.CloseMaster();
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
  // Closing the master end hangs up the terminal, and the program dies by SIGHUP rather than
  // exiting.
  EXPECT_EQ(T.TermSignal(), SIGHUP);
}

TEST(PtyTerminal, IgnoredHangupLetsTheProgramSeeEndOfInput) {
  TPtyTerminal T;
  T.SetIgnoreHangup(true);
  // cat in raw mode ends on end of input; SIGHUP would otherwise kill it.
  ASSERT_TRUE(T.Start("/bin/sh", {"-c", "stty raw -echo; echo ready; cat; exit 7"}));
  ASSERT_TRUE(T.WaitForText("ready")) << T.Dump();
  // With SIGHUP ignored, closing the master gives cat end of input instead, and the shell goes on
  // to exit 7.
  T.CloseMaster();
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
  EXPECT_EQ(T.ExitCode(), 7);
}

// The line of /proc/self/status that starts with Field, as the program saw it.
std::string StatusLine(const std::string& Status, const std::string& Field) {
  // The field is found anywhere in the text, and the line is cut at the first carriage return or
  // newline, since output through the terminal ends lines with both; a missing field gives an
  // empty string.
  const std::size_t At = Status.find(Field);
  if (At == std::string::npos) return "";
  return Status.substr(At, Status.find_first_of("\r\n", At) - At);
}

// Ignored and blocked signals pass through fork and exec: whatever the runner
// ignores (SIGXFSZ under a shell's trap, SIGINT and SIGQUIT under nohup or a
// background job) or blocks, the real-time signals the editor's tests send
// among them, the program starts with every signal at its default action and
// none blocked; SIGHUP is ignored only when asked.
TEST(PtyTerminal, TheProgramStartsWithDefaultSignalsAndNoneBlocked) {
  struct Case {
    const char* Name;
    bool IgnoreHangup;
    const char* Ignored;  // the SigIgn mask the program sees
  };
  // In the SigIgn mask bit 0 stands for signal 1, SIGHUP, so the second case expects that signal
  // alone ignored.
  const Case Cases[] = {{"plain", false, "SigIgn:\t0000000000000000"},
                        {"hangup ignored", true, "SigIgn:\t0000000000000001"}};
  // The runner's own state, put back after each start.
  const int RunnerIgnores[] = {SIGXFSZ, SIGINT, SIGQUIT, SIGPIPE, SIGUSR1, SIGTTOU, SIGRTMIN, SIGRTMAX};
  const int RunnerBlocks[] = {SIGTERM, SIGUSR2, SIGCHLD, SIGWINCH, SIGRTMIN + 1, SIGRTMAX - 1};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Saved is indexed by signal number, so NSIG entries cover every signal used here.
    struct sigaction Ignore {}, Saved[NSIG];
    Ignore.sa_handler = SIG_IGN;
    sigemptyset(&Ignore.sa_mask);
    for (int Sig : RunnerIgnores) ASSERT_EQ(sigaction(Sig, &Ignore, &Saved[Sig]), 0);
    sigset_t Block, SavedMask;
    sigemptyset(&Block);
    for (int Sig : RunnerBlocks) sigaddset(&Block, Sig);
    ASSERT_EQ(sigprocmask(SIG_BLOCK, &Block, &SavedMask), 0);

    TPtyTerminal T;
    T.SetIgnoreHangup(C.IgnoreHangup);
    const bool Started = T.Start("/bin/cat", {"/proc/self/status"});
    // The runner's mask and actions are put back before any ASSERT can return early, so a failed
    // start does not leave the test process with these signals ignored or blocked.
    sigprocmask(SIG_SETMASK, &SavedMask, nullptr);
    for (int Sig : RunnerIgnores) sigaction(Sig, &Saved[Sig], nullptr);
    ASSERT_TRUE(Started);
    ASSERT_TRUE(T.WaitForExit()) << T.Dump();
    // In the status file SigCgt comes after SigBlk and SigIgn, so seeing it means both lines have
    // been read.
    ASSERT_TRUE(T.WaitForRaw("SigCgt")) << T.Dump();
    const std::string Status = T.RawOutput();
    EXPECT_EQ(StatusLine(Status, "SigIgn:"), C.Ignored) << Status;
    EXPECT_EQ(StatusLine(Status, "SigBlk:"), "SigBlk:\t0000000000000000") << Status;
  }
}

}  // namespace
