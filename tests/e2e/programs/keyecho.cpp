// Prints every key the keyboard object delivers, one line each: "K 65" for a
// character, "K 0 72" for an extended key. Alt-X ends it with exit code 0.
// The first line, "SIZE cols rows", says the terminal is ready for keys.
#include <string>

#include "m_Input.h"
#include "m_Output.h"

int main() {
  int Cols = 80;
  int Rows = 25;
  TerminalStartup(Cols, Rows);
  auto* Out = new TOutput(true);
  auto* In = new TInput();
  Out->WriteLine("SIZE " + std::to_string(Cols) + " " + std::to_string(Rows));
  for (;;) {
    const auto Key = static_cast<unsigned char>(In->ReadKey());
    if (Key != 0) {
      Out->WriteLine("K " + std::to_string(Key));
      continue;
    }
    const auto Code = static_cast<unsigned char>(In->ReadKey());
    Out->WriteLine("K 0 " + std::to_string(Code));
    if (Code == 45) break;
  }
  delete In;
  delete Out;
  return 0;
}
