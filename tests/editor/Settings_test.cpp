// The settings file: defaults, values read back, range checks, what a save
// writes and keeps.
#include "EditorFixture.h"
#include "wIniFile.h"

namespace {

using SettingsTest = EditorTest;

// The default ruler: 80 columns with an "X" on every fourth column, from 4 up to 80.
std::string EveryFourth() {
  std::string R;
  for (int I = 0; I < 20; ++I) R += "---X";
  return R;
}

// A file that does not exist leaves each setting at its default.
TEST_F(SettingsTest, MissingFileGivesEveryDefault) {
  LoadSettings("no-such.ini");
  EXPECT_EQ(GrChar.SelCharSet, 5);
  EXPECT_EQ(GrChar.Tabs, 2);
  EXPECT_EQ(Settings.TransChar, ' ');
  EXPECT_EQ(Settings.TransAttr, 7);
  EXPECT_EQ(Settings.CharSet, 1);
  EXPECT_FALSE(Settings.PGKeys);
  EXPECT_FALSE(Settings.SauceUse);
  EXPECT_EQ(Settings.SauceTitle, "");
  EXPECT_EQ(Settings.TabRuler, EveryFourth());
}

// With no file, a save writes all eleven keys. Using "<missing>" as the read default tells an
// absent key apart from an empty value. The transparent char is saved as its number, 32.
TEST_F(SettingsTest, SaveWithoutAFileWritesEveryKeyWithItsStartUpValue) {
  ASSERT_FALSE(std::filesystem::exists(Dir / "tarvello.ini"));
  ASSERT_TRUE(SaveSettings());
  const TIniFile Ini("tarvello.ini");
  struct Case {
    const char* Section;
    const char* Key;
    const char* Value;
  };
  const std::string Ruler = EveryFourth();
  const Case Cases[] = {
      {"Sauce", "Title", ""},          {"Sauce", "Artist", ""},          {"Sauce", "Group", ""},
      {"Sauce", "Use", "0"},           {"Various", "Tabs", "2"},         {"Various", "CharSet", "1"},
      {"Various", "PGKeys", "0"},      {"Transparent", "Char", "32"},    {"Transparent", "Attribute", "7"},
      {"Various", "SelCharSet", "5"},  {"Various", "Tab", Ruler.c_str()},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(Ini.ReadString(C.Section, C.Key, "<missing>"), C.Value) << C.Section << "/" << C.Key;
}

// Section and key names match regardless of case ("[sauce]", "title", "ARTIST"), and the ruler is
// upper-cased.
TEST_F(SettingsTest, ValuesAreReadAsBytesAndTheRulerUpperCased) {
  WriteFile("tarvello.ini",
            "[sauce]\ntitle=T\nARTIST=Someone\nGroup=G\nUse=1\n"
            "[Various]\nPGKeys=1\nTabs=260\nCharSet=3\nSelCharSet=2\nTab=x--x\n"
            "[Transparent]\nChar=176\nAttribute=300\n");
  LoadSettings();
  EXPECT_EQ(Settings.SauceTitle, "T");
  EXPECT_EQ(Settings.SauceArtist, "Someone");
  EXPECT_TRUE(Settings.SauceUse);
  EXPECT_TRUE(Settings.PGKeys);
  EXPECT_EQ(GrChar.Tabs, 4);            // 260 mod 256
  EXPECT_EQ(Settings.CharSet, 3);
  EXPECT_EQ(GrChar.SelCharSet, 2);
  EXPECT_EQ(static_cast<Byte>(Settings.TransChar), 176);
  EXPECT_EQ(Settings.TransAttr, 44);    // 300 mod 256
  EXPECT_EQ(Settings.TabRuler, "X--X");
}

// The value is cut to a byte before the range check: 266 becomes 10 and is kept, while -1 becomes
// 255 and gives 5. "abc" gives 5, and "$A" reads as 10.
TEST_F(SettingsTest, SelCharSetOutsideOneToTenGivesTheDefaultSet) {
  struct Case {
    const char* Value;
    Byte Want;
  };
  const Case Cases[] = {{"0", 5}, {"11", 5}, {"255", 5}, {"-1", 5}, {"266", 10},
                        {"abc", 5}, {"1", 1}, {"10", 10}, {"$A", 10}};
  for (const Case& C : Cases) {
    WriteFile("tarvello.ini", std::string("[Various]\nSelCharSet=") + C.Value + "\n");
    LoadSettings();
    EXPECT_EQ(GrChar.SelCharSet, C.Want) << C.Value;
  }
}

// Unreadable or empty numbers fall back to the defaults: 2 for Tabs, 32 (a blank) for Char and 7
// for Attribute.
TEST_F(SettingsTest, NonNumbersReadAsTheIntegerDefaults) {
  WriteFile("tarvello.ini", "[Various]\nTabs=many\n[Transparent]\nChar=x\nAttribute=\n");
  LoadSettings();
  EXPECT_EQ(GrChar.Tabs, 2);
  EXPECT_EQ(Settings.TransChar, ' ');
  EXPECT_EQ(Settings.TransAttr, 7);
}

// A 100-character ruler keeps its first 80 characters, upper-cased.
TEST_F(SettingsTest, RulerIsCutToEightyColumns) {
  WriteFile("tarvello.ini", "[Various]\nTab=" + std::string(100, 'x') + "\n");
  LoadSettings();
  EXPECT_EQ(Settings.TabRuler, std::string(80, 'X'));
}

// Title keeps 40 characters, and Artist and Group keep 30 each, so a Group one character over the
// limit loses its last character.
TEST_F(SettingsTest, SauceTextsAreCutToTheirFieldSizes) {
  WriteFile("tarvello.ini", "[Sauce]\nTitle=" + std::string(50, 't') + "\nArtist=" + std::string(40, 'a') +
                                "\nGroup=" + std::string(31, 'g') + "\n");
  LoadSettings();
  EXPECT_EQ(Settings.SauceTitle.size(), 40u);
  EXPECT_EQ(Settings.SauceArtist.size(), 30u);
  EXPECT_EQ(Settings.SauceGroup.size(), 30u);
}

// A save rewrites only its own keys. Other sections and the unknown key in Various survive, while
// SelCharSet and PGKeys take the values held in memory.
TEST_F(SettingsTest, SaveKeepsSectionsAndKeysItDoesNotOwn) {
  WriteFile("tarvello.ini",
            "[FontFx]\n1=|01|09|15\n[CaseFx1]\nCapitals=|15\nLowers=|07\n"
            "[Various]\nMyKey=kept\nSelCharSet=3\n");
  LoadSettings();
  GrChar.SelCharSet = 7;
  Settings.PGKeys = true;
  ASSERT_TRUE(SaveSettings());
  const TIniFile Ini("tarvello.ini");
  EXPECT_EQ(Ini.ReadString("FontFx", "1", ""), "|01|09|15");
  EXPECT_EQ(Ini.ReadString("CaseFx1", "Capitals", ""), "|15");
  EXPECT_EQ(Ini.ReadString("CaseFx1", "Lowers", ""), "|07");
  EXPECT_EQ(Ini.ReadString("Various", "MyKey", ""), "kept");
  EXPECT_EQ(Ini.ReadString("Various", "SelCharSet", ""), "7");
  EXPECT_EQ(Ini.ReadString("Various", "PGKeys", ""), "1");
}

// Settings and GrChar are reset to fresh objects before loading, so each value checked afterwards
// must come from the file. 219 stored in a char comes back as the same byte.
TEST_F(SettingsTest, SavedValuesComeBackOnTheNextLoad) {
  Settings.SauceTitle = "Title";
  Settings.TransChar = static_cast<char>(219);
  Settings.TransAttr = 0x9E;
  Settings.TabRuler = "X---X";
  Settings.CharSet = 9;
  GrChar.Tabs = 8;
  GrChar.SelCharSet = 10;
  ASSERT_TRUE(SaveSettings());
  Settings = TSettings{};
  GrChar = TGrChar{};
  LoadSettings();
  EXPECT_EQ(Settings.SauceTitle, "Title");
  EXPECT_EQ(static_cast<Byte>(Settings.TransChar), 219);
  EXPECT_EQ(Settings.TransAttr, 0x9E);
  EXPECT_EQ(Settings.TabRuler, "X---X");
  EXPECT_EQ(Settings.CharSet, 9);
  EXPECT_EQ(GrChar.Tabs, 8);
  EXPECT_EQ(GrChar.SelCharSet, 10);
}

// A path whose directory does not exist makes the save report false.
TEST_F(SettingsTest, SaveIntoADirectoryThatCannotBeWrittenReportsFalse) {
  EXPECT_FALSE(SaveSettings("no-such-dir/tarvello.ini"));
}

// Start-up reads the file of the current directory.
class SettingsAtStartUp : public EditorTest {
  // Runs before start-up, so the editor finds this file when it loads its settings.
  void BeforeStart() override {
    WriteFile("tarvello.ini", "[Various]\nSelCharSet=2\nPGKeys=1\nTab=-x\n");
  }
};

// F1 types from set 2, so 201 lands at (1,1), and PgUp switches to layer 2. The ruler "-x" becomes
// "-X", so Tab from column 5 ends on column 2. Tabs is not in the file and stays 2.
TEST_F(SettingsAtStartUp, FileValuesChangeWhatTheKeysDo) {
  EXPECT_EQ(GrChar.SelCharSet, 2);
  EXPECT_EQ(GrChar.Tabs, 2);
  EXPECT_EQ(Settings.TransAttr, 7);
  Type(Ext(59));  // F1 of set 2
  EXPECT_EQ(LayerCh(1, 1), 201);
  ASSERT_EQ(AddLayer("two"), 2);
  Type(Ext(73));  // PgUp changes the layer
  EXPECT_EQ(CurLayer, 2);
  EXPECT_EQ(WhereY(), 1);
  GotoXY(5, 5);
  Type("\t");  // the only stop is column 2
  EXPECT_EQ(WhereX(), 2);
}

}  // namespace
