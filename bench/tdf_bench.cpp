// TheDraw fonts: loading the 34-font collection of the corpus, a line of
// glyphs drawn as typing draws it (on screen, output to a null sink, and
// into a layer image; skipped when the corpus is absent), and a glyph
// without its end byte typed from a collection replaced since it was loaded
// by a 20 MB file of bytes that end no glyph.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "BenchArt.h"
#include "m_Output.h"
#include "wConsole.h"
#include "wFileIO.h"
#include "wTDF.h"

namespace {

const std::string kBigCollection = std::string(TARVELLO_CORPUS) + "/tdf/tdfonts-3.tdf";

void NullSink(std::string_view S) { benchmark::DoNotOptimize(S.data()); }

void BM_LoadFontFile34Fonts(benchmark::State& State) {
  if (!FileExists(kBigCollection)) {
    State.SkipWithError("no corpus");
    return;
  }
  for (auto _ : State) benchmark::DoNotOptimize(LoadFontFile(kBigCollection));
}
BENCHMARK(BM_LoadFontFile34Fonts)->Unit(benchmark::kMicrosecond);

// "TARVELLO" in the collection's second font (Metal, a Color font, 11 rows):
// each glyph drawn on screen and then into the layer image, as a typed key is.
void BM_TypeALineOfGlyphs(benchmark::State& State) {
  if (!FileExists(kBigCollection) || !LoadFontFile(kBigCollection) || !SelectFont(2)) {
    State.SkipWithError("no corpus");
    return;
  }
  TOutput Out(true, NullSink);
  ConsoleOut = &Out;
  TConsoleImageRec Layer{};
  const std::string Text = "TARVELLO";
  for (auto _ : State) {
    Byte X = 1;
    for (char Ch : Text) {
      const Byte W = DrawColorGlyph(X, 2, static_cast<Byte>(Ch));
      PutColorGlyph(Layer, X, 2, static_cast<Byte>(Ch));
      X = static_cast<Byte>(X + W + TdfHeader.Spacing);
    }
    benchmark::DoNotOptimize(Layer);
  }
  ConsoleOut = nullptr;
}
BENCHMARK(BM_TypeALineOfGlyphs)->Unit(benchmark::kMicrosecond);

// One Block font whose glyph "N" (3 by 1, the last of its block) has no end
// byte, loaded and then grown to 20 MB with non-zero bytes behind it: each
// typed "N" reads up to the end of the font's block, not into the 20 MB.
void BM_TypeAGlyphWithoutEndFromAReplaced20MBCollection(benchmark::State& State) {
  const std::string Dir = bench_art::MakeScratchDir("tarvello-bench-"), File = Dir + "/big.tdf";
  if (Dir.empty()) {
    State.SkipWithError("no temporary directory");
    return;
  }
  std::string Bytes(reinterpret_cast<const char*>(EmptyFontFileBytes("Big", FontBlock).data()), 233);
  const std::size_t N = TdfSignatureSize + 25 + ('N' - 33) * 2;
  Bytes[N] = Bytes[N + 1] = 0;     // "N" at offset 0
  Bytes[TdfSignatureSize + 23] = 4;  // a block of four bytes
  Bytes += std::string("\x03\x01nn", 4);
  std::ofstream(File, std::ios::binary) << Bytes;
  if (!LoadFontFile(File)) {
    State.SkipWithError("the collection did not load");
    std::filesystem::remove_all(Dir);
    return;
  }
  Bytes.resize(20 << 20, 'p');
  std::ofstream(File, std::ios::binary) << Bytes;
  TOutput Out(true, NullSink);
  ConsoleOut = &Out;
  TConsoleImageRec Layer{};
  for (auto _ : State) {
    DrawBlockGlyph(1, 2, 'N');
    PutBlockGlyph(Layer, 1, 2, 7, 'N');
    benchmark::DoNotOptimize(Layer);
  }
  ConsoleOut = nullptr;
  ResetFontState();
  std::filesystem::remove_all(Dir);
}
BENCHMARK(BM_TypeAGlyphWithoutEndFromAReplaced20MBCollection)->Unit(benchmark::kMicrosecond);

}  // namespace
