// Ctrl-Z and the snapshots behind it: each comes back into the layer it was
// taken of, cell for cell; snapshots of layers that went, or of another
// document, are dropped; undo works when no snapshot file can be written,
// and a file that could not be written whole is not left;
// names held by others (links included) are never touched; stepping back
// stops at the oldest snapshot kept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EditorFixture.h"
#include "FileSizeLimit.h"
#include "OrdinaryUser.h"
#include "wImageBuf.h"
#include "wUndo.h"

namespace {

namespace fs = std::filesystem;

const std::string kCtrlZ = "\x1a";

std::string LayerRow(const TConsoleImageRec& I, int Y, int Len) {
  std::string S;
  for (int X = 1; X <= Len; ++X) S += static_cast<char>(I.At(X, Y).Ch);
  return S;
}

bool SameCells(const TConsoleImageRec& A, const TConsoleImageRec& B) {
  return std::memcmp(&A.Data, &B.Data, sizeof A.Data) == 0;
}

class UndoRestoreTest : public EditorTest {
 protected:
  void AddLayers(int Total) {
    while (LayerCount < Total) AddLayer("Layer #" + std::to_string(LayerCount + 1));
  }
  // A weight-20 snapshot of layer L with Ch in its first cell.
  void SnapshotOf(int L, char Ch) {
    CurLayer = static_cast<std::int8_t>(L);
    LayerImages[L].At(1, 1) = {7, static_cast<Byte>(Ch)};
    SaveUndoSnapshot(20, CurLayerImage()); WritePendingUndoFile();
  }
  // Ctrl-Z until nothing changes any more: the layer and first cell of
  // each picture put back.
  std::vector<std::pair<int, char>> StepBackToTheEnd(int MaxPresses) {
    std::vector<std::pair<int, char>> Back;
    for (int I = 0; I < MaxPresses; ++I) {
      for (int L = 1; L <= LayerCount; ++L) LayerImages[L].At(1, 1) = {7, '-'};
      Modified = false;
      Type(kCtrlZ);
      if (Modified) Back.emplace_back(CurLayer, static_cast<char>(CurLayerImage().At(1, 1).Ch));
    }
    return Back;
  }
};

TEST_F(UndoRestoreTest, CtrlZPutsTheSnapshotIntoItsOwnLayerAndMakesItCurrent) {
  AddLayers(2);
  Type("1234567890");  // the tenth key keeps layer 1 as "123456789"
  CurLayer = 2;
  ShowImage(CurLayerImage());
  GotoXY(1, 1);
  Type("two");
  Type(kCtrlZ);
  EXPECT_EQ(CurLayer, 1);
  EXPECT_EQ(LayerRow(LayerImages[1], 1, 10), "123456789 ");
  EXPECT_EQ(LayerRow(LayerImages[2], 1, 4), "two ");
  EXPECT_EQ(ScreenText(1, 1, 10), "123456789 ") << "the restored layer is shown";
  EXPECT_TRUE(Modified);
}

TEST_F(UndoRestoreTest, EveryCellAndAttributeComesBackExactly) {
  struct Case {
    const char* Name;
    std::function<void(TConsoleImageRec&)> Draw;
  };
  auto Text = [](TConsoleImageRec& I, int Y, const std::string& S, Byte Attr) {
    for (std::size_t K = 0; K < S.size(); ++K) I.At(static_cast<int>(K) + 1, Y) = {Attr, static_cast<Byte>(S[K])};
  };
  const std::vector<Case> Cases = {
      {"a pipe colour code", [&](TConsoleImageRec& I) { Text(I, 1, "a|04bcdef", 7); }},
      {"a pipe command", [&](TConsoleImageRec& I) { Text(I, 3, "x|CLy|PA", 0x1E); }},
      {"every control character",
       [](TConsoleImageRec& I) {
         for (int C = 0; C < 32; ++C) I.At(C + 1, 2) = {static_cast<Byte>(C * 8), static_cast<Byte>(C)};
         I.At(33, 2) = {0x07, 0x7F};
         I.At(34, 2) = {0x07, 0x9B};
       }},
      {"blink, zero cells and the rows below the screen",
       [](TConsoleImageRec& I) {
         I.At(80, 25) = {0xF0, 0xDB};
         I.At(1, 25) = {0, 0};
         I.At(5, 40) = {0x4F, 'z'};
         I.At(80, 50) = {0x8C, 26};
       }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ImageClearBlank(LayerImages[1]);
    C.Draw(LayerImages[1]);
    const TConsoleImageRec Want = LayerImages[1];
    SaveUndoSnapshot(20, CurLayerImage()); WritePendingUndoFile();
    ImageClearBlank(LayerImages[1]);
    Type(kCtrlZ);
    EXPECT_TRUE(SameCells(LayerImages[1], Want));
    EXPECT_EQ(LayerRow(LayerImages[1], 1, 9), LayerRow(Want, 1, 9));
  }
}

TEST_F(UndoRestoreTest, SnapshotsOfLayersThatWentAreDropped) {
  struct Case {
    const char* Name;
    std::function<void()> Change;
    std::vector<std::pair<int, char>> Back;  // newest first
  };
  const std::vector<Case> Cases = {
      {"nothing changed", [] {}, {{3, 'c'}, {2, 'b'}, {1, 'a'}}},
      {"the middle layer deleted", [] { DeleteLayer(2); }, {{1, 'a'}}},
      {"the last layer deleted", [] { DeleteLayer(3); }, {{2, 'b'}, {1, 'a'}}},
      {"the first layer deleted", [] { DeleteLayer(1); }, {}},
      {"flattened", [] { FlattenLayers(); }, {{1, 'a'}}},
      // New layers in the places of the flattened ones get none of theirs.
      {"flattened, then layers added again",
       [this] {
         FlattenLayers();
         AddLayers(3);
       },
       {{1, 'a'}}},
      // Stepped back past a newer snapshot first: stepping goes on from there.
      {"a layer deleted after Ctrl-Z stepped back",
       [this] {
         SnapshotOf(1, 'd');
         Type(kCtrlZ);
         DeleteLayer(2);
       },
       {{1, 'a'}}},
      {"merged down (both layers stay)", [] { MergeLayerDown(3); }, {{3, 'c'}, {2, 'b'}, {1, 'a'}}},
      {"another document", [] { DropUndoSnapshots(); }, {}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ResetUndo();
    while (LayerCount > 1) DeleteLayer(LayerCount);
    AddLayers(3);
    SnapshotOf(1, 'a');
    SnapshotOf(2, 'b');
    SnapshotOf(3, 'c');
    C.Change();
    EXPECT_EQ(StepBackToTheEnd(5), C.Back);
  }
}

TEST_F(UndoRestoreTest, DeletingTheOnlyLayerKeepsItsSnapshots) {
  SnapshotOf(1, 'a');
  DeleteLayer(1);  // the only layer is cleared, not removed
  EXPECT_EQ(StepBackToTheEnd(3), (std::vector<std::pair<int, char>>{{1, 'a'}}));
}

TEST_F(UndoRestoreTest, SteppingBackStopsAtTheOldestSnapshotAfterTheRingWrapped) {
  for (int K = 1; K <= 25; ++K) SnapshotOf(1, static_cast<char>('A' + K - 1));
  std::vector<std::pair<int, char>> Want;
  for (int K = 25; K >= 7; --K) Want.emplace_back(1, static_cast<char>('A' + K - 1));
  EXPECT_EQ(StepBackToTheEnd(25), Want);
  // A new snapshot starts again from the newest.
  SnapshotOf(1, 'z');
  EXPECT_EQ(StepBackToTheEnd(1), (std::vector<std::pair<int, char>>{{1, 'z'}}));
}

// Every undoN.ans name held by a file of someone else, or a directory the
// editor cannot write to: no snapshot file, and Ctrl-Z works all the same.
TEST_F(UndoRestoreTest, CtrlZWorksWhenNoSnapshotFileCanBeWritten) {
  struct Case {
    const char* Name;
    bool ReadOnlyDir;
    bool FullDisk;  // the file is made, but its bytes do not fit
  };
  const Case Cases[] = {
      {"every name taken", false, false},
      {"a read-only directory", true, false},
      {"a full disk", false, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const bool Taken = !C.ReadOnlyDir && !C.FullDisk;
    ResetUndo();
    for (int N = 1; N <= 19; ++N) fs::remove(Dir / ("undo" + std::to_string(N) + ".ans"));
    ImageClearBlank(LayerImages[1]);
    GotoXY(1, 1);
    if (Taken)
      for (int N = 1; N <= 19; ++N) WriteFile("undo" + std::to_string(N) + ".ans", "theirs " + std::to_string(N));
    const auto TypeAndStepBack = [&] {
      {
        std::optional<TFileSizeLimit> Full;
        if (C.FullDisk) Full.emplace(4);
        Type("1234567890abc");
      }
      // A file that could not be written whole is not left behind.
      for (int N = 1; N <= 19 && !Taken; ++N)
        EXPECT_FALSE(fs::exists(Dir / ("undo" + std::to_string(N) + ".ans"))) << N;
      Type(kCtrlZ);
      EXPECT_EQ(LayerRow(LayerImages[1], 1, 14), "123456789     ");
    };
    if (C.ReadOnlyDir) {
      // Permissions do not stop root: the case runs as an ordinary user
      // whose own directory it may not write to.
      ordinary_user::GiveToOrdinaryUser(Dir);
      fs::permissions(Dir, fs::perms::owner_read | fs::perms::owner_exec);
      ordinary_user::RunAsOrdinaryUser(TypeAndStepBack);
      fs::permissions(Dir, fs::perms::owner_all);
    } else {
      TypeAndStepBack();
    }
    DeleteUndoFiles();
    for (int N = 1; N <= 19 && Taken; ++N)
      EXPECT_EQ(ReadFile("undo" + std::to_string(N) + ".ans"), "theirs " + std::to_string(N));
  }
}

// A link named undoN.ans is someone else's, whether it points anywhere or
// not: never written through, replaced or deleted; the same for a link put
// in place of a snapshot this run wrote.
TEST_F(UndoRestoreTest, LinksNamedLikeSnapshotsAreLeftAlone) {
  struct Case {
    const char* Name;
    bool TargetExists;
    bool PlacedAfterTheSnapshot;
  };
  const Case Cases[] = {
      {"a dangling link", false, false},
      {"a link to a file", true, false},
      {"a link put over our snapshot", true, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ResetUndo();
    fs::remove(Dir / "undo1.ans");
    fs::remove(Dir / "undo2.ans");
    fs::remove(Dir / "target.txt");
    if (C.TargetExists) WriteFile("target.txt", "the target");
    if (C.PlacedAfterTheSnapshot) {
      SaveUndoSnapshot(20, CurLayerImage()); WritePendingUndoFile();
      ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(Dir / "undo1.ans")));
      fs::remove(Dir / "undo1.ans");
    }
    fs::create_symlink("target.txt", Dir / "undo1.ans");
    Undo.Index = 1;
    SaveUndoSnapshot(20, CurLayerImage()); WritePendingUndoFile();
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Dir / "undo1.ans")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Dir / "undo2.ans"))) << "the next number is used";
    DeleteUndoFiles();
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Dir / "undo1.ans")));
    EXPECT_EQ(fs::read_symlink(Dir / "undo1.ans"), "target.txt");
    EXPECT_EQ(fs::exists(Dir / "target.txt"), C.TargetExists);
    if (C.TargetExists) {
      EXPECT_EQ(ReadFile("target.txt"), "the target");
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(Dir / "undo2.ans")));
  }
}

}  // namespace
