// Feeds arbitrary bytes to the ANSI interpreter three times: whole, in blocks
// whose size the input chooses, and cut in two at a point the input chooses.
// The cursor never leaves the buffer, and a sequence or pipe code split
// between buffers reads as if it were whole: the same cells, cursor and
// colour, and the same pipe code or sequence still waiting at the end, and
// again the same once the end of the stream has been handled.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "tarvello_ansiloader.h"

namespace {

// Feeds Data in buffers of at most Block bytes, the first ending at Cut;
// true when the interpreter reported the end of the stream.
bool Feed(TMsgBaseAnsi& A, const std::uint8_t* Data, std::size_t Size, std::size_t Block, std::size_t Cut) {
  for (std::size_t Pos = 0; Pos < Size;) {
    std::size_t N = Size - Pos < Block ? Size - Pos : Block;
    if (Pos < Cut && Pos + N > Cut) N = Cut - Pos;
    const bool End = A.ProcessBuffer(Data + Pos, static_cast<std::uint16_t>(N));
    if (A.CurX < 1 || A.CurX > 80 || A.CurY < 1 || A.CurY > AnsiMaxLines || A.Lines > AnsiMaxLines ||
        A.EscParams.size() > 255 || A.PipeCode.size() > 1 || (!A.PipePending && !A.PipeCode.empty()))
      __builtin_trap();
    if (End) return true;
    Pos += N;
  }
  return false;
}

int LastLine(const TMsgBaseAnsi& A) { return A.CurY > A.Lines ? A.CurY : A.Lines; }

// Traps unless both interpreters hold the same cells and the same state.
void ExpectSame(const TMsgBaseAnsi& A, const TMsgBaseAnsi& B) {
  if (A.CurX != B.CurX || A.CurY != B.CurY || A.Attr != B.Attr || A.Lines != B.Lines || A.SavedX != B.SavedX ||
      A.SavedY != B.SavedY || A.PipePending != B.PipePending || A.PipeCode != B.PipeCode ||
      A.EscState != B.EscState || A.EscParams != B.EscParams)
    __builtin_trap();
  const int Last = LastLine(A) > LastLine(B) ? LastLine(A) : LastLine(B);
  if (std::memcmp(A.Data, B.Data, sizeof(RecMessageLine) * static_cast<std::size_t>(Last)) != 0)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static auto Whole = std::make_unique<TMsgBaseAnsi>();
  static auto Blocks = std::make_unique<TMsgBaseAnsi>();
  static auto Halves = std::make_unique<TMsgBaseAnsi>();
  if (Size < 3) return 0;
  const std::size_t Block = Data[0] % 64 + 1;
  const std::size_t CutChoice = Data[1] | std::size_t{Data[2]} << 8;
  Data += 3;
  Size -= 3;
  const std::size_t Cut = CutChoice % (Size + 1);
  Whole->Clear();
  Blocks->Clear();
  Halves->Clear();
  const bool E1 = Feed(*Whole, Data, Size, 65535, Size);
  const bool E2 = Feed(*Blocks, Data, Size, Block, Size);
  const bool E3 = Feed(*Halves, Data, Size, 65535, Cut);
  if (E1 != E2 || E1 != E3) __builtin_trap();
  ExpectSame(*Whole, *Blocks);
  ExpectSame(*Whole, *Halves);
  // A stream that ran out without its end: what still waits is settled the
  // same way however the stream was cut.
  if (!E1) {
    Whole->EndOfStream();
    Blocks->EndOfStream();
    Halves->EndOfStream();
    if (Whole->PipePending || !Whole->PipeCode.empty()) __builtin_trap();
    ExpectSame(*Whole, *Blocks);
    ExpectSame(*Whole, *Halves);
  }
  return 0;
}
