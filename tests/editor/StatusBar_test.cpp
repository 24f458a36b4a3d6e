// The status bar on row 25, cell by cell.
#include "EditorFixture.h"
#include "wStatusBar.h"

namespace {

using EditorStatusBar = EditorTest;

// Collects the character byte of every cell in order, so a whole bar can be compared as one
// string; bytes above 127 keep their value through the char cast.
std::string BarText(const std::vector<TCharInfo>& Cells) {
  std::string S;
  for (const TCharInfo& C : Cells) S += static_cast<char>(C.Ch);
  return S;
}

// Lists the attributes of Len cells from the 1-based column From, each followed by a space; the
// loop stops at the end of Cells, so a span that runs past it yields fewer entries instead of
// reading out of range. From must be at least 1, because From - 1 is unsigned.
std::string Attrs(const std::vector<TCharInfo>& Cells, std::size_t From, std::size_t Len) {
  std::string S;
  for (std::size_t I = From - 1; I < From - 1 + Len && I < Cells.size(); ++I) S += std::to_string(Cells[I].Attr) + " ";
  return S;
}

TEST_F(EditorStatusBar, StartUpBarCellByCell) {
  GotoXY(1, 1);
  const std::vector<TCharInfo> Cells = StatusBarCells();
  const std::string S = BarText(Cells);
  // B is the one-byte separator that stands between the fields of the bar.
  const std::string B(1, static_cast<char>(179));
  const std::string Set = "\xb0\xb1\xb2\xdb\xdc\xdf\xdd\xde\xfe\xf9";  // set 5
  // The fields in order: three swatch cells, three blanks, the ten characters of the set, the
  // insert flag, the mode padded to 15, the file name in 12, the layer name in 12, the layer
  // position in 4, then the cursor column and row as two digits each around one byte.
  const std::string Want = "\xdb\xdb\xdb" + B + "   " + B + Set + B + "Ins:No " + B + "Normal Mode    " + B +
                           "untitled.ans" + B + "Layer #1    " + " 1/1" + B + "01\xf6" "01";
  EXPECT_EQ(S, Want);
  // 3+1+3+1+10+1+7+1+15+1+12+1+12+4+1+5 adds up to 78 cells.
  EXPECT_EQ(Cells.size(), 78u);
  struct Span {
    std::size_t From, Len;
    Byte Attr;
  };
  // Spans are in 1-based columns, and Cells[I - 1] maps them onto the vector; {4, 1, 8}, for
  // example, is the separator after the swatches, at index 3. In " 1/1" the digits (columns 70 and
  // 72) get 15 and the slash 8.
  const Span Spans[] = {
      {1, 3, 7}, {4, 1, 8}, {5, 3, 0}, {8, 1, 8}, {9, 10, 7}, {19, 1, 8}, {20, 7, 7}, {27, 1, 8},
      {28, 15, 7}, {43, 1, 8}, {44, 12, 7}, {56, 1, 8}, {57, 12, 7}, {69, 1, 7}, {70, 1, 15},
      {71, 1, 8}, {72, 1, 15}, {73, 1, 8}, {74, 5, 7},
  };
  for (const Span& Sp : Spans)
    for (std::size_t I = Sp.From; I < Sp.From + Sp.Len; ++I) EXPECT_EQ(Cells[I - 1].Attr, Sp.Attr) << "column " << I;
}

TEST_F(EditorStatusBar, ColourSwatchesShowForegroundAndBackground) {
  struct Case {
    Byte CurAttr;
    Byte Blocks, Blanks;
  };
  // The blocks keep the low nibble of CurAttr on a black background and the blanks take its high
  // nibble, bit 7 included, as their background: 0x1E gives 0x0E and 0x10, and 0x8F gives 0x0F and
  // 0x80.
  const Case Cases[] = {{0x1E, 0x0E, 0x10}, {0x8F, 0x0F, 0x80}, {0x07, 0x07, 0x00}, {0x70, 0x00, 0x70}};
  for (const Case& C : Cases) {
    GrChar.CurAttr = C.CurAttr;
    const auto Cells = StatusBarCells();
    // The expected side also goes through Attrs, so both strings have the same number format and
    // trailing spaces.
    EXPECT_EQ(Attrs(Cells, 1, 3), Attrs({{C.Blocks, 0}, {C.Blocks, 0}, {C.Blocks, 0}}, 1, 3)) << int(C.CurAttr);
    EXPECT_EQ(Attrs(Cells, 5, 3), Attrs({{C.Blanks, 0}, {C.Blanks, 0}, {C.Blanks, 0}}, 1, 3)) << int(C.CurAttr);
  }
}

TEST_F(EditorStatusBar, FieldsFollowTheState) {
  GrChar.InsertMode = true;
  DrawMode = DrawElite;
  DocFileName = "/some/dir/averyverylongname.ans";
  // Eleven layers are added to the fixture's one, making 12, so with layer 3 current the position
  // reads " 3/12".
  for (int I = 2; I <= 12; ++I) AddLayer("L");
  CurLayer = 3;
  SetLayerName(LayerRecs[3], "Sky");
  GotoXY(5, 12);
  const auto Cells = StatusBarCells();
  const std::string S = BarText(Cells);
  // The substr offsets are 0-based: offset 19 is column 20, where the insert field starts.
  EXPECT_EQ(S.substr(19, 7), "Ins:Yes");
  EXPECT_EQ(S.substr(27, 15), "Elite Write Mod");
  EXPECT_EQ(static_cast<Byte>(S[42]), 179);  // the name is cut to 15
  // Only the base name shows, cut to 12 characters; the directory part is dropped.
  EXPECT_EQ(S.substr(43, 12), "averyverylon");
  EXPECT_EQ(S.substr(56, 12), "Sky         ");
  EXPECT_EQ(S.substr(68, 5), " 3/12");
  EXPECT_EQ(S.substr(74), "05\xf6" "12");
  EXPECT_EQ(Cells.size(), 79u);  // ends at column 79
  // Cells[69] to Cells[72] are columns 70 to 73: the digits of "3" and "12" at 15, the slash at 8.
  EXPECT_EQ(Cells[69].Attr, 15);
  EXPECT_EQ(Cells[70].Attr, 8);
  EXPECT_EQ(Cells[71].Attr, 15);
  EXPECT_EQ(Cells[72].Attr, 15);
}

TEST_F(EditorStatusBar, DrawingLeavesCursorAttributeAndLaterColumnsAlone) {
  // "ZZ" goes into columns 79 and 80 of row 25 first, so any write past the end of the 78-cell bar
  // would show.
  WriteXY(79, 25, 0x4E, "ZZ");
  SetTextAttr(0x1F);
  GotoXY(33, 9);
  DrawStatusBar();
  EXPECT_EQ(WhereX(), 33);
  EXPECT_EQ(WhereY(), 9);
  EXPECT_EQ(GetTextAttr(), 0x1F);
  EXPECT_EQ(ScreenText(28, 25, 11), "Normal Mode");
  EXPECT_EQ(ScreenCh(79, 25), 'Z');  // the bar ends at column 78
  EXPECT_EQ(ScreenAttr(80, 25), 0x4E);
  EXPECT_EQ(ScreenText(74, 25, 5), "33\xf6" "09");
}

TEST_F(EditorStatusBar, OutsideNamesAreShownAsTextNeverAsPipeCodes) {
  SetLayerName(LayerRecs[1], "|CL|PA|15x");
  DocFileName = "|CL|[X.ans";
  WriteXY(1, 1, 7, "keep");
  // Marks the output length so that the search below looks only at bytes sent by this draw.
  const std::size_t Before = Sent.size();
  DrawStatusBar();
  EXPECT_EQ(ScreenText(1, 1, 4), "keep");  // no clear screen
  EXPECT_EQ(ScreenText(44, 25, 10), "|CL|[X.ans");
  EXPECT_EQ(ScreenText(57, 25, 10), "|CL|PA|15x");
  // Column 65 holds the 'x' after "|15" in the layer name; attribute 7 shows that "|15" was not
  // taken as a colour.
  EXPECT_EQ(ScreenAttr(65, 25), 7);
  EXPECT_EQ(Sent.find("\x1b[2J", Before), std::string::npos);
}

TEST_F(EditorStatusBar, ControlBytesInANameCannotMoveTheBar) {
  SetLayerName(LayerRecs[1], std::string("a\rb\nc\bd\x1b[2J"));
  GotoXY(2, 2);
  DrawStatusBar();
  // CR, LF, BS and ESC each show as a space, so the name keeps its 12 cells and the position field
  // and cursor stay in place.
  EXPECT_EQ(ScreenText(57, 25, 12), "a b c d [2J ");
  EXPECT_EQ(ScreenText(74, 25, 5), "02\xf6" "02");
  EXPECT_EQ(WhereX(), 2);
}

TEST_F(EditorStatusBar, EveryKeyRedrawsTheBarAndNoneWhenItIsOff) {
  Type("a");
  EXPECT_EQ(ScreenText(74, 25, 5), "02\xf6" "01");
  Type(std::string(1, '\x01'));  // a key that does nothing still redraws
  // Overwrites the position field by hand, so the next key can be seen to draw the bar again.
  WriteXY(74, 25, 7, "xxxxx");
  Type(std::string(1, '\x02'));
  EXPECT_EQ(ScreenText(74, 25, 5), "02\xf6" "01");
  Type(Alt('z'));  // off: row 25 of the layer comes back
  EXPECT_FALSE(StatusBarOn);
  EXPECT_EQ(ScreenText(1, 25, 80), std::string(80, ' '));
  const std::size_t Before = Sent.size();
  Type(std::string(1, '\x02'));
  EXPECT_EQ(Sent.size(), Before);  // nothing drawn at all
  Type(Alt('z'));
  EXPECT_EQ(ScreenText(28, 25, 11), "Normal Mode");
}

TEST_F(EditorStatusBar, TypingOnRowTwentyFiveStoresTheCellUnderTheBar) {
  GotoXY(1, 25);
  Type("Q");
  EXPECT_EQ(LayerCh(1, 25), 'Q');
  // The layer holds 'Q', but the screen cell still shows the bar's first swatch.
  EXPECT_EQ(ScreenCh(1, 25), 219);  // the bar covers it on screen
}

}  // namespace
