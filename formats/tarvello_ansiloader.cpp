#include "tarvello_ansiloader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "m_Output.h"
#include "wConsole.h"
#include "wFileIO.h"
#include "wStrUtil.h"

namespace {

constexpr Byte kLF = 10, kCR = 13, kSUB = 26, kESC = 27, kTab = 9, kFF = 12;
constexpr std::size_t kMaxParams = 255;

bool IsDigit(Byte B) { return B >= '0' && B <= '9'; }

}  // namespace

TMsgBaseAnsi::TMsgBaseAnsi() {
  PipeCode.reserve(2);
  EscParams.reserve(kMaxParams);
  Clear();
}

void TMsgBaseAnsi::Clear() {
  Lines = 1;
  CurY = 1;
  CurX = 1;
  Attr = 7;
  PipePending = false;
  PipeCode.clear();
  std::memset(Data, 0, sizeof Data);
  ResetEscape();
  SavedX = 1;
  SavedY = 1;
}

void TMsgBaseAnsi::ResetEscape() {
  EscState = 0;
  EscParams.clear();
  ParamPos = 0;
  ParamLen = 0;
}

void TMsgBaseAnsi::SetForeground(Byte Color) { Attr = static_cast<Byte>((Attr & 112) + Color); }

void TMsgBaseAnsi::SetBackground(Byte Color) { Attr = static_cast<Byte>(Color * 16 + (Attr & 15)); }

// Lines grows only where a cell is stored: a colour change or cursor move
// after the last character of a picture (an SGR reset after a full last
// row, which has already wrapped) adds no empty line.
void TMsgBaseAnsi::PutChar(Byte Ch) {
  if (CurY > Lines) Lines = CurY;
  RecMessageLine::TCell& C = Data[CurY - 1].Cell[CurX - 1];
  C.Ch = Ch;
  C.Attr = Attr;
  if (CurX < 80) {
    ++CurX;
  } else if (CurY < AnsiMaxLines) {
    CurX = 1;
    ++CurY;
  }
}

// The parameters not yet taken are Params from ParamPos on (EscParams, or
// the bytes of a sequence that lies whole in one buffer); taking one
// consumes its digits and the separator after it. Values too large for a
// 32-bit count are taken as the largest one.
std::int32_t TMsgBaseAnsi::TakeNumber() {
  if (UseNums) return NumPos < NumCount ? Nums[NumPos++] : 0;
  std::int64_t N = 0;
  std::size_t I = ParamPos;
  const std::size_t End = ParamLen;
  while (I < End && IsDigit(static_cast<Byte>(Params[I]))) {
    if (N <= INT_MAX) N = N * 10 + (Params[I] - '0');
    ++I;
  }
  ParamPos = I < End ? I + 1 : End;
  return N > INT_MAX ? INT_MAX : static_cast<std::int32_t>(N);
}

bool TMsgBaseAnsi::MoreParams() const { return UseNums ? NumPos < NumCount : ParamPos < ParamLen; }

void TMsgBaseAnsi::MoveTo(std::int32_t X, std::int32_t Y) {
  CurX = static_cast<Byte>(std::clamp(X, 1, 80));
  CurY = static_cast<std::uint16_t>(std::clamp(Y, 1, AnsiMaxLines));
}

void TMsgBaseAnsi::CursorPosition() {
  std::int32_t Y = TakeNumber() % 256;
  std::int32_t X = TakeNumber() % 256;
  MoveTo(X == 0 ? 1 : X, Y == 0 ? 1 : Y);
}

void TMsgBaseAnsi::CursorUp() {
  std::int32_t N = TakeNumber();
  if (N == 0) N = 1;
  CurY = static_cast<std::uint16_t>(std::max<std::int64_t>(1, std::int64_t{CurY} - N));
}

void TMsgBaseAnsi::CursorDown() {
  std::int32_t N = TakeNumber() % 256;
  if (N == 0) N = 1;
  MoveTo(CurX, CurY + N);
}

void TMsgBaseAnsi::CursorBack() {
  std::int32_t N = TakeNumber();
  if (N == 0) N = 1;
  CurX = static_cast<Byte>(std::max<std::int64_t>(1, std::int64_t{CurX} - N));
}

void TMsgBaseAnsi::CursorForward() {
  std::int64_t N = TakeNumber();
  if (N == 0) N = 1;
  std::int64_t X = CurX + N;
  std::int64_t Y = CurY;
  if (X > 80) {
    X -= 80;
    ++Y;
  }
  MoveTo(static_cast<std::int32_t>(std::min<std::int64_t>(X, 80)), static_cast<std::int32_t>(Y));
}

void TMsgBaseAnsi::EraseToEndOfLine() {
  if (CurY > Lines) Lines = CurY;
  RecMessageLine& L = Data[CurY - 1];
  for (int X = CurX; X <= 80; ++X) L.Cell[X - 1] = {' ', Attr};
}

// Select graphic rendition over the numbers of one sequence (none counts
// as one 0). The 256-colour and 24-bit colour forms (38;5;n, 38;2;r;g;b and
// the same after 48) carry numbers that are colours, not renditions; they
// are skipped whole so a red value of 5 does not blink.
namespace {

Byte ApplySgr(Byte A, const std::int32_t* N, int Count) {
  if (Count == 0) return 7;
  for (int K = 0; K < Count; ++K) {
    const std::int32_t V = N[K];
    if (V == 0) {
      A = 7;
    } else if (V == 1) {
      A |= 8;
    } else if (V == 5) {
      A |= 128;
    } else if (V == 7) {
      const Byte C = A & ~8;
      A = static_cast<Byte>((C & 128) | ((C & 7) << 4) | ((C >> 4) & 7));
    } else if (V >= 30 && V <= 37) {
      A = static_cast<Byte>((A & ~7) | AnsiToPc(V - 30));
    } else if (V >= 40 && V <= 47) {
      A = static_cast<Byte>(AnsiToPc(V - 40) * 16 + (A & 15));
    } else if ((V == 38 || V == 48) && K + 1 < Count) {
      const std::int32_t Kind = N[++K];
      const int Skip = Kind == 5 ? 1 : Kind == 2 ? 3 : 0;
      K += std::min(Skip, Count - 1 - K);
    }
  }
  return A;
}

}  // namespace

void TMsgBaseAnsi::SelectGraphics() {
  if (UseNums) {
    Attr = ApplySgr(Attr, Nums, NumCount);
    return;
  }
  std::int32_t N[kMaxParams + 1];
  int Count = 0;
  while (MoreParams() && Count <= static_cast<int>(kMaxParams)) N[Count++] = TakeNumber();
  Attr = ApplySgr(Attr, N, Count);
}

void TMsgBaseAnsi::HandleCsi(Byte B) {
  // Parameter bytes (ECMA-48 0x30..0x3F: digits, ";", ":", "<", "=", ">", "?")
  // go on the sequence; every other byte ends it. Those other than digits
  // separate numbers, so a private marker such as "?" or "=" yields a 0.
  if (B >= '0' && B <= '?') {
    if (EscParams.size() < kMaxParams) EscParams += static_cast<char>(B);
    return;
  }
  Params = EscParams.data();
  ParamLen = EscParams.size();
  ParamPos = 0;
  RunCsi(B);
}

void TMsgBaseAnsi::RunCsi(Byte B) {
  switch (B) {
    case 'A': CursorUp(); break;
    case 'B': CursorDown(); break;
    case 'C': CursorForward(); break;
    case 'D': CursorBack(); break;
    case 'H':
    case 'f': CursorPosition(); break;
    case 'K': EraseToEndOfLine(); break;
    case 'm': SelectGraphics(); break;
    case 's':
      SavedX = CurX;
      SavedY = static_cast<Byte>(CurY % 256);
      break;
    case 'u': MoveTo(SavedX, SavedY); break;
    default: break;
  }
  ResetEscape();
}

void TMsgBaseAnsi::HandleChar(Byte B) {
  if (PipePending) {
    PipeCode += static_cast<char>(B);
    if (PipeCode.size() < 2) return;
    PipePending = false;
    std::int32_t N = PipeCode == "00" ? 0 : StrToNum(PipeCode);
    if (PipeCode == "00" || (N >= 1 && N <= 23)) {
      if (N <= 15)
        SetForeground(static_cast<Byte>(N));
      else
        SetBackground(static_cast<Byte>(N - 16));
    } else {
      PutChar('|');
      PutChar(static_cast<Byte>(PipeCode[0]));
      PutChar(static_cast<Byte>(PipeCode[1]));
    }
    PipeCode.clear();
    return;
  }
  switch (EscState) {
    case 0:
      switch (B) {
        case kTab: MoveTo(CurX + 8, CurY); break;
        case kFF: break;
        case kESC: EscState = 1; break;
        case '|': PipePending = true; break;
        default: PutChar(B); break;
      }
      break;
    case 1:
      if (B == '[') {
        EscState = 2;
        EscParams.clear();
        ParamPos = 0;
      } else {
        EscState = 0;
      }
      break;
    default: HandleCsi(B); break;
  }
}

bool TMsgBaseAnsi::ProcessBuffer(const Byte* Buf, std::uint16_t Count) {
  const Byte* P = Buf;
  const Byte* const End = Buf + Count;
  while (P < End) {
    if (EscState == 0 && !PipePending) {
      // Text and line breaks outside sequences and pipe codes: the cursor
      // lives in locals here, since every cell store could alias the fields.
      unsigned X = CurX, Y = CurY, L = Lines;
      const Byte A = Attr;
      RecMessageLine::TCell* Row = Data[Y - 1].Cell;
      bool Ended = false;
      while (P < End) {
        const Byte B = *P;
        if (B >= 32 && B != '|') {
          if (Y > L) L = Y;
          // A run of printable bytes up to the end of the row.
          const Byte* Stop = P + std::min<std::size_t>(81 - X, static_cast<std::size_t>(End - P));
          RecMessageLine::TCell* C = Row + (X - 1);
          const Byte* Q = P;
          while (Q < Stop && *Q >= 32 && *Q != '|') *C++ = {*Q++, A};
          X += static_cast<unsigned>(Q - P);
          P = Q;
          if (X > 80) {
            if (Y < AnsiMaxLines) {
              X = 1;
              Row = Data[Y++].Cell;
            } else {
              X = 80;
            }
          }
          continue;
        }
        if (B == kLF) {
          if (Y >= AnsiMaxLines) {
            Ended = true;
            break;
          }
          Row = Data[Y++].Cell;
          X = 1;
        } else if (B == kCR) {
          X = 1;
        } else {
          break;
        }
        ++P;
      }
      CurX = static_cast<Byte>(X);
      CurY = static_cast<std::uint16_t>(Y);
      Lines = static_cast<std::uint16_t>(L);
      if (Ended) return true;
      if (P == End) break;
    }
    if (EscState == 2 && !PipePending) {
      // The parameter bytes of a control sequence, as one run.
      // The parameter bytes, read once: numbers are formed as they pass.
      const Byte* Q = P;
      std::int64_t N = 0;
      bool InNumber = false;
      int Count = 0;
      for (; Q < End; ++Q) {
        const unsigned D = static_cast<unsigned>(*Q) - '0';
        if (D <= 9) {
          if (N <= INT_MAX) N = N * 10 + D;
          InNumber = true;
        } else if (D <= '?' - '0') {
          Nums[Count++ & 255] = N > INT_MAX ? INT_MAX : static_cast<std::int32_t>(N);
          N = 0;
          InNumber = false;
        } else {
          break;
        }
      }
      if (Q < End && *Q > kESC && EscParams.empty() && static_cast<std::size_t>(Q - P) <= kMaxParams) {
        // The whole sequence lies in this buffer: its commands take these numbers.
        if (InNumber) Nums[Count++ & 255] = N > INT_MAX ? INT_MAX : static_cast<std::int32_t>(N);
        if (*Q == 'm') {
          Attr = ApplySgr(Attr, Nums, Count > 256 ? 256 : Count);
          ResetEscape();
          P = Q + 1;
          continue;
        }
        NumCount = Count;
        NumPos = 0;
        UseNums = true;
        RunCsi(*Q);
        UseNums = false;
        P = Q + 1;
        continue;
      }
      if (Q > P) {
        const std::size_t Room = kMaxParams - EscParams.size();
        EscParams.append(reinterpret_cast<const char*>(P), std::min<std::size_t>(Room, Q - P));
        P = Q;
        if (P == End) break;
      }
    }
    const Byte B = *P++;
    if (!PipePending && B > kESC) {
      if (EscState == 2) {
        HandleCsi(B);
        continue;
      }
    } else if (B == kESC && EscState == 0 && !PipePending && P < End && *P == '[') {
      ++P;
      EscState = 2;
      EscParams.clear();
      ParamPos = 0;
      continue;
    }
    switch (B) {
      case kLF:
        if (CurY >= AnsiMaxLines) return true;
        ++CurY;
        CurX = 1;
        break;
      case kCR: CurX = 1; break;
      case kSUB: return true;
      default: HandleChar(B); break;
    }
  }
  return false;
}

void TMsgBaseAnsi::ShowLine(Byte Row, std::uint16_t Line, bool Flush) {
  RawWrite(CursorPosSequence(1, Row));
  if (Line < 1 || Line > Lines) {
    RawWrite(AttrToAnsi(7));
    RawWrite("\x1b[K");
  } else {
    for (const RecMessageLine::TCell& C : Data[Line - 1].Cell) {
      RawWrite(AttrToAnsi(C.Attr));
      char Ch = (C.Ch == 0 || C.Ch == 255) ? ' ' : static_cast<char>(C.Ch);
      RawWrite(std::string_view(&Ch, 1));
    }
  }
  if (Flush) FlushScreen();
}

std::string TMsgBaseAnsi::LineText(std::uint16_t Line) const {
  if (Line < 1 || Line > Lines) return {};
  std::string S(80, ' ');
  for (int X = 0; X < 80; ++X) S[X] = static_cast<char>(Data[Line - 1].Cell[X].Ch);
  return S;
}

void TMsgBaseAnsi::SetLineAttr(Byte A, std::uint16_t Line) {
  if (Line < 1 || Line > AnsiMaxLines) return;
  for (RecMessageLine::TCell& C : Data[Line - 1].Cell) C.Attr = A;
}

void TMsgBaseAnsi::DeleteLine(std::uint16_t Line) {
  if (Line < 1 || Line > Lines) return;
  if (Line < Lines) std::memmove(&Data[Line - 1], &Data[Line], sizeof(RecMessageLine) * (Lines - Line));
  if (Lines > 1) --Lines;
}

std::string CursorPosSequence(Byte X, Byte Y) {
  int Col = X == 0 ? WhereX() : X;
  int Row = Y == 0 ? WhereY() : Y;
  return "\x1b[" + NumToStr(Row) + ";" + NumToStr(Col) + "H";
}

void FillScreenPattern() {
  SetFore(7);
  ClearScreen();
  for (int Y = 1; Y <= 25; ++Y) WriteXY(1, Y, 7, std::string(79, static_cast<char>(176)));
}

void FeedAnsiBytes(std::string_view Bytes, TMsgBaseAnsi& Ansi) {
  constexpr std::size_t Block = 4096;
  for (std::size_t Pos = 0; Pos < Bytes.size(); Pos += Block) {
    const std::size_t N = std::min(Block, Bytes.size() - Pos);
    if (Ansi.ProcessBuffer(reinterpret_cast<const Byte*>(Bytes.data() + Pos), static_cast<std::uint16_t>(N))) break;
  }
}

bool ReadAnsiFile(const std::string& FileName, std::string& Bytes) { return ReadChosenFile(FileName, Bytes, true); }

bool FeedAnsiFile(const std::string& FileName, TMsgBaseAnsi& Ansi) {
  std::string Bytes;
  if (!ReadAnsiFile(FileName, Bytes)) return false;
  FeedAnsiBytes(Bytes, Ansi);
  return true;
}

void CopyAnsiLine(const TMsgBaseAnsi& Ansi, int Line, TConsoleImageRec& Image, int Row) {
  const RecMessageLine& L = Ansi.Data[Line - 1];
  TConsoleLineRec& R = Image.Data.Line[Row - 1];
  for (int X = 0; X < 80; ++X) R.Cell[X] = {L.Cell[X].Attr, L.Cell[X].Ch};
}

void LoadAnsiScreen(const std::string& FileName, TConsoleImageRec& Image, RecSauceInfo& Sauce) {
  if (ConsoleOut) SetTextAttr(7);
  std::string Bytes;
  if (!ReadAnsiFile(FileName, Bytes)) return;
  SauceFromBytes(reinterpret_cast<const Byte*>(Bytes.data()), Bytes.size(), Sauce);
  auto Ansi = std::make_unique<TMsgBaseAnsi>();
  FeedAnsiBytes(Bytes, *Ansi);
  for (int Y = 1; Y <= 25; ++Y) CopyAnsiLine(*Ansi, Y, Image, Y);
}
