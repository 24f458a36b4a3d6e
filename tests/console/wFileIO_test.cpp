/*
 * Exercises the console's file layer against a real temporary directory: the name routines and two
 * wildcard matchers, the retry wrappers that repeat an operation while it reports code 5,
 * existence and directory queries, the buffered TFileBuffer stream, and the readers of a
 * user-chosen file. The FileIOTest fixture gives each test a fresh directory. It also installs a
 * retry sleep hook that records each requested pause in Sleeps instead of sleeping, so tests can
 * assert how many pauses there were and how long each was, without waiting. TearDown removes the
 * hook, puts FileOpenMode back to 2 and deletes the directory, so no test leaks its mode or files
 * into the next. Permission failures are made real by running parts of some tests as an ordinary
 * user.
 */
#include "wFileIO.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "OrdinaryUser.h"
#include "TestDirs.h"

namespace {

using test_dirs::ReadAll;
using test_dirs::WriteAll;

// A fresh directory per test, and the retry pause counted instead of slept.
class FileIOTest : public ::testing::Test {
 protected:
  // Sleeps is cleared before the hook goes in, so every test counts pauses from zero. The hook
  // captures this, which is why TearDown removes it before the fixture is gone.
  void SetUp() override {
    Dir = test_dirs::MakeTempDir("tarvello_fileio_");
    ASSERT_FALSE(Dir.empty());
    Sleeps.clear();
    SetRetrySleepProc([this](std::uint16_t Ms) { Sleeps.push_back(Ms); });
  }
  void TearDown() override {
    SetRetrySleepProc(nullptr);
    // ResetRetry leaves the mode it was given (66 in these tests) in FileOpenMode. The chosen-file
    // test expects 2 at its end, so the value is reset after every test.
    FileOpenMode = 2;
    test_dirs::RemoveTempDir(Dir);
  }
  // Names are appended straight to Dir, so Dir must end in '/'. ChangeDirAcceptsTrailingSlashes
  // relies on that when it compares getcwd plus "/" with Path("work/").
  std::string Path(const std::string& Name) const { return Dir + Name; }

  std::string Dir;
  // Each pause RetryIO asked for, in milliseconds; the retry test expects every one to be 100.
  std::vector<std::uint16_t> Sleeps;
};

// ------------------------------------------------------------ name routines

struct NameCase {
  const char* Routine;
  // Every routine under test takes one string and returns one, so a single table can drive them
  // all.
  std::string (*Fn)(const std::string&);
  std::string In;
  std::string Out;
};

// StripExt cuts at the last '.', even when that dot lies in a directory, so "art.d/readme" gives
// "art" and ExtPart gives "d/readme". A name that is only an extension, like ".profile", strips to
// "". ParentDir of "" or of a name with no slash is "/", and AddPathSlash("") is "/".
TEST(FileIONames, TakeNamesApartWithoutReadingOutsideTheText) {
  const NameCase Cases[] = {
      {"AddPathSlash", AddPathSlash, "", "/"},
      {"AddPathSlash", AddPathSlash, "/tmp/", "/tmp/"},
      {"AddPathSlash", AddPathSlash, "/tmp", "/tmp/"},
      {"AddPathSlash", AddPathSlash, "a", "a/"},
      {"PathPart", PathPart, "a\\b", ""},
      {"PathPart", PathPart, "/x/a\\b", "/x/a\\"},
      {"PathPart", PathPart, "", ""},
      {"PathPart", PathPart, "name.ans", ""},
      {"PathPart", PathPart, "/", "/"},
      {"PathPart", PathPart, "/art/pic.ans", "/art/"},
      {"PathPart", PathPart, "dir/", "dir/"},
      {"NamePart", NamePart, "/x/a\\b", "b"},
      {"NamePart", NamePart, "a\\b", "b"},
      {"NamePart", NamePart, "", ""},
      {"NamePart", NamePart, "name.ans", "name.ans"},
      {"NamePart", NamePart, "/art/pic.ans", "pic.ans"},
      {"NamePart", NamePart, "dir/", ""},
      {"StripExt", StripExt, "picture.ans", "picture"},
      {"StripExt", StripExt, ".profile", ""},
      {"StripExt", StripExt, "art.d/readme", "art"},
      {"StripExt", StripExt, "", ""},
      {"StripExt", StripExt, "noext", "noext"},
      {"StripExt", StripExt, "a.b.c", "a.b"},
      {"StripExt", StripExt, ".", ""},
      {"ExtPart", ExtPart, "picture.ANS", "ANS"},
      {"ExtPart", ExtPart, "art.d/readme", "d/readme"},
      {"ExtPart", ExtPart, "", ""},
      {"ExtPart", ExtPart, "noext", ""},
      {"ExtPart", ExtPart, "file.", ""},
      {"ParentDir", ParentDir, "/a/b/", "/a/"},
      {"ParentDir", ParentDir, "/a/b", "/a/"},
      {"ParentDir", ParentDir, "/", "/"},
      {"ParentDir", ParentDir, "abc", "/"},
      {"ParentDir", ParentDir, "", "/"},
  };
  // All rows share one EXPECT, so the routine's name and its input go into the failure message to
  // tell the rows apart.
  for (const NameCase& C : Cases) EXPECT_EQ(C.Fn(C.In), C.Out) << C.Routine << "(\"" << C.In << "\")";
}

// ChangeExt replaces exactly what StripExt would remove. "a.b/c" loses ".b/c" and becomes "a.x",
// and an empty name becomes just ".ans".
TEST(FileIONames, ChangeExtReplacesOrAppends) {
  const struct {
    std::string In, Ext, Out;
  } Cases[] = {
      {"pic.ans", "mys", "pic.mys"},
      {"pic", "ans", "pic.ans"},
      {"", "ans", ".ans"},
      {"a.b/c", "x", "a.x"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ChangeExt(C.In, C.Ext), C.Out) << C.In;
}

// 255 characters is the bound. A 255-character name comes back from AddPathSlash unchanged instead
// of growing to 256, and ChangeExt on it still yields exactly 255.
TEST(FileIONames, ResultsAreCutTo255Characters) {
  const std::string Long(255, 'a');
  EXPECT_EQ(AddPathSlash(Long), Long);
  EXPECT_EQ(ChangeExt(Long, "ans").size(), 255u);
}

// In these rows '*' does not match past a dot: "*.b" misses "a.c.b", while "*.c.b" and "*.*.b"
// match it. '*' matches neither an empty name nor one beginning with '.'. A trailing '?' accepts
// the rest of the name, so "?" and "a?" both match "abc". IgnoreCase only changes letter
// comparison.
TEST(FileIONames, WildMatchFollowsItsOwnPatternRules) {
  const struct {
    std::string Pattern, Name;
    bool IgnoreCase, Match;
  } Cases[] = {
      {"*.ANS", "pic.ans", true, true},
      {"*.ANS", "pic.ans", false, false},
      {"*", ".hidden", false, false},
      {"*", "abc", false, true},
      {"?", "abc", false, true},
      {"a?c", "abc", false, true},
      {"abc", "abc", false, true},
      {"abc", "abcd", false, false},
      {"abc", "ab", false, false},
      {"*x", "abc", false, false},
      {"*.txt", "readme", false, false},
      {"*.*", "a.b", false, true},
      {"*.ans", "noext", false, false},
      {"", "abc", false, false},
      {"*", "", false, false},
      {"?", "", false, false},
      {"*.", "a.", false, false},
      {"*.", "a.b", false, false},
      {"*.b", "a.c.b", false, false},
      {"*.c.b", "a.c.b", false, true},
      {"*.*.b", "a.c.b", false, true},
      {"*.ans", "a", false, false},
      {"*.a", "a", false, true},
      {"a*", "ab", false, true},
      {"??", "a", false, false},
      {"a?", "ab", false, true},
      {"a?", "abc", false, true},
      {"ab", "a", false, false},
      {"*.?", ".x", false, false},
      {"?*", "ab", false, true},
      {"?*", "a.", false, false},
      {"Pic.ANS", "pic.ans", true, true},
      {"pic.ans", "Pic.ans", false, false},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(WildMatch(C.Pattern, C.Name, C.IgnoreCase), C.Match) << C.Pattern << " vs " << C.Name;
}

// The mask of a directory listing: only "*" and "?" are special, so names
// with brackets, backslashes or a leading "." match their own spelling.
TEST(FileIONames, MaskMatchTakesOnlyStarAndQuestionMark) {
  // Unlike WildMatch, here '*' crosses dots, matches a leading '.' and matches the empty name.
  // Matching is case sensitive, and the whole name must be consumed, so "*.ans" misses
  // "x.ans.bak". "*a*a*" against "banana" needs each star to try more than one length.
  const struct {
    std::string Mask, Name;
    bool Match;
  } Cases[] = {
      {"x[1].ans", "x[1].ans", true},
      {"x[1].ans", "x1.ans", false},
      {"x[12].ans", "x1.ans", false},
      {"[a]*", "a.ans", false},
      {"a\\b", "a\\b", true},
      {"a\\b", "ab", false},
      {"*.ans", "pic.ans", true},
      {"*.ans", "pic.ANS", false},
      {"*.ans", "x.ans.bak", false},
      {"*", ".hidden", true},
      {"*", "", true},
      {"?", "", false},
      {"a?c", "abc", true},
      {"a*c", "abbbc", true},
      {"a*c", "abbbd", false},
      {"*a*a*", "banana", true},
      {"", "a", false},
  };
  for (const auto& C : Cases) EXPECT_EQ(MaskMatch(C.Mask, C.Name), C.Match) << C.Mask << " vs " << C.Name;
}

// A pattern of any length is walked in one pass, without one stack frame or
// one copy of both strings per character.
TEST(FileIONames, WildMatchTakesPatternsOfAnyLength) {
  // A long run of 'a' is compared with itself and with one character fewer, so the end-of-text
  // handling is checked at full length. Dotted holds 20000 dots and the name only one, so that
  // case must fail. The last case pairs 20000 "*." and a final "*" with 20000 "a." plus "x", so it
  // must match.
  const std::string Long(50000, 'a');
  EXPECT_TRUE(WildMatch(Long, Long, false));
  EXPECT_TRUE(WildMatch(Long, Long, true));
  EXPECT_FALSE(WildMatch(Long, Long.substr(1), false));
  EXPECT_TRUE(WildMatch(std::string(50000, '?'), Long, false));
  std::string Dotted;
  for (int I = 0; I < 20000; ++I) Dotted += "*.";
  EXPECT_FALSE(WildMatch(Dotted, Long + ".ans", false));
  std::string Name;
  for (int I = 0; I < 20000; ++I) Name += "a.";
  EXPECT_TRUE(WildMatch(Dotted + "*", Name + "x", false));
}

// ------------------------------------------------------------ retrying

TEST_F(FileIOTest, RetryLoopRetriesOnlyAccessDenied) {
  // Each row lists the codes the operation returns on successive attempts. {5,5,5,0} makes four
  // attempts and three 100 ms pauses before the 0 succeeds. {5,100} stops after the second
  // attempt, because 100 is not retried, and leaves 100 in LastIOResult. Thirty 5s stop at twenty
  // attempts with twenty pauses, one after every failing attempt, including the last.
  const struct {
    std::vector<std::int32_t> Results;
    int Attempts;
    int Sleeps;
    bool Ok;
    std::int32_t Last;
  } Cases[] = {
      {{0}, 1, 0, true, 0},
      {{2}, 1, 0, false, 2},
      {{3}, 1, 0, false, 3},
      {{5, 5, 5, 0}, 4, 3, true, 0},
      {{5, 100}, 2, 1, false, 100},
      {std::vector<std::int32_t>(30, 5), 20, 20, false, 5},
  };
  for (const auto& C : Cases) {
    Sleeps.clear();
    int Attempts = 0;
    // Attempts both counts calls and indexes Results, so each row must hold at least as many codes
    // as the loop makes attempts. The 30-entry row leaves room past the limit of twenty.
    bool Ok = RetryIO([&] { return C.Results[static_cast<std::size_t>(Attempts++)]; });
    EXPECT_EQ(Ok, C.Ok);
    EXPECT_EQ(Attempts, C.Attempts);
    EXPECT_EQ(static_cast<int>(Sleeps.size()), C.Sleeps);
    EXPECT_EQ(LastIOResult, C.Last);
    for (std::uint16_t Ms : Sleeps) EXPECT_EQ(Ms, 100);
  }
}

// A missing file gives 2, a missing directory in the path gives 3, and a directory opened as a
// file also gives 2. None of these pause, and the handle is open exactly when the call succeeds.
// The last check shows that ResetRetry stores the mode 66 it was passed in FileOpenMode.
TEST_F(FileIOTest, ResetRetryReportsResultCodes) {
  WriteAll(Path("pic.ans"), "data");
  mkdir(Path("sub").c_str(), 0755);
  const struct {
    std::string Name;
    bool Ok;
    std::int32_t Code;
  } Cases[] = {
      {Path("pic.ans"), true, 0},
      {Path("missing.ans"), false, 2},
      {Path("nodir/pic.ans"), false, 3},
      {Path("sub"), false, 2},
  };
  for (const auto& C : Cases) {
    Sleeps.clear();
    // Each row gets a fresh TFile, so an open handle from a succeeding row does not carry into the
    // next.
    TFile F;
    AssignFile(F, C.Name);
    EXPECT_EQ(ResetRetry(F, 1, 66), C.Ok) << C.Name;
    EXPECT_EQ(LastIOResult, C.Code) << C.Name;
    EXPECT_TRUE(Sleeps.empty()) << C.Name;
    EXPECT_EQ(F.IsOpen(), C.Ok);
  }
  EXPECT_EQ(FileOpenMode, 66);
}

// A UNIX socket bound at Name: a directory entry that no open succeeds on.
int BindSocket(const std::string& Name) {
  // If socket fails, Fd is already -1 and is returned as is; a failed bind closes the socket and
  // returns -1. The path is copied into zero-filled storage with one byte kept back, so sun_path
  // always ends in a zero.
  const int Fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un Addr{};
  Addr.sun_family = AF_UNIX;
  std::strncpy(Addr.sun_path, Name.c_str(), sizeof Addr.sun_path - 1);
  if (Fd >= 0 && bind(Fd, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr) != 0) {
    close(Fd);
    return -1;
  }
  return Fd;
}

// Opening a socket fails with a code other than 0 and 5. Both ResetRetry and RewriteRetry must
// therefore give up at once, without a pause, and FileCanOpen must report false.
TEST_F(FileIOTest, OpenFailuresOtherThanAccessDeniedAreNotRetried) {
  const int Sock = BindSocket(Path("sock"));
  ASSERT_GE(Sock, 0);
  const struct {
    const char* What;
    // Both openers share this signature: the file, a record size and a mode.
    bool (*Open)(TFile&, std::uint16_t, Byte);
  } Cases[] = {{"ResetRetry", ResetRetry}, {"RewriteRetry", RewriteRetry}};
  for (const auto& C : Cases) {
    Sleeps.clear();
    TFile F;
    AssignFile(F, Path("sock"));
    EXPECT_FALSE(C.Open(F, 1, 66)) << C.What;
    EXPECT_NE(LastIOResult, 0) << C.What;
    EXPECT_NE(LastIOResult, 5) << C.What;
    EXPECT_TRUE(Sleeps.empty()) << C.What;
  }
  EXPECT_FALSE(FileCanOpen(Path("sock")));
  close(Sock);
}

// With mode 0, the ordinary user gets code 5 on every attempt, so ResetRetry makes its full twenty
// tries with twenty pauses before failing. Root is not held back by mode bits, which is why the
// open runs as the ordinary user.
TEST_F(FileIOTest, FileWithoutPermissionIsDeniedAfterTwentyAttempts) {
  WriteAll(Path("locked.ans"), "data");
  chmod(Path("locked.ans").c_str(), 0);
  ordinary_user::GiveToOrdinaryUser(Dir);
  ordinary_user::RunAsOrdinaryUser([&] {
    TFile F;
    AssignFile(F, Path("locked.ans"));
    EXPECT_FALSE(ResetRetry(F, 1, 66));
    EXPECT_EQ(LastIOResult, 5);
    EXPECT_EQ(Sleeps.size(), 20u);
  });
}

// A file this process may read but not write, or "" when there is none.
std::string ReadOnlyFile(const std::string& Own) {
  // A process that is not root cannot write its own 0444 file, so a private file serves. Root
  // ignores those mode bits, so it probes two kernel files instead: it skips any that opens
  // read-write and returns the first that opens only for reading.
  if (geteuid() != 0) {
    WriteAll(Own, "read only");
    chmod(Own.c_str(), 0444);
    return Own;
  }
  for (const char* Candidate : {"/sys/kernel/uevent_seqnum", "/proc/sys/kernel/ostype"}) {
    int Fd = open(Candidate, O_RDWR);
    if (Fd >= 0) {
      close(Fd);
      continue;
    }
    Fd = open(Candidate, O_RDONLY);
    if (Fd >= 0) {
      close(Fd);
      return Candidate;
    }
  }
  // Neither candidate qualified, so the caller skips the test.
  return std::string();
}

// Opened with mode 66, ResetRetry still succeeds on a file that denies writing, with no pause, and
// marks the handle ReadOnly. Reading works. A write then fails with Done 0 and a code other than
// 5, so it is not retried.
TEST_F(FileIOTest, ReadOnlyFileOpensForReadingInReadWriteMode) {
  const std::string Name = ReadOnlyFile(Path("ro.ans"));
  if (Name.empty()) GTEST_SKIP() << "no file here that denies writing to this user";
  TFile F;
  AssignFile(F, Name);
  ASSERT_TRUE(ResetRetry(F, 1, 66));
  EXPECT_EQ(LastIOResult, 0);
  EXPECT_TRUE(Sleeps.empty());
  EXPECT_TRUE(F.ReadOnly);
  char Buf[64] = {};
  std::int32_t Got = 0;
  EXPECT_TRUE(BlockReadRetry(F, Buf, sizeof Buf, Got));
  EXPECT_GT(Got, 0);
  // Writing to it fails at once: there is nothing to wait for.
  std::int32_t Done = -1;
  // Cleared here so that only the write's pauses are counted.
  Sleeps.clear();
  EXPECT_FALSE(BlockWriteRetry(F, "x", 1, Done));
  EXPECT_EQ(Done, 0);
  EXPECT_NE(LastIOResult, 5);
  EXPECT_TRUE(Sleeps.empty());
}

// With a record size of 4, counts and positions are in 4-byte records. Writing 3 records of
// "AAAABBBBCCCCDD" takes only the first 12 bytes, and one more record brings the size and position
// to 4 records, 16 bytes on disk. Reading back from record 1, a request for 4 records gets 3
// without an error, and the next gets 0.
TEST_F(FileIOTest, BlockPrimitivesCountRecords) {
  TFile F;
  AssignFile(F, Path("rec.bin"));
  ASSERT_TRUE(RewriteRetry(F, 4, 66));
  std::int32_t Done = 0;
  ASSERT_TRUE(BlockWriteRetry(F, "AAAABBBBCCCCDD", 3, Done));
  EXPECT_EQ(Done, 3);
  ASSERT_TRUE(WriteRecordRetry(F, "EEEE"));
  EXPECT_EQ(FileSize(F), 4);
  EXPECT_EQ(FilePos(F), 4);
  CloseFile(F);
  EXPECT_EQ(ReadAll(Path("rec.bin")), "AAAABBBBCCCCEEEE");

  ASSERT_TRUE(ResetRetry(F, 4, 66));
  ASSERT_TRUE(SeekRetry(F, 1));
  // The 17th byte stays zero, so the 12 bytes read end in a terminator for EXPECT_STREQ.
  char Buf[17] = {};
  std::int32_t Got = 0;
  ASSERT_TRUE(BlockReadRetry(F, Buf, 4, Got));
  EXPECT_EQ(Got, 3);  // fewer at the end, no error
  EXPECT_STREQ(Buf, "BBBBCCCCEEEE");
  ASSERT_TRUE(BlockReadRetry(F, Buf, 4, Got));
  EXPECT_EQ(Got, 0);
  ASSERT_TRUE(SeekRetry(F, 3));
  ASSERT_TRUE(ReadRecordRetry(F, Buf));
  EXPECT_EQ(std::string(Buf, 4), "EEEE");
  // Record 3 was the last one, so reading once more fails with 100.
  EXPECT_FALSE(ReadRecordRetry(F, Buf));
  EXPECT_EQ(LastIOResult, 100);
}

// A 2-byte file holds no whole 4-byte record, so ReadRecordRetry fails with 100 instead of handing
// back part of one, and does not retry.
TEST_F(FileIOTest, ShortRecordAtTheEndIsAReadError) {
  WriteAll(Path("short.bin"), "AB");
  TFile F;
  AssignFile(F, Path("short.bin"));
  ASSERT_TRUE(ResetRetry(F, 4, 66));
  char Buf[4] = {'x', 'x', 'x', 'x'};
  EXPECT_FALSE(ReadRecordRetry(F, Buf));
  EXPECT_EQ(LastIOResult, 100);
  EXPECT_TRUE(Sleeps.empty());
}

// The TFile is assigned but never opened. Every primitive fails, BlockReadRetry sets its count to
// 0, and since the code is not 5, nothing pauses.
TEST_F(FileIOTest, PrimitivesOnAClosedFileFailWithoutRetrying) {
  TFile F;
  AssignFile(F, Path("never.bin"));
  char Buf[4];
  std::int32_t N = -1;
  EXPECT_FALSE(BlockReadRetry(F, Buf, 4, N));
  EXPECT_EQ(N, 0);
  EXPECT_FALSE(BlockWriteRetry(F, Buf, 4, N));
  EXPECT_FALSE(SeekRetry(F, 0));
  EXPECT_FALSE(ReadRecordRetry(F, Buf));
  EXPECT_FALSE(WriteRecordRetry(F, Buf));
  EXPECT_NE(LastIOResult, 5);
  EXPECT_TRUE(Sleeps.empty());
}

// ------------------------------------------------------------ queries

TEST_F(FileIOTest, ExistenceTests) {
  // Both queries follow symlinks: a link to a file counts as a file, and a dangling link counts as
  // neither. A directory is still found with a trailing slash, and the empty name is neither a
  // file nor a directory.
  WriteAll(Path("file.ans"), "x");
  mkdir(Path("dir").c_str(), 0755);
  ASSERT_EQ(symlink(Path("gone").c_str(), Path("dangling").c_str()), 0);
  ASSERT_EQ(symlink(Path("file.ans").c_str(), Path("link").c_str()), 0);
  const struct {
    std::string Name;
    bool File, Dir;
  } Cases[] = {
      {Path("file.ans"), true, false}, {Path("dir"), false, true},     {Path("dir/"), false, true},
      {Path("dangling"), false, false}, {Path("link"), true, false},  {Path("missing"), false, false},
      {"", false, false},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(FileExists(C.Name), C.File) << C.Name;
    EXPECT_EQ(DirExists(C.Name), C.Dir) << C.Name;
  }
}

// Once the file is gone, a second EraseFile reports false, and FileCanOpen is false for the
// missing name.
TEST_F(FileIOTest, EraseFileAndFileCanOpen) {
  WriteAll(Path("a.ans"), "x");
  EXPECT_TRUE(FileCanOpen(Path("a.ans")));
  EXPECT_TRUE(EraseFile(Path("a.ans")));
  EXPECT_FALSE(FileExists(Path("a.ans")));
  EXPECT_FALSE(EraseFile(Path("a.ans")));
  EXPECT_FALSE(FileCanOpen(Path("a.ans")));
}

// ProgramDir is absolute and ends in '/'. ProgramPathNoExt is that directory plus the executable's
// name, which this test expects to be console_tests.
TEST(FileIOProgram, ProgramDirHoldsTheRunningExecutable) {
  const std::string D = ProgramDir();
  ASSERT_FALSE(D.empty());
  EXPECT_EQ(D.front(), '/');
  EXPECT_EQ(D.back(), '/');
  EXPECT_TRUE(FileExists(D + "console_tests"));
  EXPECT_EQ(ProgramPathNoExt(), D + "console_tests");
}

// The row above, from a copy of this program in a folder with a dot in its
// name (a checkout in ~/src/v1.2/): the dot is no extension.
TEST_F(FileIOTest, ProgramPathNoExtCutsOnlyTheProgramsOwnName) {
  // The copy lives in Dir/v1.2. A ProgramPathNoExt that cut at the last dot anywhere in the path
  // would give ".../v1", and the child's own check would fail.
  const std::string Folder = Path("v1.2"), Copy = Folder + "/console_tests";
  ASSERT_EQ(mkdir(Folder.c_str(), 0755), 0);
  // A hard link where the folder is on the program's disk, else a copy.
  const std::filesystem::path Exe = std::filesystem::read_symlink("/proc/self/exe");
  std::error_code Err;
  // A hard link cannot cross file systems. The error_code form reports that failure instead of
  // throwing, so the copy can serve as the fallback.
  std::filesystem::create_hard_link(Exe, Copy, Err);
  if (Err) std::filesystem::copy_file(Exe, Copy);
  // stdout is flushed before fork, so buffered output is not written twice, once by each process.
  std::fflush(stdout);
  const pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    // The child's output goes to /dev/null; only its exit status is checked.
    const int Null = open("/dev/null", O_WRONLY);
    dup2(Null, STDOUT_FILENO);
    // Only the program-directory test runs in the copy, so the copy checks its own location.
    execl(Copy.c_str(), Copy.c_str(), "--gtest_filter=FileIOProgram.ProgramDirHoldsTheRunningExecutable",
          static_cast<char*>(nullptr));
    // If execl returns, _exit ends the child without running exit handlers inherited from the
    // parent, and 127 marks the failure.
    _exit(127);
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
}

// I*7 cast to char runs through every byte value, zero included, so a copy that stopped at a zero
// byte would show. An empty source still creates the target, a missing source creates none, and a
// target in a missing directory fails.
TEST_F(FileIOTest, CopyFileCopiesEveryByte) {
  std::string Data;
  for (int I = 0; I < 10000; ++I) Data += static_cast<char>(I * 7);
  WriteAll(Path("src.bin"), Data);
  EXPECT_TRUE(CopyFile(Path("src.bin"), Path("dst.bin")));
  EXPECT_EQ(ReadAll(Path("dst.bin")), Data);
  WriteAll(Path("empty.bin"), "");
  EXPECT_TRUE(CopyFile(Path("empty.bin"), Path("dst2.bin")));
  EXPECT_TRUE(FileExists(Path("dst2.bin")));
  EXPECT_FALSE(CopyFile(Path("missing.bin"), Path("dst3.bin")));
  EXPECT_FALSE(FileExists(Path("dst3.bin")));
  EXPECT_FALSE(CopyFile(Path("src.bin"), Path("nodir/dst.bin")));
}

// Copying a file onto itself must fail and leave its contents, whether the target is the same
// path, a symlink to it or a hard link to it. The same holds for copying from a link onto the file
// it names. A copy that truncated its target first would wipe out the source.
TEST_F(FileIOTest, CopyFileOntoItselfKeepsTheFile) {
  WriteAll(Path("art.ans"), "picture");
  ASSERT_EQ(symlink(Path("art.ans").c_str(), Path("link.ans").c_str()), 0);
  ASSERT_EQ(link(Path("art.ans").c_str(), Path("hard.ans").c_str()), 0);
  for (const char* Dest : {"art.ans", "link.ans", "hard.ans"}) {
    EXPECT_FALSE(CopyFile(Path("art.ans"), Path(Dest))) << Dest;
    EXPECT_EQ(ReadAll(Path("art.ans")), "picture") << Dest;
  }
  EXPECT_FALSE(CopyFile(Path("link.ans"), Path("art.ans")));
  EXPECT_EQ(ReadAll(Path("art.ans")), "picture");
}

TEST_F(FileIOTest, RenameFileReplacesTheTargetButNeverLosesIt) {
  WriteAll(Path("old.ans"), "old");
  WriteAll(Path("new.ans"), "new");
  // The existing target is overwritten by the source's contents.
  EXPECT_TRUE(RenameFile(Path("old.ans"), Path("new.ans")));
  EXPECT_EQ(ReadAll(Path("new.ans")), "old");
  EXPECT_FALSE(FileExists(Path("old.ans")));
  // A missing source leaves the target as it was.
  EXPECT_FALSE(RenameFile(Path("old.ans"), Path("new.ans")));
  EXPECT_EQ(ReadAll(Path("new.ans")), "old");
  // Renaming a file to its own name keeps it.
  EXPECT_TRUE(RenameFile(Path("new.ans"), Path("new.ans")));
  EXPECT_EQ(ReadAll(Path("new.ans")), "old");
}

// MakePath creates every nested level. It succeeds again on an existing path given with a trailing
// slash, and fails where one level is a regular file.
TEST_F(FileIOTest, MakePathCreatesEveryMissingLevel) {
  EXPECT_TRUE(MakePath(Path("a/b/c")));
  EXPECT_TRUE(DirExists(Path("a/b/c")));
  EXPECT_TRUE(MakePath(Path("a/b/c/")));
  WriteAll(Path("plain"), "x");
  EXPECT_FALSE(MakePath(Path("plain/sub")));
}

// The kept name is compared without regard to case, so "keep.ini" spares "Keep.INI". The
// subdirectory is left in place.
TEST_F(FileIOTest, EraseFilesExceptKeepsOneNameAndDirectories) {
  for (const char* N : {"undo1.ans", "undo3.ans", "Keep.INI"}) WriteAll(Path(N), "x");
  mkdir(Path("sub").c_str(), 0755);
  EraseFilesExcept(Dir, "keep.ini");
  EXPECT_FALSE(FileExists(Path("undo1.ans")));
  EXPECT_FALSE(FileExists(Path("undo3.ans")));
  EXPECT_TRUE(FileExists(Path("Keep.INI")));
  EXPECT_TRUE(DirExists(Path("sub")));
}

// The working directory belongs to the whole process, and Dir is deleted in TearDown, so the old
// directory is restored at the end.
TEST_F(FileIOTest, ChangeDirAcceptsTrailingSlashes) {
  char Old[PATH_MAX];
  ASSERT_NE(getcwd(Old, sizeof Old), nullptr);
  mkdir(Path("work").c_str(), 0755);
  EXPECT_TRUE(ChangeDir(Path("work//")));
  char Now[PATH_MAX];
  ASSERT_NE(getcwd(Now, sizeof Now), nullptr);
  // getcwd gives no trailing slash, so one is added before comparing with Path("work/").
  EXPECT_EQ(std::string(Now) + "/", Path("work/"));
  EXPECT_FALSE(ChangeDir(Path("missing")));
  ASSERT_EQ(chdir(Old), 0);
}

// MatchFileCase returns the on-disk spelling of a name that differs only in case, or the name
// unchanged when nothing matches. FileSizeOf also takes a mask and gives 0 when nothing matches.
// CountFiles counts the two regular files and not the subdirectory, and gives 0 for a missing
// directory.
TEST_F(FileIOTest, DirectoryListings) {
  WriteAll(Path("Picture.ANS"), "12345");
  WriteAll(Path("b.txt"), "12");
  mkdir(Path("sub").c_str(), 0755);
  EXPECT_EQ(MatchFileCase(Path("picture.ans")), Path("Picture.ANS"));
  EXPECT_EQ(MatchFileCase(Path("other.ans")), Path("other.ans"));
  EXPECT_EQ(FileSizeOf(Path("Picture.ANS")), 5);
  EXPECT_EQ(FileSizeOf(Path("*.txt")), 2);
  EXPECT_EQ(FileSizeOf(Path("missing")), 0);
  EXPECT_EQ(CountFiles(Dir), 2);
  EXPECT_EQ(CountFiles(Path("nodir/")), 0);
}

// Brackets are literal in listings: "a[1].ans" is not a class matching "a1.ans", so its size is 0.
// "A?t[1].*" still finds Art[1].ans through '?' and '*'.
TEST_F(FileIOTest, ListingsTakeBracketsInNamesLiterally) {
  WriteAll(Path("Art[1].ans"), "123");
  WriteAll(Path("a1.ans"), "1234567");
  const struct {
    std::string Name;
    std::int64_t Size;
  } Cases[] = {
      {"Art[1].ans", 3}, {"a1.ans", 7}, {"a[1].ans", 0}, {"xy.ans", 0}, {"A?t[1].*", 3},
  };
  for (const auto& C : Cases) EXPECT_EQ(FileSizeOf(Path(C.Name)), C.Size) << C.Name;
  EXPECT_EQ(MatchFileCase(Path("art[1].ANS")), Path("Art[1].ans"));
  EXPECT_EQ(CountFiles(Dir), 2);
}

// ------------------------------------------------------------ TFileBuffer

TEST_F(FileIOTest, FileBufferStartsClosed) {
  // A new buffer has no memory and no file, and RecSize starts at 1. The requested size is clamped
  // to at least 1 and at most FileBufferMax, as the sizes 0 and 1 << 20 show.
  TFileBuffer B(128);
  EXPECT_EQ(B.RecSize, 1);
  EXPECT_EQ(B.BufSize, 128);
  EXPECT_FALSE(B.Buffer);
  EXPECT_FALSE(B.Opened);
  EXPECT_FALSE(B.Dirty);
  EXPECT_FALSE(B.AtEnd);
  EXPECT_EQ(B.BufPos + B.BufStart + B.BufEnd + B.BufCount, 0);
  EXPECT_EQ(TFileBuffer(0).BufSize, 1);
  EXPECT_EQ(TFileBuffer(1 << 20).BufSize, FileBufferMax);
}

// The rows run in order on the same have.bin, so each After depends on the rows before it. fmOpen
// overwrites from the start ("ab23"). fmOpenCreate does the same ("xb23") and also creates a
// missing file. fmOpenAppend writes at the end ("xb23END"), and fmCreate truncates ("Z"). fmOpen
// on a missing file fails, and so does fmCreate in a missing directory.
TEST_F(FileIOTest, FileBufferOpenTypes) {
  WriteAll(Path("have.bin"), "0123");
  const struct {
    std::string Name;
    TFileBufferOpenType Type;
    bool Ok;
    std::string Write, After;
  } Cases[] = {
      {"have.bin", fmOpen, true, "ab", "ab23"},
      {"none.bin", fmOpen, false, "", ""},
      {"have.bin", fmOpenCreate, true, "x", "xb23"},
      {"new1.bin", fmOpenCreate, true, "new", "new"},
      {"have.bin", fmOpenAppend, true, "END", "xb23END"},
      {"new2.bin", fmOpenAppend, true, "A", "A"},
      {"have.bin", fmCreate, true, "Z", "Z"},
      {"nodir/x.bin", fmCreate, false, "", ""},
  };
  for (const auto& C : Cases) {
    TFileBuffer B(16);
    ASSERT_EQ(B.OpenStream(Path(C.Name), 1, C.Type, 66), C.Ok) << C.Name << " " << C.Type;
    // A failed open leaves nothing to write or check.
    if (!C.Ok) continue;
    B.WriteBlock(C.Write.data(), static_cast<std::int32_t>(C.Write.size()));
    B.CloseStream();
    EXPECT_FALSE(B.Opened);
    EXPECT_EQ(ReadAll(Path(C.Name)), C.After) << C.Name << " " << C.Type;
  }
}

// With a 4-byte buffer, the 10 bytes take three refills. Past the end, ReadChar returns 0 and the
// position stays at 10.
TEST_F(FileIOTest, FileBufferReadsCharsAcrossRefillsAndStopsAtTheEnd) {
  WriteAll(Path("ten.bin"), "0123456789");
  TFileBuffer B(4);
  ASSERT_TRUE(B.OpenStream(Path("ten.bin"), 1, fmOpen, 66));
  std::string Got;
  while (!B.EndOfFile()) Got += B.ReadChar();
  EXPECT_EQ(Got, "0123456789");
  EXPECT_EQ(B.BytePos(), 10);
  EXPECT_EQ(B.ReadChar(), 0);
  EXPECT_EQ(B.ReadChar(), 0);
  EXPECT_EQ(B.BytePos(), 10);
  EXPECT_TRUE(B.EndOfFile());
}

// A request for 20 bytes against 10 copies only 10 and leaves the rest of Buf untouched. At the
// end, nothing is copied, and a negative count reads nothing.
TEST_F(FileIOTest, FileBufferShortReadCopiesOnlyWhatWasRead) {
  WriteAll(Path("ten.bin"), "0123456789");
  TFileBuffer B(64);
  ASSERT_TRUE(B.OpenStream(Path("ten.bin"), 1, fmOpen, 66));
  char Buf[32];
  std::memset(Buf, '#', sizeof Buf);
  std::int32_t Got = -1;
  B.ReadBlockCount(Buf, 20, Got);
  EXPECT_EQ(Got, 10);
  EXPECT_EQ(std::string(Buf, 12), "0123456789##");
  B.ReadBlockCount(Buf, 20, Got);
  EXPECT_EQ(Got, 0);
  EXPECT_EQ(Buf[0], '0');
  B.ReadBlockCount(Buf, -5, Got);
  EXPECT_EQ(Got, 0);
}

// A request larger than the 4-byte buffer is cut to the buffer's size: 16 asked, 4 copied. The
// next read continues at byte 4.
TEST_F(FileIOTest, FileBufferReadBlockLargerThanTheBufferIsCut) {
  WriteAll(Path("ten.bin"), "0123456789");
  TFileBuffer B(4);
  ASSERT_TRUE(B.OpenStream(Path("ten.bin"), 1, fmOpen, 66));
  char Buf[16];
  std::memset(Buf, '#', sizeof Buf);
  std::int32_t Got = 0;
  B.ReadBlockCount(Buf, 16, Got);
  EXPECT_EQ(Got, 4);
  EXPECT_EQ(std::string(Buf, 5), "0123#");
  B.ReadBlockCount(Buf, 3, Got);
  EXPECT_EQ(std::string(Buf, 3), "456");
}

// Four-byte records in an 8-byte buffer make these seeks jump across buffer loads in both
// directions. After each ReadRecord, RecordPos moves on by one. SeekByte(5) lands inside record 1,
// hence 'B'.
TEST_F(FileIOTest, FileBufferSeeksByteAndRecord) {
  WriteAll(Path("recs.bin"), "AAAABBBBCCCCDDDD");
  TFileBuffer B(8);
  ASSERT_TRUE(B.OpenStream(Path("recs.bin"), 4, fmOpen, 66));
  EXPECT_EQ(B.RecSize, 4);
  char R[4];
  const struct {
    std::int32_t Record;
    char Expect;
  } Cases[] = {{1, 'B'}, {3, 'D'}, {0, 'A'}, {2, 'C'}};
  for (const auto& C : Cases) {
    B.SeekRecord(C.Record);
    EXPECT_EQ(B.RecordPos(), C.Record);
    B.ReadRecord(R);
    EXPECT_EQ(std::string(R, 4), std::string(4, C.Expect)) << C.Record;
    EXPECT_EQ(B.RecordPos(), C.Record + 1);
  }
  B.SeekByte(5);
  EXPECT_EQ(B.ReadChar(), 'B');
  B.SeekByte(14);
  EXPECT_EQ(B.BytePos(), 14);
  EXPECT_EQ(B.ReadChar(), 'D');
  EXPECT_EQ(B.SizeBytes(), 16);
  EXPECT_EQ(B.SizeRecords(), 4);
}

// Forty bytes pass through a 16-byte buffer, then one more byte. Both position and size count all
// 41 before CloseStream writes them out.
TEST_F(FileIOTest, FileBufferWritesBlocksLargerThanTheBuffer) {
  TFileBuffer B(16);
  ASSERT_TRUE(B.OpenStream(Path("big.bin"), 1, fmCreate, 66));
  std::string Data;
  for (int I = 0; I < 40; ++I) Data += static_cast<char>('a' + I % 26);
  B.WriteBlock(Data.data(), 40);
  B.WriteBlock("!", 1);
  EXPECT_EQ(B.BytePos(), 41);
  EXPECT_EQ(B.SizeBytes(), 41);
  B.CloseStream();
  EXPECT_EQ(ReadAll(Path("big.bin")), Data + "!");
}

// Dirty shows bytes are waiting to be written. ReadChar right after finds no more data and returns
// 0, yet closing still writes all five bytes.
TEST_F(FileIOTest, FileBufferWriteThenReadOnKeepsTheWrittenBytes) {
  TFileBuffer B(8);
  ASSERT_TRUE(B.OpenStream(Path("w.bin"), 1, fmCreate, 66));
  B.WriteBlock("ABCDE", 5);
  EXPECT_TRUE(B.Dirty);
  EXPECT_EQ(B.ReadChar(), 0);
  B.CloseStream();
  EXPECT_EQ(ReadAll(Path("w.bin")), "ABCDE");
}

// With 2-byte records, record 3 is bytes 6 and 7, so "xy" replaces "67". Reading byte 6 back
// already sees the new data.
TEST_F(FileIOTest, FileBufferOverwritesInTheMiddle) {
  WriteAll(Path("mid.bin"), "0123456789");
  {
    TFileBuffer B(4);
    ASSERT_TRUE(B.OpenStream(Path("mid.bin"), 2, fmOpen, 66));
    B.SeekRecord(3);
    B.WriteRecord("xy");
    B.SeekByte(1);
    EXPECT_EQ(B.ReadChar(), '1');
    B.SeekByte(6);
    EXPECT_EQ(B.ReadChar(), 'x');
  }  // the destructor closes and flushes
  EXPECT_EQ(ReadAll(Path("mid.bin")), "012345xy89");
}

// A closed buffer ignores reads, writes and seeks: Got is 0 and ReadChar returns 0. OpenStream on
// an open buffer switches to the new file. A second CloseStream does nothing, and a.bin is
// unchanged because nothing was written to it.
TEST_F(FileIOTest, FileBufferReopensAndIgnoresUseWhenClosed) {
  WriteAll(Path("a.bin"), "AAA");
  WriteAll(Path("b.bin"), "BBB");
  TFileBuffer B(8);
  char Buf[4] = {'#', '#', '#', '#'};
  std::int32_t Got = -1;
  B.ReadBlockCount(Buf, 3, Got);
  EXPECT_EQ(Got, 0);
  EXPECT_EQ(B.ReadChar(), 0);
  B.WriteBlock("zz", 2);
  B.SeekByte(1);
  ASSERT_TRUE(B.OpenStream(Path("a.bin"), 1, fmOpen, 66));
  EXPECT_EQ(B.ReadChar(), 'A');
  ASSERT_TRUE(B.OpenStream(Path("b.bin"), 1, fmOpen, 66));
  EXPECT_EQ(B.ReadChar(), 'B');
  B.CloseStream();
  B.CloseStream();
  EXPECT_EQ(ReadAll(Path("a.bin")), "AAA");
}

// ------------------------------------------------------------ chosen files

TEST_F(FileIOTest, ChosenFileIsReadOnlyWhenItIsARegularFile) {
  // The content includes a zero byte, so a reader that stopped at one would show. Only regular
  // files are read, reached directly or through a symlink. A missing name gives 2 and a missing
  // directory 3. Every other kind also gives 2: a directory, a FIFO or a link to one, /dev/zero, a
  // socket and the empty name. On failure the output string is emptied.
  WriteAll(Path("pic.ans"), std::string("art\0\x1a\xff", 6));
  WriteAll(Path("empty.ans"), "");
  mkdir(Path("dir.ans").c_str(), 0755);
  ASSERT_EQ(mkfifo(Path("fifo.ans").c_str(), 0644), 0);
  ASSERT_EQ(symlink(Path("pic.ans").c_str(), Path("link.ans").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", Path("zero.ans").c_str()), 0);
  ASSERT_EQ(symlink(Path("fifo.ans").c_str(), Path("tofifo.ans").c_str()), 0);
  ASSERT_EQ(symlink(Path("gone.ans").c_str(), Path("dangling.ans").c_str()), 0);
  const int Sock = BindSocket(Path("sock.ans"));
  ASSERT_GE(Sock, 0);
  const struct {
    std::string Name;
    bool Ok;
    std::int32_t Code;
    std::string Bytes;
  } Cases[] = {
      {Path("pic.ans"), true, 0, std::string("art\0\x1a\xff", 6)},
      {Path("link.ans"), true, 0, std::string("art\0\x1a\xff", 6)},
      {Path("empty.ans"), true, 0, ""},
      {Path("missing.ans"), false, 2, ""},
      {Path("nodir/pic.ans"), false, 3, ""},
      {Path("dangling.ans"), false, 2, ""},
      {Path("dir.ans"), false, 2, ""},
      {Path("fifo.ans"), false, 2, ""},
      {Path("tofifo.ans"), false, 2, ""},
      {Path("zero.ans"), false, 2, ""},
      {"/dev/zero", false, 2, ""},
      {Path("sock.ans"), false, 2, ""},
      {"", false, 2, ""},
  };
  for (const auto& C : Cases) {
    std::string Bytes = "old";
    EXPECT_EQ(ReadChosenFile(C.Name, Bytes), C.Ok) << C.Name;
    EXPECT_EQ(LastIOResult, C.Code) << C.Name;
    EXPECT_EQ(Bytes, C.Bytes) << C.Name;
    // OpenChosenFile must agree with ReadChosenFile whether or not it retries. None of these codes
    // is 5, so neither mode pauses.
    for (bool Retry : {false, true}) {
      Sleeps.clear();
      const int Fd = OpenChosenFile(C.Name, Retry);
      EXPECT_EQ(Fd >= 0, C.Ok) << C.Name;
      EXPECT_EQ(LastIOResult, C.Code) << C.Name;
      EXPECT_TRUE(Sleeps.empty()) << C.Name;
      if (Fd >= 0) close(Fd);
    }
    // The tail: the last bytes asked for, or the whole of a shorter file.
    for (std::size_t Count : {std::size_t{4}, std::size_t{100}}) {
      std::string Tail = "old";
      EXPECT_EQ(ReadChosenFileTail(C.Name, Count, Tail), C.Ok) << C.Name;
      EXPECT_EQ(LastIOResult, C.Code) << C.Name;
      // With Count 4, the 6-byte file yields its last 4 bytes; with Count 100, the whole file.
      EXPECT_EQ(Tail, C.Bytes.substr(C.Bytes.size() > Count ? C.Bytes.size() - Count : 0)) << C.Name << " " << Count;
    }
  }
  close(Sock);
  // The program-wide open mode is not the business of these readers.
  EXPECT_EQ(FileOpenMode, 2);
}

// For an ordinary user, a mode-0 file fails with 5. ReadChosenFile and the default OpenChosenFile
// give up at once; only OpenChosenFile with Retry true makes twenty tries with twenty pauses.
TEST_F(FileIOTest, UnreadableChosenFileIsRetriedOnlyWhenAsked) {
  WriteAll(Path("locked.ans"), "secret");
  chmod(Path("locked.ans").c_str(), 0);
  ordinary_user::GiveToOrdinaryUser(Dir);
  ordinary_user::RunAsOrdinaryUser([&] {
    std::string Bytes = "old";
    EXPECT_FALSE(ReadChosenFile(Path("locked.ans"), Bytes));
    EXPECT_EQ(LastIOResult, 5);
    EXPECT_TRUE(Bytes.empty());
    EXPECT_EQ(OpenChosenFile(Path("locked.ans")), -1);
    EXPECT_EQ(LastIOResult, 5);
    EXPECT_TRUE(Sleeps.empty());
    EXPECT_EQ(OpenChosenFile(Path("locked.ans"), true), -1);
    EXPECT_EQ(LastIOResult, 5);
    EXPECT_EQ(Sleeps.size(), 20u);
  });
}

TEST_F(FileIOTest, ChosenFileReadsUpToItsBoundAndNoFurther) {
  const struct {
    std::size_t Size;
    bool Ok;
  } Cases[] = {{ChosenFileMaxBytes, true}, {ChosenFileMaxBytes + 1, false}, {65536 * 3 + 7, true}};
  for (const auto& C : Cases) {
    // Sparse files: their bytes are zeros that take no room on the disk.
    const std::string Name = Path("big.gb");
    const int Fd = open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(Fd, 0);
    // ftruncate sets the size without writing the bytes. The final 'E' marks the last byte, so a
    // read that ended early would fail the back() check.
    ASSERT_EQ(ftruncate(Fd, static_cast<off_t>(C.Size)), 0);
    ASSERT_EQ(pwrite(Fd, "E", 1, static_cast<off_t>(C.Size - 1)), 1);
    close(Fd);
    std::string Bytes;
    EXPECT_EQ(ReadChosenFile(Name, Bytes), C.Ok) << C.Size;
    EXPECT_EQ(LastIOResult, C.Ok ? 0 : 100) << C.Size;
    EXPECT_EQ(Bytes.size(), C.Ok ? C.Size : 0) << C.Size;
    if (C.Ok) {
      EXPECT_EQ(Bytes.back(), 'E');
    }
  }
  // The size is only a hint: a regular file that says it holds nothing is
  // read to its end all the same.
  std::ifstream In("/proc/self/cmdline", std::ios::binary);
  // The stream read is the reference that ReadChosenFile's result must equal.
  const std::string CmdLine(std::istreambuf_iterator<char>(In), {});
  ASSERT_FALSE(CmdLine.empty());
  std::string Bytes;
  EXPECT_TRUE(ReadChosenFile("/proc/self/cmdline", Bytes));
  EXPECT_EQ(Bytes, CmdLine);
}

}  // namespace
