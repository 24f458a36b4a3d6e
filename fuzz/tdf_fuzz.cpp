// The TheDraw collection reader: the walk through a collection's fonts and
// the decoding of every glyph that a listed font's offsets point at.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "wTDF.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TTDFont Sig{};
  std::vector<TFontRecord> Fonts;
  if (!ParseFontCollection(Data, Size, Sig, Fonts)) return 0;
  for (const TFontRecord& F : Fonts) {
    TFontHeader H;
    std::memcpy(&H, Data + F.Position, sizeof H);
    if (!IsValidFontHeader(H)) __builtin_trap();
    (void)BuildGlyphMap(H);
    for (int Ch = 33; Ch <= 126; ++Ch) {
      const std::uint16_t Off = GlyphOffset(H, static_cast<Byte>(Ch));
      if (Off == 0xFFFF) continue;
      const std::size_t Pos = static_cast<std::size_t>(F.Position) + TdfHeaderSize + Off;
      if (Pos >= Size) continue;
      TGlyph G;
      DecodeGlyph(Data + Pos, Size - Pos, H.FontType == FontColor, G);
    }
  }
  return 0;
}
