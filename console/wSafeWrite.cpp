// The safe write.
#include "wSafeWrite.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wFileIO.h"
#include "wSafeWriteSeams.h"
#include "wScratchFiles.h"
#include "wSignalsHeld.h"

namespace {

TSafeWriteSeams Seams;

ssize_t WriteAt(int Fd, const void* Buf, std::size_t Count, off_t At) {
  return Seams.WriteAt ? Seams.WriteAt(Fd, Buf, Count, At) : pwrite(Fd, Buf, Count, At);
}

int SyncFile(int Fd) { return Seams.Sync ? Seams.Sync(Fd) : fsync(Fd); }

}  // namespace

void SetSafeWriteSeams(TSafeWriteSeams New) { Seams = std::move(New); }

namespace {

// The directory part of a path as the system takes it: up to and with its
// last "/" (a "\" is part of a name here).
std::string SystemDirPart(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1);
}

// The name a save writes to: a symbolic link is followed, link by link, to
// the file it names (which need not exist yet), so that the file is
// replaced in its own directory and the link stays. False for a chain of
// links that does not end.
bool SaveTarget(const std::string& FileName, std::string& Target) {
  Target = FileName;
  for (int Links = 0; Links < 40; ++Links) {
    struct stat St {};
    if (lstat(Target.c_str(), &St) != 0 || !S_ISLNK(St.st_mode)) return true;
    char Buf[PATH_MAX];
    const ssize_t N = readlink(Target.c_str(), Buf, sizeof Buf);
    if (N <= 0 || static_cast<std::size_t>(N) >= sizeof Buf) return false;
    const std::string To(Buf, static_cast<std::size_t>(N));
    Target = To[0] == '/' ? To : SystemDirPart(Target) + To;
  }
  return false;
}

// How a save writes the file under a name, from what is there now.
enum class TSaveWay {
  Refused,  // nothing may be written: see ChooseSaveWay
  New,      // nothing is there: a fresh file, renamed into place
  Replace,  // a fresh file, renamed over the old one
  InPlace,  // the old file itself, written over and cut to the new length
};

// The way a save writes Target, which is no link at the time the save
// starts; St receives what is under the name. Only a regular file the user
// may write is written: a directory, a FIFO, a socket, a device node (and
// a link, for a name taken as given) are refused, as is a file the user
// may not write (replacing it needs only the directory, but a save may do
// no more than writing the file itself would). A file with other hard
// links is written in place, so that every name shows the new content.
TSaveWay ChooseSaveWay(const std::string& Target, struct stat& St) {
  if (lstat(Target.c_str(), &St) != 0) return errno == ENOENT ? TSaveWay::New : TSaveWay::Refused;
  if (!S_ISREG(St.st_mode)) return TSaveWay::Refused;
  if (faccessat(AT_FDCWD, Target.c_str(), W_OK, AT_EACCESS) != 0) return TSaveWay::Refused;
  return St.st_nlink > 1 ? TSaveWay::InPlace : TSaveWay::Replace;
}

enum class TTempWrite {
  Written,
  Failed,
  // A fresh file cannot stand in for the old one here: the directory takes
  // no new file, refuses the rename over the old one (another user's file
  // in a sticky directory), or the fresh file cannot have the old one's
  // owner and group (another user's file, a group the saver is not in) or
  // one of its extended attributes (not permitted, not supported).
  NotHere,
};

// True for the errors that say an attribute cannot be given to a file here
// at all, rather than that the disk failed.
bool AttributeRefused(int Err) { return Err == EPERM || Err == EACCES || Err == ENOTSUP || Err == EOPNOTSUPP; }

// What Get (a call of llistxattr or lgetxattr with the buffer and its size
// left open) gives, however long it is; false with errno set when it
// cannot be had. A list or value that grows between the two calls is asked
// for again.
template <class TGet>
bool AttributeBytes(TGet Get, std::string& Bytes) {
  for (int Tries = 0; Tries < 8; ++Tries) {
    const ssize_t Size = Get(nullptr, 0);
    if (Size < 0) return false;
    Bytes.resize(static_cast<std::size_t>(Size));
    const ssize_t Got = Size == 0 ? 0 : Get(Bytes.data(), Bytes.size());
    if (Got >= 0) {
      Bytes.resize(static_cast<std::size_t>(Got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}

// The names of the extended attributes of the file Name (no link followed),
// or of the open file Fd when Name is null, each ended by a NUL byte; false
// with errno set when they cannot be had.
bool AttributeNames(const char* Name, int Fd, std::string& Names) {
  return AttributeBytes(
      [&](char* Buf, std::size_t Size) {
        if (Seams.ListAttributes) return Seams.ListAttributes(Name, Fd, Buf, Size);
        return Name ? llistxattr(Name, Buf, Size) : flistxattr(Fd, Buf, Size);
      },
      Names);
}

// The names of a list as AttributeNames gives it.
std::vector<std::string_view> NameList(const std::string& Names) {
  std::vector<std::string_view> List;
  for (std::size_t At = 0; At < Names.size();) {
    List.emplace_back(Names.c_str() + At);
    At += List.back().size() + 1;
  }
  return List;
}

// Gives the open file Fd exactly the extended attributes of the file Name
// (no link followed; POSIX ACLs among them): every one it has that Fd does
// not have already, and none that Fd was given as it was made and Name
// does not have (an access ACL from the directory's default ACL), but for
// a security label the system gives every new file. NotHere when one
// cannot be read, given or taken away here (not permitted, not supported);
// Failed when the disk fails.
TTempWrite CopyAttributes(const std::string& Name, int Fd) {
  std::string Names;
  if (!AttributeNames(Name.c_str(), -1, Names)) {
    if (errno == ENOTSUP || errno == EOPNOTSUPP) return TTempWrite::Written;  // a file system without any
    return AttributeRefused(errno) ? TTempWrite::NotHere : TTempWrite::Failed;
  }
  auto Refused = [] { return AttributeRefused(errno) ? TTempWrite::NotHere : TTempWrite::Failed; };
  const std::vector<std::string_view> Keys = NameList(Names);
  std::string Value, Has;
  for (const std::string_view KeyName : Keys) {
    const char* Key = KeyName.data();  // ended by its NUL byte in Names
    if (!AttributeBytes([&](void* Buf, std::size_t Size) { return lgetxattr(Name.c_str(), Key, Buf, Size); },
                        Value)) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return Refused();
    }
    // One the new file was given as it was made (a security label) stays.
    if (AttributeBytes([&](void* Buf, std::size_t Size) { return fgetxattr(Fd, Key, Buf, Size); }, Has) &&
        Has == Value)
      continue;
    if (fsetxattr(Fd, Key, Value.data(), Value.size(), 0) != 0) return Refused();
  }
  std::string Given;
  if (!AttributeNames(nullptr, Fd, Given)) return Refused();
  for (const std::string_view Key : NameList(Given)) {
    if (Key.starts_with("security.") || std::find(Keys.begin(), Keys.end(), Key) != Keys.end()) continue;
    if (fremovexattr(Fd, Key.data()) != 0 && errno != ENODATA) return Refused();
  }
  return TTempWrite::Written;
}

// True when Size bytes would pass the process's file-size limit.
bool PassesFileSizeLimit(std::uint64_t Size) {
  rlimit Limit{};
  return getrlimit(RLIMIT_FSIZE, &Limit) == 0 && Limit.rlim_cur != RLIM_INFINITY && Size > Limit.rlim_cur;
}

// The mode of a new file: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t Mask = umask(0);
  umask(Mask);
  return 0666 & ~Mask;
}

// A fresh file beside a target, kept as the save's scratch file from its
// creation, so that a signal that ends the program removes it; closed and
// removed when it goes, unless it has been renamed into place (Placed).
class TFileBeside {
 public:
  // Makes the file beside Target; Fd is -1, with errno set, when it
  // cannot be made.
  explicit TFileBeside(const std::string& Target) {
    const std::string Dir = SystemDirPart(Target);
    Name = Dir + "." + Target.substr(Dir.size()) + ".XXXXXX";
    Fd = MakeScratchFileToWrite(SaveTempSlot, Name, Kept);
  }
  ~TFileBeside() {
    const int Err = errno;
    if (Fd >= 0) close(Fd);
    if (Fd >= 0 || Closed) {
      if (Kept)
        RemoveScratchFile(SaveTempSlot);
      else
        unlink(Name.c_str());
    }
    errno = Err;
  }
  TFileBeside(const TFileBeside&) = delete;
  TFileBeside& operator=(const TFileBeside&) = delete;

  // Closes the file (CloseTemporary stands in for the close); false when
  // the close fails.
  bool Close() {
    const int Was = Fd;
    Fd = -1;
    Closed = true;
    return (Seams.CloseTemporary ? Seams.CloseTemporary(Was) : close(Was)) == 0;
  }
  // The closed file has been renamed over the target: nothing is removed.
  void Placed() {
    ForgetScratchFile(SaveTempSlot);
    Closed = false;
  }

  int Fd = -1;
  std::string Name;

 private:
  bool Kept = false;
  bool Closed = false;
};

// Writes Bytes into a fresh file beside Target, on the disk before it is
// renamed over Target; nothing of the fresh file is left when it is not
// Written. The old file's (Old's, or nullptr for none) owner and group are
// given first, since a change of owner clears set-id bits and file
// capabilities; its extended attributes and mode only after the last byte,
// since a write by anyone but root clears the set-id bits.
TTempWrite WriteThroughTemporary(const std::string& Target, const struct stat* Old, std::string_view Bytes) {
  TFileBeside Tmp(Target);
  const int Fd = Tmp.Fd;
  if (Fd < 0) return errno == EACCES || errno == EPERM ? TTempWrite::NotHere : TTempWrite::Failed;
  TTempWrite Result = TTempWrite::Written;
  if (Old && fchown(Fd, Old->st_uid, Old->st_gid) != 0) Result = TTempWrite::NotHere;
  if (Result == TTempWrite::Written && !WriteAllBytes(Fd, Bytes)) Result = TTempWrite::Failed;
  if (Result == TTempWrite::Written && Old) Result = CopyAttributes(Target, Fd);
  // A new file whose mode cannot be set stays private, which is no loss.
  if (Result == TTempWrite::Written && fchmod(Fd, Old ? Old->st_mode & 07777 : NewFileMode()) != 0 && Old)
    Result = TTempWrite::Failed;
  if (Result == TTempWrite::Written && SyncFile(Fd) != 0) Result = TTempWrite::Failed;
  if (!Tmp.Close() && Result == TTempWrite::Written) Result = TTempWrite::Failed;
  if (Result == TTempWrite::Written && rename(Tmp.Name.c_str(), Target.c_str()) != 0)
    Result = Old && (errno == EPERM || errno == EACCES) ? TTempWrite::NotHere : TTempWrite::Failed;
  if (Result == TTempWrite::Written) Tmp.Placed();
  return Result;
}

// How long a save waits for another save of the same file to end, and how
// often it looks.
constexpr int kLockWaitMs = 2000;
constexpr std::uint16_t kLockPollMs = 50;

// Takes the exclusive lock of the open file Fd, waiting at most about 2
// seconds for another holder to let it go; false when it is not had.
bool LockFile(int Fd) {
  for (int Waited = 0;; Waited += kLockPollMs) {
    if (flock(Fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (Waited >= kLockWaitMs) return false;
    SleepMS(kLockPollMs);
  }
}

// The file system of the open file Fd, by its magic number; 0 when it
// cannot be told. Asked only where no clone need or can be tried.
unsigned long FileSystemOf(int Fd) {
  struct statfs Fs {};
  return fstatfs(Fd, &Fs) == 0 ? static_cast<unsigned long>(Fs.f_type) : 0;
}

// True for btrfs, which copies every block it changes, so that room the
// file already has is no room for its new content.
bool CopiesOnWrite(int Fd) { return FileSystemOf(Fd) == BTRFS_SUPER_MAGIC; }

// True for the file systems that clone no file into another at all (ext2/3/4,
// tmpfs): there a scratch file would be made and removed for nothing, and on
// ext4 that costs the fsync a journal commit.
bool NeverClones(int Fd) {
  const unsigned long Fs = FileSystemOf(Fd);
  return Fs == EXT4_SUPER_MAGIC || Fs == TMPFS_MAGIC;
}

// True for the file systems whose reservation is known to hold the room a
// write over the file's own blocks needs: ext2/3/4, tmpfs, and XFS, whose
// fallocate reserves room for blocks shared with a clone too.
bool ReservesInPlace(int Fd) {
  const unsigned long Fs = FileSystemOf(Fd);
  return Fs == EXT4_SUPER_MAGIC || Fs == TMPFS_MAGIC || Fs == XFS_SUPER_MAGIC;
}

// Room on the disk for Size bytes of the open file, from its start, taken
// before any byte of it changes; the file's length (Length) stays as it
// is. A reservation that fails gives back what it took: the file is cut to
// its own length, which frees the blocks past its end. True where the file
// system reserves no room (EOPNOTSUPP): the write goes on without.
bool ReserveRoom(int Fd, std::size_t Size, off_t Length) {
  if (Size == 0) return true;
  int R = 0;
  if (Seams.Reserve) {
    R = Seams.Reserve(Fd, static_cast<off_t>(Size));
  } else {
    do R = fallocate(Fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(Size));
    while (R != 0 && errno == EINTR);
  }
  if (R == 0 || errno == EOPNOTSUPP || errno == ENOSYS) return true;
  const int Err = errno;
  // The file's bytes are as they were whether or not the cut works.
  [[maybe_unused]] const int Cut = ftruncate(Fd, Length);
  errno = Err;
  return false;
}

// Cuts the open file to Len bytes, once the new content is whole in it.
bool CutAfterWrite(int Fd, std::size_t Len) {
  if (Seams.BeforeCut) Seams.BeforeCut(Fd);
  return ftruncate(Fd, static_cast<off_t>(Len)) == 0;
}

// Writes Bytes over the start of the open file Fd (Length bytes long) and
// cuts it to their length, room for them reserved first.
bool OverwriteReserved(int Fd, off_t Length, std::string_view Bytes) {
  if (!ReserveRoom(Fd, Bytes.size(), Length)) return false;
  // A failed write leaves the old bytes past the new ones where they are.
  return WriteAllBytes(Fd, Bytes, 0, WriteAt) && CutAfterWrite(Fd, Bytes.size());
}

// Clones the first Len bytes of the open file Source over the start of the
// open file Fd (FICLONERANGE; a range that ends past Fd's end makes it
// longer); Len 0 clones nothing, which asks only whether the two files can
// be cloned between at all. 0, or -1 with errno set.
int CloneRange(int Fd, int Source, off_t Len) {
  if (Seams.Clone) return Seams.Clone(Fd, Source, Len);
  file_clone_range Range{};
  Range.src_fd = Source;
  Range.src_length = static_cast<__u64>(Len);
  int R = 0;
  do R = ioctl(Fd, FICLONERANGE, &Range);
  while (R != 0 && errno == EINTR);
  return R;
}

// True for the clone errors that say this file system cannot clone into
// this file at all (ext4, tmpfs; a btrfs file marked No_COW, whose blocks
// are overwritten where they are), rather than that the disk failed.
bool CannotCloneHere(int Err) {
  return Err == EOPNOTSUPP || Err == EXDEV || Err == EINVAL || Err == ENOTTY || Err == ENOSYS;
}

enum class TClone { Done, Failed, NotHere };

// The new content in a scratch file beside the file written in place, to
// be cloned into it: Bytes followed by zeros up to a whole number of the
// file's blocks (a clone may end inside a block only at its source's end,
// and then not inside the file it goes to); without the zeros where they
// would pass the file-size limit. File.Fd is -1 where no scratch file can
// be made. The file is made empty, so that whether the file system clones
// at all can be asked before any byte is written into it.
struct TCloneSource {
  TFileBeside File;
  off_t Len = 0;

  explicit TCloneSource(const std::string& Target) : File(Target) {}

  // Writes Bytes, padded to whole blocks of Block bytes; false when they
  // cannot be written whole.
  bool Write(blksize_t Block, std::string_view Bytes) {
    const off_t Size = static_cast<off_t>(Bytes.size());
    Len = Block > 0 ? (Size + Block - 1) / Block * Block : Size;
    if (PassesFileSizeLimit(static_cast<std::uint64_t>(Len))) Len = Size;
    return WriteAllBytes(File.Fd, Bytes) && ftruncate(File.Fd, Len) == 0;
  }
};

// Clones the written source's content over the start of Fd and cuts Fd
// to Size bytes after it.
TClone CloneAndCut(int Fd, const TCloneSource& Source, std::size_t Size) {
  if (CloneRange(Fd, Source.File.Fd, Source.Len) != 0)
    return CannotCloneHere(errno) ? TClone::NotHere : TClone::Failed;
  return CutAfterWrite(Fd, Size) ? TClone::Done : TClone::Failed;
}

// Puts the mode Was (the file's as it was locked) back on the open file
// Fd where the save took it away and the saver may set it (its owner, or
// root): a write, a reservation, a clone or a cut by anyone but root clears
// the set-id bits. False when it cannot be set.
bool PutModeBack(int Fd, const struct stat& Was) {
  struct stat Now {};
  if (fstat(Fd, &Now) != 0) return false;
  if ((Now.st_mode & 07777) == (Was.st_mode & 07777)) return true;
  const uid_t Saver = geteuid();
  if (Saver != 0 && Saver != Was.st_uid) return true;
  return fchmod(Fd, Was.st_mode & 07777) == 0;
}

// Gives the open, locked file Fd (under Target; Now as it is once locked)
// Bytes as its whole content. Where a scratch file beside it can be made
// and the file system clones it into the file (asked first with the
// scratch file empty), the new content is written whole into it, which
// proves the room it needs, and cloned over the file's start, the file cut to the new
// length after (the inode stays, so every hard link, the owner, group and
// mode). Where the file system cannot clone into the file, room is
// reserved and the new bytes written over the old ones; so too where the
// directory takes no scratch file from the saver, but for btrfs, where
// that room is no room (the save is refused). Every signal is held from
// the first call that may change the file to the mode put back, on every
// way out.
bool WriteLocked(const std::string& Target, int Fd, const struct stat& Now, std::string_view Bytes) {
  std::optional<TCloneSource> Source;
  // A clone seam stands for a file system that is asked.
  if (!Bytes.empty() && (Seams.Clone || !NeverClones(Fd))) {
    Source.emplace(Target);
    if (Source->File.Fd < 0) {
      // A directory the saver may not write takes the reservation, but on
      // btrfs. A disk without room even for an empty file takes it only
      // where the reservation is known to hold (through an overlay, say,
      // the disk below may copy on write); elsewhere the save fails.
      const int Err = errno;
      if (Err == EACCES || Err == EPERM) {
        if (CopiesOnWrite(Fd)) return false;
      } else if ((Err != ENOSPC && Err != EDQUOT) || !ReservesInPlace(Fd)) {
        return false;
      }
      Source.reset();
    } else if (CloneRange(Fd, Source->File.Fd, 0) != 0) {
      // The empty scratch file cloned over nothing: a file system that
      // cannot clone into this file says so, before any byte is written.
      if (!CannotCloneHere(errno)) return false;
      Source.reset();
    } else if (!Source->Write(Now.st_blksize, Bytes)) {
      // No room for the new content beside the file: a file system that
      // clones has none for it in the file either.
      return false;
    }
  }
  const TSignalsHeld Held;
  TClone Way = Source ? CloneAndCut(Fd, *Source, Bytes.size()) : TClone::NotHere;
  if (Way == TClone::NotHere) Way = OverwriteReserved(Fd, Now.st_size, Bytes) ? TClone::Done : TClone::Failed;
  return PutModeBack(Fd, Now) && Way == TClone::Done;
}

// Writes Bytes as the whole content of the regular file Old, under Target,
// so that no step leaves less than a whole file: opened without following a
// link (for writing only where reading is not allowed) and only while it is
// still that file (its device and inode); locked against another save, and
// looked at again once locked (its length and mode may have changed while
// the lock was waited for); then written (WriteLocked) and put on the disk
// before the lock goes with the close. Content that would pass the
// file-size limit is refused before anything is written.
bool WriteInPlace(const std::string& Target, const struct stat& Old, std::string_view Bytes) {
  if (PassesFileSizeLimit(Bytes.size())) {
    errno = EFBIG;
    return false;
  }
  if (Seams.BeforeOpen) Seams.BeforeOpen(Target);
  // O_NONBLOCK: a FIFO put under the name meanwhile cannot hold the open.
  constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int Fd = open(Target.c_str(), O_RDWR | Flags);
  if (Fd < 0 && errno == EACCES) Fd = open(Target.c_str(), O_WRONLY | Flags);
  if (Fd < 0) return false;
  struct stat Now {};
  bool Ok = fstat(Fd, &Now) == 0 && S_ISREG(Now.st_mode) && Now.st_dev == Old.st_dev && Now.st_ino == Old.st_ino &&
            LockFile(Fd) && fstat(Fd, &Now) == 0;
  Ok = Ok && WriteLocked(Target, Fd, Now, Bytes);
  Ok = Ok && SyncFile(Fd) == 0;
  if (close(Fd) != 0) Ok = false;
  return Ok;
}

bool WriteFileSafelyOrThrow(const std::string& FileName, std::string_view Bytes, TSaveName How) {
  std::string Target = FileName;
  if (FileName.empty() || (How == TSaveName::FollowLinks && !SaveTarget(FileName, Target))) return false;
  struct stat Old {};
  switch (ChooseSaveWay(Target, Old)) {
    case TSaveWay::Refused:
      return false;
    case TSaveWay::New:
      return WriteThroughTemporary(Target, nullptr, Bytes) == TTempWrite::Written;
    case TSaveWay::Replace:
      switch (WriteThroughTemporary(Target, &Old, Bytes)) {
        case TTempWrite::Written: return true;
        case TTempWrite::Failed: return false;
        case TTempWrite::NotHere: return WriteInPlace(Target, Old, Bytes);
      }
      return false;
    case TSaveWay::InPlace:
      return WriteInPlace(Target, Old, Bytes);
  }
  return false;
}

}  // namespace

bool WriteFileSafely(const std::string& FileName, std::string_view Bytes, TSaveName How) {
  // Memory that cannot be had (a name, an attribute list) fails the save
  // like a full disk; the caller keeps what it was saving.
  try {
    return WriteFileSafelyOrThrow(FileName, Bytes, How);
  } catch (const std::exception&) {
    return false;
  }
}
