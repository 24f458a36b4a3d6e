// The editor's fixed screens and small screen routines: the splash screen of
// the start, the help screen, the about box, the ruler crosshair, the two
// cursor shapes, the framed boxes the editor opens (one held box at a time),
// a centred writer and a list menu built from a text.
#pragma once

#include <string>
#include <string_view>

#include "wTypes.h"


// Shows the logo, waits a second and wipes the screen from both sides
// towards the middle.
void SplashScreen();
// Clears the screen, shows the key list and waits for one key; the caller
// puts the layer back.
void ShowHelp();
// The about box: waits for one key and closes it.
void ShowAbout();
// Draws the crosshair through the cursor over the current layer (the layer
// itself is not changed); an earlier crosshair goes.
void ShowRuler();
// Cursor shapes, sent unbuffered.
void SetBlockCursor();
void SetUnderlineCursor();

// Draws a framed box and leaves it on screen; the screen under it is not kept.
void ShowBox(Byte X1, Byte Y1, Byte X2, Byte Y2);
// Opens the held box (it keeps the screen under it) ...
void OpenBox(Byte X1, Byte Y1, Byte X2, Byte Y2);
// ... and closes it, putting that screen, cursor and attribute back.
// Nothing happens without a held box.
void CloseBox();

// Nothing in the editor calls these two.
// S centred on row Y in attribute 7, on screen and in the current layer.
void WriteCenteredLayer(std::string_view S, Byte Y);
// Entries "<hotkey><any><text>|" (at most 10) in a box from row Y; the hotkey
// of the chosen entry, or the key that ended the list.
char PipeListMenu(Byte Y, std::string List);

// The four rows of the logo (CP437 bytes), drawn in dark grey.
extern const char* const LogoRows[4];
