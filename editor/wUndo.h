// Undo snapshots: before changes to the current layer the editor keeps the
// layer, as it was, once the weights of the changes reach the limit: an
// exact copy in memory (a ring of the 19 newest, each with the number of the
// layer it was taken of) and an ANSI file in a ring undo1.ans .. undo19.ans
// in the work directory. Ctrl-Z puts the newest copy not yet put back into
// its own layer, which becomes the current one; pressing it again steps
// further back. The files are never read back. Only files this run wrote
// are overwritten or deleted, and they are deleted on every way out.
#pragma once

#include <string>

#include "wTypes.h"

struct TUndo {
  Byte Index = 1;    // number of the file the next snapshot goes to, 1 to 19
  Byte Counter = 1;  // weight gathered since the last snapshot
  Byte Limit = 20;   // weight at which a snapshot is written; also the end of the ring
};
extern TUndo Undo;

// The start-up values: counters 1, 1, 20, no snapshot kept, no file written
// by this run.
void ResetUndo();

// The snapshot file of number N in the work directory.
std::string UndoFileName(int N);

// Adds Weight and, when the counter reaches the limit, keeps Image (the
// current layer's, CurLayer) as the newest snapshot and marks it for the next
// snapshot file of the ring (written by WritePendingUndoFile). A number whose name holds anything this run did
// not write (a link included) is skipped, so such a file is never touched;
// the memory copy is kept even when no file can be written.
void SaveUndoSnapshot(Byte Weight, const TConsoleImageRec& Image);

// Writes the newest snapshot's file, from its copy in memory, when it has
// not been written yet. The key loop calls it when no key is waiting, after
// the key that took the snapshot has been answered on screen; nothing is
// lost when it never runs, since Ctrl-Z uses the copy in memory.
void WritePendingUndoFile();

// Ctrl-Z: the newest snapshot not yet put back replaces the image of the
// layer it was taken of, which becomes the current layer, is shown and
// marked modified. With no snapshot left nothing changes. A new snapshot
// starts the stepping again from the newest.
void UndoRestore();

// The layers from First on were renumbered or removed: their snapshots are
// dropped.
void DropUndoSnapshotsFrom(int First);

// The document was replaced (New, Open): every snapshot is dropped. The
// files stay this run's own and go at exit.
void DropUndoSnapshots();

// Steps Index back and looks whether that snapshot file exists; changes
// nothing else (the extended code 26, which no terminal key produces).
void UndoStep();

// Deletes the snapshot files 1 to 20 that this run wrote and that are still
// what it wrote.
void DeleteUndoFiles();
