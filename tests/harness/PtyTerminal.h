// A program running in a pseudo-terminal (80x25 unless asked otherwise), for
// end-to-end tests: keys are typed as real bytes, and what the program prints
// is kept raw and shown on an emulated screen (characters, PC attributes,
// cursor) that decodes it as a CP437 console does, or as a UTF-8 terminal
// emulator does.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Cp437.h"
#include "KeyBytes.h"

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace pty {

// Default limit of every wait, in milliseconds: a wait that fails, fails
// within a second or two. Sanitizer builds run the programs several times
// slower and wait three times as long.
#ifdef TARVELLO_SLOW_PROGRAMS
inline constexpr int kWaitScale = 3;
#else
inline constexpr int kWaitScale = 1;
#endif
inline constexpr int kWaitMs = 2000 * kWaitScale;
// The limit of the wait for a program's start-up, which may show a splash
// screen for a second before it takes keys.
inline constexpr int kStartWaitMs = 5000 * kWaitScale;

// The pause after a lone Esc: long enough for the program's escape decoder
// to give up waiting for the rest of a sequence.
inline constexpr int kEscPauseMs = 60;

// The bytes a terminal sends for keys (the one table: KeyBytes.h).
namespace keys {
using keybytes::Alt;
using keybytes::Backspace;
using keybytes::Del;
using keybytes::Down;
using keybytes::End;
using keybytes::Enter;
using keybytes::Esc;
using keybytes::F;
using keybytes::Home;
using keybytes::Ins;
using keybytes::Left;
using keybytes::PgDn;
using keybytes::PgUp;
using keybytes::Right;
using keybytes::Tab;
using keybytes::Up;
}  // namespace keys

// How the emulated screen decodes the program's bytes.
enum class TScreenCharset {
  Cp437,  // a CP437 console: every byte outside escape sequences is a glyph
  Utf8,   // a UTF-8 terminal emulator
};

class TPtyTerminal {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;

  // Makes the fresh working directory of the program; nothing runs yet.
  TPtyTerminal();
  // Kills the program if it still runs, then removes the directory unless
  // KeepDir was asked for.
  ~TPtyTerminal();
  TPtyTerminal(const TPtyTerminal&) = delete;
  TPtyTerminal& operator=(const TPtyTerminal&) = delete;

  // The program's working directory, and files in it (names relative to it).
  const std::string& Dir() const { return WorkDir; }
  void KeepDir(bool Keep = true) { Keep_ = Keep; }
  void WriteFile(const std::string& Name, std::string_view Bytes) const;
  std::string ReadFile(const std::string& Name) const;
  bool FileExists(const std::string& Name) const;

  // Start-up choices, made before Start. TERM is "linux" unless set here.
  void SetEnv(const std::string& Name, const std::string& Value);
  // The program starts with SIGHUP ignored, so that a vanished terminal
  // shows what the program itself does about it.
  void SetIgnoreHangup(bool Ignore) { IgnoreHangup = Ignore; }
  // How the screen decodes the output (CP437 unless set).
  void SetScreenCharset(TScreenCharset C) { Charset = C; }
  // A UTF-8 terminal emulator: TERM=xterm-256color, a UTF-8 locale and a
  // screen that decodes UTF-8.
  void UseUtf8Terminal();
  // The window size the program starts in (80x25 unless set).
  void SetSize(int Cols, int Rows);
  // Whether the terminal obeys the program's resize request ESC "[8;" rows
  // ";" cols "t", as many emulators do (it does not unless set).
  void SetObeyResizeRequests(bool Obey) { ObeyResize = Obey; }
  // Changes the window size while the program runs; the program gets SIGWINCH.
  void Resize(int Cols, int Rows);
  int Cols() const { return Cols_; }
  int Rows() const { return Rows_; }

  // Starts Program with Args in the directory, its standard input, output
  // and error on the terminal, every signal at its default action and none
  // blocked, whatever the runner ignores or blocks. False when the terminal
  // cannot be made or the process cannot be started (a failed exec shows as
  // exit code 127).
  bool Start(const std::string& Program, const std::vector<std::string>& Args = {});

  // Typing. Write sends Bytes with one write call, so a whole key sequence
  // reaches the program at once. WriteEsc sends a lone Esc and pauses.
  void Write(std::string_view Bytes);
  void WriteEsc();
  // Each key with a write of its own and a pause of GapMs after it (a lone
  // Esc gets kEscPauseMs), so that no two keys reach the program as one.
  void WriteKeys(const std::vector<std::string>& Keys, int GapMs = 20);
  // Reads output for Ms milliseconds.
  void Pause(int Ms);

  // Waits; each returns false when the time runs out first.
  bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs = kWaitMs);
  // Text (CP437 bytes) within one row of the screen.
  bool WaitForText(std::string_view Text, int TimeoutMs = kWaitMs);
  // Bytes within the raw output from offset From on.
  bool WaitForRaw(std::string_view Bytes, std::size_t From = 0, int TimeoutMs = kWaitMs);
  // No output for QuietMs milliseconds.
  bool WaitForQuiet(int QuietMs, int TimeoutMs = kWaitMs);
  bool WaitForExit(int TimeoutMs = kWaitMs);

  // Every byte the program has printed, and a mark to read from later on.
  const std::string& RawOutput() const { return Raw; }
  std::size_t Mark() const { return Raw.size(); }
  std::string RawSince(std::size_t From) const;

  // The screen, 1-based: column X 1..80, row Y 1..25. Char gives the CP437
  // byte (a never-written cell is a blank); Attr the PC attribute byte
  // (foreground 0-15 with bold as bright, background 0-7, bit 7 blink).
  std::uint8_t Char(int X, int Y) const;
  std::uint8_t Attr(int X, int Y) const;
  std::string Row(int Y) const;
  bool ScreenContains(std::string_view Text) const;
  // Whether the pen (what the next character would be written in), or the
  // cell at (X, Y), has the terminal's own colours: its default foreground
  // and background, no bold, blink or reverse. Attr cannot tell them from
  // grey on black.
  bool PenInDefaultColours() const;
  bool CellInDefaultColours(int X, int Y) const;
  int CursorX() const;
  int CursorY() const;
  // The screen, the cursor, the end of the raw output and the process state,
  // for failure messages.
  std::string Dump() const;

  // The terminal's settings as the program has left them (read through the
  // master side), and as they were before the program started.
  bool GetTermios(termios& T) const;
  const termios& InitialTermios() const { return Initial; }

  // The process. ExitCode is the code of a normal exit, -1 otherwise;
  // TermSignal the signal that ended it, 0 otherwise.
  pid_t Pid() const { return Child; }
  bool Running();
  // Whether the process is stopped (by a stop signal, until it is
  // continued), as the system shows it; the harness never reaps a stop.
  bool Stopped() const;
  bool Exited() const { return HasExited; }
  int ExitStatus() const { return Status; }
  int ExitCode() const;
  int TermSignal() const;

  // Closes the master side: to the program the terminal is gone.
  void CloseMaster();

 private:
  std::string WorkDir;
  bool Keep_ = false;
  bool IgnoreHangup = false;
  std::vector<std::pair<std::string, std::string>> ExtraEnv;

  int Master = -1;
  int Slave = -1;  // kept open so output stays readable after the exit
  pid_t Child = -1;
  bool HasExited = false;
  int Status = 0;
  termios Initial{};

  std::string Raw;
  TScreenCharset Charset = TScreenCharset::Cp437;
  TCp437Translator Translator;
  int Cols_ = kCols, Rows_ = kRows;
  bool ObeyResize = false;
  std::size_t ResizeScan = 0;  // where the search for resize requests goes on
  VTerm* Vt = nullptr;
  VTermScreen* Screen = nullptr;
  VTermState* State = nullptr;

  // Reads what arrives within Ms milliseconds; the number of bytes read.
  std::size_t Pump(int Ms);
  std::size_t ReadAvailable();
  void Feed(std::string_view Bytes);
  void ObeyResizeRequests();
  void Reap(bool Block);
  static void OnTerminalReply(const char* Bytes, std::size_t Len, void* User);
};

}  // namespace pty
