// The editor's own cost of a key: a typed character through TypeChar, and a
// whole key-loop pass (decode, type, status bar) with the output going to a
// null sink. Whole-process figures come from real processes and are
// reported as counters: the peak resident memory of a started editor with
// 30 layers, the processor time of the real editor idling 5 s in a
// pseudo-terminal, the time a typed key takes there with and without
// an undo snapshot, and the time and peak memory of opening a tall picture
// there beside a 25-row one (reported, not asserted).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BenchArt.h"
#include "MainProgram.h"
#include "m_Input.h"
#include "m_Output.h"
#include "wConsole.h"
#include "wFileIO.h"
#include "wKeyCodes.h"
#include "wLayers.h"
#include "wLineInput.h"
#include "wMainMenu.h"
#include "wMenuForm.h"
#include "wStatusBar.h"
#include "wTyping.h"
#include "wUndo.h"

namespace {

void NullSink(std::string_view S) { benchmark::DoNotOptimize(S.data()); }

// An endless run of one key.
class TRepeatKey : public TInputSource {
 public:
  explicit TRepeatKey(char Key) : Key(Key) {}
  int Read(Byte* Buf, int Max) override {
    for (int I = 0; I < Max; ++I) Buf[I] = static_cast<Byte>(Key);
    return Max;
  }
  bool Ready(int) override { return true; }
  void Sleep(int) override {}

 private:
  char Key;
};

// A started editor drawing into a null sink, in a scratch directory.
class TBenchEditor {
 public:
  explicit TBenchEditor(TInputSource* Keys) {
    // Without a scratch directory of its own the editor would write its
    // undo files where the run happens to be, and the clean-up would remove
    // a directory that is not its own: nothing is measured.
    Dir = bench_art::MakeScratchDir("tarvello-bench-");
    if (Dir.empty()) {
      std::perror("tarvello_bench: no scratch directory");
      std::exit(1);
    }
    OldDir = std::filesystem::current_path();
    std::filesystem::current_path(Dir);
    ConsoleInit(80, 25);
    LineInputInit();
    ConsoleOut = new TOutput(true, NullSink);
    ConsoleIn = new TInput(Keys);
    MainMenu = new TMenuForm();
    // The splash screen's pauses are no part of what is measured.
    SetDelayProc([](std::uint16_t) {});
    InitEditorState();
    SetDelayProc(nullptr);
  }
  ~TBenchEditor() {
    delete MainMenu;
    delete ConsoleIn;
    delete ConsoleOut;
    MainMenu = nullptr;
    ConsoleIn = nullptr;
    ConsoleOut = nullptr;
    std::filesystem::current_path(OldDir);
    std::filesystem::remove_all(Dir);
  }

 private:
  std::filesystem::path Dir, OldDir;
};

void BM_TypeChar(benchmark::State& State) {
  TRepeatKey Keys('a');
  TBenchEditor Editor(&Keys);
  DrawMode = static_cast<Byte>(State.range(0));
  KeyChar = 'A';
  for (auto _ : State) {
    if (WhereX() >= 80) GotoXY(1, WhereY() >= 24 ? 1 : WhereY() + 1);
    TypeChar();
  }
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_TypeChar)->Arg(DrawNormal)->Arg(DrawElite)->Arg(DrawColor)->Arg(DrawLine);

// One pass of the key loop for a typed "a": decoding, typing and the status
// bar, everything the editor does between two keys.
void BM_KeyLoopPassTyping(benchmark::State& State) {
  TRepeatKey Keys('a');
  TBenchEditor Editor(&Keys);
  for (auto _ : State) {
    if (WhereX() >= 80) GotoXY(1, WhereY() >= 24 ? 1 : WhereY() + 1);
    KeyLoopPass();
  }
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_KeyLoopPassTyping);

// The same pass for a typed key that writes an undo snapshot (argument 1:
// the memory copy and the undoN.ans file) beside one that does not (0).
void BM_KeyLoopPassUndoSnapshot(benchmark::State& State) {
  TRepeatKey Keys('a');
  TBenchEditor Editor(&Keys);
  const bool Snapshot = State.range(0) != 0;
  for (auto _ : State) {
    if (WhereX() >= 80) GotoXY(1, WhereY() >= 24 ? 1 : WhereY() + 1);
    // A typed key weighs 2: from Limit - 2 it reaches the limit.
    Undo.Counter = static_cast<Byte>(Snapshot ? Undo.Limit - 2 : 1);
    KeyLoopPass();
  }
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_KeyLoopPassUndoSnapshot)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DrawStatusBar(benchmark::State& State) {
  TRepeatKey Keys('a');
  TBenchEditor Editor(&Keys);
  for (auto _ : State) DrawStatusBar();
}
BENCHMARK(BM_DrawStatusBar);

// The menu: Esc straight into a pull-down (as CurMenu left it), a number of
// moves down its items, Esc; everything the editor draws between, the layer
// put back at the end. The keys are queued, so no decoding wait is measured.
// Arguments: the pull-down, the moves.
void BM_MenuPullDownOpenMoveClose(benchmark::State& State) {
  TRepeatKey Keys('a');
  TBenchEditor Editor(&Keys);
  for (auto _ : State) {
    CurMenu = static_cast<Byte>(State.range(0));
    for (int I = 0; I < State.range(1); ++I) ConsoleIn->PushExt(ScanDown);
    ConsoleIn->PushKey(static_cast<char>(KeyEsc));
    RunMenu();
  }
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_MenuPullDownOpenMoveClose)
    ->Args({2, 0})
    ->Args({2, 8})
    ->Args({4, 8})
    ->Unit(benchmark::kMicrosecond);

long ReadStatusKB(pid_t Pid, const char* Field) {
  std::ifstream In("/proc/" + std::to_string(Pid) + "/status");
  std::string Line;
  const std::size_t Len = std::strlen(Field);
  while (std::getline(In, Line))
    if (Line.compare(0, Len, Field) == 0) return std::atol(Line.c_str() + Len + 1);
  return -1;
}

// Processor ticks (user + system) a process has used.
long CpuTicks(pid_t Pid) {
  std::ifstream In("/proc/" + std::to_string(Pid) + "/stat");
  std::string S((std::istreambuf_iterator<char>(In)), {});
  const std::size_t Close = S.rfind(')');
  if (Close == std::string::npos) return -1;
  // Fields after the command name: state is field 3; utime 14, stime 15.
  std::size_t Pos = Close + 2;
  long Utime = 0, Stime = 0;
  for (int Field = 3; Field <= 15 && Pos < S.size(); ++Field) {
    const std::size_t End = S.find(' ', Pos);
    if (Field == 14) Utime = std::atol(S.c_str() + Pos);
    if (Field == 15) Stime = std::atol(S.c_str() + Pos);
    Pos = End == std::string::npos ? S.size() : End + 1;
  }
  return Utime + Stime;
}

// A child process starts the editor with a null sink, adds 29 layers, fills
// every cell of each and reports its peak resident memory.
void BM_PeakMemoryThirtyLayers(benchmark::State& State) {
  long PeakKB = -1;
  for (auto _ : State) {
    int Pipe[2];
    if (pipe(Pipe) != 0) {
      State.SkipWithError("pipe");
      return;
    }
    const pid_t Child = fork();
    if (Child == 0) {
      close(Pipe[0]);
      long KB = -1;
      bool AllLayers = false;
      {
        TRepeatKey Keys('a');
        // Its scratch directory, with the undo files the typing wrote, goes
        // with it: _exit runs no destructor.
        TBenchEditor Editor(&Keys);
        while (AddLayer("layer") >= 0) {
        }
        for (int N = 1; N <= LayerCount; ++N) {
          CurLayer = static_cast<std::int8_t>(N);
          GotoXY(1, 1);
          for (int I = 0; I < 80 * 24; ++I) KeyLoopPass();
        }
        KB = ReadStatusKB(getpid(), "VmHWM:");
        AllLayers = LayerCount == 30;
      }
      const ssize_t W = write(Pipe[1], &KB, sizeof KB);
      _exit(W == sizeof KB && AllLayers ? 0 : 1);
    }
    close(Pipe[1]);
    if (read(Pipe[0], &PeakKB, sizeof PeakKB) != sizeof PeakKB) PeakKB = -1;
    close(Pipe[0]);
    int Status = 0;
    waitpid(Child, &Status, 0);
  }
  State.counters["peak_rss_kb"] = static_cast<double>(PeakKB);
}
BENCHMARK(BM_PeakMemoryThirtyLayers)->Iterations(1)->Unit(benchmark::kMillisecond);

// The editor binary: TARVELLO_BIN or the build's "tarvello" beside the
// bench directory.
std::string EditorBinary() {
  const char* Env = getenv("TARVELLO_BIN");
  return Env ? Env : AddPathSlash(ProgramDir()) + "../tarvello";
}

// The real editor started in a pseudo-terminal in a scratch directory.
class TPtyEditor {
 public:
  // False when no pseudo-terminal can be had. Term and Locale are the
  // child's TERM and LC_ALL (none when empty). An empty Bin starts a raw
  // echo in the pseudo-terminal instead of a program: the floor any
  // program's answer to a key stands on.
  bool Start(const std::string& Bin, const char* Term = "linux", const char* Locale = "") {
    Master = posix_openpt(O_RDWR | O_NOCTTY);
    if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) return false;
    const std::string SlaveName = ptsname(Master);
    Dir = bench_art::MakeScratchDir("tarvello-pty-");
    if (Dir.empty()) return false;
    Child = fork();
    if (Child == 0) {
      setsid();
      const int Slave = open(SlaveName.c_str(), O_RDWR);
      dup2(Slave, 0);
      dup2(Slave, 1);
      dup2(Slave, 2);
      if (chdir(Dir.c_str()) != 0) _exit(126);
      setenv("TERM", Term, 1);  // linux: a CP437 console, the status bar's bytes as they are
      if (*Locale != 0) setenv("LC_ALL", Locale, 1);
      if (Bin.empty()) RawEcho();
      execl(Bin.c_str(), Bin.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    Echo = Bin.empty();
    fcntl(Master, F_SETFL, O_NONBLOCK);
    return true;
  }
  // Reads and drops what the editor prints for Ms milliseconds.
  void Drain(int Ms) {
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    char Buf[4096];
    while (std::chrono::steady_clock::now() < End) {
      if (read(Master, Buf, sizeof Buf) <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Writes Bytes and reads until Want has come, or 2 s have passed.
  bool WriteAndWaitFor(std::string_view Bytes, std::string_view Want) {
    std::string Got;
    return WriteAndCollect(Bytes, Want, Got);
  }
  // Writes Bytes and reads for GapMs milliseconds, dropping what comes.
  bool WriteAndDrain(std::string_view Bytes, int GapMs) {
    if (write(Master, Bytes.data(), Bytes.size()) != static_cast<ssize_t>(Bytes.size())) return false;
    Drain(GapMs);
    return true;
  }
  // Puts a file into the editor's directory.
  void WriteFile(const std::string& Name, std::string_view Bytes) const {
    std::ofstream(Dir + "/" + Name, std::ios::binary) << Bytes;
  }
  pid_t Pid() const { return Child; }
  // The write calls the child has made so far (syscw of /proc/PID/io).
  long WriteCalls() const {
    std::ifstream Io("/proc/" + std::to_string(Child) + "/io");
    std::string Key;
    long Value = -1;
    while (Io >> Key >> Value)
      if (Key == "syscw:") return Value;
    return -1;
  }
  // Writes Bytes and reads until Want has come or 2 s have passed; Got has
  // what came.
  bool WriteAndCollect(std::string_view Bytes, std::string_view Want, std::string& Got) {
    Got.clear();
    if (write(Master, Bytes.data(), Bytes.size()) != static_cast<ssize_t>(Bytes.size())) return false;
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char Buf[4096];
    pollfd Fd{Master, POLLIN, 0};
    while (Got.find(Want) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= End) return false;
      poll(&Fd, 1, 10);
      const ssize_t N = read(Master, Buf, sizeof Buf);
      if (N > 0) Got.append(Buf, static_cast<std::size_t>(N));
    }
    return true;
  }
  ~TPtyEditor() {
    if (Child > 0 && Echo) {
      kill(Child, SIGKILL);
      waitpid(Child, nullptr, 0);
    } else if (Child > 0) {
      // Alt-X, Yes, No to saving.
      for (std::string_view Key : {"\x1bx", "\x1b[D", "\r", "n"}) {
        if (write(Master, Key.data(), Key.size()) != static_cast<ssize_t>(Key.size())) break;
        Drain(100);
      }
      int Status = 0;
      if (waitpid(Child, &Status, WNOHANG) == 0) {
        kill(Child, SIGKILL);
        waitpid(Child, &Status, 0);
      }
    }
    if (Master >= 0) close(Master);
    if (!Dir.empty()) std::filesystem::remove_all(Dir);
  }

 private:
  // The child's raw echo: each byte read is written back at once.
  [[noreturn]] static void RawEcho() {
    termios T{};
    tcgetattr(0, &T);
    cfmakeraw(&T);
    tcsetattr(0, TCSANOW, &T);
    char C;
    while (read(0, &C, 1) == 1)
      if (write(1, &C, 1) != 1) break;
    _exit(0);
  }

  int Master = -1;
  pid_t Child = -1;
  bool Echo = false;
  std::string Dir;
};

// Starts the real editor in E and lets it pass its splash screen (over two
// seconds), draining what it prints; false, with the benchmark skipped and
// the reason given, when it cannot be started.
bool StartRealEditor(benchmark::State& State, TPtyEditor& E) {
  const std::string Bin = EditorBinary();
  if (!FileExists(Bin)) {
    State.SkipWithError("editor binary not found (set TARVELLO_BIN)");
    return false;
  }
  if (!E.Start(Bin)) {
    State.SkipWithError("no pseudo-terminal");
    return false;
  }
  E.Drain(3000);
  return true;
}

// The real editor in a pseudo-terminal: processor time over 5 s of idling,
// and its peak resident memory.
void BM_RealEditorIdle(benchmark::State& State) {
  for (auto _ : State) {
    TPtyEditor E;
    if (!StartRealEditor(State, E)) return;
    const long Before = CpuTicks(E.Pid());
    E.Drain(5000);
    const long After = CpuTicks(E.Pid());
    State.counters["idle_cpu_ms_5s"] = static_cast<double>(After - Before) * 1000.0 / sysconf(_SC_CLK_TCK);
    State.counters["peak_rss_kb_1_layer"] = static_cast<double>(ReadStatusKB(E.Pid(), "VmHWM:"));
  }
}
BENCHMARK(BM_RealEditorIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

// The real editor in a pseudo-terminal: the time from a typed key to the
// status bar showing the cursor after it, for the keys that write an undo
// snapshot (every tenth) and for the others; medians and 99th percentiles
// in microseconds, and the ratio of the medians.
// The median of V; 0 when it is empty.
double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0.0 : V[V.size() / 2];
}

// The real editor in a pseudo-terminal opens a 25-row ANSI picture and a
// 5000-line file (cut from the corpus art) with Alt-O, five times each, in
// turn. The time of an open runs from the Enter on the file to the status
// bar showing its name; for the tall file, whose question "Use other
// Layers too?" is answered No, the wait for that answer is left out. Medians
// in milliseconds, their ratio, the first open of the tall file (the one
// that finds no memory ready), and the editor's peak resident memory after
// the opens.
void BM_RealEditorOpenTallFile(benchmark::State& State) {
  const std::string Short = bench_art::CorpusFile(bench_art::PictureOf25Rows), Tall = bench_art::ArtOfLines(5000);
  if (Short.empty()) {
    State.SkipWithError("corpus not found");
    return;
  }
  std::vector<double> ShortMs, TallMs;
  long PeakKB = -1;
  for (auto _ : State) {
    TPtyEditor E;
    if (!StartRealEditor(State, E)) return;
    E.WriteFile("rows25.ans", Short);
    E.WriteFile("tall5000.ans", Tall);
    using Clock = std::chrono::steady_clock;
    auto Ms = [](Clock::time_point T0) {
      return std::chrono::duration<double, std::milli>(Clock::now() - T0).count();
    };
    // Alt-O, the name as the file mask (so it is the one listed), the list;
    // the Enter that opens it is left to the caller.
    auto PickFile = [&](const std::string& Name) {
      if (!E.WriteAndWaitFor("\x1bo", "File Mask")) return false;
      for (std::string_view Key : {"\t", "\t", "\x19"})
        if (!E.WriteAndDrain(Key, 60)) return false;
      return E.WriteAndDrain(Name, 60) && E.WriteAndDrain("\r", 60) && E.WriteAndDrain("\t", 60) &&
             E.WriteAndDrain("\t", 60);
    };
    for (int Round = 0; Round < 5; ++Round) {
      if (!PickFile("rows25.ans")) break;
      auto T0 = Clock::now();
      if (!E.WriteAndWaitFor("\r", "rows25.ans")) break;
      ShortMs.push_back(Ms(T0));
      E.Drain(100);
      if (!PickFile("tall5000.ans")) break;
      T0 = Clock::now();
      if (!E.WriteAndWaitFor("\r", "Use other Layers too?")) break;
      double Took = Ms(T0);
      E.Drain(100);
      T0 = Clock::now();
      if (!E.WriteAndWaitFor("n", "tall5000.ans")) break;
      TallMs.push_back(Took + Ms(T0));
      E.Drain(100);
    }
    if (TallMs.size() < 5) {
      State.SkipWithError("the editor did not answer");
      return;
    }
    PeakKB = ReadStatusKB(E.Pid(), "VmHWM:");
  }
  const double S = Median(ShortMs), T = Median(TallMs);
  State.counters["open_25_rows_ms"] = S;
  State.counters["open_5000_lines_ms"] = T;
  State.counters["first_open_5000_lines_ms"] = TallMs.empty() ? 0.0 : TallMs.front();
  State.counters["open_ratio"] = S > 0 ? T / S : 0.0;
  State.counters["peak_rss_kb_after_open"] = static_cast<double>(PeakKB);
}
BENCHMARK(BM_RealEditorOpenTallFile)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RealEditorKeyWithSnapshot(benchmark::State& State) {
  std::vector<double> Plain, Snapshot;
  for (auto _ : State) {
    TPtyEditor E;
    if (!StartRealEditor(State, E)) return;
    int Typed = 0;
    auto Pos = [](int X, int Y) {
      char Buf[8];
      std::snprintf(Buf, sizeof Buf, "%02d\xF6%02d", X, Y);
      return std::string(Buf);
    };
    for (int Y = 1; Y <= 24; ++Y) {
      for (int X = 1; X < 80; ++X) {
        const auto T0 = std::chrono::steady_clock::now();
        if (!E.WriteAndWaitFor("a", Pos(X + 1, Y))) {
          State.SkipWithError("the editor did not answer");
          return;
        }
        const double Us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - T0).count();
        (++Typed % 10 == 0 ? Snapshot : Plain).push_back(Us);
      }
      if (Y < 24 && !E.WriteAndWaitFor("\r", Pos(1, Y + 1))) {
        State.SkipWithError("the editor did not answer");
        return;
      }
    }
  }
  auto At = [](std::vector<double> V, double Q) {
    std::sort(V.begin(), V.end());
    return V.empty() ? 0.0 : V[static_cast<std::size_t>(Q * static_cast<double>(V.size() - 1))];
  };
  State.counters["key_us_p50"] = At(Plain, 0.5);
  State.counters["key_us_p99"] = At(Plain, 0.99);
  State.counters["snapshot_key_us_p50"] = At(Snapshot, 0.5);
  State.counters["snapshot_key_us_p99"] = At(Snapshot, 0.99);
  State.counters["snapshot_key_ratio_p50"] = At(Plain, 0.5) > 0 ? At(Snapshot, 0.5) / At(Plain, 0.5) : 0.0;
}
BENCHMARK(BM_RealEditorKeyWithSnapshot)->Iterations(1)->Unit(benchmark::kMillisecond);

// The cost of a typed key to the terminal: the real editor on the Linux
// console (0), on xterm under the C locale (1: CP437 bytes, palette colours)
// and on a UTF-8 terminal emulator (2: xterm-256color, C.UTF-8): the bytes
// and write calls per key (a letter typed along a row, the status bar
// following it) and the key's time until the status bar shows it, at the
// median and the 99th percentile; beside each key a raw echo of one byte in
// a pseudo-terminal of its own, the floor of any program's answer, timed
// under the same load.
void BM_RealEditorTypedKeyOutput(benchmark::State& State) {
  struct TTerminal {
    const char* Term;
    const char* Locale;
  };
  const TTerminal Terminals[] = {{"linux", ""}, {"xterm", "C"}, {"xterm-256color", "C.UTF-8"}};
  const TTerminal& On = Terminals[State.range(0)];
  const bool Utf8 = State.range(0) == 2;
  std::vector<double> Keys, Echoes;
  double Bytes = 0, Writes = 0;
  int Typed = 0;
  auto Micros = [](std::chrono::steady_clock::time_point T0) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - T0).count();
  };
  for (auto _ : State) {
    TPtyEditor Echo, E;
    const std::string Bin = EditorBinary();
    if (!FileExists(Bin) || !Echo.Start("") || !E.Start(Bin, On.Term, On.Locale)) {
      State.SkipWithError("editor binary not found (set TARVELLO_BIN) or no pseudo-terminal");
      return;
    }
    E.Drain(3000);
    // The status bar's cursor position, the last thing a key changes; on
    // UTF-8 its separator comes as UTF-8.
    auto Pos = [Utf8](int X, int Y) {
      char Buf[12];
      std::snprintf(Buf, sizeof Buf, Utf8 ? "%02d\xC3\xB7%02d" : "%02d\xF6%02d", X, Y);
      return std::string(Buf);
    };
    std::string Got;
    for (int Y = 1; Y <= 4; ++Y) {
      for (int X = 1; X < 80; ++X) {
        auto T0 = std::chrono::steady_clock::now();
        if (!Echo.WriteAndCollect("a", "a", Got)) {
          State.SkipWithError("the echo did not answer");
          return;
        }
        Echoes.push_back(Micros(T0));
        const long W0 = E.WriteCalls();
        // Letters in turn, so that no key repeats the cell before it.
        const char Key[] = {static_cast<char>('a' + (X + Y) % 26), 0};
        T0 = std::chrono::steady_clock::now();
        if (!E.WriteAndCollect(Key, Pos(X + 1, Y), Got)) {
          State.SkipWithError("the editor did not answer");
          return;
        }
        Keys.push_back(Micros(T0));
        E.Drain(2);
        Bytes += static_cast<double>(Got.size());
        Writes += static_cast<double>(E.WriteCalls() - W0);
        ++Typed;
      }
      if (!E.WriteAndWaitFor("\r", Pos(1, Y + 1))) {
        State.SkipWithError("the editor did not answer");
        return;
      }
      E.Drain(50);
    }
  }
  auto At = [](std::vector<double> V, double Q) {
    std::sort(V.begin(), V.end());
    return V.empty() ? 0.0 : V[static_cast<std::size_t>(Q * static_cast<double>(V.size() - 1))];
  };
  State.counters["key_bytes"] = Typed ? Bytes / Typed : 0.0;
  State.counters["key_writes"] = Typed ? Writes / Typed : 0.0;
  State.counters["key_us_p50"] = At(Keys, 0.5);
  State.counters["key_us_p99"] = At(Keys, 0.99);
  State.counters["echo_us_p99"] = At(Echoes, 0.99);
  State.counters["key_to_echo_p99"] = At(Echoes, 0.99) > 0 ? At(Keys, 0.99) / At(Echoes, 0.99) : 0.0;
}
BENCHMARK(BM_RealEditorTypedKeyOutput)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
