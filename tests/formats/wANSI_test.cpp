/*
 * Tests the SAUCE metadata helpers: building a record in memory, reading one from the last 128
 * bytes of a file, checking its ID, and filtering text to printable bytes. SauceBytes clears a
 * record, sets its fields and returns the struct's raw bytes. Tests append those bytes to an art
 * body for ReadSauce, or parse them back with SauceFromBytes. The ReadSauce cases cover a present
 * record, no record, short files, missing paths and an unreadable file, each checking exactly what
 * is left in the output record.
 */
#include "wANSI.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "FormatsTestKit.h"
#include "OrdinaryUser.h"

namespace {

// A 128-byte SAUCE record with the given title and comment count.
std::string SauceBytes(const std::string& Version, const std::string& Title, Byte Comments) {
  // Clearing first gives every unset field a defined value before the chosen fields are copied in.
  RecSauceInfo R;
  ClearSauce(R);
  std::memcpy(R.ID, "SAUCE", 5);
  // Exactly two bytes are copied, so a version holding zero bytes, as in the "\0\0" case, survives
  // intact.
  std::memcpy(R.Version, Version.data(), 2);
  std::memcpy(R.Title, Title.data(), Title.size());
  R.FileSize = 1234;
  R.DataType = 1;
  R.FileType = 1;
  R.TInfo1 = 80;
  R.TInfo2 = 25;
  R.Comments = Comments;
  // The struct's own bytes become the record, so its layout must match the file layout; the
  // offsets test checks this.
  return std::string(reinterpret_cast<const char*>(&R), sizeof R);
}

// Bytes run 1 to 251 and repeat, and are never zero, so copied file bytes differ from zeros a
// reader leaves: index 250 holds 251, index 251 holds 1.
std::string Numbered(std::size_t N) {
  std::string S(N, '\0');
  for (std::size_t I = 0; I < N; ++I) S[I] = static_cast<char>(I % 251 + 1);
  return S;
}

}  // namespace

TEST(SauceRecord, FieldsSitAtTheirStandardOffsets) {
  std::string B = SauceBytes("00", "Title", 3);
  RecSauceInfo R;
  ASSERT_TRUE(SauceFromBytes(reinterpret_cast<const Byte*>(B.data()), B.size(), R));
  EXPECT_EQ(std::string(R.Title, 5), "Title");
  EXPECT_EQ(B.substr(7, 5), "Title");
  // FileSize is little-endian: 1234 is 4*256+210, so byte 90 holds 210 and byte 91 holds 4.
  EXPECT_EQ(static_cast<Byte>(B[90]), 1234 % 256);
  EXPECT_EQ(static_cast<Byte>(B[91]), 1234 / 256);
  EXPECT_EQ(B[96], 80);
  EXPECT_EQ(B[98], 25);
  EXPECT_EQ(B[104], 3);
  EXPECT_EQ(+R.FileSize, 1234);
  EXPECT_EQ(+R.TInfo2, 25);
  EXPECT_EQ(R.Comments, 3);
}

class ReadSauceTest : public TempDirTest {};

TEST_F(ReadSauceTest, RecordAtTheEndIsReadWhateverItsVersion) {
  for (const char* Version : {"00", "99", "\0\0"}) {
    std::string Body = "\x1b[0mHello\x1a";
    WriteAll(Path("a.ans"), Body + SauceBytes(std::string(Version, 2), "Art", 0));
    RecSauceInfo R;
    // Filling with 0xEE exposes any field that ReadSauce fails to overwrite.
    std::memset(&R, 0xEE, sizeof R);
    EXPECT_TRUE(ReadSauce(Path("a.ans"), R)) << Version;
    EXPECT_EQ(std::string(R.Title, 3), "Art");
    EXPECT_EQ(std::string(R.Version, 2), std::string(Version, 2));
  }
}

TEST_F(ReadSauceTest, FileWithoutRecordGivesItsLast128Bytes) {
  std::string Data = Numbered(300);
  WriteAll(Path("plain.ans"), Data);
  RecSauceInfo R;
  EXPECT_FALSE(ReadSauce(Path("plain.ans"), R));
  // For a 300-byte file, the last 128 bytes start at offset 172.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&R), 128), Data.substr(172, 128));
}

TEST_F(ReadSauceTest, MissingFileOrDirectoryLeavesRecordUntouched) {
  std::filesystem::create_directory(Path("dir"));
  // The empty path is tested too, alongside a missing file and a directory.
  for (std::string Name : {Path("none.ans"), Path("dir"), std::string()}) {
    RecSauceInfo R;
    std::memset(&R, 0xEE, sizeof R);
    EXPECT_FALSE(ReadSauce(Name, R)) << Name;
    for (std::size_t I = 0; I < sizeof R; ++I)
      ASSERT_EQ(reinterpret_cast<const Byte*>(&R)[I], 0xEE) << Name << " byte " << I;
  }
}

// Files shorter than a record cannot carry one, even when they begin with "SAUCE".
TEST_F(ReadSauceTest, ShortFilesNeverCarryARecord) {
  for (const std::string& Data :
       {std::string(), std::string("SAUCE"), std::string("SAUCE00") + std::string(100, 'x'),
        SauceBytes("00", "t", 0).substr(0, 127)}) {
    WriteAll(Path("short.ans"), Data);
    RecSauceInfo R;
    std::memset(&R, 0xEE, sizeof R);
    EXPECT_FALSE(ReadSauce(Path("short.ans"), R)) << Data.size();
    const Byte* P = reinterpret_cast<const Byte*>(&R);
    // A short file's bytes fill the front of the record and the rest is zeroed, unlike the
    // untouched record a missing file leaves.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(P), Data.size()), Data);
    for (std::size_t I = Data.size(); I < sizeof R; ++I) ASSERT_EQ(P[I], 0) << I;
  }
}

TEST_F(ReadSauceTest, UnreadableFileGivesZeroedRecord) {
  WriteAll(Path("locked.ans"), "x" + SauceBytes("00", "t", 0));
  std::filesystem::permissions(Path("locked.ans"), std::filesystem::perms::none);
  // Running as an ordinary user means the cleared permissions actually block the read.
  ordinary_user::GiveToOrdinaryUser(Dir);
  ordinary_user::RunAsOrdinaryUser([&] {
    RecSauceInfo R;
    std::memset(&R, 0xEE, sizeof R);
    EXPECT_FALSE(ReadSauce(Path("locked.ans"), R));
    for (std::size_t I = 0; I < sizeof R; ++I) ASSERT_EQ(reinterpret_cast<const Byte*>(&R)[I], 0);
  });
}

TEST(SauceRecord, CorpusRecordsMatchTheirPublishedFields) {
  std::string Corpus = TARVELLO_CORPUS;
  // The corpus path is fixed at build time, and the test skips when it is absent.
  if (!std::filesystem::exists(Corpus)) GTEST_SKIP() << "no corpus";
  struct Case {
    const char* File;
    bool Has;
    const char* Title;
    int Width, Height, Comments, FileSize;
  } Cases[] = {
      {"ansi/retrotxtgo/retrotxt.ans", true, "RetroTxt logo", 80, 31, 3, 7775},
      {"ansi/retrotxtgo/convert_test.ans", true, "Hello world", 20, 5, 1, 110},
      {"ansi/iniquity/drm-schm.ans", true, "iniquity headers", 0, 0, 0, 3475},
      {"ansi/enigma-bbs/MATRIX.ANS", true, "", 80, 24, 0, 5012},
      {"ansi/iniquity/welcome.ans", false, "", 0, 0, 0, 0},
  };
  for (const Case& C : Cases) {
    RecSauceInfo R;
    EXPECT_EQ(ReadSauce(Corpus + "/" + C.File, R), C.Has) << C.File;
    // Files without a record have no fields to compare.
    if (!C.Has) continue;
    std::string Title(R.Title, sizeof R.Title);
    // Only the prefix is compared, since the title field is padded to its full width.
    EXPECT_EQ(Title.substr(0, std::strlen(C.Title)), C.Title) << C.File;
    EXPECT_EQ(+R.TInfo1, C.Width) << C.File;
    EXPECT_EQ(+R.TInfo2, C.Height) << C.File;
    EXPECT_EQ(R.Comments, C.Comments) << C.File;
    EXPECT_EQ(+R.FileSize, C.FileSize) << C.File;
  }
}

TEST(SauceRecord, IsSauceRecordLooksAtTheFirstFiveCharacters) {
  RecSauceInfo R;
  ClearSauce(R);
  EXPECT_FALSE(IsSauceRecord(R));
  std::memcpy(R.ID, "SAUCE", 5);
  EXPECT_TRUE(IsSauceRecord(R));
  // A lowercase last letter fails the check, so the ID match is case-sensitive.
  R.ID[4] = 'e';
  EXPECT_FALSE(IsSauceRecord(R));
}

TEST(FilterPrintable, KeepsOnly32To125) {
  struct Case {
    std::string In, Out;
  } Cases[] = {
      {"A~B\tC", "ABC"},
      {"", ""},
      {Bytes("a\0b\x7f" "c\x80\xff}| "), "abc}| "},
      {std::string(300, 'x'), std::string(300, 'x')},
  };
  // '~' (126), tab, DEL and high bytes are dropped, while space (32) and '}' (125) are kept.
  for (const Case& C : Cases) EXPECT_EQ(FilterPrintable(C.In), C.Out) << C.In;
}
