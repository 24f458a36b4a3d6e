/*
 * Holds the document as two vectors indexed by layer number, element 0 being a placeholder,
 * together with the current layer, the count, the modified flag and the file name. LayerCount is
 * kept at the vectors' size minus one: AddLayer derives it from the size, and DeleteLayer and
 * FlattenLayers pop one element from both vectors for each layer they drop and lower the count by
 * as many. Deleting and flattening also drop the undo snapshots of layers that are renumbered or
 * gone. Lookups of a layer by number mostly go through IsLayer, which checks the count and the
 * vector size alike.
 */
#include "wLayers.h"

#include <algorithm>
#include <cstring>

#include "wEditState.h"
#include "wConsole.h"
#include "wDialogs.h"
#include "wImageBuf.h"
#include "wLineInput.h"
#include "wMenuBox.h"
#include "wScreens.h"
#include "wSettings.h"
#include "wStrUtil.h"
#include "wTyping.h"
#include "wUndo.h"

std::vector<TConsoleImageRec> LayerImages;
std::vector<TLayerRec> LayerRecs;
Byte LayerCount = 0;
std::int8_t CurLayer = 1;
bool Modified = false;
std::string DocFileName = "untitled.ans";

namespace {

// A number within the count but past the end of the vector is no layer.
bool IsLayer(int N) { return N >= 1 && N <= LayerCount && N < static_cast<int>(LayerImages.size()); }

void ShrinkByOne() {
  LayerImages.pop_back();
  LayerRecs.pop_back();
}

}  // namespace

void ResetDocument() {
  LayerImages.clear();
  LayerRecs.clear();
  LayerCount = 0;
  CurLayer = 1;
  Modified = false;
  DocFileName = "untitled.ans";
}

TConsoleImageRec& CurLayerImage() {
  // CurLayer always names a layer; the guard keeps a broken value from
  // reaching past the array.
  int N = IsLayer(CurLayer) ? CurLayer : (LayerImages.size() > 1 ? 1 : 0);
  return LayerImages[N];
}

std::string CurLayerName() {
  int N = IsLayer(CurLayer) ? CurLayer : 1;
  // An empty name when the records do not reach that element.
  if (N >= static_cast<int>(LayerRecs.size())) return std::string();
  return LayerName(LayerRecs[N]);
}

void SetModified() { Modified = true; }

void LayerSetCell(int X, int Y, Byte Attr, char Ch) {
  if (LayerImages.empty()) return;
  ImageWriteCell(CurLayerImage(), X, Y, Attr, static_cast<Byte>(Ch));
}

void LayerWriteStr(int X, int Y, Byte Attr, std::string_view S) {
  if (LayerImages.empty()) return;
  TConsoleImageRec& Image = CurLayerImage();
  int Col = X, Row = Y;
  // At most 255 characters are written. Example: X = 79 with "ABC" puts A at 79, B at 80 and C at
  // column 1 of row Y + 1.
  for (char Ch : S.substr(0, 255)) {
    while (Col > 80) {
      Col -= 80;
      ++Row;
    }
    if (Row > 50) break;
    ImageWriteCell(Image, Col, Row, Attr, static_cast<Byte>(Ch));
    ++Col;
  }
}

void SetLayerName(TLayerRec& Rec, std::string_view Name) {
  // NameLen records how many bytes count; bytes of Name past it are not written here.
  std::size_t Len = std::min<std::size_t>(Name.size(), 12);
  Rec.NameLen = static_cast<Byte>(Len);
  std::memcpy(Rec.Name, Name.data(), Len);
}

std::int16_t AddLayer(const std::string& Name) {
  // When full nothing is added and no count changes.
  if (LayerCount >= MaxLayers) return -1;
  TLayerRec Rec;
  // Zeroing first leaves the unused name bytes and the other fields at zero.
  std::memset(&Rec, 0, sizeof(Rec));
  SetLayerName(Rec, Name);
  // Index is the element the layer goes into, e.g. 1 for the first layer after the placeholder.
  Rec.Index = static_cast<Byte>(LayerImages.size());
  TConsoleImageRec Image{};
  ImageClearBlank(Image);
  LayerImages.push_back(Image);
  LayerRecs.push_back(Rec);
  // Start-up adds the placeholder and then sets the count back to 0, so the
  // count stays tied to the arrays: layers are elements 1..LayerCount.
  LayerCount = static_cast<Byte>(LayerImages.size() - 1);
  return static_cast<std::int16_t>(LayerImages.size() - 1);
}

void DeleteLayer(Byte N) {
  if (N == 0 || LayerCount == 0) return;  // element 0 is no layer
  // The only layer is cleared in place, so the document always keeps one layer and nothing is
  // popped.
  if (LayerCount == 1) {
    ImageClearBlank(LayerImages[1]);
    SetLayerName(LayerRecs[1], "Layer #1");
    LayerRecs[1].Index = 1;
    return;
  }
  // The layers from N on are renumbered or gone: their snapshots with them.
  DropUndoSnapshotsFrom(std::min<int>(N, LayerCount));
  // The layers above N move down one place; the last element, now a copy, is then popped. Example:
  // three layers, delete 2: element 2 takes layer 3, and the count becomes 2.
  if (N < LayerCount) {
    for (int I = N; I < LayerCount; ++I) {
      LayerImages[I] = LayerImages[I + 1];
      LayerRecs[I] = LayerRecs[I + 1];
    }
  }
  ShrinkByOne();
  // The current number drops by one whatever N was, then is kept within 1 to the new count;
  // deleting layer 1 while on layer 3 leaves the same picture current as layer 2.
  CurLayer = static_cast<std::int8_t>(CurLayer - 1);
  if (CurLayer < 1) CurLayer = 1;
  --LayerCount;
  if (CurLayer > LayerCount) CurLayer = static_cast<std::int8_t>(LayerCount);
  ShowImage(CurLayerImage());
}

void MergeLayerDown(Byte N) {
  if (N <= 1 || !IsLayer(N)) return;
  const TConsoleImageRec& Top = LayerImages[N];
  TConsoleImageRec& Below = LayerImages[N - 1];
  const Byte TransChar = static_cast<Byte>(Settings.TransChar);
  for (int Y = 1; Y <= 25; ++Y)
    for (int X = 1; X <= 80; ++X) {
      const TCharInfo& C = Top.At(X, Y);
      // A cell is copied only when it differs from both TransChar and TransAttr; matching either
      // lets the layer below show. Rows 1 to 25 only.
      if (C.Ch != TransChar && C.Attr != Settings.TransAttr) Below.At(X, Y) = C;
    }
}

void CopyLayerTo(Byte N) {
  if (!IsLayer(N)) return;
  TConsoleImageRec& Dest = LayerImages[N];
  const TConsoleImageRec& Source = CurLayerImage();
  // Copying the current layer onto itself is skipped.
  if (&Dest == &Source) return;
  for (int Y = 1; Y <= 25; ++Y) Dest.Data.Line[Y - 1] = Source.Data.Line[Y - 1];
}

void FlattenLayers() {
  if (LayerCount <= 1) return;
  // Working from the top down, each merge acts on the last element, which the pop then removes,
  // and the opaque cells of upper layers pass down layer by layer into layer 1.
  for (int N = LayerCount; N >= 2; --N) {
    MergeLayerDown(static_cast<Byte>(N));
    ShrinkByOne();
  }
  LayerCount = 1;
  CurLayer = 1;
  DropUndoSnapshotsFrom(2);
  ShowImage(CurLayerImage());
}

std::string LayerListItem(Byte N) {
  std::string Name = IsLayer(N) ? LayerName(LayerRecs[N]) : std::string();
  return PadRight(Name, 12, ' ') + " " + PadLeft(NumToStr(N), 2, '0');
}

std::int8_t SelectLayerDialog() {
  SaveCursor();
  TMenuList List;
  SetDialogStyle(*List.Box);
  List.Box->Header = " Layers ";
  List.HiAttr = 112;
  List.LoAttr = 7;
  List.ScrollBar = true;
  for (int N = 1; N <= LayerCount; ++N) List.Add(LayerListItem(static_cast<Byte>(N)), 0);
  // The list's positions are layer numbers, so it opens on the current layer.
  List.Picked = CurLayer;
  List.Open(30, 8, 48, 19);
  List.Box->Close();
  std::int8_t Result = CurLayer;
  // Esc (exit code 27) or a pick that is no layer keeps the current layer.
  if (List.ExitCode != 27 && IsLayer(List.Picked)) Result = static_cast<std::int8_t>(List.Picked);
  RestoreCursor();
  return Result;
}

void CopyLayerDialog() {
  SaveScreen(SavedScreen);
  ShowBox(33, 10, 47, 12);  // the frame stays until the saved screen returns
  WriteXY(34, 10, 11, " Copy to ");
  WriteXY(35, 11, 8, "Layer :");
  // Esc cancels, also before a file dialog has made it an exit key of
  // text fields.
  const std::string OldExits = InputLoChars;
  if (OldExits.find('\x1b') == std::string::npos) InputLoChars += '\x1b';
  std::string Answer = InputStrAttr(43, 11, 2, 2, 1, 7, 15, static_cast<char>(176), NumToStr(CurLayer));
  const bool Cancelled = InputExitKey == '\x1b';
  InputLoChars = OldExits;
  // Only the low byte counts: an answer of 258 becomes layer 2.
  const Byte N = static_cast<Byte>(StrToNum(Answer) & 0xFF);
  if (!Cancelled && IsLayer(N) && N != CurLayer) {
    CopyLayerTo(N);
    SetModified();  // New and Exit must ask before dropping the copy
  }
  RestoreScreen(SavedScreen);
}

void TakeTransparentFromCell(Byte X, Byte Y, Byte N) {
  // Cells outside rows 1 to 25 and columns 1 to 80 are not taken.
  if (!IsLayer(N) || X < 1 || X > 80 || Y < 1 || Y > 25) return;
  const TCharInfo& C = LayerImages[N].At(X, Y);
  Settings.TransChar = static_cast<char>(C.Ch);
  Settings.TransAttr = C.Attr;
}
