// Art files on the real editor: a picture saved with Alt-S and opened again
// with Alt-O comes back cell for cell; native files with several layers and
// tall ANSI files spread over layers; real scene art opens with the cells a
// DOS-style renderer shows; Ctrl-Z puts snapshots back.
#include <array>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EditorSession.h"
#include "KeyBytes.h"
#include "VtScreen.h"

namespace editor_e2e {
namespace {

const std::string kTab(keybytes::Tab), kEnter(keybytes::Enter);
const std::string kClearField = keybytes::Ctrl('y'), kCtrlZ = keybytes::Ctrl('z');

struct TCell {
  std::uint8_t Ch = 0, Attr = 0;
};
using TGrid = std::vector<std::array<TCell, 80>>;

// The cells of rows 1..Rows as the terminal shows them.
TGrid Screen(const TPtyTerminal& T, int Rows) {
  TGrid G(Rows);
  for (int Y = 1; Y <= Rows; ++Y)
    for (int X = 1; X <= 80; ++X) G[Y - 1][X - 1] = {T.Char(X, Y), T.Attr(X, Y)};
  return G;
}

// Bytes that no terminal shows as themselves reach the screen as blanks.
std::uint8_t Shown(std::uint8_t Ch) { return (Ch < 32 || Ch == 0x7F || Ch == 0x9B) ? ' ' : Ch; }

// The first difference of two grids in columns 1..Cols, or an empty text;
// without Colours only the characters count.
std::string FirstDifference(const TGrid& Want, const TGrid& Got, int Cols = 80, bool Colours = true) {
  for (std::size_t Y = 0; Y < Want.size(); ++Y)
    for (int X = 0; X < Cols; ++X) {
      const TCell W = Want[Y][X], G = Got[Y][X];
      // A blank shows only its background.
      const std::uint8_t Mask = !Colours ? 0x00 : Shown(W.Ch) == ' ' ? 0xF0 : 0xFF;
      if (Shown(W.Ch) != G.Ch || (W.Attr & Mask) != (G.Attr & Mask))
        return "cell " + std::to_string(X + 1) + "," + std::to_string(Y + 1) + ": want " +
               std::to_string(Shown(W.Ch)) + "/" + std::to_string(W.Attr) + " got " + std::to_string(G.Ch) + "/" +
               std::to_string(G.Attr);
    }
  return {};
}

// The cells of rows 1..Rows of a VT terminal that was sent Bytes.
TGrid VtShows(const std::string& Bytes, int Rows) {
  pty::TVtScreen Vt;
  Vt.Feed(Bytes);
  TGrid G(Rows);
  for (int Y = 1; Y <= Rows; ++Y)
    for (int X = 1; X <= 80; ++X) G[Y - 1][X - 1] = {Vt.Char(X, Y), Vt.Attr(X, Y)};
  return G;
}

// The text with its pipe colour codes (|00..|31) taken out, as a terminal
// that knows none would show it.
std::string WithoutPipeCodes(const std::string& Bytes) {
  std::string Out;
  for (std::size_t I = 0; I < Bytes.size(); ++I) {
    const bool Code = Bytes[I] == '|' && I + 2 < Bytes.size() && std::isdigit(static_cast<unsigned char>(Bytes[I + 1])) &&
                      std::isdigit(static_cast<unsigned char>(Bytes[I + 2])) && std::stoi(Bytes.substr(I + 1, 2)) <= 31;
    if (Code) I += 2;
    else Out += Bytes[I];
  }
  return Out;
}

// The first control sequence written twice in a row, or an empty text.
std::string RepeatedSequence(const std::string& Bytes) {
  std::string Last;
  std::size_t End = 0;
  for (std::size_t P = Bytes.find("\x1b["); P != std::string::npos; P = Bytes.find("\x1b[", P + 1)) {
    std::size_t F = P + 2;
    while (F < Bytes.size() && (Bytes[F] < 0x40 || Bytes[F] > 0x7E)) ++F;
    const std::string Seq = Bytes.substr(P, F + 1 - P);
    if (P == End && Seq == Last) return Seq;
    Last = Seq;
    End = F + 1;
  }
  return {};
}

// The picture of a loaded file: a row filled to column 80, cells skipped
// inside a row, at its end and a whole row, and rows that start after rows
// ending exactly at column 80.
const std::string kSkipsArt = std::string(80, 'A') + "\x1b[5C\x1b[1;33mB\x1b[10CC\r\n\r\n" + std::string(80, 'D') +
                              "\r\n" + std::string(80, 'E') + "\x1b[44m\x1b[79CF" + "\x1b[0m\x1b[3CG";

std::string Fixture(const std::string& Name) {
  std::ifstream In(std::string(TARVELLO_FIXTURES) + "/" + Name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

class ArtFilesE2E : public EditorSession {
 protected:
  bool Quiet() { return T.WaitForQuiet(80); }

  void OpenAndWait(const std::string& Name) {
    OpenByName(Name);
    ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("File Mask"); })) << T.Dump();
    Quiet();
  }

  // File, New through the menu (the document is saved: no question).
  void NewFile() {
    T.WriteEsc();
    TypeUntil("mn", [&] { return Bar().find("untitled.ans") != std::string::npos && T.Char(1, 1) == ' '; });
    Quiet();
  }
  // File, Save File through the menu under a typed name.
  void SaveNative(const std::string& Name) {
    T.WriteEsc();
    TypeUntil("ms", [&] { return T.ScreenContains("File Name"); });
    TypeUntil("\t\t\x19" + Name + "\r", [&] { return T.FileExists(Name) && !T.ScreenContains("File Name"); });
    Quiet();
  }

  // Alt-S in the format the picker lists Downs below ANSI, the name typed,
  // and for Mystic preparation None; waits until the file is there.
  void SaveAs(int Downs, const std::string& Name) {
    T.Write(Alt('s'));
    ASSERT_TRUE(T.WaitForText("Text Only")) << T.Dump();
    std::vector<std::string> Keys(Downs, kDown);
    Keys.push_back(kEnter);
    T.WriteKeys(Keys, 40);
    ASSERT_TRUE(T.WaitForText("File Name")) << T.Dump();
    T.WriteKeys({kTab, kTab, kClearField, Name, kEnter}, 60);
    if (Downs == 1) {
      ASSERT_TRUE(T.WaitForText("No Pause")) << T.Dump();
      T.WriteKeys({kDown, kDown, kDown, kDown, kEnter}, 40);
    }
    ASSERT_TRUE(T.WaitUntil([&] {
      return T.FileExists(Name) && !T.ScreenContains("File Name") && !T.ScreenContains("No Pause");
    })) << T.Dump();
    Quiet();
  }
  void SaveMystic(const std::string& Name) { SaveAs(1, Name); }
  void SaveTextOnly(const std::string& Name) { SaveAs(2, Name); }

  void GoToLayer(int N) {
    T.Write(Alt('j'));
    ASSERT_TRUE(T.WaitForText("Select Layer")) << T.Dump();
    T.WriteKeys({kClearField, std::to_string(N), kEnter}, 40);
    ASSERT_TRUE(T.WaitUntil([&] { return Bar().find("L:" + std::to_string(N)) != std::string::npos ||
                                         !T.ScreenContains("Select Layer"); }))
        << T.Dump();
    Quiet();
  }
};

// Row 1: every foreground over block characters; row 2: every background,
// a blinking cell and grey on grey; then digits.
void Draw(TPtyTerminal& T) {
  // The character set of block characters (its first four: 176, 177, 178, 219).
  T.WriteKeys({Alt('c'), kHome, kDown, kDown, kDown, kDown, kEnter}, 60);
  std::vector<std::string> K;
  for (int I = 0; I < 16; ++I) {
    K.push_back(pty::keys::F(I % 10 + 1));
    K.push_back(Alt('q'));
  }
  K.push_back(kEnter);
  for (int B = 1; B <= 6; ++B) {
    K.push_back(Alt('w'));
    K.push_back(pty::keys::F(4));
  }
  K.push_back(Alt('w'));  // background 0 again
  for (int I = 0; I < 8; ++I) K.push_back(Alt('q'));  // foreground 15
  K.push_back(Alt('i'));  // 0xF0: black on grey, blinking
  K.push_back(pty::keys::F(5));
  K.push_back(Alt('i'));  // 0x0F
  for (int I = 0; I < 8; ++I) K.push_back(Alt('q'));  // 0x07
  K.push_back(Alt('i'));  // 0x70
  K.push_back(pty::keys::F(6));
  K.push_back(Alt('i'));
  K.push_back("0123");
  T.WriteKeys(K, 25);
}

TEST_F(ArtFilesE2E, PictureSavedAsAnsiComesBackCellForCell) {
  Draw(T);
  ASSERT_TRUE(T.WaitUntil([&] { return Bar().substr(73, 5) == PosText(13, 2); })) << T.Dump();
  Quiet();
  const TGrid Drawn = Screen(T, 24);
  // The drawing holds what it should: 16 foregrounds, 8 backgrounds, blink.
  std::array<bool, 16> Fg{};
  for (int X = 1; X <= 16; ++X) Fg[Drawn[0][X - 1].Attr & 15] = true;
  for (bool B : Fg) EXPECT_TRUE(B);
  EXPECT_EQ(Drawn[0][3].Ch, 219);
  EXPECT_EQ(Drawn[1][6].Attr, 0xF0);
  EXPECT_EQ(Drawn[1][7].Attr, 0x70);
  EXPECT_EQ(Drawn[1][0].Attr, 0x17);
  EXPECT_EQ(Drawn[1][5].Attr, 0x67);

  SaveAnsi("pic.ans");
  // New: an empty layer; then opened again: every cell is back.
  NewFile();
  EXPECT_EQ(T.Char(1, 1), ' ');
  EXPECT_NE(Bar().find("untitled.ans"), std::string::npos) << Bar();
  OpenAndWait("pic.ans");
  EXPECT_EQ(FirstDifference(Drawn, Screen(T, 24)), "") << T.Dump();
  EXPECT_NE(Bar().find("pic.ans"), std::string::npos) << Bar();
  ExitEditor();
}

TEST_F(ArtFilesE2E, NativeFileWithSeveralLayersComesBackLayerForLayer) {
  // Three layers, each marked in its first row, written as the native file holds them.
  std::string File;
  for (int L = 1; L <= 3; ++L) {
    std::string Rec(128, '\0');
    const std::string Name = std::string("Layer ") + static_cast<char>('A' + L - 1);
    Rec[0] = static_cast<char>(Name.size());
    Rec.replace(1, Name.size(), Name);
    Rec[13] = static_cast<char>(L);
    std::string Img;
    for (int Y = 1; Y <= 50; ++Y)
      for (int X = 1; X <= 80; ++X) {
        const bool Mark = Y == L && X <= 10;
        Img += static_cast<char>(Mark ? 0x10 * L + 0x0E : 7);
        Img += static_cast<char>(Mark ? '0' + L : ' ');
      }
    Img += std::string("\x01\x01\x07\x01\x50\x01\x19", 7);
    File += Rec + Img;
  }
  T.WriteFile("layers.tvl", File);
  OpenAndWait("layers.tvl");
  for (int L = 1; L <= 3; ++L) {
    GoToLayer(L);
    EXPECT_EQ(Text(1, L, 10), std::string(10, static_cast<char>('0' + L))) << L << "\n" << T.Dump();
    EXPECT_EQ(T.Attr(5, L), 0x10 * L + 0x0E) << L;
  }
  // Layer 2 drawn on, saved with Save File, New, opened again: all three come back.
  GoToLayer(2);
  TypeTo(kDown + kDown + kDown + kDown + "987", 4, 5);
  const TGrid Two = Screen(T, 24);
  SaveNative("again.tvl");
  EXPECT_EQ(T.ReadFile("again.tvl").size(), 3u * 8135);
  // Saved: New asks nothing.
  NewFile();
  EXPECT_FALSE(T.ScreenContains("Save File?"));
  EXPECT_EQ(Text(1, 1, 10), std::string(10, ' '));
  OpenAndWait("again.tvl");
  GoToLayer(2);
  EXPECT_EQ(FirstDifference(Two, Screen(T, 24)), "") << T.Dump();
  GoToLayer(3);
  EXPECT_EQ(Text(1, 3, 10), "3333333333");
  ExitEditor();
}

TEST_F(ArtFilesE2E, TallAnsiFileSpreadsOverThreeLayers) {
  std::string Art;
  for (int K = 1; K <= 60; ++K) Art += "Line " + std::to_string(K) + "\r\n";
  T.WriteFile("tall.ans", Art);
  OpenByName("tall.ans");
  ASSERT_TRUE(T.WaitForText("File is bigger than a Layer. Use other Layers too?")) << T.Dump();
  T.Write("y");
  ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("File Mask") && !T.ScreenContains("bigger"); })) << T.Dump();
  Quiet();
  EXPECT_EQ(Text(1, 1, 6), "Line 1");
  GoToLayer(2);
  EXPECT_EQ(Text(1, 1, 7), "Line 26");
  GoToLayer(3);
  EXPECT_EQ(Text(1, 1, 7), "Line 51");
  EXPECT_EQ(Text(1, 10, 7), "Line 60");
  EXPECT_EQ(Text(1, 11, 7), "       ");
  ExitEditor();
}

// Each open starts afresh: nothing a file leaves behind (colours, the
// cursor, a saved position, lines and cells, a pipe code cut off at its
// end) shows in the file opened after it.
TEST_F(ArtFilesE2E, FileOpenedAfterAnotherShowsNothingOfIt) {
  std::string First;
  for (int I = 0; I < 40; ++I) First += std::string(80, 'Z');
  First += "\x1b[1;5;44;33m\x1b[10;10H\x1b[s\x1b[20;70H|1";
  T.WriteFile("first.ans", First);
  T.WriteFile("second.ans", "\x1b[uq\r\nr");
  OpenByName("first.ans");
  ASSERT_TRUE(T.WaitForText("File is bigger than a Layer.")) << T.Dump();
  T.Write("n");
  ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("File Mask") && !T.ScreenContains("bigger than"); }))
      << T.Dump();
  Quiet();
  ASSERT_EQ(T.Char(1, 24), 'Z') << T.Dump();
  OpenAndWait("second.ans");
  // Where a fresh start puts them, in grey on black; the cell after "q",
  // which the file never wrote, as a blank in attribute 0.
  const struct {
    int X, Y;
    std::uint8_t Ch, Attr;
  } Want[] = {{1, 1, 'q', 0x07}, {1, 2, 'r', 0x07}, {2, 1, ' ', 0x00}};
  for (const auto& W : Want) {
    EXPECT_EQ(T.Char(W.X, W.Y), W.Ch) << W.X << "," << W.Y << "\n" << T.Dump();
    EXPECT_EQ(T.Attr(W.X, W.Y), W.Attr) << W.X << "," << W.Y;
  }
  for (int Y = 1; Y <= 24; ++Y) {
    EXPECT_EQ(T.Row(Y).find_first_of("Z|"), std::string::npos) << Y << "\n" << T.Dump();
  }
  ExitEditor();
}

// Scene art nobody here wrote, opened and saved again: a VT terminal shows
// the saved file cell for cell as the editor's screen showed the picture,
// cells the art never wrote, iCE backgrounds, cursor moves and rows that
// end exactly at column 80 among them.
TEST_F(ArtFilesE2E, SceneArtSavedAgainShowsOnAVtTerminalAsOnTheEditorScreen) {
  struct Case {
    const char* Fixture;
    const char* Name;
    bool Tall;
  } Cases[] = {
      {"enigma-bbs/MATRIX.ANS", "matrix.ans", false},
      {"enigma-bbs/ONELINER_general.ANS", "oneliner.ans", false},
      {"retrotxtgo/retrotxt.ans", "retrotxt.ans", true},
      {"iniquity/zv_iniq.ans", "zv_iniq.ans", true},
      // Skipped cells inside a row, at its end, a whole row, and at the
      // start of rows after rows that end exactly at column 80.
      {nullptr, "skips.ans", false},
  };
  // The status bar off, so all 25 rows show the layer.
  T.Write(Alt('z'));
  Quiet();
  for (const Case& C : Cases) {
    const std::string Art = C.Fixture ? Fixture(C.Fixture) : kSkipsArt;
    ASSERT_FALSE(Art.empty()) << C.Name;
    T.WriteFile(C.Name, Art);
    OpenByName(C.Name);
    if (C.Tall) {
      ASSERT_TRUE(T.WaitForText("File is bigger than a Layer.")) << C.Name << "\n" << T.Dump();
      T.WaitForQuiet(200);
      T.Write("n");
    }
    ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("File Mask") && !T.ScreenContains("bigger than"); }, 30000))
        << T.Dump();
    Quiet();
    const TGrid Opened = Screen(T, 25);
    const std::string Saved = std::string("saved-") + C.Name;
    SaveAnsi(Saved);
    EXPECT_EQ(T.ReadFile(Saved).find('\0'), std::string::npos) << C.Name;
    EXPECT_EQ(FirstDifference(Opened, VtShows(T.ReadFile(Saved), 25)), "") << C.Name << "\n" << T.Dump();
  }
  T.Write(Alt('z'));
  Quiet();
  ExitEditor();
}

// A loaded picture exported as Mystic pipe codes and as text: a VT terminal
// shows every row where the editor showed it (the pipe codes taken out,
// the text's 79 columns), and neither file holds a zero byte.
TEST_F(ArtFilesE2E, MysticAndTextExportsShowEveryRowWhereTheEditorShowsIt) {
  struct Case {
    const char* Fixture;
    const char* Name;
  } Cases[] = {
      {"enigma-bbs/MATRIX.ANS", "matrix"},
      {nullptr, "skips"},
  };
  // The status bar off, so all 25 rows show the layer.
  T.Write(Alt('z'));
  Quiet();
  for (const Case& C : Cases) {
    const std::string Art = C.Fixture ? Fixture(C.Fixture) : kSkipsArt;
    ASSERT_FALSE(Art.empty()) << C.Name;
    T.WriteFile(std::string(C.Name) + ".ans", Art);
    OpenAndWait(std::string(C.Name) + ".ans");
    const TGrid Opened = Screen(T, 25);
    SaveMystic(std::string(C.Name) + ".mys");
    const std::string Pipe = T.ReadFile(std::string(C.Name) + ".mys");
    EXPECT_EQ(Pipe.find('\0'), std::string::npos) << C.Name;
    EXPECT_EQ(FirstDifference(Opened, VtShows(WithoutPipeCodes(Pipe), 25), 80, false), "") << C.Name << "\n"
                                                                                           << T.Dump();
    SaveTextOnly(std::string(C.Name) + ".asc");
    const std::string Text = T.ReadFile(std::string(C.Name) + ".asc");
    EXPECT_EQ(Text.find('\0'), std::string::npos) << C.Name;
    EXPECT_EQ(FirstDifference(Opened, VtShows(Text, 25), 79, false), "") << C.Name << "\n" << T.Dump();
  }
  T.Write(Alt('z'));
  Quiet();
  ExitEditor();
}

// A text file keeps no colours: after Text Only the document is still
// unsaved, and Exit asks.
TEST_F(ArtFilesE2E, TextOnlyLeavesTheDocumentUnsaved) {
  T.WriteFile("colours.ans", "\x1b[1;33;44mcolours");
  OpenAndWait("colours.ans");
  TypeTo("x", 2, 1);
  SaveTextOnly("colours.asc");
  EXPECT_EQ(T.ReadFile("colours.asc").substr(0, 8), "xolours ");
  TypeUntil(Alt('x'), [&] { return T.ScreenContains("Are you sure?"); });
  TypeUntil(kLeft + "\r", [&] { return T.ScreenContains("Save File?"); });
  T.Write("n");
  ASSERT_TRUE(T.WaitForExit()) << T.Dump();
}

// Blink (bright backgrounds in iCE art) set before or after a background
// colour stays; only a reset takes it off, and a saved file switches it off
// for a terminal too.
TEST_F(ArtFilesE2E, BlinkBeforeOrAfterABackgroundOpensAndSavesAsTerminalsShowIt) {
  T.WriteFile("blink.ans", "\x1b[0;5;37;44mA\x1b[0;37;40mB\x1b[44;5mC");
  OpenAndWait("blink.ans");
  struct Cell {
    int X;
    std::uint8_t Ch, Attr;
  } Want[] = {{1, 'A', 0x97}, {2, 'B', 0x07}, {3, 'C', 0x97}};
  for (const Cell& W : Want) {
    EXPECT_EQ(T.Char(W.X, 1), W.Ch) << T.Dump();
    EXPECT_EQ(T.Attr(W.X, 1), W.Attr) << int(W.Ch) << "\n" << T.Dump();
  }
  const TGrid Opened = Screen(T, 24);
  SaveAnsi("blink-saved.ans");
  // No colour sequence twice in a row (iCE renderers take the second for a
  // dark background).
  EXPECT_EQ(RepeatedSequence(T.ReadFile("blink-saved.ans")), "") << T.ReadFile("blink-saved.ans");
  pty::TVtScreen Vt;
  Vt.Feed(T.ReadFile("blink-saved.ans"));
  for (const Cell& W : Want) {
    EXPECT_EQ(Vt.Char(W.X, 1), W.Ch);
    EXPECT_EQ(Vt.Attr(W.X, 1), W.Attr) << int(W.Ch) << " in " << T.ReadFile("blink-saved.ans");
  }
  EXPECT_EQ(FirstDifference(Opened, VtShows(T.ReadFile("blink-saved.ans"), 24)), "");
  ExitEditor();
}

// A "|" before a control sequence is a character, and the sequence acts; a
// "|" before a pipe colour code is a character, and the code colours. The
// editor's Mystic save of such a picture reads back cell for cell.
TEST_F(ArtFilesE2E, PipesBeforeSequencesAndPipeCodesShowAsTextAndTheColourActs) {
  struct Cell {
    int X;
    std::uint8_t Ch, Attr;
  };
  struct Case {
    const char* Name;
    std::string Art;
    std::vector<Cell> Want;
  } Cases[] = {
      {"before a sequence", "|\x1b[1;31mX", {{1, '|', 0x07}, {2, 'X', 0x0C}}},
      {"before a pipe code", "||14A", {{1, '|', 0x07}, {2, 'A', 0x0E}}},
      {"with a digit before a pipe code", "|1|17B|", {{1, '|', 0x07}, {2, '1', 0x07}, {3, 'B', 0x17}, {4, '|', 0x17}}},
  };
  int N = 0;
  for (const Case& C : Cases) {
    const std::string Name = "pipe" + std::to_string(++N);
    T.WriteFile(Name + ".ans", C.Art);
    OpenAndWait(Name + ".ans");
    for (const Cell& W : C.Want) {
      EXPECT_EQ(T.Char(W.X, 1), W.Ch) << C.Name << " column " << W.X << "\n" << T.Dump();
      EXPECT_EQ(T.Attr(W.X, 1), W.Attr) << C.Name << " column " << W.X;
    }
    // The Mystic save opened again (under a name Open takes) shows the same.
    SaveMystic(Name + ".mys");
    const std::string Saved = T.ReadFile(Name + ".mys");
    T.WriteFile(Name + "-mystic.ans", Saved);
    OpenAndWait(Name + "-mystic.ans");
    for (const Cell& W : C.Want) {
      EXPECT_EQ(T.Char(W.X, 1), W.Ch) << C.Name << " column " << W.X << " of " << Saved << "\n" << T.Dump();
      EXPECT_EQ(T.Attr(W.X, 1), W.Attr) << C.Name << " column " << W.X << " of " << Saved;
    }
  }
  ExitEditor();
}

TEST_F(ArtFilesE2E, CtrlZPutsTheSnapshotBackAndExitRemovesOnlyOurFiles) {
  T.WriteFile("undo1.ans", "someone else's");
  // Ten typed keys: the tenth writes a snapshot of the nine before it.
  TypeTo("1234567890", 11, 1);
  EXPECT_TRUE(T.FileExists("undo2.ans"));
  EXPECT_EQ(T.ReadFile("undo1.ans"), "someone else's");
  TypeTo("abc", 14, 1);
  T.Write(kCtrlZ);
  ASSERT_TRUE(T.WaitUntil([&] { return Text(1, 1, 10) == "123456789 "; })) << T.Dump();
  Quiet();
  // No older snapshot: a second Ctrl-Z changes nothing.
  T.Write(kCtrlZ);
  Quiet();
  EXPECT_EQ(Text(1, 1, 14), "123456789     ");
  ExitEditor();
  EXPECT_FALSE(T.FileExists("undo2.ans"));
  EXPECT_EQ(T.ReadFile("undo1.ans"), "someone else's");
}

// A name with brackets, typed as the mask, lists that file alone: a bracket
// is a character like any other, not the start of a class.
TEST_F(ArtFilesE2E, FileWithBracketsInItsNameOpensByItsOwnMask) {
  T.WriteFile("x[1].ans", "bracket");
  T.WriteFile("x1.ans", "plain");
  T.Write(Alt('o'));
  ASSERT_TRUE(T.WaitForText("File Mask")) << T.Dump();
  T.WriteKeys({kTab, kTab, kClearField, "x[1].ans", kEnter}, 60);
  ASSERT_TRUE(T.WaitUntil([&] { return T.Row(9).substr(13, 3) == "(1)"; })) << T.Dump();
  EXPECT_EQ(T.Row(10).substr(7, 10), " x[1].ans ") << T.Dump();
  T.WriteKeys({kTab, kTab, kEnter}, 60);
  ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("File Mask"); })) << T.Dump();
  Quiet();
  EXPECT_EQ(Text(1, 1, 7), "bracket") << T.Dump();
  EXPECT_NE(Bar().find("x[1].ans"), std::string::npos) << Bar();
  ExitEditor();
}

TEST_F(ArtFilesE2E, FailedOpenAndUnknownTypeChangeNothing) {
  TypeTo("777", 4, 1);
  T.WriteFile("notes.txt", "hello");
  OpenByName("notes.txt");
  ASSERT_TRUE(T.WaitForText("Unsupported type")) << T.Dump();
  T.Write(" ");
  Quiet();
  EXPECT_EQ(Text(1, 1, 3), "777");
  EXPECT_EQ(Bar().find("notes.txt"), std::string::npos) << Bar();
  T.WriteFile("broken.tvl", std::string(100, 'x'));
  OpenByName("broken.tvl");
  ASSERT_TRUE(T.WaitForText("Error Opening File!")) << T.Dump();
  T.Write(" ");
  Quiet();
  EXPECT_EQ(Text(1, 1, 3), "777");
  ExitEditor();
}

}  // namespace
}  // namespace editor_e2e
