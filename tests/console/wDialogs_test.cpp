// The dialogs, checked cell by cell on the shadow screen of a captured output
// object with keys scripted as the terminal sends them; the file dialogs run
// on a directory tree made in a temporary directory.
#include "wDialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ConsoleTestKit.h"
#include "wConsole.h"
#include "wLineInput.h"
#include "wQuickSort.h"

namespace {

namespace fs = std::filesystem;

// Ctrl-Y as the terminal sends it; in the line input it empties the field, as the shots after it
// in SaveByTypedName show.
const std::string kCtrlY = Ctrl('y');

// Shots are taken each time a scripted key is read (Keys.OnRead), so Shot(n) is the screen the
// n-th key met and Shot(0) is the first drawing.
class Dialog : public TShotsFixture {
 protected:
  // True once every scripted key has been consumed; it proves a dialog read neither too few nor
  // too many keys.
  bool ScriptDone() { return Keys.Done(); }

  using TConsoleFixture::At;
  using TConsoleFixture::Row;
  // A cell's character as its CP437 code.
  Byte Ch(int X, int Y) const { return static_cast<Byte>(TConsoleFixture::Ch(X, Y)); }
  // Screen coordinates are 1-based like GotoXY, while Line and Cell are 0-based arrays.
  static Byte Ch(const TConsoleScreenRec& S, int X, int Y) { return S.Line[Y - 1].Cell[X - 1].Ch; }
  static Byte At(const TConsoleScreenRec& S, int X, int Y) { return S.Line[Y - 1].Cell[X - 1].Attr; }
  static std::string Row(const TConsoleScreenRec& S, int Y, int X1, int X2) {
    std::string R;
    for (int X = X1; X <= X2; ++X) R += static_cast<char>(Ch(S, X, Y));
    return R;
  }
  // True when every cell of columns X1..X2 on row Y has attribute A.
  static bool AttrRun(const TConsoleScreenRec& S, int Y, int X1, int X2, Byte A) {
    for (int X = X1; X <= X2; ++X)
      if (At(S, X, Y) != A) return false;
    return true;
  }
  // Compares the whole shadow screen byte for byte, characters and attributes; it proves a dialog
  // restored what lay under it.
  bool SameScreen(const TConsoleScreenRec& A) const {
    return std::memcmp(&A, &Out->Buffer, sizeof A) == 0;
  }
  // The captured stream without the output object's escape sequences.
  std::string SentCells() const {
    std::string R;
    for (std::size_t i = 0; i < Sent.size(); ++i) {
      if (Sent[i] != '\x1b') {
        R += Sent[i];
        continue;
      }
      // ESC ( carries one more byte: i += 2 lands on it, and the loop's ++i steps over it.
      if (i + 1 < Sent.size() && Sent[i + 1] == '(') {
        i += 2;
      } else if (i + 1 < Sent.size() && Sent[i + 1] == '[') {
        // A CSI sequence: skip ESC and [, then parameter bytes up to the final byte in 0x40..0x7E,
        // which the loop's ++i steps over.
        i += 2;
        while (i < Sent.size() && !(Sent[i] >= 0x40 && Sent[i] <= 0x7E)) ++i;
      } else {
        R += Sent[i];  // a lone ESC: kept so the checks see it
      }
    }
    return R;
  }
};

// Box of the dialog look with corners (X1, Y1) and (X2, Y2) on screen S.
void ExpectDialogFrame(const TConsoleScreenRec& S, int X1, int Y1, int X2, int Y2,
                       const std::string& Header) {
  // Corner attributes differ (top-left 8, top-right 15, bottom-left 7, bottom-right 8), so each
  // frame check covers the lit and the shaded sides. The header is written in attribute 11 from
  // the cell after the top-left corner.
  auto C = [&](int X, int Y) { return S.Line[Y - 1].Cell[X - 1]; };
  EXPECT_EQ(C(X1, Y1).Ch, 0xDA);
  EXPECT_EQ(C(X1, Y1).Attr, 8);
  EXPECT_EQ(C(X2, Y1).Ch, 0xBF);
  EXPECT_EQ(C(X2, Y1).Attr, 15);
  EXPECT_EQ(C(X1, Y2).Ch, 0xC0);
  EXPECT_EQ(C(X1, Y2).Attr, 7);
  EXPECT_EQ(C(X2, Y2).Ch, 0xD9);
  EXPECT_EQ(C(X2, Y2).Attr, 8);
  EXPECT_EQ(C(X1, Y1 + 1).Ch, 0xB3);
  EXPECT_EQ(C(X1, Y1 + 1).Attr, 8);
  EXPECT_EQ(C(X2, Y1 + 1).Ch, 0xB3);
  EXPECT_EQ(C(X2, Y1 + 1).Attr, 8);
  EXPECT_EQ(C(X1 + 1, Y2).Ch, 0xC4);
  EXPECT_EQ(C(X1 + 1, Y2).Attr, 8);
  for (std::size_t i = 0; i < Header.size(); ++i) {
    EXPECT_EQ(C(X1 + 1 + static_cast<int>(i), Y1).Ch, static_cast<Byte>(Header[i]));
    EXPECT_EQ(C(X1 + 1 + static_cast<int>(i), Y1).Attr, 11);
  }
  // The shadow is only checked where it fits on the 80x25 screen: one column right of the box, and
  // on the row below starting two columns in.
  if (X2 + 1 <= 80) {
    EXPECT_EQ(C(X2 + 1, Y1 + 1).Attr, 8);  // shadow
  }
  if (Y2 + 1 <= 25) {
    EXPECT_EQ(C(X1 + 2, Y2 + 1).Attr, 8);
  }
}

// ========================================================= message boxes

using DialogMsgBox = Dialog;

TEST_F(DialogMsgBox, QuestionBoxDrawsItsFrameMessageAndButtons) {
  FillPattern();
  Script({kEsc, kEnter});  // Esc is ignored, Enter answers
  EXPECT_TRUE(ShowMsgBox(1, "File Exists. Overwrite?"));
  const TConsoleScreenRec& S = Shot(0);
  // For this 23-character question the box spans columns 27..53 and rows 10..15.
  ExpectDialogFrame(S, 27, 10, 53, 15, " Info ");
  EXPECT_EQ(Row(S, 12, 29, 51), "File Exists. Overwrite?");
  EXPECT_TRUE(AttrRun(S, 12, 29, 51, 7));
  // At the start YES is lit in 0x7F and NO is dim in 8.
  EXPECT_EQ(Row(S, 14, 36, 44), " YES  NO ");
  EXPECT_TRUE(AttrRun(S, 14, 36, 40, 0x7F));
  EXPECT_TRUE(AttrRun(S, 14, 41, 44, 8));
  EXPECT_EQ(At(S, 28, 11), 8);  // interior
  EXPECT_EQ(Ch(S, 26, 12), PatternCell(26, 12).Ch);  // left of the box untouched
}

struct QuestionCase {
  const char* Name;
  std::vector<TKeyStep> Keys;
  bool Answer;
};

TEST_F(DialogMsgBox, QuestionAnswersEveryKeyItLists) {
  // Space toggles between YES and NO and Left/Right move the choice. y and n answer at once
  // whatever is lit, and Esc, Tab, F1, Up and plain letters are ignored.
  const QuestionCase Cases[] = {
      {"Enter at once", {kEnter}, true},
      {"Space twice", {' ', ' ', kEnter}, true},
      {"Space once", {' ', kEnter}, false},
      {"Right then Enter", {kRight, kEnter}, false},
      {"Right Left Enter", {kRight, kLeft, kEnter}, true},
      {"y on NO", {kRight, 'y'}, true},
      {"Y", {'Y'}, true},
      {"n", {'n'}, false},
      {"N on YES", {'N'}, false},
      {"other extended key ignored", {kF1, kUp, kEnter}, true},
      {"other keys ignored", {'x', kEsc, kTab, kEnter}, true},
  };
  for (const QuestionCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    FillPattern();
    GotoXY(3, 4);
    SetTextAttr(0x1E);
    const TConsoleScreenRec Before = Out->Buffer;
    Script(C.Keys);
    EXPECT_EQ(ShowMsgBox(1, "Are you sure?"), C.Answer);
    EXPECT_TRUE(ScriptDone());
    // After the box closes, screen, cursor and text attribute must all be as they were before it
    // opened.
    EXPECT_TRUE(SameScreen(Before));
    EXPECT_EQ(WhereX(), 3);
    EXPECT_EQ(WhereY(), 4);
    EXPECT_EQ(GetTextAttr(), 0x1E);
  }
}

TEST_F(DialogMsgBox, QuestionHighlightFollowsTheChoice) {
  Script({kRight, ' ', kEnter});
  ShowMsgBox(1, "File Exists. Overwrite?");
  // Shot(1) is read after Right, so it shows the choice moved to NO.
  EXPECT_TRUE(AttrRun(Shot(1), 14, 36, 40, 8));  // after Right: NO lit
  EXPECT_TRUE(AttrRun(Shot(1), 14, 41, 44, 0x70));
  EXPECT_TRUE(AttrRun(Shot(2), 14, 36, 40, 0x7F));  // after Space: YES again
  EXPECT_TRUE(AttrRun(Shot(2), 14, 41, 44, 8));
}

TEST_F(DialogMsgBox, MessageWaitsForOneKeyAndSwallowsTheRestOfIt) {
  FillPattern();
  GotoXY(7, 8);
  const TConsoleScreenRec Before = Out->Buffer;
  Script({kRight});
  // Kind 0 shows only an OK button and returns true after any key.
  EXPECT_TRUE(ShowMsgBox(0, "No Font Selected!"));
  // "No Font Selected!" is 17 long: the box spans columns 30..50.
  const TConsoleScreenRec& S = Shot(0);
  ExpectDialogFrame(S, 30, 10, 50, 15, " Info ");
  EXPECT_EQ(Row(S, 12, 32, 48), "No Font Selected!");
  EXPECT_EQ(Row(S, 14, 38, 41), " OK ");
  EXPECT_TRUE(AttrRun(S, 14, 38, 41, 0x70));
  EXPECT_TRUE(SameScreen(Before));
  EXPECT_EQ(WhereX(), 7);
  EXPECT_EQ(WhereY(), 8);
  // The arrow's scan code did not reach the next reader.
  EXPECT_TRUE(ScriptDone());
  EXPECT_FALSE(KeyPressed());
  // A burst of keys is swallowed with the first.
  Script({'a', 'b', kDown});
  EXPECT_TRUE(ShowMsgBox(0, "No Font Selected!"));
  EXPECT_TRUE(ScriptDone());
  EXPECT_FALSE(KeyPressed());
}

TEST_F(DialogMsgBox, KindTwoLeavesTheBoxAndReadsNoKey) {
  FillPattern();
  Script({});
  // Kind 2 returns without reading a key and leaves the box on screen, one row shorter because it
  // has no button row.
  EXPECT_TRUE(ShowMsgBox(2, "Working"));
  // "Working" is 7 long: X1 = 35, box to column 45, rows 10..14.
  ExpectDialogFrame(Out->Buffer, 35, 10, 45, 14, " Info ");
  EXPECT_EQ(Row(12, 37, 43), "Working");
  EXPECT_EQ(Ch(37, 15), PatternCell(37, 15).Ch);  // row 15 only shaded
  EXPECT_EQ(At(37, 15), 8);
}

TEST_F(DialogMsgBox, MessageWiderThanTheScreenStaysOnIt) {
  FillPattern();
  const std::string Long(100, 'm');
  Script({kEnter});
  ShowMsgBox(0, Long);
  const TConsoleScreenRec& S = Shot(0);
  // The 100-character message makes the box span all 80 columns, and the text is cut to the 76
  // columns inside it.
  EXPECT_EQ(Ch(S, 1, 10), 0xDA);
  EXPECT_EQ(Ch(S, 80, 10), 0xBF);
  EXPECT_EQ(Row(S, 12, 3, 78), std::string(76, 'm'));
  EXPECT_EQ(Ch(S, 80, 12), 0xB3);
  EXPECT_EQ(Ch(S, 1, 13), 0xB3);  // nothing wrapped onto the next row
}

// ============================================================== input box

using DialogInputBox = Dialog;

TEST_F(DialogInputBox, DrawsPromptAndFieldAndLeavesItsFrame) {
  FillPattern();
  GotoXY(5, 6);
  SetTextAttr(0x2A);
  Script({'x', kEnter});
  // Typed text is added after the starting value. The field's 12 columns (35..46) show the text
  // and then 0xB0 fill in attribute 15.
  EXPECT_EQ(InputBox(" Add Layer ", "Name", 12, 12, "Layer #2"), "Layer #2x");
  const TConsoleScreenRec& S = Shot(0);
  ExpectDialogFrame(S, 33, 10, 48, 13, " Add Layer ");
  EXPECT_EQ(Row(S, 11, 35, 38), "Name");
  EXPECT_TRUE(AttrRun(S, 11, 35, 38, 7));
  EXPECT_EQ(Row(S, 12, 35, 46), "Layer #2\xB0\xB0\xB0\xB0");
  EXPECT_TRUE(AttrRun(S, 12, 35, 42, 7));
  EXPECT_TRUE(AttrRun(S, 12, 43, 46, 15));
  // The frame stays after the box returns; cursor and attribute come back.
  ExpectDialogFrame(Out->Buffer, 33, 10, 48, 13, " Add Layer ");
  EXPECT_EQ(Row(12, 35, 43), "Layer #2x");
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(WhereY(), 6);
  EXPECT_EQ(GetTextAttr(), 0x2A);
}

TEST_F(DialogInputBox, EndsOnlyOnTheLineInputExitCharacters) {
  Script({kTab, kEsc, 'a', kEnter});  // at start-up only Enter ends a field
  EXPECT_EQ(InputBox(" Rename Layer ", "Name", 12, 12, ""), "a");
  // InputLoChars is line-input state shared by every field: after this, Tab and Esc end a field as
  // well, and InputExitKey reports which key did.
  InputLoChars = "\t\r\x1b";
  Script({'b', kTab});
  EXPECT_EQ(InputBox(" Rename Layer ", "Name", 12, 12, ""), "b");
  EXPECT_EQ(InputExitKey, '\t');
}

// ======================================================== names and text

using DialogText = Dialog;

TEST_F(DialogText, DrawModeNames) {
  const std::pair<Byte, const char*> Cases[] = {
      {1, "Normal Mode"}, {2, "Color Mode"}, {3, "Line Mode"},
      {5, "Elite Write Mode"}, {6, "TheDraw Font Mode"}, {4, ""}, {0, ""}};
  // Modes 0 and 4 have no name and give empty text.
  for (const auto& [Mode, Name] : Cases) EXPECT_EQ(GetDrawModeName(Mode), Name) << int(Mode);
}

TEST_F(DialogText, WriteCenteredCentresTheVisibleText) {
  FillPattern();
  // The start column is (80 - visible length) / 2: (80 - 54) / 2 = 13, so the text covers 13..66.
  WriteCentered("Left/Right: Foreground Color  Up/Down:Background Color", 16);
  EXPECT_EQ(Row(16, 13, 66), "Left/Right: Foreground Color  Up/Down:Background Color");
  EXPECT_TRUE(AttrRun(Out->Buffer, 16, 13, 66, 7));
  EXPECT_TRUE(Untouched(12, 16));
  WriteCentered("|15AB|07CD", 3);  // visible length 4: starts at column 38
  EXPECT_EQ(Row(3, 38, 41), "ABCD");
  // |15 and |07 take no columns; they switch the attribute to 15 and then 7.
  EXPECT_EQ(At(38, 3), 15);
  EXPECT_EQ(At(40, 3), 7);
}

TEST_F(DialogText, WriteCenteredNeverRunsPastColumn80) {
  FillPattern();
  const TConsoleScreenRec Before = Out->Buffer;
  std::string Long;
  for (int i = 0; i < 120; ++i) Long += static_cast<char>('a' + i % 26);
  // 120 characters on the last row: only the first 80 are written, and nothing wraps or scrolls
  // the rows above.
  WriteCentered(Long, 25);
  EXPECT_EQ(Row(25, 1, 80), Long.substr(0, 80));
  for (int Y = 1; Y <= 24; ++Y) EXPECT_EQ(Row(Y, 1, 80), Row(Before, Y, 1, 80)) << Y;
  // With a leading colour code the text is still cut at column 80, and row 25 below is left as it
  // was.
  WriteCentered("|14" + Long, 24);
  EXPECT_EQ(Row(24, 1, 80), Long.substr(0, 80));
  EXPECT_EQ(At(80, 24), 14);
  EXPECT_EQ(Row(25, 1, 80), Long.substr(0, 80));
}

// ============================================================ file dialogs

// A temporary directory tree: files A.ans, b.ans, z.ans, c.txt; directories
// Zed, sub (holding inner.ans) and x.ans.
class DialogFile : public Dialog {
 protected:
  std::string Root;  // full path, no trailing "/"
  // The working directory before the test; TearDown goes back to it, and the tests check that no
  // dialog leaves it changed.
  std::string StartCwd;

  void SetUp() override {
    Dialog::SetUp();
    StartCwd = fs::current_path().string();
    char Tmpl[] = "/tmp/tvdlgXXXXXX";
    // mkdtemp fills in the Xs in place and returns null on failure.
    ASSERT_NE(mkdtemp(Tmpl), nullptr);
    // canonical resolves symlinks, so Root matches the path the dialog prints.
    Root = fs::canonical(Tmpl).string();
    for (const char* F : {"A.ans", "b.ans", "z.ans", "c.txt"}) Touch(Root + "/" + F);
    for (const char* D : {"Zed", "sub", "x.ans"}) fs::create_directory(Root + "/" + D);
    Touch(Root + "/sub/inner.ans");
  }
  void TearDown() override {
    fs::current_path(StartCwd);
    std::error_code Ec;
    // Owner permissions are restored on every directory first, so remove_all can delete read-only
    // ones; the error_code overloads keep cleanup from throwing.
    for (const auto& E : fs::recursive_directory_iterator(Root, Ec))
      if (E.is_directory(Ec)) fs::permissions(E.path(), fs::perms::owner_all, fs::perm_options::add, Ec);
    fs::remove_all(Root, Ec);
    Dialog::TearDown();
  }
  static void Touch(const std::string& Name, const std::string& Text = "x") {
    // The temporary stream is flushed and closed at the end of the statement.
    std::ofstream(Name) << Text;
  }
  std::string Cwd() const { return fs::current_path().string(); }
  // A list line: blank, the text, blanks to the list's 31 columns.
  static std::string Line(const std::string& Text) {
    std::string S = " " + Text;
    S.resize(31, ' ');
    return S;
  }
  // The directory field and the bottom field are 65 columns wide, 8..72.
  static std::string Field(const std::string& Text) {
    std::string S = Text;
    S.resize(65, ' ');
    return S;
  }
};

TEST_F(DialogFile, SaveDialogDrawsItsLayoutAndSortedLists) {
  FillPattern();
  const TConsoleScreenRec Before = Out->Buffer;
  Script({kEsc});
  // Esc returns empty text.
  EXPECT_EQ(SaveFileDialog(" Save As ", "untitled.ans", Root, "*.ans"), "");
  const TConsoleScreenRec& S = Shot(0);
  ExpectDialogFrame(S, 6, 5, 74, 22, " Save As ");
  EXPECT_EQ(Row(S, 6, 8, 16), "Directory");
  EXPECT_TRUE(AttrRun(S, 6, 8, 16, 15));
  EXPECT_EQ(Row(S, 7, 8, 72), Field(Root + "/"));
  EXPECT_TRUE(AttrRun(S, 7, 8, 72, 0x70));
  EXPECT_EQ(Row(S, 9, 8, 12), "Files");
  EXPECT_TRUE(AttrRun(S, 9, 8, 12, 15));
  // Three files match *.ans; the four directories count .. and x.ans.
  EXPECT_EQ(Row(S, 9, 14, 20), "(3)    ");
  EXPECT_TRUE(AttrRun(S, 9, 14, 20, 8));
  EXPECT_EQ(Row(S, 9, 41, 51), "Directories");
  EXPECT_EQ(Row(S, 9, 53, 59), "(4)    ");
  EXPECT_TRUE(AttrRun(S, 9, 53, 59, 8));
  // Files: the mask's matches in byte order, x.ans (a directory) not among them.
  EXPECT_EQ(Row(S, 10, 8, 38), Line("A.ans"));
  EXPECT_TRUE(AttrRun(S, 10, 8, 38, 0x70));
  EXPECT_EQ(Row(S, 11, 8, 38), Line("b.ans"));
  EXPECT_TRUE(AttrRun(S, 11, 8, 38, 7));
  EXPECT_EQ(Row(S, 12, 8, 38), Line("z.ans"));
  EXPECT_EQ(Row(S, 13, 8, 38), Line(""));
  // Directories: ".." first, never ".", no bar while the file list runs.
  EXPECT_EQ(Row(S, 10, 41, 71), Line(".."));
  EXPECT_EQ(Row(S, 11, 41, 71), Line("Zed"));
  EXPECT_EQ(Row(S, 12, 41, 71), Line("sub"));
  EXPECT_EQ(Row(S, 13, 41, 71), Line("x.ans"));
  EXPECT_TRUE(AttrRun(S, 10, 41, 71, 7));
  // Scroll bars: thumb on the first line, track below, in 0x78.
  for (int X : {39, 72}) {
    EXPECT_EQ(Ch(S, X, 10), 0xB2) << X;
    for (int Y = 11; Y <= 18; ++Y) EXPECT_EQ(Ch(S, X, Y), 0xB0) << X << "," << Y;
    for (int Y = 10; Y <= 18; ++Y) EXPECT_EQ(At(S, X, Y), 0x78) << X << "," << Y;
  }
  EXPECT_EQ(Row(S, 20, 8, 16), "File Name");
  EXPECT_EQ(Row(S, 21, 8, 72), Field("untitled.ans"));
  EXPECT_TRUE(AttrRun(S, 21, 8, 72, 0x70));
  // The screen under the dialog is restored exactly.
  EXPECT_TRUE(SameScreen(Before));
  EXPECT_EQ(Cwd(), StartCwd);
}

TEST_F(DialogFile, OpenDialogShowsTheMaskField) {
  Script({kEsc});
  EXPECT_EQ(OpenFileDialog(" Open ", Root + "/", "*.*"), "");
  const TConsoleScreenRec& S = Shot(0);
  EXPECT_EQ(Row(S, 7, 8, 72), Field(Root + "/"));
  // In the Open dialog the directory and mask fields are drawn in 0x7F, where Save draws its
  // fields in 0x70.
  EXPECT_TRUE(AttrRun(S, 7, 8, 72, 0x7F));
  EXPECT_EQ(Row(S, 20, 8, 16), "File Mask");
  EXPECT_EQ(Row(S, 21, 8, 72), Field("*.*"));
  EXPECT_TRUE(AttrRun(S, 21, 8, 72, 0x7F));
  EXPECT_EQ(Row(S, 9, 14, 20), "(4)    ");  // "*.*" lists every file
  EXPECT_EQ(Row(S, 12, 8, 38), Line("c.txt"));
}

TEST_F(DialogFile, SaveOnAListedFileAsksBeforeOverwriting) {
  // Enter on A.ans asks and n declines; Down moves to b.ans, and Enter asks again before y
  // accepts.
  Script({kEnter, 'n', kDown, kEnter, 'y'});
  EXPECT_EQ(SaveFileDialog(" Save As ", "untitled.ans", Root, "*.ans"), Root + "/b.ans");
  const TConsoleScreenRec& Q = Shot(1);  // the question over the dialog
  ExpectDialogFrame(Q, 27, 10, 53, 15, " Info ");
  EXPECT_EQ(Row(Q, 12, 29, 51), "File Exists. Overwrite?");
  // NO went back to the file list with nothing chosen: the list is whole again.
  EXPECT_EQ(Row(Shot(2), 12, 8, 38), Line("z.ans"));
  // Shot(4) is the second question, read by y.
  EXPECT_EQ(Row(Shot(4), 12, 29, 51), "File Exists. Overwrite?");
  EXPECT_EQ(Cwd(), StartCwd);
}

TEST_F(DialogFile, SaveByTypedName) {
  // A new name returns at once; the field shows its edit colours.
  Script({kTab, kTab, kCtrlY});
  Keys.Type("new.ans");
  Keys.Add(kEnter);
  EXPECT_EQ(SaveFileDialog(" Save As ", "untitled.ans", Root, "*.ans"), Root + "/new.ans");
  const TConsoleScreenRec& E = Shot(3);  // after Ctrl-Y emptied the field
  EXPECT_EQ(Row(E, 21, 8, 72), std::string(65, '\xB0'));
  EXPECT_TRUE(AttrRun(E, 21, 8, 72, 15));
  // Three keys and then seven letters come before Enter, so Shot(10) is the screen Enter met.
  const TConsoleScreenRec& T = Shot(10);  // before Enter
  EXPECT_EQ(Row(T, 21, 8, 14), "new.ans");
  EXPECT_TRUE(AttrRun(T, 21, 8, 14, 0x7F));
  EXPECT_EQ(Row(T, 21, 15, 72), std::string(58, '\xB0'));
  EXPECT_TRUE(AttrRun(T, 21, 15, 72, 15));
  // The file list's bar and the directories list's bar are both off.
  EXPECT_TRUE(AttrRun(T, 10, 8, 38, 7));
  EXPECT_TRUE(AttrRun(T, 10, 41, 71, 7));

  // An empty name stays in the field; an existing one asks; NO stays too.
  Script({kTab, kTab, kCtrlY, kEnter});
  Keys.Type("A.ans");
  Keys.Add({kEnter, 'n', kEsc});
  EXPECT_EQ(SaveFileDialog(" Save As ", "untitled.ans", Root, "*.ans"), "");
  EXPECT_EQ(Row(Shot(10), 12, 29, 51), "File Exists. Overwrite?");
  EXPECT_EQ(Cwd(), StartCwd);

  // A name from the root is taken as it is, not put in the directory
  // shown, for the question too: an existing one asks, a new one does not.
  for (const std::string& Name : {Root + "/sub/inner.ans", Root + "/sub/new.ans"}) {
    SCOPED_TRACE(Name);
    const bool Exists = fs::exists(Name);
    Script({kTab, kTab, kCtrlY});
    Keys.Type(Name);
    Keys.Add(kEnter);
    if (Exists) Keys.Add('y');
    EXPECT_EQ(SaveFileDialog(" Save As ", "untitled.ans", Root + "/Zed", "*.ans"), Name);
    if (Exists) {
      // The question is read by y, after three leading keys, every typed character and Enter,
      // hence Shot(3 + length + 1).
      ASSERT_GT(Shots.size(), 3 + Name.size() + 1) << "no question was asked";
      EXPECT_EQ(Row(Shot(3 + Name.size() + 1), 12, 29, 51), "File Exists. Overwrite?");
    }
  }
}

TEST_F(DialogFile, FieldsLeaveTheLineInputSettingsChanged) {
  Script({kTab, kTab, kEsc});
  SaveFileDialog(" Save As ", "x.ans", Root, "*.ans");
  // The file dialogs leave the line-input settings changed: Tab, Enter and Esc end a field and the
  // fill attribute is 15. The text attribute is 0x7F after Save and 0x70 after Open.
  EXPECT_EQ(InputLoChars, "\t\r\x1b");
  EXPECT_EQ(InputFillAttr, 15);
  EXPECT_EQ(InputAttr, 0x7F);
  Script({kTab, kTab, kEsc});
  OpenFileDialog(" Open ", Root, "*.*");
  EXPECT_EQ(InputAttr, 0x70);
  // A later name box now ends on Tab as well.
  Script({'q', kTab});
  EXPECT_EQ(InputBox(" Add Layer ", "Name", 12, 12, ""), "q");
}

TEST_F(DialogFile, ChangesDirectoryThroughTheList) {
  // Right: directories; Down twice: sub; Enter: into it; Enter on "..": back.
  Script({kRight, kDown, kDown, kEnter, kEnter, kLeft, kEsc});
  EXPECT_EQ(OpenFileDialog(" Open ", Root, "*.ans"), "");
  const TConsoleScreenRec& Dirs = Shot(1);
  EXPECT_TRUE(AttrRun(Dirs, 10, 8, 38, 7));  // file list bar off
  EXPECT_TRUE(AttrRun(Dirs, 10, 41, 71, 0x70));
  const TConsoleScreenRec& Sub = Shot(4);
  EXPECT_EQ(Row(Sub, 7, 8, 72), Field(Root + "/sub/"));
  EXPECT_EQ(Row(Sub, 10, 8, 38), Line("inner.ans"));
  EXPECT_EQ(Row(Sub, 11, 8, 38), Line(""));
  // In sub there is one file, and .. is the only directory.
  EXPECT_EQ(Row(Sub, 9, 14, 20), "(1)    ");
  EXPECT_EQ(Row(Sub, 9, 53, 59), "(1)    ");
  EXPECT_EQ(Row(Sub, 10, 41, 71), Line(".."));
  const TConsoleScreenRec& Back = Shot(5);
  EXPECT_EQ(Row(Back, 7, 8, 72), Field(Root + "/"));
  EXPECT_EQ(Row(Back, 10, 8, 38), Line("A.ans"));
  const TConsoleScreenRec& Files = Shot(6);  // Left: the file list again
  EXPECT_TRUE(AttrRun(Files, 10, 8, 38, 0x70));
  EXPECT_TRUE(AttrRun(Files, 10, 41, 71, 7));
  EXPECT_EQ(Cwd(), StartCwd);

  // Left goes back to sub's file list, and Enter there picks inner.ans; the working directory
  // still ends unchanged.
  Script({kRight, kDown, kDown, kEnter, kLeft, kEnter});
  EXPECT_EQ(OpenFileDialog(" Open ", Root, "*.ans"), Root + "/sub/inner.ans");
  EXPECT_EQ(Cwd(), StartCwd);
}

TEST_F(DialogFile, MaskFieldRefillsTheFileList) {
  Script({kTab, kTab, kCtrlY});
  Keys.Type("*.txt");
  Keys.Add({kEnter, 'q', kEsc});
  EXPECT_EQ(OpenFileDialog(" Open ", Root, "*.ans"), "");
  const TConsoleScreenRec& S = Shot(9);  // after Enter: still in the mask field
  EXPECT_EQ(Row(S, 10, 8, 38), Line("c.txt"));
  EXPECT_EQ(Row(S, 11, 8, 38), Line(""));
  EXPECT_EQ(Row(S, 9, 14, 20), "(1)    ");
  EXPECT_EQ(Row(S, 21, 8, 12), "*.txt");
  EXPECT_TRUE(AttrRun(S, 21, 8, 12, 0x70));
  EXPECT_EQ(Row(Shot(10), 21, 8, 13), "*.txtq");  // the next key was typed there
}

// A name typed as the mask lists that file, brackets and all.
TEST_F(DialogFile, MaskOfBracketsListsTheFileItNames) {
  Touch(Root + "/x[1].ans");
  Touch(Root + "/x1.ans");
  Script({kTab, kTab, kCtrlY});
  Keys.Type("x[1].ans");
  // Enter refills the list from the typed mask; two Tabs go back to the file list through the
  // directory field, and Enter picks the single entry.
  Keys.Add({kEnter, kTab, kTab, kEnter});
  EXPECT_EQ(OpenFileDialog(" Open ", Root, "*.ans"), Root + "/x[1].ans");
  const TConsoleScreenRec& S = Shot(12);  // after Enter: the list refilled
  EXPECT_EQ(Row(S, 10, 8, 38), Line("x[1].ans"));
  EXPECT_EQ(Row(S, 11, 8, 38), Line(""));
  EXPECT_EQ(Row(S, 9, 14, 20), "(1)    ");
}

TEST_F(DialogFile, TabCyclesTheFourAreas) {
  // Four Tabs return to the file list; Down and Enter then pick b.ans.
  Script({kTab, kTab, kTab, kTab, kDown, kEnter});
  EXPECT_EQ(OpenFileDialog(" Open ", Root, "*.ans"), Root + "/b.ans");
  EXPECT_TRUE(AttrRun(Shot(1), 10, 41, 71, 0x70));                     // directories
  EXPECT_EQ(Row(Shot(2), 21, 8, 12), "*.ans");                         // mask field
  EXPECT_EQ(Row(Shot(2), 21, 13, 72), std::string(60, '\xB0'));
  EXPECT_EQ(Row(Shot(3), 7, 8, 72).substr(0, Root.size() + 1), Root + "/");  // directory field
  EXPECT_EQ(Row(Shot(3), 21, 8, 72), Field("*.ans"));  // bottom field redrawn plain
  EXPECT_TRUE(AttrRun(Shot(4), 10, 8, 38, 0x70));      // the file list again
  EXPECT_TRUE(AttrRun(Shot(4), 10, 41, 71, 7));
  EXPECT_EQ(Row(Shot(4), 7, 8, 72), Field(Root + "/"));
}

TEST_F(DialogFile, DirectoryFieldTakesTypedDirectories) {
  Script({kTab, kTab, kTab, kCtrlY});
  Keys.Type("sub");
  Keys.Add({kEnter, kCtrlY});
  Keys.Type("nope");
  Keys.Add({kEnter, kCtrlY, kEnter, kTab, kEnter});
  EXPECT_EQ(OpenFileDialog(" Open ", Root, "*.ans"), Root + "/sub/inner.ans");
  // Tab, Tab, Tab, Ctrl-Y, the three letters of sub and Enter put Shot(8) after the move. The four
  // letters of nope and Enter give Shot(14), and Ctrl-Y with Enter gives Shot(16).
  const std::size_t AfterSub = 8, AfterNope = 14, AfterEmpty = 16;
  EXPECT_EQ(Row(Shot(AfterSub), 10, 8, 38), Line("inner.ans"));
  EXPECT_EQ(Row(Shot(AfterSub), 7, 8, 8 + static_cast<int>(Root.size()) + 4), Root + "/sub/");
  EXPECT_EQ(Row(Shot(AfterNope), 10, 8, 38), Line("inner.ans"));
  // A directory that does not exist leaves the shown directory and its list as they were.
  EXPECT_EQ(Row(Shot(AfterNope), 7, 8, 8 + static_cast<int>(Root.size()) + 4), Root + "/sub/");
  EXPECT_EQ(Row(Shot(AfterEmpty), 10, 8, 38), Line("inner.ans"));  // empty: no move
  EXPECT_EQ(Cwd(), StartCwd);
}

TEST_F(DialogFile, TextsLongerThanAFieldAreKeptWhole) {
  // P1 is exactly 80 characters long; the dialog starts one level below it.
  const std::string P1 = Root + "/" + std::string(80 - Root.size() - 1, 'd');
  ASSERT_EQ(P1.size(), 80u);
  const std::string P2 = P1 + "/deep";
  fs::create_directories(P2);
  const std::string LongName = std::string(90, 'n') + ".ans";
  // Enter in the directory field and in the name field, both left unedited.
  Script({kTab, kTab, kTab, kEnter, kTab, kTab, kTab, kEnter});
  EXPECT_EQ(SaveFileDialog(" Save As ", LongName, P2, "*.ans"), P2 + "/" + LongName);
  // The 85-character directory is shown cut to the field's 65 columns, while the returned path is
  // kept whole.
  EXPECT_EQ(Row(Shot(5), 7, 8, 72), Field(P2.substr(0, 65)));  // back in the file list
  EXPECT_EQ(Row(Shot(5), 10, 8, 38), Line(""));  // still the empty deep directory
  EXPECT_EQ(Cwd(), StartCwd);
}

TEST_F(DialogFile, EscInEveryAreaReturnsNothing) {
  // Esc from the file list, the directories list, the bottom field, the directory field, and from
  // inside a subdirectory.
  const std::vector<TKeyStep> Cases[] = {
      {kEsc}, {kTab, kEsc}, {kRight, kEsc}, {kTab, kTab, kEsc}, {kTab, kTab, kTab, kEsc},
      {kRight, kDown, kDown, kEnter, kEsc}};
  for (bool Save : {true, false}) {
    for (const auto& K : Cases) {
      SCOPED_TRACE(::testing::Message() << (Save ? "save " : "open ") << K.size() << " keys");
      FillPattern();
      const TConsoleScreenRec Before = Out->Buffer;
      Script(K);
      const std::string R = Save ? SaveFileDialog(" Save As ", "a.ans", Root, "*.ans")
                                 : OpenFileDialog(" Open ", Root, "*.ans");
      EXPECT_EQ(R, "");
      EXPECT_TRUE(ScriptDone());
      EXPECT_EQ(Cwd(), StartCwd);
      EXPECT_TRUE(SameScreen(Before));
    }
  }
}

TEST_F(DialogFile, StartDirectoryThatCannotBeEnteredLeavesTheListsEmpty) {
  // With no start directory, Enter on the empty file list does nothing. The directory field then
  // takes Root, and Tab and Enter pick A.ans.
  Script({kEnter, kTab, kTab, kTab, kCtrlY});
  Keys.Type(Root);
  Keys.Add({kEnter, kTab, kEnter});
  EXPECT_EQ(OpenFileDialog(" Open ", Root + "/missing", "*.ans"), Root + "/A.ans");
  const TConsoleScreenRec& S = Shot(0);
  EXPECT_EQ(Row(S, 10, 8, 38), std::string(31, ' '));
  EXPECT_EQ(Row(S, 10, 41, 71), std::string(31, ' '));
  EXPECT_TRUE(AttrRun(S, 7, 8, 72, 8));           // the directory field is not drawn
  EXPECT_EQ(Row(S, 21, 8, 72), std::string(65, ' '));
  EXPECT_TRUE(AttrRun(S, 21, 8, 72, 0x7F));
  EXPECT_EQ(Cwd(), StartCwd);
}

TEST_F(DialogFile, RelativeAndRootStartDirectoriesBrowseCorrectly) {
  fs::current_path(Root);
  Script({kEsc});
  // A relative start directory is taken from the current directory, here Root.
  SaveFileDialog(" Save As ", "a.ans", "sub", "*.ans");
  EXPECT_EQ(Row(Shot(0), 7, 8, 72), Field(Root + "/sub/"));
  EXPECT_EQ(Row(Shot(0), 10, 8, 38), Line("inner.ans"));
  EXPECT_EQ(Cwd(), Root);

  // From "/" a directory chosen in the list is entered below "/", whatever
  // the current directory was.
  TQuickSort Sorted;
  // Lists the directories of / plus .., sorted ascending with TQuickSort, to count how many Downs
  // reach tmp.
  for (const auto& E : fs::directory_iterator("/"))
    if (fs::is_directory(E.path())) Sorted.Add(E.path().filename().string(), 0);
  Sorted.Add("..", 0);
  Sorted.Sort(1, Sorted.Total, qAscending);
  std::int32_t Tmp = 0;
  for (std::int32_t i = 1; i <= Sorted.Total; ++i)
    if (Sorted.Data[i]->Name == "tmp") Tmp = i;
  ASSERT_GT(Tmp, 0);
  std::vector<TKeyStep> K = {kRight};
  // Tmp is 1-based and the bar starts on the first entry, so Tmp-1 Downs reach it.
  for (std::int32_t i = 1; i < Tmp; ++i) K.push_back(kDown);
  K.insert(K.end(), {kEnter, kEsc});
  Script(K);
  EXPECT_EQ(OpenFileDialog(" Open ", "/", "*.ans"), "");
  EXPECT_EQ(Row(Shot(0), 7, 8, 72), Field("/"));
  // The last shot, read by Esc, shows /tmp/ entered from /.
  EXPECT_EQ(Row(Shot(K.size() - 1), 7, 8, 72), Field("/tmp/"));
  EXPECT_EQ(Cwd(), Root);
}

TEST_F(DialogFile, ListedDirectoryThatCannotBeEnteredChangesNothing) {
  // Zed vanishes while the dialog waits for the Enter that would enter it.
  const auto Shoot = Keys.OnRead;
  Keys.OnRead = [&] {
    Shoot();
    // Shots reach three when the Enter on Zed is read, so Zed is removed just before the dialog
    // tries to enter it.
    if (Shots.size() == 3) fs::remove(Root + "/Zed");
  };
  // After the failed Enter: Down to sub and Enter into it, then Left to the file list and Enter on
  // inner.ans.
  Script({kRight, kDown, kEnter, kDown, kEnter, kLeft, kEnter});
  EXPECT_EQ(OpenFileDialog(" Open ", Root, "*.ans"), Root + "/sub/inner.ans");
  const TConsoleScreenRec& S = Shot(3);  // the directories list runs again
  EXPECT_EQ(Row(S, 7, 8, 72), Field(Root + "/"));
  EXPECT_EQ(Row(S, 10, 8, 38), Line("A.ans"));
  EXPECT_EQ(Row(S, 11, 41, 71), Line("Zed"));
  EXPECT_TRUE(AttrRun(S, 11, 41, 71, 0x70));  // the bar stayed where it was
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(Cwd(), StartCwd);
}

TEST_F(DialogFile, RefilledListShowsItsFirstEntries) {
  for (int i = 0; i < 20; ++i) Touch(Root + "/f" + std::to_string(10 + i) + ".ans");
  // End scrolls the 23-file list to its last line. Entering sub must show its new list from the
  // top, with the file bar off because the directories list is active.
  Script({kEnd, kRight, kDown, kDown, kEnter, kEsc});
  EXPECT_EQ(OpenFileDialog(" Open ", Root, "*.ans"), "");
  EXPECT_EQ(Row(Shot(1), 18, 8, 38), Line("z.ans"));  // scrolled to the end
  EXPECT_EQ(Row(Shot(5), 10, 8, 38), Line("inner.ans"));
  EXPECT_TRUE(AttrRun(Shot(5), 10, 8, 38, 7));
}

TEST_F(DialogFile, OddBytesInNamesAreShownAsText) {
  // Names holding a colour code, an escape sequence and cursor-moving control bytes.
  const std::string Pipe = "a|CLb|15.ans", Esc = "e\x1b[2Jf.ans", Feed = "n\nl\r\bx.ans";
  for (const std::string& N : {Pipe, Esc, Feed}) Touch(Root + "/" + N);
  ClearSent();
  // In byte order the list runs A.ans, the pipe name, b.ans, the escape name, the feed name,
  // z.ans, so four Downs reach the feed name.
  Script({kDown, kDown, kDown, kDown, kEnter});
  EXPECT_EQ(OpenFileDialog(" Open ", Root, "*.ans"), Root + "/" + Feed);
  const TConsoleScreenRec& S = Shot(0);
  EXPECT_EQ(Row(S, 11, 8, 38), Line(Pipe));  // in byte order after A.ans
  EXPECT_EQ(Row(S, 13, 8, 38), Line(Esc));
  EXPECT_EQ(Row(S, 14, 8, 38), Line("n l  x.ans"));  // cursor-moving bytes as blanks
  EXPECT_EQ(Row(S, 15, 8, 38), Line("z.ans"));
  EXPECT_TRUE(AttrRun(S, 11, 8, 38, 7));
  EXPECT_EQ(Row(S, 9, 14, 20), "(6)    ");
  // The name's escape sequence must not reach the terminal.
  EXPECT_EQ(Sent.find("\x1b[2J"), std::string::npos);  // no clear screen
  const std::string Cells = SentCells();
  // Once the output object's own sequences are removed, no ESC or cursor-moving byte may remain.
  for (char C : {'\x1b', '\n', '\r', '\b'}) EXPECT_EQ(Cells.find(C), std::string::npos) << int(C);
}

TEST_F(DialogFile, HugeDirectoryListsWhole) {
  const std::string Big = Root + "/big";
  fs::create_directory(Big);
  const int N = 10050;
  for (int i = 0; i < N; ++i) {
    char Name[32];
    std::snprintf(Name, sizeof Name, "/f%05d.ans", i);
    Touch(Big + Name, "");
  }
  // End jumps to the last of the 10050 entries, and Enter picks it.
  Script({kEnd, kEnter});
  EXPECT_EQ(OpenFileDialog(" Open ", Big, "*.ans"), Big + "/f10049.ans");
  EXPECT_EQ(Row(Shot(0), 9, 14, 20), "(10,050");  // the count is cut to 7 columns
  EXPECT_EQ(Row(Shot(0), 10, 8, 38), Line("f00000.ans"));
  EXPECT_EQ(Row(Shot(1), 18, 8, 38), Line("f10049.ans"));
  EXPECT_EQ(Row(Shot(1), 17, 8, 38), Line("f10048.ans"));
}

TEST_F(DialogFile, ReadOnlyDirectoryIsBrowsedUnchanged) {
  const std::string Ro = Root + "/ro";
  fs::create_directory(Ro);
  Touch(Ro + "/keep.ans", "data");
  chmod((Ro + "/keep.ans").c_str(), 0444);
  chmod(Ro.c_str(), 0555);
  // Save on the listed file asks and y accepts. Since the dialog only returns a name, the
  // read-only file keeps both its text and its mode.
  Script({kEnter, 'y'});
  EXPECT_EQ(SaveFileDialog(" Save As ", "a.ans", Ro, "*.ans"), Ro + "/keep.ans");
  Script({kEnter});
  EXPECT_EQ(OpenFileDialog(" Open ", Ro, "*.ans"), Ro + "/keep.ans");
  std::ifstream F(Ro + "/keep.ans");
  std::string Text;
  F >> Text;
  EXPECT_EQ(Text, "data");
  EXPECT_EQ(fs::status(Ro + "/keep.ans").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// ================================================================ pickers

using DialogPicker = Dialog;

struct ListCase {
  const char* Name;
  std::function<Byte()> Pick;
  std::vector<TKeyStep> Keys;
  Byte Result;
};

TEST_F(DialogPicker, ListPickersReturnTheirNumbers) {
  // Pickers return 1-based item numbers and 0 on Esc. PickDrawMode and PickCharset instead return
  // 255 on Esc and open on the item passed; an item out of range (draw mode 6, charset 0) opens on
  // the first. Letters jump to a matching item, and Down on charset 10, the last, stays there.
  const ListCase Cases[] = {
      {"format Enter", PickSaveFormat, {kEnter}, 1},
      {"format Down", PickSaveFormat, {kDown, kEnter}, 2},
      {"format Esc", PickSaveFormat, {kDown, kEsc}, 0},
      {"load End", PickLoadFormat, {kEnd, kEnter}, 3},
      {"load Esc", PickLoadFormat, {kEsc}, 0},
      {"preparation search c", PickPreparation, {'c', kEnter}, 2},
      {"preparation Esc", PickPreparation, {kEsc}, 0},
      {"preparation ex End", PickPreparationEx, {kEnd, kEnter}, 5},
      {"preparation ex search p", PickPreparationEx, {'p', kEnter}, 2},
      {"preparation ex Esc", PickPreparationEx, {kEsc}, 0},
      {"draw mode opens on current", [] { return PickDrawMode(2); }, {kEnter}, 2},
      {"draw mode 6 opens on Normal", [] { return PickDrawMode(6); }, {kEnter}, 1},
      {"draw mode Esc", [] { return PickDrawMode(3); }, {kEsc}, 255},
      {"charset current", [] { return PickCharset(4); }, {kEnter}, 4},
      {"charset Down from 10", [] { return PickCharset(10); }, {kDown, kEnter}, 10},
      {"charset out of range", [] { return PickCharset(0); }, {kEnter}, 1},
      {"charset Esc", [] { return PickCharset(5); }, {kEsc}, 255},
      {"font type", PickFontType, {kDown, kDown, kEnter}, 3},
      {"font type Esc", PickFontType, {kEsc}, 0},
  };
  for (const ListCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    FillPattern();
    GotoXY(4, 20);
    const TConsoleScreenRec Before = Out->Buffer;
    Script(C.Keys);
    EXPECT_EQ(C.Pick(), C.Result);
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(SameScreen(Before));
    EXPECT_EQ(WhereX(), 4);
    EXPECT_EQ(WhereY(), 20);
  }
}

TEST_F(DialogPicker, ListPickersDrawTheirBoxes) {
  Script({kEsc});
  PickSaveFormat();
  const TConsoleScreenRec& S = Shot(0);
  // The box spans columns 30..49; each item takes 18 columns and starts with a blank.
  ExpectDialogFrame(S, 30, 11, 49, 15, " Save Format ");
  EXPECT_EQ(Row(S, 12, 31, 48), " ANSI             ");
  EXPECT_TRUE(AttrRun(S, 12, 31, 48, 0x70));
  EXPECT_EQ(Row(S, 13, 31, 48), " Mystic           ");
  EXPECT_TRUE(AttrRun(S, 13, 31, 48, 7));
  EXPECT_EQ(Row(S, 14, 31, 48), " Text Only        ");
  EXPECT_EQ(Ch(S, 49, 12), 0xB3);  // no scroll bar

  Script({kEsc});
  PickPreparationEx();
  ExpectDialogFrame(Shot(0), 30, 11, 49, 17, " Preparation ");
  EXPECT_EQ(Row(Shot(0), 16, 31, 48), " None             ");

  Script({kEsc});
  PickDrawMode(2);
  ExpectDialogFrame(Shot(0), 30, 11, 49, 15, " Draw Mode ");
  EXPECT_EQ(Row(Shot(0), 13, 31, 48), " Color            ");
  EXPECT_TRUE(AttrRun(Shot(0), 13, 31, 48, 0x70));
  EXPECT_TRUE(AttrRun(Shot(0), 12, 31, 48, 7));

  Script({kEsc});
  PickFontType();
  ExpectDialogFrame(Shot(0), 30, 11, 49, 15, " Font Type ");
  Script({kEsc});
  PickLoadFormat();
  ExpectDialogFrame(Shot(0), 30, 11, 49, 15, " Load Format ");
  EXPECT_EQ(Row(Shot(0), 14, 31, 48), " Tarvello         ");
}

TEST_F(DialogPicker, CharsetListShowsTheTenSets) {
  const std::vector<std::vector<int>> Sets = {
      {218, 191, 192, 217, 196, 179, 195, 180, 193, 194},
      {201, 187, 200, 188, 205, 186, 199, 185, 202, 203},
      {213, 184, 212, 190, 205, 179, 198, 189, 207, 209},
      {197, 206, 216, 215, 159, 233, 155, 156, 153, 239},
      {176, 177, 178, 219, 220, 223, 221, 222, 254, 249},
      {214, 183, 211, 189, 196, 186, 199, 182, 208, 210},
      {174, 175, 242, 243, 244, 245, 246, 247, 240, 251},
      {166, 167, 168, 169, 170, 171, 172, 248, 252, 253},
      {224, 225, 226, 235, 238, 237, 234, 228, 229, 230},
      {232, 233, 234, 155, 156, 157, 159, 145, 146, 247}};
  Script({kEsc});
  PickCharset(3);
  const TConsoleScreenRec& S = Shot(0);
  // Charset 3 is passed, so the third row carries the bar.
  ExpectDialogFrame(S, 30, 8, 43, 19, " Charset ");
  for (int i = 0; i < 10; ++i) {
    std::string Want = " ";
    for (int C : Sets[i]) Want += static_cast<char>(C);
    Want += " ";
    EXPECT_EQ(Row(S, 9 + i, 31, 42), Want) << i + 1;
    EXPECT_TRUE(AttrRun(S, 9 + i, 31, 42, i == 2 ? 0x70 : 7)) << i + 1;
  }
}

struct ColorCase {
  const char* Name;
  Byte Start;
  std::vector<TKeyStep> Keys;
  std::optional<Byte> Result;  // nothing on Esc
};

TEST_F(DialogPicker, ColorPickerAnswersItsKeys) {
  std::vector<TKeyStep> EightDowns(8, kDown), SixteenRights(16, kRight);
  EightDowns.push_back(kEnter);
  SixteenRights.push_back(kEnter);
  // Right and Left change the foreground within 0..15, and Up and Down the background within 0..7,
  // stopping at the ends. Bit 7 is kept throughout: from 0x9F, Up gives 0x8F and Left then gives
  // 0x8E.
  const ColorCase Cases[] = {
      {"Enter at once", 0x07, {kEnter}, 0x07},
      {"Esc answers nothing", 0x1E, {kRight, kDown, kEsc}, std::nullopt},
      {"Right", 0x07, {kRight, kEnter}, 0x08},
      {"Right stops at 15", 0x0F, {kRight, kEnter}, 0x0F},
      {"Left stops at 0", 0x10, {kLeft, kEnter}, 0x10},
      {"Up stops at 0", 0x07, {kUp, kEnter}, 0x07},
      {"Down", 0x07, {kDown, kEnter}, 0x17},
      {"Down stops at 7", 0x07, EightDowns, 0x77},
      {"Right across", 0x00, SixteenRights, 0x0F},
      {"other keys ignored", 0x07, {'x', kTab, kF1, kEnter}, 0x07},
      {"blink bit kept on Enter", 0x9F, {kEnter}, 0x9F},
      {"Esc from a blinking start", 0x9F, {kEsc}, std::nullopt},
      {"blink bit kept while moving", 0x9F, {kUp, kLeft, kEnter}, 0x8E},
  };
  for (const ColorCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    FillPattern();
    GotoXY(2, 3);
    SetTextAttr(7);
    const TConsoleScreenRec Before = Out->Buffer;
    Script(C.Keys);
    EXPECT_EQ(PickColor(C.Start), C.Result);
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(SameScreen(Before));
    EXPECT_EQ(WhereX(), 2);
    EXPECT_EQ(WhereY(), 3);
    EXPECT_EQ(GetTextAttr(), 7);
  }
}

TEST_F(DialogPicker, ColorPickerDrawsItsGrid) {
  SetTextAttr(7);
  Script({kEsc});
  PickColor(0x1E);
  const TConsoleScreenRec& S = Shot(0);
  ExpectDialogFrame(S, 5, 5, 76, 17, " Colors ");
  EXPECT_EQ(Row(S, 16, 13, 66), "Left/Right: Foreground Color  Up/Down:Background Color");
  EXPECT_EQ(Row(S, 6, 9, 18), "Foreground");
  EXPECT_TRUE(AttrRun(S, 6, 9, 18, 8));
  const std::string Word = "Background";
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Ch(S, 7, 6 + i), static_cast<Byte>(Word[i]));
    EXPECT_EQ(At(S, 7, 6 + i), 8);
  }
  for (int i = 1; i < 16; ++i) {
    // Foreground swatches sit four columns apart, starting at column 10.
    EXPECT_EQ(Row(S, 8, 10 + 4 * i, 11 + 4 * i), "\xDB\xDB") << i;
    EXPECT_TRUE(AttrRun(S, 8, 10 + 4 * i, 11 + 4 * i, static_cast<Byte>(i))) << i;
  }
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Row(S, 8 + i, 10, 11), "  ") << i;  // background 0 covers foreground 0
    EXPECT_TRUE(AttrRun(S, 8 + i, 10, 11, static_cast<Byte>(16 * i))) << i;
  }
  // Markers either side of foreground 14 and background 1.
  for (int X : {9 + 56, 12 + 56}) {
    EXPECT_EQ(Ch(S, X, 8), 0xB3);
    EXPECT_EQ(At(S, X, 8), 15);
  }
  for (int X : {9, 12}) {
    EXPECT_EQ(Ch(S, X, 9), 0xB3);
    EXPECT_EQ(At(S, X, 9), 15);
  }
  // 0x1E is foreground 14 on background 1, which is attribute 30 in decimal.
  EXPECT_EQ(Row(S, 6, 30, 35), "FG: 14");
  EXPECT_TRUE(AttrRun(S, 6, 30, 33, 15));
  EXPECT_TRUE(AttrRun(S, 6, 34, 35, 7));
  EXPECT_EQ(Row(S, 6, 40, 45), "BG: 01");
  EXPECT_EQ(Row(S, 6, 50, 56), "AT: 030");
  // Samples: codes 32..255 in the chosen attribute.
  for (int Row_ = 0; Row_ < 7; ++Row_)
    for (int i = 0; i < 32; ++i) {
      EXPECT_EQ(Ch(S, 13 + i, 9 + Row_), 32 + 32 * Row_ + i);
      EXPECT_EQ(At(S, 13 + i, 9 + Row_), 0x1E);
    }
  // Each bar uses either the chosen attribute or the same attribute with its nibbles swapped
  // (0xE1).
  const struct {
    Byte Ch, Attr;
  } Bars[] = {{0xB2, 0xE1}, {0xB0, 0x1E}, {0xB1, 0x1E}, {0xB1, 0xE1},
              {0xB2, 0x1E}, {0xB0, 0xE1}, {0xDB, 0x1E}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(Row(S, 9 + i, 46, 71), std::string(26, static_cast<char>(Bars[i].Ch))) << i;
    EXPECT_TRUE(AttrRun(S, 9 + i, 46, 71, Bars[i].Attr)) << i;
  }
  EXPECT_TRUE(AttrRun(S, 7, 9, 73, 0));  // the blanked row above the samples
  EXPECT_EQ(Row(S, 7, 9, 73), std::string(65, ' '));
}

TEST_F(DialogPicker, ColorPickerKeepsTheBackgroundBits) {
  Script({kEsc});
  PickColor(0x9F);
  const TConsoleScreenRec& S = Shot(0);
  EXPECT_EQ(Ch(S, 9 + 60, 8), 0xB3);  // foreground 15
  EXPECT_EQ(Ch(S, 9, 9), 0xB3);       // background 1, not clamped to 7
  EXPECT_NE(Ch(S, 9, 15), 0xB3);
  // The samples keep the full attribute, blink bit included.
  EXPECT_EQ(At(S, 13, 9), 0x9F);
  EXPECT_EQ(Row(S, 6, 50, 56), "AT: 159");
}

struct CharCase {
  const char* Name;
  Byte Start;
  std::vector<TKeyStep> Keys;
  std::optional<Byte> Result;  // nothing on Esc
};

TEST_F(DialogPicker, CharPickerAnswersItsKeys) {
  std::vector<TKeyStep> ToEnd;
  for (int i = 0; i < 16; ++i) ToEnd.insert(ToEnd.end(), {kDown, kRight});
  ToEnd.push_back(kEnter);
  // The table is 16 by 16: Left and Right move one code, Up and Down move sixteen, and each stops
  // at the edge.
  const CharCase Cases[] = {
      {"Enter", 65, {kEnter}, 65},
      {"Esc", 65, {kEsc}, std::nullopt},
      {"Left", 100, {kLeft, kEnter}, 99},
      {"Up", 65, {kUp, kEnter}, 49},
      {"Up stops at row 0", 5, {kUp, kEnter}, 5},
      {"Left stops at column 0", 16, {kLeft, kEnter}, 16},
      {"to the last code", 0, ToEnd, 255},
      {"code 0", 0, {kEnter}, 0},
      {"other keys ignored", 65, {'x', kTab, kHome, kEnter}, 65},
  };
  for (const CharCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    FillPattern();
    GotoXY(9, 9);
    const TConsoleScreenRec Before = Out->Buffer;
    Script(C.Keys);
    EXPECT_EQ(PickChar(C.Start), C.Result);
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(SameScreen(Before));
    EXPECT_EQ(WhereX(), 9);
    EXPECT_EQ(WhereY(), 9);
  }
}

TEST_F(DialogPicker, CharPickerDrawsTheTableAndCodeLine) {
  Script({kEsc});
  PickChar(65);
  const TConsoleScreenRec& S = Shot(0);
  ExpectDialogFrame(S, 30, 4, 49, 22, " Chars ");
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) {
      EXPECT_EQ(Ch(S, 32 + c, 6 + r), 16 * r + c);
      // 65 is row 4, column 1 of the table, the only highlighted cell.
      EXPECT_EQ(At(S, 32 + c, 6 + r), (r == 4 && c == 1) ? 0x7F : 7);
    }
  // The code line is padded to 16 columns, with hex in lowercase.
  EXPECT_EQ(Row(S, 5, 32, 47), "Dec: 65 Hex: 41 ");
  EXPECT_TRUE(AttrRun(S, 5, 32, 47, 15));

  Script({kLeft, kEsc});
  PickChar(100);
  EXPECT_EQ(Row(Shot(0), 5, 32, 47), "Dec: 100 Hex: 64");
  EXPECT_EQ(Row(Shot(1), 5, 32, 47), "Dec: 99 Hex: 63 ");
  Script({kEsc});
  PickChar(255);
  EXPECT_EQ(Row(Shot(0), 5, 32, 47), "Dec: 255 Hex: ff");
}

TEST_F(DialogPicker, CharPickerSendsControlCodesAsHarmlessCells) {
  ClearSent();
  Script({kEsc});
  PickChar(0);
  const std::string Cells = SentCells();
  // Codes 0..31 must reach the terminal as harmless cells, while the shadow screen keeps the real
  // codes.
  for (char C : Cells) EXPECT_FALSE(IsUnsafeCellByte(static_cast<Byte>(C))) << int(Byte(C));
  EXPECT_EQ(Cells.find('\x1b'), std::string::npos);
  for (int c = 0; c < 32; ++c) EXPECT_EQ(Ch(Shot(0), 32 + c % 16, 6 + c / 16), c);  // shadow keeps codes
}

TEST_F(DialogPicker, TdfCharPickerAnswersItsKeys) {
  // Codes 33..126 sit in two rows of 47, so the second row starts at 80. End goes to the last code
  // of the row, Home to the first, and Up moves 47 back. A start outside 33..126 opens on 33.
  const CharCase Cases[] = {
      {"Enter", '!', {kEnter}, 33},
      {"End", '!', {kEnd, kEnter}, 79},
      {"Down End", '!', {kDown, kEnd, kEnter}, 126},
      {"Home", 'Z', {kHome, kEnter}, 80},
      {"Up", '~', {kUp, kEnter}, 79},
      {"Left stops", '!', {kLeft, kEnter}, 33},
      {"Right stops", 'O', {kRight, kEnter}, 79},
      {"Esc", 'A', {kEsc}, std::nullopt},
      {"start below range", 0, {kEnter}, 33},
      {"start above range", 200, {kEnter}, 33},
  };
  for (const CharCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    FillPattern();
    GotoXY(1, 25);
    const TConsoleScreenRec Before = Out->Buffer;
    Script(C.Keys);
    EXPECT_EQ(PickTdfChar(C.Start), C.Result);
    EXPECT_TRUE(SameScreen(Before));
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 25);
  }
}

TEST_F(DialogPicker, TdfCharPickerHoldsEveryGlyphOnce) {
  Script({kEsc});
  PickTdfChar('!');
  const TConsoleScreenRec& S = Shot(0);
  ExpectDialogFrame(S, 14, 8, 65, 12, " TDF Chars ");
  std::multiset<int> Seen;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 47; ++c) {
      Seen.insert(Ch(S, 16 + c, 10 + r));
      // Only the first cell, code 33, is highlighted.
      EXPECT_EQ(At(S, 16 + c, 10 + r), (r == 0 && c == 0) ? 0x7F : 7);
    }
  for (int C = 33; C <= 126; ++C) EXPECT_EQ(Seen.count(C), 1u) << C;
  EXPECT_EQ(Row(S, 9, 16, 31), "Dec: 33 Hex: 21 ");
  EXPECT_TRUE(AttrRun(S, 9, 16, 31, 15));
}

}  // namespace
