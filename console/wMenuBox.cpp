// Framed boxes and pick lists.
#include "wMenuBox.h"

#include <string_view>

#include "wConsole.h"
#include "wKeyCodes.h"
#include "wStrUtil.h"

// Draws framed boxes on the console and runs pick lists inside them. TMenuBox paints a frame from
// FrameChars in up to four attributes, with an optional header and shadow. It saves the screen
// beneath on its first Open so that Close, Hide and Show can put it back. TMenuList keeps 1-based
// items, opens its TMenuBox unless NoWindow is set, and reads keys until an exit key. Navigation
// keys move the light bar (Picked) and the first visible item (TopPage). Printable keys build an
// incremental search, and the mark key toggles items. Most changes are redrawn through DrawLine,
// Update and DrawScrollBar.
const unsigned char FrameChars[8][8] = {
    {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9},  // single line
    {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC},  // double line
    {0xD6, 0xC4, 0xB7, 0xBA, 0xBA, 0xD3, 0xC4, 0xBD},  // double sides
    {0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE},  // double top and bottom
    {0xDB, 0xDF, 0xDB, 0xDB, 0xDB, 0xDB, 0xDC, 0xDB},  // solid blocks
    {0xDB, 0xDF, 0xDC, 0xDB, 0xDB, 0xDF, 0xDC, 0xDB},  // half blocks
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},  // blanks
    {0x2E, 0x2D, 0x2E, 0x7C, 0x7C, 0x60, 0x2D, 0x27},  // ASCII
};

namespace {

constexpr char TrackChar = static_cast<char>(0xB0);
constexpr char ThumbChar = static_cast<char>(0xB2);

// The column order of every FrameChars row.
enum FramePiece { fTL, fTop, fTR, fLeft, fRight, fBL, fBottom, fBR };

// The frame characters of a style; a style outside 1..8 draws as the default.
char FrameChar(Byte FrameType, FramePiece Piece) {
  // Style numbers 1..8 select rows 0..7; any other number, 0 included, selects row 5.
  const int Style = (FrameType >= 1 && FrameType <= 8) ? FrameType - 1 : 5;
  return static_cast<char>(FrameChars[Style][Piece]);
}

std::string Repeat(char Ch, int N) { return N > 0 ? std::string(N, Ch) : std::string(); }

// Clamps a width to 0..255 for the Pad functions, which take a Byte.
Byte ByteLen(int N) { return static_cast<Byte>(N < 0 ? 0 : (N > 255 ? 255 : N)); }

// A saved image can be put back only when its region lies on the screen;
// an image that was never saved has an empty region.
bool ImageSaved(const TConsoleImageRec& Image) {
  return Image.X1 >= 1 && Image.X1 <= Image.X2 && Image.X2 <= ScreenCols && Image.Y1 >= 1 &&
         Image.Y1 <= Image.Y2 && Image.Y2 <= ImageRows;
}

}  // namespace

// ---------------------------------------------------------------- TMenuBox

TMenuBox::TMenuBox() = default;

void TMenuBox::Open(int X1, int Y1, int X2, int Y2) {
  // The screen is saved only on the first Open. WasOpened stays set after Close, so reopening the
  // same box draws without saving again, and Close restores the first image.
  if (!WasOpened) SaveScreen(Image);
  WasOpened = true;
  const int W = X2 - X1 - 1;
  // Without Box3D, BoxAttr2..4 are overwritten with BoxAttr. This also affects the list's scroll
  // bar and its default search attribute.
  if (!Box3D) {
    BoxAttr2 = BoxAttr;
    BoxAttr3 = BoxAttr;
    BoxAttr4 = BoxAttr;
  }
  // A raised box draws the top and left in BoxAttr and the right and bottom in BoxAttr2. Its
  // top-right corner uses BoxAttr4 and its bottom-left BoxAttr3. Sunken gives the top BoxAttr4,
  // the left and bottom-left BoxAttr2, the right and top-right BoxAttr, and the bottom BoxAttr3.
  const Byte TopAttr = Sunken ? BoxAttr4 : BoxAttr;
  const Byte TRAttr = Sunken ? BoxAttr : BoxAttr4;
  const Byte LeftAttr = Sunken ? BoxAttr2 : BoxAttr;
  const Byte RightAttr = Sunken ? BoxAttr : BoxAttr2;
  const Byte BLAttr = Sunken ? BoxAttr2 : BoxAttr3;
  const Byte BottomAttr = Sunken ? BoxAttr3 : BoxAttr2;

  ClipWriteXY(X1, Y1, TopAttr, FrameChar(FrameType, fTL) + Repeat(FrameChar(FrameType, fTop), W));
  ClipWriteXY(X2, Y1, TRAttr, std::string(1, FrameChar(FrameType, fTR)));
  // Each inner row is written as the left edge plus W blanks, so Open also clears the interior.
  const std::string Middle = FrameChar(FrameType, fLeft) + Repeat(' ', W);
  const std::string Right(1, FrameChar(FrameType, fRight));
  for (int Row = Y1 + 1; Row <= Y2 - 1; ++Row) {
    ClipWriteXY(X1, Row, LeftAttr, Middle);
    ClipWriteXY(X2, Row, RightAttr, Right);
  }
  ClipWriteXY(X1, Y2, BLAttr, std::string(1, FrameChar(FrameType, fBL)));
  ClipWriteXY(X1 + 1, Y2, BottomAttr,
              Repeat(FrameChar(FrameType, fBottom), W) + FrameChar(FrameType, fBR));

  if (!Header.empty()) {
    const std::string Text = Header.substr(0, 255);
    const int L = static_cast<int>(Text.size());
    const Byte RowWidth = ByteLen(X2 - X1 + 1);
    // Types 0..2 place the header on the top edge inside the corners. Type 0 centres it: X1 10, X2
    // 31 and six characters give W 20 and a start of 10 + 1 + 7 = 18. Type 1 starts after the left
    // corner, and type 2 ends just before the right corner. Types 4..6 pad the header across the
    // whole top row, corners included. Any other type draws no header.
    switch (HeaderType) {
      case 0: ClipWriteXY(X1 + 1 + (W - L) / 2, Y1, HeaderAttr, Text); break;
      case 1: ClipWriteXY(X1 + 1, Y1, HeaderAttr, Text); break;
      case 2: ClipWriteXY(X2 - L, Y1, HeaderAttr, Text); break;
      case 4: ClipWriteXY(X1, Y1, HeaderAttr, PadCenter(Text, RowWidth, ' ')); break;
      case 5: ClipWriteXY(X1, Y1, HeaderAttr, PadRight(Text, RowWidth, ' ')); break;
      case 6: ClipWriteXY(X1, Y1, HeaderAttr, PadLeft(Text, RowWidth, ' ')); break;
      default: break;
    }
  }

  if (Shadow) {
    // Each shaded cell keeps its character and is rewritten in ShadowAttr. The shadow covers two
    // columns to the right, from the second row to one row below the box, plus the row below from
    // the third column. The cells shaded twice end up the same.
    auto ShadeCell = [this](int Col, int Row) {
      ClipWriteXY(Col, Row, ShadowAttr, std::string(1, GetCharAt(Col, Row)));
    };
    for (int Row = Y1 + 1; Row <= Y2 + 1; ++Row) {
      ShadeCell(X2 + 1, Row);
      ShadeCell(X2 + 2, Row);
    }
    for (int Col = X1 + 2; Col <= X2 + 2; ++Col) ShadeCell(Col, Y2 + 1);
  }
}

void TMenuBox::Close() {
  if (WasOpened && ImageSaved(Image)) RestoreScreen(Image);
}

void TMenuBox::Hide() {
  // The current screen, box included, goes into HideImage before the background is restored. Show
  // puts it back, and does nothing before any Hide.
  SaveScreen(HideImage);
  if (ImageSaved(Image)) RestoreScreen(Image);
}

void TMenuBox::Show() {
  if (ImageSaved(HideImage)) RestoreScreen(HideImage);
}

// --------------------------------------------------------------- TMenuList

void DefaultListSearchProc(TMenuList& List, const std::string& Text) {
  // Shows the last 15 characters of the search, lower-cased, in brackets. Padding to 17 columns
  // with the bottom-edge character makes an empty text repaint the plain frame edge.
  const char Edge = FrameChar(List.Box->FrameType, fBottom);
  std::string Shown;
  if (!Text.empty()) {
    const std::string Tail = Text.size() > 15 ? Text.substr(Text.size() - 15) : Text;
    Shown = "[" + LowerStr(Tail) + "]";
  }
  ClipWriteXY(List.SearchX, List.SearchY, List.SearchAttr, PadRight(Shown, 17, Edge));
}

// Items[0] stays an empty slot, so Items[N] is item N for N in 1..Count and Count is Items.size()
// - 1.
TMenuList::TMenuList() : Box(std::make_unique<TMenuBox>()) { Items.emplace_back(); }

TMenuList::~TMenuList() = default;

void TMenuList::Add(const std::string& Text, Byte Tag) {
  auto Item = std::make_unique<TMenuListBoxRec>();
  Item->Text = Text.substr(0, 255);
  Item->Tag = Tag;
  Items.push_back(std::move(Item));
  Count = static_cast<std::int32_t>(Items.size()) - 1;
  // Tag 1 counts toward Marked. HandleChar's mark key never changes an item with Tag 2.
  if (Tag == 1) ++Marked;
}

void TMenuList::Clear() {
  Items.resize(1);
  Count = 0;
  Marked = 0;
}

void TMenuList::Delete(std::int32_t N) {
  // Out-of-range numbers are ignored. Picked and TopPage are left alone; the next Open resets them
  // if they no longer fit.
  if (N < 1 || N > Count || N >= static_cast<std::int32_t>(Items.size())) return;
  if (Items[N]->Tag == 1) --Marked;
  Items.erase(Items.begin() + N);
  Count = static_cast<std::int32_t>(Items.size()) - 1;
}

void TMenuList::Get(std::int32_t N, std::string& Text, bool& IsMarked) const {
  const TMenuListBoxRec* Item = ItemAt(N);
  Text = Item ? Item->Text : std::string();
  IsMarked = Item && Item->Tag == 1;
}

void TMenuList::SetSearchProc(TMenuListSearchProc Proc) { SearchProc = std::move(Proc); }

void TMenuList::SetStatusProc(TMenuListStatusProc Proc) { StatusProc = std::move(Proc); }

void TMenuList::Close() {
  if (!NoWindow) Box->Close();
}

const TMenuListBoxRec* TMenuList::ItemAt(std::int32_t N) const {
  if (N < 1 || N > Count || N >= static_cast<std::int32_t>(Items.size())) return nullptr;
  return Items[N].get();
}

void TMenuList::DrawLine(int Col, int Row, std::int32_t N, bool Highlighted) {
  // Each item line is its text with one blank on either side, aligned in Width columns. Align 1
  // puts it right, 2 centres it, and any other value puts it left.
  const Byte W = ByteLen(Width);
  const TMenuListBoxRec* Item = ItemAt(N);
  // A line without an item never shows the bar: an empty list has no highlight.
  const Byte Attr = (Highlighted && Item) ? HiAttr : LoAttr;
  std::string Line;
  if (Item) {
    const std::string Text = " " + Item->Text + " ";
    switch (Align) {
      case 1: Line = PadLeft(Text, W, ' '); break;
      case 2: Line = PadCenter(Text, W, ' '); break;
      default: Line = PadRight(Text, W, ' '); break;
    }
  } else {
    Line = Repeat(' ', W);
  }
  ClipWriteXY(Col, Row, Attr, Line);
  // MarkX is the line's first column, so the mark overwrites the leading blank.
  if (AllowMark) {
    const char Mark = (Item && Item->Tag == 1) ? MarkChar : ' ';
    ClipWriteXY(MarkX, Row, MarkAttr, std::string(1, Mark));
  }
}

void TMenuList::Update() {
  for (std::int32_t i = 0; i < WinSize; ++i)
    DrawLine(X + 1, Y + 1 + i, TopPage + i, TopPage + i == Picked);
  DrawScrollBar();
}

void TMenuList::DrawScrollBar() {
  if (!ScrollBar || Count <= 0 || WinSize <= 0) return;
  // The thumb offset is Picked * WinSize / Count, computed in 64 bits. With Count 100 and WinSize
  // 10: Picked 50 gives 5, Picked 99 gives 9, and Picked 100 gives 10, which is pulled back to 9.
  // Item 1 always takes offset 0.
  std::int64_t P = static_cast<std::int64_t>(Picked) * WinSize / Count;
  if (Picked >= Count) P = WinSize - 1;
  if (P < 0 || Picked == 1) P = 0;
  const int Row = Y + 1 + static_cast<int>(P);
  // Only a change of row redraws, turning the old thumb back into track. ThumbY 0 means no thumb
  // has been drawn yet. Column X + Width + 1 is the box's right edge.
  if (Row == ThumbY) return;
  const int Col = X + Width + 1;
  if (ThumbY > 0) ClipWriteXY(Col, ThumbY, Box->BoxAttr2, std::string(1, TrackChar));
  ThumbY = static_cast<Byte>(Row);
  ClipWriteXY(Col, Row, Box->BoxAttr2, std::string(1, ThumbChar));
}

// ----------------------------------------------------- list navigation keys

namespace {

// Moves the light bar one line inside the window: two lines and the thumb.
void ListMoveBar(TMenuList& L, std::int32_t Delta) {
  // Item N's row is Y + N - TopPage + 1. Callers make sure both the old and the new item lie
  // inside the window.
  L.DrawLine(L.X + 1, L.Y + L.Picked - L.TopPage + 1, L.Picked, false);
  L.Picked += Delta;
  L.DrawLine(L.X + 1, L.Y + L.Picked - L.TopPage + 1, L.Picked, true);
  L.DrawScrollBar();
}

void ListDownStep(TMenuList& L) {
  if (L.Picked >= L.Count) return;
  // On the window's last line, the page scrolls one item and is redrawn whole.
  if (L.TopPage + L.WinSize - 1 <= L.Picked) {
    ++L.TopPage;
    ++L.Picked;
    L.Update();
  } else {
    ListMoveBar(L, 1);
  }
}

void ListHome(TMenuList& L) {
  if (L.Picked <= 1) return;
  L.Picked = 1;
  L.TopPage = 1;
  L.Update();
}

void ListUp(TMenuList& L) {
  if (L.Picked <= 1) return;
  if (L.Picked <= L.TopPage) {
    --L.TopPage;
    --L.Picked;
    L.Update();
  } else {
    ListMoveBar(L, -1);
  }
}

void ListPageUp(TMenuList& L) {
  if (L.TopPage <= 1 && L.Picked <= 1) return;
  L.Picked = L.Picked - L.WinSize > 1 ? L.Picked - L.WinSize : 1;
  L.TopPage = L.TopPage - L.WinSize > 1 ? L.TopPage - L.WinSize : 1;
  L.Update();
}

void ListEnd(TMenuList& L) {
  if (L.Picked >= L.Count) return;
  if (L.Count > L.WinSize) L.TopPage = L.Count - L.WinSize + 1;
  L.Picked = L.Count;
  L.Update();
}

void ListPageDown(TMenuList& L) {
  if (L.Picked == L.Count) return;
  if (L.Count > L.WinSize) {
    // Count 30, WinSize 10, Picked 25 and TopPage 21 give Picked 30 and TopPage 31. TopPage is
    // then brought back to 21, the last full window.
    L.Picked = L.Picked + L.WinSize < L.Count ? L.Picked + L.WinSize : L.Count;
    L.TopPage += L.WinSize;
    if (L.TopPage + L.WinSize > L.Count) L.TopPage = L.Count - L.WinSize + 1;
  } else {
    L.Picked = L.Count;
  }
  L.Update();
}

struct ListKey {
  Byte Scan;
  void (*Run)(TMenuList&);
};

// Left and Right act as PgUp and PgDn.
const ListKey ListKeys[] = {
    {ScanHome, ListHome}, {ScanUp, ListUp},           {ScanPgUp, ListPageUp}, {ScanLeft, ListPageUp},
    {ScanEnd, ListEnd},   {ScanDown, ListDownStep}, {ScanPgDn, ListPageDown}, {ScanRight, ListPageDown},
};

}  // namespace

void TMenuList::EndSearchDisplay() {
  if (!SearchText.empty() && SearchProc) SearchProc(*this, std::string());
  SearchText.clear();
}

void TMenuList::DoSearch() {
  // Searched tells Open's loop that this key continued the search. Any key that does not search
  // clears SearchText before the next key is read.
  Searched = true;
  const std::int32_t OldTop = TopPage;
  const std::int32_t OldPicked = Picked;
  if (SearchProc) SearchProc(*this, SearchText);
  if (SearchText.empty()) return;

  const std::string Needle = UpperStr(SearchText);
  // The test is a case-insensitive substring match; typed search characters are already
  // upper-cased.
  auto Matches = [&](std::int32_t N) {
    const TMenuListBoxRec* Item = ItemAt(N);
    return Item && UpperStr(Item->Text).find(Needle) != std::string::npos;
  };
  std::int32_t Found = 0;
  // The scan runs from the item after Picked to the end, then wraps from item 1. The current item
  // is tried only when it is the last one. With no match nothing moves.
  for (std::int32_t i = Picked + 1; i <= Count && !Found; ++i)
    if (Matches(i)) Found = i;
  const std::int32_t WrapEnd = Picked >= Count ? Count : Picked - 1;
  for (std::int32_t i = 1; i <= WrapEnd && !Found; ++i)
    if (Matches(i)) Found = i;
  if (!Found) return;

  // Picked walks to the match one item at a time, and TopPage follows only when Picked leaves the
  // window. A changed page is redrawn whole; otherwise just two lines and the thumb are.
  while (Picked < Found) {
    ++Picked;
    if (Picked > TopPage + WinSize - 1) ++TopPage;
  }
  while (Picked > Found) {
    --Picked;
    if (Picked < TopPage) --TopPage;
  }
  if (TopPage != OldTop) {
    Update();
  } else if (Picked != OldPicked) {
    DrawLine(X + 1, Y + OldPicked - TopPage + 1, OldPicked, false);
    DrawLine(X + 1, Y + Picked - TopPage + 1, Picked, true);
    DrawScrollBar();
  }
}

bool TMenuList::HandleExtended(Byte Scan) {
  // HiChars is tested before the navigation keys, so a listed scan code exits even when it also
  // navigates. Returning true ends Open with ExitCode set.
  if (HiChars.find(static_cast<char>(Scan)) != std::string::npos) {
    EndSearchDisplay();
    ExitCode = static_cast<char>(Scan);
    return true;
  }
  for (const ListKey& K : ListKeys) {
    if (K.Scan == Scan) {
      K.Run(*this);
      break;
    }
  }
  return false;
}

bool TMenuList::HandleChar(char Ch) {
  const auto Code = static_cast<unsigned char>(Ch);
  // The mark key is tested before LoChars, so it never exits. It toggles Tag between 0 and 1,
  // keeps Marked in step, and steps the bar down.
  if (AllowMark && Ch == MarkKey && Count > 0 && ItemAt(Picked) && Items[Picked]->Tag != 2) {
    TMenuListBoxRec& Item = *Items[Picked];
    if (Item.Tag == 1) {
      Item.Tag = 0;
      --Marked;
    } else {
      Item.Tag = 1;
      ++Marked;
    }
    // Show the new mark at once: on the last item the step below does not
    // move the bar and so would not redraw the line.
    DrawLine(X + 1, Y + Picked - TopPage + 1, Picked, true);
    ListDownStep(*this);
    return false;
  }
  if (LoChars.find(Ch) != std::string::npos) {
    EndSearchDisplay();
    ExitCode = Ch;
    return true;
  }
  switch (Code) {
    case KeyCtrlA:  // search again
      DoSearch();
      break;
    case KeyCtrlY:  // the search ends at the next key
      break;
    case KeyBackspace:
      // A search emptied by Backspace erases its display, and the bar stays where it is.
      if (!SearchText.empty()) {
        SearchText.pop_back();
        DoSearch();
      }
      break;
    default:
      if (Code >= 32) {
        if (SearchText.size() < 255)
          SearchText += (Ch >= 'a' && Ch <= 'z') ? static_cast<char>(Ch - 'a' + 'A') : Ch;
        DoSearch();
      }
      break;
  }
  return false;
}

void TMenuList::Open(int X1, int Y1, int X2, int Y2) {
  if (!NoWindow) Box->Open(X1, Y1, X2, Y2);
  // A zero SearchX, SearchY or SearchAttr means unset. The search then goes on the bottom frame
  // row from the third column, in BoxAttr4.
  if (SearchX == 0) SearchX = static_cast<Byte>(X1 + 2);
  if (SearchY == 0) SearchY = static_cast<Byte>(Y2);
  if (SearchAttr == 0) SearchAttr = Box->BoxAttr4;
  X = static_cast<Byte>(X1);
  Y = static_cast<Byte>(Y1);
  // With no items this reset always happens, because Picked cannot lie in 1..0.
  if (Picked < TopPage || Picked < 1 || Picked > Count || TopPage < 1 || TopPage > Count) {
    Picked = 1;
    TopPage = 1;
  }
  Width = X2 - X1 - 1;
  WinSize = Y2 - Y1 - 1;
  MarkX = static_cast<Byte>(X1 + 1);
  while (TopPage + WinSize - 1 < Picked) ++TopPage;
  if (ScrollBar) {
    for (int Row = Y1 + 1; Row <= Y1 + WinSize; ++Row)
      ClipWriteXY(X1 + Width + 1, Row, Box->BoxAttr2, std::string(1, TrackChar));
    ThumbY = 0;
  }
  // With NoInput, only the frame and scroll track are drawn: no item lines, and no keys are read.
  if (NoInput) return;

  Update();
  SearchText.clear();
  Searched = false;
  for (;;) {
    if (!Searched) EndSearchDisplay();
    Searched = false;
    if (StatusProc) {
      const TMenuListBoxRec* Item = Count > 0 ? ItemAt(Picked) : nullptr;
      StatusProc(Picked, Item ? Item->Text : std::string());
    }
    const char Ch = ReadKey();
    // The box stays on screen after the return until Close is called.
    const bool Done =
        Ch == 0 ? HandleExtended(static_cast<Byte>(ReadKey())) : HandleChar(Ch);
    if (Done) return;
  }
}
