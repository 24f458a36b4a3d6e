// The settings file reader on arbitrary bytes: parsing, reading keys of any
// kind, writing keys back, and giving back exactly the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "wIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  TIniFile Ini("");  // no file: the bytes are the whole content
  Ini.SetText(Bytes);
  if (Ini.Text() != Bytes) __builtin_trap();  // every byte and line end kept

  // Section and key names from the input itself, so that real names are hit.
  const std::size_t Cut = Size / 3;
  const std::string_view Section = Bytes.substr(0, Cut % 16);
  const std::string_view Key = Bytes.substr(Cut, Cut % 8);
  (void)Ini.ReadString(Section, Key, "d");
  (void)Ini.ReadInteger(Section, Key, 7);
  (void)Ini.ReadBool(Section, Key, true);
  (void)Ini.ReadString("Various", "SelCharSet", "");
  (void)Ini.ReadInteger("Transparent", "Char", 32);

  Ini.WriteString(Section, Key, Bytes.substr(Size / 2));
  Ini.WriteInteger("Various", "Tabs", static_cast<std::int32_t>(Size));
  Ini.WriteBool("Sauce", "Use", Size % 2 == 0);
  if (!Key.empty() && Key.find_first_of("=\r\n[;#") == std::string_view::npos &&
      Key.find_first_not_of(" \t") != std::string_view::npos && Key.front() != ' ' && Key.front() != '\t' &&
      Key.back() != ' ' && Key.back() != '\t' && Section.find_first_of("]\r\n") == std::string_view::npos &&
      (Section.empty() || (Section.front() != ' ' && Section.front() != '\t' && Section.back() != ' ' &&
                           Section.back() != '\t'))) {
    // A plain key reads back what was written (blanks at the ends aside).
    const std::string Value = "v" + std::to_string(Size) + "v";
    Ini.WriteString(Section, Key, Value);
    if (Ini.ReadString(Section, Key, "") != Value) __builtin_trap();
  }

  // What is written parses again to the same lines.
  TIniFile Again("");
  Again.SetText(Ini.Text());
  if (Again.Text() != Ini.Text()) __builtin_trap();
  return 0;
}
