// The editor's program-wide single variables and shared small routines.
#include "wEditState.h"

#include "wConsole.h"
#include "wLayers.h"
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
  for (int X = 1; X <= ScreenCols; ++X) {
    const TCharInfo& C = Image.At(X, ScreenRows);
    WriteXY(X, ScreenRows, C.Attr, std::string(1, static_cast<char>(C.Ch)));
  }
}

void ClearArea(Byte X1, Byte Y1, Byte X2, Byte Y2) {
  if (X2 < X1 || Y2 < Y1) return;
  // Only the cells on the screen: columns past 80 or rows past 25 are no
  // cells of the picture.
  for (int X = X1; X <= X2 && X <= ScreenCols; ++X) {
    if (X < 1) continue;
    for (int Y = Y1; Y <= Y2 && Y <= ScreenRows; ++Y) {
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
