// Data-entry forms against a captured output and scripted keys: drawing,
// moving between items, exit keys, and editing every kind of value in place.
#include "wMenuForm.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ConsoleTestKit.h"
#include "wConsole.h"
#include "wLineInput.h"
#include "wStrUtil.h"

namespace {

// Each test builds a TMenuForm, queues keys with Script, runs Execute or one of the free dialogs,
// then reads characters and attributes back from the live buffer (Text, At) or from Shots, where
// Shots[i] is the screen as the i-th scripted key, counting from zero, is read. Most tests are
// tables of cases run in a loop, and each failure is tagged with the case name. Many cases clear
// the screen first, so text left by an earlier case cannot satisfy a check. A form keeps ItemPos
// between runs, and some tests rely on that. kCtrlY is the Ctrl-Y key sent to line input in the
// editing cases.
const std::string kCtrlY = Ctrl('y');

class MenuForm : public TShotsFixture {
 protected:
  // Every key of the script was read.
  bool AllKeysRead() { return Keys.Done(); }
  // Reads N characters of a captured screen, starting at column X of row Y. X and Y are 1-based
  // like the form's coordinates, so each is lowered by one before indexing Line and Cell. Callers
  // must keep X + N - 1 and Y on the screen.
  static std::string Text(const TConsoleScreenRec& S, int X, int Y, int N) {
    std::string R;
    for (int I = 0; I < N; ++I) R += static_cast<char>(S.Line[Y - 1].Cell[X - 1 + I].Ch);
    return R;
  }
  // Attribute byte of one cell of a capture, using the same 1-based coordinates.
  static Byte Attr(const TConsoleScreenRec& S, int X, int Y) { return S.Line[Y - 1].Cell[X - 1].Attr; }
  // Same reading from the live output. Row takes an inclusive end column, hence X + N - 1.
  std::string Text(int X, int Y, int N) const { return Row(Y, X, X + N - 1); }
  // True when columns X to X + N - 1 of row Y are all in attribute A.
  static bool AllAttr(const TConsoleScreenRec& S, int X, int Y, int N, Byte A) {
    for (int I = 0; I < N; ++I)
      if (Attr(S, X + I, Y) != A) return false;
    return true;
  }
};

// ------------------------------------------------------------ drawing

TEST_F(MenuForm, DrawsLabelsHotkeysValuesAndTheHelpLine) {
  // Five items: an action item first, a string item whose value is drawn from column 20, and three
  // action items whose hotkeys are I (inside the label), Z (absent from it) and lower-case x.
  TMenuForm F;
  F.HelpAttr = 0x07;
  std::string Name = "abc";
  // The help text holds the pipe code |15, so the word after it is drawn in a different attribute.
  F.AddNone('S', "Save File", 10, 5, 12, "Save the |15picture");
  F.AddString('N', "Name", 10, 6, 20, 6, 8, 10, 30, Name, "Type a name");
  F.AddNone('I', "Exit", 10, 7, 6, "");
  F.AddNone('Z', "Quit", 10, 8, 6, "");
  F.AddNone('x', "Box", 10, 9, 6, "");
  // Kept to prove that the help line leaves columns 77 to 80 alone.
  const TConsoleScreenRec Before = Out->Buffer;
  // The typed x does not select Box, whose hotkey is lower-case: the run still ends on Esc with 27
  // and ItemPos stays 1. Shots[0] is the screen as x is read.
  Script({"x", kEsc});
  EXPECT_EQ(F.Execute(), 27);
  ASSERT_FALSE(Shots.empty());
  const TConsoleScreenRec& S = Shots[0];

  // The current item: cHi with its hotkey in cHiKey.
  EXPECT_EQ(Text(S, 10, 5, 12), "Save File   ");
  // 0x1F marks the hotkey S in the label's first column; the other 11 columns, padding included,
  // are 0x1B.
  EXPECT_EQ(Attr(S, 10, 5), 0x1F);
  EXPECT_TRUE(AllAttr(S, 11, 5, 11, 0x1B));
  // Other items: cLo with the first occurrence of the hotkey in cLoKey.
  EXPECT_EQ(Text(S, 10, 6, 8), "Name    ");
  // The label is padded to its DescSize of 8, not to the string item's field width of 10.
  EXPECT_EQ(Attr(S, 10, 6), 0x7F);
  EXPECT_TRUE(AllAttr(S, 11, 6, 7, 0x70));
  EXPECT_EQ(Text(S, 10, 7, 6), "Exit  ");
  EXPECT_EQ(Attr(S, 12, 7), 0x7F);  // "i" found in the upper-cased label
  EXPECT_TRUE(AllAttr(S, 10, 7, 2, 0x70));
  EXPECT_TRUE(AllAttr(S, 10, 8, 6, 0x70));  // a hotkey missing from the label
  EXPECT_TRUE(AllAttr(S, 10, 9, 6, 0x70));  // a lower-case hotkey is never shown
  // Values in cData padded to the field.
  EXPECT_EQ(Text(S, 20, 6, 10), "abc       ");
  EXPECT_TRUE(AllAttr(S, 20, 6, 10, 0x71));
  // The help line: pipe codes count towards the padded width.
  EXPECT_EQ(Text(S, 5, 25, 16), "Save the picture");
  EXPECT_EQ(Attr(S, 5, 25), 0x07);
  EXPECT_EQ(Attr(S, 14, 25), 0x0F);
  // The blanks carry on in 0x0F, the attribute the pipe code set, out to column 76.
  EXPECT_EQ(Text(S, 21, 25, 56), std::string(56, ' '));
  EXPECT_EQ(Attr(S, 76, 25), 0x0F);
  // Columns 77 to 80 must hold whatever was there before the form ran.
  EXPECT_EQ(Text(S, 77, 25, 4), Text(Before, 77, 25, 4));

  // Ending leaves no highlight.
  EXPECT_EQ(At(10, 5), 0x7F);
  // After Execute the first item is redrawn without highlight: hotkey in 0x7F and the rest in
  // 0x70, like any other item.
  EXPECT_TRUE(AllAttr(Out->Buffer, 11, 5, 11, 0x70));
  // The cursor stays on the first item because no moving key was read.
  EXPECT_EQ(F.ItemPos, 1);
}

// A hotkey is marked once, at its first match in the upper-cased label. T is at index 1 of
// "START", so column 11 is marked and the second T at column 14 is not.
TEST_F(MenuForm, HotkeyIsShownAtItsFirstOccurrence) {
  TMenuForm F;
  F.AddNone('Q', "Quit", 10, 8, 6, "");
  F.AddNone('T', "Start", 10, 9, 6, "");
  Script({kEsc});
  F.Execute();
  EXPECT_EQ(At(10, 8), 0x7F);
  EXPECT_TRUE(AllAttr(Out->Buffer, 11, 8, 5, 0x70));
  EXPECT_EQ(At(11, 9), 0x7F);  // the first T of "Start"
  EXPECT_TRUE(AllAttr(Out->Buffer, 12, 9, 4, 0x70));
}

// When HelpProc is set, it is called each time an item becomes current, instead of the item's help
// text being drawn. Here that is once on entry and once after Down, so two calls, and row 25 is
// not touched.
TEST_F(MenuForm, HelpProcReplacesTheHelpTextAndHelpSizeZeroHidesBoth) {
  TMenuForm F;
  int Calls = 0;
  F.HelpProc = [&] { ++Calls; };
  F.AddNone('A', "Alpha", 10, 5, 8, "help A");
  F.AddNone('B', "Bravo", 10, 6, 8, "help B");
  const std::string Row25 = Text(5, 25, 10);
  Script({kDown, kEsc});
  F.Execute();
  EXPECT_EQ(Calls, 2);
  EXPECT_EQ(Text(5, 25, 10), Row25);

  // With HelpSize zero and no HelpProc, the help line is not drawn at all.
  F.HelpSize = 0;
  F.HelpProc = nullptr;
  // The first run left ItemPos at 2, so Up moves to item 1.
  Script({kUp, kEsc});
  F.Execute();
  EXPECT_EQ(Text(5, 25, 10), Row25);
  EXPECT_EQ(F.ItemPos, 1);
}

TEST_F(MenuForm, AHelpLineWiderThanTheRowStopsAtColumnEighty) {
  TMenuForm F;
  F.HelpSize = 79;  // from column 5 this would reach column 83
  F.AddNone('A', "Alpha", 10, 5, 8, "help");
  const std::string Row1 = Text(1, 1, 80);
  Script({kEsc});
  F.Execute();
  // The padded help is clipped at column 80: 76 columns counted from column 5.
  EXPECT_EQ(Text(5, 25, 76), PadRight("help", 76, ' '));
  EXPECT_EQ(Text(1, 1, 80), Row1);  // nothing wrapped or scrolled
  EXPECT_EQ(Text(10, 5, 5), "Alpha");
}

// Values shared by the drawing cases. No case edits them, so one instance serves every case.
struct ValueVars {
  std::string Str = "text";
  bool Bool = true;
  Byte B = 200;
  std::uint16_t W = 65000;
  std::int32_t L = -123456;
  Byte Toggle = 2;
  char Ch = 'Z';
  Byte AttrV = 0x4E;
  // Bits 2 and 25 are set; they are shown as B and Y, with letter n standing for bit n.
  TMenuFormFlagsRec Flags = (1u << 2) | (1u << 25);
  // Starts with a pipe code, so only Red is visible.
  std::string Pipe = "|04Red";
  std::int32_t Bits = 0x6;
};

// Width is what the item draws, which is not always its field size. A date always takes 8, a char
// 1, an attribute sample 8, flags 26 and bits 3. A pipe string takes only its visible text, so Red
// uses 3 columns of a field of 10.
TEST_F(MenuForm, DrawsEveryKindOfValue) {
  ValueVars V;
  const struct {
    const char* Kind;
    std::function<void(TMenuForm&, ValueVars&)> Add;
    std::string Shown;
    Byte ShownAttr;
    int Width;  // columns written, the rest of the row is not
  } Cases[] = {
      {"string", [](TMenuForm& F, ValueVars& V) { F.AddString('A', "A", 1, 3, 30, 3, 4, 10, 20, V.Str, ""); },
       "text      ", 0x71, 10},
      {"path", [](TMenuForm& F, ValueVars& V) { F.AddPath('A', "A", 1, 3, 30, 3, 4, 10, 20, V.Str, ""); },
       "text      ", 0x71, 10},
      {"caps", [](TMenuForm& F, ValueVars& V) { F.AddCaps('A', "A", 1, 3, 30, 3, 4, 10, 20, V.Str, ""); },
       "text      ", 0x71, 10},
      {"date", [](TMenuForm& F, ValueVars& V) { F.AddDate('A', "A", 1, 3, 30, 3, 4, V.Str, ""); }, "text    ",
       0x71, 8},
      {"pass", [](TMenuForm& F, ValueVars& V) { F.AddPass('A', "A", 1, 3, 30, 3, 4, 6, 20, V.Str, ""); },
       "****  ", 0x71, 6},
      {"boolean", [](TMenuForm& F, ValueVars& V) { F.AddBoolean('A', "A", 1, 3, 30, 3, 4, 5, V.Bool, ""); },
       "Yes  ", 0x71, 5},
      {"byte", [](TMenuForm& F, ValueVars& V) { F.AddByte('A', "A", 1, 3, 30, 3, 4, 5, 0, 255, V.B, ""); },
       "200  ", 0x71, 5},
      {"word", [](TMenuForm& F, ValueVars& V) { F.AddWord('A', "A", 1, 3, 30, 3, 4, 6, 0, 65535, V.W, ""); },
       "65000 ", 0x71, 6},
      {"long",
       [](TMenuForm& F, ValueVars& V) { F.AddLong('A', "A", 1, 3, 30, 3, 4, 8, -999999, 999999, V.L, ""); },
       "-123456 ", 0x71, 8},
      {"toggle",
       [](TMenuForm& F, ValueVars& V) {
         // Toggle values count from Min: with Min 1 and value 2, the second word, Two, is shown.
         F.AddToggle('A', "A", 1, 3, 30, 3, 4, 6, 1, 3, "One Two Three", V.Toggle, "");
       },
       "Two   ", 0x71, 6},
      {"char", [](TMenuForm& F, ValueVars& V) { F.AddChar('A', "A", 1, 3, 30, 3, 4, ' ', '~', V.Ch, ""); }, "Z",
       0x71, 1},
      {"attr", [](TMenuForm& F, ValueVars& V) { F.AddAttr('A', "A", 1, 3, 30, 3, 4, V.AttrV, ""); }, " Sample ",
       0x4E, 8},
      {"flags", [](TMenuForm& F, ValueVars& V) { F.AddFlags('A', "A", 1, 3, 30, 3, 4, V.Flags, ""); },
       "-B" + std::string(22, '-') + "Y-", 0x71, 26},
      {"bits", [](TMenuForm& F, ValueVars& V) { F.AddBits('A', "A", 1, 3, 30, 3, 4, 0x4, V.Bits, ""); },
       "Yes", 0x71, 3},
      {"bits off", [](TMenuForm& F, ValueVars& V) { F.AddBits('A', "A", 1, 3, 30, 3, 4, 0x8, V.Bits, ""); },
       "No ", 0x71, 3},
      {"pipe", [](TMenuForm& F, ValueVars& V) { F.AddPipe('A', "A", 1, 3, 30, 3, 4, 10, 20, V.Pipe, ""); },
       "Red", 0x04, 3},
  };
  for (const auto& C : Cases) {
    ClearScreen();
    // Read before the run, so the check after it catches any write past the field's end.
    const std::string After = Text(30 + C.Width, 3, 1);
    TMenuForm F;
    C.Add(F, V);
    Script({kEsc});
    F.Execute();
    EXPECT_EQ(Text(30, 3, C.Width), C.Shown) << C.Kind;
    EXPECT_TRUE(AllAttr(Out->Buffer, 30, 3, C.Width, C.ShownAttr)) << C.Kind;
    EXPECT_EQ(Text(30 + C.Width, 3, 1), After) << C.Kind;
    // Drawing a value and leaving with Esc do not set Changed; only an edit does.
    EXPECT_FALSE(F.Changed) << C.Kind;
  }
}

// ------------------------------------------------------------ keys

TEST_F(MenuForm, CursorKeysHotkeysAndExitKeys) {
  // Six items: A, B and C on row 5 at columns 10, 20 and 30, D alone at column 80, E on row 7, and
  // F on row 5 at column 10, the same spot as A. Left and Right go to the nearest item on the same
  // row. Up and Down step through item numbers, so Down twice from 1 reaches 3.
  const struct {
    const char* What;
    int Start;
    std::vector<TKeyStep> Keys;
    char Result;
    int EndPos;
    bool HiExit, FirstExit, LastExit;
    bool ExitOnFirst = false, ExitOnLast = false;
    std::string Lo = "", Hi = "";
  } Cases[] = {
      {"left picks the nearest, first on a tie", 2, {kLeft, kEsc}, 27, 1, false, false, false},
      {"right picks the nearest", 2, {kRight, kEsc}, 27, 3, false, false, false},
      {"right never reaches column 80", 3, {kRight, kEsc}, 27, 3, false, false, false},
      {"left from column 80", 4, {kLeft, kEsc}, 27, 3, false, false, false},
      {"nothing left or right on the row", 5, {kLeft, kRight, kEsc}, 27, 5, false, false, false},
      {"up on the first item", 1, {kUp, kEsc}, 27, 1, false, false, false},
      {"down on the last item", 6, {kDown, kEsc}, 27, 6, false, false, false},
      {"down twice", 1, {kDown, kDown, kEsc}, 27, 3, false, false, false},
      {"up", 3, {kUp, kEsc}, 27, 2, false, false, false},
      {"enter on an action item", 2, {kEnter}, 'B', 2, false, false, false},
      {"hotkey in lower case", 1, {"c"}, 'C', 3, false, false, false},
      {"hotkey in upper case", 1, {"E"}, 'E', 5, false, false, false},
      {"unknown keys do nothing", 2, {"z", "9", kF2, kEsc}, 27, 2, false, false, false},
      {"up on the first item exits", 1, {kUp}, 72, 1, false, true, false, true, false},
      {"down on the last item exits", 6, {kDown}, 80, 6, false, false, true, false, true},
      {"exit on first needs the first item", 2, {kUp, kEsc}, 27, 1, false, false, false, true, true},
      {"scan code exit", 3, {kF1}, 59, 3, true, false, false, false, false, "", "\x3B"},
      {"scan code exit before moving", 3, {kUp}, 72, 3, true, false, false, false, false, "", "\x48"},
      {"character exit", 2, {"q"}, 'Q', 2, false, false, false, false, false, "Q"},
      {"character exit before hotkeys", 2, {"a"}, 'A', 2, false, false, false, false, false, "A"},
  };
  // Worked tie: from B at column 20, Left finds A and F both at column 10 and keeps A, the lower
  // number. From C, Right does not take D at column 80, but from D, Left reaches C.
  for (const auto& C : Cases) {
    TMenuForm F;
    F.AddNone('A', "Alpha", 10, 5, 8, "");
    F.AddNone('B', "Bravo", 20, 5, 8, "");
    F.AddNone('C', "Charlie", 30, 5, 8, "");
    F.AddNone('D', "D", 80, 5, 1, "");
    F.AddNone('E', "Echo", 10, 7, 8, "");
    F.AddNone('F', "Foxtrot", 10, 5, 8, "");
    // ItemPos is set before Execute to choose the starting item.
    F.ItemPos = static_cast<std::uint16_t>(C.Start);
    F.ExitOnFirst = C.ExitOnFirst;
    F.ExitOnLast = C.ExitOnLast;
    // Exit keys are checked before hotkeys and moves. With Lo set to A, the key a ends the run
    // with 'A' without going to Alpha. With Hi set to 0x48, Up ends the run with 72 and WasHiExit,
    // without moving.
    F.LoExitChars = C.Lo;
    F.HiExitChars = C.Hi;
    Script(C.Keys);
    char Result = 0;
    // ExitOnFirst fires only when Up is read on item 1, and ExitOnLast only on Down at the last
    // item. From item 2, Up just moves to item 1.
    EXPECT_NO_THROW(Result = F.Execute()) << C.What;
    EXPECT_EQ(Result, C.Result) << C.What;
    EXPECT_EQ(F.ItemPos, C.EndPos) << C.What;
    EXPECT_EQ(F.WasHiExit, C.HiExit) << C.What;
    EXPECT_EQ(F.WasFirstExit, C.FirstExit) << C.What;
    EXPECT_EQ(F.WasLastExit, C.LastExit) << C.What;
    // Every scripted key must be used up, so a case cannot pass by ending before its remaining
    // keys are read.
    EXPECT_TRUE(AllKeysRead()) << C.What;
    // No highlight is left behind.
    for (int N = 1; N <= F.ItemCount; ++N)
      EXPECT_NE(At(F.Items[N]->X, F.Items[N]->Y), 0x1B) << C.What;
  }
}

// The Was... flags describe only the latest run: a plain Esc exit clears the WasFirstExit set by
// the run before it.
TEST_F(MenuForm, ExitFlagsAreClearedByTheNextRun) {
  TMenuForm F;
  F.AddNone('A', "Alpha", 10, 5, 8, "");
  F.ExitOnFirst = true;
  Script({kUp});
  EXPECT_EQ(F.Execute(), 72);
  EXPECT_TRUE(F.WasFirstExit);
  Script({kEsc});
  EXPECT_EQ(F.Execute(), 27);
  EXPECT_FALSE(F.WasFirstExit);
}

TEST_F(MenuForm, MovingRedrawsTheHighlight) {
  TMenuForm F;
  F.AddNone('A', "Alpha", 10, 5, 8, "help one");
  F.AddNone('B', "Bravo", 10, 6, 8, "help two");
  Script({kDown, kEsc});
  F.Execute();
  // As the Esc is read: the second item is current and shows its help.
  const TConsoleScreenRec& S = Shots.at(1);
  // On the new current item, the hotkey B in its first cell is 0x1F and the rest is 0x1B. The
  // first item has gone back to 0x7F and 0x70.
  EXPECT_EQ(Attr(S, 10, 6), 0x1F);
  EXPECT_EQ(Attr(S, 11, 6), 0x1B);
  EXPECT_EQ(Attr(S, 10, 5), 0x7F);
  EXPECT_EQ(Attr(S, 11, 5), 0x70);
  EXPECT_EQ(Text(S, 5, 25, 8), "help two");
}

// A key matching a value item's hotkey edits that item and goes on to the next match. Both
// booleans sharing X are flipped, the action item A is passed over, and the cursor ends on the
// last match, item 3.
TEST_F(MenuForm, HotkeyOnValueItemsEditsEachAndGoesOn) {
  TMenuForm F;
  bool One = false, Two = false;
  F.AddBoolean('X', "One", 10, 5, 20, 5, 6, 3, One, "");
  F.AddNone('A', "Action", 10, 6, 6, "");
  F.AddBoolean('X', "Two", 10, 7, 20, 7, 6, 3, Two, "");
  Script({"x", kEsc});
  EXPECT_EQ(F.Execute(), 27);
  EXPECT_TRUE(One);
  EXPECT_TRUE(Two);
  EXPECT_EQ(F.ItemPos, 3);
  EXPECT_TRUE(F.Changed);
  EXPECT_EQ(Text(20, 5, 3), "Yes");
  EXPECT_EQ(Text(20, 7, 3), "Yes");
}

TEST_F(MenuForm, HotkeyStopsAtTheFirstActionItem) {
  TMenuForm F;
  bool One = false, Two = false;
  F.AddBoolean('X', "One", 10, 5, 20, 5, 6, 3, One, "");
  F.AddNone('X', "Action", 10, 6, 6, "");
  F.AddBoolean('X', "Two", 10, 7, 20, 7, 6, 3, Two, "");
  Script({"x"});
  // The action item ends the run with its hotkey, so the boolean after it is never reached.
  EXPECT_EQ(F.Execute(), 'X');
  EXPECT_TRUE(One);
  EXPECT_FALSE(Two);
  EXPECT_EQ(F.ItemPos, 2);
}

// ------------------------------------------------------------ editing

struct EditVars {
  std::string Str;
  bool Bool = false;
  Byte B = 0;
  std::uint16_t W = 0;
  std::int32_t L = 0;
  // Starts at 'x' so the emptied-char case can show that the old value is kept.
  char Ch = 'x';
  TMenuFormFlagsRec Flags = 0;
};

// Every case ends with Esc, so Execute must return 27. Changed must be set even when the stored
// text equals the old one: in the "same" case, Enter, Enter keeps "same" and still counts as an
// edit.
TEST_F(MenuForm, EditsEveryKindOfValueInPlace) {
  using AddFn = std::function<void(TMenuForm&, EditVars&)>;
  using CheckFn = std::function<void(const EditVars&, const char*)>;
  const struct {
    const char* What;
    AddFn Add;
    std::vector<TKeyStep> Keys;
    CheckFn Check;
    std::string Shown;
  } Cases[] = {
      {"string",
       [](TMenuForm& F, EditVars& V) {
         // With Ctrl-Y sent before typing, the stored result is new, not a mix with old.
         V.Str = "old";
         F.AddString('S', "Str", 1, 3, 30, 3, 4, 10, 20, V.Str, "");
       },
       {kEnter, kCtrlY, "new", kEnter, kEsc}, [](const EditVars& V, const char* W) { EXPECT_EQ(V.Str, "new") << W; },
       "new       "},
      {"string kept when edited to the same text",
       [](TMenuForm& F, EditVars& V) {
         V.Str = "same";
         F.AddString('S', "Str", 1, 3, 30, 3, 4, 10, 20, V.Str, "");
       },
       {kEnter, kEnter, kEsc}, [](const EditVars& V, const char* W) { EXPECT_EQ(V.Str, "same") << W; },
       "same      "},
      {"caps",
       [](TMenuForm& F, EditVars& V) { F.AddCaps('S', "Str", 1, 3, 30, 3, 4, 10, 20, V.Str, ""); },
       {kEnter, "ab1c", kEnter, kEsc}, [](const EditVars& V, const char* W) { EXPECT_EQ(V.Str, "AB1C") << W; },
       "AB1C      "},
      {"path gets its slash",
       [](TMenuForm& F, EditVars& V) { F.AddPath('S', "Str", 1, 3, 30, 3, 4, 10, 20, V.Str, ""); },
       {kEnter, "art", kEnter, kEsc}, [](const EditVars& V, const char* W) { EXPECT_EQ(V.Str, "art/") << W; },
       "art/      "},
      {"date",
       [](TMenuForm& F, EditVars& V) { F.AddDate('S', "Str", 1, 3, 30, 3, 4, V.Str, ""); },
       {kEnter, "123199", kEnter, kEsc},
       [](const EditVars& V, const char* W) { EXPECT_EQ(V.Str, "12/31/99") << W; }, "12/31/99"},
      {"pass",
       [](TMenuForm& F, EditVars& V) { F.AddPass('S', "Str", 1, 3, 30, 3, 4, 10, 20, V.Str, ""); },
       {kEnter, "abc", kEnter, kEsc}, [](const EditVars& V, const char* W) { EXPECT_EQ(V.Str, "abc") << W; },
       "***       "},
      {"pipe",
       [](TMenuForm& F, EditVars& V) { F.AddPipe('S', "Str", 1, 3, 30, 3, 4, 10, 20, V.Str, ""); },
       {kEnter, "|04Hi", kEnter, kEsc}, [](const EditVars& V, const char* W) { EXPECT_EQ(V.Str, "|04Hi") << W; },
       "Hi"},
      {"boolean",
       [](TMenuForm& F, EditVars& V) { F.AddBoolean('S', "Str", 1, 3, 30, 3, 4, 3, V.Bool, ""); },
       {kEnter, kEsc}, [](const EditVars& V, const char* W) { EXPECT_TRUE(V.Bool) << W; }, "Yes"},
      {"boolean twice",
       [](TMenuForm& F, EditVars& V) { F.AddBoolean('S', "Str", 1, 3, 30, 3, 4, 3, V.Bool, ""); },
       {kEnter, "s", kEsc}, [](const EditVars& V, const char* W) { EXPECT_FALSE(V.Bool) << W; }, "No "},
      {"byte clamps to its maximum",
       [](TMenuForm& F, EditVars& V) {
         // 300 is past the byte's Max of 255 and is stored as 255. Likewise 3 under a Min of 10
         // becomes 10, and 70000 in a word becomes 65535.
         V.B = 7;
         F.AddByte('S', "Str", 1, 3, 30, 3, 4, 5, 0, 255, V.B, "");
       },
       {kEnter, kCtrlY, "300", kEnter, kEsc}, [](const EditVars& V, const char* W) { EXPECT_EQ(V.B, 255) << W; },
       "255  "},
      {"byte clamps to its minimum",
       [](TMenuForm& F, EditVars& V) { F.AddByte('S', "Str", 1, 3, 30, 3, 4, 5, 10, 20, V.B, ""); },
       {kEnter, kCtrlY, "3", kEnter, kEsc}, [](const EditVars& V, const char* W) { EXPECT_EQ(V.B, 10) << W; },
       "10   "},
      {"word",
       [](TMenuForm& F, EditVars& V) { F.AddWord('S', "Str", 1, 3, 30, 3, 4, 6, 0, 65535, V.W, ""); },
       {kEnter, kCtrlY, "70000", kEnter, kEsc},
       [](const EditVars& V, const char* W) { EXPECT_EQ(V.W, 65535) << W; }, "65535 "},
      {"long",
       [](TMenuForm& F, EditVars& V) { F.AddLong('S', "Str", 1, 3, 30, 3, 4, 8, -100, 100000, V.L, ""); },
       {kEnter, kCtrlY, "-50", kEnter, kEsc}, [](const EditVars& V, const char* W) { EXPECT_EQ(V.L, -50) << W; },
       "-50     "},
      {"char",
       [](TMenuForm& F, EditVars& V) { F.AddChar('S', "Str", 1, 3, 30, 3, 4, ' ', '~', V.Ch, ""); },
       {kEnter, kCtrlY, "q", kEnter, kEsc}, [](const EditVars& V, const char* W) { EXPECT_EQ(V.Ch, 'q') << W; },
       "q"},
      {"char emptied keeps its value",
       [](TMenuForm& F, EditVars& V) { F.AddChar('S', "Str", 1, 3, 30, 3, 4, ' ', '~', V.Ch, ""); },
       {kEnter, kCtrlY, kEnter, kEsc}, [](const EditVars& V, const char* W) { EXPECT_EQ(V.Ch, 'x') << W; }, "x"},
      {"flags",
       [](TMenuForm& F, EditVars& V) { F.AddFlags('S', "Str", 1, 3, 30, 3, 4, V.Flags, ""); },
       {kEnter, "a", "C", "1", kF2, "c", "c", kEsc, kEsc},
       [](const EditVars& V, const char* W) { EXPECT_EQ(V.Flags, (1u << 1) | (1u << 3)) << W; },
       "A-C" + std::string(23, '-')},
      {"bits",
       [](TMenuForm& F, EditVars& V) {
         // Bits toggles only mask 0x4 in the long: 1 becomes 5 here, and in the next case 5
         // becomes 1.
         V.L = 1;
         F.AddBits('S', "Str", 1, 3, 30, 3, 4, 0x4, V.L, "");
       },
       {kEnter, kEsc}, [](const EditVars& V, const char* W) { EXPECT_EQ(V.L, 5) << W; }, "Yes"},
      {"bits back",
       [](TMenuForm& F, EditVars& V) {
         V.L = 5;
         F.AddBits('S', "Str", 1, 3, 30, 3, 4, 0x4, V.L, "");
       },
       {kEnter, kEsc}, [](const EditVars& V, const char* W) { EXPECT_EQ(V.L, 1) << W; }, "No "},
  };
  // Flags walk-through: Enter opens the box, a sets A, C sets C, 1 and F2 are ignored, and c twice
  // clears C and sets it again. The first Esc closes the box and the second ends the form, leaving
  // bits 1 and 3.
  for (const auto& C : Cases) {
    ClearScreen();
    EditVars V;
    TMenuForm F;
    C.Add(F, V);
    Script(C.Keys);
    char Result = 0;
    EXPECT_NO_THROW(Result = F.Execute()) << C.What;
    EXPECT_EQ(Result, 27) << C.What;
    C.Check(V, C.What);
    EXPECT_TRUE(F.Changed) << C.What;
    // Shown is compared over its own length only. The pipe case therefore checks just the two
    // visible characters, Hi, and the password case checks one star per stored character.
    EXPECT_EQ(Text(30, 3, static_cast<int>(C.Shown.size())), C.Shown) << C.What;
    EXPECT_TRUE(AllKeysRead()) << C.What;
  }
}

// Enter steps a toggle to its next value. Past Max it wraps to Min, and an out-of-range 9 also
// lands on Min.
TEST_F(MenuForm, ToggleStepsThroughItsValuesAndWraps) {
  const struct {
    Byte Before, After;
    std::string Shown;
  } Cases[] = {{1, 2, "Two  "}, {2, 3, "Three"}, {3, 1, "One  "}, {9, 1, "One  "}};
  for (const auto& C : Cases) {
    Byte Value = C.Before;
    TMenuForm F;
    // Min 1, Max 3 and five text columns, so Three fills the field and One is padded.
    F.AddToggle('T', "Toggle", 1, 3, 30, 3, 7, 5, 1, 3, "One Two Three", Value, "");
    Script({kEnter, kEsc});
    F.Execute();
    EXPECT_EQ(Value, C.After) << int(C.Before);
    EXPECT_EQ(Text(30, 3, 5), C.Shown) << int(C.Before);
  }
}

TEST_F(MenuForm, TextEndedWithEscIsStoredToo) {
  // InputLoChars lets Esc end line input as well as Enter. The typed abc is still stored, and the
  // second Esc ends the form.
  InputLoChars = "\r\x1b";
  std::string S = "old";
  TMenuForm F;
  F.AddString('S', "Str", 1, 3, 30, 3, 4, 10, 20, S, "");
  Script({kEnter, kCtrlY, "abc", kEsc, kEsc});
  EXPECT_EQ(F.Execute(), 27);
  EXPECT_EQ(S, "abc");
}

TEST_F(MenuForm, FieldsAreEditedInTheFormFieldColours) {
  std::string S;
  std::string P;
  TMenuForm F;
  F.cField1 = 0x2E;
  F.cField2 = 0x13;
  F.AddString('S', "Str", 1, 3, 30, 3, 4, 6, 20, S, "");
  F.AddPass('P', "Pass", 1, 4, 30, 4, 4, 6, 20, P, "");
  // Enter edits the string, and a, b and Enter end that edit. p is the Pass hotkey, which starts
  // editing that item at once, and x, y and Enter end it. Esc ends the form. Shot 3 is taken at
  // the first field's closing Enter and shot 7 at the password's.
  Script({kEnter, "a", "b", kEnter, "p", "x", "y", kEnter, kEsc});
  F.Execute();
  // After the run, the line-input colours hold the form's cField1 and cField2.
  EXPECT_EQ(InputAttr, 0x2E);
  EXPECT_EQ(InputFillAttr, 0x13);
  // Before the first field's Enter: "ab" in cField1, the rest filled in cField2.
  const TConsoleScreenRec& S1 = Shots.at(3);
  EXPECT_EQ(Text(S1, 30, 3, 2), "ab");
  EXPECT_TRUE(AllAttr(S1, 30, 3, 2, 0x2E));
  // The unfilled columns 32 to 35 of the six-wide field hold a fill character in cField2.
  EXPECT_EQ(Text(S1, 32, 3, 4), std::string(4, '\xB0'));
  EXPECT_TRUE(AllAttr(S1, 32, 3, 4, 0x13));
  // A password is visible while it is typed, then shown as stars.
  const TConsoleScreenRec& S2 = Shots.at(7);
  EXPECT_EQ(Text(S2, 30, 4, 2), "xy");
  // Once the edit ends, the field is redrawn as stars, one per character.
  EXPECT_EQ(Text(30, 4, 6), "**    ");
  EXPECT_EQ(P, "xy");
}

TEST_F(MenuForm, NothingEditedLeavesChangedClear) {
  std::string S = "x";
  TMenuForm F;
  F.AddString('S', "Str", 1, 3, 30, 3, 4, 6, 20, S, "");
  // Moving away and back opens no editor, so Changed stays false.
  Script({kDown, kUp, kEsc});
  F.Execute();
  EXPECT_FALSE(F.Changed);
}

// ------------------------------------------------------------ items

TEST_F(MenuForm, AddersFillTheItemRecord) {
  // Variables bound to the items; only their addresses are compared below.
  std::string S;
  bool B = false;
  Byte Y = 0;
  std::uint16_t W = 0;
  std::int32_t L = 0;
  char C = 'a';
  TMenuFormFlagsRec Fl = 0;
  TMenuForm F;
  F.AddNone('N', "None", 2, 3, 9, "h");
  F.AddString('S', "Str", 1, 3, 30, 4, 4, 10, 20, S, "");
  F.AddBoolean('B', "Bool", 1, 3, 30, 4, 4, 5, B, "");
  F.AddByte('Y', "Byte", 1, 3, 30, 4, 4, 5, 0, 255, Y, "");
  F.AddWord('W', "Word", 1, 3, 30, 4, 4, 5, 0, 65535, W, "");
  // For numbers, MaxSize is the longer of Min and Max as text: -9 and -5 give 2, 0 and 255 give 3,
  // and 0 and 65535 give 5.
  F.AddLong('L', "Long", 1, 3, 30, 4, 4, 5, -9, -5, L, "");
  F.AddToggle('T', "Tog", 1, 3, 30, 4, 4, 5, 2, 4, "a b c", Y, "");
  F.AddChar('C', "Char", 1, 3, 30, 4, 4, 'a', 'z', C, "");
  F.AddAttr('A', "Attr", 1, 3, 30, 4, 4, Y, "");
  F.AddFlags('F', "Flags", 1, 3, 30, 4, 4, Fl, "");
  F.AddDate('D', "Date", 1, 3, 30, 4, 4, S, "");
  F.AddBits('I', "Bits", 1, 3, 30, 4, 4, 0x10, L, "");
  // Items is indexed from 1, matching ItemPos.
  ASSERT_EQ(F.ItemCount, 12);
  const struct {
    FormItemType Kind;
    int FieldSize, MaxSize;
    std::int32_t Min, Max;
  } Expect[] = {
      {ItemNone, 0, 0, 0, 0},     {ItemString, 10, 20, 0, 0},  {ItemBoolean, 5, 3, 0, 0},
      {ItemByte, 5, 3, 0, 255},   {ItemWord, 5, 5, 0, 65535},  {ItemLong, 5, 2, -9, -5},
      {ItemToggle, 5, 4, 2, 0},   {ItemChar, 1, 1, 'a', 'z'},  {ItemAttr, 8, 8, 0, 0},
      {ItemFlags, 26, 26, 0, 0},  {ItemDate, 8, 8, 0, 0},      {ItemBits, 3, 3, 0, 0x10},
  };
  for (int N = 1; N <= 12; ++N) {
    const FormItemRec& I = *F.Items[N];
    const auto& E = Expect[N - 1];
    EXPECT_EQ(I.ItemType, E.Kind) << N;
    EXPECT_EQ(I.FieldSize, E.FieldSize) << N;
    EXPECT_EQ(I.MaxSize, E.MaxSize) << N;
    EXPECT_EQ(I.MinNum, E.Min) << N;
    EXPECT_EQ(I.MaxNum, E.Max) << N;
  }
  // An action item gets no field position.
  EXPECT_EQ(F.Items[1]->FieldX + F.Items[1]->FieldY, 0);
  EXPECT_EQ(F.Items[1]->DescSize, 9);
  EXPECT_EQ(F.Items[1]->Help, "h");
  EXPECT_EQ(F.Items[2]->StrData, &S);
  EXPECT_EQ(F.Items[3]->BoolData, &B);
  EXPECT_EQ(F.Items[5]->WordData, &W);
  EXPECT_EQ(F.Items[7]->ToggleText, "a b c");
  EXPECT_EQ(F.Items[8]->CharData, &C);
  EXPECT_EQ(F.Items[10]->FlagsData, &Fl);
  EXPECT_EQ(F.Items[12]->LongData, &L);
}

TEST_F(MenuForm, TextFieldsOfAnItemAreCut) {
  std::string S;
  Byte V = 0;
  TMenuForm F;
  F.AddString('S', std::string(70, 'd'), 1, 3, 30, 4, 4, 10, 20, S, std::string(130, 'h'));
  F.AddToggle('T', "T", 1, 3, 30, 4, 4, 5, 0, 1, std::string(80, 't'), V, "");
  // Desc is cut to 60 characters, Help to 120 and ToggleText to 68. Longer input is shortened, not
  // refused.
  EXPECT_EQ(F.Items[1]->Desc.size(), 60u);
  EXPECT_EQ(F.Items[1]->Help.size(), 120u);
  EXPECT_EQ(F.Items[2]->ToggleText.size(), 68u);
}

TEST_F(MenuForm, TheFiftyFirstItemIsRefused) {
  TMenuForm F;
  for (int N = 1; N <= 50; ++N) F.AddNone('A', "Item", 1, 1, 4, "");
  std::string S;
  // Once 50 items exist, the adders ignore further items and AddItem returns nullptr. The HotKey
  // check shows that no extra item overwrote an earlier slot.
  F.AddString('Z', "Extra", 1, 1, 10, 1, 5, 5, 5, S, "");
  F.AddNone('Z', "Extra", 1, 1, 4, "");
  EXPECT_EQ(F.ItemCount, 50);
  EXPECT_EQ(F.AddItem('Z', "Extra", 1, 1, 0, 0, 4, 0, 0, ItemNone, ""), nullptr);
  for (int N = 1; N <= 50; ++N) EXPECT_EQ(F.Items[N]->HotKey, 'A');
  // Clear empties the list and puts ItemPos back to 1, leaving Items[1] null.
  F.Clear();
  EXPECT_EQ(F.ItemCount, 0);
  EXPECT_EQ(F.ItemPos, 1);
  EXPECT_FALSE(F.Items[1]);
}

TEST_F(MenuForm, FormWithoutItemsRunsCleanly) {
  TMenuForm F;
  F.ExitOnFirst = true;
  F.ExitOnLast = true;
  // With no items, every key but Esc is read and ignored. ExitOnFirst and ExitOnLast never fire,
  // since there is no first or last item.
  Script({"x", kEnter, kUp, kDown, kLeft, kRight, kEsc});
  EXPECT_EQ(F.Execute(), 27);
  EXPECT_FALSE(F.WasFirstExit);
  EXPECT_FALSE(F.WasLastExit);
  EXPECT_FALSE(F.Changed);
  // Exit characters still work on an empty form.
  F.LoExitChars = "Q";
  Script({"q"});
  EXPECT_EQ(F.Execute(), 'Q');
}

TEST_F(MenuForm, ItemPosBeyondTheItemsIsBroughtBack) {
  TMenuForm F;
  F.AddNone('A', "Alpha", 10, 5, 8, "");
  F.AddNone('B', "Bravo", 10, 6, 8, "");
  // ItemPos 9 is past the two items and is brought back to the last one, so Enter picks Bravo.
  F.ItemPos = 9;
  Script({kEnter});
  EXPECT_EQ(F.Execute(), 'B');
  EXPECT_EQ(F.ItemPos, 2);
}

// ------------------------------------------------------------ flags and colours

TEST(MenuFormFlags, FlagsToStrShowsEachLetter) {
  // FlagsToStr maps bit n to the nth letter for n from 1 to 26 and shows a dash otherwise. Bit 0
  // has no letter, so 1u prints all dashes, and all 32 bits set print the full alphabet.
  const struct {
    TMenuFormFlagsRec Flags;
    std::string Text;
  } Cases[] = {
      {(1u << 1) | (1u << 3) | (1u << 26), "A-C" + std::string(22, '-') + "Z"},
      {0, std::string(26, '-')},
      {0xFFFFFFFF, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {1u, std::string(26, '-')},
  };
  for (const auto& C : Cases) EXPECT_EQ(FlagsToStr(C.Flags), C.Text);
}

TEST_F(MenuForm, EditFlagsDrawsItsBoxAndPutsTheScreenBack) {
  ClearScreen();
  const TConsoleScreenRec Before = Out->Buffer;
  TMenuForm F;
  TMenuFormFlagsRec Flags = 1u << 2;
  // b and z toggle: b clears B (bit 2) and z sets Z (bit 26), giving 1u << 26. Esc closes the box.
  Script({"b", "z", kEsc});
  EditFlags(F, Flags);
  EXPECT_EQ(Flags, 1u << 26);
  EXPECT_TRUE(F.Changed);
  // Shot 0 is the box as b is read: the current flags in 0x70 on row 12 and the prompt in 0x71 on
  // row 13. Shot 2, taken as Esc is read, shows only Z.
  const TConsoleScreenRec& S = Shots.at(0);
  EXPECT_EQ(Text(S, 28, 13, 26), "A-Z to toggle, ESC to Quit");
  EXPECT_TRUE(AllAttr(S, 28, 13, 26, 0x71));
  EXPECT_EQ(Text(S, 28, 12, 26), "-B" + std::string(24, '-'));
  EXPECT_TRUE(AllAttr(S, 28, 12, 26, 0x70));
  EXPECT_EQ(Text(Shots.at(2), 28, 12, 26), std::string(25, '-') + "Z");
  // After closing, the flags row and the wider area from column 25 of row 11 are as they were
  // before.
  EXPECT_EQ(Text(28, 12, 26), Text(Before, 28, 12, 26));
  EXPECT_EQ(Text(25, 11, 32), Text(Before, 25, 11, 32));
}

// Palette layout, derived from the checks: colour fg + 16 * bg is drawn at column 33 + fg, row 9 +
// bg, in that same attribute. So 0x42 sits at (35,13), 0x7F at (48,16) and the chosen 0x35 at
// (38,12), framed by columns 36 to 40 of rows 11 to 13.
TEST_F(MenuForm, SelectColorDrawsThePaletteAndTheFrame) {
  ClearScreen();
  const TConsoleScreenRec Before = Out->Buffer;
  TMenuForm F;
  Script({kEnter});
  EXPECT_EQ(SelectColor(F, 0x35), 0x35);
  const TConsoleScreenRec& S = Shots.at(0);
  // The title may sit anywhere on row 7 between columns 30 and 51.
  EXPECT_NE(Text(S, 30, 7, 22).find(" Select color "), std::string::npos);
  EXPECT_EQ(Text(S, 35, 13, 1), "\xFE");
  EXPECT_EQ(Attr(S, 35, 13), 0x42);
  EXPECT_EQ(Text(S, 48, 16, 1), "\xFE");
  EXPECT_EQ(Attr(S, 48, 16), 0x7F);
  // The sample is drawn in the colour currently chosen.
  EXPECT_EQ(Text(S, 37, 18, 8), " Sample ");
  EXPECT_TRUE(AllAttr(S, 37, 18, 8, 0x35));
  // The frame around foreground 5, background 3.
  EXPECT_EQ(Text(S, 36, 11, 5), "\xDB\xDF\xDF\xDF\xDC");
  EXPECT_EQ(Attr(S, 36, 11), 0x0F);
  EXPECT_TRUE(AllAttr(S, 37, 11, 3, 0x7F));
  EXPECT_EQ(Attr(S, 40, 11), 0x78);
  EXPECT_EQ(Text(S, 36, 12, 5), "\xDB \xFE \xDB");
  EXPECT_EQ(Attr(S, 37, 12), 0x7F);
  EXPECT_EQ(Attr(S, 38, 12), 0x35);
  EXPECT_EQ(Attr(S, 40, 12), 0x78);
  EXPECT_EQ(Text(S, 36, 13, 5), "\xDF\xDC\xDC\xDC\xDB");
  EXPECT_EQ(Attr(S, 36, 13), 0x7F);
  EXPECT_TRUE(AllAttr(S, 37, 13, 4, 0x78));
  EXPECT_EQ(Text(S, 31, 8, 5), "     ");
  EXPECT_EQ(Attr(S, 31, 8), 0x7F);
  // Closed again: the screen is back.
  EXPECT_EQ(Text(30, 10, 22), Text(Before, 30, 10, 22));
  EXPECT_EQ(At(36, 11), Attr(Before, 36, 11));
}

TEST_F(MenuForm, SelectColorMovesWithinThePalette) {
  const struct {
    Byte Start;
    std::vector<TKeyStep> Keys;
    Byte Result;
  } Cases[] = {
      {0x07, {kRight, kRight, kDown, kEnter}, 0x19},
      {0x00, {kLeft, kUp, kEnter}, 0x00},
      {0x7F, {kRight, kDown, kEnter}, 0x7F},
      {0xF1, {kEnter}, 0x71},
      {0x07, {kRight, "x", kEsc}, 0x07},
      {0x23, {kLeft, kLeft, kUp, kEnter}, 0x11},
  };
  // Left and Right move the foreground within 0 to 15, and Up and Down move the background within
  // 0 to 7, without wrapping. 0x07 with Right, Right, Down gives foreground 9 and background 1, so
  // 0x19. 0x23 with Left, Left, Up gives 0x11, while 0x00 and 0x7F stay at their edges. Enter
  // returns the selection, with 0xF1's high bit dropped to give 0x71. Esc returns the starting
  // colour even after moving, and x is ignored.
  for (const auto& C : Cases) {
    TMenuForm F;
    Script(C.Keys);
    Byte Result = 0;
    EXPECT_NO_THROW(Result = SelectColor(F, C.Start)) << int(C.Start);
    EXPECT_EQ(Result, C.Result) << int(C.Start);
    EXPECT_TRUE(AllKeysRead()) << int(C.Start);
  }
}

}  // namespace
