// A started editor without a terminal: the output is captured, keys come
// from a script, and the settings file lives in a fresh directory that is
// the current directory while a test runs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "ConsoleTestKit.h"
#include "MainProgram.h"
#include "m_Input.h"
#include "m_Output.h"
#include "wConsole.h"
#include "wCursor.h"
#include "wLayers.h"
#include "wLineInput.h"
#include "wMenuForm.h"
#include "wSettings.h"
#include "wTyping.h"

// Thrown by the fixture's end of the process: the shut-down has run and
// would end the process with Code.
struct TProcessEnd {
  int Code;
};

// The editor started on the shared console kit: its captured output
// (Sent), its key script (Keys) and its virtual clock, so that the splash
// screen's waits take no time.
class EditorTest : public TConsoleFixture {
 protected:
  std::filesystem::path OldDir;
  std::filesystem::path Dir;

  // Files to have in the directory before the editor starts.
  virtual void BeforeStart() {}

  // Set when the shut-down ended the "process" (threw TProcessEnd); it has
  // freed the terminal objects and the menu form by then.
  static inline bool ProcessEnded = false;
  static inline int ProcessEndCode = -1;
  [[noreturn]] static void ThrowProcessEnd(int Code) {
    ProcessEnded = true;
    ProcessEndCode = Code;
    throw TProcessEnd{Code};
  }

  void SetUp() override {
    OldDir = std::filesystem::current_path();
    char Template[] = "/tmp/tarvello-editor-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Dir = Template;
    std::filesystem::current_path(Dir);
    BeforeStart();
    TConsoleFixture::SetUp();
    MainMenu = new TMenuForm();
    ProcessEnded = false;
    ProcessEndCode = -1;
    EndProcess = ThrowProcessEnd;
    InitEditorState();
  }

  void TearDown() override {
    EndProcess = ExitProcess;
    if (ProcessEnded) {  // the shut-down deleted them
      (void)Out.release();
      (void)In.release();
    }
    delete MainMenu;
    MainMenu = nullptr;
    TConsoleFixture::TearDown();
    std::filesystem::current_path(OldDir);
    std::filesystem::remove_all(Dir);
  }

  void WriteFile(const std::string& Name, const std::string& Text) {
    std::ofstream(Dir / Name, std::ios::binary) << Text;
  }
  std::string ReadFile(const std::string& Name) {
    std::ifstream In(Dir / Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  }

  bool KeysLeft() { return !Keys.Done() || ConsoleIn->InCount > 0 || ConsoleIn->KeyPut != ConsoleIn->KeySend; }

  // Types Bytes through the key loop, one pass per key, until all are used.
  void Type(std::string_view Bytes) {
    Keys.Add(TKeyStep(std::string(Bytes)));
    while (KeysLeft()) KeyLoopPass();
  }
  // Queues keys for a command that reads its own (a dialog) without running
  // the key loop.
  void Queue(std::string_view Bytes) { Keys.Add(TKeyStep(std::string(Bytes))); }

  // The bytes a terminal sends for the extended key with scan code Code.
  static std::string Ext(Byte Code) {
    const std::string Bytes = keybytes::ForScanCode(Code);
    if (Bytes.empty()) ADD_FAILURE() << "no key sends scan code " << int(Code);
    return Bytes;
  }
  static std::string Alt(char Letter) { return keybytes::Alt(Letter); }

  // Screen (shadow) and current-layer cells.
  static Byte ScreenCh(int X, int Y) { return static_cast<Byte>(GetCharAt(X, Y)); }
  static Byte ScreenAttr(int X, int Y) { return GetAttrAt(X, Y); }
  static Byte LayerCh(int X, int Y) { return CurLayerImage().At(X, Y).Ch; }
  static Byte LayerAttr(int X, int Y) { return CurLayerImage().At(X, Y).Attr; }
  static std::string ScreenText(int X, int Y, int Len) {
    std::string S;
    for (int I = 0; I < Len; ++I) S += GetCharAt(X + I, Y);
    return S;
  }
};
