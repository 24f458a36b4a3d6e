// The document's files: the native multi-layer file, the all-layers export,
// the ANSI document import, the SAUCE comment block and the undo snapshots.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "EditorFixture.h"
#include "wAnsiImport.h"
#include "wExport.h"
#include "wExportAll.h"
#include "wFileCmds.h"
#include "wFileIO.h"
#include "wNativeFile.h"
#include "wSafeWrite.h"
#include "wScratchFiles.h"
#include "wUndo.h"

namespace {

RecSauceInfo MakeSauce(const char* Title, Byte Comments) {
  RecSauceInfo R;
  ClearSauce(R);
  std::memcpy(R.ID, "SAUCE", 5);
  std::memcpy(R.Version, "00", 2);
  std::memcpy(R.Title, Title, std::strlen(Title));
  R.FileSize = 999;
  R.Comments = Comments;
  return R;
}

std::string RecordBytes(const RecSauceInfo& R) { return std::string(reinterpret_cast<const char*>(&R), sizeof R); }

// N lines, line k starting with the letter of k and ending in CR LF.
std::string NumberedLines(int N) {
  std::string S;
  for (int K = 1; K <= N; ++K) S += "L" + std::to_string(K) + "\r\n";
  return S;
}

std::string RowStart(const TConsoleImageRec& I, int Row, int Len) {
  std::string S;
  for (int X = 1; X <= Len; ++X) S += static_cast<char>(I.At(X, Row).Ch);
  return S;
}

}  // namespace

class FileCmdsTest : public EditorTest {
 protected:
  void AddLayers(int Total) {
    while (LayerCount < Total) AddLayer("Layer #" + std::to_string(LayerCount + 1));
  }
  // Marks layer L so it can be recognised after a load.
  void Mark(int L, char Ch) { LayerImages[L].At(1, 1) = {0x1E, static_cast<Byte>(Ch)}; }
  char MarkOf(int L) { return static_cast<char>(LayerImages[L].At(1, 1).Ch); }
};

TEST_F(FileCmdsTest, NativeFileHoldsEveryLayerAndTheRecordWhenThereIsOne) {
  AddLayers(3);
  EXPECT_EQ(AllLayersFileBytes().size(), 24405u);
  HasSauce = true;
  DocSauce = MakeSauce("Three", 0);
  const std::string Bytes = AllLayersFileBytes();
  ASSERT_EQ(Bytes.size(), 24533u);
  EXPECT_EQ(Bytes.substr(24405), RecordBytes(DocSauce));
  EXPECT_EQ(Bytes.substr(8135, 128), std::string(reinterpret_cast<const char*>(&LayerRecs[2]), 128));
}

TEST_F(FileCmdsTest, NativeFileRoundTripIntoAFreshDocument) {
  AddLayers(3);
  Mark(1, 'a');
  Mark(2, 'b');
  Mark(3, 'c');
  HasSauce = true;
  DocSauce = MakeSauce("Trip", 0);
  WriteFile("doc.tvl", AllLayersFileBytes());
  const RecSauceInfo Saved = DocSauce;
  ResetDocument();
  AddLayer("unused");
  LayerCount = 0;
  AddLayer("Layer #1");
  CurLayer = 1;
  ClearDocSauce();
  RecSauceInfo S;
  ASSERT_TRUE(LoadAllLayersFile((Dir / "doc.tvl").string(), 1, S));
  EXPECT_EQ(LayerCount, 3);
  EXPECT_TRUE(HasSauce);
  EXPECT_EQ(std::memcmp(&S, &Saved, sizeof S), 0);
  EXPECT_EQ(std::string() + MarkOf(1) + MarkOf(2) + MarkOf(3), "abc");
  EXPECT_EQ(LayerName(LayerRecs[3]), "Layer #3");
}

TEST_F(FileCmdsTest, NativeFileFillsFromTheCurrentLayerOn) {
  // A two-layer file into layer 3 of 5: layers 3 and 4 replaced, none added.
  AddLayers(2);
  Mark(1, 'x');
  Mark(2, 'y');
  WriteFile("two.tvl", AllLayersFileBytes());
  AddLayers(5);
  for (int L = 1; L <= 5; ++L) Mark(L, static_cast<char>('0' + L));
  RecSauceInfo S;
  ASSERT_TRUE(LoadAllLayersFile((Dir / "two.tvl").string(), 3, S));
  EXPECT_EQ(LayerCount, 5);
  EXPECT_EQ(std::string() + MarkOf(1) + MarkOf(2) + MarkOf(3) + MarkOf(4) + MarkOf(5), "12xy5");
  EXPECT_FALSE(HasSauce);
  // A three-layer file into layer 4 of 4 adds layers 5 and 6.
  while (LayerCount > 3) DeleteLayer(LayerCount);
  WriteFile("three.tvl", AllLayersFileBytes());
  AddLayers(4);
  ASSERT_TRUE(LoadAllLayersFile((Dir / "three.tvl").string(), 4, S));
  EXPECT_EQ(LayerCount, 6);
  // An empty file reads no record.
  WriteFile("empty.tvl", "");
  EXPECT_TRUE(LoadAllLayersFile((Dir / "empty.tvl").string(), 1, S));
  EXPECT_EQ(LayerCount, 6);
}

TEST_F(FileCmdsTest, DamagedNativeFilesChangeNothing) {
  AddLayers(2);
  Mark(1, 'k');
  const std::string Good = AllLayersFileBytes();
  HasSauce = true;
  DocSauce = MakeSauce("Keep", 0);
  const std::string Cases[] = {
      Good.substr(0, 8134),                     // a short record
      Good + "x",                               // a byte too many
      Good.substr(0, 8135 + 100) + RecordBytes(MakeSauce("t", 0)),  // short record before SAUCE
  };
  for (const std::string& Bad : Cases) {
    WriteFile("bad.tvl", Bad);
    RecSauceInfo S = DocSauce;
    EXPECT_FALSE(LoadAllLayersFile((Dir / "bad.tvl").string(), 1, S)) << Bad.size();
    EXPECT_EQ(LayerCount, 2);
    EXPECT_EQ(MarkOf(1), 'k');
    EXPECT_TRUE(HasSauce);
    EXPECT_EQ(std::string(S.Title, 4), "Keep");
  }
  RecSauceInfo S;
  EXPECT_FALSE(LoadAllLayersFile((Dir / "missing.tvl").string(), 1, S));
}

TEST_F(FileCmdsTest, MoreThanThirtyLayersAreSkippedWithANote) {
  std::string Bytes;
  TLayerRec Rec{};
  TConsoleImageRec Image{};
  ClearImage(Image);
  for (int K = 1; K <= 33; ++K) {
    Rec.Index = static_cast<Byte>(K);
    Bytes += LayerFileBytes(Image, Rec);
  }
  WriteFile("many.tvl", Bytes);
  Queue(" ");  // the note's key
  RecSauceInfo S;
  ASSERT_TRUE(LoadAllLayersFile((Dir / "many.tvl").string(), 1, S));
  EXPECT_EQ(LayerCount, 30);
  EXPECT_EQ(LayerRecs[30].Index, 30);
  EXPECT_TRUE(Keys.Done());
}

// The bytes of a native file split into layers and a SAUCE record.
TEST(NativeLayersFromBytes, RecordsTailsAndLimits) {
  // N records, record k marked with the letter 'a' + k - 1 at (1, 1); the
  // last image's last bytes can be made to read "SAUCE".
  auto Records = [](int N, bool SauceLookAlike = false) {
    std::string Bytes;
    for (int K = 1; K <= N; ++K) {
      TLayerRec Rec{};
      Rec.Index = static_cast<Byte>(K);
      TConsoleImageRec Image{};
      ClearImage(Image);
      Image.At(1, 1).Ch = static_cast<Byte>('a' + (K - 1) % 26);
      Bytes += LayerFileBytes(Image, Rec);
    }
    if (SauceLookAlike) Bytes.replace(Bytes.size() - SauceRecordSize, 5, "SAUCE");
    return Bytes;
  };
  const std::string Sauce = RecordBytes(MakeSauce("Tail", 0));
  const struct {
    const char* Name;
    std::string Bytes;
    std::size_t Max;
    bool Ok;
    std::size_t Layers, Skipped;
    bool HasSauce;
  } Cases[] = {
      {"whole records", Records(2), 30, true, 2, 0, false},
      {"one record", Records(1), 30, true, 1, 0, false},
      {"no bytes", "", 30, true, 0, 0, false},
      {"a SAUCE tail", Records(2) + Sauce, 30, true, 2, 0, true},
      {"a SAUCE record alone", Sauce, 30, true, 0, 0, true},
      {"an image ending in SAUCE", Records(2, true), 30, true, 2, 0, false},
      {"a short tail", Records(2) + std::string(50, 'x'), 30, false, 0, 0, false},
      {"a tail of 128 bytes without SAUCE", Records(2) + std::string(128, 'x'), 30, false, 0, 0, false},
      {"a short record before SAUCE", Records(2).substr(0, 8135 + 100) + Sauce, 30, false, 0, 0, false},
      {"more than 30 layers", Records(33), 30, true, 30, 3, false},
      {"more than room, SAUCE kept", Records(5) + Sauce, 2, true, 2, 3, true},
  };
  for (const auto& C : Cases) {
    TNativeLayers Out;
    const bool Ok =
        NativeLayersFromBytes(reinterpret_cast<const Byte*>(C.Bytes.data()), C.Bytes.size(), C.Max, Out);
    EXPECT_EQ(Ok, C.Ok) << C.Name;
    if (!Ok) continue;
    ASSERT_EQ(Out.Images.size(), C.Layers) << C.Name;
    ASSERT_EQ(Out.Recs.size(), C.Layers) << C.Name;
    EXPECT_EQ(Out.Skipped, C.Skipped) << C.Name;
    EXPECT_EQ(Out.HasSauce, C.HasSauce) << C.Name;
    if (C.HasSauce) {
      EXPECT_EQ(std::string(Out.Sauce.Title, 4), "Tail") << C.Name;
    }
    for (std::size_t K = 0; K < C.Layers; ++K) {
      EXPECT_EQ(Out.Images[K].At(1, 1).Ch, 'a' + K % 26) << C.Name << " layer " << K + 1;
      EXPECT_EQ(Out.Recs[K].Index, K + 1) << C.Name << " layer " << K + 1;
    }
  }
}

TEST_F(FileCmdsTest, AllLayersExportWritesEveryRowWithoutBreaksAtFullRows) {
  AddLayers(3);
  std::string Text = AllLayersAnsiBytes(PrepNone, 1);
  EXPECT_EQ(Text, "\x1b[0;37m\x1b[40m" + std::string(75 * 80, ' '));
  SaveToCursor = true;
  Text = AllLayersAnsiBytes(PrepClearScreen, 10);
  EXPECT_EQ(Text, "\x1b[2J\x1b[0;37m\x1b[40m" + std::string(60 * 80, ' '));
  SaveToCursor = false;
  // One layer gives the bytes of Save As in ANSI.
  while (LayerCount > 1) DeleteLayer(LayerCount);
  Mark(1, 'q');
  EXPECT_EQ(AllLayersAnsiBytes(PrepHome, 1), AnsiFileBytes(LayerImages[1], PrepHome, 25));
}

// A layer whose last row ends in unwritten cells ends that row with CR LF,
// so the next layer still starts on a line of its own; bit 7 going off
// between layers resets.
TEST_F(FileCmdsTest, LayerEndingInUnwrittenCellsEndsItsLastRow) {
  AddLayers(2);
  std::memset(&LayerImages[1].Data.Line[24], 0, sizeof(TConsoleLineRec));
  LayerImages[1].At(1, 25) = {0x9F, 'x'};
  LayerImages[2].At(1, 1) = {0x1F, 'y'};
  const std::string Text = AllLayersAnsiBytes(PrepNone, 1);
  EXPECT_NE(Text.find("\x1b[44;5mx\r\n\x1b[0;37m\x1b[44m\x1b[1;37my"), std::string::npos);
}

TEST_F(FileCmdsTest, ColourStateRunsOnIntoTheNextLayer) {
  AddLayers(2);
  for (int X = 1; X <= 80; ++X) LayerImages[1].At(X, 25) = {0x1E, 'x'};
  LayerImages[2].At(1, 1) = {0x1E, 'y'};
  const std::string Text = AllLayersAnsiBytes(PrepNone, 1);
  EXPECT_NE(Text.find(std::string(80, 'x') + "y"), std::string::npos);
}

TEST_F(FileCmdsTest, ExportAppendsCommentBlockAndRecordThatAgree) {
  HasSauce = true;
  DocSauce = MakeSauce("Exported", 5);
  SauceComments = {"first line", std::string(64, 'c')};
  const std::string Text = AllLayersAnsiBytes(PrepNone, 1);
  const std::size_t Art = 80 * 25 + 12;
  ASSERT_EQ(Text.size(), Art + 1 + 5 + 128 + 128);
  EXPECT_EQ(Text[Art], '\x1a');
  EXPECT_EQ(Text.substr(Art + 1, 5), "COMNT");
  EXPECT_EQ(Text.substr(Art + 6, 64), "first line" + std::string(54, ' '));
  RecSauceInfo R;
  ASSERT_TRUE(SauceFromBytes(reinterpret_cast<const Byte*>(Text.data()), Text.size(), R));
  EXPECT_EQ(R.Comments, 2);
  EXPECT_EQ(+R.FileSize, static_cast<std::int32_t>(Art));
  EXPECT_EQ(std::string(R.Title, 8), "Exported");
  // Read back: the art stops at SUB and the comment lines come back.
  const std::vector<std::string> Back = {"first line" + std::string(54, ' '), std::string(64, 'c')};
  EXPECT_EQ(SauceCommentsFromTail(reinterpret_cast<const Byte*>(Text.data()), Text.size(), R.Comments), Back);
  // Without comment lines only SUB and the record follow.
  SauceComments.clear();
  const std::string Plain = AllLayersAnsiBytes(PrepNone, 1);
  EXPECT_EQ(Plain.size(), Art + 1 + 128);
  // Without a record nothing follows.
  HasSauce = false;
  EXPECT_EQ(AllLayersAnsiBytes(PrepNone, 1).size(), Art);
}

TEST_F(FileCmdsTest, CommentBlockIsReadOnlyWhereTheRecordSaysItIs) {
  const std::string Rec2 = RecordBytes(MakeSauce("c", 2));
  const std::string Lines = std::string(64, 'a') + std::string(64, 'b');
  struct Case {
    const char* Name;
    std::string File;
    std::size_t Lines;
  } Cases[] = {
      {"block before the record", "art\x1a" "COMNT" + Lines + Rec2, 2},
      {"no COMNT", "art\x1a" "XXXXX" + Lines + Rec2, 0},
      {"file too short for the count", "COMNT" + std::string(64, 'a') + RecordBytes(MakeSauce("c", 2)), 0},
      {"count larger than the file", "COMNT" + RecordBytes(MakeSauce("c", 255)), 0},
  };
  for (const Case& C : Cases) {
    WriteFile("c.ans", C.File);
    RecSauceInfo R;
    ASSERT_TRUE(ReadSauce((Dir / "c.ans").string(), R)) << C.Name;
    auto Got = ReadSauceComments((Dir / "c.ans").string(), R.Comments);
    EXPECT_EQ(Got.size(), C.Lines) << C.Name;
    if (C.Lines == 2) {
      EXPECT_EQ(Got[0], std::string(64, 'a'));
      EXPECT_EQ(Got[1], std::string(64, 'b'));
    }
  }
}

TEST_F(FileCmdsTest, TallAnsiFileSpreadsOverLayersOnYes) {
  WriteFile("pic.ans", NumberedLines(60));
  Queue("Y");
  RecSauceInfo S;
  ASSERT_TRUE(LoadAnsiDocument((Dir / "pic.ans").string(), S));
  ASSERT_EQ(LayerCount, 3);
  EXPECT_EQ(RowStart(LayerImages[1], 1, 2), "L1");
  EXPECT_EQ(RowStart(LayerImages[2], 1, 3), "L26");
  EXPECT_EQ(RowStart(LayerImages[3], 10, 3), "L60");
  EXPECT_EQ(LayerImages[3].At(1, 11).Ch, ' ');
  EXPECT_EQ(LayerName(LayerRecs[2]), "pic #2");
  EXPECT_EQ(LayerName(LayerRecs[3]), "pic #3");
  EXPECT_FALSE(HasSauce);
}

TEST_F(FileCmdsTest, AnsiImportCases) {
  RecSauceInfo S;
  // 25 lines: no question, into the current layer.
  WriteFile("a25.ans", NumberedLines(25));
  ASSERT_TRUE(LoadAnsiDocument((Dir / "a25.ans").string(), S));
  EXPECT_EQ(LayerCount, 1);
  EXPECT_EQ(RowStart(LayerImages[1], 25, 3), "L25");
  // 50 lines with Yes: exactly two layers.
  WriteFile("a50.ans", NumberedLines(50));
  Queue("Y");
  ASSERT_TRUE(LoadAnsiDocument((Dir / "a50.ans").string(), S));
  EXPECT_EQ(LayerCount, 2);
  // 60 lines into a three-layer document: no layer added, names kept, the
  // rows under the short last run kept.
  AddLayers(3);
  LayerImages[3].At(1, 20) = {7, 'k'};
  WriteFile("a60.ans", NumberedLines(60));
  Queue("Y");
  ASSERT_TRUE(LoadAnsiDocument((Dir / "a60.ans").string(), S));
  EXPECT_EQ(LayerCount, 3);
  EXPECT_EQ(LayerName(LayerRecs[3]), "Layer #3");
  EXPECT_EQ(LayerImages[3].At(1, 20).Ch, 'k');
  // No: the current layer takes lines 1 to 25.
  CurLayer = 2;
  Queue("N");
  ASSERT_TRUE(LoadAnsiDocument((Dir / "a60.ans").string(), S));
  EXPECT_EQ(RowStart(LayerImages[2], 1, 2), "L1");
  EXPECT_EQ(RowStart(LayerImages[2], 25, 3), "L25");
  EXPECT_TRUE(Keys.Done());
}

TEST_F(FileCmdsTest, AnsiImportReadsTheSauceRecordAndNeverDrawsIt) {
  WriteFile("s.ans", std::string("hi\x1a") + RecordBytes(MakeSauce("Behind", 0)));
  RecSauceInfo S;
  ClearSauce(S);
  ASSERT_TRUE(LoadAnsiDocument((Dir / "s.ans").string(), S));
  EXPECT_TRUE(HasSauce);
  EXPECT_EQ(std::string(S.Title, 6), "Behind");
  EXPECT_EQ(RowStart(LayerImages[1], 1, 2), "hi");
  EXPECT_EQ(LayerImages[1].At(3, 1).Ch, 0);
  EXPECT_EQ(LayerImages[1].At(1, 2).Ch, ' ');
  // A missing file changes nothing, not even the SAUCE state.
  EXPECT_FALSE(LoadAnsiDocument((Dir / "none.ans").string(), S));
  EXPECT_TRUE(HasSauce);
}

TEST_F(FileCmdsTest, PictureTallerThanThirtyLayersKeepsWhatFits) {
  WriteFile("tall.ans", NumberedLines(800));
  Queue("Y ");
  RecSauceInfo S;
  ASSERT_TRUE(LoadAnsiDocument((Dir / "tall.ans").string(), S));
  EXPECT_EQ(LayerCount, 30);
  EXPECT_EQ(RowStart(LayerImages[30], 25, 4), "L750");
  EXPECT_TRUE(Keys.Done());
}

// ---- undo snapshots -----------------------------------------------------------

class UndoTest : public FileCmdsTest {};

TEST_F(UndoTest, TenthTypedKeyWritesTheLayerAsItWasBeforeIt) {
  Type("abcdefghi");
  EXPECT_FALSE(std::filesystem::exists(Dir / "undo1.ans"));
  Type("j");
  ASSERT_TRUE(std::filesystem::exists(Dir / "undo1.ans"));
  TConsoleImageRec I;
  ASSERT_TRUE(LoadAnsiFile((Dir / "undo1.ans").string(), I));
  EXPECT_EQ(RowStart(I, 1, 10), "abcdefghi ");
}

TEST_F(UndoTest, InsertModeTypingWritesOnTheFifthKey) {
  // Weight 4 a key: 1 + 5 x 4 = 21.
  GrChar.InsertMode = true;
  Type("abcd");
  EXPECT_FALSE(std::filesystem::exists(Dir / "undo1.ans"));
  Type("e");
  EXPECT_TRUE(std::filesystem::exists(Dir / "undo1.ans"));
}

TEST_F(UndoTest, WeightTwentyCommandsWriteTheRingInTurn) {
  for (int K = 1; K <= 20; ++K) {
    SaveUndoSnapshot(20, LayerImages[1]);
    WritePendingUndoFile();
  }
  for (int N = 1; N <= 19; ++N) EXPECT_TRUE(std::filesystem::exists(Dir / ("undo" + std::to_string(N) + ".ans"))) << N;
  EXPECT_FALSE(std::filesystem::exists(Dir / "undo20.ans"));
  EXPECT_EQ(Undo.Index, 2);  // the twentieth went to number 1 again
}

// What every snapshot file holds after snapshots and idle passes of the
// key loop in a given order. In Steps a capital letter puts that letter in
// the layer's first cell, "s" takes a snapshot (weight 20) and "i" is an
// idle pass; Want lists the first cell of undo1.ans, undo2.ans ... and the
// next number has no file.
TEST_F(UndoTest, EachSnapshotFileHoldsTheLayerAsItWasWhenItsSnapshotWasTaken) {
  struct Case {
    const char* Steps;
    std::string Want;
  } Cases[] = {
      {"", ""},
      {"As", ""},  // not written before an idle pass
      {"Asi", "A"},
      {"AsiBsi", "AB"},
      {"AsBsi", "AB"},      // a snapshot taken while the last waits writes that one first
      {"AsBsCsi", "ABC"},
      {"AsBsCs", "AB"},     // the newest still waits
      {"AsZi", "A"},        // the layer changed after the snapshot: the file keeps the snapshot
      {"AsiiBsii", "AB"},   // an idle pass with nothing waiting writes nothing
      {"AsBsiCsiDsEsi", "ABCDE"},
  };
  for (const Case& C : Cases) {
    ResetUndo();
    for (int N = 1; N <= 20; ++N) std::filesystem::remove(Dir / ("undo" + std::to_string(N) + ".ans"));
    for (const char* P = C.Steps; *P; ++P) {
      if (*P == 's')
        SaveUndoSnapshot(20, LayerImages[1]);
      else if (*P == 'i')
        WritePendingUndoFile();
      else
        LayerImages[1].At(1, 1) = {7, static_cast<Byte>(*P)};
    }
    for (std::size_t N = 1; N <= C.Want.size() + 1; ++N) {
      const std::filesystem::path F = Dir / ("undo" + std::to_string(N) + ".ans");
      if (N > C.Want.size()) {
        EXPECT_FALSE(std::filesystem::exists(F)) << C.Steps << ": " << F;
        continue;
      }
      TConsoleImageRec I;
      ASSERT_TRUE(LoadAnsiFile(F.string(), I)) << C.Steps << ": " << F;
      EXPECT_EQ(I.At(1, 1).Ch, C.Want[N - 1]) << C.Steps << ": " << F;
    }
  }
}

// The temporary file of a save is a scratch file too, in a slot of its own:
// a save between snapshots leaves every snapshot file this run's, so each
// goes when the run ends.
TEST_F(UndoTest, ASaveBetweenSnapshotsLeavesEverySnapshotFileToGoAtTheEnd) {
  SaveUndoSnapshot(20, LayerImages[1]);
  WritePendingUndoFile();
  ASSERT_TRUE(WriteFileSafely((Dir / "pic.ans").string(), "saved"));
  SaveUndoSnapshot(20, LayerImages[1]);
  ASSERT_TRUE(WriteFileSafely((Dir / "pic.ans").string(), "saved again"));
  WritePendingUndoFile();
  ASSERT_TRUE(std::filesystem::exists(Dir / "undo1.ans"));
  ASSERT_TRUE(std::filesystem::exists(Dir / "undo2.ans"));
  RemoveScratchFiles();
  EXPECT_FALSE(std::filesystem::exists(Dir / "undo1.ans"));
  EXPECT_FALSE(std::filesystem::exists(Dir / "undo2.ans"));
  EXPECT_EQ(ReadFile("pic.ans"), "saved again");
}

TEST_F(UndoTest, FilesOfOthersAreNeitherOverwrittenNorDeleted) {
  WriteFile("undo1.ans", "not ours");
  WriteFile("undo20.ans", "not ours either");
  SaveUndoSnapshot(20, LayerImages[1]); WritePendingUndoFile();
  EXPECT_EQ(ReadFile("undo1.ans"), "not ours");
  EXPECT_TRUE(std::filesystem::exists(Dir / "undo2.ans"));
  DeleteUndoFiles();
  EXPECT_FALSE(std::filesystem::exists(Dir / "undo2.ans"));
  EXPECT_EQ(ReadFile("undo1.ans"), "not ours");
  EXPECT_EQ(ReadFile("undo20.ans"), "not ours either");
}

TEST_F(UndoTest, CtrlZStepsBackThroughTheSnapshots) {
  LayerImages[1].At(1, 1) = {7, 'A'};
  SaveUndoSnapshot(20, LayerImages[1]); WritePendingUndoFile();
  LayerImages[1].At(1, 1) = {7, 'B'};
  SaveUndoSnapshot(20, LayerImages[1]); WritePendingUndoFile();
  LayerImages[1].At(1, 1) = {7, 'C'};
  Modified = false;
  Type("\x1a");
  EXPECT_EQ(LayerImages[1].At(1, 1).Ch, 'B');
  EXPECT_TRUE(Modified);
  Type("\x1a");
  EXPECT_EQ(LayerImages[1].At(1, 1).Ch, 'A');
  Type("\x1a");  // nothing left
  EXPECT_EQ(LayerImages[1].At(1, 1).Ch, 'A');
  // Nothing written yet: nothing changes.
  ResetUndo();
  LayerImages[1].At(1, 1) = {7, 'Z'};
  Type("\x1a");
  EXPECT_EQ(LayerImages[1].At(1, 1).Ch, 'Z');
}

// ---- the commands, answered through their dialogs ----------------------------

class FileCommandTest : public FileCmdsTest {
 protected:
  // The keys of the save dialog that type Name into its name field.
  static std::string NameKeys(const std::string& Name) { return "\t\t\x19" + Name + "\r"; }
  // The keys of the open dialog that list only Name and pick it.
  static std::string OpenKeys(const std::string& Name) { return "\t\t\x19" + Name + "\r\t\t\r"; }
};

TEST_F(FileCommandTest, SaveAsWritesTheLayerAndTakesTheName) {
  Type("12");
  Queue("\r" + NameKeys("one.ans") + "\r");  // ANSI, the name, preparation None
  SaveAsDialog(CurLayerImage());
  EXPECT_TRUE(Keys.Done());
  EXPECT_EQ(ReadFile("one.ans"), AnsiFileBytes(LayerImages[1], PrepNone, 25));
  EXPECT_FALSE(Modified);
  EXPECT_EQ(NamePart(DocFileName), "one.ans");
  // Mystic and text: the name as typed, the current layer only.
  AddLayers(2);
  Modified = true;
  Queue(std::string("\x1b[B\r") + NameKeys("two.mys") + "\x1b[B\x1b[B\x1b[B\x1b[B\r");  // Mystic, prep None
  ExportDialog();
  EXPECT_EQ(ReadFile("two.mys"), PipeFileBytes(LayerImages[1], 5, 25));
  EXPECT_EQ(NamePart(DocFileName), "two.mys");
}

TEST_F(FileCommandTest, OnlyAFileOfTheWholeDocumentClearsTheModifiedFlag) {
  const std::string Down = "\x1b[B";
  struct Case {
    const char* Name;
    bool Export;
    std::string Format;  // the format picker's keys
    std::string After;   // the preparation picker's keys, when it asks
    int Layers;
    bool StillModified;
    bool Before = true;  // the flag before the save
  } Cases[] = {
      {"a1.ans", false, "\r", "\r", 1, false},
      {"a2.ans", false, "\r", "\r", 2, true},
      {"m2.mys", false, Down + "\r", Down + Down + Down + Down + "\r", 2, true},
      {"t2.asc", false, Down + Down + "\r", "", 2, true},
      // A text file keeps no colours: the flag stays as it was.
      {"t1.asc", false, Down + Down + "\r", "", 1, true},
      {"t1u.asc", false, Down + Down + "\r", "", 1, false, false},
      {"et1.asc", true, Down + Down + "\r", "", 1, true},
      {"m1.mys", false, Down + "\r", Down + Down + Down + Down + "\r", 1, false},
      {"em2.mys", true, Down + "\r", Down + Down + Down + Down + "\r", 2, true},
      {"et2.asc", true, Down + Down + "\r", "", 2, true},
      {"ea2.ans", true, "\r", "\r", 2, false},  // every layer in the file
  };
  for (const Case& C : Cases) {
    while (LayerCount > 1) DeleteLayer(LayerCount);
    AddLayers(C.Layers);
    Modified = C.Before;
    Queue(C.Format + NameKeys(C.Name) + C.After);
    if (C.Export) ExportDialog();
    else SaveAsDialog(CurLayerImage());
    EXPECT_TRUE(Keys.Done()) << C.Name;
    EXPECT_TRUE(FileExists((Dir / C.Name).string())) << C.Name;
    EXPECT_EQ(NamePart(DocFileName), C.Name);
    EXPECT_EQ(Modified, C.StillModified) << C.Name;
  }
}

TEST_F(FileCommandTest, SaveFileOffersTheDocumentsNameAsANativeFile) {
  const struct {
    const char* Doc;
    const char* Offered;
  } Cases[] = {
      {"untitled.ans", "untitled.tvl"},
      {"/elsewhere/foo.ans", "foo.tvl"},
      {"notes", "notes.tvl"},
      {"a.b.ANS", "a.b.tvl"},
  };
  for (const auto& C : Cases) {
    DocFileName = C.Doc;
    Modified = true;
    Queue("\t\t\r");  // Enter in the name field: the offered name
    EXPECT_TRUE(SaveAllLayersFile()) << C.Doc;
    EXPECT_EQ(ReadFile(C.Offered), AllLayersFileBytes()) << C.Doc;
    EXPECT_FALSE(Modified) << C.Doc;
    EXPECT_EQ(DocFileName, C.Doc);
  }
  // Opened from foo.ans: the art file is not what Save File writes.
  WriteFile("foo.ans", "foo art");
  DocFileName = (Dir / "foo.ans").string();
  Queue("\t\t\ry");  // foo.tvl is there from before: overwrite? yes
  EXPECT_TRUE(SaveAllLayersFile());
  EXPECT_EQ(ReadFile("foo.ans"), "foo art");
  // A failed write: reported, the flag stays.
  std::filesystem::create_directory(Dir / "dir.tvl");
  Modified = true;
  Queue(NameKeys("dir.tvl") + "y ");  // overwrite? yes; the message's key
  EXPECT_FALSE(SaveAllLayersFile());
  EXPECT_TRUE(Keys.Done());
  EXPECT_TRUE(Modified);
}

TEST_F(FileCommandTest, OpenOffersToSaveUnsavedWorkFirst) {
  WriteFile("art.ans", "art");
  std::filesystem::create_directory(Dir / "dir.tvl");
  struct Case {
    const char* What;
    std::string Keys;
    bool Result, Opened;
  } Cases[] = {
      {"save cancelled", "y\x1b", false, false},
      {"save failed", "y" + NameKeys("dir.tvl") + "y ", false, false},
      {"saved", "y" + NameKeys("mine.tvl") + OpenKeys("art.ans"), true, true},
      {"not saved", "n" + OpenKeys("art.ans"), true, true},
  };
  for (const Case& C : Cases) {
    Modified = false;
    NewFile();
    AddLayers(2);
    Mark(1, 'x');
    Mark(2, 'y');
    Modified = true;
    Queue(C.Keys);
    EXPECT_EQ(OpenFile(), C.Result) << C.What;
    EXPECT_TRUE(Keys.Done()) << C.What;
    EXPECT_EQ(RowStart(LayerImages[1], 1, 3), C.Opened ? "art" : "x  ") << C.What;
    EXPECT_EQ(MarkOf(2), 'y') << C.What;
    EXPECT_EQ(Modified, !C.Opened) << C.What;
    EXPECT_EQ(NamePart(DocFileName), C.Opened ? "art.ans" : "untitled.ans") << C.What;
  }
  EXPECT_EQ(ReadFile("mine.tvl").size(), 2u * 8135);
  // Nothing unsaved: no question.
  Queue(OpenKeys("art.ans"));
  EXPECT_TRUE(OpenFile());
  EXPECT_TRUE(Keys.Done());
}

TEST_F(FileCommandTest, CancelledOrFailedSaveChangesNothing) {
  Type("1");
  ASSERT_TRUE(Modified);
  Queue("\x1b");  // Esc in the format picker
  SaveAsDialog(CurLayerImage());
  Queue("\r\x1b");  // Esc in the file dialog
  SaveAsDialog(CurLayerImage());
  EXPECT_TRUE(Modified);
  EXPECT_EQ(DocFileName, "untitled.ans");
  // A directory in the way: reported, the name and the flag stay.
  std::filesystem::create_directory(Dir / "dir.ans");
  Queue("\r" + NameKeys("dir.ans") + "y\r ");  // overwrite? yes; preparation; the message's key
  SaveAsDialog(CurLayerImage());
  EXPECT_TRUE(Keys.Done());
  EXPECT_TRUE(Modified);
  EXPECT_EQ(DocFileName, "untitled.ans");
  EXPECT_TRUE(std::filesystem::is_directory(Dir / "dir.ans"));
}

TEST_F(FileCommandTest, NewLeavesOneClearedLayerAndNoSauce) {
  AddLayers(5);
  Mark(1, 'x');
  HasSauce = true;
  DocSauce = MakeSauce("Old", 1);
  SauceComments = {"c"};
  DocFileName = "/x/old.ans";
  NewFile();
  EXPECT_EQ(LayerCount, 1);
  EXPECT_EQ(CurLayer, 1);
  EXPECT_EQ(LayerName(LayerRecs[1]), "Layer #1");
  EXPECT_EQ(LayerRecs[1].Index, 1);
  EXPECT_EQ(MarkOf(1), ' ');
  EXPECT_FALSE(HasSauce);
  EXPECT_TRUE(SauceComments.empty());
  EXPECT_EQ(DocSauce.ID[0], 0);
  EXPECT_EQ(DocFileName, "untitled.ans");
  EXPECT_FALSE(Modified);
}

TEST_F(FileCommandTest, NewStopsWhenTheOfferedSaveIsCancelled) {
  AddLayers(2);
  Mark(1, 'x');
  Modified = true;
  Queue("y\x1b");  // Save File? yes; then Esc in its dialog
  NewFile();
  EXPECT_EQ(LayerCount, 2);
  EXPECT_EQ(MarkOf(1), 'x');
  EXPECT_TRUE(Modified);
  // Saved: New goes on.
  Queue("y" + NameKeys("keep.tvl"));
  NewFile();
  EXPECT_EQ(ReadFile("keep.tvl").size(), 2u * 8135);
  EXPECT_EQ(LayerCount, 1);
  // No: New goes on without saving.
  Mark(1, 'z');
  Modified = true;
  Queue("n");
  NewFile();
  EXPECT_EQ(MarkOf(1), ' ');
  EXPECT_TRUE(Keys.Done());
}

TEST_F(FileCommandTest, OpenTakesTheDocumentNameSauceAndComments) {
  const std::string Lines = std::string(64, 'a') + std::string(64, 'b');
  WriteFile("art.ans", std::string("hi\x1a") + "COMNT" + Lines + RecordBytes(MakeSauce("Art", 2)));
  Modified = true;
  Queue("n" + OpenKeys("art.ans"));  // Save File? no
  EXPECT_TRUE(OpenFile());
  EXPECT_TRUE(HasSauce);
  EXPECT_EQ(std::string(DocSauce.Title, 3), "Art");
  ASSERT_EQ(SauceComments.size(), 2u);
  EXPECT_EQ(SauceComments[1], std::string(64, 'b'));
  EXPECT_EQ(NamePart(DocFileName), "art.ans");
  EXPECT_FALSE(Modified);
  EXPECT_EQ(RowStart(LayerImages[1], 1, 2), "hi");
  // A native file named with a mixed-case extension; it carries the record
  // (announcing 2 comment lines) but no comment block.
  AddLayers(2);
  Mark(2, 'n');
  WriteFile("b.TvL", AllLayersFileBytes());
  Mark(2, 'o');
  CurLayer = 2;
  Queue(OpenKeys("b.TvL"));
  EXPECT_TRUE(OpenFile());
  EXPECT_EQ(LayerCount, 3);  // layers 2 and 3 filled from the file
  EXPECT_EQ(MarkOf(3), 'n');
  EXPECT_TRUE(HasSauce);
  EXPECT_EQ(DocSauce.Comments, 2);
  EXPECT_TRUE(SauceComments.empty());
  // Cancelled: false, nothing changes.
  Queue("\x1b");
  EXPECT_FALSE(OpenFile());
  EXPECT_TRUE(Keys.Done());
}

TEST_F(FileCommandTest, OpenOfAnotherTypeOrADamagedFileChangesNothing) {
  Type("7");
  HasSauce = true;
  DocSauce = MakeSauce("Mine", 0);
  WriteFile("notes.txt", "hello");
  WriteFile("bad.tvl", std::string(9000, 'x'));
  // Nothing but a regular file is read: a FIFO's open would wait for a
  // writer, and a device may never end.
  ASSERT_EQ(mkfifo("pipe.ans", 0644), 0);
  ASSERT_EQ(mkfifo("pipe.tvl", 0644), 0);
  std::filesystem::create_symlink("/dev/zero", "zero.ans");
  std::filesystem::create_symlink("/dev/zero", "zero.tvl");
  std::filesystem::create_symlink("pipe.ans", "topipe.ans");
  for (const char* Name : {"notes.txt", "bad.tvl", "pipe.ans", "pipe.tvl", "zero.ans", "zero.tvl", "topipe.ans"}) {
    Queue("n" + OpenKeys(Name) + " ");  // Save File? no; the message's key
    EXPECT_TRUE(OpenFile()) << Name;
    EXPECT_EQ(RowStart(LayerImages[1], 1, 1), "7") << Name;
    EXPECT_EQ(DocFileName, "untitled.ans") << Name;
    EXPECT_TRUE(Modified) << Name;
    EXPECT_TRUE(HasSauce) << Name;
    EXPECT_EQ(std::string(DocSauce.Title, 4), "Mine") << Name;
  }
}

TEST_F(FileCommandTest, OpenIntoLayerKeepsNameAndSauce) {
  HasSauce = true;
  DocSauce = MakeSauce("Doc", 0);
  WriteFile("l.ans", std::string("xy\x1a") + RecordBytes(MakeSauce("Other", 0)));
  AddLayers(2);
  CurLayer = 2;
  Modified = false;
  Queue(OpenKeys("l.ans"));
  EXPECT_TRUE(OpenIntoLayer());
  EXPECT_EQ(RowStart(LayerImages[2], 1, 2), "xy");
  EXPECT_EQ(std::string(DocSauce.Title, 3), "Doc");
  EXPECT_EQ(DocFileName, "untitled.ans");
  EXPECT_TRUE(Modified);
  // The first layer of a native file, its record too.
  Mark(1, 'q');
  SetLayerName(LayerRecs[1], "First");
  WriteFile("m.tvl", AllLayersFileBytes());
  Queue(OpenKeys("m.tvl"));
  EXPECT_TRUE(OpenIntoLayer());
  EXPECT_EQ(MarkOf(2), 'q');
  EXPECT_EQ(LayerName(LayerRecs[2]), "First");
  // Another type, and anything but a regular file: reported, nothing changes.
  Modified = false;
  WriteFile("n.txt", "x");
  ASSERT_EQ(mkfifo("pipe.ans", 0644), 0);
  std::filesystem::create_symlink("/dev/zero", "zero.ans");
  std::filesystem::create_symlink("/dev/zero", "zero.tvl");
  for (const char* Name : {"n.txt", "pipe.ans", "zero.ans", "zero.tvl"}) {
    Queue(OpenKeys(Name) + " ");
    EXPECT_FALSE(OpenIntoLayer()) << Name;
    EXPECT_FALSE(Modified) << Name;
    EXPECT_EQ(MarkOf(2), 'q') << Name;
    EXPECT_EQ(LayerName(LayerRecs[2]), "First") << Name;
  }
  EXPECT_TRUE(Keys.Done());
}

TEST_F(FileCmdsTest, SauceRecordIsKeptWhenTheRecordsFillTheLayersUpToThirty) {
  // Records numbered 1..N, then a SAUCE record, read from layer First of a
  // document of Have layers.
  struct Case {
    int Have, First, Records, WantLayers;
    bool Note;  // records beyond the thirtieth layer: skipped with a note
  } Cases[] = {
      {1, 1, 30, 30, false},  // fills the document exactly
      {5, 5, 26, 30, false},  // fills it exactly from the current layer
      {6, 6, 26, 30, true},   // one more than fits
      {1, 1, 33, 30, true},
      {1, 1, 29, 29, false},
  };
  for (const Case& C : Cases) {
    std::string Bytes;
    TLayerRec Rec{};
    TConsoleImageRec Image{};
    ClearImage(Image);
    for (int K = 1; K <= C.Records; ++K) {
      Rec.Index = static_cast<Byte>(K);
      Bytes += LayerFileBytes(Image, Rec);
    }
    const RecSauceInfo Sauce = MakeSauce("Thirty", 0);
    WriteFile("full.tvl", Bytes + RecordBytes(Sauce));
    while (LayerCount > 1) DeleteLayer(LayerCount);
    AddLayers(C.Have);
    ClearDocSauce();
    if (C.Note) Queue(" ");
    RecSauceInfo S;
    ASSERT_TRUE(LoadAllLayersFile((Dir / "full.tvl").string(), C.First, S)) << C.Records;
    EXPECT_TRUE(Keys.Done()) << C.Records;
    EXPECT_EQ(LayerCount, C.WantLayers) << C.Records;
    EXPECT_EQ(LayerRecs[LayerCount].Index, C.WantLayers - C.First + 1) << C.Records;
    EXPECT_TRUE(HasSauce) << C.Records;
    EXPECT_EQ(std::memcmp(&S, &Sauce, sizeof S), 0) << C.Records;
    // Saved again, the document is a native file that opens.
    DocSauce = S;
    WriteFile("again.tvl", AllLayersFileBytes());
    ASSERT_EQ(FileSizeOf((Dir / "again.tvl").string()), static_cast<std::int64_t>(8135 * LayerCount + 128));
    EXPECT_EQ(std::memcmp(ReadFile("again.tvl").data() + 8135 * LayerCount, &Sauce, 128), 0) << C.Records;
  }
}

namespace {

// A save whose bytes cannot be had (no memory for them, a string too long)
// fails as a full disk does, and the editor goes on; a write's own answer
// is passed through.
TEST(SaveWithinMemory, MemoryThatCannotBeHadFailsTheSaveInsteadOfEndingTheEditor) {
  EXPECT_FALSE(WriteWithinMemory([]() -> bool { throw std::bad_alloc(); }));
  EXPECT_FALSE(WriteWithinMemory([]() -> bool { return std::string().reserve(std::string().max_size() + 1), true; }));
  EXPECT_TRUE(WriteWithinMemory([] { return true; }));
  EXPECT_FALSE(WriteWithinMemory([] { return false; }));
}

}  // namespace
