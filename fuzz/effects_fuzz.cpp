// The colour effects on settings files of arbitrary bytes: every FadeFX
// sequence and CaseFX set is switched on through the editor's own loaders,
// as the Fonts menu does, then steps through a run of typed keys; every
// attribute stays a byte without the position leaving the sequence.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "wEditState.h"
#include "wEffects.h"
#include "wIniFile.h"
#include "wTyping.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  TIniFile Ini("");
  Ini.SetText(Bytes);
  const TEffectReader Read = [&Ini](std::string_view Section, std::string_view Key) {
    return Ini.ReadString(Section, Key, "");
  };
  static const char Keys[] = " aZ9@~ q|0";
  for (Byte N = 1; N <= 10; ++N) {
    GrChar.FadeList.clear();
    GrChar.FadeCount = 0;
    if (SetFadeFx(N, Read)) {
      if (GrChar.FadeList.size() > 255 || GrChar.FadeCount == 0 || GrChar.FadePos != 1) __builtin_trap();
      for (int K = 0; K < 40; ++K) {
        (void)FadeFxAttr(Keys[K % (sizeof Keys - 1)]);
        if (GrChar.FadePos < 1 || GrChar.FadePos > GrChar.FadeCount) __builtin_trap();
      }
    }
    (void)FadePreview(GrChar.FadeList);
    if (SetCaseFx(N, Read))
      for (char K : Keys) (void)CaseFxAttr(K);
  }
  FxMode = FxNone;
  return 0;
}
