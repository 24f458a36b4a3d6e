/*
 * Checks the helpers that draw into an in-memory console image of 80 columns by 50 rows, and the
 * bit helpers on small little-endian values. Each image test starts from MarkedImage, which fills
 * every cell with a 0x99 '#' and sets the seven cursor and region bytes to 3 through 9.
 * ChangedCells then counts exactly the cells a call wrote, and TailUntouched shows the header
 * bytes stayed. ImagePutChar, ImageWriteStr, ImageWritePipe and ImageFillBox stay within rows 1 to
 * 25, while ImageSetCell and ImageGetCell reach all 50 rows. Text is clipped at column 80 rather
 * than wrapped.
 */
#include "wImageBuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "wBits.h"

namespace {

// An image filled with a marker cell everywhere, cursor and region bytes set,
// so that any stray write shows.
std::unique_ptr<TConsoleImageRec> MarkedImage() {
  // At is indexed from 1 in both X and Y.
  auto Image = std::make_unique<TConsoleImageRec>();
  for (int Y = 1; Y <= 50; ++Y)
    for (int X = 1; X <= 80; ++X) Image->At(X, Y) = TCharInfo{0x99, '#'};
  Image->CursorX = 3;
  Image->CursorY = 4;
  Image->CursorA = 5;
  Image->X1 = 6;
  Image->X2 = 7;
  Image->Y1 = 8;
  Image->Y2 = 9;
  return Image;
}

// The characters of row Y from column X1 to X2.
std::string Row(const TConsoleImageRec& Image, int Y, int X1, int X2) {
  std::string S;
  for (int X = X1; X <= X2; ++X) S += static_cast<char>(Image.At(X, Y).Ch);
  return S;
}

// Cells that differ from the marker, counted over the whole image.
int ChangedCells(const TConsoleImageRec& Image) {
  int N = 0;
  for (int Y = 1; Y <= 50; ++Y)
    for (int X = 1; X <= 80; ++X) N += Image.At(X, Y).Attr != 0x99 || Image.At(X, Y).Ch != '#';
  return N;
}

// These are the seven values MarkedImage put in the cursor and region fields.
bool TailUntouched(const TConsoleImageRec& Image) {
  return Image.CursorX == 3 && Image.CursorY == 4 && Image.CursorA == 5 && Image.X1 == 6 && Image.X2 == 7 &&
         Image.Y1 == 8 && Image.Y2 == 9;
}

// Rows 26 to 50 exist in the image, but ImagePutChar treats them as off screen, so (80,50) and
// (1,26) write nothing. Negative and far-out coordinates write nothing either.
TEST(ImageBuf, PutCharWritesOnlyCellsOnTheScreenArea) {
  const struct {
    int X, Y;
    bool Written;
  } Cases[] = {
      {1, 1, true},    {80, 25, true},  {40, 12, true}, {81, 1, false}, {0, 1, false},
      {1, 0, false},   {1, 26, false},  {80, 50, false}, {1, 51, false}, {-3, 5, false},
      {300, 5, false}, {5, 300, false},
  };
  for (const auto& C : Cases) {
    auto Image = MarkedImage();
    ImagePutChar(*Image, C.X, C.Y, 0x1E, 'Q');
    EXPECT_EQ(ChangedCells(*Image), C.Written ? 1 : 0) << C.X << "," << C.Y;
    if (C.Written) {
      EXPECT_EQ(Image->At(C.X, C.Y).Attr, 0x1E);
      EXPECT_EQ(Image->At(C.X, C.Y).Ch, 'Q');
    }
    EXPECT_TRUE(TailUntouched(*Image));
  }
}

// From column 75, six of the ten characters fit (columns 75 to 80). From column -1, the first two
// characters fall off the left, and "cd" lands in columns 1 and 2. FirstCol is where the first
// kept character goes; its index in Text is FirstCol - X.
TEST(ImageBuf, WriteStrClipsAtTheRightEdge) {
  const struct {
    int X, Y;
    std::string Text;
    int Written;
    int FirstCol;
  } Cases[] = {
      {75, 3, "0123456789", 6, 75},
      {1, 3, "abc", 3, 1},
      {80, 3, "xyz", 1, 80},
      {81, 3, "xyz", 0, 0},
      {1, 26, "xyz", 0, 0},
      {-1, 3, "abcd", 2, 1},
      {79, 3, std::string(255, 'L'), 2, 79},
      {1, 3, "", 0, 0},
  };
  for (const auto& C : Cases) {
    auto Image = MarkedImage();
    ImageWriteStr(*Image, C.X, C.Y, 0x2A, C.Text);
    EXPECT_EQ(ChangedCells(*Image), C.Written) << C.X << " " << C.Text.size();
    if (C.Written > 0) {
      EXPECT_EQ(Image->At(C.FirstCol, C.Y).Attr, 0x2A);
      EXPECT_EQ(Image->At(C.FirstCol, C.Y).Ch, static_cast<Byte>(C.Text[C.FirstCol - C.X]));
    }
  }
  auto Image = MarkedImage();
  ImageWriteStr(*Image, 75, 3, 0x2A, "0123456789");
  EXPECT_EQ(Row(*Image, 3, 74, 80), "#012345");
}

// From column 75, each 255-character string writes only columns 75 to 80, 6 + 6 = 12 cells, and
// nothing reappears in the left columns.
TEST(ImageBuf, LongTextNeverWrapsBackToTheLeftColumns) {
  auto Image = MarkedImage();
  ImageWriteStr(*Image, 75, 5, 7, std::string(255, 'W'));
  ImageWritePipe(*Image, 75, 6, 7, std::string(255, 'P'));
  EXPECT_EQ(Row(*Image, 5, 1, 74), std::string(74, '#'));
  EXPECT_EQ(Row(*Image, 6, 1, 74), std::string(74, '#'));
  EXPECT_EQ(ChangedCells(*Image), 12);
}

// The record is read as raw bytes, so every field, cursor and region included, must be 0.
TEST(ImageBuf, ClearZeroesEveryByte) {
  auto Image = MarkedImage();
  ImageClear(*Image);
  const auto* P = reinterpret_cast<const Byte*>(Image.get());
  for (std::size_t I = 0; I < sizeof(TConsoleImageRec); ++I) ASSERT_EQ(P[I], 0) << I;
}

// One expected cell: its column, character and attribute.
struct PipeCell {
  int X;
  char Ch;
  Byte Attr;
};

// "|04AB" at column 1 sets the foreground to 4 and keeps the background of 0x17, giving 0x14. 'A'
// lands in column 4, after the three columns the code takes, and those columns keep their marker.
// In "|ABc", the pipe's column is skipped and "ABc" is drawn from column 2. "|00x" over 0x9F gives
// 0x10, so bit 7 is dropped.
TEST(ImageBuf, WritePipeAppliesColourCodesInPlace) {
  const struct {
    std::string Text;
    Byte Attr;
    std::vector<PipeCell> Cells;
    int Changed;
  } Cases[] = {
      // The code's three columns stay as they were.
      {"|04AB", 0x17, {{4, 'A', 0x14}, {5, 'B', 0x14}}, 2},
      {"|04|17Z", 0x07, {{7, 'Z', 0x14}}, 1},
      {"|00x", 0x9F, {{4, 'x', 0x10}}, 1},
      {"|24x", 0x0E, {{4, 'x', 0x8E}}, 1},
      {"|31x", 0x0E, {{4, 'x', 0xFE}}, 1},
      {"|47x", 0x0E, {{4, 'x', 0xFE}}, 1},
      // No colour: the pipe is dropped and what follows is text.
      {"|ABc", 0x07, {{2, 'A', 0x07}, {3, 'B', 0x07}, {4, 'c', 0x07}}, 3},
      {"a|", 0x07, {{1, 'a', 0x07}}, 1},
      {"a|5", 0x07, {{1, 'a', 0x07}}, 1},
      {"a|0", 0x07, {{1, 'a', 0x07}, {3, '0', 0x07}}, 2},
      {"|-1x", 0x07, {{2, '-', 0x07}, {3, '1', 0x07}, {4, 'x', 0x07}}, 3},
  };
  for (const auto& C : Cases) {
    auto Image = MarkedImage();
    ImageWritePipe(*Image, 1, 2, C.Attr, C.Text);
    EXPECT_EQ(ChangedCells(*Image), C.Changed) << C.Text;
    for (const PipeCell& Cell : C.Cells) {
      EXPECT_EQ(Image->At(Cell.X, 2).Ch, static_cast<Byte>(Cell.Ch)) << C.Text << " col " << Cell.X;
      EXPECT_EQ(Image->At(Cell.X, 2).Attr, Cell.Attr) << C.Text << " col " << Cell.X;
    }
  }
}

// At column 78, the code "|12" takes columns 78 to 80, so no text fits and nothing changes. At
// column 77, 'a' takes 77 and the code fills the rest.
TEST(ImageBuf, WritePipeAtTheRightEdge) {
  auto Image = MarkedImage();
  ImageWritePipe(*Image, 78, 1, 7, "|12abcd");
  EXPECT_EQ(ChangedCells(*Image), 0);
  ImageWritePipe(*Image, 77, 1, 7, "a|12bc");
  EXPECT_EQ(Row(*Image, 1, 76, 80), "#a###");
}

// Reversed corners fill nothing. Corners past the edges are clipped to columns 1 to 80 and rows 1
// to 25: (78,24)-(90,30) gives 3 × 2 = 6 cells, and (-300,1)-(80,1) gives 80. The first filled
// cell is checked at the clipped top-left corner.
TEST(ImageBuf, FillBoxFillsTheRectangleOnly) {
  const struct {
    int X1, Y1, X2, Y2;
    int Cells;
  } Cases[] = {
      {10, 5, 10, 8, 4},   {1, 1, 80, 25, 2000}, {5, 5, 7, 6, 6},   {10, 5, 9, 8, 0},
      {10, 5, 12, 4, 0},   {78, 24, 90, 30, 6},   {70, 1, 200, 1, 11}, {1, 26, 5, 30, 0},
      {-300, 1, 80, 1, 80},  {0, 0, 2, 2, 4},       {81, 1, 90, 2, 0},
  };
  for (const auto& C : Cases) {
    auto Image = MarkedImage();
    ImageFillBox(*Image, C.X1, C.Y1, C.X2, C.Y2, 0x4C, 0xB1);
    EXPECT_EQ(ChangedCells(*Image), C.Cells) << C.X1 << "," << C.Y1 << "-" << C.X2 << "," << C.Y2;
    if (C.Cells > 0) {
      const TCharInfo& First = Image->At(std::max(C.X1, 1), std::max(C.Y1, 1));
      EXPECT_EQ(First.Ch, 0xB1);
      EXPECT_EQ(First.Attr, 0x4C);
    }
    EXPECT_TRUE(TailUntouched(*Image));
  }
}

// Decimal, '$'-prefixed hexadecimal and a leading minus are read. A malformed text such as "1A"
// gives 0, and so does an empty one.
TEST(ImageBuf, StrToIntReadsTheNumberSyntax) {
  const struct {
    std::string Text;
    std::int32_t Value;
  } Cases[] = {{"12", 12}, {"$1F", 31}, {"", 0}, {"1A", 0}, {"-5", -5}, {"00", 0}};
  for (const auto& C : Cases) EXPECT_EQ(ImageStrToInt(C.Text), C.Value) << C.Text;
}

// ------------------------------------------------------------ bits

TEST(Bits, CheckReadsOneBitOfALittleEndianValue) {
  // Index counts bits from 1, at the lowest bit of byte 0, and Size is the value's width in bytes.
  // Size 3 and size 0 read false, and so do index 0 and any index beyond 8 × Size, as {9,1} and
  // {33,4} show.
  const struct {
    Byte Index, Size;
    std::uint32_t Value;
    bool Set;
  } Cases[] = {
      {1, 1, 0x01, true},         {8, 1, 0x80, true},         {2, 1, 0x01, false},
      {9, 1, 0x1FF, false},       {1, 3, 0xFFFFFFFF, false},  {1, 0, 0xFF, false},
      {16, 2, 0x8000, true},      {9, 2, 0x0100, true},       {17, 2, 0xFFFFFFFF, false},
      {32, 4, 0x80000000, true},  {31, 4, 0x80000000, false}, {0, 4, 0xFFFFFFFF, false},
      {33, 4, 0xFFFFFFFF, false}, {255, 1, 0xFF, false},
  };
  for (const auto& C : Cases) {
    Byte Buf[4];
    // The buffer is laid out little-endian, low byte first.
    for (int I = 0; I < 4; ++I) Buf[I] = static_cast<Byte>(C.Value >> (8 * I));
    EXPECT_EQ(BitCheck(C.Index, C.Size, Buf), C.Set) << int(C.Index) << "/" << int(C.Size);
  }
}

TEST(Bits, ToggleAndSetChangeOnlyTheirBitWithinTheValue) {
  const struct {
    Byte Index, Size;
    std::uint32_t Before;
    std::uint32_t Toggled, SetOn, SetOff;
  } Cases[] = {
      {1, 1, 0x00, 0x01, 0x01, 0x00},
      {8, 1, 0xFF, 0x7F, 0xFF, 0x7F},
      {16, 2, 0x0000, 0x8000, 0x8000, 0x0000},
      {1, 2, 0x1234, 0x1235, 0x1235, 0x1234},
      {32, 4, 0x00000001, 0x80000001, 0x80000001, 0x00000001},
      {20, 4, 0xFFFFFFFF, 0xFFF7FFFF, 0xFFFFFFFF, 0xFFF7FFFF},
      // Outside the value, or an unknown size: nothing changes.
      {9, 1, 0x00, 0x00, 0x00, 0x00},
      {17, 2, 0x0000, 0x0000, 0x0000, 0x0000},
      {0, 4, 0x55, 0x55, 0x55, 0x55},
      {40, 4, 0x55, 0x55, 0x55, 0x55},
      {1, 3, 0x000000, 0x000000, 0x000000, 0x000000},
  };
  for (const auto& C : Cases) {
    // The value's bytes, then guard bytes that must stay as they were.
    auto Run = [&](auto Op) {
      Byte Buf[6];
      std::memset(Buf, 0xEE, sizeof Buf);
      for (int I = 0; I < C.Size; ++I) Buf[I] = static_cast<Byte>(C.Before >> (8 * I));
      Op(Buf);
      // Bytes after the value's Size must still hold 0xEE, so no helper writes past the value.
      for (int I = C.Size; I < 6; ++I) EXPECT_EQ(Buf[I], 0xEE) << "guard " << I;
      std::uint32_t V = 0;
      for (int I = 0; I < C.Size; ++I) V |= static_cast<std::uint32_t>(Buf[I]) << (8 * I);
      return V;
    };
    // Mask trims the expected values to Size bytes. Size 4 gets its own branch, because shifting a
    // 32-bit value by 32 is undefined.
    const std::uint32_t Mask = C.Size >= 4 ? 0xFFFFFFFF : (std::uint32_t{1} << (8 * C.Size)) - 1;
    EXPECT_EQ(Run([&](Byte* B) { BitToggle(C.Index, C.Size, B); }), C.Toggled & Mask) << int(C.Index);
    EXPECT_EQ(Run([&](Byte* B) { BitSet(C.Index, C.Size, B, true); }), C.SetOn & Mask) << int(C.Index);
    EXPECT_EQ(Run([&](Byte* B) { BitSet(C.Index, C.Size, B, false); }), C.SetOff & Mask) << int(C.Index);
  }
}

TEST(Bits, MaskTableHoldsThePowersOfTwo) {
  // BitMasks is indexed from 1: entry N holds bit N-1.
  for (int N = 1; N <= 32; ++N) EXPECT_EQ(BitMasks[N], std::uint32_t{1} << (N - 1)) << N;
}

}  // namespace

namespace {

// ImageSetCell reaches rows 26 to 50, which ImagePutChar does not, and leaves the cursor and
// region alone.
TEST(ImageCells, SetCellWritesTheWholeImageAndNothingOutside) {
  const struct {
    int X, Y;
    bool Written;
  } Cases[] = {
      {1, 1, true},   {80, 50, true},  {80, 26, true},  {0, 1, false},
      {81, 1, false}, {1, 0, false},   {1, 51, false},  {-1, -1, false},
  };
  for (const auto& C : Cases) {
    auto Image = MarkedImage();
    ImageSetCell(*Image, C.X, C.Y, 0x1E, 'A');
    EXPECT_EQ(ChangedCells(*Image), C.Written ? 1 : 0) << C.X << "," << C.Y;
    if (C.Written) {
      EXPECT_EQ(Image->At(C.X, C.Y).Ch, 'A');
    }
    EXPECT_TRUE(TailUntouched(*Image)) << "the cursor and region stay";
  }
}

// ImageWriteCell also puts the cursor one column to the right of the cell it wrote and records the
// attribute. Outside the image, it changes neither the cells nor the cursor.
TEST(ImageCells, WriteCellMovesTheImageCursorOnlyWhenItWrites) {
  auto Image = MarkedImage();
  ImageWriteCell(*Image, 10, 30, 0x4F, 'Z');
  EXPECT_EQ(Image->At(10, 30).Attr, 0x4F);
  EXPECT_EQ(Image->CursorX, 11);
  EXPECT_EQ(Image->CursorY, 30);
  EXPECT_EQ(Image->CursorA, 0x4F);
  auto Outside = MarkedImage();
  ImageWriteCell(*Outside, 81, 3, 0x4F, 'Z');
  EXPECT_EQ(ChangedCells(*Outside), 0);
  EXPECT_TRUE(TailUntouched(*Outside));
}

// Reading outside the image gives an all-zero cell rather than some neighbouring one.
TEST(ImageCells, GetCellIsZeroOutsideTheImage) {
  auto Image = MarkedImage();
  Image->At(80, 50) = TCharInfo{0x12, 'q'};
  EXPECT_EQ(ImageGetCell(*Image, 80, 50).Ch, 'q');
  EXPECT_EQ(ImageGetCell(*Image, 80, 50).Attr, 0x12);
  for (auto [X, Y] : {std::pair{0, 1}, std::pair{81, 1}, std::pair{1, 0}, std::pair{1, 51}}) {
    EXPECT_EQ(ImageGetCell(*Image, X, Y).Ch, 0) << X << "," << Y;
    EXPECT_EQ(ImageGetCell(*Image, X, Y).Attr, 0) << X << "," << Y;
  }
}

// Only rows 1 to 25 are blanked with attribute 7. The 7 bytes that follow the first 8000 are then
// set to 1, 1, 7, 1, 80, 1, 25.
TEST(ImageCells, ClearBlankFillsTheScreenRowsAndSetsTheHeaderBytes) {
  auto Image = MarkedImage();
  ImageClearBlank(*Image);
  for (int Y = 1; Y <= 25; ++Y)
    for (int X = 1; X <= 80; ++X) {
      ASSERT_EQ(Image->At(X, Y).Ch, ' ');
      ASSERT_EQ(Image->At(X, Y).Attr, 7);
    }
  EXPECT_EQ(Image->At(1, 26).Ch, '#') << "rows 26 to 50 stay as they are";
  const Byte* Tail = reinterpret_cast<const Byte*>(Image.get()) + 8000;
  EXPECT_EQ(std::vector<Byte>(Tail, Tail + 7), (std::vector<Byte>{1, 1, 7, 1, 80, 1, 25}));
}

// ClipText trims text to columns 1 to 80 and reports whether anything is left. Starting at 0 drops
// one character and moves X to 1; starting at -1 drops two. It returns false at column 81, for
// empty text, and when nothing reaches column 1.
TEST(ImageCells, ClipTextKeepsOnlyColumnsOneToEighty) {
  const struct {
    int X;
    std::string_view S;
    bool Left;
    int NewX;
    std::string_view Kept;
  } Cases[] = {
      {1, "abc", true, 1, "abc"},     {79, "abc", true, 79, "ab"},  {80, "abc", true, 80, "a"},
      {81, "abc", false, 81, ""},     {0, "abc", true, 1, "bc"},    {-1, "abc", true, 1, "c"},
      {-2, "abc", false, -2, ""},     {5, "", false, 5, ""},
  };
  for (const auto& C : Cases) {
    int X = C.X;
    std::string_view S = C.S;
    ASSERT_EQ(ClipText(X, S), C.Left) << C.X << " " << C.S;
    if (!C.Left) continue;
    EXPECT_EQ(X, C.NewX) << C.X << " " << C.S;
    EXPECT_EQ(S, C.Kept) << C.X << " " << C.S;
  }
}

// Codes below 16 replace the low four bits and clear bit 7: 0x9E with 4 gives 0x14. Codes 16 to 23
// replace bits 4 to 6: 0x1E with 23 gives 0x7E. Codes 24 to 31 also set bit 7: 0x0E with 24 gives
// 0x8E.
TEST(ImageCells, PipeCodeAttrSetsForegroundOrBackground) {
  const struct {
    Byte Attr;
    int N;
    Byte Want;
  } Cases[] = {
      {0x1E, 0, 0x10},  {0x1E, 15, 0x1F}, {0x9E, 4, 0x14},  // foreground: bit 7 dropped
      {0x1E, 16, 0x0E}, {0x1E, 23, 0x7E}, {0x0E, 24, 0x8E},  // background, 24..31 with bit 7
      {0x0E, 31, 0xFE}, {0x0E, 32, 0x0E},                    // past 31 it wraps
  };
  for (const auto& C : Cases) EXPECT_EQ(PipeCodeAttr(C.Attr, C.N), C.Want) << int(C.Attr) << " " << C.N;
}

}  // namespace
