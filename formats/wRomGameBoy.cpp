// GameBoy ROM tile import and the viewer both importers share.
#include "wRomGameBoy.h"

#include <unistd.h>

#include <climits>
#include <cstring>

#include "wBits.h"
#include "wConsole.h"
#include "wDialogs.h"
#include "wFileIO.h"
#include "wImageBuf.h"
#include "wKeyCodes.h"
#include "wStrUtil.h"

namespace {

constexpr int TileSide = 8;
constexpr int PageRows = 3;
constexpr int PageCols = 12;
constexpr std::int32_t LineBytes = 256;
// Scroll steps: a step factor of 2 times 128 bytes for a line and times
// 2048 bytes for a page.
constexpr std::int32_t StepFactor = 2;
constexpr std::int32_t LineStep = StepFactor * 128;
constexpr std::int32_t PageStep = StepFactor * 2048;
// The offset and size on row 25 take the columns up to the key help.
constexpr std::size_t StatusWidth = 16;
constexpr int HelpColumn = 17;
constexpr const char* KeyHelp =
    "|15W|08/|15E |07Scroll Line |15S|08/|15D |07Scr.Pos. |15X|08/|15C |07Scr.Page |15ENTER:|07Select "
    "|15ESC:|07Quit";

const Byte PixelAttrs[4] = {15, 7, 8, 0};

std::string CurrentDir() {
  char Buf[4096];
  return getcwd(Buf, sizeof Buf) ? std::string(Buf) : std::string(".");
}

TRomViewer GameBoy{TRomLayout::GameBoy, "*.gb"};

}  // namespace

Byte RomPixelValue(TRomLayout Layout, const Byte* Tile, int Row, int X) {
  const int Low = Layout == TRomLayout::GameBoy ? 2 * Row : Row;
  const int High = Layout == TRomLayout::GameBoy ? 2 * Row + 1 : Row + 8;
  // Pixel x is bit 7 - x, which the bit routines number 8 - x.
  const Byte Bit = static_cast<Byte>(8 - X);
  return static_cast<Byte>((BitCheck(Bit, 1, &Tile[Low]) ? 1 : 0) + (BitCheck(Bit, 1, &Tile[High]) ? 2 : 0));
}

Byte RomPixelAttr(Byte Value) { return PixelAttrs[Value & 3]; }

bool RomTileFromBytes(const Byte* Data, std::int64_t Size, std::int64_t Offset, Byte* Tile) {
  if (Offset < 0 || Size < RomTileBytes || Offset > Size - RomTileBytes) return false;
  std::memcpy(Tile, Data + Offset, RomTileBytes);
  return true;
}

void RenderRomTile(TRomLayout Layout, const Byte* Tile, int Left, int Top, const TRomPixelSink& Put) {
  for (int Row = 0; Row < TileSide; ++Row) {
    const int Y = Top + Row;
    if (Y < 1 || Y > ScreenRows) continue;
    for (int X = 0; X < TileSide; ++X) {
      const int Col = Left + X;
      if (Col < 1 || Col > ScreenCols) continue;
      Put(Col, Y, RomPixelValue(Layout, Tile, Row, X));
    }
  }
}

void RenderRomPage(TRomLayout Layout, std::int64_t Size, std::int32_t Offset, const TRomTileReader& Read,
                   const TRomPixelSink& Put) {
  for (int R = 0; R < PageRows; ++R)
    for (int C = 0; C < PageCols; ++C) {
      const int Left = TileSide * C + 1;
      // Tiles that start past the last column have no pixel on the screen.
      if (Left > ScreenCols) continue;
      const std::int64_t At = static_cast<std::int64_t>(Offset) + LineBytes * R + RomTileBytes * C;
      if (At < 0 || At + RomTileBytes > Size) continue;
      Byte Tile[RomTileBytes];
      if (!Read(At, Tile)) continue;
      RenderRomTile(Layout, Tile, Left, TileSide * R + 1, Put);
    }
}

std::int32_t RomScrollOffset(char Key, std::int32_t Offset, std::int64_t Size) {
  const std::int64_t O = Offset;
  std::int64_t N = O;
  switch (Key) {
    case 'e': N = O + LineStep < Size ? O + LineStep : O; break;
    case 'w': N = O - LineStep > 0 ? O - LineStep : O; break;
    case 'd': N = O + 1 < Size - 1 ? O + 1 : O; break;
    case 's': N = O > 0 ? O - 1 : O; break;
    case 'c': N = O + PageStep < Size - 1 ? O + PageStep : O; break;
    case 'x': N = O - PageStep > 0 ? O - PageStep : O; break;
    default: break;
  }
  return N > INT32_MAX ? Offset : static_cast<std::int32_t>(N);
}

std::string RomStatusText(std::int32_t Offset, std::int64_t Size) {
  return NumToStr(Offset) + " / " + NumToStr(Size > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(Size));
}

bool RomViewerOpen(TRomViewer& V, const std::string& Name) {
  RomViewerClose(V);
  V.FileName = Name;
  const bool Ok = ReadChosenFile(Name, V.Bytes);
  V.Size = static_cast<std::int64_t>(V.Bytes.size());
  return Ok;
}

void RomViewerClose(TRomViewer& V) {
  V.Bytes.clear();
  V.Bytes.shrink_to_fit();
  V.Size = 0;
}

std::int32_t RomViewerSize(const TRomViewer& V) {
  return V.Size > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(V.Size);
}

void RomViewerDrawPixel(int X, int Y, Byte Value) {
  WriteXY(X, Y, RomPixelAttr(Value), std::string(1, static_cast<char>(RomPixelChar)));
}

namespace {

// The 16 bytes of the tile at Offset; false when they do not all lie in the file.
bool ReadTile(const TRomViewer& V, std::int64_t Offset, Byte* Tile) {
  return RomTileFromBytes(reinterpret_cast<const Byte*>(V.Bytes.data()), static_cast<std::int64_t>(V.Bytes.size()), Offset, Tile);
}

}  // namespace

void RomViewerDrawTile(TRomViewer& V, std::int32_t Offset, int X, int Y) {
  if (static_cast<std::int64_t>(Offset) + RomTileBytes > V.Size || Offset < 0) return;
  Byte Tile[RomTileBytes];
  if (!ReadTile(V, Offset, Tile)) return;
  RenderRomTile(V.Layout, Tile, X, Y, RomViewerDrawPixel);
}

void RomViewerDrawPage(TRomViewer& V, std::int32_t Offset) {
  RenderRomPage(
      V.Layout, V.Size, Offset, [&V](std::int64_t At, Byte* Tile) { return ReadTile(V, At, Tile); },
      RomViewerDrawPixel);
}

void RomViewerClearArea() {
  const std::string Blanks(47, ' ');
  for (int Y = 9; Y <= 21; ++Y) WriteXY(28, Y, 7, Blanks);
}

void RomViewerRunFile(TRomViewer& V, const std::string& Name, TConsoleImageRec& Image) {
  if (Name.empty()) {
    ShowMsgBox(0, "No ROM Specified");
    return;
  }
  if (!RomViewerOpen(V, Name)) {
    ShowMsgBox(0, "Error Opening File!");
    return;
  }
  V.Offset = 0;
  for (;;) {
    RomViewerDrawPage(V, V.Offset);
    // Padded to the key help, so a shorter number leaves no digits of a
    // longer one behind it.
    std::string Status = RomStatusText(V.Offset, V.Size);
    if (Status.size() < StatusWidth) Status.resize(StatusWidth, ' ');
    WriteXY(1, ScreenRows, 8, Status);
    WriteXYPipe(HelpColumn, ScreenRows, 7, KeyHelp);
    const char Key = ReadKey();
    if (Key == KeyEnter) {
      SaveScreen(Image);
      // Row 25 is the viewer's status and key help, not part of the tiles:
      // the layer gets it blank, so no word of it is left beside the
      // editor's status bar.
      for (int X = 1; X <= ScreenCols; ++X) ImageSetCell(Image, X, ScreenRows, 7, ' ');
      break;
    }
    if (Key == KeyEsc) break;
    if (Key == 0) {
      if (static_cast<Byte>(ReadKey()) == ScanAltX) break;
      continue;
    }
    V.Offset = RomScrollOffset(Key, V.Offset, V.Size);
  }
  GotoXY(1, 23);
  RomViewerClose(V);
}

void RomViewerRun(TRomViewer& V, TConsoleImageRec& Image) {
  ClearScreen();
  V.StartDir = CurrentDir();
  const std::string Name = OpenFileDialog(" ROM File ", V.StartDir, V.Mask);
  RomViewerRunFile(V, Name, Image);
}

void ViewGameBoyRom(TConsoleImageRec& Image) { RomViewerRun(GameBoy, Image); }
bool OpenRomFile(const std::string& Name) { return RomViewerOpen(GameBoy, Name); }
std::int32_t RomFileSize() { return RomViewerSize(GameBoy); }
void CloseRomFile() { RomViewerClose(GameBoy); }
void DrawRomPixel(int X, int Y, Byte Value) { RomViewerDrawPixel(X, Y, Value); }
void DrawRomTile(std::int32_t Offset, int X, int Y) { RomViewerDrawTile(GameBoy, Offset, X, Y); }
void DrawRomPage(std::int32_t Offset) { RomViewerDrawPage(GameBoy, Offset); }
void ClearRomArea() { RomViewerClearArea(); }
