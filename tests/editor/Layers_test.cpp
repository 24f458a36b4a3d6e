// The document's layers: adding, deleting, merging, flattening, copying,
// the layer list and the copy dialog, the cell primitives.
#include <cstring>
#include <vector>

#include "EditorFixture.h"
#include "wStrUtil.h"

namespace {

// Fixture for the layer tests; each test starts from the editor's start-up document, which has one
// layer.
class LayerTest : public EditorTest {
 protected:
  // Layers named "L1".."Ln" (layer 1 renamed), each marked in cell (1,1)
  // with the character 'a' + number - 1.
  void MakeLayers(int N) {
    // Layer 1 already exists at start-up as "Layer #1", so it is only renamed. The other layers
    // are added.
    SetLayerName(LayerRecs[1], "L1");
    // AddLayer returns the new layer's number. A failed ASSERT here leaves only this helper, so
    // the test goes on with fewer layers.
    for (int I = 2; I <= N; ++I) ASSERT_EQ(AddLayer("L" + std::to_string(I)), I);
    // Attribute 15 and a letter are not the default transparent values, so each mark survives a
    // merge. For example, layer 3 gets 'c'.
    for (int I = 1; I <= N; ++I) LayerImages[I].At(1, 1) = TCharInfo{15, static_cast<Byte>('a' + I - 1)};
  }
  // Joins the names of layers 1 to LayerCount with commas; slot 0, the placeholder, is never
  // included.
  static std::string Names() {
    std::string S;
    for (int I = 1; I <= LayerCount; ++I) S += (I > 1 ? "," : "") + LayerName(LayerRecs[I]);
    return S;
  }
};

// Both vectors have two entries because slot 0 holds the "unused" placeholder and slot 1 the real
// layer.
TEST_F(LayerTest, StartUpHasThePlaceholderAndOneClearedLayer) {
  EXPECT_EQ(LayerCount, 1);
  EXPECT_EQ(CurLayer, 1);
  ASSERT_EQ(LayerImages.size(), 2u);
  ASSERT_EQ(LayerRecs.size(), 2u);
  EXPECT_EQ(LayerName(LayerRecs[0]), "unused");
  EXPECT_EQ(LayerName(LayerRecs[1]), "Layer #1");
  EXPECT_EQ(LayerRecs[1].Index, 1);
  EXPECT_EQ(LayerAttr(80, 25), 7);
  EXPECT_EQ(LayerCh(80, 25), ' ');
  EXPECT_FALSE(Modified);
  EXPECT_EQ(DocFileName, "untitled.ans");
}

// Start-up already has layer 1, so this loop adds 29 layers to reach 30. The refused 31st add
// leaves the count and the vector size (31 with the placeholder) unchanged.
TEST_F(LayerTest, AddLayerAppendsUpToThirtyAndRefusesTheThirtyFirst) {
  for (int I = 2; I <= MaxLayers; ++I) ASSERT_EQ(AddLayer("x"), I);
  EXPECT_EQ(LayerCount, 30);
  EXPECT_EQ(AddLayer("one too many"), -1);
  EXPECT_EQ(LayerCount, 30);
  EXPECT_EQ(LayerImages.size(), 31u);
  EXPECT_EQ(CurLayer, 1);  // a new layer does not become current
}

// Names keep their first 12 characters, trailing blank included. Every other record byte is zero
// apart from Index.
TEST_F(LayerTest, NewRecordIsZeroButForNameCutToTwelveAndIndex) {
  ASSERT_EQ(AddLayer("A very long layer name"), 2);
  const TLayerRec& R = LayerRecs[2];
  EXPECT_EQ(LayerName(R), "A very long ");
  EXPECT_EQ(R.Index, 2);
  EXPECT_EQ(R.Align[0] | R.Align[1], 0);
  EXPECT_EQ(R.Extra1 | R.Extra2 | R.Extra3, 0);
  for (Byte B : R.Reserved) EXPECT_EQ(B, 0);
  // A new layer's image starts with its cursor at column 1 in attribute 7, and its bounds are 80
  // by 25.
  EXPECT_EQ(LayerImages[2].CursorX, 1);
  EXPECT_EQ(LayerImages[2].CursorA, 7);
  EXPECT_EQ(LayerImages[2].X2, 80);
  EXPECT_EQ(LayerImages[2].Y2, 25);
}

TEST_F(LayerTest, DeleteLayerMovesLaterLayersDownAndStepsTheCurrentLayerBack) {
  struct Case {
    int Current, Delete;
    const char* Names;
    int NewCurrent;
  };
  // With layers L1..L3: deleting the current layer 2 makes 1 current. Deleting 3 while it is
  // current makes 2 current. Deleting 1 while it is current stays at 1, since nothing is below it.
  const Case Cases[] = {
      {1, 1, "L2,L3", 1},
      {2, 2, "L1,L3", 1},
      {3, 3, "L1,L2", 2},
      {3, 9, "L1,L2", 2},  // a number past the last deletes the last
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << "current " << C.Current << " delete " << C.Delete);
    while (LayerCount > 1) DeleteLayer(LayerCount);
    // MakeLayers renames layer 1 to "L1" and re-marks every cell (1,1), so each case starts from
    // the same three layers.
    MakeLayers(3);
    // CurLayer is a signed byte, hence the cast.
    CurLayer = static_cast<std::int8_t>(C.Current);
    DeleteLayer(static_cast<Byte>(C.Delete));
    EXPECT_EQ(LayerCount, 2);
    EXPECT_EQ(LayerImages.size(), 3u);
    EXPECT_EQ(LayerRecs.size(), 3u);
    EXPECT_EQ(Names(), C.Names);
    EXPECT_EQ(CurLayer, C.NewCurrent);
    // The moved image went with its record.
    EXPECT_EQ(LayerImages[2].At(1, 1).Ch, LayerName(LayerRecs[2]) == "L3" ? 'c' : 'b');
  }
}

// Deleting the last remaining layer resets it instead of leaving zero layers: name, Index and
// every cell return to start-up values.
TEST_F(LayerTest, DeletingTheOnlyLayerLeavesOneClearedLayerNamedLayer1) {
  SetLayerName(LayerRecs[1], "Sky");
  LayerRecs[1].Index = 7;
  LayerImages[1].At(5, 5) = TCharInfo{0x1F, 'Q'};
  DeleteLayer(1);
  EXPECT_EQ(LayerCount, 1);
  EXPECT_EQ(LayerName(LayerRecs[1]), "Layer #1");
  EXPECT_EQ(LayerRecs[1].Index, 1);
  EXPECT_EQ(LayerImages[1].At(5, 5).Ch, ' ');
  EXPECT_EQ(LayerImages[1].At(5, 5).Attr, 7);
}

// Number 0 is the placeholder slot; DeleteLayer leaves it and the count untouched.
TEST_F(LayerTest, DeleteLayerZeroLeavesThePlaceholderAlone) {
  MakeLayers(2);
  DeleteLayer(0);
  EXPECT_EQ(LayerCount, 2);
  EXPECT_EQ(LayerName(LayerRecs[0]), "unused");
}

// With the default settings, attribute 7 or a space character makes a top cell transparent. A cell
// matching either one is not copied down.
TEST_F(LayerTest, MergeDownSkipsCellsMatchingEitherTransparentValue) {
  MakeLayers(2);
  struct Case {
    TCharInfo Top;
    bool Copied;
  };
  const Case Cases[] = {
      {{7, 'A'}, false},    // attribute 7 is transparent
      {{15, ' '}, false},   // the space is transparent
      {{15, 'B'}, true},
      {{0x1E, 219}, true},
  };
  // The four cases sit side by side in row 3, columns 10 to 13, of the top layer.
  for (int I = 0; I < 4; ++I) LayerImages[2].At(10 + I, 3) = Cases[I].Top;
  // Layer 1 is given {4,'z'} underneath, so a skipped cell is seen to keep it.
  for (int I = 0; I < 4; ++I) LayerImages[1].At(10 + I, 3) = TCharInfo{4, 'z'};
  MergeLayerDown(2);
  for (int I = 0; I < 4; ++I) {
    const TCharInfo& Got = LayerImages[1].At(10 + I, 3);
    const TCharInfo Want = Cases[I].Copied ? Cases[I].Top : TCharInfo{4, 'z'};
    EXPECT_EQ(Got.Ch, Want.Ch) << I;
    EXPECT_EQ(Got.Attr, Want.Attr) << I;
  }
  // Merging copies down without removing the source; layer 2 still holds its 'B'.
  EXPECT_EQ(LayerCount, 2);  // the merged layer stays
  EXPECT_EQ(LayerImages[2].At(12, 3).Ch, 'B');
}

// Once the transparent attribute is 0 and the character is '.', attribute 7 no longer hides 'A'. A
// '.' is skipped, leaving layer 1's blank.
TEST_F(LayerTest, MergeDownUsesTheTransparencySettings) {
  MakeLayers(2);
  Settings.TransChar = '.';
  Settings.TransAttr = 0;
  LayerImages[2].At(1, 2) = TCharInfo{7, 'A'};  // copied now
  LayerImages[2].At(2, 2) = TCharInfo{7, '.'};  // transparent
  MergeLayerDown(2);
  EXPECT_EQ(LayerImages[1].At(1, 2).Ch, 'A');
  EXPECT_EQ(LayerImages[1].At(2, 2).Ch, ' ');
}

// Layer 1 has nothing below it, 0 is the placeholder, and 3 and 200 exceed the count. The memcmp
// checks every image, placeholder included, byte for byte.
TEST_F(LayerTest, MergeDownOfLayerOneOrNoLayerChangesNothing) {
  MakeLayers(2);
  const std::vector<TConsoleImageRec> Before = LayerImages;
  for (Byte N : {Byte{0}, Byte{1}, Byte{3}, Byte{200}}) MergeLayerDown(N);
  for (std::size_t I = 0; I < Before.size(); ++I)
    EXPECT_EQ(std::memcmp(&Before[I], &LayerImages[I], sizeof(TConsoleImageRec)), 0);
}

// In column 5 of row 1, the 'T' of layer 3 wins over the 'M' of layer 2, and column 6 keeps layer
// 2's 'm'. So the higher layer's cell ends on top.
TEST_F(LayerTest, FlattenMergesFromTheTopAndKeepsLayerOnesRecord) {
  MakeLayers(3);
  LayerImages[3].At(5, 1) = TCharInfo{15, 'T'};
  LayerImages[2].At(5, 1) = TCharInfo{15, 'M'};
  LayerImages[2].At(6, 1) = TCharInfo{15, 'm'};
  // Layer 3 is current before flattening, so the reset to 1 is visible.
  CurLayer = 3;
  FlattenLayers();
  EXPECT_EQ(LayerCount, 1);
  EXPECT_EQ(CurLayer, 1);
  EXPECT_EQ(LayerImages.size(), 2u);
  EXPECT_EQ(LayerName(LayerRecs[1]), "L1");
  EXPECT_EQ(LayerImages[1].At(5, 1).Ch, 'T');
  EXPECT_EQ(LayerImages[1].At(6, 1).Ch, 'm');
  // Cell (1,1) ends as 'c' because layer 3's opaque mark covers 'b' and 'a'.
  EXPECT_EQ(LayerImages[1].At(1, 1).Ch, 'c');  // each layer's (1,1) is opaque
  EXPECT_EQ(ScreenCh(5, 1), 'T');              // layer 1 is on screen
}

// With one layer there is nothing to merge, and the cell stays.
TEST_F(LayerTest, FlattenWithOneLayerChangesNothing) {
  LayerImages[1].At(1, 1) = TCharInfo{15, 'x'};
  FlattenLayers();
  EXPECT_EQ(LayerCount, 1);
  EXPECT_EQ(LayerImages[1].At(1, 1).Ch, 'x');
}

// The current layer, here 1, is copied into layer 2 with no transparency check. The space at (3,3)
// overwrites 'X'.
TEST_F(LayerTest, CopyLayerToCopiesRowsButNotTheImageFields) {
  MakeLayers(3);
  LayerImages[1].At(80, 25) = TCharInfo{7, 'E'};
  LayerImages[1].At(3, 3) = TCharInfo{7, ' '};  // no transparency in a copy
  LayerImages[2].At(3, 3) = TCharInfo{4, 'X'};
  LayerImages[1].CursorX = 9;
  CopyLayerTo(2);
  EXPECT_EQ(LayerImages[2].At(80, 25).Ch, 'E');
  EXPECT_EQ(LayerImages[2].At(3, 3).Ch, ' ');
  EXPECT_EQ(LayerImages[2].At(1, 1).Ch, 'a');
  // Only cells are copied: layer 2's CursorX keeps its own 1, not layer 1's 9.
  EXPECT_EQ(LayerImages[2].CursorX, 1);
}

// With two layers, 0, 3, 99 and 255 are not valid targets. Layer 2 keeps 'b' and the placeholder
// stays blank.
TEST_F(LayerTest, CopyLayerToANumberThatIsNoLayerCopiesNothing) {
  MakeLayers(2);
  for (Byte N : {Byte{0}, Byte{3}, Byte{99}, Byte{255}}) CopyLayerTo(N);
  EXPECT_EQ(LayerImages[2].At(1, 1).Ch, 'b');
  EXPECT_EQ(LayerImages[0].At(1, 1).Ch, ' ');
}

// The arguments are column, row, layer. Both the character and the attribute of that cell go into
// Settings.
TEST_F(LayerTest, TakeTransparentReadsTheCellOfTheGivenLayer) {
  MakeLayers(2);
  LayerImages[2].At(4, 6) = TCharInfo{0x4E, 177};
  TakeTransparentFromCell(4, 6, 2);
  EXPECT_EQ(static_cast<Byte>(Settings.TransChar), 177);
  EXPECT_EQ(Settings.TransAttr, 0x4E);
  // Layer 9 does not exist and column 0 is off the image, so the settings keep 0x4E.
  TakeTransparentFromCell(4, 6, 9);  // no such layer
  TakeTransparentFromCell(0, 6, 1);
  EXPECT_EQ(Settings.TransAttr, 0x4E);
}

// Sent records terminal output; it is unchanged, so the cell writers store into the image only.
TEST_F(LayerTest, CellPrimitivesStoreWithoutDrawingAndStayInsideTheImage) {
  const std::string Before = Sent;
  LayerSetCell(80, 25, 0x1F, 'Z');
  EXPECT_EQ(LayerCh(80, 25), 'Z');
  EXPECT_EQ(LayerAttr(80, 25), 0x1F);
  // After a write the image cursor is one column past the cell: 80 + 1 = 81.
  EXPECT_EQ(CurLayerImage().CursorX, 81);  // the image cursor follows the cell
  EXPECT_EQ(Sent, Before);                  // nothing drawn
  // Column 0, column 81 and row 51 lie outside the image, so these writes are dropped.
  LayerSetCell(0, 1, 7, 'q');
  LayerSetCell(81, 1, 7, 'q');
  LayerSetCell(1, 51, 7, 'q');
  EXPECT_NE(LayerCh(1, 1), 'q');

  // Text runs past column 80 into column 1 of the next row: 'a' at 79, 'b' at 80, 'c' and 'd' at
  // (1,4) and (2,4).
  LayerWriteStr(79, 3, 0x0C, "abcd");  // wraps to the next row
  EXPECT_EQ(LayerCh(79, 3), 'a');
  EXPECT_EQ(LayerCh(80, 3), 'b');
  EXPECT_EQ(LayerCh(1, 4), 'c');
  EXPECT_EQ(LayerCh(2, 4), 'd');
  EXPECT_EQ(LayerAttr(2, 4), 0x0C);
  // Row 50 is the image's last row: 'w' and 'x' fill columns 79 and 80, and 'y' and 'z' would fall
  // in row 51 and are lost.
  LayerWriteStr(79, 50, 7, "wxyz");  // stops at the end of the image
  EXPECT_EQ(CurLayerImage().At(80, 50).Ch, 'x');
  EXPECT_EQ(Sent, Before);
}

// Each entry is the name padded to 13 columns followed by the layer number in two digits. "Sky"
// gets 10 blanks, "L1" gets 11.
TEST_F(LayerTest, LayerListEntriesHoldNamePaddedAndTwoDigitNumber) {
  MakeLayers(3);
  SetLayerName(LayerRecs[3], "Sky");
  EXPECT_EQ(LayerListItem(3), "Sky          03");
  EXPECT_EQ(LayerListItem(1), "L1           01");
}

// The list opens on the current layer 2. Down then Enter returns 3, and Esc returns the current
// layer unchanged.
TEST_F(LayerTest, LayerListPicksTheHighlightedLayerAndEscKeepsTheCurrent) {
  MakeLayers(3);
  CurLayer = 2;
  Queue(Ext(80) + "\r");  // Down, Enter
  EXPECT_EQ(SelectLayerDialog(), 3);
  Queue("\x1b");
  EXPECT_EQ(SelectLayerDialog(), 2);
}

// After the list closes, the cursor is back at (12,7) and the area the list covered is blank
// again.
TEST_F(LayerTest, LayerListLeavesTheScreenAndCursorAsTheyWere) {
  MakeLayers(2);
  GotoXY(12, 7);
  Queue("\r");
  SelectLayerDialog();
  EXPECT_EQ(WhereX(), 12);
  EXPECT_EQ(WhereY(), 7);
  EXPECT_EQ(ScreenText(30, 8, 19), std::string(19, ' '));
}

// Pipe sequences in a name are drawn as plain characters. The screen is captured while the list
// waits for its key.
TEST_F(LayerTest, LayerListShowsPipeCodesInANameAsText) {
  SetLayerName(LayerRecs[1], "|CL|15|[Xy");
  WriteXY(1, 1, 7, "keep");
  TConsoleImageRec During{};
  Keys.OnRead = [&] { SaveScreen(During); };
  const std::size_t Before = Sent.size();
  Queue("\r");
  SelectLayerDialog();
  Keys.OnRead = nullptr;
  std::string Row;
  // Columns 32 to 42 of row 9 hold the ten-character name plus one padding blank.
  for (int X = 32; X < 43; ++X) Row += static_cast<char>(During.At(X, 9).Ch);
  EXPECT_EQ(Row, "|CL|15|[Xy ");
  EXPECT_EQ(During.At(1, 1).Ch, 'k');  // no clear screen ran
  EXPECT_EQ(Sent.find("\x1b[2J", Before), std::string::npos);
}

// Only "2" names an existing layer other than the current one. "0", "99", a letter and an empty
// answer copy nothing.
TEST_F(LayerTest, CopyDialogCopiesOnlyToAnExistingLayer) {
  struct Case {
    const char* Answer;
    bool Copies;
  };
  const Case Cases[] = {{"2", true}, {"0", false}, {"99", false}, {"a", false}, {"", false}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Answer);
    while (LayerCount > 1) DeleteLayer(LayerCount);
    MakeLayers(2);
    CurLayer = 1;
    // Clear the offered "1", then type the answer.
    Queue(std::string("\b\b") + C.Answer + "\r");
    CopyLayerDialog();
    EXPECT_EQ(LayerImages[2].At(1, 1).Ch, C.Copies ? 'a' : 'b');
    EXPECT_EQ(ScreenText(33, 10, 15), std::string(15, ' '));  // the screen came back
  }
}

}  // namespace

namespace {

// The layer cell writers store into the image alone: a file reader can fill
// layers with no terminal and no output object.
TEST(LayerCells, WritersNeedNoOutputObject) {
  // The output pointer is saved so it can be restored after running with none.
  TOutput* const Saved = ConsoleOut;
  ConsoleOut = nullptr;
  // After the reset, the first AddLayer fills slot 0 as the placeholder. LayerCount is put back to
  // 0 so that the next add is counted as layer 1.
  ResetDocument();
  AddLayer("unused");
  LayerCount = 0;
  AddLayer("Layer #1");
  CurLayer = 1;
  // Row 30 is past the 25 screen rows but inside the image, so the write is kept and the cursor
  // moves to (4,30).
  LayerSetCell(3, 30, 0x1E, 'x');
  const TConsoleImageRec& Image = CurLayerImage();
  EXPECT_EQ(Image.At(3, 30).Ch, 'x');
  EXPECT_EQ(Image.At(3, 30).Attr, 0x1E);
  EXPECT_EQ(Image.CursorX, 4);
  EXPECT_EQ(Image.CursorY, 30);
  // Column 81 and row 51 are outside the image, so the cursor keeps (4,30).
  LayerSetCell(81, 1, 0x1E, 'y');
  LayerSetCell(1, 51, 0x1E, 'y');
  EXPECT_EQ(Image.CursorX, 4) << "a cell outside the image changes nothing";
  LayerWriteStr(79, 2, 0x2A, "abc");
  EXPECT_EQ(Image.At(80, 2).Ch, 'b');
  EXPECT_EQ(Image.At(1, 3).Ch, 'c') << "past column 80 the text goes on in the next row";
  // The reset and the restored pointer give the following tests a normal document and output.
  ResetDocument();
  ConsoleOut = Saved;
}

}  // namespace
