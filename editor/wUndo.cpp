#include "wUndo.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <vector>

#include "wConsole.h"
#include "wEditState.h"
#include "wExport.h"
#include "wFileIO.h"
#include "wLayers.h"
#include "wScratchFiles.h"
#include "wSettings.h"
#include "wStrUtil.h"

TUndo Undo;

namespace {

// The snapshots kept in memory: the 19 newest, as many as the file ring.
constexpr std::size_t RingSize = 19;

struct TSnapshot {
  int Layer = 0;
  TConsoleImageRec Image{};
};

std::array<TSnapshot, RingSize> Ring;
// The ring entries in use, the oldest first.
std::vector<Byte> Order;
// Order entries before this position have not been put back yet.
std::size_t StepBack = 0;
// The newest snapshot still waits for its file: it is written, from its
// ring entry, once the key that took it has been answered, so a snapshot
// key shows as fast as any. The entry is not reused before that: a new
// snapshot writes the waiting file first.
bool FilePending = false;
Byte PendingEntry = 0;

// The ring entry for a new snapshot: a free one, or the oldest.
Byte TakeRingEntry() {
  if (Order.size() >= RingSize) {
    const Byte Oldest = Order.front();
    Order.erase(Order.begin());
    return Oldest;
  }
  for (Byte E = 0; E < RingSize; ++E)
    if (std::find(Order.begin(), Order.end(), E) == Order.end()) return E;
  return 0;  // not reached: fewer entries in use than the ring holds
}

// Writes Image to the next number of the file ring that may be written.
void WriteSnapshotFile(const TConsoleImageRec& Image) {
  int N = Undo.Index;
  int Tries = 0;
  while (!MayWriteScratchFile(N, UndoFileName(N))) {
    if (++Tries >= Undo.Limit - 1) return;  // every number taken by files of others
    N = N + 1 >= Undo.Limit ? 1 : N + 1;
  }
  // Every row the layer uses, whatever the save-to-cursor option says: a
  // snapshot is only worth its whole picture. A scratch file, never read
  // back: no wait for the disk, and a failed write loses nothing.
  WriteScratchFile(N, UndoFileName(N), AnsiFileBytes(Image, PrepNone, ImageUsedLines(Image)));
  Undo.Index = static_cast<Byte>(N + 1 >= Undo.Limit ? 1 : N + 1);
}

}  // namespace

void ResetUndo() {
  Undo = TUndo{};
  ForgetScratchFiles();
  Order.clear();
  StepBack = 0;
  FilePending = false;
}

std::string UndoFileName(int N) { return AddPathSlash(Settings.WorkDir) + "undo" + NumToStr(N) + ".ans"; }

void SaveUndoSnapshot(Byte Weight, const TConsoleImageRec& Image) {
  Undo.Counter = static_cast<Byte>(Undo.Counter + Weight);
  if (Undo.Counter < Undo.Limit) return;
  Undo.Counter = 1;
  // A snapshot taken while the last one still waits for its file writes
  // that one first, so the ring of files keeps every snapshot in turn.
  WritePendingUndoFile();
  // The one copy of the layer: the file is written from it later.
  const Byte E = TakeRingEntry();
  Ring[E].Layer = CurLayer;
  Ring[E].Image = Image;
  Order.push_back(E);
  StepBack = Order.size();
  PendingEntry = E;
  FilePending = true;
}

void WritePendingUndoFile() {
  if (!FilePending) return;
  FilePending = false;
  // The answer to the key has been written to the terminal, but the kernel
  // may hand it on only when this processor is free: it is given up once,
  // so the file's write does not hold the answer back.
  sched_yield();
  WriteSnapshotFile(Ring[PendingEntry].Image);
}

void UndoRestore() {
  while (StepBack > 0) {
    const TSnapshot& S = Ring[Order[--StepBack]];
    // Snapshots of layers that went are dropped; the guard keeps any other
    // from reaching past the layers.
    if (S.Layer < 1 || S.Layer > LayerCount || S.Layer >= static_cast<int>(LayerImages.size())) continue;
    CurLayer = static_cast<std::int8_t>(S.Layer);
    LayerImages[S.Layer] = S.Image;
    ShowImage(CurLayerImage());
    SetModified();
    return;
  }
}

void DropUndoSnapshotsFrom(int First) {
  std::vector<Byte> Kept;
  std::size_t KeptBefore = 0;  // kept entries not yet put back
  for (std::size_t I = 0; I < Order.size(); ++I) {
    if (Ring[Order[I]].Layer >= First) continue;
    Kept.push_back(Order[I]);
    if (I < StepBack) ++KeptBefore;
  }
  Order = std::move(Kept);
  StepBack = KeptBefore;
}

void DropUndoSnapshots() {
  Order.clear();
  StepBack = 0;
}

void UndoStep() {
  WritePendingUndoFile();
  SaveCursor();
  Undo.Index = static_cast<Byte>(Undo.Index - 1);
  if (Undo.Index == 1 || Undo.Index > 20) Undo.Index = 20;
  if (FileExists(UndoFileName(Undo.Index))) RestoreCursor();
}

void DeleteUndoFiles() {
  for (int N = 1; N <= 20; ++N) RemoveScratchFile(N);
}
