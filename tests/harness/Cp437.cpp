/*
 * Converts CP437 bytes to UTF-8 while leaving terminal escape sequences intact. The free functions
 * forward to the global versions in wTermCharset.h. TCp437Translator keeps State between Translate
 * calls, so a sequence split across two chunks resumes where the last call stopped.
 */
#include "Cp437.h"

#include "wTermCharset.h"

namespace pty {

namespace {

// Control bytes a terminal acts on even in a CP437 picture.
bool IsActedOn(std::uint8_t B) { return B == 7 || B == 8 || B == 10 || B == 13 || B == 27; }

}  // namespace

// The :: prefix calls the global function of the same name, not this one.
char32_t Cp437ToUnicode(std::uint8_t B) { return ::Cp437ToUnicode(B); }

bool UnicodeToCp437(char32_t U, std::uint8_t& B) { return ::UnicodeToCp437(U, B); }

void AppendUtf8(std::string& Out, char32_t U) { ::AppendUtf8(Out, U); }

std::string Cp437ToUtf8(std::string_view Bytes) {
  std::string Out;
  // Every byte is mapped, control bytes included, unlike Translate.
  for (char C : Bytes) AppendUtf8(Out, Cp437ToUnicode(static_cast<std::uint8_t>(C)));
  return Out;
}

std::string TCp437Translator::Translate(std::string_view Bytes) {
  std::string Out;
  for (char C : Bytes) {
    const auto B = static_cast<std::uint8_t>(C);
    switch (State) {
      case EState::Text:
        // The ESC is held back and not output yet.
        if (B == 27) {
          State = EState::Esc;  // sent once the next byte tells what follows
        } else if ((B < 0x20 && !AllControls && !IsActedOn(B)) || B >= 0x7F) {
          // Bytes 0x7F and above, and control bytes not acted on (unless AllControls is set),
          // become CP437 glyphs. For example, byte 1 is mapped while byte 10 passes raw.
          AppendUtf8(Out, Cp437ToUnicode(B));
        } else {
          Out += C;
        }
        break;
      case EState::Esc:
        if (B == '[') {
          Out += "\x1b[";
          State = EState::Csi;
        } else if (B == ']') {
          Out += "\x1b]";
          State = EState::Osc;
        } else if (B == '(' || B == ')' || B == '*' || B == '+') {
          // ESC followed by a set name is dropped whole: this byte and the next produce no output.
          State = EState::Designate;
        } else if (B == 27) {
          // A second ESC abandons the first.
        } else if (B >= 0x80) {
          // A high byte after ESC drops the ESC and is shown as a glyph.
          AppendUtf8(Out, Cp437ToUnicode(B));
          State = EState::Text;
        } else {
          Out += '\x1b';
          Out += C;
          State = EState::Text;
        }
        break;
      case EState::Csi:
        if (B == 27) {
          Out += '\x18';  // cancel the unfinished sequence
          State = EState::Esc;
        } else if (B >= 0x80) {
          Out += '\x18';
          AppendUtf8(Out, Cp437ToUnicode(B));
          State = EState::Text;
        } else {
          Out += C;
          // A final byte from 0x40 to 0x7E ends the CSI. Parameter bytes keep State at Csi.
          if (B >= 0x40 && B <= 0x7E) State = EState::Text;
        }
        break;
      case EState::Designate:
        State = EState::Text;  // the set's name is dropped with the rest
        break;
      case EState::Osc:
        Out += C;
        // OSC content passes unchanged, high bytes included, until BEL or ESC backslash.
        if (B == 7) State = EState::Text;
        else if (B == 27) State = EState::OscEsc;
        break;
      case EState::OscEsc:
        Out += C;
        // ESC followed by any byte other than a backslash stays inside the OSC.
        State = B == '\\' ? EState::Text : EState::Osc;
        break;
    }
  }
  return Out;
}

}  // namespace pty
