#include "tarvello_ansiloader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FormatsTestKit.h"

namespace {

// Feeds the pieces to a fresh interpreter, each as a buffer of its own;
// returns the interpreter and whether it reported the end of the stream.
std::unique_ptr<TMsgBaseAnsi> Render(const std::vector<std::string>& Pieces, bool* Ended = nullptr) {
  // A fresh interpreter per render keeps cases from sharing cursor, attribute or pending state.
  auto A = std::make_unique<TMsgBaseAnsi>();
  bool End = false;
  for (const std::string& P : Pieces) {
    // The length is cast to uint16_t, so each piece must stay under 65536 bytes. The largest fed
    // here is 60000 bytes of art plus a 29-byte tail.
    End = A->ProcessBuffer(reinterpret_cast<const Byte*>(P.data()), static_cast<std::uint16_t>(P.size()));
    // Pieces after the end of the stream are never fed, as a caller would stop reading there.
    if (End) break;
  }
  if (Ended) *Ended = End;
  return A;
}
std::unique_ptr<TMsgBaseAnsi> Render(const std::string& S, bool* Ended = nullptr) {
  return Render(std::vector<std::string>{S}, Ended);
}

// Converts 1-based X and Y to Data's zero-based row and cell. There is no bounds check, so X must
// be 1-80 and Y within Data.
const RecMessageLine::TCell& CellAt(const TMsgBaseAnsi& A, int X, int Y) { return A.Data[Y - 1].Cell[X - 1]; }

// N line feeds move the cursor down N rows, so text after them lands on line N+1.
std::string Lfs(int N) { return std::string(static_cast<std::size_t>(N), '\n'); }

}  // namespace

// One cell after the input, with its character and attribute.
struct CellCase {
  const char* Name;
  std::vector<std::string> In;
  int X, Y;
  // Ch and Attr are what the cell at X, Y must hold; 0 and 0 mean a cell never written.
  int Ch, Attr;
};

TEST(AnsiInterpreter, CellsLandWithTheirCharacterAndAttribute) {
  const CellCase Cases[] = {
      {"text after CR LF starts the next line", {"AB\r\nC"}, 1, 2, 'C', 7},
      {"second character of line 1", {"AB\r\nC"}, 2, 1, 'B', 7},
      {"81st character wraps at once", {std::string(80, 'x') + "Y"}, 1, 2, 'Y', 7},
      {"80th character stays on its line", {std::string(79, 'x') + "Y"}, 80, 1, 'Y', 7},
      {"absolute position", {"\x1b[5;10HX"}, 10, 5, 'X', 7},
      {"home without parameters", {"abc\r\n\x1b[HX"}, 1, 1, 'X', 7},
      {"f positions like H", {"\x1b[3;4fX"}, 4, 3, 'X', 7},
      {"position parameters taken modulo 256", {"\x1b[258;259HX"}, 3, 2, 'X', 7},
      {"bold, background, foreground", {"\x1b[1;44;33mX"}, 1, 1, 'X', 30},
      {"reset", {"\x1b[1;44;33m\x1b[0mX"}, 1, 1, 'X', 7},
      {"reset without parameters", {"\x1b[1;44;33m\x1b[mX"}, 1, 1, 'X', 7},
      {"reverse clears bold and swaps", {"\x1b[1;44;33m\x1b[7mX"}, 1, 1, 'X', 97},
      // A background colour leaves bit 7 alone; only SGR 0 clears it.
      {"blink before a background stays", {"\x1b[5;40mX"}, 1, 1, 'X', 0x87},
      {"blink after a background stays", {"\x1b[40;5mX"}, 1, 1, 'X', 0x87},
      {"blink before a blue background", {"\x1b[0;5;37;44mA"}, 1, 1, 'A', 0x97},
      {"blink in a sequence of its own stays over a new background", {"\x1b[5m\x1b[44mX"}, 1, 1, 'X', 0x97},
      {"background then blink", {"\x1b[44;5mC"}, 1, 1, 'C', 0x97},
      {"reset before a background clears blink", {"\x1b[5;44m\x1b[0;37;40mB"}, 1, 1, 'B', 7},
      {"pipe background clears blink", {"\x1b[5m|17X"}, 1, 1, 'X', 0x17},
      {"foreground keeps bold and background", {"\x1b[1;41;32mX"}, 1, 1, 'X', 0x4A},
      {"each colour digit: 31 is red", {"\x1b[31mX"}, 1, 1, 'X', 4},
      {"each colour digit: 34 is blue", {"\x1b[34mX"}, 1, 1, 'X', 1},
      {"each colour digit: 36 is cyan", {"\x1b[36mX"}, 1, 1, 'X', 3},
      {"each colour digit: 43 is a brown background", {"\x1b[43mX"}, 1, 1, 'X', 0x67},
      {"unknown renditions are ignored", {"\x1b[4;22;39;49;99mX"}, 1, 1, 'X', 7},
      {"24-bit foreground is skipped whole", {"\x1b[38;2;1;5;7mX"}, 1, 1, 'X', 7},
      {"24-bit background is skipped whole", {"\x1b[1;48;2;255;5;31;44mX"}, 1, 1, 'X', 0x1F},
      {"256-colour form is skipped whole", {"\x1b[38;5;5mX"}, 1, 1, 'X', 7},
      {"PabloDraw true-colour sequence has no effect", {"\x1b[1;255;0;0tX"}, 1, 1, 'X', 7},
      {"pipe foreground", {"|14Hi"}, 1, 1, 'H', 14},
      {"pipe foreground, second character", {"|14Hi"}, 2, 1, 'i', 14},
      {"pipe background keeps the foreground", {"|14|17X"}, 1, 1, 'X', 0x1E},
      {"pipe 00 is black", {"|00X"}, 1, 1, 'X', 0},
      {"pipe 99 stays text", {"|99"}, 1, 1, '|', 7},
      {"pipe 99 stays text, last character", {"|99"}, 3, 1, '9', 7},
      {"pipe letters stay text", {"|AB"}, 2, 1, 'A', 7},
      // A "|" before a control byte is text, and so is a digit taken after it.
      {"pipe before ESC is text", {"|\x1b[1;31mX"}, 1, 1, '|', 7},
      {"pipe before ESC: the sequence still acts", {"|\x1b[1;31mX"}, 2, 1, 'X', 12},
      {"pipe and digit before ESC are text", {"|1\x1b[1;31mX"}, 2, 1, '1', 7},
      {"pipe and digit before ESC: the sequence acts", {"|1\x1b[1;31mX"}, 3, 1, 'X', 12},
      {"pipe before CR is text", {"ab|\rX"}, 3, 1, '|', 7},
      {"pipe before CR: CR acts", {"ab|\rX"}, 1, 1, 'X', 7},
      {"pipe and digit before a line break are text", {"|0\r\n5X"}, 2, 1, '0', 7},
      {"pipe and digit before a line break: the break acts", {"|0\r\n5X"}, 2, 2, 'X', 7},
      {"pipe before a tab is text", {"|\tX"}, 10, 1, 'X', 7},
      {"pipe before a digit pair is a colour", {"|12X"}, 1, 1, 'X', 12},
      {"pipe before a letter keeps three characters", {"|AB"}, 3, 1, 'B', 7},
      {"pipe code split between buffers", {"|1", "4X"}, 1, 1, 'X', 14},
      // A "|" that comes while another waits for its digits starts the code.
      {"pipe before a pipe code is text", {"||14A"}, 1, 1, '|', 7},
      {"pipe before a pipe code: the code colours", {"||14A"}, 2, 1, 'A', 14},
      {"pipe and digit before a pipe code are text", {"|1|14A"}, 2, 1, '1', 7},
      {"pipe and digit before a pipe code: the code colours", {"|1|14A"}, 3, 1, 'A', 14},
      {"three pipes before a code", {"|||07X"}, 2, 1, '|', 7},
      {"three pipes before a code: the code colours", {"|||07X"}, 3, 1, 'X', 7},
      {"pipe split from the pipe code after it", {"|", "|14A"}, 2, 1, 'A', 14},
      // The same rules where a buffer ends: at its last byte a "|" while one
      // waits still starts a code, and a control byte first in the next
      // buffer still makes the waiting "|" text.
      {"second pipe ends a buffer: the first is text", {"||", "14A"}, 1, 1, '|', 7},
      {"second pipe ends a buffer: the code colours", {"||", "14A"}, 2, 1, 'A', 14},
      {"pipe, digit and pipe end a buffer: the digit is text", {"|1|", "14A"}, 2, 1, '1', 7},
      {"pipe, digit and pipe end a buffer: the code colours", {"|1|", "14A"}, 3, 1, 'A', 14},
      {"pipe and digit end a buffer, a pipe starts the next", {"|1", "|14A"}, 3, 1, 'A', 14},
      {"three pipes split after the second", {"||", "|07X"}, 2, 1, '|', 7},
      {"three pipes split after the second: the code colours", {"||", "|07X"}, 3, 1, 'X', 7},
      {"pipe ends a buffer before ESC: the pipe is text", {"|", "\x1b[1;31mX"}, 1, 1, '|', 7},
      {"pipe ends a buffer before ESC: the sequence acts", {"|", "\x1b[1;31mX"}, 2, 1, 'X', 12},
      {"pipe and digit end a buffer before a line break", {"|0", "\r\n5X"}, 2, 1, '0', 7},
      {"pipe and digit end a buffer before a line break: the break acts", {"|0", "\r\n5X"}, 2, 2, 'X', 7},
      {"pipe code with letters split after the first", {"|A", "BX"}, 3, 1, 'B', 7},
      {"pipe 99 split after the pipe", {"|", "99X"}, 4, 1, 'X', 7},
      {"sequence split between buffers", {"\x1b[1;3", "1mX"}, 1, 1, 'X', 12},
      {"ESC and an unknown byte are both dropped", {"\x1b(B"}, 1, 1, 'B', 7},
      {"another ESC ends a sequence and is lost", {"\x1b[1\x1b[31mX"}, 1, 1, '[', 7},
      {"set-mode sequences are ignored", {"\x1b[?7h\x1b[=0h\x1b[0;18hX"}, 1, 1, 'X', 7},
      {"erase display is ignored", {"ab\x1b[2JX"}, 3, 1, 'X', 7},
      {"backspace is stored", {"\x08"}, 1, 1, 8, 7},
      {"form feed is ignored", {"\x0cX"}, 1, 1, 'X', 7},
      {"tab moves 8 columns", {"\tX"}, 9, 1, 'X', 7},
      {"tab stops at column 80", {"\x1b[1;75H\tX"}, 80, 1, 'X', 7},
      {"cursor down", {"\x1b[3BX"}, 1, 4, 'X', 7},
      {"cursor down modulo 256", {"\x1b[258BX"}, 1, 3, 'X', 7},
      {"cursor up stops at line 1", {"\n\n\x1b[9AX"}, 1, 1, 'X', 7},
      {"cursor forward", {"\x1b[5CX"}, 6, 1, 'X', 7},
      {"cursor forward past 80 goes to the next line", {"\x1b[1;75H\x1b[10CX"}, 5, 2, 'X', 7},
      {"cursor back stops at column 1", {"ab\x1b[9DX"}, 1, 1, 'X', 7},
      {"save and restore", {"\x1b[3;7H\x1b[s\x1b[10;1H\x1b[uX"}, 7, 3, 'X', 7},
      {"restore before any save goes home", {"abc\x1b[uX"}, 1, 1, 'X', 7},
      {"SUB ends the stream", {"A\x1a" "B"}, 2, 1, 0, 0},
      {"cells never written are zero", {"A"}, 5, 1, 0, 0},
  };
  for (const CellCase& C : Cases) {
    // Each case renders from scratch with its own pieces.
    auto A = Render(C.In);
    EXPECT_EQ(CellAt(*A, C.X, C.Y).Ch, C.Ch) << C.Name;
    EXPECT_EQ(CellAt(*A, C.X, C.Y).Attr, C.Attr) << C.Name;
  }
}

// Sequences and pipe codes split between buffers read as if whole: art fed
// in one piece, a byte at a time and in random pieces renders the same.
// The project's own fixtures always run; the corpus adds more when present.
TEST(AnsiInterpreter, ByteAtATimeAndRandomSplitsRenderLikeOneBuffer) {
  std::vector<std::filesystem::path> Files;
  for (const char* Root : {TARVELLO_FIXTURES, TARVELLO_CORPUS "/ansi"}) {
    if (!std::filesystem::exists(Root)) continue;
    for (const auto& E : std::filesystem::recursive_directory_iterator(Root)) {
      const std::string Ext = E.path().extension().string();
      // Both .ans and .ANS are accepted, since the corpus uses either case.
      if (E.is_regular_file() && (Ext == ".ans" || Ext == ".ANS" || Ext == ".txt")) Files.push_back(E.path());
    }
  }
  // The fixed seed gives the same piece sizes on every run, so a failure can be repeated.
  std::mt19937 R(2024);
  int Fixtures = 0;
  for (const auto& F : Files) {
    // The 60000-byte cap keeps the whole text, with the tail added, in one uint16_t-sized buffer.
    std::string Art = ReadAll(F.string()).substr(0, 60000);
    // Pipe codes before control bytes and a sequence cut at the end.
    Art += "|\x1b[1;31mX|1\r\n|07|1|0\x1b[1;3";
    std::vector<std::string> Bytes, Pieces;
    for (char C : Art) Bytes.emplace_back(1, C);
    for (std::size_t Pos = 0; Pos < Art.size();) {
      // Each piece is 1-300 bytes, and the last is cut to what remains.
      const std::size_t N = std::min<std::size_t>(R() % 300 + 1, Art.size() - Pos);
      Pieces.push_back(Art.substr(Pos, N));
      Pos += N;
    }
    auto Whole = Render(Art);
    for (const auto* Feed : {&Bytes, &Pieces}) {
      auto Split = Render(*Feed);
      // ASSERT stops here when the counts differ, so the memcmp below, sized by Whole's count,
      // only compares two grids with the same number of lines.
      ASSERT_EQ(Whole->Lines, Split->Lines) << F;
      EXPECT_EQ(Whole->CurX, Split->CurX) << F;
      EXPECT_EQ(Whole->CurY, Split->CurY) << F;
      EXPECT_EQ(Whole->Attr, Split->Attr) << F;
      // The sequence left open by the tail keeps parameters pending, and they must match however
      // the input was cut.
      EXPECT_EQ(Whole->EscParams, Split->EscParams) << F;
      EXPECT_EQ(std::memcmp(Whole->Data, Split->Data, sizeof(RecMessageLine) * Whole->Lines), 0) << F;
    }
    if (F.string().find(TARVELLO_FIXTURES) == 0) ++Fixtures;
  }
  // Counting fixture files makes the test fail, rather than pass, when the fixtures directory
  // yields fewer than four files.
  EXPECT_GE(Fixtures, 4);
}

TEST(AnsiInterpreter, EraseToEndOfLineFillsBlanksAndKeepsTheCursor) {
  // Code 44 gives attribute 0x17. Erasing fills columns 70-80 of row 2 with blanks in that
  // attribute, leaves column 69 unwritten and does not move the cursor.
  auto A = Render("\x1b[44m\x1b[2;70H\x1b[K");
  for (int X = 70; X <= 80; ++X) {
    EXPECT_EQ(CellAt(*A, X, 2).Ch, ' ') << X;
    EXPECT_EQ(CellAt(*A, X, 2).Attr, 0x17) << X;
  }
  EXPECT_EQ(CellAt(*A, 69, 2).Ch, 0);
  EXPECT_EQ(A->CurX, 70);
  EXPECT_EQ(A->CurY, 2);
}

// Cursor and line count after the input.
struct CursorCase {
  const char* Name;
  std::string In;
  int CurX, CurY, Lines;
};

TEST(AnsiInterpreter, CursorAndLineCount) {
  const CursorCase Cases[] = {
      {"empty stream", "", 1, 1, 1},
      {"a trailing CR LF does not count", "AB\r\n", 1, 2, 1},
      {"text on line 2 counts", "AB\r\nC", 2, 2, 2},
      {"81 characters reach line 2", std::string(81, 'x'), 2, 2, 2},
      {"exactly 80 characters wrap without counting line 2", std::string(80, 'x'), 1, 2, 1},
      {"a line feed keeps no column", "abc\n", 1, 2, 1},
      {"saved line is kept modulo 256", Lfs(299) + "\x1b[10C\x1b[s\n\n\x1b[ux", 12, 44, 44},
      {"a huge count is clamped", "\x1b[99999999999999999999B\x1b[99999999999999C", 80, 257, 1},
      {"a sequence after a full last row adds no line", std::string(80, 'x') + "\x1b[0m\x1b[1;1H", 1, 1, 1},
      {"moves alone add no line", "a\x1b[20B\x1b[5C", 7, 21, 1},
      {"erasing counts as drawing", "\x1b[3B\x1b[K", 1, 4, 4},
      {"a long parameter text is cut, not overrun", "\x1b[" + std::string(400, '1') + "m", 1, 1, 1},
      {"tab at 75 reaches 80", "\x1b[1;75H\t", 80, 1, 1},
  };
  for (const CursorCase& C : Cases) {
    auto A = Render(C.In);
    EXPECT_EQ(A->CurX, C.CurX) << C.Name;
    EXPECT_EQ(A->CurY, C.CurY) << C.Name;
    EXPECT_EQ(A->Lines, C.Lines) << C.Name;
    // Every input here, the 400-digit parameter included, must end outside a sequence.
    EXPECT_EQ(A->EscState, 0) << C.Name;
  }
}

TEST(AnsiInterpreter, SubEndsTheStreamAndTheRestIsNotLookedAt) {
  bool Ended = false;
  // SUB in the first piece ends the stream: "SAUCE00" and "more" are never drawn, and the cursor
  // stays after AB.
  auto A = Render(std::vector<std::string>{"AB\x1aSAUCE00", "more"}, &Ended);
  EXPECT_TRUE(Ended);
  EXPECT_EQ(CellAt(*A, 3, 1).Ch, 0);
  EXPECT_EQ(A->CurX, 3);
}

TEST(AnsiInterpreter, BufferEndsAtLine5000) {
  bool Ended = false;
  auto A = Render(Lfs(4999) + "abc", &Ended);
  EXPECT_FALSE(Ended);
  EXPECT_EQ(A->Lines, 5000);
  EXPECT_EQ(CellAt(*A, 1, 5000).Ch, 'a');
  // A line feed on line 5000 ends the stream.
  A = Render(Lfs(4999) + "a\nb", &Ended);
  EXPECT_TRUE(Ended);
  EXPECT_EQ(CellAt(*A, 1, 5000).Ch, 'a');
  // Text past the last cell keeps overwriting it.
  A = Render(Lfs(4999) + std::string(79, 'x') + "YZ", &Ended);
  EXPECT_FALSE(Ended);
  EXPECT_EQ(CellAt(*A, 80, 5000).Ch, 'Z');
  EXPECT_EQ(A->CurX, 80);
  EXPECT_EQ(A->CurY, 5000);
  // Moves cannot leave the buffer.
  A = Render(Lfs(4999) + "\x1b[200B\x1b[200Cq");
  EXPECT_EQ(A->CurY, 5000);
  EXPECT_EQ(CellAt(*A, 80, 5000).Ch, 'q');
}

TEST(AnsiInterpreter, ClearEmptiesEverything) {
  // Leaves every kind of state set: bright red, a pending "|1", text at 5,5, a saved cursor and
  // the open sequence "\x1b[2". Clear must undo all of it.
  auto A = Render("\x1b[1;31m|1" "\x1b[5;5Hxyz\x1b[s\x1b[2");
  A->Clear();
  EXPECT_EQ(A->Attr, 7);
  EXPECT_EQ(A->CurX, 1);
  EXPECT_EQ(A->CurY, 1);
  EXPECT_EQ(A->Lines, 1);
  EXPECT_EQ(A->EscState, 0);
  EXPECT_FALSE(A->PipePending);
  EXPECT_EQ(CellAt(*A, 5, 5).Ch, 0);
  EXPECT_EQ(A->SavedX, 1);
  EXPECT_EQ(A->SavedY, 1);
}

TEST(AnsiInterpreter, LineRoutines) {
  // LineText returns the full 80 cells of a drawn line and an empty string past Lines.
  auto A = Render("one\r\ntwo\r\nthree");
  EXPECT_EQ(A->LineText(2).substr(0, 3), "two");
  EXPECT_EQ(A->LineText(2).size(), 80u);
  EXPECT_EQ(A->LineText(4), "");
  // The attribute comes first and the line second. The whole 80-cell line takes it, out to column
  // 80.
  A->SetLineAttr(0x1F, 1);
  EXPECT_EQ(CellAt(*A, 80, 1).Attr, 0x1F);
  A->DeleteLine(1);
  EXPECT_EQ(A->Lines, 2);
  EXPECT_EQ(A->LineText(1).substr(0, 3), "two");
  EXPECT_EQ(A->LineText(2).substr(0, 5), "three");
  // The old last line keeps its cells.
  EXPECT_EQ(CellAt(*A, 1, 3).Ch, 't');
}
