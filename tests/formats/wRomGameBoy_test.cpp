// The ROM tile importers: the tile decoders of both layouts, the page layout
// and its limits on made-up bytes and on the corpus ROMs, the scroll keys,
// and the viewers on a captured screen with scripted keys.
#include "wRomGameBoy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ConsoleTestKit.h"
#include "wFileIO.h"
#include "wRomPlanar.h"

namespace {

namespace fs = std::filesystem;

using TBytes = std::vector<Byte>;

TBytes ReadAll(const std::string& Name) {
  std::ifstream F(Name, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(F), {});
}

// Every pixel a page hands out, by (column, row).
using TPixels = std::map<std::pair<int, int>, Byte>;

TPixels RenderPage(TRomLayout Layout, const TBytes& Data, std::int32_t Offset) {
  TPixels P;
  RenderRomPage(
      Layout, static_cast<std::int64_t>(Data.size()), Offset,
      [&Data](std::int64_t At, Byte* Tile) {
        for (int I = 0; I < RomTileBytes; ++I) Tile[I] = Data.at(static_cast<std::size_t>(At + I));
        return true;
      },
      [&P](int X, int Y, Byte V) { P[{X, Y}] = V; });
  return P;
}

// ---- decoding --------------------------------------------------------------

struct TPixelCase {
  TRomLayout Layout;
  int ByteIndex;  // the one byte of the tile that is set
  Byte Value;     // what it holds
  int Row, X;     // the pixel looked at
  Byte Expected;
};

TEST(RomTileDecoding, EachLayoutTakesItsPlanesFromItsBytes) {
  const TPixelCase Cases[] = {
      // GameBoy: low bits of row r in byte 2r, high bits in byte 2r + 1.
      {TRomLayout::GameBoy, 0, 0x80, 0, 0, 1},
      {TRomLayout::GameBoy, 1, 0x80, 0, 0, 2},
      {TRomLayout::GameBoy, 1, 0x80, 0, 1, 0},
      {TRomLayout::GameBoy, 0, 0x01, 0, 7, 1},
      {TRomLayout::GameBoy, 14, 0x01, 7, 7, 1},
      {TRomLayout::GameBoy, 15, 0x10, 7, 3, 2},
      {TRomLayout::GameBoy, 8, 0x80, 0, 0, 0},
      // Planar: low bits of row r in byte r, high bits in byte r + 8.
      {TRomLayout::Planar, 0, 0x80, 0, 0, 1},
      {TRomLayout::Planar, 1, 0x80, 1, 0, 1},
      {TRomLayout::Planar, 8, 0x80, 0, 0, 2},
      {TRomLayout::Planar, 15, 0x01, 7, 7, 2},
      {TRomLayout::Planar, 1, 0x80, 0, 0, 0},
  };
  for (const TPixelCase& C : Cases) {
    Byte Tile[RomTileBytes] = {};
    Tile[C.ByteIndex] = C.Value;
    EXPECT_EQ(RomPixelValue(C.Layout, Tile, C.Row, C.X), C.Expected)
        << "layout " << int(C.Layout) << " byte " << C.ByteIndex << " row " << C.Row << " x " << C.X;
  }
}

TEST(RomTileDecoding, BothPlanesSetGiveThreeAndEveryValueItsAttribute) {
  Byte Tile[RomTileBytes];
  std::fill(std::begin(Tile), std::end(Tile), 0xFF);
  for (TRomLayout L : {TRomLayout::GameBoy, TRomLayout::Planar})
    for (int R = 0; R < 8; ++R)
      for (int X = 0; X < 8; ++X) EXPECT_EQ(RomPixelValue(L, Tile, R, X), 3);
  EXPECT_EQ(RomPixelAttr(0), 15);
  EXPECT_EQ(RomPixelAttr(1), 7);
  EXPECT_EQ(RomPixelAttr(2), 8);
  EXPECT_EQ(RomPixelAttr(3), 0);
}

// ---- page layout -------------------------------------------------------------

TEST(RomPage, SixteenBytesShowOneTileAndFifteenNone) {
  TBytes Data(16, 0xFF);
  const TPixels One = RenderPage(TRomLayout::GameBoy, Data, 0);
  EXPECT_EQ(One.size(), 64u);
  for (const auto& [Pos, V] : One) {
    EXPECT_LE(Pos.first, 8);
    EXPECT_LE(Pos.second, 8);
    EXPECT_EQ(V, 3);
  }
  Data.pop_back();
  EXPECT_TRUE(RenderPage(TRomLayout::GameBoy, Data, 0).empty());
}

// The tile reader over a ROM in memory gives a tile only when its 16 bytes
// all lie in the ROM, and then exactly those bytes.
TEST(RomPage, TileReaderTakesOnlyWholeTilesInsideTheRom) {
  TBytes Rom(40);
  for (std::size_t I = 0; I < Rom.size(); ++I) Rom[I] = static_cast<Byte>(I);
  const struct {
    std::int64_t Size, Offset;
    bool Whole;
  } Cases[] = {{40, 0, true},   {40, 24, true},  {40, 25, false}, {40, -1, false}, {16, 0, true},
               {15, 0, false},  {0, 0, false},   {40, INT64_MAX, false}, {40, INT64_MIN, false}};
  for (const auto& C : Cases) {
    Byte Tile[RomTileBytes] = {};
    EXPECT_EQ(RomTileFromBytes(Rom.data(), C.Size, C.Offset, Tile), C.Whole) << C.Size << " @ " << C.Offset;
    if (!C.Whole) continue;
    for (int I = 0; I < RomTileBytes; ++I) EXPECT_EQ(Tile[I], C.Offset + I);
  }
}

TEST(RomPage, TilesPastColumnEightyAreSkippedNotPiledUp) {
  std::vector<std::int64_t> Asked;
  std::map<std::pair<int, int>, int> Hits;
  RenderRomPage(
      TRomLayout::Planar, 1 << 20, 0,
      [&Asked](std::int64_t At, Byte* Tile) {
        Asked.push_back(At);
        std::fill(Tile, Tile + RomTileBytes, 0);
        return true;
      },
      [&Hits](int X, int Y, Byte) { ++Hits[{X, Y}]; });
  EXPECT_EQ(Asked.size(), 30u);  // 3 rows of the 10 tiles that fit
  EXPECT_EQ(Hits.size(), 80u * 24u);
  for (const auto& [Pos, N] : Hits) EXPECT_EQ(N, 1) << Pos.first << "," << Pos.second;
  for (std::int64_t At : Asked) EXPECT_LT(At % 256, 160);
}

TEST(RomPage, TilesAreLaidOutRowsOf256Bytes) {
  // Tile (r, c) at 256 r + 16 c: mark tile (2, 9) alone.
  TBytes Data(1024, 0);
  for (int I = 0; I < 16; ++I) Data[2 * 256 + 9 * 16 + I] = 0xFF;
  const TPixels P = RenderPage(TRomLayout::GameBoy, Data, 0);
  int Black = 0;
  for (const auto& [Pos, V] : P)
    if (V == 3) {
      ++Black;
      EXPECT_GE(Pos.first, 73);
      EXPECT_LE(Pos.first, 80);
      EXPECT_GE(Pos.second, 17);
      EXPECT_LE(Pos.second, 24);
    }
  EXPECT_EQ(Black, 64);
}

TEST(RomPage, CorpusRomDecodesItsSecondTile) {
  const TBytes Rom = ReadAll(std::string(TARVELLO_FIXTURES) + "/gb/tobu_183d507_32k.gb");
  ASSERT_EQ(Rom.size(), 32768u);
  const TPixels P = RenderPage(TRomLayout::GameBoy, Rom, 0);
  // Bytes 16, 17 are 0x80, 0x40: the tile's first row starts with values 1, 2.
  EXPECT_EQ(P.at({9, 1}), 1);
  EXPECT_EQ(P.at({10, 1}), 2);
  EXPECT_EQ(P.at({11, 1}), 0);
  // The same bytes read as a planar tile: byte 24 (0x01) is the high plane of row 0.
  const TPixels Q = RenderPage(TRomLayout::Planar, Rom, 0);
  EXPECT_EQ(Q.at({9, 1}), 1);
  EXPECT_EQ(Q.at({16, 1}), 2);
  // A page of the 16 KiB ROM with an unfixed header still decodes at its end.
  const TBytes Small = ReadAll(std::string(TARVELLO_FIXTURES) + "/gb/unbricked_main.gb");
  ASSERT_EQ(Small.size(), 16384u);
  EXPECT_EQ(RenderPage(TRomLayout::GameBoy, Small, 16384 - 16).size(), 64u);
  EXPECT_TRUE(RenderPage(TRomLayout::GameBoy, Small, 16384 - 15).empty());
}

// ---- scroll keys --------------------------------------------------------------

TEST(RomScroll, StepsAndLimits) {
  struct TCase {
    char Key;
    std::int32_t Offset;
    std::int64_t Size;
    std::int32_t Expected;
  };
  const TCase Cases[] = {
      {'e', 0, 1000, 256},    {'e', 744, 1000, 744},  {'e', 743, 1000, 999},
      {'w', 256, 1000, 256},  {'w', 300, 1000, 44},   {'w', 0, 1000, 0},
      {'d', 0, 1000, 1},      {'d', 998, 1000, 998},  {'d', 997, 1000, 998},
      {'s', 0, 1000, 0},      {'s', 5, 1000, 4},
      {'c', 0, 5000, 4096},   {'c', 0, 4097, 0},      {'c', 0, 4098, 4096},
      {'x', 4096, 9000, 4096}, {'x', 5000, 9000, 904},
      {'W', 300, 1000, 300},  {'E', 0, 1000, 0},      {'D', 0, 1000, 0},
      {'q', 5, 1000, 5},      {'e', 0, 0, 0},         {'d', 0, 0, 0},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(RomScrollOffset(C.Key, C.Offset, C.Size), C.Expected)
        << C.Key << " at " << C.Offset << " of " << C.Size;
}

// ---- the viewer on screen ---------------------------------------------------------

class RomViewer : public TConsoleFixture {
 protected:
  fs::path Dir;
  fs::path StartCwd;
  TConsoleImageRec Image{};

  void SetUp() override {
    TConsoleFixture::SetUp();
    char Tmpl[] = "/tmp/tarvello-rom-XXXXXX";
    ASSERT_NE(mkdtemp(Tmpl), nullptr);
    Dir = Tmpl;
    StartCwd = fs::current_path();
    std::memset(&Image, 0x5A, sizeof Image);
  }
  void TearDown() override {
    fs::current_path(StartCwd);
    fs::remove_all(Dir);
    TConsoleFixture::TearDown();
  }
  std::string Write(const std::string& Name, const TBytes& Data) {
    const fs::path P = Dir / Name;
    std::ofstream F(P, std::ios::binary);
    F.write(reinterpret_cast<const char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
    return P.string();
  }
  bool ImageUntouched() const {
    const Byte* B = reinterpret_cast<const Byte*>(&Image);
    return std::all_of(B, B + sizeof Image, [](Byte V) { return V == 0x5A; });
  }
  // The text of row 25 from column 1 to 16.
  std::string Status() const { return Row(25, 1, 16); }
};

// A tile whose rows hold the values 0, 1, 2, 3 in columns 1-2, 3-4, 5-6, 7-8.
TBytes StripeTile(TRomLayout Layout) {
  TBytes T(16, 0);
  for (int R = 0; R < 8; ++R) {
    const Byte Low = 0x33, High = 0x0F;  // pixel pairs: 00 01 10 11 from the left (values 0 1 2 3)
    if (Layout == TRomLayout::GameBoy) {
      T[2 * R] = Low;
      T[2 * R + 1] = High;
    } else {
      T[R] = Low;
      T[R + 8] = High;
    }
  }
  return T;
}

TEST_F(RomViewer, DrawsBlocksInTheFourAttributesAndLeavesOnEsc) {
  for (TRomLayout L : {TRomLayout::GameBoy, TRomLayout::Planar}) {
    TRomViewer V(L, "*.*");
    const std::string Name = Write("stripe.rom", StripeTile(L));
    Fill(7, ' ');
    Keys.Set({kEsc});
    RomViewerRunFile(V, Name, Image);
    for (int Y = 1; Y <= 8; ++Y) {
      for (int X = 1; X <= 8; ++X) EXPECT_EQ(Byte(Ch(X, Y)), 219) << X << "," << Y;
      EXPECT_EQ(At(1, Y), 15);
      EXPECT_EQ(At(2, Y), 15);
      EXPECT_EQ(At(3, Y), 7);
      EXPECT_EQ(At(5, Y), 8);
      EXPECT_EQ(At(8, Y), 0);
    }
    EXPECT_EQ(Ch(9, 1), ' ');
    EXPECT_EQ(Status(), "0 / 16          ");
    EXPECT_EQ(At(1, 25), 8);
    EXPECT_EQ(Row(25, 17, 79), "W/E Scroll Line S/D Scr.Pos. X/C Scr.Page ENTER:Select ESC:Quit");
    EXPECT_EQ(At(17, 25), 15);
    EXPECT_EQ(At(18, 25), 8);
    EXPECT_EQ(At(21, 25), 7);
    EXPECT_TRUE(ImageUntouched());
    EXPECT_TRUE(Keys.Done());
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 23);
    EXPECT_TRUE(V.Bytes.empty());  // let go of when the viewer ends
  }
}

// Rows 1 to 24 come from the screen; row 25, the viewer's own status and
// key help, reaches the layer blank (the status stays on screen).
TEST_F(RomViewer, EnterCopiesTheScreenWithItsStatusRowBlank) {
  TRomViewer V(TRomLayout::GameBoy, "*.gb");
  const std::string Name = Write("t.gb", TBytes(512, 0xFF));
  Keys.Set({"e", kEnter});
  RomViewerRunFile(V, Name, Image);
  EXPECT_EQ(Image.At(1, 1).Ch, 219);
  EXPECT_EQ(Image.At(1, 1).Attr, 0);
  EXPECT_EQ(Image.At(80, 8).Ch, 219);
  EXPECT_EQ(Image.At(1, 24).Ch, ' ');
  EXPECT_EQ(Image.X1, 1);
  EXPECT_EQ(Image.X2, 80);
  EXPECT_EQ(Image.Y2, 25);
  for (int X = 1; X <= 80; ++X) {
    EXPECT_EQ(Image.At(X, 25).Ch, ' ') << "column " << X;
    EXPECT_EQ(Image.At(X, 25).Attr, 7) << "column " << X;
  }
  EXPECT_EQ(Status(), "256 / 512       ");
}

TEST_F(RomViewer, KeysScrollByTheirStepsAndAltXLeaves) {
  TRomViewer V(TRomLayout::GameBoy, "*.gb");
  const std::string Name = Write("big.gb", TBytes(10000, 0));
  std::vector<std::string> Seen;
  Keys.OnRead = [&] { Seen.push_back(Status()); };
  Keys.Set({"e", "d", "c", "x", "w", "s", "W", "C", Alt('x')});
  RomViewerRunFile(V, Name, Image);
  const std::vector<std::string> Expected = {
      "0 / 10000       ", "256 / 10000     ", "257 / 10000     ", "4353 / 10000    ", "257 / 10000     ",
      "1 / 10000       ", "0 / 10000       ", "0 / 10000       ", "0 / 10000       "};
  EXPECT_EQ(Seen, Expected);
  EXPECT_TRUE(ImageUntouched());
  EXPECT_TRUE(Keys.Done());
}

TEST_F(RomViewer, AShorterOffsetLeavesNoDigitsBehind) {
  TRomViewer V(TRomLayout::Planar, "*.*");
  const std::string Name = Write("n.bin", TBytes(1000, 0));
  Keys.Set({"d", "d", "d", "d", "d", "d", "d", "d", "d", "d", "s", kEsc});
  std::string Last;
  Keys.OnRead = [&] { Last = Status(); };
  RomViewerRunFile(V, Name, Image);
  EXPECT_EQ(Last, "9 / 1000        ");
}

TEST_F(RomViewer, PastTheEndThePreviousPageStays) {
  TRomViewer V(TRomLayout::GameBoy, "*.gb");
  // 272 bytes: at offset 256 only the first tile is in the file.
  TBytes Data(272, 0xFF);
  const std::string Name = Write("p.gb", Data);
  Keys.Set({"e", kEsc});
  TConsoleScreenRec Second{};
  Keys.OnRead = [&] { Second = Out->Buffer; };
  RomViewerRunFile(V, Name, Image);
  // Tile (0, 1) at offset 272 is past the end: the first page's tile stays.
  EXPECT_EQ(Second.Line[0].Cell[8].Ch, 219);
  EXPECT_EQ(Second.Line[0].Cell[8].Attr, 0);
}

TEST_F(RomViewer, MissingNameAndMissingFileGiveTheirMessages) {
  TRomViewer V(TRomLayout::GameBoy, "*.gb");
  std::string Shown;
  Keys.OnRead = [&] { Shown = Row(12); };
  Keys.Set({"x"});
  RomViewerRunFile(V, "", Image);
  EXPECT_NE(Shown.find("No ROM Specified"), std::string::npos);
  Keys.Set({"x"});
  RomViewerRunFile(V, (Dir / "nothing.gb").string(), Image);
  EXPECT_NE(Shown.find("Error Opening File!"), std::string::npos);
  // Nothing but a regular file is read: a directory, a FIFO (whose open
  // would wait for a writer) and a link to a device that never ends.
  ASSERT_EQ(mkfifo((Dir / "pipe.gb").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", Dir / "zero.gb");
  for (const fs::path& P : {Dir, Dir / "pipe.gb", Dir / "zero.gb"}) {
    Shown.clear();
    Keys.Set({"x"});
    RomViewerRunFile(V, P.string(), Image);
    EXPECT_NE(Shown.find("Error Opening File!"), std::string::npos) << P;
  }
  EXPECT_TRUE(ImageUntouched());
  EXPECT_TRUE(Keys.Done());
}

TEST_F(RomViewer, TheRomIsOpenedForReadingOnly) {
  TRomViewer V(TRomLayout::GameBoy, "*.gb");
  const std::string Name = Write("ro.gb", TBytes(64, 1));
  fs::permissions(Name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const Byte Mode = FileOpenMode;
  ASSERT_TRUE(RomViewerOpen(V, Name));
  EXPECT_EQ(V.Bytes, std::string(64, '\x01'));
  EXPECT_EQ(V.Size, 64);
  EXPECT_EQ(FileOpenMode, Mode);
  RomViewerClose(V);
  // The corpus ROMs are read-only files.
  const std::string Corpus = std::string(TARVELLO_FIXTURES) + "/gb/unbricked_main.gb";
  ASSERT_TRUE(OpenRomFile(Corpus));
  EXPECT_EQ(RomFileSize(), 16384);
  CloseRomFile();
}

TEST_F(RomViewer, TheDialogStartsInTheCurrentDirectoryWithItsMask) {
  Write("game.gb", StripeTile(TRomLayout::GameBoy));
  Write("other.bin", TBytes(16, 0xFF));
  fs::current_path(Dir);
  // The GameBoy dialog lists only *.gb: Enter takes game.gb.
  Keys.Set({kEnter, kEnter});
  ViewGameBoyRom(Image);
  EXPECT_EQ(Image.At(3, 1).Attr, 7);
  EXPECT_EQ(Image.At(8, 1).Attr, 0);
  // The planar dialog lists every file; game.gb sorts first, other.bin next.
  std::memset(&Image, 0x5A, sizeof Image);
  Keys.Set({kDown, kEnter, kEnter});
  ViewPlanarRom(Image);
  EXPECT_EQ(Image.At(1, 1).Attr, 0);
  EXPECT_EQ(Image.At(3, 1).Attr, 0);
  // Esc in the dialog: "No ROM Specified", Image untouched.
  std::memset(&Image, 0x5A, sizeof Image);
  Keys.Set({kEsc, "k"});
  ViewPlanarRom(Image);
  EXPECT_TRUE(ImageUntouched());
  EXPECT_TRUE(Keys.Done());
}

}  // namespace
