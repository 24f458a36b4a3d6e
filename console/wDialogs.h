// The dialog unit: the small modal dialogs of the program. Message and
// question boxes, the one-line input box, the draw-mode names of the status
// bar, centred text, the save and open file dialogs with their directory
// browsing, and the pickers (save/load format, preparation, draw mode,
// character set, font type, colour, character and TheDraw glyph character),
// and the editors of the colour-effect strings stored in the settings file.
// Every dialog builds its widgets on entry and frees them before it returns;
// boxes share one look (see SetDialogStyle).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wMenuBox.h"

class TMenuForm;
#include "wTypes.h"

// Puts a box in the dialog look: single-line dark grey frame with a light
// grey bottom-left and a white top-right corner, dark grey shadow, light
// cyan header on the top frame row.
void SetDialogStyle(TMenuBox& Box);
// Puts a pick list in the dialog look: its box as above with Header, no
// scroll bar, black on grey over grey on black.
void SetDialogList(TMenuList& List, const std::string& Header);
// Puts a form in the dialog look: grey items with white hotkeys, black on
// grey highlight, white fields on dark grey, a 79-wide grey help line.
void SetDialogForm(TMenuForm& Form);
// A pick list in the dialog look in the box from (X1, Y1) to (X2, Y2), the
// item Start highlighted first (1 when 0); the chosen item's number, or 0 on
// Esc. The box is closed again.
Byte PickFromList(const std::string& Header, const std::vector<std::string>& Items, int X1, int Y1, int X2,
                  int Y2, Byte Start = 0);

// Kind 0: Msg with " OK ", waits for one key (and swallows what follows of
// it). Kind 1: a question with " YES " / " NO ", true for YES. Kind 2: draws
// the box with Msg and returns at once, leaving it on screen. Kinds 0 and 2
// return true. Kinds 0 and 1 leave the screen, cursor and attribute as found.
bool ShowMsgBox(Byte Kind, const std::string& Msg);
// ShowMsgBox with Header on the top frame row instead of " Info ".
bool ShowMsgBoxHeader(Byte Kind, const std::string& Header, const std::string& Msg);

// A centred box titled Title with Prompt and a one-line field preset to
// Default (visible width Width, at most MaxLen characters); returns the text
// as the field ends. The frame stays on screen; cursor and attribute are
// restored.
std::string InputBox(const std::string& Title, const std::string& Prompt, Byte Width, Byte MaxLen,
                     const std::string& Default);

// The status-bar name of a draw mode (1, 2, 3, 5, 6); "" for any other.
std::string GetDrawModeName(Byte Mode);

// Writes S centred on row Y in attribute 7, pipe colour codes interpreted.
// Only the program's own constant texts go through here.
void WriteCentered(std::string_view S, Byte Y);

// Browses directories for a file to write. DefaultName presets the name,
// Directory is where to start (trailing "/" optional), Mask filters the file
// list. Returns directory + "/" + name, or "" (Esc). An existing file is
// only returned after a YES to "File Exists. Overwrite?". The current
// directory is the one from before the call when it returns. Leaves the
// line-input exit characters at Tab, Enter, Esc and the field colours set.
std::string SaveFileDialog(const std::string& Title, const std::string& DefaultName,
                           const std::string& Directory, const std::string& Mask);
// SaveFileDialog whose "File Exists. Overwrite?" box carries AskHeader.
std::string SaveFileDialogHeader(const std::string& Title, const std::string& DefaultName,
                                 const std::string& Directory, const std::string& Mask,
                                 const std::string& AskHeader);
// As SaveFileDialog, for a file to read; the bottom field edits the mask.
std::string OpenFileDialog(const std::string& Title, const std::string& Directory,
                           const std::string& Mask);

// Pick lists: the 1-based number of the chosen entry; Esc gives 0, except
// PickDrawMode and PickCharset, which give 255.
Byte PickSaveFormat();     // 1 ANSI, 2 Mystic, 3 Text Only
Byte PickLoadFormat();     // 1 ANSI, 2 Text Only, 3 Tarvello
Byte PickPreparation();    // 1 None, 2 Clear Screen, 3 Home
Byte PickPreparationEx();  // 1 Clear Screen, 2 No Pause, 3 Clear & No Pause, 4 Home, 5 None
Byte PickDrawMode(Byte Current);  // 1 Normal, 2 Color, 3 Line
Byte PickCharset(Byte Current);   // the set number 1..10
Byte PickFontType();       // 1 Outline, 2 Block, 3 Color

// The ten character sets the character-set picker shows, ten CP437 codes each.
extern const Byte PickCharsetSets[10][10];

// The colour and character pickers answer nothing (std::nullopt) when left
// with Esc.
// A colour attribute: foreground + 16 x background on Enter, with the blink
// (bright background) bit of Attr kept as it was.
std::optional<Byte> PickColor(Byte Attr);
// A character code 0..255 on Enter.
std::optional<Byte> PickChar(Byte Ch);
// A TheDraw glyph character "!" (33) to "~" (126) on Enter.
std::optional<Byte> PickTdfChar(Byte Ch);

// The Mystic BBS display-code browser: a category, then a code from a list
// that explains each one. The code's text ("|00", "|UN", a box template...),
// or "" when Esc is pressed in either list.
std::string PickMysticCode();
// Edits Title in a one-field form headed " Layer Attributes "; a changed
// value is stored only after a YES to "Save changes?".
void EditLayerAttributes(std::string& Title);
// The editor of the ten FadeFX sequences, keys "1" to "10" of section
// "FontFx" of the settings file; written back after a YES to "Save changes?".
void EditFontFx();
// The editor of CaseFX set N (1 to 10): the keys "Capitals", "Lowers",
// "Numbers" and "Symbols" of section "CaseFx" followed by N.
void EditCaseFx(Byte N);
// The list of the ten CaseFX sets; Enter edits the highlighted one and comes
// back to the list, Esc leaves.
void SelectCaseFx();
