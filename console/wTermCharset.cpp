// The terminal's character set: CP437 glyphs as Unicode, UTF-8, and the
// start-up choice.
#include "wTermCharset.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <utility>

namespace {

// Indexed by the CP437 byte. Cp437ToUnicode reads it directly, and ReverseTable sorts a copy of it
// for the way back. If two bytes ever shared a code point, the reverse lookup would return only
// the lower of them.
constexpr std::array<char32_t, 256> kCp437 = {
    // 0x00-0x1F: the glyphs of the control bytes.
    0x2400, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20-0x7F: ASCII, and the house for 0x7F.
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 0x80-0xFF.
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The code points in ascending order with their bytes, for the way back.
using TReverse = std::array<std::pair<char32_t, Byte>, 256>;
// The table is built on the first call (a function-local static) and reused afterwards. Its pairs
// sort by code point first, so a binary search on .first finds a byte.
const TReverse& ReverseTable() {
  static const TReverse Table = [] {
    TReverse T{};
    for (int B = 0; B < 256; ++B) T[B] = {kCp437[B], static_cast<Byte>(B)};
    // Pairs order by code point, then by byte. The byte only breaks ties, and a one-to-one table
    // has none.
    std::sort(T.begin(), T.end());
    return T;
  }();
  return Table;
}

// Names of terminals that show CP437 bytes themselves; each also stands for
// its variants (linux-16color, ansi80x25, pcansi-25, cons25l1, scoansi-new).
constexpr std::string_view kCp437Terms[] = {"linux", "ansi", "pcansi", "syncterm", "cons25", "scoansi"};

// Only a..z are folded to upper case; every other byte must match exactly. For example, "utf-8"
// equals "UTF-8", but "utf8" against "UTF-8" fails on length before any letter is compared.
bool SameLetters(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t I = 0; I < A.size(); ++I) {
    char X = A[I], Y = B[I];
    if (X >= 'a' && X <= 'z') X = static_cast<char>(X - 32);
    if (Y >= 'a' && Y <= 'z') Y = static_cast<char>(Y - 32);
    if (X != Y) return false;
  }
  return true;
}

// The names match as prefixes, so "linux-16color" and "ansi80x25" count, while "xterm" does not.
// An empty Term matches no name, because its substr is empty.
bool NamesCp437Terminal(std::string_view Term) {
  for (std::string_view Name : kCp437Terms)
    if (Term.substr(0, Name.size()) == Name) return true;
  return false;
}

// These are the values the getters below return until the Set functions replace them.
TTermCharset StartupCharset = TTermCharset::Cp437;
TTermColours StartupColours = TTermColours::BoldBright;

}  // namespace

TTermCharset ChooseTermCharset(std::string_view Codeset, std::string_view Term) {
  // Any other codeset keeps CP437 whatever TERM says. That includes an empty one, which is what
  // ChooseTermCharsetFromEnvironment passes when the locale could not be set.
  if (!SameLetters(Codeset, "UTF-8") && !SameLetters(Codeset, "UTF8")) return TTermCharset::Cp437;
  return NamesCp437Terminal(Term) ? TTermCharset::Cp437 : TTermCharset::Utf8;
}

// Uses the same name list as ChooseTermColours, so a terminal kept on CP437 is never asked for the
// escape mode.
bool AsksMetaSendsEscape(std::string_view Term) { return !NamesCp437Terminal(Term); }

TTermColours ChooseTermColours(std::string_view Term) {
  return NamesCp437Terminal(Term) ? TTermColours::BoldBright : TTermColours::Palette;
}

TTermCharset ChooseTermCharsetFromEnvironment() {
  std::string Codeset;
  // Setting LC_CTYPE from the environment is what makes nl_langinfo report the user's codeset
  // rather than the C locale's. If it fails, Codeset stays empty.
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* C = nl_langinfo(CODESET);
    if (C != nullptr) Codeset = C;
  }
  // Runs even when setlocale failed, so the rest of the program keeps the C locale's character
  // handling.
  std::setlocale(LC_CTYPE, "C");
  // When TERM is unset, an empty string is passed, which names no CP437 terminal.
  const char* Term = std::getenv("TERM");
  return ChooseTermCharset(Codeset, Term != nullptr ? Term : "");
}

TTermCharset TerminalCharset() { return StartupCharset; }

void SetTerminalCharset(TTermCharset Charset) { StartupCharset = Charset; }

TTermColours TerminalColours() { return StartupColours; }

void SetTerminalColours(TTermColours Colours) { StartupColours = Colours; }

// B is a Byte, so every value is within the 256 entries.
char32_t Cp437ToUnicode(Byte B) { return kCp437[B]; }

bool UnicodeToCp437(char32_t U, Byte& B) {
  const TReverse& T = ReverseTable();
  // It ends up at the first pair whose code point is not below U.
  auto It = std::lower_bound(T.begin(), T.end(), U, [](const auto& P, char32_t V) { return P.first < V; });
  // Past the end, or a larger code point, means CP437 has no glyph for U.
  if (It == T.end() || It->first != U) return false;
  B = It->second;
  return true;
}

// The output is chosen by range. For example, U+00E9 is below 0x800 and becomes the two bytes C3
// A9. The caller keeps U below U+110000, because nothing here checks it.
void AppendUtf8(std::string& Out, char32_t U) {
  if (U < 0x80) {
    Out += static_cast<char>(U);
  } else if (U < 0x800) {
    Out += static_cast<char>(0xC0 | (U >> 6));
    Out += static_cast<char>(0x80 | (U & 0x3F));
  } else if (U < 0x10000) {
    Out += static_cast<char>(0xE0 | (U >> 12));
    Out += static_cast<char>(0x80 | ((U >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (U & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (U >> 18));
    Out += static_cast<char>(0x80 | ((U >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((U >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (U & 0x3F));
  }
}

// C0 and C1 could only start overlong two-byte forms, and F5 to FF could only start values above
// U+10FFFF, so all of them return 0.
int Utf8SequenceLength(Byte Lead) {
  if (Lead < 0x80) return 1;
  if (Lead >= 0xC2 && Lead <= 0xDF) return 2;
  if (Lead >= 0xE0 && Lead <= 0xEF) return 3;
  if (Lead >= 0xF0 && Lead <= 0xF4) return 4;
  return 0;
}

// kLeadBits keeps the payload bits of the lead byte for each length. kSmallest holds the least
// code point that needs that length, so a value below it is overlong. For example, E0 80 80 passes
// the length check but decodes to 0, which is below 0x800, so it is refused.
bool DecodeUtf8(const Byte* S, int Len, char32_t& U) {
  static constexpr char32_t kLeadBits[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Len must be exactly the length the lead byte announces, and S must hold that many bytes.
  if (Len < 1 || Len > 4 || Utf8SequenceLength(S[0]) != Len) return false;
  char32_t V = S[0] & kLeadBits[Len];
  for (int I = 1; I < Len; ++I) {
    // Each continuation byte must have the form 10xxxxxx. Its low six bits are shifted in below
    // the bits already read.
    if ((S[I] & 0xC0) != 0x80) return false;
    V = (V << 6) | (S[I] & 0x3F);
  }
  // Overlong forms, surrogates and values above U+10FFFF all fail here. F4 90 80 80, for example,
  // decodes to 0x110000 and is refused.
  if (V < kSmallest[Len] || V > 0x10FFFF || (V >= 0xD800 && V <= 0xDFFF)) return false;
  U = V;
  return true;
}
