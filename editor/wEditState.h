// The editor's program-wide single variables (draw mode, the key being
// handled, the status bar and ruler switches, the fonts directory, the menu
// state and the one menu form) and the small routines many commands share:
// the two cursor pairs, showing a layer image, redrawing the bottom row,
// clearing an area and turning pipe codes into an attribute.
#pragma once

#include <string>
#include <string_view>

#include "wTypes.h"

class TMenuForm;

// Draw modes.
constexpr Byte DrawNormal = 1;
constexpr Byte DrawColor = 2;
constexpr Byte DrawLine = 3;
constexpr Byte DrawElite = 5;
constexpr Byte DrawFont = 6;

extern Byte DrawMode;       // 1 Normal, 2 Color, 3 Line, 5 Elite, 6 TheDraw Font
extern char KeyChar;        // character of the key being handled; 0 for an extended key
extern Byte LastTab;        // column reached by the last Tab key
extern bool StatusBarOn;    // the status bar is shown on row 25
extern bool RulerOn;        // the ruler crosshair is shown
extern std::string FontsPath;  // directory of the TheDraw fonts
extern Byte CurMenu;        // which part of the menu opens next
extern bool MenuRepaint;    // leaving the menu puts the current layer back
extern TMenuForm* MainMenu; // the one form used for the menu bar and its pull-downs

// The saved cursor pair: SaveCursor takes the terminal cursor, RestoreCursor
// puts it back; CopyCursorToSaved and CopySavedToCursor move the position
// between the key loop's pair (LoopX, LoopY) and the saved one.
void SaveCursor();
void RestoreCursor();
void CopyCursorToSaved();
void CopySavedToCursor();
// Puts Image on screen; the cursor stays where it was.
void ShowImage(const TConsoleImageRec& Image);
// Row 25 of the current layer back on screen.
void RedrawBottomRow();
// Blanks columns X1..X2 of rows Y1..Y2 in CurAttr, on screen and in the
// current layer (only the part that lies on the screen).
void ClearArea(Byte X1, Byte Y1, Byte X2, Byte Y2);
// "|15|17" -> 31: the last foreground and background code of S.
Byte PipeToAttr(std::string_view S);
