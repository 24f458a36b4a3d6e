// The keyboard decoder on outside bytes: escape sequences and, on a UTF-8
// terminal, UTF-8 characters, arriving in chunks with gaps between them.
// The first byte chooses the terminal (bit 0: UTF-8) and the chunk size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "m_Input.h"

namespace {

// Serves the data in chunks; between two chunks there is a gap that a poll
// sees as "nothing yet" until time passes (a sleep or a blocking wait).
class TChunkSource : public TInputSource {
 public:
  TChunkSource(const std::uint8_t* Data, std::size_t Size, std::size_t Chunk)
      : Data(Data), Size(Size), Chunk(Chunk) {}

  int Read(Byte* Buf, int Max) override {
    if (Pos == Size) return 0;
    std::size_t N = Size - Pos;
    if (N > Chunk - Pos % Chunk) N = Chunk - Pos % Chunk;
    if (N > static_cast<std::size_t>(Max)) N = static_cast<std::size_t>(Max);
    for (std::size_t I = 0; I < N; ++I) Buf[I] = Data[Pos + I];
    Pos += N;
    InGap = Pos % Chunk == 0;
    return static_cast<int>(N);
  }
  bool Ready(int TimeOut) override {
    if (TimeOut == 0 && InGap && Pos < Size) return false;
    InGap = false;
    return true;  // at the end a read returns at once: input counts as readable
  }
  void Sleep(int) override { InGap = false; }

 private:
  const std::uint8_t* Data;
  std::size_t Size, Chunk, Pos = 0;
  bool InGap = false;
};

struct TEnded {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return 0;
  const TTermCharset Charset = (Data[0] & 1) ? TTermCharset::Utf8 : TTermCharset::Cp437;
  const std::size_t Chunk = 1 + (Data[0] >> 1);
  TChunkSource Source(Data + 1, Size - 1, Chunk);
  TInput In(&Source, Charset);
  In.OnInputEnd = [] { throw TEnded{}; };
  std::size_t Keys = 0, HighKeys = 0;
  std::size_t Leads = 0;
  for (std::size_t I = 1; I < Size; ++I) Leads += Data[I] >= 0xC2 && Data[I] <= 0xF4;
  try {
    for (;;) {
      const Byte K = static_cast<Byte>(In.ReadKey());
      ++Keys;
      if (K == 0) {
        static_cast<void>(In.ReadKey());  // the scan code of an extended key
        ++Keys;
      } else if (K >= 0x80) {
        ++HighKeys;
      }
      // Each byte yields at most three keys (Esc with what followed it).
      if (Keys > 3 * Size + 3) std::abort();
      // On a UTF-8 terminal a character above ASCII needs a lead byte of its own.
      if (Charset == TTermCharset::Utf8 && HighKeys > Leads) std::abort();
    }
  } catch (const TEnded&) {
  }
  return 0;
}
