#include "wStatusBar.h"

#include <string_view>

#include "wEditState.h"
#include "wConsole.h"
#include "wDialogs.h"
#include "wFileIO.h"
#include "wLayers.h"
#include "wStrUtil.h"
#include "wTyping.h"

namespace {

constexpr char Separator = static_cast<char>(179);
constexpr Byte SepAttr = 8;
constexpr Byte TextAttr = 7;
constexpr Byte NumberAttr = 15;

void Put(std::vector<TCharInfo>& Cells, Byte Attr, std::string_view S) {
  for (char Ch : S) Cells.push_back(TCharInfo{Attr, static_cast<Byte>(Ch)});
}

// Text from outside (a file name, a layer name read from a file) is shown as
// text: bytes that would move the cursor or drive the terminal show as blanks.
std::string AsText(std::string_view S) {
  std::string T(S);
  for (char& Ch : T)
    if (IsUnsafeCellByte(static_cast<Byte>(Ch))) Ch = ' ';
  return T;
}

}  // namespace

std::vector<TCharInfo> StatusBarCells() {
  std::vector<TCharInfo> Cells;
  Cells.reserve(80);
  const Byte Attr = GrChar.CurAttr;
  Put(Cells, Attr & 0x0F, std::string(3, static_cast<char>(219)));
  Put(Cells, SepAttr, std::string(1, Separator));
  Put(Cells, Attr & 0xF0, "   ");
  Put(Cells, SepAttr, std::string(1, Separator));
  std::string Set;
  for (Byte K = 1; K <= 10; ++K) Set += CharSetChar(GrChar.SelCharSet, K);
  Put(Cells, TextAttr, Set);
  Put(Cells, SepAttr, std::string(1, Separator));
  Put(Cells, TextAttr, "Ins:" + YesNoStr(GrChar.InsertMode));
  Put(Cells, SepAttr, std::string(1, Separator));

  Put(Cells, TextAttr, PadRight(GetDrawModeName(DrawMode), 15, ' '));
  Put(Cells, SepAttr, std::string(1, Separator));
  Put(Cells, TextAttr, PadRight(AsText(NamePart(DocFileName).substr(0, 12)), 12, ' '));
  Put(Cells, SepAttr, std::string(1, Separator));
  Put(Cells, TextAttr, PadRight(AsText(CurLayerName()), 12, ' '));
  Put(Cells, TextAttr, " ");
  Put(Cells, NumberAttr, NumToStr(CurLayer));
  Put(Cells, SepAttr, "/");
  Put(Cells, NumberAttr, NumToStr(LayerCount));
  Put(Cells, SepAttr, std::string(1, Separator));
  Put(Cells, TextAttr, PadLeft(NumToStr(WhereX()), 2, '0') + static_cast<char>(246) +
                           PadLeft(NumToStr(WhereY()), 2, '0'));
  if (Cells.size() > 80) Cells.resize(80);
  return Cells;
}

void DrawStatusBar() {
  // Written cell by cell through the output object and sent with one flush;
  // the outside texts in the bar are never read as pipe codes.
  const std::vector<TCharInfo> Cells = StatusBarCells();
  const TSavedCursor Saved(true);
  GotoXY(1, 25);
  for (const TCharInfo& C : Cells) {
    ConsoleOut->SetTextAttr(C.Attr);
    ConsoleOut->WriteChar(static_cast<char>(C.Ch));
  }
}
