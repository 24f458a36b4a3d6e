/*
 * Runs a program under a pseudo-terminal and mirrors its output onto a libvterm screen that tests
 * read as CP437 cells. Start opens the terminal pair, builds the argument and environment arrays,
 * then forks; the child makes the slave its controlling terminal and execs. Every wait goes
 * through Pump: it polls the master, ReadAvailable drains it into Feed (raw log, optional CP437
 * translation, libvterm, optional resize requests), and Reap checks for an exit without blocking.
 * Raw only grows, so offsets from Mark stay valid, and HasExited and Status are set once, by Reap.
 */
#include "PtyTerminal.h"

#include "VtScreen.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// The runner's own environment, copied into the child's except for the names the harness sets.
extern char** environ;

namespace pty {

namespace {

using Clock = std::chrono::steady_clock;

// Both pty descriptors are closed by the exec, so the program holds the terminal only through
// descriptors 0-2, which dup2 creates without close-on-exec.
void SetCloseOnExec(int Fd) { fcntl(Fd, F_SETFD, fcntl(Fd, F_GETFD) | FD_CLOEXEC); }

// Makes raw output readable in Dump: ESC as \e, LF as \n plus a real line break, CR as \r, other
// controls and bytes from 0x7F up as \xHH (byte 0x9B prints as "\x9B").
std::string Escaped(std::string_view Bytes) {
  std::string Out;
  char Hex[8];
  for (char C : Bytes) {
    const auto B = static_cast<unsigned char>(C);
    if (B == 27) {
      Out += "\\e";
    } else if (B == '\n') {
      Out += "\\n\n";
    } else if (B == '\r') {
      Out += "\\r";
    } else if (B < 0x20 || B >= 0x7F) {
      std::snprintf(Hex, sizeof Hex, "\\x%02X", B);
      Out += Hex;
    } else {
      Out += C;
    }
  }
  return Out;
}

}  // namespace

TPtyTerminal::TPtyTerminal() {
  // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable buffer.
  std::string Templ = (std::filesystem::temp_directory_path() / "tarvello-e2e-XXXXXX").string();
  if (mkdtemp(Templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  WorkDir = Templ;

  // libvterm takes rows before columns.
  Vt = vterm_new(kRows, kCols);
  vterm_set_utf8(Vt, 1);
  // Bytes libvterm sends back to the host, such as answers to status queries, go to the program
  // through the master.
  vterm_output_set_callback(Vt, &TPtyTerminal::OnTerminalReply, this);
  State = vterm_obtain_state(Vt);
  Screen = vterm_obtain_screen(Vt);
  vterm_screen_reset(Screen, 1);
}

TPtyTerminal::~TPtyTerminal() {
  // After setsid the child leads its own process group, so kill(-Child) also reaches what it
  // started; the blocking Reap leaves no zombie.
  if (Child > 0 && !HasExited) {
    kill(-Child, SIGKILL);
    kill(Child, SIGKILL);
    Reap(true);
  }
  if (Master >= 0) close(Master);
  if (Slave >= 0) close(Slave);
  vterm_free(Vt);
  // The error_code overload keeps the destructor from throwing.
  if (!Keep_) {
    std::error_code Ignored;
    std::filesystem::remove_all(WorkDir, Ignored);
  }
}

void TPtyTerminal::WriteFile(const std::string& Name, std::string_view Bytes) const {
  std::ofstream F(std::filesystem::path(WorkDir) / Name, std::ios::binary);
  F.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

std::string TPtyTerminal::ReadFile(const std::string& Name) const {
  std::ifstream F(std::filesystem::path(WorkDir) / Name, std::ios::binary);
  std::ostringstream S;
  S << F.rdbuf();
  return S.str();
}

bool TPtyTerminal::FileExists(const std::string& Name) const {
  return std::filesystem::exists(std::filesystem::path(WorkDir) / Name);
}

void TPtyTerminal::SetEnv(const std::string& Name, const std::string& Value) {
  // Names may repeat; Start applies them in order, so the last value set wins.
  ExtraEnv.emplace_back(Name, Value);
}

void TPtyTerminal::UseUtf8Terminal() {
  SetEnv("TERM", "xterm-256color");
  SetEnv("LC_ALL", "C.UTF-8");
  SetScreenCharset(TScreenCharset::Utf8);
}

void TPtyTerminal::SetSize(int Cols, int Rows) {
  Cols_ = Cols;
  Rows_ = Rows;
  // Only the emulated screen changes here; before Start, Cols_ and Rows_ also become the size
  // openpty gives the terminal.
  vterm_set_size(Vt, Rows, Cols);
}

void TPtyTerminal::Resize(int Cols, int Rows) {
  SetSize(Cols, Rows);
  winsize Size{};
  Size.ws_row = static_cast<unsigned short>(Rows);
  Size.ws_col = static_cast<unsigned short>(Cols);
  // The kernel sends SIGWINCH to the terminal's foreground process group.
  if (Master >= 0) ioctl(Master, TIOCSWINSZ, &Size);
}

bool TPtyTerminal::Start(const std::string& Program, const std::vector<std::string>& Args) {
  // Child is never reset, so a second Start fails even after the first program has exited.
  if (Child > 0) return false;
  winsize Size{};
  Size.ws_row = static_cast<unsigned short>(Rows_);
  Size.ws_col = static_cast<unsigned short>(Cols_);
  if (openpty(&Master, &Slave, nullptr, nullptr, &Size) != 0) return false;
  SetCloseOnExec(Master);
  SetCloseOnExec(Slave);
  // A non-blocking master lets ReadAvailable stop when nothing is left and lets Write retry
  // instead of hanging.
  fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
  // Taken before the child exists, so InitialTermios shows the settings the program started with.
  tcgetattr(Slave, &Initial);

  // Everything the child needs is built before the fork.
  std::vector<std::string> ArgStore{Program};
  ArgStore.insert(ArgStore.end(), Args.begin(), Args.end());
  // TERM=linux first; each ExtraEnv entry replaces a value or is appended (UseUtf8Terminal turns
  // TERM into xterm-256color).
  std::vector<std::pair<std::string, std::string>> Env{{"TERM", "linux"}};
  for (const auto& E : ExtraEnv) {
    auto It = std::find_if(Env.begin(), Env.end(), [&](const auto& P) { return P.first == E.first; });
    if (It != Env.end()) It->second = E.second;
    else Env.push_back(E);
  }
  std::vector<std::string> EnvStore;
  // Inherited entries with a name the harness sets are dropped, so each such name appears once,
  // with the harness's value.
  for (char** P = environ; *P != nullptr; ++P) {
    const std::string_view V(*P);
    const auto Name = V.substr(0, V.find('='));
    if (std::none_of(Env.begin(), Env.end(), [&](const auto& E) { return E.first == Name; }))
      EnvStore.emplace_back(V);
  }
  for (const auto& [Name, Value] : Env) EnvStore.push_back(Name + "=" + Value);
  std::vector<char*> Argv, Envp;
  for (auto& A : ArgStore) Argv.push_back(A.data());
  Argv.push_back(nullptr);
  for (auto& E : EnvStore) Envp.push_back(E.data());
  Envp.push_back(nullptr);
  const std::string Dir = WorkDir;

  Child = fork();
  if (Child < 0) return false;
  if (Child == 0) {
    // setsid gives the child a new session with no terminal, and TIOCSCTTY makes the slave its
    // controlling terminal, so signals the terminal raises (SIGWINCH, SIGINT) reach it.
    setsid();
    ioctl(Slave, TIOCSCTTY, 0);
    dup2(Slave, 0);
    dup2(Slave, 1);
    dup2(Slave, 2);
    // 126 marks a failed chdir, as 127 marks a failed exec; ExitCode tells them apart.
    if (chdir(Dir.c_str()) != 0) _exit(126);
    // The program starts as from a fresh login shell, whatever the runner
    // ignores or blocks: every signal at its default action (SIGHUP ignored
    // only when asked), none blocked, the real-time signals included. An
    // ignored signal would otherwise pass through the exec and hide what the
    // program itself does about it.
    struct sigaction Default {};
    Default.sa_handler = SIG_DFL;
    sigemptyset(&Default.sa_mask);
    // SIGKILL and SIGSTOP are skipped because their action cannot be changed.
    for (int Sig = 1; Sig <= SIGRTMAX; ++Sig)
      if (Sig != SIGKILL && Sig != SIGSTOP) sigaction(Sig, &Default, nullptr);
    if (IgnoreHangup) {
      struct sigaction Ignore = Default;
      Ignore.sa_handler = SIG_IGN;
      sigaction(SIGHUP, &Ignore, nullptr);
    }
    sigset_t None;
    sigemptyset(&None);
    sigprocmask(SIG_SETMASK, &None, nullptr);
    // execve does no PATH search; a relative Program resolves against Dir, since chdir ran first.
    execve(Argv[0], Argv.data(), Envp.data());
    _exit(127);
  }
  return true;
}

// A write may take part of the bytes or none while the pty input is full; the loop pumps output
// meanwhile and gives up after kWaitMs.
void TPtyTerminal::Write(std::string_view Bytes) {
  const auto Deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!Bytes.empty() && Master >= 0) {
    const ssize_t N = write(Master, Bytes.data(), Bytes.size());
    if (N > 0) {
      Bytes.remove_prefix(static_cast<std::size_t>(N));
    } else if (N < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    } else {
      if (Clock::now() > Deadline) return;
      Pump(5);  // the program is busy: let it drain its input
    }
  }
}

void TPtyTerminal::WriteEsc() {
  Write("\x1b");
  Pause(kEscPauseMs);
}

void TPtyTerminal::WriteKeys(const std::vector<std::string>& Keys, int GapMs) {
  for (const auto& K : Keys) {
    Write(K);
    // A lone Esc waits at least kEscPauseMs: with GapMs 20 the pause is 60 ms.
    Pause(K == keys::Esc ? std::max(GapMs, kEscPauseMs) : GapMs);
  }
}

void TPtyTerminal::Pause(int Ms) {
  const auto End = Clock::now() + std::chrono::milliseconds(Ms);
  // The cast truncates, so 0.4 ms left would give a zero timeout and a busy spin; adding 1 keeps
  // each poll at 1 ms or more.
  for (auto Now = Clock::now(); Now < End; Now = Clock::now())
    Pump(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(End - Now).count()) + 1);
}

bool TPtyTerminal::WaitUntil(const std::function<bool()>& Done, int TimeoutMs) {
  const auto Deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  for (;;) {
    // Reading before the first check lets output that has already arrived satisfy Done without any
    // wait.
    ReadAvailable();
    if (Done()) return true;
    if (Clock::now() >= Deadline) return false;
    Pump(10);
  }
}

bool TPtyTerminal::WaitForText(std::string_view Text, int TimeoutMs) {
  return WaitUntil([&] { return ScreenContains(Text); }, TimeoutMs);
}

bool TPtyTerminal::WaitForRaw(std::string_view Bytes, std::size_t From, int TimeoutMs) {
  return WaitUntil([&] { return From <= Raw.size() && Raw.find(Bytes, From) != std::string::npos; },
                   TimeoutMs);
}

bool TPtyTerminal::WaitForQuiet(int QuietMs, int TimeoutMs) {
  const auto Deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  auto LastOutput = Clock::now();
  for (;;) {
    // Any byte restarts the quiet period: with QuietMs 200 and output at 150 ms, the wait ends no
    // earlier than 350 ms.
    if (Pump(5) > 0) LastOutput = Clock::now();
    const auto Now = Clock::now();
    if (Now - LastOutput >= std::chrono::milliseconds(QuietMs)) return true;
    if (Now >= Deadline) return false;
  }
}

bool TPtyTerminal::WaitForExit(int TimeoutMs) {
  return WaitUntil(
      [&] {
        Running();
        return HasExited;
      },
      TimeoutMs);
}

std::string TPtyTerminal::RawSince(std::size_t From) const {
  // A mark past the end gives an empty string.
  return From >= Raw.size() ? std::string() : Raw.substr(From);
}

std::uint8_t TPtyTerminal::Char(int X, int Y) const {
  // The range is the fixed 80x25 (kCols, kRows), whatever SetSize chose; cells outside it read as
  // 0.
  if (X < 1 || X > kCols || Y < 1 || Y > kRows) return 0;
  return VtCellChar(Screen, X, Y);
}

std::uint8_t TPtyTerminal::Attr(int X, int Y) const {
  if (X < 1 || X > kCols || Y < 1 || Y > kRows) return 0;
  return VtCellAttr(Screen, X, Y);
}

std::string TPtyTerminal::Row(int Y) const {
  std::string S;
  for (int X = 1; X <= kCols; ++X) S += static_cast<char>(Char(X, Y));
  return S;
}

bool TPtyTerminal::ScreenContains(std::string_view Text) const {
  for (int Y = 1; Y <= kRows; ++Y)
    if (Row(Y).find(Text) != std::string::npos) return true;
  return false;
}

bool TPtyTerminal::PenInDefaultColours() const {
  VTermValue Fg{}, Bg{}, Bold{}, Blink{}, Reverse{};
  vterm_state_get_penattr(State, VTERM_ATTR_FOREGROUND, &Fg);
  vterm_state_get_penattr(State, VTERM_ATTR_BACKGROUND, &Bg);
  vterm_state_get_penattr(State, VTERM_ATTR_BOLD, &Bold);
  vterm_state_get_penattr(State, VTERM_ATTR_BLINK, &Blink);
  vterm_state_get_penattr(State, VTERM_ATTR_REVERSE, &Reverse);
  return VTERM_COLOR_IS_DEFAULT_FG(&Fg.color) && VTERM_COLOR_IS_DEFAULT_BG(&Bg.color) && !Bold.boolean &&
         !Blink.boolean && !Reverse.boolean;
}

bool TPtyTerminal::CellInDefaultColours(int X, int Y) const {
  // Unlike Char, the range here is the current size; libvterm positions are 0-based, row first.
  if (X < 1 || X > Cols_ || Y < 1 || Y > Rows_) return false;
  VTermScreenCell Cell{};
  vterm_screen_get_cell(Screen, VTermPos{Y - 1, X - 1}, &Cell);
  return VTERM_COLOR_IS_DEFAULT_FG(&Cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&Cell.bg) && !Cell.attrs.bold &&
         !Cell.attrs.blink && !Cell.attrs.reverse;
}

int TPtyTerminal::CursorX() const {
  VTermPos P{};
  vterm_state_get_cursorpos(State, &P);
  // libvterm's 0-based column becomes the harness's 1-based X.
  return P.col + 1;
}

int TPtyTerminal::CursorY() const {
  VTermPos P{};
  vterm_state_get_cursorpos(State, &P);
  return P.row + 1;
}

std::string TPtyTerminal::Dump() const {
  std::ostringstream S;
  S << "screen (cursor " << CursorX() << "," << CursorY() << "):\n";
  for (int Y = 1; Y <= kRows; ++Y) {
    std::string R = Row(Y);
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
    // is erased.
    R.erase(R.find_last_not_of(' ') + 1);
    char Num[8];
    std::snprintf(Num, sizeof Num, "%2d|", Y);
    // The rows hold CP437 bytes; converting them keeps a UTF-8 failure log readable.
    S << Num << Cp437ToUtf8(R) << "\n";
  }
  constexpr std::size_t kTail = 800;
  S << "raw output (" << Raw.size() << " bytes"
    << (Raw.size() > kTail ? ", last " + std::to_string(kTail) : std::string()) << "):\n"
    << Escaped(Raw.size() > kTail ? std::string_view(Raw).substr(Raw.size() - kTail) : Raw) << "\n";
  if (!HasExited) S << "process: running\n";
  else if (WIFEXITED(Status)) S << "process: exited with code " << WEXITSTATUS(Status) << "\n";
  else if (WIFSIGNALED(Status)) S << "process: killed by signal " << WTERMSIG(Status) << "\n";
  return S.str();
}

bool TPtyTerminal::GetTermios(termios& T) const {
  // After CloseMaster the slave side is read instead; with both closed the call fails.
  const int Fd = Master >= 0 ? Master : Slave;
  return Fd >= 0 && tcgetattr(Fd, &T) == 0;
}

bool TPtyTerminal::Running() {
  Reap(false);
  return Child > 0 && !HasExited;
}

bool TPtyTerminal::Stopped() const {
  if (Child <= 0 || HasExited) return false;
  // "pid (name) state ...": the name may hold blanks and parentheses, the
  // state follows the last ")".
  std::ifstream F("/proc/" + std::to_string(Child) + "/stat");
  std::string Stat;
  std::getline(F, Stat);
  // The state letter sits two characters past the last ")": in "12 (a) b) T 1" the rfind skips the
  // ")" inside the name.
  const std::size_t Close = Stat.rfind(')');
  return Close != std::string::npos && Close + 2 < Stat.size() && Stat[Close + 2] == 'T';
}

// A process ended by a signal gives -1 here.
int TPtyTerminal::ExitCode() const { return HasExited && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1; }

int TPtyTerminal::TermSignal() const { return HasExited && WIFSIGNALED(Status) ? WTERMSIG(Status) : 0; }

void TPtyTerminal::CloseMaster() {
  if (Master >= 0) {
    // Output still buffered is read first, so Raw keeps it.
    ReadAvailable();
    close(Master);
    Master = -1;
  }
  // Our own slave descriptor would keep the terminal alive for the program.
  if (Slave >= 0) {
    close(Slave);
    Slave = -1;
  }
}

std::size_t TPtyTerminal::Pump(int Ms) {
  if (Master < 0) {
    // With the master gone nothing can be polled; a short sleep lets callers' clocks move on and
    // an exit still gets reaped.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(Ms, 5)));
    Reap(false);
    return 0;
  }
  pollfd P{Master, POLLIN, 0};
  // The poll result is not checked: the non-blocking read below finds out for itself whether bytes
  // arrived.
  poll(&P, 1, Ms);
  const std::size_t N = ReadAvailable();
  Reap(false);
  // Once an exit is seen, a second drain takes output that arrived between the first read and the
  // reap.
  return N + (HasExited ? ReadAvailable() : 0);
}

std::size_t TPtyTerminal::ReadAvailable() {
  std::size_t Total = 0;
  char Buf[4096];
  while (Master >= 0) {
    const ssize_t N = read(Master, Buf, sizeof Buf);
    // A return of 0 or -1 (no data on the non-blocking master, or an error) ends the drain.
    if (N <= 0) break;
    Feed(std::string_view(Buf, static_cast<std::size_t>(N)));
    Total += static_cast<std::size_t>(N);
  }
  return Total;
}

void TPtyTerminal::Feed(std::string_view Bytes) {
  // Raw keeps the bytes exactly as the program sent them, whichever charset the screen uses.
  Raw.append(Bytes);
  if (Charset == TScreenCharset::Utf8) {
    vterm_input_write(Vt, Bytes.data(), Bytes.size());
  } else {
    // The translator keeps its escape state between calls, so a sequence split across two reads
    // still decodes as one.
    const std::string Utf8 = Translator.Translate(Bytes);
    vterm_input_write(Vt, Utf8.data(), Utf8.size());
  }
  if (ObeyResize) ObeyResizeRequests();
}

void TPtyTerminal::ObeyResizeRequests() {
  for (;;) {
    // Raw is searched rather than Bytes, so a request split between reads is still found.
    const std::size_t At = Raw.find("\x1b[8;", ResizeScan);
    if (At == std::string::npos) {
      // Keep the tail: a request may be cut between two reads.
      ResizeScan = std::max(ResizeScan, Raw.size() > 8 ? Raw.size() - 8 : 0);
      return;
    }
    const std::size_t End = Raw.find('t', At);
    if (End == std::string::npos) {
      // With no "t" yet the request is incomplete; the search stays at its start and retries after
      // the next read.
      ResizeScan = At;
      return;
    }
    ResizeScan = End + 1;
    int Rows = 0, Cols = 0;
    // "\x1b[8;30;100t" gives Resize(100, 30), which also sends SIGWINCH; malformed or non-positive
    // sizes are skipped.
    if (std::sscanf(Raw.c_str() + At, "\x1b[8;%d;%dt", &Rows, &Cols) == 2 && Rows > 0 && Cols > 0)
      Resize(Cols, Rows);
  }
}

void TPtyTerminal::Reap(bool Block) {
  if (Child <= 0 || HasExited) return;
  int St = 0;
  // Without WUNTRACED a stop is not reported, so a stopped child never counts as exited.
  const pid_t R = waitpid(Child, &St, Block ? 0 : WNOHANG);
  if (R == Child) {
    HasExited = true;
    Status = St;
  }
}

void TPtyTerminal::OnTerminalReply(const char* Bytes, std::size_t Len, void* User) {
  auto* Self = static_cast<TPtyTerminal*>(User);
  // After CloseMaster replies are dropped; the write's result is not checked.
  if (Self->Master >= 0) {
    [[maybe_unused]] const ssize_t N = write(Self->Master, Bytes, Len);
  }
}

}  // namespace pty
