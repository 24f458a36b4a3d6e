// The screen writer's colours on a terminal emulator, read back from
// libvterm: every cell in its own palette colours from the terminal's default
// state, bold never used, each change as short as it can be; and the line
// display of the ANSI interpreter through the same writer.
#include <gtest/gtest.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "EditorSession.h"
#include "m_Output.h"
#include "tarvello_ansiloader.h"
#include "wConsole.h"

namespace {

using editor_e2e::Alt;

// PC colour number to the ANSI colour digit (the table is its own inverse).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A libvterm screen in its default state (default colours, which the test
// never takes for palette ones) that a writer's bytes go to.
class TEmulator {
 public:
  TEmulator() {
    Vt = vterm_new(25, 80);
    vterm_set_utf8(Vt, 1);
    Screen = vterm_obtain_screen(Vt);
    vterm_screen_reset(Screen, 1);
  }
  ~TEmulator() { vterm_free(Vt); }
  TEmulator(const TEmulator&) = delete;
  TEmulator& operator=(const TEmulator&) = delete;

  TOutputSink Sink() {
    return [this](std::string_view S) {
      Sent += S;
      vterm_input_write(Vt, S.data(), S.size());
    };
  }
  VTermScreenCell Cell(int X, int Y) const {
    VTermScreenCell C{};
    vterm_screen_get_cell(Screen, VTermPos{Y - 1, X - 1}, &C);
    return C;
  }
  std::string Sent;

 private:
  VTerm* Vt = nullptr;
  VTermScreen* Screen = nullptr;
};

// Why the cell at (X, Y) is not attribute A in palette colours: empty when it
// is. The foreground must be palette entry 0..15 itself (libvterm reports
// 90..97 as 8..15), the background 0..7, never a default colour, never bold.
std::string PaletteMismatch(const TEmulator& T, int X, int Y, Byte A) {
  const VTermScreenCell C = T.Cell(X, Y);
  const int WantFg = kPcToAnsi[A & 7] | (A & 8), WantBg = kPcToAnsi[(A >> 4) & 7];
  std::string Why;
  if (!VTERM_COLOR_IS_INDEXED(&C.fg) || VTERM_COLOR_IS_DEFAULT_FG(&C.fg))
    Why += " foreground not a palette entry;";
  else if (C.fg.indexed.idx != WantFg)
    Why += " foreground " + std::to_string(C.fg.indexed.idx) + " for " + std::to_string(WantFg) + ";";
  if (!VTERM_COLOR_IS_INDEXED(&C.bg) || VTERM_COLOR_IS_DEFAULT_BG(&C.bg))
    Why += " background not a palette entry;";
  else if (C.bg.indexed.idx != WantBg)
    Why += " background " + std::to_string(C.bg.indexed.idx) + " for " + std::to_string(WantBg) + ";";
  if (C.attrs.bold) Why += " bold;";
  if (C.attrs.blink != ((A & 0x80) ? 1 : 0)) Why += " blink;";
  return Why;
}

// The attributes in an order in which every attribute follows every other
// once (an Euler circuit of all ordered pairs, 65,536 changes).
std::vector<Byte> EveryChange() {
  std::vector<int> Next(256, 0);
  std::vector<Byte> Walk;
  std::vector<int> Stack{7};
  while (!Stack.empty()) {
    const int V = Stack.back();
    if (Next[V] < 256) {
      Stack.push_back(Next[V]++);
    } else {
      Walk.push_back(static_cast<Byte>(V));
      Stack.pop_back();
    }
  }
  return {Walk.rbegin(), Walk.rend()};
}

// Every attribute after every other shows its own palette colours; and no
// change sends more parameters than the parts that change (foreground,
// background, blink), nor more than a reset and the whole attribute.
TEST(EmulatorColours, EveryCellShowsItsPaletteColoursWhateverCameBefore) {
  TEmulator T;
  TOutput Out(true, T.Sink(), TTermCharset::Utf8, TTermColours::Palette);
  const std::vector<Byte> Walk = EveryChange();
  ASSERT_EQ(Walk.size(), 65537u);
  int X = 1, Y = 1, Shown = 0;
  for (std::size_t I = 0; I < Walk.size(); ++I) {
    const Byte Old = Out.TextAttr, New = Walk[I];
    const std::string Seq = Out.AttrToAnsi(New);
    if (Old != New) {
      const int Parts = ((Old ^ New) & 15 ? 1 : 0) + ((Old ^ New) & 0x70 ? 1 : 0) + ((Old ^ New) & 0x80 ? 1 : 0);
      std::size_t Params = 1;
      for (char C : Seq) Params += C == ';' ? 1 : 0;
      ASSERT_LE(Params, static_cast<std::size_t>(Parts)) << int(Old) << " -> " << int(New) << ": " << Seq.substr(1);
      ASSERT_LE(Seq.size(), 3 + std::string("0;90;40;5").size()) << Seq.substr(1);
    }
    Out.CursorXY(X, Y);
    Out.SetTextAttr(New);
    Out.WriteStr("\xdb");
    const std::string Why = PaletteMismatch(T, X, Y, New);
    ASSERT_EQ(Why, "") << "cell " << I << ", " << int(Old) << " -> " << int(New) << ":" << Why;
    ++Shown;
    if (++X > 80) X = 1, Y = Y % 25 + 1;
  }
  EXPECT_EQ(Shown, 65537);
}

// The sequences themselves, and where a reset with the whole attribute is
// the shorter change.
TEST(EmulatorColours, ChangesAreTheShortestInPaletteColours) {
  struct Case {
    Byte Old, New;
    const char* Params;
  };
  const Case Cases[] = {
      {7, 15, "97"},        {7, 8, "90"},          {7, 0x17, "44"},        {15, 14, "93"},
      {0x17, 7, "40"},      {7, 0x87, "5"},        {0x87, 7, "25"},        {0x1F, 0x0E, "93;40"},
      {0, 0x98, "90;44;5"}, {0x9E, 0x27, "0;37;42"}, {0xF0, 0x0F, "0;97;40"}, {7, 0x70, "30;47"},
  };
  for (const Case& C : Cases) {
    TOutput Out(true, [](std::string_view) {}, TTermCharset::Utf8, TTermColours::Palette);
    Out.TextAttr = C.Old;
    EXPECT_EQ(Out.AttrToAnsi(C.New), std::string("\x1b[") + C.Params + "m") << int(C.Old) << " -> " << int(C.New);
  }
}

// The start-up names grey on black, and the clears fill with the picture's
// black, not with the terminal's default background (white on a light theme).
TEST(EmulatorColours, StartAndClearsUseThePaletteBlack) {
  TEmulator T;
  TOutput Out(true, T.Sink(), TTermCharset::Utf8, TTermColours::Palette);
  EXPECT_EQ(T.Sent.rfind("\x1b[0;37;40m\x1b[2J", 0), 0u);
  EXPECT_EQ(PaletteMismatch(T, 40, 12, 7), "");
  Out.SetTextAttr(0x1E);
  Out.WriteXY(1, 3, 0x4F, "abc");
  Out.CursorXY(2, 3);
  Out.ClearEOL();
  Out.BufFlush();
  EXPECT_EQ(PaletteMismatch(T, 79, 3, 0x1E), "");
  Out.SetTextAttr(7);
  Out.ClearScreen();
  for (int Y : {1, 13, 25})
    for (int X : {1, 80}) EXPECT_EQ(PaletteMismatch(T, X, Y, 7), "") << X << "," << Y;
  Out.Repaint();
  EXPECT_EQ(PaletteMismatch(T, 80, 25, 7), "");
}

// The interpreter's line display changes colour from what the terminal shows
// (a dark foreground after a bright one on blue, the case that lost the
// reset) and sends each character as the terminal's glyph: a block character
// as its UTF-8 to a UTF-8 terminal, as its CP437 byte to the console. A line
// beyond the picture is cleared in grey on black, and the output object
// knows the terminal has that attribute: the next cell in the colour shown
// before it is sent with its colour again.
TEST(EmulatorColours, TheInterpretersLineDisplayShowsEveryCellsColours) {
  struct Case {
    TTermCharset Charset;
    TTermColours Colours;
  };
  for (const Case& C : {Case{TTermCharset::Utf8, TTermColours::Palette}, Case{TTermCharset::Cp437, TTermColours::BoldBright}}) {
    TEmulator T;
    TOutput Out(true, T.Sink(), C.Charset, C.Colours);
    TOutput* const SavedOut = ConsoleOut;
    ConsoleOut = &Out;
    {
      TMsgBaseAnsi Ansi;
      const std::string Art = "\x1b[1;44mA\x1b[0;34mB\x1b[0;1;5;31;47mC\x1b[0;32mD\xdb";
      Ansi.ProcessBuffer(reinterpret_cast<const Byte*>(Art.data()), static_cast<std::uint16_t>(Art.size()));
      Ansi.EndOfStream();
      Ansi.ShowLine(2, 1, true);
      // The row after the picture's last line, then a cell in green again.
      Out.SetTextAttr(0x02);
      Ansi.ShowLine(3, 2, true);
      EXPECT_EQ(Out.TextAttr, 7);
      Out.SetTextAttr(0x02);
      Out.WriteStr("E");
    }
    ConsoleOut = SavedOut;
    const Byte Want[] = {0x1F, 0x01, 0xFC, 0x02, 0x02};
    const std::uint32_t Glyph[] = {'A', 'B', 'C', 'D', 0x2588};
    EXPECT_NE(T.Sent.find(C.Charset == TTermCharset::Utf8 ? "D\xe2\x96\x88" : "D\xdb"), std::string::npos);
    // The console's CP437 byte is no UTF-8 to this emulator: only the bytes show it.
    const int Cells = C.Charset == TTermCharset::Utf8 ? 5 : 4;
    for (int X = 1; X <= Cells; ++X) {
      const VTermScreenCell Cell = T.Cell(X, 2);
      EXPECT_EQ(Cell.chars[0], Glyph[X - 1]) << X;
      if (C.Colours == TTermColours::Palette) {
        EXPECT_EQ(PaletteMismatch(T, X, 2, Want[X - 1]), "") << X;
      } else {
        // The console shows its default colours as grey on black and bold as bright.
        const int Fg = VTERM_COLOR_IS_DEFAULT_FG(&Cell.fg) ? 7 : Cell.fg.indexed.idx;
        const int Bg = VTERM_COLOR_IS_DEFAULT_BG(&Cell.bg) ? 0 : Cell.bg.indexed.idx;
        EXPECT_EQ(Cell.attrs.bold || Fg >= 8, (Want[X - 1] & 8) != 0) << X;
        EXPECT_EQ(Fg & 7, kPcToAnsi[Want[X - 1] & 7]) << X;
        EXPECT_EQ(Bg, kPcToAnsi[(Want[X - 1] >> 4) & 7]) << X;
      }
    }
    // The cleared row, with the green E at its start.
    if (C.Colours == TTermColours::Palette) {
      EXPECT_EQ(PaletteMismatch(T, 40, 3, 7), "");
    }
    const VTermScreenCell E = T.Cell(1, 3);
    EXPECT_EQ(E.chars[0], static_cast<std::uint32_t>('E'));
    EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&E.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&E.fg) && E.fg.indexed.idx == 2)
        << "the E after the cleared row is green";
  }
}

// The real editor on a terminal emulator: a picture of the 16 foregrounds
// (a full block each) on the 8 backgrounds, opened, then the menu bar and
// the colour picker. The whole byte stream from the start, read by a fresh
// terminal in its default state, shows every cell of every screen in the
// palette colours of the attribute the editor drew it in, the editor's own
// status bar, menus and picker among them.
class EditorOnAnEmulator : public editor_e2e::EditorSession {
 protected:
  void BeforeStart() override {
    T.UseUtf8Terminal();
    std::string Art;
    for (int Bg = 0; Bg < 8; ++Bg) {
      for (int Fg = 0; Fg < 16; ++Fg)
        Art += "\x1b[0;" + std::string(Fg > 7 ? "1;" : "") + "3" + std::to_string(kPcToAnsi[Fg & 7]) + ";4" +
               std::to_string(kPcToAnsi[Bg]) + "m\xdb ";
      Art += "\r\n";
    }
    Art += "\x1b[0;5;1;33;41mblink\x1b[0m\r\n";
    T.WriteFile("grid.ans", Art);
  }

  // Every cell of the screen as it stands, against the harness's reading.
  void ExpectEveryCellInPaletteColours(const char* Screen) {
    TEmulator Fresh;
    Fresh.Sink()(T.RawOutput());
    int Wrong = 0;
    for (int Y = 1; Y <= 25; ++Y)
      for (int X = 1; X <= 80; ++X) {
        const std::string Why = PaletteMismatch(Fresh, X, Y, T.Attr(X, Y));
        if (!Why.empty() && ++Wrong <= 5) ADD_FAILURE() << Screen << ", cell " << X << "," << Y << ":" << Why;
      }
    EXPECT_EQ(Wrong, 0) << Screen << "\n" << T.Dump();
  }
};

TEST_F(EditorOnAnEmulator, EveryScreenShowsThePictureAndItselfInPaletteColours) {
  ExpectEveryCellInPaletteColours("start-up screen");
  OpenByName("grid.ans");
  ASSERT_TRUE(T.WaitUntil([&] { return T.Char(31, 8) == 0xdb && T.Attr(31, 8) == 0x7F; })) << T.Dump();
  T.WaitForQuiet(60);
  for (int Bg = 0; Bg < 8; ++Bg)
    for (int Fg = 0; Fg < 16; ++Fg) {
      ASSERT_EQ(T.Char(2 * Fg + 1, Bg + 1), 0xdb) << T.Dump();
      ASSERT_EQ(T.Attr(2 * Fg + 1, Bg + 1), Fg | Bg << 4) << Fg << " on " << Bg;
    }
  ASSERT_EQ(T.Attr(1, 9), 0xCE);
  ExpectEveryCellInPaletteColours("the picture");
  T.WriteEsc();
  ASSERT_TRUE(T.WaitForText("Layer")) << T.Dump();
  T.WaitForQuiet(60);
  ExpectEveryCellInPaletteColours("the menu bar");
  T.WriteEsc();
  T.WaitForQuiet(60);
  T.Write(Alt('a'));
  ASSERT_TRUE(T.WaitForText(" Colors ")) << T.Dump();
  T.WaitForQuiet(60);
  ExpectEveryCellInPaletteColours("the colour picker");
  T.WriteEsc();
  T.WaitForQuiet(60);
  ExitEditor();
}

}  // namespace
