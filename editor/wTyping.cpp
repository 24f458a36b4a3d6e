#include "wTyping.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "wEditState.h"
#include "wCommands.h"
#include "wConsole.h"
#include "wCursor.h"
#include "wDialogs.h"
#include "wEffects.h"
#include "wLayers.h"
#include "wTDF.h"

extern char** environ;

TGrChar GrChar;
std::vector<TTypedGlyph> TypedGlyphs;

const Byte NormalMap[58] = {
    65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,
    85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104,
    105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122};

const Byte EliteMap[58] = {
    // A..Z
    146, 225, 128, 239, 228, 159, 71, 72, 173, 74, 75, 156, 77, 227, 229, 80, 81, 158, 36, 84, 239,
    251, 87, 145, 157, 90,
    // [ \ ] ^ _ `
    91, 92, 93, 94, 95, 96,
    // a..z
    224, 225, 155, 235, 238, 159, 103, 104, 173, 245, 107, 156, 109, 252, 48, 112, 113, 231, 36, 194,
    117, 251, 119, 247, 230, 122};

const char* const BeepCommand = "play -q -n synth 0.1 sin 880";

char CharSetChar(Byte Set, Byte K) {
  if (Set < 1 || Set > 10) Set = 1;
  if (K < 1 || K > 10) K = 1;
  return static_cast<char>(PickCharsetSets[Set - 1][K - 1]);
}

Byte MapTypedChar(Byte Mode, char Key) {
  const Byte K = static_cast<Byte>(Key);
  if (K < 65 || K > 122) return K;
  if (Mode == DrawElite) return EliteMap[K - 65];
  if (Mode == DrawColor || Mode == DrawLine) return 0;
  return NormalMap[K - 65];
}

namespace {

// Insert mode: the cells of the cursor's row from the cursor column on move
// one column right (the last one is lost) and the layer is shown again.
void OpenInsertGap() {
  const TSavedCursor Saved;
  const Byte X0 = Saved.X(), Y0 = Saved.Y();
  TConsoleImageRec& Image = CurLayerImage();
  for (int X = 80; X > X0; --X) Image.At(X, Y0) = Image.At(X - 1, Y0);
  ShowImage(Image);
}

}  // namespace

void TypeFontGlyph() {
  const Byte X0 = WhereX(), Y0 = WhereY();
  const Byte K = static_cast<Byte>(KeyChar);
  const std::string Map = GetFontGlyphMap();
  if (K < 33 || K > 126 || static_cast<Byte>(Map[K - 33]) != K) {
    Beep();
    return;
  }
  OfferUndo(10);
  const Byte Attr = GrChar.CurAttr;
  const Byte WasAttr = GetTextAttr();
  TConsoleImageRec& Layer = CurLayerImage();
  Byte W;
  // A glyph that could not be read is said once, by the screen drawing: the
  // layer is not tried again.
  if (TdfHeader.FontType == FontBlock) {
    SetTextAttr(Attr);
    W = DrawBlockGlyph(X0, Y0, K);
    if (!TdfGlyphFailed) PutBlockGlyph(Layer, X0, Y0, Attr, K);
  } else if (TdfHeader.FontType == FontColor) {
    W = DrawColorGlyph(X0, Y0, K);
    if (!TdfGlyphFailed) PutColorGlyph(Layer, X0, Y0, K);
  } else {
    GotoXY(X0, Y0);
    return;
  }
  SetTextAttr(WasAttr);
  // The column stops at 80: a wide glyph and its spacing never wrap the
  // cursor round to the left edge.
  const int To = X0 + W + TdfHeader.Spacing;
  GotoXY(To > 80 ? 80 : To, Y0);
  GrChar.LastGlyphW = static_cast<Byte>(WhereX() - X0);
  GrChar.LastGlyphH = static_cast<Byte>(WhereY() - Y0);
  if (TypedGlyphs.size() >= MaxTypedGlyphs) TypedGlyphs.erase(TypedGlyphs.begin());
  TypedGlyphs.push_back(TTypedGlyph{GrChar.LastGlyphW, TdfGlyphW, TdfGlyphH});
}

void TypeChar() {
  if (DrawMode == DrawFont) {
    TypeFontGlyph();
    return;
  }
  Byte Attr = GrChar.CurAttr;
  // Each step that changes the layer offers its own snapshot weight first,
  // so a snapshot taken by the last one already shows the shifted row; a
  // key typed with an effect weighs 2 more.
  if (FxMode == FxCase) {
    OfferUndo(2);
    Attr = CaseFxAttr(KeyChar);
  } else if (FxMode == FxFade) {
    OfferUndo(2);
    Attr = FadeFxAttr(KeyChar);
  }
  if (GrChar.InsertMode) {
    OfferUndo(2);
    OpenInsertGap();
  }
  const Byte X = WhereX(), Y = WhereY();
  const Byte Ch = MapTypedChar(DrawMode, KeyChar);
  OfferUndo(2);
  if (Ch != 0) {
    WriteXY(X, Y, Attr, std::string(1, static_cast<char>(Ch)));
    LayerSetCell(X, Y, Attr, static_cast<char>(Ch));
  }
  CursorRight();
}

void NewLine() {
  CursorDown();
  CursorHome();
}

void BackspaceKey() {
  CursorLeft();
  const Byte X = WhereX(), Y = WhereY();
  WriteXY(X, Y, GrChar.CurAttr, " ");
  LayerSetCell(X, Y, GrChar.CurAttr, ' ');
}

void ToggleInsert() { GrChar.InsertMode = !GrChar.InsertMode; }

void ResetCharSet() { GrChar.SelCharSet = 1; }

void ResetTyping() {
  GrChar = TGrChar{};
  TypedGlyphs.clear();
}

void InsertTabSpaces() {
  const TSavedCursor Saved;
  const int X = Saved.X(), Y = Saved.Y();
  const int Tabs = GrChar.Tabs;
  const TConsoleImageRec& Image = CurLayerImage();
  // The cells come from the layer, not the screen, where the status bar or
  // the ruler may stand over them.
  for (int I = 80 - Tabs; I >= X; --I) {
    const TCharInfo C = Image.At(I, Y);
    WriteXY(I + Tabs, Y, C.Attr, std::string(1, static_cast<char>(C.Ch)));
    LayerSetCell(I + Tabs, Y, C.Attr, static_cast<char>(C.Ch));
  }
  for (int I = X; I <= X + Tabs - 1 && I <= 80; ++I) {
    WriteXY(I, Y, GrChar.CurAttr, " ");
    LayerSetCell(I, Y, GrChar.CurAttr, ' ');
  }
}

namespace {

// The beep that may still be sounding, or -1.
pid_t BeepChild = -1;

// False while the last beep's tool still runs; a tool that has ended is
// reaped here, without waiting for one that has not.
bool BeepFinished() {
  if (BeepChild < 0) return true;
  int Status = 0;
  pid_t R;
  do R = waitpid(BeepChild, &Status, WNOHANG);
  while (R < 0 && errno == EINTR);
  if (R == 0) return false;
  BeepChild = -1;
  return true;
}

}  // namespace

void Beep() {
  // The editor never waits for the tool: a sound player that hangs must
  // not hold the keyboard. While one beep still sounds no second one is
  // started, so a hanging player is never joined by others.
  if (!BeepFinished()) return;
  // The tool gets /dev/null for all three standard files: it must neither
  // read keys meant for the editor nor print over the picture (a missing
  // tool makes the shell complain on standard error).
  posix_spawn_file_actions_t Actions;
  if (posix_spawn_file_actions_init(&Actions) != 0) return;
  posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  char Sh[] = "/bin/sh";
  char C[] = "-c";
  std::string Command = BeepCommand;
  char* Argv[] = {Sh, C, Command.data(), nullptr};
  pid_t Pid = -1;
  if (posix_spawn(&Pid, "/bin/sh", &Actions, nullptr, Argv, environ) == 0) BeepChild = Pid;
  posix_spawn_file_actions_destroy(&Actions);
}
