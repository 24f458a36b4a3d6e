// The cell routines of a screen image in memory: putting, reading and
// clearing cells, clipped text, pipe colours and boxes. Every unit that
// stores cells into an image (the output object, the console front-end, the
// layers, the file readers) goes through these; none needs a terminal.
#pragma once

#include <cstdint>
#include <string_view>

#include "wTypes.h"

// (X, Y) is a cell of an image: columns 1..80, rows 1..50.
constexpr bool InImage(int X, int Y) { return X >= 1 && X <= ScreenCols && Y >= 1 && Y <= ImageRows; }
// (X, Y) is a cell of the screen: columns 1..80, rows 1..25.
constexpr bool OnScreen(int X, int Y) { return X >= 1 && X <= ScreenCols && Y >= 1 && Y <= ScreenRows; }

// Stores the cell (Attr, Ch) at column X, row Y of the image (rows 1..50);
// a cell outside is dropped. Nothing else of the image changes.
void ImageSetCell(TConsoleImageRec& Image, int X, int Y, Byte Attr, Byte Ch);
// As ImageSetCell, and the image's cursor goes to the next column (X + 1,
// Y) with the attribute Attr, as the terminal's cursor does after a
// character. A cell outside changes nothing.
void ImageWriteCell(TConsoleImageRec& Image, int X, int Y, Byte Attr, Byte Ch);
// The cell at (X, Y); a zero cell outside the image.
TCharInfo ImageGetCell(const TConsoleImageRec& Image, int X, int Y);
// Cursor (1, 1) in attribute 7, region columns 1..80 and rows 1..25.
void ImageResetHeader(TConsoleImageRec& Image);
// A cleared image: spaces in attribute 7 in rows 1..25 (rows 26..50 stay as
// they are) and the bytes 1, 1, 7, 1, 80, 1, 25.
void ImageClearBlank(TConsoleImageRec& Image);

// Clips a text written from column X to columns 1..80: characters left of
// column 1 and right of column 80 are cut, X moves to the first column
// written. False when nothing of the text is left.
bool ClipText(int& X, std::string_view& S);
// The attribute the pipe colour code N (0..255) makes of Attr: 0..15 set
// the foreground (bit 7 is dropped, the background stays), 16 and above set
// the background to (N - 16) mod 16, bit 7 included, and keep the
// foreground.
constexpr Byte PipeCodeAttr(Byte Attr, int N) {
  return N < 16 ? static_cast<Byte>(N + (Attr & 0x70))
                : static_cast<Byte>((((N - 16) % 16) << 4) + (Attr & 0x0F));
}

// Stores the cell (Attr, Ch) at column X, row Y; only cells of the screen
// (rows 1..25) are written.
void ImagePutChar(TConsoleImageRec& Image, int X, int Y, Byte Attr, Byte Ch);
// The clipped write of a text: the characters of S in Attr from column X of
// row Y on, without wrapping; only the part on the screen is written.
void ImageWriteStr(TConsoleImageRec& Image, int X, int Y, Byte Attr, std::string_view S);
// Sets every byte of the image, cursor and region bytes included, to zero.
void ImageClear(TConsoleImageRec& Image);
// As ImageWriteStr, with pipe colour codes changing the attribute; a code's
// three characters leave their three columns unchanged.
void ImageWritePipe(TConsoleImageRec& Image, int X, int Y, Byte Attr, std::string_view S);
// Fills columns X1 to X2 of rows Y1 to Y2 with the cell (Attr, Ch).
void ImageFillBox(TConsoleImageRec& Image, int X1, int Y1, int X2, int Y2, Byte Attr, Byte Ch);
// The number S holds (StrToNum syntax), 0 when it holds none.
std::int32_t ImageStrToInt(std::string_view S);
