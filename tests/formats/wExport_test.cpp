#include "wExport.h"
#include "wFileIO.h"
#include "wSafeWrite.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FormatsTestKit.h"
#include "OrdinaryUser.h"
#include "tarvello_ansiloader.h"
#include "wANSI.h"
#include "wConsole.h"
#include "wFontTool.h"

namespace {

TConsoleImageRec Cleared() {
  TConsoleImageRec I;
  std::memset(&I, 0, sizeof I);
  ClearImage(I);
  return I;
}

std::string Spaces(std::size_t N) { return std::string(N, ' '); }

// Renders bytes with the interpreter, as the readers do.
std::unique_ptr<TMsgBaseAnsi> Render(const std::string& S) {
  auto A = std::make_unique<TMsgBaseAnsi>();
  for (std::size_t Pos = 0; Pos < S.size(); Pos += 4096) {
    std::size_t N = std::min<std::size_t>(4096, S.size() - Pos);
    if (A->ProcessBuffer(reinterpret_cast<const Byte*>(S.data() + Pos), static_cast<std::uint16_t>(N))) break;
  }
  return A;
}

// Any cell byte but the pipe (which with two digits after it is a colour
// code), with runs of #0 as a loaded picture holds them.
Byte TextByte(std::mt19937& R) {
  if (R() % 8 == 0) return 0;
  for (;;) {
    Byte C = static_cast<Byte>(R() & 255);
    if (C != '|') return C;
  }
}

}  // namespace

TEST(ColorToSgr, CodesGiveTheirSequences) {
  struct Case {
    int Color, Attr;
    std::string Out;
  } Cases[] = {
      {1, 0x01, "\x1b[0;34m\x1b[40m"},
      {1, 71, "\x1b[0;34m\x1b[41m"},
      {0, 0x70, "\x1b[0;30m\x1b[47m"},
      {6, 0x36, "\x1b[0;33m\x1b[46m"},
      {12, 0x0C, "\x1b[1;31m"},
      {15, 0x9F, "\x1b[1;37m"},
      {22, 0x60, "\x1b[43m"},
      {16, 0x07, "\x1b[40m"},
      // Bit 7 survives: the background takes SGR 5 after it.
      {25, 0x9F, "\x1b[44;5m"},
      {31, 0xF0, "\x1b[47;5m"},
      {7, 0x97, "\x1b[0;37m\x1b[44;5m"},
      {32, 0x07, ""},
      {255, 0x07, ""},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(ColorToSgr(static_cast<Byte>(C.Color), static_cast<Byte>(C.Attr)), C.Out) << C.Color << "/" << C.Attr;
}

TEST(LayerWriters, ClearedLayerGivesExactBytesForEachPreparation) {
  const TConsoleImageRec I = Cleared();
  const std::string Body = "\x1b[0;37m\x1b[40m" + Spaces(2000);
  struct Case {
    int Prep;
    std::string Out;
  } Ansi[] = {
      {0, Body},
      {PrepNone, Body},
      {PrepClearScreen, "\x1b[2J" + Body},
      {PrepHome, Body + "\x1b[1;1H"},
  };
  ASSERT_EQ(ImageUsedLines(I), 25);
  for (const Case& C : Ansi) EXPECT_EQ(AnsiFileBytes(I, static_cast<Byte>(C.Prep), 25), C.Out) << C.Prep;

  const std::string PipeBody = "|07|16" + Spaces(2000);
  Case Pipe[] = {
      {0, PipeBody},
      {1, "|CL" + PipeBody},
      {2, "|PO" + PipeBody},
      {3, "|CL|PO" + PipeBody},
      {4, PipeBody + "|[X01|[Y01"},
      {5, PipeBody},
  };
  for (const Case& C : Pipe) EXPECT_EQ(PipeFileBytes(I, static_cast<Byte>(C.Prep), 25), C.Out) << C.Prep;

  std::string Text;
  for (int Y = 1; Y <= 25; ++Y) Text += Spaces(79) + (Y < 25 ? "\r\n" : "");
  EXPECT_EQ(TextFileBytes(I, 25), Text);
  EXPECT_EQ(Text.size(), 25u * 79 + 24 * 2);
}

TEST(LayerWriters, RowCountFollowsSaveToCursor) {
  TConsoleImageRec I = Cleared();
  SaveToCursor = true;
  EXPECT_EQ(RowsToWrite(I, 1), 1);
  EXPECT_EQ(RowsToWrite(I, 10), 10);
  SaveToCursor = false;
  EXPECT_EQ(RowsToWrite(I, 1), 25);
  EXPECT_EQ(AnsiFileBytes(I, PrepNone, 1), "\x1b[0;37m\x1b[40m" + Spaces(80));
  EXPECT_EQ(TextFileBytes(I, 1), Spaces(79));
}

TEST(LayerWriters, ColourChangesCostOnlyWhatChanged) {
  TConsoleImageRec I = Cleared();
  I.At(1, 1) = {31, 'A'};
  I.At(2, 1) = {23, 'B'};
  I.At(3, 1) = {0x27, 'C'};  // background alone changes
  I.At(4, 1) = {0x27, 'D'};
  I.At(5, 1) = {0x27, 'E'};
  const std::string Row1 = AnsiFileBytes(I, PrepNone, 1);
  const std::string Want = "\x1b[1;37m\x1b[44mA\x1b[0;37m\x1b[44mB\x1b[42mCDE\x1b[40m ";
  EXPECT_EQ(Row1.substr(0, Want.size()), Want);
  // A second row in the attribute the first ended with writes no sequence at all.
  TConsoleImageRec J = Cleared();
  const std::string Two = AnsiFileBytes(J, PrepNone, 2);
  EXPECT_EQ(Two, "\x1b[0;37m\x1b[40m" + Spaces(160));
}

// The reset form of a dark foreground carries the background: it is not
// written again after it, from any attribute to any other.
TEST(LayerWriters, NoColourSequenceIsWrittenTwiceInARow) {
  TConsoleImageRec I = Cleared();
  I.At(1, 1) = {0x97, 'A'};
  EXPECT_EQ(AnsiFileBytes(I, PrepNone, 1).substr(0, 15), "\x1b[0;37m\x1b[44;5mA");
  // Every change from one attribute to another: From, 0, From, 1, ... From, 255.
  std::vector<Byte> Attrs;
  for (int From = 0; From < 256; ++From)
    for (int To = 0; To < 256; ++To) {
      Attrs.push_back(static_cast<Byte>(From));
      Attrs.push_back(static_cast<Byte>(To));
    }
  for (std::size_t First = 0; First < Attrs.size(); First += 2000) {
    for (int N = 0; N < 2000; ++N) {
      const std::size_t K = std::min(First + N, Attrs.size() - 1);
      I.At(N % 80 + 1, N / 80 + 1) = {Attrs[K], 'a'};
    }
    const std::string Out = AnsiFileBytes(I, PrepNone, 25);
    std::size_t End = 0;
    std::string Last;
    for (std::size_t P = Out.find('\x1b'); P != std::string::npos; P = Out.find('\x1b', P + 1)) {
      const std::string Seq = Out.substr(P, Out.find('m', P) + 1 - P);
      ASSERT_FALSE(P == End && Seq == Last) << "cells from " << First << ": " << Out.substr(P > 40 ? P - 40 : 0, 80);
      Last = Seq;
      End = P + Seq.size();
    }
    auto A = Render(Out);
    for (int N = 0; N < 2000; ++N)
      ASSERT_EQ(A->Data[N / 80].Cell[N % 80].Attr, I.At(N % 80 + 1, N / 80 + 1).Attr) << "cell " << First + N;
  }
}

TEST(LayerWriters, FirstCellColoursAreWrittenEvenWhenBlack) {
  TConsoleImageRec I = Cleared();
  for (int X = 1; X <= 80; ++X) I.At(X, 1) = {0, 'x'};
  EXPECT_EQ(AnsiFileBytes(I, PrepNone, 1), "\x1b[0;30m\x1b[40m" + std::string(80, 'x'));
  EXPECT_EQ(PipeFileBytes(I, 5, 1), "|00|16" + std::string(80, 'x'));
  // The pipe-code and text writers give a #0 cell inside a row as a blank.
  I.At(2, 1) = {0, 0};
  EXPECT_EQ(PipeFileBytes(I, 5, 1).substr(6, 3), "x x");
  EXPECT_EQ(TextFileBytes(I, 1).substr(0, 3), "x x");
  auto A = Render(AnsiFileBytes(I, PrepNone, 1));
  EXPECT_EQ(A->Data[0].Cell[0].Attr, 0);
}

TEST(LayerWriters, PipeCodesCarryBit7AsBackground24To31) {
  TConsoleImageRec I = Cleared();
  I.At(1, 1) = {159, 'X'};
  EXPECT_EQ(PipeFileBytes(I, 5, 1).substr(0, 7), "|15|25X");
}

TEST(LayerWriters, RowsThatStopShortOfColumn80EndWithCrLf) {
  TConsoleImageRec I = Cleared();
  I.X1 = 75;
  EXPECT_EQ(AnsiFileBytes(I, PrepNone, 2), "\x1b[0;37m\x1b[40m" + Spaces(6) + "\r\n" + Spaces(6));
}

// Every cell comes back where it was, in its attribute, bit 7 and black
// included; a #0 cell comes back as #0 in attribute 0 and a cell holding a
// byte the reader acts on as a blank in its colours. The pipe-code file
// gives a #0 cell before a written one of its row as a blank in its colours
// (the reader takes pipe backgrounds 16..23 only, so its pictures have no
// bit 7).
TEST(LayerWriters, AnsiRoundTripGivesEveryCellBack) {
  for (const bool Pipe : {false, true}) {
    std::mt19937 R(12345);
    for (int Round = 0; Round < 20; ++Round) {
      TConsoleImageRec I = Cleared();
      for (int Y = 1; Y <= 25; ++Y)
        for (int X = 1; X <= 80; ++X) {
          // Runs of one attribute, as in real art, with every attribute value in play.
          Byte A = (R() % 4 == 0) ? static_cast<Byte>(R() & 255) : (X > 1 ? I.At(X - 1, Y).Attr : 0x07);
          if (Pipe) A &= 0x7F;
          I.At(X, Y) = {A, TextByte(R)};
        }
      const Byte Prep = static_cast<Byte>(Round % 4);
      const std::string Bytes = Pipe ? PipeFileBytes(I, 5, 25) : AnsiFileBytes(I, Prep, 25);
      auto A = Render(Bytes);
      ASSERT_EQ(A->Lines, 25);
      for (int Y = 1; Y <= 25; ++Y) {
        const int Length = ImageLineLength(I, static_cast<Byte>(Y));
        for (int X = 1; X <= 80; ++X) {
          const auto& C = A->Data[Y - 1].Cell[X - 1];
          const TCharInfo W = I.At(X, Y);
          const bool Acted = W.Ch == 9 || W.Ch == 10 || W.Ch == 12 || W.Ch == 13 || W.Ch == 26 || W.Ch == 27;
          // A row that begins with #0 after a row that wrapped begins with a blank.
          const bool AfterWrap = X == 1 && Y > 1 && I.At(80, Y - 1).Ch != 0;
          const bool Blank = Acted || (W.Ch == 0 && (AfterWrap || (Pipe && X < Length)));
          ASSERT_EQ(C.Ch, Blank ? ' ' : W.Ch) << Pipe << " round " << Round << " cell " << X << "," << Y;
          ASSERT_EQ(C.Attr, W.Ch == 0 && !Blank ? 0 : W.Attr) << Pipe << " round " << Round << " cell " << X << ","
                                                              << Y;
        }
      }
    }
  }
}

// A "|" cell followed by a change of colour is written as "|" and then the
// colour's code ("||14"); it reads back as that "|" and the coloured cells.
TEST(LayerWriters, PipeCellsBeforeAColourChangeReadBack) {
  struct Case {
    const char* Name;
    std::vector<TCharInfo> Cells;
  } Cases[] = {
      {"a pipe before a new foreground", {{0x07, '|'}, {0x0E, 'A'}}},
      {"a pipe before a new background", {{0x07, '|'}, {0x17, 'A'}}},
      {"two pipes before a new colour", {{0x07, '|'}, {0x07, '|'}, {0x0C, '1'}}},
      {"a pipe of its own colour between two others", {{0x0E, 'a'}, {0x07, '|'}, {0x1F, '9'}}},
      {"pipes in every cell of a row of changing colours", {{0x01, '|'}, {0x02, '|'}, {0x13, '|'}, {0x24, '|'}}},
  };
  for (const Case& C : Cases) {
    TConsoleImageRec I = Cleared();
    for (std::size_t N = 0; N < C.Cells.size(); ++N) I.At(static_cast<int>(N) + 1, 1) = C.Cells[N];
    auto A = Render(PipeFileBytes(I, 5, 1));
    for (std::size_t N = 0; N < C.Cells.size(); ++N) {
      EXPECT_EQ(A->Data[0].Cell[N].Ch, C.Cells[N].Ch) << C.Name << " cell " << N + 1;
      EXPECT_EQ(A->Data[0].Cell[N].Attr, C.Cells[N].Attr) << C.Name << " cell " << N + 1;
    }
    EXPECT_EQ(A->Data[0].Cell[C.Cells.size()].Ch, ' ') << C.Name;
  }
}

namespace {

// An image of #0 cells (as a loaded file leaves the cells it never wrote)
// with the given cells set.
struct TSetCell {
  int X, Y;
  TCharInfo C;
};
TConsoleImageRec Unwritten(std::initializer_list<TSetCell> Cells, int FullRow = 0) {
  TConsoleImageRec I;
  std::memset(&I, 0, sizeof I);
  I.X1 = 1;
  if (FullRow > 0)
    for (int X = 1; X <= 80; ++X) I.At(X, FullRow) = {7, 'a'};
  for (const TSetCell& S : Cells) I.At(S.X, S.Y) = S.C;
  return I;
}

const std::string Grey = "\x1b[0;37m\x1b[40m";

}  // namespace

// Cells never written are stepped over inside a row (cursor-forward in an
// ANSI file, blanks in their colours in a pipe-code file, which has no
// cursor move every reader knows) and not written at the row's end, which
// then ends with CR LF; after a row that wrapped at column 80, a row's first
// #0 cell is a blank, since a VT terminal holds the wrap and would take the
// move on the row above. A text file has a blank for every #0 cell.
TEST(AnsiEncoder, UnwrittenCellsAreSkipped) {
  const std::string Full = Grey + std::string(80, 'a');
  const std::string PipeFull = "|07|16" + std::string(80, 'a');
  struct Case {
    const char* Name;
    TConsoleImageRec Image;
    int Rows;
    std::string Ansi, Pipe;
  } Cases[] = {
      {"inside a row", Unwritten({{1, 1, {7, 'a'}}, {5, 1, {7, 'b'}}}), 1, Grey + "a\x1b[3Cb", "|07|16a|00   |07b"},
      {"at the start of a row", Unwritten({{3, 1, {7, 'a'}}}), 1, "\x1b[2C" + Grey + "a", "|00|16  |07a"},
      {"at the end of a row", Unwritten({{1, 1, {7, 'a'}}, {1, 2, {7, 'b'}}}), 2, Grey + "a\r\nb", "|07|16a\r\nb"},
      {"a whole row", Unwritten({{1, 1, {7, 'a'}}, {1, 3, {7, 'b'}}}), 3, Grey + "a\r\n\r\nb", "|07|16a\r\n\r\nb"},
      {"the last row's end", Unwritten({{1, 1, {7, 'a'}}, {2, 2, {7, 'b'}}}), 2, Grey + "a\r\n\x1b[1Cb",
       "|07|16a\r\n|00 |07b"},
      {"a full row wraps without CR LF", Unwritten({{1, 2, {7, 'b'}}}, 1), 2, Full + "b", PipeFull + "b"},
      {"after a full row the first is a blank", Unwritten({{3, 2, {7, 'b'}}}, 1), 2,
       Full + "\x1b[0;30m\x1b[40m \x1b[1C" + Grey + "b", PipeFull + "|00  |07b"},
      {"after a full row a whole row is a blank", Unwritten({{1, 3, {7, 'b'}}}, 1), 3,
       Full + "\x1b[0;30m\x1b[40m \r\n" + Grey + "b", PipeFull + "|00 \r\n|07b"},
      {"blanks inside a row keep their colours", Unwritten({{1, 1, {7, 'a'}}, {2, 1, {0x1E, 0}}, {3, 1, {7, 'b'}}}),
       1, Grey + "a\x1b[1Cb", "|07|16a|14|17 |07|16b"},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(AnsiFileBytes(C.Image, PrepNone, static_cast<Byte>(C.Rows)), C.Ansi) << C.Name;
    EXPECT_EQ(PipeFileBytes(C.Image, 5, static_cast<Byte>(C.Rows)), C.Pipe) << C.Name;
    // The text file gives every #0 cell of its 79 columns as a blank.
    const std::string Text = TextFileBytes(C.Image, static_cast<Byte>(C.Rows));
    ASSERT_EQ(Text.size(), C.Rows * 81u - 2) << C.Name;
    for (int Y = 1; Y <= C.Rows; ++Y)
      for (int X = 1; X <= 79; ++X) {
        const Byte Ch = C.Image.At(X, Y).Ch;
        EXPECT_EQ(Text[(Y - 1) * 81 + X - 1], static_cast<char>(Ch == 0 ? ' ' : Ch)) << C.Name << " " << X << "," << Y;
      }
    // Read back, a cell an ANSI file skips is #0 again; the pipe-code file
    // gives each #0 cell before a written one as a blank in its colours.
    for (const bool Pipe : {false, true}) {
      auto A = Render(Pipe ? C.Pipe : C.Ansi);
      for (int Y = 1; Y <= C.Rows; ++Y) {
        const int Length = ImageLineLength(C.Image, static_cast<Byte>(Y));
        for (int X = 1; X <= 80; ++X) {
          const TCharInfo W = C.Image.At(X, Y);
          const bool AfterWrap = X == 1 && Y > 1 && C.Image.At(80, Y - 1).Ch != 0;
          const bool Blank = W.Ch == 0 && (AfterWrap || (Pipe && X < Length));
          EXPECT_EQ(A->Data[Y - 1].Cell[X - 1].Ch, Blank ? ' ' : W.Ch) << C.Name << " " << X << "," << Y;
          EXPECT_EQ(A->Data[Y - 1].Cell[X - 1].Attr, W.Ch == 0 && !Blank ? 0 : W.Attr)
              << C.Name << " " << X << "," << Y;
        }
      }
    }
  }
}

// Cells holding a byte the reader acts on are written as blanks in their
// colours, so the rest of the picture stays in place; other control bytes
// are stored by the reader and go out as they are.
TEST(AnsiEncoder, ControlByteCellsAreWrittenAsBlanks) {
  const std::string Head = "\x1b[1;33m\x1b[44m";
  for (const int Ch : {9, 10, 12, 13, 26, 27, 8}) {
    const TConsoleImageRec I = Unwritten({{1, 1, {0x1E, 'a'}}, {2, 1, {0x1E, static_cast<Byte>(Ch)}}, {3, 1, {0x1E, 'b'}}});
    const std::string Mid = Ch == 8 ? "\x08" : " ";
    EXPECT_EQ(AnsiFileBytes(I, PrepNone, 1), Head + "a" + Mid + "b") << Ch;
    EXPECT_EQ(PipeFileBytes(I, 5, 1), "|14|17a" + Mid + "b") << Ch;
    for (const std::string& Bytes : {AnsiFileBytes(I, PrepNone, 1), PipeFileBytes(I, 5, 1)}) {
      auto A = Render(Bytes);
      EXPECT_EQ(A->Data[0].Cell[2].Ch, 'b') << Ch;
      EXPECT_EQ(A->Data[0].Cell[1].Attr, 0x1E) << Ch;
    }
  }
}

// Bit 7 going off writes the reset form in every writer, bright foreground
// and dark alike; a terminal (and the reader) then shows no blink.
class BlinkOffTest : public TempDirTest {};

TEST_F(BlinkOffTest, EveryWriterResetsWhenBit7GoesOff) {
  TConsoleImageRec I = Cleared();
  I.At(1, 2) = {0x9F, 'a'};
  I.At(2, 2) = {0x1F, 'b'};
  I.At(3, 2) = {0x97, 'c'};
  I.At(4, 2) = {0x17, 'd'};
  const std::string Want = "a\x1b[0;37m\x1b[44m\x1b[1;37mb\x1b[0;37m\x1b[44;5mc\x1b[0;37m\x1b[44md";
  struct Writer {
    const char* Name;
    std::function<std::string()> Bytes;
  } Writers[] = {
      {"layer writer", [&] { return AnsiFileBytes(I, PrepNone, 2); }},
      {"font tool", [&] {
         EXPECT_TRUE(SaveFontScreenAnsi(Path("f.ans"), I));
         return ReadAll(Path("f.ans"));
       }},
      {"image save", [&] {
         SaveImageAnsi(Path("i.ans"), I);
         return ReadAll(Path("i.ans"));
       }},
  };
  for (const Writer& W : Writers) {
    const std::string Out = W.Bytes();
    EXPECT_NE(Out.find(Want), std::string::npos) << W.Name << ": " << Out.substr(0, 200);
    auto A = Render(Out);
    int Row = 1;
    while (Row < 25 && A->Data[Row - 1].Cell[0].Ch != 'a') ++Row;
    const Byte Attrs[] = {0x9F, 0x1F, 0x97, 0x17};
    for (int X = 1; X <= 4; ++X) EXPECT_EQ(A->Data[Row - 1].Cell[X - 1].Attr, Attrs[X - 1]) << W.Name << " " << X;
  }
}

TEST(RowRoutines, MeasureAndFillRows) {
  TConsoleImageRec I = Cleared();
  EXPECT_FALSE(IsImageLineEmpty(I, 3));
  EXPECT_TRUE(IsImageEmpty(I));
  for (int Y = 2; Y <= 25; ++Y) PutImageLine(I, 0, Y, "", 7);
  EXPECT_EQ(ImageUsedLines(I), 1);
  EXPECT_TRUE(IsImageLineEmpty(I, 2));
  EXPECT_EQ(I.At(80, 2).Attr, 0);
  EXPECT_FALSE(IsImageEmpty(I));
  // Row 1 is never tested.
  PutImageLine(I, 0, 1, "", 7);
  EXPECT_EQ(ImageUsedLines(I), 1);
  PutImageLine(I, 4, 10, "Hello", 0x1E);
  EXPECT_EQ(ImageUsedLines(I), 10);
  EXPECT_EQ(I.At(5, 10).Ch, 'H');
  EXPECT_EQ(I.At(5, 10).Attr, 0x1E);
  EXPECT_EQ(I.At(4, 10).Ch, 0);
  EXPECT_EQ(ImageLineLength(I, 10), 9);
  EXPECT_EQ(ImageLineText(I, 10), "    Hello");
  EXPECT_EQ(ImageLineLength(I, 11), 0);
  EXPECT_FALSE(LineHasControlChars(Cleared(), 1));
  EXPECT_TRUE(LineHasControlChars(I, 10));
  TConsoleImageRec J = Cleared();
  J.At(3, 1).Ch = 128;
  EXPECT_FALSE(LineHasControlChars(J, 1));
  J.At(3, 1).Ch = 129;
  EXPECT_TRUE(LineHasControlChars(J, 1));
  // Text past column 80 is cut, not run into the next row.
  PutImageLine(J, 78, 5, "abcdef", 7);
  EXPECT_EQ(J.At(80, 5).Ch, 'b');
  EXPECT_EQ(J.At(1, 6).Ch, ' ');
}

TEST(LayerWriters, PascalSourceHasItsHeaderAndOnePiecePerCell) {
  TConsoleImageRec I = Cleared();
  I.At(1, 1) = {0x1F, 'A'};
  I.At(2, 1) = {7, 0};
  const std::string S = PascalFileBytes(I);
  const std::string Head =
      "{ TheDraw Pascal Screen Image. }\nIMAGEDATA_WIDTH=80;\nIMAGEDATA_DEPTH=25;\n"
      "IMAGEDATA_LENGTH=4000;\nIMAGEDATA : array [1..4000] of Char = (\n";
  ASSERT_EQ(S.substr(0, Head.size()), Head);
  EXPECT_EQ(S.substr(Head.size(), 24), "'A' ,#31 ,' ' ,#7  ,' ' ");
  EXPECT_EQ(S.substr(S.size() - 22), "' ' ,#7  ,' ' ,#7  );\n");
  EXPECT_EQ(std::count(S.begin(), S.end(), '\n'), 5 + 334);
}

class LayerFileTest : public TempDirTest {};

TEST_F(LayerFileTest, WritersPutTheEncodedBytesInTheFile) {
  TConsoleImageRec I = Cleared();
  I.At(1, 1) = {0x1E, 'x'};
  ASSERT_TRUE(SaveAnsiFile(Path("a.ans"), I, false));
  EXPECT_EQ(ReadAll(Path("a.ans")), AnsiFileBytes(I, PrepNone, 25));
  ASSERT_TRUE(SaveTextFile(Path("a.asc"), I));
  EXPECT_EQ(ReadAll(Path("a.asc")), TextFileBytes(I, 25));
  ASSERT_TRUE(SavePascalFile(Path("a.pas"), I));
  EXPECT_EQ(ReadAll(Path("a.pas")), PascalFileBytes(I));
  EXPECT_TRUE(SaveAnsiFile("", I, false));
}

TEST_F(LayerFileTest, FailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
  WriteAll(Path("keep.ans"), "old");
  WriteAll(Path("keep.ans.tmp"), "mine");
  ASSERT_TRUE(WriteFileSafely(Path("keep.ans"), "new"));
  EXPECT_EQ(ReadAll(Path("keep.ans")), "new");
  EXPECT_EQ(ReadAll(Path("keep.ans.tmp")), "mine");
  // A directory in the way, a directory that does not exist.
  std::filesystem::create_directory(Path("dir.ans"));
  EXPECT_FALSE(WriteFileSafely(Path("dir.ans"), "x"));
  EXPECT_TRUE(std::filesystem::is_directory(Path("dir.ans")));
  EXPECT_FALSE(WriteFileSafely(Path("nowhere/x.ans"), "x"));
  EXPECT_FALSE(WriteFileSafely("", "x"));
  int Files = 0;
  for (auto& E : std::filesystem::directory_iterator(Dir)) (void)E, ++Files;
  EXPECT_EQ(Files, 3);
}

TEST_F(LayerFileTest, ReplacedFileKeepsItsPermissions) {
  WriteAll(Path("p.ans"), "old");
  chmod(Path("p.ans").c_str(), 0640);
  ASSERT_TRUE(WriteFileSafely(Path("p.ans"), "new"));
  struct stat St {};
  ASSERT_EQ(stat(Path("p.ans").c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0640u);
}

TEST_F(LayerFileTest, NativeLayerRoundTripAndDamagedFiles) {
  TConsoleImageRec I = Cleared();
  I.At(7, 3) = {0x4F, 'Q'};
  TLayerRec Rec{};
  Rec.NameLen = 5;
  std::memcpy(Rec.Name, "Layer", 5);
  Rec.Index = 4;
  Rec.Extra2 = -5;
  ASSERT_TRUE(SaveLayerFile(Path("l.tvl"), I, Rec));
  EXPECT_EQ(ReadAll(Path("l.tvl")).size(), 8135u);
  TConsoleImageRec O;
  TLayerRec ORec;
  ASSERT_TRUE(LoadLayerFile(Path("l.tvl"), O, ORec));
  EXPECT_EQ(std::memcmp(&O, &I, sizeof I), 0);
  EXPECT_EQ(std::memcmp(&ORec, &Rec, sizeof Rec), 0);

  // Short, missing: nothing changes.
  WriteAll(Path("short.tvl"), ReadAll(Path("l.tvl")).substr(0, 8134));
  TConsoleImageRec Keep = Cleared();
  TLayerRec KeepRec{};
  EXPECT_FALSE(LoadLayerFile(Path("short.tvl"), Keep, KeepRec));
  EXPECT_FALSE(LoadLayerFile(Path("none.tvl"), Keep, KeepRec));
  EXPECT_EQ(std::memcmp(&Keep, &I, 8000) != 0, true);
  EXPECT_TRUE(IsImageEmpty(Keep));
  EXPECT_EQ(KeepRec.NameLen, 0);

  // Out-of-range fields are clamped; extra bytes after the first record are ignored.
  std::string Bad = ReadAll(Path("l.tvl"));
  Bad[0] = static_cast<char>(200);
  Bad[128 + 8000] = static_cast<char>(250);  // cursor column
  Bad[128 + 8003] = 0;                       // left column
  Bad[128 + 8006] = static_cast<char>(99);   // bottom row
  WriteAll(Path("bad.tvl"), Bad + "trailing");
  ASSERT_TRUE(LoadLayerFile(Path("bad.tvl"), O, ORec));
  EXPECT_EQ(ORec.NameLen, 12);
  EXPECT_EQ(O.CursorX, 80);
  EXPECT_EQ(O.X1, 1);
  EXPECT_EQ(O.Y2, 25);
}

TEST_F(LayerFileTest, AnsiFileFillsOneLayer) {
  struct Case {
    const char* Name;
    std::string Data;
    int Row, Col;
    int Ch, Attr;
  } Cases[] = {
      {"3 lines land in rows 1 to 3", "a\r\nb\r\nc", 1, 3, 'c', 7},
      {"unwritten ends are zero cells", "a\r\nb\r\nc", 3, 2, 0, 0},
      {"rows below are blanks in 7", "a\r\nb\r\nc", 1, 4, ' ', 7},
      {"empty file: row 1 is zero cells", "", 40, 1, 0, 0},
      {"empty file: row 2 is blank", "", 40, 2, ' ', 7},
      {"40 lines keep the first 25", [] {
         std::string S;
         for (int I = 1; I <= 40; ++I) S += std::string(1, static_cast<char>('A' + I % 26)) + "\r\n";
         return S;
       }(), 1, 25, 'A' + 25 % 26, 7},
      {"SAUCE after SUB is not drawn", "x\x1aSAUCE00title", 2, 1, 0, 0},
      // The file is read in blocks of 4096 bytes: SUB ends every later one.
      {"SUB last in a block, SAUCE in the next", std::string(4094, '\r') + "x\x1aSAUCE00title", 2, 1, 0, 0},
      {"SUB first in a block, SAUCE behind it", std::string(4095, '\r') + "x\x1aSAUCE00title", 2, 1, 0, 0},
      {"the byte before SUB is drawn", std::string(4094, '\r') + "x\x1aSAUCE00title", 1, 1, 'x', 7},
      // Pipe codes at the edges of their ranges take no cell.
      {"|15 is bright white", "|15AB", 2, 1, 'B', 15},
      {"|16 is the black background", "|12|17|16A", 1, 1, 'A', 0x0C},
      {"|23 is the grey background", "|01|23A", 1, 1, 'A', 0x71},
      // A "|" still waiting for its code when the file ends is text.
      {"a file ending in a pipe keeps it", "ab|", 3, 1, '|', 7},
      {"a file ending in a pipe and a digit keeps the digit", "ab|1", 4, 1, '1', 7},
      {"a pipe alone on the last line", "ab\r\n\x1b[1;33m|", 1, 2, '|', 14},
      {"a pipe before SUB is text", "ab|\x1aSAUCE00", 3, 1, '|', 7},
  };
  for (const Case& C : Cases) {
    WriteAll(Path("f.ans"), C.Data);
    TConsoleImageRec I;
    std::memset(&I, 0xAA, sizeof I);
    ASSERT_TRUE(LoadAnsiFile(Path("f.ans"), I)) << C.Name;
    EXPECT_EQ(I.At(C.Row, C.Col).Ch, C.Ch) << C.Name;
    EXPECT_EQ(I.At(C.Row, C.Col).Attr, C.Attr) << C.Name;
    EXPECT_EQ(I.CursorX, 1) << C.Name;
    EXPECT_EQ(I.Y2, 25) << C.Name;
  }
  TConsoleImageRec I = Cleared();
  EXPECT_FALSE(LoadAnsiFile(Path("missing.ans"), I));
  EXPECT_TRUE(IsImageEmpty(I));
  // A file access is denied to is tried 20 times before the load gives up.
  WriteAll(Path("locked.ans"), "x");
  chmod(Path("locked.ans").c_str(), 0);
  ordinary_user::GiveToOrdinaryUser(Dir);
  ordinary_user::RunAsOrdinaryUser([&] {
    int Tries = 0;
    SetRetrySleepProc([&](std::uint16_t) { ++Tries; });
    EXPECT_FALSE(LoadAnsiFile(Path("locked.ans"), I));
    SetRetrySleepProc(nullptr);
    EXPECT_EQ(Tries, 20);
    EXPECT_TRUE(IsImageEmpty(I));
  });
}

// The file is read in blocks of 4096 bytes: wherever they split it, the
// SAUCE record is read whole and nothing after the SUB byte is drawn.
TEST_F(LayerFileTest, AnsiScreenFindsTheSauceRecordWhereverTheBlocksSplitTheFile) {
  RecSauceInfo Rec;
  ClearSauce(Rec);
  std::memcpy(Rec.ID, "SAUCE", 5);
  std::memcpy(Rec.Version, "00", 2);
  std::memcpy(Rec.Title, "Behind", 6);
  const std::string Record(reinterpret_cast<const char*>(&Rec), sizeof Rec);
  const struct {
    const char* Name;
    std::size_t Sub;  // where the SUB byte lies
    std::string After;
  } Cases[] = {
      {"all in one block", 5, Record},
      {"SUB ends the first block", 4095, Record},
      {"SUB starts the second block", 4096, Record},
      {"record across the boundary", 4096 - 64, Record},
      {"record ends the second block", 8192 - 129, Record},
      {"one byte in the last block", 8192 - 128, Record},
      {"no record", 4095, "SAUCE00"},
  };
  for (const auto& C : Cases) {
    // "hi", then a cursor home and form feeds (which draw nothing) up to the
    // SUB byte: a record read as art would land on "hi".
    const std::string File = "hi\x1b[H" + std::string(C.Sub - 5, '\f') + "\x1a" + C.After;
    WriteAll(Path("s.ans"), File);
    RecSauceInfo Want, Got;
    SauceFromBytes(reinterpret_cast<const Byte*>(File.data()), File.size(), Want);
    TConsoleImageRec I = Cleared();
    LoadAnsiScreen(Path("s.ans"), I, Got);
    EXPECT_EQ(std::memcmp(&Got, &Want, sizeof Got), 0) << C.Name;
    if (C.After == Record) {
      EXPECT_EQ(std::string(Got.Title, 6), "Behind") << C.Name;
    }
    EXPECT_EQ(I.At(1, 1).Ch, 'h') << C.Name;
    EXPECT_EQ(I.At(2, 1).Ch, 'i') << C.Name;
    EXPECT_EQ(I.At(3, 1).Ch, 0) << C.Name;
  }
}

// A file over the bound of picked files is not read; one at the bound is.
TEST_F(LayerFileTest, AnsiReadersReadUpToTheChosenFileBound) {
  for (const std::size_t Size : {ChosenFileMaxBytes, ChosenFileMaxBytes + 1}) {
    // Sparse: zeros that take no room, a SUB first and an "E" last.
    const int Fd = open(Path("big.ans").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(Fd, 0);
    ASSERT_EQ(ftruncate(Fd, static_cast<off_t>(Size)), 0);
    ASSERT_EQ(pwrite(Fd, "x\x1a", 2, 0), 2);
    ASSERT_EQ(pwrite(Fd, "E", 1, static_cast<off_t>(Size - 1)), 1);
    close(Fd);
    const bool Ok = Size <= ChosenFileMaxBytes;
    TConsoleImageRec I = Cleared();
    EXPECT_EQ(LoadAnsiFile(Path("big.ans"), I), Ok) << Size;
    EXPECT_EQ(I.At(1, 1).Ch, Ok ? 'x' : ' ') << Size;
    RecSauceInfo Sauce;
    std::memset(&Sauce, 0x7C, sizeof Sauce);
    I = Cleared();
    LoadAnsiScreen(Path("big.ans"), I, Sauce);
    EXPECT_EQ(I.At(1, 1).Ch, Ok ? 'x' : ' ') << Size;
    EXPECT_EQ(Sauce.ID[0], Ok ? 0 : 0x7C) << Size;
  }
}

// The readers share one interpreter for the run: whatever a file leaves in
// it (colours, cursor, saved position, lines, cells, a sequence or pipe code
// cut off at its end) is gone when the next file is read.
TEST_F(LayerFileTest, EachAnsiOpenStartsFromAFullyResetInterpreter) {
  std::string Tall;
  for (int I = 0; I < 40; ++I) Tall += std::string(80, 'Z');
  const struct {
    const char* Name;
    std::string First;
  } Cases[] = {
      {"colours", "\x1b[1;5;44;33mx"},
      {"cursor", "\x1b[20;70Hx"},
      {"saved position", "\x1b[10;10H\x1b[s"},
      {"lines and cells", Tall},
      {"wrapped past column 80", std::string(81, 'W')},
      {"cut-off sequence", "\x1b[1;"},
      {"cut-off escape", "\x1b"},
      {"cut-off pipe code", "|1"},
      {"end of the stream", Tall + "\x1a"},
  };
  // Starts with a return to the saved position and ends above row 3, so
  // every leftover shows.
  const std::string Second = "\x1b[uq|05r\x1b[K\r\ns";
  const std::unique_ptr<TMsgBaseAnsi> Fresh = Render(Second);
  TConsoleImageRec Want = Cleared();
  for (int Y = 1; Y <= Fresh->Lines; ++Y) CopyAnsiLine(*Fresh, Y, Want, Y);
  ASSERT_EQ(Want.At(1, 1).Ch, 'q');
  for (const auto& C : Cases) {
    WriteAll(Path("first.ans"), C.First);
    WriteAll(Path("second.ans"), Second);
    TConsoleImageRec I = Cleared();
    ASSERT_TRUE(LoadAnsiFile(Path("first.ans"), I)) << C.Name;
    ASSERT_TRUE(LoadAnsiFile(Path("second.ans"), I)) << C.Name;
    EXPECT_EQ(std::memcmp(&I, &Want, sizeof I), 0) << C.Name;
    // The same after the reader that takes the SAUCE record too.
    RecSauceInfo Sauce;
    LoadAnsiScreen(Path("first.ans"), I, Sauce);
    I = Cleared();
    ASSERT_TRUE(LoadAnsiFile(Path("second.ans"), I)) << C.Name;
    EXPECT_EQ(std::memcmp(&I, &Want, sizeof I), 0) << C.Name;
  }
}

TEST_F(LayerFileTest, AnsiScreenReadsTheSauceRecordToo) {
  RecSauceInfo S;
  ClearSauce(S);
  std::memcpy(S.ID, "SAUCE", 5);
  std::memcpy(S.Title, "Screen", 6);
  WriteAll(Path("s.ans"), std::string("\x1b[1;32mhi\x1a") + std::string(reinterpret_cast<char*>(&S), 128));
  TConsoleImageRec I = Cleared();
  I.X1 = 3;
  RecSauceInfo Out;
  LoadAnsiScreen(Path("s.ans"), I, Out);
  EXPECT_EQ(std::string(Out.Title, 6), "Screen");
  EXPECT_EQ(I.At(1, 1).Ch, 'h');
  EXPECT_EQ(I.At(1, 1).Attr, 10);
  EXPECT_EQ(I.At(1, 2).Ch, 0);
  EXPECT_EQ(I.X1, 3);
}
