// Single-line input fields: the text editor with horizontal scrolling that
// every typed value goes through, the numeric field built on it, the Yes/No
// bar, and a few smaller field types. The settings below are program-wide
// and persist between calls: a caller that changes them leaves them changed.
#pragma once

#include <cstdint>
#include <string>

#include "wTypes.h"

// The text of a field: at most 80 characters (longer texts are cut).
using MyString = std::string;
constexpr int MyStringMax = 80;

// Ordinary characters that end a field (at most 80); start value Enter only.
extern std::string InputLoChars;
// Scan codes of extended keys that end a field (at most 80); start empty.
extern std::string InputHiChars;
// The character or scan code that ended the last field.
extern char InputExitKey;
// Attribute of the text of InputStr fields.
extern Byte InputAttr;
// Character shown in the empty columns of an InputStr field (0xB0).
extern char InputFillChar;
// Attribute of those fill characters.
extern Byte InputFillAttr;
// The last field ended with a value other than its default.
extern bool InputChanged;

// Puts the unit's settings back to their start values.
void LineInputInit();

// Edits a text of at most MaxLen characters (80 at most) in Field columns
// from (X, Y). Mode filters typed characters: 0 "-" and digits, 1 all,
// 2 all with a-z upper-cased, 3 digits as a date (12/31/...), 4+ none.
// Sets InputExitKey and InputChanged; returns the edited text.
MyString InputStrAttr(int X, int Y, int Field, int MaxLen, int Mode, Byte Attr, Byte FillAttr,
                      char FillChar, const std::string& Default);
// InputStrAttr in InputAttr, InputFillAttr and InputFillChar.
MyString InputStr(int X, int Y, int Field, int MaxLen, int Mode, const std::string& Default);
// Edits the decimal text of Default in mode 0 and returns its value clamped
// to Min..Max (text that is no number counts as 0).
std::int32_t InputNumber(int X, int Y, int Field, int MaxLen, std::int32_t Min, std::int32_t Max,
                         std::int32_t Default);
// " Yes " and " No " side by side; Left, Right and Space choose, Enter ends.
// True for Yes.
bool YesNoBar(int X, int Y, Byte YesAttr, Byte NoAttr, Byte NormalAttr, bool Default);

// Field types the editor does not call.
bool GetYesNoToggle(int X, int Y, bool Default);
char GetCharField(int X, int Y, char Default);
bool WaitEnterField(int X, int Y, int Width, const std::string& Text);
std::string InputFiltered(const std::string& Default, const std::string& Allowed, char EchoChar,
                          int Field, int MaxLen, Byte Attr);
// Returns 1 (Yes), 2 (No) or 3 (Cancel); the fourth argument is not used.
Byte YesNoCancelBar(int X, int Y, Byte HiAttr, Byte Unused, Byte NormalAttr, Byte Default);
char OneKeyOf(const std::string& Keys, bool Echo);
