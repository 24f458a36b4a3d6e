// The one table of the bytes a terminal sends for each key, shared by every
// kind of test: the console kit's scripts, the editor fixture and the
// end-to-end sessions in a pseudo-terminal. Standard library only, so the
// pseudo-terminal harness can use it without the program's libraries.
#pragma once

#include <string>
#include <string_view>

namespace keybytes {

inline constexpr std::string_view Esc = "\x1b";  // a lone Esc needs a pause after it
inline constexpr std::string_view Enter = "\r";
inline constexpr std::string_view Tab = "\t";
inline constexpr std::string_view Backspace = "\x7f";  // DEL, read as 8
inline constexpr std::string_view CtrlH = "\b";
inline constexpr std::string_view CtrlC = "\x03";
inline constexpr std::string_view Up = "\x1b[A";
inline constexpr std::string_view Down = "\x1b[B";
inline constexpr std::string_view Right = "\x1b[C";
inline constexpr std::string_view Left = "\x1b[D";
inline constexpr std::string_view Home = "\x1b[1~";
inline constexpr std::string_view End = "\x1b[4~";
inline constexpr std::string_view PgUp = "\x1b[5~";
inline constexpr std::string_view PgDn = "\x1b[6~";
inline constexpr std::string_view Ins = "\x1b[2~";
inline constexpr std::string_view Del = "\x1b[3~";
// F1 to F12: FKeys[N - 1].
inline constexpr std::string_view FKeys[12] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",
                                               "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~",
                                               "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~"};

// Alt with a lower-case letter, a digit, "-" or "=".
inline std::string Alt(char Ch) { return std::string("\x1b") + Ch; }
// Ctrl with a letter.
inline std::string Ctrl(char Ch) { return std::string(1, static_cast<char>(Ch & 0x1F)); }
// F1 to F12; empty for any other number.
inline std::string F(int N) { return N >= 1 && N <= 12 ? std::string(FKeys[N - 1]) : std::string(); }

// The keys that arrive as the byte 0 and a PC scan code, and the bytes that
// decode to each.
inline std::string ForScanCode(int Code) {
  struct TSeq {
    int Code;
    std::string_view Bytes;
  };
  static constexpr TSeq Seqs[] = {{72, Up},   {80, Down}, {77, Right}, {75, Left}, {71, Home},
                                  {79, End},  {73, PgUp}, {81, PgDn},  {82, Ins},  {83, Del},
                                  {133, FKeys[10]}, {134, FKeys[11]}};
  for (const TSeq& S : Seqs)
    if (S.Code == Code) return std::string(S.Bytes);
  if (Code >= 59 && Code <= 68) return F(Code - 58);
  static constexpr std::string_view AltChars = "qwertyuiopasdfghjklzxcvbnm1234567890-=";
  static constexpr int AltCodes[] = {16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  30,  31,  32,
                                     33,  34,  35,  36,  37,  38,  44,  45,  46,  47,  48,  49,  50,
                                     120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131};
  static_assert(AltChars.size() == sizeof AltCodes / sizeof AltCodes[0]);
  for (std::size_t I = 0; I < AltChars.size(); ++I)
    if (AltCodes[I] == Code) return Alt(AltChars[I]);
  return std::string();
}

}  // namespace keybytes
