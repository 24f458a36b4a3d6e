/*
 * Moves the editor's settings between an INI file and the global Settings record, plus the tab
 * width and selected character set kept in GrChar. LoadSettings reads each key with a default,
 * cuts strings to their field limits and reduces integers to a byte. SaveSettings writes the same
 * keys back and gives the reason for a failed update through Why. SaveSettingsOrTell shows that
 * reason in a message box.
 */
#include "wSettings.h"

#include "wDialogs.h"
#include "wIniFile.h"
#include "wStrUtil.h"
#include "wTyping.h"

TSettings Settings;

namespace {

// Integers of the file are kept as bytes: the value modulo 256.
Byte ReadByte(const TIniFile& Ini, const char* Section, const char* Key, std::int32_t Default) {
  // The mask keeps the low byte: 300 becomes 44, and -1 becomes 255.
  return static_cast<Byte>(Ini.ReadInteger(Section, Key, Default) & 0xFF);
}

}  // namespace

std::string DefaultTabRuler() {
  std::string Ruler;
  // Twenty copies of "---x" give 80 columns, with a stop in every fourth column.
  for (int I = 0; I < 20; ++I) Ruler += "---x";
  return Ruler;
}

void LoadSettings(const std::string& FileName) {
  const TIniFile Ini(FileName);
  // The string is cut to the record's limit; a shorter one is kept whole.
  Settings.SauceTitle = Ini.ReadString("Sauce", "Title", "").substr(0, 40);
  Settings.SauceArtist = Ini.ReadString("Sauce", "Artist", "").substr(0, 30);
  Settings.SauceGroup = Ini.ReadString("Sauce", "Group", "").substr(0, 30);
  Settings.SauceUse = Ini.ReadBool("Sauce", "Use", false);
  Settings.PGKeys = Ini.ReadBool("Various", "PGKeys", false);
  GrChar.Tabs = ReadByte(Ini, "Various", "Tabs", 2);
  // Passed through to the file unchanged; nothing in the editor indexes by it.
  Settings.CharSet = ReadByte(Ini, "Various", "CharSet", 1);
  Settings.TransChar = static_cast<char>(ReadByte(Ini, "Transparent", "Char", 32));
  Settings.TransAttr = ReadByte(Ini, "Transparent", "Attribute", 7);
  // The set number picks one of the ten character sets: a value outside
  // 1..10 gives the default set.
  const Byte Set = ReadByte(Ini, "Various", "SelCharSet", DefaultSelCharSet);
  GrChar.SelCharSet = (Set >= 1 && Set <= 10) ? Set : DefaultSelCharSet;
  // Uppercased so that a lowercase "x" in the file also counts as a stop, then cut to 80 columns.
  Settings.TabRuler = UpperStr(Ini.ReadString("Various", "Tab", DefaultTabRuler())).substr(0, 80);
}

bool SaveSettings(const std::string& FileName, std::string* Why) {
  TIniFile Ini(FileName);
  Ini.WriteString("Sauce", "Title", Settings.SauceTitle);
  Ini.WriteString("Sauce", "Artist", Settings.SauceArtist);
  Ini.WriteString("Sauce", "Group", Settings.SauceGroup);
  Ini.WriteBool("Sauce", "Use", Settings.SauceUse);
  Ini.WriteInteger("Various", "Tabs", GrChar.Tabs);
  Ini.WriteInteger("Various", "CharSet", Settings.CharSet);
  Ini.WriteBool("Various", "PGKeys", Settings.PGKeys);
  Ini.WriteInteger("Transparent", "Char", static_cast<Byte>(Settings.TransChar));
  Ini.WriteInteger("Transparent", "Attribute", Settings.TransAttr);
  Ini.WriteInteger("Various", "SelCharSet", GrChar.SelCharSet);
  Ini.WriteString("Various", "Tab", Settings.TabRuler);
  // Why is set only when the update fails and the caller passed a place for the reason.
  if (Ini.UpdateFile()) return true;
  if (Why != nullptr) *Why = Ini.WriteFailure();
  return false;
}

void SaveSettingsOrTell() {
  std::string Why;
  if (!SaveSettings(SettingsFileName, &Why)) ShowMsgBox(0, Why);
}
