// Shared kit for the format tests: a fresh scratch directory per test, whole
// files as byte strings, and byte strings built from readable pieces.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "wTypes.h"

inline std::string ReadAll(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& Name, const std::string& Data) {
  std::ofstream Out(Name, std::ios::binary | std::ios::trunc);
  Out << Data;
}

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char Tmpl[] = "/tmp/tarvello_formats_XXXXXX";
    ASSERT_NE(mkdtemp(Tmpl), nullptr);
    Dir = std::string(Tmpl) + "/";
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  std::string Path(const std::string& Name) const { return Dir + Name; }
  std::string Dir;
};

// The bytes of a string literal that may hold zero bytes.
template <std::size_t N>
std::string Bytes(const char (&S)[N]) {
  return std::string(S, N - 1);
}
