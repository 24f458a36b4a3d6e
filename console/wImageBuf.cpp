// Cells, texts and boxes written into a screen image in memory.
#include "wImageBuf.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "wConsole.h"
#include "wStrUtil.h"

void ImagePutChar(TConsoleImageRec& Image, int X, int Y, Byte Attr, Byte Ch) {
  if (X < 1 || X > 80 || Y < 1 || Y > 25) return;
  TCharInfo& C = Image.At(X, Y);
  C.Attr = Attr;
  C.Ch = Ch;
}

void ImageWriteStr(TConsoleImageRec& Image, int X, int Y, Byte Attr, std::string_view S) {
  // Columns are counted without wrapping, so a long text stops at column 80.
  for (std::size_t I = 0; I < S.size() && X + static_cast<int>(I) <= 80; ++I)
    ImagePutChar(Image, X + static_cast<int>(I), Y, Attr, static_cast<Byte>(S[I]));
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
        if (N < 16)
          A = static_cast<Byte>((A & 0x70) | N);
        else
          A = static_cast<Byte>((((N - 16) % 16) << 4) | (A & 0x0F));
        I += 2;
      }
      continue;
    }
    if (X + static_cast<std::int64_t>(I) <= 80) ImagePutChar(Image, X + static_cast<int>(I), Y, A, static_cast<Byte>(S[I]));
  }
}

void ImageFillBox(TConsoleImageRec& Image, int X1, int Y1, int X2, int Y2, Byte Attr, Byte Ch) {
  if (X2 < X1 || Y2 < Y1) return;
  // Only the part of the box on the screen area is filled.
  const int Left = std::max(X1, 1);
  const int Right = std::min(X2, 80);
  if (Left > Right) return;
  const std::string Row(static_cast<std::size_t>(Right - Left + 1), static_cast<char>(Ch));
  for (int Y = std::max(Y1, 1); Y <= std::min(Y2, 25); ++Y) ImageWriteStr(Image, Left, Y, Attr, Row);
}

std::int32_t ImageStrToInt(std::string_view S) { return StrToNum(S); }
