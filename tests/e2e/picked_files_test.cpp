// Files that cannot hang the editor, on the real binary: a FIFO picked in
// the open, font and ROM dialogs and an art file linked to /dev/zero get
// the reader's message at once, the picture stays as it was and typing goes
// on; a sound player that hangs does not hold the keys typed after a beep.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "EditorSession.h"
#include "TdfBuilder.h"

namespace editor_e2e {
namespace {

using namespace tdf_build;

const std::string kEsc = "\x1b", kEnter(keybytes::Enter);

class PickedFiles : public EditorSession {
 protected:
  void BeforeStart() override {
    ASSERT_EQ(mkfifo((T.Dir() + "/pipe.ans").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((T.Dir() + "/pipe.tdf").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((T.Dir() + "/pipe.gb").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", (T.Dir() + "/zero.ans").c_str()), 0);
  }
  bool Normal() const { return Bar().find("Normal Mode") != std::string::npos; }
  // The picture typed before the pick is there, and the editor still types.
  void ExpectUnchangedAndTyping(const std::string& What) {
    EXPECT_EQ(Text(1, 1, 3), "abc") << What << "\n" << T.Dump();
    EXPECT_NE(Bar().find("untitled.ans"), std::string::npos) << What << "\n" << Bar();
    TypeTo("d", 5, 1);
    EXPECT_EQ(Text(1, 1, 4), "abcd") << What;
    TypeTo("\x7f", 4, 1);
  }
};

TEST_F(PickedFiles, AFifoOrALinkToADeviceInTheOpenDialogIsRefusedAtOnce) {
  TypeTo("abc", 4, 1);
  for (const std::string Name : {"pipe.ans", "zero.ans"}) {
    OpenByName(Name);
    ASSERT_TRUE(T.WaitForText("Error Opening File!")) << Name << "\n" << T.Dump();
    TypeUntil(" ", [&] { return !T.ScreenContains("Error Opening File!"); });
    ExpectUnchangedAndTyping(Name);
  }
  ExitEditor();
}

TEST_F(PickedFiles, AFifoInTheFontDialogIsNoCollection) {
  TypeTo("abc", 4, 1);
  TypeUntil(Alt('f'), [&] { return T.ScreenContains(" Load Font "); });
  // pipe.tdf is the only collection listed.
  TypeUntil(kEnter, [&] { return T.ScreenContains("Font Loading Error"); });
  TypeUntil(kEnter, [&] { return Normal() && !T.ScreenContains("Font Loading Error"); });
  ExpectUnchangedAndTyping("font dialog");
  ExitEditor();
}

TEST_F(PickedFiles, AFifoInTheRomDialogCannotBeOpened) {
  TypeTo("abc", 4, 1);
  T.WriteKeys({kEsc, "t", "e"}, 40);
  ASSERT_TRUE(T.WaitForText(" ROM File ")) << T.Dump();
  // pipe.gb is the only file the GameBoy dialog lists.
  TypeUntil(kEnter, [&] { return T.ScreenContains("Error Opening File!"); });
  TypeUntil(" ", [&] { return Normal() && !T.ScreenContains("Error Opening File!"); });
  ExpectUnchangedAndTyping("ROM dialog");
  ExitEditor();
}

// A collection with one Color font that has a glyph for "a" alone, and a
// sound player on PATH that notes it was started and then hangs as long
// as the test runs.
class HangingBeep : public EditorSession {
 protected:
  void BeforeStart() override {
    const TFontSpec Font{"Only", 2, 1, {{'a', {1, 1, 'A', 0x1E, 0}}}};
    T.WriteFile("one.tdf", AsString(Collection({Font})));
    ASSERT_EQ(mkdir((T.Dir() + "/bin").c_str(), 0755), 0);
    T.WriteFile("bin/play", "#!/bin/sh\n: > '" + T.Dir() + "/played'\nwhile [ -d '" + T.Dir() +
                                "' ]; do sleep 0.1; done\n");
    ASSERT_EQ(chmod((T.Dir() + "/bin/play").c_str(), 0755), 0);
    const char* Path = std::getenv("PATH");
    T.SetEnv("PATH", T.Dir() + "/bin:" + (Path ? Path : "/usr/bin:/bin"));
  }
};

TEST_F(HangingBeep, TypingGoesOnWhileTheSoundPlayerHangs) {
  TypeUntil(Alt('f'), [&] { return T.ScreenContains(" Load Font "); });
  TypeUntil(kEnter, [&] { return T.Row(1).find("Font: ") != std::string::npos; });
  TypeUntil(kEnter, [&] { return Bar().find("TheDraw Font Mo") != std::string::npos; });
  // "z" has no glyph: it beeps, and the player never ends.
  TypeTo("z", 1, 1);
  ASSERT_TRUE(T.WaitUntil([&] { return T.FileExists("played"); })) << "the beep did not start its player";
  // The keys after it are taken at once: a glyph, then Normal typing.
  TypeTo("a", 3, 1);
  EXPECT_EQ(T.Char(1, 1), 'A');
  EXPECT_EQ(T.Attr(1, 1), 0x1E);
  // Another key without glyph while the player still hangs: no freeze either.
  TypeTo("za", 5, 1);
  EXPECT_EQ(T.Char(3, 1), 'A');
  ExitEditor();
}

}  // namespace
}  // namespace editor_e2e
