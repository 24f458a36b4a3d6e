// Shared kit for console-level tests: a scripted key source on a virtual
// clock, the byte sequences of the common keys, and a fixture that captures
// the terminal output and wires the program-wide console objects to it.
//
//   class MyTest : public TConsoleFixture {};
//   TEST_F(MyTest, Something) {
//     Keys.Add({kDown, kDown, kEnter});   // real terminal byte sequences
//     Keys.Add(Ext(kScanCtrlLeft));       // a key with no byte sequence
//     Keys.Type("abc");                   // one key per byte
//     ... code that reads keys and draws ...
//     EXPECT_EQ(Row(3, 10, 14), "Hello");
//     EXPECT_TRUE(Keys.Done());
//   }
//
// When the code under test waits for a key the script does not hold, the
// source throws TScriptEnded, so the test fails with that message instead of
// hanging. Polling loops that never wait fail the same way once ten virtual
// minutes have passed with the script used up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KeyBytes.h"
#include "m_Input.h"
#include "m_Output.h"
#include "wConsole.h"
#include "wLineInput.h"
#include "wTypes.h"

// ---- Keys -------------------------------------------------------------------

// Thrown when a key is awaited that the script does not hold.
struct TScriptEnded : std::runtime_error {
  TScriptEnded() : std::runtime_error("the key script ran out: a key was awaited that the script does not hold") {}
};

// One step of a key script: the bytes a terminal sends for one key, a key
// queued straight into the keyboard object (no bytes, no timing), or a pause
// in which no byte arrives.
struct TKeyStep {
  enum class TKind { Bytes, Queued, Pause };
  TKind Kind = TKind::Bytes;
  std::string Bytes;  // Bytes: the sequence; Queued: the keys to queue
  int MS = 0;         // Pause: its length

  TKeyStep(std::string B) : Bytes(std::move(B)) {}
  TKeyStep(const char* B) : Bytes(B) {}
  TKeyStep(char C) : Bytes(1, C) {}
};

// An extended key queued as 0 and its scan code, for keys that no byte
// sequence decodes to (Ctrl-Left, Ctrl-Right, ...).
inline TKeyStep Ext(Byte Code) {
  TKeyStep S(std::string{'\0', static_cast<char>(Code)});
  S.Kind = TKeyStep::TKind::Queued;
  return S;
}
// A character queued as it is, skipping the decoder (a raw 0, a bare 27).
inline TKeyStep Queued(char C) {
  TKeyStep S(C);
  S.Kind = TKeyStep::TKind::Queued;
  return S;
}
// MS milliseconds in which no byte arrives.
inline TKeyStep Pause(int MS) {
  TKeyStep S("");
  S.Kind = TKeyStep::TKind::Pause;
  S.MS = MS;
  return S;
}

// The pause put after a lone Esc, far longer than the decoder's 10 ms.
constexpr int kEscPauseMS = 100;

// Byte sequences as a terminal sends them (the one table: KeyBytes.h).
inline const std::string kEsc{keybytes::Esc};  // followed by a pause in a script
inline const std::string kEnter{keybytes::Enter};
inline const std::string kTab{keybytes::Tab};
inline const std::string kBackspace{keybytes::Backspace};  // DEL, read as 8
inline const std::string kCtrlH{keybytes::CtrlH};
inline const std::string kUp{keybytes::Up};
inline const std::string kDown{keybytes::Down};
inline const std::string kRight{keybytes::Right};
inline const std::string kLeft{keybytes::Left};
inline const std::string kHome{keybytes::Home};
inline const std::string kEnd{keybytes::End};
inline const std::string kPgUp{keybytes::PgUp};
inline const std::string kPgDn{keybytes::PgDn};
inline const std::string kIns{keybytes::Ins};
inline const std::string kDel{keybytes::Del};
inline const std::string kF1 = keybytes::F(1);
inline const std::string kF2 = keybytes::F(2);
inline const std::string kF3 = keybytes::F(3);
inline const std::string kF4 = keybytes::F(4);
inline const std::string kF5 = keybytes::F(5);
inline const std::string kF6 = keybytes::F(6);
inline const std::string kF7 = keybytes::F(7);
inline const std::string kF8 = keybytes::F(8);
inline const std::string kF9 = keybytes::F(9);
inline const std::string kF10 = keybytes::F(10);
inline const std::string kCtrlC{keybytes::CtrlC};
using keybytes::Alt;
using keybytes::Ctrl;

// The scan codes that follow a 0 from ReadKey.
constexpr Byte kScanF1 = 59, kScanF2 = 60, kScanF3 = 61, kScanF4 = 62, kScanF5 = 63;
constexpr Byte kScanF6 = 64, kScanF7 = 65, kScanF8 = 66, kScanF9 = 67, kScanF10 = 68;
constexpr Byte kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77;
constexpr Byte kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanIns = 82, kScanDel = 83;
constexpr Byte kScanCtrlLeft = 115, kScanCtrlRight = 116;

// ---- The scripted source ----------------------------------------------------

class TScriptSource : public TInputSource {
 public:
  // Needed for queued steps (Ext, Queued); the fixture sets it.
  TInput* In = nullptr;
  // The virtual clock in milliseconds: sleeps, timed waits and polls during
  // a pause or after the script move it.
  std::int64_t Now = 0;
  // Called as the first byte of each step is read (once per key), e.g. to
  // look at the screen while the key is awaited.
  std::function<void()> OnRead;

  // Replaces the script.
  void Set(std::initializer_list<TKeyStep> Keys) {
    Reset();
    Add(Keys);
  }
  void Set(const std::vector<TKeyStep>& Keys) {
    Reset();
    Add(Keys);
  }
  void Add(std::initializer_list<TKeyStep> Keys) {
    for (const TKeyStep& K : Keys) Add(K);
  }
  void Add(const std::vector<TKeyStep>& Keys) {
    for (const TKeyStep& K : Keys) Add(K);
  }
  // A lone Esc is followed by a pause, so that it reads as the Esc key.
  void Add(const TKeyStep& K) {
    if (K.Kind != TKeyStep::TKind::Pause && K.Bytes.empty()) return;  // no key at all
    Steps.push_back(K);
    if (K.Kind == TKeyStep::TKind::Bytes && K.Bytes == kEsc) Steps.push_back(Pause(kEscPauseMS));
  }
  // Every byte of Text is a key of its own.
  void Type(std::string_view Text) {
    for (char C : Text) Add(TKeyStep(C));
  }
  // The whole script has been read (a trailing pause does not count).
  bool Done() const {
    for (std::size_t I = Next; I < Steps.size(); ++I)
      if (Steps[I].Kind != TKeyStep::TKind::Pause) return false;
    return true;
  }
  // How many steps have started to be read.
  std::size_t KeysRead() const { return Next; }

  int Read(Byte* Buf, int Max) override {
    // A read waits: it sits out any pause before the next bytes.
    for (;;) {
      SkipSpentPauses();
      if (AtEnd()) throw TScriptEnded();
      TKeyStep& S = Steps[Next];
      if (S.Kind != TKeyStep::TKind::Pause) break;
      Now += S.MS;
      S.MS = 0;
    }
    IdleSince = -1;
    TKeyStep& S = Steps[Next];
    if (Pos == 0 && OnRead) OnRead();
    if (S.Kind == TKeyStep::TKind::Queued) {
      if (!In) throw std::logic_error("TScriptSource::In must be set for queued keys");
      for (char C : S.Bytes) In->PushKey(C);
      ++Next;
      Buf[0] = 0;  // a raw 0 decodes to no key
      return 1;
    }
    int N = 0;
    while (N < Max && Pos < S.Bytes.size()) Buf[N++] = static_cast<Byte>(S.Bytes[Pos++]);
    if (Pos == S.Bytes.size()) {
      ++Next;
      Pos = 0;
    }
    return N;
  }

  bool Ready(int TimeOut) override {
    SkipSpentPauses();
    if (AtEnd()) {
      if (TimeOut < 0) throw TScriptEnded();
      Pass(TimeOut > 0 ? TimeOut : 1);
      if (IdleSince < 0) IdleSince = Now;
      if (Now - IdleSince > kIdleLimitMS) throw TScriptEnded();
      return false;
    }
    TKeyStep& S = Steps[Next];
    if (S.Kind != TKeyStep::TKind::Pause) return true;
    if (TimeOut < 0) {
      Pass(S.MS);
      return Ready(TimeOut);
    }
    const int Wait = TimeOut > 0 ? TimeOut : 1;  // a poll takes a moment too
    if (Wait < S.MS) {
      Pass(Wait);
      return false;
    }
    Pass(S.MS);
    return Ready(0);
  }

  void Sleep(int MS) override { Pass(MS); }

  // Moves the clock on; time passed counts against a pending pause.
  void Pass(int MS) {
    if (MS <= 0) return;
    Now += MS;
    SkipSpentPauses();
    if (!AtEnd() && Steps[Next].Kind == TKeyStep::TKind::Pause) {
      TKeyStep& S = Steps[Next];
      S.MS = S.MS > MS ? S.MS - MS : 0;
    }
  }

 private:
  static constexpr std::int64_t kIdleLimitMS = 10 * 60 * 1000;
  std::vector<TKeyStep> Steps;
  std::size_t Next = 0;  // the step being read
  std::size_t Pos = 0;   // bytes of it already read
  std::int64_t IdleSince = -1;

  void Reset() {
    Steps.clear();
    Next = 0;
    Pos = 0;
  }
  bool AtEnd() const { return Next >= Steps.size(); }
  void SkipSpentPauses() {
    while (!AtEnd() && Steps[Next].Kind == TKeyStep::TKind::Pause && Steps[Next].MS <= 0) ++Next;
  }
};

// ---- The fixture ------------------------------------------------------------

// A TOutput whose bytes are captured, a TInput on a scripted source, both
// registered with the console front-end (80 by 25), and Delay recorded on the
// virtual clock instead of sleeping. Derived fixtures that override SetUp or
// TearDown call these first / last.
class TConsoleFixture : public ::testing::Test {
 protected:
  std::string Sent;                 // every byte written, in order
  std::vector<std::string> Writes;  // one entry per write to the terminal
  std::vector<int> Delays;          // every Delay, in milliseconds
  TScriptSource Keys;
  std::unique_ptr<TOutput> Out;
  std::unique_ptr<TInput> In;

  void SetUp() override {
    Out = std::make_unique<TOutput>(true, [this](std::string_view S) {
      Sent += S;
      Writes.emplace_back(S);
    });
    In = std::make_unique<TInput>(&Keys);
    Keys.In = In.get();
    In->OnInputEnd = [] { ADD_FAILURE() << "the keyboard input ended"; };
    ConsoleOut = Out.get();
    ConsoleIn = In.get();
    ConsoleInit(80, 25);
    LineInputInit();
    Current() = this;
    SetDelayProc([](std::uint16_t MS) {
      if (TConsoleFixture* F = Current()) {
        F->Delays.push_back(MS);
        F->Keys.Pass(MS);
      }
    });
    ClearSent();
  }
  void TearDown() override {
    SetDelayProc(nullptr);
    Current() = nullptr;
    ConsoleOut = nullptr;
    ConsoleIn = nullptr;
    ConsoleInit(80, 25);
    LineInputInit();
  }

  // Forgets the output captured so far.
  void ClearSent() {
    Sent.clear();
    Writes.clear();
  }
  // Sends what is queued in the output buffer and gives all output so far.
  const std::string& Flushed() {
    Out->BufFlush();
    return Sent;
  }

  // The shadow screen: character and attribute of cell (X, Y), and the
  // characters of row Y from column X1 to X2 (both included).
  char Ch(int X, int Y) const { return static_cast<char>(Out->Buffer.Line[Y - 1].Cell[X - 1].Ch); }
  Byte At(int X, int Y) const { return Out->Buffer.Line[Y - 1].Cell[X - 1].Attr; }
  std::string Row(int Y, int X1 = 1, int X2 = 80) const {
    std::string R;
    for (int X = X1 < 1 ? 1 : X1; X <= X2 && X <= 80; ++X) R += Ch(X, Y);
    return R;
  }

  // Fills all 50 shadow rows with one cell.
  void Fill(Byte Attr, char C) {
    for (auto& Line : Out->Buffer.Line)
      for (auto& Cell : Line.Cell) Cell = TCharInfo{Attr, static_cast<Byte>(C)};
  }
  // Fills all 50 shadow rows with a pattern in which neighbouring cells
  // differ in character and attribute, so that any cell written shows.
  void FillPattern() {
    for (int Y = 1; Y <= 50; ++Y)
      for (int X = 1; X <= 80; ++X) Out->Buffer.Line[Y - 1].Cell[X - 1] = PatternCell(X, Y);
  }
  static TCharInfo PatternCell(int X, int Y) {
    return TCharInfo{static_cast<Byte>(1 + (X * 3 + Y * 5) % 254), static_cast<Byte>('!' + (X + Y * 7) % 90)};
  }
  // The pattern's characters of row Y from X1 to X2, to compare with Row.
  static std::string PatternRow(int Y, int X1 = 1, int X2 = 80) {
    std::string R;
    for (int X = X1 < 1 ? 1 : X1; X <= X2 && X <= 80; ++X) R += static_cast<char>(PatternCell(X, Y).Ch);
    return R;
  }
  // Whether cell (X, Y) still holds the pattern.
  bool Untouched(int X, int Y) const {
    const TCharInfo C = Out->Buffer.Line[Y - 1].Cell[X - 1];
    const TCharInfo P = PatternCell(X, Y);
    return C.Attr == P.Attr && C.Ch == P.Ch;
  }

 private:
  static TConsoleFixture*& Current() {
    static TConsoleFixture* F = nullptr;
    return F;
  }
};

// The console fixture with a copy of the shadow screen taken as each key of
// the script is read (Shot(i) for key i).
class TShotsFixture : public TConsoleFixture {
 protected:
  std::vector<TConsoleScreenRec> Shots;

  void SetUp() override {
    TConsoleFixture::SetUp();
    Keys.OnRead = [this] { Shots.push_back(Out->Buffer); };
  }
  // Replaces the key script and forgets the shots.
  void Script(const std::vector<TKeyStep>& K) {
    Keys.Set(K);
    Shots.clear();
  }
  // The screen when key I of the script was read.
  const TConsoleScreenRec& Shot(std::size_t I) const { return Shots.at(I); }
};
