// A fresh directory of a test's own under TMPDIR (/tmp when it is not set),
// removed with all it holds when the test ends, and whole-file reads and
// writes for the files in it.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test_dirs {

inline std::string ReadAll(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

inline void WriteAll(const std::string& Name, const std::string& Data) {
  std::ofstream Out(Name, std::ios::binary | std::ios::trunc);
  Out << Data;
}

// The directory temporary files go to: TMPDIR, or /tmp.
inline std::string TempRoot() {
  const char* T = std::getenv("TMPDIR");
  return T && *T ? T : "/tmp";
}

// A fresh directory Prefix + six characters under TempRoot, ending in "/";
// empty when none can be made.
inline std::string MakeTempDir(const std::string& Prefix) {
  std::string Tmpl = TempRoot() + "/" + Prefix + "XXXXXX";
  if (!mkdtemp(Tmpl.data())) return "";
  return Tmpl + "/";
}

// Removes Dir and everything in it; a directory a test made read-only is
// opened up first.
inline void RemoveTempDir(const std::string& Dir) {
  std::error_code Err;
  for (const auto& E : std::filesystem::recursive_directory_iterator(Dir, Err))
    if (E.is_directory(Err) && !E.is_symlink(Err)) chmod(E.path().c_str(), 0755);
  std::filesystem::remove_all(Dir, Err);
  EXPECT_FALSE(Err) << Dir << ": " << Err.message();
}

}  // namespace test_dirs
