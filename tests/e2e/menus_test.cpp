// The menu bar and its pull-downs on the real editor: what they draw cell
// for cell, how the keys move through them, and the commands reached from
// them (layers, options, fonts, cursor shapes, help and about, SAUCE).
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "EditorSession.h"

namespace editor_e2e {
namespace {

// One pull-down as the tests expect it: the title's place on row 1, the box corners
// (X1,Y1)-(X2,Y2), and the column where labels start. In every entry ItemX is X1 + 1 and ItemX +
// Width is X2, so a padded label fills the box up to its right edge; for File, 2 + 12 = 14.
struct TPull {
  char Key;  // the bar's hotkey
  const char* Title;
  int TitleX;
  int X1, Y1, X2, Y2;
  int ItemX, Width;
  std::vector<std::pair<std::string, char>> Items;  // label, hotkey
};

// The pull-downs as a user sees them: their labels and hotkeys.
const std::vector<TPull> Pulls = {
    {'M', " File ", 2, 1, 2, 14, 9, 2, 12,
     {{" New", 'N'}, {" Open", 'O'}, {" Save File ", 'S'}, {" Export    ", 'E'}, {" Sauce     ", 'U'}, {" Exit      ", 'X'}}},
    {'L', " Layer  ", 10, 9, 2, 24, 12, 10, 14,
     {{" Add Layer ", 'A'},
      {" Clear ", 'C'},
      {" Merge Down  ", 'M'},
      {" Copy To ", 'Y'},
      {" Flatten Img.", 'F'},
      {" Delete Layer", 'T'},
      {" Rename Layer", 'X'},
      {" Save Layer  ", 'S'},
      {" Open Layer  ", 'O'}}},
    {'S', " Screen ", 19, 18, 2, 33, 11, 19, 14,
     {{" Insert Line ", 'I'},
      {" Delete Line ", 'D'},
      {" Insert Col. ", 'N'},
      {" Delete Col. ", 'E'},
      {" Move Left ", 'L'},
      {" Move Right ", 'R'},
      {" Move Up ", 'P'},
      {" Move Down ", 'W'}}},
    {'F', " Fonts ", 29, 28, 2, 47, 13, 29, 18,
     {{" Normal Font ", 'N'},
      {" Elite Mode ", 'E'},
      {" TheDraw Font ", 'T'},
      {" Fade FX ", 'X'},
      {" Case FX ", 'S'},
      {" TheDraw Font Gal.", 'G'},
      {" Create Empty TDF ", 'D'},
      {" Edit Fade FX ", 'F'},
      {" Edit Case FX ", 'C'}}},
    {'T', " Tools ", 38, 37, 2, 51, 11, 38, 13,
     {{" Pick Color ", 'P'},
      {" ASCII Table ", 'A'},
      {" Charset ", 'S'},
      {" Draw Mode ", 'D'},
      {" Global ", 'G'},
      {" GameBoy Exp.", 'E'},
      {" NES Export", 'N'},
      {" Mystic Codes", 'M'}}},
    {'O', " Options ", 47, 46, 2, 69, 11, 47, 22,
     {{" Edit Tab            ", 'T'},
      {" Save To Cursor ", 'C'},
      {" PGKeys Change Layers", 'P'},
      {" Set Transparent Char", 'E'},
      {" Set Transparent Attr", 'N'},
      {" Get Trans Ch. & Attr", 'G'},
      {" Block Cursor        ", 'B'},
      {" Underl.Cursor       ", 'U'}}},
    {'H', " Help ", 58, 57, 2, 70, 5, 58, 12, {{" About ", 'A'}, {" Help ", 'H'}}},
};

// The row-25 help text shown when each pull-down opens on its first item, in the same order as
// Pulls, so FirstHelp[N] belongs to Pulls[N]; Help() compares it exactly.
const std::vector<std::string> FirstHelp = {"Create New File", "Add New Layer",   "Insert New Lines",
                                            "Select Norma Font", "Choose Color Dialog", "Edit TAB Spaces",
                                            "About Tarvello"};

class Menus : public EditorSession {
 protected:
  void Esc() { T.WriteEsc(); }
  // Row(25) is a 0-based string, so index 4 is column 5, where ExpectHelpLine puts the text.
  bool Help(const std::string& Text) const { return T.Row(25).substr(4, Text.size()) == Text; }
  // Checks the text and then every cell's attribute; only column KeyX gets KeyAttr, and since
  // columns start at 1, KeyX 0 means no cell is highlighted.
  void ExpectRow(int X, int Y, const std::string& Text, int Attr, int KeyX, int KeyAttr) {
    EXPECT_EQ(this->Text(X, Y, static_cast<int>(Text.size())), Text) << "row " << Y;
    for (int I = X; I < X + static_cast<int>(Text.size()); ++I)
      EXPECT_EQ(T.Attr(I, Y), I == KeyX ? KeyAttr : Attr) << "column " << I << ", row " << Y;
  }
  // The help line: three fixed cells in attribute 8, then the text from column 5 padded with
  // blanks through column 79. Text must be at most 75 characters, or the unsigned pad count wraps.
  void ExpectHelpLine(const std::string& Text) {
    EXPECT_EQ(this->Text(1, 25, 3), "\xb2\xb1\xb0");
    for (int X = 1; X <= 3; ++X) EXPECT_EQ(T.Attr(X, 25), 8);
    EXPECT_EQ(this->Text(5, 25, 75), Text + std::string(75 - Text.size(), ' '));
    for (int X = 5; X <= 79; ++X) EXPECT_EQ(T.Attr(X, 25), 15) << X;
  }
};

// Typing "art" first gives the menu a picture to cover and the cursor a place (4,1) that must come
// back after Esc.
TEST_F(Menus, EscShowsTheBarCellForCell) {
  TypeTo("art", 4, 1);
  Menu("", [&] { return Help("Main Program Functions"); });
  // The titles fill 62 columns; the 18 blanks pad row 1 to 80.
  EXPECT_EQ(T.Row(1),
            "  File    Layer    Screen    Fonts    Tools    Options    Help" + std::string(18, ' '));
  // File's hotkey M occurs nowhere in " File ", so no column of it is highlighted; the selected
  // title is 112 throughout.
  ExpectRow(2, 1, " File ", 112, 0, 0);
  ExpectRow(10, 1, " Layer ", 7, 11, 15);
  ExpectRow(19, 1, " Screen ", 7, 20, 15);
  ExpectRow(29, 1, " Fonts ", 7, 30, 15);
  ExpectRow(38, 1, " Tools ", 7, 39, 15);
  ExpectRow(47, 1, " Options ", 7, 48, 15);
  ExpectRow(58, 1, " Help ", 7, 59, 15);
  ExpectHelpLine("Main Program Functions");
  // Two Rights pass Layer and select Screen, whose letter S at column 20 takes 240 while the rest
  // of the title is 112.
  TypeUntil(kRight + kRight, [&] { return Help("Screen Functions"); });
  ExpectRow(19, 1, " Screen ", 112, 20, 240);
  ExpectRow(2, 1, " File ", 7, 0, 0);
  // Esc: the layer and the status bar come back, the cursor where it was.
  Esc();
  // Waiting for "Normal Mode" and then for quiet output lets the layer be redrawn before its cells
  // are read.
  T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; });
  T.WaitForQuiet(50);
  EXPECT_EQ(Text(1, 1, 5), "art  ");
  EXPECT_EQ(T.CursorX(), 4);
  EXPECT_EQ(T.CursorY(), 1);
}

// Each pull-down is opened from a closed menu, checked cell by cell, and closed with one Esc.
TEST_F(Menus, EveryPullDownCellForCell) {
  for (std::size_t N = 0; N < Pulls.size(); ++N) {
    const TPull& P = Pulls[N];
    SCOPED_TRACE(P.Title);
    // The hotkeys in either case.
    const char Key = N % 2 ? P.Key : static_cast<char>(P.Key - 'A' + 'a');
    // The hotkey alternates case by index: N 0 sends "m", N 1 "L", N 2 "s", N 3 "F", and so on.
    Menu(std::string(1, Key), [&] { return Help(FirstHelp[N]); });
    ExpectRow(P.TitleX, 1, P.Title, 112, 0, 0);
    // The four corners and two edge attributes show the box sits at the coordinates given in
    // Pulls.
    EXPECT_EQ(T.Char(P.X1, P.Y1), 218);
    EXPECT_EQ(T.Char(P.X2, P.Y1), 191);
    EXPECT_EQ(T.Char(P.X1, P.Y2), 192);
    EXPECT_EQ(T.Char(P.X2, P.Y2), 217);
    EXPECT_EQ(T.Attr(P.X2, P.Y1), 15);
    EXPECT_EQ(T.Attr(P.X1, P.Y2), 7);
    // Row 1 is the bar and row 2 the top border, so the first item is on row 3.
    int Row = 3;
    for (std::size_t I = 0; I < P.Items.size(); ++I, ++Row) {
      // Fonts has a separator on row 8, after its fifth item (Case FX on row 7); the extra step
      // shifts the later items down one row.
      if (P.Key == 'F' && Row == 8) {
        EXPECT_EQ(Text(29, 8, 18), " ====---------====");
        EXPECT_EQ(T.Attr(29, 8), 8);
        ++Row;
      }
      const auto& [Label, HotKey] = P.Items[I];
      // The hotkey letter is highlighted where it first occurs, if at all.
      std::string Upper = Label;
      for (char& C : Upper) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
      // The hotkeys are stored in upper case, so searching the upper-cased label matches either
      // case. For " Exit      " the first X is at index 2, giving KeyX 2 + 2 = 4.
      const std::size_t At = Upper.find(HotKey);
      // At counts from the label's first character, which is drawn at ItemX.
      const int KeyX = At == std::string::npos ? 0 : P.ItemX + static_cast<int>(At);
      if (HotKey == 'X' && P.Key == 'L') { EXPECT_EQ(KeyX, 0); }  // " Rename Layer" has no X
      // Padding to Width also checks the blank cells between the label and the right edge; a label
      // longer than Width would wrap the unsigned count.
      const std::string Padded = Label + std::string(P.Width - Label.size(), ' ');
      // A pull-down opens on its first item: 112 with the key in 240; the others use 7 with the
      // key in 15.
      if (I == 0) {
        ExpectRow(P.ItemX, Row, Padded, 112, KeyX, 240);
      } else {
        ExpectRow(P.ItemX, Row, Padded, 7, KeyX, 15);
      }
      EXPECT_EQ(T.Char(P.X2, Row), 179);  // the right edge stays whole
    }
    // After the last item Row points at the bottom border. For File, 6 items fill rows 3–8 and Y2
    // is 9; for Fonts, 9 items plus the separator end at 13.
    EXPECT_EQ(Row, P.Y2);
    ExpectHelpLine(FirstHelp[N]);
    // Esc from a freshly opened pull-down leaves the whole menu, not just the box.
    Esc();
    T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; });
    T.WaitForQuiet(50);
    // The layer is empty, so with the bar gone row 1 is all blanks.
    EXPECT_EQ(T.Row(1), std::string(80, ' '));
  }
}

TEST_F(Menus, ArrowsWrapUpReturnsToTheBarAndCurMenuReopens) {
  Menu(kDown, [&] { return Help("Create New File"); });  // Down opens File
  TypeUntil(kLeft, [&] { return Help("About Tarvello"); });  // File, Left: Help
  TypeUntil(kRight, [&] { return Help("Create New File"); });  // Help, Right: File
  TypeUntil(kRight, [&] { return Help("Add New Layer"); });
  EXPECT_EQ(T.Attr(10, 1), 112);
  EXPECT_EQ(T.Attr(2, 1), 7);  // the File title went with its box
  // Two Downs from Add Layer pass Clear and land on Merge Down.
  TypeUntil(kDown + kDown, [&] { return Help("Merge Down Layer"); });
  TypeUntil(kUp + kUp + kUp, [&] { return Help("Main Program Functions"); });  // past the first: the bar
  // (9,2) is the Layer box's top-left corner; a blank there shows the box went away on the return
  // to the bar.
  EXPECT_EQ(T.Char(9, 2), ' ');
  // On the bar a title's hotkey opens its pull-down.
  TypeUntil("o", [&] { return Help("Edit TAB Spaces"); });
  // "p" and then "P" both reach the same item, each toggling the Page Up/Down setting, and the
  // pull-down returns after each.
  TypeUntil("p", [&] { return T.ScreenContains("Page Up/Down will change layers"); });
  // Again: the pull-down is built anew, its first item highlighted.
  TypeUntil(" ", [&] { return Help("Edit TAB Spaces"); });
  TypeUntil("P", [&] { return T.ScreenContains("Page Up/Down returned to normal"); });
  TypeUntil(" ", [&] { return Help("Edit TAB Spaces"); });
  // A command that leaves: the next Esc opens its pull-down directly.
  TypeUntil(kLeft + kLeft, [&] { return Help("Select Norma Font"); });
  // From Options, two Lefts pass Tools to Fonts; "e" picks Elite Mode, which leaves the menu.
  TypeUntil("e", [&] { return Bar().find("Elite Write") != std::string::npos; });
  // After that command the menu reopens on Fonts instead of on the bar.
  Menu("", [&] { return Help("Select Norma Font"); });
  TypeUntil("n", [&] { return Bar().find("Normal Mode") != std::string::npos; });
  // Esc from a pull-down: the next Esc shows the bar.
  Menu("", [&] { return Help("Select Norma Font"); });
  Esc();
  T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; });
  // After a pull-down was left with Esc, the menu starts again on the bar.
  Menu("", [&] { return Help("Main Program Functions"); });
  Esc();
}

// Elite mode replaces letters as they are typed; the cursor still moves one column per key, ending
// at 4.
TEST_F(Menus, EliteModeFromTheFontsMenuTypesTheEliteLetters) {
  Menu("f", [&] { return Help("Select Norma Font"); });
  TypeUntil("E", [&] { return Bar().find("Elite Write") != std::string::npos; });
  TypeTo("abd", 4, 1);
  // The codes a→224, b→225, d→235 are what this mode writes for those letters.
  EXPECT_EQ(T.Char(1, 1), 224);
  EXPECT_EQ(T.Char(2, 1), 225);
  EXPECT_EQ(T.Char(3, 1), 235);
}

// The two cursor items must each send their own byte sequence to the terminal.
TEST_F(Menus, CursorShapesSendTheirExactBytes) {
  Menu("o", [&] { return Help("Edit TAB Spaces"); });
  // Mark() records how much raw output exists, so WaitForRaw and RawSince look only at bytes
  // written after it.
  std::size_t From = T.Mark();
  T.Write("b");
  EXPECT_TRUE(T.WaitForRaw("\x1b[?112c\x07", From)) << T.Dump();
  T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; });
  From = T.Mark();
  // The menu comes back on Options after "b", so "u" reaches Underl.Cursor.
  Menu("u", [&] { return Bar().find("Normal Mode") != std::string::npos; });
  EXPECT_TRUE(T.WaitForRaw("\x1b[?2c\x07", From)) << T.Dump();
  // Selecting the underline shape must not also resend the block sequence.
  EXPECT_EQ(T.RawSince(From).find("\x1b[?112c"), std::string::npos);
}

// An arrow key arrives as several bytes; closing the box must use all of them, or the rest would
// be typed into the layer.
TEST_F(Menus, HelpAndAboutFromTheMenuTakeAnArrowKeyWhole) {
  TypeTo("ab", 3, 1);
  Menu("h", [&] { return Help("About Tarvello"); });
  TypeUntil("a", [&] { return T.ScreenContains("Tarvello ANSI Editor"); });
  EXPECT_TRUE(T.ScreenContains("Press A Key"));
  // Right closes the About box; the layer must still read "ab".
  TypeUntil(kRight, [&] { return !T.ScreenContains("Tarvello ANSI Editor"); });
  T.WaitForQuiet(100);
  EXPECT_EQ(Text(1, 1, 4), "ab  ");
  // The menu comes back on Help, where "h" selects the Help item.
  Menu("h", [&] { return T.ScreenContains("Press A key to continue..."); });
  EXPECT_TRUE(T.ScreenContains("Show/Hide Ruler"));
  TypeUntil(kDown, [&] { return !T.ScreenContains("Press A key to continue..."); });
  T.WaitForQuiet(100);
  EXPECT_EQ(Text(1, 1, 4), "ab  ");  // no "P" typed from the arrow's scan code
  // Down closed the help screen and did not move the cursor, which stays on column 3.
  EXPECT_EQ(T.CursorX(), 3);
  TypeTo(kRight, 4, 1);
}

// The bar's " n/m" text follows the layers as they are added, renamed and deleted.
TEST_F(Menus, LayerCommandsFromTheLayerMenu) {
  Menu("l", [&] { return Help("Add New Layer"); });
  // The name field is proposed as "Layer #2", the next number.
  TypeUntil("a", [&] { return T.ScreenContains(" Add Layer "); });
  EXPECT_TRUE(T.ScreenContains("Layer #2"));
  TypeUntil("\r", [&] { return Bar().find(" 1/2") != std::string::npos; });
  // Esc in the name field cancels and shows the pull-down again.
  Menu("a", [&] { return T.ScreenContains(" Add Layer "); });
  TypeUntil("x", [&] { return T.ScreenContains("Layer #3x"); });
  // A typed "x" appears as "Layer #3x" and the Esc discards it; " 1/2" afterwards shows no third
  // layer was added.
  T.WriteEsc();
  T.WaitUntil([&] { return Help("Add New Layer") && !T.ScreenContains("Layer #3x"); });
  Esc();
  T.WaitUntil([&] { return Bar().find(" 1/2") != std::string::npos; });
  // Rename, then the layer list shows the new name.
  Menu("lx", [&] { return T.ScreenContains(" Rename Layer "); });
  // The rename ends with Enter; the bar then shows the new name.
  TypeUntil("\x19Sky\r", [&] { return Bar().find("Sky") != std::string::npos; });
  TypeUntil(Alt('e'), [&] { return T.ScreenContains(" Layers "); });
  // Each entry in the layer list is a name padded to a fixed width, followed by a two-digit
  // number.
  EXPECT_TRUE(T.ScreenContains("Sky" + std::string(10, ' ') + "01"));
  EXPECT_TRUE(T.ScreenContains("Layer #2" + std::string(5, ' ') + "02"));
  // The raw down-arrow sequence selects the second entry, and Enter makes it current.
  TypeUntil("\x1b[B\r", [&] { return Bar().find(" 2/2") != std::string::npos; });
  // Delete the current layer.
  Menu("t", [&] { return T.ScreenContains("Delete Layer? Sure?"); });
  // Deleting the current layer (Layer #2) leaves one layer, and that layer is still Sky.
  TypeUntil("\r", [&] { return Bar().find(" 1/1") != std::string::npos; });
  EXPECT_NE(Bar().find("Sky"), std::string::npos);
}

// Esc after an edit asks before saving; Esc with no edit closes without asking.
TEST_F(Menus, SauceEditorShowsTheFormAndAsksBeforeSaving) {
  Menu("mu", [&] { return T.ScreenContains(" Sauce Data "); });
  // The empty date field shows its format in attribute 8.
  EXPECT_EQ(Text(33, 8, 10), "[YYYYMMDD]");
  EXPECT_EQ(T.Attr(33, 8), 8);
  EXPECT_EQ(Text(12, 9, 9), " DataType");
  EXPECT_EQ(Text(24, 9, 7), "Unknown");
  EXPECT_EQ(Text(12, 15, 9), " Comments");
  EXPECT_EQ(Text(24, 15, 2), "No");
  EXPECT_EQ(Text(12, 5, 11), " Title     ");
  // The field starts at column 14 in 112; column 13, just before it, is drawn in 127.
  EXPECT_EQ(T.Attr(14, 5), 112);
  EXPECT_EQ(T.Attr(13, 5), 127);
  // "a" moves the cursor from the Title row (5) to row 6.
  TypeUntil("a", [&] { return T.CursorY() == 6; });
  TypeUntil("Ansi Artist\r", [&] { return Text(24, 6, 11) == "Ansi Artist"; });
  T.WriteEsc();
  T.WaitUntil([&] { return T.ScreenContains("Save changes?"); });
  TypeUntil("\r", [&] { return Bar().find("Normal Mode") != std::string::npos; });
  // The menu comes back on File after the form, so "u" opens Sauce again, and the saved text is
  // still there.
  Menu("u", [&] { return T.ScreenContains(" Sauce Data "); });
  EXPECT_EQ(Text(24, 6, 11), "Ansi Artist");
  T.WriteEsc();  // no edit: no question
  T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; });
  T.WaitForQuiet(100);
  EXPECT_FALSE(T.ScreenContains("Save changes?"));
}

}  // namespace
}  // namespace editor_e2e

namespace editor_e2e {
namespace {

// A SAUCE record as a file carries it: 128 bytes.
std::string SauceBytes() {
  // The record starts as 128 zero bytes, and Put overwrites only the bytes of each string, so
  // every field keeps zero padding after its text.
  std::string R(128, '\0');
  auto Put = [&](std::size_t At, const std::string& S) { R.replace(At, S.size(), S); };
  Put(0, "SAUCE00");
  Put(7, "Old Title");
  Put(42, "Me~\x01");  // bytes the form cannot show
  Put(62, "Group");
  Put(82, "20240131");
  R[94] = 1;                       // Character
  R[95] = 1;                       // ANSI
  R[96] = 80;                      // TInfo1
  // Stored low byte first: 0x2C + 0x01 × 256 = 44 + 256 = 300.
  R[98] = 0x2C, R[99] = 0x01;      // TInfo2 300
  // These bytes at offset 106 must come back unchanged after a save, even though the form never
  // shows them.
  Put(106, "\x01\x02 filler kept \xfe");
  return R;
}

// BeforeStart writes art.ans (text, a 0x1A byte, then the record) before the editor starts, so the
// file dialog lists it.
class MenuFiles : public Menus {
  void BeforeStart() override { T.WriteFile("art.ans", "hello\x1a" + SauceBytes()); }

 protected:
  // Open through the File menu: the highlighted entry of the file list
  // after Downs steps.
  void OpenListed(int Downs, const std::string& Name) {
    Menu("mo", [&] { return T.ScreenContains("File Mask"); });
    // Downs steps down from the list's first entry; 0 opens the first.
    std::string Keys;
    for (int I = 0; I < Downs; ++I) Keys += kDown;
    TypeUntil(Keys + "\r", [&] { return Bar().find(Name) != std::string::npos; });
  }
  // Save File through the File menu under a typed name.
  void SaveAs(const std::string& Name) {
    // "m" is no File hotkey: the keys reach Save File from the bar and from
    // the File pull-down alike.
    Menu("ms", [&] { return T.ScreenContains("File Name"); });
    // The wait ends only when the file exists and the dialog has closed, so a save that fails or
    // stays open does not pass early.
    TypeUntil("\t\t\x19" + Name + "\r", [&] { return T.FileExists(Name) && !T.ScreenContains("File Name"); });
    T.WaitForQuiet(100);
  }
  std::string Tail(const std::string& Name) {
    const std::string F = T.ReadFile(Name);
    // A file shorter than a record comes back whole, so the comparison with a 128-byte record
    // fails and shows it.
    return F.size() >= 128 ? F.substr(F.size() - 128) : F;
  }
};

TEST_F(MenuFiles, ASauceRecordEditedSavedAndReopenedIsTheSameRecord) {
  OpenListed(0, "art.ans");
  EXPECT_EQ(Text(1, 1, 5), "hello");
  Menu("u", [&] { return T.ScreenContains(" Sauce Data "); });
  EXPECT_EQ(Text(24, 5, 10), "Old Title ");
  // The form shows the unshowable bytes of "Me~\x01" as blanks.
  EXPECT_EQ(Text(24, 6, 4), "Me  ");
  EXPECT_EQ(Text(24, 9, 9), "Character");
  EXPECT_EQ(Text(48, 9, 4), "ANSI");
  // 44 is 0x2C, the byte written at offset 98.
  EXPECT_EQ(Text(24, 11, 3), "44 ");
  // "t" moves the cursor to the Title row.
  TypeUntil("t", [&] { return T.CursorY() == 5; });
  TypeUntil("\x19New Title\r", [&] { return Text(24, 5, 9) == "New Title"; });
  T.WriteEsc();
  T.WaitUntil([&] { return T.ScreenContains("Save changes?"); });
  TypeUntil("\r", [&] { return Bar().find("Normal Mode") != std::string::npos; });

  SaveAs("pic.tvl");
  std::string Want = SauceBytes();
  // The title field runs 35 bytes from offset 7: "New Title" plus 26 zeros. Every other byte,
  // including the hidden ones, must be as read.
  Want.replace(7, 35, std::string("New Title") + std::string(26, '\0'));
  // The native file is 8135 bytes, with the record appended after them.
  ASSERT_EQ(T.ReadFile("pic.tvl").size(), 8135u + 128u);
  EXPECT_EQ(Tail("pic.tvl"), Want);

  // New (Save File left nothing unsaved: no question), then open the
  // native file again.
  Menu("n", [&] { return Bar().find("untitled.ans") != std::string::npos; });
  // Save File cleared the modified state, so New did not ask.
  EXPECT_FALSE(T.ScreenContains("Save File?"));
  EXPECT_EQ(Text(1, 1, 5), "     ");
  // One Down selects pic.tvl, the entry after art.ans.
  OpenListed(1, "pic.tvl");
  EXPECT_EQ(Text(1, 1, 5), "hello");
  Menu("u", [&] { return T.ScreenContains(" Sauce Data "); });
  EXPECT_EQ(Text(24, 5, 10), "New Title ");
  T.WriteEsc();
  T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; });
  SaveAs("again.tvl");
  EXPECT_EQ(Tail("again.tvl"), Want);
  // Opening and saving again gives a byte-identical file.
  EXPECT_EQ(T.ReadFile("again.tvl"), T.ReadFile("pic.tvl"));
}

TEST_F(MenuFiles, ExitOnAModifiedDocumentOffersTheSaveAndACancelledSaveKeepsEditing) {
  TypeTo("x", 2, 1);
  T.Write(Alt('x'));
  ASSERT_TRUE(T.WaitForText("Are you sure?")) << T.Dump();
  // Left then Enter chooses the other button of "Are you sure?", which leads to the save question.
  TypeUntil(kLeft + "\r", [&] { return T.ScreenContains("Save File?"); });
  TypeUntil("y", [&] { return T.ScreenContains("File Name"); });
  T.WriteEsc();  // the dialog cancelled: back to the editor
  T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; });
  T.WaitForQuiet(100);
  EXPECT_TRUE(T.Running());
  EXPECT_EQ(Text(1, 1, 2), "x ");
  // Through the File menu: Yes, a name, the file written, then the end.
  Menu("mx", [&] { return T.ScreenContains("Are you sure?"); });
  TypeUntil(kLeft + "\r", [&] { return T.ScreenContains("Save File?"); });
  // Here Enter answers Yes to "Save File?".
  TypeUntil("\r", [&] { return T.ScreenContains("File Name"); });
  T.Write("\t\t\x19" "kept.tvl\r");
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
  EXPECT_EQ(T.ExitCode(), 0);
  const std::string F = T.ReadFile("kept.tvl");
  // A new document has no record, so the file is only the 8135 bytes.
  ASSERT_EQ(F.size(), 8135u);
  EXPECT_EQ(F[128 + 1], 'x');  // row 1, column 1: attribute, then character
}

TEST_F(MenuFiles, ExitAnsweredNoToTheSaveEndsWithoutWriting) {
  TypeTo("x", 2, 1);
  T.Write(Alt('x'));
  ASSERT_TRUE(T.WaitForText("Are you sure?")) << T.Dump();
  TypeUntil(kLeft + "\r", [&] { return T.ScreenContains("Save File?"); });
  T.Write("n");
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
  EXPECT_EQ(T.ExitCode(), 0);
  // Answering No ends the editor and writes no file under the default name.
  EXPECT_FALSE(T.FileExists("untitled.tvl"));
}

// Opening over a modified picture asks to save first; cancelling the file dialog must restore the
// layer and the cursor.
TEST_F(MenuFiles, OpenCancelledPutsTheLayerBackAndLayerClearMakesNewAsk) {
  TypeTo("ab", 3, 1);
  Menu("mo", [&] { return T.ScreenContains("Save File?"); });
  TypeUntil("n", [&] { return T.ScreenContains("File Mask"); });
  T.WriteEsc();
  T.WaitUntil([&] { return Bar().find("Normal Mode") != std::string::npos; });
  T.WaitForQuiet(100);
  EXPECT_EQ(Text(1, 1, 3), "ab ");
  // Row 2 stays blank after the cancelled open.
  EXPECT_EQ(T.Row(2), std::string(80, ' '));
  EXPECT_EQ(T.CursorX(), 3);
  // Save it, then clear the layer from the menu: New must ask again.
  SaveAs("ab.tvl");
  // Save File left the menu in File: Right is the Layer pull-down.
  Menu(kRight + "c", [&] { return T.ScreenContains("All Data Will be Lost"); });
  // Enter confirms the clear; row 1 is empty again.
  TypeUntil("\r", [&] { return Text(1, 1, 2) == "  " && Bar().find("Normal Mode") != std::string::npos; });
  // Left goes from Layer back to File; New asks because the clear left the document modified.
  Menu(kLeft + "n", [&] { return T.ScreenContains("Save File?"); });
  TypeUntil("n", [&] { return Bar().find("untitled.ans") != std::string::npos; });
}

}  // namespace
}  // namespace editor_e2e
