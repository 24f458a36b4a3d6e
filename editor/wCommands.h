// The editor's command table: one row per command of the key loop with its
// name, its key, its function and the undo weight the key loop offers before
// it. The key loop dispatches through the table; the menu bar calls the same
// functions (and offers no snapshot).
//
// Adding a command is one row in Commands (wCommands.cpp), e.g.
//   {"Save As", ExtKey(ScanAltS), CmdSaveAs, 0},
// with its function declared below.
#pragma once

#include <cstddef>
#include <span>

#include "wKeyCodes.h"
#include "wTypes.h"

// A key as the key loop reads it: a character code, or an extended key (the
// byte 0, then its scan code).
struct TKey {
  bool Ext;
  Byte Code;
};
constexpr TKey CharKey(Byte Code) { return TKey{false, Code}; }
constexpr TKey ExtKey(Byte Scan) { return TKey{true, Scan}; }

struct TCommand {
  const char* Name;
  TKey Key;
  void (*Run)();
  // The weight of the undo snapshot the key loop offers before Run; 0 for
  // none. Commands whose weight depends on the moment (typing) offer it
  // themselves.
  Byte UndoWeight;
  // For a row that serves a run of keys (the printable characters): the
  // code of the last key of the run; 0 for a row of one key.
  Byte LastCode = 0;
};

// Every row, in table order.
std::span<const TCommand> CommandTable();
// The row of a key, or nullptr when the key has no command. The first row
// that holds the key wins.
const TCommand* FindCommand(TKey Key);
// The row with this name, or nullptr.
const TCommand* FindCommandByName(const char* Name);

// The undo hook: the key loop calls it with a row's weight before running
// the row's command. It offers a snapshot of the current layer; until undo
// snapshots exist it does nothing.
void OfferUndo(Byte Weight);

// Runs the command of Key the way the key loop does: the undo offer, then
// the function. False when the key has no command.
bool RunKeyCommand(TKey Key);
// The dispatch of one character key and of one extended key (scan code).
void DispatchCharKey(char Key);
void DispatchExtKey(Byte Code);

// ---- the commands ------------------------------------------------------------
void CmdBackspace();        // Backspace (the TheDraw Backspace in font mode)
void CmdPrintable();        // a printable character: typed at the cursor
void TabKey();              // Tab: the next stop of the tab ruler
void CmdCycleFore();        // Alt-Q: foreground + 1, 15 wraps to 0
void CmdCycleBack();        // Alt-W: background + 1 through 0..6, bit 7 dropped
void CmdSelectLayer();      // Alt-E: the layer list
void CmdToggleRuler();      // Alt-R
void CmdAttrUnderCursor();  // Alt-U: the colour under the cursor
void CmdSwapNibbles();      // Alt-I: foreground and background change places
void CmdTakeTransparent();  // Alt-P: the transparency pair from the cell
void CmdPickColor();        // Alt-A
void CmdPickDrawMode();     // Alt-D
void CmdHelp();             // Alt-H
void CmdLayerByNumber();    // Alt-J: a layer chosen by its number
void CmdToggleStatusBar();  // Alt-Z
void CmdPickCharset();      // Alt-C
void CmdPageUp();           // PgUp: next layer with PGKeys, else the top row
void CmdPageDown();         // PgDn: previous layer with PGKeys, else the bottom row
// F1..F10: character K (1..10) of the selected set at the cursor.
void FKeyChar(Byte K);
template <Byte K>
void CmdFKey() { FKeyChar(K); }

// The Exit command (Alt-X, File Exit): asks "Are you sure?"; on Yes writes
// the settings, frees everything, restores the terminal and ends the process
// with code 0.
void ExitProgram();
// The shut-down after a Yes: frees the objects, writes the settings and
// ends the process with code 0 through EndProcess.
[[noreturn]] void ShutDown();
// How the shut-down ends the process: std::exit unless replaced. Tests
// replace it with one that throws, so that no test ends its own process. It
// must not return.
extern void (*EndProcess)(int Code);
// The default of EndProcess: std::exit(Code).
[[noreturn]] void ExitProcess(int Code);
