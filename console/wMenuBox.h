// Framed pop-up boxes (eight frame styles, 3-D colouring, a header on the
// top row and a shadow; a box puts back the screen it first covered) and the
// light-bar pick list drawn in such a box, with a scroll bar and a search by
// typing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wTypes.h"

// The eight frame styles, each TL, top, TR, left, right, BL, bottom, BR.
extern const unsigned char FrameChars[8][8];

class TMenuBox {
 public:
  TMenuBox();
  virtual ~TMenuBox() = default;

  TConsoleImageRec Image{};
  TConsoleImageRec HideImage{};
  Byte FrameType = 6;
  Byte BoxAttr = 0x7F;
  bool Box3D = true;
  Byte BoxAttr2 = 0x78;
  Byte BoxAttr3 = 0x7F;
  Byte BoxAttr4 = 0x78;
  bool Shadow = true;
  Byte ShadowAttr = 0;
  Byte HeaderAttr = 0x1F;
  Byte HeaderType = 0;
  std::string Header;
  bool WasOpened = false;
  bool Sunken = false;

  // Saves the screen (first call only) and draws the box with its corners at
  // (X1, Y1) and (X2, Y2). Cells outside the 80x25 screen are not drawn.
  void Open(int X1, int Y1, int X2, int Y2);
  // Puts back the screen saved by the first Open (nothing if never opened).
  void Close();
  void Hide();
  void Show();
};

// One list item: its text and tag (0 normal, 1 marked, 2 cannot be marked).
struct TMenuListBoxRec {
  std::string Text;
  Byte Tag = 0;
};

class TMenuList;

// Called before every key with Picked and the highlighted item's text.
using TMenuListStatusProc = std::function<void(std::int32_t Num, const std::string& Text)>;
// Shows the search text; an empty text removes the display.
using TMenuListSearchProc = std::function<void(TMenuList& List, const std::string& Text)>;

// The default search display: "[" + the last 15 characters lower-cased + "]"
// filled to 17 columns with the box's bottom-edge character, at
// (SearchX, SearchY) in SearchAttr; an empty text puts the frame back.
void DefaultListSearchProc(TMenuList& List, const std::string& Text);

class TMenuList {
 public:
  TMenuList();
  virtual ~TMenuList();
  TMenuList(const TMenuList&) = delete;
  TMenuList& operator=(const TMenuList&) = delete;

  // Items[1] to Items[Count]; Items[0] is unused. The store grows as needed.
  std::vector<std::unique_ptr<TMenuListBoxRec>> Items;
  std::unique_ptr<TMenuBox> Box;
  Byte HiAttr = 0x1F;
  Byte LoAttr = 0x71;
  bool ScrollBar = true;
  Byte Align = 0;  // 0 left, 1 right, 2 centred
  std::string LoChars = "\r\x1b";
  std::string HiChars;
  char ExitCode = 0;
  std::int32_t Picked = 1;
  std::int32_t TopPage = 1;
  bool NoWindow = false;
  std::int32_t Count = 0;
  bool AllowMark = false;
  char MarkChar = '*';
  char MarkKey = '\t';
  Byte MarkX = 0;
  Byte MarkAttr = 0x7F;
  std::int32_t Marked = 0;
  TMenuListStatusProc StatusProc;
  std::int32_t Width = 0;
  std::int32_t WinSize = 0;
  Byte X = 0;
  Byte Y = 0;
  bool NoInput = false;
  Byte ThumbY = 0;
  TMenuListSearchProc SearchProc = DefaultListSearchProc;
  Byte SearchX = 0;
  Byte SearchY = 0;
  Byte SearchAttr = 0;

  // Appends an item (text cut to 255 characters); tag 1 counts as marked.
  void Add(const std::string& Text, Byte Tag);
  void Clear();
  // Lays the list out in the rectangle and, unless NoInput, runs the key
  // loop until a character of LoChars or a scan code of HiChars arrives
  // (ExitCode). The box stays on screen.
  void Open(int X1, int Y1, int X2, int Y2);
  void Update();
  void DrawLine(int Col, int Row, std::int32_t N, bool Highlighted);
  void DrawScrollBar();
  void Close();
  // Removes item N (1..Count); other numbers change nothing.
  void Delete(std::int32_t N);
  // Text of item N and whether it is marked; empty and false when there is none.
  void Get(std::int32_t N, std::string& Text, bool& IsMarked) const;
  void SetSearchProc(TMenuListSearchProc Proc);
  void SetStatusProc(TMenuListStatusProc Proc);

 private:
  std::string SearchText;
  bool Searched = false;
  void DoSearch();
  bool HandleExtended(Byte Scan);
  bool HandleChar(char Ch);
  void EndSearchDisplay();
  const TMenuListBoxRec* ItemAt(std::int32_t N) const;
};

// ---- window art -------------------------------------------------------------
// Free-standing decorative windows and fixed pictures. The pictures held as
// ANSI text are drawn as cells (their colour and cursor-forward sequences
// carried out), so the shadow screen always matches the terminal.

// A raised grey panel of half blocks with a blue title bar on row Y1 + 1.
void DrawHalfBlockPanel(Byte X1, Byte Y1, Byte X2, Byte Y2, Byte Background);
// DrawHalfBlockPanel with a sunken single-line frame inside it.
void DrawPanelWindow(Byte X1, Byte Y1, Byte X2, Byte Y2, Byte Background);
// A raised panel of full and half blocks; the fifth argument is not used.
void DrawBlockPanel(Byte X1, Byte Y1, Byte X2, Byte Y2, Byte Unused);
// A half-block box (with a shadow when Shadow is set) holding a sunken frame.
void DrawFramedWindow(Byte X1, Byte Y1, Byte X2, Byte Y2, bool Shadow);
// Re-colours the cells right of and below a window, keeping their characters.
void DrawArtShadow(Byte X1, Byte Y1, Byte X2, Byte Y2, Byte Attr);
// A 25-column, 14-line frame picture in pipe codes at (X, Y).
void DrawPipeArtFrame(Byte X, Byte Y);
// A 55-column, 5-line banner held as ANSI text, at (X, Y).
void DrawAnsiArtBanner(Byte X, Byte Y);
// A 25-column, 9-line panel held as ANSI text, at (X, Y), starting in attribute 7.
void DrawAnsiArtPanel(Byte X, Byte Y);
// A menu-bar picture: the bar on row 2, a 3-line emblem at column X and the
// title (padded to at least 12 characters) inside it.
void DrawArtMenuBar(Byte X, const std::string& Title);

// Draws one line of ANSI art text as cells from (X, Y), starting in Attr:
// SGR sequences (0, 1, 5, 30-37, 40-47) change the attribute, ESC "[" n "C"
// passes n cells by, other sequences are dropped and every other byte is a
// cell. Cells off the 80x25 screen are not drawn. Gives the column after the
// line and leaves the attribute reached in Attr.
int DrawAnsiArtLine(int X, int Y, Byte& Attr, std::string_view S);
