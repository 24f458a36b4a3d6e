// Builds TheDraw font collections byte by byte for tests: a font is a name,
// a type, a spacing and its glyphs (each the glyph's bytes as the file holds
// them: width, height, cells, end byte).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tdf_build {

using Bytes = std::vector<std::uint8_t>;

// The 20-byte file signature with Text (18 characters) as its text.
inline Bytes Sig(const char* Text = "TheDraw FONTS file") {
  Bytes B(20);
  B[0] = 19;
  for (int I = 0; I < 18; ++I) B[1 + I] = static_cast<std::uint8_t>(Text[I]);
  B[19] = 26;
  return B;
}

struct TFontSpec {
  TFontSpec(std::string N = "Test", std::uint8_t T = 2, std::uint8_t S = 1, std::map<char, Bytes> G = {})
      : Name(std::move(N)), Type(T), Spacing(S), Glyphs(std::move(G)) {}
  std::string Name;
  std::uint8_t Type;  // 0 Outline, 1 Block, 2 Color
  std::uint8_t Spacing;
  std::map<char, Bytes> Glyphs;
  std::uint8_t Sig1 = 0xAA;
  int ClaimedBlock = -1;  // a block size other than the real one
};

// Header and glyph block of one font; the offsets follow the map's order.
inline Bytes FontBytes(const TFontSpec& S) {
  Bytes Block;
  std::vector<std::uint16_t> Offsets(94, 0xFFFF);
  for (const auto& [Ch, G] : S.Glyphs) {
    Offsets[static_cast<std::uint8_t>(Ch) - 33] = static_cast<std::uint16_t>(Block.size());
    Block.insert(Block.end(), G.begin(), G.end());
  }
  Bytes H{0x55, S.Sig1, 0x00, 0xFF, static_cast<std::uint8_t>(S.Name.size())};
  std::string Name = S.Name;
  Name.resize(12, '\0');
  H.insert(H.end(), Name.begin(), Name.end());
  H.insert(H.end(), {0, 0, 0, 0, S.Type, S.Spacing});
  const std::uint16_t Size = S.ClaimedBlock >= 0 ? static_cast<std::uint16_t>(S.ClaimedBlock)
                                                 : static_cast<std::uint16_t>(Block.size());
  H.push_back(static_cast<std::uint8_t>(Size & 0xFF));
  H.push_back(static_cast<std::uint8_t>(Size >> 8));
  for (std::uint16_t O : Offsets) {
    H.push_back(static_cast<std::uint8_t>(O & 0xFF));
    H.push_back(static_cast<std::uint8_t>(O >> 8));
  }
  H.insert(H.end(), Block.begin(), Block.end());
  return H;
}

inline Bytes Collection(const std::vector<TFontSpec>& Fonts) {
  Bytes B = Sig();
  for (const TFontSpec& F : Fonts) {
    const Bytes FB = FontBytes(F);
    B.insert(B.end(), FB.begin(), FB.end());
  }
  return B;
}

inline std::string AsString(const Bytes& B) { return std::string(B.begin(), B.end()); }

}  // namespace tdf_build
