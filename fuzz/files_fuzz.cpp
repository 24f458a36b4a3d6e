// The readers of files the user picks, driven through their file-opening
// code: the bytes are written to a file in a scratch directory, and every
// file-level reader opens it by name (the ANSI and native layer readers,
// the document loaders, SAUCE and its comment block, TheDraw collections
// with their glyphs and the append source, the ROM viewer's reader, the
// pipe-code viewer and the ANSI display routine) on a console whose output
// goes nowhere and whose keyboard answers Enter whenever a key is waited
// for. What each reads must agree with the byte parsers on the same bytes,
// and nothing may leave its range.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "m_Input.h"
#include "m_Output.h"
#include "tarvello_ansiloader.h"
#include "wANSI.h"
#include "wAnsiImport.h"
#include "wConsole.h"
#include "wExport.h"
#include "wFileCmds.h"
#include "wFileIO.h"
#include "wLayers.h"
#include "wNativeFile.h"
#include "wRomGameBoy.h"
#include "wTDF.h"

namespace {

// Enter for every wait for a key, and never a key already pending: a box
// that drops the keys typed ahead of its answer ends, as it does on a
// terminal where nobody types.
class TEnterKeys : public TInputSource {
 public:
  int Read(Byte* Buf, int Max) override {
    if (Max < 1) return 0;
    Buf[0] = '\r';
    return 1;
  }
  bool Ready(int TimeOut) override { return TimeOut != 0; }
  void Sleep(int) override {}
};

// The scratch directory, made once and removed at the end of the run (it
// lives on the heap, so that it is still there when the exit handler runs).
const std::string& ScratchDir() {
  static const std::string* Dir = [] {
    auto* Tmpl = new std::string((std::filesystem::temp_directory_path() / "tarvello-files-fuzz-XXXXXX").string());
    if (mkdtemp(Tmpl->data()) == nullptr) std::abort();
    std::atexit([] { std::filesystem::remove_all(ScratchDir()); });
    return Tmpl;
  }();
  return *Dir;
}

void Check(bool Ok) {
  if (!Ok) __builtin_trap();
}

bool ImageInRange(const TConsoleImageRec& I) {
  return I.CursorX >= 1 && I.CursorX <= 80 && I.CursorY >= 1 && I.CursorY <= 25 && I.X1 >= 1 && I.X1 <= I.X2 &&
         I.X2 <= 80 && I.Y1 >= 1 && I.Y1 <= I.Y2 && I.Y2 <= 25;
}

bool CursorOnScreen() { return WhereX() >= 1 && WhereX() <= 80 && WhereY() >= 1 && WhereY() <= 25; }

// A document of Layers layers, the current one Current.
void FreshDocument(int Layers, int Current) {
  ResetDocument();
  AddLayer("unused");
  LayerCount = 0;
  for (int L = 1; L <= Layers; ++L) AddLayer("Layer #" + std::to_string(L));
  CurLayer = static_cast<std::int8_t>(Current);
  ClearDocSauce();
}

void ReadLayerFiles(const std::string& Name, const Byte* Data, std::size_t Size) {
  TConsoleImageRec Image{};
  ClearImage(Image);
  Check(LoadAnsiFile(Name, Image));
  TLayerRec Rec{};
  const bool Layer = LoadLayerFile(Name, Image, Rec);
  Check(Layer == (Size >= NativeRecordSize));
  if (Layer) Check(Rec.NameLen <= 12 && ImageInRange(Image));

  RecSauceInfo FromFile{}, FromBytes{};
  const bool Has = ReadSauce(Name, FromFile);
  Check(Has == SauceFromBytes(Data, Size, FromBytes));
  Check(std::memcmp(&FromFile, &FromBytes, sizeof FromFile) == 0);
  const std::vector<std::string> Comments = ReadSauceComments(Name, FromFile.Comments);
  Check(Comments == SauceCommentsFromTail(Data, Size, FromFile.Comments));
  for (const std::string& C : Comments) Check(C.size() == 64);

  RecSauceInfo Screen{};
  LoadAnsiScreen(Name, Image, Screen);
  Check(std::memcmp(&Screen, &FromBytes, sizeof Screen) == 0);
}

void ReadDocuments(const std::string& Name, const Byte* Data, std::size_t Size) {
  // The native file from the middle of a document (the size picks where),
  // the ANSI document into a fresh one.
  const int Current = 1 + static_cast<int>(Size % 3);
  FreshDocument(3, Current);
  RecSauceInfo Sauce{};
  TNativeLayers Native;
  const bool Whole = NativeLayersFromBytes(Data, Size, static_cast<std::size_t>(MaxLayers - Current + 1), Native);
  Check(LoadAllLayersFile(Name, Current, Sauce) == Whole);
  Check(LayerCount >= 3 && LayerCount <= MaxLayers && CurLayer == Current);
  if (Whole) Check(HasSauce == Native.HasSauce);
  for (int L = 1; L <= LayerCount; ++L) Check(LayerRecs[L].NameLen <= 12 && ImageInRange(LayerImages[L]));

  FreshDocument(1, 1);
  Check(LoadAnsiDocument(Name, Sauce));
  Check(LayerCount >= 1 && LayerCount <= MaxLayers && CurLayer == 1);
  RecSauceInfo Tail{};
  Check(HasSauce == SauceFromBytes(Data, Size, Tail));
}

void ReadFonts(const std::string& Name, const Byte* Data, std::size_t Size) {
  ResetFontState();
  TTDFont Sig{};
  std::vector<TFontRecord> Fonts;
  const bool Parsed = ParseFontCollection(Data, Size, Sig, Fonts) && !Fonts.empty();
  Check(LoadFontFile(Name) == Parsed);
  if (Parsed) {
    Check(TdfFontCount == Fonts.size() && TdfCurFont == TdfFontCount);
    TConsoleImageRec Image{};
    ClearImage(Image);
    for (Byte F = 1; F <= TdfFontCount && F <= 4; ++F) {
      SelectFont(F);
      DrawFontText(1, 1, "a!Z~ 9");
      Check(CursorOnScreen());
      PutFontText(Image, 1, 1, "a!Z~ 9");
      Check(ImageInRange(Image));
    }
  }
  // The same bytes as a source merged into a fresh collection.
  const std::string Base = ScratchDir() + "/base.tdf";
  Check(CreateFontFile(Base, "Base", FontColor));
  Check(LoadFontFile(Base));
  TTDFont Head{};
  if (Size >= TdfSignatureSize) std::memcpy(&Head, Data, sizeof Head);
  const bool Signed = Size >= TdfSignatureSize && IsFontSignature(Head);
  Check((AppendFontFile(Name) == TFontMerge::Done) == Signed);
  Check(LoadFontFile(Base) && TdfFontCount >= 1);
  ResetFontState();
}

void ShowFile(const std::string& Name, std::size_t Size) {
  for (TRomLayout Layout : {TRomLayout::GameBoy, TRomLayout::Planar}) {
    TRomViewer V(Layout, "*.*");
    Check(RomViewerOpen(V, Name) && V.Size == static_cast<std::int64_t>(Size));
    RomViewerDrawPage(V, Layout == TRomLayout::GameBoy ? 0 : static_cast<std::int32_t>(Size / 2));
    RomViewerClose(V);
    Check(CursorOnScreen());
  }
  GotoXY(1, 1);
  ViewPipeFile(Name, 0);
  Check(CursorOnScreen());
  AnsiInit();
  ShowAnsiFile(Name);
  Check(CursorOnScreen());
  AnsiDone();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static TEnterKeys Keys;
  static TOutput* Out = new TOutput(true, [](std::string_view) {});
  static TInput* In = new TInput(&Keys);
  ConsoleOut = Out;
  ConsoleIn = In;
  SetDelayProc([](std::uint16_t) {});
  Out->CursorXY(1, 1);
  Out->SetTextAttr(7);

  const std::string Name = ScratchDir() + "/art.ans";
  // A scratch file rewritten for every input: no wait for the disk.
  const int Fd = open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (Fd < 0 || !WriteAllBytes(Fd, std::string_view(reinterpret_cast<const char*>(Data), Size))) std::abort();
  close(Fd);
  ReadLayerFiles(Name, Data, Size);
  ReadDocuments(Name, Data, Size);
  ReadFonts(Name, Data, Size);
  ShowFile(Name, Size);
  return 0;
}
