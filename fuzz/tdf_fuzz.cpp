// The TheDraw collection reader: the walk through a collection's fonts, as
// loading a collection does, and the decoding of every glyph that a listed
// font's offsets point at, found and decoded as the glyph commands do.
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
    for (int Ch = 32; Ch <= 127; ++Ch) {
      // Where the glyph commands read it, as they find it.
      const std::int64_t At = GlyphFilePosition(F.Position, H, static_cast<Byte>(Ch));
      if (At < 0) continue;
      const std::size_t Pos = static_cast<std::size_t>(At);
      if (Pos >= Size) continue;
      TGlyph G;
      DecodeGlyph(Data + Pos, Size - Pos, H.FontType == FontColor, G);
    }
  }
  return 0;
}
