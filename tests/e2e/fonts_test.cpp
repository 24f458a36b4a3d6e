// TheDraw fonts on the real editor: the font tool reached with Alt-F (its
// status row, browsing, the preview, rename, spacing, type, extract, merge,
// recolour, the palette, the help screen and the preview saved as ANSI),
// and typing in TheDraw Font mode with the TheDraw Backspace, with built
// collections and with the fonts of the corpus.
#include <cctype>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "EditorSession.h"
#include "TdfBuilder.h"
#include "m_Output_Linux.h"
#include "wTDF.h"

namespace editor_e2e {
namespace {

using namespace tdf_build;

const std::string kCtrlY = "\x19";

// Glyphs of the built fonts.
const Bytes kColorA{3, 2, 'a', 0x1E, 'b', 0x2F, 13, 'c', 0x4C, 0};
const Bytes kColorD{2, 1, 'D', 0x1C, 'E', 0x1D, 0};
const Bytes kColorF{1, 1, 'F', 0x4E, 0};
const Bytes kColor1{1, 1, '!', 0x5F, 0};
const Bytes kBlockA{2, 2, 'X', 'Y', 13, 'Z', 0};
const Bytes kBlockDot{1, 1, '#', 0};

const TFontSpec kColors{"Colors", 2, 1, {{'a', kColorA}, {'d', kColorD}, {'f', kColorF}, {'1', kColor1}}};
const TFontSpec kBlocks{"Blocks", 1, 2, {{'a', kBlockA}, {'d', kBlockDot}, {'f', kBlockDot}, {'1', kBlockDot}}};

std::string StatusRow(const std::string& File, int Font, int Count, int Spacing, const std::string& Name,
                      const std::string& Type) {
  auto PadR = [](std::string S, std::size_t N) {
    S.resize(N, ' ');
    return S;
  };
  auto PadL = [](const std::string& S, std::size_t N) { return std::string(N - S.size(), ' ') + S; };
  return PadR(File, 25) + PadR("Font: " + std::to_string(Font) + "/" + std::to_string(Count), 15) +
         PadL("Spacing: " + std::to_string(Spacing), 10) + PadL("Name: " + Name + " [" + Type + "]", 30);
}

class FontTool : public EditorSession {
 protected:
  void BeforeStart() override { T.WriteFile("main.tdf", AsString(Collection({kColors, kBlocks}))); }

  // Alt-F and Enter on the first collection of the load dialog.
  void OpenTool() {
    TypeUntil(Alt('f'), [&] { return T.ScreenContains(" Load Font "); });
    TypeUntil("\r", [&] { return T.Row(1).find("Font: ") != std::string::npos; });
  }
  void Key(const std::string& K, const std::function<bool()>& Done) { TypeUntil(K, Done); }
  bool RowHas(int Y, const std::string& S) const { return T.Row(Y).find(S) != std::string::npos; }
  // Moves the cursor to (X, Y) with Home and the arrow keys, from where the
  // status bar shows it.
  void GoTo(int X, int Y) {
    const int From = std::stoi(Bar().substr(76, 2));
    std::string Keys = kHome;
    for (int R = From; R > Y; --R) Keys += kUp;
    for (int R = From; R < Y; ++R) Keys += kDown;
    for (int C = 1; C < X; ++C) Keys += kRight;
    TypeTo(Keys, X, Y);
  }
  Bytes FileBytes(const std::string& Name) const {
    const std::string S = T.ReadFile(Name);
    return Bytes(S.begin(), S.end());
  }
};

TEST_F(FontTool, ShowsTheStatusRowThePreviewAndTheGlyphMap) {
  OpenTool();
  EXPECT_EQ(T.Row(1), StatusRow("main.tdf", 2, 2, 2, "Blocks", "Block")) << T.Dump();
  for (int X = 1; X <= 80; ++X) EXPECT_EQ(T.Attr(X, 1), 0x70) << X;
  // "adf1" from column 1 of row 3 in the text colour 15, spacing 2.
  EXPECT_EQ(T.Row(3).substr(0, 11), "XY  #  #  #");
  EXPECT_EQ(T.Row(4).substr(0, 2), "Z ");
  EXPECT_EQ(T.Attr(1, 3), 15);
  EXPECT_EQ(T.Attr(5, 3), 15);
  std::string Map(94, static_cast<char>(249));
  for (char C : {'a', 'd', 'f', '1'}) Map[C - 33] = C;
  const std::string Row23 = "Chars.:" + Map.substr(0, 44);
  EXPECT_EQ(T.Row(23), std::string((80 - Row23.size()) / 2, ' ') + Row23 + std::string(80 - Row23.size() - (80 - Row23.size()) / 2, ' '));
  EXPECT_NE(T.Row(24).find(Map.substr(44)), std::string::npos);
  EXPECT_EQ(T.Attr(40, 23), 3);
  EXPECT_EQ(T.Row(25).substr(0, 7), "\xdd" "H\xde" "Help");
  EXPECT_EQ(T.Attr(2, 25), 0x70);
  EXPECT_EQ(T.Attr(4, 25), 7);
}

TEST_F(FontTool, UpAndDownBrowseAndWrapAround) {
  OpenTool();
  Key(kUp, [&] { return RowHas(1, "Font: 1/2"); });
  EXPECT_EQ(T.Row(1), StatusRow("main.tdf", 1, 2, 1, "Colors", "Color"));
  // The Color font previews in its own colours: a b / c, then D E, F, !.
  EXPECT_EQ(T.Row(3).substr(0, 11), "ab  DE F ! ");
  EXPECT_EQ(T.Attr(1, 3), 0x1E);
  EXPECT_EQ(T.Attr(2, 3), 0x2F);
  EXPECT_EQ(T.Attr(1, 4), 0x4C);
  EXPECT_EQ(T.Attr(6, 3), 0x1D);
  // "+" changes nothing for a Color font.
  Key("+", [&] { return true; });
  T.WaitForQuiet(50);
  EXPECT_EQ(T.Attr(1, 3), 0x1E);
  Key(kUp, [&] { return RowHas(1, "Font: 2/2"); });
  Key(kUp, [&] { return RowHas(1, "Font: 1/2"); });
  Key(kDown, [&] { return RowHas(1, "Font: 2/2"); });
  // Block fonts: "+" at colour 15 gives 1, "-" at 1 gives 15.
  Key("+", [&] { return T.Attr(1, 3) == 1; });
  Key("-", [&] { return T.Attr(1, 3) == 15; });
}

TEST_F(FontTool, EscAtTheLoadDialogLeavesTheEditorAsItWas) {
  TypeTo("hi", 3, 1);
  TypeUntil(Alt('f'), [&] { return T.ScreenContains(" Load Font "); });
  TypeUntil("\x1b", [&] { return Bar().find("Normal Mode") != std::string::npos; });
  EXPECT_EQ(Text(1, 1, 2), "hi");
}

TEST_F(FontTool, RenameSpacingAndTypeGoIntoTheFile) {
  OpenTool();
  const Bytes Before = FileBytes("main.tdf");
  const std::size_t Second = 20 + FontBytes(kColors).size();
  Key("n", [&] { return RowHas(25, "Up to 12 chars."); });
  EXPECT_EQ(T.Row(25).substr(11, 6), "Blocks");
  Key(kCtrlY + "Renamed\r", [&] { return RowHas(1, "Name: Renamed [Block]"); });
  Key("i", [&] { return RowHas(25, "New Spacing: "); });
  Key(kCtrlY + "3\r", [&] { return RowHas(1, "Spacing: 3"); });
  Key("f", [&] { return T.ScreenContains(" Font Type "); });
  Key(kDown + kDown + "\r", [&] { return RowHas(1, "[Color]"); });
  EXPECT_EQ(T.Row(1), StatusRow("main.tdf", 2, 2, 3, "Renamed", "Color"));
  Bytes Want = Before;
  const std::string Name = "Renamed";
  Want[Second + 4] = 7;
  for (std::size_t I = 0; I < 12; ++I) Want[Second + 5 + I] = I < Name.size() ? static_cast<std::uint8_t>(Name[I]) : 0;
  Want[Second + 21] = 2;
  Want[Second + 22] = 3;
  EXPECT_EQ(FileBytes("main.tdf"), Want);
}

TEST_F(FontTool, AnEmptySpacingEndsTheToolAndTheEditorKeepsItsMode) {
  OpenTool();
  Key("i", [&] { return RowHas(25, "New Spacing: "); });
  Key(kCtrlY + "\r", [&] { return Bar().find("Normal Mode") != std::string::npos; });
  EXPECT_EQ(FileBytes("main.tdf"), Collection({kColors, kBlocks}));
}

TEST_F(FontTool, ExtractWritesTheFontAloneUnderItsName) {
  OpenTool();
  Key("e", [&] { return T.ScreenContains(" Save Font As... "); });
  // Tab twice: past the directory list to the file name, which is proposed.
  EXPECT_TRUE(T.ScreenContains("Blocks.tdf"));
  Key("\t\t\r", [&] { return T.FileExists("Blocks.tdf"); });
  T.WaitForQuiet(50);
  EXPECT_EQ(FileBytes("Blocks.tdf"), Collection({kBlocks}));
  EXPECT_EQ(FileBytes("main.tdf"), Collection({kColors, kBlocks}));
}

TEST_F(FontTool, MergeAppendsAnotherCollectionAndShowsItsLastFont) {
  T.WriteFile("more.tdf", AsString(Collection({TFontSpec{"Extra", 1, 1, {{'a', kBlockA}}}})));
  OpenTool();
  Key("m", [&] { return T.ScreenContains(" Select Font "); });
  // main.tdf, then more.tdf.
  Key(kDown + "\r", [&] { return T.ScreenContains("Are you sure"); });
  EXPECT_TRUE(T.ScreenContains(" Caution "));
  Key("\r", [&] { return RowHas(1, "Font: 3/3"); });
  EXPECT_EQ(T.Row(1), StatusRow("main.tdf", 3, 3, 1, "Extra", "Block"));
  const Bytes More = Collection({TFontSpec{"Extra", 1, 1, {{'a', kBlockA}}}});
  Bytes Want = Collection({kColors, kBlocks});
  Want.insert(Want.end(), More.begin() + 20, More.end());
  EXPECT_EQ(FileBytes("main.tdf"), Want);
}

// A merge that is refused says why in a box that stays until a key, and the
// collection stays as it was. The cases run in order; each picks the first
// file of the dialog.
TEST_F(FontTool, ARefusedMergeSaysWhyAndKeepsTheCollection) {
  struct TCase {
    const char* Name;
    std::function<void()> Prepare;  // puts the file to pick first in the dialog
    const char* Message;
  };
  const TCase Cases[] = {
      {"the open collection itself", [] {}, "Font Loading Error"},
      // A sparse collection: merged, the file would pass the 16 MB the
      // editor opens.
      {"a merge past 16 MB",
       [&] {
         T.WriteFile("big.tdf", AsString(Collection({TFontSpec{"Big"}})));
         ASSERT_EQ(truncate((T.Dir() + "/big.tdf").c_str(), off_t{16} << 20), 0);
       },
       "Font file would be larger than 16 MB"},
  };
  OpenTool();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Prepare();
    Key("m", [&] { return T.ScreenContains(" Select Font "); });
    Key("\r", [&] { return T.ScreenContains("Are you sure"); });
    Key("\r", [&] { return T.ScreenContains(C.Message); });
    T.WaitForQuiet(100);
    EXPECT_TRUE(T.ScreenContains(C.Message)) << T.Dump();
    EXPECT_TRUE(T.ScreenContains(" Error ")) << T.Dump();
    EXPECT_EQ(FileBytes("main.tdf"), Collection({kColors, kBlocks}));
    Key("\r", [&] { return !T.ScreenContains(C.Message) && RowHas(1, "Font: 2/2"); });
  }
  EXPECT_EQ(T.Row(1), StatusRow("main.tdf", 2, 2, 2, "Blocks", "Block"));
}

TEST_F(FontTool, RecolourAndSubstituteChangeTheDisplayArea) {
  OpenTool();
  Key("r", [&] { return RowHas(25, "Recolor: "); });
  EXPECT_NE(T.Row(25).find("Attr = FG + BG * 16"), std::string::npos);
  Key("30\r", [&] { return T.Attr(40, 10) == 30; });
  for (int Y = 2; Y <= 21; ++Y) EXPECT_EQ(T.Attr(80, Y), 30) << Y;
  EXPECT_EQ(T.Attr(1, 1), 0x70);
  EXPECT_EQ(T.Attr(1, 22), 7);
  // Substitute the colour found at (1, 3) by 0x4E: the whole area is 30.
  Key("c", [&] { return RowHas(25, "X: "); });
  Key("1\r3\r78\r", [&] { return T.Attr(40, 10) == 78; });
  // A cell outside the display area names nothing to replace.
  Key("c", [&] { return RowHas(25, "X: "); });
  Key("1\r23\r5\r", [&] { return !RowHas(25, "X: "); });
  T.WaitForQuiet(50);
  EXPECT_EQ(T.Attr(40, 10), 78);
  // Any other key draws the preview again in its own colours.
  Key("z", [&] { return T.Attr(1, 3) == 15 && T.Attr(40, 10) == 7; });
}

TEST_F(FontTool, ThePaletteListsTheColoursOfTheArea) {
  OpenTool();
  Key("p", [&] { return T.ScreenContains("Used Colors: "); });
  const std::string Row = T.Row(22);
  EXPECT_EQ(Row.substr(3, 13), "Used Colors: ");
  // Grey blanks (7), the white preview (15) and the frame's dark grey (8).
  EXPECT_NE(Row.find("\xdb\xdb" "7"), std::string::npos);
  EXPECT_NE(Row.find("\xdb\xdb" "8"), std::string::npos);
  EXPECT_NE(Row.find("\xdb\xdb" "15"), std::string::npos);
  EXPECT_EQ(T.Char(2, 21), 0xDA);
  Key("x", [&] { return !T.ScreenContains("Used Colors: "); });
  EXPECT_EQ(T.Row(23).find("Chars.:") != std::string::npos, true);
}

TEST_F(FontTool, SavesABlankDisplayAreaAsTheExpectedAnsiFile) {
  OpenTool();
  // A text of one blank: nothing is drawn in the display area.
  Key("t", [&] { return RowHas(25, "Text: "); });
  Key(kCtrlY + " \r", [&] { return T.Row(3).substr(0, 2) == "  "; });
  Key("s", [&] { return T.ScreenContains(" Save Screen "); });
  EXPECT_TRUE(T.ScreenContains("Blocks.ans"));
  Key("\t\t\r", [&] { return T.FileExists("Blocks.ans"); });
  T.WaitForQuiet(100);
  const std::string A = T.ReadFile("Blocks.ans");
  ASSERT_EQ(A.size(), 1630u);
  std::string Want = "\x1b[0;37m\x1b[40m";
  for (int Y = 2; Y <= 21; ++Y) {
    Want += std::string(79, ' ');
    if (Y < 21) Want += "\r\n";
  }
  EXPECT_EQ(A, Want);
}

TEST_F(FontTool, PositionPromptsMoveThePreview) {
  OpenTool();
  Key("x", [&] { return RowHas(25, "X: "); });
  Key(kCtrlY + "11\r", [&] { return T.Row(3).substr(10, 2) == "XY"; });
  Key("y", [&] { return RowHas(25, "Y: "); });
  Key(kCtrlY + "6\r", [&] { return T.Row(6).substr(10, 2) == "XY"; });
  EXPECT_EQ(T.Row(3).substr(10, 2), "  ");
}

TEST_F(FontTool, HelpShowsTheKeysUntilAKey) {
  OpenTool();
  Key("h", [&] { return T.ScreenContains("Fontlathe v1.1"); });
  EXPECT_EQ(T.Row(4).substr(2, 10), "ESC : Quit");
  EXPECT_EQ(T.Row(17).substr(2, 38), "C   : Substitude Color in X,Y Position");
  EXPECT_EQ(T.Attr(3, 4), 15);
  EXPECT_EQ(T.Attr(7, 4), 8);
  Key("q", [&] { return RowHas(1, "Font: 2/2"); });
}

TEST_F(FontTool, LoadingAFileThatIsNoCollectionKeepsTheOneShown) {
  T.WriteFile("zz.tdf", std::string(300, 'x'));
  OpenTool();
  Key("l", [&] { return T.ScreenContains(" Load Font "); });
  Key(kDown + "\r", [&] { return T.ScreenContains("Font Loading Error"); });
  Key("\r", [&] { return RowHas(1, "Font: 2/2"); });
  EXPECT_EQ(T.Row(1), StatusRow("main.tdf", 2, 2, 2, "Blocks", "Block"));
}

// ---- TheDraw Font mode --------------------------------------------------------------

TEST_F(FontTool, EnterChoosesTheFontAndTypingDrawsItsGlyphs) {
  OpenTool();
  Key(kUp, [&] { return RowHas(1, "Font: 1/2"); });
  TypeUntil("\r", [&] { return Bar().find("TheDraw Font Mo") != std::string::npos; });
  TypeTo(kDown + kRight, 2, 2);
  TypeTo("a", 6, 2);  // width 3 + spacing 1
  EXPECT_EQ(Text(2, 2, 2), "ab");
  EXPECT_EQ(T.Attr(2, 2), 0x1E);
  EXPECT_EQ(T.Attr(3, 2), 0x2F);
  EXPECT_EQ(T.Char(2, 3), 'c');
  EXPECT_EQ(T.Attr(2, 3), 0x4C);
  TypeTo("d", 9, 2);
  EXPECT_EQ(Text(6, 2, 2), "DE");
  // A key without glyph, and the space: nothing is written, the cursor stays.
  TypeTo("zq ", 9, 2);
  EXPECT_EQ(Text(9, 2, 3), "   ");
  // The layer holds what the screen shows: help and back.
  TypeUntil(Alt('h'), [&] { return !T.ScreenContains("DE"); });
  TypeUntil("x", [&] { return T.ScreenContains("DE"); });
  EXPECT_EQ(T.Attr(2, 3), 0x4C);
  EXPECT_EQ(T.Attr(7, 2), 0x1D);
  // Backspace: the last glyph goes and the cursor comes back where it began.
  TypeTo("\x7f", 6, 2);
  EXPECT_EQ(Text(6, 2, 3), "   ");
  EXPECT_EQ(Text(2, 2, 2), "ab");
  TypeTo("\x7f", 2, 2);
  EXPECT_EQ(Text(2, 2, 3), "   ");
  EXPECT_EQ(T.Char(2, 3), ' ');
  EXPECT_EQ(T.Char(1, 2), ' ');
  TypeUntil(Alt('h'), [&] { return T.ScreenContains("Alt"); });
  TypeUntil("x", [&] { return !T.ScreenContains("Alt"); });
  EXPECT_EQ(Text(1, 2, 10), std::string(10, ' '));
  EXPECT_EQ(T.Char(2, 3), ' ');
}

// Esc keeps the font the editor had, whether or not it is the collection's
// last, and not the one the tool showed last.
TEST_F(FontTool, LeavingTheToolWithoutAFontKeepsTheEditorsFont) {
  struct TCase {
    int Chosen;         // the font chosen with Enter
    int Shown;          // the font shown when the tool is left with Esc
    const char* Typed;  // what "a" then types
  };
  const TCase Cases[] = {{2, 1, "XY"}, {1, 2, "ab"}};
  int Y = 1;
  for (const TCase& C : Cases) {
    SCOPED_TRACE("font " + std::to_string(C.Chosen) + " chosen, " + std::to_string(C.Shown) + " shown");
    OpenTool();  // the collection's last font
    if (C.Chosen == 1) Key(kUp, [&] { return RowHas(1, "Font: 1/2"); });
    TypeUntil("\r", [&] { return Bar().find("TheDraw Font Mo") != std::string::npos; });
    OpenTool();
    if (C.Shown == 1) Key(kUp, [&] { return RowHas(1, "Font: 1/2"); });
    TypeUntil("\x1b", [&] { return Bar().find("TheDraw Font Mo") != std::string::npos; });
    GoTo(1, Y);
    TypeTo("a", 5, Y);  // both fonts advance 4 columns
    EXPECT_EQ(Text(1, Y, 2), C.Typed);
    Y += 3;
  }
}

// The TheDraw Backspace clears exactly the last glyph's width and height
// from where it began, whatever the glyph drew there, and leaves the
// spacing behind it and the rows below it as they were, on the screen and
// in the layer.
TEST_F(FontTool, TheDrawBackspaceClearsExactlyTheGlyphsColumnsAndRows) {
  struct TCase {
    const char* Name;
    int Font;        // 1 Colors (a: 3x2, spacing 1), 2 Blocks (a: 2x2, spacing 2)
    int X;           // where "a" is typed
    int After;       // the cursor column after it
    int Left, Right;  // the columns the Backspace clears, on two rows
  };
  const TCase Cases[] = {
      {"a Color glyph with an empty third column", 1, 2, 6, 2, 4},
      {"a Block glyph with two columns of spacing", 2, 2, 6, 2, 3},
      {"a glyph cut at the right edge", 1, 78, 80, 78, 80},
  };
  // Every row the cases use is full of dots, typed in Normal mode.
  const int Rows = 4 * static_cast<int>(std::size(Cases));
  for (int Y = 1; Y <= Rows; ++Y) TypeTo((Y > 1 ? "\r" : "") + std::string(80, '.'), 80, Y);
  int Y = 1;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    OpenTool();
    if (C.Font == 1) Key(kUp, [&] { return RowHas(1, "Font: 1/2"); });
    TypeUntil("\r", [&] { return Bar().find("TheDraw Font Mo") != std::string::npos; });
    GoTo(C.X, Y);
    TypeTo("a", C.After, Y);
    TypeTo("\x7f", C.X, Y);
    auto Expect = [&](const char* Where) {
      for (int R = Y; R <= Y + 2; ++R)
        for (int X = 1; X <= 80; ++X) {
          const bool Cleared = R <= Y + 1 && X >= C.Left && X <= C.Right;
          ASSERT_EQ(T.Char(X, R), Cleared ? ' ' : '.') << Where << " at " << X << "," << R << "\n" << T.Dump();
        }
    };
    Expect("screen");
    TypeUntil(Alt('h'), [&] { return T.ScreenContains("Alt"); });
    TypeUntil("x", [&] { return !T.ScreenContains("Alt"); });
    Expect("layer");
    Y += 4;
  }
}

TEST_F(FontTool, BlockGlyphsTakeTheCurrentAttribute) {
  OpenTool();
  TypeUntil("\r", [&] { return Bar().find("TheDraw Font Mo") != std::string::npos; });
  T.Write(Alt('q'));  // attribute 8
  T.WaitForQuiet(100);
  TypeTo("a", 5, 1);  // width 2 + spacing 2
  EXPECT_EQ(Text(1, 1, 2), "XY");
  EXPECT_EQ(T.Char(1, 2), 'Z');
  EXPECT_EQ(T.Attr(1, 1), 8);
  EXPECT_EQ(T.Attr(1, 2), 8);
}

TEST_F(FontTool, AGlyphAtTheRightEdgeIsClippedBeforeColumn80) {
  OpenTool();
  Key(kUp, [&] { return RowHas(1, "Font: 1/2"); });
  TypeUntil("\r", [&] { return Bar().find("TheDraw Font Mo") != std::string::npos; });
  TypeTo(kEnd + kLeft + kLeft, 78, 1);
  TypeTo("a", 80, 1);
  EXPECT_EQ(Text(78, 1, 2), "ab");
  EXPECT_EQ(T.Char(80, 1), ' ');
  // The Backspace clears the glyph's columns on the screen and nothing past it.
  TypeTo("\x7f", 78, 1);
  EXPECT_EQ(Text(78, 1, 2), "  ");
  EXPECT_EQ(T.Char(78, 2), ' ');
}

// A collection whose one Block font has a short glyph for "a" and one of
// 5005 bytes for "L" (a first row of 5000 cells, then "bc"); the loaded
// file is then replaced behind the editor's back.
class ReplacedCollection : public FontTool {
 protected:
  static Bytes LongGlyph() {
    Bytes B{3, 2};
    B.insert(B.end(), 5000, 'L');
    B.insert(B.end(), {13, 'b', 'c', 0});
    return B;
  }
  const Bytes File = Collection({TFontSpec{"Big", 1, 1, {{'a', Bytes{2, 1, 'Q', 'R', 0}}, {'L', LongGlyph()}}}});
  void BeforeStart() override { T.WriteFile("main.tdf", AsString(File)); }
  void Replace(off_t Size) {
    T.WriteFile("main.tdf", AsString(File));
    ASSERT_EQ(truncate((T.Dir() + "/main.tdf").c_str(), Size), 0);
  }
};

// Cut short inside the font's header since it was loaded, the collection
// takes no rename: the tool says so, the file keeps its bytes and the
// status row its name.
TEST_F(ReplacedCollection, ARenameOfACollectionCutShortSaysSoAndWritesNothing) {
  OpenTool();
  ASSERT_TRUE(RowHas(1, "Name: Big")) << T.Dump();
  Replace(20 + 100);
  const Bytes Cut = FileBytes("main.tdf");
  Key("n", [&] { return RowHas(25, "Up to 12 chars."); });
  // The box of the failed write (the glyph display may say the same where
  // it cannot read the glyphs).
  Key(kCtrlY + "Renamed\r", [&] { return T.ScreenContains(" Error ") && T.ScreenContains("Error Opening File!"); });
  EXPECT_EQ(FileBytes("main.tdf"), Cut);
  Key("\r", [&] { return !T.ScreenContains(" Error "); });
  EXPECT_TRUE(RowHas(1, "Name: Big")) << T.Dump();
  EXPECT_EQ(FileBytes("main.tdf"), Cut);
}

// Grown to a sparse gigabyte, the collection still answers each key at once
// with the glyph; cut short before the glyphs, each key says so at the
// cursor and typing goes on.
TEST_F(ReplacedCollection, TypingGoesOnAtOnceWhenTheCollectionGrewHugeOrShrank) {
  OpenTool();
  TypeUntil("\r", [&] { return Bar().find("TheDraw Font Mo") != std::string::npos; });
  Replace(off_t{1} << 30);
  TypeTo("L", 5, 1);  // width 3 + spacing 1
  EXPECT_EQ(Text(1, 1, 79), std::string(79, 'L'));
  EXPECT_EQ(Text(1, 2, 3), "bc ");
  TypeTo("a", 8, 1);
  EXPECT_EQ(Text(5, 1, 3), "QRL");

  Replace(20 + 213);  // the header alone
  GoTo(1, 4);
  TypeTo("L", 2, 4);  // nothing drawn: the spacing alone
  // Said once, not again for the layer.
  int Said = 0;
  for (int Y = 1; Y <= 25; ++Y) Said += RowHas(Y, "Error Opening File!");
  EXPECT_EQ(Said, 1) << T.Dump();
  // The picture is as it was.
  TypeUntil(Alt('h'), [&] { return T.ScreenContains("Alt"); });
  TypeUntil("x", [&] { return !T.ScreenContains("Alt"); });
  EXPECT_FALSE(T.ScreenContains("Error Opening File!"));
  EXPECT_EQ(Text(5, 1, 3), "QRL");
  EXPECT_EQ(Text(1, 4, 10), std::string(10, ' '));
  // The file whole again: the glyphs come back.
  Replace(static_cast<off_t>(File.size()));
  TypeTo("a", 5, 4);
  EXPECT_EQ(Text(2, 4, 2), "QR");
}

// ---- the Fonts menu --------------------------------------------------------------

TEST_F(FontTool, TheFontGalleryOfTheMenuChoosesAFont) {
  T.WriteEsc();
  TypeUntil("f", [&] { return T.ScreenContains("TheDraw Font Gal."); });
  TypeUntil("g", [&] { return T.ScreenContains(" Load Font "); });
  TypeUntil("\r", [&] { return RowHas(1, "Font: 2/2"); });
  TypeUntil("\r", [&] { return Bar().find("TheDraw Font Mo") != std::string::npos; });
  TypeTo("a", 5, 1);
  EXPECT_EQ(Text(1, 1, 2), "XY");
}

TEST_F(FontTool, TheFontGalleryLeftWithEscShowsTheFontsMenuAgain) {
  T.WriteEsc();
  TypeUntil("f", [&] { return T.ScreenContains("TheDraw Font Gal."); });
  TypeUntil("g", [&] { return T.ScreenContains(" Load Font "); });
  T.WriteEsc();
  EXPECT_TRUE(T.WaitUntil([&] { return T.ScreenContains("Create Empty TDF"); })) << T.Dump();
  T.WriteEsc();
  EXPECT_TRUE(T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; })) << T.Dump();
}

TEST_F(FontTool, TheDrawFontWithoutAFontSaysSo) {
  T.WriteEsc();
  TypeUntil("f", [&] { return T.ScreenContains(" TheDraw Font "); });
  TypeUntil("t", [&] { return T.ScreenContains("No Font Selected!"); });
}

TEST_F(FontTool, CreateEmptyTdfWritesANewCollection) {
  T.WriteEsc();
  TypeUntil("f", [&] { return T.ScreenContains("Create Empty TDF"); });
  TypeUntil("d", [&] { return T.ScreenContains(" Font File "); });
  EXPECT_TRUE(T.ScreenContains("newfont.tdf"));
  TypeUntil("\t\t\r", [&] { return T.ScreenContains(" Font Name "); });
  EXPECT_TRUE(RowHas(25, "Leave Blank to abort. Press ENTER when ready."));
  TypeUntil("Mine\r", [&] { return T.ScreenContains(" Font Type "); });
  TypeUntil(kDown + kDown + "\r", [&] { return T.ScreenContains("Font created!"); });
  EXPECT_EQ(T.ReadFile("newfont.tdf"), AsString(EmptyFontFileBytes("Mine", 2)));
  EXPECT_EQ(T.ReadFile("newfont.tdf").size(), 233u);
  // The menu comes back; the new collection is a font like any other.
  TypeUntil("\r", [&] { return T.ScreenContains("Create Empty TDF"); });
  TypeUntil("g", [&] { return T.ScreenContains(" Load Font "); });
  TypeUntil(kDown + "\r", [&] { return RowHas(1, "Font: 1/1"); });
  EXPECT_EQ(T.Row(1), StatusRow("newfont.tdf", 1, 1, 1, "Mine        ", "Color"));
}

TEST_F(FontTool, CreateEmptyTdfRefusesOutline) {
  T.WriteEsc();
  TypeUntil("f", [&] { return T.ScreenContains("Create Empty TDF"); });
  TypeUntil("d", [&] { return T.ScreenContains(" Font File "); });
  TypeUntil("\t\t\r", [&] { return T.ScreenContains(" Font Name "); });
  TypeUntil("Mine\r", [&] { return T.ScreenContains(" Font Type "); });
  TypeUntil("\r", [&] { return T.ScreenContains("Unsupported type"); });
  EXPECT_FALSE(T.FileExists("newfont.tdf"));
}

// ---- the corpus --------------------------------------------------------------------

struct TCorpusCase {
  const char* File;
  int Font;  // 1-based, counted from the last font with Up
  const char* Text;
};

// The case as gtest and ctest list it: "standard.tdf font 1 Art!".
void PrintTo(const TCorpusCase& C, std::ostream* Os) { *Os << C.File << " font " << C.Font << " " << C.Text; }

class FontCorpus : public EditorSession, public ::testing::WithParamInterface<TCorpusCase> {
 protected:
  std::string Corpus = std::string(TARVELLO_CORPUS) + "/tdf/";
  void BeforeStart() override {
    // The font is linked into the editor's directory, never copied.
    if (access((Corpus + GetParam().File).c_str(), R_OK) == 0) {
      ASSERT_EQ(symlink((Corpus + GetParam().File).c_str(), (T.Dir() + "/" + GetParam().File).c_str()), 0);
    }
  }
};

// The text typed in TheDraw Font mode lands on screen and in the layer cell
// for cell as the glyphs in the file say.
TEST_P(FontCorpus, TypedTextLandsCellForCellAsTheGlyphsSay) {
  const TCorpusCase& C = GetParam();
  if (access((Corpus + C.File).c_str(), R_OK) != 0) GTEST_SKIP() << "no corpus";
  // The expected picture, from the file's bytes.
  ASSERT_TRUE(LoadFontFile(Corpus + C.File));
  ASSERT_TRUE(SelectFont(static_cast<Byte>(C.Font)));
  const std::string Raw = T.ReadFile(C.File);
  const Bytes File(Raw.begin(), Raw.end());
  const int Count = TdfFontCount;
  const bool Color = TdfHeader.FontType == FontColor;
  TConsoleImageRec Want{};
  for (int Y = 1; Y <= 25; ++Y)
    for (int X = 1; X <= 80; ++X) Want.At(X, Y) = TCharInfo{7, ' '};
  int X = 1;
  for (const char* P = C.Text; *P; ++P) {
    const std::size_t Pos = TdfFonts[C.Font - 1].Position + 213 + GlyphOffset(TdfHeader, static_cast<Byte>(*P));
    TGlyph G;
    ASSERT_TRUE(DecodeGlyph(File.data() + Pos, File.size() - Pos, Color, G));
    for (const TGlyphCell& Cell : G.Cells)
      if (X + Cell.Col <= 79 && 2 + Cell.Row <= 25)
        Want.At(X + Cell.Col, 2 + Cell.Row) = TCharInfo{Color ? Cell.Attr : Byte{7}, Cell.Ch};
    X = std::min(80, X + G.Width + TdfHeader.Spacing);
  }

  TypeUntil(Alt('f'), [&] { return T.ScreenContains(" Load Font "); });
  TypeUntil("\r", [&] { return T.Row(1).find("Font: ") != std::string::npos; });
  for (int I = Count; I != C.Font; I = I % Count + 1) {
    const std::string Label = "Font: " + std::to_string(I % Count + 1) + "/";
    TypeUntil(kUp, [&] { return T.Row(1).find(Label) != std::string::npos; });
  }
  TypeUntil("\r", [&] { return Bar().find("TheDraw Font Mo") != std::string::npos; });
  TypeTo(kDown, 1, 2);
  TypeTo(C.Text, X, 2);
  auto Check = [&](const char* Where) {
    for (int Y = 1; Y <= 24; ++Y)
      for (int Col = 1; Col <= 80; ++Col) {
        const TCharInfo& W = Want.At(Col, Y);
        // The terminal shows bytes it would act on as blanks.
        const Byte Ch = IsUnsafeCellByte(W.Ch) ? ' ' : W.Ch;
        ASSERT_EQ(T.Char(Col, Y), Ch) << Where << " at " << Col << "," << Y << "\n" << T.Dump();
        ASSERT_EQ(T.Attr(Col, Y), W.Attr) << Where << " at " << Col << "," << Y;
      }
  };
  Check("typed");
  TypeUntil(Alt('h'), [&] { return T.ScreenContains("Alt"); });
  TypeUntil("x", [&] { return !T.ScreenContains("Alt"); });
  Check("layer");
}

INSTANTIATE_TEST_SUITE_P(Corpus, FontCorpus,
                         ::testing::Values(TCorpusCase{"standard.tdf", 1, "Art!"},
                                           TCorpusCase{"metal.tdf", 1, "ANSI"},
                                           TCorpusCase{"tdfonts_org.tdf", 8, "Tv"},
                                           TCorpusCase{"4maxx.tdf", 2, "Hello"}),
                         [](const ::testing::TestParamInfo<TCorpusCase>& Info) {
                           // The file's stem and the font number: names stay the same from run to run.
                           std::string Name;
                           for (const char* P = Info.param.File; *P && *P != '.'; ++P)
                             Name += std::isalnum(static_cast<unsigned char>(*P)) ? *P : '_';
                           return Name + "_font" + std::to_string(Info.param.Font);
                         });

}  // namespace
}  // namespace editor_e2e
