// Block mode on the real binary: Alt-B marks a rectangle with the cursor
// keys (black on grey, the help line on row 25), each command letter changes
// the cells of the current layer, Esc leaves everything as it was, Move and
// Copy float the block with Over and Under stamping, and Copy saves the
// rectangle under the block as an ANSI file or makes it a glyph of the
// current font (or says why it cannot, the collection left as it was).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EditorSession.h"

namespace editor_e2e {
namespace {

struct TShot {
  std::vector<std::uint8_t> Chars, Attrs;
};

TShot Shoot(const TPtyTerminal& T, int LastRow = 25) {
  TShot S;
  for (int Y = 1; Y <= LastRow; ++Y)
    for (int X = 1; X <= 80; ++X) {
      S.Chars.push_back(T.Char(X, Y));
      S.Attrs.push_back(T.Attr(X, Y));
    }
  return S;
}

std::string Differences(const TShot& Was, const TShot& Now) {
  std::string Out;
  for (std::size_t I = 0; I < Was.Chars.size() && I < Now.Chars.size() && Out.size() < 400; ++I)
    if (Was.Chars[I] != Now.Chars[I] || Was.Attrs[I] != Now.Attrs[I])
      Out += "(" + std::to_string(I % 80 + 1) + "," + std::to_string(I / 80 + 1) + ") ";
  return Out;
}

const std::string kBlockHelp = "[M]ove [C]opy [E]rase [F]ill [B]ox [X]Flip [Y]Flip [L]ine Ci[R]cle [3]D [ESC]";

class BlockMode : public EditorSession {
 protected:
  // Box set 1 (the single-line frame) is the selected character set.
  void BeforeStart() override { T.WriteFile("tarvello.ini", "[Various]\nSelCharSet=1\n"); }
  // Three rows of text at the top left: "abcde", "fghij", "klmno".
  void TypePicture() {
    TypeTo("abcde\rfghij\rklmno", 6, 3);
    TypeTo(kHome + kUp + kUp, 1, 1);
  }
  // Alt-B, then the keys that mark the rectangle; waits for the help line
  // and the cursor at (X, Y), where the keys take it.
  void Mark(const std::string& Keys, int X, int Y) {
    TypeUntil(Alt('b') + Keys, [&] {
      return Bar().substr(0, kBlockHelp.size()) == kBlockHelp && T.CursorX() == X && T.CursorY() == Y;
    });
  }
  // A command that ends block mode: waits for the status bar.
  void Finish(const std::string& Keys) {
    TypeUntil(Keys, [&] { return Bar().find("Normal Mode") != std::string::npos; });
  }
  // Esc, alone so that it reads as the Esc key, then waits until Done holds.
  void EscUntil(const std::function<bool()>& Done) {
    T.WriteEsc();
    EXPECT_TRUE(T.WaitUntil(Done)) << T.Dump();
    T.WaitForQuiet(30);
  }
  void FinishEsc() {
    EscUntil([&] { return Bar().find("Normal Mode") != std::string::npos; });
  }
  std::string Line(int Y, int X1, int X2) const { return T.Row(Y).substr(X1 - 1, X2 - X1 + 1); }
};

TEST_F(BlockMode, TheSelectionShowsBlackOnGreyWithTheHelpLine) {
  TypePicture();
  TypeTo(kRight, 2, 1);
  Mark(kRight + kRight + kDown, 4, 2);
  for (int Y = 1; Y <= 2; ++Y)
    for (int X = 1; X <= 4; ++X)
      EXPECT_EQ(static_cast<int>(T.Attr(X, Y)), X >= 2 ? 112 : 7) << X << "," << Y;
  EXPECT_EQ(Line(1, 1, 5), "abcde") << "the characters stay";
  EXPECT_EQ(static_cast<int>(T.Attr(1, 25)), 7);
  EXPECT_EQ(static_cast<int>(T.Attr(2, 25)), 15) << "the key letter in white";
  EXPECT_EQ(static_cast<int>(T.Attr(3, 25)), 7);
  EXPECT_EQ(T.Row(25).substr(kBlockHelp.size()), std::string(80 - kBlockHelp.size(), ' '));
  EXPECT_EQ(T.CursorX(), 4);
  EXPECT_EQ(T.CursorY(), 2);
  FinishEsc();
}

TEST_F(BlockMode, EscLeavesEverythingAsItWas) {
  TypePicture();
  TypeTo(kRight, 2, 1);
  const TShot Before = Shoot(T, 24);
  // Right (scan code 77, the letter M) and End (79, O) are cursor keys, not
  // Move or anything else.
  Mark(kRight + kDown + kEnd + kHome + kRight, 2, 2);
  FinishEsc();
  T.WaitForQuiet(50);
  EXPECT_EQ(Differences(Before, Shoot(T, 24)), "");
  EXPECT_EQ(Line(1, 1, 5), "abcde");
}

TEST_F(BlockMode, EraseTheMarkedRectangle) {
  TypePicture();
  TypeTo(kRight + kDown, 2, 2);
  Mark(kRight + kDown, 3, 3);
  Finish("e");
  EXPECT_EQ(Line(1, 1, 5), "abcde");
  EXPECT_EQ(Line(2, 1, 5), "f  ij");
  EXPECT_EQ(Line(3, 1, 5), "k  no");
  EXPECT_EQ(static_cast<int>(T.Attr(2, 2)), 7);
}

TEST_F(BlockMode, CommandLettersChangeTheCells) {
  struct Case {
    const char* Name;
    std::string Keys;
    std::vector<std::string> Rows;  // rows 1..3, columns 1..5
  };
  const std::vector<Case> Cases = {
      {"flip x", "x", {"edcba", "jihgf", "onmlk"}},
      {"flip y", "y", {"klmno", "fghij", "abcde"}},
      {"box of set 1", "b", {"\xda\xc4\xc4\xc4\xbf", "\xb3ghi\xb3", "\xc0\xc4\xc4\xc4\xd9"}},
      {"3D", "3", {"\xdb\xdf\xdf\xdf\xdc", "\xdb   \xdb", "\xdf\xdc\xdc\xdc\xdb"}},
      {"fill character", "f" + kDown + kDown + kDown + "\r" + kRight + "\r", {"!!!!!", "!!!!!", "!!!!!"}},
      {"line top-bottom", "l" + kRight + "\rt", {"!bcde", "f!!ij", "klm!!"}},
      {"line bottom-top", "l" + kRight + "\rb", {"abc!!", "f!!ij", "!lmno"}},
  };
  TypePicture();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TypeTo(kHome + kUp + kUp, 1, 1);
    TypeTo("abcde\rfghij\rklmno", 6, 3);
    TypeTo(kHome + kUp + kUp, 1, 1);
    Mark(kRight + kRight + kRight + kRight + kDown + kDown, 5, 3);
    Finish(C.Keys);
    for (int Y = 1; Y <= 3; ++Y) EXPECT_EQ(Line(Y, 1, 5), C.Rows[Y - 1]) << "row " << Y;
    EXPECT_EQ(Line(1, 6, 8), "   ");
  }
}

TEST_F(BlockMode, EscInTheCharacterPickerDrawsNothing) {
  TypePicture();
  const TShot Before = Shoot(T, 24);
  int X = 1, Y = 1;
  for (const std::string& Keys : {std::string("l"), std::string("r"), "f" + kDown + kDown + kDown + "\r"}) {
    SCOPED_TRACE(Keys);
    X += 2, Y += 1;
    Mark(kRight + kRight + kDown, X, Y);
    TypeUntil(Keys, [&] { return T.ScreenContains(" Chars "); });
    FinishEsc();
    T.WaitForQuiet(50);
    EXPECT_EQ(Differences(Before, Shoot(T, 24)), "");
  }
}

TEST_F(BlockMode, MoveFloatsTheBlockAndBlanksItsOldPlace) {
  TypePicture();
  Mark(kRight + kDown, 2, 2);
  TypeUntil("m", [&] { return Bar().substr(0, 20) == "[O]ver [U]nder [ESC]"; });
  TypeUntil(kRight + kRight + kDown, [&] { return T.Attr(4, 3) == 112 && T.Char(4, 3) == 'g'; });
  EXPECT_EQ(static_cast<int>(T.Attr(3, 2)), 112);
  EXPECT_EQ(T.Char(3, 2), 'a');
  Finish("\r");
  EXPECT_EQ(Line(1, 1, 5), "  cde");
  EXPECT_EQ(Line(2, 1, 5), "  abj");
  EXPECT_EQ(Line(3, 1, 5), "klfgo");
}

TEST_F(BlockMode, CopyClonesOverAndUnder) {
  TypePicture();
  // "x x" at row 5 columns 1..3: Under stamps only the blank.
  TypeTo(kDown + kDown + kDown + kDown + "x x", 4, 5);
  TypeTo(kHome + kPgUp, 1, 1);
  Mark(kRight + kRight, 3, 1);
  TypeUntil("c", [&] { return Bar().find("[C]lone") != std::string::npos; });
  TypeUntil(kDown + kDown + kDown + kDown + "u" + "c", [&] { return T.Attr(1, 5) == 112; });
  TypeUntil(kDown + kDown, [&] { return T.Attr(1, 7) == 112; });
  Finish("o" + std::string("p"));
  EXPECT_EQ(Line(1, 1, 5), "abcde") << "copy leaves the source";
  EXPECT_EQ(Line(5, 1, 3), "xbx") << "under: only over the blank";
  EXPECT_EQ(Line(7, 1, 3), "abc") << "over: every cell";
}

TEST_F(BlockMode, SaveWritesTheSelectionAsAnsi) {
  TypePicture();
  Mark(kRight + kDown, 2, 2);
  TypeUntil("c", [&] { return Bar().find("[C]lone") != std::string::npos; });
  TypeUntil("s", [&] { return T.ScreenContains(" Save Selection "); });
  EXPECT_TRUE(T.ScreenContains("selection.ans"));
  TypeUntil("\t\t\r", [&] { return !T.ScreenContains(" Save Selection "); });
  FinishEsc();
  EXPECT_EQ(T.ReadFile("selection.ans"), "\x1b[0;37m\x1b[40mab\nfg\n");
}

// A name that cannot be written (a directory holds it) is told, and block
// mode goes on with nothing written.
class BlockSaveOntoADirectory : public BlockMode {
  void BeforeStart() override {
    BlockMode::BeforeStart();
    ASSERT_EQ(mkdir((T.Dir() + "/selection.ans").c_str(), 0755), 0);
  }
};

TEST_F(BlockSaveOntoADirectory, AFailedSaveSaysSo) {
  TypePicture();
  Mark(kRight + kDown, 2, 2);
  TypeUntil("c", [&] { return Bar().find("[C]lone") != std::string::npos; });
  TypeUntil("s", [&] { return T.ScreenContains(" Save Selection "); });
  T.Write("\t\t\r");
  ASSERT_TRUE(T.WaitForText("Error Writing File!")) << T.Dump();
  TypeUntil("\r", [&] { return !T.ScreenContains("Error Writing File!"); });
  struct stat St {};
  ASSERT_EQ(stat((T.Dir() + "/selection.ans").c_str(), &St), 0);
  EXPECT_TRUE(S_ISDIR(St.st_mode));
  EscUntil([&] { return Bar().find("Normal Mode") != std::string::npos; });
}

TEST_F(BlockMode, SaveOfAFullWidthRowEndsNoLine) {
  TypeTo("q", 2, 1);
  TypeTo(kHome, 1, 1);
  Mark(kEnd + kDown, 80, 2);
  TypeUntil("c", [&] { return Bar().find("[C]lone") != std::string::npos; });
  TypeUntil("s", [&] { return T.ScreenContains(" Save Selection "); });
  TypeUntil("\t\t\r", [&] { return !T.ScreenContains(" Save Selection "); });
  FinishEsc();
  // Two rows of 80 cells: the reader ends each by itself at column 80.
  EXPECT_EQ(T.ReadFile("selection.ans"), "\x1b[0;37m\x1b[40mq" + std::string(79 + 80, ' '));
}

TEST_F(BlockMode, GlyphWithoutAFontSaysSo) {
  TypePicture();
  Mark(kRight, 2, 1);
  TypeUntil("c", [&] { return Bar().find("[C]lone") != std::string::npos; });
  TypeUntil("f", [&] { return T.ScreenContains("No Font Selected!"); });
  TypeUntil("\r", [&] { return !T.ScreenContains("No Font Selected!"); });
  FinishEsc();
  EXPECT_EQ(Line(1, 1, 5), "abcde");
}

// The moved picture, saved with Alt-S and opened again with Alt-O after the
// layer was erased, comes back cell for cell.
TEST_F(BlockMode, AMovedPictureIsSavedAndReopenedCellForCell) {
  TypePicture();
  T.Write(Alt('q'));  // dark grey: the colours come back too
  TypeTo(kDown + kDown + kDown + "XYZ", 4, 4);
  EXPECT_EQ(static_cast<int>(T.Attr(1, 4)), 8);
  TypeTo(kHome + kPgUp, 1, 1);
  Mark(kRight + kDown, 2, 2);
  TypeUntil("m", [&] { return Bar().substr(0, 20) == "[O]ver [U]nder [ESC]"; });
  for (int I = 0; I < 30; ++I) T.Write(kRight);
  TypeUntil(kDown + kDown + kDown + kDown, [&] { return T.Attr(31, 5) == 112 && T.Char(32, 6) == 'g'; });
  Finish("\r");
  const TShot Moved = Shoot(T, 24);
  EXPECT_EQ(Line(5, 31, 32), "ab");
  EXPECT_EQ(Line(1, 1, 2), "  ");

  TypeUntil(Alt('s'), [&] { return T.ScreenContains(" Save Format "); });
  TypeUntil("\r", [&] { return T.ScreenContains(" Save As "); });
  TypeUntil("\t\t\r", [&] { return T.ScreenContains(" Preparation "); });
  TypeUntil("\r", [&] { return !T.ScreenContains(" Preparation ") && T.FileExists("untitled.ans"); });
  T.WaitForQuiet(100);

  // Everything erased, then the file opened into the layer.
  TypeTo(kHome + kPgUp, 1, 1);
  Mark(kEnd + kPgDn, 80, 25);
  Finish("e");
  ASSERT_EQ(Line(5, 31, 32), "  ");
  // The erase is unsaved work: Open asks first, and No opens.
  TypeUntil(Alt('o'), [&] { return T.ScreenContains("Save File?"); });
  TypeUntil("n", [&] { return T.ScreenContains(" Open File "); });
  TypeUntil("unti", [&] { return T.ScreenContains("[unti]"); });
  TypeUntil("\r", [&] { return !T.ScreenContains(" Open File ") && T.Char(31, 5) == 'a'; });
  T.WaitForQuiet(100);
  EXPECT_EQ(Differences(Moved, Shoot(T, 24)), "");
}

// A collection holding one empty Block font, as Create Empty TDF makes it.
std::string FreshBlockFont() {
  std::string F = "\x13TheDraw FONTS file\x1a";
  std::string H(213, '\0');
  H.replace(0, 4, "\x55\xaa\x00\xff", 4);
  H[4] = 12;
  H.replace(5, 12, "GLYPHS      ");
  H[21] = 1;  // Block
  H[22] = 1;  // spacing
  for (int I = 25; I < 213; ++I) H[I] = '\xff';
  return F + H;
}

int WordAt(const std::string& S, std::size_t At) {
  return static_cast<unsigned char>(S[At]) | static_cast<unsigned char>(S[At + 1]) << 8;
}

class BlockGlyph : public BlockMode {
 protected:
  void BeforeStart() override {
    BlockMode::BeforeStart();
    T.WriteFile("test.tdf", FreshBlockFont());
  }
  // The font tool's first file, chosen and left with Enter: TheDraw Font mode.
  void ChooseFont() {
    TypeUntil(Alt('f'), [&] { return T.ScreenContains(" Load Font "); });
    TypeUntil("\r", [&] { return T.Row(1).find("Font: ") != std::string::npos; });
    TypeUntil("\r", [&] { return Bar().find("TheDraw Font Mo") != std::string::npos; });
  }
  // The picture, the font chosen, the 3 by 2 block at the top left marked,
  // and Copy's F on it, up to the glyph picker.
  void AskGlyphOfTheTopLeft() {
    TypePicture();
    ChooseFont();
    TypeTo(kHome + kPgUp, 1, 1);
    Mark(kRight + kRight + kDown, 3, 2);
    AskGlyph();
  }
  // Copy's F on the marked block, up to the glyph picker.
  void AskGlyph() {
    TypeUntil("c", [&] { return Bar().find("[C]lone") != std::string::npos; });
    TypeUntil("f", [&] { return T.ScreenContains(" TDF Chars "); });
  }
  void Done() {
    EscUntil([&] { return Bar().find("TheDraw Font Mo") != std::string::npos; });
  }
};

TEST_F(BlockGlyph, TheSelectionBecomesAGlyphOfTheCurrentFont) {
  TypePicture();
  ChooseFont();
  ASSERT_EQ(T.ReadFile("test.tdf").size(), 233u);
  TypeTo(kHome + kPgUp, 1, 1);
  Mark(kRight + kRight + kDown, 3, 2);
  AskGlyph();
  // The font's glyph map: no glyph yet, 47 characters a row.
  EXPECT_EQ(T.Row(20).substr(15, 47), std::string(47, '\xf9'));
  EXPECT_EQ(static_cast<int>(T.Attr(16, 20)), 3);
  TypeUntil("\r", [&] { return T.ScreenContains("Press a Key"); });
  EXPECT_EQ(T.ReadFile("test.tdf").size(), 233u) << "written after the key";
  TypeUntil("x", [&] { return T.ReadFile("test.tdf").size() == 243u; });
  Done();
  const std::string F = T.ReadFile("test.tdf");
  ASSERT_EQ(F.size(), 243u);
  EXPECT_EQ(WordAt(F, 20 + 25), 0) << "the offset of \"!\"";
  EXPECT_EQ(WordAt(F, 20 + 27), 0xFFFF) << "no other glyph";
  EXPECT_EQ(WordAt(F, 43), 10) << "the block size";
  EXPECT_EQ(F.substr(233), std::string("\x03\x02" "abc\x0d" "fgh\x00", 10));
  EXPECT_EQ(F.substr(0, 43), FreshBlockFont().substr(0, 43));
  EXPECT_EQ(Line(1, 1, 5), "abcde") << "the picture stays";

  // The font is read again: "!" now types the new glyph.
  TypeTo(kDown + kDown + kDown + kHome, 1, 5);
  TypeTo("!", 5, 5);
  EXPECT_EQ(Line(5, 1, 3), "abc");
  EXPECT_EQ(Line(6, 1, 3), "fgh");

  // A character the font has: the question, and No keeps the file.
  TypeTo(kHome + kPgUp, 1, 1);
  Mark(kRight, 2, 1);
  AskGlyph();
  EXPECT_EQ(T.Char(16, 20), '!');
  TypeUntil("\r", [&] { return T.ScreenContains("Character exists. Proceed?"); });
  TypeUntil("n", [&] { return !T.ScreenContains("Character exists. Proceed?"); });
  Done();
  EXPECT_EQ(T.ReadFile("test.tdf"), F);
}

// A glyph that would make the collection larger than the 16 MB the editor
// opens is refused with a box that says so, and the file stays as it was:
// the chosen font first, then fonts with full blocks up to 16 MB.
class BlockGlyphIntoAFullCollection : public BlockGlyph {
 protected:
  std::string Full;
  void BeforeStart() override {
    BlockMode::BeforeStart();
    Full = FreshBlockFont();
    std::size_t Rest = (std::size_t{16} << 20) - Full.size();
    for (std::size_t N = (Rest + 213 + 0xFFFF - 1) / (213 + 0xFFFF); N > 0; --N) {
      const std::size_t Block = (Rest - 213 * N + N - 1) / N;
      std::string Font = FreshBlockFont().substr(20);
      Font[23] = static_cast<char>(Block & 0xFF);
      Font[24] = static_cast<char>(Block >> 8);
      Full += Font + std::string(Block, 'x');
      Rest -= 213 + Block;
    }
    T.WriteFile("test.tdf", Full);
  }
};

TEST_F(BlockGlyphIntoAFullCollection, AGlyphThatWouldPassTheLimitIsRefused) {
  ASSERT_EQ(Full.size(), std::size_t{16} << 20);
  AskGlyphOfTheTopLeft();
  TypeUntil("\r", [&] { return T.ScreenContains("Font file would be larger than 16 MB"); });
  EXPECT_TRUE(T.ReadFile("test.tdf") == Full) << "the collection changed";
  TypeUntil("\r", [&] { return !T.ScreenContains("Font file would be larger than 16 MB"); });
  Done();
}

// The work directory on a small filesystem, filled once the glyph is asked
// for: the checks before the write pass, and the write itself fails.
class BlockGlyphOnAFullDisk : public OnASmallFilesystem<BlockGlyph> {};

// A glyph that cannot be written says so, and the collection keeps every
// byte it had; no temporary file is left, and the editor goes on.
TEST_F(BlockGlyphOnAFullDisk, AGlyphWhoseWriteFailsSaysSoAndKeepsTheCollection) {
  AskGlyphOfTheTopLeft();
  TypeUntil("\r", [&] { return T.ScreenContains("Press a Key"); });
  small_disks::FillWhole(T.Dir() + "/filler");
  TypeUntil("x", [&] { return T.ScreenContains("Error Writing File!"); });
  T.WaitForQuiet(150);
  EXPECT_TRUE(T.ScreenContains("Error Writing File!")) << "the box stays until a key\n" << T.Dump();
  EXPECT_TRUE(T.ReadFile("test.tdf") == FreshBlockFont()) << "the collection changed";
  EXPECT_EQ(DotFiles(T.Dir()), std::vector<std::string>{});
  TypeUntil("\r", [&] { return !T.ScreenContains("Error Writing File!"); });
  Done();
  ASSERT_TRUE(std::filesystem::remove(T.Dir() + "/filler"));
  // The font has no glyph yet: "!" draws nothing.
  TypeTo(kDown + kDown + kDown + kHome, 1, 5);
  T.Write("!");
  T.WaitForQuiet(100);
  EXPECT_EQ(Line(5, 1, 3), "   ");
  EXPECT_TRUE(T.Running());
  ExitEditor();
}

}  // namespace
}  // namespace editor_e2e
