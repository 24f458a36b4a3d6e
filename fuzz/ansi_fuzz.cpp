// Feeds arbitrary bytes to the ANSI interpreter twice, whole and in blocks
// whose sizes the input chooses: the cursor never leaves the buffer, and a
// sequence or pipe code split between blocks reads as if it were whole.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "tarvello_ansiloader.h"

namespace {

bool Feed(TMsgBaseAnsi& A, const std::uint8_t* Data, std::size_t Size, std::size_t Block) {
  for (std::size_t Pos = 0; Pos < Size; Pos += Block) {
    const std::size_t N = Size - Pos < Block ? Size - Pos : Block;
    const bool End = A.ProcessBuffer(Data + Pos, static_cast<std::uint16_t>(N));
    if (A.CurX < 1 || A.CurX > 80 || A.CurY < 1 || A.CurY > AnsiMaxLines || A.Lines > AnsiMaxLines ||
        A.EscParams.size() > 255)
      __builtin_trap();
    if (End) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static auto Whole = std::make_unique<TMsgBaseAnsi>();
  static auto Split = std::make_unique<TMsgBaseAnsi>();
  if (Size == 0) return 0;
  const std::size_t Block = Data[0] % 64 + 1;
  ++Data;
  --Size;
  Whole->Clear();
  Split->Clear();
  const bool E1 = Feed(*Whole, Data, Size, 65535);
  const bool E2 = Feed(*Split, Data, Size, Block);
  if (E1 != E2 || Whole->CurX != Split->CurX || Whole->CurY != Split->CurY || Whole->Attr != Split->Attr ||
      Whole->Lines != Split->Lines)
    __builtin_trap();
  const int Last = Whole->CurY > Whole->Lines ? Whole->CurY : Whole->Lines;
  if (std::memcmp(Whole->Data, Split->Data, sizeof(RecMessageLine) * static_cast<std::size_t>(Last)) != 0)
    __builtin_trap();
  return 0;
}
