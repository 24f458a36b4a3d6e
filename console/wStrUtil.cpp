// String and number utilities.
#include "wStrUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Each string argument is cut to this many bytes by In, and results that can grow past it are cut
// back by Cut.
constexpr std::size_t MaxLen = 255;

// A string argument as the program's strings hold it: at most 255 bytes.
std::string_view In(std::string_view S) { return S.substr(0, std::min(S.size(), MaxLen)); }

// Drops bytes from the end of a built result until it fits MaxLen; a shorter string passes
// unchanged.
std::string Cut(std::string S) {
  if (S.size() > MaxLen) S.resize(MaxLen);
  return S;
}

// Only the ASCII letters a to z change; any other byte, those above 127 included, is returned as
// it is.
char UpCaseChar(char Ch) { return (Ch >= 'a' && Ch <= 'z') ? static_cast<char>(Ch - 'a' + 'A') : Ch; }

// 0-based position of Sub in S from From on, without regard to case; npos when absent.
std::size_t FindNoCase(std::string_view Sub, std::string_view S, std::size_t From = 0) {
  // An empty Sub gives npos, never a match at From; a From past the end runs no pass, so it also
  // gives npos.
  if (Sub.empty() || Sub.size() > S.size()) return std::string_view::npos;
  for (std::size_t i = From; i + Sub.size() <= S.size(); ++i) {
    std::size_t k = 0;
    while (k < Sub.size() && UpCaseChar(S[i + k]) == UpCaseChar(Sub[k])) ++k;
    if (k == Sub.size()) return i;
  }
  return std::string_view::npos;
}

// Gives the value of a digit of any base up to 16, in either case, or -1; ParseNumber then refuses
// a value not below its base.
int DigitValue(char Ch) {
  if (Ch >= '0' && Ch <= '9') return Ch - '0';
  if (Ch >= 'A' && Ch <= 'F') return Ch - 'A' + 10;
  if (Ch >= 'a' && Ch <= 'f') return Ch - 'a' + 10;
  return -1;
}

// The number syntax shared by StrToNum and StrToNumDef; false for any error.
bool ParseNumber(std::string_view S, std::int32_t& Value) {
  // Value is zeroed before any check, so a failed parse leaves 0 in it, which StrToNum returns.
  Value = 0;
  std::size_t i = 0;
  const std::size_t n = S.size();
  while (i < n && (S[i] == ' ' || S[i] == '\t')) ++i;
  bool Negative = false;
  if (i < n && (S[i] == '-' || S[i] == '+')) {
    Negative = S[i] == '-';
    ++i;
  }
  unsigned Base = 10;
  // The sign comes before the base prefix, so "-$10" gives -16; '$', 'x' or "0x" mean hex, '%'
  // binary, '&' octal.
  if (i < n && (S[i] == '$' || S[i] == 'X' || S[i] == 'x')) {
    Base = 16;
    ++i;
  } else if (i < n && S[i] == '%') {
    Base = 2;
    ++i;
  } else if (i < n && S[i] == '&') {
    Base = 8;
    ++i;
  } else if (i + 1 < n && S[i] == '0' && (S[i + 1] == 'x' || S[i + 1] == 'X')) {
    Base = 16;
    i += 2;
  }
  bool HaveDigit = false;
  // Leading zeros count as a digit, so "0" and "$0" parse to 0, while "$" alone fails.
  while (i < n && S[i] == '0') {
    HaveDigit = true;
    ++i;
  }
  std::uint64_t Magnitude = 0;
  // Parsing stops at an embedded NUL; any other byte that is not a digit of the base fails.
  for (; i < n && S[i] != '\0'; ++i) {
    const int d = DigitValue(S[i]);
    if (d < 0 || static_cast<unsigned>(d) >= Base) return false;
    Magnitude = Magnitude * Base + static_cast<unsigned>(d);
    // Refusing a magnitude past 32 bits at once keeps the 64-bit Magnitude from ever overflowing.
    if (Magnitude > 0xFFFFFFFFull) return false;
    HaveDigit = true;
  }
  if (!HaveDigit) return false;
  if (Base == 10) {
    // Decimal takes "-2147483648" but refuses "2147483648".
    if (Magnitude > (Negative ? 2147483648ull : 2147483647ull)) return false;
    const std::int64_t v = Negative ? -static_cast<std::int64_t>(Magnitude) : static_cast<std::int64_t>(Magnitude);
    Value = static_cast<std::int32_t>(v);
    return true;
  }
  // Other bases take all 32 bits; the top bit makes the value negative.
  std::uint32_t Bits = static_cast<std::uint32_t>(Magnitude);
  // The bits are negated as unsigned, so "-$1" gives 0xFFFFFFFF and "$FFFFFFFF" also reads as -1.
  if (Negative) Bits = 0u - Bits;
  Value = static_cast<std::int32_t>(Bits);
  return true;
}

}  // namespace

// ---- Characters and case ---------------------------------------------------

char LoCaseChar(char Ch) { return (Ch >= 'A' && Ch <= 'Z') ? static_cast<char>(Ch - 'A' + 'a') : Ch; }

// Only ASCII letters change, on the argument already cut to MaxLen.
std::string UpperStr(std::string_view S) {
  std::string R(In(S));
  for (char& c : R) c = UpCaseChar(c);
  return R;
}

std::string LowerStr(std::string_view S) {
  std::string R(In(S));
  for (char& c : R) c = LoCaseChar(c);
  return R;
}

// N copies of Ch; an N of 0 gives an empty string.
std::string CharStr(char Ch, Byte N) { return std::string(N, Ch); }

// ---- Filling and cutting ---------------------------------------------------

std::string PadRight(std::string_view S, Byte N, char Ch) {
  // A longer S is cut to N; a shorter one is filled on the right, e.g. "abc", 5, '.' gives
  // "abc..".
  S = In(S);
  if (S.size() > N) return std::string(S.substr(0, N));
  return std::string(S) + std::string(N - S.size(), Ch);
}

std::string PadLeft(std::string_view S, Byte N, char Ch) {
  S = In(S);
  // "7", 3, '0' gives "007"; an S of N bytes or more is cut to its first N.
  if (S.size() >= N) return std::string(S.substr(0, N));
  return std::string(N - S.size(), Ch) + std::string(S);
}

std::string PadCenter(std::string_view S, Byte N, char Ch) {
  S = In(S);
  if (S.size() > N) return std::string(S.substr(0, N));
  // An odd fill puts the extra byte on the right: "ab" to 5 has Fill 3, L 1, so one Ch before it
  // and two after.
  const std::size_t Fill = N - S.size();
  const std::size_t L = Fill / 2;
  return std::string(L, Ch) + std::string(S) + std::string(L + Fill % 2, Ch);
}

// Only a run of Ch at the start goes; blanks or other bytes are kept.
std::string TrimLeftChar(std::string_view S, char Ch) {
  S = In(S);
  std::size_t i = 0;
  while (i < S.size() && S[i] == Ch) ++i;
  return std::string(S.substr(i));
}

std::string TrimRightChar(std::string_view S, char Ch) {
  S = In(S);
  std::size_t n = S.size();
  while (n > 0 && S[n - 1] == Ch) --n;
  return std::string(S.substr(0, n));
}

std::string TrimChar(std::string_view S, char Ch) { return TrimRightChar(TrimLeftChar(S, Ch), Ch); }

// An empty S gives "/"; one already ending in '/' is returned as it is.
std::string AddSlash(std::string_view S) {
  S = In(S);
  if (!S.empty() && S.back() == '/') return std::string(S);
  return Cut(std::string(S) + "/");
}

// ---- Searching and replacing -----------------------------------------------

Byte PosNoCase(std::string_view Sub, std::string_view S) {
  // 1-based position of the first match ignoring case, 0 when absent: PosNoCase("B", "abc") gives
  // 2.
  const std::size_t p = FindNoCase(In(Sub), In(S));
  return p == std::string_view::npos ? 0 : static_cast<Byte>(p + 1);
}

bool ContainsNoCase(std::string_view Sub, std::string_view S) { return PosNoCase(Sub, S) > 0; }

// Case is ignored and each pass searches from the start again, so "aXa" with "x" to "y" gives
// "aya"; the result is cut back to MaxLen after every replace.
std::string ReplaceAll(std::string_view S, std::string_view Find, std::string_view Repl) {
  S = In(S);
  Find = In(Find);
  Repl = In(Repl);
  std::string R(S);
  // A replacement that holds the searched text would be replaced forever.
  if (Find.empty() || ContainsNoCase(Find, Repl)) return R;
  for (;;) {
    const std::size_t p = FindNoCase(Find, R);
    if (p == std::string::npos) break;
    R.replace(p, Find.size(), Repl);
    R = Cut(std::move(R));
  }
  return R;
}

// Each '|' with the two bytes after it is taken as a colour code and not counted: "|07Hi" gives 2;
// a '|' among the last two bytes stops the scan and is counted.
Byte PipeLength(std::string_view S) {
  std::string R(In(S));
  for (;;) {
    const std::size_t p = R.find('|');
    if (p == std::string::npos || p + 2 >= R.size()) break;
    R.erase(p, 3);
  }
  return static_cast<Byte>(R.size());
}

// ---- Words -------------------------------------------------------------------

Byte WordCount(std::string_view S, char Sep) {
  S = In(S);
  if (Sep == ' ') {
    std::size_t i = 0;
    while (i < S.size() && S[i] == ' ') ++i;
    S = S.substr(i);
  }
  if (S.empty()) return 0;
  unsigned Count = 1;
  for (std::size_t i = 0; i < S.size(); ++i) {
    if (S[i] != Sep) continue;
    ++Count;
    if (Sep == ' ')
      while (i + 1 < S.size() && S[i + 1] == ' ') ++i;
  }
  return static_cast<Byte>(Count);
}

// A string holding no separator gives an empty result whatever N is; an N of 0 or 1 gives the
// first word, and WordGet(2, "a b c", ' ') gives "b".
std::string WordGet(Byte N, std::string_view S, char Sep) {
  S = In(S);
  if (S.find(Sep) == std::string_view::npos) return "";
  if (Sep == ' ') {
    std::size_t i = 0;
    while (i < S.size() && S[i] == ' ') ++i;
    S = S.substr(i);
  }
  for (unsigned w = 1; w < N; ++w) {
    std::size_t p = S.find(Sep);
    if (p == std::string_view::npos) return "";
    ++p;
    if (Sep == ' ')
      while (p < S.size() && S[p] == ' ') ++p;
    S = S.substr(p);
  }
  return std::string(S.substr(0, S.find(Sep)));
}

// 1-based start of word N, where a run of separators counts once; with fewer words it gives the
// start of the last one found. WordPos(3, "ab  cd e", ' ') gives 8.
Byte WordPos(Byte N, std::string_view S, char Sep) {
  S = In(S);
  if (N <= 1) return 1;
  std::size_t Last = 0;  // 0-based start of the last word found
  unsigned Word = 1;
  std::size_t i = 0;
  while (i < S.size()) {
    if (S[i] != Sep) {
      ++i;
      continue;
    }
    while (i < S.size() && S[i] == Sep) ++i;
    if (i >= S.size()) break;  // a separator at the end starts no word
    Last = i;
    if (++Word == N) break;
  }
  return static_cast<Byte>(Last + 1);
}

// ---- Numbers -----------------------------------------------------------------

std::int32_t StrToNum(std::string_view S) {
  // Any parse error gives 0, since ParseNumber zeroes the value first.
  std::int32_t v;
  ParseNumber(In(S), v);
  return v;
}

std::int32_t StrToNumDef(std::string_view S, std::int32_t Default) {
  std::int32_t v;
  return ParseNumber(In(S), v) ? v : Default;
}

std::string NumToStr(std::int32_t N) { return std::to_string(N); }

// A one-character number gets a leading zero; a longer one keeps its first two characters, so 123
// gives "12" and -5 gives "-5".
std::string TwoDigits(std::int32_t N) {
  const std::string s = NumToStr(N);
  if (s.size() == 1) return "0" + s;
  return s.substr(0, 2);
}

// Widening to 64 bits lets -2147483648 be negated; for 1234567 commas go in at indexes 4 then 1,
// giving "1,234,567".
std::string CommaNum(std::int32_t N) {
  const std::int64_t v = N;
  std::string s = std::to_string(v < 0 ? -v : v);
  // p is 1-based: a comma goes in front of position p.
  for (std::ptrdiff_t p = static_cast<std::ptrdiff_t>(s.size()) - 2; p > 1; p -= 3)
    s.insert(static_cast<std::size_t>(p - 1), 1, ',');
  return v < 0 ? "-" + s : s;
}

std::string HexByte(Byte B) {
  static const char Hex[] = "0123456789abcdef";
  return std::string{Hex[B >> 4], Hex[B & 15]};
}

// A negative V shows its 32-bit two's complement, so -1 gives "ffffffff"; the first pass runs even
// for 0, giving "0".
std::string HexStr(std::int32_t V, Byte Digits) {
  static const char Hex[] = "0123456789abcdef";
  std::uint32_t u = static_cast<std::uint32_t>(V);
  std::string R;
  do {
    R.insert(R.begin(), Hex[u & 15]);
    u >>= 4;
  } while (u != 0);
  // A value wider than Digits keeps all its digits rather than losing the top ones.
  if (R.size() < Digits) R.insert(0, Digits - R.size(), '0');
  return R;
}

// The length is measured first to size the buffer; the field is at least 10 wide, so
// FloatStr(3.14159, 2) gives six blanks then "3.14".
std::string FloatStr(double X, Byte Decimals) {
  const int Len = std::snprintf(nullptr, 0, "%10.*f", static_cast<int>(Decimals), X);
  if (Len <= 0) return "";
  std::vector<char> Buf(static_cast<std::size_t>(Len) + 1);
  std::snprintf(Buf.data(), Buf.size(), "%10.*f", static_cast<int>(Decimals), X);
  return Cut(std::string(Buf.data(), static_cast<std::size_t>(Len)));
}

// Below 1000, negatives included, the plain count gets a "b"; above, it is rounded to the nearest
// unit, so 1500 gives "2K" and 999999 gives "1000K", right-aligned in 5.
std::string SizeStr(std::int32_t N) {
  const std::int64_t v = N;
  if (v < 1000) return PadLeft(NumToStr(N), 5, ' ') + "b";
  std::int64_t Div = 1000;
  char Unit = 'K';
  if (v > 1000000000) {
    Div = 1000000000;
    Unit = 'G';
  } else if (v > 1000000) {
    Div = 1000000;
    Unit = 'M';
  }
  const std::int64_t Rounded = (v + Div / 2) / Div;
  return PadLeft(std::to_string(Rounded), 5, ' ') + Unit;
}

// ---- Labels ------------------------------------------------------------------

std::string YesNoStr(bool B) { return B ? "Yes" : "No "; }

// The first character is framed by the bytes 221 and 222 after the pipe codes "|00|23", and
// "|07|16" comes before the rest.
std::string HotkeyLabel(std::string_view S) {
  S = In(S);
  if (S.empty()) return "";  // no hot-key character to mark
  std::string R = "|00|23";
  R += static_cast<char>(221);
  R += S[0];
  R += static_cast<char>(222);
  R += "|07|16";
  R += S.substr(1);
  return Cut(std::move(R));
}

// ---- Further routines ------------------------------------------------------

std::string IfStr(bool Cond, std::string_view A, std::string_view B) { return std::string(In(Cond ? A : B)); }

// Only one trailing '/' is removed.
std::string StripSlash(std::string_view S) {
  S = In(S);
  if (!S.empty() && S.back() == '/') S.remove_suffix(1);
  return std::string(S);
}

// Centres in 80 columns with leading blanks only: a 3-byte S gets 38.
std::string CenterLine(std::string_view S) {
  S = In(S);
  if (S.size() >= 80) return std::string(S);
  return std::string((80 - S.size()) / 2, ' ') + std::string(S);
}

// Pads on the left but cuts on the right, so "abcdef" to 3 gives "abc".
std::string PadLeftCut(std::string_view S, char Ch, Byte N) {
  S = In(S);
  std::string R(S);
  if (R.size() < N) R.insert(0, N - R.size(), Ch);
  R.resize(N);
  return R;
}

std::string PadRightCut(std::string_view S, char Ch, Byte N) {
  std::string R(In(S));
  R.resize(N, Ch);
  return R;
}

// Right-aligns in 80 columns; a longer S keeps its first 80 bytes.
std::string RightLine(std::string_view S) { return PadLeftCut(S, ' ', 80); }

std::string StripChar(std::string_view S, char Ch) {
  std::string R;
  for (char c : In(S))
    if (c != Ch) R += c;
  return R;
}

// Keeps everything up to and including the last blank; with no blank the result is empty.
std::string CutToLastBlank(std::string_view S) {
  S = In(S);
  const std::size_t p = S.rfind(' ');
  if (p == std::string_view::npos) return "";
  return std::string(S.substr(0, p + 1));
}

// The search is case-sensitive, and either text missing gives the literal "not found".
std::string TextBetween(std::string_view S, std::string_view A, std::string_view B) {
  S = In(S);
  A = In(A);
  B = In(B);
  const std::size_t pa = S.find(A);
  const std::size_t pb = S.find(B);
  if (pa == std::string_view::npos || pb == std::string_view::npos) return "not found";
  // Both are the first occurrences; a B that starts before A has ended
  // leaves nothing between them.
  const std::size_t start = pa + A.size();
  if (pb <= start) return "";
  return std::string(S.substr(start, pb - start));
}

// Bytes below 32 go; bytes 128 and up are kept, since the test is on the unsigned value.
std::string StripCtrl(std::string_view S) {
  std::string R;
  for (char c : In(S))
    if (static_cast<unsigned char>(c) >= 32) R += c;
  return R;
}

// StrToNum takes a leading blank, so "| 5" is dropped too, while "|ab" or "|24" stays; a '|' among
// the last two bytes is kept.
std::string StripPipeColors(std::string_view S) {
  S = In(S);
  std::string R;
  std::size_t i = 0;
  while (i < S.size()) {
    if (S[i] == '|' && i + 2 < S.size()) {
      // "00" and the pairs that read as a number 1..23 are colours.
      const std::string_view Code = S.substr(i + 1, 2);
      const std::int32_t n = StrToNum(Code);
      if (Code == "00" || (n >= 1 && n <= 23)) {
        i += 3;
        continue;
      }
    }
    R += S[i++];
  }
  return R;
}

// 0 to 15 give "|00" to "|15"; anything above gives "|07".
std::string PipeColor(Byte A) {
  if (A > 15) return "|07";
  return "|" + std::string(A < 10 ? "0" : "") + NumToStr(A);
}

// Every '|' drops itself and the two bytes after it unconditionally, even at the end of S.
std::string StripPipes(std::string_view S) {
  S = In(S);
  std::string R;
  for (std::size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '|')
      i += 2;
    else
      R += S[i];
  }
  return R;
}

// Reads at most Len bytes and stops at the first NUL.
std::string ArrayToStr(const void* P, Byte Len) {
  const char* c = static_cast<const char*>(P);
  std::size_t n = 0;
  while (n < Len && c[n] != '\0') ++n;
  return std::string(c, n);
}

// W plus the bytes taken by pipe codes, so padding to it shows W visible characters: "|07Hi" with
// W 10 gives 13, capped at MaxLen.
Byte PipePadWidth(std::string_view S, Byte W) {
  S = In(S);
  const unsigned v = W + static_cast<unsigned>(S.size()) - PipeLength(S);
  return static_cast<Byte>(v > MaxLen ? MaxLen : v);
}

// For "hello world" with Size 8 the scan starts at index 6 and finds the blank at 5, leaving S
// "hello" and Rest "world" and returning 6; with no split Rest is cleared and 0 returned.
Byte SplitAtBlank(std::string& S, std::string& Rest, Byte Size) {
  S = Cut(std::move(S));
  if (Size > 0 && S.size() >= Size && S.find(' ') != std::string::npos) {
    // Positions below Size, 1-based: indexes 0 .. Size - 2.
    for (std::size_t i = Size - 1; i-- > 0;) {
      if (S[i] != ' ') continue;
      Rest = S.substr(i + 1);
      S.resize(i);
      return static_cast<Byte>(i + 1);
    }
  }
  Rest.clear();
  return 0;
}

// Leading blanks go, and one trailing blank; byte 255 is added after blanks in turn until Width is
// reached, so "a b" to 5 becomes "a", the blank, two 255 bytes, then "b".
std::string JustifyLine(std::string_view S, Byte Width) {
  S = In(S);
  std::string R = TrimLeftChar(S, ' ');
  if (!R.empty() && R.back() == ' ') R.pop_back();
  // Only a line shorter than Width can be filled out; a longer one stays as it is.
  if (R.size() >= Width || R.find(' ') == std::string::npos) return R;
  std::size_t p = R.find('.');
  // The filling starts at the first '.' that is not last, so the first added byte goes after that
  // sentence end.
  if (p == std::string::npos || p + 1 == R.size()) p = 0;
  while (R.size() < Width) {
    if (p >= R.size()) p = 0;
    if (R[p] == ' ') {
      R.insert(p + 1, 1, static_cast<char>(255));
      // Stepping 2 skips the byte just inserted, so the next fill goes after a later blank.
      p += 2;
    } else {
      ++p;
    }
  }
  return R;
}

// Takes up to Width bytes, cut back to just after the last blank in them, or hard at Width with
// none: "one two three" at 8 gives "one two " and leaves "three".
std::string TakeLine(std::string& S, Byte Width, bool Justify) {
  S = Cut(std::move(S));
  std::string Line;
  if (S.size() <= Width) {
    Line.swap(S);
  } else {
    const std::size_t p = std::string_view(S).substr(0, Width).rfind(' ');
    const std::size_t n = p == std::string::npos ? Width : p + 1;
    Line = S.substr(0, n);
    S.erase(0, n);
  }
  return Justify ? JustifyLine(Line, Width) : Line;
}
