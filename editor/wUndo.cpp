#include "wUndo.h"

#include <array>
#include <vector>

#include "wConsole.h"
#include "wEditState.h"
#include "wExport.h"
#include "wFileIO.h"
#include "wLayers.h"
#include "wSettings.h"
#include "wStrUtil.h"

TUndo Undo;

namespace {

// The numbers this run has written, and their order: the newest last.
std::array<bool, 21> Written{};
std::vector<Byte> History;
// History entries before this position have not been put back yet.
std::size_t StepBack = 0;

bool WrittenByThisRun(int N) { return N >= 1 && N <= 20 && Written[N]; }

}  // namespace

void ResetUndo() {
  Undo = TUndo{};
  Written.fill(false);
  History.clear();
  StepBack = 0;
}

std::string UndoFileName(int N) { return AddPathSlash(Settings.WorkDir) + "undo" + NumToStr(N) + ".ans"; }

void SaveUndoSnapshot(Byte Weight, const TConsoleImageRec& Image) {
  Undo.Counter = static_cast<Byte>(Undo.Counter + Weight);
  if (Undo.Counter < Undo.Limit) return;
  Undo.Counter = 1;
  // The next number of the ring whose file is free or our own.
  int N = Undo.Index;
  int Tries = 0;
  while (FileExists(UndoFileName(N)) && !WrittenByThisRun(N)) {
    if (++Tries >= Undo.Limit - 1) return;  // every number taken by files of others
    N = N + 1 >= Undo.Limit ? 1 : N + 1;
  }
  // Every row the layer uses, whatever the save-to-cursor option says: a
  // snapshot is only worth its whole picture.
  if (WriteFileSafely(UndoFileName(N), AnsiFileBytes(Image, PrepNone, ImageUsedLines(Image)))) {
    Written[N] = true;
    std::erase(History, static_cast<Byte>(N));
    History.push_back(static_cast<Byte>(N));
    StepBack = History.size();
  }
  Undo.Index = static_cast<Byte>(N + 1 >= Undo.Limit ? 1 : N + 1);
}

void UndoRestore() {
  while (StepBack > 0) {
    const Byte N = History[--StepBack];
    TConsoleImageRec Image = CurLayerImage();
    if (!LoadAnsiFile(UndoFileName(N), Image)) continue;
    CurLayerImage() = Image;
    ShowImage(CurLayerImage());
    SetModified();
    return;
  }
}

void UndoStep() {
  SaveCursor();
  Undo.Index = static_cast<Byte>(Undo.Index - 1);
  if (Undo.Index == 1 || Undo.Index > 20) Undo.Index = 20;
  if (FileExists(UndoFileName(Undo.Index))) RestoreCursor();
}

void DeleteUndoFiles() {
  for (int N = 1; N <= 20; ++N)
    if (WrittenByThisRun(N) && FileExists(UndoFileName(N))) EraseFile(UndoFileName(N));
}
