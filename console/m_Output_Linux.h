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

#include "wTermCharset.h"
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
// it cannot be read). A terminal that AsksMetaSendsEscape (wTermCharset) for
// the environment's TERM is asked, with raw mode, to save its own Alt mode
// and send Alt with a key as ESC and the key (ESC "[?1036s" ESC "[?1036h");
// every way out below that hands the terminal back (exit, TerminalRestore,
// each signal, a stop) gives it its own mode back (ESC "[?1036r"), and a
// continue leaves the asking again to RequestMetaSendsEscape. From then on:
// - at exit the saved settings are put back, then the scratch files
//   (wScratchFiles) are removed;
// - SIGHUP, SIGTERM, SIGINT and every other signal whose default action ends
//   the process (SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPOLL,
//   SIGPIPE, SIGSTKFLT, SIGPWR, the real-time signals) leave the screen as
//   Exit leaves it (plain attribute, cleared, cursor at the top left), put
//   the saved settings back, remove the scratch files and end the process
//   by the same signal;
// - SIGQUIT and the fatal faults (SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL,
//   SIGTRAP, SIGSYS, SIGXCPU) put the saved settings back and end the
//   process as they would have, leaving the screen and the scratch files;
// - SIGXFSZ is ignored: a write past the file-size limit fails (EFBIG), as
//   one to a full disk does, and the save that made it says so;
// - SIGTSTP (a stop from outside) leaves the screen as Exit does, puts the
//   saved settings back and stops the process (unless a continue came
//   while it did so);
// - SIGCONT (after any stop) makes the terminal raw again as the start-up
//   did; TakeTerminalContinued tells the program to send its screen again;
// - SIGWINCH is noted for TakeWindowSizeChange.
// SIGCONT and SIGWINCH also wake the key wait (KeyWaitWakeDescriptor).
// A signal ignored at start stays ignored (SIGCONT is always watched), and
// while one of these handlers runs the other signals wait for it. Without a
// terminal on standard output nothing is switched and nothing is sent.
void TerminalStartup(int& Cols, int& Rows);

// Puts the settings saved by TerminalStartup back for good (a continue no
// longer takes the terminal again); harmless to call again.
void TerminalRestore();

// The window size of standard output; false when it cannot be read.
bool ReadWindowSize(int& Cols, int& Rows);

// Whether a window of Cols by Rows holds the editor's 80 by 25 screen.
bool WindowFits(int Cols, int Rows);

// Why a window of Cols by Rows cannot show the editor, as the user is told.
std::string WindowTooSmallText(int Cols, int Rows);

// A terminal smaller than 80 by 25 is asked to become 80 by 25 (the resize
// request of SetScreenSize) and its size read again for a short while; Cols
// and Rows get the size it has then. True when it is at least 80 by 25.
bool TerminalEnsureSize(int& Cols, int& Rows);

// True once after each change of the window size (SIGWINCH, watched from
// TerminalStartup on).
bool TakeWindowSizeChange();

// Asks the terminal again to send Alt with a key as ESC and the key, when the
// start-up asked it and the run still holds the terminal (saving its own mode
// first when that was given back at the stop): after a continue,
// from the key wait (never from a signal handler, so that the request never
// lands inside other output).
void RequestMetaSendsEscape();

// A descriptor that becomes readable when a signal has noted something for
// the key wait (a window size change, a continue); -1 before TerminalStartup.
// A wait that blocks for a key polls it beside standard input, so that a
// signal that lands after the wait looked at what was noted, and before it
// blocked, still wakes it.
int KeyWaitWakeDescriptor();
// Empties that descriptor; done before what was noted is looked at again.
void DrainKeyWaitWakes();

// True once after each continue of the process (SIGCONT) while the start-up
// holds the terminal: the terminal is raw again and has lost its picture
// (and the character-set mode) to whatever ran while the process was stopped.
bool TakeTerminalContinued();

// The terminal's resize request: Rows rows of 80 columns.
std::string ResizeRequest(int Rows);

// The bytes that show one character as a cell (at most 3).
struct TCellBytes {
  Byte Len;
  char Bytes[3];
};

// The bytes of each of the 256 characters as a cell. Cp437: the byte itself,
// a blank for a byte the terminal would act on. Utf8: the UTF-8 of the glyph,
// the control bytes' glyphs included, a blank for 0.
const TCellBytes* CellBytesFor(TTermCharset Charset);

class TOutputLinux {
 public:
  // Charset says how cells are sent: as raw CP437 bytes after the console's
  // null mapping (ESC "(U"), or as the UTF-8 of their glyphs. Colours says
  // how attributes are sent (see AttrToAnsi).
  explicit TOutputLinux(bool Active, TOutputSink Sink = WriteStdout,
                        TTermCharset Charset = TerminalCharset(),
                        TTermColours Colours = TerminalColours());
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
  const TTermCharset Charset;
  const TTermColours Colours;

  void SetRawMode(bool On);

  void BufAddStr(std::string_view S);
  void BufFlush();
  void RawWriteStr(std::string_view S);

  // The shortest SGR change from TextAttr to Attr. BoldBright: the bright
  // foregrounds as bold, and a reset (0) wherever a colour or bold must go,
  // the reset being taken to leave grey on black. Palette: each colour as its
  // own palette entry, the foreground 30..37 or 90..97, the background
  // 40..47, attribute bit 7 as blink (5, ended by 25); only what changes is
  // sent, or a reset with both colours where that is shorter.
  std::string AttrToAnsi(Byte Attr) const;
  void SetTextAttr(Byte Attr);
  void CursorXY(int X, int Y);
  void ClearScreen();
  // The last clear before the terminal is handed back: the screen cleared in
  // the plain attribute and the cursor at the top left, as the signals and a
  // stop leave it. A terminal emulator is given its own colours back first
  // (ESC "[0m"), so that the cleared screen and whatever runs after the
  // editor show in them instead of grey on black; the Linux console and the
  // PC and BBS terminals get attribute 7 and ClearScreen, their reset being
  // grey on black. Nothing is to be drawn after it.
  void ClearScreenToLeave();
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

  // Sends rows 1..25 of the shadow screen again on a cleared terminal and
  // leaves attribute and cursor as they were: for a terminal that has lost
  // its picture (its window was resized). The shadow screen is unchanged.
  void Repaint();
  // Sends what is queued, then the character-set mode of the start again
  // (nothing for UTF-8): for a terminal taken back after a stop.
  void SendCharsetMode();
  // Sends what is queued, then Text alone on a cleared terminal in the plain
  // colours, for a window that cannot show the screen. The shadow screen,
  // attribute and cursor fields are left as they were: Repaint brings the
  // screen back.
  void ShowNotice(std::string_view Text);

 private:
  void QueueByte(Byte B);
  // Queues the bytes that show character B as one cell (see CellBytes).
  void QueueCell(Byte B);
  // Prints B as a cell at the cursor and moves the cursor on.
  void PutCell(Byte B);
  void StoreCell(int X, int Y, Byte Attr, Byte Ch);

  TOutputSink Sink;
  // The bytes of each of the 256 characters as a cell, for Charset.
  const TCellBytes* CellBytes;
};
