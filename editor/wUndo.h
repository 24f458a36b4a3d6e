// Undo snapshots: before changes to the current layer the editor writes the
// layer, as it was, to a ring of ANSI files undo1.ans .. undo19.ans in the
// work directory once the weights of the changes reach the limit. Ctrl-Z
// puts the latest snapshot back into the current layer; pressing it again
// steps further back. Only files this run wrote are overwritten or deleted.
#pragma once

#include <string>

#include "wTypes.h"

struct TUndo {
  Byte Index = 1;    // number of the file the next snapshot goes to, 1 to 19
  Byte Counter = 1;  // weight gathered since the last snapshot
  Byte Limit = 20;   // weight at which a snapshot is written; also the end of the ring
};
extern TUndo Undo;

// The start-up values: counters 1, 1, 20, no snapshot written by this run.
void ResetUndo();

// The snapshot file of number N in the work directory.
std::string UndoFileName(int N);

// Adds Weight and, when the counter reaches the limit, writes Image to the
// next snapshot file of the ring. A number whose file this run did not write
// is skipped, so such a file is never overwritten.
void SaveUndoSnapshot(Byte Weight, const TConsoleImageRec& Image);

// Ctrl-Z: the newest snapshot not yet put back replaces the current layer's
// image, which is shown and marked modified. With no snapshot left nothing
// changes. A new snapshot starts the stepping again from the newest.
void UndoRestore();

// Steps Index back and looks whether that snapshot exists; changes nothing
// else (the extended code 26, which no terminal key produces).
void UndoStep();

// Deletes the snapshot files 1 to 20 that this run wrote.
void DeleteUndoFiles();
