// The status bar on row 25: colours, character set, insert mode, draw mode,
// file name, layer name and numbers, cursor position.
#pragma once

#include <vector>

#include "wTypes.h"

// The cells the bar covers, from column 1 (78 to 80 of them; the columns
// after them keep what was there).
std::vector<TCharInfo> StatusBarCells();
// Draws the bar; the cursor and the text attribute stay as they were.
void DrawStatusBar();
