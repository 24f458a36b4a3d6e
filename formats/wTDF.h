// TheDraw font collections (".tdf"): the file records, the program-wide
// state of the one collection in use (its font list, the current font's
// header and glyph map, the size of the last glyph read), the operations
// that read, create and edit collection files, and the glyph renderers that
// draw the current font's glyphs on screen or into a layer image.
//
// The byte-level work (the collection walk, the glyph map, the decoding of
// one glyph) is done by pure functions over bytes, which the file operations
// feed with what they read; no file stays open between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wFileIO.h"
#include "wTypes.h"

#pragma pack(push, 1)

// The 20-byte file signature: 19, "TheDraw FONTS file", 26.
struct TTDFont {
  Byte Len;
  char Text[18];
  Byte Eof;
};

// The 213-byte header in front of every font's glyph block. The 16-bit
// fields are kept as byte pairs, low byte first, as they are in the file.
struct TFontHeader {
  Byte Signature[4];      // 0x55 0xAA 0x00 0xFF
  Byte NameLen;           // name characters that count
  char FontName[12];      // the name, padded
  Byte Reserved[4];       // written as 0
  Byte FontType;          // 0 Outline, 1 Block, 2 Color
  Byte Spacing;           // columns left after each glyph
  Byte BlockSize[2];      // length of the glyph block behind the header
  Byte GlyphOffsets[188]; // 94 offsets for "!".."~"; 0xFFFF = no glyph
};

// One cell of a Color glyph: the character, then its attribute.
struct TFontChar {
  Byte Ch;
  Byte Attr;
};

#pragma pack(pop)

static_assert(sizeof(TTDFont) == 20);
static_assert(sizeof(TFontHeader) == 213);
static_assert(sizeof(TFontChar) == 2);

// One entry of the font list: the listed name, the file offset of the
// font's header and its type byte.
struct TFontRecord {
  std::string Name;
  std::int32_t Position = 0;
  Byte FontType = 0;
};

constexpr Byte FontOutline = 0;
constexpr Byte FontBlock = 1;
constexpr Byte FontColor = 2;

// Sizes of the records in the file.
constexpr std::size_t TdfSignatureSize = 20;
constexpr std::size_t TdfHeaderSize = 213;
// The most fonts the list holds (the count is a byte); fonts further on in
// a file are not listed.
constexpr std::size_t TdfMaxFonts = 255;
// The largest collection that is written: no edit makes a file the editor
// could not open again.
constexpr std::size_t TdfMaxFileBytes = ChosenFileMaxBytes;
// What the user is told when an edit would pass that size.
constexpr char TdfTooLargeText[] = "Font file would be larger than 16 MB";
static_assert(TdfMaxFileBytes == 16 * 1024 * 1024, "the text above names the size");

// ---- program-wide state of the collection in use ------------------------------

extern std::string TdfFileName;          // the collection's file name; empty at start
extern TTDFont TdfSignature;             // the file signature as last read
extern std::vector<TFontRecord> TdfFonts;  // the font list; TdfFonts[i] is font i + 1
extern Byte TdfFontCount;                // number of listed fonts
extern Byte TdfCurFont;                  // current font, 1-based
extern TFontHeader TdfHeader;            // the current font's header as last read
extern std::string TdfGlyphMap;          // GetFontGlyphMap of the current font
extern Byte TdfGlyphW;                   // width and height of the last glyph read
extern Byte TdfGlyphH;
extern bool TdfGlyphFailed;              // the last glyph drawn could not be read

// Back to the start state: no collection, an all-zero header.
void ResetFontState();

// ---- pure byte-level routines ---------------------------------------------------

// True when the header's bytes 0, 2 and 3 are 0x55, 0x00 and 0xFF.
bool IsValidFontHeader(const TFontHeader& Header);
// True when bytes 1 to 18 read "THEDRAW FONTS FILE" in any case.
bool IsFontSignature(const TTDFont& Sig);
// The 16-bit value of a byte pair stored low byte first.
std::uint16_t FontWord(const Byte Pair[2]);
// The glyph offset of character Ch (33..126); 0xFFFF for any other character.
std::uint16_t GlyphOffset(const TFontHeader& Header, Byte Ch);
// Where in its collection the glyph of Ch lies, for the font whose header
// starts at FontPosition: -1 when the font has no glyph for Ch.
std::int64_t GlyphFilePosition(std::int32_t FontPosition, const TFontHeader& Header, Byte Ch);
// 94 characters for the codes 33 to 126: the code itself when the font has
// a glyph for it, else 249.
std::string BuildGlyphMap(const TFontHeader& Header);
// The listed name: the first NameLen of the 12 name bytes (all 12 when
// NameLen is larger).
std::string FontHeaderName(const TFontHeader& Header);

// Walks the bytes of a whole collection: false when it is shorter than the
// signature or the signature text does not match. Otherwise Sig holds the
// signature and Fonts one entry per valid header, in file order (at most
// TdfMaxFonts). An invalid header is skipped by 213 bytes; a tail shorter
// than a header ends the walk.
bool ParseFontCollection(const Byte* Data, std::size_t Size, TTDFont& Sig, std::vector<TFontRecord>& Fonts);

// One decoded glyph: the width and height it claims, and its cells at
// column and row offsets from its top left corner, in file order.
struct TGlyphCell {
  int Col;
  int Row;
  Byte Ch;
  Byte Attr;  // the glyph's own attribute (Color fonts); 0 in Block fonts
};
struct TGlyph {
  Byte Width = 0;
  Byte Height = 0;
  std::vector<TGlyphCell> Cells;
  bool Ended = false;  // the end byte 0 was found before the bytes ran out
};
// Decodes the glyph whose width byte is Data[0]: false when fewer than the
// two size bytes are there. Color selects two-byte cells. The byte 13 ends a
// row, 0 the glyph; a Color cell without its attribute byte is dropped.
bool DecodeGlyph(const Byte* Data, std::size_t Size, bool Color, TGlyph& Glyph);

// The bytes of an empty collection (signature and one empty font), as
// CreateFontFile writes them.
std::vector<Byte> EmptyFontFileBytes(std::string_view FontName, Byte FontType);

// ---- collection files -------------------------------------------------------------

// Every write of a collection builds its whole new bytes and replaces the
// file safely (a fresh file renamed over it): a write that fails leaves the
// file as it was.

// Opens a collection, lists its fonts and makes the last one current. A
// missing file, a bad signature or a file without a valid header gives
// false and leaves the collection loaded before as it was, file name and all.
bool LoadFontFile(const std::string& FileName);
// Makes font Index (1..TdfFontCount) current by reading its header; false
// for an index out of range or an invalid header.
bool SelectFont(Byte Index);
// Writes the current header over the current font's header in the file;
// false when no font is loaded or the file cannot be written.
bool WriteFontHeader();
// Change one field of the current header and write it back; when the write
// fails the current header stays as it was.
bool SetFontName(std::string_view Name);
bool SetFontSpacing(Byte Spacing);
bool SetFontType(Byte FontType);  // above 2: nothing happens
// "Outline", "Block" or "Color"; "Unknown" for any other type byte.
std::string GetFontTypeName();
std::string GetFontGlyphMap();
// Two upper-case hex digits.
std::string ByteToHex2(Byte Value);
// Hi * 256 + Lo, read back from the hex text of the two bytes.
std::uint16_t HexBytesToWord(Byte Hi, Byte Lo);
// Writes a new collection holding one empty font (233 bytes); the state of
// the unit is not changed.
bool CreateFontFile(const std::string& FileName, std::string_view FontName, Byte FontType);
// Writes the current font alone as a new collection. Refuses the open
// collection itself.
bool ExportFont(const std::string& FileName);
// How a merge ended: done, refused or failed (the collection unchanged), or
// refused because the grown collection would be larger than TdfMaxFileBytes.
enum class TFontMerge { Done, Failed, TooLarge };
// Appends the fonts of the collection FileName to the open one. Refuses the
// open collection itself and a file without the signature.
TFontMerge AppendFontFile(const std::string& FileName);
// Bytes as the whole new content of the existing collection FileName (through
// a link, of the file it names); false, the file unchanged, when it may not
// be written, the write fails or Bytes are more than TdfMaxFileBytes.
bool ReplaceFontFile(const std::string& FileName, std::string_view Bytes);
// Not called by the editor.
void SetFontTypeByName(std::string_view Name);
bool IsFontFile(const std::string& FileName);
void DumpGlyphOffsets(const TFontHeader& Header);

// ---- glyph rendering ------------------------------------------------------------

// Draw the glyph of Ch (32..126) of the current font with its top left cell
// at (X, Y), on screen or into Image. Cells past column 79 or below row 25
// are dropped. The result is the glyph's stored width; 1 for a space or a
// character without glyph (nothing drawn); 0 when nothing could be drawn:
// the header is invalid, or the collection does not open, cannot be read or
// no longer reaches the glyph, which "Error Opening File!" at the cursor
// says (and TdfGlyphFailed tells, so that a caller drawing the same glyph
// twice says it once). A glyph read takes only the glyph's bytes, never past
// the end of its font's glyph block. Color glyphs come in their own
// attributes (the screen routine leaves the text attribute at the last one),
// Block glyphs in the current text attribute or Attr.
Byte DrawColorGlyph(Byte X, Byte Y, Byte Ch);
Byte DrawBlockGlyph(Byte X, Byte Y, Byte Ch);
Byte PutColorGlyph(TConsoleImageRec& Image, Byte X, Byte Y, Byte Ch);
Byte PutBlockGlyph(TConsoleImageRec& Image, Byte X, Byte Y, Byte Attr, Byte Ch);
// A whole text in the current font, glyph after glyph, wrapping to column 1
// below the last glyph when the column passes 79.
void DrawFontText(Byte X, Byte Y, std::string_view Text);
// Not called by the editor.
void DrawFontTextNoWrap(Byte X, Byte Y, std::string_view Text);
void PutFontText(TConsoleImageRec& Image, Byte X, Byte Y, std::string_view Text);
void PutFontTextNoWrap(TConsoleImageRec& Image, Byte X, Byte Y, std::string_view Text);
