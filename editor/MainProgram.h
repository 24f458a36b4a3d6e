// The editor's spine: start-up, the key loop with its key tables, and exit;
// the program-wide single variables of the editor; and the small shared
// routines many commands use (the two cursor pairs, showing a layer image,
// redrawing the bottom row, clearing an area, pipe codes to an attribute).
#pragma once

#include <string>
#include <string_view>

#include "wTypes.h"

class TOutput;
class TInput;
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

// Runs the editor: start-up, then the key loop. Never returns; the process
// ends in ExitProgram (or when the terminal goes away).
[[noreturn]] void MainProgram();

// Start-up up to the first pass of the key loop: creates the terminal objects
// and the menu form, sets every start-up value, reads the settings, creates
// the first layer and draws the status bar.
void StartUp();
// The part of start-up after the objects exist (ConsoleOut, ConsoleIn and
// MainMenu set): every start-up value, the settings, the first layer, the
// status bar.
void InitEditorState();
// One pass of the key loop: waits for a key, dispatches it, redraws the
// status bar.
void KeyLoopPass();
// The dispatch of one character key and of one extended key (scan code).
void DispatchCharKey(char Key);
void DispatchExtKey(Byte Code);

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

// The Exit command: asks "Are you sure?"; on Yes writes the settings, frees
// everything, restores the terminal and ends the process with code 0.
void ExitProgram();
// The shut-down after a Yes: frees the objects, writes the settings and
// ends the process with code 0.
[[noreturn]] void ShutDown();

// The Tab key: the next stop of the tab ruler.
void TabKey();
// F1..F10: character K of the selected set at the cursor.
void FKeyChar(Byte K);
