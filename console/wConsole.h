// The console front-end: the program-wide terminal output and keyboard
// objects, the forwarders nearly everything draws and reads keys through,
// text with pipe colour codes and pipe commands, screen save and restore.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "m_Input.h"
#include "m_Output.h"
#include "wTypes.h"

extern TOutput* ConsoleOut;
extern TInput* ConsoleIn;
extern Byte ScreenMaxCol;
extern Byte ScreenMinCol;
extern Byte ScreenHeight;
extern Byte ScreenWidth;
extern TConsoleImageRec SavedScreen;
extern std::string PausePrompt;

// Unit defaults: the size bytes from the terminal (80 by 25 when unknown),
// an all-zero saved screen and the pause prompt.
void ConsoleInit(int Cols = 80, int Rows = 25);
// The screen fields back to the unit defaults, for the terminal size
// ConsoleInit took: the column range, an all-zero saved screen and the
// pause prompt.
void ResetScreenFields();

void GotoXY(int X, int Y);
void GotoX(int X);
void GotoY(int Y);
Byte WhereX();
Byte WhereY();
void WriteStr(std::string_view S);
void WriteLine(std::string_view S);
void WriteNewLine();
void WriteXY(int X, int Y, Byte Attr, std::string_view S);
// WriteXY kept inside the 80x25 screen: the part of S left of column 1 or
// right of column 80 is cut (the terminal would wrap and, on the last row,
// scroll), and nothing is written off rows 1..25.
void ClipWriteXY(int X, int Y, Byte Attr, std::string_view S);
void ClearScreen();
// The last clear of the way out (TOutputLinux::ClearScreenToLeave).
void ClearScreenToLeave();
void ClearEOL();
void SetTextAttr(Byte Attr);
Byte GetTextAttr();
Byte GetAttrAt(int X, int Y);
void SaveScreen(TConsoleImageRec& Image);
void RestoreScreen(const TConsoleImageRec& Image);
bool KeyPressed();
char ReadKey();

char GetCharAt(int X, int Y);
void SetFore(Byte C);
Byte LowNibble(Byte V);
void WriteXYPipe(int X, int Y, Byte Attr, std::string_view S);
// Text from outside the program (a settings file) at (X, Y): its pipe colour
// codes apply, a pipe command is shown as text and never run, and at most
// Width characters are shown, none past column 80.
void WriteXYColours(int X, int Y, Byte Attr, int Width, std::string_view S);
void Delay(std::uint16_t MS);
// How Delay sleeps: DelayMS unless replaced (tests count the time instead);
// nullptr restores DelayMS.
using TDelayProc = void (*)(std::uint16_t MS);
void SetDelayProc(TDelayProc Proc);
void ClearImage(TConsoleImageRec& Image);

// The cursor position, and with KeepAttr the text attribute, as they are
// when the object is made; both are put back when it goes, on every way out
// of the scope that holds it.
class TSavedCursor {
 public:
  explicit TSavedCursor(bool KeepAttr = false);
  ~TSavedCursor();
  TSavedCursor(const TSavedCursor&) = delete;
  TSavedCursor& operator=(const TSavedCursor&) = delete;
  Byte X() const { return SavedX; }
  Byte Y() const { return SavedY; }

 private:
  Byte SavedX;
  Byte SavedY;
  Byte SavedAttr;
  bool KeepAttr;
};

// Carries out the pipe command Code (the two characters after the pipe);
// true when the pair is consumed as a command.
bool PipeCommand(std::string_view Code);

// Operations the editor does not call.
void WriteText(std::string_view S);
std::string AttrToAnsi(Byte Attr);
void SetWindow(int X1, int Y1, int X2, int Y2, bool Home);
void FlushScreen();
void RawWrite(std::string_view S);
bool KeyWait(std::int32_t MS);
Byte AltKey(char Ch);
void SetAttrAt(Byte Attr, int X, int Y);
void SetCharAt(char Ch, int X, int Y);
Byte GetFore();
Byte GetBack();
Byte HighNibble(Byte V);
void SetBack(Byte C);
void HighVideo();
void LowVideo();
void NormVideo();
Byte VisibleLength(std::string_view S);
void WriteXYPipeWidth(int X, int Y, Byte Attr, Byte Width, std::string_view S);
void WritePipe(std::string_view S);
void WriteCenterPipe(std::string_view S, int Y);
void CursorBlock();
void CursorUnderline();
void ResetTerminal();
bool CheckCtrlC();
void FillArea(int X1, int Y1, int X2, int Y2, char Ch);
void AppendLine(const std::string& FileName, std::string_view Line);
// Argument N (1-based) of FindFileParam is Argv[N]; Argv[0] is the program.
// Until this is called the process's own arguments are read from the system.
void SetProgramArgs(int Argc, const char* const* Argv);
Byte FindFileParam(Byte Start);

// When the terminal's window has changed size since the last call, or the
// process has been continued after a stop (the terminal taken back: the
// character-set mode of the start is sent first), the whole screen is sent
// again from the shadow screen. A window smaller than 80 by 25 is first
// cleared and told why (the text the editor refuses to start with), and the
// call returns only once the window has grown, dropping every key typed
// meanwhile. The keyboard object calls it whenever a key is awaited or
// polled for, so every loop that reads keys is covered.
void RepaintIfResized();
// Argument N of the program (0 is the program itself); "" when there is none.
std::string ProgramArg(int N);
