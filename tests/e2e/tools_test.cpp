// The colour effects, their choosers and editors, the line and column
// operations, the line tools, the global commands and the tab-ruler editor,
// as a user meets them in a terminal.
#include <string>

#include "EditorSession.h"

namespace editor_e2e {
namespace {

const std::string kSettings =
    "; my own notes\n[Various]\nSelCharSet=1\n[FontFx]\n1=|08|07|15\n2=|17|14|08\n3=\n"
    "[CaseFx1]\nCapitals=|15|17\nLowers=|03\nNumbers=|10\nSymbols=|12\n[Mine]\nKeep=1\n";

class ToolsSession : public EditorSession {
 protected:
  void BeforeStart() override { T.WriteFile("tarvello.ini", kSettings); }

  // Esc opens the menu: the bar, or the pull-down last used. Item is typed
  // once the pull-down whose items show Label is open (Title opens it).
  void MenuItem(const std::string& Title, const std::string& Label, const std::string& Item) {
    T.WriteEsc();
    ASSERT_TRUE(T.WaitForText(" File    Layer")) << T.Dump();
    T.WaitForQuiet(50);
    if (!T.ScreenContains(Label)) T.WriteKeys({Title});
    ASSERT_TRUE(T.WaitForText(Label)) << T.Dump();
    T.WriteKeys({Item});
  }
  // Esc until the menu has gone (a pull-down may go back to the bar).
  void LeaveMenu() {
    for (int I = 0; I < 3 && T.Row(1).find(" File    Layer") != std::string::npos; ++I) {
      T.WriteEsc();
      T.WaitForQuiet(80);
    }
    ASSERT_EQ(T.Row(1).find(" File    Layer"), std::string::npos) << T.Dump();
  }
  void Keys(const std::vector<std::string>& K) { T.WriteKeys(K, 40); }
  std::string Ini() const { return T.ReadFile("tarvello.ini"); }
  std::string Section(const std::string& Name) const {
    const std::string All = Ini();
    const std::size_t A = All.find("[" + Name + "]");
    if (A == std::string::npos) return "";
    const std::size_t B = All.find("\n[", A + 1);
    return All.substr(A, B == std::string::npos ? std::string::npos : B + 1 - A);
  }
};

TEST_F(ToolsSession, FadeFxColoursEveryTypedKeyAndStartsAgainAtASpace) {
  MenuItem("f", " Fade FX ", "x");
  ASSERT_TRUE(T.WaitForText(" 10 ")) << T.Dump();
  EXPECT_EQ(Text(38, 7, 9), " Preview ");
  EXPECT_EQ(Text(40, 8, 3), "###");
  EXPECT_EQ(T.Attr(40, 8), 8);
  EXPECT_EQ(T.Attr(42, 8), 15);
  T.WriteKeys({"\r"});
  ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("Font FX Select"); })) << T.Dump();
  TypeTo(" abcd e", 8, 1);
  const int Want[] = {0, 8, 7, 15, 15, 0, 8};
  for (int X = 1; X <= 7; ++X) EXPECT_EQ(T.Attr(X, 1), Want[X - 1]) << "column " << X;
  EXPECT_EQ(Text(1, 1, 7), " abcd e");
  // Normal Font switches the effect off.
  MenuItem("f", " Normal Font ", "n");
  ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains(" Normal Font "); })) << T.Dump();
  TypeTo("z", 9, 1);
  EXPECT_EQ(T.Attr(8, 1), 7);
}

TEST_F(ToolsSession, CaseFxColoursEachClassAndAnEmptySlotKeepsTheEffect) {
  MenuItem("f", " Case FX ", "s");
  ASSERT_TRUE(T.WaitForText("CaseFX No 10")) << T.Dump();
  EXPECT_EQ(Text(44, 8, 8), "AAaa88##");
  EXPECT_EQ(T.Attr(44, 8), 31);
  T.WriteKeys({"\r"});
  ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("Case FX Select"); })) << T.Dump();
  TypeTo("Qq5@", 5, 1);
  const int Want[] = {31, 3, 10, 12};
  for (int X = 1; X <= 4; ++X) EXPECT_EQ(T.Attr(X, 1), Want[X - 1]) << "column " << X;
  // The empty FadeFX slot 3: nothing changes and the Fonts menu shows again.
  MenuItem("f", " Fade FX ", "x");
  ASSERT_TRUE(T.WaitForText(" 10 ")) << T.Dump();
  Keys({kDown, kDown, "\r"});
  ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("Font FX Select") && T.ScreenContains(" Edit Fade FX "); }))
      << T.Dump();
  LeaveMenu();
  TypeTo("A", 6, 1);
  EXPECT_EQ(T.Attr(5, 1), 31);
}

TEST_F(ToolsSession, FadeEditorWritesItsSectionAfterYesAndKeepsTheRestOfTheFile) {
  MenuItem("f", " Edit Fade FX ", "f");
  ASSERT_TRUE(T.WaitForText(" FX0 ")) << T.Dump();
  EXPECT_EQ(Text(13, 8, 5), " FX1 ");
  EXPECT_EQ(Text(24, 9, 9), "|17|14|08");
  Keys({"3", "\x19", "|04|12", "\r"});
  T.WriteEsc();
  ASSERT_TRUE(T.WaitForText("Save changes?")) << T.Dump();
  T.WriteKeys({"y"});
  // The question goes before the file is written, and nothing on screen
  // follows the write: the file itself is waited for (it is replaced whole,
  // so it is never read half written).
  const std::string Want = "[FontFx]\n1=|08|07|15\n2=|17|14|08\n3=|04|12\n4=\n5=\n6=\n7=\n8=\n9=\n10=\n";
  ASSERT_TRUE(T.WaitUntil([&] { return Section("FontFx") == Want; })) << Ini() << "\n" << T.Dump();
  EXPECT_FALSE(T.ScreenContains("Font FX Edit"));
  EXPECT_EQ(Ini().substr(0, 40), kSettings.substr(0, 40));
  EXPECT_NE(Ini().find("[CaseFx1]\nCapitals=|15|17\nLowers=|03\nNumbers=|10\nSymbols=|12\n[Mine]\nKeep=1\n"),
            std::string::npos);
  // The pull-down shows again; the new sequence is chosen and typed.
  ASSERT_TRUE(T.WaitForText(" Fade FX ")) << T.Dump();
  T.WriteKeys({"x"});
  ASSERT_TRUE(T.WaitForText(" 10 ")) << T.Dump();
  Keys({kDown, kDown, "\r"});
  ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("Font FX Select"); })) << T.Dump();
  TypeTo("ab", 3, 1);
  EXPECT_EQ(T.Attr(1, 1), 0);  // the empty first word
  EXPECT_EQ(T.Attr(2, 1), 4);
}

TEST_F(ToolsSession, CaseEditorWritesOneSetAndTheListComesBack) {
  MenuItem("f", " Edit Case FX ", "c");
  ASSERT_TRUE(T.WaitForText("Case FX No 10")) << T.Dump();
  Keys({kDown, "\r"});
  ASSERT_TRUE(T.WaitForText(" Symbols ")) << T.Dump();
  Keys({"4", "\x19", "|13", "\r"});
  T.WriteEsc();
  ASSERT_TRUE(T.WaitForText("Save changes?")) << T.Dump();
  T.WriteKeys({"\r"});
  ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("Case FX Edit") && T.ScreenContains("Case FX No 2"); }))
      << T.Dump();
  EXPECT_EQ(Section("CaseFx2"), "[CaseFx2]\nCapitals=\nLowers=\nNumbers=\nSymbols=|13\n");
  EXPECT_EQ(Section("CaseFx1"), "[CaseFx1]\nCapitals=|15|17\nLowers=|03\nNumbers=|10\nSymbols=|12\n");
  EXPECT_EQ(T.Attr(31, 10), 0x70);  // item 2 still highlighted
}

TEST_F(ToolsSession, LineAndColumnKeysOpenZeroCellsAtTheCursor) {
  TypeTo("abc\rdef" + kUp + kLeft + kLeft, 2, 1);
  // Insert column 2: a zero cell in every row.
  TypeUntil(Alt('l'), [&] { return Text(1, 1, 5) == "a bc " && Text(1, 2, 5) == "d ef "; });
  EXPECT_EQ(T.Attr(2, 1), 0);
  EXPECT_EQ(T.Attr(2, 2), 0);
  TypeUntil(Alt('k'), [&] { return Text(1, 1, 3) == "abc" && Text(1, 2, 3) == "def"; });
  EXPECT_EQ(T.Attr(80, 1), 0);
  TypeUntil(Alt('n'), [&] { return Text(1, 2, 3) == "abc"; });
  EXPECT_EQ(T.Attr(1, 1), 0);
  EXPECT_EQ(T.Attr(80, 1), 0);
  TypeUntil(Alt('m'), [&] { return Text(1, 1, 3) == "abc" && Text(1, 2, 3) == "def"; });
  EXPECT_EQ(T.CursorX(), 2);
  EXPECT_EQ(T.CursorY(), 1);
}

TEST_F(ToolsSession, LineToolsCentreAndRightAlignAndEscChangesNothing) {
  TypeTo("  abc", 6, 1);
  T.Write(Alt('t'));
  ASSERT_TRUE(T.WaitForText("Fill Char.")) << T.Dump();
  EXPECT_NE(T.Row(12).find("Center Text"), std::string::npos) << T.Dump();
  T.WriteKeys({"\r"});
  ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("Line Tools"); })) << T.Dump();
  T.WaitForQuiet(50);
  EXPECT_EQ(Text(38, 1, 3), "abc");
  EXPECT_EQ(T.Attr(1, 1), 0);
  EXPECT_EQ(T.Attr(41, 1), 0);
  EXPECT_EQ(T.Attr(38, 1), 7);
  EXPECT_EQ(T.CursorX(), 6);
  T.Write(Alt('t'));
  ASSERT_TRUE(T.WaitForText("Fill Char.")) << T.Dump();
  Keys({kDown, "\r"});
  ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("Line Tools"); })) << T.Dump();
  T.WaitForQuiet(50);
  EXPECT_EQ(Text(77, 1, 3), "abc");
  // Fill Char. left with Esc in the picker keeps the row.
  T.Write(Alt('t'));
  ASSERT_TRUE(T.WaitForText("Fill Char.")) << T.Dump();
  Keys({kDown, kDown, kDown, kDown, kDown, kDown, "\r"});
  ASSERT_TRUE(T.WaitForText("Chars")) << T.Dump();
  T.WriteEsc();
  ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("Chars"); })) << T.Dump();
  T.WaitForQuiet(50);
  EXPECT_EQ(Text(77, 1, 3), "abc");
  EXPECT_EQ(T.Attr(1, 1), 0);
}

TEST_F(ToolsSession, GlobalBoxFramesTheLayerAndFillColourRecolours) {
  TypeTo("xy", 3, 1);
  TypeTo(Alt('q'), 3, 1);  // foreground 8
  T.Write(Alt('g'));
  ASSERT_TRUE(T.WaitForText("Replace Character")) << T.Dump();
  Keys({kDown, kDown, kDown, kDown, "\r"});
  ASSERT_TRUE(T.WaitUntil([&] { return T.Char(1, 1) == 218; })) << T.Dump();
  T.WaitForQuiet(50);
  EXPECT_EQ(T.Char(80, 1), 191);
  EXPECT_EQ(T.Char(1, 24), 179);
  EXPECT_EQ(T.Char(40, 1), 196);
  EXPECT_EQ(T.Attr(40, 1), 8);
  EXPECT_EQ(T.Char(2, 1), 196);  // "x" was on row 1: the frame goes over it
  EXPECT_EQ(T.CursorX(), 3);
  T.Write(Alt('g'));
  ASSERT_TRUE(T.WaitForText("Replace Character")) << T.Dump();
  T.WriteEsc();
  ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("Replace Character"); })) << T.Dump();
  EXPECT_EQ(T.Char(1, 1), 218);
}

TEST_F(ToolsSession, TabRulerEditorTakesItsKeysAndWritesTheRulerWhenItEnds) {
  MenuItem("o", " Edit Tab ", "t");
  ASSERT_TRUE(T.WaitForText("Move Using <> Arrows.")) << T.Dump();
  EXPECT_EQ(Text(1, 24, 8), "---X---X");
  // PgDn and Ins are no Q and no R; E erases, S sets at column 3.
  Keys({kPgDn, kIns, "e", kRight, kRight, "s"});
  ASSERT_TRUE(T.WaitUntil([&] { return Text(1, 24, 5) == "--X--"; })) << T.Dump();
  EXPECT_EQ(T.Attr(3, 24), 15);
  // Increment 0 adds nothing and does not hang; then 20 from column 3.
  Keys({"i", "\x7f", "0", "\r"});
  ASSERT_TRUE(T.WaitForText("Move Using <> Arrows.")) << T.Dump();
  Keys({"i", "\x7f", "20", "\r"});
  ASSERT_TRUE(T.WaitUntil([&] { return T.Char(22, 24) == 'X'; })) << T.Dump();
  T.WriteKeys({"q"});
  ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("Move Using"); })) << T.Dump();
  std::string Want(80, '-');
  for (int X : {3, 22, 42, 62}) Want[X - 1] = 'X';
  ASSERT_TRUE(T.WaitUntil([&] { return Ini().find("Tab=" + Want + "\n") != std::string::npos; })) << Ini();
  EXPECT_EQ(Ini().substr(0, 15), "; my own notes\n");
  EXPECT_NE(Ini().find("[Mine]\nKeep=1\n"), std::string::npos);
  LeaveMenu();
  TypeTo("\t", 3, 1);
  TypeTo("\t", 22, 1);
}

TEST_F(ToolsSession, ToolResultsSurviveSavingAndOpeningAgain) {
  // Row 1: text centred among zero cells; row 2: a zero column at column 1;
  // row 3: recoloured by Fill BG in white on blue.
  TypeTo("  abc\rxyz\rpq" + kUp + kHome, 1, 2);
  TypeTo(Alt('l') + kUp, 1, 1);
  T.Write(Alt('t'));
  ASSERT_TRUE(T.WaitForText("Fill Char.")) << T.Dump();
  T.WriteKeys({"\r"});
  ASSERT_TRUE(T.WaitUntil([&] { return Text(38, 1, 3) == "abc"; })) << T.Dump();
  TypeTo(kDown + kDown + Alt('w') + Alt('q'), 1, 3);
  T.Write(Alt('t'));
  ASSERT_TRUE(T.WaitForText("Fill Char.")) << T.Dump();
  Keys({kDown, kDown, kDown, kDown, kDown, "\r"});
  ASSERT_TRUE(T.WaitUntil([&] { return T.Attr(2, 3) == 0x17 && T.Attr(1, 3) == 0x10; })) << T.Dump();
  T.WaitForQuiet(50);
  std::vector<int> Before;
  for (int Y = 1; Y <= 3; ++Y)
    for (int X = 1; X <= 80; ++X) Before.push_back(T.Char(X, Y) * 256 + T.Attr(X, Y));

  T.Write(Alt('s'));
  ASSERT_TRUE(T.WaitForText("Text Only")) << T.Dump();
  T.WriteKeys({"\r"});
  ASSERT_TRUE(T.WaitForText(" Save As ")) << T.Dump();
  Keys({"\t", "\t", "\x19", "a.ans", "\r"});
  ASSERT_TRUE(T.WaitForText("Clear Screen")) << T.Dump();
  T.WriteKeys({"\r"});
  ASSERT_TRUE(T.WaitUntil([&] { return T.FileExists("a.ans") && !T.ScreenContains("Clear Screen"); })) << T.Dump();

  TypeUntil(kUp + kUp + Alt('m') + Alt('m') + Alt('m'), [&] { return Text(38, 1, 3) == "   "; });  // the rows go
  // The deleted rows are unsaved work: Open asks first, and No opens.
  T.Write(Alt('o'));
  ASSERT_TRUE(T.WaitForText("Save File?")) << T.Dump();
  T.Write("n");
  ASSERT_TRUE(T.WaitForText(" Open File ")) << T.Dump();
  ASSERT_TRUE(T.WaitForText("a.ans")) << T.Dump();
  T.WriteKeys({"\r"});
  ASSERT_TRUE(T.WaitUntil([&] { return Text(38, 1, 3) == "abc"; })) << T.Dump();
  T.WaitForQuiet(50);
  int I = 0;
  for (int Y = 1; Y <= 3; ++Y)
    for (int X = 1; X <= 80; ++X, ++I)
      EXPECT_EQ(T.Char(X, Y) * 256 + T.Attr(X, Y), Before[I]) << "cell " << X << "," << Y;
}

}  // namespace
}  // namespace editor_e2e
