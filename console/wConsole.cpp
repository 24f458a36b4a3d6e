// The console front-end: forwarders to the program-wide output and keyboard
// objects, pipe-coded text with its commands, cell access and screen images.
#include "wConsole.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "wDateTime.h"
#include "wImageBuf.h"
#include "wStrUtil.h"

TOutput* ConsoleOut = nullptr;
TInput* ConsoleIn = nullptr;
Byte ScreenMaxCol = 79;
Byte ScreenMinCol = 0;
Byte ScreenHeight = 25;
Byte ScreenWidth = 80;
TConsoleImageRec SavedScreen{};
std::string PausePrompt = "Press a Key to continue...";

namespace {


TDelayProc DelayProc = nullptr;

std::vector<std::string> ProgramArgs;
bool ProgramArgsSet = false;

// Whether an image's region holds at least one cell of the shadow screen
// (columns 1..80, rows 1..50).
bool RegionOnScreen(const TConsoleImageRec& Image) {
  return Image.X1 <= Image.X2 && Image.Y1 <= Image.Y2 && Image.X2 >= 1 && Image.X1 <= ScreenCols &&
         Image.Y2 >= 1 && Image.Y1 <= ImageRows;
}

// Reads one key and, when it is the lead-in 0 of an extended key, its scan
// code too, so no half of a key is left for the next reader.
void DiscardKey() {
  if (ReadKey() == 0 && KeyPressed()) ReadKey();
}

// The attribute a pipe pair selects from Attr, or false when the pair is no
// colour code.
bool PipeColour(std::string_view Pair, Byte Attr, Byte& NewAttr) {
  const Byte N = static_cast<Byte>(StrToNum(Pair));
  if (Pair != "00" && N == 0) return false;
  NewAttr = PipeCodeAttr(Attr, N);
  return true;
}

std::vector<std::string> ReadOwnArgs() {
  std::vector<std::string> Args;
  std::ifstream F("/proc/self/cmdline", std::ios::binary);
  std::string Arg;
  while (std::getline(F, Arg, '\0')) Args.push_back(Arg);
  return Args;
}

bool CanOpenFile(const std::string& Name) {
  const int Fd = open(Name.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return false;
  struct stat St {};
  const bool IsFile = fstat(Fd, &St) == 0 && !S_ISDIR(St.st_mode);
  close(Fd);
  return IsFile;
}

// The pipe commands, one small procedure each.
void CmdBell() { ConsoleOut->RawWriteStr("\a"); }
void CmdClearScreen() { ClearScreen(); }
void CmdClearEOL() { ClearEOL(); }
void CmdNewLine() { WriteNewLine(); }
void CmdDelayHalf() { Delay(500); }
void CmdDelayShort() { Delay(70); }
void CmdDelaySecond() { Delay(1000); }
void CmdSystem() { WriteStr("Unix"); }
void CmdPause() { DiscardKey(); }
void CmdPipe() { WriteStr(std::string(1, ConsoleOut->PipeChar)); }
void CmdPausePrompt() {
  ConsoleOut->WritePipe(PausePrompt);
  DiscardKey();
}
// Before any SS the saved screen is all zero: its region covers no screen
// cell and it holds nothing to put back, not even an attribute and a cursor.
void CmdRestoreScreen() {
  if (RegionOnScreen(SavedScreen)) RestoreScreen(SavedScreen);
}
void CmdSaveScreen() { SaveScreen(SavedScreen); }
void CmdDate() {
  DateTimeRec DT{};
  GetDateTimeNow(DT);
  WriteStr(FormatDateMask(DT, "dd/mm/yyyy"));
}
void CmdTime() {
  DateTimeRec DT{};
  GetDateTimeNow(DT);
  WriteStr(FormatDateMask(DT, "hh:II"));
}
void CmdBlank() { WriteStr(" "); }
// The relative moves work in a byte and leave the bounds to the cursor move.
void CmdCenter() { GotoX(ScreenWidth / 2); }
void CmdDown() { GotoY(static_cast<Byte>(WhereY() + 1)); }
void CmdLeft() { GotoX(static_cast<Byte>(WhereX() - 1)); }
void CmdRight() { GotoX(static_cast<Byte>(WhereX() + 1)); }
void CmdLineStart() { GotoX(1); }
void CmdUp() { GotoY(static_cast<Byte>(WhereY() - 1)); }

struct TPipeCommandRec {
  char Code[3];
  void (*Run)();
};

constexpr TPipeCommandRec PipeCommands[] = {
    {"BE", CmdBell},        {"CL", CmdClearScreen}, {"CP", CmdClearEOL},
    {"CR", CmdNewLine},     {"DE", CmdDelayHalf},   {"DM", CmdDelayShort},
    {"DS", CmdDelaySecond}, {"OS", CmdSystem},      {"PA", CmdPause},
    {"PI", CmdPipe},        {"PM", CmdPausePrompt}, {"RS", CmdRestoreScreen},
    {"SS", CmdSaveScreen},  {"TD", CmdDate},        {"TT", CmdTime},
    {"XX", CmdBlank},       {"[C", CmdCenter},      {"[D", CmdDown},
    {"[L", CmdLeft},        {"[R", CmdRight},       {"[S", CmdLineStart},
    {"[U", CmdUp},
};

// First characters that make a pair a command, named or not.
constexpr std::string_view kCommandLeads = "BCDOPRSTX[";

}  // namespace

void ConsoleInit(int Cols, int Rows) {
  if (Cols <= 0 || Rows <= 0) {
    Cols = ScreenCols;
    Rows = ScreenRows;
  }
  ScreenHeight = static_cast<Byte>(Rows);
  ScreenWidth = static_cast<Byte>(Cols);
  ResetScreenFields();
}

void ResetScreenFields() {
  ScreenMaxCol = static_cast<Byte>(ScreenWidth - 1);
  ScreenMinCol = 0;
  ImageClear(SavedScreen);
  PausePrompt = "Press a Key to continue...";
}

// Forwarders to the output object.

void GotoXY(int X, int Y) { ConsoleOut->CursorXY(X, Y); }
void GotoX(int X) { ConsoleOut->CursorXY(X, WhereY()); }
void GotoY(int Y) { ConsoleOut->CursorXY(WhereX(), Y); }
Byte WhereX() { return ConsoleOut->CursorX; }
Byte WhereY() { return ConsoleOut->CursorY; }
void WriteStr(std::string_view S) { ConsoleOut->WriteStr(S); }
void WriteLine(std::string_view S) { ConsoleOut->WriteLine(S); }
void WriteNewLine() { ConsoleOut->WriteLine(""); }
void WriteXY(int X, int Y, Byte Attr, std::string_view S) { ConsoleOut->WriteXY(X, Y, Attr, S); }

void ClipWriteXY(int X, int Y, Byte Attr, std::string_view S) {
  if (Y < 1 || Y > ScreenRows || !ClipText(X, S)) return;
  WriteXY(X, Y, Attr, S);
}
void ClearScreen() { ConsoleOut->ClearScreen(); }
void ClearScreenToLeave() { ConsoleOut->ClearScreenToLeave(); }
void ClearEOL() { ConsoleOut->ClearEOL(); }
void SetTextAttr(Byte Attr) { ConsoleOut->SetTextAttr(Attr); }
Byte GetTextAttr() { return ConsoleOut->TextAttr; }

// Outside the screen there is no cell to read; 0 is answered.
Byte GetAttrAt(int X, int Y) { return OnScreen(X, Y) ? ConsoleOut->ReadAttrXY(X, Y) : 0; }

TSavedCursor::TSavedCursor(bool Keep)
    : SavedX(WhereX()), SavedY(WhereY()), SavedAttr(GetTextAttr()), KeepAttr(Keep) {}

TSavedCursor::~TSavedCursor() {
  // The output object may be gone already when the program ends.
  if (ConsoleOut == nullptr) return;
  GotoXY(SavedX, SavedY);
  if (KeepAttr) SetTextAttr(SavedAttr);
}

void SaveScreen(TConsoleImageRec& Image) { ConsoleOut->GetFullScreenImage(Image); }

void RestoreScreen(const TConsoleImageRec& Image) { ConsoleOut->PutScreenImage(Image); }

// Forwarders to the keyboard object.

bool KeyPressed() { return ConsoleIn->KeyPressed(); }
char ReadKey() { return ConsoleIn->ReadKey(); }

// Own operations.

char GetCharAt(int X, int Y) { return OnScreen(X, Y) ? ConsoleOut->ReadCharXY(X, Y) : ' '; }

void SetFore(Byte C) {
  const Byte Base = GetTextAttr() & 0xF0;
  SetTextAttr(Base);
  SetTextAttr(static_cast<Byte>((C & 15) | Base));
}

Byte LowNibble(Byte V) { return V % 16; }

namespace {

// Text with pipe codes at (X, Y): colour pairs set the attribute, command
// pairs run when Commands is set and show as text otherwise, and at most
// Width characters are shown (no limit when Width is negative).
void WritePipeText(int X, int Y, Byte Attr, std::string_view S, bool Commands, int Width) {
  const TSavedCursor Saved(true);
  GotoXY(X, Y);
  SetTextAttr(Attr);
  const std::size_t Len = S.size();
  std::size_t i = 0;
  while (i < Len && Width != 0) {
    if (S[i] == ConsoleOut->PipeChar) {
      const std::string_view Pair = S.substr(i + 1, 2);
      Byte NewAttr = 0;
      if (PipeColour(Pair, GetTextAttr(), NewAttr)) {
        SetTextAttr(NewAttr);
        i += Pair.size() + 1;
        continue;
      }
      if (Commands && PipeCommand(Pair)) {
        i += Pair.size() + 1;
        continue;
      }
    }
    // Outside text never moves the cursor: the bytes the string writer acts
    // on (backspace, line feed, carriage return) take one blank column.
    const char C = S[i];
    if (!Commands && (C == 8 || C == 10 || C == 13))
      WriteStr(" ");
    else
      WriteStr(S.substr(i, 1));
    if (Width > 0) --Width;
    ++i;
  }
}

}  // namespace

void WriteXYPipe(int X, int Y, Byte Attr, std::string_view S) { WritePipeText(X, Y, Attr, S, true, -1); }

void WriteXYColours(int X, int Y, Byte Attr, int Width, std::string_view S) {
  if (X < 1 || X > 80) return;
  if (Width > 81 - X) Width = 81 - X;
  if (Width > 0) WritePipeText(X, Y, Attr, S, false, Width);
}

void Delay(std::uint16_t MS) {
  if (DelayProc)
    DelayProc(MS);
  else
    DelayMS(MS);
}

void SetDelayProc(TDelayProc Proc) { DelayProc = Proc; }

void ClearImage(TConsoleImageRec& Image) { ImageClearBlank(Image); }

bool PipeCommand(std::string_view Code) {
  if (Code.size() < 2) return false;
  if (kCommandLeads.find(Code[0]) == std::string_view::npos) return false;
  for (const TPipeCommandRec& Cmd : PipeCommands) {
    if (Code.substr(0, 2) == Cmd.Code) {
      Cmd.Run();
      break;
    }
  }
  return true;
}

// Operations the editor does not call.

void WriteText(std::string_view S) { ConsoleOut->WriteStr(S); }
std::string AttrToAnsi(Byte Attr) { return ConsoleOut->AttrToAnsi(Attr); }
void SetWindow(int X1, int Y1, int X2, int Y2, bool Home) { ConsoleOut->SetWindow(X1, Y1, X2, Y2, Home); }
void FlushScreen() { ConsoleOut->BufFlush(); }
void RawWrite(std::string_view S) { ConsoleOut->BufAddStr(S); }
bool KeyWait(std::int32_t MS) { return ConsoleIn->KeyWait(MS); }
Byte AltKey(char Ch) { return ConsoleIn->AltKeyCode(Ch); }

void SetAttrAt(Byte Attr, int X, int Y) {
  if (!OnScreen(X, Y)) return;
  ConsoleOut->Buffer.Line[Y - 1].Cell[X - 1].Attr = Attr;
  ConsoleOut->BufFlush();
}

void SetCharAt(char Ch, int X, int Y) {
  if (!OnScreen(X, Y)) return;
  ConsoleOut->Buffer.Line[Y - 1].Cell[X - 1].Ch = static_cast<Byte>(Ch);
  ConsoleOut->BufFlush();
}

Byte GetFore() { return GetTextAttr() & 15; }
Byte GetBack() { return GetTextAttr() >> 4; }
Byte HighNibble(Byte V) { return V / 16; }

void SetBack(Byte C) {
  const Byte Base = GetTextAttr() & 15;
  SetTextAttr(Base);
  SetTextAttr(static_cast<Byte>(C * 16 | Base));
}

void HighVideo() { SetFore(GetTextAttr() | 8); }
void LowVideo() { SetFore(GetTextAttr() & 0x77); }
void NormVideo() {
  SetFore(7);
  SetBack(0);
}

Byte VisibleLength(std::string_view S) {
  std::size_t Len = S.size();
  for (std::size_t i = 0; i < S.size(); ++i) {
    if (S[i] != '|') continue;
    if (i + 2 >= S.size()) break;
    Len -= 3;
    i += 2;
  }
  return static_cast<Byte>(std::min<std::size_t>(Len, 255));
}

void WriteXYPipeWidth(int X, int Y, Byte Attr, Byte Width, std::string_view S) {
  const int Hidden = static_cast<int>(S.size()) - VisibleLength(S);
  const int Target = std::min(255, Width + Hidden);
  WriteXYPipe(X, Y, Attr, PadRight(S, static_cast<Byte>(Target), ' '));
}

// The run-time terminal layer's own attribute, which the program never changes.
void WritePipe(std::string_view S) { WriteXYPipe(WhereX(), WhereY(), 7, S); }

void WriteCenterPipe(std::string_view S, int Y) {
  const Byte Visible = VisibleLength(S);
  ConsoleOut->WriteXYPipe(std::max(1, 40 - Visible / 2), Y, 7, Visible, S);
}

void CursorBlock() { WriteLine("\x1b[?112c\a"); }
void CursorUnderline() { WriteLine("\x1b[?2c\a"); }
void ResetTerminal() { WriteStr("\x1b(U\x1b[0m"); }

bool CheckCtrlC() {
  if (!KeyPressed()) return false;
  const char Ch = ReadKey();
  if (Ch == 3) {
    WriteLine("Ctrl-C pressed");
    return true;
  }
  if (Ch == 0 && KeyPressed()) ReadKey();
  return false;
}

// Rows off the screen are skipped and each row's run stops at column 80, so
// the fill never spills past the screen or onto the next row.
void FillArea(int X1, int Y1, int X2, int Y2, char Ch) {
  if (X1 < 1 || X1 > ScreenCols || X2 <= X1) return;
  const int Count = std::min(X2 - X1, ScreenCols + 1 - X1);
  const std::string Run(static_cast<std::size_t>(Count), Ch);
  for (int y = std::max(Y1, 1); y <= std::min(Y2, ScreenRows); ++y) WriteXY(X1, y, GetTextAttr(), Run);
}

void AppendLine(const std::string& FileName, std::string_view Line) {
  std::ofstream F(FileName, std::ios::binary | std::ios::app);
  if (!F) return;
  F.write(Line.data(), static_cast<std::streamsize>(Line.size()));
  F.put('\n');
}

void SetProgramArgs(int Argc, const char* const* Argv) {
  ProgramArgs.assign(Argv, Argv + std::max(Argc, 0));
  ProgramArgsSet = true;
}

namespace {

const std::vector<std::string>& OwnArgs() {
  if (!ProgramArgsSet) {
    ProgramArgs = ReadOwnArgs();
    ProgramArgsSet = true;
  }
  return ProgramArgs;
}

}  // namespace

std::string ProgramArg(int N) {
  const std::vector<std::string>& Args = OwnArgs();
  return N >= 0 && static_cast<std::size_t>(N) < Args.size() ? Args[static_cast<std::size_t>(N)] : std::string();
}

Byte FindFileParam(Byte Start) {
  OwnArgs();
  const int Count = static_cast<int>(ProgramArgs.size()) - 1;
  if (Count <= 0 || Start >= Count) return 0;
  for (int N = std::max<int>(Start, 1); N <= Count && N <= 255; ++N)
    if (CanOpenFile(ProgramArgs[static_cast<std::size_t>(N)])) return static_cast<Byte>(N);
  return 0;
}

void RepaintIfResized() {
  // Both are taken: a continue and a resize together need one repaint.
  const bool Continued = TakeTerminalContinued();
  const bool Resized = TakeWindowSizeChange();
  if (!(Continued || Resized) || ConsoleOut == nullptr) return;
  // While the window is too small it says why, again after every change of
  // its size and every continue, and every key typed is dropped: none may
  // act on a screen that cannot be seen. The size is looked at after each
  // short wait, so a change noted just before a wait began is never missed
  // for long. A terminal taken back after a stop gets the modes of the start
  // again (character set, Alt keys) before anything is drawn.
  constexpr int kSmallWindowWaitMS = 100;
  auto SendModesAgain = [] {
    ConsoleOut->SendCharsetMode();
    RequestMetaSendsEscape();
  };
  if (Continued) SendModesAgain();
  int Cols = 0, Rows = 0;
  bool Show = true;
  while (ReadWindowSize(Cols, Rows) && !WindowFits(Cols, Rows)) {
    if (Show) ConsoleOut->ShowNotice(WindowTooSmallText(Cols, Rows));
    if (ConsoleIn != nullptr && !ConsoleIn->DropKeys(kSmallWindowWaitMS)) return;
    const bool ContinuedAgain = TakeTerminalContinued();
    if (ContinuedAgain) SendModesAgain();
    Show = TakeWindowSizeChange() || ContinuedAgain;
  }
  ConsoleOut->Repaint();
}
