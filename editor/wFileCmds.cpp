/*
 * Opens, saves and exports documents, and holds the document's SAUCE record, its comment lines and
 * its file name. Save As and Export share one path: pick a format, pick a name, run the writer for
 * that format, then show the error box or clear Modified. Opening first offers to save unsaved
 * changes. It loads into a fresh SAUCE record and takes it over only once a loader succeeds, then
 * drops the undo snapshots and reads the comment block from the file's tail. Every writer runs
 * inside WriteWithinMemory, so running out of memory counts as a failed write.
 */
#include "wFileCmds.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "wAnsiImport.h"
#include "wConsole.h"
#include "wDialogs.h"
#include "wEditState.h"
#include "wExport.h"
#include "wExportAll.h"
#include "wFileIO.h"
#include "wLayers.h"
#include "wNativeFile.h"
#include "wSafeWrite.h"
#include "wSettings.h"
#include "wStrUtil.h"
#include "wTyping.h"
#include "wUndo.h"

// The document's SAUCE state, read by SauceTrailer when exporting; ClearDocSauce resets all three
// together.
RecSauceInfo DocSauce{};
bool HasSauce = false;
std::vector<std::string> SauceComments;

void ClearDocSauce() {
  ClearSauce(DocSauce);
  HasSauce = false;
  SauceComments.clear();
}

const char* const FileWriteError = "Error Writing File!";

namespace {

const char* const kOpenError = "Error Opening File!";
const char* const kUnsupported = "Unsupported type";

// FormatAnsi and any unknown format both fall to "*.ans".
const char* MaskOf(Byte Format) {
  switch (Format) {
    case FormatMystic: return "*.mys";
    case FormatText: return "*.asc";
    case FormatLayer: return "*.tvl";
    default: return "*.ans";
  }
}

// The upper-case extension of the name part of a path.
std::string UpperExt(const std::string& Path) {
  // Only the name part is searched for the dot, so a dot in a directory name gives no extension;
  // "pic.ans" gives "ANS".
  const std::string Name = NamePart(Path);
  const std::size_t P = Name.rfind('.');
  return P == std::string::npos ? std::string() : UpperStr(Name.substr(P + 1));
}

// The writers of the current layer, by format.
bool WriteLayer(Byte Format, const std::string& Name) {
  const TConsoleImageRec& Image = CurLayerImage();
  switch (Format) {
    case FormatAnsi: {
      // The preparation is asked before anything is written, and the rows end at the last used row
      // or the cursor row LoopY.
      const Byte Prep = PickPreparation();
      return WriteFileSafely(Name, AnsiFileBytes(Image, Prep, RowsToWrite(Image, GrChar.LoopY)));
    }
    case FormatMystic: {
      const Byte Prep = PickPreparationEx();
      return WriteFileSafely(Name, PipeFileBytes(Image, Prep, RowsToWrite(Image, GrChar.LoopY)));
    }
    case FormatText: return WriteFileSafely(Name, TextFileBytes(Image, RowsToWrite(Image, GrChar.LoopY)));
    // The layer format stores the layer's record along with its image.
    case FormatLayer: return SaveLayerFile(Name, Image, LayerRecs[CurLayer]);
    default: return false;
  }
}

// The steps Save As and Export share: format, name, write, report.
void SaveDialog(bool AllLayers) {
  const Byte Format = PickSaveFormat();
  if (Format == 0) return;
  const std::string Name = SaveFileDialog(" Save As ", NamePart(DocFileName), Settings.WorkDir, MaskOf(Format));
  if (Name.empty()) return;
  // Only Export combined with the ANSI format writes every layer; Export in any other format, like
  // Save As, writes the current layer.
  const bool Ok = WriteWithinMemory(
      [&] { return AllLayers && Format == FormatAnsi ? ExportAnsiAllLayers(Name) : WriteLayer(Format, Name); });
  if (!Ok) {
    ShowMsgBox(0, FileWriteError);
    return;
  }
  // Only a file that holds the whole document leaves nothing unsaved: one
  // layer of several is not the document, and a text file keeps no colours.
  if (Format != FormatText && ((AllLayers && Format == FormatAnsi) || LayerCount == 1)) Modified = false;
  DocFileName = Name;
}

}  // namespace

// bad_alloc and length_error from the writer become false, so the caller shows FileWriteError; any
// other exception passes through.
bool WriteWithinMemory(const std::function<bool()>& Write) {
  try {
    return Write();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return false;
}

void SaveAsDialog(const TConsoleImageRec& Image) {
  (void)Image;  // the command always saves the current layer
  SaveDialog(false);
}

void ExportDialog() { SaveDialog(true); }

bool OfferSaveFile() {
  // True, letting the caller go on, when nothing is modified or the answer is No; otherwise the
  // result of SaveAllLayersFile.
  if (!Modified || !ShowMsgBox(1, "Save File?")) return true;
  return SaveAllLayersFile();
}

void NewFile() {
  if (!OfferSaveFile()) return;
  ClearScreen();
  const int N = LayerCount;
  for (int I = 1; I <= N; ++I) DeleteLayer(static_cast<Byte>(I));
  CurLayer = 1;
  ClearDocSauce();
  DropUndoSnapshots();
  ShowImage(CurLayerImage());
  // Layer 1's record is zeroed before it gets its name and index.
  std::memset(&LayerRecs[1], 0, sizeof(TLayerRec));
  SetLayerName(LayerRecs[1], "Layer #1");
  LayerRecs[1].Index = 1;
  DocFileName = "untitled.ans";
  Modified = false;
}

std::vector<std::string> SauceCommentsFromTail(const Byte* Tail, std::size_t Size, Byte Count) {
  std::vector<std::string> Lines;
  // The comment block sits just before the record at the end of the tail; for example, Count 2
  // needs SauceRecordSize + 133 bytes. A shorter tail or a missing "COMNT" gives no lines, and
  // each line keeps its 64 bytes, padding included.
  const std::size_t Block = SauceRecordSize + 5 + 64 * std::size_t{Count};
  if (Count == 0 || Size < Block) return Lines;
  const Byte* P = Tail + (Size - Block);
  if (std::memcmp(P, "COMNT", 5) != 0) return Lines;
  for (std::size_t I = 0; I < Count; ++I)
    Lines.emplace_back(reinterpret_cast<const char*>(P + 5 + 64 * I), 64);
  return Lines;
}

std::vector<std::string> ReadSauceComments(const std::string& FileName, Byte Count) {
  if (Count == 0) return {};
  const std::size_t Block = SauceRecordSize + 5 + 64 * std::size_t{Count};
  std::string Tail;
  // Only the last Block bytes of the file are read.
  if (!ReadChosenFileTail(FileName, Block, Tail)) return {};
  return SauceCommentsFromTail(reinterpret_cast<const Byte*>(Tail.data()), Tail.size(), Count);
}

bool OpenFile() {
  if (!OfferSaveFile()) return false;
  const std::string Name = OpenFileDialog(" Open File ", Settings.WorkDir, "*.*");
  if (Name.empty()) return false;
  const std::string Ext = UpperExt(Name);
  // Any other extension shows the message and returns true, since the save offer has already run.
  if (Ext != "TVL" && Ext != "ANS") {
    ShowMsgBox(0, kUnsupported);
    return true;
  }
  // The loaders fill these; the document's own state stays until one succeeds.
  RecSauceInfo Sauce;
  ClearSauce(Sauce);
  // A failed load puts HasSauce back to its value from before the call.
  const bool OldHas = HasSauce;
  const bool Loaded = Ext == "TVL" ? LoadAllLayersFile(Name, CurLayer, Sauce) : LoadAnsiDocument(Name, Sauce);
  if (!Loaded) {
    HasSauce = OldHas;
    ShowMsgBox(0, kOpenError);
    return true;
  }
  DocFileName = Name;
  DocSauce = Sauce;
  DropUndoSnapshots();
  SauceComments.clear();
  // Comment lines are read only when the loaded record counts some.
  if (HasSauce && DocSauce.Comments > 0) SauceComments = ReadSauceComments(Name, DocSauce.Comments);
  ShowImage(CurLayerImage());
  Modified = false;
  GotoXY(1, 1);
  return true;
}

bool OpenIntoLayer() {
  const std::string Name = OpenFileDialog(" Open File ", Settings.WorkDir, "*.*");
  if (Name.empty()) return false;
  const std::string Ext = UpperExt(Name);
  bool Loaded = false;
  if (Ext == "TVL") {
    TConsoleImageRec Image;
    TLayerRec Rec;
    Loaded = LoadLayerFile(Name, Image, Rec);
    // A TVL replaces the current layer only after it has loaded; an ANS loads straight into the
    // current layer's image. No save is offered first, and the document is marked modified.
    if (Loaded) {
      CurLayerImage() = Image;
      LayerRecs[CurLayer] = Rec;
    }
  } else if (Ext == "ANS") {
    Loaded = LoadAnsiFile(Name, CurLayerImage());
  } else {
    ShowMsgBox(0, kUnsupported);
    return false;
  }
  if (!Loaded) {
    ShowMsgBox(0, kOpenError);
    return false;
  }
  ShowImage(CurLayerImage());
  SetModified();
  return true;
}

void CmdSaveAs() { SaveAsDialog(CurLayerImage()); }

void CmdOpen() { OpenFile(); }
