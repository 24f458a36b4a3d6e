// Cells, texts and boxes written into a screen image in memory instead of
// onto the terminal. Only cells in columns 1 to 80 and rows 1 to 25 are
// ever written; everything else is dropped.
#pragma once

#include <cstdint>
#include <string_view>

#include "wTypes.h"

// Stores the cell (Attr, Ch) at column X, row Y.
void ImagePutChar(TConsoleImageRec& Image, int X, int Y, Byte Attr, Byte Ch);
// Stores the characters of S in Attr from column X of row Y on.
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
