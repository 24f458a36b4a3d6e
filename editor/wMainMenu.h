// The menu bar and its seven pull-downs (File, Layer, Screen, Fonts, Tools,
// Options, Help), drawn with the one program-wide form MainMenu and the held
// box. The titles and items are data tables; each item names the command it
// runs and whether the menu is left or the pull-down shown again after it.
//
// Wiring an item: in wMainMenu.cpp, replace `Later` in the item's row with
//   Leave(Command)    runs the command, then leaves the menu
//   Again(Command)    runs the command, then shows the same pull-down again
//   Decide(Choice)    runs Choice, whose TMenuThen result says which
// where Command is a `void()` function (the same one its key calls, if any)
// and Choice a `TMenuThen()` function.
#pragma once

#include <cstddef>

#include "wTypes.h"

// What the menu does after an item's command.
enum class TMenuThen : Byte { Leave, Again };

struct TMenuAction {
  void (*Command)() = nullptr;   // run, then Then
  TMenuThen Then = TMenuThen::Again;
  TMenuThen (*Choice)() = nullptr;  // run instead of Command; its result decides
};

constexpr TMenuAction Leave(void (*Command)()) { return {Command, TMenuThen::Leave, nullptr}; }
constexpr TMenuAction Again(void (*Command)()) { return {Command, TMenuThen::Again, nullptr}; }
constexpr TMenuAction Decide(TMenuThen (*Choice)()) { return {nullptr, TMenuThen::Again, Choice}; }
// An item whose command is not built yet: choosing it changes nothing and
// shows the pull-down again.
constexpr TMenuAction Later{};

// One title of the bar (row 1).
struct TMenuTitle {
  char HotKey;
  const char* Label;
  Byte X;
  Byte Width;
  const char* Help;
};

// One item of a pull-down.
struct TMenuItem {
  char HotKey;
  const char* Label;
  const char* Help;
  TMenuAction Action;
};

// One pull-down: its box, its title on the bar, where its items stand (one
// per row from row 3 down, all of one width) and an optional separator row.
struct TPullDown {
  Byte X1, Y1, X2, Y2;
  const char* Title;
  Byte TitleX;
  Byte ItemX;
  Byte Width;
  const TMenuItem* Items;
  std::size_t Count;
  Byte SeparatorRow;  // 0: none
  const char* Separator;
};

constexpr int MenuTitleCount = 7;
extern const TMenuTitle MenuTitles[MenuTitleCount];
// The pull-down of number N (1 File .. 7 Help); nullptr for any other.
const TPullDown* MenuPullDown(int N);
// The row item I (0-based) of a pull-down stands on.
Byte MenuItemRow(const TPullDown& P, std::size_t I);
// The text written on row 1, padded to 80 columns, when the menu opens.
extern const char* const MenuBarText;

// Esc in the key loop: runs the menu in the state CurMenu holds until a
// command leaves it or Esc is pressed; then, unless a command has put the
// screen right itself, the current layer comes back with the cursor at
// (LoopX, LoopY).
void RunMenu();
// The open pull-down's title in black on grey on the bar.
void DrawMenuTitle(Byte X, const char* Title);
// MainMenu's help line: three shades in dark grey, then the highlighted
// item's help text; nothing past column 80.
void MenuHelpLineCallback();
// Sets up MainMenu's colours, help line and help procedure (start-up).
void SetUpMainMenu();
