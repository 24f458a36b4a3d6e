// A VT terminal's screen (libvterm) that a file's bytes are fed to, as a
// user would cat an ANSI file: CP437 glyphs, every control byte acted on as
// a VT terminal does, deferred wrap at the last column. Also the cell
// reading that the pseudo-terminal's screen shares.
#pragma once

#include <cstdint>
#include <string_view>

#include "Cp437.h"

struct VTerm;
struct VTermScreen;

namespace pty {

// The CP437 byte (a never-written cell is a blank) and the PC attribute
// (foreground 0-15 with bold as bright, background 0-7, bit 7 blink) of the
// cell at 1-based column X, row Y of a libvterm screen.
std::uint8_t VtCellChar(VTermScreen* Screen, int X, int Y);
std::uint8_t VtCellAttr(VTermScreen* Screen, int X, int Y);

class TVtScreen {
 public:
  TVtScreen(int Cols = 80, int Rows = 25);
  ~TVtScreen();
  TVtScreen(const TVtScreen&) = delete;
  TVtScreen& operator=(const TVtScreen&) = delete;

  void Feed(std::string_view Bytes);
  std::uint8_t Char(int X, int Y) const;
  std::uint8_t Attr(int X, int Y) const;

 private:
  int Cols, Rows;
  VTerm* Vt = nullptr;
  VTermScreen* Screen = nullptr;
  TCp437Translator Translator{true};
};

}  // namespace pty
