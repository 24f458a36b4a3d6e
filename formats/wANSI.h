// The SAUCE 00 record at the end of art files: its 128-byte layout, the
// reader that takes it from a file's last 128 bytes, and the filter that
// keeps only the characters a SAUCE text field may hold.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "wTypes.h"

static_assert(std::endian::native == std::endian::little,
              "records are stored as held in memory, which the files define as little-endian");

#pragma pack(push, 1)

// The SAUCE 00 record, byte for byte as in a file. The character fields are
// fixed-width and not length-prefixed; a record of 128 zero bytes stands for
// a document without SAUCE data.
struct RecSauceInfo {
  char ID[5];        // "SAUCE" in a valid record
  char Version[2];   // "00"
  char Title[35];
  char Author[20];
  char Group[20];
  char Date[8];      // CCYYMMDD
  std::int32_t FileSize;
  Byte DataType;
  Byte FileType;
  std::uint16_t TInfo1;
  std::uint16_t TInfo2;
  std::uint16_t TInfo3;
  std::uint16_t TInfo4;
  Byte Comments;     // number of 64-byte comment lines before the record
  Byte Flags;
  char Filler[22];
};

#pragma pack(pop)

static_assert(sizeof(RecSauceInfo) == 128);
static_assert(offsetof(RecSauceInfo, FileSize) == 90);
static_assert(offsetof(RecSauceInfo, TInfo1) == 96);
static_assert(offsetof(RecSauceInfo, Comments) == 104);
static_assert(offsetof(RecSauceInfo, Filler) == 106);

constexpr std::size_t SauceRecordSize = sizeof(RecSauceInfo);

// Sets all 128 bytes of the record to zero.
void ClearSauce(RecSauceInfo& Sauce);

// True when the first five characters of the record are "SAUCE".
bool IsSauceRecord(RecSauceInfo Sauce);

// The record from the tail of a file held in memory: the record is zeroed,
// then filled with the last 128 bytes (a shorter file, which cannot carry a
// record, fills only its first Size bytes). True when the tail is at least
// 128 bytes long and begins with "SAUCE".
bool SauceFromBytes(const Byte* Data, std::size_t Size, RecSauceInfo& Sauce);

// The record of a file: False with the record untouched when the file does
// not exist or is no regular file (it is opened as OpenChosenFile does);
// otherwise the record is zeroed and filled from the file's last 128 bytes
// (read-only access, the file is closed again) and the result is True when
// they begin with "SAUCE". A file that cannot be read gives False and a
// zeroed record.
bool ReadSauce(const std::string& FileName, RecSauceInfo& Sauce);

// S with only the characters 32 to 125 kept, in order.
std::string FilterPrintable(const std::string& S);

// ---- ANSI display routines ------------------------------------------------
// Text with ANSI control sequences written to the console with the
// sequences carried out, text files shown through it, colours as SGR text,
// part of an image written as an ANSI file, and screen templates whose
// marked fields are found and filled. Nothing in the editor calls them.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// A field of a screen template: where it starts, its attribute, its length.
struct TCoord {
  Byte X;
  Byte Y;
  Byte Attr;
  Byte Len;
};

// The fields found by CollectScreenFields or MarkScreenFields.
extern std::vector<TCoord> ScreenFields;

// The unit's initialisation: the writer's sequence state cleared, the saved
// cursor at column 1, row 1. The finalisation empties the field list and
// the parameter text.
void AnsiInit();
void AnsiDone();

// Writes Text to the console, carrying out the control sequences in it.
// The sequence state lives on between calls, so a sequence may be split.
void AnsiWrite(std::string_view Text);
// Carries out the control sequence whose final byte is Final with the
// parameters collected so far.
void AnsiExecCommand(char Final);
// Shows a text file line by line through AnsiWrite.
void ShowAnsiFile(const std::string& FileName);
// As ShowAnsiFile, waiting DelayMS after each line; keys change the pace:
// Esc stops, "*" 1000 ms, "+" 5 more, "-" 5 less, "/" the delay given.
void ShowAnsiFileSpeed(const std::string& FileName, std::int32_t DelayMS);
// ColorToSgr under the unit's own name.
std::string ColorToAnsi(Byte Color, Byte Attr);
// The shortest SGR text that makes colour code Color current, measured
// against the output object's attribute; "" when it already is.
std::string AttrToAnsiMin(Byte Color);
// Writes rows 2 to 21, columns 1 to 79 of Image as an ANSI file.
void SaveImageAnsi(const std::string& FileName, TConsoleImageRec Image);

// Finds every run of Marker on the screen as a field and blanks it with Fill.
void CollectScreenFields(char Marker, char Fill);
// Fields "a" to "z": StartMarker and a letter open one, the next EndMarker
// closes it. Marker and letter are blanked with Fill.
void MarkScreenFields(char StartMarker, char EndMarker, char Fill);
void ClearScreenFields();
// Writes Text into field N (0-based), cut or filled to its length; a field
// that does not exist is left alone.
void WriteScreenField(Byte N, const std::string& Text);

// ---- pipe-code file viewer ---------------------------------------------------

// Shows a display file of ANSI sequences and pipe colour codes on the
// console; Pace > 0 pauses 6 ms every Pace bytes. Keys during the show:
// Esc stops, "*" pace 20, "+" 3 more, "-" 3 less, "/" the pace of the
// program's second argument.
void ViewPipeFile(const std::string& FileName, std::int32_t Pace);
void ShowPipeFile(const std::string& FileName);
// Gets up to Max bytes of the display into Buf; 0 at its end.
using TPipeReader = std::function<int(Byte* Buf, int Max)>;
// The viewer's loop on any byte source (a file for ViewPipeFile).
void ViewPipeStream(const TPipeReader& Read, std::int32_t Pace);
