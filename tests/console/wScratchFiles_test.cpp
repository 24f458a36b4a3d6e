// Scratch files: only a file that is still the one kept is removed; a file
// or link put under its name since, or the same file changed since, is left
// alone; a slot writes only a free name or its own file under that name.
#include "wScratchFiles.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class ScratchFilesTest : public ::testing::Test {
 protected:
  fs::path Dir;
  void SetUp() override {
    char Tmpl[] = "/tmp/tarvello_scratch_XXXXXX";
    ASSERT_NE(mkdtemp(Tmpl), nullptr);
    Dir = Tmpl;
    ForgetScratchFiles();
  }
  void TearDown() override {
    ForgetScratchFiles();
    fs::remove_all(Dir);
  }
  std::string Path(const char* Name) const { return (Dir / Name).string(); }
  void Write(const char* Name, const char* Text) const { std::ofstream(Dir / Name, std::ios::binary) << Text; }
  // Changes the file's mode back and forth until its change time differs
  // (the clock behind it may move in steps of some milliseconds).
  static void ChangeTheChangeTime(const std::string& Name) {
    struct stat Was {}, Now {};
    ASSERT_EQ(stat(Name.c_str(), &Was), 0);
    for (int I = 0; I < 2000; ++I) {
      chmod(Name.c_str(), I % 2 ? 0644 : 0600);
      ASSERT_EQ(stat(Name.c_str(), &Now), 0);
      if (Now.st_ctim.tv_sec != Was.st_ctim.tv_sec || Now.st_ctim.tv_nsec != Was.st_ctim.tv_nsec) return;
      usleep(1000);
    }
    FAIL() << "the change time of " << Name << " never moved";
  }
};

TEST_F(ScratchFilesTest, OnlyTheFileKeptIsRemoved) {
  struct Case {
    const char* Name;
    std::function<void()> After;  // what happens to the name once kept
    bool Removed;                                 // the kept file went
    bool Left;                                    // something is still under the name
  };
  const Case Cases[] = {
      {"left as written", [] {}, true, false},
      {"replaced by another file",
       [this] {
         Write("other.ans", "other");
         fs::rename(Path("other.ans"), Path("s.ans"));
       },
       false, true},
      {"replaced by a link",
       [this] {
         fs::remove(Path("s.ans"));
         fs::create_symlink("elsewhere", Path("s.ans"));
       },
       false, true},
      // The same inode under the name, but changed since it was written (as
      // a file made after ours went may get its inode number back).
      {"its inode changed since", [this] { ChangeTheChangeTime(Path("s.ans")); }, false, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    fs::remove(Path("s.ans"));
    ASSERT_TRUE(WriteScratchFile(3, Path("s.ans"), "ours"));
    EXPECT_TRUE(IsOwnScratchFile(3));
    C.After();
    EXPECT_EQ(IsOwnScratchFile(3), C.Removed);
    RemoveScratchFiles();
    EXPECT_EQ(fs::exists(fs::symlink_status(Path("s.ans"))), C.Left);
    EXPECT_FALSE(IsOwnScratchFile(3)) << "the slot is empty";
  }
}

TEST_F(ScratchFilesTest, WritesOnlyAFreeNameOrItsOwnFile) {
  struct Case {
    const char* Name;
    std::function<void()> Before;  // what is under the name first
    bool Written;
    const char* Content;           // under the name afterwards; nullptr: nothing readable
  };
  const Case Cases[] = {
      {"a free name", [] {}, true, "new"},
      {"its own file", [this] { ASSERT_TRUE(WriteScratchFile(5, Path("w.ans"), "old")); }, true, "new"},
      {"a file of someone else", [this] { Write("w.ans", "theirs"); }, false, "theirs"},
      {"a dangling link", [this] { fs::create_symlink("gone.ans", Path("w.ans")); }, false, nullptr},
      {"a link to a file",
       [this] {
         Write("target.ans", "target");
         fs::create_symlink("target.ans", Path("w.ans"));
       },
       false, "target"},
      {"a directory", [this] { fs::create_directory(Path("w.ans")); }, false, nullptr},
      // The slot's own file under another name is no licence for this one.
      {"its own file kept under another name",
       [this] {
         ASSERT_TRUE(WriteScratchFile(5, Path("mine.ans"), "mine"));
         Write("w.ans", "theirs");
       },
       false, "theirs"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ForgetScratchFiles();
    fs::remove_all(Path("w.ans"));
    fs::remove(Path("target.ans"));
    C.Before();
    EXPECT_EQ(MayWriteScratchFile(5, Path("w.ans")), C.Written);
    EXPECT_EQ(WriteScratchFile(5, Path("w.ans"), "new"), C.Written);
    EXPECT_EQ(IsOwnScratchFile(5), C.Written);
    if (C.Content != nullptr) {
      std::ifstream In(Path("w.ans"), std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), C.Content);
    }
    EXPECT_TRUE(fs::exists(fs::symlink_status(Path("w.ans"))));
    RemoveScratchFiles();
    EXPECT_EQ(fs::exists(fs::symlink_status(Path("w.ans"))), !C.Written) << "only its own file goes";
  }
}

TEST_F(ScratchFilesTest, WhatCannotBeKept) {
  EXPECT_FALSE(WriteScratchFile(-1, Path("f.ans"), "x"));
  EXPECT_FALSE(WriteScratchFile(ScratchSlots, Path("f.ans"), "x"));
  EXPECT_FALSE(WriteScratchFile(0, "", "x"));
  EXPECT_FALSE(fs::exists(Path("f.ans"))) << "nothing is made for a slot out of range";
  const std::string Long = Path("") + std::string(5000, 'a');
  EXPECT_FALSE(WriteScratchFile(0, Long, "x"));
  EXPECT_FALSE(IsOwnScratchFile(0));
  // Forgotten files stay; removing one slot leaves the others.
  ASSERT_TRUE(WriteScratchFile(0, Path("f.ans"), "x"));
  ASSERT_TRUE(WriteScratchFile(1, Path("g.ans"), "y"));
  RemoveScratchFile(1);
  EXPECT_FALSE(fs::exists(Path("g.ans")));
  ForgetScratchFiles();
  RemoveScratchFiles();
  EXPECT_TRUE(fs::exists(Path("f.ans")));
}

// The signals held while a scratch file is made and kept are let through
// again afterwards, and one held by the caller stays held.
TEST_F(ScratchFilesTest, SignalsHeldWhileAFileIsMadeAreLetThroughAfter) {
  const struct {
    const char* What;
    std::function<void()> Make;
  } Cases[] = {
      {"a scratch file written", [this] { ASSERT_TRUE(WriteScratchFile(2, Path("w.ans"), "x")); }},
      {"a file made to write",
       [] {
         std::string Name = (fs::temp_directory_path() / "tarvello_scratch_made_XXXXXX").string();
         bool Kept = false;
         const int Fd = MakeScratchFileToWrite(2, Name, Kept);
         ASSERT_GE(Fd, 0);
         close(Fd);
         EXPECT_TRUE(Kept);
         RemoveScratchFile(2);
         EXPECT_FALSE(fs::exists(Name));
       }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    sigset_t Caller, Before, After;
    sigemptyset(&Caller);
    sigaddset(&Caller, SIGUSR1);
    ASSERT_EQ(sigprocmask(SIG_BLOCK, &Caller, &Before), 0);
    C.Make();
    ASSERT_EQ(sigprocmask(SIG_SETMASK, &Before, &After), 0);
    EXPECT_TRUE(sigismember(&After, SIGUSR1));
    EXPECT_FALSE(sigismember(&After, SIGTERM));
    EXPECT_FALSE(sigismember(&After, SIGUSR2));
    RemoveScratchFiles();
  }
}

}  // namespace
