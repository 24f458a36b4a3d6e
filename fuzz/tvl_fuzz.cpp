// Feeds arbitrary bytes to the multi-layer native reader and checks the
// layers it takes: never more than asked for, every field in range.
#include <cstddef>
#include <cstdint>

#include "wNativeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TNativeLayers Out;
  if (!NativeLayersFromBytes(Data, Size, 30, Out)) return 0;
  if (Out.Recs.size() > 30 || Out.Recs.size() != Out.Images.size()) __builtin_trap();
  if ((Out.Recs.size() + Out.Skipped) * NativeRecordSize + (Out.HasSauce ? SauceRecordSize : 0) != Size)
    __builtin_trap();
  for (std::size_t I = 0; I < Out.Recs.size(); ++I)
    if (Out.Recs[I].NameLen > 12 || Out.Images[I].X1 < 1 || Out.Images[I].Y2 > 25) __builtin_trap();
  return 0;
}
