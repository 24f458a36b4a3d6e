#include "MainProgram.h"

#include <unistd.h>

#include <cstdlib>

#include "wConsole.h"
#include "wCursor.h"
#include "wDialogs.h"
#include "wEffects.h"
#include "wFileIO.h"
#include "wIniFile.h"
#include "wLayers.h"
#include "wLineInput.h"
#include "wMenuForm.h"
#include "wScreens.h"
#include "wSettings.h"
#include "wStatusBar.h"
#include "wStrUtil.h"
#include "wTyping.h"

Byte DrawMode = DrawNormal;
char KeyChar = 0;
Byte LastTab = 1;
bool StatusBarOn = true;
bool RulerOn = false;
std::string FontsPath;
Byte CurMenu = 0;
bool MenuRepaint = true;
TMenuForm* MainMenu = nullptr;

// ---- shared routines -------------------------------------------------------

void SaveCursor() {
  GrChar.SavedCursorX = WhereX();
  GrChar.SavedCursorY = WhereY();
}

void RestoreCursor() { GotoXY(GrChar.SavedCursorX, GrChar.SavedCursorY); }

void CopyCursorToSaved() {
  GrChar.SavedCursorX = GrChar.LoopX;
  GrChar.SavedCursorY = GrChar.LoopY;
}

void CopySavedToCursor() {
  GrChar.LoopX = GrChar.SavedCursorX;
  GrChar.LoopY = GrChar.SavedCursorY;
}

void ShowImage(const TConsoleImageRec& Image) {
  SaveCursor();
  RestoreScreen(Image);
  RestoreCursor();
}

void RedrawBottomRow() {
  const TConsoleImageRec& Image = CurLayerImage();
  for (int X = 1; X <= 80; ++X) {
    const TCharInfo& C = Image.At(X, 25);
    WriteXY(X, 25, C.Attr, std::string(1, static_cast<char>(C.Ch)));
  }
}

void ClearArea(Byte X1, Byte Y1, Byte X2, Byte Y2) {
  if (X2 < X1 || Y2 < Y1) return;
  // Only the cells on the screen: columns past 80 or rows past 25 are no
  // cells of the picture.
  for (int X = X1; X <= X2 && X <= 80; ++X) {
    if (X < 1) continue;
    for (int Y = Y1; Y <= Y2 && Y <= 25; ++Y) {
      if (Y < 1) continue;
      WriteXY(X, Y, GrChar.CurAttr, " ");
      LayerSetCell(X, Y, GrChar.CurAttr, ' ');
    }
  }
}

Byte PipeToAttr(std::string_view S) {
  // Unsigned: a huge number in a stored string wraps instead of overflowing.
  std::uint32_t F = 0, B = 0;
  const int Words = WordCount(S, '|');
  for (int I = 1; I <= Words; ++I) {
    const std::int32_t V = StrToNum(WordGet(static_cast<Byte>(I), S, '|'));
    if (V >= 16)
      B = static_cast<std::uint32_t>(V) - 16;
    else
      F = static_cast<std::uint32_t>(V);
  }
  return static_cast<Byte>((B * 16 + F) & 0xFF);
}

// ---- commands --------------------------------------------------------------

namespace {

void CmdBackspace() {
  // The TheDraw Backspace needs a loaded font; that mode is never set without one.
  if (DrawMode == DrawFont) return;
  BackspaceKey();
  SetModified();
}

void CmdPrintable() {
  TypeChar();
  SetModified();
}

void CmdCycleFore() {
  Byte& A = GrChar.CurAttr;
  A = static_cast<Byte>((A & 0xF0) | (((A & 0x0F) + 1) & 0x0F));
}

void CmdCycleBack() {
  Byte& A = GrChar.CurAttr;
  int B = A / 16 + 1;
  if (B > 6) B = 0;
  A = static_cast<Byte>(A % 16 + B * 16);
}

void CmdSelectLayer() {
  CurLayer = SelectLayerDialog();
  ShowImage(CurLayerImage());
}

void CmdToggleRuler() {
  RulerOn = !RulerOn;
  // Off: the layer comes back at once, so no crosshair is left standing
  // over the picture. On: the key loop draws it after this key.
  if (!RulerOn) ShowImage(CurLayerImage());
}

void CmdHelp() {
  SaveCursor();
  ShowHelp();
  RestoreScreen(CurLayerImage());
  RestoreCursor();
}

void CmdAttrUnderCursor() {
  // The colour of the picture under the cursor, taken from the layer: on
  // screen the status bar or the ruler may stand over it.
  const Byte X = WhereX(), Y = WhereY();
  if (X >= 1 && X <= 80 && Y >= 1 && Y <= 25) GrChar.CurAttr = CurLayerImage().At(X, Y).Attr;
}

void CmdSwapNibbles() {
  Byte& A = GrChar.CurAttr;
  A = static_cast<Byte>(((A % 16) * 16 + A / 16) & 0xFF);
}

void CmdTakeTransparent() { TakeTransparentFromCell(WhereX(), WhereY(), static_cast<Byte>(CurLayer)); }

void CmdLayerByNumber() {
  GotoXY(1, 25);
  ClearEOL();
  WriteXY(1, 25, 7, "Select Layer 1 to " + NumToStr(MaxLayers));
  const std::string Answer = InputStr(22, 25, 2, 2, 1, NumToStr(CurLayer));
  const std::int32_t N = StrToNum(Answer);
  if (N >= 1 && N <= LayerCount) {
    CurLayer = static_cast<std::int8_t>(N);
    SetTextAttr(7);
    ClearScreen();
    ShowImage(CurLayerImage());
  } else {
    // Nothing changes: the cursor goes back to where the command started.
    GotoXY(GrChar.LoopX, GrChar.LoopY);
  }
}

void CmdPickColor() {
  GrChar.CurAttr = PickColor(GrChar.CurAttr);
  SetTextAttr(GrChar.CurAttr);
}

void CmdPickDrawMode() {
  const Byte R = PickDrawMode(DrawMode);
  if (R != 255) DrawMode = R;
}

void CmdPickCharset() {
  const Byte R = PickCharset(GrChar.SelCharSet);
  if (R >= 1 && R <= 10) GrChar.SelCharSet = R;
}

void CmdToggleStatusBar() {
  StatusBarOn = !StatusBarOn;
  if (!StatusBarOn) RedrawBottomRow();
}

void ShowLayer(int N) {
  CurLayer = static_cast<std::int8_t>(N);
  SetTextAttr(7);
  ShowImage(CurLayerImage());
}

void CmdPageUp() {
  if (!Settings.PGKeys) {
    CursorTop();
    return;
  }
  ShowLayer(CurLayer + 1 > LayerCount ? 1 : CurLayer + 1);
}

void CmdPageDown() {
  if (!Settings.PGKeys) {
    CursorBottom();
    return;
  }
  ShowLayer(CurLayer - 1 < 1 ? LayerCount : CurLayer - 1);
}

struct TCharKeyCommand {
  Byte Code;
  void (*Run)();
};

struct TExtKeyCommand {
  Byte Code;
  void (*Run)();
};

const TCharKeyCommand CharKeys[] = {
    {8, CmdBackspace},
    {9, TabKey},
    {13, NewLine},
};

const TExtKeyCommand ExtKeys[] = {
    {16, CmdCycleFore},       // Alt-Q
    {17, CmdCycleBack},       // Alt-W
    {18, CmdSelectLayer},     // Alt-E
    {19, CmdToggleRuler},     // Alt-R
    {22, CmdAttrUnderCursor}, // Alt-U
    {23, CmdSwapNibbles},     // Alt-I
    {25, CmdTakeTransparent}, // Alt-P
    {30, CmdPickColor},       // Alt-A
    {32, CmdPickDrawMode},    // Alt-D
    {35, CmdHelp},            // Alt-H
    {36, CmdLayerByNumber},   // Alt-J
    {44, CmdToggleStatusBar}, // Alt-Z
    {45, ExitProgram},        // Alt-X
    {46, CmdPickCharset},     // Alt-C
    {71, CursorHome},         // Home
    {72, CursorUp},           // Up
    {73, CmdPageUp},          // PgUp
    {75, CursorLeft},         // Left
    {77, CursorRight},        // Right
    {79, CursorEnd},          // End
    {80, CursorDown},         // Down
    {81, CmdPageDown},        // PgDn
    {82, ToggleInsert},       // Ins
};

void SetUpMainMenu() {
  MainMenu->HelpSize = 79;
  MainMenu->HelpX = 1;
  MainMenu->HelpAttr = 15;
  MainMenu->cLo = 7;
  MainMenu->cHi = 112;
  MainMenu->cData = 15;
  MainMenu->cLoKey = 15;
  MainMenu->cHiKey = 240;
  MainMenu->cField1 = 11;
  MainMenu->cField2 = 12;
}

std::string CurrentDir() {
  char Buf[4096];
  if (getcwd(Buf, sizeof(Buf)) == nullptr) return ".";
  return Buf;
}

// The fonts directory named by the "tarvello.ini" beside the executable, or
// the current directory.
std::string ReadFontsPath() {
  const std::string File = AddPathSlash(ProgramDir()) + SettingsFileName;
  std::string Path;
  if (FileExists(File)) {
    TIniFile Ini(File);
    Path = Ini.ReadString("fonts", "path", "");
  }
  return Path.empty() ? CurrentDir() : Path;
}

}  // namespace

void TabKey() {
  const std::string& Ruler = Settings.TabRuler;
  const std::size_t Len = Ruler.size() < 80 ? Ruler.size() : 80;
  if (Ruler.substr(0, Len).find('X') == std::string::npos) return;
  auto IsStop = [&](int C) { return static_cast<std::size_t>(C) <= Len && Ruler[C - 1] == 'X'; };
  int C = WhereX();
  if (C == LastTab) C = C >= 80 ? 1 : C + 1;
  while (!IsStop(C)) C = C >= 80 ? 1 : C + 1;
  LastTab = static_cast<Byte>(C);
  GotoX(C);
}

void FKeyChar(Byte K) {
  const char C = CharSetChar(GrChar.SelCharSet, K);
  const Byte X = WhereX(), Y = WhereY();
  WriteXY(X, Y, GrChar.CurAttr, std::string(1, C));
  LayerSetCell(X, Y, GrChar.CurAttr, C);
  CursorRight();
  SetModified();
}

void DispatchCharKey(char Key) {
  const Byte Code = static_cast<Byte>(Key);
  if (Code >= 32 && Code <= 126) {
    CmdPrintable();
    return;
  }
  for (const TCharKeyCommand& C : CharKeys)
    if (C.Code == Code) {
      C.Run();
      return;
    }
}

void DispatchExtKey(Byte Code) {
  if (Code >= 59 && Code <= 68) {
    FKeyChar(static_cast<Byte>(Code - 58));
    return;
  }
  for (const TExtKeyCommand& C : ExtKeys)
    if (C.Code == Code) {
      C.Run();
      return;
    }
}

void KeyLoopPass() {
  GrChar.LoopX = WhereX();
  GrChar.LoopY = WhereY();
  // ReadKey waits in the kernel until a key arrives: an idle editor uses no
  // processor time.
  KeyChar = ReadKey();
  if (KeyChar != 0) {
    DispatchCharKey(KeyChar);
  } else {
    DispatchExtKey(static_cast<Byte>(ReadKey()));
    if (RulerOn) ShowRuler();
  }
  if (StatusBarOn) DrawStatusBar();
}

void StartUp() {
  ConsoleOut = new TOutput(true);
  MainMenu = new TMenuForm();
  ConsoleIn = new TInput();
  ConsoleOut->SetWindowTitle("Tarvello");
  InitEditorState();
}

void InitEditorState() {
  DrawMode = DrawNormal;
  CurMenu = 0;
  MenuRepaint = true;
  StatusBarOn = true;
  RulerOn = false;
  LastTab = 1;
  LastDir = 0;
  GrChar.FontIndex = 0;
  GrChar.AsciiPick = ' ';
  GrChar.CurAttr = 7;
  GrChar.Tabs = 2;
  GrChar.InsertMode = false;
  GrChar.FontFile.clear();
  FxMode = FxNone;
  ResetCharSet();
  LoadSettings();
  Settings.WorkDir = CurrentDir();
  GrChar.SaveToCursorOption = false;
  FontsPath = ReadFontsPath();

  SetTextAttr(7);
  ClearScreen();
  SplashScreen();
  SetTextAttr(7);
  ClearScreen();
  SetUpMainMenu();

  ResetDocument();
  AddLayer("unused");
  LayerCount = 0;
  AddLayer("Layer #1");
  CurLayer = 1;
  if (StatusBarOn) DrawStatusBar();
}

void ShutDown() {
  delete MainMenu;
  MainMenu = nullptr;
  SaveSettings();
  // The output object sends what it still holds and puts back the terminal
  // settings it found; the process exit puts back those of the start.
  delete ConsoleOut;
  ConsoleOut = nullptr;
  delete ConsoleIn;
  ConsoleIn = nullptr;
  std::exit(0);
}

void ExitProgram() {
  OpenBox(30, 10, 50, 13);
  WriteXY(34, 11, 15, "Are you sure?");
  const bool Yes = YesNoBar(36, 12, 127, 112, 8, false);
  CloseBox();
  if (!Yes) return;
  // Cleared in grey on black: the terminal is handed back in its plain
  // colours, whatever colour the last command left selected.
  SetTextAttr(7);
  ClearScreen();
  ShutDown();
}

void MainProgram() {
  StartUp();
  for (;;) KeyLoopPass();
}
