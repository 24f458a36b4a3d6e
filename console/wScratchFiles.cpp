#include "wScratchFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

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
  char Name[PATH_MAX] = {};
};

TScratchSlot Slots[ScratchSlots];

bool ValidSlot(int Slot) { return Slot >= 0 && Slot < ScratchSlots; }

// The file under the slot's name is the regular file that was kept.
bool StillOurs(const TScratchSlot& S) {
  struct stat St {};
  return lstat(S.Name, &St) == 0 && S_ISREG(St.st_mode) && St.st_dev == S.Dev && St.st_ino == S.Ino &&
         St.st_ctim.tv_sec == S.Changed.tv_sec && St.st_ctim.tv_nsec == S.Changed.tv_nsec;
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

}  // namespace

bool KeepScratchFile(int Slot, const std::string& Name) {
  if (!ValidSlot(Slot)) return false;
  TScratchSlot& S = Slots[Slot];
  Empty(S);
  struct stat St {};
  if (Name.empty() || Name.size() >= sizeof S.Name || Name.find('\0') != std::string::npos) return false;
  if (lstat(Name.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return false;
  std::memcpy(S.Name, Name.c_str(), Name.size() + 1);
  S.Dev = St.st_dev;
  S.Ino = St.st_ino;
  S.Changed = St.st_ctim;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  S.Kept = 1;
  return true;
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
