// Runs one dialog in the real terminal for the end-to-end tests. The first
// argument names it: "char" (the character picker from code 0), "save" (the
// save dialog in the current directory, mask "*.ans"), "question" (a Yes/No
// box). "READY" on row 1 says the dialog is about to open; afterwards
// "RESULT <value>" is written at row 24 and the program waits for a key
// before it ends with exit code 0.
#include <unistd.h>

#include <climits>
#include <string>

#include "wConsole.h"
#include "wDialogs.h"
#include "wFileIO.h"
#include "wLineInput.h"
#include "wStrUtil.h"

int main(int Argc, char** Argv) {
  int Cols = 80;
  int Rows = 25;
  TerminalStartup(Cols, Rows);
  ConsoleInit(Cols, Rows);
  LineInputInit();
  auto* Out = new TOutput(true);
  auto* In = new TInput();
  ConsoleOut = Out;
  ConsoleIn = In;
  const std::string What = Argc > 1 ? Argv[1] : "";
  WriteXY(1, 1, 7, "READY");
  std::string Result;
  if (What == "char") {
    Result = NumToStr(PickChar(0).value_or(0));
  } else if (What == "save") {
    char Cwd[PATH_MAX];
    const std::string Dir = getcwd(Cwd, sizeof Cwd) ? Cwd : ".";
    Result = SaveFileDialog(" Save As ", "untitled.ans", AddPathSlash(Dir), "*.ans");
  } else if (What == "question") {
    Result = ShowMsgBox(1, "Are you sure?") ? "YES" : "NO";
  }
  WriteXY(1, 24, 7, "RESULT " + Result);
  GotoXY(1, 25);
  ReadKey();
  ConsoleOut = nullptr;
  ConsoleIn = nullptr;
  delete In;
  delete Out;
  return 0;
}
