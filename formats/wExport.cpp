#include "wExport.h"

#include <algorithm>
#include <cstring>

#include "tarvello_ansiloader.h"
#include "wConsole.h"
#include "wDialogs.h"
#include "wFileIO.h"
#include "wSafeWrite.h"
#include "wStrUtil.h"

bool SaveToCursor = false;

namespace {

constexpr std::size_t kLayerRecordSize = sizeof(TLayerRec) + sizeof(TConsoleImageRec);
static_assert(kLayerRecordSize == 8135);

char Digit(int PcColor) { return AnsiColorDigits[PcColor & 7]; }

std::string TwoDigit(int N) {
  return std::string{static_cast<char>('0' + N / 10), static_cast<char>('0' + N % 10)};
}

}  // namespace

std::string ColorToSgr(Byte Color, Byte Attr) {
  const bool Blink = (Attr & 128) != 0;
  if (Color <= 7)
    return std::string("\x1b[0;3") + Digit(Color) + "m\x1b[4" + Digit((Attr >> 4) & 7) + (Blink ? ";5m" : "m");
  if (Color <= 15) return std::string("\x1b[1;3") + Digit(Color - 8) + "m";
  if (Color <= 23) return std::string("\x1b[4") + Digit(Color - 16) + "m";
  if (Color <= 31) return std::string("\x1b[4") + Digit(Color - 24) + ";5m";
  return {};
}

TColorTracker TrackerStartingAt(Byte A) { return {A, -1, -1, false}; }

namespace {

// Bytes the ANSI reader acts on instead of storing them.
bool ReaderActsOn(Byte Ch) { return Ch == 9 || Ch == 10 || Ch == 12 || Ch == 13 || Ch == 26 || Ch == 27; }

void AnsiColour(std::string& Out, TColorTracker& T, Byte A) {
  if (A == T.LastAttr) return;
  const int F = A % 16;
  const int B = A / 16 + 16;
  if (T.LastAttr >= 0 && (T.LastAttr & 128) != 0 && (A & 128) == 0) {
    // Only a reset switches blink (or a bright background) off everywhere.
    Out += ColorToSgr(static_cast<Byte>(F % 8), A);
    if (F >= 8) Out += ColorToSgr(static_cast<Byte>(F), A);
  } else {
    const bool Reset = F != T.LastFg && F < 8;
    if (F != T.LastFg) Out += ColorToSgr(static_cast<Byte>(F), A);
    // A dark foreground's reset has just set the background as well.
    if (B != T.LastBg && !Reset) Out += ColorToSgr(static_cast<Byte>(B), A);
  }
  T.LastAttr = A;
  T.LastFg = F;
  T.LastBg = B;
}

// Pipe codes: the foreground as |00..|15, the background as |16..|31 (bit 7
// giving 24..31), each only when it changed.
void PipeColour(std::string& Out, TColorTracker& T, Byte A) {
  if (A == T.LastAttr) return;
  const int F = A % 16;
  const int B = A / 16 + 16;
  if (F != T.LastFg) Out += "|" + TwoDigit(F);
  if (B != T.LastBg) Out += "|" + TwoDigit(B);
  T.LastAttr = A;
  T.LastFg = F;
  T.LastBg = B;
}

// What differs between the texts that walk rows of cells: how a colour
// change is written, and how #0 cells inside a row are stepped over.
struct TRowFormat {
  void (*Colour)(std::string& Out, TColorTracker& T, Byte A);
  // True: a run of #0 cells is one cursor-forward; false: each is a blank in
  // its colours (pipe-code readers know no cursor move in common).
  bool CursorForward;
};

constexpr TRowFormat kAnsiRows{AnsiColour, true};
constexpr TRowFormat kPipeRows{PipeColour, false};

void PutCell(std::string& Out, TColorTracker& T, const TRowFormat& Format, TCharInfo C) {
  Format.Colour(Out, T, C.Attr);
  Out += C.Ch == 0 || ReaderActsOn(C.Ch) ? ' ' : static_cast<char>(C.Ch);
}

// Columns Left..Right of rows Top..Bottom: a run of #0 cells that ends a row
// is not written, the row then ends with End.Bytes; a row whose written cells
// reach 80 has wrapped and gets no line end, and a first #0 cell after it is
// written as a blank in its colours: a cursor move or line end there would
// act on the row above in a terminal that holds its wrap.
void RowText(std::string& Out, TColorTracker& T, const TConsoleImageRec& Image, int Left, int Top, int Right,
             int Bottom, TAnsiRowEnd End, const TRowFormat& Format) {
  Left = std::max(Left, 1);
  Right = std::min(Right, 80);
  Top = std::max(Top, 1);
  Bottom = std::min(Bottom, 50);
  for (int Y = Top; Y <= Bottom; ++Y) {
    const TConsoleLineRec& Row = Image.Data.Line[Y - 1];
    const bool AfterWrap = T.Wrapped;
    int LastWritten = Left - 1;  // column of the last cell written
    int Skipped = 0;             // #0 cells not yet stepped over
    for (int X = Left; X <= Right; ++X) {
      const TCharInfo C = Row.Cell[X - 1];
      if (C.Ch == 0 && !(AfterWrap && X == Left)) {
        ++Skipped;
        continue;
      }
      if (Skipped > 0 && Format.CursorForward) Out += "\x1b[" + std::to_string(Skipped) + "C";
      if (!Format.CursorForward)
        for (int S = X - Skipped; S < X; ++S) PutCell(Out, T, Format, Row.Cell[S - 1]);
      Skipped = 0;
      PutCell(Out, T, Format, C);
      LastWritten = X;
    }
    // The reader took the row from its column 1: it has wrapped when the
    // row's written cells reached its column 80.
    T.Wrapped = LastWritten - Left + 1 >= 80;
    if ((Y < Bottom || End.AfterLast) && !T.Wrapped) Out += End.Bytes;
  }
}

}  // namespace

void AnsiText(std::string& Out, TColorTracker& T, const TConsoleImageRec& Image, int Left, int Top, int Right,
              int Bottom, TAnsiRowEnd End) {
  RowText(Out, T, Image, Left, Top, Right, Bottom, End, kAnsiRows);
}

Byte RowsToWrite(const TConsoleImageRec& Image, Byte Cursor) {
  if (SaveToCursor) return static_cast<Byte>(std::clamp<int>(Cursor, 1, 25));
  return ImageUsedLines(Image);
}

std::string AnsiFileBytes(const TConsoleImageRec& Image, Byte Prep, Byte Rows) {
  std::string Out;
  Out.reserve(std::size_t{Rows} * 200 + 16);
  if (Prep == PrepClearScreen) Out += "\x1b[2J";
  TColorTracker T;
  AnsiText(Out, T, Image, Image.X1, 1, 80, Rows, {});
  if (Prep == PrepHome) Out += "\x1b[1;1H";
  return Out;
}

std::string PipeFileBytes(const TConsoleImageRec& Image, Byte Prep, Byte Rows) {
  std::string Out;
  Out.reserve(std::size_t{Rows} * 200 + 16);
  if (Prep == 1 || Prep == 3) Out += "|CL";
  if (Prep == 2 || Prep == 3) Out += "|PO";
  TColorTracker T;
  RowText(Out, T, Image, Image.X1, 1, 80, Rows, {}, kPipeRows);
  if (Prep == 4) Out += "|[X01|[Y01";
  return Out;
}

std::string TextFileBytes(const TConsoleImageRec& Image, Byte Rows) {
  std::string Out;
  Out.reserve(std::size_t{Rows} * 81);
  for (int Y = 1; Y <= Rows; ++Y) {
    // A #0 cell is a blank: terminals drop a zero byte and pull the rest of
    // the row left.
    for (int X = 1; X <= 79; ++X) {
      const Byte Ch = Image.At(X, Y).Ch;
      Out += Ch == 0 ? ' ' : static_cast<char>(Ch);
    }
    if (Y < Rows) Out += "\r\n";
  }
  return Out;
}

std::string PascalFileBytes(const TConsoleImageRec& Image) {
  std::string Out =
      "{ TheDraw Pascal Screen Image. }\n"
      "IMAGEDATA_WIDTH=80;\n"
      "IMAGEDATA_DEPTH=25;\n"
      "IMAGEDATA_LENGTH=4000;\n"
      "IMAGEDATA : array [1..4000] of Char = (\n";
  int N = 0;
  for (int Y = 1; Y <= 25; ++Y)
    for (int X = 1; X <= 80; ++X) {
      const TCharInfo C = Image.At(X, Y);
      std::string A = NumToStr(C.Attr);
      A.resize(3, ' ');
      Out += '\'';
      Out += C.Ch == 0 ? ' ' : static_cast<char>(C.Ch);
      Out += "' ,#" + A + (X == 80 && Y == 25 ? ");" : ",");
      if (++N % 6 == 0 || N == 2000) Out += '\n';
    }
  return Out;
}

std::string LayerFileBytes(const TConsoleImageRec& Image, const TLayerRec& Rec) {
  std::string Out(reinterpret_cast<const char*>(&Rec), sizeof Rec);
  Out.append(reinterpret_cast<const char*>(&Image), sizeof Image);
  return Out;
}

bool SaveAnsiFile(const std::string& FileName, const TConsoleImageRec& Image, bool Ask) {
  Byte Prep = Ask ? PickPreparation() : PrepNone;
  if (FileName.empty()) return true;
  Byte Cursor = ConsoleOut ? WhereY() : 1;
  return WriteFileSafely(FileName, AnsiFileBytes(Image, Prep, RowsToWrite(Image, Cursor)));
}

bool SavePipeFile(const std::string& FileName, const TConsoleImageRec& Image) {
  Byte Prep = PickPreparationEx();
  if (FileName.empty()) return true;
  Byte Cursor = ConsoleOut ? WhereY() : 1;
  return WriteFileSafely(FileName, PipeFileBytes(Image, Prep, RowsToWrite(Image, Cursor)));
}

bool SaveTextFile(const std::string& FileName, const TConsoleImageRec& Image) {
  if (FileName.empty()) return true;
  Byte Cursor = ConsoleOut ? WhereY() : 1;
  return WriteFileSafely(FileName, TextFileBytes(Image, RowsToWrite(Image, Cursor)));
}

bool SavePascalFile(const std::string& FileName, const TConsoleImageRec& Image) {
  if (FileName.empty()) return true;
  return WriteFileSafely(FileName, PascalFileBytes(Image));
}

bool SaveLayerFile(const std::string& FileName, const TConsoleImageRec& Image, const TLayerRec& Rec) {
  if (FileName.empty()) return true;
  return WriteFileSafely(FileName, LayerFileBytes(Image, Rec));
}

Byte ImageUsedLines(const TConsoleImageRec& Image) {
  Byte Y = 25;
  while (Y > 1 && IsImageLineEmpty(Image, Y)) --Y;
  return Y;
}

Byte ImageLineLength(const TConsoleImageRec& Image, Byte Row) {
  Byte X = 80;
  while (X > 0 && Image.At(X, Row).Ch == 0) --X;
  return X;
}

std::string ImageLineText(const TConsoleImageRec& Image, Byte Row) {
  std::string S;
  const Byte N = ImageLineLength(Image, Row);
  for (int X = 1; X <= N; ++X) {
    const Byte C = Image.At(X, Row).Ch;
    S += C == 0 ? ' ' : static_cast<char>(C);
  }
  return S;
}

bool IsImageLineEmpty(const TConsoleImageRec& Image, Byte Row) {
  for (int X = 1; X <= 80; ++X)
    if (Image.At(X, Row).Ch != 0) return false;
  return true;
}

bool IsImageEmpty(const TConsoleImageRec& Image) {
  for (int Y = 1; Y <= 25; ++Y)
    for (int X = 1; X <= 80; ++X) {
      const TCharInfo C = Image.At(X, Y);
      if (C.Attr != 7 || C.Ch != ' ') return false;
    }
  return true;
}

bool LineHasControlChars(const TConsoleImageRec& Image, std::int32_t Row) {
  if (Row < 1 || Row > 50) return false;
  for (int X = 1; X <= 80; ++X) {
    const Byte C = Image.At(X, Row).Ch;
    if (C < 32 || C > 128) return true;
  }
  return false;
}

void PutImageLine(TConsoleImageRec& Image, Byte X, std::int32_t Y, const std::string& S, Byte Attr) {
  if (Y < 1 || Y > 50) return;
  std::memset(&Image.Data.Line[Y - 1], 0, sizeof(TConsoleLineRec));
  for (std::size_t I = 0; I < S.size() && X + I < 80; ++I)
    Image.Data.Line[Y - 1].Cell[X + I] = {Attr, static_cast<Byte>(S[I])};
}

bool LoadAnsiFile(const std::string& FileName, TConsoleImageRec& Image) {
  if (ConsoleOut) SetTextAttr(7);
  TMsgBaseAnsi& Ansi = FreshAnsiInterpreter();
  if (!FeedAnsiFile(FileName, Ansi)) return false;
  const int Rows = std::min<int>(Ansi.Lines, 25);
  ClearImage(Image);
  for (int Y = 1; Y <= Rows; ++Y) CopyAnsiLine(Ansi, Y, Image, Y);
  return true;
}

void SanitizeLayer(TConsoleImageRec& Image, TLayerRec& Rec) {
  if (Rec.NameLen > 12) Rec.NameLen = 12;
  Image.CursorX = std::clamp<Byte>(Image.CursorX, 1, 80);
  Image.CursorY = std::clamp<Byte>(Image.CursorY, 1, 25);
  Image.X1 = std::clamp<Byte>(Image.X1, 1, 80);
  Image.X2 = std::clamp<Byte>(Image.X2, Image.X1, 80);
  Image.Y1 = std::clamp<Byte>(Image.Y1, 1, 25);
  Image.Y2 = std::clamp<Byte>(Image.Y2, Image.Y1, 25);
}

bool LayerFromBytes(const Byte* Data, std::size_t Size, TConsoleImageRec& Image, TLayerRec& Rec) {
  if (Size < kLayerRecordSize) return false;
  std::memcpy(&Rec, Data, sizeof Rec);
  std::memcpy(&Image, Data + sizeof Rec, sizeof Image);
  SanitizeLayer(Image, Rec);
  return true;
}

bool LoadLayerFile(const std::string& FileName, TConsoleImageRec& Image, TLayerRec& Rec) {
  std::string Bytes;
  if (!ReadChosenFile(FileName, Bytes)) return false;
  return LayerFromBytes(reinterpret_cast<const Byte*>(Bytes.data()), Bytes.size(), Image, Rec);
}
