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

void BM_PutScreenImageBusy(benchmark::State& State) {
  std::int64_t Bytes = 0, Writes = 0;
  TOutput Out(true, [&](std::string_view S) {
    Bytes += static_cast<std::int64_t>(S.size());
    ++Writes;
  });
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
BENCHMARK(BM_PutScreenImageBusy);

}  // namespace
