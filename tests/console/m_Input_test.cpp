// Keyboard decoding: raw terminal bytes on a virtual clock -> PC-style keys.
#include "m_Input.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Keys = std::vector<int>;

// Thrown when the keyboard would block on a source that will never deliver.
struct WouldBlockForever : std::runtime_error {
  WouldBlockForever() : std::runtime_error("would block forever") {}
};
// Thrown from an OnInputEnd handler so a test loop can stop at the point where the keyboard would
// otherwise carry on.
struct InputEndedSignal {};

// Scripted bytes that become available at virtual times. After the script
// the input either ends (reads return 0, like a closed terminal) or hangs (no
// more bytes ever; a blocking wait throws).
class FakeSource : public TInputSource {
 public:
  // One scripted byte and the virtual millisecond from which it can be read.
  struct Timed {
    std::int64_t At;
    Byte B;
  };
  std::vector<Timed> Script;
  // Index of the next unread Script entry. Read and Ready only ever look at this one entry, so At
  // calls must be made in rising time order.
  std::size_t Next = 0;
  // Virtual clock in milliseconds; only Read, Ready and Sleep move it, so tests can check exactly
  // how long the keyboard waited.
  std::int64_t Now = 0;
  bool EndsAfterScript = false;
  // Ready with time-out 0 counts as a poll, a negative time-out as a blocking wait, and a positive
  // one as a timed wait; tests use these counts to tell waiting from polling.
  int Reads = 0, Polls = 0, BlockingWaits = 0, TimedWaits = 0;

  void At(std::int64_t T, const std::string& Bytes) {
    for (char C : Bytes) Script.push_back({T, static_cast<Byte>(C)});
  }

  // At the end of the script, Read returns 0 when the input ends and throws when it hangs.
  // Otherwise it jumps the clock to the next byte's time, as a blocking read would, then hands out
  // every byte already due, up to Max. For example, with bytes due at 0, 0 and 20 and Now at 0,
  // one call returns two bytes; the next moves Now to 20 and returns the third.
  int Read(Byte* Buf, int Max) override {
    ++Reads;
    if (Next == Script.size()) {
      if (EndsAfterScript) return 0;
      throw WouldBlockForever();
    }
    if (Script[Next].At > Now) Now = Script[Next].At;
    int N = 0;
    while (N < Max && Next < Script.size() && Script[Next].At <= Now) Buf[N++] = Script[Next++].B;
    return N;
  }

  // A due byte is ready at once. Otherwise a wait moves the clock to the byte's time if it falls
  // within the time-out, or by the whole time-out if it does not. Example: with Now at 0 and a
  // byte due at 30, Ready(10) gives false with Now at 10, and Ready(50) gives true with Now at 30.
  // An ended input always reports ready, so the following Read sees 0.
  bool Ready(int TimeOut) override {
    if (TimeOut == 0) ++Polls;
    if (TimeOut < 0) ++BlockingWaits;
    if (TimeOut > 0) ++TimedWaits;
    if (Next == Script.size()) {
      if (EndsAfterScript) return true;
      if (TimeOut < 0) throw WouldBlockForever();
      Now += TimeOut;
      return false;
    }
    const std::int64_t Due = Script[Next].At;
    if (Due <= Now) return true;
    if (TimeOut < 0 || Due <= Now + TimeOut) {
      Now = Due;
      return true;
    }
    Now += TimeOut;
    return false;
  }

  // Sleep only advances the virtual clock; no real time passes.
  void Sleep(int MS) override { Now += MS; }
};

// Every key the keyboard delivers until it would have to wait for ever.
Keys Drain(TInput& In) {
  // Collects keys until the source would block forever. The 1000-key cap ends the loop even if the
  // keyboard never blocks, and the cast folds each key into 0..255 as the tables store it.
  Keys Out;
  try {
    for (int I = 0; I < 1000; ++I) Out.push_back(static_cast<Byte>(In.ReadKey()));
  } catch (const WouldBlockForever&) {
  }
  return Out;
}

// Decodes bytes that are all available at time 0, on a fresh source and keyboard, with the given
// terminal charset.
Keys DecodeAll(const std::string& Bytes, TTermCharset Charset = TTermCharset::Cp437) {
  FakeSource Src;
  Src.At(0, Bytes);
  TInput In(&Src, Charset);
  return Drain(In);
}

struct DecodeCase {
  const char* Name;
  std::string Bytes;
  Keys Expected;
};

std::string Esc(const std::string& Rest) { return "\x1b" + Rest; }

// An extended key appears as 0 followed by its code. Esc followed by an upper-case letter or
// punctuation yields that character and then 27, and an unrecognised "[[" form yields nothing.
const DecodeCase KeyTable[] = {
    {"Esc LF is LF", Esc("\n"), {10}},
    {"Esc Esc", Esc("\x1b"), {27, 27}},
    {"Esc upper-case letter", Esc("X"), {'X', 27}},
    {"Esc punctuation", Esc("!"), {'!', 27}},
    {"CSI Up", Esc("[A"), {0, 72}},
    {"CSI Down", Esc("[B"), {0, 80}},
    {"CSI Right", Esc("[C"), {0, 77}},
    {"CSI Left", Esc("[D"), {0, 75}},
    {"CSI Home", Esc("[H"), {0, 71}},
    {"CSI End K", Esc("[K"), {0, 79}},
    {"CSI PgDn U", Esc("[U"), {0, 81}},
    {"CSI PgUp V", Esc("[V"), {0, 73}},
    {"CSI G is the digit 5", Esc("[G"), {'5'}},
    {"CSI 4~ End", Esc("[4~"), {0, 79}},
    {"CSI 5~ PgUp", Esc("[5~"), {0, 73}},
    {"CSI 6~ PgDn", Esc("[6~"), {0, 81}},
    {"Console F1", Esc("[[A"), {0, 59}},
    {"Console F2", Esc("[[B"), {0, 60}},
    {"Console F3", Esc("[[C"), {0, 61}},
    {"Console F4", Esc("[[D"), {0, 62}},
    {"Console F5", Esc("[[E"), {0, 63}},
    {"Console [[ other", Esc("[[Z"), {}},
    {"CSI 1~ Home", Esc("[1~"), {0, 71}},
    {"CSI 15~ F5", Esc("[15~"), {0, 63}},
    {"CSI 17~ F6", Esc("[17~"), {0, 64}},
    {"CSI 18~ F7", Esc("[18~"), {0, 65}},
    {"CSI 19~ F8", Esc("[19~"), {0, 66}},
    {"CSI 2~ Ins", Esc("[2~"), {0, 82}},
    {"CSI 20~ F9", Esc("[20~"), {0, 67}},
    {"CSI 21~ F10", Esc("[21~"), {0, 68}},
    {"CSI 23~ F11", Esc("[23~"), {0, 133}},
    {"CSI 24~ F12", Esc("[24~"), {0, 134}},
    {"CSI 25~", Esc("[25~"), {0, 86}},
    {"CSI 26~", Esc("[26~"), {0, 87}},
    {"CSI 28~", Esc("[28~"), {0, 88}},
    {"CSI 29~", Esc("[29~"), {0, 89}},
    {"CSI 3~ Del", Esc("[3~"), {0, 83}},
    {"CSI 31~", Esc("[31~"), {0, 90}},
    {"CSI 32~", Esc("[32~"), {0, 91}},
    {"CSI 33~", Esc("[33~"), {0, 92}},
    {"CSI 34~", Esc("[34~"), {0, 93}},
    {"SS3 Up", Esc("OA"), {0, 72}},
    {"SS3 Down", Esc("OB"), {0, 80}},
    {"SS3 Right", Esc("OC"), {0, 77}},
    {"SS3 Left", Esc("OD"), {0, 75}},
    {"SS3 End", Esc("OF"), {0, 79}},
    {"SS3 Home", Esc("OH"), {0, 71}},
    {"SS3 F1", Esc("OP"), {0, 59}},
    {"SS3 F2", Esc("OQ"), {0, 60}},
    {"SS3 F3", Esc("OR"), {0, 61}},
    {"SS3 F4", Esc("OS"), {0, 62}},
    {"SS3 unknown final dropped", Esc("OZq"), {'q'}},
    {"the byte closing a numbered key is dropped", Esc("[21~a"), {0, 68, 'a'}},
    {"any final closes a numbered key", Esc("[4Xa"), {0, 79, 'a'}},
    {"keys follow each other", "ab" + Esc("[Acd"), {'a', 'b', 0, 72, 'c', 'd'}},
    {"two sequences back to back", Esc("[A") + Esc("OP"), {0, 72, 0, 59}},
};

const DecodeCase PlainBytes[] = {
    {"printable", "aZ~", {'a', 'Z', '~'}},
    {"control bytes pass", "\x03\x09\x0d", {3, 9, 13}},
    {"high bytes pass", "\xb3\xdb\xff", {0xb3, 0xdb, 0xff}},
    {"DEL is Backspace", "\x7f", {8}},
    {"NUL is dropped", std::string("a\0b", 3), {'a', 'b'}},
    {"Esc NUL leaves a lone Esc", std::string("\x1b\0", 2), {27}},
};

// Sequences without a key here are read to their end and dropped.
const DecodeCase UnknownSequences[] = {
    {"Shift-Tab", Esc("[Zq"), {'q'}},
    {"Ctrl-Right", Esc("[1;5Cq"), {'q'}},
    {"Shift-F10", Esc("[21;2~q"), {'q'}},
    {"Shift-F5", Esc("[15;2~q"), {'q'}},
    {"Shift-F1", Esc("[1;2Pq"), {'q'}},
    {"Ctrl-PgUp", Esc("[5;5~q"), {'q'}},
    {"Ctrl-Del", Esc("[3;5~q"), {'q'}},
    {"Ctrl-Ins", Esc("[2;5~q"), {'q'}},
    {"F6 with modifier", Esc("[17;5~q"), {'q'}},
    {"rxvt Shift-Home", Esc("[7$q"), {'q'}},
    {"rxvt Shift-End", Esc("[8$q"), {'q'}},
    {"rxvt Shift-Ins", Esc("[2$q"), {'q'}},
    {"rxvt Shift-Del", Esc("[3$q"), {'q'}},
    {"rxvt Shift-PgUp", Esc("[5$q"), {'q'}},
    {"rxvt Shift-F1", Esc("[11$q"), {'q'}},
    {"rxvt Shift-F5", Esc("[15$q"), {'q'}},
    {"rxvt Shift-F11", Esc("[23$q"), {'q'}},
    {"rxvt Ctrl-Up", Esc("Oaq"), {'q'}},
    {"rxvt Shift-Up", Esc("[aq"), {'q'}},
    {"paste start", Esc("[200~q"), {'q'}},
    {"private parameters", Esc("[?1;2cq"), {'q'}},
    {"intermediate byte", Esc("[ @q"), {'q'}},
    {"final after 1", Esc("[1Aq"), {'q'}},
    {"final after 2", Esc("[2Jq"), {'q'}},
    {"final after 3", Esc("[3Aq"), {'q'}},
    {"final after 15", Esc("[15Aq"), {'q'}},
    {"numbered key with extra digit", Esc("[211~q"), {'q'}},
    {"SS3 with a modifier", Esc("O2Pq"), {'q'}},
    {"SS3 with parameters", Esc("O1;5Aq"), {'q'}},
};

void CheckCases(const DecodeCase* Begin, const DecodeCase* End) {
  // Each case runs on its own source and keyboard, so no state carries from one case into the
  // next.
  for (const DecodeCase* C = Begin; C != End; ++C) EXPECT_EQ(DecodeAll(C->Bytes), C->Expected) << C->Name;
}

TEST(InputDecoder, EveryKeyOfTheTable) { CheckCases(std::begin(KeyTable), std::end(KeyTable)); }

// Every numbered key of the table as rxvt sends it with Ctrl ("^": the key
// alone) and with Shift ("$": nothing); neither takes the key typed next.
TEST(InputDecoder, RxvtCtrlAndShiftFormsOfEveryNumberedKey) {
  const struct {
    const char* Number;
    // Numbers 7 and 8 give the same codes as 1 and 4, and 11..14 give the codes of F1..F4.
    Byte Code;
  } Numbered[] = {{"1", 71},  {"2", 82},  {"3", 83},  {"4", 79},  {"5", 73},  {"6", 81},  {"7", 71},
              {"8", 79},  {"11", 59}, {"12", 60}, {"13", 61}, {"14", 62}, {"15", 63}, {"17", 64},
              {"18", 65}, {"19", 66}, {"20", 67}, {"21", 68}, {"23", 133}, {"24", 134}, {"25", 86},
              {"26", 87}, {"28", 88}, {"29", 89}, {"31", 90}, {"32", 91}, {"33", 92}, {"34", 93}};
  for (const auto& K : Numbered) {
    const std::string N = K.Number;
    // Under '~' and '^' the key comes through and under '$' nothing does; each time the trailing
    // 'q' still arrives, showing the final byte ended the sequence.
    EXPECT_EQ(DecodeAll(Esc("[" + N + "~q")), (Keys{0, K.Code, 'q'})) << "ESC [" << N << " ~";
    EXPECT_EQ(DecodeAll(Esc("[" + N + "^q")), (Keys{0, K.Code, 'q'})) << "ESC [" << N << " ^";
    EXPECT_EQ(DecodeAll(Esc("[" + N + "$q")), (Keys{'q'})) << "ESC [" << N << " $";
  }
}

TEST(InputDecoder, PlainBytes) { CheckCases(std::begin(PlainBytes), std::end(PlainBytes)); }

TEST(InputDecoder, UnknownSequencesAreDroppedWhole) {
  CheckCases(std::begin(UnknownSequences), std::end(UnknownSequences));
}

// What the terminals of today send for the cursor and editing keys and F1 to
// F12, in normal cursor mode and in application cursor mode (ESC [ ? 1 h,
// which full-screen programs in a shell's terminal may leave behind): every
// one arrives as its PC key.
TEST(InputDecoder, TheKeysOfEveryCommonTerminalInBothCursorModes) {
  struct TKeySeq {
    const char* Key;
    const char* Normal;  // after ESC, in normal cursor mode
    const char* Application;  // after ESC, in application cursor mode
    int Code;
  };
  // The same in every terminal below.
  const TKeySeq Arrows[] = {{"Up", "[A", "OA", 72}, {"Down", "[B", "OB", 80},
                            {"Right", "[C", "OC", 77}, {"Left", "[D", "OD", 75}};
  const TKeySeq Editing[] = {{"Ins", "[2~", "[2~", 82},  {"Del", "[3~", "[3~", 83},
                             {"PgUp", "[5~", "[5~", 73}, {"PgDn", "[6~", "[6~", 81}};
  const TKeySeq F6ToF12[] = {{"F6", "[17~", "[17~", 64},  {"F7", "[18~", "[18~", 65},
                             {"F8", "[19~", "[19~", 66},  {"F9", "[20~", "[20~", 67},
                             {"F10", "[21~", "[21~", 68}, {"F11", "[23~", "[23~", 133},
                             {"F12", "[24~", "[24~", 134}};
  const TKeySeq F1ToF5Ss3[] = {{"F1", "OP", "OP", 59}, {"F2", "OQ", "OQ", 60}, {"F3", "OR", "OR", 61},
                               {"F4", "OS", "OS", 62}, {"F5", "[15~", "[15~", 63}};
  // Each terminal's own: Home, End and F1 to F5.
  const TKeySeq XtermOwn[] = {{"Home", "[H", "OH", 71}, {"End", "[F", "OF", 79}};
  const TKeySeq RxvtOwn[] = {{"Home", "[7~", "[7~", 71},  {"End", "[8~", "[8~", 79},
                             {"F1", "[11~", "[11~", 59},  {"F2", "[12~", "[12~", 60},
                             {"F3", "[13~", "[13~", 61},  {"F4", "[14~", "[14~", 62},
                             {"F5", "[15~", "[15~", 63}};
  const TKeySeq Vt220Own[] = {{"Home", "[1~", "[1~", 71}, {"End", "[4~", "[4~", 79}};
  const TKeySeq ConsoleOwn[] = {{"F1", "[[A", "[[A", 59}, {"F2", "[[B", "[[B", 60}, {"F3", "[[C", "[[C", 61},
                                {"F4", "[[D", "[[D", 62}, {"F5", "[[E", "[[E", 63}};
  struct TTerminal {
    const char* Name;
    std::vector<std::pair<const TKeySeq*, std::size_t>> Groups;
  };
  // Turns an array into a pointer and a count, so tables of different lengths can share one vector
  // type.
  auto G = [](const auto& Table) { return std::make_pair(std::begin(Table), std::size(Table)); };
  const TTerminal Terminals[] = {
      {"xterm, VTE, Konsole", {G(Arrows), G(XtermOwn), G(Editing), G(F1ToF5Ss3), G(F6ToF12)}},
      {"rxvt", {G(Arrows), G(RxvtOwn), G(Editing), G(F6ToF12)}},
      {"tmux, screen", {G(Arrows), G(Vt220Own), G(Editing), G(F1ToF5Ss3), G(F6ToF12)}},
      {"Linux console", {G(Arrows), G(Vt220Own), G(Editing), G(ConsoleOwn), G(F6ToF12)}},
  };
  for (const TTerminal& Term : Terminals) {
    for (const auto& [Table, Count] : Term.Groups)
      for (std::size_t I = 0; I < Count; ++I) {
        const TKeySeq& K = Table[I];
        // A key typed right after it shows that the sequence ends where it should.
        EXPECT_EQ(DecodeAll(Esc(K.Normal) + "q"), (Keys{0, K.Code, 'q'})) << Term.Name << ", " << K.Key << ", normal mode";
        EXPECT_EQ(DecodeAll(Esc(K.Application) + "q"), (Keys{0, K.Code, 'q'}))
            << Term.Name << ", " << K.Key << ", application mode";
      }
  }
}

TEST(InputDecoder, AltKeys) {
  const struct {
    char Ch;
    int Code;
  } Alt[] = {{'q', 16},  {'w', 17},  {'e', 18},  {'r', 19},  {'t', 20},  {'y', 21},  {'u', 22},  {'i', 23},
             {'o', 24},  {'p', 25},  {'a', 30},  {'s', 31},  {'d', 32},  {'f', 33},  {'g', 34},  {'h', 35},
             {'j', 36},  {'k', 37},  {'l', 38},  {'z', 44},  {'x', 45},  {'c', 46},  {'v', 47},  {'b', 48},
             {'n', 49},  {'m', 50},  {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123}, {'5', 124}, {'6', 125},
             {'7', 126}, {'8', 127}, {'9', 128}, {'0', 129}, {'-', 130}, {'=', 131}};
  FakeSource Src;
  TInput In(&Src);
  for (const auto& A : Alt) {
    // Lower-case letters and the digits, '-' and '=' map to their codes; upper-case, other
    // punctuation, control bytes and space give 0.
    EXPECT_EQ(In.AltKeyCode(A.Ch), A.Code) << A.Ch;
    EXPECT_EQ(DecodeAll(Esc(std::string(1, A.Ch))), (Keys{0, A.Code})) << A.Ch;
  }
  for (char Ch : std::string("AQ!,./[]\x01 ")) EXPECT_EQ(In.AltKeyCode(Ch), 0) << int(Ch);
}

// ---- Timing ---------------------------------------------------------------


TEST(InputTiming, LoneEscArrivesAfterTenMilliseconds) {
  FakeSource Src;
  Src.At(0, "\x1b");
  TInput In(&Src);
  // A lone Esc is delivered as 27 only after one 10 ms wait for a following byte that never comes.
  EXPECT_EQ(In.ReadKey(), 27);
  EXPECT_EQ(Src.Now, 10);
}

TEST(InputTiming, EachByteButTheLastCostsTenMilliseconds) {
  const struct {
    std::string Bytes;
    std::int64_t Cost;
  } Cases[] = {{Esc("[A"), 20}, {Esc("x"), 10}, {Esc("[17~"), 40}, {Esc("[1;5C"), 50}};
  for (const auto& C : Cases) {
    FakeSource Src;
    Src.At(0, C.Bytes);
    TInput In(&Src);
    Drain(In);
    EXPECT_EQ(Src.Now, C.Cost) << C.Bytes.substr(1);
  }
}

struct TimedCase {
  const char* Name;
  std::vector<std::pair<std::int64_t, std::string>> Script;
  Keys Expected;
};

TEST(InputTiming, AGapEndsTheSequence) {
  // The byte after a gap comes more than 10 ms after the last wait.
  const TimedCase Cases[] = {
      {"Esc then x later", {{0, "\x1b"}, {20, "x"}}, {27, 'x'}},
      {"Esc then x in time", {{0, "\x1b"}, {5, "x"}}, {0, 45}},
      {"Esc [ cut off", {{0, "\x1b["}, {25, "A"}}, {'A'}},
      {"Esc O cut off", {{0, "\x1bO"}, {25, "P"}}, {'P'}},
      {"numbered key cut off keeps its key", {{0, "\x1b[21"}, {45, "~"}}, {0, 68, '~'}},
      {"Esc [ 1 cut off", {{0, "\x1b[1"}, {35, "~"}}, {'~'}},
      {"Esc [ 1 5 cut off", {{0, "\x1b[15"}, {45, "~"}}, {'~'}},
      {"unknown sequence cut off", {{0, "\x1b[1;"}, {45, "5C"}}, {'5', 'C'}},
      {"each byte within 10 ms", {{0, "\x1b"}, {9, "["}, {18, "A"}}, {0, 72}},
  };
  for (const TimedCase& C : Cases) {
    FakeSource Src;
    for (const auto& [T, Bytes] : C.Script) Src.At(T, Bytes);
    TInput In(&Src);
    EXPECT_EQ(Drain(In), C.Expected) << C.Name;
  }
}

TEST(InputTiming, WaitingForAKeyBlocksInsteadOfPolling) {
  FakeSource Src;
  // With the key due at 500 ms, the clock must stop at exactly 500 after a single blocking wait,
  // with at most one poll before it.
  Src.At(500, "q");
  TInput In(&Src);
  EXPECT_EQ(In.ReadKey(), 'q');
  EXPECT_EQ(Src.Now, 500);
  EXPECT_EQ(Src.BlockingWaits, 1);
  EXPECT_LE(Src.Polls, 1);
}

TEST(InputTiming, BytesThatGiveNoKeyAreSkippedNotReturnedAsZero) {
  const TimedCase Cases[] = {
      {"NUL then a key", {{0, std::string(1, '\0')}, {100, "a"}}, {'a'}},
      {"unknown sequence then a key", {{0, "\x1b[Z"}, {100, "a"}}, {'a'}},
      {"cut-off Esc [ then a key", {{0, "\x1b["}, {100, "a"}}, {'a'}},
  };
  for (const TimedCase& C : Cases) {
    FakeSource Src;
    for (const auto& [T, Bytes] : C.Script) Src.At(T, Bytes);
    TInput In(&Src);
    // ReadKey keeps going past bytes that give no key and returns the 'a' due at 100 ms, not 0.
    EXPECT_EQ(static_cast<Byte>(In.ReadKey()), C.Expected[0]) << C.Name;
  }
}

// ---- Characters typed on a UTF-8 terminal --------------------------------

// On a UTF-8 terminal a character arrives as its CP437 code; one CP437 lacks,
// and every broken or invalid sequence, is dropped whole.
const DecodeCase Utf8Keys[] = {
    {"e acute", "\xC3\xA9", {130}},
    {"light shade", "\xE2\x96\x91", {176}},
    {"box line", "\xE2\x94\x80", {196}},
    {"pound sign", "\xC2\xA3", {156}},
    {"sharp s", "\xC3\x9F", {225}},
    {"no-break space", "\xC2\xA0", {255}},
    {"a pasted row", "\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88", {176, 177, 178, 219}},
    {"among ASCII", "a\xC3\xA9z", {'a', 130, 'z'}},
    {"ASCII and DEL as before", "q\x7f", {'q', 8}},
    {"escape keys as before", Esc("[A") + "\xC3\xA9", {0, 72, 130}},
    {"euro sign is not in CP437", "a\xE2\x82\xAC" "b", {'a', 'b'}},
    {"emoji is not in CP437", "\xF0\x9F\x98\x80z", {'z'}},
    {"control glyph is no key", "\xE2\x99\xAA\xE2\x97\x98\xE2\x86\x90", {}},
    {"house glyph is no key", "\xE2\x8C\x82", {}},
    {"stray continuation bytes", "a\x80\xA9\xBF" "b", {'a', 'b'}},
    {"lead cut by ASCII", "\xC3" "a", {'a'}},
    {"three-byte lead cut by ASCII", "\xE2\x96" "b", {'b'}},
    {"lead cut by Esc", "\xC3" + Esc("[B"), {0, 80}},
    {"lead cut by another lead", "\xC3\xC3\xA9", {130}},
    {"overlong two bytes", "\xC0\x80\xC1\xBF", {}},
    {"overlong three bytes", "\xE0\x80\xAF" "x", {'x'}},
    {"surrogate", "\xED\xA0\x80" "x", {'x'}},
    {"above U+10FFFF", "\xF4\x90\x80\x80" "x", {'x'}},
    {"bytes that lead nothing", "\xF5\xF8\xFE\xFF" "x", {'x'}},
    {"cut off at the end", "x\xE2\x96", {'x'}},
    {"Esc then a character", Esc("\xC3\xA9"), {130, 27}},
    {"Esc then a character CP437 lacks", Esc("\xE2\x82\xAC") + "q", {27, 'q'}},
    {"Esc then a broken character", Esc("\xC3") + Esc("[A"), {27, 0, 72}},
    {"Esc then a stray continuation", Esc("\xA9") + "q", {27, 'q'}},
};

TEST(InputUtf8, CharactersArriveAsTheirCp437Codes) {
  // Examples from the table: C3 A9 becomes 130 and E2 96 91 becomes 176. Characters with no CP437
  // code, and broken or overlong sequences, give no key, while the ASCII around them still does.
  for (const DecodeCase& C : Utf8Keys) EXPECT_EQ(DecodeAll(C.Bytes, TTermCharset::Utf8), C.Expected) << C.Name;
}

TEST(InputUtf8, OnACp437TerminalHighBytesAreKeysOfTheirOwn) {
  // On a CP437 terminal the same bytes are three separate keys.
  EXPECT_EQ(DecodeAll("\xC3\xA9\xB0", TTermCharset::Cp437), (Keys{0xC3, 0xA9, 0xB0}));
}

TEST(InputUtf8, ALongRunOfBrokenSequencesIsDroppedWhole) {
  std::string Bytes;
  // 5000 cut-off three-byte leads (10000 bytes) give no key, and the 'k' after them still arrives.
  for (int I = 0; I < 5000; ++I) Bytes += "\xE2\x96";
  EXPECT_EQ(DecodeAll(Bytes + "k", TTermCharset::Utf8), (Keys{'k'}));
}

TEST(InputUtf8, AGapEndsTheCharacter) {
  const TimedCase Cases[] = {
      {"rest in time", {{0, "\xC3"}, {5, "\xA9"}}, {130}},
      {"rest too late", {{0, "\xC3"}, {25, "\xA9" "a"}}, {'a'}},
      {"three bytes, each in time", {{0, "\xE2"}, {8, "\x96"}, {16, "\x91"}}, {176}},
  };
  for (const TimedCase& C : Cases) {
    FakeSource Src;
    for (const auto& [T, Bytes] : C.Script) Src.At(T, Bytes);
    TInput In(&Src, TTermCharset::Utf8);
    EXPECT_EQ(Drain(In), C.Expected) << C.Name;
  }
}

TEST(InputUtf8, AWholeCharacterCostsNoWait) {
  FakeSource Src;
  Src.At(0, "\xE2\x96\x91");
  TInput In(&Src, TTermCharset::Utf8);
  EXPECT_EQ(static_cast<Byte>(In.ReadKey()), 176);
  // A character whose bytes are all there costs no wait, unlike an Esc sequence; the clock stays
  // at 0.
  EXPECT_EQ(Src.Now, 0);
}

// A source whose first blocking wait is cut short, as by a signal.
class InterruptedOnce : public FakeSource {
 public:
  // The first blocking wait returns false without moving the clock, as an interrupted wait would;
  // every later call behaves as FakeSource.
  bool Interrupted = false;
  bool Ready(int TimeOut) override {
    if (TimeOut < 0 && !Interrupted) {
      Interrupted = true;
      return false;
    }
    return FakeSource::Ready(TimeOut);
  }
};

TEST(InputWait, TheWaitHookRunsBeforeEveryWaitAndAfterAnInterruption) {
  InterruptedOnce Src;
  Src.At(100, "k");
  TInput In(&Src);
  int Calls = 0;
  In.OnWait = [&] { ++Calls; };
  EXPECT_EQ(In.ReadKey(), 'k');
  EXPECT_TRUE(Src.Interrupted);
  // The hook runs before the first blocking wait and again before the wait retried after the
  // interruption, so 2; the poll in KeyPressed runs it once more, so 3.
  EXPECT_EQ(Calls, 2);
  EXPECT_FALSE(In.KeyPressed());
  EXPECT_EQ(Calls, 3);
}

// ---- Queues -----------------------------------------------------------------

TEST(InputQueue, HoldsNineteenKeysAndDropsTheRest) {
  FakeSource Src;
  TInput In(&Src);
  // Of 25 keys pushed, only the first 19 are kept and the rest are dropped, not written over the
  // oldest.
  for (int I = 0; I < 25; ++I) In.PushKey(static_cast<char>('A' + I));
  for (int I = 0; I < 19; ++I) EXPECT_EQ(In.PopKey(), 'A' + I);
  // An empty queue pops 0, with KeyPut equal to KeySend.
  EXPECT_EQ(In.PopKey(), 0);
  EXPECT_EQ(In.KeyPut, In.KeySend);
}

TEST(InputQueue, WrapsAroundTheRing) {
  FakeSource Src;
  TInput In(&Src);
  // 120 pushes in pairs, each pair popped at once, keep the queue at most two deep; KeyPut ends
  // back at 0, so the index has wrapped.
  for (int I = 0; I < 60; ++I) {
    In.PushKey(static_cast<char>(I));
    In.PushKey(static_cast<char>(I + 100));
    EXPECT_EQ(static_cast<Byte>(In.PopKey()), I);
    EXPECT_EQ(static_cast<Byte>(In.PopKey()), I + 100);
  }
  EXPECT_EQ(In.KeyPut, 0);
}

TEST(InputQueue, PushExtQueuesZeroAndCode) {
  FakeSource Src;
  TInput In(&Src);
  // PushExt queues two keys, 0 and then the code, and neither KeyPressed nor ReadKey touches the
  // source.
  In.PushExt(72);
  EXPECT_TRUE(In.KeyPressed());
  EXPECT_EQ(In.ReadKey(), 0);
  EXPECT_EQ(In.ReadKey(), 72);
  EXPECT_EQ(Src.Reads, 0);
}

TEST(InputQueue, QueuedKeysAreDeliveredWithoutReadingTheTerminal) {
  FakeSource Src;
  Src.At(0, "\x1b[Ab");
  TInput In(&Src);
  EXPECT_EQ(In.ReadKey(), 0);
  // After the sequence is decoded its code byte waits in the queue, so the second ReadKey changes
  // neither the source's counters nor its clock.
  const int Reads = Src.Reads, Polls = Src.Polls, Now = static_cast<int>(Src.Now);
  EXPECT_EQ(In.ReadKey(), 72);
  EXPECT_EQ(Src.Reads, Reads);
  EXPECT_EQ(Src.Polls, Polls);
  EXPECT_EQ(Src.Now, Now);
  EXPECT_EQ(In.ReadKey(), 'b');
}

TEST(InputRaw, ABurstIsReadInBlocksOf256AndWraps) {
  FakeSource Src;
  std::string Burst;
  for (int I = 0; I < 300; ++I) Burst += static_cast<char>('a' + I % 26);
  Src.At(0, Burst);
  TInput In(&Src);
  // 300 bytes arrive in two reads, 256 then 44. Both buffer indices end at 44 (300 - 256) with the
  // count at 0, so the 256-slot buffer has wrapped once.
  for (int I = 0; I < 300; ++I) ASSERT_EQ(In.ReadRawByte(), Burst[I]) << I;
  EXPECT_EQ(Src.Reads, 2);
  EXPECT_EQ(In.InCount, 0);
  EXPECT_EQ(In.InHead, 44);
  EXPECT_EQ(In.InTail, 44);
}

TEST(InputRaw, KeyPressedNeverWaits) {
  FakeSource Src;
  Src.At(50, "k");
  TInput In(&Src);
  // Both checks poll with time-out 0 and leave the clock at 0; once Now is set to 50, both see the
  // byte without any blocking wait.
  EXPECT_FALSE(In.KeyPressed());
  EXPECT_FALSE(In.RawKeyPressed());
  EXPECT_EQ(Src.Now, 0);
  Src.Now = 50;
  EXPECT_TRUE(In.RawKeyPressed());
  EXPECT_TRUE(In.KeyPressed());
  EXPECT_EQ(Src.BlockingWaits, 0);
  EXPECT_EQ(In.ReadKey(), 'k');
}

TEST(InputRaw, KeyWait) {
  {
    FakeSource Src;
    Src.At(30, "k");
    TInput In(&Src);
    // KeyWait(10) gives up after 10 ms with the byte still due at 30; KeyWait(50) returns as soon
    // as it arrives at 30.
    EXPECT_FALSE(In.KeyWait(10));
    EXPECT_EQ(Src.Now, 10);
    EXPECT_TRUE(In.KeyWait(50));
    EXPECT_EQ(Src.Now, 30);
  }
  {
    FakeSource Src;
    TInput In(&Src);
    In.PushKey('a');
    // A queued key answers KeyWait at once, without waiting.
    EXPECT_TRUE(In.KeyWait(1000));
    EXPECT_EQ(Src.Now, 0);
  }
}

TEST(InputRaw, PurgeInputDiscardsWhatIsWaiting) {
  FakeSource Src;
  Src.At(0, "abc\x1b[A\x1b[Z");
  Src.At(100, "z");
  TInput In(&Src);
  In.PushKey('q');
  // Drops the queued 'q' and every byte available now, the complete and the unknown sequence
  // whole; the 'z' due at 100 is read afterwards.
  In.PurgeInput();
  EXPECT_FALSE(In.KeyPressed());
  EXPECT_EQ(In.ReadKey(), 'z');
}

// Keys typed while the screen cannot be seen: the wait ends with the first
// input or the time-out, and every key queued or typed by then is gone, a
// sequence whole; what comes later is read as usual. At the end of input the
// handler runs and false says nothing more can come.
TEST(InputRaw, DropKeysWaitsThenDiscardsWhatArrived) {
  const struct {
    const char* Name;
    std::string Now;  // bytes there at once
    std::int64_t Later;  // when "z" comes (-1: never, the input ends)
    bool LaterIsRead;  // "z" comes after the wait: the next key
    std::int64_t Waited;
  } Cases[] = {
      {"keys waiting", "abc" + Esc("[A") + Esc("[Z"), 150, true, 0},
      {"nothing typed", "", 150, true, 100},
      {"a key within the wait", "", 40, false, 40},
      {"input ended", "ab", -1, false, 0},
  };
  // DropKeys(100) ends at once when keys are already there. When nothing is typed it waits the
  // full 100 ms and the 'z' at 150 is read afterwards. A 'z' at 40 ends the wait and is itself
  // dropped. When the input has ended, the handler runs once and the call returns false.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    FakeSource Src;
    Src.At(0, C.Now);
    const bool Ends = C.Later < 0;
    if (Ends)
      Src.EndsAfterScript = true;
    else
      Src.At(C.Later, "z");
    TInput In(&Src);
    int EndCalls = 0;
    In.OnInputEnd = [&] { ++EndCalls; };
    In.PushKey('q');
    const bool KeepsGoing = In.DropKeys(100);
    EXPECT_EQ(KeepsGoing, !Ends);
    EXPECT_EQ(EndCalls, Ends ? 1 : 0);
    EXPECT_EQ(Src.Now, C.Waited);
    if (Ends) continue;
    if (C.LaterIsRead) {
      EXPECT_EQ(In.ReadKey(), 'z');
    } else {
      EXPECT_FALSE(In.KeyPressed());
    }
  }
}

// ---- End of input -------------------------------------------------------------

TEST(InputEnd, KeysAlreadyReadComeFirstThenTheHandlerRuns) {
  const struct {
    const char* Name;
    std::string Bytes;
    Keys Before;
  } Cases[] = {
      {"plain key", "a", {'a'}},
      {"sequence", Esc("[A"), {0, 72}},
      {"lone Esc", "\x1b", {27}},
      {"cut-off sequence", Esc("[1;"), {}},
      {"nothing", "", {}},
  };
  for (const auto& C : Cases) {
    FakeSource Src;
    Src.EndsAfterScript = true;
    Src.At(0, C.Bytes);
    TInput In(&Src);
    int Ends = 0;
    In.OnInputEnd = [&] {
      ++Ends;
      throw InputEndedSignal();
    };
    Keys Got;
    try {
      for (int I = 0; I < 10; ++I) Got.push_back(static_cast<Byte>(In.ReadKey()));
    } catch (const InputEndedSignal&) {
    }
    EXPECT_EQ(Got, C.Before) << C.Name;
    EXPECT_EQ(Ends, 1) << C.Name;
    EXPECT_TRUE(In.InputEnded) << C.Name;
  }
}

TEST(InputEnd, NoLongerReportsInputOrReads) {
  FakeSource Src;
  Src.EndsAfterScript = true;
  TInput In(&Src);
  int Ends = 0;
  In.OnInputEnd = [&] { ++Ends; };
  // With no bytes and an ended input, ReadKey runs the handler; when the handler returns, ReadKey
  // yields 27.
  EXPECT_TRUE(In.KeyPressed());  // the end itself is readable until it is seen
  EXPECT_EQ(In.ReadKey(), 27);   // a handler that returns gets Esc, not half a key
  EXPECT_EQ(Ends, 1);
  const int Reads = Src.Reads;
  EXPECT_FALSE(In.KeyPressed());
  EXPECT_FALSE(In.RawKeyPressed());
  EXPECT_EQ(In.ReadRawByte(), 0);
  EXPECT_FALSE(In.KeyWait(20));
  In.PurgeInput();
  // After the end, none of these calls reads the source again, yet each further ReadKey runs the
  // handler once more.
  EXPECT_EQ(Src.Reads, Reads);
  EXPECT_EQ(Ends, 1);
  EXPECT_EQ(In.ReadKey(), 27);
  EXPECT_EQ(Ends, 2);
}

TEST(InputEnd, ReadRawByteGivesZeroAtTheEnd) {
  FakeSource Src;
  Src.EndsAfterScript = true;
  Src.At(0, "x");
  TInput In(&Src);
  EXPECT_EQ(In.ReadRawByte(), 'x');
  EXPECT_FALSE(In.InputEnded);
  // The read that meets the end returns 0 and sets InputEnded; the byte before it does not set it.
  EXPECT_EQ(In.ReadRawByte(), 0);
  EXPECT_TRUE(In.InputEnded);
}

TEST(InputEndDeathTest, DefaultHandlerEndsTheProcess) {
  // The default OnInputEnd must end the process with exit status 1; the threadsafe style runs the
  // child as a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        FakeSource Src;
        Src.EndsAfterScript = true;
        TInput In(&Src);
        In.ReadKey();
      },
      testing::ExitedWithCode(1), "");
}

// ---- Standard input -------------------------------------------------------------

// Puts a pipe on descriptor 0 for the life of the object.
class PipeOnStdin {
 public:
  PipeOnStdin() {
    // The pipe's read end replaces descriptor 0 and Saved keeps the old stdin. After the close,
    // descriptor 0 is the read end's only descriptor.
    EXPECT_EQ(pipe(Fds), 0);
    Saved = dup(0);
    dup2(Fds[0], 0);
    close(Fds[0]);
  }
  // Closes the write end if it is still open, then puts the saved stdin back on descriptor 0.
  ~PipeOnStdin() {
    if (Fds[1] >= 0) close(Fds[1]);
    dup2(Saved, 0);
    close(Saved);
  }
  void Write(const std::string& S) { EXPECT_EQ(write(Fds[1], S.data(), S.size()), static_cast<ssize_t>(S.size())); }
  // With the write end closed, reading stdin meets end of file once the written bytes are used up.
  void Close() {
    close(Fds[1]);
    Fds[1] = -1;
  }

 private:
  // -1 marks an end that is closed or was never opened.
  int Fds[2]{-1, -1};
  int Saved = -1;
};

TEST(InputStdin, ReadsStandardInputUntilItEnds) {
  PipeOnStdin Pipe;
  // A TInput made without a source reads descriptor 0; with nothing written yet, KeyPressed gives
  // false rather than blocking.
  TInput In;
  EXPECT_FALSE(In.KeyPressed());
  Pipe.Write("a\x1b[Ab\x7f");
  Pipe.Close();
  int Ends = 0;
  In.OnInputEnd = [&] { ++Ends; };
  Keys Got;
  for (int I = 0; I < 5; ++I) Got.push_back(static_cast<Byte>(In.ReadKey()));
  // DEL arrives as 8 (Backspace). The pipe's end of file only runs the handler on the sixth
  // ReadKey, which yields 27.
  EXPECT_EQ(Got, (Keys{'a', 0, 72, 'b', 8}));
  EXPECT_EQ(Ends, 0);
  EXPECT_EQ(In.ReadKey(), 27);
  EXPECT_EQ(Ends, 1);
  EXPECT_FALSE(In.KeyPressed());
}

TEST(InputStdin, DelayMSSleepsAtLeastTheTimeAsked) {
  const auto Start = std::chrono::steady_clock::now();
  DelayMS(20);
  // DelayMS uses real time, measured here on the steady clock.
  EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(20));
}

}  // namespace
