// Art the benchmarks open: a corpus picture of 25 rows, the corpus ANSI
// files one after another, and files of a given number of lines cut from
// them. The corpus is read from
// TARVELLO_CORPUS; without it the texts are empty and the benchmarks that
// need them skip. Also where the benchmarks make their scratch
// directories: under TMPDIR (else /tmp), so that a run can be checked for
// what it leaves behind.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace bench_art {

// A fresh directory named Prefix and six random characters under TMPDIR
// (else /tmp); empty when none can be made.
inline std::string MakeScratchDir(const std::string& Prefix) {
  const char* Tmp = std::getenv("TMPDIR");
  std::string Template = std::string(Tmp && *Tmp ? Tmp : "/tmp") + "/" + Prefix + "XXXXXX";
  return mkdtemp(Template.data()) ? Template : std::string();
}

// The bytes of one corpus file (a path below the corpus), empty without it.
inline std::string CorpusFile(const std::string& Path) {
  std::ifstream In(std::filesystem::path(TARVELLO_CORPUS) / Path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

// A real picture of 25 rows.
inline constexpr const char* PictureOf25Rows = "ansi/enigma-bbs/ONELINER_general.ANS";

// Every corpus ANSI file up to its SUB byte, one after another.
inline std::string CorpusArt() {
  namespace fs = std::filesystem;
  std::string All;
  const fs::path Dir = fs::path(TARVELLO_CORPUS) / "ansi";
  if (!fs::exists(Dir)) return All;
  for (const auto& E : fs::recursive_directory_iterator(Dir)) {
    if (!E.is_regular_file()) continue;
    std::ifstream In(E.path(), std::ios::binary);
    std::string S((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    All += S.substr(0, S.find('\x1a'));
    All += "\x1b[0m\r\n";
  }
  return All;
}

// The first Lines lines of the corpus art, repeated as often as it takes;
// empty without the corpus.
inline std::string ArtOfLines(int Lines) {
  static const std::string Art = CorpusArt();
  std::string Out;
  if (Art.empty()) return Out;
  int Count = 0;
  while (Count < Lines) {
    for (char C : Art) {
      if (C == '\n' && ++Count == Lines) break;
      Out += C;
    }
  }
  return Out;
}

// ArtOfLines written once into the temporary directory under Name; its path,
// or empty without the corpus.
inline std::string ArtFile(const std::string& Name, int Lines) {
  const std::string Art = ArtOfLines(Lines);
  if (Art.empty()) return {};
  const std::string Path = (std::filesystem::temp_directory_path() / Name).string();
  std::ofstream(Path, std::ios::binary) << Art;
  return Path;
}

}  // namespace bench_art
