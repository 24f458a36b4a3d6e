// Line and column operations on a layer image (insert or delete a row at the
// key loop's row LoopY, insert or delete a column at its column LoopX; the
// cells opened or vacated become zero cells) and the line tools on the
// cursor row of the current layer (centre, right- or left-align its text,
// clear it, fill its foreground, background or character).
#pragma once

#include "wTypes.h"

void InsertLine(TConsoleImageRec& Image);
void DeleteLine(TConsoleImageRec& Image);
void InsertColumn(TConsoleImageRec& Image);
void DeleteColumn(TConsoleImageRec& Image);

// The line-tool list and the chosen tool on the cursor row; Esc, here or in
// the character picker of Fill Char., changes nothing. The cursor stays.
void LineTools();

// The key loop's commands (Alt-T, Alt-N, Alt-M, Alt-L, Alt-K) on the
// current layer: each puts the layer on screen and sets the modified flag.
void CmdLineTools();
void CmdInsertLine();
void CmdDeleteLine();
void CmdInsertColumn();
void CmdDeleteColumn();

// The tools themselves, on row Y of Image in attribute Attr.
enum class TLineTool { Center, Right, Left, Clear, FillFg, FillBg, FillChar };
// Ch is the character of FillChar; the other tools ignore it.
void ApplyLineTool(TLineTool Tool, TConsoleImageRec& Image, Byte Y, Byte Attr, Byte Ch);

// The two colour fills the line tools and the global commands share: the
// foreground of Attr over the cell's background bits, or the background
// bits (4 to 7) of Attr under the cell's foreground.
Byte WithForeground(Byte Cell, Byte Attr);
Byte WithBackground(Byte Cell, Byte Attr);
