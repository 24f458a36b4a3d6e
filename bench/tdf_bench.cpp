// TheDraw fonts: loading the 34-font collection of the corpus, and a line
// of glyphs drawn as typing draws it (on screen, output to a null sink, and
// into a layer image). Skipped when the corpus is absent.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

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

}  // namespace
