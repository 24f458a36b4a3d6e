// The Tools menu's ROM viewers and Mystic code browser on the real editor:
// the tiles on screen, the scroll keys and their status text, Enter copying
// the screen into the layer and Esc leaving it alone, and a chosen code
// written at the cursor.
#include <string>
#include <vector>

#include "EditorSession.h"

namespace editor_e2e {
namespace {

const std::string kEsc = "\x1b";

// A tile whose rows hold the values 0, 1, 2, 3 in column pairs, in either layout.
std::string StripeTile(bool Planar) {
  std::string T(16, '\0');
  for (int R = 0; R < 8; ++R) {
    T[Planar ? R : 2 * R] = '\x33';
    T[Planar ? R + 8 : 2 * R + 1] = '\x0F';
  }
  return T;
}

std::string Repeat(const std::string& S, int N) {
  std::string R;
  for (int I = 0; I < N; ++I) R += S;
  return R;
}

class RomAndCodes : public EditorSession {
 protected:
  void BeforeStart() override {
    T.WriteFile("game.gb", Repeat(StripeTile(false), 32));  // 512 bytes
    T.WriteFile("a.chr", Repeat(StripeTile(true), 17));     // 272 bytes
  }
  void Keys(const std::vector<std::string>& K) {
    T.WriteKeys(K, 40);
    T.WaitForQuiet(60);
  }
  // Swapped: the tile read one byte early, its two planes trading places.
  void ExpectStripes(int Left, int Top, const std::string& What, bool Swapped = false) {
    const int Attrs[8] = {15, 15, Swapped ? 8 : 7, Swapped ? 8 : 7, Swapped ? 7 : 8, Swapped ? 7 : 8, 0, 0};
    for (int X = 0; X < 8; ++X) {
      EXPECT_EQ(T.Char(Left + X, Top), 219) << What << " column " << Left + X << "\n" << T.Dump();
      EXPECT_EQ(T.Attr(Left + X, Top), Attrs[X]) << What << " column " << Left + X;
    }
  }
};

TEST_F(RomAndCodes, GameBoyViewerScrollsAndEnterCopiesTheScreenIntoTheLayer) {
  Keys({kEsc, "t", "e"});
  ASSERT_TRUE(T.WaitForText(" ROM File ")) << T.Dump();
  Keys({"\r"});
  ASSERT_TRUE(T.WaitForText("0 / 512")) << T.Dump();
  ExpectStripes(1, 1, "first tile");
  ExpectStripes(73, 9, "tile (1, 9)");
  EXPECT_EQ(T.Row(25).substr(16, 15), "W/E Scroll Line");
  EXPECT_EQ(T.Attr(1, 25), 8);
  EXPECT_EQ(T.Char(81 - 1, 17), ' ');  // no third row: it lies past the end of the file

  Keys({"e"});
  EXPECT_TRUE(T.WaitForText("256 / 512")) << T.Dump();
  Keys({"E", "c"});  // capitals do nothing; a page step past the end neither
  EXPECT_TRUE(T.WaitForText("256 / 512")) << T.Dump();
  Keys({"s"});
  EXPECT_TRUE(T.WaitForText("255 / 512")) << T.Dump();
  Keys({"\r"});
  // The menu is left and the layer shown: it holds the viewer's screen.
  ASSERT_TRUE(T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; })) << T.Dump();
  ExpectStripes(9, 1, "in the layer", true);  // the page at offset 255
  // The status bar ends at column 78: nothing of the viewer's row 25 is
  // left after it, and with the bar off the layer's row 25 shows blank.
  EXPECT_EQ(Bar().substr(78, 2), "  ") << T.Dump();
  Keys({Alt('z')});
  EXPECT_TRUE(T.WaitUntil([&] { return T.Row(25) == std::string(80, ' '); })) << T.Dump();
  ExitEditor();
}

TEST_F(RomAndCodes, EscAndAltXLeaveTheLayerAloneAndNoFileGivesItsMessage) {
  Keys({kEsc, "t", "n"});
  ASSERT_TRUE(T.WaitForText(" ROM File ")) << T.Dump();
  Keys({"\r"});  // a.chr sorts first in the planar dialog's list of every file
  ASSERT_TRUE(T.WaitForText("0 / 272")) << T.Dump();
  ExpectStripes(1, 1, "planar tile");
  Keys({kEsc});
  ASSERT_TRUE(T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; })) << T.Dump();
  EXPECT_EQ(T.Char(1, 1), ' ');
  EXPECT_EQ(T.Char(9, 1), ' ');

  Keys({kEsc, "t", "e", "\r"});
  ASSERT_TRUE(T.WaitForText("0 / 512")) << T.Dump();
  Keys({Alt('x')});
  ASSERT_TRUE(T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; })) << T.Dump();
  EXPECT_EQ(T.Char(1, 1), ' ');

  Keys({kEsc, "t", "e"});
  ASSERT_TRUE(T.WaitForText(" ROM File ")) << T.Dump();
  Keys({kEsc});
  EXPECT_TRUE(T.WaitForText("No ROM Specified")) << T.Dump();
  Keys({" "});
  ASSERT_TRUE(T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; })) << T.Dump();
  ExitEditor();
}

TEST_F(RomAndCodes, AChosenMysticCodeIsWrittenAtTheCursor) {
  TypeTo(kRight + kRight + kRight + kRight + kDown + kDown, 5, 3);
  Keys({kEsc, "t", "m"});
  ASSERT_TRUE(T.WaitForText(" Mystic Codes ")) << T.Dump();
  Keys({"\r"});
  ASSERT_TRUE(T.WaitForText(" Mystic Colors ")) << T.Dump();
  Keys({kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown,
        "\r"});
  // The Tools pull-down comes back; Esc leaves the menu.
  ASSERT_TRUE(T.WaitForText(" GameBoy Exp.")) << T.Dump();
  Keys({kEsc});
  ASSERT_TRUE(T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; })) << T.Dump();
  EXPECT_EQ(Text(5, 3, 4), "|15 ") << T.Dump();
  EXPECT_EQ(T.Attr(5, 3), 7);
  EXPECT_EQ(Bar().substr(73, 5), PosText(5, 3));

  // Typing a code's letters in a long list finds it: "|XS" from the BBS list.
  Keys({kEsc, "t", "m", kDown, kDown, kDown, "\r"});
  ASSERT_TRUE(T.WaitForText(" Mystic BBS Commands ")) << T.Dump();
  Keys({"x", "s", "\r", kEsc});
  ASSERT_TRUE(T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; })) << T.Dump();
  EXPECT_EQ(Text(5, 3, 4), "|XS ") << T.Dump();
  ExitEditor();
}

}  // namespace
}  // namespace editor_e2e
