// The layer file writers' row routines: measuring the used rows and the text
// of a row of a layer image, and storing a row of text into one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "wTypes.h"

// The last row, 25 down to 2, that is not empty; 1 when rows 2 to 25 are all
// empty (row 1 is never tested).
Byte ImageUsedLines(const TConsoleImageRec& Image);
// The last column, 80 down to 1, of row Y whose character is not 0; 0 when
// there is none.
Byte ImageLineLength(const TConsoleImageRec& Image, Byte Y);
// The characters of row Y from column 1 to ImageLineLength, a character 0
// given as a blank.
std::string ImageLineText(const TConsoleImageRec& Image, Byte Y);
// True when every character of row Y is 0.
bool IsImageLineEmpty(const TConsoleImageRec& Image, Byte Y);
// Clears row Y to zero cells, then stores Text from column X + 1 on, each
// character in Attr. Characters that would fall past column 80 are dropped,
// and a row outside 1..50 is not touched.
void PutImageLine(TConsoleImageRec& Image, Byte X, std::int32_t Y, std::string_view Text, Byte Attr);
