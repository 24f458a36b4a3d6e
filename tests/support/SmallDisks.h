// Small file systems of their own for tests that fill a disk: a mount that
// is undone on every way out of a test (an assertion that fires included),
// a tmpfs of a chosen size, a btrfs (or ext4) made on a loop image, and a
// filler that fills a disk to its last byte or leaves a chosen number of
// bytes free. Making and mounting need root and the tools; where they are
// missing the caller skips with the reason given.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace small_disks {

// Unmounts Dir when it goes, whatever ends the test.
class TMounted {
 public:
  TMounted() = default;
  explicit TMounted(std::string Dir) : Dir(std::move(Dir)) {}
  TMounted(const TMounted&) = delete;
  TMounted& operator=(const TMounted&) = delete;
  ~TMounted() { Release(); }
  void Set(std::string To) {
    Release();
    Dir = std::move(To);
  }
  void Release() {
    if (!Dir.empty()) umount2(Dir.c_str(), MNT_DETACH);
    Dir.clear();
  }

 private:
  std::string Dir;
};

// A tmpfs of Bytes bytes mounted on a directory, unmounted when it goes.
class TTmpfsDisk {
 public:
  // Mounts it on Dir, with the mount options More besides its size (e.g.
  // "nr_inodes=3"); false with Why saying why not.
  bool MountOn(const std::string& Dir, std::string& Why, long long Bytes = 64 << 10, const std::string& More = "") {
    const std::string Options = "size=" + std::to_string(Bytes) + (More.empty() ? "" : "," + More);
    if (mount("tarvello-test", Dir.c_str(), "tmpfs", 0, Options.c_str()) != 0)
      return Why = std::string("cannot mount a small file system here: ") + std::strerror(errno), false;
    Mount.Set(Dir);
    return true;
  }

 private:
  TMounted Mount;
};

// An overlay (as container storage stacks on a disk) mounted on a
// directory, its lower, upper and work directories made on another disk;
// unmounted when it goes.
class TOverlayDisk {
 public:
  // Mounts it on Dir over the directory Under; false with Why saying why not.
  bool MountOn(const std::string& Dir, const std::string& Under, std::string& Why) {
    for (const char* Sub : {"/lower", "/upper", "/work"})
      if (mkdir((Under + Sub).c_str(), 0755) != 0) return Why = std::string("mkdir: ") + std::strerror(errno), false;
    On = Dir;
    Options = "lowerdir=" + Under + "/lower,upperdir=" + Under + "/upper,workdir=" + Under + "/work";
    return Mount(Why);
  }
  // Unmounts it and mounts it again, as after a restart of what stacked it.
  bool Remount(std::string& Why) {
    Mounted.Release();
    return Mount(Why);
  }
  void Release() { Mounted.Release(); }

 private:
  bool Mount(std::string& Why) {
    if (mount("overlay", On.c_str(), "overlay", 0, Options.c_str()) != 0)
      return Why = std::string("cannot mount an overlay here: ") + std::strerror(errno), false;
    Mounted.Set(On);
    return true;
  }
  std::string On, Options;
  TMounted Mounted;
};

// Runs Program with Args, its output thrown away; true when it ends with 0.
inline bool RunQuietly(const std::string& Program, const std::vector<std::string>& Args) {
  const pid_t Child = fork();
  if (Child < 0) return false;
  if (Child == 0) {
    const int Null = open("/dev/null", O_RDWR);
    dup2(Null, STDOUT_FILENO);
    dup2(Null, STDERR_FILENO);
    std::vector<char*> Argv;
    Argv.push_back(const_cast<char*>(Program.c_str()));
    for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    execv(Program.c_str(), Argv.data());
    _exit(127);
  }
  int Status = 0;
  while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

// A file system made on a loop image (btrfs unless said, data and
// metadata mixed, as on small disks; 128 MB unless said), mounted on a
// directory; unmounted and its image removed when it goes.
class TLoopDisk {
 public:
  TLoopDisk() = default;
  TLoopDisk(const TLoopDisk&) = delete;
  TLoopDisk& operator=(const TLoopDisk&) = delete;
  ~TLoopDisk() {
    Mount.Release();
    if (!Image.empty()) unlink(Image.c_str());
  }

  // Makes the disk and mounts it on Dir; false with Why saying what is
  // missing. FileSystem is "btrfs" or "ext4".
  bool MountOn(const std::string& Dir, std::string& Why, long long Megabytes = 128,
               const std::string& FileSystem = "btrfs") {
    if (geteuid() != 0) return Why = "making and mounting a " + FileSystem + " image needs root", false;
    const bool Btrfs = FileSystem == "btrfs";
    const std::string Mkfs = "/usr/sbin/mkfs." + FileSystem, MountCmd = "/usr/bin/mount";
    if (access(Mkfs.c_str(), X_OK) != 0)
      return Why = "mkfs." + FileSystem + " is not installed" + (Btrfs ? " (btrfs-progs)" : ""), false;
    char Tmpl[] = "/tmp/tarvello_disk_XXXXXX";
    const int Fd = mkstemp(Tmpl);
    if (Fd < 0) return Why = std::string("no image file: ") + std::strerror(errno), false;
    Image = Tmpl;
    const bool Sized = ftruncate(Fd, static_cast<off_t>(Megabytes) << 20) == 0;
    close(Fd);
    if (!Sized) return Why = "cannot make the image", false;
    const std::vector<std::string> MkfsArgs =
        Btrfs ? std::vector<std::string>{"-q", "-f", "--mixed", Image} : std::vector<std::string>{"-q", "-F", Image};
    if (!RunQuietly(Mkfs, MkfsArgs)) return Why = "mkfs." + FileSystem + " failed on the image", false;
    if (!RunQuietly(MountCmd, {"-o", "loop", Image, Dir}))
      return Why = "cannot mount a loop image here (no loop device, or no " + FileSystem + " in the kernel)", false;
    Mount.Set(Dir);
    return true;
  }

 private:
  std::string Image;
  TMounted Mount;
};

// The btrfs of the tests that fill one: a TLoopDisk, btrfs by default.
using TBtrfsDisk = TLoopDisk;

// Writes the file Path until its disk takes not one byte more, each block
// put on the disk; the number of bytes written. Large blocks first, then
// small ones and single bytes for what is left.
inline long long FillWhole(const std::string& Path) {
  const int Fd = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (Fd < 0) return 0;
  const std::string Block(1 << 20, 'f');
  long long Total = 0;
  for (const std::size_t Size : {Block.size(), std::size_t{4096}, std::size_t{1}}) {
    for (;;) {
      ssize_t N = write(Fd, Block.data(), Size);
      // A copy-on-write disk may say it is full before what it holds back
      // for the file is settled: once more after an fsync.
      if (N <= 0) {
        fsync(Fd);
        N = write(Fd, Block.data(), Size);
      }
      if (N <= 0) break;
      Total += N;
    }
  }
  fsync(Fd);
  close(Fd);
  return Total;
}

// What the disk of Path takes now: it is filled once, through the file
// Path, which is then removed.
inline long long RoomOn(const std::string& Path) {
  const long long Takes = FillWhole(Path);
  unlink(Path.c_str());
  sync();
  return Takes;
}

// Fills the disk of Path, which takes Takes bytes (RoomOn), through the
// file Path so that Leave bytes stay free. (Cutting a filler short frees
// nothing on a disk that frees a run of blocks only when all of it goes.)
inline void FillLeaving(const std::string& Path, long long Takes, long long Leave) {
  const int Fd = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (Fd < 0) return;
  const std::string Block(1 << 20, 'f');
  for (long long Done = 0; Done < Takes - Leave;) {
    const long long Want = std::min<long long>(static_cast<long long>(Block.size()), Takes - Leave - Done);
    const ssize_t N = write(Fd, Block.data(), static_cast<std::size_t>(Want));
    if (N <= 0) break;
    Done += N;
  }
  fsync(Fd);
  close(Fd);
  sync();
}

// Fills the disk of Path so that Leave bytes of what it takes stay free.
inline void FillLeaving(const std::string& Path, long long Leave) { FillLeaving(Path, RoomOn(Path), Leave); }

}  // namespace small_disks
