// One layer image to and from files: the ANSI, Mystic pipe-code and plain
// text writers with the colour-to-SGR rule every ANSI file of the program
// uses, the source-code writer, the row routines that measure and fill rows
// of an image, the ANSI reader of one layer and the single-layer native file.
// Each writer is a pure encoder (image in, bytes out) and a file function
// that writes the encoder's bytes; a failed write never destroys the file
// that was there before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "wTypes.h"

// While set, the layer writers and the all-layers export end at the cursor
// row instead of the last used row. False at start.
extern bool SaveToCursor;

// Preparation of an ANSI file, as numbered by the " Preparation " picker;
// 0 (Esc) counts as None.
constexpr Byte PrepNone = 1;
constexpr Byte PrepClearScreen = 2;
constexpr Byte PrepHome = 3;

// SGR text for one colour code: 0..7 a dark foreground (reset, then the
// background of Attr), 8..15 a bright foreground, 16..23 a background,
// 24..31 a background with bit 7 (SGR 5). A dark foreground with bit 7 set
// in Attr sets SGR 5 again after its reset. Above 31: "".
std::string ColorToSgr(Byte Color, Byte Attr);

// The colour trackers of an ANSI or pipe-code text: the last attribute,
// foreground code and background code written. They start unknown, so the
// first cell's colours are always written.
struct TColorTracker {
  int LastAttr = -1;
  int LastFg = -1;
  int LastBg = -1;
};

// Appends the colour change (ANSI SGR) and the character byte of one cell.
void AnsiCell(std::string& Out, TColorTracker& T, TCharInfo C);
// Appends columns FromX..80 of Row as ANSI; the number of cells written.
int AnsiRow(std::string& Out, TColorTracker& T, const TConsoleLineRec& Row, int FromX);
// A row that reached column 80 needs no line break: readers, like the
// scene's renderers and BBS terminals, wrap as soon as column 80 is written.
void AnsiRowEnd(std::string& Out, int CellsWritten);

// The number of rows the writers write: the cursor row (Cursor, 1..25) while
// SaveToCursor is set, else ImageUsedLines.
Byte RowsToWrite(const TConsoleImageRec& Image, Byte Cursor);

// Encoders. Rows is the last row to write (1..25).
std::string AnsiFileBytes(const TConsoleImageRec& Image, Byte Prep, Byte Rows);
// Prep as numbered by the extended picker: 1 Clear Screen, 2 No Pause,
// 3 Clear & No Pause, 4 Home, 5 or 0 None.
std::string PipeFileBytes(const TConsoleImageRec& Image, Byte Prep, Byte Rows);
std::string TextFileBytes(const TConsoleImageRec& Image, Byte Rows);
std::string PascalFileBytes(const TConsoleImageRec& Image);
std::string LayerFileBytes(const TConsoleImageRec& Image, const TLayerRec& Rec);

// The file writers. Each returns false when the file could not be written
// in full; an empty name writes nothing and counts as done. SaveAnsiFile
// asks the preparation when Ask is set; SavePipeFile always asks its own.
bool SaveAnsiFile(const std::string& FileName, const TConsoleImageRec& Image, bool Ask);
bool SavePipeFile(const std::string& FileName, const TConsoleImageRec& Image);
bool SaveTextFile(const std::string& FileName, const TConsoleImageRec& Image);
bool SavePascalFile(const std::string& FileName, const TConsoleImageRec& Image);
bool SaveLayerFile(const std::string& FileName, const TConsoleImageRec& Image, const TLayerRec& Rec);

// Row routines (rows 1..25, columns 1..80).
Byte ImageUsedLines(const TConsoleImageRec& Image);
Byte ImageLineLength(const TConsoleImageRec& Image, Byte Row);
std::string ImageLineText(const TConsoleImageRec& Image, Byte Row);
bool IsImageLineEmpty(const TConsoleImageRec& Image, Byte Row);
bool IsImageEmpty(const TConsoleImageRec& Image);
bool LineHasControlChars(const TConsoleImageRec& Image, std::int32_t Row);
// Clears row Y to zero cells, then stores S from column X + 1 on in Attr
// (the caller keeps X + length at or below 80).
void PutImageLine(TConsoleImageRec& Image, Byte X, std::int32_t Y, const std::string& S, Byte Attr);

// Readers.
// Renders an ANSI file and keeps its first 25 lines in Image (cleared
// first); true when the file existed and was read. Image is changed only
// after the whole file has been read.
bool LoadAnsiFile(const std::string& FileName, TConsoleImageRec& Image);
// The first record of a native file (one-layer or multi-layer) from bytes:
// false, with nothing changed, when fewer than 8135 bytes are given. A name
// length over 12, cursor and region bytes outside the screen are clamped.
bool LayerFromBytes(const Byte* Data, std::size_t Size, TConsoleImageRec& Image, TLayerRec& Rec);
// The same from a file; false with nothing changed when the file is missing,
// is no regular file, cannot be read or is shorter than one record.
bool LoadLayerFile(const std::string& FileName, TConsoleImageRec& Image, TLayerRec& Rec);
// Clamps the fields of a layer record and image taken from a file.
void SanitizeLayer(TConsoleImageRec& Image, TLayerRec& Rec);
