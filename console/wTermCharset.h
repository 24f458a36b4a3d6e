// The terminal's character set: the Unicode code point of every CP437 glyph
// and the way back, UTF-8 of one character both ways, and the start-up choice
// between sending cells as raw CP437 bytes and sending them as UTF-8, and
// whether the terminal is asked for Alt keys as ESC and the key, and how it
// is given its colours.
#pragma once

#include <string>
#include <string_view>

#include "wTypes.h"

// How cells reach the terminal and how typed characters arrive from it.
// Cp437: raw CP437 bytes (the Linux console with its null mapping, BBS and PC
// terminals). Utf8: each cell as the UTF-8 of its glyph, keys decoded from UTF-8.
enum class TTermCharset : Byte { Cp437, Utf8 };

// The choice for the locale's character set (as nl_langinfo(CODESET) names
// it) and the TERM value: UTF-8 when the character set is UTF-8 and TERM does
// not name the Linux console or a PC or BBS terminal; CP437 otherwise.
TTermCharset ChooseTermCharset(std::string_view Codeset, std::string_view Term);

// Whether the terminal that TERM names is asked to send Alt with a key as ESC
// and the key ("Meta sends Escape", private mode 1036, which xterm knows and
// other terminals ignore): every terminal but the Linux console and the PC
// and BBS terminals, the same names that keep CP437.
bool AsksMetaSendsEscape(std::string_view Term);

// How colours reach the terminal. BoldBright: the bright foregrounds as bold
// with 30..37, and a reset taken to leave grey on black, as the Linux console
// and the PC and BBS terminals show them. Palette: every colour as its own
// palette entry (30..37, 90..97, 40..47), relying neither on bold, which
// many terminal emulators draw in the dark colour, nor on the terminal's
// default colours, which a theme may make anything (black on white).
enum class TTermColours : Byte { BoldBright, Palette };

// The colours for the terminal that TERM names: Palette for every terminal
// but the Linux console and the PC and BBS terminals, the same names that
// keep CP437.
TTermColours ChooseTermColours(std::string_view Term);

// The program-wide choice made at start-up; BoldBright until it is set.
TTermColours TerminalColours();
void SetTerminalColours(TTermColours Colours);

// The choice for this process, read once from the locale (LC_CTYPE) and the
// environment's TERM; the locale is put back to "C" afterwards, so nothing
// else in the program sees it.
TTermCharset ChooseTermCharsetFromEnvironment();

// The program-wide choice made at start-up; CP437 until it is set.
TTermCharset TerminalCharset();
void SetTerminalCharset(TTermCharset Charset);

// The code point of CP437 byte B: the glyphs of the control bytes for 1..31
// (smileys, arrows), the house for 127, and U+2400 for 0. The table is
// one-to-one, so every code point maps back to exactly one byte.
char32_t Cp437ToUnicode(Byte B);

// The CP437 byte whose glyph is U; false when CP437 has no such character.
bool UnicodeToCp437(char32_t U, Byte& B);

// Appends U (below U+110000) to Out as UTF-8.
void AppendUtf8(std::string& Out, char32_t U);

// The length of the UTF-8 sequence that Lead starts: 1 for ASCII, 2 to 4 for
// a lead byte, 0 for a byte that starts none (a continuation byte, C0, C1 and
// F5 to FF).
int Utf8SequenceLength(Byte Lead);

// Decodes the Len bytes of one sequence (a lead byte and its continuation
// bytes); false for an overlong form, a surrogate or a code point above U+10FFFF.
bool DecodeUtf8(const Byte* S, int Len, char32_t& U);
