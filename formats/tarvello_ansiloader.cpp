#include "tarvello_ansiloader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "m_Output.h"
#include "wConsole.h"
#include "wFileIO.h"
#include "wStrUtil.h"

namespace {

constexpr Byte kLF = 10, kCR = 13, kSUB = 26, kESC = 27, kTab = 9, kFF = 12;
constexpr std::size_t kMaxParams = 255;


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
  NumCount = 0;
  NumPos = 0;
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

// The next number of the sequence; 0 once they are all taken, so an empty
// parameter is 0.
std::int32_t TMsgBaseAnsi::TakeNumber() { return NumPos < NumCount ? Nums[NumPos++] : 0; }

// Digits form a number; every other parameter byte (";", "?", ":", "<",
// "=", ">") ends one, so an empty field or a private marker yields a 0.
// Values too large for a 32-bit count are taken as the largest one.
inline const Byte* TMsgBaseAnsi::ParseParams(const Byte* P, const Byte* End) {
  std::int64_t N = 0;
  bool InNumber = false;
  int Count = 0;
  for (; P < End; ++P) {
    const unsigned D = static_cast<unsigned>(*P) - '0';
    if (D <= 9) {
      N = std::min<std::int64_t>(N * 10 + D, INT_MAX);
      InNumber = true;
    } else if (D <= '?' - '0') {
      Nums[Count++ & 255] = static_cast<std::int32_t>(N);
      N = 0;
      InNumber = false;
    } else {
      break;
    }
  }
  if (InNumber) Nums[Count++ & 255] = static_cast<std::int32_t>(N);
  NumCount = std::min(Count, 256);
  NumPos = 0;
  return P;
}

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
// as one 0). A background colour leaves bit 7 as it is: only the reset
// clears it, so "5;44" and "44;5" both give a bright (blinking) background.
// The 256-colour and 24-bit colour forms (38;5;n, 38;2;r;g;b and the same
// after 48) carry numbers that are colours, not renditions; they are
// skipped whole so a red value of 5 does not blink.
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
      A = static_cast<Byte>((A & 0x8F) | (AnsiToPc(V - 40) << 4));
    } else if ((V == 38 || V == 48) && K + 1 < Count) {
      const std::int32_t Kind = N[++K];
      const int Skip = Kind == 5 ? 1 : Kind == 2 ? 3 : 0;
      K += std::min(Skip, Count - 1 - K);
    }
  }
  return A;
}

}  // namespace

void TMsgBaseAnsi::SelectGraphics() { Attr = ApplySgr(Attr, Nums, NumCount); }

void TMsgBaseAnsi::HandleCsi(Byte B) {
  // Parameter bytes (ECMA-48 0x30..0x3F: digits, ";", ":", "<", "=", ">", "?")
  // go on the sequence; every other byte ends it.
  if (B >= '0' && B <= '?') {
    if (EscParams.size() < kMaxParams) EscParams += static_cast<char>(B);
    return;
  }
  const Byte* Text = reinterpret_cast<const Byte*>(EscParams.data());
  ParseParams(Text, Text + EscParams.size());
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
  bool Ended = false;
  Run(&B, &B + 1, Ended);
}

bool TMsgBaseAnsi::ProcessBuffer(const Byte* Buf, std::uint16_t Count) {
  bool Ended = false;
  Run(Buf, Buf + Count, Ended);
  return Ended;
}

void TMsgBaseAnsi::EndOfStream() {
  if (PipePending) FlushPipe();
}

// Printable bytes up to the end of the row go in as one run; the cursor
// lives in locals meanwhile, since every cell store could alias the fields.
inline const Byte* TMsgBaseAnsi::StoreText(const Byte* P, const Byte* End) {
  unsigned X = CurX, Y = CurY, L = Lines;
  const Byte A = Attr;
  while (P < End && *P >= 32 && *P != '|') {
    if (Y > L) L = Y;
    const Byte* Stop = P + std::min<std::size_t>(81 - X, static_cast<std::size_t>(End - P));
    RecMessageLine::TCell* C = Data[Y - 1].Cell + (X - 1);
    const Byte* Q = P;
    while (Q < Stop && *Q >= 32 && *Q != '|') *C++ = {*Q++, A};
    X += static_cast<unsigned>(Q - P);
    P = Q;
    if (X > 80) {
      // Column 80 written: on to the next line at once (the last line
      // keeps overwriting its last cell).
      if (Y < AnsiMaxLines) {
        X = 1;
        ++Y;
      } else {
        X = 80;
      }
    }
  }
  CurX = static_cast<Byte>(X);
  CurY = static_cast<std::uint16_t>(Y);
  Lines = static_cast<std::uint16_t>(L);
  return P;
}

bool TMsgBaseAnsi::LineFeed() {
  if (CurY >= AnsiMaxLines) return false;
  ++CurY;
  CurX = 1;
  return true;
}

void TMsgBaseAnsi::FlushPipe() {
  PutChar('|');
  for (char C : PipeCode) PutChar(static_cast<Byte>(C));
  PipePending = false;
  PipeCode.clear();
}

const Byte* TMsgBaseAnsi::Run(const Byte* P, const Byte* End, bool& Ended) {
  while (P < End) {
    if (EscState == 0 && !PipePending) {
      // Text and line breaks, and the start of a control sequence.
      for (;;) {
        P = StoreText(P, End);
        if (P == End) return P;
        if (*P == kCR) {
          CurX = 1;
        } else if (*P == kLF) {
          if (!LineFeed()) {
            Ended = true;
            return P + 1;
          }
        } else {
          break;
        }
        ++P;
      }
      if (*P == kESC && P + 1 < End && P[1] == '[') {
        EscState = 2;
        EscParams.clear();
        P += 2;
        continue;
      }
    }
    if (EscState == 2) {
      // The parameter bytes as one run; a sequence that lies whole in this
      // buffer is read in place, one split between buffers through EscParams.
      const Byte* Q = ParseParams(P, End);
      if (Q < End && *Q > kESC && EscParams.empty() && static_cast<std::size_t>(Q - P) <= kMaxParams) {
        if (*Q == 'm') {
          // Colours, by far the commonest sequence, without the dispatch.
          SelectGraphics();
          EscState = 0;
        } else {
          RunCsi(*Q);
        }
        P = Q + 1;
        continue;
      }
      const std::size_t Room = kMaxParams - EscParams.size();
      EscParams.append(reinterpret_cast<const char*>(P), std::min<std::size_t>(Room, static_cast<std::size_t>(Q - P)));
      P = Q;
      if (P == End) break;
    }
    const Byte B = *P++;
    // A "|" before a control byte starts no pipe code: it is text, and the
    // control byte acts as usual.
    if (PipePending && B < 32) FlushPipe();
    // Line breaks and SUB act in every state, without ending a sequence.
    if (B == kLF) {
      if (!LineFeed()) {
        Ended = true;
        return P;
      }
      continue;
    }
    if (B == kCR) {
      CurX = 1;
      continue;
    }
    if (B == kSUB) {
      Ended = true;
      return P;
    }
    if (PipePending) {
      // A "|" while one waits for its digits makes the waiting one text and
      // starts a code of its own: "||14A" is a "|" and a yellow "A".
      if (B == '|') {
        FlushPipe();
        PipePending = true;
        continue;
      }
      PipeCode += static_cast<char>(B);
      if (PipeCode.size() < 2) continue;
      const std::int32_t N = PipeCode == "00" ? 0 : StrToNum(PipeCode);
      if (PipeCode == "00" || (N >= 1 && N <= 23)) {
        PipePending = false;
        PipeCode.clear();
        if (N <= 15)
          SetForeground(static_cast<Byte>(N));
        else
          SetBackground(static_cast<Byte>(N - 16));
      } else {
        FlushPipe();
      }
      continue;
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
        } else {
          EscState = 0;
        }
        break;
      default: HandleCsi(B); break;
    }
  }
  return P;
}

void TMsgBaseAnsi::ShowLine(Byte Row, std::uint16_t Line, bool Flush) {
  RawWrite(CursorPosSequence(1, Row));
  // Each change of colour is made from the attribute the terminal has (the
  // output object keeps it), and each character is sent as the terminal
  // shows it (CP437 or UTF-8).
  const TCellBytes* CellBytes = CellBytesFor(ConsoleOut->Charset);
  if (Line < 1 || Line > Lines) {
    SetTextAttr(7);
    RawWrite("\x1b[K");
  } else {
    for (const RecMessageLine::TCell& C : Data[Line - 1].Cell) {
      SetTextAttr(C.Attr);
      const TCellBytes& B = CellBytes[(C.Ch == 0 || C.Ch == 255) ? ' ' : C.Ch];
      RawWrite(std::string_view(B.Bytes, B.Len));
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

TMsgBaseAnsi& FreshAnsiInterpreter() {
  static TMsgBaseAnsi Ansi;
  Ansi.Clear();
  return Ansi;
}

bool FeedAnsiFile(const std::string& FileName, TMsgBaseAnsi& Ansi, RecSauceInfo* Sauce, bool* HasSauce) {
  const int Fd = OpenChosenFile(FileName, true);
  if (Fd < 0) return false;
  struct stat St {};
  bool Ok = fstat(Fd, &St) == 0 && static_cast<std::uint64_t>(St.st_size) <= ChosenFileMaxBytes;
  // Each block is read in after the last bytes read before it, which are
  // kept at the start of the buffer, so the file's last 128 bytes are there
  // at its end however the blocks split them.
  constexpr std::size_t Block = 4096;
  Byte Buf[SauceRecordSize + Block];
  std::size_t Kept = 0;
  std::uint64_t Total = 0;
  bool Ended = false;
  while (Ok && !(Ended && Sauce == nullptr)) {
    const ssize_t N = read(Fd, Buf + Kept, Block);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) {
      Ok = N == 0;
      break;
    }
    Total += static_cast<std::uint64_t>(N);
    if (Total > ChosenFileMaxBytes) {
      Ok = false;
      break;
    }
    if (!Ended) Ended = Ansi.ProcessBuffer(Buf + Kept, static_cast<std::uint16_t>(N));
    const std::size_t Have = Kept + static_cast<std::size_t>(N);
    Kept = std::min(Have, SauceRecordSize);
    std::memmove(Buf, Buf + (Have - Kept), Kept);
  }
  close(Fd);
  LastIOResult = Ok ? 0 : 100;
  if (!Ok) return false;
  if (!Ended) Ansi.EndOfStream();
  if (Sauce != nullptr) {
    RecSauceInfo Read;
    const bool Has = SauceFromBytes(Buf, Kept, Read);
    *Sauce = Read;
    if (HasSauce != nullptr) *HasSauce = Has;
  }
  return true;
}

void CopyAnsiLine(const TMsgBaseAnsi& Ansi, int Line, TConsoleImageRec& Image, int Row) {
  const RecMessageLine& L = Ansi.Data[Line - 1];
  TConsoleLineRec& R = Image.Data.Line[Row - 1];
  for (int X = 0; X < 80; ++X) R.Cell[X] = {L.Cell[X].Attr, L.Cell[X].Ch};
}

void LoadAnsiScreen(const std::string& FileName, TConsoleImageRec& Image, RecSauceInfo& Sauce) {
  if (ConsoleOut) SetTextAttr(7);
  TMsgBaseAnsi& Ansi = FreshAnsiInterpreter();
  if (!FeedAnsiFile(FileName, Ansi, &Sauce)) return;
  for (int Y = 1; Y <= 25; ++Y) CopyAnsiLine(Ansi, Y, Image, Y);
}
