#include "wANSI.h"

#include <cstring>

#include "wFileIO.h"
#include "wSafeWrite.h"

void ClearSauce(RecSauceInfo& Sauce) { std::memset(&Sauce, 0, sizeof Sauce); }

bool IsSauceRecord(RecSauceInfo Sauce) { return std::memcmp(Sauce.ID, "SAUCE", 5) == 0; }

bool SauceFromBytes(const Byte* Data, std::size_t Size, RecSauceInfo& Sauce) {
  ClearSauce(Sauce);
  if (Size < SauceRecordSize) {
    if (Size > 0) std::memcpy(&Sauce, Data, Size);
    return false;
  }
  std::memcpy(&Sauce, Data + (Size - SauceRecordSize), SauceRecordSize);
  return IsSauceRecord(Sauce);
}

bool ReadSauce(const std::string& FileName, RecSauceInfo& Sauce) {
  std::string Tail;
  if (!ReadChosenFileTail(FileName, SauceRecordSize, Tail)) {
    // A missing name, or anything but a regular file, leaves the record as
    // it was; a file that cannot be read gives a zeroed one.
    if (LastIOResult != 2 && LastIOResult != 3) ClearSauce(Sauce);
    return false;
  }
  return SauceFromBytes(reinterpret_cast<const Byte*>(Tail.data()), Tail.size(), Sauce);
}

std::string FilterPrintable(const std::string& S) {
  std::string R;
  R.reserve(S.size());
  for (unsigned char C : S)
    if (C >= 32 && C <= 125) R += static_cast<char>(C);
  return R;
}

// ---------------------------------------------------------------------------
// ANSI display routines

#include <algorithm>
#include <climits>
#include <memory>

#include "wConsole.h"
#include "wExport.h"
#include "wKeyCodes.h"
#include "wStrUtil.h"

std::vector<TCoord> ScreenFields;

namespace {

constexpr int MaxParams = 10;
constexpr char AnsiDigits[] = "04261537";
constexpr Byte PcColourOfDigit[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The writer's state: the sequence being read and the saved cursor.
struct TAnsiWriter {
  bool InSequence = false;
  bool EscSeen = false;
  std::string ParamText;
  int ParamIndex = 1;
  std::int32_t Params[MaxParams] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  Byte SavedX = 1;
  Byte SavedY = 1;
};

TAnsiWriter Writer;
char FieldFill = ' ';

void StoreParam() {
  Writer.Params[Writer.ParamIndex - 1] = StrToNumDef(Writer.ParamText, 0);
  Writer.ParamText.clear();
}

std::int32_t Count(std::int32_t N) { return N < 1 ? 1 : N; }

Byte ClampTo(std::int64_t V, int Lo, int Hi) { return static_cast<Byte>(std::clamp<std::int64_t>(V, Lo, Hi)); }

void SgrParam(std::int32_t N) {
  const Byte A = GetTextAttr();
  if (N == 0) {
    SetTextAttr(7);
  } else if (N == 1) {
    HighVideo();
  } else if (N == 7) {
    SetTextAttr(static_cast<Byte>(((A & 7) << 4) | ((A >> 4) & 7)));
  } else if (N == 8) {
    SetTextAttr(0);
  } else if (N >= 30 && N <= 37) {
    SetTextAttr(static_cast<Byte>((A & 0xF8) | PcColourOfDigit[N - 30]));
  } else if (N >= 40 && N <= 47) {
    SetTextAttr(static_cast<Byte>((A & 0x8F) | (PcColourOfDigit[N - 40] << 4)));
  }
}

// The lines of a text file: split at LF, a CR before it dropped; a final
// line end starts no further line.
bool ReadTextLines(const std::string& FileName, std::vector<std::string>& Lines) {
  std::string All;
  if (!ReadChosenFile(FileName, All)) return false;
  std::size_t Start = 0;
  while (Start < All.size()) {
    std::size_t End = All.find('\n', Start);
    if (End == std::string::npos) End = All.size();
    std::string Line = All.substr(Start, End - Start);
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    Lines.push_back(std::move(Line));
    Start = End + 1;
  }
  return true;
}

}  // namespace

void AnsiInit() {
  Writer = TAnsiWriter{};
  FieldFill = ' ';
}

void AnsiDone() {
  ScreenFields.clear();
  Writer.ParamText.clear();
}

void AnsiWrite(std::string_view Text) {
  std::string Pending;
  for (char C : Text) {
    if (C == 27) {
      Writer.EscSeen = true;
      Writer.InSequence = false;
      continue;
    }
    if (Writer.EscSeen) {
      Writer.EscSeen = false;
      if (C == '[') {
        Writer.InSequence = true;
        Writer.ParamText.clear();
        Writer.ParamIndex = 1;
        std::fill(std::begin(Writer.Params), std::end(Writer.Params), -1);
        continue;
      }
    }
    if (!Writer.InSequence) {
      Pending += C;
      continue;
    }
    if (C == ' ' || (C >= '<' && C <= '?')) continue;
    if (C >= '0' && C <= '9') {
      if (Writer.ParamText.size() < 255) Writer.ParamText += C;
      continue;
    }
    if (C == ';') {
      StoreParam();
      if (Writer.ParamIndex < MaxParams) ++Writer.ParamIndex;
      continue;
    }
    // The text before the sequence goes out whole, however long it is.
    WriteStr(Pending);
    Pending.clear();
    StoreParam();
    Writer.InSequence = false;
    AnsiExecCommand(C);
  }
  WriteStr(Pending);
}

void AnsiExecCommand(char Final) {
  const std::int32_t* P = Writer.Params;
  const std::int64_t N = Count(P[0]);
  const int X = WhereX(), Y = WhereY();
  switch (Final) {
    case 'A': GotoXY(X, ClampTo(Y - N, 1, 25)); break;
    case 'B': GotoXY(X, ClampTo(Y + N, 1, ScreenHeight)); break;
    case 'C': GotoXY(ClampTo(X + N, 1, ScreenWidth), Y); break;
    case 'D': GotoXY(ClampTo(X - N, 1, 80), Y); break;
    case 'H':
    case 'f': GotoXY(ClampTo(Count(P[1]), 1, 255), ClampTo(Count(P[0]), 1, 255)); break;
    case 'J':
      if (P[0] == 2) ClearScreen();
      break;
    case 'K':
      // The terminal blanks the rest of the row in the current colours; the
      // shadow screen is told the same, so it keeps matching the terminal.
      ClearEOL();
      for (int Col = X; Col <= ScreenCols; ++Col) {
        SetCharAt(' ', Col, Y);
        SetAttrAt(GetTextAttr(), Col, Y);
      }
      break;
    case 'm': {
      std::int32_t First = P[0] < 1 ? 0 : P[0];
      SgrParam(First);
      for (int I = 1; I < MaxParams; ++I)
        if (P[I] != -1) SgrParam(P[I]);
      break;
    }
    case 's':
      Writer.SavedX = WhereX();
      Writer.SavedY = WhereY();
      break;
    case 'u': GotoXY(Writer.SavedX, Writer.SavedY); break;
    default: break;
  }
}

namespace {

// The lines of the file through AnsiWrite, CR LF between them; Paced waits
// and reads the pace keys after each line.
void ShowAnsiLines(const std::string& FileName, std::int32_t DelayMS, bool Paced) {
  std::vector<std::string> Lines;
  if (!ReadTextLines(FileName, Lines)) return;
  std::int32_t Wait = DelayMS;
  for (std::size_t I = 0; I < Lines.size(); ++I) {
    AnsiWrite(Lines[I]);
    if (I + 1 < Lines.size()) AnsiWrite("\r\n");
    if (!Paced) continue;
    if (Wait > 0) Delay(static_cast<std::uint16_t>(std::min<std::int32_t>(Wait, 65535)));
    if (!KeyPressed()) continue;
    const char K = ReadKey();
    if (K == static_cast<char>(KeyEsc)) break;
    if (K == '*') Wait = 1000;
    else if (K == '+') Wait += 5;
    else if (K == '-') Wait = std::max(0, Wait - 5);
    else if (K == '/') Wait = DelayMS;
    else if (K == 0 && KeyPressed()) ReadKey();
  }
}

}  // namespace

void ShowAnsiFile(const std::string& FileName) { ShowAnsiLines(FileName, 0, false); }

void ShowAnsiFileSpeed(const std::string& FileName, std::int32_t DelayMS) { ShowAnsiLines(FileName, DelayMS, true); }

std::string ColorToAnsi(Byte Color, Byte Attr) { return ColorToSgr(Color, Attr); }

std::string AttrToAnsiMin(Byte Color) {
  const Byte A = GetTextAttr();
  const Byte F = A & 15, B = (A >> 4) & 7;
  if (Color < 16 && Color != F) {
    const bool Reset = Color < 8 && F >= 8;
    std::string S = "\x1b[";
    if (Reset) S += "0;";
    else if (Color >= 8 && F < 8) S += "1;";
    S += '3';
    S += AnsiDigits[Color & 7];
    if (Reset) {
      S += ";4";
      S += AnsiDigits[B];
    }
    return S + "m";
  }
  if (Color >= 16 && Color <= 23 && Color != B + 16) return std::string("\x1b[4") + AnsiDigits[Color - 16] + "m";
  return std::string();
}

void SaveImageAnsi(const std::string& FileName, TConsoleImageRec Image) {
  if (FileName.empty()) return;
  std::string Out;
  // The text starts as if attribute 0 had been written; colours come from
  // the cells alone, never from the terminal's current attribute.
  TColorTracker T = TrackerStartingAt(0);
  AnsiText(Out, T, Image, 1, 2, 79, 21, {});
  WriteFileSafely(FileName, Out);
}

void CollectScreenFields(char Marker, char Fill) {
  ScreenFields.clear();
  for (int Y = 1; Y <= ScreenRows; ++Y) {
    int X = 1;
    while (X <= ScreenCols) {
      if (GetCharAt(X, Y) != Marker) {
        ++X;
        continue;
      }
      TCoord Field{static_cast<Byte>(X), static_cast<Byte>(Y), GetAttrAt(X, Y), 0};
      while (X <= ScreenCols && GetCharAt(X, Y) == Marker) {
        ++Field.Len;
        ++X;
      }
      ScreenFields.push_back(Field);
      ClipWriteXY(Field.X, Field.Y, Field.Attr, std::string(Field.Len, Fill));
    }
  }
}

void MarkScreenFields(char StartMarker, char EndMarker, char Fill) {
  ScreenFields.assign(26, TCoord{0, 0, 0, 0});
  FieldFill = Fill;
  int Open = -1;
  for (int Y = 1; Y <= ScreenRows; ++Y)
    for (int X = 1; X <= ScreenCols; ++X) {
      const char C = GetCharAt(X, Y);
      if (C == StartMarker && X < ScreenCols) {
        const char L = LoCaseChar(GetCharAt(X + 1, Y));
        // Only "a" to "z" name a field: the list has 26 entries.
        if (L < 'a' || L > 'z') continue;
        Open = L - 'a';
        TCoord& F = ScreenFields[static_cast<std::size_t>(Open)];
        F = TCoord{static_cast<Byte>(X), static_cast<Byte>(Y), GetAttrAt(X, Y), 0};
        ClipWriteXY(X, Y, F.Attr, std::string(2, Fill));
        ++X;
      } else if (C == EndMarker && Open >= 0) {
        TCoord& F = ScreenFields[static_cast<std::size_t>(Open)];
        // A field ends on its own row: an end marker further down closes
        // it at the end of that row.
        const int EndX = Y == F.Y ? X : ScreenCols;
        F.Len = static_cast<Byte>(std::max(0, EndX - F.X + 1));
        Open = -1;
      }
    }
}

void ClearScreenFields() { ScreenFields.clear(); }

void WriteScreenField(Byte N, const std::string& Text) {
  if (N >= ScreenFields.size()) return;
  const TCoord& F = ScreenFields[N];
  if (F.X < 1) return;  // a letter the template never marked
  const std::string S = F.Len == 1 ? Text : PadRight(Text, F.Len, FieldFill);
  ClipWriteXY(F.X, F.Y, F.Attr, S);
}

// ---------------------------------------------------------------------------
// Pipe-code file viewer

namespace {

constexpr int PipeBlock = 4096;

// One viewing: the read buffer, the pace and the emulation's state.
struct TPipeView {
  const TPipeReader* Read = nullptr;
  Byte Buf[PipeBlock];
  int Count = 0;
  int Pos = 0;
  // Bytes handed back after a "|" that started no colour code.
  std::string Again;
  // Done is set by Esc and ends the view; AtEnd marks the end of the file,
  // which the 26 it gives ends too (unless bytes were handed back before it).
  bool Done = false;
  bool AtEnd = false;
  std::int32_t Pace = 0;
  int State = 0;
  std::string ParamText;
  Byte Prev = 0;
  Byte SavedX = 1, SavedY = 1;
};

// The next byte of the display; 26 (and the end) when there is no more.
Byte NextByte(TPipeView& V) {
  if (!V.Again.empty()) {
    const Byte B = static_cast<Byte>(V.Again.front());
    V.Again.erase(0, 1);
    return B;
  }
  if (V.Pos >= V.Count) {
    V.Count = std::max(0, (*V.Read)(V.Buf, PipeBlock));
    V.Pos = 0;
    if (V.Count == 0) {
      V.AtEnd = true;
      return 26;
    }
  }
  return V.Buf[V.Pos++];
}

// The numbers of the parameter text: fields split at ";" and "?", an empty
// field 0, a value too large for the count the largest.
std::vector<std::int32_t> ParamNumbers(const std::string& Text) {
  std::vector<std::int32_t> N;
  std::int64_t V = 0;
  bool Any = false;
  for (char C : Text) {
    if (C >= '0' && C <= '9') {
      V = std::min<std::int64_t>(V * 10 + (C - '0'), INT32_MAX);
      Any = true;
    } else {
      N.push_back(static_cast<std::int32_t>(V));
      V = 0;
      Any = true;
    }
  }
  if (Any) N.push_back(static_cast<std::int32_t>(V));
  return N;
}

std::int32_t Nth(const std::vector<std::int32_t>& N, std::size_t I) { return I < N.size() ? N[I] : 0; }

void PipeSgr(std::int32_t N) {
  const Byte A = GetTextAttr();
  if (N == 0) SetTextAttr(7);
  else if (N == 1) SetTextAttr(A | 8);
  else if (N == 5) SetTextAttr(A | 0x80);
  else if (N == 7) {
    const Byte B = A & ~8;
    SetTextAttr(static_cast<Byte>((B & 0x80) | ((B & 7) << 4) | ((B >> 4) & 7)));
  } else if (N >= 30 && N <= 37) SetTextAttr(static_cast<Byte>((A & 0xF8) | PcColourOfDigit[N - 30]));
  else if (N >= 40 && N <= 47) SetTextAttr(static_cast<Byte>((A & 0x0F) | (PcColourOfDigit[N - 40] << 4)));
}

void PipeCommandByte(TPipeView& V, char C) {
  const std::vector<std::int32_t> N = ParamNumbers(V.ParamText);
  const std::int64_t Count1 = std::max<std::int32_t>(1, Nth(N, 0));
  const int X = WhereX(), Y = WhereY();
  switch (C) {
    case 'A': GotoXY(X, ClampTo(Y - Count1, 1, 25)); break;
    case 'B': GotoXY(X, ClampTo(Y + Count1, 1, 25)); break;
    case 'C': GotoXY(ClampTo(X + Count1, 1, 80), Y); break;
    case 'D': GotoXY(ClampTo(X - Count1, 1, 80), Y); break;
    case 'E': GotoXY(1, ClampTo(Y + Count1, 1, 25)); break;
    case 'G': GotoXY(1, Y); break;
    case 'H':
    case 'f':
      GotoXY(ClampTo(std::max<std::int32_t>(1, Nth(N, 1)), 1, 80), ClampTo(std::max<std::int32_t>(1, Nth(N, 0)), 1, 25));
      break;
    case 'J': ClearScreen(); break;
    case 'K': WriteStr(std::string(static_cast<std::size_t>(80 - X), ' ')); break;
    case 'm':
      if (N.empty()) SetTextAttr(7);
      for (std::int32_t P : N) PipeSgr(P);
      break;
    case 'n': WriteStr("\x1b[" + std::to_string(Y) + ";" + std::to_string(X) + "R"); break;
    case 's':
      V.SavedX = WhereX();
      V.SavedY = WhereY();
      break;
    case 'u': GotoXY(V.SavedX, V.SavedY); break;
    default: break;
  }
}

bool IsPipeCommandByte(char C) { return std::string_view("ABCDEGHJKfmnsu").find(C) != std::string_view::npos; }

// The emulation for one byte; FromFile is false for the bytes of a built
// SGR text, where a line feed is no special case and Prev stays.
void Emulate(TPipeView& V, Byte C, bool FromFile) {
  switch (V.State) {
    case 0:
      if (C == 0) break;
      if (C == 9) GotoXY(std::min(80, WhereX() + 8), WhereY());
      else if (C == 10 && FromFile) WriteStr(V.Prev == 13 ? "\n" : "\r\n");
      else if (C == 12) ClearScreen();
      else if (C == 14 || C == 15) WriteStr("X");
      else if (C == 27) V.State = 1;
      else WriteStr(std::string(1, static_cast<char>(C)));
      break;
    case 1:
      if (C == '[') {
        V.State = 2;
        V.ParamText.clear();
      } else {
        V.State = 0;
      }
      break;
    default:
      if ((C >= '0' && C <= '9') || C == ';' || C == '?') {
        if (V.ParamText.size() < 255) V.ParamText += static_cast<char>(C);
      } else {
        if (IsPipeCommandByte(static_cast<char>(C))) PipeCommandByte(V, static_cast<char>(C));
        V.State = 0;
      }
      break;
  }
  if (FromFile) V.Prev = C;
}

void ReadPaceKey(TPipeView& V) {
  if (!KeyPressed()) return;
  const char K = ReadKey();
  if (K == static_cast<char>(KeyEsc)) V.Done = true;
  else if (K == '*') V.Pace = 20;
  else if (K == '+') V.Pace += 3;
  else if (K == '-') V.Pace -= 3;
  else if (K == '/') V.Pace = StrToNumDef(ProgramArg(2), 0);
  else if (K == 0 && KeyPressed()) ReadKey();
}

}  // namespace

void ViewPipeStream(const TPipeReader& Read, std::int32_t Pace) {
  auto V = std::make_unique<TPipeView>();
  V->Read = &Read;
  V->Pace = Pace;
  while (!V->Done) {
    const Byte B = NextByte(*V);
    ReadPaceKey(*V);
    if (V->Pace > 0 && V->Pos % V->Pace == 0) Delay(6);
    if (B == 26) break;
    if (B != '|') {
      Emulate(*V, B, true);
      continue;
    }
    const Byte C1 = NextByte(*V);
    const Byte C2 = NextByte(*V);
    const bool Digits = C1 >= '0' && C1 <= '9' && C2 >= '0' && C2 <= '9';
    const int Code = Digits ? (C1 - '0') * 10 + (C2 - '0') : 99;
    if (Code <= 23) {
      for (char S : ColorToSgr(static_cast<Byte>(Code), GetTextAttr())) Emulate(*V, static_cast<Byte>(S), false);
      continue;
    }
    // No colour code: the "|" alone, its two bytes shown as ordinary bytes
    // (handed back even across a refill; a byte past the end stays the end).
    // An Esc read meanwhile still ends the view.
    Emulate(*V, '|', true);
    if (C1 == 26 && V->AtEnd) break;
    V->Again.push_back(static_cast<char>(C1));
    if (!(C2 == 26 && V->AtEnd)) V->Again.push_back(static_cast<char>(C2));
    V->AtEnd = false;
  }
}

void ViewPipeFile(const std::string& FileName, std::int32_t Pace) {
  std::string Bytes;
  if (!ReadChosenFile(FileName, Bytes)) {
    WriteLine("File " + FileName + " not found.");
    return;
  }
  // Handed over in blocks of 4096 bytes, as they would come from the file.
  std::size_t Pos = 0;
  const TPipeReader Read = [&](Byte* Buf, int Max) {
    const std::size_t N = std::min<std::size_t>({static_cast<std::size_t>(Max), Bytes.size() - Pos, 4096});
    std::memcpy(Buf, Bytes.data() + Pos, N);
    Pos += N;
    return static_cast<int>(N);
  };
  ViewPipeStream(Read, Pace);
}

void ShowPipeFile(const std::string& FileName) { ViewPipeFile(FileName, 0); }
