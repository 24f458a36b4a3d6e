// Joining box-drawing characters, checked against a model of the line
// segments of each CP437 box character built from its Unicode name.
#include "wBoxJoin.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>

namespace {

// C turns a code from 0 to 255 into a char, and U reverses it through an unsigned byte, so codes
// above 127 compare as themselves rather than as negative chars.
char C(int Code) { return static_cast<char>(Code); }
int U(char Ch) { return static_cast<std::uint8_t>(Ch); }

// ---- Independent model: arms Up, Right, Down, Left; 0 none, 1 single, 2 double.
using Arms = std::array<int, 4>;

// The Unicode names of the box characters 179 to 218.
const char* const UnicodeNames[40] = {
    "LIGHT VERTICAL",                       // 179
    "LIGHT VERTICAL AND LEFT",              // 180
    "VERTICAL SINGLE AND LEFT DOUBLE",      // 181
    "VERTICAL DOUBLE AND LEFT SINGLE",      // 182
    "DOWN DOUBLE AND LEFT SINGLE",          // 183
    "DOWN SINGLE AND LEFT DOUBLE",          // 184
    "DOUBLE VERTICAL AND LEFT",             // 185
    "DOUBLE VERTICAL",                      // 186
    "DOUBLE DOWN AND LEFT",                 // 187
    "DOUBLE UP AND LEFT",                   // 188
    "UP DOUBLE AND LEFT SINGLE",            // 189
    "UP SINGLE AND LEFT DOUBLE",            // 190
    "LIGHT DOWN AND LEFT",                  // 191
    "LIGHT UP AND RIGHT",                   // 192
    "LIGHT UP AND HORIZONTAL",              // 193
    "LIGHT DOWN AND HORIZONTAL",            // 194
    "LIGHT VERTICAL AND RIGHT",             // 195
    "LIGHT HORIZONTAL",                     // 196
    "LIGHT VERTICAL AND HORIZONTAL",        // 197
    "VERTICAL SINGLE AND RIGHT DOUBLE",     // 198
    "VERTICAL DOUBLE AND RIGHT SINGLE",     // 199
    "DOUBLE UP AND RIGHT",                  // 200
    "DOUBLE DOWN AND RIGHT",                // 201
    "DOUBLE UP AND HORIZONTAL",             // 202
    "DOUBLE DOWN AND HORIZONTAL",           // 203
    "DOUBLE VERTICAL AND RIGHT",            // 204
    "DOUBLE HORIZONTAL",                    // 205
    "DOUBLE VERTICAL AND HORIZONTAL",       // 206
    "UP SINGLE AND HORIZONTAL DOUBLE",      // 207
    "UP DOUBLE AND HORIZONTAL SINGLE",      // 208
    "DOWN SINGLE AND HORIZONTAL DOUBLE",    // 209
    "DOWN DOUBLE AND HORIZONTAL SINGLE",    // 210
    "UP DOUBLE AND RIGHT SINGLE",           // 211
    "UP SINGLE AND RIGHT DOUBLE",           // 212
    "DOWN SINGLE AND RIGHT DOUBLE",         // 213
    "DOWN DOUBLE AND RIGHT SINGLE",         // 214
    "VERTICAL DOUBLE AND HORIZONTAL SINGLE",  // 215
    "VERTICAL SINGLE AND HORIZONTAL DOUBLE",  // 216
    "LIGHT UP AND LEFT",                    // 217
    "LIGHT DOWN AND RIGHT",                 // 218
};

// "LIGHT dirs..." / "DOUBLE dirs..." give every direction one style;
// otherwise each direction word is followed by its style word.
Arms ArmsFromName(const std::string& Name) {
  // Each direction word maps to the arms it covers, so VERTICAL covers Up and Down and HORIZONTAL
  // covers Right and Left.
  static const std::map<std::string, std::array<bool, 4>> Dirs = {
      {"UP", {true, false, false, false}},     {"RIGHT", {false, true, false, false}},
      {"DOWN", {false, false, true, false}},   {"LEFT", {false, false, false, true}},
      {"VERTICAL", {true, false, true, false}}, {"HORIZONTAL", {false, true, false, true}}};
  Arms A{0, 0, 0, 0};
  std::istringstream In(Name);
  std::string Word;
  // AllStyle is the style that a leading LIGHT or DOUBLE gives to every later direction word, and
  // Last holds the arms of the latest direction word still waiting for its own style word.
  int AllStyle = 0;
  std::array<bool, 4> Last{};
  while (In >> Word) {
    if (Word == "AND") continue;
    // LIGHT counts as a leading style only before any arm is set.
    if (Word == "LIGHT" && A == Arms{0, 0, 0, 0}) {
      AllStyle = 1;
    } else if (Word == "DOUBLE" && AllStyle == 0 && Last == std::array<bool, 4>{}) {
      // DOUBLE is a leading style only when no style is set and no direction is pending; otherwise
      // it is the style word of the preceding direction, so "VERTICAL SINGLE AND LEFT DOUBLE"
      // traces to Up 1, Down 1, Left 2, that is {1,0,1,2}.
      AllStyle = 2;
    } else if (Dirs.count(Word)) {
      Last = Dirs.at(Word);
      for (int I = 0; I < 4; ++I)
        if (Last[I] && AllStyle) A[I] = AllStyle;
    } else {
      // Any word other than SINGLE or DOUBLE reaching here is not part of the naming scheme and
      // fails the test.
      const int Style = Word == "SINGLE" ? 1 : Word == "DOUBLE" ? 2 : -1;
      EXPECT_NE(Style, -1) << Name;
      for (int I = 0; I < 4; ++I)
        if (Last[I]) A[I] = Style;
      // Clearing Last keeps a style word from reaching back past its own direction word.
      Last = {};
    }
  }
  return A;
}

// Valid only for 179 to 218, the range the name table covers.
Arms ModelArms(int Ch) { return ArmsFromName(UnicodeNames[Ch - 179]); }

// The model's join: every arm of both, the drawn piece's style winning on
// an axis whose two arms disagree.
Arms ModelJoin(const Arms& Old, const Arms& New) {
  // R starts as the union of both pieces, with the new style on any arm both have; for example 196
  // plus 187 gives {0,1,2,2}, then Unify turns the Right arm to 2, giving {0,2,2,2}, the arms of
  // 203.
  Arms R;
  for (int I = 0; I < 4; ++I) R[I] = New[I] ? New[I] : Old[I];
  auto Unify = [&](int A, int B) {
    if (R[A] && R[B] && R[A] != R[B]) {
      if (New[A])
        R[B] = New[A];
      else
        R[A] = New[B];
    }
  };
  // The horizontal axis is unified first, then the vertical; each call reads and writes only its
  // own two arms.
  Unify(1, 3);
  Unify(0, 2);
  return R;
}

// Returns -1 when no box character has exactly these arms, which the pair test treats as a
// failure.
int ModelChar(const Arms& A) {
  for (int Ch = 179; Ch <= 218; ++Ch)
    if (ModelArms(Ch) == A) return Ch;
  return -1;
}

std::string CodeOf(const Arms& A) {
  std::string S;
  // Letters for none, single and double in the order Up, Right, Down, Left, so 196 gives "NSNS".
  for (int V : A) S += "NSD"[V];
  return S;
}

// ---- Tests ------------------------------------------------------------------

TEST(BoxJoin, EveryBoxCharacterHasTheCodeOfItsLines) {
  // Each box character must have its model's code and must come back unchanged from that code.
  for (int Ch = 179; Ch <= 218; ++Ch) {
    EXPECT_EQ(BoxCharToCode(C(Ch)), CodeOf(ModelArms(Ch))) << Ch;
    EXPECT_EQ(U(CodeToBoxChar(BoxCharToCode(C(Ch)))), Ch) << Ch;
  }
}

TEST(BoxJoin, OtherCharactersHaveNoCode) {
  // Shade and block characters beside the box range, space, letters and the ends of the byte range
  // all give an empty code.
  for (int Ch : {0, 32, int{'A'}, 176, 177, 178, 219, 220, 255}) EXPECT_EQ(BoxCharToCode(C(Ch)), "") << Ch;
}

TEST(BoxJoin, CodesOfHalfHorizontalLinesGiveTheHorizontalLine) {
  const struct {
    const char* Code;
    int Ch;
  } Cases[] = {{"NSNN", 196}, {"NNNS", 0}, {"NSNS", 196}, {"NDNN", 205}, {"NDNS", 205},
               {"NDND", 205}, {"SSSS", 197}, {"", 0},     {"XXXX", 0},   {"NNNN", 0}};
  // Per the table, a right arm alone or with a left arm gives the full horizontal line, while a
  // lone single left arm, an empty, malformed or all-none code gives 0.
  for (const auto& T : Cases) EXPECT_EQ(U(CodeToBoxChar(T.Code)), T.Ch) << T.Code;
}

TEST(BoxJoin, MergingTwoLineCharactersGivesTheirJunction) {
  const struct {
    int Old, New, Joined;
  } Cases[] = {
      {196, 179, 197}, {205, 179, 216}, {186, 196, 215}, {196, 187, 203}, {218, 196, 194},
      {196, 218, 194}, {191, 192, 197}, {206, 179, 216}, {179, 179, 179}, {32, 196, 196},
  };
  // Space as the old cell simply takes the new piece.
  for (const auto& T : Cases)
    EXPECT_EQ(U(MergeBoxChars(1, 1, C(T.Old), C(T.New))), T.Joined) << T.Old << " + " << T.New;
}

TEST(BoxJoin, AVerticalLineAcrossAHorizontalOneGivesACross) {
  // The same cross is expected at a cell other than (1, 1) and in either drawing order.
  EXPECT_EQ(U(MergeBoxChars(40, 12, C(196), C(179))), 197);
  EXPECT_EQ(U(MergeBoxChars(40, 12, C(179), C(196))), 197);
}

TEST(BoxJoin, EveryPairOfBoxCharactersJoinsAsTheLinesSay) {
  int Checked = 0;
  // All 40 by 40 ordered pairs, stopping at the first wrong junction.
  for (int Old = 179; Old <= 218; ++Old) {
    for (int New = 179; New <= 218; ++New) {
      const Arms Expected = ModelJoin(ModelArms(Old), ModelArms(New));
      const int Want = ModelChar(Expected);
      ASSERT_NE(Want, -1) << Old << " + " << New;
      const int Got = U(MergeBoxChars(1, 1, C(Old), C(New)));
      ASSERT_EQ(Got, Want) << Old << " + " << New;
      // The drawn piece keeps every arm and its style; the old arms stay.
      const Arms GotArms = ModelArms(Got);
      // Beyond matching the model, each arm of the result must be set exactly when either piece
      // has it, and must carry the new piece's style wherever the new piece has that arm.
      for (int I = 0; I < 4; ++I) {
        if (ModelArms(New)[I]) {
          EXPECT_EQ(GotArms[I], ModelArms(New)[I]) << Old << " + " << New;
        }
        EXPECT_EQ(GotArms[I] != 0, ModelArms(New)[I] != 0 || ModelArms(Old)[I] != 0) << Old << " + " << New;
      }
      ++Checked;
    }
  }
  EXPECT_EQ(Checked, 1600);
}

TEST(BoxJoin, MergingCodes) {
  const struct {
    const char* Old;
    const char* New;
    const char* Joined;
  } Cases[] = {
      {"", "SNSN", "SNSN"},     {"", "", ""},             {"NSNS", "", ""},
      {"NSNS", "SNSN", "SSSS"}, {"NDND", "SNSN", "SDSD"}, {"DDDD", "SNSN", "SDSD"},
      {"NSNS", "NNDD", "NDDD"}, {"NSNS", "NDDN", "NDDD"},
  };
  // Per the table, an empty new code gives an empty result, an empty old code gives the new code,
  // and a style clash on an axis goes to the new code, as "NSNS" plus "NNDD" gives "NDDD".
  for (const auto& T : Cases) EXPECT_EQ(MergeBoxCodes(T.Old, T.New), T.Joined) << T.Old << " + " << T.New;
}

TEST(BoxJoin, APieceThatIsNoBoxCharacterIsWrittenAsItIs) {
  const struct {
    int Old, New;
  } Cases[] = {{196, 176}, {32, 'x'}, {179, 219}, {0, 254}};
  // A non-box piece is written unchanged whatever the cell held.
  for (const auto& T : Cases) EXPECT_EQ(U(MergeBoxChars(1, 1, C(T.Old), C(T.New))), T.New) << T.Old << " + " << T.New;
}

TEST(BoxJoin, ANonBoxCellTakesThePiece) {
  // A cell holding no box character is replaced by the box piece drawn over it.
  for (int Old : {0, 32, int{'A'}, 178, 219, 255})
    for (int New = 179; New <= 218; ++New) EXPECT_EQ(U(MergeBoxChars(1, 1, C(Old), C(New))), New) << Old << " + " << New;
}

}  // namespace
