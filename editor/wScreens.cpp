#include "wScreens.h"

#include <memory>

#include "wEditState.h"
#include "wConsole.h"
#include "wDialogs.h"
#include "wLayers.h"
#include "wMenuBox.h"
#include "wMenuForm.h"
#include "wStrUtil.h"

namespace {

constexpr Byte LogoAttr = 8;
constexpr Byte RulerAttr = 15;
constexpr char VLine = static_cast<char>(179);
constexpr char HLine = static_cast<char>(196);
constexpr char Cross = static_cast<char>(197);
constexpr char CrossDV = static_cast<char>(215);  // double vertical, single horizontal
constexpr char CrossDH = static_cast<char>(216);  // single vertical, double horizontal

// The box the exit question, the about box and the menus open and close.
std::unique_ptr<TMenuBox> HeldBox;

void DrawLogo(int FirstRow) {
  for (int I = 0; I < 4; ++I) WriteXY(3, FirstRow + I, LogoAttr, LogoRows[I]);
}

// "Alt", the middle dot and the letter.
std::string AltLabel(char Letter) { return std::string("Alt") + static_cast<char>(250) + Letter; }

struct THelpRow {
  char Left;
  const char* LeftText;
  const char* RightLabel;  // nullptr: no right entry
  const char* RightText;
};

// The key list of the help screen, rows 7 to 20. A right label of one
// letter is an Alt key; any longer one is written as it stands.
const THelpRow HelpRows[] = {
    {'A', "Change text color attr.", nullptr, ""},
    {'B', "Block action commands", "O", "Open File in layer"},
    {'C', "Change character set", "P", ""},
    {'D', "Change draw mode", "Q", "Cycle FG Color"},
    {'E', "", "R", "Show/Hide Ruler"},
    {'F', "Select & Use TDF Font", "S", "Save"},
    {'G', "Global commands", "T", "Line Tools"},
    {'H', "Help", "U", "Use color under curs"},
    {'I', "Inverse color", "V", ""},
    {'J', "Select Layer", "W", "Cycle BG Color"},
    {'K', "Remove Column", "X", "Exit Tarvello"},
    {'L', "Insert Column", "Y", ""},
    {'M', "Remove Line", "Z", "Show/Hide StatusBar"},
    {'N', "Insert Line", "F1-F10", "Use Character from Set"},
};

// A mark of the crosshair at (X, Y) when the cell lies on the screen; marks
// that would fall off an edge are left out.
void RulerMark(int X, int Y, char Ch) {
  if (X >= 1 && X <= 80 && Y >= 1 && Y <= 25) WriteXY(X, Y, RulerAttr, std::string(1, Ch));
}

// Waits for one key and takes all of it: an extended key's scan code is
// read too, so that it does not reach the editor as a typed character.
void TakeOneKey() {
  if (ReadKey() == 0) ReadKey();
}

}  // namespace

// T, A, R, V, E, L, L, O in full and half blocks, with a shaded edge.
const char* const LogoRows[4] = {
    "\xdb\xdb\xdb\xdb\xdb\xdb  \xdc\xdb\xdb\xdb\xdb\xdc  \xdb\xdb\xdb\xdb\xdb\xdc  \xdb\xdb  \xdb\xdb  "
    "\xdb\xdb\xdb\xdb\xdb\xdb  \xdb\xdb      \xdb\xdb      \xdc\xdb\xdb\xdb\xdb\xdc  \xb2\xb0",
    "  \xdb\xdb    \xdb\xdb  \xdb\xdb  \xdb\xdb  \xdb\xdb  \xdb\xdb  \xdb\xdb  "
    "\xdb\xdb\xdc\xdc    \xdb\xdb      \xdb\xdb      \xdb\xdb  \xdb\xdb  \xb2\xb0",
    "  \xdb\xdb    \xdb\xdb\xdb\xdb\xdb\xdb  \xdb\xdb\xdb\xdb\xdb\xdf  \xdf\xdb\xdc\xdc\xdb\xdf  "
    "\xdb\xdb      \xdb\xdb      \xdb\xdb      \xdb\xdb  \xdb\xdb  \xb2\xb0",
    "  \xdf\xdf    \xdf\xdf  \xdf\xdf  \xdf\xdf  \xdf\xdf    \xdf\xdf    "
    "\xdf\xdf\xdf\xdf\xdf\xdf  \xdf\xdf\xdf\xdf\xdf\xdf  \xdf\xdf\xdf\xdf\xdf\xdf   \xdf\xdf\xdf\xdf   \xb2\xb0",
};

void ShowBox(Byte X1, Byte Y1, Byte X2, Byte Y2) {
  TMenuBox Box;
  SetDialogStyle(Box);
  Box.Open(X1, Y1, X2, Y2);
  // Freed without closing: the frame stays on screen.
}

void OpenBox(Byte X1, Byte Y1, Byte X2, Byte Y2) {
  HeldBox = std::make_unique<TMenuBox>();
  SetDialogStyle(*HeldBox);
  HeldBox->Open(X1, Y1, X2, Y2);
}

void CloseBox() {
  if (!HeldBox) return;
  HeldBox->Close();
  HeldBox.reset();
}

void SplashScreen() {
  // Drawn cell by cell through the output object, so that what it keeps of
  // the screen matches the terminal.
  WriteXY(3, 7, 7, std::string(75, static_cast<char>(223)));
  DrawLogo(8);
  WriteXY(4, 12, 7, std::string(74, static_cast<char>(220)));
  GotoXY(1, 24);
  Delay(1000);
  for (int I = 1; I <= 40; ++I) {
    for (int Y = 1; Y <= 25; ++Y) {
      WriteXY(I, Y, 7, " ");
      WriteXY(81 - I, Y, 7, " ");
    }
    Delay(30);
  }
}

void ShowHelp() {
  SetTextAttr(7);
  ClearScreen();
  DrawLogo(2);
  int Row = 7;
  for (const THelpRow& R : HelpRows) {
    WriteXY(4, Row, 15, AltLabel(R.Left));
    WriteXY(10, Row, 7, R.LeftText);
    if (R.RightLabel != nullptr) {
      const std::string_view Label = R.RightLabel;
      if (Label.size() == 1) {
        WriteXY(44, Row, 15, AltLabel(Label[0]));
        WriteXY(50, Row, 7, R.RightText);
      } else {
        WriteXY(44, Row, 15, std::string(Label));
        WriteXY(51, Row, 7, R.RightText);
      }
    }
    ++Row;
  }
  WriteXY(4, 21, 15, "Ctrl-Z");
  WriteXY(11, 21, 7, "Undo: back to the last snapshot");
  WriteXY(28, 24, 8, "Press A key to continue...");
  TakeOneKey();
}

void ShowAbout() {
  OpenBox(19, 7, 62, 19);
  const std::string Rule(40, '-');
  WriteXY(21, 8, 15, PadCenter("Tarvello ANSI Editor", 40, ' '));
  WriteXY(21, 9, 8, Rule);
  WriteXY(21, 10, 7, PadCenter("Text-mode ANSI art editor", 40, ' '));
  WriteXY(22, 11, 7, "CP437 art in 30 layers of 80 x 25");
  WriteXY(21, 13, 7, PadCenter("ANSI, Mystic pipe codes and plain text", 40, ' '));
  WriteXY(21, 15, 7, PadCenter("TheDraw fonts and SAUCE records", 40, ' '));
  WriteXY(21, 16, 7, PadCenter("Alt-H shows the keys", 40, ' '));
  WriteXY(21, 17, 8, Rule);
  WriteXY(21, 18, 7, PadCenter("Press A Key", 40, ' '));
  TakeOneKey();
  CloseBox();
}

void ShowRuler() {
  const int CX = WhereX(), CY = WhereY();
  SaveCursor();
  ShowImage(CurLayerImage());
  for (int Y = 1; Y <= 25; ++Y) WriteXY(CX, Y, RulerAttr, std::string(1, VLine));
  WriteXY(1, CY, RulerAttr, std::string(80, HLine));
  WriteXY(CX, CY, RulerAttr, std::string(1, Cross));
  RulerMark(CX - 4, CY, Cross);
  RulerMark(CX + 4, CY, Cross);
  RulerMark(CX - 9, CY, CrossDV);
  RulerMark(CX + 9, CY, CrossDV);
  RulerMark(CX, CY - 4, Cross);
  RulerMark(CX, CY + 4, Cross);
  RulerMark(CX, CY - 9, CrossDH);
  RulerMark(CX, CY + 9, CrossDH);
  RestoreCursor();
}

void SetBlockCursor() { ConsoleOut->RawWriteStr("\x1b[?112c\x07"); }

void SetUnderlineCursor() { ConsoleOut->RawWriteStr("\x1b[?2c\x07"); }

void WriteCenteredLayer(std::string_view S, Byte Y) {
  int X = 40 - PipeLength(S) / 2;
  if (X < 1) X = 1;
  WriteXY(X, Y, 7, S);
  LayerWriteStr(X, Y, 7, S);
}

char PipeListMenu(Byte Y, std::string List) {
  struct TEntry {
    char Key;
    std::string Text;
  };
  std::vector<TEntry> Entries;
  for (std::size_t Bar = List.find('|'); Bar != std::string::npos && Entries.size() < 10;
       Bar = List.find('|')) {
    const char Key = List[0];
    const std::string Text = Bar > 2 ? List.substr(2, Bar - 2) : std::string();
    Entries.push_back({Key, Text.substr(0, 18)});
    List.erase(0, Bar + 1);
  }
  const int N = static_cast<int>(Entries.size());
  TMenuBox Box;
  SetDialogStyle(Box);
  TMenuForm Form;
  Form.HelpSize = 0;
  Box.Open(30, Y, 51, Y + N + 1);
  for (int K = 1; K <= N; ++K) {
    const TEntry& E = Entries[K - 1];
    Form.AddNone(E.Key, std::string(" ") + E.Key + " " + E.Text, 31, static_cast<Byte>(Y + K), 20, "");
  }
  const char Result = Form.Execute();
  Box.Close();
  return Result;
}
