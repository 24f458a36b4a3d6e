// Feeds arbitrary file tails to the SAUCE reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "wANSI.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  RecSauceInfo R;
  bool Has = SauceFromBytes(Data, Size, R);
  if (Has != IsSauceRecord(R) && Size >= SauceRecordSize) __builtin_trap();
  std::string Title(R.Title, sizeof R.Title);
  (void)FilterPrintable(Title);
  return 0;
}
