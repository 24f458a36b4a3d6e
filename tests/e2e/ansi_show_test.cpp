// The display routines the editor does not call, run by a test program in
// the pseudo-terminal: what the terminal shows must be what the output
// object's shadow screen says it shows, cell by cell.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PtyTerminal.h"
#include <cstdint>

namespace {

using pty::TPtyTerminal;

using Byte = std::uint8_t;

bool Unsafe(Byte C) {
  switch (C) {
    case 0x00: case 0x07: case 0x08: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
    case 0x0E: case 0x0F: case 0x18: case 0x1A: case 0x1B: case 0x7F: case 0x9B:
      return true;
    default:
      return false;
  }
}

// Runs the program and gives the cells that differ between the terminal and
// the shadow screen (at most ten), or "" when they all agree.
std::string Mismatches(const std::vector<std::string>& Args, const std::string& FileName = "",
                       const std::string& Bytes = "") {
  TPtyTerminal T;
  if (!FileName.empty()) T.WriteFile(FileName, Bytes);
  if (!T.Start(std::string(TARVELLO_PROGRAMS) + "/ansi_show", Args)) return "cannot start";
  if (!T.WaitUntil([&] { return T.FileExists("shadow.bin"); })) return "no shadow screen\n" + T.Dump();
  T.WaitForQuiet(100);
  const std::string Shadow = T.ReadFile("shadow.bin");
  if (Shadow.size() != 25 * 160) return "short shadow screen";
  std::string Out;
  int Count = 0;
  for (int Y = 1; Y <= 25; ++Y)
    for (int X = 1; X <= 80; ++X) {
      const std::size_t I = static_cast<std::size_t>((Y - 1) * 160 + (X - 1) * 2);
      const Byte Attr = static_cast<Byte>(Shadow[I]);
      const Byte Ch = static_cast<Byte>(Shadow[I + 1]);
      const Byte ShownCh = Unsafe(Ch) ? ' ' : Ch;
      // A blank shows no foreground: only its background must agree.
      const bool AttrOk = ShownCh == ' ' ? (T.Attr(X, Y) & 0x70) == (Attr & 0x70) : T.Attr(X, Y) == Attr;
      if (T.Char(X, Y) == ShownCh && AttrOk) continue;
      if (++Count <= 10)
        Out += "(" + std::to_string(X) + "," + std::to_string(Y) + ") shadow " + std::to_string(Ch) + "/" +
               std::to_string(Attr) + " terminal " + std::to_string(T.Char(X, Y)) + "/" +
               std::to_string(T.Attr(X, Y)) + "\n";
    }
  T.Write(" ");
  T.WaitForExit();
  return Count ? Out + std::to_string(Count) + " cells\n" + T.Dump() : "";
}

TEST(AnsiShow, WindowArtKeepsTheShadowScreenTrue) { EXPECT_EQ(Mismatches({"art"}), ""); }

TEST(AnsiShow, PipeViewerAndAnsiWriterKeepTheShadowScreenTrue) {
  const std::string Art =
      "|15Title |04red|17 on blue|16\r\n\x1b[1;33mbright \x1b[0mplain\r\n\x1b[5;10H|12here\x1b[s\r\n"
      "\x1b[3Cthree\tTab\x1b[u back\r\n|99 no code\x1b[K\r\n\x1b[7mreverse\x1b[0m \xDB\xB2\xB1\xB0\r\n";
  EXPECT_EQ(Mismatches({"pipe", "art.mys"}, "art.mys", Art), "");
  EXPECT_EQ(Mismatches({"ansi", "art.ans"}, "art.ans", Art), "");
}

}  // namespace
