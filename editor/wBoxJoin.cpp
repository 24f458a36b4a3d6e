// Joining of CP437 box-drawing characters through their junction codes.
#include "wBoxJoin.h"

#include <cstdint>

namespace {

constexpr int FirstBox = 179;
constexpr int LastBox = 218;

// Junction codes of the characters 179 to 218, in order.
constexpr const char* BoxCodes[LastBox - FirstBox + 1] = {
    "SNSN", "SNSS", "SNSD", "DNDS", "NNDS", "NNSD", "DNDD", "DNDN",  // 179-186
    "NNDD", "DNND", "DNNS", "SNND", "NNSS", "SSNN", "SSNS", "NSSS",  // 187-194
    "SSSN", "NSNS", "SSSS", "SDSN", "DSDN", "DDNN", "NDDN", "DDND",  // 195-202
    "NDDD", "DDDN", "NDND", "DDDD", "SDND", "DSNS", "NDSD", "NSDS",  // 203-210
    "DSNN", "SDNN", "NDSN", "NSDN", "DSDS", "SDSD", "SNNS", "NSSN",  // 211-218
};

enum { Up, Right, Down, Left };

bool HasLine(char Letter) { return Letter == 'S' || Letter == 'D'; }

// Makes the two arms A and B of one axis carry one style when both have a
// line of different styles: the style of the piece drawn wins.
void UnifyAxis(std::string& Code, std::string_view New, int A, int B) {
  if (!HasLine(Code[A]) || !HasLine(Code[B]) || Code[A] == Code[B]) return;
  if (HasLine(New[A]))
    Code[B] = New[A];
  else
    Code[A] = New[B];
}

}  // namespace

std::string BoxCharToCode(char Ch) {
  const int C = static_cast<std::uint8_t>(Ch);
  if (C < FirstBox || C > LastBox) return {};
  return BoxCodes[C - FirstBox];
}

char CodeToBoxChar(std::string_view Code) {
  for (int C = FirstBox; C <= LastBox; ++C)
    if (Code == BoxCodes[C - FirstBox]) return static_cast<char>(C);
  if (Code.substr(0, 3) == "NSN") return static_cast<char>(196);
  if (Code.substr(0, 3) == "NDN") return static_cast<char>(205);
  return 0;
}

std::string MergeBoxCodes(std::string_view Old, std::string_view New) {
  if (New.size() != 4) return {};
  if (Old.size() != 4) return std::string(New);
  std::string Code(New);
  for (int Arm = Up; Arm <= Left; ++Arm)
    if (Code[Arm] == 'N') Code[Arm] = Old[Arm];
  UnifyAxis(Code, New, Right, Left);
  UnifyAxis(Code, New, Up, Down);
  return Code;
}

char MergeBoxChars(int /*X*/, int /*Y*/, char Old, char New) {
  const char Joined = CodeToBoxChar(MergeBoxCodes(BoxCharToCode(Old), BoxCharToCode(New)));
  return Joined != 0 ? Joined : New;
}
