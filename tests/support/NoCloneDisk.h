// A directory on a file system that cannot clone one file into another
// (tmpfs), for the tests of saves in place that take the reserved write
// (room reserved, the new bytes written over the old ones) whatever file
// system TMPDIR is on: as root a small tmpfs of its own, mounted under a
// directory of the test's and undone when it goes; otherwise a directory
// in /dev/shm where that is a tmpfs, removed when it goes.
#pragma once

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "SmallDisks.h"

namespace no_clone_disk {

// True when Dir is on a file system of type Magic.
inline bool IsOn(const std::string& Dir, unsigned long Magic) {
  struct statfs Fs {};
  return statfs(Dir.c_str(), &Fs) == 0 && static_cast<unsigned long>(Fs.f_type) == Magic;
}

class TNoCloneDir {
 public:
  TNoCloneDir() = default;
  TNoCloneDir(const TNoCloneDir&) = delete;
  TNoCloneDir& operator=(const TNoCloneDir&) = delete;
  ~TNoCloneDir() {
    const bool Mounted = Tmpfs.has_value();
    Tmpfs.reset();
    if (!Dir.empty()) {
      std::error_code Err;
      if (Mounted)
        std::filesystem::remove(Dir, Err);
      else
        std::filesystem::remove_all(Dir, Err);
    }
  }

  // Makes the directory (under Under, as root, a tmpfs of Bytes bytes);
  // false with Why saying why none can be had here.
  bool Make(const std::string& Under, std::string& Why, long long Bytes = 16 << 20) {
    if (geteuid() == 0) {
      Dir = Under + "noclone";
      if (mkdir(Dir.c_str(), 0755) != 0) return Why = std::string("mkdir: ") + std::strerror(errno), false;
      if (!Tmpfs.emplace().MountOn(Dir, Why, Bytes)) return Tmpfs.reset(), false;
    } else {
      if (!IsOn("/dev/shm", TMPFS_MAGIC)) return Why = "no tmpfs in /dev/shm, and mounting one needs root", false;
      std::string Tmpl = "/dev/shm/tarvello_noclone_XXXXXX";
      if (!mkdtemp(Tmpl.data())) return Why = std::string("/dev/shm: ") + std::strerror(errno), false;
      Dir = Tmpl;
    }
    Dir += "/";
    return true;
  }

  // The directory, ending in "/".
  std::string Dir;

 private:
  std::optional<small_disks::TTmpfsDisk> Tmpfs;
};

}  // namespace no_clone_disk
