#include "wCursor.h"

#include <string>

#include "wBoxJoin.h"
#include "wEditState.h"
#include "wConsole.h"
#include "wLayers.h"
#include "wTyping.h"

Byte LastDir = 0;

namespace {

enum : Byte { DirNone = 0, DirLeft = 1, DirRight = 2, DirDown = 3, DirUp = 4 };

// Pieces by key direction (rows: left, right, down, up) and the previous
// direction (columns: none, left, right, down, up).
constexpr Byte PieceTable[4][5] = {
    {0, 5, 5, 4, 2},  // Left
    {0, 5, 5, 3, 1},  // Right
    {0, 1, 2, 6, 6},  // Down
    {0, 3, 4, 6, 6},  // Up
};

// Writes the layer's own character of (X, Y) back in CurAttr, on screen and
// in the layer. The character is taken from the layer, not the screen,
// where the status bar or the ruler may stand over the picture.
void Recolour(int X, int Y) {
  const char Ch = static_cast<char>(CurLayerImage().At(X, Y).Ch);
  WriteXY(X, Y, GrChar.CurAttr, std::string(1, Ch));
  LayerSetCell(X, Y, GrChar.CurAttr, Ch);
}

void ArrowKey(Byte Dir, int DX, int DY) {
  const int X0 = WhereX(), Y0 = WhereY();
  const int X = X0 + DX, Y = Y0 + DY;
  if (X >= 1 && X <= 80 && Y >= 1 && Y <= 25) GotoXY(X, Y);
  if (DrawMode == DrawColor) {
    SetModified();
    Recolour(WhereX(), WhereY());
  } else if (DrawMode == DrawLine) {
    SetModified();
    const Byte K = LinePiece(Dir, LastDir);
    if (K != 0) LineDrawCell(static_cast<Byte>(X0), static_cast<Byte>(Y0), K);
  }
  LastDir = Dir;
}

}  // namespace

Byte LinePiece(Byte Dir, Byte Prev) {
  if (Dir < DirLeft || Dir > DirUp || Prev > DirUp) return 0;
  return PieceTable[Dir - 1][Prev];
}

void LineDrawCell(Byte X, Byte Y, Byte K) {
  if (X < 1 || X > 80 || Y < 1 || Y > 25) return;
  const char Old = static_cast<char>(CurLayerImage().At(X, Y).Ch);
  const char New = CharSetChar(GrChar.SelCharSet, K);
  const char Ch = MergeBoxChars(X, Y, Old, New);
  LayerSetCell(X, Y, GrChar.CurAttr, Ch);
  WriteXY(X, Y, GrChar.CurAttr, std::string(1, Ch));
}

void CursorLeft() { ArrowKey(DirLeft, -1, 0); }
void CursorRight() { ArrowKey(DirRight, 1, 0); }
void CursorUp() { ArrowKey(DirUp, 0, -1); }
void CursorDown() { ArrowKey(DirDown, 0, 1); }

void CursorHome() {
  const int X0 = WhereX(), Y = WhereY();
  if (DrawMode == DrawColor) {
    SetModified();
    for (int I = 1; I <= X0; ++I) Recolour(I, Y);
  }
  GotoXY(1, Y);
}

void CursorEnd() {
  const int X0 = WhereX(), Y = WhereY();
  if (DrawMode == DrawColor) {
    SetModified();
    for (int I = X0; I <= 80; ++I) Recolour(I, Y);
  }
  GotoXY(80, Y);
}

void CursorTop() { GotoXY(WhereX(), 1); }
void CursorBottom() { GotoXY(WhereX(), 25); }
