// The console front-end: pipe colour codes and commands in text written at a
// position, the forwarders, cell access with range checks, screen images and
// the key-swallowing helpers, against a captured output and scripted keys.
#include "wConsole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ConsoleTestKit.h"
#include "wDateTime.h"

namespace {

// 09:05 on the 3rd of March 2027.
TClockReading FixedClock() { return TClockReading{2027, 3, 3, 9, 5, 0, 0}; }

// Adds a fixed clock to the console fixture so the date and time commands give known text.
// TearDown clears the clock before the base teardown, the reverse of SetUp.
class Console : public TConsoleFixture {
 protected:
  void SetUp() override {
    TConsoleFixture::SetUp();
    // The TD and TT cases below depend on this clock: they expect "03/03/2027" and "09:05".
    SetDateTimeClock(FixedClock);
  }
  void TearDown() override {
    // Clears the hook set in SetUp before the base fixture tears down.
    SetDateTimeClock(nullptr);
    TConsoleFixture::TearDown();
  }
};

// --- Pipe colour codes -------------------------------------------------------

struct ColourCase {
  // The pipe code under test. Start is the attribute passed to WriteXYPipe, and Want is the
  // attribute the following text gets.
  const char* Text;
  Byte Start;
  Byte Want;
};

TEST_F(Console, PipeColourCodesSetTheAttributeOfTheFollowingText) {
  // The code's two characters are read as a number. 0 to 15 set the foreground and keep the
  // background. Over 15, (n - 16) * 16 replaces the high nibble and keeps the foreground. "|23"
  // from 0x01 gives 0x70 | 0x01 = 0x71. "|99" gives 1328 = 0x530, whose byte is 0x30, so 0x31.
  // "|-1" reads as 255, so (255 - 16) * 16 = 0xEF0, giving 0xF0 | 0x04 = 0xF4. The table shows
  // that a leading space and the '+', '$', 'X' and '&' prefixes are accepted.
  const ColourCase Cases[] = {
      {"|00", 0x17, 0x10},  // foreground 0, background kept
      {"|04|17", 0x07, 0x14},
      {"|15", 0x97, 0x1F},  // a foreground clears bit 7
      {"|16", 0x4E, 0x0E},
      {"|23", 0x01, 0x71},
      {"|24", 0x07, 0x87},  // background 0 with bit 7
      {"|31", 0x01, 0xF1},
      {"|99", 0x01, 0x31},  // (99 - 16) * 16 wraps
      {"| 5", 0x17, 0x15},
      {"|+5", 0x17, 0x15},
      {"|$1", 0x17, 0x11},
      {"|$F", 0x17, 0x1F},
      {"|X1", 0x17, 0x11},
      {"|&7", 0x20, 0x27},
      {"|-1", 0x04, 0xF4},  // 255: background 7 with bit 7
  };
  for (const ColourCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    // Each round starts from a known screen, so the check below sees only this write.
    Fill(0, '.');
    WriteXYPipe(1, 1, C.Start, std::string(C.Text) + "x");
    // The code takes no cell, so 'x' lands in column 1 and column 2 keeps its '.'.
    EXPECT_EQ(Row(1, 1, 2), "x.");
    EXPECT_EQ(At(1, 1), C.Want);
  }
}

TEST_F(Console, ShortPipeCodeAtTheEndOfTheText) {
  // Text ends with a pipe and fewer than two characters. Shown is the expected row start,
  // including the first untouched '.'.
  struct Case {
    const char* Text;
    const char* Shown;
    const char* Sgr;  // colour change sent, or "" for none
  } Cases[] = {
      {"ab|1", "ab.", "\x1b[34m"},  // a single digit is a colour code
      {"ab|0", "ab|0.", ""},        // only "00" is zero
      {"ab|", "ab|.", ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    Fill(7, '.');
    ClearSent();
    WriteXYPipe(1, 1, 7, C.Text);
    // The width comes from Shown, so the trailing '.' proves nothing was written past the text.
    EXPECT_EQ(Row(1, 1, static_cast<int>(std::strlen(C.Shown))), C.Shown);
    // An empty Sgr skips the check on the sent bytes.
    if (*C.Sgr) {
      EXPECT_NE(Sent.find(C.Sgr), std::string::npos);
    }
    // Whatever the text did, the caller's attribute 7 is current afterwards.
    EXPECT_EQ(GetTextAttr(), 7);
  }
}

// None of these pairs is a number or a listed command, so all three characters print literally.
TEST_F(Console, PairThatIsNoColourAndNoCommandPrintsThePipeAndBothCharacters) {
  const char* Cases[] = {"|AB", "|1B", "|ab", "|cl", "|0x", "|ZZ", "|-0"};
  for (const char* Text : Cases) {
    SCOPED_TRACE(Text);
    Fill(7, '.');
    WriteXYPipe(3, 2, 7, Text);
    // Each case is three characters. Columns 3 to 5 hold the text and column 6 keeps its '.'.
    EXPECT_EQ(Row(2, 3, 6), std::string(Text) + ".");
    // Commands match by case: lower-case "cl" does not clear the screen.
    EXPECT_EQ(Row(1, 1, 3), "...");  // no clear screen for "cl"
  }
}

TEST_F(Console, WriteXYPipeRestoresTheCallersAttributeAndCursor) {
  GotoXY(10, 5);
  SetTextAttr(0x2A);
  // Trace: "|04|17" gives foreground 4 on background 1, which is 0x14. "Hi" goes at (3,7), "|CR"
  // moves to column 1 of row 8, "|[D" moves down to row 9, and 'x' lands at (1,9).
  WriteXYPipe(3, 7, 0x07, "|04|17Hi|CR|[Dx");
  // Attribute 0x2A and cursor (10,5) were set before the call and come back after it.
  EXPECT_EQ(GetTextAttr(), 0x2A);
  EXPECT_EQ(WhereX(), 10);
  EXPECT_EQ(WhereY(), 5);
  EXPECT_EQ(Row(7, 3, 4), "Hi");
  EXPECT_EQ(At(3, 7), 0x14);
  EXPECT_EQ(Row(9, 1, 1), "x");  // CR LF to row 8, then one row down
}

// The saved cursor comes back on every way out of its scope: the end, an
// early return and an exception; the attribute only when it was kept.
TEST_F(Console, SavedCursorIsPutBackOnEveryWayOut) {
  // Exit picks how Body leaves the scope of the saved cursor, and KeepAttr is passed to
  // TSavedCursor.
  struct TCase {
    const char* Name;
    bool KeepAttr;
    int Exit;  // 0 the end of the scope, 1 an early return, 2 an exception
  };
  const TCase Cases[] = {{"end", false, 0}, {"return", false, 1}, {"throw", false, 2},
                         {"end, attribute kept", true, 0}, {"return, attribute kept", true, 1},
                         {"throw, attribute kept", true, 2}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    GotoXY(12, 7);
    SetTextAttr(0x1E);
    // Saved is built at the start of the lambda, so its destructor runs on each of the three
    // exits.
    auto Body = [&] {
      const TSavedCursor Saved(C.KeepAttr);
      EXPECT_EQ(Saved.X(), 12);
      EXPECT_EQ(Saved.Y(), 7);
      GotoXY(70, 20);
      SetTextAttr(0x4F);
      if (C.Exit == 1) return;
      if (C.Exit == 2) throw std::runtime_error("out");
      GotoXY(1, 1);
    };
    // Only the throwing case is wrapped, so the exception does not end the test.
    if (C.Exit == 2)
      EXPECT_THROW(Body(), std::runtime_error);
    else
      Body();
    EXPECT_EQ(WhereX(), 12);
    EXPECT_EQ(WhereY(), 7);
    // Without KeepAttr the 0x4F set inside the scope stays current. With it, 0x1E comes back.
    EXPECT_EQ(GetTextAttr(), C.KeepAttr ? 0x1E : 0x4F);
  }
}

// X and Y are the requested position. WantX and WantY are where the first character lands after
// each coordinate is clamped into 1..80 and 1..25.
struct PlaceCase {
  int X, Y;
  int WantX, WantY;
};

TEST_F(Console, WriteXYPipeNeverWritesOutsideTheScreen) {
  // (0,0) becomes (1,1), (200,99) becomes (80,25), and (-7,30) becomes (1,25).
  const PlaceCase Cases[] = {{0, 0, 1, 1}, {200, 99, 80, 25}, {-7, 30, 1, 25}, {80, 25, 80, 25}};
  // Long enough to wrap past the last column several times, with moves.
  const std::string Long = std::string(300, 'z') + "|[D|[R|[D|[D|[Rq";
  for (const PlaceCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.X << "," << C.Y);
    Fill(7, '.');
    WriteXYPipe(C.X, C.Y, 0x1E, "A");
    EXPECT_EQ(Row(C.WantY, C.WantX, C.WantX), "A");
    // From (80,25) the 300 z's wrap repeatedly and the moves push against the edges. The loop
    // below checks that nothing reaches rows above the start row or rows 26 to 50 of the shadow
    // buffer.
    WriteXYPipe(C.X, C.Y, 0x1E, "A" + Long);
    for (int y = 1; y <= 50; ++y)
      if (y < C.WantY || y > 25) {
        ASSERT_EQ(Row(y), std::string(80, '.')) << "row " << y;
      }
    // The caller's cursor, at (1,1) here, is put back after each write.
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
  }
}

// --- Pipe commands -----------------------------------------------------------

TEST_F(Console, PipeCommandAnswersByTheFirstCharacter) {
  // Consumed is the expected return value of PipeCommand. A pair is consumed when its first
  // character is one of D, B, O, P, R, S, T, X, '[' or C. A second character that matches nothing
  // still counts. An empty code, a lone "C", lower-case pairs and pairs starting with A, Z or a
  // digit are not consumed.
  struct Case {
    const char* Code;
    bool Consumed;
  } Cases[] = {
      {"", false},   {"C", false},  {"AB", false}, {"ZZ", false}, {"cl", false},
      {"bE", false}, {"1B", false}, {"DX", true},  {"Bq", true},  {"Oz", true},
      {"P!", true},  {"RX", true},  {"S1", true},  {"TX", true},  {"X?", true},
      {"[Z", true},  {"CZ", true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Code);
    Fill(7, '.');
    GotoXY(5, 6);
    ClearSent();
    EXPECT_EQ(PipeCommand(C.Code), C.Consumed);
    // Flushes before the checks so any queued output would show in Sent.
    FlushScreen();
    // Along with the checks below, shows that an unlisted pair sends nothing, keeps the cursor at
    // (5,6), draws nothing and sleeps nothing.
    EXPECT_EQ(Sent, "");  // unlisted pairs do nothing
    EXPECT_EQ(WhereX(), 5);
    EXPECT_EQ(WhereY(), 6);
    EXPECT_EQ(Row(1), std::string(80, '.'));
    EXPECT_TRUE(Delays.empty());
  }
}

TEST_F(Console, UnlistedCommandIsConsumedInsideText) {
  Fill(7, '.');
  // "|DX" is consumed and vanishes. "|A1" is neither a command nor a number, so it prints as is.
  WriteXYPipe(1, 1, 7, "a|DXb|A1c");
  EXPECT_EQ(Row(1, 1, 7), "ab|A1c.");
}

// Each command is written between '<' and '>' at (2,3). "XX" gives one space and "PI" gives the
// pipe character.
TEST_F(Console, TextCommandsWriteAtTheCursor) {
  struct Case {
    const char* Code;
    const char* Shown;
  } Cases[] = {
      {"OS", "<Unix>"},
      {"PI", "<|>"},
      {"XX", "< >"},
      {"TD", "<03/03/2027>"},
      {"TT", "<09:05>"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Code);
    Fill(7, '.');
    WriteXYPipe(2, 3, 7, std::string("<|") + C.Code + ">");
    const std::string Want = C.Shown;
    // The row spans the shown text plus one cell that must still be '.'.
    EXPECT_EQ(Row(3, 2, 2 + static_cast<int>(Want.size())), Want + ".");
  }
}

TEST_F(Console, PipeCommandPIWritesTheOutputObjectsPipeCharacter) {
  // With '@' as the pipe character, "@PI" writes '@'. "|04" is then no code and prints literally.
  Out->PipeChar = '@';
  Fill(7, '.');
  WriteXYPipe(2, 3, 7, "<@PI|04>");
  EXPECT_EQ(Row(3, 2, 9), "<@|04>..");
}

// "[C" goes to column 40 of the 80 and keeps the row. "[D", "[U", "[L" and "[R" step one cell and
// stop at rows 1 and 25 and columns 1 and 80. "[S" goes to column 1 and keeps the row.
TEST_F(Console, CursorCommandsMoveRelativeToTheCursorWithinTheScreen) {
  struct Case {
    const char* Code;
    int X, Y;
    int WantX, WantY;
  } Cases[] = {
      {"[C", 10, 7, 40, 7}, {"[D", 10, 7, 10, 8}, {"[D", 10, 25, 10, 25}, {"[U", 10, 7, 10, 6},
      {"[U", 10, 1, 10, 1}, {"[L", 10, 7, 9, 7},  {"[L", 1, 7, 1, 7},     {"[R", 10, 7, 11, 7},
      {"[R", 80, 7, 80, 7}, {"[S", 10, 7, 1, 7},  {"[S", 1, 25, 1, 25},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Code << " at " << C.X << "," << C.Y);
    GotoXY(C.X, C.Y);
    EXPECT_TRUE(PipeCommand(C.Code));
    EXPECT_EQ(WhereX(), C.WantX);
    EXPECT_EQ(WhereY(), C.WantY);
  }
}

TEST_F(Console, CentreCommandUsesTheTerminalWidth) {
  // The maximum column is the width minus one. "[C" then goes to 66, half of 132, as 40 is half of
  // 80.
  ConsoleInit(132, 43);
  EXPECT_EQ(ScreenWidth, 132);
  EXPECT_EQ(ScreenMaxCol, 131);
  EXPECT_EQ(ScreenHeight, 43);
  GotoXY(3, 9);
  PipeCommand("[C");
  EXPECT_EQ(WhereX(), 66);
  EXPECT_EQ(WhereY(), 9);
}

TEST_F(Console, CursorCommandsTakeEffectInsideText) {
  Fill(7, '.');
  // Trace: 'A' at (5,5). "[D" moves to (6,6) for 'B'. "[U" moves to (7,5) for 'C'. "[L" moves back
  // to (7,5), where 'D' overwrites 'C'. "[S" moves to (1,5) for 'E'. "[R" skips column 2, so 'F'
  // lands in column 3.
  WriteXYPipe(5, 5, 7, "A|[DB|[UC|[LD|[SE|[RF");
  EXPECT_EQ(Row(5, 5, 5), "A");
  EXPECT_EQ(Row(6, 6, 6), "B");  // one row down, column kept
  EXPECT_EQ(Row(5, 7, 7), "D");  // C at 7, one left, D overwrites it
  EXPECT_EQ(Row(5, 1, 3), "E.F");
}

TEST_F(Console, ClearScreenCommandClearsInTheAttributeCurrentAtThatPoint) {
  Fill(0x4F, '#');
  // "|17" sets background 1 and keeps foreground 7, giving 0x17. "|CL" clears the whole screen in
  // 0x17 and homes the cursor, so "cd" lands at (1,1) and "ab" is gone.
  WriteXYPipe(10, 10, 0x07, "ab|17|CLcd");
  EXPECT_EQ(Row(1, 1, 3), "cd ");
  EXPECT_EQ(At(1, 1), 0x17);
  EXPECT_EQ(Row(10, 10, 11), "  ");
  EXPECT_EQ(At(40, 20), 0x17);
  EXPECT_EQ(Row(25), std::string(80, ' '));
}

TEST_F(Console, ClearLineAndNewLineCommands) {
  Fill(7, '.');
  ClearSent();
  // "|CP" sends only a clear-to-end-of-line sequence, so the shadow row keeps its '.' at column 9.
  // "|CR" sends CR LF and continues at column 1 of row 6.
  WriteXYPipe(5, 5, 7, "ab|CPcd|CRef");
  EXPECT_EQ(Row(5, 5, 9), "abcd.");  // clear to end of line leaves the shadow screen
  EXPECT_NE(Sent.find("ab\x1b[Kcd\r\n"), std::string::npos);
  EXPECT_EQ(Row(6, 1, 3), "ef.");
}

TEST_F(Console, BellGoesOutAloneOutsideTheBufferAndTheShadowScreen) {
  Fill(7, '.');
  // SetTextAttr only queues its bytes. The expected Sent below shows them arriving after the bell.
  SetTextAttr(0x1F);  // queued, not yet sent
  ClearSent();
  PipeCommand("BE");
  // The bell is one separate write of its own, and the shadow row stays unchanged.
  ASSERT_EQ(Writes.size(), 1u);
  EXPECT_EQ(Writes[0], "\a");
  EXPECT_EQ(Row(1), std::string(80, '.'));
  FlushScreen();
  EXPECT_EQ(Sent, "\a\x1b[1;44m");  // the queued bytes follow the bell
}

// DE, DM and DS sleep 500, 70 and 1000 ms. The fixture records each call in Delays, and nothing is
// sent or drawn.
TEST_F(Console, DelayCommandsSleepAndOutputNothing) {
  struct Case {
    const char* Code;
    int MS;
  } Cases[] = {{"DE", 500}, {"DM", 70}, {"DS", 1000}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Code);
    Fill(7, '.');
    GotoXY(4, 4);
    Delays.clear();
    ClearSent();
    EXPECT_TRUE(PipeCommand(C.Code));
    FlushScreen();
    EXPECT_EQ(Delays, std::vector<int>{C.MS});
    EXPECT_EQ(Sent, "");
    EXPECT_EQ(Row(4), std::string(80, '.'));
  }
}

TEST_F(Console, DelayUsesTheReplaceableSleep) {
  // Delay goes through the sleep hook that the fixture records.
  Delay(123);
  EXPECT_EQ(Delays, std::vector<int>{123});
}

// Scripts of one key followed by "z": a character, Ctrl-C, and extended keys
// that arrive as 0 and a scan code.
struct KeyCase {
  // Bytes is the key as the terminal sends it, with some keys taking several bytes.
  const char* Name;
  std::string Bytes;
};
// Each of the multi-byte keys must be swallowed as one key.
const KeyCase WholeKeys[] = {
    {"letter", "k"},
    {"Up arrow", "\x1b[A"},
    {"F1", "\x1bOP"},
    {"Alt-X", "\x1bx"},
    {"F10", "\x1b[21~"},
};

// The next read gives 'z' and nothing is left waiting, so no byte of the key was left behind.
TEST_F(Console, PauseCommandSwallowsOneWholeKey) {
  for (const KeyCase& K : WholeKeys) {
    SCOPED_TRACE(K.Name);
    Keys.Add({K.Bytes, "z"});
    EXPECT_TRUE(PipeCommand("PA"));
    EXPECT_EQ(ReadKey(), 'z');
    EXPECT_FALSE(KeyPressed());
  }
}

TEST_F(Console, PausePromptIsShownBeforeTheKeyIsAwaited) {
  for (const KeyCase& K : WholeKeys) {
    SCOPED_TRACE(K.Name);
    ClearScreen();
    std::string ShownAtRead;
    // Snapshots row 3 each time a key is read. This proves the prompt, all 26 characters of it,
    // was on screen before waiting began.
    Keys.OnRead = [&] { ShownAtRead = Row(3, 2, 27); };
    Keys.Add({K.Bytes, "z"});
    WriteXYPipe(2, 3, 7, "|PM");
    // The hook is cleared so the ReadKey below cannot overwrite the snapshot.
    Keys.OnRead = nullptr;
    EXPECT_EQ(ShownAtRead, "Press a Key to continue...");
    EXPECT_EQ(ReadKey(), 'z');
  }
}

TEST_F(Console, PausePromptCarriesItsOwnPipeColours) {
  // The prompt itself goes through the pipe codes. "|14" on start attribute 7 gives background 0,
  // foreground 14.
  PausePrompt = "|14Hit it";
  Keys.Add("k");
  WriteXYPipe(1, 2, 7, "|PM");
  EXPECT_EQ(Row(2, 1, 6), "Hit it");
  EXPECT_EQ(At(1, 2), 14);
}

// With nothing waiting, CheckCtrlC returns false without blocking. Ctrl-C, byte 3, returns true
// and writes "Ctrl-C pressed" at the cursor. Any other key is swallowed whole, escape sequences
// included, and the row stays blank.
TEST_F(Console, CheckCtrlCReportsCtrlCAndSwallowsOtherKeysWhole) {
  struct Case {
    const char* Name;
    std::string Bytes;
    bool Want;
  } Cases[] = {
      {"nothing waiting", "", false},
      {"Ctrl-C", "\x03", true},
      {"letter", "a", false},
      {"Up arrow", "\x1b[A", false},
      {"Del", "\x1b[3~", false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearScreen();
    GotoXY(1, 4);
    if (!C.Bytes.empty()) Keys.Add({C.Bytes, "z"});
    EXPECT_EQ(CheckCtrlC(), C.Want);
    EXPECT_EQ(Row(4, 1, 14), C.Want ? "Ctrl-C pressed" : std::string(14, ' '));
    if (!C.Bytes.empty()) {
      // 'z' must be the next key, proving exactly one key was swallowed.
      EXPECT_EQ(ReadKey(), 'z');
    }
    EXPECT_FALSE(KeyPressed());
  }
}

TEST_F(Console, RestoreBeforeAnySaveDoesNothing) {
  Fill(0x1E, '.');
  GotoXY(12, 13);
  SetTextAttr(0x2B);
  // Flushing first keeps the queued attribute bytes out of what is checked after "RS".
  FlushScreen();
  TConsoleScreenRec Before = Out->Buffer;
  ClearSent();
  EXPECT_TRUE(PipeCommand("RS"));
  FlushScreen();
  EXPECT_EQ(Sent, "");
  // With no save made, "RS" sends nothing and leaves the buffer, attribute and cursor byte for
  // byte as they were.
  EXPECT_EQ(std::memcmp(&Before, &Out->Buffer, sizeof Before), 0);
  EXPECT_EQ(GetTextAttr(), 0x2B);
  EXPECT_EQ(WhereX(), 12);
  EXPECT_EQ(WhereY(), 13);
}

TEST_F(Console, SaveAndRestoreCommandsBringTheScreenBack) {
  WriteXY(1, 1, 0x1F, "kept");
  // "|SS" runs after 'a', so it records cursor (31,10) and attribute 0x4E. The 'b' is then written
  // over column 31 but was not on the screen when it was saved.
  WriteXYPipe(30, 10, 0x4E, "a|SSb");  // saved after "a", in 0x4E at column 31
  ClearScreen();
  WriteXY(1, 1, 7, "gone");
  GotoXY(5, 5);
  SetTextAttr(0x07);
  PipeCommand("RS");
  EXPECT_EQ(Row(1, 1, 4), "kept");
  EXPECT_EQ(At(1, 1), 0x1F);
  // Column 31 is blank because the restored image predates 'b'.
  EXPECT_EQ(Row(10, 30, 31), "a ");
  EXPECT_EQ(GetTextAttr(), 0x4E);
  EXPECT_EQ(WhereX(), 31);
  EXPECT_EQ(WhereY(), 10);
}

// --- Forwarders and own operations -------------------------------------------

TEST_F(Console, RestoreScreenOfAnImageWithNoCellOnScreenStillRestoresAttributeAndCursor) {
  // Each region has no cell on screen: an all-zero region, X2 before X1, or rows 51 to 60, past
  // the 50-row buffer.
  struct Case {
    const char* Name;
    Byte X1, X2, Y1, Y2;
  } Cases[] = {
      {"all-zero region", 0, 0, 0, 0},
      {"right before left", 10, 9, 1, 25},
      {"rows below the shadow screen", 1, 80, 51, 60},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    FillPattern();
    SetTextAttr(0x07);
    GotoXY(1, 1);
    TConsoleImageRec Image{};
    // Filling the image with 'z' makes any copied cell differ from the pattern, so Untouched would
    // catch it.
    std::memset(&Image.Data, 'z', sizeof Image.Data);
    Image.X1 = C.X1, Image.X2 = C.X2, Image.Y1 = C.Y1, Image.Y2 = C.Y2;
    Image.CursorX = 17, Image.CursorY = 9, Image.CursorA = 0x5E;
    // Even with no cell copied, the cursor (17,9) and attribute 0x5E come from the image.
    RestoreScreen(Image);
    for (int y = 1; y <= 50; ++y)
      for (int x = 1; x <= 80; ++x) ASSERT_TRUE(Untouched(x, y)) << x << "," << y;
    EXPECT_EQ(GetTextAttr(), 0x5E);
    EXPECT_EQ(WhereX(), 17);
    EXPECT_EQ(WhereY(), 9);
  }
}
TEST_F(Console, GotoXAndGotoYKeepTheOtherCoordinate) {
  GotoXY(7, 9);
  GotoY(10);
  EXPECT_EQ(WhereX(), 7);
  EXPECT_EQ(WhereY(), 10);
  GotoX(5);
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(WhereY(), 10);
}

TEST_F(Console, SaveScreenThenRestoreScreenGivesBackScreenAttributeAndCursor) {
  // Each row gets its own character and attribute y * 7, which is at most 175 and so fits a byte.
  for (int y = 1; y <= 25; ++y) WriteXY(1, y, static_cast<Byte>(y * 7), std::string(80, static_cast<char>('A' + y)));
  GotoXY(33, 17);
  SetTextAttr(0x5C);
  TConsoleImageRec Image{};
  SaveScreen(Image);
  TConsoleScreenRec Before = Out->Buffer;
  ClearScreen();
  SetTextAttr(7);
  RestoreScreen(Image);
  // Only the 25 on-screen lines are compared.
  EXPECT_EQ(std::memcmp(&Before, &Out->Buffer, 25 * sizeof(TConsoleLineRec)), 0);
  EXPECT_EQ(GetTextAttr(), 0x5C);
  EXPECT_EQ(WhereX(), 33);
  EXPECT_EQ(WhereY(), 17);
}

TEST_F(Console, SetForeOnAttributeSendsTwoChanges) {
  // Flushing and clearing first leaves only the bytes that SetFore causes in Sent.
  SetTextAttr(0x17);
  FlushScreen();
  ClearSent();
  SetFore(14);
  FlushScreen();
  // A single SetFore call sends two sequences, ending at attribute 0x1E: background 1, foreground
  // 14.
  EXPECT_EQ(Sent, "\x1b[30m\x1b[0;1;33;44m");
  EXPECT_EQ(GetTextAttr(), 0x1E);
}

TEST_F(Console, ForegroundAndBackgroundChangesKeepTheOtherHalf) {
  // Each Op starts from Start. SetFore keeps the high nibble, bit 7 included, and uses the low
  // nibble of its value, so 0x1A gives 0x9A. SetBack puts value * 16 in the high nibble, so 8 sets
  // bit 7 and 17 wraps to 1. HighVideo sets bit 3, LowVideo clears it, and NormVideo gives 7.
  struct Case {
    const char* Name;
    Byte Start;
    std::function<void()> Op;
    Byte Want;
  } Cases[] = {
      {"SetFore 14", 0x17, [] { SetFore(14); }, 0x1E},
      {"SetFore keeps bit 7", 0x97, [] { SetFore(0x1A); }, 0x9A},
      {"SetBack 2", 0x1E, [] { SetBack(2); }, 0x2E},
      {"SetBack 8 sets bit 7", 0x1E, [] { SetBack(8); }, 0x8E},
      {"SetBack 17 wraps", 0x0E, [] { SetBack(17); }, 0x1E},
      {"HighVideo", 0x12, [] { HighVideo(); }, 0x1A},
      {"LowVideo", 0x9C, [] { LowVideo(); }, 0x94},
      {"NormVideo", 0x9C, [] { NormVideo(); }, 0x07},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetTextAttr(C.Start);
    C.Op();
    EXPECT_EQ(GetTextAttr(), C.Want);
  }
}

TEST_F(Console, ClearImageLeavesRowsBelowTheScreen) {
  TConsoleImageRec Image;
  // Filling the image with 0xAB first shows which bytes ClearImage writes.
  std::memset(&Image, 0xAB, sizeof Image);
  // ClearImage sets rows 1 to 25 to spaces in attribute 7 and leaves rows 26 to 50 as 0xAB.
  ClearImage(Image);
  for (int y = 1; y <= 50; ++y)
    for (int x = 1; x <= 80; ++x) {
      const TCharInfo C = Image.At(x, y);
      if (y <= 25) {
        ASSERT_EQ(C.Attr, 7) << x << "," << y;
        ASSERT_EQ(C.Ch, ' ') << x << "," << y;
      } else {
        ASSERT_EQ(C.Attr, 0xAB) << x << "," << y;
        ASSERT_EQ(C.Ch, 0xAB) << x << "," << y;
      }
    }
  // The trailing fields go into one array so a single memcmp checks all seven: cursor (1,1),
  // attribute 7, region 1..80 by 1..25.
  const Byte Tail[7] = {Image.CursorX, Image.CursorY, Image.CursorA, Image.X1, Image.X2, Image.Y1, Image.Y2};
  const Byte Want[7] = {1, 1, 7, 1, 80, 1, 25};
  EXPECT_EQ(std::memcmp(Tail, Want, 7), 0);
}

TEST_F(Console, CellAccessOutsideTheScreenIsDefinedAndHarmless) {
  // (80,50) is in the 50-row buffer but below row 25, so it counts as outside.
  const std::pair<int, int> Outside[] = {{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-5, 3}, {300, 300}, {80, 50}};
  Fill(0x3C, 'Q');
  const TConsoleScreenRec Before = Out->Buffer;
  for (auto [X, Y] : Outside) {
    SCOPED_TRACE(testing::Message() << X << "," << Y);
    // Reads outside give ' ' and 0, writes there are ignored, and the buffer stays byte-identical.
    EXPECT_EQ(GetCharAt(X, Y), ' ');
    EXPECT_EQ(GetAttrAt(X, Y), 0);
    SetAttrAt(0x11, X, Y);
    SetCharAt('W', X, Y);
  }
  EXPECT_EQ(std::memcmp(&Before, &Out->Buffer, sizeof Before), 0);
}

// At each corner, setting the attribute keeps the character and setting the character keeps the
// attribute.
TEST_F(Console, CellAccessOnTheScreen) {
  const std::pair<int, int> Corners[] = {{1, 1}, {80, 1}, {1, 25}, {80, 25}};
  Fill(0x3C, 'Q');
  for (auto [X, Y] : Corners) {
    SCOPED_TRACE(testing::Message() << X << "," << Y);
    EXPECT_EQ(GetCharAt(X, Y), 'Q');
    EXPECT_EQ(GetAttrAt(X, Y), 0x3C);
    SetAttrAt(0x4E, X, Y);
    EXPECT_EQ(GetAttrAt(X, Y), 0x4E);
    EXPECT_EQ(GetCharAt(X, Y), 'Q');
    SetCharAt('W', X, Y);
    EXPECT_EQ(GetCharAt(X, Y), 'W');
    EXPECT_EQ(GetAttrAt(X, Y), 0x4E);
  }
}

TEST_F(Console, SetCellFlushesPendingOutputButSendsNothingForTheCell) {
  SetTextAttr(0x1F);
  ClearSent();
  // Setting a cell first flushes the queued attribute bytes. The cell itself changes only the
  // shadow screen and sends nothing.
  SetCharAt('W', 2, 2);
  EXPECT_EQ(Sent, "\x1b[1;44m");
  ClearSent();
  SetAttrAt(0x4E, 2, 2);
  EXPECT_EQ(Sent, "");
}

TEST_F(Console, FillAreaFillsUpToButNotIncludingTheRightColumn) {
  Fill(7, '.');
  SetTextAttr(0x2E);
  // Columns 3 to 5 are filled, because X2 is excluded, while rows 2 and 3 both are, because Y2 is
  // included. The current attribute 0x2E is used and stays current.
  FillArea(3, 2, 6, 3, '#');
  EXPECT_EQ(Row(1, 1, 7), ".......");
  EXPECT_EQ(Row(2, 1, 7), "..###..");
  EXPECT_EQ(Row(3, 1, 7), "..###..");
  EXPECT_EQ(Row(4, 1, 7), ".......");
  EXPECT_EQ(At(3, 2), 0x2E);
  EXPECT_EQ(GetTextAttr(), 0x2E);
}

TEST_F(Console, FillAreaStaysInsideTheScreen) {
  struct Case {
    const char* Name;
    int X1, Y1, X2, Y2;
    // X2 never being greater than X1, Y2 below Y1, rows past 25 and X1 of 0 all fill nothing. Rows
    // are clamped to 1..25, and an X2 past 80 fills through column 80: 78 to 80 on row 24.
    int FirstRow, LastRow, FirstCol, LastCol;  // the cells filled; none when FirstRow is 0
  } Cases[] = {
      {"right before left", 10, 2, 5, 3, 0, 0, 0, 0},
      {"one column", 10, 2, 10, 3, 0, 0, 0, 0},
      {"bottom above top", 1, 5, 10, 4, 0, 0, 0, 0},
      {"rows below the screen", 1, 26, 10, 40, 0, 0, 0, 0},
      {"left column off screen", 0, 2, 10, 3, 0, 0, 0, 0},
      {"rows run off both ends", 2, 0, 4, 30, 1, 25, 2, 3},
      {"run past column 80", 78, 24, 200, 24, 24, 24, 78, 80},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Fill(7, '.');
    FillArea(C.X1, C.Y1, C.X2, C.Y2, '#');
    for (int y = 1; y <= 50; ++y)
      for (int x = 1; x <= 80; ++x) {
        // Whether a cell should be '#' comes from the expected bounds, and FirstRow 0 means none.
        const bool In = C.FirstRow && y >= C.FirstRow && y <= C.LastRow && x >= C.FirstCol && x <= C.LastCol;
        ASSERT_EQ(Out->Buffer.Line[y - 1].Cell[x - 1].Ch, In ? '#' : '.') << x << "," << y;
      }
  }
}

TEST_F(Console, VisibleLengthLeavesOutPipeCodes) {
  struct Case {
    const char* Text;
    int Want;
  } Cases[] = {
      {"", 0},        {"abc", 3},   {"|04abc", 3}, {"|04|17ab", 2}, {"|ABx", 1},
      {"ab|1", 4},    {"ab|", 3},   {"||||", 1},   {"a|12|3", 3},   {"|CLtext|PM", 4},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(VisibleLength(C.Text), C.Want);
  }
}

TEST_F(Console, WriteXYPipeWidthPadsToTheVisibleWidth) {
  struct Case {
    const char* Text;
    Byte Width;
    const char* Shown;
  } Cases[] = {
      {"|04ab", 5, "ab   ."},
      {"abcdef", 3, "abc."},
      {"|17|04ab", 2, "ab."},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    Fill(7, '.');
    // Shown ends one cell after the width: "|04ab" at width 5 pads three spaces, and "abcdef" at
    // width 3 is cut to "abc".
    WriteXYPipeWidth(4, 6, 7, C.Width, C.Text);
    EXPECT_EQ(Row(6, 4, 3 + static_cast<int>(std::strlen(C.Shown))), C.Shown);
  }
  // Checks the last case: "|17|04" gives background 1, foreground 4.
  EXPECT_EQ(At(4, 6), 0x14);
}

TEST_F(Console, WritePipeWritesAtTheCursorFromAttributeSeven) {
  Fill(0, '.');
  GotoXY(5, 5);
  SetTextAttr(0x1F);
  // The text starts in attribute 7 whatever is current, so 'a' gets 7 and "|04" makes 'b' 4.
  // Attribute 0x1F and cursor (5,5) come back afterwards.
  WritePipe("a|04b");
  EXPECT_EQ(Row(5, 5, 7), "ab.");
  EXPECT_EQ(At(5, 5), 7);
  EXPECT_EQ(At(6, 5), 4);
  EXPECT_EQ(GetTextAttr(), 0x1F);
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(WhereY(), 5);
}

TEST_F(Console, WriteCenterPipeCentresTheVisibleText) {
  struct Case {
    const char* Text;
    const char* Move;
    const char* Shown;
  } Cases[] = {
      {"Hello", "\x1b[10;38H", "Hello"},
      {"|04Hi", "\x1b[10;39H", "Hi"},
      {"", "\x1b[10;40H", ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    ClearSent();
    WriteCenterPipe(C.Text, 10);
    const std::size_t At = Sent.find(C.Move);
    ASSERT_NE(At, std::string::npos);
    // The shown text must follow the cursor move in Sent.
    EXPECT_NE(Sent.find(C.Shown, At), std::string::npos);
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
  }
}

TEST_F(Console, TerminalSequencesGoThroughTheTextPath) {
  struct Case {
    const char* Name;
    void (*Op)();
    std::string Bytes;
    int WantX, WantY;
  } Cases[] = {
      {"CursorBlock", CursorBlock, "\x1b[?112c\a", 1, 4},
      {"CursorUnderline", CursorUnderline, "\x1b[?2c\a", 1, 4},
      {"ResetTerminal", ResetTerminal, "\x1b(U\x1b[0m", 8, 3},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearScreen();
    GotoXY(1, 3);
    C.Op();
    // The row checks one more cell, which must stay blank.
    EXPECT_EQ(Row(3, 1, 1 + static_cast<int>(C.Bytes.size())), C.Bytes + " ");
    EXPECT_EQ(WhereX(), C.WantX);
    EXPECT_EQ(WhereY(), C.WantY);
  }
}

TEST_F(Console, ConsoleInitSetsTheDefaults) {
  SavedScreen.CursorX = 9;
  PausePrompt = "other";
  // A size of zero falls back to 80 by 25. The prompt is reset and the saved image is zeroed.
  ConsoleInit(0, 0);  // size unknown
  EXPECT_EQ(ScreenWidth, 80);
  EXPECT_EQ(ScreenHeight, 25);
  EXPECT_EQ(ScreenMaxCol, 79);
  EXPECT_EQ(ScreenMinCol, 0);
  EXPECT_EQ(PausePrompt, "Press a Key to continue...");
  const TConsoleImageRec Zero{};
  EXPECT_EQ(std::memcmp(&SavedScreen, &Zero, sizeof Zero), 0);
}

// --- Keys through the front-end ---------------------------------------------

TEST_F(Console, ReadKeyDeliversScriptedKeysAsTheDecoderSeesThem) {
  // Extended keys arrive as 0 followed by their scan code, so Alt('x') gives 0 then 45, and a lone
  // escape gives 27. Queued(27) adds the byte 27 as it stands.
  Keys.Add({kEsc, "a", kUp, Ext(kScanCtrlLeft), kEsc, kEsc, Alt('x'), kBackspace, Queued(27)});
  const int Want[] = {27, 'a', 0, kScanUp, 0, kScanCtrlLeft, 27, 27, 0, 45, 8, 27};
  // The cast compares only the low byte that ReadKey gives.
  for (int W : Want) EXPECT_EQ(static_cast<Byte>(ReadKey()), W);
  EXPECT_TRUE(Keys.Done());
  EXPECT_FALSE(KeyPressed());
}

TEST_F(Console, AKeyAwaitedBeyondTheScriptFailsInsteadOfHanging) {
  Keys.Add("k");
  EXPECT_EQ(ReadKey(), 'k');
  // Once the script is used up, both ReadKey and repeated KeyPressed polling throw TScriptEnded
  // rather than wait forever.
  EXPECT_THROW(ReadKey(), TScriptEnded);
  EXPECT_THROW(
      {
        for (;;) KeyPressed();
      },
      TScriptEnded);
}

TEST_F(Console, TimedWaitsRunOnTheScriptClock) {
  // 'b' arrives 300 script milliseconds after 'a'.
  Keys.Add({"a", Pause(300), "b"});
  EXPECT_EQ(ReadKey(), 'a');
  const auto Start = Keys.Now;
  // The first wait times out at 200. The second returns once 'b' arrives, so the clock moves 300
  // in all, not 400.
  EXPECT_FALSE(KeyWait(200));
  EXPECT_TRUE(KeyWait(200));
  EXPECT_EQ(Keys.Now - Start, 300);
  EXPECT_EQ(ReadKey(), 'b');
  // Delay also advances the script clock, by 50.
  Delay(50);
  EXPECT_EQ(Keys.Now - Start, 350);
}

// --- Files and arguments -----------------------------------------------------

std::string ReadAll(const std::string& Name) {
  // The file is read whole in binary, so line endings are compared exactly.
  std::ifstream F(Name, std::ios::binary);
  std::stringstream S;
  S << F.rdbuf();
  return S.str();
}

TEST(ConsoleFiles, AppendLineCreatesThenAppends) {
  const std::string Name = testing::TempDir() + "console_append_test.txt";
  // Removing the file first makes the result depend only on the calls below.
  std::remove(Name.c_str());
  AppendLine(Name, "one");
  EXPECT_EQ(ReadAll(Name), "one\n");
  AppendLine(Name, "two");
  // Each call appends its text plus '\n', so an empty line adds just "\n".
  AppendLine(Name, "");
  EXPECT_EQ(ReadAll(Name), "one\ntwo\n\n");
  std::remove(Name.c_str());
}

TEST(ConsoleFiles, FindFileParamFindsTheFirstArgumentThatCanBeOpened) {
  const std::string Dir = testing::TempDir() + "console_param_test";
  std::filesystem::create_directories(Dir);
  const std::string File1 = Dir + "/a.ans", File2 = Dir + "/b.ans";
  std::ofstream(File1) << "x";
  std::ofstream(File2) << "y";
  const std::string Missing = Dir + "/missing.ans";
  // Argument 1 is missing, 2 is a directory, and 3 and 4 are files.
  const char* Argv[] = {"tarvello", Missing.c_str(), Dir.c_str(), File1.c_str(), File2.c_str()};
  SetProgramArgs(5, Argv);
  struct Case {
    Byte Start;
    Byte Want;
  } Cases[] = {{0, 3}, {1, 3}, {3, 3}, {4, 0}, {5, 0}, {200, 0}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(static_cast<int>(C.Start));
    EXPECT_EQ(FindFileParam(C.Start), C.Want);
  }
  const char* None[] = {"tarvello"};
  SetProgramArgs(1, None);
  // Only the program name, or no argument that can be opened, also gives 0.
  EXPECT_EQ(FindFileParam(0), 0);
  const char* Unopenable[] = {"tarvello", Missing.c_str(), Dir.c_str(), Missing.c_str()};
  SetProgramArgs(4, Unopenable);
  EXPECT_EQ(FindFileParam(1), 0);
  std::filesystem::remove_all(Dir);
}

}  // namespace
