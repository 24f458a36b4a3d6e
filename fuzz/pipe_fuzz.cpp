// The pipe-code file viewer and the ANSI writer on arbitrary bytes, shown
// on a console whose output goes nowhere and whose keyboard never has a
// key. The cursor must stay on the screen.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "m_Input.h"
#include "m_Output.h"
#include "wANSI.h"
#include "wConsole.h"

namespace {

class TNoKeys : public TInputSource {
 public:
  int Read(Byte*, int) override { return 0; }
  bool Ready(int) override { return false; }
  void Sleep(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static TNoKeys NoKeys;
  static TOutput* Out = new TOutput(true, [](std::string_view) {});
  static TInput* In = new TInput(&NoKeys);
  ConsoleOut = Out;
  ConsoleIn = In;
  SetDelayProc([](std::uint16_t) {});
  Out->CursorXY(1, 1);
  Out->SetTextAttr(7);

  // The viewer reads the bytes in small blocks, so codes and sequences
  // straddle the refills.
  std::size_t Pos = 0;
  const TPipeReader Read = [&](Byte* Buf, int Max) {
    const std::size_t N = std::min<std::size_t>({static_cast<std::size_t>(Max), Size - Pos, 7});
    for (std::size_t I = 0; I < N; ++I) Buf[I] = Data[Pos + I];
    Pos += N;
    return static_cast<int>(N);
  };
  ViewPipeStream(Read, static_cast<std::int32_t>(Size % 5));
  if (WhereX() < 1 || WhereX() > 80 || WhereY() < 1 || WhereY() > 25) std::abort();

  AnsiInit();
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  AnsiWrite(Text.substr(0, Size / 2));
  AnsiWrite(Text.substr(Size / 2));
  if (WhereX() < 1 || WhereX() > 80 || WhereY() < 1 || WhereY() > 25) std::abort();
  MarkScreenFields('{', '}', ' ');
  for (int N = 0; N < 30; ++N) WriteScreenField(static_cast<Byte>(N), "field");
  CollectScreenFields('_', ' ');
  for (int N = 0; N < 30; ++N) WriteScreenField(static_cast<Byte>(N), "x");
  AnsiDone();
  return 0;
}
