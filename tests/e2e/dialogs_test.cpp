// The dialogs in a real terminal: dialogdemo runs one dialog in a
// pseudo-terminal and the emulated screen shows what reached the terminal.
#include <gtest/gtest.h>

#include <string>

#include "PtyTerminal.h"

namespace {

using pty::TPtyTerminal;
namespace keys = pty::keys;

const char* const kDialogDemo = TARVELLO_PROGRAMS "/dialogdemo";

class DialogsE2E : public ::testing::Test {
 protected:
  TPtyTerminal T;

  void Run(const std::string& What) {
    ASSERT_TRUE(T.Start(kDialogDemo, {What}));
    ASSERT_TRUE(T.WaitForText("READY")) << T.Dump();
  }
  void Finish(const std::string& Result) {
    ASSERT_TRUE(T.WaitForText("RESULT " + Result)) << T.Dump();
    T.Write("x");
    ASSERT_TRUE(T.WaitForExit()) << T.Dump();
    EXPECT_EQ(T.ExitCode(), 0);
  }
};

TEST_F(DialogsE2E, CharacterTableKeepsEveryCellInPlace) {
  Run("char");
  ASSERT_TRUE(T.WaitForText("Dec: 0 Hex: 00")) << T.Dump();
  ASSERT_TRUE(T.WaitForQuiet(100));
  // Nothing scrolled or moved: the first row, the frame and the table.
  EXPECT_EQ(T.Row(1).substr(0, 5), "READY") << T.Dump();
  EXPECT_EQ(T.Char(30, 4), 0xDA);
  EXPECT_EQ(T.Char(49, 4), 0xBF);
  EXPECT_EQ(T.Char(30, 22), 0xC0);
  EXPECT_EQ(T.Char(49, 22), 0xD9);
  for (int Y = 5; Y <= 21; ++Y) {
    EXPECT_EQ(T.Char(30, Y), 0xB3) << Y;
    EXPECT_EQ(T.Char(49, Y), 0xB3) << Y;
  }
  for (int Code = 32; Code < 256; ++Code) {
    if (Code == 0x7F || Code == 0x9B) continue;  // sent as blanks
    EXPECT_EQ(T.Char(32 + Code % 16, 6 + Code / 16), Code) << Code << "\n" << T.Dump();
  }
  // A control code shows as its glyph or, when the terminal would act on it,
  // as a blank, each in its own cell; the cell after the table is untouched.
  for (int Code = 0; Code < 32; ++Code) {
    const int Shown = T.Char(32 + Code % 16, 6 + Code / 16);
    EXPECT_TRUE(Shown == Code || Shown == ' ') << Code << " shows as " << Shown;
  }
  EXPECT_EQ(T.Char(48, 6), ' ');
  EXPECT_EQ(T.Char(48, 7), ' ');
  T.WriteKeys({std::string(keys::Down), std::string(keys::Right), std::string(keys::Enter)});
  Finish("17");
}

TEST_F(DialogsE2E, SaveDialogAsksBeforeOverwriting) {
  T.WriteFile("art.ans", "x");
  Run("save");
  ASSERT_TRUE(T.WaitForText("art.ans")) << T.Dump();
  EXPECT_TRUE(T.ScreenContains("(1)"));
  T.Write(keys::Enter);
  ASSERT_TRUE(T.WaitForText("File Exists. Overwrite?")) << T.Dump();
  T.Write("y");
  Finish(T.Dir() + "/art.ans");
}

TEST_F(DialogsE2E, QuestionAnswersNoByRightArrow) {
  Run("question");
  ASSERT_TRUE(T.WaitForText("Are you sure?")) << T.Dump();
  T.WriteKeys({std::string(keys::Right), std::string(keys::Enter)});
  Finish("NO");
  EXPECT_FALSE(T.ScreenContains("Are you sure?"));
}

}  // namespace
