// The terminal output object and the process start-up's terminal handling.
#include "m_Output_Linux.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <iterator>
#include <utility>

#include "wImageBuf.h"
#include "wScratchFiles.h"
#include "wSignalsHeld.h"
#include "wStrUtil.h"

namespace {

constexpr char kEsc = '\x1b';
constexpr int kBufSize = 1024;
constexpr char kAnsiDigit[] = "04261537";


// The make-raw transformation: no input translation or flow control, no
// output processing, no echo, no canonical mode, no signal keys, no extended
// input processing, 8-bit characters without parity, reads return after one
// byte with no timer.
void MakeRaw(termios& T) {
  T.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  T.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  T.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  T.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  T.c_cflag |= CS8;
  T.c_cc[VMIN] = 1;
  T.c_cc[VTIME] = 0;
}

std::string Num(int N) { return std::to_string(N); }

// The palette parameters of attribute A's foreground (30..37, 90..97) and
// background (40..47).
std::string PaletteFore(Byte A) { return {(A & 8) ? '9' : '3', kAnsiDigit[A & 7]}; }
std::string PaletteBack(Byte A) { return {'4', kAnsiDigit[(A >> 4) & 7]}; }

// The SGR parameters of attribute A in palette colours from a reset: the
// foreground, the background and, for bit 7, blink.
std::string PaletteParams(Byte A) { return PaletteFore(A) + ';' + PaletteBack(A) + ((A & 0x80) ? ";5" : ""); }

// The shortest change from Old to New in palette colours: each part that
// changes (foreground, background, blink) as its own parameter, or a reset
// and the whole of New where that is shorter.
std::string PaletteAttrChange(Byte Old, Byte New) {
  std::string P;
  auto Add = [&P](std::string_view Code) {
    if (!P.empty()) P += ';';
    P += Code;
  };
  if ((New & 15) != (Old & 15)) Add(PaletteFore(New));
  if ((New & 0x70) != (Old & 0x70)) Add(PaletteBack(New));
  if ((New & 0x80) != (Old & 0x80)) Add((New & 0x80) ? "5" : "25");
  const std::string Reset = "0;" + PaletteParams(New);
  return std::string{kEsc, '['} + (Reset.size() < P.size() ? Reset : P) + 'm';
}

// The bytes that give the terminal attribute 7 from any state: a reset, and
// in palette colours grey on black named as such.
std::string PlainColours(TTermColours Colours) {
  return Colours == TTermColours::Palette ? std::string{kEsc, '['} + "0;" + PaletteParams(7) + 'm'
                                          : std::string("\x1b[0m");
}

// The settings found by the process start-up, put back on every way out, and
// the raw settings the start-up made of them, taken again after a stop.
termios StartupTermInfo{};
termios StartupRawTermInfo{};
volatile std::sig_atomic_t HaveStartupTermInfo = 0;
// Set while the run holds the terminal in raw mode: from the start-up until
// the settings are put back for good. A stop hands the terminal back and a
// continue takes it again only while it is set.
volatile std::sig_atomic_t HoldingTerminal = 0;
// Set once the program has written to the terminal since it last left the
// terminal in its own colours: the pen may then hold one of the editor's.
volatile std::sig_atomic_t PenMayBeEditors = 0;
bool StartupHooksInstalled = false;

// The signals that end the process: the requests to end and the fatal
// faults (an abort, a bad memory access, a bad instruction or operation).
// SIGXFSZ is not one: it is ignored, so a write past the file-size limit
// fails (EFBIG) as a write to a full disk does, and the save says so.
const int kEndSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGABRT, SIGSEGV,
                           SIGBUS, SIGFPE,  SIGILL, SIGTRAP, SIGSYS,  SIGXCPU};
// The other signals whose default action ends the process (with the
// real-time signals, whose numbers are known only at run time): each is a
// request to end like SIGTERM.
const int kOtherEndSignals[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPOLL, SIGPIPE,
#ifdef SIGSTKFLT
                                SIGSTKFLT,
#endif
#ifdef SIGPWR
                                SIGPWR,
#endif
};
// The range of the real-time signals, read once at start-up so that the
// handlers need not ask the C library.
int RealTimeMin = 0, RealTimeMax = -1;
// The handlers found before ours, by signal number, put back before the
// signal goes on.
struct sigaction PreviousActions[NSIG];
// Every signal the start-up handles: while one of its handlers runs, the
// others wait, so that none is cut off halfway.
sigset_t HandledSignals;

// Whether the terminal is asked to send Alt with a key as ESC and the key
// (decided once from TERM), and whether it stands asked now: from the
// request until the terminal's own mode is given back, which every way out
// does. The request saves the terminal's own mode first and the way out
// restores it, so a terminal that had the mode on keeps it and one that had
// it off gets it off again. The terminal keeps one saved mode, and a
// restore with nothing saved turns the mode off: the mode is saved only
// while it stands given back, and restored only while it stands asked.
volatile std::sig_atomic_t AskMetaSendsEscape = 0;
volatile std::sig_atomic_t MetaSendsEscapeOn = 0;
constexpr char kMetaSendsEscapeSaveAndAsk[] = "\x1b[?1036s\x1b[?1036h";
constexpr char kMetaSendsEscapeAskAgain[] = "\x1b[?1036h";
constexpr char kMetaSendsEscapeGiveBack[] = "\x1b[?1036r";

volatile std::sig_atomic_t WindowSizeChanged = 0;
volatile std::sig_atomic_t TerminalContinued = 0;
// The handlers that note something for the key wait also write a byte here
// (read end first), so that a wait that has already looked at what was
// noted, and is about to block, wakes up all the same. Both ends are
// non-blocking: when the pipe is full a wake is already waiting.
int WakePipe[2] = {-1, -1};

// Wakes the key wait; safe in a signal handler (errno is kept).
void WakeKeyWait() {
  if (WakePipe[1] < 0) return;
  const int SavedErrno = errno;
  const char B = 0;
  if (write(WakePipe[1], &B, 1) < 0) {
    // full: a wake is waiting already
  }
  errno = SavedErrno;
}

// What the ways out leave on a terminal emulator (and the signals and a stop
// on every terminal): the terminal's own colours, the screen cleared in them
// and the cursor at the top left.
constexpr std::string_view kPlainClearedScreen = "\x1b[0m\x1b[2J\x1b[H";

// The character-set mode sent at start: the console's null mapping, so that
// bytes 128..255 show as the font's CP437 glyphs. A UTF-8 terminal gets no
// switch: its glyphs come as UTF-8.
std::string_view CharsetMode(TTermCharset Charset) {
  return Charset == TTermCharset::Utf8 ? std::string_view() : std::string_view("\x1b(U");
}

// One write of Size bytes, made only when the terminal takes it at once, so
// that a terminal gone with a hang-up, or one nobody reads, never holds the
// process up; poll and write are safe in a signal handler. True when bytes went.
bool WriteIfReady(const char* Data, std::size_t Size) {
  pollfd Fd{STDOUT_FILENO, POLLOUT, 0};
  if (poll(&Fd, 1, 0) != 1 || (Fd.revents & POLLOUT) == 0) return false;
  return write(STDOUT_FILENO, Data, Size) > 0;
}

// Leaves the screen as Exit does, also from a signal handler. What the write
// gives back is of no use any more.
void ClearScreenOnSignal() {
  if (!HaveStartupTermInfo) return;  // no terminal to clear: output goes elsewhere
  if (WriteIfReady(kPlainClearedScreen.data(), kPlainClearedScreen.size())) PenMayBeEditors = 0;
}

// True when Data holds a colour change (a CSI sequence ending in "m").
bool ChangesColour(std::string_view Data) {
  for (std::size_t At = Data.find("\x1b["); At != std::string_view::npos; At = Data.find("\x1b[", At)) {
    At += 2;
    while (At < Data.size() && Data[At] >= 0x20 && Data[At] <= 0x3F) ++At;
    if (At < Data.size() && Data[At] == 'm') return true;
  }
  return false;
}

// A terminal emulator left by a way out that does not clear the screen (the
// end of input, a fault) gets its own colours back for what follows; the
// Linux console and the PC and BBS terminals are left as they were.
void GiveBackPen() {
  if (!HaveStartupTermInfo || !PenMayBeEditors || TerminalColours() != TTermColours::Palette) return;
  if (WriteIfReady("\x1b[0m", 4)) PenMayBeEditors = 0;
}

// Gives the terminal its own Alt keys back, also from a signal handler. The
// signals wait from the look at the mark until it is cleared, which is only
// once the restore has gone out: a handler never finds the mode given back
// while the bytes are still to be sent, nor sends them twice. A restore the
// terminal did not take leaves the mark, so the next way out sends it and a
// continue does not save the editor's own mode over the terminal's.
void GiveBackMetaSendsEscape() {
  const TSignalsHeld Held;
  if (MetaSendsEscapeOn && WriteIfReady(kMetaSendsEscapeGiveBack, sizeof kMetaSendsEscapeGiveBack - 1))
    MetaSendsEscapeOn = 0;
}

// The terminal first, then this run's scratch files.
extern "C" void RestoreAtExit() {
  TerminalRestore();
  RemoveScratchFiles();
}

// Calls Use with every signal that ends the process unless it is handled.
template <typename TUse>
void ForEachEndSignal(TUse Use) {
  for (const int Sig : kEndSignals) Use(Sig);
  for (const int Sig : kOtherEndSignals) Use(Sig);
  for (int Sig = RealTimeMin; Sig <= RealTimeMax; ++Sig) Use(Sig);
}

bool IsOtherEndSignal(int Sig) {
  if (Sig >= RealTimeMin && Sig <= RealTimeMax) return true;
  for (const int S : kOtherEndSignals)
    if (S == Sig) return true;
  return false;
}

// The requests to end (the terminal closed, a kill, an interrupt, any other
// signal that ends a process unless it is handled) take this run's scratch
// files with them; a fault or a quit leaves them, as what may be left of the
// user's work.
bool IsRequestToEnd(int Sig) { return Sig == SIGHUP || Sig == SIGTERM || Sig == SIGINT || IsOtherEndSignal(Sig); }

extern "C" void NoteWindowSizeChange(int) {
  WindowSizeChanged = 1;
  WakeKeyWait();
}

struct TCellTables {
  TCellBytes Cp437[256];
  TCellBytes Utf8[256];
};

const TCellTables& CellTables() {
  static const TCellTables Tables = [] {
    TCellTables T{};
    for (int B = 0; B < 256; ++B) {
      const Byte Ch = static_cast<Byte>(B);
      T.Cp437[B] = TCellBytes{1, {static_cast<char>(IsUnsafeCellByte(Ch) ? ' ' : Ch), 0, 0}};
      std::string U;
      AppendUtf8(U, B == 0 ? U' ' : Cp437ToUnicode(Ch));
      TCellBytes& C = T.Utf8[B];
      C.Len = static_cast<Byte>(U.size());
      std::memcpy(C.Bytes, U.data(), U.size());
    }
    return T;
  }();
  return Tables;
}

// Restores the terminal and, on a request to end, removes this run's
// scratch files (tcsetattr, lstat, unlink, sigaction and raise are safe in a
// signal handler), then lets the signal end the process as it would have
// without this handler: the handler found before is put back and the
// signal raised again is delivered to it once this handler returns (a
// fault repeats on its own when its instruction runs again).
extern "C" void RestoreOnSignal(int Sig) {
  HoldingTerminal = 0;  // handed back for good: a continue must not take it again
  // A request to end hands the terminal back as Exit does: the picture goes.
  if (IsRequestToEnd(Sig)) ClearScreenOnSignal();
  GiveBackPen();
  GiveBackMetaSendsEscape();
  if (HaveStartupTermInfo) tcsetattr(STDOUT_FILENO, TCSANOW, &StartupTermInfo);
  if (IsRequestToEnd(Sig)) RemoveScratchFiles();
  if (Sig > 0 && Sig < NSIG) sigaction(Sig, &PreviousActions[Sig], nullptr);
  raise(Sig);
}

// A stop from outside (job control's SIGTSTP) hands the terminal back as
// Exit does, then stops the process. It stops by SIGSTOP, which no process
// group drops: a SIGTSTP with its default action is dropped in a group that
// no shell controls, and whoever sent the stop can continue the process.
// The continue is handled once this handler is over (SIGCONT waits for it).
// A continue sent while this handler runs is waiting then, and a SIGSTOP
// would throw it away and stop the process until the next one: the process
// does not stop at all, and the continue takes the terminal again.
// poll, write, tcsetattr, sigpending and raise are safe in a signal handler.
extern "C" void StopOnSignal(int) {
  const int SavedErrno = errno;
  if (HoldingTerminal) {
    ClearScreenOnSignal();
    GiveBackMetaSendsEscape();
    tcsetattr(STDOUT_FILENO, TCSANOW, &StartupTermInfo);
  }
  sigset_t Waiting;
  if (sigpending(&Waiting) != 0 || sigismember(&Waiting, SIGCONT) != 1) raise(SIGSTOP);
  errno = SavedErrno;
}

// A continue (after any stop) makes the terminal raw again with the settings
// of the start-up and notes that its screen (and its modes) are to be sent
// again; the program does that when it next waits for a key, so that nothing
// lands inside output cut short by the stop.
extern "C" void TakeTerminalOnContinue(int) {
  const int SavedErrno = errno;
  if (HoldingTerminal) {
    tcsetattr(STDOUT_FILENO, TCSANOW, &StartupRawTermInfo);
    TerminalContinued = 1;
    WakeKeyWait();
  }
  errno = SavedErrno;
}

// Installs Handler for Sig with every handled signal held off while it runs
// and no restart of the system call it cuts short, so that a blocked key
// wait wakes up. With KeepIgnored a signal ignored at start stays ignored.
void HandleSignal(int Sig, void (*Handler)(int), int Flags, bool KeepIgnored) {
  struct sigaction& Old = PreviousActions[Sig];
  if (sigaction(Sig, nullptr, &Old) != 0) return;
  if (KeepIgnored && !(Old.sa_flags & SA_SIGINFO) && Old.sa_handler == SIG_IGN) return;
  struct sigaction Act {};
  Act.sa_handler = Handler;
  Act.sa_mask = HandledSignals;
  Act.sa_flags = Flags;
  sigaction(Sig, &Act, nullptr);
}

}  // namespace

void WriteStdout(std::string_view Data) {
  if (ChangesColour(Data)) PenMayBeEditors = 1;
  const char* P = Data.data();
  std::size_t Left = Data.size();
  while (Left > 0) {
    ssize_t N = write(STDOUT_FILENO, P, Left);
    if (N > 0) {
      P += N;
      Left -= static_cast<std::size_t>(N);
    } else if (N < 0 && errno == EINTR) {
      continue;
    } else if (N < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd Fd{STDOUT_FILENO, POLLOUT, 0};
      poll(&Fd, 1, -1);
    } else {
      return;  // the descriptor is gone or broken; nothing more can be sent
    }
  }
}

bool IsUnsafeCellByte(Byte Ch) {
  switch (Ch) {
    case 0x00: case 0x07: case 0x08: case 0x09: case 0x0A: case 0x0B: case 0x0C:
    case 0x0D: case 0x0E: case 0x0F: case 0x18: case 0x1A: case 0x1B: case 0x7F:
    case 0x9B:
      return true;
    default:
      return false;
  }
}

void TerminalStartup(int& Cols, int& Rows) {
  if (!HaveStartupTermInfo && isatty(STDOUT_FILENO) && tcgetattr(STDOUT_FILENO, &StartupTermInfo) == 0) {
    HaveStartupTermInfo = 1;
  }
  if (HaveStartupTermInfo) {
    StartupRawTermInfo = StartupTermInfo;
    MakeRaw(StartupRawTermInfo);
    tcsetattr(STDOUT_FILENO, TCSANOW, &StartupRawTermInfo);
    HoldingTerminal = 1;
  }
  if (!StartupHooksInstalled) {
    StartupHooksInstalled = true;
    SetTerminalCharset(ChooseTermCharsetFromEnvironment());
    const char* Term = std::getenv("TERM");
    SetTerminalColours(ChooseTermColours(Term != nullptr ? Term : ""));
    AskMetaSendsEscape = AsksMetaSendsEscape(Term != nullptr ? Term : "") ? 1 : 0;
    std::atexit(RestoreAtExit);
    RealTimeMin = SIGRTMIN;
    RealTimeMax = SIGRTMAX;
    sigemptyset(&HandledSignals);
    ForEachEndSignal([](int Sig) { sigaddset(&HandledSignals, Sig); });
    sigaddset(&HandledSignals, SIGTSTP);
    sigaddset(&HandledSignals, SIGCONT);
    ForEachEndSignal([](int Sig) { HandleSignal(Sig, RestoreOnSignal, SA_RESETHAND, true); });
    HandleSignal(SIGTSTP, StopOnSignal, 0, true);
    // Whatever stopped the process, the terminal is taken again.
    HandleSignal(SIGCONT, TakeTerminalOnContinue, 0, false);
    // A file-size limit only makes a write fail (EFBIG), and the save says so.
    std::signal(SIGXFSZ, SIG_IGN);
    // The key wait's wake-up; without it the wait still wakes for a signal
    // that comes while it blocks.
    if (pipe2(WakePipe, O_NONBLOCK | O_CLOEXEC) != 0) WakePipe[0] = WakePipe[1] = -1;
    // Only noted here; the program repaints when it next waits for a key.
    struct sigaction Act {};
    Act.sa_handler = NoteWindowSizeChange;
    sigemptyset(&Act.sa_mask);
    sigaction(SIGWINCH, &Act, nullptr);
  }
  // Taken with raw mode: Alt keys as ESC and the key.
  if (!MetaSendsEscapeOn) RequestMetaSendsEscape();
  if (!ReadWindowSize(Cols, Rows)) {
    Cols = 80;
    Rows = 25;
  }
}

bool ReadWindowSize(int& Cols, int& Rows) {
  winsize Ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &Ws) != 0 || Ws.ws_col == 0 || Ws.ws_row == 0) return false;
  Cols = Ws.ws_col;
  Rows = Ws.ws_row;
  return true;
}

bool WindowFits(int Cols, int Rows) { return Cols >= ScreenCols && Rows >= ScreenRows; }

std::string WindowTooSmallText(int Cols, int Rows) {
  return "needs a terminal of at least " + Num(ScreenCols) + "x" + Num(ScreenRows) + "; this one is " + Num(Cols) +
         "x" + Num(Rows);
}

std::string ResizeRequest(int Rows) { return "\x1b[8;" + Num(Rows) + ";80t"; }

bool TerminalEnsureSize(int& Cols, int& Rows) {
  if (WindowFits(Cols, Rows)) return true;
  WriteStdout(ResizeRequest(25));
  // A terminal that obeys does so at once; give it a moment, no more.
  constexpr int kTries = 25, kStepMS = 20;
  for (int I = 0; I < kTries; ++I) {
    pollfd None{};
    poll(&None, 0, kStepMS);
    ReadWindowSize(Cols, Rows);
    if (WindowFits(Cols, Rows)) return true;
  }
  return false;
}

bool TakeWindowSizeChange() {
  if (!WindowSizeChanged) return false;
  WindowSizeChanged = 0;
  return true;
}

const TCellBytes* CellBytesFor(TTermCharset Charset) {
  return Charset == TTermCharset::Utf8 ? CellTables().Utf8 : CellTables().Cp437;
}

void TerminalRestore() {
  HoldingTerminal = 0;
  GiveBackPen();
  GiveBackMetaSendsEscape();
  if (HaveStartupTermInfo) tcsetattr(STDOUT_FILENO, TCSANOW, &StartupTermInfo);
}

// Asks the terminal for Alt as ESC and the key while the run holds it: with
// its own mode saved first when that stands given back, or again alone when
// the mode was never given back (a stop the editor did not see, SIGSTOP),
// so the saved mode stays the terminal's own. The signals wait meanwhile,
// so the request and its mark are never parted by a handler that gives the
// mode back.
void RequestMetaSendsEscape() {
  if (!AskMetaSendsEscape || !HoldingTerminal) return;
  const TSignalsHeld Held;
  if (!HoldingTerminal) return;
  if (MetaSendsEscapeOn)
    WriteIfReady(kMetaSendsEscapeAskAgain, sizeof kMetaSendsEscapeAskAgain - 1);
  else if (WriteIfReady(kMetaSendsEscapeSaveAndAsk, sizeof kMetaSendsEscapeSaveAndAsk - 1))
    MetaSendsEscapeOn = 1;
}

int KeyWaitWakeDescriptor() { return WakePipe[0]; }

void DrainKeyWaitWakes() {
  if (WakePipe[0] < 0) return;
  char Buf[64];
  while (read(WakePipe[0], Buf, sizeof Buf) > 0) {
  }
}

bool TakeTerminalContinued() {
  if (!TerminalContinued) return false;
  TerminalContinued = 0;
  return true;
}

// ---------------------------------------------------------------------------

TOutputLinux::TOutputLinux(bool Active, TOutputSink Sink, TTermCharset Charset, TTermColours Colours)
    : Charset(Charset), Colours(Colours), Sink(std::move(Sink)), CellBytes(CellBytesFor(Charset)) {
  SetRawMode(true);
  this->Active = Active;
  OutBufLen = 0;
  TextAttr = 7;
  WinTop = 1;
  WinBot = 25;
  ScreenSize = 25;
  PipeChar = '|';
  RawWriteStr(std::string(CharsetMode(Charset)) + PlainColours(Colours));
  ClearScreen();
}

TOutputLinux::~TOutputLinux() {
  BufFlush();
  SetRawMode(false);
}

void TOutputLinux::SetRawMode(bool On) {
  if (On) {
    // Without a terminal on standard output (tests, pipes) there is nothing
    // to switch and nothing to put back.
    HaveTermInfo = isatty(STDOUT_FILENO) && tcgetattr(STDOUT_FILENO, &TermInfo) == 0;
    if (!HaveTermInfo) return;
    termios Raw = TermInfo;
    MakeRaw(Raw);
    tcsetattr(STDOUT_FILENO, TCSANOW, &Raw);
  } else if (HaveTermInfo) {
    tcsetattr(STDOUT_FILENO, TCSANOW, &TermInfo);
  }
}

// ---- buffer ---------------------------------------------------------------

void TOutputLinux::BufAddStr(std::string_view S) {
  if (!Active) return;  // an inactive object queues nothing
  std::size_t I = 0;
  while (I < S.size()) {
    if (OutBufLen >= kBufSize) BufFlush();
    std::size_t N = std::min<std::size_t>(S.size() - I, kBufSize - OutBufLen);
    std::memcpy(OutBuffer + OutBufLen, S.data() + I, N);
    OutBufLen = static_cast<std::uint16_t>(OutBufLen + N);
    I += N;
  }
}

void TOutputLinux::QueueByte(Byte B) {
  if (!Active) return;
  if (OutBufLen >= kBufSize) BufFlush();
  OutBuffer[OutBufLen++] = B;
}

void TOutputLinux::QueueCell(Byte B) {
  if (!Active) return;
  const TCellBytes& C = CellBytes[B];
  // A character's bytes go out in one write.
  if (OutBufLen + C.Len > kBufSize) BufFlush();
  std::memcpy(OutBuffer + OutBufLen, C.Bytes, C.Len);
  OutBufLen = static_cast<std::uint16_t>(OutBufLen + C.Len);
}

void TOutputLinux::BufFlush() {
  if (OutBufLen == 0) return;
  if (Active) Sink(std::string_view(reinterpret_cast<const char*>(OutBuffer), OutBufLen));
  OutBufLen = 0;
}

void TOutputLinux::RawWriteStr(std::string_view S) {
  if (!S.empty()) Sink(S);
}

// ---- attribute, cursor, window --------------------------------------------

std::string TOutputLinux::AttrToAnsi(Byte Attr) const {
  if (Attr == TextAttr) return {};
  if (Colours == TTermColours::Palette) return PaletteAttrChange(TextAttr, Attr);
  int FG = Attr & 15, BG = Attr >> 4;
  int OldFG = TextAttr & 15, OldBG = TextAttr >> 4;
  std::string P;
  auto Add = [&P](const std::string& Code) {
    if (!P.empty()) P += ';';
    P += Code;
  };
  if (OldFG != 7 || FG == 7 || (OldFG > 7 && FG < 8) || (OldBG > 7 && BG < 8)) {
    P = "0";
    OldFG = 7;
    OldBG = 0;
  }
  if (FG > 7 && OldFG < 8) {
    Add("1");
    OldFG |= 8;
  }
  if ((BG & 8) != (OldBG & 8)) {
    Add("5");
    OldBG |= 8;
  }
  if (FG != OldFG) Add(std::string{'3', kAnsiDigit[FG & 7]});
  if (BG != OldBG) Add(std::string{'4', kAnsiDigit[BG & 7]});
  return std::string{kEsc, '['} + P + 'm';
}

void TOutputLinux::SetTextAttr(Byte Attr) {
  if (Attr == TextAttr) return;
  BufAddStr(AttrToAnsi(Attr));
  TextAttr = Attr;
}

void TOutputLinux::CursorXY(int X, int Y) {
  X = std::clamp(X, 1, 80);
  Y = std::clamp(Y, 1, 25);
  BufAddStr(std::string{kEsc, '['} + Num(Y) + ';' + Num(X) + 'H');
  BufFlush();
  CursorX = static_cast<Byte>(X);
  CursorY = static_cast<Byte>(Y);
}

void TOutputLinux::ClearScreen() {
  BufFlush();
  const TCharInfo Blank{TextAttr, ' '};
  if (WinTop == 1 && WinBot == 25) {
    BufAddStr("\x1b[2J");
    for (auto& Line : Buffer.Line) std::fill(std::begin(Line.Cell), std::end(Line.Cell), Blank);
  } else {
    for (int Y = WinTop; Y <= WinBot; ++Y) {
      BufAddStr(std::string{kEsc, '['} + Num(Y) + ";1H\x1b[K");
      if (Y >= 1 && Y <= ImageRows) {
        auto& Line = Buffer.Line[Y - 1];
        std::fill(std::begin(Line.Cell), std::end(Line.Cell), Blank);
      }
    }
  }
  CursorXY(1, WinTop);
}

void TOutputLinux::ClearScreenToLeave() {
  if (Colours != TTermColours::Palette) {
    // The reset of these terminals is grey on black: attribute 7 is their own.
    SetTextAttr(7);
    ClearScreen();
    return;
  }
  BufFlush();
  BufAddStr(kPlainClearedScreen);
  BufFlush();
  if (Active) PenMayBeEditors = 0;
  TextAttr = 7;
  const TCharInfo Blank{TextAttr, ' '};
  for (auto& Line : Buffer.Line) std::fill(std::begin(Line.Cell), std::end(Line.Cell), Blank);
  CursorX = 1;
  CursorY = 1;
}

void TOutputLinux::ClearEOL() { BufAddStr("\x1b[K"); }

void TOutputLinux::SetWindowTitle(const std::string& /*Title*/) {}

// ---- text -----------------------------------------------------------------

void TOutputLinux::StoreCell(int X, int Y, Byte Attr, Byte Ch) {
  // The cursor row can pass row 50 when the scroll window reaches beyond it.
  if (InImage(X, Y)) Buffer.Line[Y - 1].Cell[X - 1] = TCharInfo{Attr, Ch};
}

void TOutputLinux::WriteChar(char Ch) {
  const Byte B = static_cast<Byte>(Ch);
  switch (B) {
    case 8:
      QueueByte(B);
      if (CursorX >= 2) --CursorX;
      return;
    case 10:
      QueueByte(B);
      if (CursorY < WinBot) ++CursorY;
      BufFlush();
      return;
    case 13:
      QueueByte(B);
      CursorX = 1;
      return;
    default:
      break;
  }
  PutCell(B);
}

void TOutputLinux::PutCell(Byte B) {
  // A byte the terminal would act on is shown as a blank (or, on a UTF-8
  // terminal, as its glyph); the shadow screen keeps what was printed.
  QueueCell(B);
  StoreCell(CursorX, CursorY, TextAttr, B);
  if (CursorX >= 80) {
    CursorX = 1;
    if (CursorY < WinBot) ++CursorY;
    BufFlush();
  } else {
    ++CursorX;
  }
}

void TOutputLinux::WriteStr(std::string_view S) {
  for (char Ch : S) WriteChar(Ch);
  BufFlush();
}

void TOutputLinux::WriteLine(std::string_view S) {
  std::string T(S);
  T += "\r\n";
  if (T.size() > 255) T.resize(255);
  for (char Ch : T) WriteChar(Ch);
}

void TOutputLinux::WriteXY(int X, int Y, Byte Attr, std::string_view S) {
  const Byte SavedAttr = TextAttr, SavedX = CursorX, SavedY = CursorY;
  CursorXY(X, Y);
  SetTextAttr(Attr);
  // Text at a position is cells: BS, LF and CR in it are shown, not obeyed.
  for (char Ch : S) PutCell(static_cast<Byte>(Ch));
  BufFlush();
  SetTextAttr(SavedAttr);
  CursorXY(SavedX, SavedY);
}

void TOutputLinux::WritePipe(std::string_view S) {
  std::size_t I = 0;
  while (I < S.size()) {
    if (S[I] != PipeChar) {
      WriteChar(S[I++]);
      continue;
    }
    std::string_view Code = S.substr(I + 1, 2);
    const int N = static_cast<Byte>(StrToNum(Code));
    const bool Colour =
        Code == "00" || (N >= 1 && N <= 23 && Code[0] != '&' && Code[0] != '$');
    if (!Colour) {
      WriteChar(S[I++]);  // the pipe as text; the code's characters follow as text
      continue;
    }
    SetTextAttr(PipeCodeAttr(TextAttr, N));
    I += 1 + Code.size();
  }
  BufFlush();
}

void TOutputLinux::WriteXYPipe(int X, int Y, Byte Attr, int Width, std::string_view S) {
  const Byte SavedAttr = TextAttr, SavedX = CursorX, SavedY = CursorY;
  CursorXY(X, Y);
  SetTextAttr(Attr);
  std::size_t I = 0;
  while (I < S.size() && Width > 0) {
    if (S[I] == PipeChar) {
      std::string_view Code = S.substr(I + 1, 2);
      const int N = static_cast<Byte>(StrToNum(Code));
      if (Code == "00" || N != 0) {
        SetTextAttr(PipeCodeAttr(TextAttr, N));
        I += 1 + Code.size();
        continue;
      }
    }
    // Each character takes one column, so one the terminal would act on goes
    // out as a blank.
    QueueCell(static_cast<Byte>(S[I++]));
    --Width;
  }
  for (; Width > 0; --Width) QueueByte(' ');
  SetTextAttr(SavedAttr);
  CursorXY(SavedX, SavedY);
}

// ---- shadow-screen reads ----------------------------------------------------

Byte TOutputLinux::ReadAttrXY(int X, int Y) const {
  return InImage(X, Y) ? Buffer.Line[Y - 1].Cell[X - 1].Attr : 0;
}

char TOutputLinux::ReadCharXY(int X, int Y) const {
  return InImage(X, Y) ? static_cast<char>(Buffer.Line[Y - 1].Cell[X - 1].Ch) : ' ';
}

// ---- screen images --------------------------------------------------------

namespace {

// The screen columns (or rows) of a region From..To that lie inside 1..Limit
// and whose image position (counted from From) lies inside 1..Limit too.
struct Span {
  int First, Last;
};
Span Clip(int From, int To, int Limit) {
  return {std::max(From, 1), std::min({To, Limit, From + Limit - 1})};
}

}  // namespace

void TOutputLinux::GetFullScreenImage(TConsoleImageRec& Image) const {
  ImageClear(Image);
  std::memcpy(&Image.Data.Line[0], &Buffer.Line[0], 25 * sizeof(TConsoleLineRec));
  Image.CursorX = CursorX;
  Image.CursorY = CursorY;
  Image.CursorA = TextAttr;
  Image.X1 = 1;
  Image.X2 = 80;
  Image.Y1 = 1;
  Image.Y2 = 25;
}

void TOutputLinux::PutScreenImage(const TConsoleImageRec& Image) {
  const Span Cols = Clip(Image.X1, Image.X2, ScreenCols);
  const Span Rows = Clip(Image.Y1, Image.Y2, ImageRows);
  if (Cols.First <= Cols.Last) {
    for (int Y = Rows.First; Y <= Rows.Last; ++Y) {
      CursorXY(Cols.First, Y);
      const TConsoleLineRec& Src = Image.Data.Line[Y - Image.Y1];
      for (int X = Cols.First; X <= Cols.Last; ++X) {
        const TCharInfo& C = Src.Cell[X - Image.X1];
        Buffer.Line[Y - 1].Cell[X - 1] = C;
        SetTextAttr(C.Attr);
        QueueCell(C.Ch);
      }
    }
  }
  SetTextAttr(Image.CursorA);
  CursorXY(Image.CursorX, Image.CursorY);
}

void TOutputLinux::WriteImageCharXY(TConsoleImageRec& Image, int X, int Y, Byte Attr, char Ch) const {
  ImageWriteCell(Image, X, Y, Attr, static_cast<Byte>(Ch));
}

void TOutputLinux::WriteImageXY(TConsoleImageRec& Image, int X, int Y, Byte Attr, std::string_view S) const {
  for (std::size_t I = 0; I < S.size(); ++I) WriteImageCharXY(Image, X + static_cast<int>(I), Y, Attr, S[I]);
}

void TOutputLinux::SetCursorX(int X) { CursorXY(X, CursorY); }

void TOutputLinux::SetCursorY(int Y) { CursorXY(CursorX, Y); }

void TOutputLinux::SetWindow(int /*X1*/, int Y1, int /*X2*/, int Y2, bool Home) {
  WinTop = static_cast<Byte>(Y1);
  WinBot = static_cast<Byte>(Y2);
  BufAddStr(std::string{kEsc, '['} + Num(WinTop) + ';' + Num(WinBot) + 'r');
  if (Home || CursorY < WinTop || CursorY > WinBot) CursorXY(1, WinTop);
}

void TOutputLinux::SetScreenSize(Byte Rows) {
  WinBot = Rows;
  ScreenSize = Rows;
  BufFlush();
  RawWriteStr(ResizeRequest(Rows));
  SetWindow(1, 1, 80, Rows, false);
}

void TOutputLinux::GetScreenImage(int X1, int Y1, int X2, int Y2, TConsoleImageRec& Image) const {
  ImageClear(Image);
  const Span Cols = Clip(X1, X2, ScreenCols);
  const Span Rows = Clip(Y1, Y2, ImageRows);
  for (int Y = Rows.First; Y <= Rows.Last; ++Y) {
    for (int X = Cols.First; X <= Cols.Last; ++X) {
      Image.Data.Line[Y - Y1].Cell[X - X1] = Buffer.Line[Y - 1].Cell[X - 1];
    }
  }
  Image.CursorX = CursorX;
  Image.CursorY = CursorY;
  Image.CursorA = TextAttr;
  Image.X1 = static_cast<Byte>(X1);
  Image.X2 = static_cast<Byte>(X2);
  Image.Y1 = static_cast<Byte>(Y1);
  Image.Y2 = static_cast<Byte>(Y2);
}

void TOutputLinux::ClearImage(TConsoleImageRec& Image) {
  ImageClear(Image);
  ImageResetHeader(Image);
  const TCharInfo Blank{TextAttr, ' '};
  for (auto& Line : Buffer.Line) std::fill(std::begin(Line.Cell), std::end(Line.Cell), Blank);
}

void TOutputLinux::WriteImageChar(TConsoleImageRec& Image, Byte Attr, char Ch) const {
  WriteImageCharXY(Image, Image.CursorX, Image.CursorY, Attr, Ch);
}

void TOutputLinux::WriteImageStr(TConsoleImageRec& Image, Byte Attr, std::string_view S) const {
  for (char Ch : S) WriteImageChar(Image, Attr, Ch);
}

void TOutputLinux::SetImageCursor(TConsoleImageRec& Image, Byte X, Byte Y) const {
  Image.CursorX = X;
  Image.CursorY = Y;
}

void TOutputLinux::SetImageAttr(TConsoleImageRec& Image, Byte Attr) const { Image.CursorA = Attr; }

void TOutputLinux::CopyImage(const TConsoleImageRec& Source, TConsoleImageRec& Dest) const {
  std::memmove(&Dest, &Source, sizeof Dest);
}

void TOutputLinux::SetImageLine(const TConsoleLineRec& Line, TConsoleImageRec& Image, int Y) const {
  if (Y >= 1 && Y <= ImageRows) Image.Data.Line[Y - 1] = Line;
}

void TOutputLinux::RestoreScreenLine(const TConsoleImageRec& Image, int Y) {
  if (Y >= 1 && Y <= ImageRows) Buffer.Line[Y - 1] = Image.Data.Line[Y - 1];
}

// A TheDraw crunched screen: colour codes, row breaks, runs of blanks and of
// one character, and plain characters. Cells that would fall outside 80
// columns or 50 rows are dropped, and a run code cut off by the end of the
// data ends the decoding.
void TOutputLinux::LoadCrunchedImage(const Byte* Data, int Size, Byte X2, Byte X1, Byte Y1) {
  TConsoleImageRec Image{};
  std::uint16_t Col = 1;
  Byte Row = 1;
  Byte Attr = 7;
  auto Put = [&](Byte Ch) {
    if (InImage(Col, Row)) Image.At(Col, Row) = TCharInfo{Attr, Ch};
    ++Col;
  };
  for (int P = 0; P < Size; ++P) {
    const Byte B = Data[P];
    if (B <= 23) {
      Attr = PipeCodeAttr(Attr, B);
    } else if (B == 24) {
      ++Row;
      Col = 1;
    } else if (B == 25) {
      if (P + 1 >= Size) break;
      for (int N = Data[++P]; N >= 0; --N) Put(' ');
    } else if (B == 26) {
      if (P + 2 >= Size) break;
      const int N = Data[++P];
      const Byte Ch = Data[++P];
      for (int K = N; K >= 0; --K) Put(Ch);
    } else if (B >= 32) {
      Put(B);
    }
  }
  if (Row > ScreenSize) Row = ScreenSize;
  Image.CursorX = static_cast<Byte>(Col);
  Image.CursorY = Row;
  Image.CursorA = Attr;
  Image.X1 = X1;
  Image.X2 = X2;
  Image.Y1 = Y1;
  Image.Y2 = Row;
  PutScreenImage(Image);
}

void TOutputLinux::Repaint() {
  TConsoleImageRec Image;
  GetFullScreenImage(Image);
  BufFlush();
  // Cleared in the plain colours, so that what lies outside 80 by 25 is blank.
  BufAddStr(PlainColours(Colours) + "\x1b[2J");
  TextAttr = 7;
  PutScreenImage(Image);
}

void TOutputLinux::SendCharsetMode() {
  BufFlush();
  RawWriteStr(CharsetMode(Charset));
}

void TOutputLinux::ShowNotice(std::string_view Text) {
  BufFlush();
  RawWriteStr(PlainColours(Colours) + "\x1b[2J\x1b[H" + std::string(Text));
}
