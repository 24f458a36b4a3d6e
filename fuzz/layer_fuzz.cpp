// Feeds arbitrary bytes to the single-layer native reader and checks that a
// loaded layer's name, cursor and region stay inside their ranges.
#include <cstddef>
#include <cstdint>

#include "wExport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TConsoleImageRec Image{};
  TLayerRec Rec{};
  if (!LayerFromBytes(Data, Size, Image, Rec)) return 0;
  if (Rec.NameLen > 12 || Image.CursorX < 1 || Image.CursorX > 80 || Image.CursorY < 1 ||
      Image.CursorY > 25 || Image.X1 < 1 || Image.X2 > 80 || Image.X1 > Image.X2 || Image.Y1 < 1 ||
      Image.Y2 > 25 || Image.Y1 > Image.Y2)
    __builtin_trap();
  (void)ImageUsedLines(Image);
  (void)AnsiFileBytes(Image, PrepHome, ImageUsedLines(Image));
  return 0;
}
