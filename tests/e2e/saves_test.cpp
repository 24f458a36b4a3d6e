// Saves on the real editor that never lose work: one layer of several saved
// leaves the document unsaved, Save File offers a native name of its own,
// Open asks before it drops unsaved layers, and the settings file is written
// only as a whole and never through a link.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "EditorSession.h"
#include "KeyBytes.h"

namespace editor_e2e {
namespace {

const std::string kTab(keybytes::Tab), kEnter(keybytes::Enter);
const std::string kClearField = keybytes::Ctrl('y');

class Saves : public EditorSession {
 protected:
  bool Quiet() { return T.WaitForQuiet(80); }
  void Menu(const std::string& Keys, const std::function<bool()>& Done) {
    T.WriteEsc();
    TypeUntil(Keys, Done);
  }
  // The open dialog with the file's own name as the mask, then its entry.
  void OpenInDialog(const std::string& Name) {
    ASSERT_TRUE(T.WaitForText("File Mask")) << T.Dump();
    T.WriteKeys({kTab, kTab, kClearField, Name, kEnter, kTab, kTab, kEnter}, 60);
    ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("File Mask") && Bar().find(Name) != std::string::npos; }))
        << T.Dump();
    Quiet();
  }
  // Alt-X and Yes to "Are you sure?"; then the editor either asks "Save
  // File?" or ends.
  void AskExit() {
    T.Write(Alt('x'));
    ASSERT_TRUE(T.WaitForText("Are you sure?")) << T.Dump();
    T.Write(kLeft);
    T.Pause(50);
    T.Write(kEnter);
    ASSERT_TRUE(T.WaitUntil([&] { return T.Exited() || T.ScreenContains("Save File?"); })) << T.Dump();
  }
};

TEST_F(Saves, OneLayerOfTwoSavedLeavesTheDocumentUnsaved) {
  Menu("l", [&] { return T.ScreenContains("Add New Layer"); });
  TypeUntil("a", [&] { return T.ScreenContains(" Add Layer "); });
  TypeUntil(kEnter, [&] { return Bar().find(" 1/2") != std::string::npos; });
  Quiet();
  TypeTo("one", 4, 1);
  SaveAnsi("one.ans");
  AskExit();
  ASSERT_FALSE(T.Exited()) << "Exit did not ask to save the other layer\n" << T.Dump();
  EXPECT_TRUE(T.ScreenContains("Save File?"));
  T.Write("n");
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
  EXPECT_EQ(T.ExitCode(), 0);
}

TEST_F(Saves, OneLayerSavedIsTheWholeDocument) {
  TypeTo("one", 4, 1);
  SaveAnsi("one.ans");
  AskExit();
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
  EXPECT_EQ(T.ExitCode(), 0);
}

TEST_F(Saves, SaveFileAfterOpeningAnAnsiFileOffersANativeNameAndLeavesTheArt) {
  const std::string Art = "\x1b[1;31mfoo\x1b[0m art\r\n";
  T.WriteFile("foo.ans", Art);
  T.Write(Alt('o'));
  OpenInDialog("foo.ans");
  TypeTo(kDown + "more", 5, 2);
  Menu("ms", [&] { return T.ScreenContains("File Name"); });
  EXPECT_TRUE(T.ScreenContains("foo.tvl")) << T.Dump();
  // Enter in the name field takes the offered name.
  TypeUntil(kTab + kTab + kEnter, [&] { return T.FileExists("foo.tvl") && !T.ScreenContains("File Name"); });
  Quiet();
  EXPECT_EQ(T.ReadFile("foo.ans"), Art);
  const std::string Native = T.ReadFile("foo.tvl");
  ASSERT_EQ(Native.size(), 8135u);
  EXPECT_EQ(Native[128 + 1], 'f');          // row 1, column 1: attribute, then character
  EXPECT_EQ(Native[128 + 160 + 7], 'e');    // row 2, column 4: "more"
  // Saved: Exit asks nothing more.
  AskExit();
  ASSERT_TRUE(T.WaitForExit()) << "Exit asked again after Save File\n" << T.Dump();
}

TEST_F(Saves, OpenOverUnsavedWorkAsksAndACancelledSaveKeepsTheLayers) {
  T.WriteFile("other.ans", "other");
  Menu("l", [&] { return T.ScreenContains("Add New Layer"); });
  TypeUntil("a", [&] { return T.ScreenContains(" Add Layer "); });
  TypeUntil(kEnter, [&] { return Bar().find(" 1/2") != std::string::npos; });
  Quiet();
  TypeTo("mine", 5, 1);
  TypeUntil(Alt('o'), [&] { return T.ScreenContains("Save File?"); });
  TypeUntil("y", [&] { return T.ScreenContains("File Name"); });
  T.WriteEsc();  // the save cancelled: Open stops
  ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("File Name") && !T.ScreenContains("File Mask"); }))
      << T.Dump();
  Quiet();
  EXPECT_FALSE(T.ScreenContains("File Mask"));
  EXPECT_EQ(Text(1, 1, 5), "mine ");
  EXPECT_NE(Bar().find(" 1/2"), std::string::npos) << Bar();
  EXPECT_NE(Bar().find("untitled.ans"), std::string::npos) << Bar();
  // Menu File, Open (the menu reopens on Layer: Left is File): the same
  // question; No opens without saving.
  Menu(kLeft + "o", [&] { return T.ScreenContains("Save File?"); });
  T.Write("n");
  OpenInDialog("other.ans");
  EXPECT_EQ(Text(1, 1, 5), "other");
  EXPECT_FALSE(T.FileExists("untitled.tvl"));
  ExitEditor();
}

class SettingsThroughALink : public Saves {
  void BeforeStart() override {
    // Set 1 (its first character 218) instead of the default set 5.
    T.WriteFile("real.ini", "[Various]\r\nSelCharSet=1\r\n[FontFx1]\r\nLine=|15x\r\n");
    ASSERT_EQ(symlink("real.ini", (T.Dir() + "/tarvello.ini").c_str()), 0);
  }
};

TEST_F(SettingsThroughALink, IsReadThroughButNeverWritten) {
  TypeTo(kFKeys[0], 2, 1);
  EXPECT_EQ(T.Char(1, 1), 218) << "the settings were not read through the link";
  const std::string Before = T.ReadFile("real.ini");
  const std::size_t From = T.Mark();
  AskExit();
  if (!T.Exited() && T.ScreenContains("Save File?")) T.Write("n");
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
  EXPECT_EQ(T.ExitCode(), 0);
  char Target[64] = {};
  ASSERT_GT(readlink((T.Dir() + "/tarvello.ini").c_str(), Target, sizeof Target - 1), 0);
  EXPECT_STREQ(Target, "real.ini");
  EXPECT_EQ(T.ReadFile("real.ini"), Before);
  EXPECT_NE(T.RawSince(From).find("Cannot write tarvello.ini"), std::string::npos) << T.RawSince(From);
}

class SettingsDanglingLink : public Saves {
  void BeforeStart() override { ASSERT_EQ(symlink("nowhere.ini", (T.Dir() + "/tarvello.ini").c_str()), 0); }
};

TEST_F(SettingsDanglingLink, MakesNoFileWhereItPoints) {
  AskExit();
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
  struct stat St {};
  ASSERT_EQ(lstat((T.Dir() + "/tarvello.ini").c_str(), &St), 0);
  EXPECT_TRUE(S_ISLNK(St.st_mode));
  EXPECT_FALSE(T.FileExists("nowhere.ini"));
}

// The work directory on a small filesystem that is full when the editor
// writes its settings at exit.
class SettingsOnAFullDisk : public Saves {
 protected:
  bool Mounted = false;
  std::string Old;

  void SetUp() override {
    if (mount("tarvello-test", T.Dir().c_str(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "cannot mount a small filesystem here: " << std::strerror(errno);
    Mounted = true;
    Saves::SetUp();
  }
  void BeforeStart() override {
    for (int I = 1; I <= 120; ++I) Old += "[CaseFx" + std::to_string(I) + "]\r\nUpper=|15|16\r\n";
    T.WriteFile(SettingsFileName(), Old);
    // Fill what is left.
    std::string Filler(4096, 'f');
    const std::string Path = T.Dir() + "/filler";
    FILE* F = std::fopen(Path.c_str(), "wb");
    ASSERT_NE(F, nullptr);
    while (std::fwrite(Filler.data(), 1, Filler.size(), F) == Filler.size()) {
    }
    std::fclose(F);
    FILE* G = std::fopen(Path.c_str(), "ab");
    if (G != nullptr) {
      while (std::fputc('f', G) != EOF && std::fflush(G) == 0) {
      }
      std::fclose(G);
    }
  }
  void TearDown() override {
    if (Mounted) umount2(T.Dir().c_str(), MNT_DETACH);
  }
  static std::string SettingsFileName() { return "tarvello.ini"; }
};

TEST_F(SettingsOnAFullDisk, KeepsTheOldFileWholeAndSaysSo) {
  const std::size_t From = T.Mark();
  AskExit();
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
  EXPECT_EQ(T.ReadFile("tarvello.ini"), Old);
  const std::string Said = T.RawSince(From);
  const std::size_t At = Said.find("Cannot write tarvello.ini");
  ASSERT_NE(At, std::string::npos) << Said;
  // The line comes after the editor's last screen output: the clear screen.
  EXPECT_LT(Said.rfind("\x1b[2J"), At);
}

}  // namespace
}  // namespace editor_e2e
