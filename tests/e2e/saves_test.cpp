// Saves on the real editor that never lose work: one layer of several saved
// leaves the document unsaved, Save File offers a native name of its own (a
// .TVL name as it is), Open asks before it drops unsaved layers, a save onto
// a link writes the file it names, a file the user may not write is left as
// it was, a FIFO is never replaced, a hard-linked file, one in a directory
// the user may not write and another user's open file are written in place
// (the old file whole on a full disk and on a nearly full btrfs, a signal
// waiting for the whole new one, a second editor's save of it waiting and
// then failing), set-id bits and extended attributes are kept, a failed
// fsync fails the save, a file-size limit fails a save without ending the
// editor, a name typed from the root is taken as it is, a request to end
// leaves no temporary file, and the settings file is written only as a
// whole, never through a link and never larger than it is read.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "EditorSession.h"
#include "KeyBytes.h"
#include "NoCloneDisk.h"
#include "OrdinaryUser.h"
#include "SystemCalls.h"
#include "TdfBuilder.h"
#include "wIniFile.h"

namespace editor_e2e {
namespace {

const std::string kTab(keybytes::Tab), kEnter(keybytes::Enter);
const std::string kClearField = keybytes::Ctrl('y');

class Saves : public EditorSession {
 protected:
  bool Quiet() { return T.WaitForQuiet(80); }
  // The open dialog with the file's own name as the mask, then its entry.
  void OpenInDialog(const std::string& Name) {
    ASSERT_TRUE(T.WaitForText("File Mask")) << T.Dump();
    T.WriteKeys({kTab, kTab, kClearField, Name, kEnter, kTab, kTab, kEnter}, 60);
    ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("File Mask") && Bar().find(Name) != std::string::npos; }))
        << T.Dump();
    Quiet();
  }
  // File, Save File, the name typed over the one offered, Yes to overwrite
  // the file there; does not wait for the write.
  void SaveFileOver(const std::string& Name) {
    Menu("ms", [&] { return T.ScreenContains("File Name"); });
    T.WriteKeys({kTab, kTab, kClearField, Name, kEnter}, 60);
    ASSERT_TRUE(T.WaitForText("File Exists. Overwrite?")) << T.Dump();
    T.Write("y");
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

// One layer in the native file: a zero record named "Pic", then the image
// with Text at row 1 in attribute 7 and blanks elsewhere.
std::string NativeLayer(const std::string& Text) {
  std::string Rec(128, '\0');
  Rec[0] = 3;
  Rec.replace(1, 3, "Pic");
  Rec[13] = 1;
  std::string Image;
  for (int Cell = 0; Cell < 80 * 50; ++Cell) {
    Image += '\x07';
    Image += Cell < static_cast<int>(Text.size()) ? Text[static_cast<std::size_t>(Cell)] : ' ';
  }
  Image += std::string{1, 1, 7, 1, 80, 1, 25};
  return Rec + Image;
}

class SavesOfAnUpperCaseTvl : public Saves {
  void BeforeStart() override { T.WriteFile("Pic.TVL", NativeLayer("Old")); }
};

TEST_F(SavesOfAnUpperCaseTvl, SaveFileOffersTheSameNameAndWritesIt) {
  T.Write(Alt('o'));
  OpenInDialog("Pic.TVL");
  EXPECT_EQ(Text(1, 1, 3), "Old");
  TypeTo("New", 4, 1);
  Menu("ms", [&] { return T.ScreenContains("File Name"); });
  EXPECT_TRUE(T.ScreenContains("Pic.TVL")) << T.Dump();
  EXPECT_FALSE(T.ScreenContains("Pic.tvl")) << T.Dump();
  TypeUntil(kTab + kTab + kEnter, [&] { return T.ScreenContains("File Exists. Overwrite?"); });
  TypeUntil("y", [&] { return T.ReadFile("Pic.TVL").substr(128, 6) == "\x07" "N\x07" "e\x07" "w"; });
  Quiet();
  EXPECT_EQ(T.ReadFile("Pic.TVL").size(), 8135u);
  EXPECT_FALSE(T.FileExists("Pic.tvl"));
  // Saved: Exit asks nothing more.
  AskExit();
  ASSERT_TRUE(T.WaitForExit()) << "Exit asked again after Save File\n" << T.Dump();
}

// The editor started under a file-size limit of 4096 bytes (ulimit -f 4),
// with a native file larger than that to open.
class SavesUnderAFileSizeLimit : public Saves {
 protected:
  void SetUp() override {
    T.WriteFile("Pic.TVL", NativeLayer("Old"));
    ASSERT_TRUE(T.Start("/usr/bin/prlimit", {"--fsize=4096", "--", TARVELLO_BIN}));
    ASSERT_TRUE(T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; }, pty::kStartWaitMs))
        << T.Dump();
  }
};

// A save that the limit cuts short fails as a full disk does: the message,
// the old file whole, no temporary file, and the editor goes on.
TEST_F(SavesUnderAFileSizeLimit, SaveFileSaysSoAndTheEditorRunsOn) {
  T.Write(Alt('o'));
  OpenInDialog("Pic.TVL");
  TypeTo("New", 4, 1);
  Menu("ms", [&] { return T.ScreenContains("File Name"); });
  TypeUntil(kTab + kTab + kEnter, [&] { return T.ScreenContains("File Exists. Overwrite?"); });
  T.Write("y");
  ASSERT_TRUE(T.WaitUntil([&] { return T.ScreenContains("Error Writing File!") || !T.Running(); })) << T.Dump();
  ASSERT_TRUE(T.Running()) << T.Dump();
  EXPECT_TRUE(T.ScreenContains("Error Writing File!"));
  EXPECT_EQ(T.ReadFile("Pic.TVL"), NativeLayer("Old"));
  EXPECT_EQ(DotFiles(T.Dir()), std::vector<std::string>{});
  TypeUntil(kEnter, [&] { return !T.ScreenContains("Error Writing File!"); });
  TypeTo("!", 5, 1);
  EXPECT_EQ(Text(1, 1, 4), "New!");
  ExitEditor();
}

// Alt-S, ANSI, Name over an existing file answered Yes, preparation None.
class SavesOverAFile : public Saves {
 protected:
  void SaveOver(const std::string& Name) {
    TypeUntil(Alt('s'), [&] { return T.ScreenContains("Text Only"); });
    TypeUntil(kEnter, [&] { return T.ScreenContains("File Name"); });
    T.WriteKeys({kTab, kTab, kClearField, Name, kEnter}, 60);
    ASSERT_TRUE(T.WaitForText("File Exists. Overwrite?")) << T.Dump();
    TypeUntil("y", [&] { return T.ScreenContains("Clear Screen"); });
    T.Write(kEnter);
  }
  // "new" typed at the top left and saved over Name; waits until the file
  // Written holds it, with no error shown.
  void SaveNewOver(const std::string& Name, const std::string& Written) {
    TypeTo("new", 4, 1);
    SaveOver(Name);
    ASSERT_TRUE(T.WaitUntil([&] { return T.ReadFile(Written).find("new") != std::string::npos; })) << T.Dump();
    Quiet();
    EXPECT_FALSE(T.ScreenContains("Error Writing File!"));
  }
};

class SavesOntoALink : public SavesOverAFile {
  void BeforeStart() override {
    ASSERT_EQ(mkdir((T.Dir() + "/art").c_str(), 0755), 0);
    T.WriteFile("art/real.ans", "old");
    ASSERT_EQ(symlink("art/real.ans", (T.Dir() + "/link.ans").c_str()), 0);
  }
};

TEST_F(SavesOntoALink, WritesTheFileItNamesInItsFolderAndKeepsTheLink) {
  SaveNewOver("link.ans", "art/real.ans");
  struct stat St {};
  ASSERT_EQ(lstat((T.Dir() + "/link.ans").c_str(), &St), 0);
  EXPECT_TRUE(S_ISLNK(St.st_mode));
  char To[64] = {};
  ASSERT_GT(readlink((T.Dir() + "/link.ans").c_str(), To, sizeof To - 1), 0);
  EXPECT_STREQ(To, "art/real.ans");
  EXPECT_EQ(DotFiles(T.Dir()), std::vector<std::string>{});
  ExitEditor();
}

// Names under which a save finds something else than one plain file: a
// FIFO (never opened: the save would hang), and a file with a second name.
class SavesOntoOddNames : public SavesOverAFile {
  void BeforeStart() override {
    ASSERT_EQ(mkfifo((T.Dir() + "/fifo.ans").c_str(), 0644), 0);
    T.WriteFile("pic.ans", "old");
    ASSERT_EQ(link((T.Dir() + "/pic.ans").c_str(), (T.Dir() + "/second.ans").c_str()), 0);
  }
};

TEST_F(SavesOntoOddNames, AFifoIsLeftAsItWasAndTheSaveSaysSo) {
  TypeTo("new", 4, 1);
  SaveOver("fifo.ans");
  ASSERT_TRUE(T.WaitForText("Error Writing File!")) << T.Dump();
  struct stat St {};
  ASSERT_EQ(lstat((T.Dir() + "/fifo.ans").c_str(), &St), 0);
  EXPECT_TRUE(S_ISFIFO(St.st_mode));
  EXPECT_EQ(DotFiles(T.Dir()), std::vector<std::string>{});
  TypeUntil(kEnter, [&] { return !T.ScreenContains("Error Writing File!"); });
  ExitEditor();
}

TEST_F(SavesOntoOddNames, AFileWithASecondHardLinkChangesUnderBothNames) {
  SaveNewOver("pic.ans", "pic.ans");
  EXPECT_EQ(T.ReadFile("second.ans"), T.ReadFile("pic.ans"));
  EXPECT_EQ(DotFiles(T.Dir()), std::vector<std::string>{});
  ExitEditor();
}

class SavesToAnAbsoluteName : public Saves {
  void BeforeStart() override { ASSERT_EQ(mkdir((T.Dir() + "/art").c_str(), 0755), 0); }
};

// A name typed from the root is the file written, not a name inside the
// directory the dialog shows.
TEST_F(SavesToAnAbsoluteName, WritesThatFile) {
  TypeTo("new", 4, 1);
  SaveAnsi(T.Dir() + "/art/abs.ans");
  EXPECT_NE(T.ReadFile("art/abs.ans").find("new"), std::string::npos);
  EXPECT_FALSE(T.ScreenContains("Error Writing File!"));
  ExitEditor();
}

// The editor run as an ordinary user (under setpriv when the tests run as
// root) in a directory that user owns.
class SavesAsAnOrdinaryUser : public SavesOverAFile {
 protected:
  void SetUp() override {
    BeforeStart();
    ordinary_user::GiveToOrdinaryUser(T.Dir());
    for (const auto& E : std::filesystem::recursive_directory_iterator(T.Dir()))
      ordinary_user::GiveToOrdinaryUser(E.path().string());
    const std::vector<std::string> Cmd = ordinary_user::AsOrdinaryUser(TARVELLO_BIN);
    ASSERT_TRUE(T.Start(Cmd[0], std::vector<std::string>(Cmd.begin() + 1, Cmd.end())));
    ASSERT_TRUE(T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; }, pty::kStartWaitMs))
        << T.Dump();
  }
  void BeforeStart() override { T.WriteFile("mine.ans", "old"); }
};

TEST_F(SavesAsAnOrdinaryUser, AReadOnlyFileOfTheUsersIsLeftAsItWas) {
  ASSERT_EQ(chmod((T.Dir() + "/mine.ans").c_str(), 0444), 0);
  TypeTo("new", 4, 1);
  SaveOver("mine.ans");
  ASSERT_TRUE(T.WaitForText("Error Writing File!")) << T.Dump();
  EXPECT_EQ(T.ReadFile("mine.ans"), "old");
  struct stat St {};
  ASSERT_EQ(stat((T.Dir() + "/mine.ans").c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0444u);
  EXPECT_EQ(DotFiles(T.Dir()), std::vector<std::string>{});
  TypeUntil(kEnter, [&] { return !T.ScreenContains("Error Writing File!"); });
  ExitEditor();
}

// Another user's file that the user may write, in the user's own directory:
// a new file could not be that user's, so the file itself is written and
// stays theirs, with its mode.
TEST_F(SavesAsAnOrdinaryUser, AnotherUsersOpenFileStaysTheirs) {
  if (!ordinary_user::RunningAsRoot()) GTEST_SKIP() << "only root can make a file of another user's here";
  const std::string Name = T.Dir() + "/theirs.ans";
  T.WriteFile("theirs.ans", "old");
  ASSERT_EQ(chown(Name.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(Name.c_str(), 0666), 0);
  SaveNewOver("theirs.ans", "theirs.ans");
  struct stat St {};
  ASSERT_EQ(stat(Name.c_str(), &St), 0);
  EXPECT_EQ(St.st_uid, 0u);
  EXPECT_EQ(St.st_gid, 0u);
  EXPECT_EQ(St.st_mode & 07777, 0666u);
  EXPECT_EQ(DotFiles(T.Dir()), std::vector<std::string>{});
  ExitEditor();
}

// A SIGTERM as soon as the last key of a save is typed, while the file is
// being written or just after: the file is there whole or not at all, and
// no temporary file is left.
TEST_F(SavesOverAFile, ASigtermDuringASaveLeavesNoTemporaryFile) {
  TypeTo("new", 4, 1);
  const std::string Old(200000, 'o');
  T.WriteFile("big.ans", Old);
  SaveOver("big.ans");
  kill(T.Pid(), SIGTERM);
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
  EXPECT_EQ(T.TermSignal(), SIGTERM);
  const std::string After = T.ReadFile("big.ans");
  EXPECT_TRUE(After == Old || After.find("new") != std::string::npos) << After.size();
  EXPECT_EQ(DotFiles(T.Dir()), std::vector<std::string>{});
}

// The editor under strace, each write and cut of a file it makes in place
// held up for a moment, so that a signal can be sent while a write is on.
// The hard-linked file it saves is on a file system that cannot clone, so
// that the new bytes are written over the old ones whatever TMPDIR is on.
class SavesInPlaceHeldUp : public SavesOverAFile {
 protected:
  const std::string Old = std::string(200000, 'o');
  pid_t Editor = -1;
  no_clone_disk::TNoCloneDir NoClone;

  void SetUp() override {
    if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    std::string Why;
    if (!NoClone.Make(T.Dir() + "/", Why)) GTEST_SKIP() << Why;
    T.WriteFile(NoClone.Dir + "pic.ans", Old);
    ASSERT_EQ(link((NoClone.Dir + "pic.ans").c_str(), (NoClone.Dir + "second.ans").c_str()), 0);
    ASSERT_TRUE(T.Start("/usr/bin/strace", {"-o", "/dev/null", "-e", "trace=fallocate,pwrite64,ftruncate,fsync", "-e",
                                            "inject=fallocate,pwrite64,ftruncate,fsync:delay_enter=300000",
                                            TARVELLO_BIN}));
    ASSERT_TRUE(T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; }, pty::kStartWaitMs))
        << T.Dump();
    FindEditor();
  }
  // The editor is strace's child.
  void FindEditor() {
    Editor = system_calls::FirstChildOf(T.Pid());
    ASSERT_GT(Editor, 0);
  }
  // The number of the system call the editor is in now; -1 when it is in none.
  long SystemCall() const { return system_calls::SystemCallOf(Editor).Number; }
};

// A SIGTERM while the new bytes are being written over the old ones waits
// until the file is whole: both names hold the new picture and nothing of
// the longer old file.
TEST_F(SavesInPlaceHeldUp, ASigtermWhileTheFileIsWrittenWaitsForTheWholeFile) {
  TypeTo("new", 4, 1);
  SaveOver(NoClone.Dir + "pic.ans");
  ASSERT_TRUE(T.WaitUntil([&] { return SystemCall() == SYS_pwrite64; }, 3 * pty::kWaitMs)) << T.Dump();
  ASSERT_EQ(kill(Editor, SIGTERM), 0);
  ASSERT_TRUE(T.WaitForExit(3 * pty::kWaitMs)) << T.Dump();
  const std::string After = T.ReadFile(NoClone.Dir + "pic.ans");
  EXPECT_NE(After.find("new"), std::string::npos) << After.size();
  EXPECT_EQ(After.find('o'), std::string::npos) << After.size();
  EXPECT_EQ(T.ReadFile(NoClone.Dir + "second.ans"), After);
}

// The native picture Save File writes of "New" typed at the top left.
bool IsTheNewPicture(const std::string& File) {
  return File.size() == 8135u && File.substr(128, 6) == "\x07" "N\x07" "e\x07" "w";
}

// How the file content Got stands to Want, in a line: their lengths and
// where they first differ.
std::string Against(const std::string& Got, const std::string& Want) {
  std::size_t At = 0;
  while (At < Got.size() && At < Want.size() && Got[At] == Want[At]) ++At;
  return std::to_string(Got.size()) + " bytes against " + std::to_string(Want.size()) +
         (Got == Want ? ", the same" : ", first unlike at byte " + std::to_string(At));
}

// The content of the file Path when it is small enough to read (a failed
// save may leave a huge file as it was), else a line saying its size.
std::string SmallFile(const std::string& Path) {
  struct stat St {};
  if (stat(Path.c_str(), &St) != 0) return "(no file)";
  if (St.st_size > (1 << 20)) return "(" + std::to_string(St.st_size) + " bytes)";
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

// Hard-linked native files on a btrfs of 128 MB, each saved over in place
// with a shorter picture: a sparse file far larger than the memory a save
// may take (64 GB, with "old" at its start), and a file marked No_COW
// while still empty, whose blocks are overwritten where they are and which
// no clone can reach.
class SavesInPlaceOnABtrfs : public OnABtrfsDisk<SavesOverAFile> {
 protected:
  bool NoCow = false;
  void BeforeStart() override {
    const std::string Sparse = T.Dir() + "/sparse.tvl";
    T.WriteFile("sparse.tvl", "old");
    ASSERT_EQ(truncate(Sparse.c_str(), 64LL << 30), 0) << std::strerror(errno);
    ASSERT_EQ(link(Sparse.c_str(), (T.Dir() + "/sparse2.tvl").c_str()), 0);
    const std::string Flat = T.Dir() + "/nocow.tvl";
    T.WriteFile("nocow.tvl", "");
    const int Fd = open(Flat.c_str(), O_RDONLY);
    ASSERT_GE(Fd, 0);
    int Flags = 0;
    constexpr unsigned long kGetFlags = _IOR('f', 1, long), kSetFlags = _IOW('f', 2, long);
    constexpr int kNoCow = 0x00800000;
    if (ioctl(Fd, kGetFlags, &Flags) == 0) {
      Flags |= kNoCow;
      NoCow = ioctl(Fd, kSetFlags, &Flags) == 0 && ioctl(Fd, kGetFlags, &Flags) == 0 && (Flags & kNoCow) != 0;
    }
    close(Fd);
    T.WriteFile("nocow.tvl", std::string(21560, 'o'));
    ASSERT_EQ(link(Flat.c_str(), (T.Dir() + "/nocow2.tvl").c_str()), 0);
  }
};

// Each save succeeds, both names hold the new picture and the editor runs on.
TEST_F(SavesInPlaceOnABtrfs, AShorterPictureOverAHugeSparseFileOrANoCowFileIsSavedUnderBothNames) {
  ASSERT_TRUE(NoCow) << "the btrfs took no No_COW mark";
  TypeTo("New", 4, 1);
  for (const auto& [Name, Second] : {std::pair{"nocow.tvl", "nocow2.tvl"}, std::pair{"sparse.tvl", "sparse2.tvl"}}) {
    SCOPED_TRACE(Name);
    struct stat Before {};
    ASSERT_EQ(stat((T.Dir() + "/" + Name).c_str(), &Before), 0);
    SaveFileOver(Name);
    ASSERT_TRUE(T.WaitUntil([&] {
      return !T.Running() || T.ScreenContains("Error Writing File!") || IsTheNewPicture(SmallFile(T.Dir() + "/" + Name));
    })) << T.Dump();
    Quiet();
    ASSERT_TRUE(T.Running()) << T.Dump();
    EXPECT_FALSE(T.ScreenContains("Error Writing File!")) << T.Dump();
    const std::string After = SmallFile(T.Dir() + "/" + Name);
    EXPECT_TRUE(IsTheNewPicture(After)) << After.substr(0, 40);
    EXPECT_TRUE(SmallFile(T.Dir() + "/" + Second) == After) << Against(SmallFile(T.Dir() + "/" + Second), After);
    struct stat Now {};
    ASSERT_EQ(stat((T.Dir() + "/" + Name).c_str(), &Now), 0);
    EXPECT_EQ(Now.st_ino, Before.st_ino);
    if (T.ScreenContains("Error Writing File!")) TypeUntil(kEnter, [&] { return !T.ScreenContains("Error Writing File!"); });
  }
  EXPECT_EQ(DotFiles(T.Dir()), std::vector<std::string>{});
  TypeTo("!", 5, 1);
  EXPECT_EQ(Text(1, 1, 4), "New!");
}

// A native file of 21,560 bytes with a second hard link on a btrfs with
// about 4 KB free, which copies every block it changes: room the file has
// is no room for its new content. The file sits on the btrfs itself, or in
// an overlay whose lower, upper and work directories are on it (as
// container storage stacks on a disk).
enum class TStack { Btrfs, OverlayOnBtrfs };
void PrintTo(TStack S, std::ostream* Out) { *Out << (S == TStack::Btrfs ? "btrfs" : "overlayfs over btrfs"); }

class SavesOfAHardLinkedFileOnANearlyFullBtrfs : public SavesOverAFile,
                                                 public ::testing::WithParamInterface<TStack> {
 protected:
  std::string Old = std::string(21560, 'o');
  std::string Disk;  // where the btrfs is mounted

  void SetUp() override {
    std::string Why;
    if (GetParam() == TStack::Btrfs) {
      Disk = T.Dir();
      if (!Btrfs.emplace().MountOn(Disk, Why)) GTEST_SKIP() << Why;
    } else {
      char Tmpl[] = "/tmp/tarvello_lower_disk_XXXXXX";
      ASSERT_NE(mkdtemp(Tmpl), nullptr);
      Disk = Tmpl;
      if (!Btrfs.emplace().MountOn(Disk, Why)) GTEST_SKIP() << Why;
      if (!Overlay.emplace().MountOn(T.Dir(), Disk, Why)) GTEST_SKIP() << Why;
    }
    SavesOverAFile::SetUp();
  }
  void BeforeStart() override {
    for (std::size_t I = 0; I < Old.size(); ++I) Old[I] = static_cast<char>('a' + I % 26);
    T.WriteFile("pic.tvl", Old);
    ASSERT_EQ(link((T.Dir() + "/pic.tvl").c_str(), (T.Dir() + "/second.tvl").c_str()), 0);
    small_disks::FillLeaving(Disk + "/filler", 4096);
  }
  void TearDown() override {
    Overlay.reset();
    Btrfs.reset();
    if (!Disk.empty() && Disk != T.Dir()) rmdir(Disk.c_str());
  }
  // The overlay mounted again, as after a restart of what stacked it.
  void Remount() {
    if (!Overlay) return;
    std::string Why;
    ASSERT_TRUE(Overlay->Remount(Why)) << Why;
  }

 private:
  std::optional<small_disks::TBtrfsDisk> Btrfs;
  std::optional<small_disks::TOverlayDisk> Overlay;  // when there is one
};

// Save File of the new picture (8,135 bytes): both names hold the whole old
// file and the save says it failed, or both hold the whole new one and the
// save says nothing; so they stay when the overlay is mounted again.
TEST_P(SavesOfAHardLinkedFileOnANearlyFullBtrfs, LeavesTheWholeOldFileOrTheWholeNewOneUnderBothNames) {
  TypeTo("New", 4, 1);
  SaveFileOver("pic.tvl");
  ASSERT_TRUE(T.WaitUntil([&] { return T.ScreenContains("Error Writing File!") || T.ReadFile("pic.tvl") != Old; }))
      << T.Dump();
  Quiet();
  const bool Failed = T.ScreenContains("Error Writing File!");
  auto Check = [&] {
    const std::string After = T.ReadFile("pic.tvl");
    EXPECT_TRUE(T.ReadFile("second.tvl") == After) << Against(T.ReadFile("second.tvl"), After);
    if (Failed) {
      EXPECT_TRUE(After == Old) << "with \"Error Writing File!\": " << Against(After, Old);
    } else {
      EXPECT_TRUE(IsTheNewPicture(After)) << After.size();
    }
    EXPECT_EQ(DotFiles(T.Dir()), std::vector<std::string>{});
  };
  Check();
  Remount();
  SCOPED_TRACE("mounted again");
  Check();
}

INSTANTIATE_TEST_SUITE_P(Stacks, SavesOfAHardLinkedFileOnANearlyFullBtrfs,
                         ::testing::Values(TStack::Btrfs, TStack::OverlayOnBtrfs),
                         [](const ::testing::TestParamInfo<TStack>& I) {
                           return I.param == TStack::Btrfs ? std::string("Btrfs") : std::string("OverlayOnBtrfs");
                         });

// Set-id files of the user's own, one of them with a second hard link: a
// save by the user clears nothing, through a temporary file or in place.
class SavesOfSetIdFilesAsAnOrdinaryUser : public SavesAsAnOrdinaryUser {
  void BeforeStart() override {
    T.WriteFile("mine.ans", "old");
    T.WriteFile("linked.ans", "old");
    ASSERT_EQ(link((T.Dir() + "/linked.ans").c_str(), (T.Dir() + "/second.ans").c_str()), 0);
  }
};

TEST_F(SavesOfSetIdFilesAsAnOrdinaryUser, KeepTheirBits) {
  struct Case {
    const char* Name;
    bool InPlace;
  };
  TypeTo("new", 4, 1);
  for (const Case C : {Case{"mine.ans", false}, Case{"linked.ans", true}}) {
    SCOPED_TRACE(C.Name);
    const std::string Name = T.Dir() + "/" + C.Name;
    // Set after the files were given to the user, which clears the bits.
    ASSERT_EQ(chmod(Name.c_str(), 04755), 0);
    struct stat Before {};
    ASSERT_EQ(stat(Name.c_str(), &Before), 0);
    SaveOver(C.Name);
    ASSERT_TRUE(T.WaitUntil([&] { return T.ReadFile(C.Name).find("new") != std::string::npos; })) << T.Dump();
    Quiet();
    EXPECT_FALSE(T.ScreenContains("Error Writing File!"));
    struct stat After {};
    ASSERT_EQ(stat(Name.c_str(), &After), 0);
    EXPECT_EQ(After.st_mode & 07777, 04755u);
    EXPECT_EQ(After.st_ino == Before.st_ino, C.InPlace);
  }
  EXPECT_EQ(T.ReadFile("second.ans"), T.ReadFile("linked.ans"));
  ExitEditor();
}

// The ordinary user's own hard-linked native file, set-id (04755), on a
// tmpfs, saved over in place by the editor run as that user:
// on a full disk (the save fails), or with a SIGTERM sent while strace
// holds up the write of the new bytes over the old ones (the signal acts
// once the file is whole). Either way the file is left whole, old or new,
// under both names, and keeps its set-id bit.
struct TSetIdCase {
  const char* Name;
  bool Full;    // the disk full: the save fails
  bool Signal;  // a SIGTERM during the write: the editor ends
};

void PrintTo(const TSetIdCase& C, std::ostream* Out) { *Out << C.Name; }

class SavesOfASetIdFileInPlaceAsAnOrdinaryUser : public Saves, public ::testing::WithParamInterface<TSetIdCase> {
 protected:
  std::string Old;
  std::string Where;  // the directory of the file, ending in "/"
  pid_t Editor = -1;
  void SetUp() override {
    const TSetIdCase& C = GetParam();
    if (C.Signal && access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    std::string Why;
    // A full disk is a small tmpfs of its own, mounted over the work
    // directory; the write held up is on a disk that cannot clone (which an
    // ordinary user can have too).
    if (C.Full) {
      if (!Disk.MountOn(T.Dir(), Why, 64 << 10)) GTEST_SKIP() << Why;
      Where = T.Dir() + "/";
    } else {
      if (!NoClone.Make(T.Dir() + "/", Why)) GTEST_SKIP() << Why;
      Where = NoClone.Dir;
    }
    Old = std::string(C.Full ? 3080 : 200000, 'o');
    T.WriteFile(Where + "linked.tvl", Old);
    ASSERT_EQ(link((Where + "linked.tvl").c_str(), (Where + "second.tvl").c_str()), 0);
    if (C.Full) small_disks::FillWhole(Where + "filler");
    for (const std::string& Dir : {T.Dir() + "/", Where}) {
      ordinary_user::GiveToOrdinaryUser(Dir);
      for (const auto& E : std::filesystem::directory_iterator(Dir)) ordinary_user::GiveToOrdinaryUser(E.path().string());
    }
    // Set after the file was given to the user, which clears the bits.
    ASSERT_EQ(chmod((Where + "linked.tvl").c_str(), 04755), 0);
    std::vector<std::string> Cmd = ordinary_user::AsOrdinaryUser(TARVELLO_BIN);
    if (C.Signal)
      Cmd.insert(Cmd.begin(), {"/usr/bin/strace", "-o", "/dev/null", "-e", "trace=pwrite64", "-e",
                               "inject=pwrite64:delay_enter=300000", "--"});
    ASSERT_TRUE(T.Start(Cmd[0], std::vector<std::string>(Cmd.begin() + 1, Cmd.end())));
    ASSERT_TRUE(T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; }, pty::kStartWaitMs))
        << T.Dump();
    Editor = C.Signal ? system_calls::FirstChildOf(T.Pid()) : T.Pid();
    ASSERT_GT(Editor, 0);
  }
  mode_t ModeOf(const std::string& Name) const {
    struct stat St {};
    return stat((Where + Name).c_str(), &St) == 0 ? St.st_mode & 07777 : 0;
  }

 private:
  small_disks::TTmpfsDisk Disk;
  no_clone_disk::TNoCloneDir NoClone;
};

TEST_P(SavesOfASetIdFileInPlaceAsAnOrdinaryUser, LeavesTheWholeFileAndItsSetIdBit) {
  const TSetIdCase& C = GetParam();
  TypeTo("New", 4, 1);
  SaveFileOver(Where + "linked.tvl");
  if (C.Signal) {
    ASSERT_TRUE(T.WaitUntil([&] { return system_calls::SystemCallOf(Editor).Number == SYS_pwrite64; },
                            3 * pty::kWaitMs))
        << T.Dump();
    ASSERT_EQ(kill(Editor, SIGTERM), 0);
    ASSERT_TRUE(T.WaitForExit(3 * pty::kWaitMs)) << T.Dump();
  } else {
    ASSERT_TRUE(T.WaitForText("Error Writing File!")) << T.Dump();
  }
  const std::string After = T.ReadFile(Where + "linked.tvl");
  if (C.Full) {
    EXPECT_TRUE(After == Old) << Against(After, Old);
  } else {
    EXPECT_TRUE(IsTheNewPicture(After)) << After.size();
  }
  EXPECT_TRUE(T.ReadFile(Where + "second.tvl") == After) << Against(T.ReadFile(Where + "second.tvl"), After);
  EXPECT_EQ(ModeOf("linked.tvl"), 04755u);
  EXPECT_EQ(DotFiles(T.Dir()), std::vector<std::string>{});
  EXPECT_EQ(DotFiles(Where), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Ways, SavesOfASetIdFileInPlaceAsAnOrdinaryUser,
                         ::testing::Values(TSetIdCase{"OnAFullDisk", true, false},
                                           TSetIdCase{"WithASigtermDuringTheWrite", false, true}),
                         [](const ::testing::TestParamInfo<TSetIdCase>& I) { return std::string(I.param.Name); });

// Every extended attribute of the file Path (an ACL is one), name and
// value, without following a link.
std::map<std::string, std::string> AttributesOf(const std::string& Path) {
  std::map<std::string, std::string> Found;
  std::string Names(4096, '\0');
  const ssize_t Len = llistxattr(Path.c_str(), Names.data(), Names.size());
  for (ssize_t At = 0; Len > 0 && At < Len;) {
    const std::string Name(Names.data() + At);
    std::string Value(4096, '\0');
    const ssize_t V = lgetxattr(Path.c_str(), Name.c_str(), Value.data(), Value.size());
    Found[Name] = V >= 0 ? Value.substr(0, static_cast<std::size_t>(V)) : "(unreadable)";
    At += static_cast<ssize_t>(Name.size()) + 1;
  }
  return Found;
}

// A default ACL as the kernel stores it (system.posix_acl_default): the
// owner, group and others as the mode gives them, user 1 read and write.
std::string DefaultAclGivingUser1ReadWrite() {
  std::string A;
  auto Put32 = [&](std::uint32_t V) { for (int I = 0; I < 4; ++I) A += static_cast<char>((V >> (8 * I)) & 0xff); };
  auto Entry = [&](std::uint16_t Tag, std::uint16_t Perm, std::uint32_t Id) {
    Put32(Tag | static_cast<std::uint32_t>(Perm) << 16);
    Put32(Id);
  };
  constexpr std::uint32_t kUndefined = 0xffffffffu;
  Put32(2);                       // the format's version
  Entry(0x01, 6, kUndefined);     // the owner: rw-
  Entry(0x02, 6, 1);              // user 1: rw-
  Entry(0x04, 4, kUndefined);     // the group: r--
  Entry(0x10, 6, kUndefined);     // the mask: rw-
  Entry(0x20, 4, kUndefined);     // others: r--
  return A;
}

// Files replaced by a save, each with exactly its own attributes after it:
// one with a user attribute, and a 0664 file of group "users" without an
// ACL in a directory whose default ACL would give a new file one.
class SavesOfFilesWithAttributes : public SavesOverAFile {
 protected:
  bool Kept = false, AclKept = false;
  void BeforeStart() override {
    T.WriteFile("pic.ans", "old");
    Kept = setxattr((T.Dir() + "/pic.ans").c_str(), "user.tarvello.note", "keep me", 7, 0) == 0;
    const std::string Dir = T.Dir() + "/acl";
    ASSERT_EQ(mkdir(Dir.c_str(), 0775), 0);
    T.WriteFile("acl/pic.ans", "old");
    if (geteuid() == 0) {
      ASSERT_EQ(chown((Dir + "/pic.ans").c_str(), 0, 100), 0);
    }
    ASSERT_EQ(chmod((Dir + "/pic.ans").c_str(), 0664), 0);
    const std::string Acl = DefaultAclGivingUser1ReadWrite();
    AclKept = setxattr(Dir.c_str(), "system.posix_acl_default", Acl.data(), Acl.size(), 0) == 0;
  }
};

TEST_F(SavesOfFilesWithAttributes, KeepExactlyTheirOwnAttributesAndMode) {
  struct TCase {
    const char* Name;
    const bool& Possible;
  };
  TypeTo("new", 4, 1);
  for (const TCase& C : {TCase{"pic.ans", Kept}, TCase{"acl/pic.ans", AclKept}}) {
    SCOPED_TRACE(C.Name);
    if (!C.Possible) {
      std::printf("skipped %s: this file system keeps no such attributes\n", C.Name);
      continue;
    }
    const std::string Path = T.Dir() + "/" + C.Name;
    struct stat Before {};
    ASSERT_EQ(stat(Path.c_str(), &Before), 0);
    const std::map<std::string, std::string> Had = AttributesOf(Path);
    SaveOver(Path);
    ASSERT_TRUE(T.WaitUntil([&] { return T.ReadFile(C.Name).find("new") != std::string::npos; })) << T.Dump();
    Quiet();
    EXPECT_FALSE(T.ScreenContains("Error Writing File!"));
    struct stat After {};
    ASSERT_EQ(stat(Path.c_str(), &After), 0);
    EXPECT_NE(After.st_ino, Before.st_ino);  // through a temporary file
    EXPECT_EQ(After.st_mode & 07777, Before.st_mode & 07777);
    EXPECT_EQ(After.st_gid, Before.st_gid);
    EXPECT_EQ(AttributesOf(Path), Had);
  }
  EXPECT_EQ(DotFiles(T.Dir()), std::vector<std::string>{});
  ExitEditor();
}

// The editor under strace with every fsync answering EIO: a file of one
// name and one with a second hard link.
class SavesWhoseFsyncFails : public SavesOverAFile {
 protected:
  void SetUp() override {
    if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    T.WriteFile("pic.ans", "old");
    T.WriteFile("linked.ans", "old");
    ASSERT_EQ(link((T.Dir() + "/linked.ans").c_str(), (T.Dir() + "/second.ans").c_str()), 0);
    ASSERT_TRUE(T.Start("/usr/bin/strace",
                        {"-o", "/dev/null", "-e", "trace=fsync", "-e", "inject=fsync:error=EIO", TARVELLO_BIN}));
    ASSERT_TRUE(T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; }, pty::kStartWaitMs))
        << T.Dump();
  }
};

// Each save says it failed; through a temporary file the old file stays as
// it was and no temporary file is left.
TEST_F(SavesWhoseFsyncFails, SayErrorWritingFileAndKeepTheOldFileThroughATemporaryFile) {
  TypeTo("new", 4, 1);
  for (const char* Name : {"pic.ans", "linked.ans"}) {
    SCOPED_TRACE(Name);
    SaveOver(Name);
    ASSERT_TRUE(T.WaitForText("Error Writing File!")) << T.Dump();
    TypeUntil(kEnter, [&] { return !T.ScreenContains("Error Writing File!"); });
  }
  EXPECT_EQ(T.ReadFile("pic.ans"), "old");
  EXPECT_EQ(T.ReadFile("second.ans"), T.ReadFile("linked.ans"));
  EXPECT_EQ(DotFiles(T.Dir()), std::vector<std::string>{});
}

// Two editors save one hard-linked native file at once: the first (under
// strace, each cut held up for 5 seconds) is held just before a cut, while
// the second saves ANSI to the same name. The second waits a short while,
// then says it failed and changes nothing; the first ends whole: both
// names hold its picture.
class TwoEditorsSaveOneFile : public SavesInPlaceHeldUp {
 protected:
  TPtyTerminal Other;
  void SetUp() override {
    if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    T.WriteFile("pic.tvl", std::string(21560, 'o'));
    ASSERT_EQ(link((T.Dir() + "/pic.tvl").c_str(), (T.Dir() + "/second.tvl").c_str()), 0);
    ASSERT_TRUE(T.Start("/usr/bin/strace", {"-o", "/dev/null", "-e", "trace=ftruncate", "-e",
                                            "inject=ftruncate:delay_enter=5000000", TARVELLO_BIN}));
    ASSERT_TRUE(T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; }, pty::kStartWaitMs))
        << T.Dump();
    FindEditor();
    ASSERT_TRUE(Other.Start(TARVELLO_BIN));
    ASSERT_TRUE(Other.WaitUntil([&] { return Other.Row(25).find("Normal Mode") != std::string::npos; },
                                pty::kStartWaitMs))
        << Other.Dump();
  }
};

TEST_F(TwoEditorsSaveOneFile, LeaveOneWholePictureUnderBothNames) {
  // The second editor: "B" typed, Alt-S, ANSI, the first one's file by its
  // full name, Yes to overwrite, up to the preparation picker.
  Other.Write("B");
  ASSERT_TRUE(Other.WaitUntil([&] { return Other.Row(1).substr(0, 1) == "B"; })) << Other.Dump();
  Other.Write(Alt('s'));
  ASSERT_TRUE(Other.WaitForText("Text Only")) << Other.Dump();
  Other.Write(kEnter);
  ASSERT_TRUE(Other.WaitForText("File Name")) << Other.Dump();
  Other.WriteKeys({kTab, kTab, kClearField, T.Dir() + "/pic.tvl", kEnter}, 60);
  ASSERT_TRUE(Other.WaitForText("File Exists. Overwrite?")) << Other.Dump();
  Other.Write("y");
  ASSERT_TRUE(Other.WaitForText("Clear Screen")) << Other.Dump();
  // The first editor: Save File over pic.tvl, held in its cut.
  TypeTo("New", 4, 1);
  SaveFileOver("pic.tvl");
  ASSERT_TRUE(T.WaitUntil([&] { return SystemCall() == SYS_ftruncate; }, 3 * pty::kWaitMs)) << T.Dump();
  // The second editor's save, while the first holds the file.
  Other.Write(kEnter);
  ASSERT_TRUE(Other.WaitForText("Error Writing File!", 3 * pty::kWaitMs)) << Other.Dump();
  // The first one ends its save whole: it waits for a key again once every
  // cut it makes (the clone's scratch file has one of its own) is done.
  ASSERT_TRUE(T.WaitUntil([&] { return system_calls::WaitsWithoutEnd(system_calls::SystemCallOf(Editor)); },
                          3 * 5000 + pty::kWaitMs))
      << T.Dump();
  Quiet();
  EXPECT_FALSE(T.ScreenContains("Error Writing File!")) << T.Dump();
  const std::string After = T.ReadFile("pic.tvl");
  ASSERT_EQ(After.size(), 8135u);
  EXPECT_EQ(After.substr(128, 6), "\x07" "N\x07" "e\x07" "w");
  EXPECT_EQ(T.ReadFile("second.tvl"), After);
  EXPECT_EQ(DotFiles(T.Dir()), std::vector<std::string>{});
}

// The editor run as an ordinary user in a directory that user may not
// write: the directory, but not the files in it, taken back from the user.
class SavesAsAnOrdinaryUserInADirectoryOfRoots : public SavesAsAnOrdinaryUser {
 protected:
  void SetUp() override {
    SavesAsAnOrdinaryUser::SetUp();
    if (ordinary_user::RunningAsRoot()) {
      ASSERT_EQ(chown(T.Dir().c_str(), 0, 0), 0);
    }
    ASSERT_EQ(chmod(T.Dir().c_str(), 0555), 0);
  }
  void TearDown() override { chmod(T.Dir().c_str(), 0755); }
};

// True where no scratch file beside a file means no save in place: on
// btrfs, where only a clone of a scratch file writes a file in place whole.
bool RefusesInPlaceWithoutScratch(const std::string& Dir) { return no_clone_disk::IsOn(Dir, BTRFS_SUPER_MAGIC); }

// No new file can be made beside it, so the file is written in place; on
// btrfs the save is refused and the file left as it was.
TEST_F(SavesAsAnOrdinaryUserInADirectoryOfRoots, AFileOfTheUsersIsWrittenInPlaceOrRefusedOnBtrfs) {
  if (RefusesInPlaceWithoutScratch(T.Dir())) {
    TypeTo("new", 4, 1);
    SaveOver("mine.ans");
    ASSERT_TRUE(T.WaitForText("Error Writing File!")) << T.Dump();
    EXPECT_EQ(T.ReadFile("mine.ans"), "old");
    TypeUntil(kEnter, [&] { return !T.ScreenContains("Error Writing File!"); });
  } else {
    SaveNewOver("mine.ans", "mine.ans");
  }
  EXPECT_EQ(DotFiles(T.Dir()), std::vector<std::string>{});
  ExitEditor();
}

// A collection of one font, "Blocks", written as main.tdf; its bytes.
std::string WriteBlocksCollection(TPtyTerminal& T) {
  using namespace tdf_build;
  const std::string Bytes = AsString(Collection({TFontSpec{"Blocks", 1, 2, {}}}));
  T.WriteFile("main.tdf", Bytes);
  return Bytes;
}

// The font tool on a collection the user may write, in a directory where
// no temporary file can be made: the collection is written in place (on
// btrfs the edit is refused and the collection left as it was).
class FontEditsAsAnOrdinaryUser : public SavesAsAnOrdinaryUserInADirectoryOfRoots {
 protected:
  std::string Before;
  void BeforeStart() override { Before = WriteBlocksCollection(T); }
};

TEST_F(FontEditsAsAnOrdinaryUser, ARenameIsWrittenInPlaceOrRefusedOnBtrfs) {
  TypeUntil(Alt('f'), [&] { return T.ScreenContains(" Load Font "); });
  TypeUntil(kEnter, [&] { return T.Row(1).find("Name: Blocks") != std::string::npos; });
  TypeUntil("n", [&] { return T.Row(25).find("Up to 12 chars.") != std::string::npos; });
  T.Write(kClearField + "Renamed" + kEnter);
  if (RefusesInPlaceWithoutScratch(T.Dir())) {
    ASSERT_TRUE(T.WaitForText("Error Opening File!")) << T.Dump();
    EXPECT_EQ(T.ReadFile("main.tdf"), Before);
    EXPECT_EQ(DotFiles(T.Dir()), std::vector<std::string>{});
    return;
  }
  ASSERT_TRUE(T.WaitUntil([&] { return T.Row(1).find("Name: Renamed") != std::string::npos; })) << T.Dump();
  Quiet();
  EXPECT_FALSE(T.ScreenContains("Error Opening File!"));
  const std::string After = T.ReadFile("main.tdf");
  EXPECT_EQ(After.size(), Before.size());
  EXPECT_NE(After.find("Renamed"), std::string::npos);
  EXPECT_EQ(After.find("Blocks"), std::string::npos);
  EXPECT_EQ(DotFiles(T.Dir()), std::vector<std::string>{});
}

// The font tool on a collection the user may no longer write: every edit
// fails.
class FontEditsOnAReadOnlyCollection : public SavesAsAnOrdinaryUser {
 protected:
  std::string Before;
  void BeforeStart() override { Before = WriteBlocksCollection(T); }
  void SetUp() override {
    SavesAsAnOrdinaryUser::SetUp();
    ASSERT_EQ(chmod((T.Dir() + "/main.tdf").c_str(), 0444), 0);
  }
};

// Each edit of the collection that cannot be written says so in a box that
// stays until a key, and leaves the file and the directory as they were: the
// font tool's name, spacing and type (one after the other in the tool), then
// a block made a glyph of the font chosen with Enter.
TEST_F(FontEditsOnAReadOnlyCollection, AnEditThatCannotBeWrittenSaysSoInABoxThatStays) {
  auto RowHas = [&](int Y, const std::string& S) { return T.Row(Y).find(S) != std::string::npos; };
  struct TCase {
    const char* Name;
    std::function<void()> Edit;   // the keys up to the write
    const char* Message;
    std::function<bool()> After;  // true once the box is gone and the edit undone
  };
  const std::vector<TCase> Cases = {
      {"name",
       [&] {
         TypeUntil("n", [&] { return RowHas(25, "Up to 12 chars."); });
         T.Write(kClearField + "Renamed" + kEnter);
       },
       "Error Opening File!", [&] { return RowHas(1, "Name: Blocks"); }},
      {"spacing",
       [&] {
         TypeUntil("i", [&] { return RowHas(25, "New Spacing: "); });
         T.Write(kClearField + "5" + kEnter);
       },
       "Error Opening File!", [&] { return RowHas(1, "Spacing: 2"); }},
      {"type",
       [&] {
         TypeUntil("f", [&] { return T.ScreenContains(" Font Type "); });
         T.Write(kDown + kDown + kEnter);
       },
       "Error Opening File!", [&] { return RowHas(1, "[Block]"); }},
      {"block to glyph",
       [&] {
         TypeUntil(kEnter, [&] { return Bar().find("TheDraw Font Mo") != std::string::npos; });
         TypeUntil(Alt('b') + kRight, [&] { return Bar().find("[M]ove") != std::string::npos; });
         TypeUntil("c", [&] { return Bar().find("[C]lone") != std::string::npos; });
         TypeUntil("f", [&] { return T.ScreenContains(" TDF Chars "); });
         // A collection that may not be written is refused as the font is chosen.
         T.Write(kEnter);
       },
       "Error Writing File!", [&] { return Bar().find("[C]lone") != std::string::npos; }},
  };
  TypeUntil(Alt('f'), [&] { return T.ScreenContains(" Load Font "); });
  TypeUntil(kEnter, [&] { return T.Row(1).find("Name: Blocks") != std::string::npos; });
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Edit();
    ASSERT_TRUE(T.WaitForText(C.Message)) << T.Dump();
    T.WaitForQuiet(150);
    EXPECT_TRUE(T.ScreenContains(C.Message)) << "the box stays until a key\n" << T.Dump();
    EXPECT_EQ(T.ReadFile("main.tdf"), Before);
    EXPECT_EQ(DotFiles(T.Dir()), std::vector<std::string>{});
    TypeUntil(kEnter, [&] { return !T.ScreenContains(C.Message) && C.After(); });
  }
}

class SettingsAtTheLimit : public Saves {
 protected:
  std::string Old;
  void BeforeStart() override {
    Old = "[Various]\r\nTabs=2\r\n;";
    Old += std::string(IniMaxSize - Old.size(), ';');
    T.WriteFile("tarvello.ini", Old);
  }
};

TEST_F(SettingsAtTheLimit, IsNotWrittenLargerAndTheMessageSaysWhy) {
  const std::size_t From = T.Mark();
  AskExit();
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
  EXPECT_EQ(T.ReadFile("tarvello.ini"), Old);
  EXPECT_NE(T.RawSince(From).find("Cannot write tarvello.ini: it would be larger than 1 MB"), std::string::npos)
      << T.RawSince(From);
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

// A native file with a second hard link, shorter than the one a save
// writes, on a disk that is full.
class SavesOfAHardLinkedFileOnAFullDisk : public OnASmallFilesystem<SavesOverAFile> {
 protected:
  const std::string Old = std::string(3080, 'o');
  void BeforeStart() override {
    T.WriteFile("pic.tvl", Old);
    ASSERT_EQ(link((T.Dir() + "/pic.tvl").c_str(), (T.Dir() + "/second.tvl").c_str()), 0);
    small_disks::FillWhole(T.Dir() + "/filler");
  }
};

// No room for the new picture: the save says so before it changes a byte,
// and both names hold the old file.
TEST_F(SavesOfAHardLinkedFileOnAFullDisk, SaysSoAndLeavesTheOldFileUnderBothNames) {
  TypeTo("New", 4, 1);
  SaveFileOver("pic.tvl");
  ASSERT_TRUE(T.WaitForText("Error Writing File!")) << T.Dump();
  EXPECT_EQ(T.ReadFile("pic.tvl"), Old);
  EXPECT_EQ(T.ReadFile("second.tvl"), Old);
  TypeUntil(kEnter, [&] { return !T.ScreenContains("Error Writing File!"); });
  TypeTo("!", 5, 1);
  EXPECT_EQ(Text(1, 1, 4), "New!");
}

// The work directory on a small filesystem that is full when the editor
// writes its settings at exit.
class SettingsOnAFullDisk : public OnASmallFilesystem<Saves> {
 protected:
  std::string Old;

  void BeforeStart() override {
    for (int I = 1; I <= 120; ++I) Old += "[CaseFx" + std::to_string(I) + "]\r\nUpper=|15|16\r\n";
    T.WriteFile(SettingsFileName(), Old);
    small_disks::FillWhole(T.Dir() + "/filler");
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
