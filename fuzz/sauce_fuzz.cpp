// Feeds arbitrary file tails to the SAUCE reader and the comment-block reader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "wANSI.h"
#include "wFileCmds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  RecSauceInfo R;
  bool Has = SauceFromBytes(Data, Size, R);
  if (Has != IsSauceRecord(R) && Size >= SauceRecordSize) __builtin_trap();
  // The file reader hands over only the last 128 bytes (or the whole of a
  // shorter file): the record must come out the same.
  const std::size_t Tail = Size < SauceRecordSize ? Size : SauceRecordSize;
  RecSauceInfo T;
  if (SauceFromBytes(Data + (Size - Tail), Tail, T) != Has || std::memcmp(&T, &R, sizeof R) != 0) __builtin_trap();
  std::string Title(R.Title, sizeof R.Title);
  (void)FilterPrintable(Title);
  // The comment block the record announces, read from the same tail.
  auto Lines = SauceCommentsFromTail(Data, Size, R.Comments);
  if (!Lines.empty() && (Lines.size() != R.Comments || Size < 133 + 64 * Lines.size())) __builtin_trap();
  return 0;
}
