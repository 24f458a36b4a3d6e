// The readers of files the user picks, on names that are no regular file: a
// FIFO (whose open would wait for a writer), a link to /dev/zero (which
// never ends), a link to a FIFO and a directory. Each reader answers at
// once as it does for a missing file, and changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ConsoleTestKit.h"
#include "FormatsTestKit.h"
#include "TdfBuilder.h"
#include "tarvello_ansiloader.h"
#include "wANSI.h"
#include "wExport.h"
#include "wRomGameBoy.h"
#include "wTDF.h"

namespace {

using namespace tdf_build;

class ChosenFiles : public TConsoleFixture {
 protected:
  void SetUp() override {
    TConsoleFixture::SetUp();
    char Tmpl[] = "/tmp/tarvello_chosen_XXXXXX";
    ASSERT_NE(mkdtemp(Tmpl), nullptr);
    Dir = std::string(Tmpl) + "/";
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", Path("zero").c_str()), 0);
    ASSERT_EQ(symlink(Path("pipe").c_str(), Path("topipe").c_str()), 0);
    ASSERT_EQ(mkdir(Path("dir").c_str(), 0755), 0);
    const TFontSpec Font{"Kept", 2, 1, {{'a', {1, 1, 'A', 0x1E, 0}}}};
    WriteAll(Path("main.tdf"), AsString(Collection({Font})));
    ResetFontState();
    ASSERT_TRUE(LoadFontFile(Path("main.tdf")));
  }
  void TearDown() override {
    ResetFontState();
    std::filesystem::remove_all(Dir);
    TConsoleFixture::TearDown();
  }
  std::string Path(const std::string& Name) const { return Dir + Name; }
  std::vector<std::string> NoFiles() const { return {Path("pipe"), Path("zero"), Path("topipe"), Path("dir")}; }

  std::string Dir;
};

// A layer image and record that a reader must leave as they are.
struct TKept {
  TConsoleImageRec Image{};
  TLayerRec Rec{};
  RecSauceInfo Sauce{};
  TKept() {
    std::memset(&Image, 0x5A, sizeof Image);
    std::memset(&Rec, 0x6B, sizeof Rec);
    std::memset(&Sauce, 0x7C, sizeof Sauce);
  }
  bool Same(const TKept& Was) const {
    return std::memcmp(&Image, &Was.Image, sizeof Image) == 0 && std::memcmp(&Rec, &Was.Rec, sizeof Rec) == 0 &&
           std::memcmp(&Sauce, &Was.Sauce, sizeof Sauce) == 0;
  }
};

TEST_F(ChosenFiles, ReadersRefuseAnythingButARegularFileAndChangeNothing) {
  const struct {
    const char* Reader;
    // Reads Name into K; true when it claims to have read something.
    std::function<bool(const std::string& Name, TKept& K)> Read;
  } Cases[] = {
      {"LoadAnsiFile", [](const std::string& N, TKept& K) { return LoadAnsiFile(N, K.Image); }},
      {"LoadLayerFile", [](const std::string& N, TKept& K) { return LoadLayerFile(N, K.Image, K.Rec); }},
      {"LoadAnsiScreen",
       [](const std::string& N, TKept& K) {
         LoadAnsiScreen(N, K.Image, K.Sauce);
         return false;
       }},
      {"ReadSauce", [](const std::string& N, TKept& K) { return ReadSauce(N, K.Sauce); }},
      {"FeedAnsiFile",
       [](const std::string& N, TKept&) {
         TMsgBaseAnsi Ansi;
         return FeedAnsiFile(N, Ansi) || Ansi.Lines != 1;
       }},
      {"LoadFontFile", [](const std::string& N, TKept&) { return LoadFontFile(N); }},
      {"AppendFontFile", [](const std::string& N, TKept&) { return AppendFontFile(N) == TFontMerge::Done; }},
      {"IsFontFile", [](const std::string& N, TKept&) { return IsFontFile(N); }},
      {"RomViewerOpen",
       [](const std::string& N, TKept&) {
         TRomViewer V(TRomLayout::GameBoy, "*.gb");
         return RomViewerOpen(V, N) || !V.Bytes.empty() || V.Size != 0;
       }},
  };
  const std::string Collection = ReadAll(Path("main.tdf"));
  for (const auto& C : Cases) {
    for (const std::string& Name : NoFiles()) {
      const TKept Was;
      TKept K;
      EXPECT_FALSE(C.Read(Name, K)) << C.Reader << " " << Name;
      EXPECT_TRUE(K.Same(Was)) << C.Reader << " " << Name;
      // The collection in use stays loaded, and its file as it was.
      EXPECT_EQ(TdfFileName, Path("main.tdf")) << C.Reader << " " << Name;
      EXPECT_EQ(TdfFontCount, 1) << C.Reader << " " << Name;
      EXPECT_EQ(ReadAll(Path("main.tdf")), Collection) << C.Reader << " " << Name;
    }
  }
}

TEST_F(ChosenFiles, DisplayRoutinesSayTheFileIsNotThere) {
  for (const std::string& Name : NoFiles()) {
    ClearScreen();
    GotoXY(1, 1);
    ViewPipeFile(Name, 0);
    EXPECT_EQ(Row(1).substr(0, 5 + Name.size() + 11), "File " + Name + " not found.") << Name;
    ClearScreen();
    GotoXY(1, 1);
    ShowAnsiFile(Name);
    ShowAnsiFileSpeed(Name, 0);
    EXPECT_EQ(Row(1), std::string(80, ' ')) << Name;
  }
}

TEST_F(ChosenFiles, CollectionReplacedByAFifoIsNotWaitedFor) {
  // The collection stays the current one by name; whatever is put there
  // later is read only when it is a regular file.
  ASSERT_EQ(std::rename(Path("pipe").c_str(), Path("main.tdf").c_str()), 0);
  EXPECT_FALSE(SelectFont(1));
  TConsoleImageRec Image{};
  EXPECT_EQ(PutColorGlyph(Image, 1, 1, 'a'), 0);
  EXPECT_EQ(DrawColorGlyph(1, 1, 'a'), 0);
  EXPECT_FALSE(ExportFont(Path("out.tdf")));
  EXPECT_FALSE(LoadFontFile(Path("main.tdf")));
}

}  // namespace
