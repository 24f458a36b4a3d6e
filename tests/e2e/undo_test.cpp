// Ctrl-Z on the real editor: the snapshot goes back into the layer it was
// taken of, cell for cell; nothing of a document that New or Open replaced
// comes back; undo works with every snapshot name taken by others and
// leaves links alone; and the snapshot files this run wrote are gone on
// every way out (Exit, the terminal closed, SIGTERM, SIGINT) while the
// files of others stay.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <dirent.h>
#include <string>
#include <vector>

#include "EditorSession.h"

namespace editor_e2e {
namespace {

const std::string kEnter(keybytes::Enter);
const std::string kClearField = keybytes::Ctrl('y'), kCtrlZ = keybytes::Ctrl('z');

std::string UndoName(int N) { return "undo" + std::to_string(N) + ".ans"; }

// The names in Dir that start with Prefix.
std::vector<std::string> NamesStartingWith(const std::string& Dir, const std::string& Prefix) {
  std::vector<std::string> Names;
  if (DIR* D = opendir(Dir.c_str())) {
    while (dirent* E = readdir(D))
      if (std::string(E->d_name).rfind(Prefix, 0) == 0) Names.push_back(E->d_name);
    closedir(D);
  }
  return Names;
}

class Undo : public EditorSession {
 protected:
  // Character set 1 (the single-line frame) on the F-keys.
  void BeforeStart() override { T.WriteFile("tarvello.ini", "[Various]\nSelCharSet=1\n"); }
  bool Quiet() { return T.WaitForQuiet(80); }

  void CtrlZ() {
    T.Write(kCtrlZ);
    Quiet();
  }
  bool Idle() const { return Bar().find("Normal Mode") != std::string::npos; }

  void GoToLayer(int N) {
    T.Write(Alt('j'));
    ASSERT_TRUE(T.WaitForText("Select Layer")) << T.Dump();
    T.WriteKeys({kClearField, std::to_string(N), kEnter}, 40);
    const std::string Want = " " + std::to_string(N) + "/";
    ASSERT_TRUE(T.WaitUntil([&] { return Bar().find(Want) != std::string::npos; })) << T.Dump();
    Quiet();
  }
  // Opens Name through Alt-O and waits until the dialog is gone.
  void Open(const std::string& Name) {
    OpenByName(Name);
    ASSERT_TRUE(T.WaitUntil([&] { return !T.ScreenContains("File Mask"); })) << T.Dump();
    Quiet();
  }
  // Save File from the open File pull-down (Keys reach it), under a typed name.
  void SaveNative(const std::string& Keys, const std::string& Name) {
    Menu(Keys, [&] { return T.ScreenContains("File Name"); });
    TypeUntil("\t\t" + kClearField + Name + "\r", [&] { return T.FileExists(Name) && !T.ScreenContains("File Name"); });
    Quiet();
  }
  // Layer > Clear from the open Layer pull-down (Keys reach it): a menu
  // command, so no snapshot.
  void ClearLayer(const std::string& Keys) {
    Menu(Keys, [&] { return T.ScreenContains("All Data Will be Lost"); });
    TypeUntil("\r", [&] { return Idle() && !T.ScreenContains("All Data Will be Lost"); });
  }
};

TEST_F(Undo, CtrlZAfterSwitchingLayersRestoresTheLayerItWasTakenOf) {
  TypeTo("1234567890", 11, 1);  // the tenth key keeps layer 1 as "123456789"
  Menu("la", [&] { return T.ScreenContains(" Add Layer "); });
  TypeUntil("\r", [&] { return Bar().find(" 1/2") != std::string::npos; });
  GoToLayer(2);
  EXPECT_EQ(Text(1, 1, 10), std::string(10, ' '));
  TypeTo("two", 4, 1);
  T.Write(kCtrlZ);
  EXPECT_TRUE(T.WaitUntil([&] { return Bar().find(" 1/2") != std::string::npos; })) << T.Dump();
  Quiet();
  EXPECT_EQ(Text(1, 1, 14), "123456789     ");
  GoToLayer(2);
  EXPECT_EQ(Text(1, 1, 14), "two           ") << "layer 2 keeps its own picture";
  ExitEditor();
}

TEST_F(Undo, NothingOfTheOldDocumentComesBackAfterNew) {
  TypeTo("1234567890abc", 14, 1);
  Menu("mn", [&] { return T.ScreenContains("Save File?"); });
  TypeUntil("n", [&] { return Bar().find("untitled.ans") != std::string::npos && Text(1, 1, 3) == "   "; });
  Quiet();
  CtrlZ();
  CtrlZ();
  EXPECT_EQ(Text(1, 1, 14), std::string(14, ' ')) << T.Dump();
  ExitEditor();
}

TEST_F(Undo, NothingOfTheOldDocumentComesBackAfterOpen) {
  T.WriteFile("hello.ans", "hello");
  TypeTo("1234567890abc", 14, 1);
  Open("hello.ans");
  ASSERT_EQ(Text(1, 1, 14), "hello         ") << T.Dump();
  CtrlZ();
  CtrlZ();
  EXPECT_EQ(Text(1, 1, 14), "hello         ") << T.Dump();
  ExitEditor();
}

// What a layer holds, drawn with real keys; a snapshot (Alt-B, Esc), the
// layer saved, cleared from the menu, Ctrl-Z, saved again: both files hold
// the same cells, and the cells drawn are there.
TEST_F(Undo, LayerContentsComeBackCellForCell) {
  struct TWant {
    int X, Y;
    std::uint8_t Ch, Attr;
  };
  struct Case {
    const char* Name;
    std::vector<std::string> Keys;
    std::vector<TWant> Want;
  };
  const std::string Up(keybytes::Up), Right(keybytes::Right), Down(keybytes::Down);
  // Block mode over the three cells from the cursor: Fill, Character, and
  // the character picker moved from 32 to the code Moves reach.
  auto Fill = [&](const std::vector<std::string>& Moves) {
    std::vector<std::string> K = {Alt('b'), Right, Right, "f", Down, Down, Down, kEnter};
    K.insert(K.end(), Moves.begin(), Moves.end());
    K.push_back(kEnter);
    return K;
  };
  // Codes 1, 26 (SUB, which ends an ANSI file) and 27 (ESC) on rows 1 to 3.
  const std::string Home(keybytes::Home);
  std::vector<std::string> ControlKeys;
  const std::vector<std::vector<std::string>> Moves = {
      {Up, Up, Right}, {Up, Right, Right, Right, Right, Right, Right, Right, Right, Right, Right},
      {Up, Right, Right, Right, Right, Right, Right, Right, Right, Right, Right, Right}};
  for (std::size_t Row = 0; Row < Moves.size(); ++Row) {
    if (Row > 0) ControlKeys.insert(ControlKeys.end(), {Home, Down});
    const std::vector<std::string> F = Fill(Moves[Row]);
    ControlKeys.insert(ControlKeys.end(), F.begin(), F.end());
  }
  const std::vector<Case> Cases = {
      {"a pipe colour code", {"a|04bcdef"}, {{1, 1, 'a', 7}, {2, 1, '|', 7}, {3, 1, '0', 7}, {4, 1, '4', 7}}},
      {"a pipe command", {"|CL x"}, {{1, 1, '|', 7}, {2, 1, 'C', 7}, {3, 1, 'L', 7}, {5, 1, 'x', 7}}},
      {"control characters placed in block mode",
       ControlKeys,
       {{1, 1, 1, 7}, {3, 1, 1, 7}, {1, 2, 26, 7}, {3, 2, 26, 7}, {1, 3, 27, 7}, {3, 3, 27, 7}}},
      {"F-key characters in colours and blink",
       {keybytes::F(1), Alt('q'), keybytes::F(2), Alt('w'), keybytes::F(3), Alt('i'), keybytes::F(4)},
       {{1, 1, 218, 7}, {2, 1, 191, 8}, {3, 1, 192, 0x18}, {4, 1, 217, 0x81}}},
  };
  auto Cells = [](const std::string& File) { return File.size() >= 128 + 8000 ? File.substr(128, 8000) : File; };
  // The menu opens where the last menu command left it: the bar at first,
  // then the File or the Layer pull-down.
  bool First = true;
  int K = 0;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ++K;
    TypeUntil(Home + Up + Up + Up, [&] { return Bar().substr(73, 5) == PosText(1, 1); });
    T.WriteKeys(C.Keys, 60);
    ASSERT_TRUE(T.WaitUntil([&] { return Idle(); })) << T.Dump();
    Quiet();
    // Alt-B and Esc: block mode changes nothing, and its weight takes a
    // snapshot of the layer.
    TypeUntil(Alt('b'), [&] { return Bar().rfind("[M]ove", 0) == 0; });
    T.WriteEsc();
    ASSERT_TRUE(T.WaitUntil([&] { return Idle(); })) << T.Dump();
    Quiet();
    const std::string Before = "before" + std::to_string(K) + ".tvl";
    const std::string After = "after" + std::to_string(K) + ".tvl";
    SaveNative(First ? "ms" : kLeft + "s", Before);
    First = false;
    ClearLayer(kRight + "c");
    CtrlZ();
    SaveNative(kLeft + "s", After);
    const std::string A = Cells(T.ReadFile(Before)), B = Cells(T.ReadFile(After));
    ASSERT_EQ(A.size(), 8000u);
    EXPECT_TRUE(A == B) << T.Dump();
    for (const TWant& W : C.Want) {
      const std::size_t At = (static_cast<std::size_t>(W.Y - 1) * 80 + (W.X - 1)) * 2;
      EXPECT_EQ(static_cast<int>(static_cast<std::uint8_t>(A[At + 1])), W.Ch) << W.X << "," << W.Y;
      EXPECT_EQ(static_cast<int>(static_cast<std::uint8_t>(A[At])), W.Attr) << W.X << "," << W.Y;
    }
    ClearLayer(kRight + "c");
  }
  ExitEditor();
}

// Every snapshot name held by a file of someone else: no snapshot file is
// written, the files stay byte for byte, and Ctrl-Z still works.
class UndoWithEveryNameTaken : public Undo {
  void BeforeStart() override {
    Undo::BeforeStart();
    for (int N = 1; N <= 20; ++N) T.WriteFile(UndoName(N), "someone else's " + std::to_string(N));
  }
};

TEST_F(UndoWithEveryNameTaken, CtrlZStillWorksAndTheFilesStay) {
  TypeTo("1234567890abc", 14, 1);
  CtrlZ();
  EXPECT_EQ(Text(1, 1, 14), "123456789     ") << T.Dump();
  EXPECT_TRUE(NamesStartingWith(T.Dir(), ".undo").empty());
  ExitEditor();
  for (int N = 1; N <= 20; ++N) EXPECT_EQ(T.ReadFile(UndoName(N)), "someone else's " + std::to_string(N)) << N;
}

// Links named undo1.ans (dangling) and undo2.ans (to a file): never written
// through, replaced or deleted; the snapshot goes to undo3.ans.
class UndoWithLinks : public Undo {
  void BeforeStart() override {
    Undo::BeforeStart();
    T.WriteFile("target.txt", "the target");
    EXPECT_EQ(symlink("nowhere.ans", (T.Dir() + "/" + UndoName(1)).c_str()), 0);
    EXPECT_EQ(symlink("target.txt", (T.Dir() + "/" + UndoName(2)).c_str()), 0);
  }
};

TEST_F(UndoWithLinks, LinksAreLeftAlone) {
  TypeTo("1234567890abc", 14, 1);
  EXPECT_TRUE(T.FileExists(UndoName(3)));
  CtrlZ();
  EXPECT_EQ(Text(1, 1, 14), "123456789     ") << T.Dump();
  ExitEditor();
  struct stat St {};
  char Target[64] = {};
  const struct {
    int N;
    const char* Target;
  } Links[] = {{1, "nowhere.ans"}, {2, "target.txt"}};
  for (const auto& L : Links) {
    const std::string Path = T.Dir() + "/" + UndoName(L.N);
    ASSERT_EQ(lstat(Path.c_str(), &St), 0) << L.N;
    EXPECT_TRUE(S_ISLNK(St.st_mode)) << L.N;
    const ssize_t Len = readlink(Path.c_str(), Target, sizeof Target - 1);
    ASSERT_GT(Len, 0);
    EXPECT_EQ(std::string(Target, static_cast<std::size_t>(Len)), L.Target);
  }
  EXPECT_FALSE(T.FileExists("nowhere.ans"));
  EXPECT_EQ(T.ReadFile("target.txt"), "the target");
  EXPECT_FALSE(T.FileExists(UndoName(3)));
}

// The editor ended while snapshots exist: by Exit, by the terminal closing
// (with the hang-up signal, and with it ignored, so that only the end of
// input tells), by SIGTERM, by SIGINT and by the other signals whose default
// action ends a process. The snapshot this run wrote is gone, the file of
// someone else stays, and the terminal settings are back.
TEST(UndoEnding, TheSnapshotsOfThisRunGoOnEveryWayOut) {
  enum class TEnd { Exit, Hangup, HangupIgnored, Signal };
  const struct {
    std::string Name;
    TEnd End;
    int Signal = 0;
  } Cases[] = {{"Exit", TEnd::Exit},
               {"terminal closed", TEnd::Hangup},
               {"terminal closed, hang-up ignored", TEnd::HangupIgnored},
               {"SIGTERM", TEnd::Signal, SIGTERM},
               {"SIGINT", TEnd::Signal, SIGINT},
               {"SIGUSR1", TEnd::Signal, SIGUSR1},
               {"SIGUSR2", TEnd::Signal, SIGUSR2},
               {"SIGALRM", TEnd::Signal, SIGALRM},
               {"SIGPIPE", TEnd::Signal, SIGPIPE},
               {"SIGRTMIN+1", TEnd::Signal, SIGRTMIN + 1}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPtyTerminal T;
    T.WriteFile(UndoName(1), "someone else's");
    T.SetIgnoreHangup(C.End == TEnd::HangupIgnored);
    ASSERT_TRUE(T.Start(TARVELLO_BIN));
    ASSERT_TRUE(T.WaitUntil([&] { return T.Row(25).find("Normal Mode") != std::string::npos; }, pty::kStartWaitMs))
        << T.Dump();
    T.Write("1234567890abc");
    ASSERT_TRUE(T.WaitUntil([&] { return T.FileExists(UndoName(2)) && T.Row(25).find(PosText(14, 1)) != std::string::npos; }))
        << T.Dump();
    T.WaitForQuiet(50);
    switch (C.End) {
      case TEnd::Exit: ExitThroughTheQuestion(T); break;
      case TEnd::Hangup:
      case TEnd::HangupIgnored: T.CloseMaster(); break;
      case TEnd::Signal: kill(T.Pid(), C.Signal); break;
    }
    ASSERT_TRUE(T.WaitForExit()) << T.Dump();
    EXPECT_FALSE(T.FileExists(UndoName(2)));
    EXPECT_EQ(T.ReadFile(UndoName(1)), "someone else's");
    EXPECT_TRUE(NamesStartingWith(T.Dir(), ".undo").empty());
    if (C.End == TEnd::Signal) {
      EXPECT_EQ(T.TermSignal(), C.Signal);
      termios After{};
      ASSERT_TRUE(T.GetTermios(After));
      EXPECT_TRUE(SameTermios(After, T.InitialTermios()));
    }
    if (C.End == TEnd::Hangup) {
      EXPECT_EQ(T.TermSignal(), SIGHUP);
    }
  }
}

}  // namespace
}  // namespace editor_e2e
