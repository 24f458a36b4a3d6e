// The settings file "tarvello.ini" in the current directory: the record
// TSettings and the reading and writing of the sections "Sauce", "Various"
// and "Transparent" (every other section and key of the file is kept).
#pragma once

#include <string>

#include "wIniFile.h"
#include "wTypes.h"

struct TSettings {
  std::string SauceArtist;   // [Sauce] Artist, at most 30
  std::string SauceGroup;    // [Sauce] Group, at most 30
  std::string SauceTitle;    // [Sauce] Title, at most 40
  bool SauceUse = false;     // [Sauce] Use
  Byte CharSet = 1;          // [Various] CharSet
  std::string WorkDir;       // the work directory; not stored in the file
  bool PGKeys = false;       // [Various] PGKeys: PgUp/PgDn change the layer
  char TransChar = ' ';      // [Transparent] Char
  Byte TransAttr = 7;        // [Transparent] Attribute
  std::string TabRuler;      // [Various] Tab: "X" marks a stop, at most 80
};

extern TSettings Settings;

// SelCharSet when the file gives none, or one outside 1..10.
constexpr Byte DefaultSelCharSet = 5;
// The ruler of a missing file: a stop every fourth column.
std::string DefaultTabRuler();

// Reads the settings into Settings, GrChar.Tabs and GrChar.SelCharSet.
void LoadSettings(const std::string& FileName = SettingsFileName);
// Writes them back, creating the file when it does not exist; false when the
// file could not be written (the old one is then left whole), with Why, when
// given, set to what to tell the user.
bool SaveSettings(const std::string& FileName = SettingsFileName, std::string* Why = nullptr);
// SaveSettings while the editor runs: a failed write is told in a message box.
void SaveSettingsOrTell();
