// Every signal held for a short step that no signal may cut in two.
#pragma once

#include <csignal>

// Holds every signal that can be held while it lives, and puts the mask
// found back when it goes (errno kept): a signal that comes meanwhile acts
// then. For the short steps no signal may cut in two: a scratch file made
// but not yet kept, a file written in place but not yet whole.
class TSignalsHeld {
 public:
  TSignalsHeld();
  ~TSignalsHeld();
  TSignalsHeld(const TSignalsHeld&) = delete;
  TSignalsHeld& operator=(const TSignalsHeld&) = delete;

 private:
  sigset_t Old{};
};
