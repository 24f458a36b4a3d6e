// The terminal output object: raw mode, the buffered ANSI byte stream, the
// current attribute and cursor, the shadow screen of every printed cell, and
// the screen-image operations built on it; also the process start-up's
// terminal handling (raw mode for the whole run, restored on every way out).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <termios.h>

#include "wTypes.h"

// Where the object's bytes go, one call per write. The default sends them to
// standard output; tests install their own to capture the stream.
using TOutputSink = std::function<void(std::string_view)>;

// Writes all of Data to standard output, retrying short and interrupted writes.
void WriteStdout(std::string_view Data);

// True for a character byte that a terminal would act on instead of showing;
// such a cell is sent as a blank (the shadow screen keeps the real byte).
bool IsUnsafeCellByte(Byte Ch);

// Process start-up: saves the settings of standard output (the first time),
// makes the terminal raw and reads its size into Cols and Rows (80 by 25 when
// it cannot be read). The saved settings are put back at exit and on SIGHUP,
// SIGTERM, SIGINT and SIGQUIT, which then end the process as they would have.
void TerminalStartup(int& Cols, int& Rows);

// Puts the settings saved by TerminalStartup back; harmless to call again.
void TerminalRestore();

class TOutputLinux {
 public:
  explicit TOutputLinux(bool Active, TOutputSink Sink = WriteStdout);
  virtual ~TOutputLinux();
  TOutputLinux(const TOutputLinux&) = delete;
  TOutputLinux& operator=(const TOutputLinux&) = delete;

  termios TermInfo{};
  bool HaveTermInfo = false;
  Byte OutBuffer[1024]{};
  std::uint16_t OutBufLen = 0;
  Byte TextAttr = 7;
  Byte WinTop = 1;
  Byte WinBot = 25;
  Byte CursorX = 1;
  Byte CursorY = 1;
  char PipeChar = '|';
  Byte ScreenSize = 25;
  TConsoleScreenRec Buffer{};
  // When false nothing is queued or sent, but RawWriteStr still writes.
  bool Active = false;

  void SetRawMode(bool On);

  void BufAddStr(std::string_view S);
  void BufFlush();
  void RawWriteStr(std::string_view S);

  std::string AttrToAnsi(Byte Attr) const;
  void SetTextAttr(Byte Attr);
  void CursorXY(int X, int Y);
  void ClearScreen();
  void ClearEOL();
  void SetWindowTitle(const std::string& Title);

  void WriteChar(char Ch);
  void WriteStr(std::string_view S);
  void WriteLine(std::string_view S);
  void WriteXY(int X, int Y, Byte Attr, std::string_view S);
  void WritePipe(std::string_view S);

  // Cells outside columns 1..80 and rows 1..50 read as attribute 0 and a blank.
  Byte ReadAttrXY(int X, int Y) const;
  char ReadCharXY(int X, int Y) const;

  void GetFullScreenImage(TConsoleImageRec& Image) const;
  // Only the part of the image's region inside columns 1..80 and rows 1..50
  // is drawn; the image's attribute and cursor are restored in any case.
  void PutScreenImage(const TConsoleImageRec& Image);
  // A cell outside columns 1..80 and rows 1..50 is ignored (the image, its
  // cursor and attribute stay as they were).
  void WriteImageCharXY(TConsoleImageRec& Image, int X, int Y, Byte Attr, char Ch) const;
  void WriteImageXY(TConsoleImageRec& Image, int X, int Y, Byte Attr, std::string_view S) const;

  // Operations the editor does not call.
  void SetCursorX(int X);
  void SetCursorY(int Y);
  void SetWindow(int X1, int Y1, int X2, int Y2, bool Home);
  void SetScreenSize(Byte Rows);
  void WriteXYPipe(int X, int Y, Byte Attr, int Width, std::string_view S);
  void GetScreenImage(int X1, int Y1, int X2, int Y2, TConsoleImageRec& Image) const;
  void ClearImage(TConsoleImageRec& Image);
  void WriteImageChar(TConsoleImageRec& Image, Byte Attr, char Ch) const;
  void WriteImageStr(TConsoleImageRec& Image, Byte Attr, std::string_view S) const;
  void SetImageCursor(TConsoleImageRec& Image, Byte X, Byte Y) const;
  void SetImageAttr(TConsoleImageRec& Image, Byte Attr) const;
  void CopyImage(const TConsoleImageRec& Source, TConsoleImageRec& Dest) const;
  void SetImageLine(const TConsoleLineRec& Line, TConsoleImageRec& Image, int Y) const;
  void RestoreScreenLine(const TConsoleImageRec& Image, int Y);
  void LoadCrunchedImage(const Byte* Data, int Size, Byte X2, Byte X1, Byte Y1);

 private:
  void QueueByte(Byte B);
  // Prints B as a cell at the cursor and moves the cursor on.
  void PutCell(Byte B);
  void StoreCell(int X, int Y, Byte Attr, Byte Ch);

  TOutputSink Sink;
};
