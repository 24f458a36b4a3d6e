// Block mode: a rectangle of the current layer marked with the cursor keys
// and one command applied to it. The selection and the unit's state, the
// block-mode key loop and its screen, the commands that change the cells in
// place (erase, fill, box, 3-D frame, flips, line, circle), and the commands
// that lift the selection as a floating block (move, copy with clone and
// paste, save as ANSI, add to the current TheDraw font as a glyph, and the
// floating paste from an ANSI file).
#pragma once

#include <cstdint>
#include <string>

#include "wTypes.h"

// Two corners of a rectangle on the 80x25 screen.
struct TBlock {
  Byte X1 = 0;
  Byte Y1 = 0;
  Byte X2 = 0;
  Byte Y2 = 0;
};

// (X1, Y1) the anchor, (X2, Y2) the corner that follows the cursor; during
// Move and Copy the floating block's place, ordered. All zero outside block
// mode.
extern TBlock Selection;
// The ordered selection taken when Move or Copy starts.
extern TBlock SourceBlock;
// The ten characters of the chosen box set and its number (1..10).
extern std::string BoxSet;
extern Byte BoxSetNo;
// The attribute every drawing command uses.
extern Byte BlockAttr;
// The current TheDraw font file, set by the caller; empty without a font.
extern std::string BlockFontFile;

// Back to the start state: no selection, no box set, attribute 0, no font
// file and an empty work image.
void ResetBlockMode();

// The help lines of block mode and of its floating-block commands.
extern const char* const BlockHelpLine;
extern const char* const LinePromptLine;
extern const char* const MoveHelpLine;
extern const char* const CopyHelpLine;
extern const char* const PasteHelpLine;

// Alt-B: block mode on the current layer with the current attribute, the
// selected character set as box set and the current font file.
void CmdBlockMode();

// Runs block mode on Image with the attribute Attr and the box set SetNo;
// true when a command ran (also when it was cancelled inside). Image
// changes only when block mode ends.
bool BlockMode(TConsoleImageRec& Image, Byte Attr, Byte SetNo);
// The first step of BlockMode: the work image becomes a copy of Image and
// both corners of Selection the cursor position.
void EnterBlockMode(const TConsoleImageRec& Image);
// The last step: Selection cleared, the work image on screen (cursor kept)
// and copied into Image.
void LeaveBlockMode(TConsoleImageRec& Image);
// Shows Image with the selection (or, Floating, the floating block taken
// from SourceBlock) in attribute 112 and Help padded on row 25; with Under
// the floating block's characters show only over blanks.
void DrawBlockScreen(TConsoleImageRec Image, const std::string& Help, bool Floating, bool Under);
// As DrawBlockScreen, with the floating block's characters taken from
// Source: Copy shows what a stamp will write, also once clones have changed
// the picture under the source rectangle.
void DrawBlockScreenFrom(const TConsoleImageRec& Image, const TConsoleImageRec& Source, const std::string& Help,
                         bool Floating, bool Under);

// The cursor one cell (not past the screen's edges) or to an edge; each
// then makes the cursor position the moving corner.
void BlockCursorLeft();
void BlockCursorRight();
void BlockCursorUp();
void BlockCursorDown();
void BlockCursorHome();
void BlockCursorEnd();
void BlockCursorTop();
void BlockCursorBottom();

// ---- drawing in place --------------------------------------------------------

// Set 1..10 into BoxSet; any other number leaves BoxSet as it was.
void SelectBoxSet(Byte SetNo);
void BlockErase(TConsoleImageRec& Image);
void Block3D(TConsoleImageRec& Image);
void BlockBox(TConsoleImageRec& Image);
// Asks the fill mode (and for modes 4 and 5 the character); Esc in either
// changes nothing.
void BlockFill(TConsoleImageRec& Image);
// The fill itself: mode 1 attribute, 2 foreground, 3 background, 4
// character, 5 character and attribute, with BlockAttr and Ch; any other
// mode changes nothing.
void BlockFillWith(TConsoleImageRec& Image, Byte Mode, Byte Ch);
void BlockFlipX(TConsoleImageRec& Image);
void BlockFlipY(TConsoleImageRec& Image);
// The " Fill Mode " list: 1..5, 0 for Esc.
Byte FillModeDialog();
// A straight line of cells from (Xa, Ya) to (Xb, Yb), both ends included;
// cells off the 80x25 picture are not written.
void BlockDrawLine(std::int32_t Xa, std::int32_t Ya, std::int32_t Xb, std::int32_t Yb, Byte Attr,
                   TConsoleImageRec& Image, Byte Ch);
// The ellipse of the selection from (X1, Y1) to (X2, Y2): dots where the
// path passes, Ch where it dwells; clipped at the picture's edges.
void BlockDrawCircle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, Byte Attr,
                     TConsoleImageRec& Image, Byte Ch);
// Two other circles nothing in the editor calls: the eight-way midpoint
// circle in Ch and Attr, and a sketch of one octant in "*" (attributes left
// as they are). Both are clipped at the picture's edges.
void BlockMidpointCircle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, Byte Attr,
                         TConsoleImageRec& Image, Byte Ch);
void BlockOctantSketch(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, Byte Attr,
                       TConsoleImageRec& Image);

// ---- the floating block ------------------------------------------------------

// Move: the floating block is placed with Enter, its old place blanked.
void BlockMove(TConsoleImageRec& Image);
// Copy: clone (C) and paste (P) the floating block, save (S) the rectangle
// under it, or add it to the current font (F).
void BlockCopy(TConsoleImageRec& Image);
// Stamps the SourceBlock cells of Source at the place of Selection into
// Result; with Under only over blanks.
void StampBlock(TConsoleImageRec& Result, const TConsoleImageRec& Source, bool Under);
// Asks a file name and writes the rectangle of Selection as ANSI text.
void SaveSelection(TConsoleImageRec Image);
// The ANSI text of the rectangle of Selection in Image: colour sequences
// where the attribute changes, LF after each row (none after a row of 80
// cells, which the reader has already ended).
std::string SelectionAnsiText(const TConsoleImageRec& Image);
// Adds the rectangle of Selection as a glyph of the current font; true when
// the glyph was written.
bool BlockToFontChar(const TConsoleImageRec& Image);
// Nothing in the editor calls it: a floating paste of the ANSI file FileName
// into the SourceBlock place; true when the paste was confirmed.
bool PasteFromFile(const std::string& FileName);

// ---- block glyphs in TheDraw font files ------------------------------------

// The glyph bytes of the rectangle L..R, T..B of Image for a font of type
// FontType (1 Block: characters; 2 Color: character and attribute): width,
// height, the rows each ended by 13, the last by 0. Characters 0 and 13,
// which would end the glyph or its row, are stored as blanks.
std::string BlockGlyphBytes(const TConsoleImageRec& Image, int L, int T, int R, int B, Byte FontType);

// FileFull: the grown collection would be larger than TdfMaxFileBytes.
enum class TGlyphInsert { Done, NotAFontFile, NoSuchFont, WrongFontType, FontFull, FileFull };

// Where font number FontNo (1-based; 0 or a number past the last font for
// the last font) of the collection File (its bytes) stands. The collection
// must have the signature and parse as whole fonts (every header valid, every
// glyph block inside the file, nothing left over); only Block and Color fonts
// take a glyph.
struct TFontSpot {
  TGlyphInsert Status = TGlyphInsert::NotAFontFile;
  std::size_t HeaderPos = 0;  // file offset of the font's header
  Byte FontType = 0;
  std::uint16_t BlockSize = 0;
};
TFontSpot LocateFont(const std::string& File, Byte FontNo);

// Puts Glyph into File as the glyph of Ch ("!".."~") of the font at Spot
// (as LocateFont found it): at the end of that font's glyph block, with the
// font's offset for Ch and its block size updated; the fonts after it move
// up. Every offset must stay within 16 bits (FontFull otherwise), and the
// collection within TdfMaxFileBytes (FileFull). File is changed only when the
// result is Done.
TGlyphInsert InsertGlyph(std::string& File, const TFontSpot& Spot, Byte Ch, const std::string& Glyph);
