// The global commands on a whole layer image (fills with a character or a
// colour, a frame of the selected character set, replacing one colour or one
// character by another) and the tab-ruler editor, which edits the tab stops
// on screen row 24 and saves the settings when it ends.
#pragma once

#include <string>

#include "wTypes.h"

// The Global list and the chosen command on rows 1 to 25 of Image; Esc, in
// the list or in any picker a command asks, changes no cell. Sets the
// modified flag either way; the cursor stays.
void GlobalCommands(TConsoleImageRec& Image);

// Alt-G: GlobalCommands on the current layer, then the layer on screen.
void CmdGlobal();

enum class TGlobalCommand { FillChar, FillFg, FillBg, FillAttr, Box, ReplaceColor, ReplaceChar };

// The commands once their answers are known: A is the character of FillChar,
// the colour or character to replace (with B) of the two Replace commands;
// Attr is the current attribute, Set the character set of Box (1 to 10).
void ApplyGlobalCommand(TGlobalCommand Command, TConsoleImageRec& Image, Byte Attr, Byte Set, Byte A, Byte B);

// Edits the tab ruler on row 24 until Q, then stores the 80 characters shown
// there in the settings' TabRuler and saves the settings.
void TabRulerEditor();

// The stops the ruler editor's Increment key adds: an "X" every N columns
// from column X0 - 1 + N up to column 80, on Ruler (80 characters). An
// increment outside 1 to 40 adds none.
void AddIncrementStops(std::string& Ruler, int X0, int N);
