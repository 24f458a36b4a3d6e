// String and number utilities: filling and cutting, case conversion,
// searching and replacing without regard to case, words, pipe-code lengths,
// number to text and text to number, and a few labels. Stateless.
//
// Strings are raw CP437 bytes of at most 255 characters; results that would
// be longer are cut to 255.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "wTypes.h"

// Characters and case.
char LoCaseChar(char Ch);
std::string UpperStr(std::string_view S);
std::string LowerStr(std::string_view S);
std::string CharStr(char Ch, Byte N);

// Filling and cutting.
std::string PadRight(std::string_view S, Byte N, char Ch);
std::string PadLeft(std::string_view S, Byte N, char Ch);
std::string PadCenter(std::string_view S, Byte N, char Ch);
std::string TrimChar(std::string_view S, char Ch);
std::string AddSlash(std::string_view S);

// Searching and replacing.
std::string ReplaceAll(std::string_view S, std::string_view Find, std::string_view Repl);
Byte PipeLength(std::string_view S);

// Words.
Byte WordCount(std::string_view S, char Sep);
std::string WordGet(Byte N, std::string_view S, char Sep);

// Numbers.
std::int32_t StrToNum(std::string_view S);
std::string NumToStr(std::int32_t N);
std::string TwoDigits(std::int32_t N);
std::string CommaNum(std::int32_t N);
std::string HexByte(Byte B);

// Labels.
std::string YesNoStr(bool B);
std::string HotkeyLabel(std::string_view S);

// Further routines of the unit.
Byte PosNoCase(std::string_view Sub, std::string_view S);
bool ContainsNoCase(std::string_view Sub, std::string_view S);
std::string IfStr(bool Cond, std::string_view A, std::string_view B);
std::string StripSlash(std::string_view S);
std::string CenterLine(std::string_view S);
std::string PadLeftCut(std::string_view S, char Ch, Byte N);
std::string PadRightCut(std::string_view S, char Ch, Byte N);
std::string RightLine(std::string_view S);
std::string StripChar(std::string_view S, char Ch);
std::string TrimLeftChar(std::string_view S, char Ch);
std::string TrimRightChar(std::string_view S, char Ch);
std::string CutToLastBlank(std::string_view S);
std::string TextBetween(std::string_view S, std::string_view A, std::string_view B);
Byte WordPos(Byte N, std::string_view S, char Sep);
std::string StripCtrl(std::string_view S);
std::string StripPipeColors(std::string_view S);
std::string PipeColor(Byte A);
std::string StripPipes(std::string_view S);
std::string HexStr(std::int32_t V, Byte Digits);
std::string ArrayToStr(const void* P, Byte Len);
std::string FloatStr(double X, Byte Decimals);
std::int32_t StrToNumDef(std::string_view S, std::int32_t Default);
Byte PipePadWidth(std::string_view S, Byte W);
std::string SizeStr(std::int32_t N);
Byte SplitAtBlank(std::string& S, std::string& Rest, Byte Size);
std::string TakeLine(std::string& S, Byte Width, bool Justify);
std::string JustifyLine(std::string_view S, Byte Width);
