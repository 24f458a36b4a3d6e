// Data-entry forms.
#include "wMenuForm.h"

#include "wConsole.h"
#include "wFileIO.h"
#include "wKeyCodes.h"
#include "wLineInput.h"
#include "wMenuBox.h"
#include "wStrUtil.h"

namespace {

// Returns S unchanged when it already fits, so a limit equal to or above the length costs only a
// copy.
std::string CutTo(const std::string& S, std::size_t N) { return S.size() > N ? S.substr(0, N) : S; }

// Only ASCII a to z are raised; every other byte, including the zero that starts an extended key,
// passes through unchanged.
char UpKey(char Ch) { return Ch >= 'a' && Ch <= 'z' ? static_cast<char>(Ch - 'a' + 'A') : Ch; }

bool Holds(const std::string& Set, char Ch) { return Set.find(Ch) != std::string::npos; }

// Writes the description of Item in Attr, its hotkey letter in KeyAttr.
void DrawDesc(const FormItemRec& Item, Byte Attr, Byte KeyAttr) {
  // The description is padded to DescSize so a shorter text overwrites what a longer one left
  // there.
  WriteXY(Item.X, Item.Y, Attr, PadRight(Item.Desc, Item.DescSize, ' '));
  // The hot key is looked for in the upper-cased description, so "name" with hot key 'N' finds
  // position 0. The letter written is taken from the original text, keeping its case. Only the
  // first occurrence is highlighted.
  const std::size_t P = UpperStr(Item.Desc).find(Item.HotKey);
  if (P != std::string::npos) WriteXY(Item.X + static_cast<int>(P), Item.Y, KeyAttr, Item.Desc.substr(P, 1));
}

std::string ToggleName(const FormItemRec& Item) {
  // Values are counted from MinNum as entry 1. For example, with MinNum 0 and a value of 2, N is
  // 3, so the third entry of ToggleText is shown.
  const int N = *Item.ByteData - Item.MinNum + 1;
  // A value below MinNum, or more than 254 above it, shows an empty field instead of passing an
  // out-of-range index to WordGet.
  if (N < 1 || N > 255) return std::string();
  return WordGet(static_cast<Byte>(N), Item.ToggleText, ' ');
}

}  // namespace

TMenuForm::TMenuForm() { Clear(); }

TMenuForm::~TMenuForm() { Clear(); }

void TMenuForm::Clear() {
  // Items are indexed from 1; resetting every slot frees all records. The destructor relies on
  // this too.
  for (auto& Item : Items) Item.reset();
  ItemCount = 0;
  // ItemPos starts at 1 even when the form is empty; Execute lowers it to ItemCount, which may be
  // 0.
  ItemPos = 1;
  Changed = false;
}

FormItemRec* TMenuForm::AddItem(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY,
                                Byte DescSize, Byte FieldSize, Byte MaxSize, FormItemType ItemType,
                                const std::string& Help) {
  // A full form drops the item and returns null. Every Add method checks this before storing its
  // data pointer.
  if (ItemCount >= FormMaxItems) return nullptr;
  auto Item = std::make_unique<FormItemRec>();
  Item->HotKey = HotKey;
  // The description is cut to 60 characters and the help text to 120.
  Item->Desc = CutTo(Desc, 60);
  Item->Help = CutTo(Help, 120);
  Item->X = X;
  Item->Y = Y;
  Item->DescSize = DescSize;
  Item->FieldX = FieldX;
  Item->FieldY = FieldY;
  Item->FieldSize = FieldSize;
  Item->MaxSize = MaxSize;
  Item->ItemType = ItemType;
  ++ItemCount;
  // The count is raised first, so the first item lands in Items[1].
  Items[ItemCount] = std::move(Item);
  return Items[ItemCount].get();
}

void TMenuForm::AddNone(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte DescSize,
                        const std::string& Help) {
  AddItem(HotKey, Desc, X, Y, 0, 0, DescSize, 0, 0, ItemNone, Help);
}

// Each generated adder stores the address of the caller's string. That variable must stay alive
// for as long as the form draws or edits it.
#define TEXT_ADDER(Name, Kind)                                                                              \
  void TMenuForm::Name(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY,      \
                       Byte DescSize, Byte FieldSize, Byte MaxSize, std::string& Data, const std::string& Help) { \
    if (FormItemRec* I = AddItem(HotKey, Desc, X, Y, FieldX, FieldY, DescSize, FieldSize, MaxSize, Kind, Help)) \
      I->StrData = &Data;                                                                                   \
  }
TEXT_ADDER(AddString, ItemString)
TEXT_ADDER(AddPath, ItemPath)
TEXT_ADDER(AddPass, ItemPass)
TEXT_ADDER(AddPipe, ItemPipe)
TEXT_ADDER(AddCaps, ItemCaps)
#undef TEXT_ADDER

void TMenuForm::AddBoolean(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY,
                           Byte DescSize, Byte FieldSize, bool& Data, const std::string& Help) {
  // MaxSize 3 is the width of "Yes", the longer of the two values DrawValue shows.
  if (FormItemRec* I = AddItem(HotKey, Desc, X, Y, FieldX, FieldY, DescSize, FieldSize, 3, ItemBoolean, Help))
    I->BoolData = &Data;
}

namespace {

FormItemRec* AddNumber(TMenuForm& F, char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX,
                       Byte FieldY, Byte DescSize, Byte FieldSize, std::int32_t Min, std::int32_t Max,
                       FormItemType Kind, const std::string& Help) {
  // The input length is the digit count of Max, so Max 65535 allows 5 digits.
  const Byte Digits = static_cast<Byte>(NumToStr(Max).size());
  FormItemRec* I = F.AddItem(HotKey, Desc, X, Y, FieldX, FieldY, DescSize, FieldSize, Digits, Kind, Help);
  if (I != nullptr) {
    I->MinNum = Min;
    I->MaxNum = Max;
  }
  return I;
}

}  // namespace

void TMenuForm::AddByte(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY,
                        Byte DescSize, Byte FieldSize, std::int32_t Min, std::int32_t Max, Byte& Data,
                        const std::string& Help) {
  if (FormItemRec* I = AddNumber(*this, HotKey, Desc, X, Y, FieldX, FieldY, DescSize, FieldSize, Min, Max,
                                 ItemByte, Help))
    I->ByteData = &Data;
}

void TMenuForm::AddWord(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY,
                        Byte DescSize, Byte FieldSize, std::int32_t Min, std::int32_t Max, std::uint16_t& Data,
                        const std::string& Help) {
  if (FormItemRec* I = AddNumber(*this, HotKey, Desc, X, Y, FieldX, FieldY, DescSize, FieldSize, Min, Max,
                                 ItemWord, Help))
    I->WordData = &Data;
}

void TMenuForm::AddLong(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY,
                        Byte DescSize, Byte FieldSize, std::int32_t Min, std::int32_t Max, std::int32_t& Data,
                        const std::string& Help) {
  if (FormItemRec* I = AddNumber(*this, HotKey, Desc, X, Y, FieldX, FieldY, DescSize, FieldSize, Min, Max,
                                 ItemLong, Help))
    I->LongData = &Data;
}

void TMenuForm::AddToggle(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY,
                          Byte DescSize, Byte FieldSize, Byte First, Byte Last, const std::string& Names,
                          Byte& Data, const std::string& Help) {
  // Last is kept in MaxSize; EditItem compares the value against it to wrap around. Names is cut
  // to 68 characters.
  if (FormItemRec* I = AddItem(HotKey, Desc, X, Y, FieldX, FieldY, DescSize, FieldSize, Last, ItemToggle, Help)) {
    I->MinNum = First;
    I->ToggleText = CutTo(Names, 68);
    I->ByteData = &Data;
  }
}

void TMenuForm::AddChar(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY,
                        Byte DescSize, char Min, char Max, char& Data, const std::string& Help) {
  // A single-character field. Min and Max are stored as bytes in MinNum and MaxNum, but EditItem
  // does not check against them.
  if (FormItemRec* I = AddItem(HotKey, Desc, X, Y, FieldX, FieldY, DescSize, 1, 1, ItemChar, Help)) {
    I->MinNum = static_cast<Byte>(Min);
    I->MaxNum = static_cast<Byte>(Max);
    I->CharData = &Data;
  }
}

void TMenuForm::AddAttr(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY,
                        Byte DescSize, Byte& Data, const std::string& Help) {
  // The width 8 matches the " Sample " text that DrawValue writes in the chosen attribute.
  if (FormItemRec* I = AddItem(HotKey, Desc, X, Y, FieldX, FieldY, DescSize, 8, 8, ItemAttr, Help))
    I->ByteData = &Data;
}

void TMenuForm::AddDate(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY,
                        Byte DescSize, std::string& Data, const std::string& Help) {
  if (FormItemRec* I = AddItem(HotKey, Desc, X, Y, FieldX, FieldY, DescSize, 8, 8, ItemDate, Help))
    I->StrData = &Data;
}

void TMenuForm::AddFlags(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY,
                         Byte DescSize, TMenuFormFlagsRec& Data, const std::string& Help) {
  // The width 26 matches the one letter or dash per flag that FlagsToStr produces.
  if (FormItemRec* I = AddItem(HotKey, Desc, X, Y, FieldX, FieldY, DescSize, 26, 26, ItemFlags, Help))
    I->FlagsData = &Data;
}

void TMenuForm::AddBits(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY,
                        Byte DescSize, std::int32_t Mask, std::int32_t& Data, const std::string& Help) {
  // The mask is kept in MaxNum. The field shows "Yes" while any bit of the mask is set in Data.
  if (FormItemRec* I = AddItem(HotKey, Desc, X, Y, FieldX, FieldY, DescSize, 3, 3, ItemBits, Help)) {
    I->MaxNum = Mask;
    I->LongData = &Data;
  }
}

void TMenuForm::DrawItem(int N) {
  if (N < 1 || N > ItemCount) return;
  // Drawn in the normal colours; DrawCurrent repaints the selected item in cHi and cHiKey.
  DrawDesc(*Items[N], cLo, cLoKey);
}

void TMenuForm::DrawCurrent() {
  if (ItemPos < 1 || ItemPos > ItemCount) return;
  const FormItemRec& Item = *Items[ItemPos];
  DrawDesc(Item, cHi, cHiKey);
  // A HelpSize of 0 turns help off. When HelpProc is set, it replaces the built-in help line.
  if (HelpSize == 0) return;
  if (HelpProc)
    HelpProc();
  else if (HelpX >= 1 && HelpX <= 80)
    // Cut at column 80: a wide help line would wrap onto the next row (and
    // scroll the screen from row 25).
    WriteXYPipe(HelpX, HelpY, HelpAttr, PadRight(Item.Help, HelpSize, ' ').substr(0, 81 - HelpX));
}

void TMenuForm::DrawValue(int N) {
  if (N < 1 || N > ItemCount) return;
  const FormItemRec& I = *Items[N];
  auto Show = [&](const std::string& Text) {
    // Padding to FieldSize clears any longer value left from an earlier draw.
    WriteXY(I.FieldX, I.FieldY, cData, PadRight(Text, I.FieldSize, ' '));
  };
  switch (I.ItemType) {
    case ItemNone: break;
    case ItemString:
    case ItemPath:
    case ItemDate:
    case ItemCaps: Show(*I.StrData); break;
    case ItemBoolean: Show(*I.BoolData ? "Yes" : "No"); break;
    case ItemByte: Show(NumToStr(*I.ByteData)); break;
    case ItemWord: Show(NumToStr(*I.WordData)); break;
    case ItemLong: Show(NumToStr(*I.LongData)); break;
    case ItemToggle: Show(ToggleName(I)); break;
    // Only the length of a password is shown, as the same number of asterisks.
    case ItemPass: Show(std::string(I.StrData->size(), '*')); break;
    case ItemBits: Show((*I.LongData & I.MaxNum) != 0 ? "Yes" : "No"); break;
    // The Char, Attr, Flags and Pipe kinds are written without padding to FieldSize.
    case ItemChar: WriteXY(I.FieldX, I.FieldY, cData, std::string(1, *I.CharData)); break;
    case ItemAttr: WriteXY(I.FieldX, I.FieldY, *I.ByteData, " Sample "); break;
    case ItemFlags: WriteXY(I.FieldX, I.FieldY, cData, FlagsToStr(*I.FlagsData)); break;
    // Pipe text is written with its colour codes carried out, starting in attribute 7, rather than
    // as plain characters.
    case ItemPipe: WriteXYPipe(I.FieldX, I.FieldY, 7, *I.StrData); break;
  }
}

void TMenuForm::EditItem() {
  if (ItemPos < 1 || ItemPos > ItemCount) return;
  FormItemRec& I = *Items[ItemPos];
  // The mode number passed to InputStr is the only difference between the string, caps and date
  // kinds; path values also get AddPathSlash.
  auto Text = [&](int Mode) { return InputStr(I.FieldX, I.FieldY, I.FieldSize, I.MaxSize, Mode, *I.StrData); };
  auto Number = [&](std::int32_t Value) {
    return InputNumber(I.FieldX, I.FieldY, I.FieldSize, I.MaxSize, I.MinNum, I.MaxNum, Value);
  };
  switch (I.ItemType) {
    case ItemNone: return;
    case ItemString:
    case ItemPass:
    case ItemPipe: *I.StrData = Text(1); break;
    case ItemCaps: *I.StrData = Text(2); break;
    case ItemDate: *I.StrData = Text(3); break;
    case ItemPath: *I.StrData = AddPathSlash(Text(1)); break;
    case ItemBoolean: *I.BoolData = !*I.BoolData; break;
    case ItemByte: *I.ByteData = static_cast<Byte>(Number(*I.ByteData)); break;
    case ItemWord: *I.WordData = static_cast<std::uint16_t>(Number(*I.WordData)); break;
    case ItemLong: *I.LongData = Number(*I.LongData); break;
    case ItemToggle:
      *I.ByteData = *I.ByteData >= I.MaxSize ? static_cast<Byte>(I.MinNum) : static_cast<Byte>(*I.ByteData + 1);
      break;
    case ItemChar: {
      // An emptied field keeps the old character.
      const std::string S = InputStr(I.FieldX, I.FieldY, 1, 1, 1, std::string(1, *I.CharData));
      if (!S.empty()) *I.CharData = S[0];
      break;
    }
    // Both pickers run in their own pop-up boxes. EditFlags also sets Changed itself on each
    // toggle.
    case ItemAttr: *I.ByteData = SelectColor(*this, *I.ByteData); break;
    case ItemFlags: EditFlags(*this, *I.FlagsData); break;
    // XOR flips every bit of the mask together. For example, with Mask 6 and Data 2, the result is
    // 4, and the field still shows "Yes".
    case ItemBits: *I.LongData ^= I.MaxNum; break;
  }
  DrawValue(ItemPos);
  // Changed is set after any edit, even when the value ends up the same as before.
  Changed = true;
}

namespace {

// The item Left (Dir < 0) or Right (Dir > 0) of item Cur on its row, or 0.
int Neighbour(const TMenuForm& F, int Cur, int Dir) {
  const FormItemRec& C = *F.Items[Cur];
  int Best = 0;
  for (int N = 1; N <= F.ItemCount; ++N) {
    const FormItemRec& I = *F.Items[N];
    if (I.Y != C.Y) continue;
    // Keeps the nearest item to the left on the same row, which is the one with the largest X
    // still below the current X.
    if (Dir < 0 && I.X < C.X && (Best == 0 || I.X > F.Items[Best]->X)) Best = N;
    // Keeps the nearest item to the right. Items at column 80 or beyond are never chosen.
    if (Dir > 0 && I.X > C.X && I.X < 80 && (Best == 0 || I.X < F.Items[Best]->X)) Best = N;
  }
  return Best;
}

}  // namespace

char TMenuForm::Execute() {
  WasHiExit = false;
  WasFirstExit = false;
  WasLastExit = false;
  InputAttr = cField1;
  InputFillAttr = cField2;
  // With no items this makes ItemPos 0; the key handlers test ItemPos > 0 before touching Items.
  if (ItemPos > ItemCount) ItemPos = ItemCount;

  for (int N = 1; N <= ItemCount; ++N) {
    DrawItem(N);
    DrawValue(N);
  }
  DrawCurrent();

  auto MoveTo = [&](int N) {
    DrawItem(ItemPos);
    ItemPos = static_cast<std::uint16_t>(N);
    DrawCurrent();
  };

  char Result = 0;
  bool Done = false;
  while (!Done) {
    // Keys are upper-cased here, so hot keys are matched only against upper-case letters.
    const char Ch = UpKey(ReadKey());
    if (Ch == 0) {
      const char Scan = ReadKey();
      const auto Code = static_cast<Byte>(Scan);
      // Exit scan codes are checked before the arrow keys, so an exit code equal to ScanUp
      // overrides moving up.
      if (Holds(HiExitChars, Scan)) {
        WasHiExit = true;
        Result = Scan;
        Done = true;
      } else if (Code == ScanUp) {
        if (ItemPos > 1) {
          MoveTo(ItemPos - 1);
        } else if (ItemPos == 1 && ExitOnFirst) {
          WasFirstExit = true;
          Result = static_cast<char>(ScanUp);
          Done = true;
        }
      } else if (Code == ScanDown) {
        if (ItemPos < ItemCount) {
          MoveTo(ItemPos + 1);
        } else if (ItemPos > 0 && ExitOnLast) {
          WasLastExit = true;
          Result = static_cast<char>(ScanDown);
          Done = true;
        }
      } else if ((Code == ScanLeft || Code == ScanRight) && ItemPos > 0) {
        if (int N = Neighbour(*this, ItemPos, Code == ScanLeft ? -1 : 1)) MoveTo(N);
      }
      continue;
    }
    if (Ch == KeyEnter) {
      if (ItemPos > 0) {
        // Enter on an ItemNone entry ends the form and returns that item's hot key, which makes
        // such entries act as buttons.
        if (Items[ItemPos]->ItemType == ItemNone) {
          Result = Items[ItemPos]->HotKey;
          Done = true;
        } else {
          EditItem();
        }
      }
    } else if (Ch == KeyEsc) {
      Result = KeyEsc;
      Done = true;
    } else if (Holds(LoExitChars, Ch)) {
      Result = Ch;
      Done = true;
    } else {
      // The loop goes on after an edit. Every item that shares the key is selected and edited in
      // order, until one of them is ItemNone.
      for (int N = 1; N <= ItemCount && !Done; ++N) {
        if (Items[N]->HotKey != Ch) continue;
        MoveTo(N);
        if (Items[N]->ItemType == ItemNone) {
          Result = Items[N]->HotKey;
          Done = true;
        } else {
          EditItem();
        }
      }
    }
  }
  // The last selected item is redrawn unhighlighted before returning.
  DrawItem(ItemPos);
  return Result;
}

std::string FlagsToStr(TMenuFormFlagsRec Flags) {
  std::string S;
  // Bit N gives the letter '@' + N, so bit 1 is 'A' and bit 26 is 'Z'. Bit 0 is never shown. For
  // example, a value of 10 (bits 1 and 3) gives "A-C" followed by 23 dashes.
  for (int N = 1; N <= 26; ++N) S += (Flags >> N) & 1 ? static_cast<char>('@' + N) : '-';
  return S;
}

void EditFlags(TMenuForm& Form, TMenuFormFlagsRec& Flags) {
  TMenuBox Box;
  Box.Open(25, 11, 56, 14);
  WriteXY(28, 13, 0x71, "A-Z to toggle, ESC to Quit");
  for (;;) {
    WriteXY(28, 12, 0x70, FlagsToStr(Flags));
    const char Ch = UpKey(ReadKey());
    if (Ch == 0) {
      // The scan code of an extended key is read and discarded, so arrows and function keys are
      // ignored.
      ReadKey();
    } else if (Ch == KeyEsc) {
      break;
    } else if (Ch >= 'A' && Ch <= 'Z') {
      // 'A' flips bit 1, matching the positions that FlagsToStr uses.
      Flags ^= TMenuFormFlagsRec{1} << (Ch - '@');
      Form.Changed = true;
    }
  }
  Box.Close();
}

Byte SelectColor(TMenuForm& /*Form*/, Byte Attr) {
  // The foreground takes the low 4 bits and the background bits 4 to 6. A colour picked with Enter
  // therefore never has bit 7 set; Esc returns Attr unchanged.
  int F = Attr & 15;
  int B = (Attr >> 4) & 7;
  TMenuBox Box;
  Box.Header = " Select color ";
  Box.Open(30, 7, 51, 18);
  Byte Result = Attr;
  for (;;) {
    // The inside of the box is cleared on every pass, so the cursor frame drawn around the
    // previous cell disappears.
    for (int Y = 8; Y <= 17; ++Y) WriteXY(31, Y, Box.BoxAttr, std::string(20, ' '));
    for (int Bg = 0; Bg < 8; ++Bg)
      for (int Fg = 0; Fg < 16; ++Fg) WriteXY(33 + Fg, 9 + Bg, static_cast<Byte>(Fg + 16 * Bg), "\xFE");
    const Byte Chosen = static_cast<Byte>(F + 16 * B);
    WriteXY(37, 18, Chosen, " Sample ");
    // These three pipe-coded strings draw a 5 by 3 frame whose middle cell is the swatch of the
    // current choice.
    WriteXYPipe(31 + F, 8 + B, 15, "\xDB|23\xDF\xDF\xDF|08\xDC");
    WriteXYPipe(31 + F, 9 + B, 15, "\xDB|23   |08\xDB");
    WriteXYPipe(31 + F, 10 + B, 15, "|23\xDF|08\xDC\xDC\xDC\xDB");
    WriteXY(33 + F, 9 + B, Chosen, "\xFE");

    const char Ch = ReadKey();
    if (Ch == 0) {
      switch (static_cast<Byte>(ReadKey())) {
        // The arrows move within the grid and stop at its edges: background 0 to 7, foreground 0
        // to 15.
        case ScanUp: if (B > 0) --B; break;
        case ScanDown: if (B < 7) ++B; break;
        case ScanLeft: if (F > 0) --F; break;
        case ScanRight: if (F < 15) ++F; break;
        default: break;
      }
    } else if (Ch == KeyEnter) {
      Result = Chosen;
      break;
    } else if (Ch == KeyEsc) {
      break;
    }
  }
  Box.Close();
  return Result;
}
