// Tarvello: a full-screen ANSI art editor for the terminal.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "MainProgram.h"
#include "m_Output_Linux.h"
#include "wConsole.h"
#include "wLineInput.h"

namespace {

// One line on standard error and exit code 1: the editor cannot start.
int CannotStart(const std::string& Why) {
  std::fprintf(stderr, "tarvello: %s\n", Why.c_str());
  return 1;
}

}  // namespace

int main() {
  // Without a terminal there is nothing to draw on or read keys from; the
  // output is left untouched.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return CannotStart("standard input and output must be a terminal");
  // Raw mode and the window size before anything else; the settings found
  // come back at process exit.
  int Cols = 80, Rows = 25;
  TerminalStartup(Cols, Rows);
  if (!TerminalEnsureSize(Cols, Rows)) {
    TerminalRestore();
    return CannotStart(WindowTooSmallText(Cols, Rows));
  }
  ConsoleInit(Cols, Rows);
  LineInputInit();
  MainProgram();
}
