#include "wExportAll.h"

#include <cstring>

#include "wDialogs.h"
#include "wExport.h"
#include "wFileCmds.h"
#include "wLayers.h"
#include "wSafeWrite.h"
#include "wTyping.h"

std::string AllLayersAnsiBytes(Byte Prep, Byte CursorRow) {
  std::string Out;
  Out.reserve(std::size_t{LayerCount} * 25 * 100 + 256);
  if (Prep == PrepClearScreen) Out += "\x1b[2J";
  TColorTracker T;  // runs on from one layer into the next
  for (int L = 1; L <= LayerCount; ++L) {
    const TConsoleImageRec& Image = LayerImages[L];
    const int Rows = L < LayerCount ? 25 : RowsToWrite(Image, CursorRow);
    // A layer's last row that stops short of column 80 ends with its line
    // break too, so the next layer starts on a line of its own.
    AnsiText(Out, T, Image, 1, 1, 80, Rows, {"\r\n", L < LayerCount});
  }
  if (Prep == PrepHome) Out += "\x1b[1;1H";
  Out += SauceTrailer(Out.size());
  return Out;
}

std::string SauceTrailer(std::size_t TextSize) {
  if (!HasSauce) return {};
  std::string Out(1, '\x1a');
  RecSauceInfo R = DocSauce;
  const std::size_t Lines = SauceComments.size() > 255 ? 255 : SauceComments.size();
  if (Lines > 0) {
    Out += "COMNT";
    for (std::size_t I = 0; I < Lines; ++I) {
      std::string L = SauceComments[I].substr(0, 64);
      L.resize(64, ' ');
      Out += L;
    }
  }
  R.Comments = static_cast<Byte>(Lines);
  R.FileSize = static_cast<std::int32_t>(TextSize);
  Out.append(reinterpret_cast<const char*>(&R), sizeof R);
  return Out;
}

bool ExportAnsiAllLayers(const std::string& FileName) {
  const Byte Prep = PickPreparation();
  if (FileName.empty()) return true;
  return WriteFileSafely(FileName, AllLayersAnsiBytes(Prep, GrChar.LoopY));
}
