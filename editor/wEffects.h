// Colour effects of typing: FadeFX steps through a sequence of colours, one
// step per typed key, starting again at every space; CaseFX colours capital
// letters, lower-case letters, digits and other symbols each in their own
// colour. The sequences and sets live in the settings file (sections
// "FontFx", keys "1" to "10", and "CaseFx1" to "CaseFx10", keys "Capitals",
// "Lowers", "Numbers", "Symbols"); this unit reads them, offers them in two
// choosers and computes the attribute of each typed key.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "wTypes.h"

constexpr Byte FxNone = 0;
constexpr Byte FxFade = 10;
constexpr Byte FxCase = 11;

// The effect typing uses: FxNone, FxFade or FxCase.
extern Byte FxMode;

// The value of Key in Section of the settings file in the current directory;
// empty when the file or the key is missing.
std::string IniReadString(std::string_view Section, std::string_view Key);

// The list of the ten FadeFX sequences with a preview of each: 1 to 10, or 0
// on Esc. The screen and the cursor are put back.
Byte ChooseFontFx();
// The list of the ten CaseFX sets with a sample of each class: 1 to 10, or 0
// on Esc.
Byte ChooseCaseFx();

// The preview of a FadeFX sequence: every pipe code followed by one "#", so
// each colour shows as one cell.
std::string FadePreview(std::string_view Value);

// The attribute of a typed key under FadeFX; moves on in the sequence.
Byte FadeFxAttr(char Key);
// The attribute of a typed key under CaseFX: its class's colour string.
Byte CaseFxAttr(char Key);
// The class string of Key in the CaseFX state.
const std::string& CaseFxClassString(char Key);

// Switches on FadeFX sequence N (1 to 10) or CaseFX set N as Read gives its
// strings (the menu reads them with IniReadString); false, with the effect
// that was on kept, when the slot holds nothing. Strings longer than 255
// characters are cut.
using TEffectReader = std::function<std::string(std::string_view Section, std::string_view Key)>;
bool SetFadeFx(Byte N, const TEffectReader& Read);
bool SetCaseFx(Byte N, const TEffectReader& Read);

// The Fonts menu's two effect choices. FadeFX: the chooser, then the chosen
// sequence becomes the effect. CaseFX: the same for a set. True when an
// effect was switched on; Esc, or a slot with nothing stored, changes nothing
// and gives false.
bool UseFadeFx();
bool UseCaseFx();
