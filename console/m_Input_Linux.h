// The keyboard object: raw bytes from the terminal decoded into PC-style
// keys (a character, or 0 followed by a scan code), and the millisecond sleep.
#pragma once

#include <cstdint>
#include <functional>

#include "wTermCharset.h"
#include "wTypes.h"

// Where raw key bytes come from and how time passes while decoding. The
// default reads standard input; tests feed bytes on a clock of their own.
class TInputSource {
 public:
  virtual ~TInputSource() = default;
  // Reads up to Max bytes, waiting for at least one; 0 at end of input.
  virtual int Read(Byte* Buf, int Max) = 0;
  // Whether input is readable within TimeOut ms (0 polls, negative blocks).
  // At end of input a read does not wait, so input counts as readable. A
  // blocking wait may also end early, false, when a signal arrives.
  virtual bool Ready(int TimeOut) = 0;
  virtual void Sleep(int MS) = 0;
};

// Standard input and the system clock. A wait without limit also ends, false,
// for a signal noted for the key wait (a window size change, a continue)
// that landed just before it began (KeyWaitWakeDescriptor).
class TStdinSource : public TInputSource {
 public:
  int Read(Byte* Buf, int Max) override;
  bool Ready(int TimeOut) override;
  void Sleep(int MS) override;
};

// Sleeps MS milliseconds (a readiness wait on no descriptors).
void DelayMS(std::uint16_t MS);

class TInputLinux {
 public:
  // Source defaults to standard input; the object does not own it. With
  // Charset Utf8, characters arrive from the terminal as UTF-8 and are
  // delivered as their CP437 codes.
  explicit TInputLinux(TInputSource* Source = nullptr, TTermCharset Charset = TerminalCharset());
  virtual ~TInputLinux() = default;
  TInputLinux(const TInputLinux&) = delete;
  TInputLinux& operator=(const TInputLinux&) = delete;

  Byte InBuffer[256]{};
  std::int32_t InCount = 0;
  std::int32_t InHead = 0;
  std::int32_t InTail = 0;
  char KeyBuffer[20]{};
  std::int32_t KeyPut = 0;
  std::int32_t KeySend = 0;
  // Set once standard input has ended (the terminal has gone).
  bool InputEnded = false;
  // Called when input ends while a key is awaited; the default restores the
  // terminal and ends the process, since no key can ever arrive again. A
  // handler that returns makes ReadKey deliver Esc (27), so that modal loops
  // unwind instead of reading half of an extended key.
  std::function<void()> OnInputEnd;
  // Called whenever a key is awaited or polled for, and again when a wait is
  // cut short by a signal: the program acts there on what happened while it
  // waited (a resized terminal window).
  std::function<void()> OnWait;
  const TTermCharset Charset;

  // The next key, waiting (blocked on the input) as long as it takes. Bytes
  // that decode to no key are consumed and the wait goes on.
  char ReadKey();
  // A decoded key is queued or raw input is waiting; never waits. After the
  // end of input only bytes already read count.
  bool KeyPressed();
  bool RawKeyPressed();
  // The next raw byte; 0 when the input has ended.
  char ReadRawByte();
  void PushKey(char Ch);
  void PushExt(Byte Code);
  char PopKey();
  // Scan code of Alt with Ch; 0 for a character without one.
  Byte AltKeyCode(char Ch) const;
  bool KeyWait(std::int32_t TimeOut);
  void PurgeInput();
  // Waits up to TimeOut ms for input, then throws away every key queued or
  // typed by then, undecoded, for a screen nobody can see. False once the
  // input has ended (OnInputEnd has been called): nothing more can come.
  bool DropKeys(int TimeOut);

 private:
  TStdinSource Stdin;
  TInputSource* Source;
  // Takes the next raw byte, refilling the ring with one read when it is
  // empty; false (and InputEnded set) when no byte can come any more.
  bool TakeRawByte(Byte& B);
  // Decodes one raw byte (and, for ESC, the sequence it starts; on a UTF-8
  // terminal also for a lead byte, the character it starts) into keys.
  void DecodeByte(Byte B);
  void DecodeSingleByte(Byte B);
  // The character that lead byte Lead starts, as its CP437 code (128..255);
  // a character CP437 lacks, an invalid form or a cut-off sequence is dropped
  // whole. A byte that is no continuation byte ends the sequence and is left
  // unread: it starts the next key.
  void DecodeUtf8Char(Byte Lead);
  // Puts the byte just taken back, to be read again.
  void UnreadRawByte();
  // The next byte of a sequence when it comes within the 10 ms gap rule.
  bool NextSequenceByte(Byte& B);
  // Decodes the sequence after an ESC byte, with the 10 ms wait per byte.
  void DecodeEscape();
  // Input has ended while a key is awaited.
  char EndOfInput();
};
