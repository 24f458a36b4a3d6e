// Cursor keys: the moves over the 80 by 25 picture, recolouring in Color
// mode and line drawing with joined box characters in Line mode.
#pragma once

#include "wTypes.h"

// Direction of the last arrow key: 0 none yet, 1 left, 2 right, 3 down, 4 up.
extern Byte LastDir;

void CursorLeft();
void CursorRight();
void CursorUp();
void CursorDown();
void CursorHome();
void CursorEnd();
void CursorTop();
void CursorBottom();

// Joins piece K (1..6) of the selected set into cell (X, Y) of the current
// layer, on screen and in the layer.
void LineDrawCell(Byte X, Byte Y, Byte K);
// The piece an arrow key draws into the cell it leaves after the direction
// Prev: 1..6, or 0 for nothing (no earlier arrow key).
Byte LinePiece(Byte Dir, Byte Prev);
