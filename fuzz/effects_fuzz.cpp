// The colour effects on settings files of arbitrary bytes: every FadeFX
// sequence and CaseFX set read from them steps through a run of typed keys,
// and every attribute stays a byte without the position leaving the
// sequence.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "wEditState.h"
#include "wEffects.h"
#include "wIniFile.h"
#include "wStrUtil.h"
#include "wTyping.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  TIniFile Ini("");
  Ini.SetText(Bytes);
  static const char Keys[] = " aZ9@~ q|0";
  for (int N = 1; N <= 10; ++N) {
    std::string List = Ini.ReadString("FontFx", NumToStr(N), "");
    if (List.size() > 255) List.resize(255);
    GrChar.FadeList = List;
    GrChar.FadeCount = WordCount(List, '|');
    GrChar.FadePos = 1;
    for (int K = 0; K < 40; ++K) {
      (void)FadeFxAttr(Keys[K % (sizeof Keys - 1)]);
      if (GrChar.FadeCount > 0 && (GrChar.FadePos < 1 || GrChar.FadePos > GrChar.FadeCount)) __builtin_trap();
    }
    (void)FadePreview(List);
    for (const char* Class : {"Capitals", "Lowers", "Numbers", "Symbols"})
      (void)PipeToAttr(Ini.ReadString("CaseFx" + NumToStr(N), Class, ""));
  }
  return 0;
}
