#include "wFileIO.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "OrdinaryUser.h"
#include "SmallDisks.h"
#include "m_Output_Linux.h"
#include "wFileIOSeams.h"

namespace {

std::string ReadAll(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

void WriteAll(const std::string& Name, const std::string& Data) {
  std::ofstream Out(Name, std::ios::binary | std::ios::trunc);
  Out << Data;
}

// A fresh directory per test, and the retry pause counted instead of slept.
class FileIOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char Tmpl[] = "/tmp/tarvello_fileio_XXXXXX";
    ASSERT_NE(mkdtemp(Tmpl), nullptr);
    Dir = std::string(Tmpl) + "/";
    Sleeps.clear();
    SetRetrySleepProc([this](std::uint16_t Ms) { Sleeps.push_back(Ms); });
  }
  void TearDown() override {
    SetRetrySleepProc(nullptr);
    FileOpenMode = 2;
    std::string Cmd = "rm -rf '" + Dir + "'";
    ASSERT_EQ(std::system(Cmd.c_str()), 0);
  }
  std::string Path(const std::string& Name) const { return Dir + Name; }

  std::string Dir;
  std::vector<std::uint16_t> Sleeps;
};

// ------------------------------------------------------------ name routines

struct NameCase {
  const char* Routine;
  std::string (*Fn)(const std::string&);
  std::string In;
  std::string Out;
};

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
  for (const NameCase& C : Cases) EXPECT_EQ(C.Fn(C.In), C.Out) << C.Routine << "(\"" << C.In << "\")";
}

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

TEST(FileIONames, ResultsAreCutTo255Characters) {
  const std::string Long(255, 'a');
  EXPECT_EQ(AddPathSlash(Long), Long);
  EXPECT_EQ(ChangeExt(Long, "ans").size(), 255u);
}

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
    bool Ok = RetryIO([&] { return C.Results[static_cast<std::size_t>(Attempts++)]; });
    EXPECT_EQ(Ok, C.Ok);
    EXPECT_EQ(Attempts, C.Attempts);
    EXPECT_EQ(static_cast<int>(Sleeps.size()), C.Sleeps);
    EXPECT_EQ(LastIOResult, C.Last);
    for (std::uint16_t Ms : Sleeps) EXPECT_EQ(Ms, 100);
  }
}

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

TEST_F(FileIOTest, OpenFailuresOtherThanAccessDeniedAreNotRetried) {
  const int Sock = BindSocket(Path("sock"));
  ASSERT_GE(Sock, 0);
  const struct {
    const char* What;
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
  return std::string();
}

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
  Sleeps.clear();
  EXPECT_FALSE(BlockWriteRetry(F, "x", 1, Done));
  EXPECT_EQ(Done, 0);
  EXPECT_NE(LastIOResult, 5);
  EXPECT_TRUE(Sleeps.empty());
}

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
  EXPECT_FALSE(ReadRecordRetry(F, Buf));
  EXPECT_EQ(LastIOResult, 100);
}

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

TEST_F(FileIOTest, EraseFileAndFileCanOpen) {
  WriteAll(Path("a.ans"), "x");
  EXPECT_TRUE(FileCanOpen(Path("a.ans")));
  EXPECT_TRUE(EraseFile(Path("a.ans")));
  EXPECT_FALSE(FileExists(Path("a.ans")));
  EXPECT_FALSE(EraseFile(Path("a.ans")));
  EXPECT_FALSE(FileCanOpen(Path("a.ans")));
}

TEST(FileIOProgram, ProgramDirHoldsTheRunningExecutable) {
  const std::string D = ProgramDir();
  ASSERT_FALSE(D.empty());
  EXPECT_EQ(D.front(), '/');
  EXPECT_EQ(D.back(), '/');
  EXPECT_TRUE(FileExists(D + "console_tests"));
  EXPECT_EQ(ProgramPathNoExt(), D + "console_tests");
}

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

TEST_F(FileIOTest, MakePathCreatesEveryMissingLevel) {
  EXPECT_TRUE(MakePath(Path("a/b/c")));
  EXPECT_TRUE(DirExists(Path("a/b/c")));
  EXPECT_TRUE(MakePath(Path("a/b/c/")));
  WriteAll(Path("plain"), "x");
  EXPECT_FALSE(MakePath(Path("plain/sub")));
}

TEST_F(FileIOTest, EraseFilesExceptKeepsOneNameAndDirectories) {
  for (const char* N : {"undo1.ans", "undo3.ans", "Keep.INI"}) WriteAll(Path(N), "x");
  mkdir(Path("sub").c_str(), 0755);
  EraseFilesExcept(Dir, "keep.ini");
  EXPECT_FALSE(FileExists(Path("undo1.ans")));
  EXPECT_FALSE(FileExists(Path("undo3.ans")));
  EXPECT_TRUE(FileExists(Path("Keep.INI")));
  EXPECT_TRUE(DirExists(Path("sub")));
}

TEST_F(FileIOTest, ChangeDirAcceptsTrailingSlashes) {
  char Old[PATH_MAX];
  ASSERT_NE(getcwd(Old, sizeof Old), nullptr);
  mkdir(Path("work").c_str(), 0755);
  EXPECT_TRUE(ChangeDir(Path("work//")));
  char Now[PATH_MAX];
  ASSERT_NE(getcwd(Now, sizeof Now), nullptr);
  EXPECT_EQ(std::string(Now) + "/", Path("work/"));
  EXPECT_FALSE(ChangeDir(Path("missing")));
  ASSERT_EQ(chdir(Old), 0);
}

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
    if (!C.Ok) continue;
    B.WriteBlock(C.Write.data(), static_cast<std::int32_t>(C.Write.size()));
    B.CloseStream();
    EXPECT_FALSE(B.Opened);
    EXPECT_EQ(ReadAll(Path(C.Name)), C.After) << C.Name << " " << C.Type;
  }
}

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

TEST_F(FileIOTest, FileBufferWriteThenReadOnKeepsTheWrittenBytes) {
  TFileBuffer B(8);
  ASSERT_TRUE(B.OpenStream(Path("w.bin"), 1, fmCreate, 66));
  B.WriteBlock("ABCDE", 5);
  EXPECT_TRUE(B.Dirty);
  EXPECT_EQ(B.ReadChar(), 0);
  B.CloseStream();
  EXPECT_EQ(ReadAll(Path("w.bin")), "ABCDE");
}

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

// ------------------------------------------------------------ safe writes

// Every entry under Top whose name marks a save's temporary file: the
// target's name after a dot.
// The save's seams set while it lives, and cleared when it goes, whatever
// ends the test.
struct TSeamsSet {
  explicit TSeamsSet(TSafeWriteSeams Seams) { SetSafeWriteSeams(std::move(Seams)); }
  ~TSeamsSet() { SetSafeWriteSeams({}); }
  TSeamsSet(const TSeamsSet&) = delete;
  TSeamsSet& operator=(const TSeamsSet&) = delete;
};

std::vector<std::string> TemporaryFiles(const std::string& Top) {
  std::vector<std::string> Found;
  for (const auto& E : std::filesystem::recursive_directory_iterator(Top))
    if (E.path().filename().string()[0] == '.') Found.push_back(E.path().string());
  return Found;
}

// Makes a listening socket named Name; false when it cannot be made.
bool MakeSocket(const std::string& Name) {
  sockaddr_un Addr{};
  if (Name.size() >= sizeof Addr.sun_path) return false;
  Addr.sun_family = AF_UNIX;
  std::memcpy(Addr.sun_path, Name.c_str(), Name.size() + 1);
  const int Fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (Fd < 0) return false;
  const bool Ok = bind(Fd, reinterpret_cast<const sockaddr*>(&Addr), sizeof Addr) == 0;
  close(Fd);
  return Ok;
}

// Saves as the user who picked the name: through a link into the file it
// names, never over a file that user may not write nor over anything but a
// regular file, the temporary file always beside the file written, and in
// place where a rename would lose what writing the file keeps (its other
// hard links) or cannot be made. Run as an ordinary user, from a current
// directory that user may not write (so a temporary file made anywhere but
// beside the target fails the save).
TEST_F(FileIOTest, ASafeWriteReplacesOnlyWhatTheUserMayWriteAndWritesThroughLinks) {
  struct Case {
    const char* What;
    const char* Name;    // what the save is given
    const char* Target;  // the file that holds the bytes afterwards
    bool Ok;
    std::string After;   // the target's content afterwards
    bool NeedsRoot = false;  // another user's file, a device node: only root makes them
    const char* AlsoName = nullptr;  // another name of the target (a hard link)
    rlim_t SizeLimit = 0;  // a file-size limit while the save runs; 0 for none
    mode_t Umask = 022;
    int Mode = -1;  // the target's permission bits afterwards; -1: not looked at
    TSaveName How = TSaveName::FollowLinks;
    bool InPlace = false;  // the target is the same file afterwards, written in place
  };
  const Case Cases[] = {
      {"a new file", "new.ans", "new.ans", true, "new", false, nullptr, 0, 022, 0644},
      {"a new file under umask 077", "new077.ans", "new077.ans", true, "new", false, nullptr, 0, 077, 0600},
      {"a new file under umask 002", "new002.ans", "new002.ans", true, "new", false, nullptr, 0, 002, 0664},
      {"a file of one's own", "own.ans", "own.ans", true, "new"},
      {"a file in another directory", "sub/pic.ans", "sub/pic.ans", true, "new"},
      {"a link into another directory", "sub/link.ans", "other/real.ans", true, "new"},
      {"a link to a link", "sub/twice.ans", "other/real.ans", true, "new"},
      {"a dangling link", "sub/dangling.ans", "other/made.ans", true, "new"},
      {"a file of one's own that is read only", "ro.ans", "ro.ans", false, "old"},
      {"a link to a read-only file", "sub/tor.ans", "ro.ans", false, "old"},
      {"another user's file in one's own directory", "theirs.ans", "theirs.ans", false, "old", true},
      {"a directory", "dir.ans", "dir.ans", false, ""},
      {"links that never end", "loop1.ans", "loop1.ans", false, ""},
      {"a FIFO", "fifo.ans", "fifo.ans", false, ""},
      {"a link to a FIFO", "sub/tofifo.ans", "fifo.ans", false, ""},
      {"a socket", "sock.ans", "sock.ans", false, ""},
      {"a device node", "null.ans", "null.ans", false, "", true},
      {"a link to a device node", "sub/tonull.ans", "null.ans", false, "", true},
      {"a file with a second hard link", "linked.ans", "linked.ans", true, "new", false, "other/second.ans", 0, 022,
       -1, TSaveName::FollowLinks, true},
      // The old content is longer, a SAUCE record at its end: none of it
      // may be left past the new content.
      {"a longer file with a second hard link", "longlinked.ans", "longlinked.ans", true, "new", false,
       "other/longsecond.ans", 0, 022, -1, TSaveName::FollowLinks, true},
      // Neither the owner nor the group can be given to a new file: the
      // file is written in place and stays root's, in its group, its mode.
      {"another user's writable file in one's own directory", "theirsopen.ans", "theirsopen.ans", true, "new", true,
       nullptr, 0, 022, 0666, TSaveName::FollowLinks, true},
      {"another user's writable file of one's own group", "theirsgroup.ans", "theirsgroup.ans", true, "new", true,
       nullptr, 0, 022, 0666, TSaveName::FollowLinks, true},
      {"one's own file of a group one is not in", "othergroup.ans", "othergroup.ans", true, "new", true, nullptr, 0,
       022, 0664, TSaveName::FollowLinks, true},
      {"one's own file in a read-only directory", "rodir/mine.ans", "rodir/mine.ans", true, "new", false, nullptr, 0,
       022, -1, TSaveName::FollowLinks, true},
      {"a new file in a read-only directory", "rodir/new.ans", "rodir/new.ans", false, ""},
      {"another user's writable file in a sticky directory", "sticky/shared.ans", "sticky/shared.ans", true, "new",
       true, nullptr, 0, 022, 0666, TSaveName::FollowLinks, true},
      {"a file under a file-size limit", "big.ans", "big.ans", false, "old", false, nullptr, 2},
      {"a hard-linked file under a file-size limit", "biglinked.ans", "biglinked.ans", false, "old", false,
       "other/bigsecond.ans", 2},
      // The new content is exactly as long as the limit allows: written.
      {"a file at the file-size limit", "atlimit.ans", "atlimit.ans", true, "new", false, nullptr, 3},
      {"a hard-linked file at the file-size limit", "atlimitlinked.ans", "atlimitlinked.ans", true, "new", false,
       "other/atlimitsecond.ans", 3, 022, -1, TSaveName::FollowLinks, true},
      // A write by anyone but root clears the set-id bits: they are set
      // again after the last byte, through a fresh file and in place.
      {"one's own set-user-id file", "suid.ans", "suid.ans", true, "new", false, nullptr, 0, 022, 04755},
      {"one's own set-group-id file", "sgid.ans", "sgid.ans", true, "new", false, nullptr, 0, 022, 02775},
      {"one's own set-user-id and set-group-id file", "setid.ans", "setid.ans", true, "new", false, nullptr, 0, 022,
       06755},
      {"one's own hard-linked set-user-id file", "suidlinked.ans", "suidlinked.ans", true, "new", false,
       "other/suidsecond.ans", 0, 022, 04755, TSaveName::FollowLinks, true},
      {"one's own hard-linked set-group-id file", "sgidlinked.ans", "sgidlinked.ans", true, "new", false,
       "other/sgidsecond.ans", 0, 022, 02775, TSaveName::FollowLinks, true},
      // The settings file's write: a link that is there when the write
      // starts (put in after the caller looked) is not written through.
      {"a link, the name taken as given", "sub/given.ans", "other/kept.ans", false, "old", false, nullptr, 0, 022, -1,
       TSaveName::AsGiven},
      {"a dangling link, the name taken as given", "sub/givendangling.ans", "sub/givendangling.ans", false, "", false,
       nullptr, 0, 022, -1, TSaveName::AsGiven},
  };
  const bool Root = ordinary_user::RunningAsRoot();
  for (const char* D : {"sub", "other", "dir.ans", "rodir", "sticky"}) ASSERT_EQ(mkdir(Path(D).c_str(), 0755), 0);
  for (const char* F : {"own.ans", "sub/pic.ans", "other/real.ans", "ro.ans", "theirs.ans", "linked.ans",
                        "rodir/mine.ans", "sticky/shared.ans", "big.ans", "biglinked.ans", "other/kept.ans",
                        "atlimit.ans", "atlimitlinked.ans", "suid.ans", "sgid.ans", "setid.ans", "suidlinked.ans",
                        "sgidlinked.ans"})
    WriteAll(Path(F), "old");
  WriteAll(Path("longlinked.ans"), "old content, longer than the new\x1aSAUCE00 and its record");
  ASSERT_EQ(link(Path("linked.ans").c_str(), Path("other/second.ans").c_str()), 0);
  ASSERT_EQ(link(Path("longlinked.ans").c_str(), Path("other/longsecond.ans").c_str()), 0);
  ASSERT_EQ(link(Path("biglinked.ans").c_str(), Path("other/bigsecond.ans").c_str()), 0);
  ASSERT_EQ(link(Path("atlimitlinked.ans").c_str(), Path("other/atlimitsecond.ans").c_str()), 0);
  ASSERT_EQ(link(Path("suidlinked.ans").c_str(), Path("other/suidsecond.ans").c_str()), 0);
  ASSERT_EQ(link(Path("sgidlinked.ans").c_str(), Path("other/sgidsecond.ans").c_str()), 0);
  ASSERT_EQ(symlink("../other/real.ans", Path("sub/link.ans").c_str()), 0);
  ASSERT_EQ(symlink("link.ans", Path("sub/twice.ans").c_str()), 0);
  ASSERT_EQ(symlink(Path("other/made.ans").c_str(), Path("sub/dangling.ans").c_str()), 0);
  ASSERT_EQ(symlink("../ro.ans", Path("sub/tor.ans").c_str()), 0);
  ASSERT_EQ(symlink("loop2.ans", Path("loop1.ans").c_str()), 0);
  ASSERT_EQ(symlink("loop1.ans", Path("loop2.ans").c_str()), 0);
  ASSERT_EQ(mkfifo(Path("fifo.ans").c_str(), 0666), 0);
  ASSERT_EQ(symlink("../fifo.ans", Path("sub/tofifo.ans").c_str()), 0);
  ASSERT_EQ(symlink("../other/kept.ans", Path("sub/given.ans").c_str()), 0);
  ASSERT_EQ(symlink("../other/none.ans", Path("sub/givendangling.ans").c_str()), 0);
  ASSERT_TRUE(MakeSocket(Path("sock.ans")));
  // A node of the null device of this directory's own: the real one is
  // never put at risk.
  if (Root) {
    ASSERT_EQ(mknod(Path("null.ans").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(symlink("../null.ans", Path("sub/tonull.ans").c_str()), 0);
  }
  for (const char* Own : {"", "sub", "other", "dir.ans", "rodir", "own.ans", "sub/pic.ans", "other/real.ans",
                          "ro.ans", "linked.ans", "longlinked.ans", "rodir/mine.ans", "fifo.ans", "sock.ans", "big.ans",
                          "biglinked.ans", "other/kept.ans", "atlimit.ans", "atlimitlinked.ans", "suid.ans", "sgid.ans",
                          "setid.ans", "suidlinked.ans", "sgidlinked.ans"})
    ordinary_user::GiveToOrdinaryUser(Path(Own));
  // Set after the change of owner, which clears them.
  for (const auto& [F, Mode] : std::vector<std::pair<const char*, mode_t>>{{"suid.ans", 04755},
                                                                          {"sgid.ans", 02775},
                                                                          {"setid.ans", 06755},
                                                                          {"suidlinked.ans", 04755},
                                                                          {"sgidlinked.ans", 02775}})
    ASSERT_EQ(chmod(Path(F).c_str(), Mode), 0);
  for (const char* Link : {"sub/link.ans", "sub/twice.ans", "sub/dangling.ans", "sub/tor.ans", "loop1.ans",
                           "loop2.ans", "sub/tofifo.ans", "sub/given.ans", "sub/givendangling.ans"})
    ASSERT_EQ(lchown(Path(Link).c_str(), Root ? ordinary_user::kUid : geteuid(), Root ? ordinary_user::kGid : getegid()),
              0);
  chmod(Path("ro.ans").c_str(), 0444);
  // A directory of one's own that takes no new file; a shared one, sticky
  // and open to all, holding a file of root's that all may write.
  ASSERT_EQ(chmod(Path("rodir").c_str(), 0555), 0);
  ASSERT_EQ(chmod(Path("sticky").c_str(), 01777), 0);
  ASSERT_EQ(chmod(Path("sticky/shared.ans").c_str(), 0666), 0);
  // Files in the user's own directory whose owner or group the user cannot
  // give to a new file: root's, open to all (in root's group, and in the
  // user's), and the user's own in root's group.
  if (Root) {
    for (const char* F : {"theirsopen.ans", "theirsgroup.ans", "othergroup.ans"}) WriteAll(Path(F), "old");
    ASSERT_EQ(chmod(Path("theirsopen.ans").c_str(), 0666), 0);
    ASSERT_EQ(chown(Path("theirsgroup.ans").c_str(), 0, ordinary_user::kGid), 0);
    ASSERT_EQ(chmod(Path("theirsgroup.ans").c_str(), 0666), 0);
    ASSERT_EQ(chown(Path("othergroup.ans").c_str(), ordinary_user::kUid, 0), 0);
    ASSERT_EQ(chmod(Path("othergroup.ans").c_str(), 0664), 0);
  }
  ordinary_user::RunAsOrdinaryUser([&] {
    char Was[PATH_MAX];
    ASSERT_NE(getcwd(Was, sizeof Was), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    ASSERT_NE(access(".", W_OK), 0) << "the current directory must not take a file";
    for (const Case& C : Cases) {
      SCOPED_TRACE(C.What);
      if (C.NeedsRoot && !Root) continue;
      struct stat Before {};
      const bool Existed = lstat(Path(C.Name).c_str(), &Before) == 0;
      struct stat TargetBefore {};
      const bool TargetExisted = lstat(Path(C.Target).c_str(), &TargetBefore) == 0;
      const mode_t OldMask = umask(C.Umask);
      {
        std::optional<TFileSizeLimit> Limit;
        if (C.SizeLimit) Limit.emplace(C.SizeLimit);
        EXPECT_EQ(WriteFileSafely(Path(C.Name), "new", C.How), C.Ok);
      }
      umask(OldMask);
      if (!C.After.empty()) {
        EXPECT_EQ(ReadAll(Path(C.Target)), C.After);
      }
      if (C.AlsoName) {
        EXPECT_EQ(ReadAll(Path(C.AlsoName)), C.After);
      }
      struct stat After {};
      // A link stays the link it was.
      if (Existed && S_ISLNK(Before.st_mode)) {
        ASSERT_EQ(lstat(Path(C.Name).c_str(), &After), 0);
        EXPECT_TRUE(S_ISLNK(After.st_mode));
      }
      // What a failed save finds under the name stays there, the same node.
      if (!C.Ok && TargetExisted) {
        ASSERT_EQ(lstat(Path(C.Target).c_str(), &After), 0);
        EXPECT_EQ(After.st_mode & S_IFMT, TargetBefore.st_mode & S_IFMT);
        EXPECT_EQ(After.st_ino, TargetBefore.st_ino);
      }
      if (C.Mode >= 0) {
        ASSERT_EQ(stat(Path(C.Target).c_str(), &After), 0);
        EXPECT_EQ(After.st_mode & 07777, static_cast<mode_t>(C.Mode));
      }
      // A file saved keeps its owner and group, whichever way it was written.
      if (C.Ok && TargetExisted) {
        ASSERT_EQ(lstat(Path(C.Target).c_str(), &After), 0);
        EXPECT_EQ(After.st_uid, TargetBefore.st_uid);
        EXPECT_EQ(After.st_gid, TargetBefore.st_gid);
        EXPECT_EQ(After.st_ino == TargetBefore.st_ino, C.InPlace);
      }
      EXPECT_EQ(TemporaryFiles(Dir), std::vector<std::string>{});
    }
    EXPECT_TRUE(DirExists(Path("dir.ans")));
    EXPECT_FALSE(FileExists(Path("other/none.ans")));
    struct stat St {};
    ASSERT_EQ(stat(Path("ro.ans").c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0444u);
    ASSERT_EQ(chdir(Was), 0);
  });
  chmod(Path("rodir").c_str(), 0755);
}

// A replaced file keeps its mode, set-id bits included, and its owner and
// group where the writer may set them: a user's file saved by root stays
// the user's, and a file of a group its saver has beside the primary one
// stays in that group.
TEST_F(FileIOTest, AReplacedFileKeepsItsOwnerGroupAndMode) {
  const bool Root = ordinary_user::RunningAsRoot();
  // A group that is nobody's primary one here.
  constexpr gid_t kOtherGroup = 4242;
  struct Case {
    const char* What;
    mode_t Mode;
    bool BySupplementaryMember;  // saved by an ordinary user whose second group owns the file
  };
  const Case Cases[] = {
      {"a user's file saved by root", 0604, false},
      {"a set-user-id file", 04755, false},
      {"a file of the saver's supplementary group", 0664, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    if (C.BySupplementaryMember && !Root) continue;  // only root can give a process a group
    const std::string Name = Path("pic.ans");
    WriteAll(Name, "old");
    ordinary_user::GiveToOrdinaryUser(Dir);
    ordinary_user::GiveToOrdinaryUser(Name);
    if (C.BySupplementaryMember) {
      ASSERT_EQ(chown(Name.c_str(), ordinary_user::kUid, kOtherGroup), 0);
    }
    ASSERT_EQ(chmod(Name.c_str(), C.Mode), 0);
    struct stat Before {};
    ASSERT_EQ(stat(Name.c_str(), &Before), 0);
    if (C.BySupplementaryMember) {
      std::fflush(stdout);
      const pid_t Child = fork();
      ASSERT_GE(Child, 0);
      if (Child == 0) {
        const bool Became = setgroups(1, &kOtherGroup) == 0 && setresgid(ordinary_user::kGid, ordinary_user::kGid,
                                                                          ordinary_user::kGid) == 0 &&
                            setresuid(ordinary_user::kUid, ordinary_user::kUid, ordinary_user::kUid) == 0;
        _exit(!Became ? 3 : WriteFileSafely(Name, "new") ? 0 : 1);
      }
      int Status = 0;
      ASSERT_EQ(waitpid(Child, &Status, 0), Child);
      ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
    } else {
      ASSERT_TRUE(WriteFileSafely(Name, "new"));
    }
    struct stat After {};
    ASSERT_EQ(stat(Name.c_str(), &After), 0);
    EXPECT_EQ(ReadAll(Name), "new");
    EXPECT_NE(After.st_ino, Before.st_ino);  // replaced, not written in place
    EXPECT_EQ(After.st_uid, Before.st_uid);
    EXPECT_EQ(After.st_gid, Before.st_gid);
    EXPECT_EQ(After.st_mode & 07777, C.Mode);
    unlink(Name.c_str());
  }
}

// Runs Body in a forked child that handles signals as the editor does
// (its output on /dev/null) and gives the child's wait status; Body is
// expected to end the child by a signal.
int StatusOfChildWithTheEditorsHandlers(const std::function<void()>& Body) {
  std::fflush(stdout);
  const pid_t Child = fork();
  if (Child < 0) return -1;
  if (Child == 0) {
    const int Null = open("/dev/null", O_WRONLY);
    dup2(Null, STDOUT_FILENO);
    int Cols = 0, Rows = 0;
    TerminalStartup(Cols, Rows);
    Body();
    _exit(0);  // not reached when the signal ends the process
  }
  int Status = 0;
  return waitpid(Child, &Status, 0) == Child ? Status : -1;
}

// A request to end that comes while a save is writing its temporary file
// takes that file with it, as it takes the undo files. The disk "fills" in
// the middle of the write, and the signal that says so raises the request.
TEST_F(FileIOTest, ARequestToEndDuringASafeWriteRemovesItsTemporaryFile) {
  for (const int Sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(Sig);
    WriteAll(Path("pic.ans"), "old");
    static int Raise;
    Raise = Sig;
    const int Status = StatusOfChildWithTheEditorsHandlers([&] {
      std::signal(SIGXFSZ, [](int) { raise(Raise); });
      rlimit Limit{};
      getrlimit(RLIMIT_FSIZE, &Limit);
      Limit.rlim_cur = 4096;
      setrlimit(RLIMIT_FSIZE, &Limit);
      WriteFileSafely(Path("pic.ans"), std::string(100000, 'x'));
    });
    EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == Sig) << Status;
    EXPECT_EQ(ReadAll(Path("pic.ans")), "old");
    EXPECT_EQ(TemporaryFiles(Dir), std::vector<std::string>{});
  }
}

// A file written in place (here one with a second hard link) holds, under
// every name, its old content or the whole new one at every step: room for
// the new content comes first, so a full disk leaves it as it was; where
// the file system reserves no room, a write that fails is still said.
TEST_F(FileIOTest, AnInPlaceWriteLeavesTheOldFileOrTheWholeNewOne) {
  if (!ordinary_user::RunningAsRoot()) GTEST_SKIP() << "mounting a small file system needs root";
  const std::string Mount = Path("small");
  ASSERT_EQ(mkdir(Mount.c_str(), 0755), 0);
  if (mount("tarvello-test", Mount.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
  const small_disks::TMounted Mounted(Mount);
  const std::string Short(3080, 's'), Long(3 * 4096, 'L');
  // Reserve: 0 the file system's own, else the errno the reservation gives.
  struct Case {
    const char* What;
    const std::string& Old;
    const std::string& New;
    bool Full;
    int ReserveErr;
    bool Ok;
  };
  const Case Cases[] = {
      {"a longer picture on a full disk", Short, Long, true, 0, false},
      {"a shorter picture on a full disk", Long, Short, true, 0, true},
      {"a longer picture with room on the disk", Short, Long, false, 0, true},
      {"a file system that reserves no room, with room", Short, Long, false, EOPNOTSUPP, true},
      {"a file system that reserves no room, full", Short, Long, true, EOPNOTSUPP, false},
  };
  const std::string Name = Mount + "/pic.tvl", Other = Mount + "/second.tvl", Filler = Mount + "/filler";
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    unlink(Name.c_str());
    unlink(Other.c_str());
    unlink(Filler.c_str());
    WriteAll(Name, C.Old);
    ASSERT_EQ(link(Name.c_str(), Other.c_str()), 0);
    if (C.Full) {
      const int Fd = open(Filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(Fd, 0);
      const std::string Block(4096, 'f');
      while (write(Fd, Block.data(), Block.size()) > 0) {
      }
      while (write(Fd, "f", 1) > 0) {
      }
      close(Fd);
    }
    TSafeWriteSeams Seams;
    if (C.ReserveErr != 0) Seams.Reserve = [Err = C.ReserveErr](int, off_t) { return errno = Err, -1; };
    {
      const TSeamsSet Set(Seams);
      EXPECT_EQ(WriteFileSafely(Name, C.New), C.Ok);
    }
    // Whatever a write that could not be reserved left is not looked at:
    // only that it was said.
    if (C.Ok || C.ReserveErr == 0) {
      const std::string& Want = C.Ok ? C.New : C.Old;
      EXPECT_EQ(ReadAll(Name), Want);
      EXPECT_EQ(ReadAll(Other), Want);
    }
  }
}

// The file written in place is the one chosen: another file put under the
// name between the choice and the open is left alone, and so is the old one.
TEST_F(FileIOTest, AFileSwappedInBeforeTheInPlaceWriteIsLeftAlone) {
  const std::string Name = Path("pic.ans"), Second = Path("second.ans"), Moved = Path("moved.ans");
  WriteAll(Name, "old");
  ASSERT_EQ(link(Name.c_str(), Second.c_str()), 0);
  WriteAll(Path("intruder.ans"), "intruder");
  TSafeWriteSeams Seams;
  Seams.BeforeOpen = [&](const std::string& Target) {
    ASSERT_EQ(rename(Target.c_str(), Moved.c_str()), 0);
    ASSERT_EQ(rename(Path("intruder.ans").c_str(), Target.c_str()), 0);
  };
  {
    const TSeamsSet Set(Seams);
    EXPECT_FALSE(WriteFileSafely(Name, "new"));
  }
  EXPECT_EQ(ReadAll(Name), "intruder");
  EXPECT_EQ(ReadAll(Moved), "old");
  EXPECT_EQ(ReadAll(Second), "old");
}

// A request to end that comes while a file is written in place waits until
// its new content is whole, then ends the program as it always does: the
// old tail of a longer file is cut first.
TEST_F(FileIOTest, ARequestToEndDuringAnInPlaceWriteWaitsForTheWholeFile) {
  for (const int Sig : {SIGTERM, SIGHUP, SIGUSR1}) {
    SCOPED_TRACE(Sig);
    const std::string Name = Path("pic.tvl"), Second = Path("second.tvl");
    unlink(Name.c_str());
    unlink(Second.c_str());
    WriteAll(Name, "old content, longer than the new");
    ASSERT_EQ(link(Name.c_str(), Second.c_str()), 0);
    const int Status = StatusOfChildWithTheEditorsHandlers([&] {
      TSafeWriteSeams Seams;
      Seams.BeforeCut = [Sig](int) { raise(Sig); };
      SetSafeWriteSeams(Seams);
      WriteFileSafely(Name, "new");
    });
    EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == Sig) << Status;
    EXPECT_EQ(ReadAll(Name), "new");
    EXPECT_EQ(ReadAll(Second), "new");
  }
}

// One save step that fails: the save says so, and nothing of it is left
// that is not a whole file. A write that fails after the reservation (the
// new content shorter or longer than the old) leaves both names the old
// file byte for byte, its length included: no cut before the write, no
// cut to nothing, no reservation that makes the file longer. A failed
// fsync or close of the temporary file leaves the old file and no
// temporary file; a failed fsync in place fails the save.
TEST_F(FileIOTest, ASaveStepThatFailsFailsTheSaveAndLeavesAWholeFile) {
  const std::string Short = "short new", Long(5000, 'L');
  const std::string OldShort = "old content", OldLong = "old content, longer than the new\x1aSAUCE00 record";
  auto Fail = [](int Err) { return [Err](int) { return errno = Err, -1; }; };
  struct Case {
    const char* What;
    bool Linked;  // a second hard link: written in place
    const std::string& Old;
    const std::string& New;
    std::function<void(TSafeWriteSeams&)> Plant;
    bool OldStays;  // both names hold the old file afterwards
  };
  const Case Cases[] = {
      {"in place, a write that fails, shorter", true, OldLong, Short,
       [](TSafeWriteSeams& S) { S.WriteAt = [](int, const void*, std::size_t, off_t) { return errno = EIO, ssize_t{-1}; }; },
       true},
      {"in place, a write that fails, longer", true, OldShort, Long,
       [](TSafeWriteSeams& S) { S.WriteAt = [](int, const void*, std::size_t, off_t) { return errno = EIO, ssize_t{-1}; }; },
       true},
      {"in place, a write that fills the disk, longer", true, OldShort, Long,
       [](TSafeWriteSeams& S) { S.WriteAt = [](int, const void*, std::size_t, off_t) { return errno = ENOSPC, ssize_t{-1}; }; },
       true},
      {"in place, an fsync that fails", true, OldLong, Short, [&](TSafeWriteSeams& S) { S.Sync = Fail(EIO); }, false},
      {"through a temporary file, an fsync that fails", false, OldLong, Short,
       [&](TSafeWriteSeams& S) { S.Sync = Fail(EIO); }, true},
      {"through a temporary file, a close that fails", false, OldLong, Short,
       [](TSafeWriteSeams& S) { S.CloseTemporary = [](int Fd) { return close(Fd), errno = EIO, -1; }; }, true},
  };
  const std::string Name = Path("pic.tvl"), Second = Path("second.tvl");
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    unlink(Name.c_str());
    unlink(Second.c_str());
    WriteAll(Name, C.Old);
    if (C.Linked) {
      ASSERT_EQ(link(Name.c_str(), Second.c_str()), 0);
    }
    TSafeWriteSeams Seams;
    C.Plant(Seams);
    {
      const TSeamsSet Set(Seams);
      EXPECT_FALSE(WriteFileSafely(Name, C.New));
    }
    if (C.OldStays) {
      EXPECT_EQ(ReadAll(Name), C.Old);
      if (C.Linked) {
        EXPECT_EQ(ReadAll(Second), C.Old);
      }
    }
    EXPECT_EQ(TemporaryFiles(Dir), std::vector<std::string>{});
  }
}

// A reservation that fails part of the way gives back what it took: the
// disk is no fuller after the failed save than before it.
TEST_F(FileIOTest, AReservationThatFailsGivesBackWhatItTook) {
  const std::string Name = Path("pic.tvl"), Second = Path("second.tvl");
  WriteAll(Name, "old");
  ASSERT_EQ(link(Name.c_str(), Second.c_str()), 0);
  struct stat Before {};
  ASSERT_EQ(stat(Name.c_str(), &Before), 0);
  bool Took = false;
  TSafeWriteSeams Seams;
  // Part of the room is had (blocks past the end), then the disk is full.
  Seams.Reserve = [&](int Fd, off_t) {
    Took = fallocate(Fd, FALLOC_FL_KEEP_SIZE, 0, 4 << 20) == 0;
    return errno = ENOSPC, -1;
  };
  {
    const TSeamsSet Set(Seams);
    EXPECT_FALSE(WriteFileSafely(Name, std::string(8 << 20, 'n')));
  }
  if (!Took) GTEST_SKIP() << "this file system reserves no room";
  struct stat After {};
  ASSERT_EQ(stat(Name.c_str(), &After), 0);
  EXPECT_EQ(After.st_blocks, Before.st_blocks);
  EXPECT_EQ(ReadAll(Name), "old");
  EXPECT_EQ(ReadAll(Second), "old");
}

// Two saves of one hard-linked file at once: the second, finding the first
// between its write and its cut, waits a short while for it, then fails
// and changes nothing; the first ends whole. Both names hold the first
// one's picture, not the second's followed by what the first left.
TEST_F(FileIOTest, TwoSavesOfOneFileAtOnceLeaveOneWholePicture) {
  const std::string Name = Path("pic.tvl"), Second = Path("second.tvl");
  const std::string First(8135, 'A'), Other(2012, 'B');
  WriteAll(Name, std::string(21560, 'o'));
  ASSERT_EQ(link(Name.c_str(), Second.c_str()), 0);
  int AtCut[2], Go[2];
  ASSERT_EQ(pipe(AtCut), 0);
  ASSERT_EQ(pipe(Go), 0);
  std::fflush(stdout);
  const pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    TSafeWriteSeams Seams;
    Seams.BeforeCut = [&](int) {
      char C = 0;
      if (write(AtCut[1], "c", 1) != 1 || read(Go[0], &C, 1) != 1) _exit(4);
    };
    SetSafeWriteSeams(Seams);
    _exit(WriteFileSafely(Name, First) ? 0 : 1);
  }
  char C = 0;
  ASSERT_EQ(read(AtCut[0], &C, 1), 1);
  EXPECT_FALSE(WriteFileSafely(Name, Other));
  ASSERT_EQ(write(Go[1], "g", 1), 1);
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
  for (int Fd : {AtCut[0], AtCut[1], Go[0], Go[1]}) close(Fd);
  EXPECT_EQ(ReadAll(Name), First);
  EXPECT_EQ(ReadAll(Second), First);
  EXPECT_EQ(TemporaryFiles(Dir), std::vector<std::string>{});
}

// A hard-linked file on a nearly full btrfs, which copies every block it
// changes (so room the file has is no room for its new content): each save
// leaves both names the whole old file (and says it failed) or the whole
// new one, however little room there is, for a new picture shorter and
// longer than the old; with room the save is written.
TEST_F(FileIOTest, AnInPlaceWriteOnACopyOnWriteDiskLeavesTheOldFileOrTheWholeNewOne) {
  const std::string Mount = Path("btrfs");
  ASSERT_EQ(mkdir(Mount.c_str(), 0755), 0);
  small_disks::TBtrfsDisk Disk;
  std::string Why;
  // 32 MB: filled quicker than the usual 128, the same to a save.
  if (!Disk.MountOn(Mount, Why, 32)) GTEST_SKIP() << Why;
  std::string Old(21560, 'o'), OldShort(3080, 's'), New(8135, 'N');
  for (std::size_t I = 0; I < Old.size(); ++I) Old[I] = static_cast<char>('a' + I % 26);
  const std::string Name = Mount + "/pic.tvl", Other = Mount + "/second.tvl", Filler = Mount + "/filler";
  auto Put = [&](const std::string& Content) {
    unlink(Name.c_str());
    unlink(Other.c_str());
    unlink(Filler.c_str());
    sync();
    WriteAll(Name, Content);
    return link(Name.c_str(), Other.c_str()) == 0;
  };
  for (const std::string* O : {&Old, &OldShort}) {
    ASSERT_TRUE(Put(*O));
    const long long Takes = small_disks::RoomOn(Filler);
    // Room enough (8 MB) last: the save must be written.
    for (const long long Free : {0LL, 4096LL, 16384LL, 262144LL, 8LL << 20}) {
      SCOPED_TRACE(std::to_string(O->size()) + " bytes, " + std::to_string(Free) + " bytes free");
      ASSERT_TRUE(Put(*O));
      small_disks::FillLeaving(Filler, Takes, Free);
      const bool Ok = WriteFileSafely(Name, New);
      if (Free == 8LL << 20) {
        EXPECT_TRUE(Ok);
      }
      const std::string& Want = Ok ? New : *O;
      EXPECT_EQ(ReadAll(Name), Want);
      EXPECT_EQ(ReadAll(Other), Want);
      EXPECT_EQ(TemporaryFiles(Mount), std::vector<std::string>{});
    }
  }
}

// A save keeps the file's extended attributes: through a temporary file
// they are copied to it before the rename, and a file with one that the
// saver may not give to a new file (a file capability) is written in
// place. Saved by an ordinary user.
TEST_F(FileIOTest, ASavedFileKeepsItsExtendedAttributes) {
  const std::string Probe = Path("probe");
  WriteAll(Probe, "");
  if (setxattr(Probe.c_str(), "user.tarvello", "x", 1, 0) != 0)
    GTEST_SKIP() << "this file system keeps no user attributes: " << std::strerror(errno);
  // A file capability (cap_net_bind_service permitted), which only root
  // may give.
  const unsigned char Cap[20] = {0, 0, 0, 2, 0, 4, 0, 0};
  struct Case {
    const char* What;
    const char* Key;
    std::string Value;
    bool Linked;
    bool InPlace;
  };
  const Case Cases[] = {
      {"a user attribute", "user.tarvello.note", "keep me", false, false},
      {"a user attribute, hard-linked", "user.tarvello.note", "keep me too", true, true},
      {"a file capability", "security.capability", std::string(reinterpret_cast<const char*>(Cap), sizeof Cap), false,
       true},
  };
  const std::string Name = Path("pic.ans"), Second = Path("second.ans");
  ordinary_user::GiveToOrdinaryUser(Dir);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    unlink(Name.c_str());
    unlink(Second.c_str());
    WriteAll(Name, "old");
    ordinary_user::GiveToOrdinaryUser(Name);
    if (C.Linked) {
      ASSERT_EQ(link(Name.c_str(), Second.c_str()), 0);
    }
    if (setxattr(Name.c_str(), C.Key, C.Value.data(), C.Value.size(), 0) != 0) {
      EXPECT_EQ(std::string(C.Key).rfind("security.", 0), 0u) << std::strerror(errno);
      continue;  // only root gives a capability
    }
    struct stat Before {};
    ASSERT_EQ(stat(Name.c_str(), &Before), 0);
    ordinary_user::RunAsOrdinaryUser([&] { EXPECT_TRUE(WriteFileSafely(Name, "new")); });
    EXPECT_EQ(ReadAll(Name), "new");
    struct stat After {};
    ASSERT_EQ(stat(Name.c_str(), &After), 0);
    EXPECT_EQ(After.st_ino == Before.st_ino, C.InPlace);
    if (std::string(C.Key).rfind("user.", 0) == 0) {
      char Got[64] = {};
      EXPECT_EQ(getxattr(Name.c_str(), C.Key, Got, sizeof Got), static_cast<ssize_t>(C.Value.size()));
      EXPECT_EQ(std::string(Got), C.Value);
    }
    EXPECT_EQ(TemporaryFiles(Dir), std::vector<std::string>{});
  }
}

// ------------------------------------------------------------ chosen files

TEST_F(FileIOTest, ChosenFileIsReadOnlyWhenItIsARegularFile) {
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
      EXPECT_EQ(Tail, C.Bytes.substr(C.Bytes.size() > Count ? C.Bytes.size() - Count : 0)) << C.Name << " " << Count;
    }
  }
  close(Sock);
  // The program-wide open mode is not the business of these readers.
  EXPECT_EQ(FileOpenMode, 2);
}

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
  const std::string CmdLine(std::istreambuf_iterator<char>(In), {});
  ASSERT_FALSE(CmdLine.empty());
  std::string Bytes;
  EXPECT_TRUE(ReadChosenFile("/proc/self/cmdline", Bytes));
  EXPECT_EQ(Bytes, CmdLine);
}

}  // namespace
