// The ANSI display routines and the pipe-code file viewer on a captured
// console: tables of byte strings and what they leave on the shadow screen,
// the colour texts, the image writer, the screen templates, the pace keys,
// and the corpus art shown without harm.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ConsoleTestKit.h"
#include "wANSI.h"
#include "wExport.h"

namespace {

namespace fs = std::filesystem;

// Each test starts from a blank screen in attribute 7 with the cursor at 1,1, after a fresh
// AnsiInit, and gets its own scratch directory that TearDown deletes with everything in it.
class AnsiDisplay : public TConsoleFixture {
 protected:
  fs::path Dir;
  void SetUp() override {
    TConsoleFixture::SetUp();
    AnsiInit();
    // mkdtemp rewrites the six X's in place, so the template must be a writable array. A null
    // result fails SetUp.
    char Tmpl[] = "/tmp/tarvello-ansi-XXXXXX";
    ASSERT_NE(mkdtemp(Tmpl), nullptr);
    Dir = Tmpl;
    Fill(7, ' ');
    GotoXY(1, 1);
    SetTextAttr(7);
  }
  void TearDown() override {
    AnsiDone();
    fs::remove_all(Dir);
    // Clears the program arguments that PipeViewerPaceAndKeys sets, so no later test runs with
    // them.
    SetProgramArgs(0, nullptr);
    TConsoleFixture::TearDown();
  }
  // Writes Data in binary mode so ESC, CR, LF and SUB bytes reach the file unchanged. The
  // temporary stream is closed at the end of the statement, before the path is returned.
  std::string File(const std::string& Name, const std::string& Data) {
    const std::string P = (Dir / Name).string();
    std::ofstream(P, std::ios::binary) << Data;
    return P;
  }
  // Puts the console back in SetUp's state between table cases, so no case sees the cursor,
  // attribute or screen text left by the one before.
  void Reset() {
    Fill(7, ' ');
    GotoXY(1, 1);
    SetTextAttr(7);
    AnsiInit();
  }
};

// Where a letter lands and in what attribute.
struct TShowCase {
  // Name labels failures. X and Y are the 1-based screen cell to check. Ch and Attr are what must
  // be there.
  const char* Name;
  std::string Bytes;
  int X, Y;
  char Ch;
  Byte Attr;
};

TEST_F(AnsiDisplay, AnsiWriteCarriesOutItsSequences) {
  // Attributes are PC text attributes: the low nibble is the foreground with bit 3 bright, and
  // bits 4-6 are the background. "1;31" gives red 4 plus bright 8, which is 12. "1;33;44" gives
  // 0x1E, and 7 then swaps the colours and drops bright, giving 0x61.
  const TShowCase Cases[] = {
      {"colour", "AB\x1b[1;31mC", 3, 1, 'C', 12},
      {"position", "\x1b[5;10HX", 10, 5, 'X', 7},
      {"position f", "\x1b[3;4fX", 4, 3, 'X', 7},
      {"forward", "\x1b[3CX", 4, 1, 'X', 7},
      {"down then up", "\x1b[5B\x1b[2AX", 1, 4, 'X', 7},
      {"up stops at row 1", "\x1b[9AX", 1, 1, 'X', 7},
      {"back stops at column 1", "AB\x1b[9DX", 1, 1, 'X', 7},
      {"swap", "\x1b[1;33;44m\x1b[7mX", 1, 1, 'X', 0x61},
      {"hidden", "\x1b[8mX", 1, 1, 'X', 0},
      {"reset", "\x1b[1;32m\x1b[mX", 1, 1, 'X', 7},
      {"bright kept", "\x1b[1m\x1b[34mX", 1, 1, 'X', 9},
      {"background", "\x1b[42mX", 1, 1, 'X', 0x27},
      {"saved cursor", "\x1b[3;3H\x1b[s\x1b[9;9H\x1b[uX", 3, 3, 'X', 7},
      {"private and blanks skipped", "\x1b[?1 ;35mX", 1, 1, 'X', 13},
      {"other escapes are text", "\x1b" "AX", 2, 1, 'X', 7},
      {"unknown final dropped", "\x1b[5zX", 1, 1, 'X', 7},
  };
  for (const TShowCase& C : Cases) {
    Reset();
    AnsiWrite(C.Bytes);
    EXPECT_EQ(Ch(C.X, C.Y), C.Ch) << C.Name;
    EXPECT_EQ(At(C.X, C.Y), C.Attr) << C.Name;
  }
  // A background colour leaves bit 7 as it is; only the reset clears it.
  Reset();
  // 0x9F has bit 7 set. Code 42 replaces only the background bits with green, giving 0xAF, while 0
  // brings the next cell back to 7.
  SetTextAttr(0x9F);
  AnsiWrite("\x1b[42mX\x1b[0mY");
  EXPECT_EQ(At(1, 1), 0xAF);
  EXPECT_EQ(At(2, 1), 7);
  // A sequence split over two calls.
  Reset();
  // The first call stops inside the parameters. The second call completes "1;32" to bright green,
  // 10, so partial sequence state must survive between calls.
  AnsiWrite("\x1b[1;3");
  AnsiWrite("2mZ");
  EXPECT_EQ(At(1, 1), 10);
  // A long text before a sequence is written whole.
  Reset();
  // At 80 columns the 300th x lands on row 4, column 60 (3*80+60), so this checks that all the
  // text before the sequence was drawn.
  AnsiWrite(std::string(300, 'x') + "\x1b[0m");
  EXPECT_EQ(Ch(60, 4), 'x');
  // Only "2J" clears.
  Reset();
  // With no parameter, J leaves the Q in place.
  AnsiWrite("Q\x1b[J");
  EXPECT_EQ(Ch(1, 1), 'Q');
  AnsiWrite("\x1b[2J");
  EXPECT_EQ(Ch(1, 1), ' ');
}

TEST_F(AnsiDisplay, ColourTexts) {
  // ColorToAnsi and ColorToSgr must agree for every colour 0-31 against four different current
  // attributes.
  for (int C = 0; C < 32; ++C)
    for (Byte A : {Byte(0), Byte(7), Byte(0x47), Byte(0xFF)})
      EXPECT_EQ(ColorToAnsi(static_cast<Byte>(C), A), ColorToSgr(static_cast<Byte>(C), A));
  struct TCase {
    Byte Current;
    Byte Color;
    const char* Expected;
  };
  // AttrToAnsiMin returns the shortest sequence from the current attribute to Color. It is empty
  // when nothing changes and a bare foreground when only that differs. When bright must be dropped
  // it starts with "0;" and restores the background: 0x1F to red gives "0;31;44". Colour 20 from
  // 0x17 gives background 41.
  const TCase Cases[] = {
      {0x07, 7, ""},          {0x07, 1, "\x1b[34m"},         {0x07, 12, "\x1b[1;31m"},
      {0x1F, 4, "\x1b[0;31;44m"}, {0x1F, 9, "\x1b[34m"},     {0x17, 17, ""},
      {0x17, 20, "\x1b[41m"}, {0x07, 24, ""},                {0x0C, 12, ""},
  };
  for (const TCase& C : Cases) {
    SetTextAttr(C.Current);
    EXPECT_EQ(AttrToAnsiMin(C.Color), C.Expected) << int(C.Current) << " " << int(C.Color);
  }
}

TEST_F(AnsiDisplay, SaveImageAnsiWritesRowsTwoToTwentyOne) {
  TConsoleImageRec Image{};
  ClearImage(Image);
  // Row 1 and column 80 lie outside the saved area, so their letters must never appear in the
  // output.
  Image.At(1, 1) = TCharInfo{0x1E, 'N'};  // row 1 is not written
  Image.At(1, 2) = TCharInfo{0x1E, 'A'};
  Image.At(80, 2) = TCharInfo{7, 'Z'};     // column 80 neither
  Image.At(79, 21) = TCharInfo{7, 'E'};
  const std::string Name = (Dir / "out.ans").string();
  SaveImageAnsi(Name, Image);
  std::ifstream F(Name, std::ios::binary);
  const std::string Out((std::istreambuf_iterator<char>(F)), {});
  // The first cell's 0x1E is written as two SGRs, foreground 14 and then background colour 17,
  // each built against attribute 7.
  const std::string Head = ColorToSgr(14, 7) + ColorToSgr(17, 7) + "A";
  EXPECT_EQ(Out.substr(0, Head.size()), Head);
  EXPECT_EQ(Out.find('N'), std::string::npos);
  EXPECT_EQ(Out.find('Z'), std::string::npos);
  // The output ends at the last cell's E, with nothing written after row 21.
  EXPECT_EQ(Out.back(), 'E');
  std::size_t Breaks = 0;
  for (std::size_t P = Out.find("\r\n"); P != std::string::npos; P = Out.find("\r\n", P + 2)) ++Breaks;
  // Twenty rows give 19 CR LF breaks.
  EXPECT_EQ(Breaks, 19u);
  SaveImageAnsi("", Image);  // no name: nothing
}

TEST_F(AnsiDisplay, ScreenTemplatesFindAndFillTheirFields) {
  // "Name: " takes six columns, so the first run of '_' starts at 7 and the second at 18.
  // Collecting records each run's column, length and attribute, and overwrites it with '.'.
  WriteXY(1, 3, 0x1F, "Name: ____  Age: __");
  CollectScreenFields('_', '.');
  ASSERT_EQ(ScreenFields.size(), 2u);
  EXPECT_EQ(ScreenFields[0].X, 7);
  EXPECT_EQ(ScreenFields[0].Len, 4);
  EXPECT_EQ(ScreenFields[0].Attr, 0x1F);
  EXPECT_EQ(ScreenFields[1].X, 18);
  EXPECT_EQ(Row(3, 1, 19), "Name: ....  Age: ..");

  Reset();
  // Each field opens with '{', is named by the letter after it and ends at '}'. The table has 26
  // slots, one per letter. "{b     }" at column 5 is slot 1, spanning 5-12, length 8. "{Zz}" at
  // column 19 fills slot 25, length 4.
  WriteXY(5, 4, 0x2A, "{b     } {1 } {Zz}");
  WriteXY(1, 6, 7, "{x");  // never closed
  MarkScreenFields('{', '}', ' ');
  ASSERT_EQ(ScreenFields.size(), 26u);
  EXPECT_EQ(ScreenFields[1].X, 5);
  EXPECT_EQ(ScreenFields[1].Len, 8);
  EXPECT_EQ(ScreenFields[25].X, 19);
  EXPECT_EQ(ScreenFields[25].Len, 4);
  // Marking blanks the opening brace and the name letter but leaves the closing brace on screen.
  EXPECT_EQ(Row(4, 5, 12), "       }");
  EXPECT_EQ(Row(4, 14, 17), "{1 }");  // a digit names no field
  // The field reaches over its end marker.
  WriteScreenField(1, "Bob");
  EXPECT_EQ(Row(4, 5, 13), "Bob      ");
  EXPECT_EQ(At(5, 4), 0x2A);
  WriteScreenField(1, "A much longer text");
  EXPECT_EQ(Row(4, 5, 13), "A much l ");
  const std::string Before = Row(1) + Row(2);
  // Neither an unmarked slot nor an index past the table may change the screen.
  WriteScreenField(0, "unmarked");  // "a" was never marked
  WriteScreenField(200, "outside");
  EXPECT_EQ(Row(1) + Row(2), Before);
  // A marker that appears nowhere empties the table, and a write to a slot after that does
  // nothing.
  CollectScreenFields('#', ' ');
  EXPECT_TRUE(ScreenFields.empty());
  WriteScreenField(0, "nothing");
  ClearScreenFields();
  EXPECT_TRUE(ScreenFields.empty());
}

TEST_F(AnsiDisplay, ShowAnsiFileAndItsPaceKeys) {
  const std::string Name = File("t.ans", "A\r\n\x1b[1;32mB\nC\n");
  ShowAnsiFile(Name);
  EXPECT_EQ(Ch(1, 1), 'A');
  EXPECT_EQ(Ch(1, 2), 'B');
  EXPECT_EQ(At(1, 2), 10);
  EXPECT_EQ(Ch(1, 3), 'C');
  EXPECT_EQ(WhereY(), 3);  // no line end after the last line
  // Unpaced display asks for no pauses.
  EXPECT_TRUE(Delays.empty());

  Reset();
  Keys.Set({"+"});
  // The "+" key read after the first line raises each later pause from 10 to 15.
  ShowAnsiFileSpeed(File("p.ans", "1\n2\n3\n4"), 10);
  EXPECT_EQ(Delays, (std::vector<int>{10, 15, 15, 15}));
  Reset();
  Delays.clear();
  Keys.Set({kEsc});
  ShowAnsiFileSpeed(File("q.ans", "1\n2\n3"), 5);
  EXPECT_EQ(Row(1, 1, 1), "1");
  EXPECT_EQ(Ch(1, 2), ' ');
  ShowAnsiFile((Dir / "missing.ans").string());  // nothing happens
}

TEST_F(AnsiDisplay, PipeViewerShowsCodesAndSequences) {
  // Codes |00-|15 set the foreground and |16-|23 set the background, leaving the other half alone:
  // |17 gives 0x17 and "|20|01" gives 0x41. Any other code is shown as text. Unlike AnsiWrite, a
  // background SGR here clears blink: "5;44" gives 0x17.
  const TShowCase Cases[] = {
      {"foreground code", "|04A", 1, 1, 'A', 4},
      {"background code", "|17B", 1, 1, 'B', 0x17},
      {"bright code", "|14B", 1, 1, 'B', 14},
      {"code 23", "|23B", 1, 1, 'B', 0x77},
      {"dark code keeps the background", "|20|01X", 1, 1, 'X', 0x41},
      {"no code: shown", "|99C", 4, 1, 'C', 7},
      {"no code: the pipe", "|99C", 1, 1, '|', 7},
      {"letters after a pipe", "|ab", 2, 1, 'a', 7},
      {"position", "\x1b[2;5HZ", 5, 2, 'Z', 7},
      {"tab", "\tT", 9, 1, 'T', 7},
      {"line feed", "a\nb", 1, 2, 'b', 7},
      {"cr lf", "a\r\nb", 1, 2, 'b', 7},
      {"shift bytes", "\x0e", 1, 1, 'X', 7},
      {"next line", "\x1b[3EQ", 1, 4, 'Q', 7},
      {"column one", "abc\x1b[5GQ", 1, 1, 'Q', 7},
      {"blink and bright", "\x1b[1;5mK", 1, 1, 'K', 0x8F},
      {"reverse", "\x1b[1;31;42m\x1b[7mR", 1, 1, 'R', 0x42},
      {"background clears blink", "\x1b[5;44mK", 1, 1, 'K', 0x17},
      {"no parameters", "\x1b[31m\x1b[mK", 1, 1, 'K', 7},
      {"erase to column 79", "abcd\x1b[KZ", 80, 1, 'Z', 7},
      {"cursor report", "\x1b[6n", 2, 1, '[', 7},
      {"saved cursor", "\x1b[4;4H\x1b[s\x1b[1;1H\x1b[uS", 4, 4, 'S', 7},
      {"esc without bracket dropped", "\x1b" "QA", 1, 1, 'A', 7},
  };
  for (const TShowCase& C : Cases) {
    Reset();
    // Pace 0 runs each case without pauses.
    ViewPipeFile(File("v.mys", C.Bytes), 0);
    EXPECT_EQ(Ch(C.X, C.Y), C.Ch) << C.Name << "\n" << Row(1);
    EXPECT_EQ(At(C.X, C.Y), C.Attr) << C.Name;
  }
  Reset();
  // SUB ends the view, so B is never drawn.
  ShowPipeFile(File("e.mys", "A\x1a" "B"));
  EXPECT_EQ(Row(1, 1, 2), "A ");
  Reset();
  ShowPipeFile((Dir / "none.mys").string());
  // A missing file prints "File " and its name from column 1; only the first 30 columns are
  // compared.
  EXPECT_EQ(Row(1, 1, 30), "File " + (Dir / "none.mys").string().substr(0, 25));
}

TEST_F(AnsiDisplay, PipeCodesAcrossABlockBoundary) {
  // With 4095 bytes before it, the "|" is byte 4096, so its digits fall past that boundary. The
  // code still colours Z, and "|xy" and a trailing "|1" stay text.
  std::string Data(4095, 'a');
  ShowPipeFile(File("b1.mys", Data + "|12Z"));
  EXPECT_EQ(At(WhereX() - 1, WhereY()), 12);
  Reset();
  ShowPipeFile(File("b2.mys", Data + "|xyZ"));
  EXPECT_EQ(GetCharAt(WhereX() - 4, WhereY()), '|');
  EXPECT_EQ(GetCharAt(WhereX() - 1, WhereY()), 'Z');
  Reset();
  ShowPipeFile(File("b3.mys", Data + "|1"));
  EXPECT_EQ(GetCharAt(WhereX() - 2, WhereY()), '|');
  EXPECT_EQ(GetCharAt(WhereX() - 1, WhereY()), '1');
}

TEST_F(AnsiDisplay, PipeViewerPaceAndKeys) {
  const std::string Name = File("k.mys", "ABCDEF");
  // Every second byte, and once more with the end of the file at position 0.
  ViewPipeFile(Name, 2);
  EXPECT_EQ(Delays, (std::vector<int>{6, 6, 6, 6}));
  Reset();
  Delays.clear();
  Keys.Set({"+"});
  ViewPipeFile(Name, 0);
  EXPECT_EQ(Delays.size(), 3u);  // pace 3 from the first byte on: at C, F and the end
  Reset();
  Delays.clear();
  const char* Args[] = {"tarvello", "x", "1"};
  // The effect of the "/" key depends on the program arguments. With these it gives 7 pauses over
  // the six bytes.
  SetProgramArgs(3, Args);
  Keys.Set({"/"});
  ViewPipeFile(Name, 0);
  EXPECT_EQ(Delays.size(), 7u);
  Reset();
  Keys.Set({kEsc});
  ViewPipeFile(Name, 0);
  EXPECT_EQ(Row(1, 1, 3), "A  ");  // the byte in hand is still shown
  // Esc while the byte in hand is a "|" that starts no colour code, or one
  // that does: the view ends there all the same.
  const struct {
    const char* Bytes;
    const char* Shown;
  } EscCases[] = {{"|xyABC", "|     "}, {"|12ABC", "      "}, {"|9", "|  "}};
  for (const auto& C : EscCases) {
    Reset();
    Keys.Set({kEsc});
    ViewPipeFile(File("e.mys", C.Bytes), 0);
    EXPECT_EQ(Row(1, 1, static_cast<int>(std::strlen(C.Shown))), C.Shown) << C.Bytes;
  }
}

TEST_F(AnsiDisplay, CorpusArtShowsWithoutHarm) {
  const fs::path Corpus = TARVELLO_CORPUS;
  // Without the corpus the test is skipped, not failed. Each file goes through both viewers,
  // whatever its own format, and must leave the cursor on the 80x25 screen.
  if (!fs::exists(Corpus / "pipe")) GTEST_SKIP() << "no corpus";
  const std::vector<fs::path> Files = {Corpus / "pipe/enigma-luciano_blocktronics-theme.hjson",
                                       Corpus / "ansi/iniquity/fshelp.ans", Corpus / "ansi/enigma-bbs/MMENU.ANS",
                                       Corpus / "ansi/iniquity/zv_iniq.ans", Corpus / "ansi/retrotxtgo/ansi-cp.ans"};
  for (const fs::path& P : Files) {
    Reset();
    ShowPipeFile(P.string());
    EXPECT_GE(WhereX(), 1);
    EXPECT_LE(WhereY(), 25);
    Reset();
    ShowAnsiFile(P.string());
    EXPECT_LE(WhereX(), 80);
    EXPECT_LE(WhereY(), 25);
  }
  // The pipe file's own colour codes take effect: no "|08" is left as text.
  Reset();
  // Both codes must be consumed: the text reads "dark white", with attribute 8 on the first word
  // and 15 on the second.
  const std::string Text = "|08dark |15white";
  ShowPipeFile(File("c.mys", Text));
  EXPECT_EQ(Row(1, 1, 10), "dark white");
  EXPECT_EQ(At(1, 1), 8);
  EXPECT_EQ(At(6, 1), 15);
}

}  // namespace
