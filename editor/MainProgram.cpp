#include "MainProgram.h"

#include <unistd.h>

#include "wConsole.h"
#include "wBlock.h"
#include "wCursor.h"
#include "wDialogs.h"
#include "wEffects.h"
#include "wExport.h"
#include "wFileCmds.h"
#include "wFileIO.h"
#include "wFontTool.h"
#include "wIniFile.h"
#include "wLayers.h"
#include "wLineInput.h"
#include "wMainMenu.h"
#include "wMenuForm.h"
#include "wScreens.h"
#include "wSettings.h"
#include "wStatusBar.h"
#include "wStrUtil.h"
#include "wTDF.h"
#include "wTyping.h"
#include "wUndo.h"

namespace {

std::string CurrentDir() {
  char Buf[4096];
  if (getcwd(Buf, sizeof(Buf)) == nullptr) return ".";
  return Buf;
}

// The fonts directory named by the "tarvello.ini" beside the executable, or
// the current directory.
std::string ReadFontsPath() {
  const std::string File = AddPathSlash(ProgramDir()) + SettingsFileName;
  std::string Path;
  if (FileExists(File)) {
    TIniFile Ini(File);
    Path = Ini.ReadString("fonts", "path", "");
  }
  return Path.empty() ? CurrentDir() : Path;
}

}  // namespace

void KeyLoopPass() {
  GrChar.LoopX = WhereX();
  GrChar.LoopY = WhereY();
  // ReadKey waits in the kernel until a key arrives: an idle editor uses no
  // processor time.
  KeyChar = ReadKey();
  if (KeyChar != 0) {
    DispatchCharKey(KeyChar);
  } else {
    DispatchExtKey(static_cast<Byte>(ReadKey()));
    if (RulerOn) ShowRuler();
  }
  if (StatusBarOn) DrawStatusBar();
  // The key is answered on screen; a snapshot it took gets its file now,
  // unless more keys are already waiting.
  if (!KeyPressed()) WritePendingUndoFile();
}

void StartUp() {
  ConsoleOut = new TOutput(true);
  MainMenu = new TMenuForm();
  ConsoleIn = new TInput();
  // A resized window gets its screen back while the editor waits for a key.
  ConsoleIn->OnWait = RepaintIfResized;
  ConsoleOut->SetWindowTitle("Tarvello");
  InitEditorState();
}

void InitEditorState() {
  // Every unit that holds state starts from its start values, so that the
  // editor's state is the same however often it is set up.
  ResetScreenFields();
  LineInputInit();
  ResetFontState();
  ResetFontTool();
  ResetBlockMode();
  ResetTyping();
  DrawMode = DrawNormal;
  CurMenu = 0;
  MenuRepaint = true;
  StatusBarOn = true;
  RulerOn = false;
  LastTab = 1;
  LastDir = 0;
  GrChar.FontIndex = 0;
  GrChar.AsciiPick = ' ';
  GrChar.CurAttr = 7;
  GrChar.Tabs = 2;
  GrChar.InsertMode = false;
  GrChar.FontFile.clear();
  FxMode = FxNone;
  ResetCharSet();
  LoadSettings();
  Settings.WorkDir = CurrentDir();
  GrChar.SaveToCursorOption = false;
  SaveToCursor = false;
  ResetUndo();
  FontsPath = ReadFontsPath();
  ClearDocSauce();

  SetTextAttr(7);
  ClearScreen();
  SplashScreen();
  SetTextAttr(7);
  ClearScreen();
  SetUpMainMenu();

  ResetDocument();
  AddLayer("unused");
  LayerCount = 0;
  AddLayer("Layer #1");
  CurLayer = 1;
  if (StatusBarOn) DrawStatusBar();
}

void MainProgram() {
  StartUp();
  for (;;) KeyLoopPass();
}
