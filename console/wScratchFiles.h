// Scratch files: files the program writes for its own use while it runs (the
// undo snapshots, the temporary file of a save) and removes on every way
// out, a signal that ends it included. Each is kept in a numbered slot with
// its name in a fixed array and the identity (device and inode) of the file
// as written, so that the removal can run inside a signal handler, and a
// file someone else has put under the name since (another file, a link) is
// never touched.
#pragma once

#include <string>
#include <string_view>

// The terminal output holds signals through this header.
#include "wSignalsHeld.h"

constexpr int ScratchSlots = 32;
// The slot of the temporary file a save is writing (one at a time).
constexpr int SaveTempSlot = ScratchSlots - 1;

// True when Name may be written as Slot's file: nothing at all is under it
// (not even a dangling link), or the file Slot kept.
bool MayWriteScratchFile(int Slot, const std::string& Name);

// Writes Bytes as Slot's file Name, made anew: the slot's file, when it is
// still its own, is removed first, and the new file is created only where
// nothing at all is under the name (no file of someone else, no link, not
// even a dangling one), so nothing else is ever written through or
// replaced. The file is kept in Slot from its creation on, with every
// signal held between the two, so no signal that ends the program can
// leave it behind. A fresh file, neither renamed over another nor cut short
// in place, asks the file system for no early write-out. False, with the
// slot empty and nothing of this call left, when the file cannot be made or
// written whole (a full disk, a file-size limit).
bool WriteScratchFile(int Slot, const std::string& Name, std::string_view Bytes);

// Makes a fresh file from Template as mkstemp does (its last six
// characters, "XXXXXX", become the file's own; the file has mode 0600) and
// keeps it in Slot as a file being written, with every signal held from
// the creation to the keeping, so that a signal that ends the program
// finds it and removes it. Its identity is its device and inode alone:
// writing it changes its change time. The descriptor, or -1 with errno
// saying why. Kept is false when the name does not fit the slot (the file
// is made all the same; the caller removes it).
int MakeScratchFileToWrite(int Slot, std::string& Template, bool& Kept);

// Empties Slot without removing anything (its file has been renamed).
void ForgetScratchFile(int Slot);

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
