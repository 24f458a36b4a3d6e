// The colour effects: the attribute FadeFX and CaseFX give each typed key,
// the two choosers and the Fonts menu's choice of an effect from the
// settings file.
#include "EditorFixture.h"
#include "wEffects.h"
#include "wStrUtil.h"

#include <cstring>

namespace {

class EffectsTest : public EditorTest {
 protected:
  void SetFade(const std::string& List) {
    GrChar.FadeList = List;
    GrChar.FadeCount = WordCount(List, '|');
    GrChar.FadePos = 1;
    FxMode = FxFade;
  }
  void SetCase(const std::string& Caps, const std::string& Lows, const std::string& Nums, const std::string& Syms) {
    GrChar.CaseCapitals = Caps;
    GrChar.CaseLowers = Lows;
    GrChar.CaseNumbers = Nums;
    GrChar.CaseSymbols = Syms;
    FxMode = FxCase;
  }
  std::vector<int> LayerAttrs(int X1, int X2, int Y = 1) {
    std::vector<int> A;
    for (int X = X1; X <= X2; ++X) A.push_back(LayerAttr(X, Y));
    return A;
  }
  static const std::string& Settings10() {
    static const std::string S =
        "[Various]\nTabs=2\n[FontFx]\n1=|08|07|15\n2=|17|14|08\n3=\n4=plain\n5=|04|CL|12\n"
        "[CaseFx2]\nCapitals=|15|17\nLowers=|03\nNumbers=|10\nSymbols=|12|20\n"
        "; a comment the choosers never touch\n";
    return S;
  }
};

TEST_F(EffectsTest, FadeStepsThroughItsWordsAndStartsAgainAtASpace) {
  struct Case {
    const char* List;
    const char* Keys;
    std::vector<int> Want;
  };
  const Case Cases[] = {
      // The first word is empty: the space is drawn black on black.
      {"|08|07|15", " abcde f", {0, 8, 7, 15, 15, 15, 0, 8}},
      // Background words are taken until a foreground word.
      {"|17|14|08", " ab", {0, 30, 8}},
      // No pipe at all: one word that is no number.
      {"plain", "abc", {0, 0, 0}},
      // The effect as chosen starts at word 1, like after a space.
      {"|12|13", "xyz", {0, 12, 13}},
      {"|20|21|22", " ab", {0, 0x50, 0x60}},
      // "|16" is the black background: black on black, not black on blue.
      {"|16|04", " ab", {0, 0x00, 0x04}},
  };
  for (const Case& C : Cases) {
    SetFade(C.List);
    std::vector<int> Got;
    for (const char* K = C.Keys; *K; ++K) Got.push_back(FadeFxAttr(*K));
    EXPECT_EQ(Got, C.Want) << C.List;
  }
}

TEST_F(EffectsTest, FadeOfTheLongestSequenceNeverRunsPastItsEnd) {
  std::string List;
  for (int I = 0; I < 85; ++I) List += "|17";  // 255 characters, 86 words, all backgrounds
  SetFade(List);
  for (int I = 0; I < 300; ++I) EXPECT_EQ(FadeFxAttr('a'), I == 0 ? 0 : 0x10);
  EXPECT_EQ(GrChar.FadePos, GrChar.FadeCount);
  SetFade("|99999999|2147483647");  // huge numbers wrap within a byte
  FadeFxAttr('a');
  EXPECT_EQ(GrChar.FadePos, 2);
}

TEST_F(EffectsTest, CaseGivesEachClassOfKeyItsColour) {
  SetCase("|15|17", "|03", "|10", "|12|20");
  struct Case {
    char Key;
    int Want;
  };
  const Case Cases[] = {{'Q', 31}, {'A', 31}, {'Z', 31}, {'a', 3},  {'z', 3},  {'0', 10}, {'9', 10},
                        {'@', 0x4C}, {'~', 0x4C}, {' ', 0x4C}, {'[', 0x4C}, {'`', 0x4C}, {'/', 0x4C}, {':', 0x4C}};
  for (const Case& C : Cases) EXPECT_EQ(CaseFxAttr(C.Key), C.Want) << C.Key;
}

TEST_F(EffectsTest, TypedKeysTakeTheEffectColourOnScreenAndInTheLayer) {
  GrChar.CurAttr = 0x1F;
  SetFade("|08|07|15");
  Type(" abcd e");
  EXPECT_EQ(LayerAttrs(1, 7), (std::vector<int>{0, 8, 7, 15, 15, 0, 8}));
  EXPECT_EQ(ScreenAttr(3, 1), 7);
  EXPECT_EQ(ScreenText(1, 1, 7), " abcd e");

  GotoXY(1, 2);
  SetCase("|15|17", "|03", "|10", "|12");
  Type("Aa1!");
  EXPECT_EQ(LayerAttrs(1, 4, 2), (std::vector<int>{31, 3, 10, 12}));
  // F-keys keep the current attribute.
  Type(Ext(59));
  EXPECT_EQ(LayerAttr(5, 2), 0x1F);
}

TEST_F(EffectsTest, ChoosingAFadeSequenceSwitchesItOnFromTheSettingsFile) {
  WriteFile("tarvello.ini", Settings10());
  Queue(Ext(80) + "\r");  // Down to item 2, Enter
  EXPECT_TRUE(UseFadeFx());
  EXPECT_EQ(FxMode, FxFade);
  EXPECT_EQ(GrChar.FadeList, "|17|14|08");
  EXPECT_EQ(GrChar.FadeCount, 4);
  EXPECT_EQ(GrChar.FadePos, 1);
  EXPECT_EQ(GrChar.FadeNo, 2);
}

TEST_F(EffectsTest, EscOrAnEmptySlotKeepsTheEffectThatWasOn) {
  WriteFile("tarvello.ini", Settings10());
  SetFade("|08|07|15");
  GrChar.FadePos = 3;
  struct Case {
    std::string Keys;
    const char* What;
  };
  const Case Cases[] = {{"\x1b", "Esc"},
                        {Ext(80) + Ext(80) + "\r", "empty slot 3"},
                        {Ext(80) + Ext(80) + Ext(80) + Ext(80) + Ext(80) + "\r", "missing slot 6"}};
  for (const Case& C : Cases) {
    Queue(C.Keys);
    EXPECT_FALSE(UseFadeFx()) << C.What;
    EXPECT_EQ(FxMode, FxFade) << C.What;
    EXPECT_EQ(GrChar.FadeList, "|08|07|15") << C.What;
    EXPECT_EQ(GrChar.FadePos, 3) << C.What;
    Queue(Ext(80) + Ext(80) + "\r");
    EXPECT_FALSE(UseCaseFx()) << C.What;  // CaseFX set 3 has nothing stored
    EXPECT_EQ(FxMode, FxFade) << C.What;
  }
}

TEST_F(EffectsTest, ChoosingACaseSetReadsItsFourClasses) {
  WriteFile("tarvello.ini", Settings10());
  Queue(Ext(80) + "\r");
  EXPECT_TRUE(UseCaseFx());
  EXPECT_EQ(FxMode, FxCase);
  EXPECT_EQ(GrChar.CaseNo, 2);
  EXPECT_EQ(GrChar.CaseCapitals, "|15|17");
  EXPECT_EQ(GrChar.CaseSymbols, "|12|20");
  // Escaping the chooser later leaves the set.
  Queue("\x1b");
  EXPECT_FALSE(UseCaseFx());
  EXPECT_EQ(GrChar.CaseLowers, "|03");
}

TEST_F(EffectsTest, FadeChooserShowsEveryPipeCodeAsOneColouredCellAndRunsNoPipeCommand) {
  WriteFile("tarvello.ini", Settings10());
  Type("xy");
  TConsoleImageRec Before;
  SaveScreen(Before);
  bool Checked = false;
  Keys.OnRead = [&] {
    if (Checked) return;
    Checked = true;
    EXPECT_EQ(ScreenText(8, 7, 1), "\xDA");
    EXPECT_EQ(ScreenText(10, 7, 15), "Font FX Select ");
    EXPECT_EQ(ScreenText(38, 7, 9), " Preview ");
    EXPECT_EQ(ScreenAttr(38, 7), 11);
    // "|08|07|15" previews as three "#" in 8, 7 and 15.
    EXPECT_EQ(ScreenText(40, 8, 4), "### ");
    EXPECT_EQ(ScreenAttr(40, 8), 8);
    EXPECT_EQ(ScreenAttr(41, 8), 7);
    EXPECT_EQ(ScreenAttr(42, 8), 15);
    // "|04|CL|12": the clear-screen command is shown as text.
    EXPECT_EQ(ScreenText(40, 12, 6), "#|CL##");
    EXPECT_EQ(ScreenAttr(40, 12), 4);
    EXPECT_EQ(ScreenText(10, 9, 12), " 2 |17|14|08");
  };
  Queue("\x1b");
  EXPECT_EQ(ChooseFontFx(), 0);
  EXPECT_TRUE(Checked);
  TConsoleImageRec After;
  SaveScreen(After);
  EXPECT_EQ(std::memcmp(&Before.Data, &After.Data, 25 * sizeof(TConsoleLineRec)), 0);
  EXPECT_EQ(WhereX(), 3);
  // The settings file is only read.
  EXPECT_EQ(ReadFile("tarvello.ini"), Settings10());
}

TEST_F(EffectsTest, CaseChooserShowsTheFourSamplesOfEachSet) {
  WriteFile("tarvello.ini", Settings10());
  bool Checked = false;
  Keys.OnRead = [&] {
    if (Checked) return;
    Checked = true;
    EXPECT_EQ(ScreenText(43, 7, 9), " Preview ");
    EXPECT_EQ(ScreenText(44, 9, 8), "AAaa88##");
    EXPECT_EQ(ScreenAttr(44, 9), 31);
    EXPECT_EQ(ScreenAttr(46, 9), 3);
    EXPECT_EQ(ScreenAttr(48, 9), 10);
    EXPECT_EQ(ScreenAttr(50, 9), 0x4C);
    EXPECT_EQ(ScreenAttr(44, 8), 0);  // set 1 has nothing stored
    EXPECT_EQ(ScreenText(10, 8, 12), " CaseFX No 1");
  };
  Queue(Ext(80) + Ext(80) + Ext(80) + "\r");
  EXPECT_EQ(ChooseCaseFx(), 4);
  EXPECT_TRUE(Checked);
}

TEST(EffectsPreview, EveryPipeCodeGetsOneMark) {
  EXPECT_EQ(FadePreview("|08|07|15"), "|08#|07#|15#");
  EXPECT_EQ(FadePreview(""), "");
  EXPECT_EQ(FadePreview("ab|01"), "b#|01#");
}

}  // namespace
