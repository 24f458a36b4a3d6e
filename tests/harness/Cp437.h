// The CP437 character set as Unicode code points, both ways, and the byte
// translation that lets a UTF-8 terminal emulator show a CP437 byte stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pty {

// The code point of CP437 byte B. The table is one-to-one: 0 is U+2400 and
// 0xFF is U+00A0, so every code point maps back to exactly one byte.
char32_t Cp437ToUnicode(std::uint8_t B);

// The CP437 byte of code point U; false when U is not a CP437 character.
bool UnicodeToCp437(char32_t U, std::uint8_t& B);

// Appends U as UTF-8 to Out.
void AppendUtf8(std::string& Out, char32_t U);

// CP437 bytes as UTF-8 text, every byte taken as a character.
std::string Cp437ToUtf8(std::string_view Bytes);

// Turns the byte stream a program sends to a CP437 console into a UTF-8
// stream for the emulator. Bytes inside escape sequences pass unchanged;
// outside them 0x80-0xFF and every control byte but BEL, BS, LF, CR and ESC
// become the UTF-8 of their glyph. Character-set designations (ESC "(" x and
// the G1-G3 forms) are dropped: the console model always shows CP437. The
// state carries over between calls, so a sequence may be split anywhere.
class TCp437Translator {
 public:
  // AllControls: every control byte goes to the emulator as a control, as
  // a VT terminal takes a file's bytes (NUL dropped, tab to the next stop).
  explicit TCp437Translator(bool AllControls = false) : AllControls(AllControls) {}
  std::string Translate(std::string_view Bytes);

 private:
  bool AllControls;
  enum class EState { Text, Esc, Csi, Designate, Osc, OscEsc };
  EState State = EState::Text;
};

}  // namespace pty
