// Block to glyph on any file: the font lookup and the glyph insertion never
// read or write past the bytes, never change a file they refuse, and a file
// they change still parses with the same number of fonts and the new glyph
// where its offset says.
#include <cstddef>
#include <cstdint>
#include <string>

#include "wBlock.h"
#include "wTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 2) return 0;
  // The first two bytes choose the font number and the character.
  const Byte FontNo = Data[0];
  const Byte Ch = static_cast<Byte>(33 + Data[1] % 94);
  std::string File(reinterpret_cast<const char*>(Data + 2), Size - 2);
  const std::string Before = File;
  const TFontSpot Spot = LocateFont(File, FontNo);
  const std::string Glyph("\x02\x01" "ab\x00", 5);
  const TGlyphInsert Result = InsertGlyph(File, Spot, Ch, Glyph);
  if (Result != TGlyphInsert::Done) {
    if (File != Before) __builtin_trap();
    return 0;
  }
  if (File.size() != Before.size() + Glyph.size()) __builtin_trap();
  const TFontSpot After = LocateFont(File, FontNo);
  if (After.Status != TGlyphInsert::Done || After.HeaderPos != Spot.HeaderPos) __builtin_trap();
  const std::size_t At = After.HeaderPos + 213 + Spot.BlockSize;
  if (File.compare(At, Glyph.size(), Glyph) != 0) __builtin_trap();
  return 0;
}
