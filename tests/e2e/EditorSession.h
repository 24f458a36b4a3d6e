// The editor in an 80x25 pseudo-terminal, started in a fresh directory, with
// the keys a user types and the waits that tell the editor is done with them.
#pragma once

#include <termios.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "PtyTerminal.h"

namespace editor_e2e {

using pty::TPtyTerminal;

inline const std::string kUp = "\x1b[A", kDown = "\x1b[B", kRight = "\x1b[C", kLeft = "\x1b[D";
inline const std::string kHome = "\x1b[1~", kEnd = "\x1b[4~", kPgUp = "\x1b[5~", kPgDn = "\x1b[6~";
inline const std::string kIns = "\x1b[2~";
inline const char* const kFKeys[10] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~",
                                       "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
inline std::string Alt(char C) { return std::string("\x1b") + C; }

inline bool SameTermios(const termios& A, const termios& B) {
  return A.c_iflag == B.c_iflag && A.c_oflag == B.c_oflag && A.c_cflag == B.c_cflag &&
         A.c_lflag == B.c_lflag && std::memcmp(A.c_cc, B.c_cc, sizeof A.c_cc) == 0;
}

// The status bar's cursor position: "05", 246, "12".
inline std::string PosText(int X, int Y) {
  auto Two = [](int N) { return std::string(N < 10 ? "0" : "") + std::to_string(N); };
  return Two(X) + static_cast<char>(246) + Two(Y);
}

// A modified document is asked "Save File?" after the Yes to "Are you
// sure?": No ends the program without saving. Waits for the end.
inline void EndWithoutSaving(TPtyTerminal& T) {
  ASSERT_TRUE(T.WaitUntil([&] { return T.Exited() || T.ScreenContains("Save File?") || !T.Running(); }))
      << T.Dump();
  if (!T.Exited() && T.ScreenContains("Save File?")) T.Write("n");
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
}

// Alt-X, then Yes (Left chooses it) and Enter, and No to saving a modified
// document; waits for the program to end.
inline void ExitThroughTheQuestion(TPtyTerminal& T) {
  T.Write(Alt('x'));
  ASSERT_TRUE(T.WaitForText("Are you sure?")) << T.Dump();
  T.Write(kLeft);
  T.Pause(50);
  T.Write("\r");
  EndWithoutSaving(T);
}

class EditorSession : public ::testing::Test {
 protected:
  TPtyTerminal T;

  // Files to have in the directory before the editor starts.
  virtual void BeforeStart() {}

  void SetUp() override {
    BeforeStart();
    ASSERT_TRUE(T.Start(TARVELLO_BIN));
    ASSERT_TRUE(T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; })) << T.Dump();
  }

  std::string Bar() const { return T.Row(25); }
  std::string Text(int X, int Y, int Len) const { return T.Row(Y).substr(X - 1, Len); }

  // Types Bytes with one write and waits until the status bar shows the
  // cursor at (X, Y) and the program is quiet.
  void TypeTo(const std::string& Bytes, int X, int Y) {
    T.Write(Bytes);
    const std::string Want = PosText(X, Y);
    EXPECT_TRUE(T.WaitUntil([&] { return Bar().substr(73, 5) == Want; })) << "waiting for " << X << "," << Y << "\n"
                                                                          << T.Dump();
    T.WaitForQuiet(30);
  }
  // Types Bytes and waits until Done holds.
  void TypeUntil(const std::string& Bytes, const std::function<bool()>& Done) {
    T.Write(Bytes);
    EXPECT_TRUE(T.WaitUntil(Done)) << T.Dump();
    T.WaitForQuiet(30);
  }

  void ExitEditor() { ExitThroughTheQuestion(T); }
};

}  // namespace editor_e2e
