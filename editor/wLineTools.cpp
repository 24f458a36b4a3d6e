#include "wLineTools.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "wEditState.h"
#include "wConsole.h"
#include "wDialogs.h"
#include "wExport.h"
#include "wLayers.h"
#include "wStrUtil.h"
#include "wTyping.h"

namespace {

constexpr TCharInfo ZeroCell{0, 0};

// A row the key loop can stand on; anything else is no row of the picture.
bool IsRow(int Y) { return Y >= 1 && Y <= 25; }
bool IsColumn(int X) { return X >= 1 && X <= 80; }

void ZeroRow(TConsoleImageRec& Image, int Y) {
  std::memset(&Image.Data.Line[Y - 1], 0, sizeof(TConsoleLineRec));
}

// The text of row Y without its blanks at both ends, written again from
// column Start (never left of column 1) in Attr; the rest of the row becomes
// zero cells.
void PlaceText(TConsoleImageRec& Image, Byte Y, Byte Attr, const std::string& Text, int Start) {
  if (Start < 1) Start = 1;
  PutImageLine(Image, static_cast<Byte>(Start - 1), Y, Text, Attr);
}

struct TToolItem {
  const char* Text;
  TLineTool Tool;
};

const TToolItem ToolItems[] = {
    {"Center Text", TLineTool::Center}, {"Right Text", TLineTool::Right},  {"Left Text", TLineTool::Left},
    {"Clear Line", TLineTool::Clear},   {"Fill FG", TLineTool::FillFg},    {"Fill BG", TLineTool::FillBg},
    {"Fill Char.", TLineTool::FillChar},
};

}  // namespace

Byte WithForeground(Byte Cell, Byte Attr) { return static_cast<Byte>(Attr % 16 + Cell / 16 * 16); }
Byte WithBackground(Byte Cell, Byte Attr) { return static_cast<Byte>(Cell % 16 + Attr / 16 * 16); }

void InsertLine(TConsoleImageRec& Image) {
  const int Y = GrChar.LoopY;
  if (!IsRow(Y)) return;
  for (int R = 25; R > Y; --R) Image.Data.Line[R - 1] = Image.Data.Line[R - 2];
  ZeroRow(Image, Y);
}

void DeleteLine(TConsoleImageRec& Image) {
  const int Y = GrChar.LoopY;
  if (!IsRow(Y)) return;
  for (int R = Y; R < 25; ++R) Image.Data.Line[R - 1] = Image.Data.Line[R];
  ZeroRow(Image, 25);
}

void InsertColumn(TConsoleImageRec& Image) {
  const int X = GrChar.LoopX;
  if (!IsColumn(X)) return;
  for (int Y = 1; Y <= 25; ++Y) {
    for (int C = 80; C > X; --C) Image.At(C, Y) = Image.At(C - 1, Y);
    Image.At(X, Y) = ZeroCell;
  }
}

void DeleteColumn(TConsoleImageRec& Image) {
  const int X = GrChar.LoopX;
  if (!IsColumn(X)) return;
  for (int Y = 1; Y <= 25; ++Y) {
    for (int C = X; C < 80; ++C) Image.At(C, Y) = Image.At(C + 1, Y);
    Image.At(80, Y) = ZeroCell;
  }
}

void ApplyLineTool(TLineTool Tool, TConsoleImageRec& Image, Byte Y, Byte Attr, Byte Ch) {
  if (!IsRow(Y)) return;
  switch (Tool) {
    case TLineTool::Center:
    case TLineTool::Right:
    case TLineTool::Left: {
      const std::string Text = TrimChar(ImageLineText(Image, Y), ' ');
      const int L = static_cast<int>(Text.size());
      // A text of 79 or 80 characters has no room to move: it starts at
      // column 1 like the left-aligned one.
      const int Start = Tool == TLineTool::Center ? (80 - L) / 2 : Tool == TLineTool::Right ? 80 - L : 1;
      PlaceText(Image, Y, Attr, Text, Start);
      break;
    }
    case TLineTool::Clear:
      for (int X = 1; X <= 80; ++X) Image.At(X, Y) = TCharInfo{Attr, 0};
      break;
    case TLineTool::FillFg:
      for (int X = 1; X <= 80; ++X) Image.At(X, Y).Attr = WithForeground(Image.At(X, Y).Attr, Attr);
      break;
    case TLineTool::FillBg:
      for (int X = 1; X <= 80; ++X) Image.At(X, Y).Attr = WithBackground(Image.At(X, Y).Attr, Attr);
      break;
    case TLineTool::FillChar:
      for (int X = 1; X <= 80; ++X) Image.At(X, Y) = TCharInfo{Attr, Ch};
      break;
  }
}

void LineTools() {
  const Byte X0 = WhereX(), Y0 = WhereY();
  std::vector<std::string> Texts;
  for (const TToolItem& Item : ToolItems) Texts.emplace_back(Item.Text);
  const Byte Picked = PickFromList(" Line Tools ", Texts, 30, 11, 55, 19);
  GotoXY(X0, Y0);
  if (Picked < 1 || Picked > std::size(ToolItems)) return;
  const TLineTool Tool = ToolItems[Picked - 1].Tool;
  Byte Ch = 0;
  if (Tool == TLineTool::FillChar) {
    const std::optional<Byte> Picked = PickChar(32);
    // Esc in the picker cancels the tool: the row keeps its cells.
    if (!Picked) return;
    Ch = *Picked;
  }
  ApplyLineTool(Tool, CurLayerImage(), Y0, GrChar.CurAttr, Ch);
  ShowImage(CurLayerImage());
}

namespace {

// A row or column operation on the current layer, then the layer on screen.
void RunOnLayer(void (*Op)(TConsoleImageRec&)) {
  Op(CurLayerImage());
  ShowImage(CurLayerImage());
  SetModified();
}

}  // namespace

void CmdLineTools() {
  LineTools();
  SetModified();
}

void CmdInsertLine() { RunOnLayer(InsertLine); }
void CmdDeleteLine() { RunOnLayer(DeleteLine); }
void CmdInsertColumn() { RunOnLayer(InsertColumn); }
void CmdDeleteColumn() { RunOnLayer(DeleteColumn); }
