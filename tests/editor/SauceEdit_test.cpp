// The SAUCE editor: the values it shows, what it stores back (and what it
// keeps), and the form on screen with its fixed texts and question.
#include <cstring>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "wFileCmds.h"
#include "wFileIO.h"
#include "wSauceEdit.h"

namespace {

// Copies S into a fixed field with no terminator. A longer S is cut to N bytes. A shorter one
// leaves the remaining bytes as they were, and after Record's memset those are zero.
template <std::size_t N>
void Put(char (&Field)[N], const std::string& S) {
  std::memcpy(Field, S.data(), std::min(S.size(), N));
}

// Returns all N bytes, zeros included, so tests compare the padding as well as the text. For
// example, a 20-byte Group holding a nine-letter name gives nine letters and eleven zero bytes.
template <std::size_t N>
std::string Raw(const char (&Field)[N]) {
  return std::string(Field, N);
}

// Builds a record that shows both what the form displays and what a store keeps. Its Author holds
// a "~" and a bell byte that the form drops. Its TInfo2 and TInfo3 exceed 255, and its Filler
// starts with low bytes.
RecSauceInfo Record() {
  RecSauceInfo R;
  // Zeroing first makes every byte that Put does not reach a defined zero, struct padding
  // included. The memcmp checks over the whole record rely on this.
  std::memset(&R, 0, sizeof R);
  Put(R.ID, "SAUCE");
  Put(R.Version, "00");
  Put(R.Title, "Sunset over the harbour            ");  // 35 with the blanks
  Put(R.Author, "art~ist\x07");
  Put(R.Group, "Blocktronics");
  Put(R.Date, "20240131");
  R.DataType = 1;
  R.FileType = 2;
  R.TInfo1 = 80;
  R.TInfo2 = 300;
  R.TInfo3 = 300;
  R.TInfo4 = 9;
  R.Comments = 2;
  Put(R.Filler, "\x01\x02 keep these bytes \xff");
  return R;
}

// Height is cut to its low byte while Info3 keeps the full 300. Filler comes out empty although
// most of its bytes are printable.
TEST(SauceFields, TheFormShowsPrintableTextAndTheLowBytesOfTheSizes) {
  const TSauceFields F = SauceFieldsFrom(Record());
  EXPECT_EQ(F.Title, "Sunset over the harbour            ");
  EXPECT_EQ(F.Title.size(), 35u);
  EXPECT_EQ(F.Author, "artist");  // "~" and the bell are left out
  EXPECT_EQ(F.Group, "Blocktronics");
  EXPECT_EQ(F.Date, "20240131");
  EXPECT_EQ(F.Width, 80);
  EXPECT_EQ(F.Height, 44);  // 300 & 255
  EXPECT_EQ(F.Info3, 300);
  EXPECT_EQ(F.Info4, 9);
  EXPECT_EQ(F.Filler, "");
  // Character and Graphics records carry sizes; the form shows none for others.
  const struct {
    Byte DataType;
    int Width, Height, Info3, Info4;
  } Types[] = {{0, 0, 0, 0, 0}, {1, 80, 44, 300, 9}, {2, 80, 44, 300, 9}, {3, 0, 0, 0, 0}, {5, 0, 0, 0, 0}};
  // With DataType 1 or 2 the sizes of Record are kept, and Height is still 44; with 0, 3 or 5 all
  // four are zero. Each case starts from a fresh Record so that only DataType differs. The type is
  // printed as an int because a Byte would print as a character.
  for (const auto& T : Types) {
    RecSauceInfo Other = Record();
    Other.DataType = T.DataType;
    const TSauceFields G = SauceFieldsFrom(Other);
    EXPECT_EQ(G.Width, T.Width) << int(T.DataType);
    EXPECT_EQ(G.Height, T.Height) << int(T.DataType);
    EXPECT_EQ(G.Info3, T.Info3) << int(T.DataType);
    EXPECT_EQ(G.Info4, T.Info4) << int(T.DataType);
  }
}

TEST(SauceFields, NamesOfTheDataAndFileTypes) {
  const std::pair<Byte, const char*> Data[] = {{0, "Unknown"}, {1, "Character"}, {2, "Graphics"},
                                                {3, "Vector"},  {4, "Sound"},     {5, ""}, {255, ""}};
  // Codes past the named ones (5 and 255 for data, 6 for files) give an empty name.
  for (auto [N, Name] : Data) EXPECT_EQ(SauceDataTypeName(N), Name) << int(N);
  const std::pair<Byte, const char*> Files[] = {{0, "ASCII"}, {1, "ANSI"},    {2, "ANSIMATION"}, {3, "RIP"},
                                                 {4, "PCBOARD"}, {5, "Avatar"}, {6, ""}};
  for (auto [N, Name] : Files) EXPECT_EQ(SauceFileTypeName(N), Name) << int(N);
}

// Storing Start over Start leaves the record byte-identical, so StoreSauceFields writes nothing
// for a field whose shown value is the same in both. That is how Author keeps the bytes the form
// never showed.
TEST(SauceFields, UnchangedFieldsKeepEveryByteTheFormCouldNotShow) {
  const RecSauceInfo Before = Record();
  RecSauceInfo R = Before;
  const TSauceFields Start = SauceFieldsFrom(R);
  StoreSauceFields(Start, Start, R);
  EXPECT_EQ(std::memcmp(&R, &Before, sizeof R), 0);

  TSauceFields Now = Start;
  // Only Group differs between Start and Now, so only Group is rewritten, with zero bytes after
  // its nine letters.
  Now.Group = "Mistigris";
  StoreSauceFields(Start, Now, R);
  EXPECT_EQ(Raw(R.Group), std::string("Mistigris") + std::string(11, '\0'));
  EXPECT_EQ(Raw(R.Author), Raw(Before.Author));  // still with its "~" and bell
  EXPECT_EQ(R.TInfo2, 300);                      // Height not edited
  EXPECT_EQ(Raw(R.Filler), Raw(Before.Filler));
  EXPECT_EQ(R.TInfo3, 300);
}

// Title "Dusk" replaces all 35 bytes, including the old trailing blanks. ID and Comments are not
// on the form, so they stay as they were. Width is not edited and keeps 80.
TEST(SauceFields, EditedFieldsAreStoredAndShortTextIsFilledWithZeroBytes) {
  RecSauceInfo R = Record();
  const TSauceFields Start = SauceFieldsFrom(R);
  TSauceFields Now = Start;
  Now.Title = "Dusk";
  Now.Height = 50;
  Now.Info3 = 7;
  Now.Filler = "x";
  StoreSauceFields(Start, Now, R);
  EXPECT_EQ(Raw(R.Title), std::string("Dusk") + std::string(31, '\0'));
  EXPECT_EQ(R.TInfo2, 50);
  EXPECT_EQ(R.TInfo3, 7);
  EXPECT_EQ(R.TInfo1, 80);
  EXPECT_EQ(Raw(R.Filler), std::string("x") + std::string(21, '\0'));
  EXPECT_EQ(Raw(R.ID), "SAUCE");
  EXPECT_EQ(R.Comments, 2);
}

// StartShots hooks every key read so the screen is saved at each one. The first shot is the form
// as it waits for its first key.
class EditorSauce : public EditorTest {
 protected:
  std::vector<TConsoleImageRec> Shots;
  void StartShots() {
    Keys.OnRead = [&] {
      Shots.emplace_back();
      SaveScreen(Shots.back());
    };
  }
  void TearDown() override {
    // The hook is dropped before the base teardown so that no later read calls a lambda tied to
    // this fixture's Shots.
    Keys.OnRead = nullptr;
    EditorTest::TearDown();
  }
  // Reads Len characters of row Y in a saved image, starting at column X and moving right.
  static std::string Text(const TConsoleImageRec& S, int X, int Y, int Len) {
    std::string R;
    for (int I = 0; I < Len; ++I) R += static_cast<char>(S.At(X + I, Y).Ch);
    return R;
  }
};

TEST_F(EditorSauce, TheFormShowsTheFieldsAndFixedTexts) {
  DocSauce = Record();
  StartShots();
  Queue(kEsc);
  EditSauce();
  // Esc is the only key queued, so there is exactly one read and one shot.
  ASSERT_EQ(Shots.size(), 1u);
  const TConsoleImageRec& S = Shots[0];
  struct Case {
    int X, Y;
    std::string Text;
    Byte Attr;
  };
  const Case Cases[] = {
      {11, 4, " Sauce Data ", 11},   {12, 5, " Title     ", 112}, {24, 5, "Sunset over the harbour", 7},
      {12, 6, " Author    ", 7},     {24, 6, "artist", 7},        {12, 7, " Group     ", 7},
      {12, 8, " Date      ", 7},     {24, 8, "20240131", 7},      {33, 8, "[YYYYMMDD]", 8},
      {12, 9, " DataType", 7},       {24, 9, "Character", 8},     {36, 9, "FileType", 7},
      {48, 9, "ANSIMATION", 8},      {12, 10, " Width", 7},       {24, 10, "80 ", 7},
      {24, 11, "44 ", 7},            {12, 12, " Info3", 7},       {24, 12, "300", 7},
      {12, 14, " Filler    ", 7},    {12, 15, " Comments", 7},    {24, 15, "Yes", 15},
  };
  // Attributes are checked at the third cell of each case, past the leading blank and the hotkey
  // letter. The hotkey cells are checked separately below: 127 on the current item's row and 15 on
  // the next.
  for (const Case& C : Cases) {
    EXPECT_EQ(Text(S, C.X, C.Y, static_cast<int>(C.Text.size())), C.Text) << C.X << "," << C.Y;
    EXPECT_EQ(S.At(C.X + 2, C.Y).Attr, C.Attr) << C.X << "," << C.Y;
  }
  EXPECT_EQ(S.At(13, 5).Attr, 127);  // the current item's hotkey
  EXPECT_EQ(S.At(13, 6).Attr, 15);
  // Character 218 at (10,4) and 217 at (68,16) bound the form's frame.
  EXPECT_EQ(S.At(10, 4).Ch, 218);
  EXPECT_EQ(S.At(68, 16).Ch, 217);
  // Left without an edit: no question, nothing stored, the screen back.
  const RecSauceInfo Want = Record();
  EXPECT_EQ(std::memcmp(&DocSauce, &Want, sizeof Want), 0);
  EXPECT_FALSE(FileExists("tarvello.ini"));
  EXPECT_EQ(ScreenText(10, 4, 12), std::string(12, ' '));
}

// With DataType 2 the type name is padded to nine cells and the file type label is blank. All four
// sizes show, with Info4 as "9  " on row 13.
TEST_F(EditorSauce, AGraphicsRecordShowsItsSizesAndNoFileType) {
  DocSauce = Record();
  DocSauce.DataType = 2;
  StartShots();
  Queue(kEsc);
  EditSauce();
  const TConsoleImageRec& S = Shots[0];
  EXPECT_EQ(Text(S, 24, 9, 9), "Graphics ");
  EXPECT_EQ(Text(S, 36, 9, 8), std::string(8, ' '));
  EXPECT_EQ(Text(S, 24, 10, 3), "80 ");
  EXPECT_EQ(Text(S, 24, 11, 3), "44 ");
  EXPECT_EQ(Text(S, 24, 12, 3), "300");
  EXPECT_EQ(Text(S, 24, 13, 3), "9  ");
}

// DocSauce is not set here. The form shows DataType 0 as "Unknown" with no file type, Comments 0
// as "No" in attribute 8, a Width of 0 and a blank 35-cell Title.
TEST_F(EditorSauce, AZeroedRecordShowsUnknownAndNo) {
  StartShots();
  Queue(kEsc);
  EditSauce();
  const TConsoleImageRec& S = Shots[0];
  EXPECT_EQ(Text(S, 24, 9, 8), "Unknown ");
  EXPECT_EQ(Text(S, 36, 9, 8), std::string(8, ' '));  // no file type
  EXPECT_EQ(Text(S, 24, 15, 3), "No ");
  EXPECT_EQ(S.At(24, 15).Attr, 8);
  EXPECT_EQ(Text(S, 24, 10, 3), "0  ");
  EXPECT_EQ(Text(S, 24, 5, 35), std::string(35, ' '));
}

// The keys jump to Group with its hotkey "g", send 0x19, type the new name, confirm it with Enter
// and leave with Esc. The final Enter takes the default, Yes. Shots.back() is saved at that last
// read, so it holds the question on row 12.
TEST_F(EditorSauce, AnEditAskedAndAnsweredYesIsStoredAndTheSettingsWritten) {
  DocSauce = Record();
  Queue("g");
  Queue("\x19");
  Queue("Mistigris");
  Queue(kEnter);
  Queue(kEsc);
  StartShots();
  Queue(kEnter);  // Yes
  EditSauce();
  EXPECT_NE(Text(Shots.back(), 1, 12, 80).find("Save changes?"), std::string::npos);
  EXPECT_EQ(Raw(DocSauce.Group), std::string("Mistigris") + std::string(11, '\0'));
  EXPECT_EQ(DocSauce.TInfo2, 300);
  EXPECT_EQ(Raw(DocSauce.Author), Raw(Record().Author));
  EXPECT_TRUE(FileExists("tarvello.ini"));
  EXPECT_FALSE(HasSauce);  // the editor never sets it
  EXPECT_TRUE(Modified);
}

// "h" selects Height and 25 is typed, but Right moves the bar off Yes before Enter, so the answer
// is No. DocSauce, the settings file and Modified all stay as they were.
TEST_F(EditorSauce, AnEditAnsweredNoChangesNothing) {
  DocSauce = Record();
  Queue("h");
  Queue("\x19");
  Queue("25");
  Queue(kEnter);
  Queue(kEsc);
  Queue(kRight);
  Queue(kEnter);  // No
  EditSauce();
  EXPECT_EQ(DocSauce.TInfo2, 300);
  EXPECT_FALSE(FileExists("tarvello.ini"));
  EXPECT_FALSE(Modified);
}

TEST_F(EditorSauce, CommentViewerShowsTheAnnouncedLinesInsideItsBox) {
  DocSauce = Record();  // announces 2
  // Three lines are given, but only the two announced ones are shown; the "\r" inside the second
  // shows as a blank cell.
  SauceComments = {"first line", "second\rline", "third line"};
  StartShots();
  Queue("x");
  // The queued "x" is the only key read and closes the viewer, so Keys.Done() holds afterwards.
  ShowSauceComments();
  const TConsoleImageRec& S = Shots[0];
  EXPECT_EQ(Text(S, 6, 4, 16), " Sauce Comments ");
  EXPECT_EQ(Text(S, 7, 6, 10), "first line");
  EXPECT_EQ(Text(S, 7, 7, 11), "second line");
  EXPECT_EQ(Text(S, 7, 8, 10), std::string(10, ' '));
  EXPECT_TRUE(Keys.Done());
  // SauceComments is shared state, so it is emptied for later tests.
  SauceComments.clear();
}

}  // namespace
