// Typing: the drawing-state record TGrChar, the Normal and Elite letter maps,
// the ten character sets of the F-keys and Line mode, and the typing
// operations (a printable key, Enter, Backspace, the insert toggle, the tab
// gap and the beep).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "wTypes.h"

// The ten character sets as text, ten characters each.
using TCharSet = std::array<std::string, 10>;

// The drawing state; the program keeps one, GrChar.
struct TGrChar {
  char AsciiPick = ' ';        // last pick of the ASCII table; nothing reads it
  Byte CurAttr = 7;            // attribute of typing and drawing
  Byte SelCharSet = 1;         // selected character set, 1..10
  TCharSet SetTable{};         // nothing reads it
  Byte LoopX = 1;              // cursor taken at the top of every key-loop pass
  Byte LoopY = 1;
  Byte Tabs = 2;               // tab width
  bool InsertMode = false;     // typing inserts
  Byte SavedCursorX = 1;       // cursor kept by SaveCursor
  Byte SavedCursorY = 1;
  std::string FadeList;        // FadeFX colour sequence
  Byte FadeNo = 0;             // nothing reads it
  Byte FadeCount = 0;          // words in FadeList
  Byte FadePos = 0;            // FadeFX word used next
  std::string CaseCapitals;    // CaseFX colour strings
  std::string CaseLowers;
  std::string CaseNumbers;
  std::string CaseSymbols;
  Byte CaseNo = 0;             // nothing reads it
  std::string FontFile;        // current TheDraw font file; empty for none
  Byte FontIndex = 0;          // font chosen in the font tool
  Byte LastGlyphW = 0;         // columns and rows the last TheDraw glyph moved
  Byte LastGlyphH = 0;
  bool SaveToCursorOption = false;
  bool Spare1 = false;         // unused
  Byte Spare2 = 0;             // unused
};

extern TGrChar GrChar;

// One glyph typed in TheDraw Font mode: how far it moved the cursor and the
// glyph's own width and height. The TheDraw Backspace takes them back one
// by one, the last first.
struct TTypedGlyph {
  Byte Advance;
  Byte Width;
  Byte Height;
};
constexpr std::size_t MaxTypedGlyphs = 256;
extern std::vector<TTypedGlyph> TypedGlyphs;

// Back to the start state: a drawing state of start values, no typed glyphs.
void ResetTyping();

// Character each key 65 ("A") .. 122 ("z") writes: index Key - 65.
extern const Byte NormalMap[58];
extern const Byte EliteMap[58];
// Character K (1..10) of set Set, from the ten sets the character-set picker
// shows; a set outside 1..10 counts as set 1.
char CharSetChar(Byte Set, Byte K);
// What key Key writes in draw mode Mode; 0 when it writes nothing (letters
// in Color and Line mode).
Byte MapTypedChar(Byte Mode, char Key);

// Types KeyChar at the cursor.
void TypeChar();
// TypeChar in TheDraw Font mode: the glyph of KeyChar in the current font
// on screen and into the current layer (a key without glyph beeps), then
// the cursor moves on by the glyph's width and the font's spacing.
void TypeFontGlyph();
// Cursor down, then to column 1.
void NewLine();
// Cursor left, then the cell under it becomes a blank in CurAttr.
void BackspaceKey();
void ToggleInsert();
void ResetCharSet();
// Opens a gap of Tabs blanks at the cursor (nothing in the editor calls it).
void InsertTabSpaces();
// The short tone: starts the beep command without waiting for it (it is
// reaped by a later beep); nothing is started while the last one still runs.
void Beep();
// The beep's command line as run through /bin/sh -c.
extern const char* const BeepCommand;
