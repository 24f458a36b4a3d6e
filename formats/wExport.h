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
  // The last row written reached column 80 without a line end: readers
  // have wrapped, a VT terminal holds its wrap until the next character.
  bool Wrapped = false;
};
// The trackers of a text that starts as if attribute A were current: cells
// in A get no colours until another attribute comes, whose codes are then
// both written.
TColorTracker TrackerStartingAt(Byte A);

// How the rows of an ANSI text end: Bytes after every row whose written
// cells, counted from the text's left column, stop short of 80 (a row that
// fills 80 has already wrapped, as readers and the scene's renderers wrap
// at once), none after the last row unless AfterLast.
struct TAnsiRowEnd {
  std::string_view Bytes = "\r\n";
  bool AfterLast = false;
};

// The one ANSI encoder of the program: appends columns Left..Right of rows
// Top..Bottom of Image. A colour change writes ColorToSgr of the codes that
// changed; bit 7 going off writes the reset form (the dark foreground's
// reset, then a bright foreground again); a dark foreground's reset carries
// the background, which is then not written again. A cell holding #0 (never
// written) is skipped with cursor-forward, and a run of them that ends the
// row is not written at all; a cell holding a byte the reader acts on (9,
// 10, 12, 13, 26, 27) is written as a blank in its colours. After a row that
// wrapped, a first #0 cell is written as a blank in its colours too: a
// cursor move or line end there would act on the row above in a terminal
// that holds its wrap.
void AnsiText(std::string& Out, TColorTracker& T, const TConsoleImageRec& Image, int Left, int Top, int Right,
              int Bottom, TAnsiRowEnd End);

// The number of rows the writers write: the cursor row (Cursor, 1..25) while
// SaveToCursor is set, else ImageUsedLines.
Byte RowsToWrite(const TConsoleImageRec& Image, Byte Cursor);

// Encoders. Rows is the last row to write (1..25).
std::string AnsiFileBytes(const TConsoleImageRec& Image, Byte Prep, Byte Rows);
// The pipe-code text walks the rows as AnsiText does, with pipe colour codes
// (|00..|15 foreground, |16..|31 background, bit 7 as 24..31) and #0 cells
// inside a row written as blanks in their colours. Prep as numbered by the
// extended picker: 1 Clear Screen, 2 No Pause, 3 Clear & No Pause, 4 Home,
// 5 or 0 None.
std::string PipeFileBytes(const TConsoleImageRec& Image, Byte Prep, Byte Rows);
// Columns 1..79 of each row, a #0 cell as a blank, CR LF between rows.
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
