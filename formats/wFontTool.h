// The font tool: a screen of its own on which the user browses the fonts of
// a TheDraw collection, previews a text in the current font, renames a font,
// changes its spacing and type, exports it to a collection of its own,
// merges another collection into the open one, recolours the preview and
// saves the preview area as an ANSI file. Also its help screen, its ANSI
// writer, its colour routines and its own dialogs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "wTypes.h"

// Where the load and merge dialogs start; the caller sets it before each
// run (the editor passes its fonts directory with a trailing "/").
extern std::string FontToolDir;
// Where the preview text starts and the colour of Block-font previews (1..15);
// kept from one run of the tool to the next.
extern Byte FontToolTextX;
extern Byte FontToolTextY;
extern std::int16_t FontToolTextColor;

// Back to the start state: no start directory, the preview text at column 1,
// row 3 in colour 15.
void ResetFontTool();

// Runs the tool. True when the user left with Enter: FontFile is then the
// collection and FontIndex the font shown. Otherwise false, FontFile empty
// and FontIndex 0.
bool RunFontTool(std::string& FontFile, Byte& FontIndex);
// The help screen; waits for a key.
void ShowFontToolHelp();
// Writes rows 2 to 21, columns 1 to 79 of Image as ANSI text: SGR codes
// where the attribute changes, CR LF between rows. Nothing for an empty
// name; false when the file cannot be written.
bool SaveFontScreenAnsi(const std::string& FileName, const TConsoleImageRec& Image);
// The SGR text of one colour code (0..15 foreground, 16..31 background),
// as every ANSI file of the program has it.
std::string FontToolColorToSgr(Byte Color, Byte Attr);

// The colours of the display area (rows 2 to 21, columns 1 to 80).
void ClearUsedColors();
// Marks the foreground colour of every cell of the display area and gives,
// for each colour used, " |" + two digits + two blocks + "|15|16" + number.
std::string UsedColorsText();
// Every cell of the display area gets attribute Attr.
void SetDisplayAttr(Byte Attr);
// Every cell of the display area in OldAttr gets NewAttr.
void SubstituteColor(Byte OldAttr, Byte NewAttr);

// The tool's dialogs: the shared ones with their own headers.
bool FontToolMessageBox(Byte Kind, const std::string& Header, const std::string& Msg);
std::string FontToolOpenDialog(const std::string& Title, const std::string& Directory, const std::string& Mask);
std::string FontToolSaveDialog(const std::string& Title, const std::string& DefaultName,
                               const std::string& Directory, const std::string& Mask);
// 1 Outline, 2 Block, 3 Color; 0 for Esc.
Byte FontTypeMenu();
// An empty box in the dialog look, left on screen.
void FontToolDrawFrame(Byte X1, Byte Y1, Byte X2, Byte Y2);

// A font name made fit to propose as a file name: "/" and control bytes
// (0..31, 127) dropped.
std::string FontFileNameFrom(std::string_view Name);
