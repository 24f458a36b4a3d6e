// The ANSI interpreter: TMsgBaseAnsi renders a stream of ANSI art bytes
// (printable CP437, a subset of ECMA-48 control sequences and Mystic pipe
// colour codes) into a buffer of 5000 lines of 80 cells, as a terminal with
// an immediate wrap at column 80 would draw it. It takes bytes only: the
// readers feed it a file block by block and copy lines out of Data. The unit
// also holds the file feeder the readers share and LoadAnsiScreen.
#pragma once

#include <cstdint>
#include <string>

#include "wANSI.h"
#include "wTypes.h"

// PC colour 0..7 -> ANSI colour digit, and back (the table is its own inverse).
constexpr char AnsiColorDigits[] = "04261537";
constexpr Byte AnsiToPc(int Digit) { return static_cast<Byte>(AnsiColorDigits[Digit & 7] - '0'); }

constexpr int AnsiMaxLines = 5000;

#pragma pack(push, 1)
// One rendered line: cell n is column n + 1, the character first and the
// attribute second (the reverse of TCharInfo).
struct RecMessageLine {
  struct TCell {
    Byte Ch;
    Byte Attr;
  } Cell[80];
};
#pragma pack(pop)
static_assert(sizeof(RecMessageLine) == 160);

// Lines 1 to 5000; Data[y - 1] is line y.
using AnsiImage = RecMessageLine[AnsiMaxLines];

class TMsgBaseAnsi {
 public:
  // Constructs the object and clears it. The buffer is about 800 KB: create
  // the object on the heap.
  TMsgBaseAnsi();
  virtual ~TMsgBaseAnsi() = default;
  TMsgBaseAnsi(const TMsgBaseAnsi&) = delete;
  TMsgBaseAnsi& operator=(const TMsgBaseAnsi&) = delete;

  bool PipePending = false;  // a "|" was seen, its two code characters are being collected
  std::string PipeCode;      // the code characters collected so far (at most 2)
  AnsiImage Data;            // cells never written hold character 0 in attribute 0
  std::string EscParams;     // parameter text of the control sequence being read (at most 255)
  std::uint16_t Lines = 1;   // highest line on which a cell was stored; at least 1
  std::uint16_t CurY = 1;    // cursor line, 1 to 5000
  Byte EscState = 0;         // 0 text, 1 after ESC, 2 inside a control sequence
  Byte SavedX = 1;           // column stored by "s"
  Byte SavedY = 1;           // line stored by "s", modulo 256
  Byte CurX = 1;             // cursor column, 1 to 80
  Byte Attr = 7;             // current attribute

  // Lines, CurY and CurX 1, Attr 7, no pending pipe code or sequence, saved
  // position 1,1, every byte of Data 0.
  void Clear();
  // Handles Count bytes in order; true when the stream has ended (a SUB byte,
  // or a line feed on line 5000): the caller stops feeding then. Sequences
  // and pipe codes split between two buffers are read as if whole.
  bool ProcessBuffer(const Byte* Buf, std::uint16_t Count);
  // The stream has run out without a SUB: a "|" still waiting for its code
  // characters is text, with the characters taken after it, so a file that
  // ends in "|" or "|1" keeps them.
  void EndOfStream();

  // The steps of the state machine.
  void ResetEscape();
  void SetForeground(Byte Color);
  void SetBackground(Byte Color);
  void PutChar(Byte Ch);
  std::int32_t TakeNumber();
  void MoveTo(std::int32_t X, std::int32_t Y);
  void CursorPosition();
  void CursorUp();
  void CursorDown();
  void CursorBack();
  void CursorForward();
  void HandleCsi(Byte B);
  void HandleChar(Byte B);

  // Operations the editor does not call.
  // Shows buffer line Line on screen row Row through the console's raw write.
  void ShowLine(Byte Row, std::uint16_t Line, bool Flush);
  // The 80 characters of the line, or "" above Lines.
  std::string LineText(std::uint16_t Line) const;
  void SetLineAttr(Byte A, std::uint16_t Line);
  // Moves lines Line+1..Lines up by one and lowers Lines.
  void DeleteLine(std::uint16_t Line);

 private:
  void SelectGraphics();
  void EraseToEndOfLine();
  // Carries out the command byte B with the numbers in Nums.
  void RunCsi(Byte B);
  // The one set of rules: text, line breaks, sequences and pipe codes from
  // P on, until End or the end of the stream (Ended set). ProcessBuffer
  // hands it a whole buffer, HandleChar a single byte.
  const Byte* Run(const Byte* P, const Byte* End, bool& Ended);
  // Stores the printable bytes from P on (up to a control byte, a "|" or
  // End) as cells; returns where it stopped.
  const Byte* StoreText(const Byte* P, const Byte* End);
  // A line feed; false on line 5000, where the stream ends.
  bool LineFeed();
  // A "|" that starts no pipe code, with the code bytes taken so far, as text.
  void FlushPipe();
  // Forms the numbers of the parameter bytes from P on into Nums; returns
  // the first byte that is no parameter byte, or End.
  const Byte* ParseParams(const Byte* P, const Byte* End);
  // The numbers of the sequence being carried out; TakeNumber takes them in turn.
  int NumCount = 0;
  int NumPos = 0;
  std::int32_t Nums[256];
};

// ESC "[" row ";" column "H"; a 0 stands for the cursor's current column or row.
std::string CursorPosSequence(Byte X, Byte Y);
// Foreground 7, clear screen, then 79 characters 176 on each of the rows 1 to 25.
void FillScreenPattern();

// The one interpreter of the run, fully reset (Clear) for a new load: made
// on first use and kept, so no load builds its 800 KB buffer anew. It serves
// one load at a time; every call resets it.
TMsgBaseAnsi& FreshAnsiInterpreter();

// Renders an art file the user picked into Ansi (cleared by the caller) and
// takes its SAUCE record, as one pass over the file: it is opened as
// OpenChosenFile does, retried while access is denied, and read in blocks of
// 4096 bytes, each handed to the interpreter until it reports the end of
// the stream; without Sauce reading stops there. With Sauce the rest of the
// file is read too and Sauce gets its last 128 bytes as SauceFromBytes
// takes them, *HasSauce whether they are a SAUCE record. Only one block and
// the record are held at a time. False when the file is no regular file,
// cannot be read or holds more than ChosenFileMaxBytes; Sauce and HasSauce
// are then left as they were.
bool FeedAnsiFile(const std::string& FileName, TMsgBaseAnsi& Ansi, RecSauceInfo* Sauce = nullptr,
                  bool* HasSauce = nullptr);

// Copies line Line of the interpreter into row Row of an image, swapping each
// cell into attribute-first order.
void CopyAnsiLine(const TMsgBaseAnsi& Ansi, int Line, TConsoleImageRec& Image, int Row);

// Reads the SAUCE record of the file into Sauce and renders its first 25
// lines into all 25 rows of Image; cells the file never reached come over as
// attribute 0 with character 0 and the cursor and region bytes are kept.
// Nothing happens for a file that is missing, no regular file or cannot be
// read. The SAUCE record and the art come from one pass over the file.
void LoadAnsiScreen(const std::string& FileName, TConsoleImageRec& Image, RecSauceInfo& Sauce);
