// The editor in an 80x25 pseudo-terminal, started in a fresh directory, with
// the keys a user types and the waits that tell the editor is done with them.
#pragma once

#include <termios.h>

#include <cerrno>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "PtyTerminal.h"
#include "SmallDisks.h"
#include "SystemCalls.h"

namespace editor_e2e {

using pty::TPtyTerminal;

// Key bytes from the one table (KeyBytes.h).
inline const std::string kUp{keybytes::Up}, kDown{keybytes::Down}, kRight{keybytes::Right}, kLeft{keybytes::Left};
inline const std::string kHome{keybytes::Home}, kEnd{keybytes::End}, kPgUp{keybytes::PgUp}, kPgDn{keybytes::PgDn};
inline const std::string kIns{keybytes::Ins};
inline const std::string kFKeys[10] = {keybytes::F(1), keybytes::F(2), keybytes::F(3), keybytes::F(4),
                                       keybytes::F(5), keybytes::F(6), keybytes::F(7), keybytes::F(8),
                                       keybytes::F(9), keybytes::F(10)};
using keybytes::Alt;

inline bool SameTermios(const termios& A, const termios& B) {
  return A.c_iflag == B.c_iflag && A.c_oflag == B.c_oflag && A.c_cflag == B.c_cflag &&
         A.c_lflag == B.c_lflag && std::memcmp(A.c_cc, B.c_cc, sizeof A.c_cc) == 0;
}

// The value of Key in Section of a settings file's text (names as written,
// blanks around them ignored; lines end at LF, CR LF or CR); nullopt when the
// section holds no such key. A key of another section never counts.
inline std::optional<std::string> IniValue(std::string_view Text, std::string_view Section, std::string_view Key) {
  auto Trim = [](std::string_view S) {
    while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
    while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
    return S;
  };
  std::string_view Current;
  bool HaveSection = false;
  while (!Text.empty()) {
    const std::size_t End = Text.find_first_of("\r\n");
    const std::string_view Line = Trim(Text.substr(0, End));
    Text.remove_prefix(End == std::string_view::npos ? Text.size() : End + 1);
    if (!Line.empty() && Line.front() == '[' && Line.find(']') != std::string_view::npos) {
      Current = Trim(Line.substr(1, Line.find(']') - 1));
      HaveSection = true;
      continue;
    }
    const std::size_t Eq = Line.find('=');
    if (HaveSection && Current == Section && Eq != std::string_view::npos && Trim(Line.substr(0, Eq)) == Key)
      return std::string(Trim(Line.substr(Eq + 1)));
  }
  return std::nullopt;
}

// One expected setting: the value of Key in Section.
struct TIniSetting {
  const char* Section;
  const char* Key;
  std::string Value;
};
inline void ExpectSettings(const std::string& Text, std::initializer_list<TIniSetting> Want) {
  for (const TIniSetting& W : Want)
    EXPECT_EQ(IniValue(Text, W.Section, W.Key), std::optional<std::string>(W.Value))
        << "[" << W.Section << "] " << W.Key << "\n" << Text;
}

// The status bar's cursor position: "05", 246, "12".
inline std::string PosText(int X, int Y) {
  auto Two = [](int N) { return std::string(N < 10 ? "0" : "") + std::to_string(N); };
  return Two(X) + static_cast<char>(246) + Two(Y);
}

// The entries under Dir whose names begin with a dot: a save's temporary
// file is the target's name after one.
inline std::vector<std::string> DotFiles(const std::string& Dir) {
  std::vector<std::string> Found;
  for (const auto& E : std::filesystem::recursive_directory_iterator(Dir))
    if (E.path().filename().string()[0] == '.') Found.push_back(E.path().string());
  return Found;
}

// Base, an editor session, with its work directory on a tmpfs of its own
// (64 KB unless said); the test is skipped only when the system refuses the
// mount.
template <class Base, long long Bytes = 64 << 10>
class OnASmallFilesystem : public Base {
 protected:
  void SetUp() override {
    std::string Why;
    if (!Disk.MountOn(this->T.Dir(), Why, Bytes)) GTEST_SKIP() << Why;
    Base::SetUp();
  }

 private:
  small_disks::TTmpfsDisk Disk;
};

// Base, an editor session, with its work directory on a btrfs of 128 MB
// of its own (a loop image); the test is skipped, with the reason, where
// the image cannot be made or mounted.
template <class Base>
class OnABtrfsDisk : public Base {
 protected:
  void SetUp() override {
    std::string Why;
    if (!Disk.MountOn(this->T.Dir(), Why)) GTEST_SKIP() << Why;
    Base::SetUp();
  }

 private:
  small_disks::TBtrfsDisk Disk;
};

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
    ASSERT_TRUE(T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; }, pty::kStartWaitMs))
        << T.Dump();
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

  // Waits (at most a while, and without failing) until the editor is done
  // with every key typed and waits for the next one with no time limit.
  void WaitForTheKeyWait() {
    const pid_t Editor = system_calls::TracedOrSelf(T.Pid());
    T.WaitUntil([&] { return system_calls::WaitsWithoutEnd(system_calls::SystemCallOf(Editor)); });
  }
  // A lone Esc, which opens the menu bar, typed once the editor waits for
  // a key; once it waits again, Keys, then waits until Done holds. (An Esc
  // typed while the editor is still busy with what came before, a save that
  // waits for the disk, would be read with the keys after it as one Alt
  // key.)
  void Menu(const std::string& Keys, const std::function<bool()>& Done) {
    WaitForTheKeyWait();
    T.WriteEsc();
    WaitForTheKeyWait();
    TypeUntil(Keys, Done);
  }

  // Alt-O with the file's own name as the mask, so that it is the one
  // listed, then Enter on it. Unsaved work is asked "Save File?" first: No.
  // Does not wait for the load.
  void OpenByName(const std::string& Name) {
    const std::string Tab(keybytes::Tab), Enter(keybytes::Enter);
    T.Write(Alt('o'));
    ASSERT_TRUE(T.WaitUntil([&] { return T.ScreenContains("File Mask") || T.ScreenContains("Save File?"); }))
        << T.Dump();
    if (T.ScreenContains("Save File?")) {
      T.Write("n");
      ASSERT_TRUE(T.WaitForText("File Mask")) << T.Dump();
    }
    T.WriteKeys({Tab, Tab, keybytes::Ctrl('y'), Name, Enter, Tab, Tab, Enter}, 60);
  }

  // Alt-S, ANSI, the name typed into the name field, preparation None;
  // waits until the file is there.
  void SaveAnsi(const std::string& Name) {
    const std::string Tab(keybytes::Tab), Enter(keybytes::Enter);
    T.Write(Alt('s'));
    ASSERT_TRUE(T.WaitForText("Text Only")) << T.Dump();
    T.Write(Enter);
    ASSERT_TRUE(T.WaitForText("File Name")) << T.Dump();
    T.WriteKeys({Tab, Tab, keybytes::Ctrl('y'), Name, Enter}, 60);
    ASSERT_TRUE(T.WaitForText("Clear Screen")) << T.Dump();
    T.Write(Enter);
    ASSERT_TRUE(T.WaitUntil([&] { return T.FileExists(Name) && !T.ScreenContains("Clear Screen"); })) << T.Dump();
    T.WaitForQuiet(80);
  }
};

}  // namespace editor_e2e
