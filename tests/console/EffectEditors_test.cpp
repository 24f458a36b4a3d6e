// The colour-effect editors: what they show, the keys they take, and what
// they write back to the settings file after "Save changes?".
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ConsoleTestKit.h"
#include "wConsole.h"
#include "wDialogs.h"
#include "wIniFile.h"

namespace {

namespace fs = std::filesystem;

class EffectEditor : public TShotsFixture {
 protected:
  fs::path OldDir, Dir;
  void SetUp() override {
    TShotsFixture::SetUp();
    OldDir = fs::current_path();
    char Template[] = "/tmp/tarvello-fx-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Dir = Template;
    fs::current_path(Dir);
  }
  void TearDown() override {
    fs::current_path(OldDir);
    fs::remove_all(Dir);
    TShotsFixture::TearDown();
  }
  void Put(const std::string& Text) { std::ofstream(Dir / "tarvello.ini", std::ios::binary) << Text; }
  std::string Get() {
    std::ifstream In(Dir / "tarvello.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  static std::string ShotRow(const TConsoleScreenRec& S, int Y, int X1, int X2) {
    std::string R;
    for (int X = X1; X <= X2; ++X) R += static_cast<char>(S.Line[Y - 1].Cell[X - 1].Ch);
    return R;
  }
  static Byte ShotAttr(const TConsoleScreenRec& S, int X, int Y) { return S.Line[Y - 1].Cell[X - 1].Attr; }
};

const std::string kFile =
    "; effects of mine\r\n[Various]\r\nTabs=2\r\n[FontFx]\r\n1=|08|07|15\r\n3=|04|05\r\n10=|14\r\n"
    "[Other]\r\nKeep=this\r\n";

TEST_F(EffectEditor, FadeEditorShowsTheTenSequencesAndTheHelpOfTheHighlightedOne) {
  Put(kFile);
  Script({kEsc});
  EditFontFx();
  const TConsoleScreenRec& S = Shot(0);
  EXPECT_EQ(ShotRow(S, 7, 12, 26), "\xDA Font FX Edit ");
  EXPECT_EQ(ShotAttr(S, 14, 7), 15);
  EXPECT_EQ(ShotRow(S, 8, 13, 17), " FX1 ");
  EXPECT_EQ(ShotRow(S, 17, 13, 17), " FX0 ");
  EXPECT_EQ(ShotRow(S, 8, 24, 32), "|08|07|15");
  EXPECT_EQ(ShotRow(S, 17, 24, 26), "|14");
  EXPECT_EQ(ShotRow(S, 18, 12, 12), "\xC0");
  // Help on row 25 from column 5: the value with its colours applied.
  EXPECT_EQ(ShotRow(S, 25, 5, 8), "    ");
  EXPECT_EQ(ShotRow(S, 25, 1, 4), "    ");
  // Nothing changed: nothing asked, nothing written.
  EXPECT_TRUE(Keys.Done());
  EXPECT_EQ(Get(), kFile);
}

TEST_F(EffectEditor, HelpLineAppliesColoursRunsNoCommandAndStopsAtColumnEighty) {
  std::string Long = "|12abc|CLdef|PA";
  while (Long.size() < 110) Long += "0123456789";
  Put("[FontFx]\n1=" + Long + "\n");
  Fill(0x1F, 'z');
  Script({kEsc});
  EditFontFx();
  const TConsoleScreenRec& S = Shot(0);
  EXPECT_EQ(ShotRow(S, 25, 5, 16), "abc|CLdef|PA");
  EXPECT_EQ(ShotAttr(S, 5, 25), 12);
  // The screen was not cleared by "|CL": the cells outside the box stand.
  EXPECT_EQ(ShotRow(S, 3, 1, 3), "zzz");
  // Columns 1 to 4 of row 25 keep their cells; column 80 is the last one
  // written and nothing wrapped onto another row.
  EXPECT_EQ(ShotRow(S, 25, 1, 4), "zzzz");
  EXPECT_NE(ShotRow(S, 25, 80, 80), "z");
  EXPECT_EQ(ShotRow(S, 24, 1, 11), "zzzzzzzzzzz");
}

TEST_F(EffectEditor, EditingOneSequenceAndYesRewritesAllTenKeysAndKeepsTheRest) {
  Put(kFile);
  // "3" edits FX3: Ctrl-Y clears the field, then the new text, Enter; Esc
  // ends the form; Enter answers YES.
  Script({"3", Ctrl('y'), "|01|02", kEnter, kEsc, Pause(kEscPauseMS), kEnter});
  EditFontFx();
  const TIniFile Ini("tarvello.ini");
  EXPECT_EQ(Ini.ReadString("FontFx", "3", "?"), "|01|02");
  EXPECT_EQ(Ini.ReadString("FontFx", "1", "?"), "|08|07|15");
  EXPECT_EQ(Ini.ReadString("FontFx", "10", "?"), "|14");
  EXPECT_EQ(Ini.ReadString("FontFx", "7", "?"), "");
  EXPECT_EQ(Ini.ReadString("Other", "Keep", "?"), "this");
  const std::string After = Get();
  EXPECT_EQ(After.substr(0, 38), "; effects of mine\r\n[Various]\r\nTabs=2\r\n");
  EXPECT_NE(After.find("[Other]\r\nKeep=this\r\n"), std::string::npos);
  EXPECT_NE(After.find("\r\n2=\r\n"), std::string::npos);
}

TEST_F(EffectEditor, NoOrAnUntouchedFormWritesNothing) {
  Put(kFile);
  // Enter on an item without a change still asks; N answers NO.
  Script({kEnter, kEnter, kEsc, Pause(kEscPauseMS), "n"});
  EditFontFx();
  EXPECT_TRUE(Keys.Done());
  EXPECT_EQ(Get(), kFile);
}

TEST_F(EffectEditor, CaseSetsAreChosenFromTheListAndEditedOneAtATime) {
  Put("[CaseFx7]\nCapitals=|15|17\nLowers=|03\n");
  // Item 7, Enter: the editor of "CaseFx7"; "2" edits Lowers; Esc; YES;
  // then the list again with item 7 highlighted; Esc leaves.
  std::vector<TKeyStep> Steps;
  for (int I = 0; I < 6; ++I) Steps.push_back(kDown);
  Steps.insert(Steps.end(), {kEnter, "2", Ctrl('y'), "|09", kEnter, kEsc, Pause(kEscPauseMS), kEnter, kEsc});
  Script(Steps);
  SelectCaseFx();
  EXPECT_TRUE(Keys.Done());
  const TConsoleScreenRec& Editor = Shot(7);
  EXPECT_EQ(ShotRow(Editor, 7, 13, 26), " Case FX Edit ");
  EXPECT_EQ(ShotAttr(Editor, 14, 7), 11);
  EXPECT_EQ(ShotRow(Editor, 8, 13, 22), " Capitals ");
  EXPECT_EQ(ShotRow(Editor, 11, 13, 21), " Symbols ");
  EXPECT_EQ(ShotRow(Editor, 8, 24, 29), "|15|17");
  EXPECT_EQ(ShotRow(Editor, 12, 12, 12), "\xC0");
  const TConsoleScreenRec& ListAgain = Shots.back();
  EXPECT_EQ(ShotRow(ListAgain, 8, 31, 38), " Select ");
  EXPECT_EQ(ShotRow(ListAgain, 15, 32, 43), "Case FX No 7");
  EXPECT_EQ(ShotAttr(ListAgain, 32, 15), 0x70);
  const TIniFile Ini("tarvello.ini");
  EXPECT_EQ(Ini.ReadString("CaseFx7", "Lowers", "?"), "|09");
  EXPECT_EQ(Ini.ReadString("CaseFx7", "Capitals", "?"), "|15|17");
  EXPECT_EQ(Ini.ReadString("CaseFx7", "Numbers", "?"), "");
  EXPECT_EQ(Ini.ReadString("CaseFx7", "Symbols", "?"), "");
}

// A settings file that an edit would make larger than the editor reads is
// not written: the box says why and the file stays as it was.
TEST_F(EffectEditor, AnEditThatWouldPassTheSettingsLimitSaysSoAndWritesNothing) {
  struct Case {
    const char* Name;
    std::vector<TKeyStep> Keys;
    void (*Run)();
  };
  std::vector<TKeyStep> CaseKeys;
  for (int I = 0; I < 6; ++I) CaseKeys.push_back(kDown);
  // The message box takes every key already typed: the list's Esc comes later.
  CaseKeys.insert(CaseKeys.end(), {kEnter, "2", Ctrl('y'), "|09|10|11", kEnter, kEsc, Pause(kEscPauseMS), kEnter,
                                   kEnter, Pause(kEscPauseMS), kEsc});
  const Case Cases[] = {
      {"fade editor", {"3", Ctrl('y'), "|01|02|03", kEnter, kEsc, Pause(kEscPauseMS), kEnter, kEnter}, EditFontFx},
      {"case editor", CaseKeys, SelectCaseFx},
  };
  std::string Full = "[Various]\r\nTabs=2\r\n;";
  Full += std::string(IniMaxSize - Full.size() - 2, ';') + "\r\n";
  for (const Case& C : Cases) {
    Put(Full);
    Shots.clear();
    Script(C.Keys);
    C.Run();
    EXPECT_TRUE(Keys.Done()) << C.Name;
    bool Told = false;
    for (const TConsoleScreenRec& S : Shots)
      for (int Y = 1; Y <= 25 && !Told; ++Y)
        Told = ShotRow(S, Y, 1, 80).find(SettingsTooLargeError) != std::string::npos;
    EXPECT_TRUE(Told) << C.Name;
    EXPECT_EQ(Get(), Full) << C.Name;
  }
}

}  // namespace
