// Data-entry forms: TMenuForm, up to 50 items placed anywhere on screen,
// each a description with a highlighted hotkey letter and, for most kinds,
// a value field bound to a variable of the caller that is edited in place;
// the flag editor and the colour picker that two of the kinds use.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "wTypes.h"

enum FormItemType : std::uint32_t {
  ItemNone,
  ItemString,
  ItemBoolean,
  ItemByte,
  ItemWord,
  ItemLong,
  ItemToggle,
  ItemPath,
  ItemChar,
  ItemAttr,
  ItemFlags,
  ItemDate,
  ItemPass,
  ItemPipe,
  ItemCaps,
  ItemBits,
};

// A set of the letters A to Z: bit n stands for the letter with code 64 + n
// (bit 0 is never used).
using TMenuFormFlagsRec = std::uint32_t;

// One item. Only the reference that matches ItemType is set; the variable
// belongs to the caller and must outlive the form's use of it.
struct FormItemRec {
  char HotKey = 0;
  std::string Desc;  // at most 60
  std::string Help;  // at most 120, may hold pipe colour codes
  Byte X = 0, Y = 0;
  Byte DescSize = 0;
  Byte FieldX = 0, FieldY = 0;
  Byte FieldSize = 0;
  FormItemType ItemType = ItemNone;
  // Most characters of a text; digits of the maximum for numbers; the last
  // value of a toggle.
  Byte MaxSize = 0;
  // Range of numbers; MinNum is the first value of a toggle, MaxNum the bit
  // mask of ItemBits.
  std::int32_t MinNum = 0, MaxNum = 0;
  std::string* StrData = nullptr;
  bool* BoolData = nullptr;
  Byte* ByteData = nullptr;
  std::uint16_t* WordData = nullptr;
  std::int32_t* LongData = nullptr;
  char* CharData = nullptr;
  TMenuFormFlagsRec* FlagsData = nullptr;
  std::string ToggleText;  // at most 68, names separated by blanks
};
using FormItemPTR = FormItemRec*;

using TMenuFormHelpProc = std::function<void()>;

constexpr int FormMaxItems = 50;

class TMenuForm {
 public:
  TMenuForm();
  virtual ~TMenuForm();
  TMenuForm(const TMenuForm&) = delete;
  TMenuForm& operator=(const TMenuForm&) = delete;

  // Called instead of writing the help text of the current item.
  TMenuFormHelpProc HelpProc;
  // Items[1] to Items[ItemCount]; Items[0] is never used.
  std::array<std::unique_ptr<FormItemRec>, FormMaxItems + 1> Items;
  std::uint16_t ItemCount = 0;
  std::uint16_t ItemPos = 1;
  bool Changed = false;
  bool ExitOnFirst = false;
  bool ExitOnLast = false;
  bool WasHiExit = false;
  bool WasFirstExit = false;
  bool WasLastExit = false;
  std::string LoExitChars;  // at most 31, compared with the upper-cased key
  std::string HiExitChars;  // at most 30 scan codes
  Byte HelpX = 5;
  Byte HelpY = 25;
  Byte HelpSize = 75;
  Byte HelpAttr = 15;
  Byte cLo = 0x70;
  Byte cHi = 0x1B;
  Byte cData = 0x71;
  Byte cLoKey = 0x7F;
  Byte cHiKey = 0x1F;
  Byte cField1 = 0x1F;
  Byte cField2 = 0x17;

  void Clear();
  // The common step of the adders: a new item, or nullptr when the form
  // already holds 50.
  FormItemRec* AddItem(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY,
                       Byte DescSize, Byte FieldSize, Byte MaxSize, FormItemType ItemType,
                       const std::string& Help);

  void AddNone(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte DescSize, const std::string& Help);
  void AddString(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY, Byte DescSize,
                 Byte FieldSize, Byte MaxSize, std::string& Data, const std::string& Help);
  void AddPath(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY, Byte DescSize,
               Byte FieldSize, Byte MaxSize, std::string& Data, const std::string& Help);
  void AddPass(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY, Byte DescSize,
               Byte FieldSize, Byte MaxSize, std::string& Data, const std::string& Help);
  void AddPipe(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY, Byte DescSize,
               Byte FieldSize, Byte MaxSize, std::string& Data, const std::string& Help);
  void AddCaps(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY, Byte DescSize,
               Byte FieldSize, Byte MaxSize, std::string& Data, const std::string& Help);
  void AddBoolean(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY, Byte DescSize,
                  Byte FieldSize, bool& Data, const std::string& Help);
  void AddByte(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY, Byte DescSize,
               Byte FieldSize, std::int32_t Min, std::int32_t Max, Byte& Data, const std::string& Help);
  void AddWord(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY, Byte DescSize,
               Byte FieldSize, std::int32_t Min, std::int32_t Max, std::uint16_t& Data, const std::string& Help);
  void AddLong(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY, Byte DescSize,
               Byte FieldSize, std::int32_t Min, std::int32_t Max, std::int32_t& Data, const std::string& Help);
  void AddToggle(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY, Byte DescSize,
                 Byte FieldSize, Byte First, Byte Last, const std::string& Names, Byte& Data,
                 const std::string& Help);
  void AddChar(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY, Byte DescSize,
               char Min, char Max, char& Data, const std::string& Help);
  void AddAttr(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY, Byte DescSize,
               Byte& Data, const std::string& Help);
  void AddDate(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY, Byte DescSize,
               std::string& Data, const std::string& Help);
  void AddFlags(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY, Byte DescSize,
                TMenuFormFlagsRec& Data, const std::string& Help);
  void AddBits(char HotKey, const std::string& Desc, Byte X, Byte Y, Byte FieldX, Byte FieldY, Byte DescSize,
               std::int32_t Mask, std::int32_t& Data, const std::string& Help);

  // Runs the form; the key that ended it (a character, a hotkey, 27 or a
  // scan code: see WasHiExit, WasFirstExit and WasLastExit).
  char Execute();
  void DrawItem(int N);
  void DrawCurrent();
  void DrawValue(int N);
  void EditItem();
};

// "A" to "Z", each letter shown when its member is set and "-" when not.
std::string FlagsToStr(TMenuFormFlagsRec Flags);
// Toggles letters A to Z of Flags in a small box until Esc.
void EditFlags(TMenuForm& Form, TMenuFormFlagsRec& Flags);
// Picks a foreground and background from a palette; Esc keeps Attr.
Byte SelectColor(TMenuForm& Form, Byte Attr);
