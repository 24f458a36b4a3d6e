#include "wExport.h"

#include <cstring>

bool IsImageLineEmpty(const TConsoleImageRec& Image, Byte Y) { return ImageLineLength(Image, Y) == 0; }

Byte ImageUsedLines(const TConsoleImageRec& Image) {
  Byte Y = 25;
  while (Y > 1 && IsImageLineEmpty(Image, Y)) --Y;
  return Y;
}

Byte ImageLineLength(const TConsoleImageRec& Image, Byte Y) {
  if (Y < 1 || Y > 50) return 0;
  Byte X = 80;
  while (X > 0 && Image.At(X, Y).Ch == 0) --X;
  return X;
}

std::string ImageLineText(const TConsoleImageRec& Image, Byte Y) {
  const Byte Len = ImageLineLength(Image, Y);
  std::string Text;
  Text.reserve(Len);
  for (int X = 1; X <= Len; ++X) {
    const Byte Ch = Image.At(X, Y).Ch;
    Text += Ch == 0 ? ' ' : static_cast<char>(Ch);
  }
  return Text;
}

void PutImageLine(TConsoleImageRec& Image, Byte X, std::int32_t Y, std::string_view Text, Byte Attr) {
  // Rows past the image's 50 would be the cursor and region bytes, or
  // memory that is no part of the image.
  if (Y < 1 || Y > 50) return;
  std::memset(&Image.Data.Line[Y - 1], 0, sizeof(TConsoleLineRec));
  for (std::size_t I = 0; I < Text.size() && X + I < 80; ++I)
    Image.At(static_cast<int>(X + I + 1), Y) = TCharInfo{Attr, static_cast<Byte>(Text[I])};
}
