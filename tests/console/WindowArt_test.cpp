// The window art of the box unit: panels, framed windows, the shadow
// re-colouring and the fixed pictures, checked cell by cell on the shadow
// screen; the pictures held as ANSI text must land as the cells a terminal
// shows for them.
#include <gtest/gtest.h>

#include <string>

#include "ConsoleTestKit.h"
#include "wMenuBox.h"

namespace {

// Fixture over the shadow screen of TConsoleFixture, adding two helpers that read cells back in a
// form that compares directly with the byte constants the tests use.
class WindowArt : public TConsoleFixture {
 protected:
  // Ch yields a char, so codes such as 0xDC would compare as negative numbers; the cast to Byte
  // keeps them in 0..255.
  Byte Code(int X, int Y) const { return static_cast<Byte>(Ch(X, Y)); }
  // Checks both the character and the attribute of one cell, and tags every failure with its
  // coordinates so the failing cell of a loop can be found.
  void ExpectCell(int X, int Y, Byte Attr, Byte C) {
    EXPECT_EQ(Code(X, Y), C) << X << "," << Y;
    EXPECT_EQ(At(X, Y), Attr) << X << "," << Y;
  }
};

TEST_F(WindowArt, HalfBlockPanelEdgesInteriorAndTitleBar) {
  FillPattern();
  // The panel spans columns 10..20 and rows 5..10, with an edge row at 5, a title row at 6, a body
  // at rows 7..9 and an edge row at 10. The top row and left column take foreground F, while the
  // right column and bottom row take foreground 8. The background is 1 in the title row and 7 in
  // the body.
  DrawHalfBlockPanel(10, 5, 20, 10, 1);
  for (int X = 10; X <= 20; ++X) {
    ExpectCell(X, 5, 0x1F, 0xDC);
    ExpectCell(X, 10, 0x18, 0xDF);
  }
  ExpectCell(10, 6, 0x1F, 0xDD);
  ExpectCell(20, 6, 0x18, 0xDE);
  for (int X = 11; X <= 19; ++X) ExpectCell(X, 6, 0x18, ' ');
  for (int Y = 7; Y <= 9; ++Y) {
    ExpectCell(10, Y, 0x7F, 0xDD);
    ExpectCell(20, Y, 0x78, 0xDE);
    for (int X = 11; X <= 19; ++X) ExpectCell(X, Y, 0x70, ' ');
  }
  // One cell past each side keeps the pattern, so nothing is drawn outside the rectangle.
  EXPECT_TRUE(Untouched(9, 5));
  EXPECT_TRUE(Untouched(21, 7));
  EXPECT_TRUE(Untouched(10, 11));
  // Drawing leaves the current text attribute at 7 afterwards.
  EXPECT_EQ(GetTextAttr(), 7);
}

TEST_F(WindowArt, PanelWindowKeepsASunkenFrameInside) {
  FillPattern();
  DrawPanelWindow(10, 5, 30, 12, 0);
  // The inner box starts one column and two rows in from the outer corner at 10,5 and ends one
  // column and one row short of 30,12.
  EXPECT_EQ(Code(11, 7), 0xDA);  // the inner box's corners
  EXPECT_EQ(Code(29, 11), 0xD9);
  EXPECT_EQ(Code(10, 5), 0xDC);
  // The cell one past the bottom-right corner keeps the pattern, so this window casts no shadow.
  EXPECT_TRUE(Untouched(31, 13));  // no shadow
}

TEST_F(WindowArt, BlockPanelEdgesAndCorners) {
  FillPattern();
  DrawBlockPanel(5, 3, 15, 8, 99);
  // In the top row, column 5 takes the full-block code and columns 6..14 take the upper-edge code;
  // column 15 gets its own corner cell, checked next.
  for (int X = 5; X <= 14; ++X) EXPECT_EQ(Code(X, 3), X == 5 ? 0xDB : 0xDF) << X;
  ExpectCell(15, 3, 0x78, 0xDC);
  ExpectCell(5, 8, 0x7F, 0xDF);
  // The bottom row mirrors the top, with its full block at the right end, column 15.
  for (int X = 6; X <= 15; ++X) EXPECT_EQ(Code(X, 8), X == 15 ? 0xDB : 0xDC) << X;
  for (int Y = 4; Y <= 7; ++Y) {
    ExpectCell(5, Y, 0x7F, 0xDB);
    ExpectCell(15, Y, 0x78, 0xDB);
    ExpectCell(10, Y, 0x70, ' ');
  }
}

TEST_F(WindowArt, FramedWindowAndShadow) {
  FillPattern();
  DrawFramedWindow(10, 5, 40, 15, false);
  EXPECT_EQ(Code(10, 5), 0xDB);
  EXPECT_EQ(Code(12, 7), 0xDA);
  EXPECT_EQ(Code(38, 14), 0xD9);
  EXPECT_TRUE(Untouched(41, 6));
  FillPattern();
  // The side shadow covers columns 21..22 for rows 8..12 and the lower one row 15 for columns
  // 15..20; the cells around them checked below stay as patterned.
  DrawArtShadow(10, 5, 20, 12, 0x08);
  for (int Y = 8; Y <= 12; ++Y)
    for (int X : {21, 22}) {
      EXPECT_EQ(At(X, Y), 0x08);
      // The shadow only re-colours: each shaded cell keeps the pattern's character.
      EXPECT_EQ(Ch(X, Y), static_cast<char>(PatternCell(X, Y).Ch));
    }
  for (int X = 15; X <= 20; ++X) EXPECT_EQ(At(X, 15), 0x08) << X;
  EXPECT_TRUE(Untouched(21, 7));
  EXPECT_TRUE(Untouched(14, 15));
  EXPECT_TRUE(Untouched(15, 13));
}

TEST_F(WindowArt, AnsiLinesBecomeTheCellsATerminalShows) {
  struct TCase {
    const char* Text;
    int Col;   // where the letter lands (from column 10)
    Byte Attr; // its attribute (starting from 7)
  };
  // Worked attributes, starting from 7. "1;33" sets the bright bit 8 on yellow, PC colour 6,
  // giving 14. "0;44" resets to 7, then sets a blue background, PC colour 1, giving 0x17. "5;31"
  // adds the blink bit 0x80 to red, PC colour 4, giving 0x84. "3C" and "C" move the cursor three
  // columns and one column. The other sequences leave both the column and the attribute as they
  // were.
  const TCase Cases[] = {
      {"\x1b[1;33mA", 10, 14},     {"\x1b[0;44mA", 10, 0x17},  {"\x1b[3CA", 13, 7},
      {"\x1b[mA", 10, 7},          {"\x1b[5;31mA", 10, 0x84},  {"\x1b[2JA", 10, 7},
      {"\x1b[?7hA", 10, 7},        {"\x1b[CA", 11, 7},         {"\x1b[1m\x1b[0mA", 10, 7},
      {"\x1b(UA", 10, 7},
  };
  for (const TCase& C : Cases) {
    // Each case starts from a screen of dots, so the skipped columns can be checked as still dots.
    Fill(0, '.');
    Byte Attr = 7;
    const int End = DrawAnsiArtLine(10, 3, Attr, C.Text);
    EXPECT_EQ(Ch(C.Col, 3), 'A') << C.Text + 1;
    EXPECT_EQ(At(C.Col, 3), C.Attr) << C.Text + 1;
    // The returned value is the column just after the letter.
    EXPECT_EQ(End, C.Col + 1) << C.Text + 1;
    for (int X = 10; X < C.Col; ++X) EXPECT_EQ(Ch(X, 3), '.') << C.Text + 1;
  }
  Byte Attr = 7;
  // An unterminated sequence at the end of the text must be consumed without drawing anything.
  DrawAnsiArtLine(10, 3, Attr, "\x1b[");  // a cut sequence draws nothing
  Fill(0, '.');
  // Six letters from column 78 return 84 (78 + 6), but only columns 78..80 receive "ABC".
  EXPECT_EQ(DrawAnsiArtLine(78, 25, Attr, "ABCDEF"), 84);  // nothing past column 80
  EXPECT_EQ(Row(25, 78, 80), "ABC");
  EXPECT_EQ(Row(24, 1, 5), ".....");
}

TEST_F(WindowArt, BannerAndPanelKeepTheShadowScreenTrue) {
  Fill(0, '.');
  DrawAnsiArtBanner(5, 3);
  for (int Y = 3; Y <= 7; ++Y)
    for (int X = 1; X <= 80; ++X) {
      // Rows 3..7 hold no ESC and no '[' anywhere, so the banner's sequences are interpreted, not
      // copied into cells.
      EXPECT_NE(Code(X, Y), 0x1B) << X << "," << Y;
      EXPECT_NE(Ch(X, Y), '[') << X << "," << Y;
    }
  EXPECT_EQ(Ch(5, 3), '.');  // passed by with a cursor-forward sequence
  ExpectCell(6, 3, 1, 0xDB);
  ExpectCell(8, 7, 15, 0xDB);
  EXPECT_EQ(Ch(60, 3), '.');
  // The cursor ends at column 60 on row 7: the last line starts at 5 and is 55 columns wide.
  EXPECT_EQ(WhereX(), 60);  // after the 55 columns of the last line
  EXPECT_EQ(WhereY(), 7);
  EXPECT_EQ(GetTextAttr(), 15);
  // The bytes sent never carry the banner's own sequences to the terminal.
  EXPECT_EQ(Flushed().find("\x1b[1C"), std::string::npos);

  Fill(0, '.');
  SetTextAttr(0x1E);
  DrawAnsiArtPanel(40, 10);
  // Rows 12 and 13 are identical, as are rows 14 and 15; the panel spans columns 40..64 and rows
  // 10..18.
  EXPECT_EQ(Row(12, 40, 64), Row(13, 40, 64));
  EXPECT_EQ(Row(14, 40, 64), Row(15, 40, 64));
  for (int Y = 10; Y <= 18; ++Y) {
    EXPECT_NE(Ch(64, Y), '.') << Y;
    EXPECT_EQ(Ch(65, Y), '.') << Y;
  }
  ExpectCell(40, 10, 8, 0xDC);
  ExpectCell(41, 12, 0x77, ' ');
  // The attribute set before the panel, 0x1E, is in force again afterwards.
  EXPECT_EQ(GetTextAttr(), 0x1E);
}

TEST_F(WindowArt, MenuBarPictureAndPipeFrame) {
  Fill(0, '.');
  DrawArtMenuBar(30, "Hi");
  // The bar text starts at column 1 with attribute 0x78. The box drawn at column 30 covers columns
  // 30..44 and rows 1..3, and holds "Hi" centred in columns 32..43 with attribute 0x7F.
  EXPECT_EQ(Row(2, 1, 29), "    File       Tools      Oth");
  EXPECT_EQ(At(1, 2), 0x78);
  EXPECT_EQ(Row(2, 32, 43), "     Hi     ");
  EXPECT_EQ(At(32, 2), 0x7F);
  EXPECT_EQ(Code(30, 2), 0xDB);
  EXPECT_EQ(Code(44, 2), 0xDB);
  EXPECT_EQ(Code(30, 1), 0xDC);
  EXPECT_EQ(Code(44, 3), 0xDF);
  const std::string Bar = "    File       Tools      Other                                      Help ";
  const int BarEnd = static_cast<int>(Bar.size());
  // Column C holds Bar[C - 1], so substr(44) is the bar from column 45 on. The bar stops after its
  // own length and leaves the next cell as a dot.
  EXPECT_EQ(Row(2, 45, BarEnd), Bar.substr(44));
  EXPECT_EQ(Ch(BarEnd + 1, 2), '.');

  Fill(0, '.');
  // The frame covers columns 5..29 and rows 5..18; column 5 never holds a '|'.
  DrawPipeArtFrame(5, 5);
  for (int Y = 5; Y <= 18; ++Y) {
    EXPECT_NE(Ch(29, Y), '.') << Y;
    EXPECT_EQ(Ch(30, Y), '.') << Y;
    EXPECT_NE(Ch(5, Y), '|') << Y;
  }
  ExpectCell(10, 8, 0x77, ' ');
  EXPECT_EQ(Code(5, 5), 0xB0);
  EXPECT_EQ(Ch(5, 19), '.');
}

}  // namespace
