/*
 * Turns libvterm cells back into the CP437 byte and PC attribute byte that tests compare, for
 * TPtyTerminal and for TVtScreen alike. TVtScreen feeds its bytes through a translator with every
 * control passed on, as a VT terminal shows a file.
 */
#include "VtScreen.h"

#include <vterm.h>

#include <string>
#include <utility>

namespace pty {

namespace {

// ANSI colour digit to PC colour number, and back: the table is its own inverse.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Defaults map to grey on black; an indexed colour is cut to 0-15, its low three bits go through
// the table, and bit 3 (bright) stays, so index 9 gives 4 | 8 = 12. Other colours also fall back
// to grey on black.
int PcColour(const VTermColor& C, bool Foreground) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&C) && Foreground) return 7;
  if (VTERM_COLOR_IS_DEFAULT_BG(&C) && !Foreground) return 0;
  if (VTERM_COLOR_IS_INDEXED(&C)) {
    const int Idx = C.indexed.idx & 15;
    return kAnsiToPc[Idx & 7] | (Idx & 8);
  }
  return Foreground ? 7 : 0;
}

}  // namespace

std::uint8_t VtCellChar(VTermScreen* Screen, int X, int Y) {
  VTermScreenCell Cell{};
  vterm_screen_get_cell(Screen, VTermPos{Y - 1, X - 1}, &Cell);
  // A never-written cell has no code point and reads as a blank.
  if (Cell.chars[0] == 0) return ' ';
  std::uint8_t B = '?';
  UnicodeToCp437(Cell.chars[0], B);
  return B;
}

std::uint8_t VtCellAttr(VTermScreen* Screen, int X, int Y) {
  VTermScreenCell Cell{};
  vterm_screen_get_cell(Screen, VTermPos{Y - 1, X - 1}, &Cell);
  int Fg = PcColour(Cell.fg, true);
  int Bg = PcColour(Cell.bg, false);
  // Bold may come as the bright colour index or as a flag beside it.
  if (Cell.attrs.bold) Fg |= 8;
  if (Cell.attrs.reverse) std::swap(Fg, Bg);
  int A = (Fg & 15) | ((Bg & 7) << 4);
  // Bg only has bit 3 after reverse swaps in a bright foreground; that becomes the blink bit:
  // reversed bold red on black gives 0xC0.
  if (Cell.attrs.blink || (Bg & 8)) A |= 0x80;
  return static_cast<std::uint8_t>(A);
}

TVtScreen::TVtScreen(int Cols, int Rows) : Cols(Cols), Rows(Rows) {
  Vt = vterm_new(Rows, Cols);
  vterm_set_utf8(Vt, 1);
  Screen = vterm_obtain_screen(Vt);
  vterm_screen_reset(Screen, 1);
}

TVtScreen::~TVtScreen() { vterm_free(Vt); }

void TVtScreen::Feed(std::string_view Bytes) {
  const std::string Utf8 = Translator.Translate(Bytes);
  vterm_input_write(Vt, Utf8.data(), Utf8.size());
}

std::uint8_t TVtScreen::Char(int X, int Y) const {
  return X < 1 || X > Cols || Y < 1 || Y > Rows ? 0 : VtCellChar(Screen, X, Y);
}

std::uint8_t TVtScreen::Attr(int X, int Y) const {
  return X < 1 || X > Cols || Y < 1 || Y > Rows ? 0 : VtCellAttr(Screen, X, Y);
}

}  // namespace pty
