// Feeds arbitrary bytes to the ANSI interpreter in blocks whose sizes the
// input chooses, and checks that the cursor never leaves the buffer.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "tarvello_ansiloader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static auto Ansi = std::make_unique<TMsgBaseAnsi>();
  Ansi->Clear();
  if (Size == 0) return 0;
  std::size_t Block = Data[0] % 64 + 1;
  std::size_t Pos = 1;
  while (Pos < Size) {
    std::size_t N = Size - Pos < Block ? Size - Pos : Block;
    bool End = Ansi->ProcessBuffer(Data + Pos, static_cast<std::uint16_t>(N));
    if (Ansi->CurX < 1 || Ansi->CurX > 80 || Ansi->CurY < 1 || Ansi->CurY > AnsiMaxLines ||
        Ansi->Lines > AnsiMaxLines || Ansi->EscParams.size() > 255)
      __builtin_trap();
    if (End) break;
    Pos += N;
  }
  return 0;
}
