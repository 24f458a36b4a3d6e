// INI settings files: named sections of Key=Value lines, read and written as
// text. Section and key names are compared without regard to case; values
// are raw bytes. Saving writes the whole new text to a fresh file renamed
// over the old one, keeping every line it does not change (other sections,
// comments, blank and unreadable lines) in order, each with its own line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The program's settings file, in the current directory (the start-up
// settings, the colour effects) or beside the executable (the fonts path).
constexpr const char* SettingsFileName = "tarvello.ini";
// What the editor says when the settings file cannot be written.
constexpr const char* SettingsWriteError = "Cannot write tarvello.ini";
// ... and when the new text would be larger than the program reads.
constexpr const char* SettingsTooLargeError = "Cannot write tarvello.ini: it would be larger than 1 MB";

// The largest settings file read; a bigger one reads as absent and is
// refused from its size, before it is read. Nothing larger is written.
constexpr std::size_t IniMaxSize = 1 << 20;

class TIniFile {
 public:
  // Loads FileName; a missing or unreadable file starts empty. Only a
  // regular file of at most IniMaxSize bytes is read: anything else under
  // that name (a FIFO, a device, a directory, a bigger file) reads as absent
  // and is never written over. A symbolic link is read through (the file it
  // names) but never written.
  explicit TIniFile(std::string FileName);

  const std::string& FileName() const { return Name; }
  // The lines of Data replace those held; a line ends at LF, CR LF or a lone
  // CR, and keeps its own ending.
  void SetText(std::string_view Data);
  // What UpdateFile writes: every line with its line end.
  std::string Text() const;
  // The name holds something that is not read or written: see the constructor.
  bool Refused() const { return Refuse; }

  // The value of Key in Section; Default when the key is missing.
  std::string ReadString(std::string_view Section, std::string_view Key, std::string_view Default) const;
  // The value as a number (any syntax StrToNum takes); Default when the key
  // is missing or its value is no valid number.
  std::int32_t ReadInteger(std::string_view Section, std::string_view Key, std::int32_t Default) const;
  // True when the value begins with "1"; Default when missing or empty.
  bool ReadBool(std::string_view Section, std::string_view Key, bool Default) const;

  // Sets Key in Section: an existing key changes in place, a new key goes
  // at the end of its section, a new section at the end of the file. Line
  // breaks in a value would split the line, so they are left out.
  void WriteString(std::string_view Section, std::string_view Key, std::string_view Value);
  void WriteInteger(std::string_view Section, std::string_view Key, std::int32_t Value);
  void WriteBool(std::string_view Section, std::string_view Key, bool Value);

  // Writes the lines back as the file's whole new content (creating it when
  // absent); false, with the old file left whole, when it cannot be written
  // completely, the name is a link or no regular file, or the text would be
  // larger than IniMaxSize (it could never be read back).
  bool UpdateFile() const;
  // What to tell the user when UpdateFile failed: SettingsTooLargeError for
  // a text too large, otherwise SettingsWriteError.
  const char* WriteFailure() const;

 private:
  struct TLine {
    std::string Text;  // without its line end
    std::string Eol;   // "\n", "\r\n", "\r" or "" (last line without one)
  };
  std::string Name;
  std::vector<TLine> Lines;
  std::string NewEol = "\n";  // line end for added lines: the file's own
  bool Refuse = false;

  // The index of the line holding Key in Section, or -1.
  std::ptrdiff_t FindKey(std::string_view Section, std::string_view Key) const;
  // The index of the first header line of Section, or -1.
  std::ptrdiff_t FindSection(std::string_view Section) const;
  void InsertLine(std::size_t At, std::string Text);
};
