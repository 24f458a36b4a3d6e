// TheDraw font collections: the bytes of a new collection, loading and the
// font list (built collections and the corpus), the header setters, export
// and merge, the guards around failed loads and hostile files, and the
// glyph renderers on screen and into an image.
#include "wTDF.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "ConsoleTestKit.h"
#include "FileSizeLimit.h"
#include "OrdinaryUser.h"
#include "TdfBuilder.h"
#include "wFileIO.h"
#include "wImageBuf.h"

// A merge's result by name in failure messages.
void PrintTo(TFontMerge M, std::ostream* Os) {
  *Os << (M == TFontMerge::Done ? "Done" : M == TFontMerge::TooLarge ? "TooLarge" : "Failed");
}

namespace {

using namespace tdf_build;

// A 3x2 colour glyph: "ab" "c" in attributes 0x1E, 0x2F, 0x4C.
const Bytes kColorA{3, 2, 'a', 0x1E, 'b', 0x2F, 13, 'c', 0x4C, 0};
// A 2x2 block glyph "XY" "Z".
const Bytes kBlockB{2, 2, 'X', 'Y', 13, 'Z', 0};
// A block glyph of 5005 bytes: a first row of 5000 cells, then "bc".
const Bytes kLong = [] {
  // The width and height bytes come first. Then comes one row far longer than the width of 3, a 13
  // that ends that row, the second row and the 0 that ends the glyph.
  Bytes B{3, 2};
  B.insert(B.end(), 5000, 'a');
  B.insert(B.end(), {13, 'b', 'c', 0});
  return B;
}();
// A 5-wide glyph of one row.
const Bytes kWide{5, 1, '1', 1, '2', 2, '3', 3, '4', 4, '5', 5, 0};
// Four rows of one cell each.
const Bytes kTall{1, 4, 'p', 0x11, 13, 'q', 0x22, 13, 'r', 0x33, 13, 's', 0x44, 0};

// Each test gets its own temporary directory and starts and ends with the font unit's state reset,
// so a collection loaded by one test is never current in the next.
class TdfTest : public TConsoleFixture {
 protected:
  std::string Dir;

  void SetUp() override {
    TConsoleFixture::SetUp();
    char Tmpl[] = "/tmp/tdftestXXXXXX";
    ASSERT_NE(mkdtemp(Tmpl), nullptr);
    Dir = Tmpl;
    ResetFontState();
  }
  void TearDown() override {
    // The state is reset before the directory goes, so nothing loaded still names a file about to
    // be removed.
    ResetFontState();
    std::string Cmd = "rm -rf '" + Dir + "'";
    // The test fails if the directory can't be removed.
    ASSERT_EQ(std::system(Cmd.c_str()), 0);
    TConsoleFixture::TearDown();
  }
  std::string Path(const std::string& Name) const { return Dir + "/" + Name; }
  // Overwrites any file of that name and returns its full path for the calls under test.
  std::string Write(const std::string& Name, const Bytes& B) const {
    std::ofstream(Path(Name), std::ios::binary).write(reinterpret_cast<const char*>(B.data()), B.size());
    return Path(Name);
  }
  static Bytes Read(const std::string& File) {
    std::ifstream In(File, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(In), {});
  }
};

// ---- a new collection ------------------------------------------------------------

TEST_F(TdfTest, CreateFontFileWritesTheExactBytesOfAnEmptyCollection) {
  // A new collection is the 20-byte signature followed by one 213-byte font header and no glyph
  // block: 20 + 213 = 233 bytes.
  const std::string F = Path("new.tdf");
  ASSERT_TRUE(CreateFontFile(F, "Mine", FontColor));
  const Bytes B = Read(F);
  ASSERT_EQ(B.size(), 233u);
  // The header as built here has four signature bytes, then the name length 12, then the name
  // padded with spaces to 12, then four zeros. After those come the type byte (2 for FontColor),
  // spacing 1, a block size of 0, and 188 bytes of 0xFF, two for each of the 94 glyph offsets.
  Bytes Want = Sig();
  Want.insert(Want.end(), {0x55, 0xAA, 0x00, 0xFF, 12});
  for (char C : std::string("Mine        ")) Want.push_back(static_cast<Byte>(C));
  Want.insert(Want.end(), {0, 0, 0, 0, 2, 1, 0, 0});
  Want.insert(Want.end(), 188, 0xFF);
  EXPECT_EQ(B, Want);
  // The unit's state is not changed: nothing is loaded.
  EXPECT_EQ(TdfFontCount, 0);
  EXPECT_TRUE(TdfFileName.empty());
  // A long name is cut to 12; an existing file is overwritten.
  ASSERT_TRUE(CreateFontFile(F, "ABCDEFGHIJKLMNOP", FontBlock));
  const Bytes B2 = Read(F);
  ASSERT_EQ(B2.size(), 233u);
  // Bytes 25 to 36 are the name field, header offset 5 onwards after the 20-byte signature. Byte
  // 41 is header offset 21, the type, here FontBlock's 1.
  EXPECT_EQ(std::string(B2.begin() + 25, B2.begin() + 37), "ABCDEFGHIJKL");
  EXPECT_EQ(B2[41], 1);
  // A path whose directory does not exist makes the create fail.
  EXPECT_FALSE(CreateFontFile(Path("no/such/dir.tdf"), "X", 1));
}

// The created file loads as a single font at position 20, right behind the signature. Its name
// keeps its padding, and its glyph map is all 249, the marker for a character without a glyph.
TEST_F(TdfTest, ACreatedCollectionReloadsAsOneEmptyFont) {
  const std::string F = Path("new.tdf");
  ASSERT_TRUE(CreateFontFile(F, "Mine", FontBlock));
  ASSERT_TRUE(LoadFontFile(F));
  EXPECT_EQ(TdfFileName, F);
  ASSERT_EQ(TdfFontCount, 1);
  EXPECT_EQ(TdfCurFont, 1);
  EXPECT_EQ(TdfFonts[0].Name, "Mine        ");
  EXPECT_EQ(TdfFonts[0].Position, 20);
  EXPECT_EQ(TdfFonts[0].FontType, FontBlock);
  EXPECT_EQ(GetFontTypeName(), "Block");
  EXPECT_EQ(GetFontGlyphMap(), std::string(94, static_cast<char>(249)));
  EXPECT_EQ(TdfHeader.Spacing, 1);
}

// ---- the walk through a collection --------------------------------------------

TEST_F(TdfTest, LoadListsEveryValidHeaderAndMakesTheLastFontCurrent) {
  // Collection builds the signature and then each font's header and block, one after another.
  TFontSpec A{"First", FontColor, 2, {{'A', kColorA}}};
  TFontSpec B{"Second", FontBlock, 1, {{'B', kBlockB}, {'~', kBlockB}}};
  B.Sig1 = 0x12;  // the second byte is not tested
  const std::string F = Write("two.tdf", Collection({A, B}));
  ASSERT_TRUE(LoadFontFile(F));
  ASSERT_EQ(TdfFontCount, 2);
  EXPECT_EQ(TdfCurFont, 2);
  EXPECT_EQ(TdfFonts[0].Name, "First");
  EXPECT_EQ(TdfFonts[1].Name, "Second");
  // The second font's position is the signature's 20 bytes plus the whole of the first font,
  // header and block.
  EXPECT_EQ(TdfFonts[1].Position, static_cast<std::int32_t>(20 + FontBytes(A).size()));
  EXPECT_EQ(GetFontTypeName(), "Block");
  // The map has one entry per character from 33 to 126, at index character - 33: the character
  // itself when the font has a glyph for it, 249 otherwise.
  std::string Map(94, static_cast<char>(249));
  Map['B' - 33] = 'B';
  Map['~' - 33] = '~';
  EXPECT_EQ(GetFontGlyphMap(), Map);
  // SelectFont counts from 1 and loads that font's header, so type, spacing and map now follow the
  // first font.
  ASSERT_TRUE(SelectFont(1));
  EXPECT_EQ(TdfCurFont, 1);
  EXPECT_EQ(GetFontTypeName(), "Color");
  EXPECT_EQ(TdfHeader.Spacing, 2);
  EXPECT_EQ(GetFontGlyphMap()['A' - 33], 'A');
  // An index out of range changes nothing.
  EXPECT_FALSE(SelectFont(0));
  EXPECT_FALSE(SelectFont(3));
  EXPECT_EQ(TdfCurFont, 1);
}

// Each case is parsed straight from memory with ParseFontCollection, without touching the loaded
// state, and only the listed names are compared.
TEST_F(TdfTest, TheWalkFollowsTheFormatsEdgeCases) {
  struct TCase {
    const char* What;
    Bytes File;
    std::vector<std::string> Names;
  };
  TFontSpec Abc{"ABCDEFGHIJKL"};
  Bytes AbcBytes = FontBytes(Abc);
  AbcBytes[4] = 3;  // NameLen 3 over twelve letters
  // The signature text is given in mixed case and still parses.
  Bytes Mixed = Sig("tHEdRAW fonts FILE");
  Mixed.insert(Mixed.end(), AbcBytes.begin(), AbcBytes.end());
  // An invalid header: the next one is looked for 213 bytes on, not behind a block.
  TFontSpec Bad{"Bad", FontColor, 1, {{'A', kColorA}}};
  Bytes BadBytes = FontBytes(Bad);
  // Breaking the header's first signature byte makes it invalid. Only its 213 header bytes are
  // copied, so its block is not in the file and Good begins exactly 213 bytes on.
  BadBytes[0] = 0x54;
  Bytes Skip = Sig();
  Skip.insert(Skip.end(), BadBytes.begin(), BadBytes.begin() + 213);
  const Bytes Good = FontBytes(TFontSpec{"Good"});
  Skip.insert(Skip.end(), Good.begin(), Good.end());
  // A short tail (a SAUCE record behind a SUB byte) ends the list.
  Bytes Tail = Collection({TFontSpec{"One"}});
  // 26 is the SUB byte. The 129 bytes behind the font are fewer than a 213-byte header, so the
  // walk stops there instead of failing.
  Tail.push_back(26);
  Tail.insert(Tail.end(), 128, 'S');
  // A block size that claims more than the file holds.
  TFontSpec Long{"Long", FontColor, 1, {{'A', kColorA}}};
  // The header claims a 5000-byte block though the glyph is far shorter; the font is still listed.
  Long.ClaimedBlock = 5000;
  const std::vector<TCase> Cases = {
      {"signature in mixed case, NameLen 3", Mixed, {"ABC"}},
      {"invalid header skipped by 213 bytes", Skip, {"Good"}},
      {"short tail", Tail, {"One"}},
      {"block past the end", Collection({Long}), {"Long"}},
  };
  for (const TCase& C : Cases) {
    TTDFont S{};
    std::vector<TFontRecord> Fonts;
    // ParseFontCollection returns true for each of these files.
    ASSERT_TRUE(ParseFontCollection(C.File.data(), C.File.size(), S, Fonts)) << C.What;
    std::vector<std::string> Names;
    for (const TFontRecord& R : Fonts) Names.push_back(R.Name);
    EXPECT_EQ(Names, C.Names) << C.What;
  }
}

// Offsets are stored low byte first: bytes FF 00 give 0x00FF and 00 FF give 0xFF00. Only 0xFFFF
// means no glyph, so both of these count.
TEST_F(TdfTest, OffsetsOf00FFAndFF00CountAsGlyphs) {
  TFontHeader H{};
  std::memset(H.GlyphOffsets, 0xFF, sizeof H.GlyphOffsets);
  H.GlyphOffsets[0] = 0xFF;  // "!": 0x00FF
  H.GlyphOffsets[1] = 0x00;
  H.GlyphOffsets[2] = 0x00;  // '"': 0xFF00
  H.GlyphOffsets[3] = 0xFF;
  const std::string Map = BuildGlyphMap(H);
  EXPECT_EQ(Map[0], '!');
  EXPECT_EQ(Map[1], '"');
  EXPECT_EQ(Map[2], static_cast<char>(249));
  // GlyphOffset gives 0xFFFF for characters outside 33 to 126, such as the space and 127.
  EXPECT_EQ(GlyphOffset(H, '!'), 0x00FF);
  EXPECT_EQ(GlyphOffset(H, '"'), 0xFF00);
  EXPECT_EQ(GlyphOffset(H, ' '), 0xFFFF);
  EXPECT_EQ(GlyphOffset(H, 127), 0xFFFF);
  // The glyph lies after the font's 213-byte header; none for a character without one.
  EXPECT_EQ(GlyphFilePosition(20, H, '!'), 20 + 213 + 0x00FF);
  EXPECT_EQ(GlyphFilePosition(20, H, '"'), 20 + 213 + 0xFF00);
  // '#' still holds the 0xFFFF from the memset, so like the space it has no position.
  EXPECT_EQ(GlyphFilePosition(20, H, '#'), -1);
  EXPECT_EQ(GlyphFilePosition(20, H, ' '), -1);
}

// ByteToHex2 writes two upper-case digits. HexBytesToWord takes the high byte first, so 0x12, 0x34
// give 0x1234.
TEST_F(TdfTest, HexHelpers) {
  EXPECT_EQ(ByteToHex2(0), "00");
  EXPECT_EQ(ByteToHex2(0xA5), "A5");
  EXPECT_EQ(ByteToHex2(255), "FF");
  EXPECT_EQ(HexBytesToWord(0x12, 0x34), 0x1234);
  EXPECT_EQ(HexBytesToWord(0xFF, 0xFF), 0xFFFF);
  EXPECT_EQ(HexBytesToWord(0, 7), 7);
}

// With 300 identical fonts, both the parser and the loader stop at 255. The load makes font 255
// current, and 255 is still a valid index for SelectFont.
TEST_F(TdfTest, MoreThan255FontsListOnly255) {
  std::vector<TFontSpec> Many(300, TFontSpec{"F"});
  const Bytes B = Collection(Many);
  TTDFont S{};
  std::vector<TFontRecord> Fonts;
  ASSERT_TRUE(ParseFontCollection(B.data(), B.size(), S, Fonts));
  EXPECT_EQ(Fonts.size(), 255u);
  ASSERT_TRUE(LoadFontFile(Write("many.tdf", B)));
  EXPECT_EQ(TdfFontCount, 255);
  EXPECT_EQ(TdfCurFont, 255);
  EXPECT_TRUE(SelectFont(255));
}

// ---- failed loads ----------------------------------------------------------------

TEST_F(TdfTest, AFailedLoadKeepsTheCollectionLoadedBefore) {
  // A working collection of two fonts is loaded, and font 1, with spacing 3, is made current
  // before each bad load is tried.
  const std::string Good = Write("good.tdf", Collection({TFontSpec{"A", FontColor, 3, {{'A', kColorA}}}, TFontSpec{"B"}}));
  ASSERT_TRUE(LoadFontFile(Good));
  ASSERT_TRUE(SelectFont(1));
  Bytes BadSig = Collection({TFontSpec{"X"}});
  // Byte 5 lies inside the 20-byte signature text.
  BadSig[5] = 'x';
  Bytes NoHeader = Sig();
  // A right signature followed by 300 zero bytes holds no valid font header.
  NoHeader.insert(NoHeader.end(), 300, 0);
  const std::vector<std::pair<const char*, std::string>> Cases = {
      {"missing file", Path("missing.tdf")},
      {"bad signature", Write("badsig.tdf", BadSig)},
      {"no valid header", Write("nohead.tdf", NoHeader)},
      {"too short for a signature", Write("short.tdf", Bytes{19, 'T'})},
      {"a directory", Dir},
  };
  // Every failure leaves the name, count, current font and header of good.tdf in place.
  for (const auto& [What, File] : Cases) {
    EXPECT_FALSE(LoadFontFile(File)) << What;
    EXPECT_EQ(TdfFileName, Good) << What;
    EXPECT_EQ(TdfFontCount, 2) << What;
    EXPECT_EQ(TdfCurFont, 1) << What;
    EXPECT_EQ(TdfHeader.Spacing, 3) << What;
  }
  // An edit after the failures goes into the collection that is loaded.
  const Bytes Before = Read(Path("nohead.tdf"));
  // Spacing goes to byte 20 + 22 of good.tdf, header offset 22 of font 1 at position 20.
  // nohead.tdf, the last file tried, stays as it was.
  ASSERT_TRUE(SetFontSpacing(5));
  EXPECT_EQ(Read(Path("nohead.tdf")), Before);
  EXPECT_EQ(Read(Good)[20 + 22], 5);
}

// With mode 0 the file can't be opened. The load runs as an ordinary user, since a privileged
// process could read it anyway.
TEST_F(TdfTest, AnUnreadableCollectionSaysSoAtTheCursor) {
  const std::string F = Write("locked.tdf", Collection({TFontSpec{"A"}}));
  chmod(F.c_str(), 0);
  ordinary_user::GiveToOrdinaryUser(Dir);
  ordinary_user::RunAsOrdinaryUser([&] {
    EXPECT_FALSE(LoadFontFile(F));
    // The load fails and writes Error Opening File! into the output sent to the screen.
    EXPECT_NE(Flushed().find("Error Opening File!"), std::string::npos);
  });
}

// A load needs only read access: with mode 0444 the collection loads and its colour glyph 'A'
// draws with width 3.
TEST_F(TdfTest, AReadOnlyCollectionLoadsAndDraws) {
  const std::string F = Write("ro.tdf", Collection({TFontSpec{"A", FontColor, 1, {{'A', kColorA}}}}));
  chmod(F.c_str(), 0444);
  ASSERT_TRUE(LoadFontFile(F));
  TConsoleImageRec Image{};
  EXPECT_EQ(PutColorGlyph(Image, 1, 1, 'A'), 3);
  EXPECT_EQ(Image.At(1, 1).Ch, 'a');
}

// With nothing loaded, every edit returns false, export creates no file, a merge reports Failed
// and both colour renderers give width 0.
TEST_F(TdfTest, NoEditWithoutALoadedCollection) {
  EXPECT_FALSE(WriteFontHeader());
  EXPECT_FALSE(SetFontName("X"));
  EXPECT_FALSE(ExportFont(Path("x.tdf")));
  EXPECT_FALSE(FileExists(Path("x.tdf")));
  EXPECT_EQ(AppendFontFile(Write("y.tdf", Collection({TFontSpec{}}))), TFontMerge::Failed);
  TConsoleImageRec Image{};
  EXPECT_EQ(PutColorGlyph(Image, 1, 1, 'A'), 0);
  EXPECT_EQ(DrawColorGlyph(1, 1, 'A'), 0);
}

// ---- the header setters -------------------------------------------------------------

TEST_F(TdfTest, TheSettersChangeOnlyTheirBytes) {
  // Two fonts are built; the second, current after the load, is the one every setter edits.
  const Bytes Original =
      Collection({TFontSpec{"One", FontColor, 1, {{'A', kColorA}}}, TFontSpec{"Two", FontBlock, 2, {{'B', kBlockB}}}});
  // Second is the file offset of the second font's header: the signature plus the whole first
  // font.
  const std::size_t Second = 20 + FontBytes(TFontSpec{"One", FontColor, 1, {{'A', kColorA}}}).size();
  struct TCase {
    const char* What;
    bool (*Edit)();
    std::map<std::size_t, Byte> Changed;  // offsets within the second header
  };
  const std::vector<TCase> Cases = {
      {"spacing", [] { return SetFontSpacing(7); }, {{22, 7}}},
      {"type", [] { return SetFontType(0); }, {{21, 0}}},
      {"name", [] { return SetFontName("Renamed"); },
       {{4, 7}, {5, 'R'}, {6, 'e'}, {7, 'n'}, {8, 'a'}, {9, 'm'}, {10, 'e'}, {11, 'd'}}},
      {"long name cut to 12", [] { return SetFontName("ABCDEFGHIJKLMN"); },
       {{4, 12}, {5, 'A'}, {6, 'B'}, {7, 'C'}, {8, 'D'}, {9, 'E'}, {10, 'F'}, {11, 'G'}, {12, 'H'}, {13, 'I'},
        {14, 'J'}, {15, 'K'}, {16, 'L'}}},
  };
  // Each case starts from a fresh copy of the file and compares it byte for byte with the original
  // plus the listed changes.
  for (const TCase& C : Cases) {
    const std::string F = Write("edit.tdf", Original);
    ASSERT_TRUE(LoadFontFile(F)) << C.What;
    ASSERT_TRUE(C.Edit()) << C.What;
    Bytes Want = Original;
    // For Renamed, the length byte at offset 4 becomes 7 and offsets 5 to 11 get the letters. Name
    // bytes past those are not listed, so they must stay as they were.
    for (const auto& [Off, V] : C.Changed) Want[Second + Off] = V;
    EXPECT_EQ(Read(F), Want) << C.What;
    // The font list is not changed by a setter; a reload shows the change.
    EXPECT_EQ(TdfFonts[1].Name, "Two") << C.What;
  }
  const std::string F = Write("edit.tdf", Original);
  ASSERT_TRUE(LoadFontFile(F));
  // Type 3 is refused: the file and the header in memory keep FontBlock.
  EXPECT_FALSE(SetFontType(3));
  EXPECT_EQ(Read(F), Original);
  EXPECT_EQ(TdfHeader.FontType, FontBlock);
  // SetFontTypeByName maps outline to type 0. An unknown name leaves the byte as the last call
  // wrote it.
  SetFontTypeByName("outline");
  EXPECT_EQ(Read(F)[Second + 21], 0);
  SetFontTypeByName("nothing");
  EXPECT_EQ(Read(F)[Second + 21], 0);
}

// ---- export and merge ----------------------------------------------------------------

TEST_F(TdfTest, ExportWritesTheCurrentFontAlone) {
  // The first font carries two glyphs, so its block holds more than one.
  const TFontSpec One{"One", FontColor, 1, {{'A', kColorA}, {'C', kWide}}};
  const TFontSpec Two{"Two", FontBlock, 2, {{'B', kBlockB}}};
  const std::string F = Write("two.tdf", Collection({One, Two}));
  ASSERT_TRUE(LoadFontFile(F));
  ASSERT_TRUE(SelectFont(1));
  const std::string Out = Path("one.tdf");
  ASSERT_TRUE(ExportFont(Out));
  // Exporting font 1 gives exactly the bytes of a collection built with that font alone:
  // signature, header and whole block.
  EXPECT_EQ(Read(Out), Collection({One}));
  ASSERT_TRUE(SelectFont(2));
  ASSERT_TRUE(ExportFont(Out));
  const Bytes B = Read(Out);
  // Font 2's export is signature, header and its 7-byte block, which ends the file.
  EXPECT_EQ(B.size(), 20 + 213 + kBlockB.size());
  EXPECT_EQ(Bytes(B.end() - kBlockB.size(), B.end()), kBlockB);
}

// With a claimed block of 5000 bytes past the file's end, the export copies up to the end, which
// here reproduces the whole one-font file.
TEST_F(TdfTest, ExportOfABlockPastTheEndCopiesUpToTheEnd) {
  TFontSpec Long{"Long", FontColor, 1, {{'A', kColorA}}};
  Long.ClaimedBlock = 5000;
  const std::string F = Write("long.tdf", Collection({Long}));
  ASSERT_TRUE(LoadFontFile(F));
  ASSERT_TRUE(ExportFont(Path("out.tdf")));
  EXPECT_EQ(Read(Path("out.tdf")), Read(F));
}

// Exporting onto the loaded collection fails under its own name and under a name with ./ in it,
// and the file stays unchanged.
TEST_F(TdfTest, ExportRefusesTheOpenCollection) {
  const Bytes Original = Collection({TFontSpec{"One"}, TFontSpec{"Two"}});
  const std::string F = Write("two.tdf", Original);
  ASSERT_TRUE(LoadFontFile(F));
  EXPECT_FALSE(ExportFont(F));
  EXPECT_FALSE(ExportFont(Dir + "/./two.tdf"));
  EXPECT_EQ(Read(F), Original);
}

// The other collection is appended without its 20-byte signature. So the size is Mine + Theirs -
// 20, and its fonts follow the last font of Mine.
TEST_F(TdfTest, AppendAddsTheOtherFontsBehindTheLast) {
  const Bytes Mine = Collection({TFontSpec{"One"}});
  const Bytes Theirs = Collection({TFontSpec{"Two", FontBlock, 1, {{'B', kBlockB}}}, TFontSpec{"Three"}});
  const std::string F = Write("mine.tdf", Mine);
  const std::string G = Write("theirs.tdf", Theirs);
  ASSERT_TRUE(LoadFontFile(F));
  ASSERT_EQ(AppendFontFile(G), TFontMerge::Done);
  const Bytes B = Read(F);
  EXPECT_EQ(B.size(), Mine.size() + Theirs.size() - 20);
  EXPECT_EQ(Bytes(B.begin() + Mine.size(), B.end()), Bytes(Theirs.begin() + 20, Theirs.end()));
  // Reloading lists all three fonts, and the other file is left untouched.
  ASSERT_TRUE(LoadFontFile(F));
  EXPECT_EQ(TdfFontCount, 3);
  EXPECT_EQ(TdfFonts[2].Name, "Three");
  EXPECT_EQ(Read(G), Theirs);
}

// Every refusal below must leave mine.tdf byte for byte as it was.
TEST_F(TdfTest, AppendRefusesItselfFilesWithoutTheSignatureAndCollectionsPast16MB) {
  const Bytes Mine = Collection({TFontSpec{"One"}});
  const std::string F = Write("mine.tdf", Mine);
  ASSERT_TRUE(LoadFontFile(F));
  Bytes NotFont(400, 'x');
  // A collection whose fonts, behind the open one, come to one byte more
  // than 16 MB (the largest file the editor opens).
  Bytes Big = Collection({TFontSpec{"Big"}});
  // The part to append is Big minus its signature, TdfMaxFileBytes - Mine.size() + 1 bytes, so the
  // merge would be TdfMaxFileBytes + 1 bytes long.
  Big.resize(TdfMaxFileBytes - Mine.size() + TdfSignatureSize + 1, 'b');
  const std::vector<std::tuple<const char*, std::string, TFontMerge>> Cases = {
      {"itself", F, TFontMerge::Failed},
      {"itself by another name", Dir + "/../" + Dir.substr(Dir.rfind('/') + 1) + "/mine.tdf", TFontMerge::Failed},
      {"no signature", Write("text.txt", NotFont), TFontMerge::Failed},
      {"shorter than a signature", Write("tiny.tdf", Bytes{19, 'T', 'h'}), TFontMerge::Failed},
      {"missing", Path("missing.tdf"), TFontMerge::Failed},
      {"the merge would pass 16 MB", Write("big.tdf", Big), TFontMerge::TooLarge},
  };
  for (const auto& [What, File, Want] : Cases) {
    EXPECT_EQ(AppendFontFile(File), Want) << What;
    EXPECT_EQ(Read(F), Mine) << What;
  }
  // One byte less: the merged collection is 16 MB and opens again.
  Big.pop_back();
  // At exactly TdfMaxFileBytes the merge is done and the file loads again. The 'b' padding forms
  // no header, so only the two fonts are listed.
  ASSERT_EQ(AppendFontFile(Write("big.tdf", Big)), TFontMerge::Done);
  EXPECT_EQ(Read(F).size(), TdfMaxFileBytes);
  ASSERT_TRUE(LoadFontFile(F));
  EXPECT_EQ(TdfFontCount, 2);
}

// Each edit runs under a file size limit of Room bytes and must fail. The file, the header in
// memory and the screen message must then match what each case says.
TEST_F(TdfTest, AFailedWriteLeavesEveryCollectionAsItWas) {
  const Bytes Mine = Collection({TFontSpec{"One", FontColor, 1, {{'A', kColorA}}}, TFontSpec{"Two"}});
  const Bytes Theirs = Collection({TFontSpec{"Three", FontBlock, 1, {{'B', kBlockB}}}});
  const Bytes Old = Collection({TFontSpec{"Old"}});
  const std::string G = Write("theirs.tdf", Theirs);
  struct TEdit {
    const char* What;
    bool (*Edit)(const std::string& Other);
    std::size_t Room;  // bytes a file may grow to before the disk is full
    std::size_t CutTo = 0;  // the length the file is cut to after the load (0: kept whole)
    bool Said = false;      // "Error Opening File!" at the cursor
  };
  // Inside the second (current) font's header, and inside the first font's block.
  const std::size_t InHeader = Mine.size() - 100, InBlock = 20 + 213 + 3;
  // The setter cases report the failure at the cursor; the append and glyph cases fail without
  // that message.
  const std::vector<TEdit> Edits = {
      {"name", [](const std::string&) { return SetFontName("Renamed"); }, 100, 0, true},
      {"spacing", [](const std::string&) { return SetFontSpacing(9); }, 100, 0, true},
      {"type", [](const std::string&) { return SetFontType(0); }, 100, 0, true},
      // Room for part of the other collection: it must not land half.
      {"append", [](const std::string& Other) { return AppendFontFile(Other) == TFontMerge::Done; }, Mine.size() + 50},
      {"glyph", [](const std::string&) { return ReplaceFontFile(TdfFileName, std::string(600, 'g')); }, 500},
      // The file cut short since it was loaded: no header where the font was.
      {"name, cut inside the header", [](const std::string&) { return SetFontName("Renamed"); }, 1 << 20, InHeader, true},
      {"spacing, cut inside the header", [](const std::string&) { return SetFontSpacing(9); }, 1 << 20, InHeader, true},
      {"type, cut inside the header", [](const std::string&) { return SetFontType(0); }, 1 << 20, InHeader, true},
      {"spacing, cut before the font", [](const std::string&) { return SetFontSpacing(9); }, 1 << 20, InBlock, true},
  };
  for (const TEdit& E : Edits) {
    const std::string F = Write("mine.tdf", Mine);
    ASSERT_TRUE(LoadFontFile(F)) << E.What;
    // Kept is what the file must hold after the failed edit: the cut copy when the file was
    // truncated, the whole original otherwise.
    const Bytes Kept = E.CutTo ? Bytes(Mine.begin(), Mine.begin() + E.CutTo) : Mine;
    if (E.CutTo) {
      ASSERT_EQ(truncate(F.c_str(), static_cast<off_t>(E.CutTo)), 0);
    }
    ClearSent();
    // The header is copied before the edit so it can be compared byte for byte afterwards.
    const TFontHeader Was = TdfHeader;
    {
      // Full lasts only for this block, so the checks after it run without the limit.
      const TFileSizeLimit Full(E.Room);
      EXPECT_FALSE(E.Edit(G)) << E.What;
    }
    EXPECT_EQ(Read(F), Kept) << E.What;
    // The current font shows no edit that the file does not hold.
    EXPECT_EQ(std::memcmp(&TdfHeader, &Was, sizeof Was), 0) << E.What;
    EXPECT_EQ(Flushed().find("Error Opening File!") != std::string::npos, E.Said) << E.What;
  }
  // A new collection over an old one, and over a directory in the way.
  const std::string F = Write("mine.tdf", Mine);
  ASSERT_TRUE(LoadFontFile(F));
  const std::string OldFile = Write("old.tdf", Old);
  {
    const TFileSizeLimit Full(100);
    // Under the 100-byte limit, neither an export nor a new collection may replace old.tdf.
    EXPECT_FALSE(ExportFont(OldFile));
    EXPECT_FALSE(CreateFontFile(OldFile, "New", FontColor));
  }
  EXPECT_EQ(Read(OldFile), Old);
  // A directory with the target's name makes both fail, and it is still there afterwards.
  ASSERT_EQ(mkdir(Path("dir.tdf").c_str(), 0755), 0);
  EXPECT_FALSE(ExportFont(Path("dir.tdf")));
  EXPECT_FALSE(CreateFontFile(Path("dir.tdf"), "New", FontColor));
  EXPECT_TRUE(DirExists(Path("dir.tdf")));
  // No temporary file is left behind by any of them.
  std::size_t Entries = 0;
  // Counts entries whose names start with a dot, which no test here writes, and expects none.
  for (const auto& E : std::filesystem::directory_iterator(Dir)) Entries += E.path().filename().string()[0] == '.';
  EXPECT_EQ(Entries, 0u);
}

// The collection is loaded through a relative symbolic link. The edit lands in real.tdf at 20 +
// 22, and link.tdf is still a link afterwards, not a regular file put in its place.
TEST_F(TdfTest, EditsThroughALinkReachTheCollectionItNames) {
  const Bytes Mine = Collection({TFontSpec{"One"}});
  const std::string F = Write("real.tdf", Mine);
  const std::string L = Path("link.tdf");
  ASSERT_EQ(symlink("real.tdf", L.c_str()), 0);
  ASSERT_TRUE(LoadFontFile(L));
  ASSERT_TRUE(SetFontSpacing(4));
  struct stat St {};
  ASSERT_EQ(lstat(L.c_str(), &St), 0);
  EXPECT_TRUE(S_ISLNK(St.st_mode));
  EXPECT_EQ(Read(F)[20 + 22], 4);
}

// A built collection passes. A bare signature without a header fails, and so does one whose text
// is given in capitals.
TEST_F(TdfTest, IsFontFileWantsTheExactSignatureAndAHeader) {
  EXPECT_TRUE(IsFontFile(Write("a.tdf", Collection({TFontSpec{}}))));
  EXPECT_FALSE(IsFontFile(Write("b.tdf", Sig("THEDRAW FONTS FILE"))));
  EXPECT_FALSE(IsFontFile(Write("c.tdf", Sig())));
}

// Offset byte 0 holds 0xAB and byte 187, the last of 188, holds 0x01. The dump shows them as AB
// followed by zeros and 01 followed by a space.
TEST_F(TdfTest, DumpGlyphOffsetsWritesEveryByteAsHex) {
  TFontHeader H{};
  H.GlyphOffsets[0] = 0xAB;
  H.GlyphOffsets[187] = 0x01;
  GotoXY(1, 1);
  DumpGlyphOffsets(H);
  const std::string S = Flushed();
  EXPECT_NE(S.find("AB 00 00"), std::string::npos);
  EXPECT_NE(S.find("00 01 "), std::string::npos);
}

// ---- the corpus -----------------------------------------------------------------

struct TCorpusFont {
  std::string Name;
  // The font's type byte as listed by the load.
  Byte Type;
  // The count of characters 33 to 126 whose map entry is the character itself.
  int Glyphs;
};

TEST_F(TdfTest, EveryCorpusCollectionLoadsWithItsFonts) {
  const std::string Corpus = std::string(TARVELLO_CORPUS) + "/tdf/";
  // Without the corpus directory the test is skipped, not failed.
  if (!DirExists(Corpus)) GTEST_SKIP() << "no corpus at " << Corpus;
  struct TCase {
    const char* File;
    int Count;
    std::vector<TCorpusFont> Fonts;  // the first ones (all of them for the small files)
  };
  // The font in tiny.tdf has a 12-byte name of Tiny and eight NUL bytes, and the list keeps it as
  // stored.
  const std::string Tiny = std::string("Tiny") + std::string(8, '\0');
  const std::vector<TCase> Cases = {
      {"4maxx.tdf", 5, {{"4Max", 1, 94}, {"4Max Col Cyn", 2, 94}, {"4Max Col Grn", 2, 94}, {"4Max Col Ppl", 2, 94},
                        {"4Max Col Red", 2, 94}}},
      {"bigout.tdf", 1, {{"BigOutline", 0, 94}}},
      {"brndamgx.tdf", 7, {{"BrainDmgBlu", 2, 94}, {"BrainDmgBrn", 2, 94}, {"BrainDmgCyn", 2, 94}}},
      {"cryptic.tdf", 1, {{"Cryptic", 2, 30}}},
      {"dgmotiox.tdf", 6, {{"DigMotion Bl", 2, 52}, {"DigMotion Cy", 2, 52}}},
      {"freak-10.tdf", 1, {{"Freak_10", 2, 61}}},
      {"guardf2.tdf", 1, {{"GUARDF2", 2, 26}}},
      {"keys.tdf", 1, {{"KEYS", 2, 94}}},
      {"metal.tdf", 1, {{"Metal", 2, 94}}},
      {"standard.tdf", 1, {{"Standard", 1, 94}}},
      {"tdfonts-3.tdf", 34, {{"JsfThick", 1, 94}, {"Metal", 2, 94}, {"Steel", 2, 94}, {"BlOOdY", 2, 54},
                             {"THe_eDGe", 2, 54}, {"Roman", 1, 93}, {"eLiTe", 1, 53}}},
      {"tdfonts_org.tdf", 11, {{"Outline", 0, 94}, {"BigOutline", 0, 94}, {"ThickOutline", 1, 94}, {"Medium", 1, 94},
                               {"BoldMedium", 1, 94}, {"Rounded", 1, 94}, {"SmallRounded", 1, 94},
                               {"ColorRounded", 2, 94}, {"Raster", 1, 94}, {"Shadow", 1, 94}, {"Medieval", 1, 94}}},
      {"tiny.tdf", 1, {{Tiny, 2, 52}}},
  };
  for (const TCase& C : Cases) {
    ASSERT_TRUE(LoadFontFile(Corpus + C.File)) << C.File;
    EXPECT_EQ(TdfFontCount, C.Count) << C.File;
    // After each load, the last font is the current one.
    EXPECT_EQ(TdfCurFont, C.Count) << C.File;
    for (std::size_t I = 0; I < C.Fonts.size(); ++I) {
      const TCorpusFont& W = C.Fonts[I];
      EXPECT_EQ(TdfFonts[I].Name, W.Name) << C.File << " font " << I + 1;
      EXPECT_EQ(TdfFonts[I].FontType, W.Type) << C.File << " font " << I + 1;
      // SelectFont loads the font's header, so GetFontGlyphMap reflects that font.
      ASSERT_TRUE(SelectFont(static_cast<Byte>(I + 1))) << C.File;
      const std::string Map = GetFontGlyphMap();
      int Have = 0;
      for (int Ch = 33; Ch <= 126; ++Ch) {
        const bool Has = Map[Ch - 33] == static_cast<char>(Ch);
        // Every map entry is either its own character or 249.
        EXPECT_TRUE(Has || Map[Ch - 33] == static_cast<char>(249)) << C.File;
        Have += Has;
      }
      EXPECT_EQ(Have, W.Glyphs) << C.File << " font " << I + 1;
    }
  }
}

// Every glyph of every corpus font draws into an image the cells it holds,
// and on screen the same cells as into the image.
TEST_F(TdfTest, EveryCorpusGlyphDrawsTheSameOnScreenAndInTheImage) {
  const std::string Corpus = std::string(TARVELLO_CORPUS) + "/tdf/";
  if (!DirExists(Corpus)) GTEST_SKIP() << "no corpus at " << Corpus;
  for (const char* File : {"standard.tdf", "metal.tdf", "tdfonts_org.tdf", "dgmotiox.tdf", "guardf2.tdf"}) {
    ASSERT_TRUE(LoadFontFile(Corpus + File));
    for (Byte Font = 1; Font <= TdfFontCount; ++Font) {
      ASSERT_TRUE(SelectFont(Font));
      // Outline fonts are skipped, since neither renderer draws them.
      if (TdfHeader.FontType == FontOutline) continue;
      const bool Color = TdfHeader.FontType == FontColor;
      for (int G = 33; G <= 126; ++G) {
        if (GetFontGlyphMap()[G - 33] != static_cast<char>(G)) continue;
        TConsoleImageRec Image{};
        // The screen is filled with zero characters and attributes to match the zero-filled image,
        // so every cell a renderer leaves alone compares equal.
        Fill(0, 0);
        // 0x1B is the attribute the screen block glyph takes from the text attribute and the one
        // passed to PutBlockGlyph.
        SetTextAttr(0x1B);
        // Glyphs are drawn at column 70, row 20, so wide or tall ones are cut at the screen's
        // edges.
        const Byte W1 = Color ? DrawColorGlyph(70, 20, static_cast<Byte>(G)) : DrawBlockGlyph(70, 20, static_cast<Byte>(G));
        const Byte W2 = Color ? PutColorGlyph(Image, 70, 20, static_cast<Byte>(G))
                              : PutBlockGlyph(Image, 70, 20, 0x1B, static_cast<Byte>(G));
        EXPECT_EQ(W1, W2);
        for (int Y = 1; Y <= 25; ++Y)
          for (int X = 1; X <= 80; ++X) {
            ASSERT_EQ(Ch(X, Y), static_cast<char>(Image.At(X, Y).Ch)) << File << " font " << int(Font) << " " << char(G) << " at " << X << "," << Y;
            ASSERT_EQ(At(X, Y), Image.At(X, Y).Attr) << File << " font " << int(Font) << " " << char(G);
          }
        for (int Y = 1; Y <= 25; ++Y) ASSERT_EQ(Image.At(80, Y).Ch, 0) << "column 80 is never drawn";
      }
    }
  }
}

TEST_F(TdfTest, ACorpusBlockGlyphLandsAsItsBytesSay) {
  const std::string Corpus = std::string(TARVELLO_CORPUS) + "/tdf/";
  if (!DirExists(Corpus)) GTEST_SKIP() << "no corpus at " << Corpus;
  ASSERT_TRUE(LoadFontFile(Corpus + "standard.tdf"));
  TConsoleImageRec Image{};
  // ClearImage fills the image with spaces in attribute 7, which column 12, right of the glyph,
  // still holds.
  ClearImage(Image);
  // 'A' of standard.tdf is a block glyph 9 cells wide and 5 high, and the call records both in
  // TdfGlyphW and TdfGlyphH.
  EXPECT_EQ(PutBlockGlyph(Image, 3, 2, 0x1E, 'A'), 9);
  EXPECT_EQ(TdfGlyphW, 9);
  EXPECT_EQ(TdfGlyphH, 5);
  // The glyph's rows as its bytes hold them, each cell drawn in the attribute passed in.
  const char* Rows[] = {"    _    ", "   / \\   ", "  / _ \\  ", " / ___ \\ ", "/_/   \\_\\"};
  for (int R = 0; R < 5; ++R)
    for (int C = 0; C < 9; ++C) {
      EXPECT_EQ(Image.At(3 + C, 2 + R).Ch, static_cast<Byte>(Rows[R][C]));
      EXPECT_EQ(Image.At(3 + C, 2 + R).Attr, 0x1E);
    }
  EXPECT_EQ(Image.At(12, 2).Ch, ' ');
  EXPECT_EQ(Image.At(12, 2).Attr, 7);
}

// ---- glyph rendering ---------------------------------------------------------------

class GlyphTest : public TdfTest {
 protected:
  // Loads one colour font with 'A' (3 by 2), 'W' (one row of 5) and 'T' (one column of 4).
  void LoadColor(Byte Spacing = 1) {
    ASSERT_TRUE(LoadFontFile(Write("c.tdf", Collection({TFontSpec{"C", FontColor, Spacing,
                                                                  {{'A', kColorA}, {'W', kWide}, {'T', kTall}}}}))));
  }
  // Loads a block font whose only glyph, under 'B', is Glyph.
  void LoadBlock(const Bytes& Glyph, Byte Spacing = 1) {
    ASSERT_TRUE(LoadFontFile(Write("b.tdf", Collection({TFontSpec{"B", FontBlock, Spacing, {{'B', Glyph}}}}))));
  }
};

TEST_F(GlyphTest, AColorGlyphDrawsInItsOwnColoursOnScreenAndInTheImage) {
  LoadColor();
  Fill(7, '.');
  SetTextAttr(0x07);
  // The result is the glyph's width byte, 3, though only two columns hold cells.
  EXPECT_EQ(DrawColorGlyph(10, 5, 'A'), 3);
  EXPECT_EQ(Row(5, 9, 13), ".ab..");
  EXPECT_EQ(Row(6, 9, 13), ".c...");
  EXPECT_EQ(At(10, 5), 0x1E);
  EXPECT_EQ(At(11, 5), 0x2F);
  EXPECT_EQ(At(10, 6), 0x4C);
  EXPECT_EQ(GetTextAttr(), 0x4C) << "the text attribute stays at the last cell's";
  // The cursor is left one column past the last cell drawn, at 11, 6.
  EXPECT_EQ(WhereX(), 11);
  EXPECT_EQ(WhereY(), 6);
  EXPECT_EQ(TdfGlyphW, 3);
  EXPECT_EQ(TdfGlyphH, 2);

  // The image renderer puts the same cells with their own attributes and leaves the cell with no
  // glyph data at 0.
  TConsoleImageRec Image{};
  EXPECT_EQ(PutColorGlyph(Image, 10, 5, 'A'), 3);
  EXPECT_EQ(Image.At(10, 5).Ch, 'a');
  EXPECT_EQ(Image.At(10, 5).Attr, 0x1E);
  EXPECT_EQ(Image.At(11, 5).Attr, 0x2F);
  EXPECT_EQ(Image.At(10, 6).Ch, 'c');
  EXPECT_EQ(Image.At(10, 6).Attr, 0x4C);
  EXPECT_EQ(Image.At(12, 5).Ch, 0) << "the glyph's third column holds no cell";
}

TEST_F(GlyphTest, ABlockGlyphDrawsInTheCurrentAttribute) {
  LoadBlock(kBlockB);
  Fill(7, '.');
  SetTextAttr(0x5A);
  // Block glyph cells all take the current text attribute, 0x5A.
  EXPECT_EQ(DrawBlockGlyph(1, 1, 'B'), 2);
  EXPECT_EQ(Row(1, 1, 3), "XY.");
  EXPECT_EQ(Row(2, 1, 3), "Z..");
  EXPECT_EQ(At(1, 1), 0x5A);
  EXPECT_EQ(At(1, 2), 0x5A);
  EXPECT_EQ(GetTextAttr(), 0x5A) << "a block glyph leaves the attribute as it was";
  TConsoleImageRec Image{};
  // The image version takes the attribute as an argument instead.
  EXPECT_EQ(PutBlockGlyph(Image, 1, 1, 0x31, 'B'), 2);
  EXPECT_EQ(Image.At(2, 1).Ch, 'Y');
  EXPECT_EQ(Image.At(2, 1).Attr, 0x31);
  EXPECT_EQ(Image.At(1, 2).Attr, 0x31);
  EXPECT_EQ(Image.At(2, 2).Ch, 0) << "the end byte is never drawn";
}

TEST_F(GlyphTest, GlyphsAreClippedAtColumn79AndRow25) {
  LoadColor();
  Fill(7, '.');
  // 'W' is 5 wide at column 77, so columns 77 to 79 get 1, 2, 3 and column 80 keeps its dot. The
  // result is still the full width 5.
  EXPECT_EQ(DrawColorGlyph(77, 3, 'W'), 5);
  EXPECT_EQ(Row(3, 76, 80), ".123.");
  TConsoleImageRec Image{};
  EXPECT_EQ(PutColorGlyph(Image, 77, 3, 'W'), 5);
  EXPECT_EQ(Image.At(79, 3).Ch, '3');
  EXPECT_EQ(Image.At(80, 3).Ch, 0);
  EXPECT_EQ(Image.At(1, 4).Ch, 0) << "nothing wraps into the next row";

  // 'T' is 4 rows high at row 24: rows 24 and 25 get p and q, and the rest is cut.
  EXPECT_EQ(DrawColorGlyph(5, 24, 'T'), 1);
  EXPECT_EQ(Ch(5, 24), 'p');
  EXPECT_EQ(Ch(5, 25), 'q');
  EXPECT_EQ(Ch(5, 23), '.');
  EXPECT_EQ(PutColorGlyph(Image, 5, 24, 'T'), 1);
  EXPECT_EQ(Image.At(5, 24).Ch, 'p');
  EXPECT_EQ(Image.At(5, 25).Ch, 'q');
  EXPECT_EQ(Image.At(5, 26).Ch, 0);
}

TEST_F(GlyphTest, ASpaceAndAMissingGlyphDrawNothingAndGiveOne) {
  LoadColor();
  // Values no glyph here has, to show the calls leave the recorded size alone.
  TdfGlyphW = 42;
  TdfGlyphH = 43;
  Fill(7, '.');
  const std::string Before = Row(1);
  TConsoleImageRec Image{};
  // The space and 'Z', which the font lacks, both give width 1 and draw nothing. So does 200, past
  // the map's last character, 126.
  EXPECT_EQ(DrawColorGlyph(1, 1, ' '), 1);
  EXPECT_EQ(DrawColorGlyph(1, 1, 'Z'), 1);
  EXPECT_EQ(PutColorGlyph(Image, 1, 1, 'Z'), 1);
  EXPECT_EQ(PutColorGlyph(Image, 1, 1, 200), 1) << "a character outside the map";
  EXPECT_EQ(Row(1), Before);
  EXPECT_EQ(Image.At(1, 1).Ch, 0);
  EXPECT_EQ(TdfGlyphW, 42);
  EXPECT_EQ(TdfGlyphH, 43);
}

TEST_F(GlyphTest, AnInvalidHeaderDrawsNothingOnScreenOrInTheImage) {
  LoadColor();
  // Breaking the first signature byte of the loaded header makes every renderer give 0 and draw
  // nothing, though the file itself is fine.
  TdfHeader.Signature[0] = 0;
  Fill(7, '.');
  TConsoleImageRec Image{};
  EXPECT_EQ(DrawColorGlyph(1, 1, 'A'), 0);
  EXPECT_EQ(DrawBlockGlyph(1, 1, 'A'), 0);
  EXPECT_EQ(PutColorGlyph(Image, 1, 1, 'A'), 0);
  EXPECT_EQ(Ch(1, 1), '.');
  EXPECT_EQ(Image.At(1, 1).Ch, 0);
}

// The screen shows exactly the cells the glyph puts into an image, for
// glyphs at the corners and edges, with empty rows, control bytes and cut
// cells; both give the same width.
TEST_F(GlyphTest, AGlyphDrawsTheSameCellsOnScreenAsIntoAnImage) {
  struct TCase {
    const char* Name;
    Byte Type;
    Bytes Glyph;
    Byte X, Y;
    int Cells;  // the cells drawn
  };
  // kGaps is width 2, height 4. Its first row is empty, then comes 'a', an empty row, then 'b' and
  // 'c', 3 cells in all.
  const Bytes kGaps{2, 4, 13, 'a', 0x13, 13, 13, 'b', 0x24, 'c', 0x35, 0};
  // Cells counts the non-zero cells in the image. kLong at column 40 keeps 40 first-row cells,
  // columns 40 to 79, plus b and c. The cut colour cell keeps only x.
  const TCase Cases[] = {
      {"colour glyph", FontColor, kColorA, 10, 5, 3},
      {"block glyph", FontBlock, kBlockB, 1, 1, 3},
      {"cut at column 79", FontColor, kWide, 77, 3, 3},
      {"cut at row 25", FontColor, kTall, 5, 24, 2},
      {"corner 0,0 kept on screen", FontColor, kColorA, 0, 0, 3},
      {"corner past the screen", FontBlock, kBlockB, 90, 30, 0},
      {"bottom right cell", FontColor, kColorA, 79, 25, 1},
      {"leading and empty rows", FontColor, kGaps, 30, 20, 3},
      {"control bytes and a pipe", FontBlock, Bytes{5, 1, 'a', 10, 8, 27, '|', '0', '1', 0}, 40, 12, 7},
      {"cut colour cell, no end byte", FontColor, Bytes{200, 200, 'x', 1, 'y'}, 60, 10, 1},
      {"more than 4096 bytes, its second row behind them", FontBlock, kLong, 40, 3, 40 + 2},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // State is reset and a fresh collection loaded for each case, with the glyph under 'G'.
    ResetFontState();
    ASSERT_TRUE(LoadFontFile(Write("agree.tdf", Collection({TFontSpec{"Agree", C.Type, 1, {{'G', C.Glyph}}}}))));
    const bool Color = C.Type == FontColor;
    Fill(0, 0);
    SetTextAttr(0x1B);
    TConsoleImageRec Image{};
    const Byte W1 = Color ? DrawColorGlyph(C.X, C.Y, 'G') : DrawBlockGlyph(C.X, C.Y, 'G');
    const Byte W2 = Color ? PutColorGlyph(Image, C.X, C.Y, 'G') : PutBlockGlyph(Image, C.X, C.Y, 0x1B, 'G');
    // Both renderers give the glyph's width byte even when the glyph is cut or entirely off
    // screen.
    EXPECT_EQ(W1, C.Glyph[0]);
    EXPECT_EQ(W2, C.Glyph[0]);
    int Drawn = 0;
    for (int Y = 1; Y <= 25; ++Y)
      for (int X = 1; X <= 80; ++X) {
        // The screen and the image must agree on every cell, character and attribute.
        ASSERT_EQ(Ch(X, Y), static_cast<char>(Image.At(X, Y).Ch)) << "at " << X << "," << Y;
        ASSERT_EQ(At(X, Y), Image.At(X, Y).Attr) << "at " << X << "," << Y;
        Drawn += Image.At(X, Y).Ch != 0;
      }
    EXPECT_EQ(Drawn, C.Cells);
  }
}

TEST_F(GlyphTest, ControlBytesInAGlyphAreCellsNotCursorMoves) {
  LoadBlock(Bytes{3, 1, 'a', 10, 8, 0});
  Fill(7, '.');
  // Bytes 10 and 8 are drawn as cells at columns 5 and 6. The cursor does not move down, so row 5
  // keeps its dot.
  EXPECT_EQ(DrawBlockGlyph(4, 4, 'B'), 3);
  EXPECT_EQ(Ch(4, 4), 'a');
  EXPECT_EQ(Ch(5, 4), '\n');
  EXPECT_EQ(Ch(6, 4), '\b');
  EXPECT_EQ(Ch(4, 5), '.');
}

TEST_F(GlyphTest, GlyphsThatClaimMoreThanTheFileHoldsStopAtItsEnd) {
  // A colour cell without its attribute, a glyph without its end byte, a
  // glyph offset past the end of the file.
  TFontSpec S{"Cut", FontColor, 1, {{'A', Bytes{200, 200, 'x', 1, 'y'}}}};
  Bytes F = Collection({S});
  ASSERT_TRUE(LoadFontFile(Write("cut.tdf", F)));
  TConsoleImageRec Image{};
  // Width 200 comes from the glyph's first byte. x with attribute 1 is the one whole cell, and y,
  // lacking its attribute, is not drawn.
  EXPECT_EQ(PutColorGlyph(Image, 1, 1, 'A'), 200);
  EXPECT_EQ(Image.At(1, 1).Ch, 'x');
  EXPECT_EQ(Image.At(2, 1).Ch, 0);
  // Low byte first: 0x00 then 0x70 gives offset 0x7000, far past the file's end.
  TdfHeader.GlyphOffsets[('B' - 33) * 2] = 0x00;  // 'B' at offset 0x7000
  TdfHeader.GlyphOffsets[('B' - 33) * 2 + 1] = 0x70;
  ClearSent();
  // No glyph lies at that offset: the image call gives 0 and writes the message, and the screen
  // call also gives 0.
  EXPECT_EQ(PutColorGlyph(Image, 1, 1, 'B'), 0);
  EXPECT_NE(Flushed().find("Error Opening File!"), std::string::npos) << "no glyph there: said at the cursor";
  EXPECT_EQ(DrawColorGlyph(1, 1, 'B'), 0);
}

// A glyph is read no further than its font's glyph block, even where the
// file goes on with the next font: a last glyph without its end byte draws
// only its own cells, and a glyph whose offset lies past the block (a header
// that claims a smaller block) draws nothing of what follows it. The next
// font's header bytes (0x55 0xAA ...) would otherwise come as cells.
TEST_F(GlyphTest, AGlyphStopsAtItsFontsBlockWhereTheNextFontFollows) {
  struct TCase {
    const char* Name;
    TFontSpec First;
    Byte Width;               // the result: 0 when nothing could be drawn
    std::string Cells;        // the first font's glyph 'N' at (1, 1) on
  };
  // Each 'N' lacks its end byte and is the last glyph of its font, so the second font's header
  // follows right behind it.
  TFontSpec Block{"Block", FontBlock, 1, {{'A', kBlockB}, {'N', Bytes{3, 1, 'n', 'n'}}}};
  TFontSpec Color{"Color", FontColor, 1, {{'A', kColorA}, {'N', Bytes{3, 1, 'n', 0x1E, 'm', 0x2F}}}};
  // 'N' starts two bytes past the block the header claims (kBlockB is 7 bytes).
  TFontSpec Short{"Short", FontBlock, 1, {{'A', kBlockB}, {'N', Bytes{3, 1, 'n', 'n', 0}}}};
  Short.ClaimedBlock = 5;
  const TCase Cases[] = {{"a Block glyph without its end byte", Block, 3, "nn"},
                         {"a Color glyph without its end byte", Color, 3, "nm"},
                         {"a glyph past the block the header claims", Short, 0, ""}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The second font follows directly, so the bytes behind the first font's block are its header.
    const TFontSpec Next{"Next", FontColor, 1, {{'N', Bytes{1, 1, 'x', 0x4C, 0}}}};
    ASSERT_TRUE(LoadFontFile(Write("two.tdf", Collection({C.First, Next}))));
    ASSERT_TRUE(SelectFont(1));
    ClearSent();
    TConsoleImageRec Image{};
    const bool Color = C.First.Type == FontColor;
    EXPECT_EQ(Color ? PutColorGlyph(Image, 1, 1, 'N') : PutBlockGlyph(Image, 1, 1, 7, 'N'), C.Width);
    std::string Drawn;
    // Collects row 1 up to the first empty cell.
    for (int X = 1; X <= 80 && Image.At(X, 1).Ch != 0; ++X) Drawn += static_cast<char>(Image.At(X, 1).Ch);
    EXPECT_EQ(Drawn, C.Cells) << "nothing past the block is a cell";
    for (int Y = 2; Y <= 25; ++Y) EXPECT_EQ(Image.At(1, Y).Ch, 0) << Y;
  }
}

// Bytes this process has read from files so far.
std::uint64_t BytesReadSoFar() {
  // Reads the rchar counter of Linux's /proc/self/io, the bytes this process has had returned by
  // read calls. Returns 0 when the file or the key is absent.
  std::ifstream In("/proc/self/io");
  std::string Key;
  std::uint64_t Value = 0;
  while (In >> Key >> Value)
    if (Key == "rchar:") return Value;
  return 0;
}

// The collection in use replaced since it was loaded, as another program
// may: grown to a sparse gigabyte, a glyph still reads only its own bytes;
// cut short before a glyph, the glyph says so at the cursor and draws
// nothing.
TEST_F(GlyphTest, AGlyphReadTakesOnlyItsOwnBytesOfACollectionReplacedSinceTheLoad) {
  // Without that counter the read-size check can't run, so the test is skipped.
  if (BytesReadSoFar() == 0) GTEST_SKIP() << "no read counts in /proc/self/io";
  // "N", the last glyph of the block, has no end byte.
  const Bytes File =
      Collection({TFontSpec{"G", FontBlock, 1, {{'A', kBlockB}, {'L', kLong}, {'N', Bytes{3, 1, 'n', 'n'}}}}});
  const std::string F = Write("grow.tdf", File);
  ASSERT_TRUE(LoadFontFile(F));
  // File offset where 'L' (kLong) starts: its font's position, plus 213, plus its glyph offset.
  const auto Long = static_cast<off_t>(GlyphFilePosition(TdfFonts[0].Position, TdfHeader, 'L'));
  struct TCase {
    const char* Name;
    off_t Size;  // the file's new size
    Byte Ch;
    Byte Width;       // the result: 0 when nothing could be drawn
    char Cell;        // what lands at (1, 1)
    bool Said;        // "Error Opening File!" at the cursor
    Byte Pad = 0;     // grown with this byte instead of zero bytes
  };
  // Grown files keep the original bytes up front. Cuts at Long + 1 or less leave no whole cell of
  // 'L', while Long + 100 leaves part of its first row.
  const TCase Cases[] = {
      {"grown to 1 GB, a short glyph", off_t{1} << 30, 'A', 2, 'X', false},
      {"grown to 1 GB, a glyph of 5005 bytes", off_t{1} << 30, 'L', 3, 'a', false},
      // Bytes that end no glyph behind the block: the read stops at its end.
      {"grown past 16 MB with non-zero bytes, a glyph without its end byte", 20 << 20, 'N', 3, 'n', false, 'p'},
      {"cut inside the glyph", Long + 100, 'L', 3, 'a', false},
      {"cut one byte into the glyph", Long + 1, 'L', 0, 0, true},
      {"cut at the glyph", Long, 'L', 0, 0, true},
      {"cut before the glyph's font", 100, 'L', 0, 0, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Bytes Now = File;
    // In the padded case the padding is written out to full size. Otherwise the original is
    // written and truncate grows the file sparsely with zeros or cuts it.
    if (C.Pad != 0) Now.resize(static_cast<std::size_t>(C.Size), C.Pad);
    Write("grow.tdf", Now);
    ASSERT_EQ(truncate(F.c_str(), C.Size), 0);
    ClearSent();
    TConsoleImageRec Image{};
    const std::uint64_t Before = BytesReadSoFar();
    EXPECT_EQ(PutBlockGlyph(Image, 1, 1, 7, C.Ch), C.Width);
    // Each draw must read less than 64 KiB whatever the file's size, so a 1 GB file is never read
    // through.
    EXPECT_LT(BytesReadSoFar() - Before, 64u * 1024u);
    EXPECT_EQ(Image.At(1, 1).Ch, static_cast<Byte>(C.Cell));
    if (C.Ch == 'N') {
      EXPECT_EQ(Image.At(2, 1).Ch, 'n');
      EXPECT_EQ(Image.At(3, 1).Ch, 0) << "nothing behind the block is a cell";
    }
    EXPECT_EQ(Flushed().find("Error Opening File!") != std::string::npos, C.Said);
  }
}

TEST_F(GlyphTest, DecodeGlyphReadsRowsAndEnds) {
  TGlyph G;
  // One byte cannot hold even the width and height, so decoding fails.
  EXPECT_FALSE(DecodeGlyph(kColorA.data(), 1, true, G));
  // With the flag true, cells are character and attribute pairs. The 13 moves to row 1, so c is at
  // row 1, column 0, and the 0 sets Ended.
  ASSERT_TRUE(DecodeGlyph(kColorA.data(), kColorA.size(), true, G));
  EXPECT_TRUE(G.Ended);
  ASSERT_EQ(G.Cells.size(), 3u);
  EXPECT_EQ(G.Cells[2].Row, 1);
  EXPECT_EQ(G.Cells[2].Col, 0);
  // Five bytes end inside b's pair, so only a's cell is whole and no end byte is seen.
  ASSERT_TRUE(DecodeGlyph(kColorA.data(), 5, true, G));
  EXPECT_FALSE(G.Ended);
  EXPECT_EQ(G.Cells.size(), 1u);
}

TEST_F(GlyphTest, DrawFontTextWrapsBelowTheLastGlyph) {
  Bytes Ten{10, 2};
  for (int I = 0; I < 10; ++I) Ten.push_back('#');
  Ten.push_back(13);
  for (int I = 0; I < 10; ++I) Ten.push_back('=');
  Ten.push_back(0);
  // A block font whose 'B' is 10 wide and 2 high, with spacing 1.
  LoadBlock(Ten, 1);
  Fill(7, '.');
  SetTextAttr(0x0A);
  DrawFontText(60, 3, "BBB");
  // The first B covers columns 60 to 69, with a spacing column at 70. The second covers 71 to 79,
  // with column 80 cut.
  EXPECT_EQ(Ch(60, 3), '#');
  EXPECT_EQ(Ch(69, 3), '#');
  EXPECT_EQ(Ch(70, 3), '.');
  EXPECT_EQ(Ch(71, 3), '#');
  EXPECT_EQ(Ch(79, 3), '#');
  EXPECT_EQ(Ch(80, 3), '.');
  EXPECT_EQ(Ch(1, 6), '#') << "the third glyph starts at column 1, height + 1 rows lower";
  EXPECT_EQ(Ch(1, 7), '=');
  EXPECT_EQ(At(1, 6), 0x0A);

  // PutFontText wraps the same way in the image and uses the current text attribute, 0x0A.
  TConsoleImageRec Image{};
  PutFontText(Image, 60, 3, "BBB");
  EXPECT_EQ(Image.At(71, 3).Ch, '#');
  EXPECT_EQ(Image.At(1, 6).Ch, '#');
  EXPECT_EQ(Image.At(1, 6).Attr, 0x0A);
  TConsoleImageRec NoWrap{};
  // The NoWrap versions draw the first two glyphs and nothing reaches row 6.
  PutFontTextNoWrap(NoWrap, 60, 3, "BBB");
  EXPECT_EQ(NoWrap.At(1, 6).Ch, 0);
  Fill(7, '.');
  DrawFontTextNoWrap(60, 3, "BBB");
  EXPECT_EQ(Ch(1, 6), '.');
}

TEST_F(GlyphTest, AnOutlineFontDrawsNoText) {
  // An outline font holding a 'B' glyph still draws nothing, on screen or into the image.
  ASSERT_TRUE(LoadFontFile(Write("o.tdf", Collection({TFontSpec{"O", FontOutline, 1, {{'B', kBlockB}}}}))));
  Fill(7, '.');
  DrawFontText(1, 1, "BBB");
  EXPECT_EQ(Row(1, 1, 10), "..........");
  TConsoleImageRec Image{};
  PutFontText(Image, 1, 1, "BBB");
  EXPECT_EQ(Image.At(1, 1).Ch, 0);
}

}  // namespace
