// The editor's command table and the commands of the key loop.
#include "wCommands.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "wBlock.h"
#include "wConsole.h"
#include "wCursor.h"
#include "wFileIO.h"
#include "wFontTool.h"
#include "wTDF.h"
#include "wDialogs.h"
#include "wGlobal.h"
#include "wImageBuf.h"
#include "wEditState.h"
#include "wFileCmds.h"
#include "wLayers.h"
#include "wLineInput.h"
#include "wLineTools.h"
#include "wMainMenu.h"
#include "wMenuForm.h"
#include "m_Output_Linux.h"
#include "wNativeFile.h"
#include "wScreens.h"
#include "wSettings.h"
#include "wStatusBar.h"
#include "wStrUtil.h"
#include "wTyping.h"
#include "wUndo.h"

namespace {

const TCommand Commands[] = {
    // Character keys.
    {"Type character", CharKey(KeyFirstPrintable), CmdPrintable, 0, KeyLastPrintable},
    {"Backspace", CharKey(KeyBackspace), CmdBackspace, 0},
    {"Tab", CharKey(KeyTab), TabKey, 0},
    {"New line", CharKey(KeyEnter), NewLine, 0},
    {"Menu", CharKey(KeyEsc), RunMenu, 0},
    {"Undo", CharKey(KeyCtrlZ), UndoRestore, 0},
    // Alt keys.
    {"Next foreground", ExtKey(ScanAltQ), CmdCycleFore, 0},
    {"Next background", ExtKey(ScanAltW), CmdCycleBack, 0},
    {"Select layer", ExtKey(ScanAltE), CmdSelectLayer, 0},
    {"Ruler", ExtKey(ScanAltR), CmdToggleRuler, 0},
    {"Colour under cursor", ExtKey(ScanAltU), CmdAttrUnderCursor, 0},
    {"Swap colours", ExtKey(ScanAltI), CmdSwapNibbles, 0},
    {"Transparent from cell", ExtKey(ScanAltP), CmdTakeTransparent, 0},
    {"Pick colour", ExtKey(ScanAltA), CmdPickColor, 0},
    {"Draw mode", ExtKey(ScanAltD), CmdPickDrawMode, 0},
    {"Font tool", ExtKey(ScanAltF), CmdFontTool, 0},
    {"Help", ExtKey(ScanAltH), CmdHelp, 0},
    {"Layer by number", ExtKey(ScanAltJ), CmdLayerByNumber, 0},
    {"Status bar", ExtKey(ScanAltZ), CmdToggleStatusBar, 0},
    {"Exit", ExtKey(ScanAltX), ExitProgram, 0},
    {"Character set", ExtKey(ScanAltC), CmdPickCharset, 0},
    {"Line tools", ExtKey(ScanAltT), CmdLineTools, 20},
    {"Global", ExtKey(ScanAltG), CmdGlobal, 20},
    {"Delete column", ExtKey(ScanAltK), CmdDeleteColumn, 20},
    {"Insert column", ExtKey(ScanAltL), CmdInsertColumn, 20},
    {"Insert line", ExtKey(ScanAltN), CmdInsertLine, 20},
    {"Delete line", ExtKey(ScanAltM), CmdDeleteLine, 20},
    {"Save As", ExtKey(ScanAltS), CmdSaveAs, 0},
    {"Open", ExtKey(ScanAltO), CmdOpen, 20},
    {"Undo step", ExtKey(ScanUndo), UndoStep, 0},
    {"Block mode", ExtKey(ScanAltB), CmdBlockMode, 20},
    // Function keys: the characters of the selected set.
    {"F1 character", ExtKey(ScanF1), CmdFKey<1>, 2},
    {"F2 character", ExtKey(ScanF2), CmdFKey<2>, 2},
    {"F3 character", ExtKey(ScanF3), CmdFKey<3>, 2},
    {"F4 character", ExtKey(ScanF4), CmdFKey<4>, 2},
    {"F5 character", ExtKey(ScanF5), CmdFKey<5>, 2},
    {"F6 character", ExtKey(ScanF6), CmdFKey<6>, 2},
    {"F7 character", ExtKey(ScanF7), CmdFKey<7>, 2},
    {"F8 character", ExtKey(ScanF8), CmdFKey<8>, 2},
    {"F9 character", ExtKey(ScanF9), CmdFKey<9>, 2},
    {"F10 character", ExtKey(ScanF10), CmdFKey<10>, 2},
    // Cursor and editing keys.
    {"Home", ExtKey(ScanHome), CursorHome, 0},
    {"Up", ExtKey(ScanUp), CursorUp, 0},
    {"Page up", ExtKey(ScanPgUp), CmdPageUp, 0},
    {"Left", ExtKey(ScanLeft), CursorLeft, 0},
    {"Right", ExtKey(ScanRight), CursorRight, 0},
    {"End", ExtKey(ScanEnd), CursorEnd, 0},
    {"Down", ExtKey(ScanDown), CursorDown, 0},
    {"Page down", ExtKey(ScanPgDn), CmdPageDown, 0},
    {"Insert mode", ExtKey(ScanIns), ToggleInsert, 0},
};

// The row of every key, character keys first, then the extended keys: one
// lookup per key instead of a walk through the table.
using TKeyIndex = std::array<const TCommand*, 512>;

TKeyIndex BuildKeyIndex() {
  TKeyIndex Index{};
  for (const TCommand& C : Commands) {
    const int First = C.Key.Code;
    const int Last = C.LastCode > C.Key.Code ? C.LastCode : C.Key.Code;
    for (int Code = First; Code <= Last; ++Code) {
      const TCommand*& Slot = Index[(C.Key.Ext ? 256 : 0) + Code];
      if (Slot == nullptr) Slot = &C;
    }
  }
  return Index;
}

void ShowLayer(int N) {
  CurLayer = static_cast<std::int8_t>(N);
  SetTextAttr(7);
  ShowImage(CurLayerImage());
}

}  // namespace

std::span<const TCommand> CommandTable() { return Commands; }

const TCommand* FindCommand(TKey Key) {
  static const TKeyIndex Index = BuildKeyIndex();
  return Index[(Key.Ext ? 256 : 0) + Key.Code];
}

const TCommand* FindCommandByName(const char* Name) {
  for (const TCommand& C : Commands)
    if (std::strcmp(C.Name, Name) == 0) return &C;
  return nullptr;
}

void OfferUndo(Byte Weight) { SaveUndoSnapshot(Weight, CurLayerImage()); }

void ExitProcess(int Code) { std::exit(Code); }

void (*EndProcess)(int Code) = ExitProcess;

bool RunKeyCommand(TKey Key) {
  const TCommand* C = FindCommand(Key);
  if (C == nullptr) return false;
  if (C->UndoWeight != 0) OfferUndo(C->UndoWeight);
  C->Run();
  return true;
}

void DispatchCharKey(char Key) { RunKeyCommand(CharKey(static_cast<Byte>(Key))); }

void DispatchExtKey(Byte Code) { RunKeyCommand(ExtKey(Code)); }

// ---- the commands ------------------------------------------------------------

void CmdBackspace() {
  if (DrawMode == DrawFont) {
    FontBackspace();
    return;
  }
  BackspaceKey();
  SetModified();
}

void FontBackspace() {
  OfferUndo(10);
  if (TypedGlyphs.empty()) return;
  const TTypedGlyph G = TypedGlyphs.back();
  TypedGlyphs.pop_back();
  const int X = WhereX(), Y = WhereY();
  // The glyph began Advance columns to the left; exactly its cells go, as
  // far as they lie on the screen, and the cursor goes to its first column.
  const int L = std::max(1, X - G.Advance);
  const int R = std::min(80, L + G.Width - 1);
  const int B = std::min(25, Y + G.Height - 1);
  if (R >= L && B >= Y) {
    ClearArea(static_cast<Byte>(L), static_cast<Byte>(Y), static_cast<Byte>(R), static_cast<Byte>(B));
    SetModified();
  }
  GotoXY(L, Y);
}

bool ChooseTdfFont() {
  FontToolDir = AddPathSlash(FontsPath);
  // The tool works on copies: when it is left without a font, the editor
  // keeps the one it had.
  std::string File = GrChar.FontFile;
  Byte Index = GrChar.FontIndex;
  if (!RunFontTool(File, Index)) {
    if (!GrChar.FontFile.empty() && LoadFontFile(GrChar.FontFile)) SelectFont(GrChar.FontIndex);
    return false;
  }
  GrChar.FontFile = File;
  GrChar.FontIndex = Index;
  if (LoadFontFile(GrChar.FontFile)) {
    DrawMode = DrawFont;
    SelectFont(GrChar.FontIndex);
    return true;
  }
  GrChar.FontFile.clear();
  ShowMsgBox(0, "Font Loading Error");
  return false;
}

void CmdFontTool() {
  ChooseTdfFont();
  RestoreScreen(CurLayerImage());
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
  if (OnScreen(X, Y)) GrChar.CurAttr = CurLayerImage().At(X, Y).Attr;
}

void CmdSwapNibbles() {
  Byte& A = GrChar.CurAttr;
  A = static_cast<Byte>(((A % 16) * 16 + A / 16) & 0xFF);
}

void CmdTakeTransparent() { TakeTransparentFromCell(WhereX(), WhereY(), static_cast<Byte>(CurLayer)); }

void CmdLayerByNumber() {
  GotoXY(1, ScreenRows);
  ClearEOL();
  WriteXY(1, ScreenRows, 7, "Select Layer 1 to " + NumToStr(MaxLayers));
  const std::string Answer = InputStr(22, ScreenRows, 2, 2, 1, NumToStr(CurLayer));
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
  GrChar.CurAttr = PickColor(GrChar.CurAttr).value_or(GrChar.CurAttr);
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

void TabKey() {
  const std::string& Ruler = Settings.TabRuler;
  const std::size_t Len = Ruler.size() < 80 ? Ruler.size() : 80;
  if (Ruler.substr(0, Len).find('X') == std::string::npos) return;
  auto IsStop = [&](int C) { return static_cast<std::size_t>(C) <= Len && Ruler[C - 1] == 'X'; };
  int C = WhereX();
  if (C == LastTab) C = C >= ScreenCols ? 1 : C + 1;
  while (!IsStop(C)) C = C >= ScreenCols ? 1 : C + 1;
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

void ShutDown() {
  delete MainMenu;
  MainMenu = nullptr;
  std::string SettingsFailure;
  const bool SettingsSaved = SaveSettings(SettingsFileName, &SettingsFailure);
  DeleteUndoFiles();
  // The output object sends what it still holds and puts back the terminal
  // settings it found; the process exit puts back those of the start.
  delete ConsoleOut;
  ConsoleOut = nullptr;
  delete ConsoleIn;
  ConsoleIn = nullptr;
  // The screen is gone by now: a settings file that could not be written is
  // told on standard error, once the terminal is back in its own mode.
  if (!SettingsSaved) {
    TerminalRestore();
    std::fprintf(stderr, "tarvello: %s; the settings were not saved\n", SettingsFailure.c_str());
  }
  EndProcess(0);
  std::abort();  // a hook that returns has no editor left to go back to
}

void ExitProgram() {
  OpenBox(30, 10, 50, 13);
  WriteXY(34, 11, 15, "Are you sure?");
  const bool Yes = YesNoBar(36, 12, 127, 112, 8, false);
  CloseBox();
  if (!Yes) return;
  // A modified document is offered a save first, as New offers it; a
  // cancelled or failed save keeps the editor running with nothing lost.
  if (!OfferSaveFile()) return;
  // The terminal is handed back cleared in its own colours, whatever colour
  // the last command left selected.
  ClearScreenToLeave();
  ShutDown();
}
