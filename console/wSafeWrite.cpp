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

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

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

// Gives the open file Fd every extended attribute of the file Name (no link
// followed; POSIX ACLs among them) that it does not have already. NotHere
// when one cannot be read or given here (not permitted, not supported);
// Failed when the disk fails.
TTempWrite CopyAttributes(const std::string& Name, int Fd) {
  std::string Names;
  if (!AttributeBytes([&](char* Buf, std::size_t Size) { return llistxattr(Name.c_str(), Buf, Size); }, Names)) {
    if (errno == ENOTSUP || errno == EOPNOTSUPP) return TTempWrite::Written;  // a file system without any
    return AttributeRefused(errno) ? TTempWrite::NotHere : TTempWrite::Failed;
  }
  std::string Value, Has;
  for (std::size_t At = 0; At < Names.size();) {
    const char* Key = Names.c_str() + At;
    At += std::strlen(Key) + 1;
    if (!AttributeBytes([&](void* Buf, std::size_t Size) { return lgetxattr(Name.c_str(), Key, Buf, Size); },
                        Value)) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return AttributeRefused(errno) ? TTempWrite::NotHere : TTempWrite::Failed;
    }
    // One the new file was given as it was made (a security label) stays.
    if (AttributeBytes([&](void* Buf, std::size_t Size) { return fgetxattr(Fd, Key, Buf, Size); }, Has) &&
        Has == Value)
      continue;
    if (fsetxattr(Fd, Key, Value.data(), Value.size(), 0) != 0)
      return AttributeRefused(errno) ? TTempWrite::NotHere : TTempWrite::Failed;
  }
  return TTempWrite::Written;
}

// The mode of a new file: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t Mask = umask(0);
  umask(Mask);
  return 0666 & ~Mask;
}

// Makes a fresh file beside Target, kept as the save's scratch file so that
// a signal that ends the program removes it; TmpName receives its name.
// The descriptor, or -1 with errno set.
int MakeFileBeside(const std::string& Target, std::string& TmpName, bool& Kept) {
  const std::string Dir = SystemDirPart(Target);
  TmpName = Dir + "." + Target.substr(Dir.size()) + ".XXXXXX";
  return MakeScratchFileToWrite(SaveTempSlot, TmpName, Kept);
}

// Removes the fresh file TmpName that is no longer wanted.
void RemoveFileBeside(const std::string& TmpName, bool Kept) {
  if (Kept)
    RemoveScratchFile(SaveTempSlot);
  else
    unlink(TmpName.c_str());
}

// Writes Bytes into a fresh file beside Target, on the disk before it is
// renamed over Target; nothing of the fresh file is left when it is not
// Written. The old file's (Old's, or nullptr for none) owner and group are
// given first, since a change of owner clears set-id bits and file
// capabilities; its extended attributes and mode only after the last byte,
// since a write by anyone but root clears the set-id bits.
TTempWrite WriteThroughTemporary(const std::string& Target, const struct stat* Old, std::string_view Bytes) {
  std::string TmpName;
  bool Kept = false;
  const int Fd = MakeFileBeside(Target, TmpName, Kept);
  if (Fd < 0) return errno == EACCES || errno == EPERM ? TTempWrite::NotHere : TTempWrite::Failed;
  TTempWrite Result = TTempWrite::Written;
  if (Old && fchown(Fd, Old->st_uid, Old->st_gid) != 0) Result = TTempWrite::NotHere;
  if (Result == TTempWrite::Written && !WriteAllBytes(Fd, Bytes)) Result = TTempWrite::Failed;
  if (Result == TTempWrite::Written && Old) Result = CopyAttributes(Target, Fd);
  // A new file whose mode cannot be set stays private, which is no loss.
  if (Result == TTempWrite::Written && fchmod(Fd, Old ? Old->st_mode & 07777 : NewFileMode()) != 0 && Old)
    Result = TTempWrite::Failed;
  if (Result == TTempWrite::Written && SyncFile(Fd) != 0) Result = TTempWrite::Failed;
  const int Closed = Seams.CloseTemporary ? Seams.CloseTemporary(Fd) : close(Fd);
  if (Closed != 0 && Result == TTempWrite::Written) Result = TTempWrite::Failed;
  if (Result == TTempWrite::Written && rename(TmpName.c_str(), Target.c_str()) != 0)
    Result = Old && (errno == EPERM || errno == EACCES) ? TTempWrite::NotHere : TTempWrite::Failed;
  if (Result == TTempWrite::Written)
    ForgetScratchFile(SaveTempSlot);
  else
    RemoveFileBeside(TmpName, Kept);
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

// True where the file system copies every block it changes (btrfs), so
// that room the file already has is no room for its new content.
bool CopiesOnWrite(int Fd) {
  struct statfs Fs {};
  return fstatfs(Fd, &Fs) == 0 && static_cast<unsigned long>(Fs.f_type) == BTRFS_SUPER_MAGIC;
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

// The file's own bytes from From to its end Length, read from Fd.
bool ReadTail(int Fd, off_t From, off_t Length, std::string& Tail) {
  Tail.resize(static_cast<std::size_t>(Length - From));
  std::size_t Got = 0;
  while (Got < Tail.size()) {
    const ssize_t N = pread(Fd, Tail.data() + Got, Tail.size() - Got, From + static_cast<off_t>(Got));
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) return false;
    Got += static_cast<std::size_t>(N);
  }
  return true;
}

// Gives the open file Fd (Target, now Length bytes long) Bytes as its
// content where the file system copies on write: the new content is
// written whole into a scratch file beside it first, which proves the room
// it needs, and then cloned into the file in one step (the inode stays, so
// every hard link, the owner, group and mode). A clone may not end inside
// the file, so a shorter new content is followed in the scratch file by the
// file's own bytes past it, and the file is cut to the new length after
// the clone. False with the file untouched when no scratch file can be
// made or written, or the clone is refused.
bool CloneInto(const std::string& Target, int Fd, off_t Length, bool Readable, std::string_view Bytes) {
  std::string Content(Bytes);
  const bool Shorter = static_cast<off_t>(Bytes.size()) < Length;
  if (Shorter) {
    std::string Tail;
    if (!Readable || !ReadTail(Fd, static_cast<off_t>(Bytes.size()), Length, Tail)) return false;
    Content += Tail;
  }
  std::string TmpName;
  bool Kept = false;
  const int Scratch = MakeFileBeside(Target, TmpName, Kept);
  if (Scratch < 0) return false;
  bool Ok = WriteAllBytes(Scratch, Content) && SyncFile(Scratch) == 0;
  if (Ok) {
    const TSignalsHeld Held;
    Ok = ioctl(Fd, FICLONE, Scratch) == 0;
    if (Ok && Shorter) Ok = CutAfterWrite(Fd, Bytes.size());
  }
  close(Scratch);
  RemoveFileBeside(TmpName, Kept);
  return Ok;
}

// Writes Bytes over the start of the open file Fd (Length bytes long) and
// cuts it to their length, room for them reserved first.
bool OverwriteReserved(int Fd, off_t Length, std::string_view Bytes) {
  if (!ReserveRoom(Fd, Bytes.size(), Length)) return false;
  const TSignalsHeld Held;
  // A failed write leaves the old bytes past the new ones where they are.
  return WriteAllBytes(Fd, Bytes, 0, WriteAt) && CutAfterWrite(Fd, Bytes.size());
}

// Writes Bytes as the whole content of the regular file Old, under Target,
// so that no step leaves less than a whole file: opened without following a
// link and only while it is still that file; locked against another save;
// room for the new content made sure first (none on the disk: nothing has
// changed); then the new bytes written over the old ones from the start and
// the file cut to their length only after them, so that it is never
// shorter than the old content or the new one; then its mode set again (a
// write by anyone but root clears the set-id bits) where the saver may,
// and the file put on the disk. No signal acts between the first changed
// byte and the cut: one that comes meanwhile acts once the new content is
// whole. Content that would pass the file-size limit is refused before
// anything is written.
bool WriteInPlace(const std::string& Target, const struct stat& Old, std::string_view Bytes) {
  rlimit Limit{};
  if (getrlimit(RLIMIT_FSIZE, &Limit) == 0 && Limit.rlim_cur != RLIM_INFINITY && Bytes.size() > Limit.rlim_cur) {
    errno = EFBIG;
    return false;
  }
  if (Seams.BeforeOpen) Seams.BeforeOpen(Target);
  // O_NONBLOCK: a FIFO put under the name meanwhile cannot hold the open.
  constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  bool Readable = true;
  int Fd = open(Target.c_str(), O_RDWR | Flags);
  if (Fd < 0 && errno == EACCES) {
    Readable = false;
    Fd = open(Target.c_str(), O_WRONLY | Flags);
  }
  if (Fd < 0) return false;
  struct stat Now {};
  bool Ok = fstat(Fd, &Now) == 0 && S_ISREG(Now.st_mode) && Now.st_dev == Old.st_dev && Now.st_ino == Old.st_ino &&
            LockFile(Fd) && fstat(Fd, &Now) == 0;
  if (Ok) {
    Ok = CopiesOnWrite(Fd) ? CloneInto(Target, Fd, Now.st_size, Readable, Bytes)
                           : OverwriteReserved(Fd, Now.st_size, Bytes);
  }
  // The mode as it was before the write, which may have cleared set-id bits.
  struct stat After {};
  const uid_t Saver = geteuid();
  if (Ok && (Saver == 0 || Saver == Now.st_uid) && fstat(Fd, &After) == 0 &&
      (After.st_mode & 07777) != (Now.st_mode & 07777))
    Ok = fchmod(Fd, Now.st_mode & 07777) == 0;
  Ok = Ok && SyncFile(Fd) == 0;
  if (close(Fd) != 0) Ok = false;
  return Ok;
}

}  // namespace

bool WriteFileSafely(const std::string& FileName, std::string_view Bytes, TSaveName How) {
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
