#include "wScratchFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "wFileIO.h"
#include "wSignalsHeld.h"

namespace {

struct TScratchSlot {
  // Set last when a slot is filled and cleared first when it is changed, so
  // a signal handler never reads a half-written name.
  volatile std::sig_atomic_t Kept = 0;
  // The identity of the file as written: device, inode and change time (an
  // inode number alone may come back for a file made after ours went).
  dev_t Dev = 0;
  ino_t Ino = 0;
  timespec Changed{};
  // False for a file still being written, whose change time moves.
  volatile bool CheckChanged = true;
  char Name[PATH_MAX] = {};
};

TScratchSlot Slots[ScratchSlots];

bool ValidSlot(int Slot) { return Slot >= 0 && Slot < ScratchSlots; }

// The file under the slot's name is the regular file that was kept.
bool StillOurs(const TScratchSlot& S) {
  struct stat St {};
  return lstat(S.Name, &St) == 0 && S_ISREG(St.st_mode) && St.st_dev == S.Dev && St.st_ino == S.Ino &&
         (!S.CheckChanged || (St.st_ctim.tv_sec == S.Changed.tv_sec && St.st_ctim.tv_nsec == S.Changed.tv_nsec));
}

void Empty(TScratchSlot& S) {
  S.Kept = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void RemoveIfOurs(TScratchSlot& S) {
  if (!S.Kept) return;
  if (StillOurs(S)) unlink(S.Name);
  Empty(S);
}

// Fills S with Name and the identity in St; false when the name does not fit.
bool Fill(TScratchSlot& S, const std::string& Name, const struct stat& St, bool CheckChanged) {
  Empty(S);
  if (Name.empty() || Name.size() >= sizeof S.Name || Name.find('\0') != std::string::npos) return false;
  std::memcpy(S.Name, Name.c_str(), Name.size() + 1);
  S.Dev = St.st_dev;
  S.Ino = St.st_ino;
  S.Changed = St.st_ctim;
  S.CheckChanged = CheckChanged;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  S.Kept = 1;
  return true;
}

}  // namespace

bool MayWriteScratchFile(int Slot, const std::string& Name) {
  if (!ValidSlot(Slot) || Name.empty()) return false;
  if (IsOwnScratchFile(Slot) && Name == Slots[Slot].Name) return true;
  struct stat St {};
  return lstat(Name.c_str(), &St) != 0 && errno == ENOENT;
}

bool WriteScratchFile(int Slot, const std::string& Name, std::string_view Bytes) {
  if (!ValidSlot(Slot) || Name.empty()) return false;
  TScratchSlot& S = Slots[Slot];
  RemoveIfOurs(S);
  int Fd = -1;
  {
    // No signal comes between the file's creation and its keeping in the
    // slot, so none can end the program and leave the file behind.
    const TSignalsHeld Held;
    // O_EXCL with O_NOFOLLOW: anything under the name (a file of someone
    // else, a link, dangling or not) makes the open fail instead of being
    // written through or replaced.
    Fd = open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (Fd < 0) return false;
    struct stat St {};
    if (fstat(Fd, &St) != 0 || !Fill(S, Name, St, false)) {
      close(Fd);
      unlink(Name.c_str());  // the file this call made
      return false;
    }
  }
  bool Ok = WriteAllBytes(Fd, Bytes);
  struct stat St {};
  if (Ok && fstat(Fd, &St) != 0) Ok = false;
  if (close(Fd) != 0) Ok = false;
  if (!Ok) {
    RemoveIfOurs(S);
    return false;
  }
  // Written: from now on a change of the file under the name tells it
  // from ours too.
  S.Changed = St.st_ctim;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  S.CheckChanged = true;
  return true;
}

int MakeScratchFileToWrite(int Slot, std::string& Template, bool& Kept) {
  Kept = false;
  const TSignalsHeld Held;
  const int Fd = mkostemp(Template.data(), O_CLOEXEC);
  if (Fd < 0) return -1;
  struct stat St {};
  Kept = ValidSlot(Slot) && fstat(Fd, &St) == 0 && Fill(Slots[Slot], Template, St, false);
  return Fd;
}

void ForgetScratchFile(int Slot) {
  if (ValidSlot(Slot)) Empty(Slots[Slot]);
}

bool IsOwnScratchFile(int Slot) { return ValidSlot(Slot) && Slots[Slot].Kept && StillOurs(Slots[Slot]); }

void RemoveScratchFile(int Slot) {
  if (ValidSlot(Slot)) RemoveIfOurs(Slots[Slot]);
}

void ForgetScratchFiles() {
  for (TScratchSlot& S : Slots) Empty(S);
}

void RemoveScratchFiles() {
  for (TScratchSlot& S : Slots) RemoveIfOurs(S);
}
