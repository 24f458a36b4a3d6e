// The ANSI interpreter's rendering rate on the corpus art (bytes per second
// of ANSI handled), and the cost of opening a 25-row and a 5000-line ANSI
// file into a layer (file read, rendering, copy). The corpus is read from
// TARVELLO_CORPUS; without it the benchmarks report an error and skip.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BenchArt.h"
#include "tarvello_ansiloader.h"
#include "wConsole.h"
#include "wExport.h"

namespace {

namespace fs = std::filesystem;

void BM_InterpreterCorpus(benchmark::State& State) {
  static const std::string Art = bench_art::CorpusArt();
  if (Art.empty()) {
    State.SkipWithError("corpus not found");
    return;
  }
  auto A = std::make_unique<TMsgBaseAnsi>();
  const Byte* P = reinterpret_cast<const Byte*>(Art.data());
  for (auto _ : State) {
    A->CurX = 1;
    A->CurY = 1;
    for (std::size_t Pos = 0; Pos < Art.size(); Pos += 4096) {
      std::size_t N = std::min<std::size_t>(4096, Art.size() - Pos);
      if (A->ProcessBuffer(P + Pos, static_cast<std::uint16_t>(N))) break;
    }
    benchmark::DoNotOptimize(A->Data[0].Cell[0]);
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Art.size()));
}
BENCHMARK(BM_InterpreterCorpus);

// Opening an ANSI file into a layer, the file read, the rendering and the
// copy into the layer: a real picture of 25 rows (argument 25) and 5000
// lines cut from the corpus art (argument 5000).
void BM_OpenAnsiFile(benchmark::State& State) {
  const int Lines = static_cast<int>(State.range(0));
  const std::string Name =
      Lines == 25 ? (fs::path(TARVELLO_CORPUS) / bench_art::PictureOf25Rows).string()
                  : bench_art::ArtFile("tarvello_bench_" + std::to_string(Lines) + ".ans", Lines);
  if (Name.empty() || !fs::exists(Name)) {
    State.SkipWithError("corpus not found");
    return;
  }
  TConsoleImageRec Image;
  ClearImage(Image);
  for (auto _ : State) {
    bool Ok = LoadAnsiFile(Name, Image);
    benchmark::DoNotOptimize(Ok);
    benchmark::DoNotOptimize(Image.Data.Line[0].Cell[0]);
  }
  State.counters["file_bytes"] = static_cast<double>(fs::file_size(Name));
  if (Lines != 25) fs::remove(Name);
}
BENCHMARK(BM_OpenAnsiFile)->Arg(25)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// What a save writes: a cleared layer, and a corpus picture opened and saved
// again as ANSI (its own file size as a counter beside it).
void BM_SaveLayerAsAnsi(benchmark::State& State) {
  const std::string Name = (fs::path(TARVELLO_CORPUS) / "ansi/enigma-bbs/MATRIX.ANS").string();
  TConsoleImageRec Cleared, Art;
  ClearImage(Cleared);
  ClearImage(Art);
  if (!LoadAnsiFile(Name, Art)) {
    State.SkipWithError("corpus not found");
    return;
  }
  std::size_t Bytes = 0;
  for (auto _ : State) {
    std::string S = AnsiFileBytes(Art, PrepNone, ImageUsedLines(Art));
    Bytes = S.size();
    benchmark::DoNotOptimize(S.data());
  }
  State.counters["cleared_layer_bytes"] = static_cast<double>(AnsiFileBytes(Cleared, PrepNone, 25).size());
  State.counters["art_saved_bytes"] = static_cast<double>(Bytes);
  State.counters["art_file_bytes"] = static_cast<double>(fs::file_size(Name));
}
BENCHMARK(BM_SaveLayerAsAnsi);

}  // namespace
