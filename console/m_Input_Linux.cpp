// The keyboard object: raw bytes from the terminal decoded into PC-style keys.
#include "m_Input_Linux.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <poll.h>
#include <unistd.h>

#include "m_Output_Linux.h"
#include "wKeyCodes.h"

namespace {

// Waits on Fds (none for a plain sleep) for up to TimeOut ms (negative: no
// limit), going on after signals with the time that is left; a wait without
// limit ends at a signal with 0 when StopOnSignal is set. poll's result.
int PollFor(pollfd* Fds, nfds_t Count, int TimeOut, bool StopOnSignal = false) {
  using Clock = std::chrono::steady_clock;
  const auto End = Clock::now() + std::chrono::milliseconds(TimeOut < 0 ? 0 : TimeOut);
  int Left = TimeOut;
  for (;;) {
    int R = poll(Fds, Count, Left);
    if (R >= 0 || errno != EINTR) return R;
    if (StopOnSignal && TimeOut < 0) return 0;
    if (TimeOut > 0) {
      auto Rest = std::chrono::duration_cast<std::chrono::milliseconds>(End - Clock::now()).count();
      Left = Rest > 0 ? static_cast<int>(Rest) : 0;
    }
  }
}

// ---- The escape decoder as data ----------------------------------------

// Where the decoder stands inside a sequence.
enum class TEscState : Byte {
  AfterEsc,    // ESC
  Csi,         // ESC [
  CsiBracket,  // ESC [ [
  Csi1,        // ESC [ 1
  Csi15,       // ESC [ 1 5
  Csi2,        // ESC [ 2
  Csi3,        // ESC [ 3
  Ss3,         // ESC O
  Pending,     // a key is known; one more byte ends the sequence
  CsiRest,     // a sequence without a key, read to its final byte
};

enum class TEscAction : Byte {
  Ext,           // extended key Value + (byte - Lo); done
  Alt,           // extended key: the Alt code of the byte; done
  Char,          // the character Value; done
  Goto,          // go on in state Next
  Pend,          // extended key Value once the sequence ends; state Pending
  QueuePending,  // the pending key; done
  CharThenEsc,   // the byte itself, then Esc; done
  Nothing,       // no key; done
};

struct TEscRule {
  TEscState State;
  Byte Lo, Hi;  // the bytes the rule takes, inclusive
  TEscAction Action;
  Byte Value;
  TEscState Next;
};

using S = TEscState;
using A = TEscAction;

// Rules are tried in order; each state ends with a catch-all row. In a
// control sequence, bytes 0x20-0x3F are parameters and intermediates and
// 0x40-0x7E end it: a sequence with no key is read to that end and dropped.
constexpr TEscRule EscRules[] = {
    {S::AfterEsc, 10, 10, A::Char, 10, S::AfterEsc},
    {S::AfterEsc, 'a', 'z', A::Alt, 0, S::AfterEsc},
    {S::AfterEsc, '0', '9', A::Alt, 0, S::AfterEsc},
    {S::AfterEsc, '-', '-', A::Alt, 0, S::AfterEsc},
    {S::AfterEsc, '=', '=', A::Alt, 0, S::AfterEsc},
    {S::AfterEsc, '[', '[', A::Goto, 0, S::Csi},
    {S::AfterEsc, 'O', 'O', A::Goto, 0, S::Ss3},
    {S::AfterEsc, 0, 255, A::CharThenEsc, 0, S::AfterEsc},

    {S::Csi, 'A', 'A', A::Ext, ScanUp, S::Csi},  // Up
    {S::Csi, 'B', 'B', A::Ext, ScanDown, S::Csi},  // Down
    {S::Csi, 'C', 'C', A::Ext, ScanRight, S::Csi},  // Right
    {S::Csi, 'D', 'D', A::Ext, ScanLeft, S::Csi},  // Left
    {S::Csi, 'H', 'H', A::Ext, ScanHome, S::Csi},  // Home
    {S::Csi, 'F', 'F', A::Ext, ScanEnd, S::Csi},  // End (xterm, VTE, Konsole)
    {S::Csi, 'K', 'K', A::Ext, ScanEnd, S::Csi},  // End
    {S::Csi, 'U', 'U', A::Ext, ScanPgDn, S::Csi},  // PgDn
    {S::Csi, 'V', 'V', A::Ext, ScanPgUp, S::Csi},  // PgUp
    {S::Csi, 'G', 'G', A::Char, '5', S::Csi},
    {S::Csi, '4', '4', A::Pend, ScanEnd, S::Csi},  // End
    {S::Csi, '5', '5', A::Pend, ScanPgUp, S::Csi},  // PgUp
    {S::Csi, '6', '6', A::Pend, ScanPgDn, S::Csi},  // PgDn
    {S::Csi, '7', '7', A::Pend, ScanHome, S::Csi},  // Home (rxvt)
    {S::Csi, '8', '8', A::Pend, ScanEnd, S::Csi},  // End (rxvt)
    {S::Csi, '[', '[', A::Goto, 0, S::CsiBracket},
    {S::Csi, '1', '1', A::Goto, 0, S::Csi1},
    {S::Csi, '2', '2', A::Goto, 0, S::Csi2},
    {S::Csi, '3', '3', A::Goto, 0, S::Csi3},
    {S::Csi, 0x20, 0x3F, A::Goto, 0, S::CsiRest},
    {S::Csi, 0, 255, A::Nothing, 0, S::Csi},

    {S::CsiBracket, 'A', 'E', A::Ext, ScanF1, S::CsiBracket},  // F1..F5
    {S::CsiBracket, 0, 255, A::Nothing, 0, S::CsiBracket},

    {S::Csi1, '~', '~', A::Ext, ScanHome, S::Csi1},  // Home
    {S::Csi1, '^', '^', A::Ext, ScanHome, S::Csi1},  // rxvt's Ctrl-Home (Find)
    {S::Csi1, '$', '$', A::Nothing, 0, S::Csi1},  // rxvt's Shift-Home (Find)
    {S::Csi1, '1', '4', A::Pend, ScanF1, S::Csi1},  // F1..F4 (rxvt, PuTTY, VT220 keyboards)
    {S::Csi1, '5', '5', A::Goto, 0, S::Csi15},
    {S::Csi1, '7', '7', A::Pend, ScanF6, S::Csi1},  // F6
    {S::Csi1, '8', '8', A::Pend, ScanF7, S::Csi1},  // F7
    {S::Csi1, '9', '9', A::Pend, ScanF8, S::Csi1},  // F8
    {S::Csi1, 0x20, 0x3F, A::Goto, 0, S::CsiRest},
    {S::Csi1, 0, 255, A::Nothing, 0, S::Csi1},

    {S::Csi15, '~', '~', A::Ext, ScanF5, S::Csi15},  // F5
    {S::Csi15, '^', '^', A::Ext, ScanF5, S::Csi15},  // rxvt's Ctrl-F5
    {S::Csi15, '$', '$', A::Nothing, 0, S::Csi15},  // rxvt's Shift-F5
    {S::Csi15, 0x20, 0x3F, A::Goto, 0, S::CsiRest},
    {S::Csi15, 0, 255, A::Nothing, 0, S::Csi15},

    {S::Csi2, '~', '~', A::Ext, ScanIns, S::Csi2},   // Ins
    {S::Csi2, '^', '^', A::Ext, ScanIns, S::Csi2},  // rxvt's Ctrl-Ins
    {S::Csi2, '0', '0', A::Pend, ScanF9, S::Csi2},  // F9
    {S::Csi2, '1', '1', A::Pend, ScanF10, S::Csi2},  // F10
    {S::Csi2, '3', '3', A::Pend, ScanF11, S::Csi2},  // F11
    {S::Csi2, '4', '4', A::Pend, ScanF12, S::Csi2},  // F12
    {S::Csi2, '5', '5', A::Pend, ScanShiftF3, S::Csi2},
    {S::Csi2, '6', '6', A::Pend, ScanShiftF4, S::Csi2},
    {S::Csi2, '8', '8', A::Pend, ScanShiftF5, S::Csi2},
    {S::Csi2, '9', '9', A::Pend, ScanShiftF6, S::Csi2},
    {S::Csi2, '$', '$', A::Nothing, 0, S::Csi2},  // rxvt's Shift-Ins
    {S::Csi2, 0x20, 0x3F, A::Goto, 0, S::CsiRest},
    {S::Csi2, 0, 255, A::Nothing, 0, S::Csi2},

    {S::Csi3, '~', '~', A::Ext, ScanDel, S::Csi3},  // Del
    {S::Csi3, '^', '^', A::Ext, ScanDel, S::Csi3},  // rxvt's Ctrl-Del
    {S::Csi3, '1', '4', A::Pend, ScanShiftF7, S::Csi3},
    {S::Csi3, '$', '$', A::Nothing, 0, S::Csi3},  // rxvt's Shift-Del
    {S::Csi3, 0x20, 0x3F, A::Goto, 0, S::CsiRest},
    {S::Csi3, 0, 255, A::Nothing, 0, S::Csi3},

    {S::Ss3, 'A', 'A', A::Ext, ScanUp, S::Ss3},
    {S::Ss3, 'B', 'B', A::Ext, ScanDown, S::Ss3},
    {S::Ss3, 'C', 'C', A::Ext, ScanRight, S::Ss3},
    {S::Ss3, 'D', 'D', A::Ext, ScanLeft, S::Ss3},
    {S::Ss3, 'F', 'F', A::Ext, ScanEnd, S::Ss3},  // End
    {S::Ss3, 'H', 'H', A::Ext, ScanHome, S::Ss3},  // Home
    {S::Ss3, 'P', 'S', A::Ext, ScanF1, S::Ss3},  // F1..F4
    {S::Ss3, 0x20, 0x3F, A::Goto, 0, S::CsiRest},  // modifier parameters: some other key
    {S::Ss3, 0, 255, A::Nothing, 0, S::Ss3},

    // rxvt ends a shifted numbered key with "$" (ESC [ 7 $ is Shift-Home),
    // though "$" is no final byte: the sequence ends there, with no key.
    // Its Ctrl keys end with "^", a final byte: the key alone.
    {S::Pending, '$', '$', A::Nothing, 0, S::Pending},
    // A longer sequence than the key's: it is some other key, unknown here.
    {S::Pending, 0x20, 0x3F, A::Goto, 0, S::CsiRest},
    {S::Pending, 0, 255, A::QueuePending, 0, S::Pending},

    {S::CsiRest, 0x20, 0x3F, A::Goto, 0, S::CsiRest},
    {S::CsiRest, 0, 255, A::Nothing, 0, S::CsiRest},
};

const TEscRule& FindEscRule(TEscState State, Byte B) {
  for (const TEscRule& R : EscRules)
    if (R.State == State && B >= R.Lo && B <= R.Hi) return R;
  return EscRules[std::size(EscRules) - 1];  // unreachable: every state has a catch-all
}

// The Alt keys: the character at position p has the scan code at position p.
constexpr char AltChars[] = "qwertyuiopasdfghjklzxcvbnm1234567890-=";
constexpr Byte AltCodes[] = {16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  30,  31,  32,
                             33,  34,  35,  36,  37,  38,  44,  45,  46,  47,  48,  49,  50,
                             120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131};
static_assert(sizeof(AltChars) - 1 == sizeof(AltCodes));

constexpr int EscWaitMS = 10;

}  // namespace

// ---- Standard input ------------------------------------------------------

int TStdinSource::Read(Byte* Buf, int Max) {
  for (;;) {
    ssize_t N = read(0, Buf, static_cast<size_t>(Max));
    if (N >= 0) return static_cast<int>(N);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd Fd{0, POLLIN, 0};
      if (PollFor(&Fd, 1, -1) >= 0) continue;
    }
    return 0;  // a failed read ends the input like its end
  }
}

bool TStdinSource::Ready(int TimeOut) {
  // A wait without limit also watches the signals' wake-up: a signal that
  // noted something after the caller last looked ends it, wherever it
  // landed. The wake-up is emptied here, before the caller looks again.
  pollfd Fds[2] = {{0, POLLIN, 0}, {KeyWaitWakeDescriptor(), POLLIN, 0}};
  const nfds_t Count = TimeOut < 0 && Fds[1].fd >= 0 ? 2 : 1;
  int R = PollFor(Fds, Count, TimeOut, true);
  if (Count == 2 && R > 0 && (Fds[1].revents & POLLIN) != 0) DrainKeyWaitWakes();
  // Hang-up, error and a closed descriptor count as readable: a read then
  // returns at once and reports the end of input.
  return R > 0 && (Fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void TStdinSource::Sleep(int MS) { DelayMS(static_cast<std::uint16_t>(MS < 0 ? 0 : MS)); }

void DelayMS(std::uint16_t MS) { PollFor(nullptr, 0, MS); }

// ---- The keyboard object -------------------------------------------------

TInputLinux::TInputLinux(TInputSource* Source, TTermCharset Charset)
    : OnInputEnd([] { std::exit(1); }), Charset(Charset), Source(Source ? Source : &Stdin) {}

bool TInputLinux::TakeRawByte(Byte& B) {
  if (InCount == 0) {
    if (InputEnded) return false;
    const int Room = 256 - InHead;
    int N = Source->Read(InBuffer + InHead, Room);
    if (N <= 0) {
      InputEnded = true;
      return false;
    }
    if (N > Room) N = Room;
    InCount += N;
    InHead = (InHead + N) % 256;
  }
  B = InBuffer[InTail];
  InTail = (InTail + 1) % 256;
  --InCount;
  return true;
}

char TInputLinux::ReadRawByte() {
  Byte B = 0;
  return TakeRawByte(B) ? static_cast<char>(B) : 0;
}

bool TInputLinux::RawKeyPressed() {
  if (InCount > 0) return true;
  if (InputEnded) return false;
  return Source->Ready(0);
}

bool TInputLinux::KeyPressed() {
  if (OnWait) OnWait();
  return KeyPut != KeySend || RawKeyPressed();
}

void TInputLinux::PushKey(char Ch) {
  const std::int32_t Next = (KeyPut + 1) % 20;
  if (Next == KeySend) return;  // full: one slot always stays free
  KeyBuffer[KeyPut] = Ch;
  KeyPut = Next;
}

void TInputLinux::PushExt(Byte Code) {
  PushKey(0);
  PushKey(static_cast<char>(Code));
}

char TInputLinux::PopKey() {
  if (KeyPut == KeySend) return 0;
  const char Ch = KeyBuffer[KeySend];
  KeySend = (KeySend + 1) % 20;
  return Ch;
}

Byte TInputLinux::AltKeyCode(char Ch) const {
  for (std::size_t P = 0; P < sizeof(AltCodes); ++P)
    if (AltChars[P] == Ch) return AltCodes[P];
  return 0;
}

void TInputLinux::DecodeByte(Byte B) {
  if (Charset == TTermCharset::Utf8 && B >= 0x80) {
    DecodeUtf8Char(B);
    return;
  }
  DecodeSingleByte(B);
}

void TInputLinux::UnreadRawByte() {
  InTail = (InTail + 255) % 256;
  ++InCount;
}

bool TInputLinux::NextSequenceByte(Byte& B) {
  if (!RawKeyPressed()) {
    // The bytes of one character come together; a gap ends it.
    Source->Sleep(EscWaitMS);
    if (!RawKeyPressed()) return false;
  }
  return TakeRawByte(B);
}

void TInputLinux::DecodeUtf8Char(Byte Lead) {
  const int Len = Utf8SequenceLength(Lead);
  if (Len < 2) return;  // starts no character: dropped
  Byte Seq[4] = {Lead, 0, 0, 0};
  for (int I = 1; I < Len; ++I) {
    Byte B = 0;
    if (!NextSequenceByte(B)) return;
    if ((B & 0xC0) != 0x80) {
      // The byte that broke the sequence is no part of it: it is read again
      // as the start of the next key.
      UnreadRawByte();
      return;
    }
    Seq[I] = B;
  }
  char32_t U = 0;
  Byte Ch = 0;
  // Only the characters above ASCII: the glyphs of the control bytes and the
  // house would arrive as control keys (Enter, Backspace, Esc).
  if (DecodeUtf8(Seq, Len, U) && UnicodeToCp437(U, Ch) && Ch >= 128) PushKey(static_cast<char>(Ch));
}

void TInputLinux::DecodeSingleByte(Byte B) {
  if (B == 0) return;  // a bare 0 would read as the first half of an extended key
  if (B == KeyDel) {
    PushKey(KeyBackspace);
  } else if (B == KeyEsc) {
    DecodeEscape();
  } else {
    PushKey(static_cast<char>(B));
  }
}

void TInputLinux::DecodeEscape() {
  TEscState State = TEscState::AfterEsc;
  Byte Pending = 0;
  for (;;) {
    // Bytes of one sequence follow each other closely; a gap ends it.
    Source->Sleep(EscWaitMS);
    Byte B = 0;
    if (!RawKeyPressed() || !TakeRawByte(B)) {
      if (State == TEscState::AfterEsc) PushKey(27);
      if (State == TEscState::Pending) PushExt(Pending);
      return;
    }
    const TEscRule& R = FindEscRule(State, B);
    switch (R.Action) {
      case TEscAction::Ext:
        PushExt(static_cast<Byte>(R.Value + (B - R.Lo)));
        return;
      case TEscAction::Alt:
        PushExt(AltKeyCode(static_cast<char>(B)));
        return;
      case TEscAction::Char:
        PushKey(static_cast<char>(R.Value));
        return;
      case TEscAction::Goto:
        State = R.Next;
        break;
      case TEscAction::Pend:
        Pending = static_cast<Byte>(R.Value + (B - R.Lo));
        State = TEscState::Pending;
        break;
      case TEscAction::QueuePending:
        PushExt(Pending);
        return;
      case TEscAction::CharThenEsc:
        // On a UTF-8 terminal the byte starts a character (Alt with it).
        if (Charset == TTermCharset::Utf8 && B >= 0x80) DecodeUtf8Char(B);
        else if (B != 0) PushKey(static_cast<char>(B));  // a 0 is dropped, the Esc stands alone
        PushKey(27);
        return;
      case TEscAction::Nothing:
        return;
    }
  }
}

char TInputLinux::EndOfInput() {
  if (OnInputEnd) OnInputEnd();
  return 27;
}

char TInputLinux::ReadKey() {
  while (KeyPut == KeySend) {
    if (OnWait) OnWait();
    if (!RawKeyPressed()) {
      if (InputEnded) return EndOfInput();
      // Blocks in the kernel until input arrives; a signal wakes it early.
      if (!Source->Ready(-1)) continue;
    }
    Byte B = 0;
    if (TakeRawByte(B)) DecodeByte(B);
  }
  return PopKey();
}

bool TInputLinux::KeyWait(std::int32_t TimeOut) {
  if (KeyPut != KeySend || InCount > 0) return true;
  if (InputEnded) {
    if (TimeOut > 0) Source->Sleep(TimeOut);
    if (TimeOut < 0) EndOfInput();  // would wait for ever
    return false;
  }
  return Source->Ready(TimeOut);
}

void TInputLinux::PurgeInput() {
  while (KeyPressed()) {
    if (KeyPut != KeySend) {
      PopKey();
      continue;
    }
    Byte B = 0;
    if (!TakeRawByte(B)) break;
    DecodeByte(B);
  }
}

bool TInputLinux::DropKeys(int TimeOut) {
  KeySend = KeyPut;
  if (InCount == 0 && !InputEnded) Source->Ready(TimeOut);
  Byte B = 0;
  while (RawKeyPressed() && TakeRawByte(B)) {
  }
  if (!InputEnded) return true;
  EndOfInput();
  return false;
}
