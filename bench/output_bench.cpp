// Terminal output: the SGR change, printing one character, and redrawing a
// full screen of a busy picture (bytes and writes per redraw as counters).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>

#include "m_Output.h"

namespace {

void NullSink(std::string_view S) { benchmark::DoNotOptimize(S.data()); }

void BM_AttrToAnsi(benchmark::State& State) {
  TOutput Out(true, NullSink);
  unsigned Pair = 0;
  for (auto _ : State) {
    Out.TextAttr = static_cast<Byte>(Pair >> 8);
    benchmark::DoNotOptimize(Out.AttrToAnsi(static_cast<Byte>(Pair)));
    Pair = (Pair + 40503) & 0xFFFF;  // walks all 65,536 pairs
  }
}
BENCHMARK(BM_AttrToAnsi);

void BM_WriteChar(benchmark::State& State) {
  TOutput Out(true, NullSink);
  char Ch = 'A';
  for (auto _ : State) {
    Out.WriteChar(Ch);
    Ch = Ch == 'Z' ? 'A' : static_cast<char>(Ch + 1);
  }
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_WriteChar);

// Block, shade and line characters (128..255): raw CP437 bytes (argument 0)
// against the UTF-8 of their glyphs (argument 1), one table look-up per cell.
void BM_WriteCharHigh(benchmark::State& State) {
  const auto Charset = State.range(0) == 0 ? TTermCharset::Cp437 : TTermCharset::Utf8;
  std::int64_t Bytes = 0;
  TOutput Out(true, [&](std::string_view S) { Bytes += static_cast<std::int64_t>(S.size()); }, Charset);
  unsigned Ch = 128;
  Bytes = 0;
  for (auto _ : State) {
    Out.WriteChar(static_cast<char>(Ch));
    Ch = Ch == 255 ? 128 : Ch + 1;
  }
  State.SetItemsProcessed(State.iterations());
  State.SetLabel(Charset == TTermCharset::Cp437 ? "cp437" : "utf8");
  State.counters["bytes_per_char"] = static_cast<double>(Bytes) / static_cast<double>(State.iterations());
}
BENCHMARK(BM_WriteCharHigh)->Arg(0)->Arg(1);

// Argument 0: raw CP437 bytes; 1: UTF-8.
void BM_PutScreenImageBusy(benchmark::State& State) {
  std::int64_t Bytes = 0, Writes = 0;
  TOutput Out(
      true,
      [&](std::string_view S) {
        Bytes += static_cast<std::int64_t>(S.size());
        ++Writes;
      },
      State.range(0) == 0 ? TTermCharset::Cp437 : TTermCharset::Utf8);
  // Every cell differs from its neighbour in colour and character.
  TConsoleImageRec Image;
  Out.ClearImage(Image);
  std::uint32_t Seed = 12345;
  for (int Y = 1; Y <= 25; ++Y) {
    for (int X = 1; X <= 80; ++X) {
      Seed = Seed * 1103515245u + 12345u;
      Image.At(X, Y) = TCharInfo{static_cast<Byte>(Seed >> 16), static_cast<Byte>(176 + (Seed >> 8) % 48)};
    }
  }
  Bytes = Writes = 0;
  for (auto _ : State) {
    Out.PutScreenImage(Image);
    benchmark::ClobberMemory();
  }
  const double N = static_cast<double>(State.iterations());
  State.counters["bytes_per_call"] = static_cast<double>(Bytes) / N;
  State.counters["writes_per_call"] = static_cast<double>(Writes) / N;
}
BENCHMARK(BM_PutScreenImageBusy)->Arg(0)->Arg(1);

}  // namespace
