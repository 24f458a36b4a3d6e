// The editor's spine: start-up, the key loop and the program's entry. The
// program-wide single variables and shared routines are in wEditState, the
// commands and their table in wCommands.
#pragma once

#include "wCommands.h"
#include "wEditState.h"
#include "wTypes.h"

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
// One pass of the key loop: waits for a key, dispatches it through the
// command table, redraws the status bar.
void KeyLoopPass();
