// Framed boxes and pick lists.
#include "wMenuBox.h"

#include <string_view>
#include <vector>

#include "wConsole.h"
#include "wKeyCodes.h"
#include "wStrUtil.h"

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

enum FramePiece { fTL, fTop, fTR, fLeft, fRight, fBL, fBottom, fBR };

// The frame characters of a style; a style outside 1..8 draws as the default.
char FrameChar(Byte FrameType, FramePiece Piece) {
  const int Style = (FrameType >= 1 && FrameType <= 8) ? FrameType - 1 : 5;
  return static_cast<char>(FrameChars[Style][Piece]);
}

std::string Repeat(char Ch, int N) { return N > 0 ? std::string(N, Ch) : std::string(); }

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
  if (!WasOpened) SaveScreen(Image);
  WasOpened = true;
  const int W = X2 - X1 - 1;
  if (!Box3D) {
    BoxAttr2 = BoxAttr;
    BoxAttr3 = BoxAttr;
    BoxAttr4 = BoxAttr;
  }
  const Byte TopAttr = Sunken ? BoxAttr4 : BoxAttr;
  const Byte TRAttr = Sunken ? BoxAttr : BoxAttr4;
  const Byte LeftAttr = Sunken ? BoxAttr2 : BoxAttr;
  const Byte RightAttr = Sunken ? BoxAttr : BoxAttr2;
  const Byte BLAttr = Sunken ? BoxAttr2 : BoxAttr3;
  const Byte BottomAttr = Sunken ? BoxAttr3 : BoxAttr2;

  ClipWriteXY(X1, Y1, TopAttr, FrameChar(FrameType, fTL) + Repeat(FrameChar(FrameType, fTop), W));
  ClipWriteXY(X2, Y1, TRAttr, std::string(1, FrameChar(FrameType, fTR)));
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
  SaveScreen(HideImage);
  if (ImageSaved(Image)) RestoreScreen(Image);
}

void TMenuBox::Show() {
  if (ImageSaved(HideImage)) RestoreScreen(HideImage);
}

// --------------------------------------------------------------- TMenuList

void DefaultListSearchProc(TMenuList& List, const std::string& Text) {
  const char Edge = FrameChar(List.Box->FrameType, fBottom);
  std::string Shown;
  if (!Text.empty()) {
    const std::string Tail = Text.size() > 15 ? Text.substr(Text.size() - 15) : Text;
    Shown = "[" + LowerStr(Tail) + "]";
  }
  ClipWriteXY(List.SearchX, List.SearchY, List.SearchAttr, PadRight(Shown, 17, Edge));
}

TMenuList::TMenuList() : Box(std::make_unique<TMenuBox>()) { Items.emplace_back(); }

TMenuList::~TMenuList() = default;

void TMenuList::Add(const std::string& Text, Byte Tag) {
  auto Item = std::make_unique<TMenuListBoxRec>();
  Item->Text = Text.substr(0, 255);
  Item->Tag = Tag;
  Items.push_back(std::move(Item));
  Count = static_cast<std::int32_t>(Items.size()) - 1;
  if (Tag == 1) ++Marked;
}

void TMenuList::Clear() {
  Items.resize(1);
  Count = 0;
  Marked = 0;
}

void TMenuList::Delete(std::int32_t N) {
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
  std::int64_t P = static_cast<std::int64_t>(Picked) * WinSize / Count;
  if (Picked >= Count) P = WinSize - 1;
  if (P < 0 || Picked == 1) P = 0;
  const int Row = Y + 1 + static_cast<int>(P);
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
  L.DrawLine(L.X + 1, L.Y + L.Picked - L.TopPage + 1, L.Picked, false);
  L.Picked += Delta;
  L.DrawLine(L.X + 1, L.Y + L.Picked - L.TopPage + 1, L.Picked, true);
  L.DrawScrollBar();
}

void ListDownStep(TMenuList& L) {
  if (L.Picked >= L.Count) return;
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
  Searched = true;
  const std::int32_t OldTop = TopPage;
  const std::int32_t OldPicked = Picked;
  if (SearchProc) SearchProc(*this, SearchText);
  if (SearchText.empty()) return;

  const std::string Needle = UpperStr(SearchText);
  auto Matches = [&](std::int32_t N) {
    const TMenuListBoxRec* Item = ItemAt(N);
    return Item && UpperStr(Item->Text).find(Needle) != std::string::npos;
  };
  std::int32_t Found = 0;
  for (std::int32_t i = Picked + 1; i <= Count && !Found; ++i)
    if (Matches(i)) Found = i;
  const std::int32_t WrapEnd = Picked >= Count ? Count : Picked - 1;
  for (std::int32_t i = 1; i <= WrapEnd && !Found; ++i)
    if (Matches(i)) Found = i;
  if (!Found) return;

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
  if (SearchX == 0) SearchX = static_cast<Byte>(X1 + 2);
  if (SearchY == 0) SearchY = static_cast<Byte>(Y2);
  if (SearchAttr == 0) SearchAttr = Box->BoxAttr4;
  X = static_cast<Byte>(X1);
  Y = static_cast<Byte>(Y1);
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
    const bool Done =
        Ch == 0 ? HandleExtended(static_cast<Byte>(ReadKey())) : HandleChar(Ch);
    if (Done) return;
  }
}

// ---------------------------------------------------------------- window art

namespace {

void Cell(int X, int Y, Byte Attr, Byte Ch) { ClipWriteXY(X, Y, Attr, std::string(1, static_cast<char>(Ch))); }

// The 14 lines of the pipe-coded frame: shaded half-block edges round a
// grey interior.
const char* const PipeArtFrame[14] = {
    "|08|16\xB0\xB1\xB2\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xB2\xB1\xB0",
    "|08|16\xDD|15|23\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF|08|16\xDE",
    "|08|16\xDD|07|23                       |08|16\xDE",
    "|08|16\xDD|07|23                       |08|16\xDE",
    "|08|16\xDD|07|23                       |08|16\xDE",
    "|08|16\xB1|07|23                       |08|16\xB1",
    "|08|16\xB1|07|23                       |08|16\xB1",
    "|08|16\xB1|07|23                       |08|16\xB1",
    "|08|16\xB1|07|23                       |08|16\xB1",
    "|08|16\xDD|07|23                       |08|16\xDE",
    "|08|16\xDD|07|23                       |08|16\xDE",
    "|08|16\xDD|07|23                       |08|16\xDE",
    "|08|16\xDD|08|23\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC|08|16\xDE",
    "|08|16\xB0\xB1\xB2\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xB2\xB1\xB0",
};

// "TARVELLO" in blocks, one colour a line, the gaps passed by with
// cursor-forward sequences.
const char* const AnsiArtBanner[5] = {
    "\x1b[0;34m\x1b[1C\xDB\xDB\xDB\xDB\xDB\x1b[3C\xDB\xDB\xDB\x1b[3C\xDB\xDB\xDB\xDB\x1b[3C\xDB\x1b[3C\xDB\x1b[2C"
    "\xDB\xDB\xDB\xDB\xDB\x1b[2C\xDB\x1b[6C\xDB\x1b[7C\xDB\xDB\xDB\x1b[1C",
    "\x1b[1;34m\x1b[3C\xDB\x1b[4C\xDB\x1b[3C\xDB\x1b[2C\xDB\x1b[3C\xDB\x1b[2C\xDB\x1b[3C\xDB\x1b[2C\xDB\x1b[6C"
    "\xDB\x1b[6C\xDB\x1b[6C\xDB\x1b[3C\xDB",
    "\x1b[1;36m\x1b[3C\xDB\x1b[4C\xDB\xDB\xDB\xDB\xDB\x1b[2C\xDB\xDB\xDB\xDB\x1b[3C\xDB\x1b[3C\xDB\x1b[2C\xDB\xDB"
    "\xDB\xDB\x1b[3C\xDB\x1b[6C\xDB\x1b[6C\xDB\x1b[3C\xDB",
    "\x1b[0;36m\x1b[3C\xDB\x1b[4C\xDB\x1b[3C\xDB\x1b[2C\xDB\x1b[2C\xDB\x1b[4C\xDB\x1b[1C\xDB\x1b[3C\xDB\x1b[6C"
    "\xDB\x1b[6C\xDB\x1b[6C\xDB\x1b[3C\xDB",
    "\x1b[1;37m\x1b[3C\xDB\x1b[4C\xDB\x1b[3C\xDB\x1b[2C\xDB\x1b[3C\xDB\x1b[4C\xDB\x1b[4C\xDB\xDB\xDB\xDB\xDB\x1b[2C"
    "\xDB\xDB\xDB\xDB\xDB\x1b[2C\xDB\xDB\xDB\xDB\xDB\x1b[3C\xDB\xDB\xDB\x1b[1C",
};

// A grey panel with a blue title bar and a button; lines 3 and 4, and 5
// and 6, are the same.
const char* const AnsiArtPanel[9] = {
    "\x1b[1;30m\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC",
    "\x1b[1;30m\xDB\x1b[1;37;44m Tarvello              \x1b[0;1;30m\xDB",
    "\x1b[1;30m\xDB\x1b[0;47m                       \x1b[0;1;30m\xDB",
    "\x1b[1;30m\xDB\x1b[0;47m                       \x1b[0;1;30m\xDB",
    "\x1b[1;30m\xDB\x1b[0;30;47m \xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0 "
    "\x1b[0;1;30m\xDB",
    "\x1b[1;30m\xDB\x1b[0;30;47m \xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0 "
    "\x1b[0;1;30m\xDB",
    "\x1b[1;30m\xDB\x1b[0;47m         \x1b[0;30;47m[ OK ]\x1b[0;47m        \x1b[0;1;30m\xDB",
    "\x1b[1;30m\xDB\x1b[0;47m                       \x1b[0;1;30m\xDB",
    "\x1b[1;30m\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF",
};

// The menu bar's emblem; the title goes on its middle line.
const char* const ArtMenuEmblem[3] = {
    "\x1b[1;36m\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC",
    "\x1b[0;36m\xDB\x1b[13C\xDB",
    "\x1b[1;34m\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF",
};

constexpr Byte PcColourOfAnsiDigit[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void ApplySgr(Byte& Attr, int N) {
  if (N == 0) Attr = 7;
  else if (N == 1) Attr |= 8;
  else if (N == 5) Attr |= 0x80;
  else if (N >= 30 && N <= 37) Attr = static_cast<Byte>((Attr & 0xF8) | PcColourOfAnsiDigit[N - 30]);
  else if (N >= 40 && N <= 47) Attr = static_cast<Byte>((Attr & 0x8F) | (PcColourOfAnsiDigit[N - 40] << 4));
}

// Draws the lines of a picture held as ANSI text one below the other from
// (X, Y), starting in attribute 7 (or where the previous line left it).
template <std::size_t N>
void DrawAnsiArt(int X, int Y, const char* const (&Lines)[N]) {
  Byte Attr = 7;
  for (std::size_t I = 0; I < N; ++I) DrawAnsiArtLine(X, Y + static_cast<int>(I), Attr, Lines[I]);
}

}  // namespace

int DrawAnsiArtLine(int X, int Y, Byte& Attr, std::string_view S) {
  std::size_t I = 0;
  while (I < S.size()) {
    const Byte B = static_cast<Byte>(S[I]);
    if (B != 27) {
      Cell(X++, Y, Attr, B);
      ++I;
      continue;
    }
    if (I + 1 >= S.size() || S[I + 1] != '[') {
      // ESC, any intermediate bytes and one final byte (ESC "(" "U" and the like).
      ++I;
      while (I < S.size() && S[I] >= 0x20 && S[I] <= 0x2F) ++I;
      ++I;
      continue;
    }
    I += 2;
    std::vector<int> Params;
    int Value = -1;
    while (I < S.size() && S[I] >= '0' && S[I] <= '?') {
      if (S[I] >= '<') {
        // private-mode markers carry nothing the art needs
      } else if (S[I] == ':') {
      } else if (S[I] == ';') {
        Params.push_back(Value < 0 ? 0 : Value);
        Value = -1;
      } else {
        Value = (Value < 0 ? 0 : Value) * 10 + (S[I] - '0');
        if (Value > 9999) Value = 9999;
      }
      ++I;
    }
    if (Value >= 0 || !Params.empty()) Params.push_back(Value < 0 ? 0 : Value);
    if (I >= S.size()) break;
    const char Final = S[I++];
    if (Final == 'm') {
      if (Params.empty()) Params.push_back(0);
      for (int P : Params) ApplySgr(Attr, P);
    } else if (Final == 'C') {
      X += Params.empty() || Params[0] < 1 ? 1 : Params[0];
    }
  }
  return X;
}

void DrawHalfBlockPanel(Byte X1, Byte Y1, Byte X2, Byte Y2, Byte Background) {
  const int W = X2 - X1;
  ClipWriteXY(X1, Y1, static_cast<Byte>(Background * 16 + 15), Repeat(static_cast<char>(0xDC), W + 1));
  for (int Y = Y1 + 1; Y <= Y2 - 1; ++Y) {
    Cell(X1, Y, 0x7F, 0xDD);
    ClipWriteXY(X1 + 1, Y, 0x70, Repeat(' ', W - 1));
    Cell(X2, Y, 0x78, 0xDE);
  }
  ClipWriteXY(X1, Y2, static_cast<Byte>(Background * 16 + 8), Repeat(static_cast<char>(0xDF), W + 1));
  if (Y1 + 1 <= Y2 - 1) {
    Cell(X1, Y1 + 1, 0x1F, 0xDD);
    Cell(X2, Y1 + 1, 0x18, 0xDE);
    ClipWriteXY(X1 + 1, Y1 + 1, 0x18, Repeat(' ', W - 1));
  }
  SetTextAttr(7);
}

void DrawPanelWindow(Byte X1, Byte Y1, Byte X2, Byte Y2, Byte Background) {
  DrawHalfBlockPanel(X1, Y1, X2, Y2, Background);
  TMenuBox Box;
  Box.Shadow = false;
  Box.FrameType = 1;
  Box.Sunken = true;
  Box.Open(X1 + 1, Y1 + 2, X2 - 1, Y2 - 1);
}

void DrawBlockPanel(Byte X1, Byte Y1, Byte X2, Byte Y2, Byte /*Unused*/) {
  const int W = X2 - X1;
  ClipWriteXY(X1, Y1, 0x7F, Repeat(static_cast<char>(0xDF), W));
  for (int Y = Y1; Y <= Y2 - 1; ++Y) Cell(X1, Y, 0x7F, 0xDB);
  ClipWriteXY(X1, Y2, 0x78, Repeat(static_cast<char>(0xDC), W + 1));
  for (int Y = Y1 + 1; Y <= Y2; ++Y) Cell(X2, Y, 0x78, 0xDB);
  for (int Y = Y1 + 1; Y <= Y2 - 1; ++Y) ClipWriteXY(X1 + 1, Y, 0x70, Repeat(' ', W - 1));
  Cell(X2, Y1, 0x78, 0xDC);
  Cell(X1, Y2, 0x7F, 0xDF);
}

void DrawFramedWindow(Byte X1, Byte Y1, Byte X2, Byte Y2, bool Shadow) {
  TMenuBox Outer;
  Outer.FrameType = 5;
  Outer.Shadow = Shadow;
  Outer.Open(X1, Y1, X2, Y2);
  TMenuBox Inner;
  Inner.Shadow = false;
  Inner.FrameType = 1;
  Inner.Sunken = true;
  Inner.Open(X1 + 2, Y1 + 2, X2 - 2, Y2 - 1);
}

void DrawArtShadow(Byte X1, Byte Y1, Byte X2, Byte Y2, Byte Attr) {
  auto Recolour = [Attr](int X, int Y) { Cell(X, Y, Attr, static_cast<Byte>(GetCharAt(X, Y))); };
  for (int Y = Y1 + 3; Y <= Y2; ++Y) {
    Recolour(X2 + 1, Y);
    Recolour(X2 + 2, Y);
  }
  for (int X = X1 + 5; X <= X2; ++X) Recolour(X, Y2 + 3);
}

void DrawPipeArtFrame(Byte X, Byte Y) {
  SetTextAttr(0);
  for (int I = 0; I < 14; ++I) {
    GotoXY(X, Y + I);
    ConsoleOut->WritePipe(PipeArtFrame[I]);
  }
}

void DrawAnsiArtBanner(Byte X, Byte Y) {
  Byte Attr = GetTextAttr();
  int EndX = X;
  for (int I = 0; I < 5; ++I) EndX = DrawAnsiArtLine(X, Y + I, Attr, AnsiArtBanner[I]);
  // Attribute and cursor as the banner's own sequences leave them.
  SetTextAttr(Attr);
  GotoXY(EndX, Y + 4);
}

void DrawAnsiArtPanel(Byte X, Byte Y) { DrawAnsiArt(X, Y, AnsiArtPanel); }

void DrawArtMenuBar(Byte X, const std::string& Title) {
  std::string Padded = Title.substr(0, 253);
  while (Padded.size() < 12) Padded = " " + Padded + " ";
  ClipWriteXY(1, 2, 0x78, "    File       Tools      Other                                      Help ");
  DrawAnsiArt(X, 1, ArtMenuEmblem);
  ClipWriteXY(X + 2, 2, 0x7F, Padded);
}
