// Cells, texts and boxes written into a screen image in memory.
#include "wImageBuf.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "wConsole.h"
#include "wStrUtil.h"

void ImageSetCell(TConsoleImageRec& Image, int X, int Y, Byte Attr, Byte Ch) {
  if (InImage(X, Y)) Image.At(X, Y) = TCharInfo{Attr, Ch};
}

void ImageWriteCell(TConsoleImageRec& Image, int X, int Y, Byte Attr, Byte Ch) {
  if (!InImage(X, Y)) return;
  Image.At(X, Y) = TCharInfo{Attr, Ch};
  Image.CursorX = static_cast<Byte>(X + 1);
  Image.CursorY = static_cast<Byte>(Y);
  Image.CursorA = Attr;
}

TCharInfo ImageGetCell(const TConsoleImageRec& Image, int X, int Y) {
  return InImage(X, Y) ? Image.At(X, Y) : TCharInfo{0, 0};
}

void ImageResetHeader(TConsoleImageRec& Image) {
  Image.CursorX = 1;
  Image.CursorY = 1;
  Image.CursorA = 7;
  Image.X1 = 1;
  Image.X2 = ScreenCols;
  Image.Y1 = 1;
  Image.Y2 = ScreenRows;
}

void ImageClearBlank(TConsoleImageRec& Image) {
  for (int Y = 1; Y <= ScreenRows; ++Y) std::fill_n(Image.Data.Line[Y - 1].Cell, ScreenCols, TCharInfo{7, ' '});
  ImageResetHeader(Image);
}

bool ClipText(int& X, std::string_view& S) {
  if (X > ScreenCols || S.empty()) return false;
  if (X < 1) {
    const std::size_t Skip = static_cast<std::size_t>(1 - static_cast<std::int64_t>(X));
    if (Skip >= S.size()) return false;
    S.remove_prefix(Skip);
    X = 1;
  }
  const std::size_t Room = static_cast<std::size_t>(ScreenCols - X + 1);
  if (S.size() > Room) S = S.substr(0, Room);
  return true;
}

void ImagePutChar(TConsoleImageRec& Image, int X, int Y, Byte Attr, Byte Ch) {
  if (OnScreen(X, Y)) Image.At(X, Y) = TCharInfo{Attr, Ch};
}

void ImageWriteStr(TConsoleImageRec& Image, int X, int Y, Byte Attr, std::string_view S) {
  if (Y < 1 || Y > ScreenRows || !ClipText(X, S)) return;
  for (std::size_t I = 0; I < S.size(); ++I) Image.At(X + static_cast<int>(I), Y) = TCharInfo{Attr, static_cast<Byte>(S[I])};
}

void ImageClear(TConsoleImageRec& Image) { std::memset(&Image, 0, sizeof Image); }

void ImageWritePipe(TConsoleImageRec& Image, int X, int Y, Byte Attr, std::string_view S) {
  const char Pipe = ConsoleOut != nullptr ? ConsoleOut->PipeChar : '|';
  Byte A = Attr;
  for (std::size_t I = 0; I < S.size(); ++I) {
    if (S[I] == Pipe) {
      std::string_view Code = S.substr(I + 1, 2);
      const std::int32_t N = ImageStrToInt(Code);
      if (Code == "00" || N > 0) {
        A = PipeCodeAttr(A, N);
        I += 2;
      }
      continue;
    }
    if (X + static_cast<std::int64_t>(I) <= ScreenCols)
      ImagePutChar(Image, X + static_cast<int>(I), Y, A, static_cast<Byte>(S[I]));
  }
}

void ImageFillBox(TConsoleImageRec& Image, int X1, int Y1, int X2, int Y2, Byte Attr, Byte Ch) {
  if (X2 < X1 || Y2 < Y1) return;
  // Only the part of the box on the screen area is filled.
  const int Left = std::max(X1, 1);
  const int Right = std::min(X2, ScreenCols);
  if (Left > Right) return;
  const std::string Row(static_cast<std::size_t>(Right - Left + 1), static_cast<char>(Ch));
  for (int Y = std::max(Y1, 1); Y <= std::min(Y2, ScreenRows); ++Y) ImageWriteStr(Image, Left, Y, Attr, Row);
}

std::int32_t ImageStrToInt(std::string_view S) { return StrToNum(S); }
