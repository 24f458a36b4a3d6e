// Scratch files: files the program writes for its own use while it runs (the
// undo snapshots) and removes on every way out, a signal that ends it
// included. Each is kept in a numbered slot with its name in a fixed array
// and the identity (device and inode) of the file as written, so that the
// removal can run inside a signal handler, and a file someone else has put
// under the name since (another file, a link) is never touched.
#pragma once

#include <string>

constexpr int ScratchSlots = 32;

// Takes the regular file now at Name into Slot as this run's own. False,
// with the slot left empty, when Slot is out of range, the name does not fit
// or no regular file is there (a link never counts).
bool KeepScratchFile(int Slot, const std::string& Name);

// True when Slot holds a file and the file under its name is still the one
// that was kept.
bool IsOwnScratchFile(int Slot);

// Removes Slot's file when it is still this run's own, and empties the slot.
void RemoveScratchFile(int Slot);

// Empties every slot without removing anything.
void ForgetScratchFiles();

// Removes every kept file that is still this run's own and empties the
// slots. Uses only lstat and unlink, so a signal handler may call it.
void RemoveScratchFiles();
