// Line input fields, the numeric field, the Yes/No bars and the small fields.
#include "wLineInput.h"

#include <string_view>

#include "wConsole.h"
#include "wKeyCodes.h"
#include "wStrUtil.h"

// Reads single-line values from the keyboard and draws them in place. InputStrAttr, InputStr and
// InputNumber each run one TLineEditor, which keeps its insertion point, scroll offset and cursor
// column in step and repaints only the part of the field a key changes. Every field reads the
// shared settings below: InputLoChars and InputHiChars choose the keys that end it. The editor and
// the toggle, character and Enter fields report back through InputExitKey and InputChanged, so a
// caller reads those before the next field overwrites them. The bars and small fields at the end
// run their own key loops.
std::string InputLoChars = "\r";
std::string InputHiChars;
char InputExitKey = 0;
Byte InputAttr = 0x1F;
char InputFillChar = static_cast<char>(0xB0);
Byte InputFillAttr = 0x17;
bool InputChanged = false;

void LineInputInit() {
  InputLoChars.assign(1, '\r');
  InputHiChars.clear();
  InputExitKey = 0;
  InputAttr = 0x1F;
  InputFillChar = static_cast<char>(0xB0);
  InputFillAttr = 0x17;
  InputChanged = false;
}

namespace {

bool Contains(const std::string& Set, char Ch) { return Set.find(Ch) != std::string::npos; }

std::string Fill(char Ch, int N) { return N > 0 ? std::string(N, Ch) : std::string(); }

// The text editor behind InputStr and InputStrAttr. Positions are 1-based:
// Pos is the insertion point (1..length + 1), Scroll the first visible
// character, CurX the cursor column inside the field (CurX = Pos - Scroll + 1).
class TLineEditor {
 public:
  // Negative Field and MaxLen become 0, MaxLen is capped at MyStringMax, and Default is cut to
  // MyStringMax characters. S is initialised from the cut Default, which needs Default declared
  // before S. A Default longer than MaxLen is kept whole, but then no character can be added.
  TLineEditor(int X, int Y, int Field, int MaxLen, int Mode, Byte Attr, Byte FillAttr,
              char FillChar, const std::string& Default)
      : X(X), Y(Y), Field(Field < 0 ? 0 : Field),
        MaxLen(MaxLen < 0 ? 0 : (MaxLen > MyStringMax ? MyStringMax : MaxLen)), Mode(Mode),
        Attr(Attr), FillAttr(FillAttr), FillChar(FillChar),
        Default(Default.substr(0, MyStringMax)), S(this->Default) {}

  MyString Run();

 private:
  int X, Y, Field, MaxLen, Mode;
  Byte Attr, FillAttr;
  char FillChar;
  std::string Default;
  std::string S;
  int Pos = 1, Scroll = 1, CurX = 1;

  int Len() const { return static_cast<int>(S.size()); }
  // The character at position P; positions outside the text are no blank.
  char At(int P) const { return (P >= 1 && P <= Len()) ? S[P - 1] : '\0'; }
  bool BlankAt(int P) const { return At(P) == ' '; }
  void Recompute() { CurX = Pos - Scroll + 1; }
  void PlaceCursor() const { GotoXY(X + CurX - 1, Y); }
  // Characters From.. of the text that fit in Cols columns at column Col,
  // then fill characters to the end of those columns.
  void DrawPart(int Col, int From, int Cols) const;
  void DrawField() const;
  void DrawFromCursor() const;
  void ScrollLeft();
  void ScrollRight();
  void StepLeft();
  void StepRight();
  void AddChar(char C);
  void TypeChar(char C);

  // Keys.
  void Backspace();
  void ClearText();
  void Home();
  void Left();
  void Right();
  void End();
  void Del();
  void WordLeft();
  void WordRight();

  struct ExtKey {
    Byte Scan;
    void (TLineEditor::*Run)();
  };
  static const ExtKey ExtKeys[];
};

const TLineEditor::ExtKey TLineEditor::ExtKeys[] = {
    {ScanHome, &TLineEditor::Home},          {ScanLeft, &TLineEditor::Left},
    {ScanRight, &TLineEditor::Right},        {ScanEnd, &TLineEditor::End},
    {ScanDel, &TLineEditor::Del},            {ScanCtrlLeft, &TLineEditor::WordLeft},
    {ScanCtrlRight, &TLineEditor::WordRight},
};

// A From past the end of the text writes fill only, which is how the empty columns after the text
// are repainted.
void TLineEditor::DrawPart(int Col, int From, int Cols) const {
  if (Cols <= 0) return;
  std::string Text;
  if (From >= 1 && From <= Len()) Text = S.substr(From - 1, Cols);
  ClipWriteXY(Col, Y, Attr, Text);
  ClipWriteXY(Col + static_cast<int>(Text.size()), Y, FillAttr,
              Fill(FillChar, Cols - static_cast<int>(Text.size())));
}

void TLineEditor::DrawField() const {
  DrawPart(X, Scroll, Field);
  PlaceCursor();
}

void TLineEditor::DrawFromCursor() const {
  DrawPart(X + CurX - 1, Pos, Field - CurX + 1);
  PlaceCursor();
}

void TLineEditor::ScrollLeft() {
  if (Scroll > 1) --Scroll;
  Recompute();
  DrawField();
}

void TLineEditor::ScrollRight() {
  if (Scroll < Len() && Scroll < MaxLen) ++Scroll;
  Recompute();
  DrawField();
}

void TLineEditor::StepLeft() {
  if (Pos <= 1) return;
  // At the first column the view scrolls first. ScrollLeft recomputes CurX from the old Pos,
  // giving 2, and the decrements bring it back to 1: Pos 10, Scroll 10, CurX 1 becomes Pos 9,
  // Scroll 9, CurX 1.
  if (CurX == 1) ScrollLeft();
  --Pos;
  --CurX;
}

void TLineEditor::StepRight() {
  if (Pos > Len()) return;
  // The view scrolls only while another character lies beyond the last column. With Field 10,
  // Scroll 1, Pos 10 and Len 15 it becomes Scroll 2, CurX 9, then Pos 11, CurX 10.
  if (CurX == Field && Pos < Len()) ScrollRight();
  ++Pos;
  ++CurX;
}

void TLineEditor::AddChar(char C) {
  // A text that already holds MaxLen characters takes no more. When Field equals MaxLen the text
  // always fits the field, so only a narrower field scrolls before the insert.
  if (Len() >= MaxLen) return;
  if (CurX >= Field && Field != MaxLen) ScrollRight();
  S.insert(S.begin() + (Pos - 1), C);
  if (Pos < Len()) DrawFromCursor();
  ClipWriteXY(X + CurX - 1, Y, Attr, std::string(1, C));
  ++Pos;
  ++CurX;
  PlaceCursor();
}

void TLineEditor::TypeChar(char C) {
  const bool Digit = C >= '0' && C <= '9';
  switch (Mode) {
    case 0:
      if (Digit || C == '-') AddChar(C);
      break;
    case 1:
      AddChar(C);
      break;
    case 2:
      AddChar((C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C);
      break;
    case 3:
      if (!Digit) break;
      // Date mode adds the slashes itself. Positions 2 and 5 take a pair's second digit, and
      // positions 3 and 6 take the slash. Typing 1, 2, 3, 1 into an empty field gives "1", "12/",
      // "12/3", "12/31/".
      if (Pos == 2 || Pos == 5) {
        AddChar(C);
        AddChar('/');
      } else if (Pos == 3 || Pos == 6) {
        AddChar('/');
        AddChar(C);
      } else {
        AddChar(C);
      }
      break;
    default:
      break;
  }
}

void TLineEditor::Backspace() {
  if (Pos <= 1) return;
  --Pos;
  S.erase(Pos - 1, 1);
  // At the first column, ScrollLeft runs with Pos already lowered, so CurX stays 1 and the whole
  // field is redrawn. Otherwise only the text from the cursor on is repainted.
  if (CurX == 1) {
    ScrollLeft();
  } else {
    --CurX;
    DrawFromCursor();
  }
}

void TLineEditor::ClearText() {
  S.clear();
  Pos = Scroll = CurX = 1;
  DrawField();
}

void TLineEditor::Home() {
  if (Pos <= 1) return;
  Pos = Scroll = CurX = 1;
  DrawField();
}

void TLineEditor::Left() {
  if (Pos <= 1) return;
  StepLeft();
  PlaceCursor();
}

void TLineEditor::Right() {
  if (Pos > Len()) return;
  StepRight();
  PlaceCursor();
}

void TLineEditor::End() {
  Pos = Len() + 1;
  // Scroll keeps the end of the text in view and is never below 1. Len 5 with Field 20 gives
  // Scroll 1, Pos 6 and CurX 6. Run starts the same way.
  Scroll = Len() - Field + 1 > 1 ? Len() - Field + 1 : 1;
  Recompute();
  DrawField();
}

void TLineEditor::Del() {
  if (Len() == 0 || Pos > Len()) return;
  S.erase(Pos - 1, 1);
  DrawFromCursor();
}

void TLineEditor::WordLeft() {
  // From a blank, or just after one, the cursor first backs over blanks and then over the word. In
  // "ab cd", from the end it stops on c (Pos 4), and once more on a (Pos 1). The final step off
  // the blank bypasses StepRight; the DrawField below repaints the field.
  if (BlankAt(Pos) || BlankAt(Pos - 1)) {
    StepLeft();
    while (Pos > 1 && BlankAt(Pos)) StepLeft();
  }
  while (Pos > 1 && !BlankAt(Pos)) StepLeft();
  if (Pos > 1 && BlankAt(Pos)) {
    ++Pos;
    ++CurX;
  }
  DrawField();
}

void TLineEditor::WordRight() {
  while (Pos <= Len() && !BlankAt(Pos)) StepRight();
  if (Pos <= Len()) StepRight();
  PlaceCursor();
}

MyString TLineEditor::Run() {
  InputChanged = false;
  Pos = Len() + 1;
  Scroll = Len() - Field + 1 > 1 ? Len() - Field + 1 : 1;
  Recompute();
  GotoXY(X, Y);
  ConsoleOut->SetTextAttr(Attr);
  DrawField();
  for (;;) {
    const char Ch = ConsoleIn->ReadKey();
    const auto Code = static_cast<unsigned char>(Ch);
    // A 0 byte announces an extended key, and the next ReadKey gives its scan code. The ExtKeys
    // entries are tried first, so a scan code listed both there and in InputHiChars edits rather
    // than ends. Other extended keys not in InputHiChars are ignored.
    if (Code == 0) {
      const char Scan = ConsoleIn->ReadKey();
      bool Known = false;
      for (const ExtKey& K : ExtKeys) {
        if (K.Scan == static_cast<Byte>(Scan)) {
          (this->*K.Run)();
          Known = true;
          break;
        }
      }
      if (!Known && Contains(InputHiChars, Scan)) {
        InputExitKey = Scan;
        break;
      }
    } else if (Code == KeyBackspace) {
      Backspace();
    } else if (Code == KeyCtrlY) {
      ClearText();
    } else if (Code >= 32 && Code <= 254) {
      TypeChar(Ch);
    } else if (Contains(InputLoChars, Ch)) {
      InputExitKey = Ch;
      break;
    }
  }
  InputChanged = S != Default;
  return S;
}

}  // namespace

MyString InputStrAttr(int X, int Y, int Field, int MaxLen, int Mode, Byte Attr, Byte FillAttr,
                      char FillChar, const std::string& Default) {
  TLineEditor Editor(X, Y, Field, MaxLen, Mode, Attr, FillAttr, FillChar, Default);
  return Editor.Run();
}

MyString InputStr(int X, int Y, int Field, int MaxLen, int Mode, const std::string& Default) {
  return InputStrAttr(X, Y, Field, MaxLen, Mode, InputAttr, InputFillAttr, InputFillChar,
                      Default);
}

std::int32_t InputNumber(int X, int Y, int Field, int MaxLen, std::int32_t Min, std::int32_t Max,
                         std::int32_t Default) {
  // The value is clamped with Min tested first. With Min 1 and Max 99, typing "150" gives 99 and
  // "-3" gives 1.
  const std::int32_t N = StrToNum(InputStr(X, Y, Field, MaxLen, 0, NumToStr(Default)));
  if (N < Min) return Min;
  if (N > Max) return Max;
  return N;
}

bool YesNoBar(int X, int Y, Byte YesAttr, Byte NoAttr, Byte NormalAttr, bool Default) {
  bool Yes = Default;
  for (;;) {
    ClipWriteXY(X, Y, NormalAttr, " Yes  No ");
    if (Yes)
      ClipWriteXY(X, Y, YesAttr, " Yes ");
    else
      ClipWriteXY(X + 5, Y, NoAttr, " No ");
    GotoXY(1, ScreenRows);
    const char Ch = ReadKey();
    if (Ch == 0) {
      const char Scan = ReadKey();
      if (Scan == ScanLeft) Yes = true;
      if (Scan == ScanRight) Yes = false;
    } else if (Ch == ' ') {
      Yes = !Yes;
    } else if (Ch == '\r') {
      return Yes;
    }
  }
}

bool GetYesNoToggle(int X, int Y, bool Default) {
  InputExitKey = 0;
  InputChanged = false;
  bool Value = Default;
  for (;;) {
    ClipWriteXY(X, Y, InputAttr, Value ? "Yes" : "No ");
    const char Ch = ReadKey();
    if (Ch == 0) {
      const char Scan = ReadKey();
      if (Scan == ScanLeft || Scan == ScanRight) Value = !Value;
    } else if (Contains(InputLoChars, Ch)) {
      InputExitKey = Ch;
      break;
    } else if (Ch == ' ') {
      Value = !Value;
    } else if (Ch == '\r') {
      break;
    }
  }
  InputChanged = Value != Default;
  return Value;
}

char GetCharField(int X, int Y, char Default) {
  InputChanged = false;
  char Value = Default;
  for (;;) {
    ClipWriteXY(X, Y, InputAttr, std::string(1, Value));
    GotoXY(X, Y);
    const char Ch = ReadKey();
    if (Ch == 0) {
      const char Scan = ReadKey();
      if (Contains(InputHiChars, Scan)) {
        InputExitKey = Scan;
        break;
      }
      continue;
    }
    // Esc shows the default again and ends the field with it only when Esc is in InputLoChars. Any
    // character in InputLoChars ends the field before it could become the value.
    if (Ch == KeyEsc) {
      Value = Default;
      ClipWriteXY(X, Y, InputAttr, std::string(1, Value));
    }
    if (Contains(InputLoChars, Ch)) {
      InputExitKey = Ch;
      break;
    }
    if (Ch != 27 && static_cast<unsigned char>(Ch) >= 32) Value = Ch;
  }
  return Value;
}

bool WaitEnterField(int X, int Y, int Width, const std::string& Text) {
  ClipWriteXY(X, Y, InputAttr, PadRight(Text, static_cast<Byte>(Width < 0 ? 0 : Width), ' '));
  GotoXY(X, Y);
  for (;;) {
    const char Ch = ReadKey();
    if (Ch == 0) {
      const char Scan = ReadKey();
      if (Contains(InputHiChars, Scan)) {
        InputExitKey = Scan;
        break;
      }
    } else if (Ch == '\r' || Contains(InputLoChars, Ch)) {
      InputExitKey = Ch;
      break;
    }
  }
  InputChanged = InputExitKey == '\r';
  return InputChanged;
}

std::string InputFiltered(const std::string& Default, const std::string& Allowed, char EchoChar,
                          int Field, int MaxLen, Byte Attr) {
  // The field is drawn at the current cursor position, and the old attribute is restored at the
  // end. The field starts empty; Default is returned only on Esc.
  const int Col = WhereX();
  const int Row = WhereY();
  const Byte OldAttr = GetTextAttr();
  const std::size_t Limit = static_cast<std::size_t>(MaxLen < 0 ? 0 : (MaxLen > 255 ? 255 : MaxLen));
  const std::size_t Cols = static_cast<std::size_t>(Field < 0 ? 0 : Field);
  ConsoleOut->SetTextAttr(Attr);
  std::string S;
  auto Draw = [&](char Empty) {
    std::string Shown = EchoChar != 0 ? std::string(S.size(), EchoChar) : S;
    // When the text is wider than the field, only its last Cols characters are shown. A non-zero
    // EchoChar is shown in place of every character.
    if (Shown.size() > Cols) Shown = Shown.substr(Shown.size() - Cols);
    ClipWriteXY(Col, Row, Attr, Shown + Fill(Empty, static_cast<int>(Cols - Shown.size())));
    GotoXY(Col + static_cast<int>(Shown.size()), Row);
  };
  std::string Result;
  for (;;) {
    Draw(static_cast<char>(0xB0));
    const char Ch = ReadKey();
    if (Ch == 0) {
      ReadKey();
    } else if (Ch == KeyBackspace) {
      if (!S.empty()) S.pop_back();
    } else if (Ch == KeyCtrlY) {
      S.clear();
    } else if (Ch == KeyEsc) {
      Result = Default;
      break;
    } else if (Ch == '\r') {
      // Enter on an empty field is ignored, so the result is either Default or a non-empty text of
      // allowed characters.
      if (!S.empty()) {
        Result = S;
        break;
      }
    } else if (Contains(Allowed, Ch) && S.size() < Limit) {
      S += Ch;
    }
  }
  Draw(' ');
  ConsoleOut->SetTextAttr(OldAttr);
  return Result;
}

Byte YesNoCancelBar(int X, int Y, Byte HiAttr, Byte /*Unused*/, Byte NormalAttr, Byte Default) {
  static const char* const Labels[3] = {" Yes ", " No ", " Cancel "};
  static const int Offsets[3] = {0, 5, 9};
  // A Default outside 1..3 starts on Yes. Each offset places a label exactly over its word in the
  // bar text.
  int Choice = (Default >= 1 && Default <= 3) ? Default : 1;
  for (;;) {
    ClipWriteXY(X, Y, NormalAttr, " Yes  No  Cancel ");
    ClipWriteXY(X + Offsets[Choice - 1], Y, HiAttr, Labels[Choice - 1]);
    const char Ch = ReadKey();
    if (Ch == 0) {
      const char Scan = ReadKey();
      if (Scan == ScanLeft) Choice = Choice == 1 ? 3 : Choice - 1;
      if (Scan == ScanRight) Choice = Choice == 3 ? 1 : Choice + 1;
    } else if (Ch == ' ') {
      Choice = Choice == 3 ? 1 : Choice + 1;
    } else if (Ch == '\r') {
      return static_cast<Byte>(Choice);
    }
  }
}

char OneKeyOf(const std::string& Keys, bool Echo) {
  for (;;) {
    char Ch = ReadKey();
    if (Ch == 0) {
      ReadKey();  // an extended key's scan code is no character
      continue;
    }
    // Lower-case letters are upper-cased before the lookup, so only upper-case letters in Keys can
    // match a letter key. The loop runs until a listed key arrives.
    if (Ch >= 'a' && Ch <= 'z') Ch = static_cast<char>(Ch - 'a' + 'A');
    if (Contains(Keys, Ch)) {
      if (Echo) WriteLine(std::string(1, Ch));
      return Ch;
    }
  }
}
