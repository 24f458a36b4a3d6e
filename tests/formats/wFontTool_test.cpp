// The font tool's own pieces: its SGR rule, its ANSI writer, the colour
// routines of the display area and the file names it proposes.
#include "wFontTool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "ConsoleTestKit.h"

namespace {

// The console fixture captures the screen buffer, so Fill, At and Ch read and write the cells that
// the colour routines edit.
class FontToolTest : public TConsoleFixture {};

TEST_F(FontToolTest, ColorToSgrFollowsTheAnsiDigits) {
  struct TCase {
    Byte Color, Attr;
    const char* Want;
  };
  // Case by case, a colour below 8 gives normal intensity plus a background from the attribute's
  // high nibble. Colours 8 to 15 give bold and no background. Colours 16 and 22 give only a
  // background, and 40 gives an empty string.
  const TCase Cases[] = {
      {1, 1, "\x1b[0;34m\x1b[40m"},  {1, 71, "\x1b[0;34m\x1b[41m"}, {7, 0x77, "\x1b[0;37m\x1b[47m"},
      {12, 12, "\x1b[1;31m"},        {8, 0x48, "\x1b[1;30m"},       {22, 0x60, "\x1b[43m"},
      {16, 0, "\x1b[40m"},           {40, 0x80, ""},
  };
  for (const TCase& C : Cases) EXPECT_EQ(FontToolColorToSgr(C.Color, C.Attr), C.Want) << int(C.Color);
}

TEST_F(FontToolTest, TheAnsiSaveWritesTwentyRowsOf79CellsWithColoursWhereTheyChange) {
  TConsoleImageRec Image{};
  ClearImage(Image);
  Image.At(1, 2) = TCharInfo{0x1E, 'A'};
  Image.At(2, 2) = TCharInfo{0x1E, 'B'};
  Image.At(80, 2) = TCharInfo{0x4F, 'Z'};  // column 80 is not written
  Image.At(1, 1) = TCharInfo{0x4F, 'Q'};   // nor is row 1
  char Tmpl[] = "/tmp/fonttoolXXXXXX";
  ASSERT_NE(mkdtemp(Tmpl), nullptr);
  const std::string F = std::string(Tmpl) + "/shot.ans";
  ASSERT_TRUE(SaveFontScreenAnsi(F, Image));
  std::ifstream In(F, std::ios::binary);
  const std::string A((std::istreambuf_iterator<char>(In)), {});
  // Row 2 opens with the sequence for 0x1E before AB. It switches once to the attribute-7 sequence
  // for the 77 blanks up to column 79. Rows 3 to 21 each follow a CR LF with no escape, since
  // their colour never changes. No line ending closes the file.
  std::string Want = "\x1b[1;33m\x1b[44mAB\x1b[0;37m\x1b[40m" + std::string(77, ' ');
  for (int Y = 3; Y <= 21; ++Y) Want += "\r\n" + std::string(79, ' ');
  EXPECT_EQ(A, Want);
  EXPECT_TRUE(SaveFontScreenAnsi("", Image)) << "an empty name writes nothing";
  EXPECT_FALSE(SaveFontScreenAnsi(std::string(Tmpl) + "/no/such/dir.ans", Image));
  ASSERT_EQ(std::system(("rm -rf '" + std::string(Tmpl) + "'").c_str()), 0);
}

TEST_F(FontToolTest, TheColourRoutinesWorkOnRows2To21) {
  Fill(7, ' ');
  Out->Buffer.Line[4].Cell[9] = TCharInfo{0x1C, 'x'};  // (10, 5)
  Out->Buffer.Line[0].Cell[0] = TCharInfo{0x0B, 'y'};  // row 1: outside
  ClearUsedColors();
  EXPECT_EQ(UsedColorsText(), " |07\xDB\xDB|15|167 |12\xDB\xDB|15|1612");
  // Only cells whose whole attribute equals 0x1C change; the neighbour at column 11 keeps 7.
  SubstituteColor(0x1C, 0x2A);
  EXPECT_EQ(At(10, 5), 0x2A);
  EXPECT_EQ(At(11, 5), 7);
  // SetDisplayAttr rewrites every attribute of rows 2 to 21 and keeps the characters; rows 1 and
  // 22 stay as they were.
  SetDisplayAttr(0x30);
  EXPECT_EQ(At(10, 5), 0x30);
  EXPECT_EQ(At(80, 21), 0x30);
  EXPECT_EQ(At(1, 1), 0x0B);
  EXPECT_EQ(At(1, 22), 7);
  EXPECT_EQ(Ch(10, 5), 'x');
}

TEST_F(FontToolTest, ProposedFileNamesDropSlashesAndControlBytes) {
  // Spaces and dots stay, while NUL, slash and escape bytes go, so ../../etc/x becomes one name of
  // dots and letters.
  EXPECT_EQ(FontFileNameFrom("Metal"), "Metal");
  EXPECT_EQ(FontFileNameFrom("Tiny        "), "Tiny        ");
  EXPECT_EQ(FontFileNameFrom(std::string("Tiny\0\0\0", 7)), "Tiny");
  EXPECT_EQ(FontFileNameFrom("../../etc/x\x1b["), "....etcx[");
}

}  // namespace
