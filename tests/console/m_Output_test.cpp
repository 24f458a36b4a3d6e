// Terminal output: the byte stream (captured through the sink, one entry per
// write), the shadow screen, the images, raw mode and the start-up terminal
// handling (on a pseudo-terminal in a child process).
#include "m_Input.h"
#include "m_Output.h"
#include "wScratchFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <set>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Writes = std::vector<std::string>;

std::string E(const std::string& S) { return "\x1b" + S; }

struct Capture {
  Writes W;
  TOutputSink Sink() {
    return [this](std::string_view S) { W.emplace_back(S); };
  }
};

class OutputTest : public ::testing::Test {
 protected:
  Capture Cap;
  TOutput Out{true, Cap.Sink()};

  void SetUp() override { Cap.W.clear(); }

  // Moves the cursor and forgets the bytes written so far.
  void At(int X, int Y) {
    Out.CursorXY(X, Y);
    Cap.W.clear();
  }

  std::string ShadowText(int X, int Y, int N) const {
    std::string S;
    for (int I = 0; I < N; ++I) S += Out.ReadCharXY(X + I, Y);
    return S;
  }
};

// ---- start-up, sink, inactive object ---------------------------------------

TEST(OutputStartup, SendsCharsetAndResetThenClearsAndHomes) {
  Capture Cap;
  TOutput Out(true, Cap.Sink());
  EXPECT_EQ(Cap.W, (Writes{E("(U") + E("[0m"), E("[2J") + E("[1;1H")}));
  EXPECT_EQ(Out.TextAttr, 7);
  EXPECT_EQ(Out.CursorX, 1);
  EXPECT_EQ(Out.CursorY, 1);
  EXPECT_EQ(Out.OutBufLen, 0);
  for (int Y = 1; Y <= 50; ++Y) {
    for (int X = 1; X <= 80; ++X) {
      ASSERT_EQ(Out.ReadCharXY(X, Y), ' ');
      ASSERT_EQ(Out.ReadAttrXY(X, Y), 7);
    }
  }
}

TEST(OutputStartup, InactiveObjectSendsOnlyTheUnbufferedStartBytes) {
  Capture Cap;
  {
    TOutput Out(false, Cap.Sink());
    Out.SetTextAttr(0x1F);
    Out.WriteStr("Hello");
    Out.WriteXY(5, 5, 0x4E, "x");
    Out.BufAddStr(std::string(3000, 'a'));
    EXPECT_EQ(Out.OutBufLen, 0);
    Out.ClearScreen();
    Out.WriteChar('k');
    EXPECT_EQ(Out.ReadCharXY(1, 1), 'k');  // the shadow screen still follows
  }
  EXPECT_EQ(Cap.W, (Writes{E("(U") + E("[0m")}));
}

TEST(OutputStartup, DestructorSendsPendingBytes) {
  Capture Cap;
  {
    TOutput Out(true, Cap.Sink());
    Cap.W.clear();
    Out.BufAddStr("abc");
    Out.ClearEOL();
  }
  EXPECT_EQ(Cap.W, (Writes{"abc" + E("[K")}));
}

TEST_F(OutputTest, RawWriteBypassesTheQueue) {
  Out.BufAddStr("queued");
  Out.RawWriteStr("raw");
  EXPECT_EQ(Cap.W, (Writes{"raw"}));
  Out.BufFlush();
  EXPECT_EQ(Cap.W, (Writes{"raw", "queued"}));
}

// ---- attribute changes ------------------------------------------------------

TEST_F(OutputTest, AttrToAnsiExamples) {
  struct Case {
    Byte Old, New;
    const char* Params;
  };
  const Case Cases[] = {
      {7, 15, "1"},          {7, 8, "1;30"},       {7, 0x17, "0;44"},       {7, 0x1F, "1;44"},
      {7, 0x70, "30;47"},    {7, 1, "34"},         {7, 0x87, "0;5"},        {7, 0x9E, "1;5;33;44"},
      {15, 14, "0;1;33"},    {0x17, 7, "0"},       {0x1F, 0x1E, "0;1;33;44"}, {0, 0x98, "0;1;5;30;44"},
  };
  for (const Case& C : Cases) {
    Out.TextAttr = C.Old;
    EXPECT_EQ(Out.AttrToAnsi(C.New), E("[") + C.Params + "m") << int(C.Old) << " -> " << int(C.New);
  }
}

// A model terminal: the attribute it shows after an SGR sequence.
Byte ApplySgr(Byte Old, const std::string& Seq, std::string& Error) {
  static const char PcOfDigit[] = "04261537";  // its own inverse
  int Fg = Old & 7, Bold = (Old >> 3) & 1, Bg = (Old >> 4) & 7, Blink = Old >> 7;
  if (Seq.size() < 3 || Seq.substr(0, 2) != "\x1b[" || Seq.back() != 'm') {
    Error = "not an SGR sequence";
    return Old;
  }
  std::string Params = Seq.substr(2, Seq.size() - 3);
  std::size_t Start = 0;
  while (Start <= Params.size()) {
    std::size_t End = Params.find(';', Start);
    if (End == std::string::npos) End = Params.size();
    const std::string P = Params.substr(Start, End - Start);
    if (P == "0") {
      Fg = 7, Bold = 0, Bg = 0, Blink = 0;
    } else if (P == "1") {
      Bold = 1;
    } else if (P == "5") {
      Blink = 1;
    } else if (P.size() == 2 && (P[0] == '3' || P[0] == '4') && P[1] >= '0' && P[1] <= '7') {
      (P[0] == '3' ? Fg : Bg) = PcOfDigit[P[1] - '0'] - '0';
    } else {
      Error = "unknown parameter " + P;
    }
    Start = End + 1;
  }
  return static_cast<Byte>(Fg | Bold << 3 | Bg << 4 | Blink << 7);
}

TEST_F(OutputTest, AttrToAnsiReachesEveryAttributeFromEveryOther) {
  for (int Old = 0; Old < 256; ++Old) {
    for (int New = 0; New < 256; ++New) {
      Out.TextAttr = static_cast<Byte>(Old);
      const std::string Seq = Out.AttrToAnsi(static_cast<Byte>(New));
      if (Old == New) {
        ASSERT_EQ(Seq, "");
        continue;
      }
      std::string Error;
      ASSERT_EQ(ApplySgr(static_cast<Byte>(Old), Seq, Error), New) << Old << " -> " << New << ": " << Seq;
      ASSERT_EQ(Error, "") << Old << " -> " << New;
      ASSERT_LE(Seq.size() - 3, 11u) << Seq;
    }
  }
}

TEST_F(OutputTest, SetTextAttrQueuesOnlyRealChanges) {
  Out.SetTextAttr(7);
  EXPECT_EQ(Out.OutBufLen, 0);
  Out.SetTextAttr(15);
  Out.SetTextAttr(15);
  Out.BufFlush();
  EXPECT_EQ(Cap.W, (Writes{E("[1m")}));
  EXPECT_EQ(Out.TextAttr, 15);
}

// ---- cursor and flush points ----------------------------------------------------

TEST_F(OutputTest, CursorIsClampedAndAlwaysSent) {
  struct Case {
    int X, Y;
    const char* Seq;
    int EndX, EndY;
  };
  const Case Cases[] = {
      {0, 0, "[1;1H", 1, 1},     {200, 99, "[25;80H", 80, 25}, {5, 7, "[7;5H", 5, 7},
      {5, 7, "[7;5H", 5, 7},     {-3, 26, "[25;1H", 1, 25},    {80, 1, "[1;80H", 80, 1},
  };
  for (const Case& C : Cases) {
    Cap.W.clear();
    Out.CursorXY(C.X, C.Y);
    EXPECT_EQ(Cap.W, (Writes{E(C.Seq)})) << C.X << "," << C.Y;
    EXPECT_EQ(Out.CursorX, C.EndX);
    EXPECT_EQ(Out.CursorY, C.EndY);
  }
}

TEST_F(OutputTest, PrintingFlushesAtLineFeedWrapAndEndOfString) {
  struct Case {
    const char* Name;
    int X, Y;
    std::string Text;
    Writes Expected;
    int EndX, EndY;
  };
  const Case Cases[] = {
      {"one write per string", 1, 1, "Hello", {"Hello"}, 6, 1},
      {"wrap past column 80", 79, 3, "ABC", {"AB", "C"}, 2, 4},
      {"wrap on the bottom row", 80, 25, "XY", {"X", "Y"}, 2, 25},
      {"line feed keeps the column", 5, 3, "a\nb", {"a\n", "b"}, 7, 4},
      {"line feed on the bottom row", 5, 25, "\n", {"\n"}, 5, 25},
      {"backspace at column 1 is still sent", 1, 1, "\bZ", {"\bZ"}, 2, 1},
      {"backspace", 5, 1, "\b", {"\b"}, 4, 1},
      {"carriage return", 10, 2, "\rQ", {"\rQ"}, 2, 2},
  };
  for (const Case& C : Cases) {
    At(C.X, C.Y);
    Out.WriteStr(C.Text);
    EXPECT_EQ(Cap.W, C.Expected) << C.Name;
    EXPECT_EQ(Out.CursorX, C.EndX) << C.Name;
    EXPECT_EQ(Out.CursorY, C.EndY) << C.Name;
  }
  EXPECT_EQ(ShadowText(79, 3, 2), "AB");
  EXPECT_EQ(ShadowText(1, 4, 1), "C");
  EXPECT_EQ(Out.ReadCharXY(80, 25), 'X');
  EXPECT_EQ(Out.ReadCharXY(1, 25), 'Y');
  EXPECT_EQ(Out.ReadCharXY(1, 2), 'Q');
}

TEST_F(OutputTest, BufferHoldsExactly1024Bytes) {
  Out.BufAddStr(std::string(1024, 'a'));
  EXPECT_TRUE(Cap.W.empty());
  EXPECT_EQ(Out.OutBufLen, 1024);
  Out.BufAddStr("b");
  EXPECT_EQ(Cap.W, (Writes{std::string(1024, 'a')}));
  EXPECT_EQ(Out.OutBufLen, 1);
  Out.BufAddStr(std::string(2047, 'c'));
  EXPECT_EQ(Cap.W.size(), 2u);
  EXPECT_EQ(Cap.W[1], "b" + std::string(1023, 'c'));
  Out.BufFlush();
  EXPECT_EQ(Cap.W.size(), 3u);
  EXPECT_EQ(Cap.W[2], std::string(1024, 'c'));
}

TEST_F(OutputTest, WriteLineEndsWithCrLfWithinTheLengthLimit) {
  struct Case {
    std::size_t Len;
    std::string Ending;
  };
  const Case Cases[] = {{3, "\r\n"}, {253, "\r\n"}, {254, "\r"}, {255, ""}, {300, ""}};
  for (const Case& C : Cases) {
    At(1, 1);
    Out.WriteLine(std::string(C.Len, '.'));
    Out.BufFlush();
    std::string All;
    for (const auto& W : Cap.W) All += W;
    EXPECT_EQ(All, std::string(std::min<std::size_t>(C.Len, 255), '.') + C.Ending) << C.Len;
  }
}

TEST_F(OutputTest, WriteXYRestoresAttributeAndCursor) {
  At(10, 5);
  Out.WriteXY(3, 2, 0x1F, "Hi");
  EXPECT_EQ(Cap.W, (Writes{E("[2;3H"), E("[1;44m") + "Hi", E("[0m") + E("[5;10H")}));
  EXPECT_EQ(Out.TextAttr, 7);
  EXPECT_EQ(Out.CursorX, 10);
  EXPECT_EQ(Out.CursorY, 5);
  EXPECT_EQ(ShadowText(3, 2, 2), "Hi");
  EXPECT_EQ(Out.ReadAttrXY(3, 2), 0x1F);
}

TEST_F(OutputTest, ClearScreenFlushesFirstAndClearsInTheCurrentColours) {
  Out.WriteXY(5, 5, 7, "junk");
  Out.SetTextAttr(0x1F);
  Cap.W.clear();
  Out.ClearScreen();
  EXPECT_EQ(Cap.W, (Writes{E("[1;44m"), E("[2J") + E("[1;1H")}));
  EXPECT_EQ(Out.ReadCharXY(5, 5), ' ');
  EXPECT_EQ(Out.ReadAttrXY(5, 5), 0x1F);
  EXPECT_EQ(Out.ReadAttrXY(80, 50), 0x1F);
}

TEST_F(OutputTest, ScrollWindowClearAndResize) {
  Out.WriteXY(1, 4, 7, "keep");
  Out.WriteXY(1, 7, 7, "gone");
  Out.WriteXY(1, 11, 7, "keep");
  Cap.W.clear();
  Out.SetWindow(1, 5, 80, 10, false);  // the cursor is outside: it goes home
  EXPECT_EQ(Cap.W, (Writes{E("[5;10r") + E("[5;1H")}));
  Cap.W.clear();
  Out.ClearScreen();
  std::string Rows;
  for (int Y = 5; Y <= 10; ++Y) Rows += E("[" + std::to_string(Y) + ";1H") + E("[K");
  EXPECT_EQ(Cap.W, (Writes{Rows + E("[5;1H")}));
  EXPECT_EQ(ShadowText(1, 4, 4), "keep");
  EXPECT_EQ(ShadowText(1, 7, 4), "    ");
  EXPECT_EQ(ShadowText(1, 11, 4), "keep");

  Cap.W.clear();
  Out.SetWindow(1, 1, 80, 25, false);  // the cursor is inside: only queued
  EXPECT_TRUE(Cap.W.empty());
  Out.BufFlush();
  Cap.W.clear();
  Out.SetScreenSize(30);
  EXPECT_EQ(Cap.W, (Writes{E("[8;30;80t")}));
  Out.BufFlush();
  EXPECT_EQ(Cap.W, (Writes{E("[8;30;80t"), E("[1;30r")}));
  EXPECT_EQ(Out.ScreenSize, 30);
  EXPECT_EQ(Out.WinBot, 30);
}

TEST_F(OutputTest, LineFeedsBeyondTheShadowScreenStoreNothing) {
  Out.SetWindow(1, 1, 80, 255, false);
  At(1, 25);
  Out.WriteStr(std::string(40, '\n') + "x");
  EXPECT_EQ(Out.CursorY, 65);
  EXPECT_EQ(Out.ReadCharXY(1, 50), ' ');
  EXPECT_TRUE(Out.Active);
  Cap.W.clear();
  Out.WriteStr("still works");
  EXPECT_EQ(Cap.W, (Writes{"still works"}));
}

// ---- bytes a terminal acts on ---------------------------------------------------

const std::set<int> kUnsafe = {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                               0x0E, 0x0F, 0x18, 0x1A, 0x1B, 0x7F, 0x9B};

TEST(OutputUnsafeBytes, ExactlyTheActedOnBytesAreUnsafe) {
  for (int B = 0; B < 256; ++B) EXPECT_EQ(IsUnsafeCellByte(static_cast<Byte>(B)), kUnsafe.count(B) == 1) << B;
}

TEST_F(OutputTest, WriteCharSendsActedOnBytesAsBlanksButKeepsThemInTheShadow) {
  for (int B : kUnsafe) {
    if (B == 8 || B == 10 || B == 13) continue;  // line control, sent as is
    At(1, 1);
    Out.WriteChar(static_cast<char>(B));
    Out.BufFlush();
    EXPECT_EQ(Cap.W, (Writes{" "})) << B;
    EXPECT_EQ(static_cast<Byte>(Out.ReadCharXY(1, 1)), B);
    EXPECT_EQ(Out.CursorX, 2);
  }
}

TEST_F(OutputTest, WriteXYShowsEveryActedOnByteAsACellBlank) {
  std::string Text;
  for (int B : kUnsafe) Text += static_cast<char>(B);
  Out.WriteXY(1, 3, 7, Text);
  EXPECT_EQ(Cap.W, (Writes{E("[3;1H"), std::string(Text.size(), ' '), E("[1;1H")}));
  for (std::size_t I = 0; I < Text.size(); ++I)
    EXPECT_EQ(Out.ReadCharXY(static_cast<int>(I) + 1, 3), Text[I]);
  EXPECT_EQ(Out.ReadCharXY(1, 4), ' ');  // the LF did not move to the next row
}

TEST_F(OutputTest, PutScreenImageSendsActedOnBytesAsBlanks) {
  TConsoleImageRec Image{};
  int X = 0;
  for (int B : kUnsafe) Image.At(++X, 1) = TCharInfo{7, static_cast<Byte>(B)};
  Image.X1 = 1, Image.X2 = static_cast<Byte>(X), Image.Y1 = 1, Image.Y2 = 1;
  Image.CursorX = 1, Image.CursorY = 1, Image.CursorA = 7;
  Out.PutScreenImage(Image);
  EXPECT_EQ(Cap.W, (Writes{E("[1;1H"), std::string(X, ' ') + E("[1;1H")}));
  X = 0;
  for (int B : kUnsafe) EXPECT_EQ(static_cast<Byte>(Out.ReadCharXY(++X, 1)), B);
}

// ---- cells on a UTF-8 terminal ------------------------------------------------

std::string Glyph(Byte B) {
  std::string S;
  AppendUtf8(S, B == 0 ? U' ' : Cp437ToUnicode(B));
  return S;
}

class Utf8OutputTest : public OutputTest {
 protected:
  TOutput U8{true, Cap.Sink(), TTermCharset::Utf8};
  void SetUp() override { Cap.W.clear(); }
  void AtU8(int X, int Y) {
    U8.CursorXY(X, Y);
    Cap.W.clear();
  }
};

TEST(OutputStartup, Utf8TerminalGetsNoCharacterSetSwitch) {
  Capture Cap;
  TOutput Out(true, Cap.Sink(), TTermCharset::Utf8);
  EXPECT_EQ(Cap.W, (Writes{E("[0m"), E("[2J") + E("[1;1H")}));
}

TEST_F(Utf8OutputTest, EveryCellGoesOutAsTheUtf8OfItsGlyph) {
  for (int B = 0; B < 256; ++B) {
    AtU8(1, 2);
    U8.WriteXY(1, 2, 7, std::string(1, static_cast<char>(B)));
    ASSERT_EQ(Cap.W.size(), 3u) << B;
    EXPECT_EQ(Cap.W[1], Glyph(static_cast<Byte>(B))) << B;
    EXPECT_EQ(static_cast<Byte>(U8.ReadCharXY(1, 2)), B);
  }
  EXPECT_EQ(Glyph(0xB0), "\u2591");
  EXPECT_EQ(Glyph(0x01), "\u263A");
  EXPECT_EQ(Glyph(0x1B), "\u2190");
  EXPECT_EQ(Glyph(0x7F), "\u2302");
  EXPECT_EQ(Glyph(0x00), " ");
}

TEST_F(Utf8OutputTest, LineControlAndSequencesPassUnchanged) {
  AtU8(5, 3);
  U8.SetTextAttr(0x1E);
  U8.WriteStr("\xDB\r\xB1\n\b");
  EXPECT_EQ(Cap.W, (Writes{E("[1;33;44m") + "\u2588\r\u2592\n", "\b"}));
  EXPECT_EQ(U8.CursorX, 1);
  EXPECT_EQ(U8.CursorY, 4);
  AtU8(1, 1);
  U8.RawWriteStr("\x1b[?112c\a");
  U8.SetScreenSize(25);
  EXPECT_EQ(Cap.W, (Writes{"\x1b[?112c\a", E("[8;25;80t")}));
}

TEST_F(Utf8OutputTest, ImagesAndPipeTextGoOutAsGlyphs) {
  TConsoleImageRec Image{};
  const Byte Row[] = {0xB0, 0xB1, 0xB2, 0xDB, 0x00, 0x0D};
  for (int X = 1; X <= 6; ++X) Image.At(X, 1) = TCharInfo{static_cast<Byte>(X == 4 ? 15 : 7), Row[X - 1]};
  Image.X1 = 1, Image.X2 = 6, Image.Y1 = 1, Image.Y2 = 1;
  Image.CursorX = 1, Image.CursorY = 1, Image.CursorA = 7;
  U8.PutScreenImage(Image);
  EXPECT_EQ(Cap.W, (Writes{E("[1;1H"), "\u2591\u2592\u2593" + E("[1m") + "\u2588" + E("[0m") + " \u266A" + E("[1;1H")}));
  AtU8(1, 1);
  U8.WriteXYPipe(1, 3, 7, 3, "|15\xC4\xC4");
  EXPECT_EQ(Cap.W, (Writes{E("[3;1H"), E("[1m") + "\u2500\u2500 " + E("[0m") + E("[1;1H")}));
}

TEST_F(Utf8OutputTest, AGlyphIsNeverSplitBetweenTwoWrites) {
  AtU8(1, 1);
  U8.BufAddStr(std::string(1022, 'x'));
  U8.WriteChar(static_cast<char>(0xB0));
  U8.BufFlush();
  EXPECT_EQ(Cap.W, (Writes{std::string(1022, 'x'), "\u2591"}));
}

TEST_F(OutputTest, RepaintSendsTheShadowScreenAgainAndKeepsAttributeAndCursor) {
  Out.WriteXY(1, 1, 0x1F, "Top");
  Out.WriteXY(78, 25, 0x4E, "end");
  Out.SetTextAttr(0x2A);
  At(10, 12);
  TConsoleImageRec Before;
  Out.GetFullScreenImage(Before);
  Out.Repaint();
  std::string All;
  for (const auto& W : Cap.W) All += W;
  ASSERT_FALSE(Cap.W.empty());
  EXPECT_EQ(Cap.W.front().substr(0, 8), E("[0m") + E("[2J"));
  EXPECT_NE(All.find(E("[1;1H") + E("[1;44m") + "Top"), std::string::npos);
  EXPECT_NE(All.find("end"), std::string::npos);
  EXPECT_EQ(All.substr(All.size() - 8), E("[12;10H"));
  EXPECT_EQ(Out.TextAttr, 0x2A);
  EXPECT_EQ(Out.CursorX, 10);
  EXPECT_EQ(Out.CursorY, 12);
  TConsoleImageRec After;
  Out.GetFullScreenImage(After);
  EXPECT_EQ(std::memcmp(&Before, &After, sizeof Before), 0);
}

// ---- pipe codes ---------------------------------------------------------------

TEST_F(OutputTest, WritePipeColourCodes) {
  struct Case {
    Byte Start;
    const char* Text;
    Byte End;
    const char* Shown;
  };
  const Case Cases[] = {
      {7, "|15A", 15, "A"},        // foreground
      {7, "|1BX", 7, "|1BX"},      // not a number: text
      {0x1F, "|16x", 0x0F, "x"},   // black background, foreground kept
      {0x9F, "|20", 0x4F, ""},     // background, blink cleared
      {0x9F, "|05", 0x15, ""},     // foreground, background kept, blink cleared
      {0x97, "|00z", 0x10, "z"},   // 00 is a colour
      {7, "|24", 7, "|24"},        // beyond 23: text
      {7, "|$1", 7, "|$1"},        // hexadecimal prefix: text
      {7, "|&1", 7, "|&1"},        // octal prefix: text
      {7, "||15", 15, "|"},        // the first pipe is text, the second a colour
      {7, "a|1", 1, "a"},          // one digit left at the end is the code
      {7, "a|", 7, "a|"},          // a pipe at the end is text
  };
  for (const Case& C : Cases) {
    Out.SetTextAttr(C.Start);
    At(1, 1);
    Out.WriteXY(1, 1, 7, "     ");
    Cap.W.clear();
    Out.WritePipe(C.Text);
    EXPECT_EQ(Out.TextAttr, C.End) << C.Text;
    EXPECT_EQ(ShadowText(1, 1, 5), (C.Shown + std::string(5, ' ')).substr(0, 5)) << C.Text;
    EXPECT_LE(Cap.W.size(), 1u) << C.Text;
  }
  Out.SetTextAttr(7);
  At(1, 1);
  Out.WritePipe("|14Hi");
  EXPECT_EQ(Cap.W, (Writes{E("[1;33m") + "Hi"}));
  EXPECT_EQ(Out.ReadAttrXY(1, 1), 14);
}

TEST_F(OutputTest, WriteXYPipeFillsItsWidthAndRestoresState) {
  struct Case {
    int Width;
    const char* Text;
    std::string Body;  // the second write; the first is the move to 10,2
  };
  const Case Cases[] = {
      {5, "Hi", "Hi   " + E("[1;1H")},
      {2, "Hello", "He" + E("[1;1H")},
      {4, "|15ab", E("[1m") + "ab  " + E("[0m") + E("[1;1H")},
      {3, "|ABx", "|AB" + E("[1;1H")},
      {0, "abc", E("[1;1H")},
      {-2, "abc", E("[1;1H")},
      {3, "a\x1b", "a  " + E("[1;1H")},
      {1, "|24X", E("[0;5m") + "X" + E("[0m") + E("[1;1H")},
      {2, "|00|17", E("[30m") + E("[0;30;44m") + "  " + E("[0m") + E("[1;1H")},
  };
  for (const Case& C : Cases) {
    At(1, 1);
    Out.WriteXYPipe(10, 2, 7, C.Width, C.Text);
    EXPECT_EQ(Cap.W, (Writes{E("[2;10H"), C.Body})) << C.Text;
    EXPECT_EQ(Out.TextAttr, 7);
    EXPECT_EQ(Out.CursorX, 1);
    EXPECT_EQ(Out.CursorY, 1);
    EXPECT_EQ(ShadowText(10, 2, 5), "     ") << "the shadow screen is not touched";
  }
}

// ---- screen images --------------------------------------------------------------

TEST_F(OutputTest, FullScreenImageRoundTrip) {
  Out.WriteXY(1, 1, 0x1F, "top");
  Out.WriteXY(70, 25, 0x4E, "bottom row");
  Out.SetTextAttr(0x2A);
  At(33, 12);
  TConsoleImageRec Image;
  Out.GetFullScreenImage(Image);
  EXPECT_EQ(Image.CursorX, 33);
  EXPECT_EQ(Image.CursorY, 12);
  EXPECT_EQ(Image.CursorA, 0x2A);
  EXPECT_EQ(Image.X1, 1);
  EXPECT_EQ(Image.X2, 80);
  EXPECT_EQ(Image.Y1, 1);
  EXPECT_EQ(Image.Y2, 25);
  EXPECT_EQ(Image.At(1, 26).Ch, 0);
  const TConsoleScreenRec Before = Out.Buffer;

  Out.PutScreenImage(Image);
  EXPECT_EQ(std::memcmp(&Before, &Out.Buffer, sizeof Before), 0) << "unchanged by its own image";

  Out.SetTextAttr(7);
  Out.ClearScreen();
  Out.WriteXY(40, 10, 0x70, "other");
  Out.PutScreenImage(Image);
  EXPECT_EQ(std::memcmp(&Before.Line[0], &Out.Buffer.Line[0], 25 * sizeof(TConsoleLineRec)), 0);
  EXPECT_EQ(Out.TextAttr, 0x2A);
  EXPECT_EQ(Out.CursorX, 33);
  EXPECT_EQ(Out.CursorY, 12);
}

// The number of SGR sequences (ESC "[" digits and semicolons "m") in S.
int CountSgr(const std::string& S) {
  int N = 0;
  for (std::size_t I = S.find("\x1b["); I != std::string::npos; I = S.find("\x1b[", I + 1)) {
    std::size_t J = I + 2;
    while (J < S.size() && (std::isdigit(static_cast<unsigned char>(S[J])) || S[J] == ';')) ++J;
    N += J < S.size() && S[J] == 'm';
  }
  return N;
}

TEST_F(OutputTest, PutScreenImageWritesOncePerRowAndColoursOnlyOnChange) {
  TConsoleImageRec Image;
  Out.ClearImage(Image);
  for (int Y = 1; Y <= 25; ++Y)
    for (int X = 1; X <= 80; ++X) Image.At(X, Y) = TCharInfo{7, '.'};
  Image.At(10, 3) = TCharInfo{0x1F, 'X'};
  Image.At(11, 3) = TCharInfo{0x1F, 'Y'};
  Image.CursorX = 5, Image.CursorY = 6;
  Out.PutScreenImage(Image);
  ASSERT_EQ(Cap.W.size(), 26u);
  EXPECT_EQ(Cap.W[0], E("[1;1H"));
  EXPECT_EQ(Cap.W[1], std::string(80, '.') + E("[2;1H"));
  EXPECT_EQ(Cap.W[3], std::string(9, '.') + E("[1;44m") + "XY" + E("[0m") + std::string(69, '.') + E("[4;1H"));
  EXPECT_EQ(Cap.W[25], std::string(80, '.') + E("[6;5H"));
  std::string All;
  for (const auto& W : Cap.W) All += W;
  EXPECT_EQ(CountSgr(All), 2);
}

TEST_F(OutputTest, PutScreenImageDrawsOnlyTheInRangePartOfItsRegion) {
  struct Case {
    int X1, X2, Y1, Y2;
    int Cells;
  };
  const Case Cases[] = {
      {0, 0, 0, 0, 0},       {1, 80, 1, 25, 2000}, {78, 83, 1, 1, 3}, {1, 80, 49, 52, 160},
      {0, 2, 1, 1, 2},       {81, 90, 1, 1, 0},    {5, 4, 1, 1, 0},   {1, 1, 0, 255, 49},
      {255, 255, 255, 255, 0},
  };
  for (const Case& C : Cases) {
    Out.SetTextAttr(7);
    Out.ClearScreen();
    TConsoleImageRec Image{};
    for (int Y = 1; Y <= 50; ++Y)
      for (int X = 1; X <= 80; ++X) Image.At(X, Y) = TCharInfo{0x1F, static_cast<Byte>('A' + X % 26)};
    Image.X1 = static_cast<Byte>(C.X1), Image.X2 = static_cast<Byte>(C.X2);
    Image.Y1 = static_cast<Byte>(C.Y1), Image.Y2 = static_cast<Byte>(C.Y2);
    Image.CursorX = 3, Image.CursorY = 4, Image.CursorA = 0x4E;
    Out.PutScreenImage(Image);
    int Drawn = 0;
    for (int Y = 1; Y <= 50; ++Y)
      for (int X = 1; X <= 80; ++X) Drawn += Out.ReadAttrXY(X, Y) == 0x1F;
    EXPECT_EQ(Drawn, C.Cells) << C.X1 << ".." << C.X2 << " x " << C.Y1 << ".." << C.Y2;
    EXPECT_EQ(Out.TextAttr, 0x4E);
    EXPECT_EQ(Out.CursorX, 3);
    EXPECT_EQ(Out.CursorY, 4);
  }
  // A region starting at column 0 puts image column 2 at screen column 1.
  Out.ClearScreen();
  TConsoleImageRec Image{};
  Image.At(2, 1) = TCharInfo{7, 'Q'};
  Image.X1 = 0, Image.X2 = 1, Image.Y1 = 1, Image.Y2 = 1;
  Out.PutScreenImage(Image);
  EXPECT_EQ(Out.ReadCharXY(1, 1), 'Q');
}

TEST_F(OutputTest, PartialScreenImageGoesBackToItsPlace) {
  Out.WriteXY(10, 5, 0x1F, "abc");
  Out.WriteXY(10, 6, 0x2F, "def");
  TConsoleImageRec Image;
  Out.GetScreenImage(10, 5, 12, 6, Image);
  EXPECT_EQ(Image.At(1, 1).Ch, 'a');
  EXPECT_EQ(Image.At(3, 2).Ch, 'f');
  EXPECT_EQ(Image.At(4, 1).Ch, 0);
  EXPECT_EQ(Image.X1, 10);
  EXPECT_EQ(Image.X2, 12);
  EXPECT_EQ(Image.Y1, 5);
  EXPECT_EQ(Image.Y2, 6);
  TConsoleImageRec Copy;
  Out.CopyImage(Image, Copy);
  EXPECT_EQ(std::memcmp(&Image, &Copy, sizeof Image), 0);
  Out.WriteXY(10, 5, 7, "xxxxx");
  Out.WriteXY(10, 6, 7, "yyyyy");
  Out.PutScreenImage(Copy);
  EXPECT_EQ(ShadowText(10, 5, 5), "abcxx");
  EXPECT_EQ(ShadowText(10, 6, 5), "defyy");
  EXPECT_EQ(Out.ReadAttrXY(11, 6), 0x2F);

  TConsoleImageRec Outside;
  Out.GetScreenImage(79, 49, 90, 60, Outside);  // only the in-range part is copied
  EXPECT_EQ(Outside.At(1, 1).Ch, ' ');
  EXPECT_EQ(Outside.At(3, 1).Ch, 0);
  EXPECT_EQ(Outside.At(1, 3).Ch, 0);
}

TEST_F(OutputTest, ReadsOutsideTheShadowScreenGiveZeroAndBlank) {
  struct Case {
    int X, Y;
  };
  const Case Cases[] = {{0, 1}, {81, 1}, {1, 0}, {1, 51}, {-1, -1}, {300, 300}};
  for (const Case& C : Cases) {
    EXPECT_EQ(Out.ReadAttrXY(C.X, C.Y), 0) << C.X << "," << C.Y;
    EXPECT_EQ(Out.ReadCharXY(C.X, C.Y), ' ') << C.X << "," << C.Y;
  }
  EXPECT_EQ(Out.ReadAttrXY(80, 50), 7);
}

TEST_F(OutputTest, ImageCellWritesStayInsideTheImage) {
  struct Case {
    int X, Y;
    bool Stored;
  };
  const Case Cases[] = {{80, 5, true}, {1, 50, true}, {1, 1, true}, {81, 1, false},
                        {0, 1, false}, {1, 0, false}, {1, 51, false}, {-5, 3, false}};
  for (const Case& C : Cases) {
    TConsoleImageRec Image;
    Out.ClearImage(Image);
    const TConsoleImageRec Before = Image;
    Out.WriteImageCharXY(Image, C.X, C.Y, 0x1E, 'K');
    if (C.Stored) {
      EXPECT_EQ(Image.At(C.X, C.Y).Ch, 'K');
      EXPECT_EQ(Image.At(C.X, C.Y).Attr, 0x1E);
      EXPECT_EQ(Image.CursorX, C.X + 1);
      EXPECT_EQ(Image.CursorY, C.Y);
      EXPECT_EQ(Image.CursorA, 0x1E);
    } else {
      EXPECT_EQ(std::memcmp(&Before, &Image, sizeof Image), 0) << C.X << "," << C.Y;
    }
  }
  EXPECT_TRUE(Cap.W.empty()) << "image writes send nothing";
}

TEST_F(OutputTest, ImageTextOperations) {
  TConsoleImageRec Image;
  Out.ClearImage(Image);
  Out.WriteImageXY(Image, 78, 2, 0x1F, "ABCDE");
  EXPECT_EQ(Image.At(78, 2).Ch, 'A');
  EXPECT_EQ(Image.At(80, 2).Ch, 'C');
  EXPECT_EQ(Image.At(1, 3).Ch, 0) << "nothing spills into the next row";
  EXPECT_EQ(Image.CursorX, 81);
  EXPECT_EQ(Image.CursorY, 2);

  Out.SetImageCursor(Image, 5, 6);
  Out.WriteImageStr(Image, 0x2E, "xy");
  EXPECT_EQ(Image.At(5, 6).Ch, 'x');
  EXPECT_EQ(Image.At(6, 6).Ch, 'y');
  EXPECT_EQ(Image.At(6, 6).Attr, 0x2E);
  EXPECT_EQ(Image.CursorX, 7);
  Out.SetImageAttr(Image, 0x33);
  Out.WriteImageChar(Image, 0x44, 'z');
  EXPECT_EQ(Image.At(7, 6).Ch, 'z');
  EXPECT_EQ(Image.CursorA, 0x44);

  TConsoleLineRec Line;
  for (auto& Cell : Line.Cell) Cell = TCharInfo{0x5A, '#'};
  const TConsoleImageRec Before = Image;
  Out.SetImageLine(Line, Image, 0);
  Out.SetImageLine(Line, Image, 51);
  EXPECT_EQ(std::memcmp(&Before, &Image, sizeof Image), 0);
  Out.SetImageLine(Line, Image, 50);
  EXPECT_EQ(Image.At(80, 50).Ch, '#');

  const TConsoleScreenRec Shadow = Out.Buffer;
  Out.RestoreScreenLine(Image, 0);
  Out.RestoreScreenLine(Image, 51);
  EXPECT_EQ(std::memcmp(&Shadow, &Out.Buffer, sizeof Shadow), 0);
  Out.RestoreScreenLine(Image, 2);
  EXPECT_EQ(ShadowText(78, 2, 3), "ABC");
  EXPECT_EQ(Out.ReadAttrXY(78, 2), 0x1F);
  EXPECT_TRUE(Cap.W.empty());
}

TEST_F(OutputTest, ClearImageZeroesTheImageAndBlanksTheShadowSilently) {
  Out.WriteXY(3, 3, 7, "text");
  Out.SetTextAttr(0x1F);
  Cap.W.clear();
  TConsoleImageRec Image;
  std::memset(&Image, 0xAB, sizeof Image);
  Out.ClearImage(Image);
  EXPECT_EQ(Image.At(1, 1).Ch, 0);
  EXPECT_EQ(Image.At(80, 50).Attr, 0);
  EXPECT_EQ(Image.CursorX, 1);
  EXPECT_EQ(Image.CursorY, 1);
  EXPECT_EQ(Image.CursorA, 7);
  EXPECT_EQ(Image.X1, 1);
  EXPECT_EQ(Image.X2, 80);
  EXPECT_EQ(Image.Y1, 1);
  EXPECT_EQ(Image.Y2, 25);
  EXPECT_EQ(ShadowText(3, 3, 4), "    ");
  EXPECT_EQ(Out.ReadAttrXY(80, 50), 0x1F);
  EXPECT_EQ(Out.OutBufLen, 7) << "only the colour change is queued";
  EXPECT_TRUE(Cap.W.empty());
}

// ---- crunched screens ------------------------------------------------------------

struct Cell {
  int X, Y;
  Byte Attr;
  char Ch;
};

TEST_F(OutputTest, CrunchedScreensDecode) {
  struct Case {
    const char* Name;
    std::vector<Byte> Data;
    std::vector<Cell> Cells;
    int EndX, EndY;
    Byte EndAttr;
  };
  const Case Cases[] = {
      {"run of blanks", {25, 3}, {{1, 1, 7, ' '}, {4, 1, 7, ' '}, {5, 1, 0, 0}}, 5, 1, 7},
      {"run of a character", {26, 0, 65}, {{1, 1, 7, 'A'}, {2, 1, 0, 0}}, 2, 1, 7},
      {"colours", {1, 17, 'x', 4, 'y', 20, 'z'}, {{1, 1, 0x11, 'x'}, {2, 1, 0x14, 'y'}, {3, 1, 0x44, 'z'}}, 4, 1, 0x44},
      {"next row", {'A', 24, 'B', 'C'}, {{1, 1, 7, 'A'}, {2, 1, 0, 0}, {1, 2, 7, 'B'}, {2, 2, 7, 'C'}}, 3, 2, 7},
      {"codes 27 to 31 are ignored", {27, 28, 29, 30, 31, 'Q'}, {{1, 1, 7, 'Q'}}, 2, 1, 7},
      {"blank run cut off by the end", {'A', 25}, {{1, 1, 7, 'A'}, {2, 1, 0, 0}}, 2, 1, 7},
      {"character run cut off by the end", {'A', 26, 5}, {{1, 1, 7, 'A'}, {2, 1, 0, 0}}, 2, 1, 7},
      {"run past column 80", {26, 255, 'W', 24, 'V'}, {{80, 1, 7, 'W'}, {1, 2, 7, 'V'}, {2, 2, 0, 0}}, 2, 2, 7},
  };
  for (const Case& C : Cases) {
    Out.SetTextAttr(7);
    Out.ClearScreen();
    // Heap copy of exactly the data, so a read past its end is caught.
    std::vector<Byte> Data(C.Data);
    Out.LoadCrunchedImage(Data.data(), static_cast<int>(Data.size()), 80, 1, 1);
    for (const Cell& K : C.Cells) {
      EXPECT_EQ(Out.ReadCharXY(K.X, K.Y), K.Ch) << C.Name << " at " << K.X << "," << K.Y;
      EXPECT_EQ(Out.ReadAttrXY(K.X, K.Y), K.Attr) << C.Name << " at " << K.X << "," << K.Y;
    }
    EXPECT_EQ(Out.CursorX, C.EndX) << C.Name;
    EXPECT_EQ(Out.CursorY, C.EndY) << C.Name;
    EXPECT_EQ(Out.TextAttr, C.EndAttr) << C.Name;
  }
}

TEST_F(OutputTest, CrunchedScreenWithTooManyRowsStaysInBounds) {
  std::vector<Byte> Data(60, 24);
  Data.push_back('Z');
  Data.push_back(26);
  Data.push_back(200);
  Data.push_back('Y');
  Out.LoadCrunchedImage(Data.data(), static_cast<int>(Data.size()), 80, 1, 1);
  EXPECT_EQ(Out.CursorY, 25) << "the row is lowered to the screen size";
  EXPECT_EQ(Out.ReadCharXY(1, 1), '\0');
  EXPECT_EQ(Out.ReadCharXY(1, 25), '\0');
  EXPECT_TRUE(Out.Active);
}

// ---- raw mode and start-up on a pseudo-terminal ------------------------------------

struct Pty {
  int Master = -1;
  int Slave = -1;
  Pty() {
    Master = posix_openpt(O_RDWR | O_NOCTTY);
    if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) return;
    Slave = open(ptsname(Master), O_RDWR | O_NOCTTY);
    termios T{};
    tcgetattr(Slave, &T);
    T.c_lflag |= ECHO | ICANON | ISIG;
    T.c_oflag |= OPOST;
    tcsetattr(Slave, TCSANOW, &T);
  }
  ~Pty() {
    if (Slave >= 0) close(Slave);
    if (Master >= 0) close(Master);
  }
  bool Cooked() const {
    termios T{};
    return tcgetattr(Slave, &T) == 0 && (T.c_lflag & ECHO) && (T.c_lflag & ICANON) && (T.c_oflag & OPOST);
  }
};

bool IsRaw(int Fd) {
  termios T{};
  return tcgetattr(Fd, &T) == 0 && !(T.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) && !(T.c_oflag & OPOST) &&
         !(T.c_iflag & (ICRNL | IXON)) && (T.c_cflag & CSIZE) == CS8 && T.c_cc[VMIN] == 1 && T.c_cc[VTIME] == 0;
}

// The bytes that save a terminal's own Alt mode and ask for Alt as ESC and
// the key, that give the terminal its own mode back, and that ask again
// while the mode saved is still the terminal's.
const std::string kMetaOn = "\x1b[?1036s\x1b[?1036h", kMetaOff = "\x1b[?1036r", kMetaAgain = "\x1b[?1036h";

// Runs Body in a child process whose standard output is Fd and whose TERM is
// Term; gives its wait status.
int RunWithStdout(int Fd, const std::function<int()>& Body, const char* Term = "linux") {
  std::fflush(nullptr);
  const pid_t Pid = fork();
  if (Pid == 0) {
    rlimit NoCore{0, 0};
    setrlimit(RLIMIT_CORE, &NoCore);
    setenv("TERM", Term, 1);
    dup2(Fd, STDOUT_FILENO);
    _exit(Body());
  }
  int Status = 0;
  waitpid(Pid, &Status, 0);
  return Status;
}

TEST(OutputTerminal, ObjectMakesTheTerminalRawAndPutsItBack) {
  Pty P;
  ASSERT_GE(P.Slave, 0);
  const int Status = RunWithStdout(P.Slave, [] {
    {
      TOutput Out(true, [](std::string_view) {});
      if (!Out.HaveTermInfo) return 1;
      if (!IsRaw(STDOUT_FILENO)) return 2;
    }
    termios T{};
    tcgetattr(STDOUT_FILENO, &T);
    return (T.c_lflag & ECHO) && (T.c_lflag & ICANON) ? 0 : 3;
  });
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
  EXPECT_TRUE(P.Cooked());
}

TEST(OutputTerminal, StartupReadsTheSizeAndRestoreIsRepeatable) {
  Pty P;
  ASSERT_GE(P.Slave, 0);
  winsize Ws{};
  Ws.ws_col = 100;
  Ws.ws_row = 40;
  ioctl(P.Master, TIOCSWINSZ, &Ws);
  const int Status = RunWithStdout(P.Slave, [] {
    int Cols = 0, Rows = 0;
    TerminalStartup(Cols, Rows);
    if (Cols != 100 || Rows != 40) return 1;
    if (!IsRaw(STDOUT_FILENO)) return 2;
    TerminalStartup(Cols, Rows);  // the settings saved first stay the ones put back
    {
      TOutput Out(true, [](std::string_view) {});  // finds raw, leaves raw
    }
    if (!IsRaw(STDOUT_FILENO)) return 3;
    TerminalRestore();
    TerminalRestore();
    termios T{};
    tcgetattr(STDOUT_FILENO, &T);
    return (T.c_lflag & ECHO) && (T.c_lflag & ICANON) ? 0 : 4;
  });
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
  EXPECT_TRUE(P.Cooked());
}

// What has reached the master side of P so far.
std::string Received(const Pty& P) {
  fcntl(P.Master, F_SETFL, fcntl(P.Master, F_GETFL) | O_NONBLOCK);
  std::string Got;
  char Buf[256];
  for (ssize_t N; (N = read(P.Master, Buf, sizeof Buf)) > 0;) Got.append(Buf, static_cast<std::size_t>(N));
  return Got;
}

TEST(OutputTerminal, ASmallTerminalIsAskedToGrow) {
  struct Case {
    int Cols, Rows;
    bool Ok;
    std::string Sent;
    const char* Term = "linux";
  };
  const Case Cases[] = {{80, 24, false, "\x1b[8;25;80t"},
                        {79, 25, false, "\x1b[8;25;80t"},
                        {80, 25, true, ""},
                        {132, 50, true, ""},
                        {80, 24, false, kMetaOn + "\x1b[8;25;80t", "xterm"},
                        {80, 25, true, kMetaOn, "xterm"}};
  for (const Case& C : Cases) {
    Pty P;
    ASSERT_GE(P.Slave, 0);
    winsize Ws{};
    Ws.ws_col = static_cast<unsigned short>(C.Cols);
    Ws.ws_row = static_cast<unsigned short>(C.Rows);
    ioctl(P.Master, TIOCSWINSZ, &Ws);
    const int Want = C.Ok ? 1 : 0, WantCols = C.Cols, WantRows = C.Rows;
    const int Status = RunWithStdout(P.Slave, [=] {
      int Cols = 0, Rows = 0;
      TerminalStartup(Cols, Rows);
      const bool Ok = TerminalEnsureSize(Cols, Rows);
      return (Ok ? 1 : 0) == Want && Cols == WantCols && Rows == WantRows ? 0 : 1;
    }, C.Term);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << C.Cols << "x" << C.Rows << " " << C.Term;
    EXPECT_EQ(Received(P), C.Sent) << C.Cols << "x" << C.Rows << " " << C.Term;
  }
}

TEST(OutputTerminal, AWindowSizeChangeIsNotedOnce) {
  Pty P;
  ASSERT_GE(P.Slave, 0);
  const int Status = RunWithStdout(P.Slave, [] {
    int Cols = 0, Rows = 0;
    TerminalStartup(Cols, Rows);
    if (TakeWindowSizeChange()) return 1;
    raise(SIGWINCH);
    if (!TakeWindowSizeChange()) return 2;
    return TakeWindowSizeChange() ? 3 : 0;
  });
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
}

// A window size change or a continue that lands after the key wait looked at
// what was noted, and before it blocks, wakes it all the same: the wait's
// hook runs again and finds it, with no key typed (standard input is a pipe
// nothing is ever written to). The hook raises the signal itself, just
// after its look; a wait that slept on would be ended by the alarm.
TEST(OutputTerminal, ASignalJustBeforeTheKeyWaitBlocksWakesIt) {
  const struct {
    const char* Name;
    int Signal;
    bool (*Take)();
  } Cases[] = {{"SIGWINCH", SIGWINCH, TakeWindowSizeChange}, {"SIGCONT", SIGCONT, TakeTerminalContinued}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Pty P;
    ASSERT_GE(P.Slave, 0);
    const int Status = RunWithStdout(P.Slave, [&] {
      int NoKeys[2];
      if (pipe(NoKeys) != 0 || dup2(NoKeys[0], STDIN_FILENO) < 0) return 5;
      int Cols = 0, Rows = 0;
      TerminalStartup(Cols, Rows);
      TInput In;
      int Looks = 0;
      In.OnWait = [&] {
        if (C.Take()) _exit(Looks == 1 ? 0 : 4);
        if (++Looks == 1) raise(C.Signal);
      };
      alarm(2);
      In.ReadKey();
      return 3;
    });
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
  }
}

// A wake of the key wait is used up by the wait it ends: after a window size
// change has woken the wait and been taken, the next wait blocks until
// input or another signal comes (here the alarm, which ends the test),
// instead of finding the same wake again and again, as an idle editor that
// spins would. Standard input is a pipe nothing is ever written to.
volatile std::sig_atomic_t KeyWaitLooks = 0;
extern "C" void EndKeyWaitTest(int) { _exit(KeyWaitLooks == 2 ? 0 : 6); }

TEST(OutputTerminal, AKeyWaitWokenOnceBlocksAgain) {
  Pty P;
  ASSERT_GE(P.Slave, 0);
  const int Status = RunWithStdout(P.Slave, [] {
    int NoKeys[2];
    if (pipe(NoKeys) != 0 || dup2(NoKeys[0], STDIN_FILENO) < 0) return 5;
    int Cols = 0, Rows = 0;
    TerminalStartup(Cols, Rows);
    signal(SIGALRM, EndKeyWaitTest);
    TInput In;
    In.OnWait = [] {
      KeyWaitLooks = KeyWaitLooks + 1;
      if (KeyWaitLooks == 1) raise(SIGWINCH);
      else if (!TakeWindowSizeChange()) _exit(KeyWaitLooks == 2 ? 7 : 4);  // woken with nothing noted
    };
    itimerval Timer{{0, 0}, {0, 300000}};
    setitimer(ITIMER_REAL, &Timer, nullptr);
    In.ReadKey();
    return 3;
  });
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
}

// A fresh directory for one test's files, removed with what it holds.
struct TempDir {
  std::string Path;
  TempDir() {
    std::string Templ = "/tmp/tarvello-output-XXXXXX";
    if (mkdtemp(Templ.data()) != nullptr) Path = Templ;
  }
  ~TempDir() {
    std::error_code Ignored;
    if (!Path.empty()) std::filesystem::remove_all(Path, Ignored);
  }
};

// Every way out restores the terminal settings; the requests to end (every
// signal whose default action ends the process, but for the quit and the
// faults) also leave the screen as Exit does (the picture gone, the colours
// plain, the cursor at the top left) and take the scratch files with them,
// while a normal exit leaves the screen to the program and a quit leaves the
// screen and the scratch files as the fault found them. A signal ignored at
// start stays ignored. A terminal asked at start for Alt as ESC and the key
// (xterm) has that put back on every way out, the quit and the faults too.
TEST(OutputTerminal, EveryWayOutRestoresTheTerminal) {
  struct Case {
    std::string Name;
    int Signal;  // 0: normal exit
    std::string Sent;  // what reaches the terminal from the start on
    bool ScratchGone;
    bool IgnoredAtStart = false;
    const char* Term = "linux";
  };
  const std::string Cleared = "\x1b[0m\x1b[2J\x1b[H";
  const Case Cases[] = {{"exit", 0, "", true},
                        {"SIGHUP", SIGHUP, Cleared, true},
                        {"SIGTERM", SIGTERM, Cleared, true},
                        {"SIGINT", SIGINT, Cleared, true},
                        {"SIGQUIT", SIGQUIT, "", false},
                        {"SIGUSR1", SIGUSR1, Cleared, true},
                        {"SIGUSR2", SIGUSR2, Cleared, true},
                        {"SIGALRM", SIGALRM, Cleared, true},
                        {"SIGVTALRM", SIGVTALRM, Cleared, true},
                        {"SIGPROF", SIGPROF, Cleared, true},
                        {"SIGPOLL", SIGPOLL, Cleared, true},
                        {"SIGPIPE", SIGPIPE, Cleared, true},
                        {"SIGSTKFLT", SIGSTKFLT, Cleared, true},
                        {"SIGPWR", SIGPWR, Cleared, true},
                        {"SIGRTMIN", SIGRTMIN, Cleared, true},
                        {"SIGRTMIN+5", SIGRTMIN + 5, Cleared, true},
                        {"SIGRTMAX", SIGRTMAX, Cleared, true},
                        {"SIGUSR1 ignored at start", SIGUSR1, "", true, true},
                        {"SIGPIPE ignored at start", SIGPIPE, "", true, true},
                        {"xterm: exit", 0, kMetaOn + kMetaOff, true, false, "xterm"},
                        {"xterm: SIGTERM", SIGTERM, kMetaOn + Cleared + kMetaOff, true, false, "xterm"},
                        {"xterm: SIGHUP", SIGHUP, kMetaOn + Cleared + kMetaOff, true, false, "xterm"},
                        {"xterm: SIGRTMAX", SIGRTMAX, kMetaOn + Cleared + kMetaOff, true, false, "xterm"},
                        {"xterm: SIGQUIT", SIGQUIT, kMetaOn + kMetaOff, false, false, "xterm"},
                        {"xterm: SIGSEGV", SIGSEGV, kMetaOn + kMetaOff, false, false, "xterm"},
                        {"xterm: SIGABRT", SIGABRT, kMetaOn + kMetaOff, false, false, "xterm"},
                        {"xterm: SIGFPE", SIGFPE, kMetaOn + kMetaOff, false, false, "xterm"},
                        {"xterm: SIGUSR1 ignored at start", SIGUSR1, kMetaOn + kMetaOff, true, true, "xterm"},
                        {"xterm-256color: SIGTERM", SIGTERM, kMetaOn + Cleared + kMetaOff, true, false,
                         "xterm-256color"},
                        {"linux-16color: SIGTERM", SIGTERM, Cleared, true, false, "linux-16color"},
                        {"ansi-bbs: SIGQUIT", SIGQUIT, "", false, false, "ansi-bbs"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Pty P;
    ASSERT_GE(P.Slave, 0);
    TempDir Dir;
    ASSERT_FALSE(Dir.Path.empty());
    const std::string Scratch = Dir.Path + "/undo1.ans";
    const int Sig = C.Signal;
    const bool Ignored = C.IgnoredAtStart;
    const int Status = RunWithStdout(P.Slave, [&] {
      signal(Sig, Ignored ? SIG_IGN : SIG_DFL);
      int Cols = 0, Rows = 0;
      TerminalStartup(Cols, Rows);
      if (!IsRaw(STDOUT_FILENO)) return 2;
      if (!WriteScratchFile(0, Scratch, "snapshot")) return 4;
      if (Sig == 0) std::exit(0);
      raise(Sig);
      if (!Ignored) return 3;  // not reached: the signal ends the process
      // Nothing ran: the terminal is still raw and the way out is the exit.
      std::exit(IsRaw(STDOUT_FILENO) ? 0 : 5);
    }, C.Term);
    if (Sig == 0 || Ignored) {
      EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == Sig) << Status;
    }
    EXPECT_TRUE(P.Cooked());
    EXPECT_EQ(Received(P), C.Sent);
    EXPECT_EQ(access(Scratch.c_str(), F_OK) != 0, C.ScratchGone);
  }
}

// A second request to end waits for the handler of the first: with SIGUSR1
// and SIGTERM pending together, SIGUSR1 (the lower number) is handled first
// and ends the process before SIGTERM's handler may cut in; the screen is
// cleared once.
TEST(OutputTerminal, ASecondSignalWaitsForTheHandlerOfTheFirst) {
  Pty P;
  ASSERT_GE(P.Slave, 0);
  const int Status = RunWithStdout(P.Slave, [] {
    int Cols = 0, Rows = 0;
    TerminalStartup(Cols, Rows);
    sigset_t Both;
    sigemptyset(&Both);
    sigaddset(&Both, SIGUSR1);
    sigaddset(&Both, SIGTERM);
    sigprocmask(SIG_BLOCK, &Both, nullptr);
    raise(SIGTERM);
    raise(SIGUSR1);
    sigprocmask(SIG_UNBLOCK, &Both, nullptr);
    return 3;  // not reached
  });
  EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGUSR1) << Status;
  EXPECT_TRUE(P.Cooked());
  EXPECT_EQ(Received(P), "\x1b[0m\x1b[2J\x1b[H");
}

// A stop from outside (SIGTSTP) hands the terminal back as Exit does and
// stops the process; a continue makes it raw again with the very settings of
// the start-up and is noted once for the repaint. A SIGSTOP from elsewhere
// leaves the terminal as it is, and its continue takes it again all the
// same. A SIGTSTP ignored at start stops nothing. A terminal asked for Alt
// as ESC and the key (xterm) gets its own Alt keys back at the stop and is
// asked again once the continue is taken up, its own mode saved again; after
// a SIGSTOP, which gave nothing back, it is only asked again, so the mode
// saved at start stays the one given back at the end.
TEST(OutputTerminal, AStopHandsTheTerminalBackAndAContinueTakesItAgain) {
  struct Case {
    const char* Name;
    int Signal;
    bool IgnoredAtStart;
    bool CookedWhileStopped;
    std::string SentAtStop;  // from the start on
    const char* Term = "linux";
    std::string SentAfterContinue = "";
  };
  const std::string Cleared = "\x1b[0m\x1b[2J\x1b[H";
  const Case Cases[] = {{"SIGTSTP", SIGTSTP, false, true, Cleared},
                        {"SIGSTOP", SIGSTOP, false, false, ""},
                        {"SIGTSTP ignored at start", SIGTSTP, true, false, ""},
                        {"xterm: SIGTSTP", SIGTSTP, false, true, kMetaOn + Cleared + kMetaOff, "xterm", kMetaOn},
                        {"xterm: SIGSTOP", SIGSTOP, false, false, kMetaOn, "xterm", kMetaAgain},
                        {"xterm: SIGTSTP ignored at start", SIGTSTP, true, false, "", "xterm", kMetaOn}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Pty P;
    ASSERT_GE(P.Slave, 0);
    std::fflush(nullptr);
    const int Sig = C.Signal;
    const pid_t Pid = fork();
    if (Pid == 0) {
      dup2(P.Slave, STDOUT_FILENO);
      setenv("TERM", C.Term, 1);
      signal(SIGTSTP, C.IgnoredAtStart ? SIG_IGN : SIG_DFL);
      int Cols = 0, Rows = 0;
      TerminalStartup(Cols, Rows);
      termios Raw{};
      tcgetattr(STDOUT_FILENO, &Raw);
      raise(Sig);  // returns once the process is continued
      termios After{};
      tcgetattr(STDOUT_FILENO, &After);
      if (std::memcmp(&Raw, &After, sizeof Raw) != 0) _exit(2);
      const bool Noted = TakeTerminalContinued();
      if (Noted == C.IgnoredAtStart) _exit(3);
      if (TakeTerminalContinued()) _exit(4);  // once only
      if (Noted) RequestMetaSendsEscape();  // as the key wait does
      _exit(0);
    }
    int Status = 0;
    if (C.IgnoredAtStart) {
      ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
    } else {
      ASSERT_EQ(waitpid(Pid, &Status, WUNTRACED), Pid);
      ASSERT_TRUE(WIFSTOPPED(Status)) << Status;
      EXPECT_EQ(P.Cooked(), C.CookedWhileStopped);
      EXPECT_EQ(Received(P), C.SentAtStop);
      kill(Pid, SIGCONT);
      ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
    }
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
    EXPECT_EQ(Received(P), C.SentAfterContinue);
  }
}

// The terminal's own Alt mode is marked as given back only once the restore
// has gone out: a restore the terminal does not take (its output queue full,
// nobody reading it) leaves the mark, and the next way out sends it.
TEST(OutputTerminal, ARestoreTheTerminalDidNotTakeIsSentByTheNextWayOut) {
  Pty P;
  ASSERT_GE(P.Slave, 0);
  const int Master = P.Master;
  const int Status = RunWithStdout(P.Slave, [Master] {
    int Cols = 0, Rows = 0;
    TerminalStartup(Cols, Rows);
    // Fills the terminal's output queue until it takes not one byte more,
    // also once the kernel has moved what it holds on to the master side.
    fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    const std::string Filler(4096, 'f');
    for (int Refused = 0; Refused < 3;) {
      if (write(STDOUT_FILENO, Filler.data(), Filler.size()) > 0) {
        Refused = 0;
      } else {
        ++Refused;
        usleep(20000);
      }
    }
    TerminalRestore();  // finds no room
    // Reads the master side empty and waits until the terminal takes bytes again.
    auto ReadMaster = [Master] {
      fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
      std::string Got;
      char Buf[4096];
      for (int Quiet = 0; Quiet < 5;) {
        const ssize_t N = read(Master, Buf, sizeof Buf);
        if (N > 0) {
          Got.append(Buf, static_cast<std::size_t>(N));
          Quiet = 0;
        } else {
          ++Quiet;
          usleep(10000);
        }
      }
      return Got;
    };
    const std::string Before = ReadMaster();
    if (Before.find(kMetaOff) != std::string::npos) return 1;  // the queue was not full
    pollfd Out{STDOUT_FILENO, POLLOUT, 0};
    if (poll(&Out, 1, 2000) != 1) return 2;
    TerminalRestore();
    return ReadMaster() == kMetaOff ? 0 : 3;
  }, "xterm");
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
}

TEST(OutputTerminal, WithoutATerminalNothingIsSwitched) {
  const int Null = open("/dev/null", O_WRONLY);
  ASSERT_GE(Null, 0);
  const int Status = RunWithStdout(Null, [] {
    int Cols = 0, Rows = 0;
    TerminalStartup(Cols, Rows);
    if (Cols != 80 || Rows != 25) return 1;
    TOutput Out(true, [](std::string_view) {});
    return Out.HaveTermInfo ? 2 : 0;
  });
  close(Null);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
}

// With standard output on a file, not a terminal, the signals that end the
// process or stop it write nothing into it.
TEST(OutputTerminal, WithOutputOnAFileTheSignalsWriteNothingIntoIt) {
  const struct {
    const char* Name;
    int Signal;
  } Cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}, {"SIGUSR1", SIGUSR1},
               {"SIGRTMIN", SIGRTMIN}, {"SIGTSTP", SIGTSTP}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TempDir Dir;
    ASSERT_FALSE(Dir.Path.empty());
    const std::string Name = Dir.Path + "/out.txt";
    const int Fd = open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(Fd, 0);
    std::fflush(nullptr);
    const int Sig = C.Signal;
    const pid_t Pid = fork();
    if (Pid == 0) {
      dup2(Fd, STDOUT_FILENO);
      setenv("TERM", "xterm", 1);  // a terminal that would be asked for Alt keys
      signal(Sig, SIG_DFL);
      int Cols = 0, Rows = 0;
      TerminalStartup(Cols, Rows);
      raise(Sig);
      _exit(Sig == SIGTSTP ? 0 : 3);  // only a stop comes back
    }
    close(Fd);
    int Status = 0;
    ASSERT_EQ(waitpid(Pid, &Status, WUNTRACED), Pid);
    if (Sig == SIGTSTP) {
      EXPECT_TRUE(WIFSTOPPED(Status)) << Status;
      kill(Pid, SIGCONT);
      ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
      EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == Sig) << Status;
    }
    struct stat St {};
    ASSERT_EQ(stat(Name.c_str(), &St), 0);
    EXPECT_EQ(St.st_size, 0);
  }
}

// ---- standard output writer --------------------------------------------------------

extern "C" void IgnoreAlarm(int) {}

TEST(OutputStdout, ShortAndInterruptedWritesLoseNothing) {
  struct Case {
    const char* Name;
    bool NonBlocking;
    bool Interrupt;
  };
  const Case Cases[] = {{"interrupted by signals", false, true}, {"non-blocking pipe", true, false}};
  std::string Data(1 << 21, '\0');
  for (std::size_t I = 0; I < Data.size(); ++I) Data[I] = static_cast<char>(I * 7 + I / 251);
  for (const Case& C : Cases) {
    int Fds[2];
    ASSERT_EQ(pipe(Fds), 0);
    std::fflush(nullptr);
    const pid_t Pid = fork();
    if (Pid == 0) {
      close(Fds[0]);
      dup2(Fds[1], STDOUT_FILENO);
      close(Fds[1]);
      if (C.NonBlocking) fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
      if (C.Interrupt) {
        struct sigaction Act {};
        Act.sa_handler = IgnoreAlarm;  // no SA_RESTART: writes are cut short
        sigaction(SIGALRM, &Act, nullptr);
        itimerval Timer{{0, 300}, {0, 300}};
        setitimer(ITIMER_REAL, &Timer, nullptr);
      }
      WriteStdout(Data);
      _exit(0);
    }
    close(Fds[1]);
    std::string Got;
    char Chunk[65536];
    for (;;) {
      usleep(200);
      const ssize_t N = read(Fds[0], Chunk, sizeof Chunk);
      if (N < 0 && errno == EINTR) continue;
      if (N <= 0) break;
      Got.append(Chunk, static_cast<std::size_t>(N));
    }
    close(Fds[0]);
    int Status = 0;
    waitpid(Pid, &Status, 0);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << C.Name;
    EXPECT_EQ(Got.size(), Data.size()) << C.Name;
    EXPECT_TRUE(Got == Data) << C.Name;
  }
}

}  // namespace
