/*
 * Blocks all signals while alive; the destructor restores the saved mask and keeps errno.
 */
#include "wSignalsHeld.h"

#include <cerrno>

TSignalsHeld::TSignalsHeld() {
  sigset_t All;
  sigfillset(&All);
  sigprocmask(SIG_BLOCK, &All, &Old);
}

TSignalsHeld::~TSignalsHeld() {
  const int Err = errno;
  sigprocmask(SIG_SETMASK, &Old, nullptr);
  errno = Err;
}
