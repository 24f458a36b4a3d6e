// The cell, row, screen, image and layer records shared by every subsystem,
// laid out byte for byte as they are stored in memory and in the native files.
#pragma once

#include <cstdint>
#include <string>

using Byte = std::uint8_t;

// The screen the program draws on: 80 columns by 25 rows, 1-based. An image
// holds 50 rows; only the first 25 are ever shown.
constexpr int ScreenCols = 80;
constexpr int ScreenRows = 25;
constexpr int ImageRows = 50;

#pragma pack(push, 1)

// One screen or image cell: the attribute byte first, the CP437 character second.
struct TCharInfo {
  Byte Attr;
  Byte Ch;
};

// One row of 80 cells; Cell[x - 1] is column x.
struct TConsoleLineRec {
  TCharInfo Cell[80];
};

// 50 rows; Line[y - 1] is row y. The program uses rows 1 to 25.
struct TConsoleScreenRec {
  TConsoleLineRec Line[50];
};

// A screen image: the cells, then cursor column, cursor row, cursor
// attribute and the covered region (left, right, top, bottom).
struct TConsoleImageRec {
  TConsoleScreenRec Data;
  Byte CursorX;
  Byte CursorY;
  Byte CursorA;
  Byte X1;
  Byte X2;
  Byte Y1;
  Byte Y2;

  // Cell (x, y), 1-based; the caller keeps x in 1..80 and y in 1..50.
  TCharInfo& At(int x, int y) { return Data.Line[y - 1].Cell[x - 1]; }
  const TCharInfo& At(int x, int y) const { return Data.Line[y - 1].Cell[x - 1]; }
};

// The 128-byte record of one layer, stored unchanged in the native files.
struct TLayerRec {
  Byte NameLen;
  char Name[12];
  Byte Index;
  Byte Align[2];
  std::int32_t Extra1;
  std::int32_t Extra2;
  std::int32_t Extra3;
  Byte Reserved[100];
};

#pragma pack(pop)

static_assert(sizeof(TCharInfo) == 2);
static_assert(sizeof(TConsoleLineRec) == 160);
static_assert(sizeof(TConsoleScreenRec) == 8000);
static_assert(sizeof(TConsoleImageRec) == 8007);
static_assert(sizeof(TLayerRec) == 128);

// The length-prefixed name of a layer record as a string (at most 12 characters).
inline std::string LayerName(const TLayerRec& R) {
  return std::string(R.Name, R.NameLen > 12 ? 12 : R.NameLen);
}
