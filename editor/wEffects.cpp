#include "wEffects.h"

#include <array>
#include <cstdint>

#include "wEditState.h"
#include "wConsole.h"
#include "wDialogs.h"
#include "wIniFile.h"
#include "wMenuBox.h"
#include "wScreens.h"
#include "wStrUtil.h"
#include "wTyping.h"

Byte FxMode = FxNone;

namespace {

constexpr Byte KeyEscape = 27;

// Effect strings are held as strings of at most 255 characters.
std::string Held(std::string S) {
  if (S.size() > 255) S.resize(255);
  return S;
}

std::string CaseSection(int N) { return "CaseFx" + NumToStr(N); }

const char* const CaseKeys[4] = {"Capitals", "Lowers", "Numbers", "Symbols"};

// A chooser: the list in the dialog look with Header, the preview box beside
// it labelled at PreviewX, the items and previews Fill adds from the
// settings file; the number picked or 0 on Esc. The screen and the cursor
// are put back.
template <typename F>
Byte RunChooser(const char* Header, int PreviewX, F Fill) {
  const TSavedCursor Saved;
  SaveScreen(SavedScreen);
  const TIniFile Ini(SettingsFileName);
  TMenuList List;
  SetDialogList(List, Header);
  ShowBox(36, 7, 60, 18);
  WriteXY(PreviewX, 7, 11, " Preview ");
  Fill(List, Ini);
  List.Open(8, 7, 30, 18);
  List.Close();
  const Byte Result = List.ExitCode == KeyEscape ? 0 : static_cast<Byte>(List.Picked);
  RestoreScreen(SavedScreen);
  return Result;
}

Byte Attr(std::uint32_t Back, std::uint32_t Fore) { return static_cast<Byte>((Back * 16 + Fore) & 0xFF); }

}  // namespace

std::string IniReadString(std::string_view Section, std::string_view Key) {
  const TIniFile Ini(SettingsFileName);
  return Ini.ReadString(Section, Key, "");
}

std::string FadePreview(std::string_view Value) {
  std::string P;
  for (const char C : Value) {
    if (C == '|') P += '#';
    P += C;
  }
  P += '#';
  return P.substr(1);
}

Byte ChooseFontFx() {
  return RunChooser(" Font FX Select ", 38, [](TMenuList& List, const TIniFile& Ini) {
    for (int N = 1; N <= 10; ++N) {
      const std::string Value = Held(Ini.ReadString("FontFX", NumToStr(N), ""));
      List.Add(" " + NumToStr(N) + " " + Value, 0);
      // Inside the preview box: columns 40 to 59.
      WriteXYColours(40, N + 7, 7, 20, FadePreview(Value));
    }
  });
}

Byte ChooseCaseFx() {
  return RunChooser(" Case FX Select ", 43, [](TMenuList& List, const TIniFile& Ini) {
    static const char* const Samples[4] = {"AA", "aa", "88", "##"};
    for (int N = 1; N <= 10; ++N) {
      List.Add(" CaseFX No " + NumToStr(N), 0);
      for (int K = 0; K < 4; ++K) {
        const Byte A = PipeToAttr(Held(Ini.ReadString("CaseFX" + NumToStr(N), CaseKeys[K], "")));
        WriteXY(44 + 2 * K, N + 7, A, Samples[K]);
      }
    }
  });
}

Byte FadeFxAttr(char Key) {
  TGrChar& G = GrChar;
  if (Key == ' ') G.FadePos = 1;
  std::uint32_t Fore = 0, Back = 0;
  // A sequence without words has nothing to step through (the choice never
  // switches such a sequence on).
  if (G.FadeCount == 0) return 0;
  // Counted in an int: a sequence of 255 words must not wrap the position.
  int Pos = G.FadePos < 1 ? 1 : G.FadePos;
  // Background words are taken until a foreground word; each step moves on,
  // and the last word is kept until the next space.
  for (;;) {
    const std::int32_t N = StrToNum(WordGet(static_cast<Byte>(Pos), G.FadeList, '|'));
    const bool IsBack = N >= 16;
    if (IsBack)
      Back = static_cast<std::uint32_t>(N - 16);
    else
      Fore = static_cast<std::uint32_t>(N);
    ++Pos;
    if (Pos >= G.FadeCount) {
      Pos = G.FadeCount;
      break;
    }
    if (!IsBack) break;
  }
  G.FadePos = static_cast<Byte>(Pos);
  return Attr(Back, Fore);
}

const std::string& CaseFxClassString(char Key) {
  const Byte K = static_cast<Byte>(Key);
  if (K >= 65 && K <= 90) return GrChar.CaseCapitals;
  if (K >= 97 && K <= 122) return GrChar.CaseLowers;
  if (K >= 48 && K <= 57) return GrChar.CaseNumbers;
  return GrChar.CaseSymbols;
}

Byte CaseFxAttr(char Key) { return PipeToAttr(CaseFxClassString(Key)); }

bool SetFadeFx(Byte N, const TEffectReader& Read) {
  const std::string List = Held(Read("FontFx", NumToStr(N)));
  const Byte Count = WordCount(List, '|');
  // An empty slot keeps the effect that was on: replacing the sequence with
  // nothing would type every later key black on black.
  if (Count == 0) return false;
  GrChar.FadeNo = N;
  GrChar.FadeList = List;
  GrChar.FadeCount = Count;
  GrChar.FadePos = 1;
  FxMode = FxFade;
  return true;
}

bool SetCaseFx(Byte N, const TEffectReader& Read) {
  std::array<std::string, 4> Classes;
  bool Any = false;
  for (int K = 0; K < 4; ++K) {
    Classes[K] = Held(Read(CaseSection(N), CaseKeys[K]));
    Any = Any || !Classes[K].empty();
  }
  // As for FadeFX: a set with nothing stored keeps the effect that was on.
  if (!Any) return false;
  GrChar.CaseNo = N;
  GrChar.CaseCapitals = Classes[0];
  GrChar.CaseLowers = Classes[1];
  GrChar.CaseNumbers = Classes[2];
  GrChar.CaseSymbols = Classes[3];
  FxMode = FxCase;
  return true;
}

bool UseFadeFx() {
  const Byte N = ChooseFontFx();
  return N != 0 && SetFadeFx(N, IniReadString);
}

bool UseCaseFx() {
  const Byte N = ChooseCaseFx();
  return N != 0 && SetCaseFx(N, IniReadString);
}
