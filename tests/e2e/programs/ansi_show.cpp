// A test program for the display routines that the editor never calls: it
// shows a file with the pipe viewer or the ANSI writer, or draws the window
// art, writes its shadow screen to "shadow.bin" and waits for a key.
//   ansi_show pipe FILE | ansi FILE | art
#include <fstream>
#include <string>

#include "m_Input.h"
#include "m_Output.h"
#include "wANSI.h"
#include "wConsole.h"
#include "wMenuBox.h"

int main(int argc, char** argv) {
  int Cols = 80, Rows = 25;
  TerminalStartup(Cols, Rows);
  ConsoleInit(Cols, Rows);
  ConsoleOut = new TOutput(true);
  ConsoleIn = new TInput();
  const std::string Mode = argc > 1 ? argv[1] : "";
  const std::string File = argc > 2 ? argv[2] : "";
  if (Mode == "pipe") {
    ShowPipeFile(File);
  } else if (Mode == "ansi") {
    ShowAnsiFile(File);
  } else if (Mode == "art") {
    DrawAnsiArtBanner(3, 5);
    DrawAnsiArtPanel(50, 12);
    DrawArtMenuBar(30, "Tarvello");
    DrawPipeArtFrame(5, 11);
    DrawHalfBlockPanel(32, 12, 46, 20, 0);
    DrawArtShadow(32, 12, 46, 20, 8);
  }
  FlushScreen();
  {
    std::ofstream Out("shadow.tmp", std::ios::binary);
    Out.write(reinterpret_cast<const char*>(&ConsoleOut->Buffer), 25 * sizeof(TConsoleLineRec));
  }
  std::rename("shadow.tmp", "shadow.bin");
  ReadKey();
  delete ConsoleOut;
  delete ConsoleIn;
  return 0;
}
