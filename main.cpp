// Tarvello: a full-screen ANSI art editor for the terminal.
#include "MainProgram.h"
#include "m_Output_Linux.h"
#include "wConsole.h"
#include "wLineInput.h"

int main() {
  // Raw mode and the window size before anything else; the settings found
  // come back at process exit.
  int Cols = 80, Rows = 25;
  TerminalStartup(Cols, Rows);
  ConsoleInit(Cols, Rows);
  LineInputInit();
  MainProgram();
}
