// GameBoy ROM tile import: a viewer that shows the 2-bit tiles of a ROM file
// as blocks, scrolls through the file and on Enter copies the screen into a
// layer image. Also the tile decoder, the page layout and the viewer loop
// that the planar importer (wRomPlanar) runs with its own tile layout.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "wTypes.h"

// How the two bit planes of a 16-byte tile are stored: GameBoy tiles
// alternate low and high bytes row by row, planar (NES) tiles keep the
// eight low bytes before the eight high bytes.
enum class TRomLayout : Byte { GameBoy, Planar };

constexpr int RomTileBytes = 16;
// The character every pixel is drawn with (full block).
constexpr Byte RomPixelChar = 219;

// The value 0..3 of pixel X (0 = leftmost) of row Row (0..7) of the tile at
// Tile (16 bytes): its low bit plus twice its high bit.
Byte RomPixelValue(TRomLayout Layout, const Byte* Tile, int Row, int X);
// The attribute a pixel value is drawn in: 15, 7, 8, 0 for 0 to 3.
Byte RomPixelAttr(Byte Value);

// Gets the 16 bytes of the tile at Offset; false when they cannot be read.
using TRomTileReader = std::function<bool(std::int64_t Offset, Byte* Tile)>;
// The tile reader over a ROM held in memory (Size bytes at Data): the 16
// bytes at Offset; false when they do not all lie in the ROM.
bool RomTileFromBytes(const Byte* Data, std::int64_t Size, std::int64_t Offset, Byte* Tile);
// Receives a decoded pixel: screen column, row and value.
using TRomPixelSink = std::function<void(int X, int Y, Byte Value)>;

// Decodes the tile and hands every pixel that lies on the 80x25 screen to
// Put, its top left pixel at (Left, Top). Pixels past column 80 are skipped.
void RenderRomTile(TRomLayout Layout, const Byte* Tile, int Left, int Top, const TRomPixelSink& Put);
// One page: 3 rows of 12 tiles, tile (r, c) at Offset + 256 r + 16 c drawn
// at column 8c + 1, row 8r + 1. A tile whose 16 bytes do not all lie in
// the Size bytes of the file (or that Read cannot get) is not drawn.
void RenderRomPage(TRomLayout Layout, std::int64_t Size, std::int32_t Offset, const TRomTileReader& Read,
                   const TRomPixelSink& Put);
// The start offset after a scroll key ("w"/"e" a line, "s"/"d" a byte,
// "x"/"c" a page); any other key, or a step past the limits, keeps Offset.
std::int32_t RomScrollOffset(char Key, std::int32_t Offset, std::int64_t Size);
// The status text of row 25: offset " / " size.
std::string RomStatusText(std::int32_t Offset, std::int64_t Size);

// What one importer keeps for the whole run: its layout and dialog mask, the
// ROM file's name, its bytes (read whole when it is opened), its size, the
// start offset and the directory its open dialog starts in.
struct TRomViewer {
  TRomViewer(TRomLayout Layout, std::string Mask) : Layout(Layout), Mask(std::move(Mask)) {}
  TRomLayout Layout;
  std::string Mask;
  std::string FileName;
  std::string Bytes;
  std::int64_t Size = 0;
  std::int32_t Offset = 0;
  std::string StartDir;
};

// The steps every importer shares. Opening reads the whole file, which must
// be a regular file (ReadChosenFile); false, with no bytes, otherwise.
bool RomViewerOpen(TRomViewer& V, const std::string& Name);
void RomViewerClose(TRomViewer& V);
// The file's size as a 32-bit count (larger files read as the largest).
std::int32_t RomViewerSize(const TRomViewer& V);
void RomViewerDrawPixel(int X, int Y, Byte Value);
void RomViewerDrawTile(TRomViewer& V, std::int32_t Offset, int X, int Y);
void RomViewerDrawPage(TRomViewer& V, std::int32_t Offset);
// Blanks 47 columns from column 28 of rows 9 to 21 in attribute 7.
void RomViewerClearArea();
// The viewer on the named file: "No ROM Specified" for an empty name,
// "Error Opening File!" when it is missing, no regular file or cannot be
// read, else the
// key loop. Image changes only when the user leaves with Enter.
void RomViewerRunFile(TRomViewer& V, const std::string& Name, TConsoleImageRec& Image);
// The whole viewer: clears the screen, asks for the file (title " ROM File ")
// and runs RomViewerRunFile on it.
void RomViewerRun(TRomViewer& V, TConsoleImageRec& Image);

// The GameBoy importer.
void ViewGameBoyRom(TConsoleImageRec& Image);
bool OpenRomFile(const std::string& Name);
std::int32_t RomFileSize();
void CloseRomFile();
void DrawRomPixel(int X, int Y, Byte Value);
void DrawRomTile(std::int32_t Offset, int X, int Y);
void DrawRomPage(std::int32_t Offset);
// Not called by the editor.
void ClearRomArea();
