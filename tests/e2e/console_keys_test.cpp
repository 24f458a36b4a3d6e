// The console layer in a real terminal: keyecho prints every key the
// keyboard object decodes from the bytes typed into a pseudo-terminal, and
// the tests check the start-up bytes, raw mode, every key sequence and the
// ways the program ends.
#include <signal.h>
#include <termios.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PtyTerminal.h"

namespace {

using pty::TPtyTerminal;

const char* const kKeyEcho = TARVELLO_PROGRAMS "/keyecho";

// The bytes the program prints for keys: "K 65" lines, one per key.
std::string Lines(const std::vector<std::string>& Keys) {
  // Each code becomes one "K <code>\r\n" line, in order; for example Lines({"0 72", "0 80"}) gives
  // "K 0 72\r\nK 0 80\r\n", and an empty list gives "", which is how a case says that its bytes
  // make no key.
  std::string S;
  for (const auto& K : Keys) S += "K " + K + "\r\n";
  return S;
}

// Compares only the flag words, the control characters and the two speeds, so two states match
// when these agree even if other members of termios differ.
bool SameTermios(const termios& A, const termios& B) {
  return A.c_iflag == B.c_iflag && A.c_oflag == B.c_oflag && A.c_cflag == B.c_cflag &&
         A.c_lflag == B.c_lflag && std::memcmp(A.c_cc, B.c_cc, sizeof A.c_cc) == 0 &&
         cfgetispeed(&A) == cfgetispeed(&B) && cfgetospeed(&A) == cfgetospeed(&B);
}

// Each test gets its own keyecho process on a fresh pseudo-terminal, started in SetUp and shut
// down with the fixture.
class KeyEcho : public ::testing::Test {
 protected:
  TPtyTerminal T;

  void SetUp() override {
    ASSERT_TRUE(T.Start(kKeyEcho));
    // Waiting for the size line first means the start-up output is already on screen, so every
    // Mark taken later points past it and the start-up test sees it complete.
    ASSERT_TRUE(T.WaitForRaw("SIZE 80 25\r\n")) << T.Dump();
  }

  // Types Bytes with one write (a lone Esc with its pause) and gives what the
  // program printed for them. A marker key typed afterwards shows that the
  // program is done with them; its line is not part of the result.
  std::string Typed(const std::string& Bytes, const std::string& Expected) {
    // The result holds only what the program printed after this offset, so output from earlier
    // cases never leaks into a later comparison.
    const std::size_t From = T.Mark();
    if (Bytes == "\x1b") T.WriteEsc();
    else T.Write(Bytes);
    // With no key expected there is nothing to wait for, so the case rests on the longer pause and
    // on the marker alone.
    if (!Expected.empty()) T.WaitForRaw(Expected, From);
    // Time for a decoder still inside the sequence to give up waiting.
    T.Pause(Expected.empty() ? 150 : 25);
    // The marker is "z", which prints as "K 122"; if it never shows, the raw output comes back
    // tagged "<no marker>" so the failed comparison shows what arrived.
    const std::string Marker = Lines({"122"});
    T.Write("z");
    if (!T.WaitForRaw(Marker, From)) return T.RawSince(From) + "<no marker>";
    std::string Out = T.RawSince(From);
    // rfind cuts at the last marker line, so a "K 122" made by the typed bytes themselves stays in
    // the result; typing "A" gives "K 65\r\nK 122\r\n" and returns "K 65\r\n".
    return Out.substr(0, Out.rfind(Marker));
  }
};

// A key is one code for a plain byte, or "0 " and a scan code for an extended key; an empty list
// means the bytes must print nothing.
struct KeyCase {
  const char* Name;
  std::string Bytes;
  std::vector<std::string> Keys;
};

TEST_F(KeyEcho, StartUpResetsAndClearsTheTerminal) {
  // rfind with a start position of 0 can only match at the very beginning, so this checks that the
  // output starts with these bytes, which include resetting the attributes, clearing the screen
  // and homing the cursor.
  EXPECT_EQ(T.RawOutput().rfind("\x1b(U\x1b[0m\x1b[2J\x1b[1;1H", 0), 0u) << T.Dump();
  // The trailing blank checks that nothing follows the size on row 1, and the cursor on row 2
  // shows that the line ended with CR LF.
  EXPECT_EQ(T.Row(1).substr(0, 11), "SIZE 80 25 ");
  EXPECT_EQ(T.Attr(1, 1), 7);
  EXPECT_EQ(T.CursorX(), 1);
  EXPECT_EQ(T.CursorY(), 2);
}

TEST_F(KeyEcho, TerminalIsRawWhileRunning) {
  termios Now{};
  ASSERT_TRUE(T.GetTermios(Now));
  EXPECT_FALSE(Now.c_lflag & ECHO);
  EXPECT_FALSE(Now.c_lflag & ICANON);
  EXPECT_FALSE(Now.c_lflag & ISIG);
  EXPECT_FALSE(Now.c_lflag & IEXTEN);
  EXPECT_FALSE(Now.c_iflag & (ICRNL | IXON | ISTRIP | INLCR | IGNCR));
  EXPECT_FALSE(Now.c_oflag & OPOST);
  EXPECT_EQ(Now.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  // VMIN 1 with VTIME 0 makes each read wait for at least one byte with no timer, so timing out a
  // partial sequence is left to the decoder.
  EXPECT_EQ(Now.c_cc[VMIN], 1);
  EXPECT_EQ(Now.c_cc[VTIME], 0);
}

// Bytes a cooked terminal would act on arrive as keys, unechoed.
TEST_F(KeyEcho, ControlBytesArriveAsKeys) {
  // Each case is typed alone with its own marker; Ctrl-C, Ctrl-Z, Ctrl-backslash, Ctrl-S and
  // Ctrl-Q only come through because ISIG and IXON are off, and CR stays 13 because ICRNL is off.
  const KeyCase Cases[] = {
      {"letter", "A", {"65"}},
      {"Ctrl-C", "\x03", {"3"}},
      {"Ctrl-Z", "\x1a", {"26"}},
      {"Ctrl-backslash", "\x1c", {"28"}},
      {"Ctrl-S", "\x13", {"19"}},
      {"Ctrl-Q", "\x11", {"17"}},
      {"Ctrl-V", "\x16", {"22"}},
      {"Ctrl-D", "\x04", {"4"}},
      {"CR stays CR", "\r", {"13"}},
      {"LF", "\n", {"10"}},
      {"Tab", "\t", {"9"}},
      {"8-bit byte", "\xe9", {"233"}},
      {"DEL is Backspace", "\x7f", {"8"}},
      {"Backspace", "\x08", {"8"}},
      {"burst of characters", "ab", {"97", "98"}},
  };
  for (const auto& C : Cases) EXPECT_EQ(Typed(C.Bytes, Lines(C.Keys)), Lines(C.Keys)) << C.Name;
  EXPECT_TRUE(T.Running());
}

TEST_F(KeyEcho, EscapeSequences) {
  // Lower-case letters after Esc are Alt keys, so an upper-case letter or punctuation comes out as
  // that byte and then 27 ("\x1bX" gives 88, 27); unknown or dropped sequences must print nothing
  // and must not swallow the marker.
  const KeyCase Cases[] = {
      {"Up", "\x1b[A", {"0 72"}},
      {"Down", "\x1b[B", {"0 80"}},
      {"Right", "\x1b[C", {"0 77"}},
      {"Left", "\x1b[D", {"0 75"}},
      {"Home ESC [ H", "\x1b[H", {"0 71"}},
      {"End ESC [ K", "\x1b[K", {"0 79"}},
      {"PgDn ESC [ U", "\x1b[U", {"0 81"}},
      {"PgUp ESC [ V", "\x1b[V", {"0 73"}},
      {"keypad 5", "\x1b[G", {"53"}},
      {"End ESC [ 4 ~", "\x1b[4~", {"0 79"}},
      {"PgUp ESC [ 5 ~", "\x1b[5~", {"0 73"}},
      {"PgDn ESC [ 6 ~", "\x1b[6~", {"0 81"}},
      {"F1 console", "\x1b[[A", {"0 59"}},
      {"F2 console", "\x1b[[B", {"0 60"}},
      {"F3 console", "\x1b[[C", {"0 61"}},
      {"F4 console", "\x1b[[D", {"0 62"}},
      {"F5 console", "\x1b[[E", {"0 63"}},
      {"unknown console F-key", "\x1b[[Z", {}},
      {"Home ESC [ 1 ~", "\x1b[1~", {"0 71"}},
      {"F5", "\x1b[15~", {"0 63"}},
      {"unknown after ESC [ 1 5", "\x1b[15A", {}},
      {"F6", "\x1b[17~", {"0 64"}},
      {"F7", "\x1b[18~", {"0 65"}},
      {"F8", "\x1b[19~", {"0 66"}},
      {"unknown after ESC [ 1", "\x1b[1A", {}},
      {"Ins", "\x1b[2~", {"0 82"}},
      {"F9", "\x1b[20~", {"0 67"}},
      {"F10", "\x1b[21~", {"0 68"}},
      {"F11", "\x1b[23~", {"0 133"}},
      {"F12", "\x1b[24~", {"0 134"}},
      {"Shift-F3 console", "\x1b[25~", {"0 86"}},
      {"Shift-F4 console", "\x1b[26~", {"0 87"}},
      {"Shift-F5 console", "\x1b[28~", {"0 88"}},
      {"Shift-F6 console", "\x1b[29~", {"0 89"}},
      {"unknown after ESC [ 2", "\x1b[2A", {}},
      {"Del", "\x1b[3~", {"0 83"}},
      {"Shift-F7 console", "\x1b[31~", {"0 90"}},
      {"Shift-F8 console", "\x1b[32~", {"0 91"}},
      {"Shift-F9 console", "\x1b[33~", {"0 92"}},
      {"Shift-F10 console", "\x1b[34~", {"0 93"}},
      {"unknown after ESC [ 3", "\x1b[3A", {}},
      {"Up ESC O", "\x1bOA", {"0 72"}},
      {"Down ESC O", "\x1bOB", {"0 80"}},
      {"Right ESC O", "\x1bOC", {"0 77"}},
      {"Left ESC O", "\x1bOD", {"0 75"}},
      {"End ESC O", "\x1bOF", {"0 79"}},
      {"Home ESC O", "\x1bOH", {"0 71"}},
      {"F1", "\x1bOP", {"0 59"}},
      {"F2", "\x1bOQ", {"0 60"}},
      {"F3", "\x1bOR", {"0 61"}},
      {"F4", "\x1bOS", {"0 62"}},
      {"unknown after ESC O", "\x1bOM", {}},
      {"Shift-Tab is dropped", "\x1b[Z", {}},
      {"Ctrl-Right is dropped", "\x1b[1;5C", {}},
      {"two sequences in one burst", "\x1b[A\x1b[B", {"0 72", "0 80"}},
      {"ESC LF", "\x1b\n", {"10"}},
      {"lone Esc", "\x1b", {"27"}},
      {"ESC ESC", "\x1b\x1b", {"27", "27"}},
      {"ESC upper-case letter", "\x1bX", {"88", "27"}},
      {"ESC punctuation", "\x1b.", {"46", "27"}},
  };
  for (const auto& C : Cases) EXPECT_EQ(Typed(C.Bytes, Lines(C.Keys)), Lines(C.Keys)) << C.Name;
}

TEST_F(KeyEcho, EscAndBracketAloneGivesNothing) {
  // Only the start of a sequence is written; after 200 ms, everything printed since the mark must
  // be the "a" line and the marker, so the dangling prefix made no key and did not eat the
  // following byte.
  const std::size_t From = T.Mark();
  T.Write("\x1b[");
  T.Pause(200);
  EXPECT_EQ(Typed("a", Lines({"97"})), Lines({"97"}));
  EXPECT_EQ(T.RawSince(From), Lines({"97", "122"}));
}

TEST_F(KeyEcho, AltKeys) {
  // Keys and Codes run in parallel, and the static_assert keeps their lengths equal; sizeof Keys
  // counts the closing NUL, hence the minus one. For example, Alt-q is "0 16" and Alt-= is "0
  // 131".
  const char Keys[] = "qwertyuiopasdfghjklzxcvbnm1234567890-=";
  const int Codes[] = {16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  30,  31,  32,
                       33,  34,  35,  36,  37,  38,  44,  45,  46,  47,  48,  49,  50,
                       120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131};
  static_assert(sizeof Keys - 1 == sizeof Codes / sizeof Codes[0]);
  for (std::size_t I = 0; I < sizeof Codes / sizeof Codes[0]; ++I) {
    if (Keys[I] == 'x') continue;  // Alt-X ends the program: tested below
    const std::string Expected = Lines({"0 " + std::to_string(Codes[I])});
    EXPECT_EQ(Typed(std::string("\x1b") + Keys[I], Expected), Expected) << "Alt-" << Keys[I];
  }
}

// The harness's key names, typed one after another, each as its own write.
TEST_F(KeyEcho, HarnessKeyNamesDecodeAsTheirKeys) {
  namespace k = pty::keys;
  // Each name is paired by position with the code after it; the twelve function keys are appended
  // to both lists in the same order.
  std::vector<std::string> Keys{std::string(k::Esc), std::string(k::Enter), std::string(k::Tab),
                                std::string(k::Backspace), std::string(k::Up), std::string(k::Down),
                                std::string(k::Right), std::string(k::Left), std::string(k::Home),
                                std::string(k::End), std::string(k::PgUp), std::string(k::PgDn),
                                std::string(k::Ins), std::string(k::Del), k::Alt('q'), k::Alt('=')};
  std::vector<std::string> Codes{"27",   "13",   "9",    "8",    "0 72", "0 80", "0 77", "0 75",
                                 "0 71", "0 79", "0 73", "0 81", "0 82", "0 83", "0 16", "0 131"};
  for (int N = 1; N <= 12; ++N) Keys.push_back(k::F(N));
  for (const char* C : {"0 59", "0 60", "0 61", "0 62", "0 63", "0 64", "0 65", "0 66", "0 67",
                        "0 68", "0 133", "0 134"})
    Codes.push_back(C);
  const std::size_t From = T.Mark();
  T.WriteKeys(Keys);
  // Waiting for the last code and then a short pause lets every line arrive, and the whole output
  // must equal the lines in order, so no key was lost, merged or split between writes.
  ASSERT_TRUE(T.WaitForRaw(Lines({Codes.back()}), From)) << T.Dump();
  T.Pause(25);
  EXPECT_EQ(T.RawSince(From), Lines(Codes));
}

TEST_F(KeyEcho, AltXRestoresTheTerminalAndExitsWithZero) {
  T.Write("\x1bx");
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
  EXPECT_EQ(T.ExitCode(), 0) << T.Dump();
  T.Pause(20);
  // The program still prints Alt-X's own code "0 45" before it ends, and the short pause above
  // gives that output time to be read.
  EXPECT_NE(T.RawOutput().find(Lines({"0 45"})), std::string::npos) << T.Dump();
  termios After{};
  ASSERT_TRUE(T.GetTermios(After));
  // The terminal must be back exactly as it was before the program started, not merely echoing
  // again.
  EXPECT_TRUE(SameTermios(After, T.InitialTermios()));
  EXPECT_TRUE(After.c_lflag & ECHO);
}

TEST_F(KeyEcho, EndingSignalsRestoreTheTerminal) {
  const int Signals[] = {SIGTERM, SIGINT, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
  for (int Sig : Signals) {
    // Each signal ends its process, so every run gets its own terminal and waits for its own size
    // line.
    TPtyTerminal P;
    ASSERT_TRUE(P.Start(kKeyEcho));
    ASSERT_TRUE(P.WaitForRaw("SIZE 80 25\r\n")) << P.Dump();
    kill(P.Pid(), Sig);
    ASSERT_TRUE(P.WaitForExit()) << "signal " << Sig << "\n" << P.Dump();
    // The signal ends the process; in a sanitizer build the sanitizer's own
    // handler of a fault takes it over and exits with an error code.
    EXPECT_TRUE(P.TermSignal() == Sig || P.ExitCode() > 0) << "signal " << Sig << "\n" << P.Dump();
    termios After{};
    ASSERT_TRUE(P.GetTermios(After));
    EXPECT_TRUE(SameTermios(After, P.InitialTermios())) << "signal " << Sig;
  }
}

TEST(KeyEchoTerminalGone, ProgramEndsInsteadOfSpinning) {
  TPtyTerminal T;
  T.SetIgnoreHangup(true);  // leaves end of input as the only sign
  ASSERT_TRUE(T.Start(kKeyEcho));
  ASSERT_TRUE(T.WaitForRaw("SIZE 80 25\r\n")) << T.Dump();
  // Closing the master side ends the program's input; WaitForExit fails if the program keeps
  // reading without end.
  T.CloseMaster();
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
  EXPECT_NE(T.ExitCode(), -1) << T.Dump();  // a normal exit, not a signal
}

TEST(KeyEchoTerminalGone, HangupEndsTheProgram) {
  TPtyTerminal T;
  ASSERT_TRUE(T.Start(kKeyEcho));
  ASSERT_TRUE(T.WaitForRaw("SIZE 80 25\r\n")) << T.Dump();
  // Here hangup is not ignored, so closing the master may end the program by signal; the test only
  // requires that it ends.
  T.CloseMaster();
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
}

}  // namespace
