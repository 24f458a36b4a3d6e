/*
 * Carries out the Global list's commands on a whole layer image and edits the tab ruler.
 * GlobalCommands turns the picked list entry into a command through GlobalItems, AskAnswers
 * collects from pickers the characters or colours that command needs, and ApplyGlobalCommand then
 * changes the cells of rows 1 to 25. The tab-ruler editor keeps no ruler of its own: the 80
 * characters on screen row 24 are its state. Each key rewrites them there, and ShownRuler reads
 * them back, both for the Increment key and for the TabRuler setting stored when Q ends the loop.
 */
#include "wGlobal.h"

#include <optional>
#include <string>
#include <vector>

#include "wEditState.h"
#include "wConsole.h"
#include "wDialogs.h"
#include "wLayers.h"
#include "wLineInput.h"
#include "wLineTools.h"
#include "wSettings.h"
#include "wStrUtil.h"
#include "wTyping.h"

namespace {

struct TGlobalItem {
  const char* Text;
  TGlobalCommand Command;
};

// PickFromList's 1-based answer indexes this array, so the position of an entry is what selects
// its command.
const TGlobalItem GlobalItems[] = {
    {"Fill With Character", TGlobalCommand::FillChar},
    {"Fill With Foreground Color", TGlobalCommand::FillFg},
    {"Fill With BackGround Color", TGlobalCommand::FillBg},
    {"Fill With Current Color", TGlobalCommand::FillAttr},
    {"Box", TGlobalCommand::Box},
    {"Replace Color", TGlobalCommand::ReplaceColor},
    {"Replace Character", TGlobalCommand::ReplaceChar},
};

template <typename F>
void EachCell(TConsoleImageRec& Image, F Change) {
  // Only rows 1 to 25 and columns 1 to 80 are visited; any further rows of the image keep their
  // cells.
  for (int Y = 1; Y <= 25; ++Y)
    for (int X = 1; X <= 80; ++X) Change(Image.At(X, Y));
}

// A picker's answer into To; false when the picker was left with Esc.
bool Take(std::optional<Byte> Answer, Byte& To) {
  if (!Answer) return false;
  To = *Answer;
  return true;
}

// The answers a command asks for before it runs: false when a picker was
// left with Esc.
bool AskAnswers(TGlobalCommand Command, Byte& A, Byte& B) {
  // Only FillChar and the two Replace commands need answers: the other fills use the current
  // attribute and Box uses the selected set, so they run without asking.
  switch (Command) {
    case TGlobalCommand::FillChar:
      return Take(PickChar(32), A);
    case TGlobalCommand::ReplaceColor:
      ShowMsgBox(0, "Choose Original Color");
      // Both colour pickers open on the current attribute, and a message box says which of the two
      // answers is being asked.
      if (!Take(PickColor(GrChar.CurAttr), A)) return false;
      ShowMsgBox(0, "Replace With...");
      return Take(PickColor(GrChar.CurAttr), B);
    case TGlobalCommand::ReplaceChar:
      ShowMsgBox(0, "Choose Original Character");
      if (!Take(PickChar(32), A)) return false;
      ShowMsgBox(0, "Replace With...");
      return Take(PickChar(32), B);
    default:
      return true;
  }
}

// ---- the tab-ruler editor ----------------------------------------------------

constexpr int RulerRow = 24;
constexpr int HelpRow = 25;

void ClearHelpRow() {
  SetTextAttr(7);
  GotoXY(1, HelpRow);
  ClearEOL();
}

void WriteRulerHelp() {
  ClearHelpRow();
  std::string Help = "Move Using <> Arrows. ";
  const char* const Labels[] = {"Set", "Clear", "Reset", "Erase", "Increment", "Quit"};
  for (const char* L : Labels) {
    if (L != Labels[0]) Help += ' ';
    Help += HotkeyLabel(L);
  }
  WriteXYPipe(7, HelpRow, 7, Help);
}

void WriteRulerPosition(int X) {
  WriteXYPipe(1, HelpRow, 8, HotkeyLabel("X") + TwoDigits(X) + static_cast<char>(179));
}

void SetStop(int X) { WriteXY(X, RulerRow, 15, "X"); }
void ClearStop(int X) { WriteXY(X, RulerRow, 7, "-"); }
void EraseRuler() { WriteXY(1, RulerRow, 7, std::string(80, '-')); }

std::string ShownRuler() {
  std::string Ruler;
  for (int X = 1; X <= 80; ++X) Ruler += GetCharAt(X, RulerRow);
  return Ruler;
}

// The Increment key: asks for the step on row 25 and marks the stops from
// the cursor column X0.
void AskIncrement(int X0) {
  ClearHelpRow();
  WriteXY(1, HelpRow, 15, "Set Increment [1-40]: ");
  const std::string Answer = InputStrAttr(23, HelpRow, 2, 2, 1, 7, 15, static_cast<char>(176), "4");
  // The stops are worked out on a copy read back from the screen, and only the columns that newly
  // became "X" are drawn, so an answer outside 1 to 40 draws nothing.
  std::string Ruler = ShownRuler();
  AddIncrementStops(Ruler, X0, StrToNum(Answer));
  for (int X = 1; X <= 80; ++X)
    if (Ruler[X - 1] == 'X' && GetCharAt(X, RulerRow) != 'X') SetStop(X);
  WriteRulerHelp();
}

}  // namespace

void ApplyGlobalCommand(TGlobalCommand Command, TConsoleImageRec& Image, Byte Attr, Byte Set, Byte A, Byte B) {
  switch (Command) {
    case TGlobalCommand::FillChar:
      // FillChar replaces both the attribute and the character of every cell.
      EachCell(Image, [&](TCharInfo& C) { C = TCharInfo{Attr, A}; });
      break;
    case TGlobalCommand::FillFg:
      // Each cell keeps its own background, e.g. a cell of 0x1E with Attr 0x4C becomes 12 + 16 =
      // 0x1C.
      EachCell(Image, [&](TCharInfo& C) { C.Attr = WithForeground(C.Attr, Attr); });
      break;
    case TGlobalCommand::FillBg:
      EachCell(Image, [&](TCharInfo& C) { C.Attr = WithBackground(C.Attr, Attr); });
      break;
    case TGlobalCommand::FillAttr:
      EachCell(Image, [&](TCharInfo& C) { C.Attr = Attr; });
      break;
    // Edges come first and corners last, so the four corner cells end with characters 1 to 4 of
    // the set instead of an edge character.
    case TGlobalCommand::Box: {
      auto Ch = [&](Byte K) { return static_cast<Byte>(CharSetChar(Set, K)); };
      for (int X = 1; X <= 80; ++X) Image.At(X, 1) = Image.At(X, 25) = TCharInfo{Attr, Ch(5)};
      for (int Y = 1; Y <= 25; ++Y) Image.At(1, Y) = Image.At(80, Y) = TCharInfo{Attr, Ch(6)};
      Image.At(1, 1) = TCharInfo{Attr, Ch(1)};
      Image.At(80, 1) = TCharInfo{Attr, Ch(2)};
      Image.At(1, 25) = TCharInfo{Attr, Ch(3)};
      Image.At(80, 25) = TCharInfo{Attr, Ch(4)};
      break;
    }
    case TGlobalCommand::ReplaceColor:
      // Equal answers would leave every cell as it was, so no pass is made.
      if (A != B) EachCell(Image, [&](TCharInfo& C) { if (C.Attr == A) C.Attr = B; });
      break;
    case TGlobalCommand::ReplaceChar:
      if (A != B) EachCell(Image, [&](TCharInfo& C) { if (C.Ch == A) C.Ch = B; });
      break;
  }
}

void GlobalCommands(TConsoleImageRec& Image) {
  const TSavedCursor Saved;
  std::vector<std::string> Texts;
  for (const TGlobalItem& Item : GlobalItems) Texts.emplace_back(Item.Text);
  const Byte Picked = PickFromList(" Global ", Texts, 25, 9, 55, 19);
  // A pick outside 1 to 7 runs no command.
  if (Picked >= 1 && Picked <= std::size(GlobalItems)) {
    const TGlobalCommand Command = GlobalItems[Picked - 1].Command;
    Byte A = 0, B = 0;
    if (AskAnswers(Command, A, B)) {
      ApplyGlobalCommand(Command, Image, GrChar.CurAttr, GrChar.SelCharSet, A, B);
      ShowImage(Image);
    }
  }
  // The flag is set even when the list or a picker was left with Esc.
  SetModified();
}

void CmdGlobal() {
  // GlobalCommands redraws only after a command has run; the layer is shown again here so that an
  // Esc also puts back what the list covered.
  GlobalCommands(CurLayerImage());
  SetModified();
  ShowImage(CurLayerImage());
}

// Example: X0 = 1, N = 4 gives X = 4, 8, ... 80, the same stops as Reset; X0 = 5 gives 8, 12, ...
// 80, so column X0 itself is marked only when N is 1.
void AddIncrementStops(std::string& Ruler, int X0, int N) {
  // The prompt's range: an increment of 0 or below would never leave its
  // first column.
  if (N < 1 || N > 40) return;
  // A shorter ruler is padded with '-' so that every index up to 79 exists.
  if (Ruler.size() < 80) Ruler.resize(80, '-');
  for (int X = X0 - 1 + N; X <= 80; X += N)
    if (X >= 1) Ruler[X - 1] = 'X';
}

void TabRulerEditor() {
  // The shared saved screen brings back rows 24 and 25 when the editor ends.
  SaveScreen(SavedScreen);
  WriteXY(1, RulerRow, 7, Settings.TabRuler.substr(0, 80));
  WriteRulerHelp();
  int X = 1;
  GotoXY(X, RulerRow);
  for (;;) {
    WriteRulerPosition(X);
    // Upper-casing lets lower-case letters work as hotkeys too.
    const char Key = UpperStr(std::string(1, ReadKey()))[0];
    if (Key == 0) {
      // An extended key comes as a pair: its scan code never counts as a
      // letter (PgDn is no Q, Ins no R).
      const Byte Scan = static_cast<Byte>(ReadKey());
      // Scan codes 75 and 77 are Left and Right; the column stays within 1 to 80.
      if (Scan == 75 && X > 1) --X;
      if (Scan == 77 && X < 80) ++X;
    } else if (Key == 'Q') {
      break;
    } else if (Key == 'S') {
      SetStop(X);
    } else if (Key == 'C') {
      ClearStop(X);
    } else if (Key == 'E') {
      EraseRuler();
    } else if (Key == 'R') {
      EraseRuler();
      // Reset leaves 20 stops, one every fourth column from 4 to 80.
      for (int C = 4; C <= 80; C += 4) SetStop(C);
    } else if (Key == 'I') {
      AskIncrement(X);
    }
    // Writing the ruler or the position moves the cursor, so after each key it is put back on the
    // ruler at column X.
    GotoXY(X, RulerRow);
  }
  // Whatever row 24 shows, all 80 characters, becomes the setting.
  Settings.TabRuler = ShownRuler();
  SaveSettingsOrTell();
  RestoreScreen(SavedScreen);
}
