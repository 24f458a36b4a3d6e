// The safe write: which files it writes and how, a file whole at every
// step whatever fails, the owner, group, attributes and mode kept.
#include "wSafeWrite.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <linux/magic.h>

#include <array>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FileSizeLimit.h"
#include "NoCloneDisk.h"
#include "OrdinaryUser.h"
#include "SmallDisks.h"
#include "TestDirs.h"
#include "m_Output_Linux.h"
#include "wFileIO.h"
#include "wSafeWriteSeams.h"

namespace {

using test_dirs::ReadAll;
using test_dirs::WriteAll;

// A fresh directory per test.
class SafeWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = test_dirs::MakeTempDir("tarvello_save_");
    ASSERT_FALSE(Dir.empty());
  }
  void TearDown() override { test_dirs::RemoveTempDir(Dir); }
  std::string Path(const std::string& Name) const { return Dir + Name; }

  std::string Dir;
};

// The save's seams set while it lives, and cleared when it goes, whatever
// ends the test.
struct TSeamsSet {
  explicit TSeamsSet(TSafeWriteSeams Seams) { SetSafeWriteSeams(std::move(Seams)); }
  ~TSeamsSet() { SetSafeWriteSeams({}); }
  TSeamsSet(const TSeamsSet&) = delete;
  TSeamsSet& operator=(const TSeamsSet&) = delete;
};

// Every entry under Top whose name marks a save's temporary file: the
// target's name after a dot.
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
TEST_F(SafeWriteTest, ASafeWriteReplacesOnlyWhatTheUserMayWriteAndWritesThroughLinks) {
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
    // Refused where the file system copies every block it changes (btrfs):
    // no scratch file can be made beside the file to clone from, and room
    // the file has is no room for its new content.
    bool RefusedOnBtrfs = false;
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
       022, -1, TSaveName::FollowLinks, true, true},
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
  const bool OnBtrfs = no_clone_disk::IsOn(Dir, BTRFS_SUPER_MAGIC);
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
  // The save runs in a child (when run as root) that never goes back to
  // the folder the tests started in, which that user may not enter.
  ordinary_user::RunAsOrdinaryUser([&] {
    const std::string Was = std::filesystem::current_path().string();
    ASSERT_EQ(chdir("/"), 0);
    ASSERT_NE(access(".", W_OK), 0) << "the current directory must not take a file";
    for (const Case& C : Cases) {
      SCOPED_TRACE(C.What);
      if (C.NeedsRoot && !Root) continue;
      const bool Refused = C.RefusedOnBtrfs && OnBtrfs;
      const bool Ok = C.Ok && !Refused;
      const std::string Content = Refused ? "old" : C.After;
      struct stat Before {};
      const bool Existed = lstat(Path(C.Name).c_str(), &Before) == 0;
      struct stat TargetBefore {};
      const bool TargetExisted = lstat(Path(C.Target).c_str(), &TargetBefore) == 0;
      const mode_t OldMask = umask(C.Umask);
      {
        std::optional<TFileSizeLimit> Limit;
        if (C.SizeLimit) Limit.emplace(C.SizeLimit);
        EXPECT_EQ(WriteFileSafely(Path(C.Name), "new", C.How), Ok);
      }
      umask(OldMask);
      if (!Content.empty()) {
        EXPECT_EQ(ReadAll(Path(C.Target)), Content);
      }
      if (C.AlsoName) {
        EXPECT_EQ(ReadAll(Path(C.AlsoName)), Content);
      }
      struct stat After {};
      // A link stays the link it was.
      if (Existed && S_ISLNK(Before.st_mode)) {
        ASSERT_EQ(lstat(Path(C.Name).c_str(), &After), 0);
        EXPECT_TRUE(S_ISLNK(After.st_mode));
      }
      // What a failed save finds under the name stays there, the same node.
      if (!Ok && TargetExisted) {
        ASSERT_EQ(lstat(Path(C.Target).c_str(), &After), 0);
        EXPECT_EQ(After.st_mode & S_IFMT, TargetBefore.st_mode & S_IFMT);
        EXPECT_EQ(After.st_ino, TargetBefore.st_ino);
      }
      if (C.Mode >= 0) {
        ASSERT_EQ(stat(Path(C.Target).c_str(), &After), 0);
        EXPECT_EQ(After.st_mode & 07777, static_cast<mode_t>(C.Mode));
      }
      // A file saved keeps its owner and group, whichever way it was written.
      if (Ok && TargetExisted) {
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
    if (!Root) {
      ASSERT_EQ(chdir(Was.c_str()), 0);
    }
  });
  chmod(Path("rodir").c_str(), 0755);
}

// A replaced file keeps its mode, set-id bits included, and its owner and
// group where the writer may set them: a user's file saved by root stays
// the user's, and a file of a group its saver has beside the primary one
// stays in that group.
TEST_F(SafeWriteTest, AReplacedFileKeepsItsOwnerGroupAndMode) {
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
// expected to end the child by a signal. The signals the tests send are
// set to their defaults first: the editor keeps one it finds ignored (as a
// shell's background job has SIGINT), and the tests may start so.
int StatusOfChildWithTheEditorsHandlers(const std::function<void()>& Body) {
  std::fflush(stdout);
  const pid_t Child = fork();
  if (Child < 0) return -1;
  if (Child == 0) {
    sigset_t Sent;
    sigemptyset(&Sent);
    for (const int Sig : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) {
      std::signal(Sig, SIG_DFL);
      sigaddset(&Sent, Sig);
    }
    sigprocmask(SIG_UNBLOCK, &Sent, nullptr);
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
TEST_F(SafeWriteTest, ARequestToEndDuringASafeWriteRemovesItsTemporaryFile) {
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
TEST_F(SafeWriteTest, AnInPlaceWriteLeavesTheOldFileOrTheWholeNewOne) {
  if (!ordinary_user::RunningAsRoot()) GTEST_SKIP() << "mounting a small file system needs root";
  const std::string Mount = Path("small");
  ASSERT_EQ(mkdir(Mount.c_str(), 0755), 0);
  small_disks::TTmpfsDisk Tmpfs;
  std::string Why;
  if (!Tmpfs.MountOn(Mount, Why)) GTEST_SKIP() << Why;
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
    if (C.Full) small_disks::FillWhole(Filler);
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
TEST_F(SafeWriteTest, AFileSwappedInBeforeTheInPlaceWriteIsLeftAlone) {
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
TEST_F(SafeWriteTest, ARequestToEndDuringAnInPlaceWriteWaitsForTheWholeFile) {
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
TEST_F(SafeWriteTest, ASaveStepThatFailsFailsTheSaveAndLeavesAWholeFile) {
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
  no_clone_disk::TNoCloneDir NoClone;
  std::string Why;
  if (!NoClone.Make(Dir, Why)) GTEST_SKIP() << Why;
  const std::string Name = NoClone.Dir + "pic.tvl", Second = NoClone.Dir + "second.tvl";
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
    EXPECT_EQ(TemporaryFiles(NoClone.Dir), std::vector<std::string>{});
  }
}

// A reservation that fails part of the way gives back what it took: the
// disk is no fuller after the failed save than before it.
TEST_F(SafeWriteTest, AReservationThatFailsGivesBackWhatItTook) {
  no_clone_disk::TNoCloneDir NoClone;
  std::string Why;
  if (!NoClone.Make(Dir, Why)) GTEST_SKIP() << Why;
  const std::string Name = NoClone.Dir + "pic.tvl", Second = NoClone.Dir + "second.tvl";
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

// A disk with no room even for an empty scratch file beside the file (a
// tmpfs out of inodes) still saves a hard-linked file in place where the
// reservation holds the room: the file's own blocks take the new picture.
TEST_F(SafeWriteTest, ADiskWithNoRoomForAScratchFileStillSavesInPlaceWhereTheReservationHolds) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs out of inodes needs root";
  const std::string Disk = Dir + "full/";
  ASSERT_EQ(mkdir(Disk.c_str(), 0755), 0);
  small_disks::TTmpfsDisk Tmpfs;
  std::string Why;
  // The root directory, the file and its second name take every inode.
  if (!Tmpfs.MountOn(Disk, Why, 1 << 20, "nr_inodes=3")) GTEST_SKIP() << Why;
  const std::string Name = Disk + "pic.tvl", Second = Disk + "second.tvl";
  WriteAll(Name, std::string(9000, 'o'));
  ASSERT_EQ(link(Name.c_str(), Second.c_str()), 0);
  const std::string Extra = Disk + "extra";
  ASSERT_LT(open(Extra.c_str(), O_CREAT | O_WRONLY, 0600), 0) << "the disk still takes a file";
  ASSERT_EQ(errno, ENOSPC);
  for (const std::string& Picture : {std::string("short"), std::string(12000, 'n')}) {
    SCOPED_TRACE(Picture.size());
    EXPECT_TRUE(WriteFileSafely(Name, Picture));
    EXPECT_EQ(ReadAll(Name), Picture);
    EXPECT_EQ(ReadAll(Second), Picture);
  }
}

// Two saves of one hard-linked file at once: the second, finding the first
// between its write and its cut, waits a short while for it, then fails
// and changes nothing; the first ends whole. Both names hold the first
// one's picture, not the second's followed by what the first left.
TEST_F(SafeWriteTest, TwoSavesOfOneFileAtOnceLeaveOneWholePicture) {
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
TEST_F(SafeWriteTest, AnInPlaceWriteOnACopyOnWriteDiskLeavesTheOldFileOrTheWholeNewOne) {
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
TEST_F(SafeWriteTest, ASavedFileKeepsItsExtendedAttributes) {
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

// ------------------------------------------------------------ saves in place

// Name holding Content, with a second hard link Second, so that a save
// writes it in place.
void PutLinked(const std::string& Name, const std::string& Second, const std::string& Content) {
  unlink(Name.c_str());
  unlink(Second.c_str());
  WriteAll(Name, Content);
  ASSERT_EQ(link(Name.c_str(), Second.c_str()), 0) << std::strerror(errno);
}

// The old content of the files saved in place: longer than the new one,
// a SAUCE record at its end, none of which may be left past the new content.
const std::string kOldLong = "old content, longer than the new one\x1aSAUCE00 and the rest of its record";
const std::string kNew = "new picture";

// What a handler of SIGUSR1 saw of the file SeenName when it ran: its
// first bytes and its mode. The handler only reads and stats, as a
// handler may.
const char* SeenName = nullptr;
char SeenBytes[4096];
ssize_t SeenLen = -1;
mode_t SeenMode = 0;

void LookAtTheFile(int) {
  struct stat St {};
  if (stat(SeenName, &St) == 0) SeenMode = St.st_mode & 07777;
  const int Fd = open(SeenName, O_RDONLY);
  SeenLen = Fd < 0 ? -1 : read(Fd, SeenBytes, sizeof SeenBytes);
  if (Fd >= 0) close(Fd);
}

// SIGUSR1 handled by LookAtTheFile (for Name) while it lives.
class TLookerSet {
 public:
  explicit TLookerSet(const std::string& Name) : Name(Name) {
    SeenName = this->Name.c_str();
    SeenLen = -1;
    SeenMode = 0;
    struct sigaction Act {};
    Act.sa_handler = LookAtTheFile;
    sigemptyset(&Act.sa_mask);
    sigaction(SIGUSR1, &Act, &Old);
  }
  ~TLookerSet() { sigaction(SIGUSR1, &Old, nullptr); }
  TLookerSet(const TLookerSet&) = delete;
  TLookerSet& operator=(const TLookerSet&) = delete;
  static std::string Seen() { return SeenLen < 0 ? "(not looked at)" : std::string(SeenBytes, SeenLen); }

 private:
  std::string Name;
  struct sigaction Old {};
};

// The clone of a save in place: where it works the file is whole new;
// where the file system cannot clone into the file (EOPNOTSUPP, EXDEV,
// EINVAL) room is reserved and the bytes written instead; any other
// failure fails the save with the file as it was. On a tmpfs, with the
// clone's answer planted.
TEST_F(SafeWriteTest, AFailedCloneFallsBackOnlyWhereTheFileSystemCannotClone) {
  no_clone_disk::TNoCloneDir NoClone;
  std::string Why;
  if (!NoClone.Make(Dir, Why)) GTEST_SKIP() << Why;
  struct Case {
    int Err;
    bool Ok;
  };
  const Case Cases[] = {
      {EOPNOTSUPP, true}, {EXDEV, true}, {EINVAL, true}, {ENOTTY, true},
      {ENOSPC, false},    {EIO, false},  {EDQUOT, false}, {EPERM, false},
  };
  const std::string Name = NoClone.Dir + "pic.tvl", Second = NoClone.Dir + "second.tvl";
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::strerror(C.Err));
    PutLinked(Name, Second, kOldLong);
    int Clones = 0;
    TSafeWriteSeams Seams;
    Seams.Clone = [&](int, int, off_t) { return ++Clones, errno = C.Err, -1; };
    {
      const TSeamsSet Set(Seams);
      EXPECT_EQ(WriteFileSafely(Name, kNew), C.Ok);
    }
    EXPECT_EQ(Clones, 1);
    const std::string& Want = C.Ok ? kNew : kOldLong;
    EXPECT_TRUE(ReadAll(Name) == Want) << (C.Ok ? "new" : "old") << " wanted";
    EXPECT_TRUE(ReadAll(Second) == Want) << (C.Ok ? "new" : "old") << " wanted";
    EXPECT_EQ(TemporaryFiles(NoClone.Dir), std::vector<std::string>{});
  }
}

// Where a save in place takes each of its ways: a directory on a file
// system that cannot clone (Reserved: the reserved write) and one on a
// btrfs (Cloned: the clone), under Under; either is empty where it cannot
// be had here, and Why then says why.
struct TBothWays {
  no_clone_disk::TNoCloneDir NoClone;
  small_disks::TBtrfsDisk Disk;
  std::string Reserved, Cloned, Why;

  explicit TBothWays(const std::string& Under) {
    std::string NoCloneWhy, BtrfsWhy;
    if (NoClone.Make(Under, NoCloneWhy)) Reserved = NoClone.Dir;
    const std::string Mount = Under + "btrfs";
    if (mkdir(Mount.c_str(), 0755) == 0 && Disk.MountOn(Mount, BtrfsWhy, 128)) Cloned = Mount + "/";
    Why = NoCloneWhy + (NoCloneWhy.empty() || BtrfsWhy.empty() ? "" : "; ") + BtrfsWhy;
  }
};

// A signal that comes between the clone (or the write) and the cut acts
// only once the file is whole: its handler sees the whole new file, not
// the new bytes followed by zeros or the old tail. On a file system that
// cannot clone (the reserved write) and on btrfs (the clone).
TEST_F(SafeWriteTest, ASignalBetweenTheNewBytesAndTheCutActsOnceTheFileIsWhole) {
  const TBothWays Ways(Dir);
  if (Ways.Reserved.empty() && Ways.Cloned.empty()) GTEST_SKIP() << Ways.Why;
  for (const std::string& Where : {Ways.Reserved, Ways.Cloned}) {
    if (Where.empty()) continue;
    SCOPED_TRACE(Where);
    const std::string Name = Where + "pic.tvl", Second = Where + "second.tvl";
    PutLinked(Name, Second, kOldLong);
    bool Reserved = false;
    TSafeWriteSeams Seams;
    Seams.Reserve = [&](int Fd, off_t Len) { return Reserved = true, fallocate(Fd, FALLOC_FL_KEEP_SIZE, 0, Len); };
    Seams.BeforeCut = [](int) { raise(SIGUSR1); };
    {
      const TLookerSet Looker(Name);
      const TSeamsSet Set(Seams);
      EXPECT_TRUE(WriteFileSafely(Name, kNew));
      EXPECT_EQ(TLookerSet::Seen(), kNew);
    }
    EXPECT_EQ(Reserved, Where == Ways.Reserved);
    EXPECT_EQ(ReadAll(Name), kNew);
    EXPECT_EQ(ReadAll(Second), kNew);
  }
}

// A file the user may write but not read (mode 0200, hard-linked) is saved
// in place, opened for writing only: the save reads nothing of it.
TEST_F(SafeWriteTest, AWriteOnlyFileIsSavedInPlace) {
  no_clone_disk::TNoCloneDir NoClone;
  std::string Why;
  const bool HasNoClone = NoClone.Make(Dir, Why);
  ordinary_user::GiveToOrdinaryUser(Dir);
  for (const std::string& Where : {Dir, HasNoClone ? NoClone.Dir : ""}) {
    if (Where.empty()) continue;
    SCOPED_TRACE(Where);
    const std::string Name = Where + "pic.tvl", Second = Where + "second.tvl";
    PutLinked(Name, Second, kOldLong);
    ordinary_user::GiveToOrdinaryUser(Name);
    ASSERT_EQ(chmod(Name.c_str(), 0200), 0);
    ordinary_user::RunAsOrdinaryUser([&] {
      ASSERT_LT(open(Name.c_str(), O_RDONLY), 0) << "the file must not be readable";
      EXPECT_TRUE(WriteFileSafely(Name, kNew));
    });
    ASSERT_EQ(chmod(Name.c_str(), 0600), 0);
    EXPECT_EQ(ReadAll(Name), kNew);
    EXPECT_EQ(ReadAll(Second), kNew);
  }
}

// A file system that keeps no extended attributes at all (listing them
// gives ENOTSUP) is no reason not to replace a file.
TEST_F(SafeWriteTest, AFileSystemWithoutAttributesStillReplacesTheFile) {
  const std::string Name = Path("pic.ans");
  WriteAll(Name, "old");
  struct stat Before {};
  ASSERT_EQ(stat(Name.c_str(), &Before), 0);
  TSafeWriteSeams Seams;
  Seams.ListAttributes = [](const char*, int, char*, std::size_t) { return errno = ENOTSUP, ssize_t{-1}; };
  {
    const TSeamsSet Set(Seams);
    EXPECT_TRUE(WriteFileSafely(Name, "new"));
  }
  struct stat After {};
  ASSERT_EQ(stat(Name.c_str(), &After), 0);
  EXPECT_NE(After.st_ino, Before.st_ino);
  EXPECT_EQ(ReadAll(Name), "new");
  EXPECT_EQ(TemporaryFiles(Dir), std::vector<std::string>{});
}

// The lock of a save in place: held until the file is on the disk (during
// its fsync another open of the file cannot take it), and a lock another
// holds is waited for a short while, so a save that comes just after
// another is written.
TEST_F(SafeWriteTest, TheLockIsHeldThroughTheFsyncAndWaitedForAShortWhile) {
  const std::string Name = Path("pic.tvl"), Second = Path("second.tvl");
  PutLinked(Name, Second, kOldLong);
  int Syncs = 0, Locked = 0;
  TSafeWriteSeams Seams;
  Seams.Sync = [&](int Fd) {
    ++Syncs;
    const int Other = open(Name.c_str(), O_RDONLY);
    if (Other >= 0 && flock(Other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) ++Locked;
    if (Other >= 0) close(Other);
    return fsync(Fd);
  };
  {
    const TSeamsSet Set(Seams);
    EXPECT_TRUE(WriteFileSafely(Name, kNew));
  }
  EXPECT_EQ(Syncs, 1);
  EXPECT_EQ(Locked, 1);
  EXPECT_EQ(ReadAll(Second), kNew);

  PutLinked(Name, Second, kOldLong);
  const int Holder = open(Name.c_str(), O_RDONLY);
  ASSERT_GE(Holder, 0);
  ASSERT_EQ(flock(Holder, LOCK_EX), 0);
  std::thread LetGo([Holder] {
    usleep(200 * 1000);
    close(Holder);
  });
  EXPECT_TRUE(WriteFileSafely(Name, kNew));
  LetGo.join();
  EXPECT_EQ(ReadAll(Name), kNew);
  EXPECT_EQ(ReadAll(Second), kNew);
}

// A save that waited for the lock takes the file as it is once it has the
// lock, not as it was before the wait: here the file was changed meanwhile
// (shorter, another mode), and this save then fails. The file is left as
// it was changed: not made longer again with NUL bytes up to the length
// seen before the wait, nor given back the mode seen then. For the
// reserved write (its reservation fails) and the clone (it fails).
TEST_F(SafeWriteTest, ASaveThatWaitedForTheLockTakesTheFileAsItIsOnceLocked) {
  no_clone_disk::TNoCloneDir NoClone;
  std::string Why;
  if (!NoClone.Make(Dir, Why)) GTEST_SKIP() << Why;
  const std::string Name = NoClone.Dir + "pic.tvl", Second = NoClone.Dir + "second.tvl";
  const std::string Before(21560, 'o'), Meanwhile(8135, 'A');
  for (const bool Clone : {false, true}) {
    SCOPED_TRACE(Clone ? "the clone fails" : "the reservation fails");
    PutLinked(Name, Second, Before);
    ASSERT_EQ(chmod(Name.c_str(), 0644), 0);
    const int Holder = open(Name.c_str(), O_RDWR);
    ASSERT_GE(Holder, 0);
    ASSERT_EQ(flock(Holder, LOCK_EX), 0);
    std::thread Other([&] {
      usleep(300 * 1000);
      const bool Done = ftruncate(Holder, 0) == 0 && pwrite(Holder, Meanwhile.data(), Meanwhile.size(), 0) ==
                                                          static_cast<ssize_t>(Meanwhile.size()) &&
                        fchmod(Holder, 0640) == 0;
      EXPECT_TRUE(Done);
      close(Holder);
    });
    TSafeWriteSeams Seams;
    auto Full = [](auto...) { return errno = ENOSPC, -1; };
    if (Clone)
      Seams.Clone = Full;
    else
      Seams.Reserve = Full;
    {
      const TSeamsSet Set(Seams);
      EXPECT_FALSE(WriteFileSafely(Name, std::string(30000, 'n')));
    }
    Other.join();
    EXPECT_TRUE(ReadAll(Name) == Meanwhile) << ReadAll(Name).size() << " bytes";
    EXPECT_TRUE(ReadAll(Second) == Meanwhile) << ReadAll(Second).size() << " bytes";
    struct stat St {};
    ASSERT_EQ(stat(Name.c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 07777, 0640u);
  }
}

// The file written in place is the one chosen, device and inode: another
// file system's file with the same inode number, put over the name
// between the choice and the open (a bind mount), is left alone, and so is
// the one chosen.
TEST_F(SafeWriteTest, AFileOfTheSameInodeNumberOnAnotherDiskIsLeftAlone) {
  if (!ordinary_user::RunningAsRoot()) GTEST_SKIP() << "mounting file systems needs root";
  const std::string A = Path("a"), B = Path("b");
  small_disks::TTmpfsDisk DiskA, DiskB;
  small_disks::TMounted Bound;
  std::string Why;
  for (const std::string& D : {A, B}) {
    ASSERT_EQ(mkdir(D.c_str(), 0755), 0);
    if (!(D == A ? DiskA : DiskB).MountOn(D, Why, 1 << 20)) GTEST_SKIP() << Why;
  }
  const std::string Name = A + "/pic.tvl", Second = A + "/second.tvl", Theirs = B + "/pic.tvl";
  WriteAll(Name, "old");
  WriteAll(Theirs, "theirs");
  ASSERT_EQ(link(Name.c_str(), Second.c_str()), 0);
  struct stat Mine {}, Other {};
  ASSERT_EQ(stat(Name.c_str(), &Mine), 0);
  ASSERT_EQ(stat(Theirs.c_str(), &Other), 0);
  if (Mine.st_ino != Other.st_ino) GTEST_SKIP() << "the two first files have different inode numbers here";
  TSafeWriteSeams Seams;
  Seams.BeforeOpen = [&](const std::string& Target) {
    ASSERT_EQ(mount(Theirs.c_str(), Target.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
    Bound.Set(Target);
  };
  {
    const TSeamsSet Set(Seams);
    EXPECT_FALSE(WriteFileSafely(Name, "new"));
  }
  EXPECT_EQ(ReadAll(Theirs), "theirs");
  Bound.Release();
  EXPECT_EQ(ReadAll(Name), "old");
  EXPECT_EQ(ReadAll(Second), "old");
}

// A POSIX ACL as the system keeps it in an extended attribute: the
// version, then entries of tag, permissions and id, in tag order.
std::string AclBytes(std::initializer_list<std::array<unsigned, 3>> Entries) {
  std::string Out;
  auto Put = [&](unsigned V, int Bytes) {
    for (int I = 0; I < Bytes; ++I) Out += static_cast<char>((V >> (8 * I)) & 0xff);
  };
  Put(2, 4);
  for (const auto& [Tag, Perm, Id] : Entries) {
    Put(Tag, 2);
    Put(Perm, 2);
    Put(Id, 4);
  }
  return Out;
}
constexpr unsigned kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20, kNoId = ~0u;

// Every extended attribute of Name (no link followed) that the caller can
// see, with its value, in name order.
std::map<std::string, std::string> AttributesOf(const std::string& Name) {
  std::map<std::string, std::string> Out;
  char Names[4096];
  const ssize_t N = llistxattr(Name.c_str(), Names, sizeof Names);
  for (ssize_t At = 0; At < N;) {
    const std::string Key(Names + At);
    At += static_cast<ssize_t>(Key.size()) + 1;
    char Value[4096];
    const ssize_t V = lgetxattr(Name.c_str(), Key.c_str(), Value, sizeof Value);
    Out[Key] = V < 0 ? "(unreadable)" : std::string(Value, static_cast<std::size_t>(V));
  }
  return Out;
}

// A file replaced in a directory with a default ACL has the old file's
// attributes, its access ACL (or none) among them, and not what the
// default ACL gave the fresh file; saved by root and by the file's owner.
TEST_F(SafeWriteTest, AReplacedFileHasExactlyTheOldFilesAclAndAttributes) {
  // The directory's default ACL: user 1 may read and write what is made in it.
  const std::string Default = AclBytes({{kUserObj, 6, kNoId}, {kUser, 6, 1}, {kGroupObj, 4, kNoId},
                                        {kMask, 6, kNoId}, {kOther, 4, kNoId}});
  const std::string OwnAcl = AclBytes({{kUserObj, 6, kNoId}, {kUser, 4, 2}, {kGroupObj, 6, kNoId},
                                       {kMask, 6, kNoId}, {kOther, 4, kNoId}});
  struct Case {
    const char* What;
    bool ByOwner;          // saved by the file's owner, an ordinary user
    const std::string* Acl;  // the old file's own access ACL, or none
  };
  const Case Cases[] = {
      {"no ACL, saved by root", false, nullptr},
      {"no ACL, saved by its owner", true, nullptr},
      {"an ACL of its own, saved by root", false, &OwnAcl},
      {"an ACL of its own, saved by its owner", true, &OwnAcl},
  };
  const std::string Shared = Path("shared"), Name = Shared + "/pic.ans";
  ASSERT_EQ(mkdir(Shared.c_str(), 0775), 0);
  ordinary_user::GiveToOrdinaryUser(Dir);
  ordinary_user::GiveToOrdinaryUser(Shared);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    removexattr(Shared.c_str(), "system.posix_acl_default");
    unlink(Name.c_str());
    WriteAll(Name, "old");
    ordinary_user::GiveToOrdinaryUser(Name);
    ASSERT_EQ(chmod(Name.c_str(), 0664), 0);
    if (C.Acl) {
      ASSERT_EQ(setxattr(Name.c_str(), "system.posix_acl_access", C.Acl->data(), C.Acl->size(), 0), 0)
          << std::strerror(errno);
    }
    if (setxattr(Shared.c_str(), "system.posix_acl_default", Default.data(), Default.size(), 0) != 0)
      GTEST_SKIP() << "this file system keeps no ACLs: " << std::strerror(errno);
    const auto Before = AttributesOf(Name);
    struct stat Was {};
    ASSERT_EQ(stat(Name.c_str(), &Was), 0);
    if (C.ByOwner)
      ordinary_user::RunAsOrdinaryUser([&] { EXPECT_TRUE(WriteFileSafely(Name, "new")); });
    else
      EXPECT_TRUE(WriteFileSafely(Name, "new"));
    struct stat Now {};
    ASSERT_EQ(stat(Name.c_str(), &Now), 0);
    EXPECT_NE(Now.st_ino, Was.st_ino);  // replaced
    EXPECT_EQ(ReadAll(Name), "new");
    EXPECT_EQ(AttributesOf(Name), Before);
    EXPECT_EQ(Now.st_mode & 07777, Was.st_mode & 07777);
  }
}

// An ordinary user's own set-user-id file, hard-linked, saved in place:
// a save that fails once the file has changed (a reservation that fails
// and is given back, a write that fails) leaves its mode as it was, and a
// signal that comes during the write acts only once the mode is back.
TEST_F(SafeWriteTest, AnInPlaceSaveGivesTheSetIdBitsBackOnEveryWayOut) {
  no_clone_disk::TNoCloneDir NoClone;
  std::string Why;
  if (!NoClone.Make(Dir, Why)) GTEST_SKIP() << Why;
  ordinary_user::GiveToOrdinaryUser(Dir);
  ordinary_user::GiveToOrdinaryUser(NoClone.Dir);
  const std::string Name = NoClone.Dir + "pic.tvl", Second = NoClone.Dir + "second.tvl";
  struct Case {
    const char* What;
    std::function<void(TSafeWriteSeams&)> Plant;
    bool Ok;
  };
  // A reservation that takes part of the room (which clears the set-id
  // bits), then finds the disk full.
  auto PartReserved = [](int Fd, off_t) { return fallocate(Fd, FALLOC_FL_KEEP_SIZE, 0, 4096), errno = ENOSPC, -1; };
  const Case Cases[] = {
      {"a reservation that fails", [&](TSafeWriteSeams& S) { S.Reserve = PartReserved; }, false},
      {"a write that fails",
       [](TSafeWriteSeams& S) {
         S.WriteAt = [](int Fd, const void* Buf, std::size_t, off_t At) {
           return pwrite(Fd, Buf, 1, At), errno = EIO, ssize_t{-1};
         };
       },
       false},
      {"a signal during the write",
       [](TSafeWriteSeams& S) {
         S.WriteAt = [](int Fd, const void* Buf, std::size_t Count, off_t At) {
           raise(SIGUSR1);
           return pwrite(Fd, Buf, Count, At);
         };
       },
       true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    PutLinked(Name, Second, kOldLong);
    ordinary_user::GiveToOrdinaryUser(Name);
    ASSERT_EQ(chmod(Name.c_str(), 04755), 0);
    ordinary_user::RunAsOrdinaryUser([&] {
      TSafeWriteSeams Seams;
      C.Plant(Seams);
      const TLookerSet Looker(Name);
      const TSeamsSet Set(Seams);
      EXPECT_EQ(WriteFileSafely(Name, kNew), C.Ok);
      if (SeenLen >= 0) {
        EXPECT_EQ(SeenMode, 04755u);
        EXPECT_EQ(TLookerSet::Seen(), kNew);
      }
    });
    struct stat St {};
    ASSERT_EQ(stat(Name.c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 07777, 04755u);
    if (!C.Ok) {
      EXPECT_EQ(ReadAll(Name).size(), kOldLong.size());
    }
  }
}

// A shorter picture saved over a file far larger than any memory (64 GiB,
// sparse, hard-linked so that it is written in place, and larger than the
// disk): the old content is never read, the save is written and both
// names hold the new picture. On the disk TMPDIR is on, on a tmpfs, and on
// a btrfs (the clone), where a file marked No_COW, whose blocks are
// overwritten where they are and cannot be cloned into, is saved too.
TEST_F(SafeWriteTest, AShortPictureOverAHugeFileIsSavedWithoutReadingTheFile) {
  const TBothWays Ways(Dir);
  if (!Ways.Why.empty()) std::printf("not every way here: %s\n", Ways.Why.c_str());
  constexpr off_t kHuge = off_t{64} << 30;
  const std::string New(8135, 'N');
  struct Case {
    std::string Where;
    bool NoCow;
  };
  const Case Cases[] = {{Dir, false}, {Ways.Reserved, false}, {Ways.Cloned, false}, {Ways.Cloned, true}};
  for (const Case& C : Cases) {
    if (C.Where.empty()) continue;
    SCOPED_TRACE(C.Where + (C.NoCow ? " No_COW" : ""));
    const std::string Name = C.Where + "huge.tvl", Second = C.Where + "second.tvl";
    unlink(Name.c_str());
    unlink(Second.c_str());
    const int Fd = open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(Fd, 0);
    if (C.NoCow) {
      int Flags = 0;
      ASSERT_EQ(ioctl(Fd, FS_IOC_GETFLAGS, &Flags), 0);
      Flags |= FS_NOCOW_FL;
      ASSERT_EQ(ioctl(Fd, FS_IOC_SETFLAGS, &Flags), 0) << std::strerror(errno);
    }
    ASSERT_EQ(pwrite(Fd, "old", 3, 0), 3);
    const bool Sized = ftruncate(Fd, kHuge) == 0;
    close(Fd);
    if (!Sized) {
      std::printf("%s takes no file of 64 GiB\n", C.Where.c_str());
      continue;
    }
    ASSERT_EQ(link(Name.c_str(), Second.c_str()), 0);
    const bool Ok = WriteFileSafely(Name, New);
    EXPECT_TRUE(Ok);
    // A file left at 64 GiB is not read whole here either.
    if (Ok) {
      EXPECT_TRUE(ReadAll(Name) == New);
      EXPECT_TRUE(ReadAll(Second) == New);
    }
    EXPECT_EQ(TemporaryFiles(C.Where), std::vector<std::string>{});
    unlink(Name.c_str());
    unlink(Second.c_str());
  }
}

// A hard-linked file in an overlay over a btrfs (how container storage
// stacks on a disk) is saved by a clone, as on the btrfs itself: no room
// is reserved, and on a nearly full disk both names hold the whole old
// file (the save failed) or the whole new one.
TEST_F(SafeWriteTest, AnInPlaceSaveThroughAnOverlayOverBtrfsClones) {
  const std::string Mount = Path("btrfs"), Merged = Path("merged");
  ASSERT_EQ(mkdir(Mount.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Merged.c_str(), 0755), 0);
  small_disks::TBtrfsDisk Disk;
  std::string Why;
  if (!Disk.MountOn(Mount, Why, 128)) GTEST_SKIP() << Why;
  small_disks::TOverlayDisk Overlay;
  if (!Overlay.MountOn(Merged, Mount, Why)) GTEST_SKIP() << Why;
  std::string Old(21560, 'o');
  for (std::size_t I = 0; I < Old.size(); ++I) Old[I] = static_cast<char>('a' + I % 26);
  const std::string New(8135, 'N');
  const std::string Name = Merged + "/pic.tvl", Second = Merged + "/second.tvl", Filler = Mount + "/filler";
  PutLinked(Name, Second, Old);
  const long long Takes = small_disks::RoomOn(Filler);
  // Room enough (8 MB) first: the save must be written.
  for (const long long Free : {8LL << 20, 16384LL, 4096LL}) {
    SCOPED_TRACE(std::to_string(Free) + " bytes free");
    PutLinked(Name, Second, Old);
    sync();
    small_disks::FillLeaving(Filler, Takes, Free);
    bool Reserved = false;
    TSafeWriteSeams Seams;
    Seams.Reserve = [&](int Fd, off_t Len) { return Reserved = true, fallocate(Fd, FALLOC_FL_KEEP_SIZE, 0, Len); };
    bool Ok = false;
    {
      const TSeamsSet Set(Seams);
      Ok = WriteFileSafely(Name, New);
    }
    EXPECT_FALSE(Reserved);
    if (Free == 8LL << 20) {
      EXPECT_TRUE(Ok);
    }
    const std::string& Want = Ok ? New : Old;
    EXPECT_TRUE(ReadAll(Name) == Want) << (Ok ? "new" : "old") << " wanted";
    EXPECT_TRUE(ReadAll(Second) == Want) << (Ok ? "new" : "old") << " wanted";
    unlink(Filler.c_str());
  }
  EXPECT_EQ(TemporaryFiles(Merged), std::vector<std::string>{});
}

}  // namespace
