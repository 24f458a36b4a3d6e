// The ROM tile reader and decoders on arbitrary bytes: the first four bytes
// pick a start offset, the rest is the file. Every page of both layouts is drawn
// into an image; no pixel may land off the screen and no read may reach
// past the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "wRomGameBoy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 4) return 0;
  std::int32_t Offset = 0;
  std::memcpy(&Offset, Data, 4);
  const std::uint8_t* File = Data + 4;
  const std::int64_t FileSize = static_cast<std::int64_t>(Size - 4);
  TConsoleImageRec Image{};
  for (TRomLayout Layout : {TRomLayout::GameBoy, TRomLayout::Planar}) {
    for (std::int32_t Start : {Offset, Offset & 0xFFFF, 0}) {
      RenderRomPage(
          Layout, FileSize, Start,
          [&](std::int64_t At, Byte* Tile) {
            // The page asks only for tiles inside the file, which the reader gives.
            if (At < 0 || At + RomTileBytes > FileSize) std::abort();
            if (!RomTileFromBytes(File, FileSize, At, Tile)) std::abort();
            return true;
          },
          [&](int X, int Y, Byte V) {
            if (X < 1 || X > 80 || Y < 1 || Y > 24 || V > 3) std::abort();
            Image.At(X, Y) = TCharInfo{RomPixelAttr(V), RomPixelChar};
          });
    }
    // The reader refuses every tile that does not lie wholly in the file.
    Byte Tile[RomTileBytes];
    for (std::int64_t At : {static_cast<std::int64_t>(Offset), FileSize - RomTileBytes + 1, FileSize - RomTileBytes,
                            std::int64_t{-1}, std::int64_t{INT64_MAX}})
      if (RomTileFromBytes(File, FileSize, At, Tile) != (At >= 0 && At <= FileSize - RomTileBytes)) std::abort();
    // From an offset inside the file the scroll keys never leave it.
    std::int32_t O = FileSize > 0 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(Offset) % FileSize) : 0;
    for (char Key : {'e', 'c', 'd', 'w', 'x', 's', 'e', 'e'}) {
      const std::int32_t Was = O;
      O = RomScrollOffset(Key, O, FileSize);
      if (O != Was && (O < 0 || O >= FileSize)) std::abort();
    }
  }
  return 0;
}
