// The dialog unit: message, question and input boxes, the file dialogs, the
// pickers and the colour-effect editors.
#include "wDialogs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "wConsole.h"
#include "wFileIO.h"
#include "wIniFile.h"
#include "wKeyCodes.h"
#include "wLineInput.h"
#include "wMenuForm.h"
#include "wQuickSort.h"
#include "wStrUtil.h"

namespace {


// The widest message or field a centred box can hold and stay on screen.
constexpr std::size_t MaxBoxText = 76;

// The bytes the output object's string writer acts on (backspace, line feed,
// carriage return) instead of storing them as cells.
bool IsMovingByte(char Ch) { return Ch == 8 || Ch == 10 || Ch == 13; }

// S blank-padded or cut to exactly N characters.
std::string Fit(std::string_view S, std::size_t N) {
  std::string R(S.substr(0, N));
  R.resize(N, ' ');
  return R;
}

}  // namespace

void SetDialogStyle(TMenuBox& Box) {
  Box.FrameType = 1;
  Box.BoxAttr = 8;
  Box.Box3D = true;
  Box.BoxAttr2 = 8;
  Box.BoxAttr3 = 7;
  Box.BoxAttr4 = 15;
  Box.Shadow = true;
  Box.ShadowAttr = 8;
  Box.HeaderAttr = 11;
  Box.HeaderType = 1;
}

void SetDialogForm(TMenuForm& Form) {
  Form.HelpSize = 79;
  Form.HelpAttr = 7;
  Form.cLo = 7;
  Form.cHi = 0x70;
  Form.cData = 7;
  Form.cLoKey = 15;
  Form.cHiKey = 0x7F;
  Form.cField1 = 15;
  Form.cField2 = 8;
}

void SetDialogList(TMenuList& List, const std::string& Header) {
  SetDialogStyle(*List.Box);
  List.Box->Header = Header;
  List.ScrollBar = false;
  List.HiAttr = 0x70;
  List.LoAttr = 7;
}

Byte PickFromList(const std::string& Header, const std::vector<std::string>& Items, int X1, int Y1, int X2,
                  int Y2, Byte Start) {
  TMenuList List;
  SetDialogList(List, Header);
  for (const std::string& Item : Items) List.Add(Item, 0);
  if (Start != 0) List.Picked = Start;
  List.Open(X1, Y1, X2, Y2);
  List.Close();
  return List.ExitCode == KeyEsc ? 0 : static_cast<Byte>(List.Picked);
}

// ------------------------------------------------------ message and input boxes

namespace {

// Waits for one key, then drops whatever else is already pending (the rest
// of an extended key or of a burst of keys).
void WaitOneKey() {
  ConsoleIn->ReadKey();
  while (ConsoleIn->KeyPressed()) ConsoleIn->ReadKey();
}

// The YES/NO choice of a question box whose buttons start at column C, row Y.
bool AskYesNo(int C, int Y) {
  bool Yes = true;
  for (;;) {
    ClipWriteXY(C, Y, 8, " YES ");
    ClipWriteXY(C + 5, Y, 8, " NO ");
    if (Yes)
      ClipWriteXY(C, Y, 0x7F, " YES ");
    else
      ClipWriteXY(C + 5, Y, 0x70, " NO ");
    char Ch = ConsoleIn->ReadKey();
    if (Ch >= 'a' && Ch <= 'z') Ch = static_cast<char>(Ch - 'a' + 'A');
    switch (Ch) {
      case KeyEnter: return Yes;
      case ' ': Yes = !Yes; break;
      case 'Y': return true;
      case 'N': return false;
      case 0: {
        const Byte Scan = static_cast<Byte>(ConsoleIn->ReadKey());
        if (Scan == ScanLeft) Yes = true;
        if (Scan == ScanRight) Yes = false;
        break;
      }
      default: break;
    }
  }
}

}  // namespace

bool ShowMsgBox(Byte Kind, const std::string& Msg) { return ShowMsgBoxHeader(Kind, " Info ", Msg); }

bool ShowMsgBoxHeader(Byte Kind, const std::string& Header, const std::string& Msg) {
  // The cursor position and text attribute are put back when the box ends.
  const TSavedCursor Saved(true);
  // A message wider than the screen allows is cut so the box stays on it.
  const std::string Text = Msg.substr(0, MaxBoxText);
  const int L = static_cast<int>(Text.size());
  const int X1 = (78 - L) / 2;
  TMenuBox Box;
  SetDialogStyle(Box);
  Box.Header = Header;
  Box.Open(X1, 10, X1 + L + 3, Kind == 2 ? 14 : 15);
  ClipWriteXY(X1 + 2, 12, 7, Text);
  bool Result = true;
  if (Kind == 0) {
    ClipWriteXY(X1 + 2 + (L - 4) / 2, 14, 0x70, " OK ");
    WaitOneKey();
  } else if (Kind == 1) {
    Result = AskYesNo(X1 + 2 + (L - 9) / 2, 14);
  }
  if (Kind != 2) Box.Close();
  return Result;
}

std::string InputBox(const std::string& Title, const std::string& Prompt, Byte Width, Byte MaxLen,
                     const std::string& Default) {
  // The cursor position and text attribute are put back when the box ends.
  const TSavedCursor Saved(true);
  const int W = Width > MaxBoxText ? static_cast<int>(MaxBoxText) : Width;
  const int X1 = (78 - W) / 2;
  TMenuBox Box;
  SetDialogStyle(Box);
  Box.Header = Title;
  Box.Open(X1, 10, X1 + W + 3, 13);
  ClipWriteXY(X1 + 2, 11, 7, Prompt);
  const std::string Result = InputStrAttr(X1 + 2, 12, W, MaxLen, 1, 7, 15,
                                          static_cast<char>(0xB0), Default);
  // The box is left on screen: the caller redraws what lies under it.
  return Result;
}

std::string GetDrawModeName(Byte Mode) {
  switch (Mode) {
    case 1: return "Normal Mode";
    case 2: return "Color Mode";
    case 3: return "Line Mode";
    case 5: return "Elite Write Mode";
    case 6: return "TheDraw Font Mode";
    default: return std::string();
  }
}

void WriteCentered(std::string_view S, Byte Y) {
  int X = 40 - PipeLength(S) / 2;
  if (X < 1) X = 1;
  // Keep the visible text within column 80: cut after the last character
  // that fits, counting pipe codes as taking no room.
  const int Room = ScreenCols - X + 1;
  int Visible = 0;
  std::size_t Cut = 0;
  while (Cut < S.size()) {
    if (S[Cut] == '|' && Cut + 2 < S.size()) {
      Cut += 3;
      continue;
    }
    if (Visible == Room) break;
    ++Visible;
    ++Cut;
  }
  WriteXYPipe(X, Y, 7, S.substr(0, Cut));
}

// ---------------------------------------------------------------- file dialogs

namespace {

constexpr int FieldWidth = 65;
constexpr int FieldMaxLen = 80;
constexpr Byte ActiveBar = 0x70;
constexpr Byte NoBar = 7;
const std::string FieldExitChars = "\t\r\x1b";

std::string CurrentDir() {
  std::error_code Ec;
  const std::filesystem::path P = std::filesystem::current_path(Ec);
  return Ec ? std::string() : P.string();
}

// Changes into Path (absolute or relative); an empty path is no directory.
bool EnterDir(std::string Path) {
  if (Path.empty()) return false;
  while (Path.size() > 1 && Path.back() == '/') Path.pop_back();
  return chdir(Path.c_str()) == 0;
}

// Whether a file name matches the mask; "*.*" stands for every file.
bool MaskMatches(const std::string& Mask, const std::string& Name) {
  if (Mask == "*.*") return true;
  return MaskMatch(Mask, Name);
}

// The text of a field as it ended: a field holds at most 80 characters, so
// a longer text left as it was is taken whole rather than cut.
std::string Edited(const std::string& Text, const std::string& Before) {
  return InputChanged ? Text : Before;
}

// A name as a list line shows it: every byte stays in its own cell.
std::string ShownName(std::string Name) {
  std::replace_if(Name.begin(), Name.end(), IsMovingByte, ' ');
  return Name;
}

void FillList(TMenuList& List, std::vector<std::string>& Names, const TQuickSort& Sorted) {
  for (std::int32_t i = 1; i <= Sorted.Total; ++i) {
    Names.push_back(Sorted.Data[i]->Name);
    List.Add(ShownName(Sorted.Data[i]->Name), 0);
  }
}

// The real name of the highlighted line, "" for none.
std::string PickedName(const TMenuList& List, const std::vector<std::string>& Names) {
  if (List.Picked < 1 || List.Picked > static_cast<std::int32_t>(Names.size())) return std::string();
  return Names[static_cast<std::size_t>(List.Picked - 1)];
}

class TFileDialog {
 public:
  TFileDialog(bool IsSave, const std::string& Title, const std::string& Directory,
              const std::string& FileName, const std::string& Mask, const std::string& AskHeader = " Info ")
      : IsSave(IsSave), Dir(Directory), FileName(FileName), Mask(Mask), AskHeader(AskHeader) {
    SetDialogStyle(Box);
    Box.Header = Title;
  }

  std::string Run();

 private:
  enum class TNext { Stay, Files, Dirs, Fields, End };

  bool IsSave;
  std::string Dir;
  std::string FileName;
  std::string Mask;
  std::string AskHeader;  // header of the "File Exists. Overwrite?" box
  std::string Result;
  TMenuBox Box;
  TMenuList Files;
  TMenuList Dirs;
  // The real names behind the list lines (a line shows bytes that would
  // move the terminal's cursor as blanks).
  std::vector<std::string> FileNames;
  std::vector<std::string> DirNames;

  Byte FieldAttr() const { return IsSave ? 0x70 : 0x7F; }
  const std::string& BottomText() const { return IsSave ? FileName : Mask; }
  void DrawLabels();
  void DrawFields();
  void DrawCounts();
  void FillLists();
  void SetDirFromCurrent();
  // Each phase returns true when the dialog has ended (Result is set then).
  bool RunFiles();
  bool RunDirs();
  bool RunFields();
  // Name as the result, in Dir unless it starts with "/", after a YES for
  // an existing file when saving.
  bool Choose(const std::string& Name);
  TNext EditFileName();
  TNext EditMask();
  TNext EditDirField();
};

void TFileDialog::DrawLabels() {
  ClipWriteXY(8, 6, 15, "Directory");
  ClipWriteXY(8, 9, 15, "Files");
  ClipWriteXY(41, 9, 15, "Directories");
  ClipWriteXY(8, 20, 15, IsSave ? "File Name" : "File Mask");
}

// Names are written as plain text: odd bytes in them are shown, never acted on.
void TFileDialog::DrawFields() {
  ClipWriteXY(8, 7, FieldAttr(), Fit(Dir, FieldWidth));
  ClipWriteXY(8, 21, FieldAttr(), Fit(BottomText(), FieldWidth));
}

void TFileDialog::DrawCounts() {
  ClipWriteXY(14, 9, 8, Fit("(" + CommaNum(Files.Count) + ")", 7));
  ClipWriteXY(53, 9, 8, Fit("(" + CommaNum(Dirs.Count) + ")", 7));
}

// Dir becomes the full path of the current directory with one trailing "/".
void TFileDialog::SetDirFromCurrent() {
  const std::string Cwd = CurrentDir();
  if (Cwd.empty()) return;
  Dir = Cwd.back() == '/' ? Cwd : Cwd + "/";
}

void TFileDialog::FillLists() {
  Files.Clear();
  Dirs.Clear();
  FileNames.clear();
  DirNames.clear();
  std::string D = Dir;
  while (!D.empty() && D.back() == '/') D.pop_back();
  // The root directory is entered too, so that names chosen later are taken
  // relative to the directory shown.
  const bool Entered = chdir(D.empty() ? "/" : D.c_str()) == 0;
  Dir = D + "/";
  if (!Entered) return;
  // A relative start directory is shown (and returned) as its full path.
  if (Dir.front() != '/') SetDirFromCurrent();
  Files.Picked = 1;
  Dirs.Picked = 1;
  // The windows go back to the top too, so that a redraw before a list runs
  // again shows its first entries rather than a page of the old listing.
  Files.TopPage = 1;
  Dirs.TopPage = 1;
  DrawFields();

  // Listing and sorting use growing stores: a directory of any size is
  // listed whole.
  TQuickSort DirSort;
  TQuickSort FileSort;
  if (DIR* Handle = opendir(Dir.c_str())) {
    while (const dirent* E = readdir(Handle)) {
      const std::string Name = E->d_name;
      if (Name == ".") continue;
      struct stat St {};
      if (stat((Dir + Name).c_str(), &St) == 0 && S_ISDIR(St.st_mode))
        DirSort.Add(Name, 0);
      else if (MaskMatches(Mask, Name))
        FileSort.Add(Name, 0);
    }
    closedir(Handle);
  }
  DirSort.Sort(1, DirSort.Total, qAscending);
  FileSort.Sort(1, FileSort.Total, qAscending);
  FillList(Dirs, DirNames, DirSort);
  FillList(Files, FileNames, FileSort);
  DrawCounts();
}

bool TFileDialog::Choose(const std::string& Name) {
  // A name typed from the root is taken as it is; any other is in Dir.
  const std::string Full = !Name.empty() && Name.front() == '/' ? Name : Dir + Name;
  if (IsSave && FileExists(Full) && !ShowMsgBoxHeader(1, AskHeader, "File Exists. Overwrite?")) return false;
  Result = Full;
  return true;
}

bool TFileDialog::RunFiles() {
  for (;;) {
    Files.Open(7, 9, 39, 19);
    switch (Files.ExitCode) {
      case KeyEsc:
        return true;
      case KeyEnter:
        if (Files.Count > 0 && Choose(PickedName(Files, FileNames))) return true;
        break;
      case KeyTab:
      case static_cast<char>(ScanRight):
        if (RunDirs()) return true;
        break;
      default:
        break;
    }
  }
}

bool TFileDialog::RunDirs() {
  Files.HiAttr = NoBar;
  Files.Update();
  Dirs.NoInput = false;
  Dirs.LoChars = FieldExitChars;
  Dirs.HiChars = std::string(1, static_cast<char>(ScanLeft));
  Dirs.HiAttr = ActiveBar;
  bool Ended = false;
  for (bool InList = true; InList;) {
    Dirs.Open(40, 9, 72, 19);
    switch (Dirs.ExitCode) {
      case KeyEnter:
        if (Dirs.Count > 0 && EnterDir(PickedName(Dirs, DirNames))) {
          SetDirFromCurrent();
          FillLists();
          Files.Update();
        }
        break;
      case KeyEsc:
        Ended = true;
        InList = false;
        break;
      case static_cast<char>(ScanLeft):
        InList = false;
        break;
      case KeyTab:
        Dirs.HiAttr = NoBar;
        Dirs.Update();
        Ended = RunFields();
        InList = false;
        break;
      default:
        break;
    }
  }
  Dirs.NoInput = true;
  Dirs.HiAttr = NoBar;
  Files.HiAttr = ActiveBar;
  Dirs.Update();
  return Ended;
}

TFileDialog::TNext TFileDialog::EditFileName() {
  const std::string Text = Edited(InputStr(8, 21, FieldWidth, FieldMaxLen, 1, FileName), FileName);
  switch (InputExitKey) {
    case KeyTab:
      return TNext::Fields;
    case KeyEnter:
      FileName = Text;
      if (!FileName.empty() && Choose(FileName)) return TNext::End;
      return TNext::Stay;
    case KeyEsc:
      return TNext::End;
    default:
      return TNext::Stay;
  }
}

TFileDialog::TNext TFileDialog::EditMask() {
  InputAttr = 0x70;
  const std::string Text = Edited(InputStr(8, 21, FieldWidth, FieldMaxLen, 1, Mask), Mask);
  switch (InputExitKey) {
    case KeyTab:
      return TNext::Fields;
    case KeyEnter:
      Mask = Text;
      FillLists();
      Files.Update();
      Dirs.Update();
      return TNext::Stay;
    case KeyEsc:
      return TNext::End;
    default:
      return TNext::Stay;
  }
}

TFileDialog::TNext TFileDialog::EditDirField() {
  DrawFields();
  if (!IsSave) InputAttr = 0x70;
  const std::string Text = Edited(InputStr(8, 7, FieldWidth, FieldMaxLen, 1, Dir), Dir);
  switch (InputExitKey) {
    case KeyTab:
      DrawFields();
      return TNext::Files;
    case KeyEnter:
      if (EnterDir(Text)) {
        SetDirFromCurrent();
        FillLists();
        Files.Update();
        Dirs.Update();
      }
      return TNext::Stay;
    case KeyEsc:
      DrawFields();
      return TNext::End;
    default:
      return TNext::Stay;
  }
}

// The two fields: TNext::Fields from the bottom field moves to the directory
// field, TNext::Files from the directory field goes back to the file list.
bool TFileDialog::RunFields() {
  InputLoChars = FieldExitChars;
  InputFillAttr = 15;
  InputAttr = 0x7F;
  bool InBottom = true;
  for (;;) {
    const TNext Next = InBottom ? (IsSave ? EditFileName() : EditMask()) : EditDirField();
    if (Next == TNext::End) return true;
    if (Next == TNext::Files) return false;
    if (Next == TNext::Fields) InBottom = false;
  }
}

std::string TFileDialog::Run() {
  const std::string EntryDir = CurrentDir();
  Files.NoWindow = true;
  Files.LoChars = FieldExitChars;
  Files.HiChars = std::string(1, static_cast<char>(ScanRight));
  Files.HiAttr = ActiveBar;
  Files.LoAttr = 7;
  Dirs.NoWindow = true;
  Dirs.NoInput = true;
  Dirs.HiAttr = NoBar;
  Dirs.LoAttr = 7;

  Box.Open(6, 5, 74, 22);
  DrawLabels();
  ClipWriteXY(8, 21, 0x7F, std::string(FieldWidth, ' '));
  FillLists();
  Dirs.Open(40, 9, 72, 19);
  Dirs.Update();
  RunFiles();

  if (!EntryDir.empty()) EnterDir(EntryDir);
  Box.Close();
  return Result;
}

}  // namespace

std::string SaveFileDialog(const std::string& Title, const std::string& DefaultName,
                           const std::string& Directory, const std::string& Mask) {
  return SaveFileDialogHeader(Title, DefaultName, Directory, Mask, " Info ");
}

std::string SaveFileDialogHeader(const std::string& Title, const std::string& DefaultName,
                                 const std::string& Directory, const std::string& Mask,
                                 const std::string& AskHeader) {
  TFileDialog Dialog(true, Title, Directory, DefaultName, Mask, AskHeader);
  return Dialog.Run();
}

std::string OpenFileDialog(const std::string& Title, const std::string& Directory,
                           const std::string& Mask) {
  TFileDialog Dialog(false, Title, Directory, std::string(), Mask);
  return Dialog.Run();
}

// -------------------------------------------------------------------- pickers

const Byte PickCharsetSets[10][10] = {
    {218, 191, 192, 217, 196, 179, 195, 180, 193, 194},
    {201, 187, 200, 188, 205, 186, 199, 185, 202, 203},
    {213, 184, 212, 190, 205, 179, 198, 189, 207, 209},
    {197, 206, 216, 215, 159, 233, 155, 156, 153, 239},
    {176, 177, 178, 219, 220, 223, 221, 222, 254, 249},
    {214, 183, 211, 189, 196, 186, 199, 182, 208, 210},
    {174, 175, 242, 243, 244, 245, 246, 247, 240, 251},
    {166, 167, 168, 169, 170, 171, 172, 248, 252, 253},
    {224, 225, 226, 235, 238, 237, 234, 228, 229, 230},
    {232, 233, 234, 155, 156, 157, 159, 145, 146, 247},
};

namespace {

struct TListPicker {
  const char* Header;
  std::vector<std::string> Items;
  int X1, Y1, X2, Y2;
  Byte EscValue;
};

// Runs a pick list in the dialog style; Start (0 for none) is highlighted
// first. The 1-based number of the chosen item, or EscValue for Esc.
Byte RunListPicker(const TListPicker& P, Byte Start) {
  const Byte R = PickFromList(P.Header, P.Items, P.X1, P.Y1, P.X2, P.Y2, Start);
  return R == 0 ? P.EscValue : R;
}

const TListPicker SaveFormatList{" Save Format ", {"ANSI", "Mystic", "Text Only"}, 30, 11, 49, 15, 0};
const TListPicker LoadFormatList{" Load Format ", {"ANSI", "Text Only", "Tarvello"}, 30, 11, 49, 15, 0};
const TListPicker PreparationList{" Preparation ", {"None", "Clear Screen", "Home"}, 30, 11, 49, 15, 0};
const TListPicker PreparationExList{
    " Preparation ", {"Clear Screen", "No Pause", "Clear & No Pause", "Home", "None"}, 30, 11, 49, 17, 0};
const TListPicker DrawModeList{" Draw Mode ", {"Normal", "Color", "Line"}, 30, 11, 49, 15, 255};
const TListPicker FontTypeList{" Font Type ", {"Outline", "Block", "Color"}, 30, 11, 49, 15, 0};

TListPicker CharsetList() {
  TListPicker P{" Charset ", {}, 30, 8, 43, 19, 255};
  for (const auto& Set : PickCharsetSets) P.Items.emplace_back(std::begin(Set), std::end(Set));
  return P;
}

}  // namespace

Byte PickSaveFormat() { return RunListPicker(SaveFormatList, 0); }
Byte PickLoadFormat() { return RunListPicker(LoadFormatList, 0); }
Byte PickPreparation() { return RunListPicker(PreparationList, 0); }
Byte PickPreparationEx() { return RunListPicker(PreparationExList, 0); }
Byte PickDrawMode(Byte Current) { return RunListPicker(DrawModeList, Current); }
Byte PickFontType() { return RunListPicker(FontTypeList, 0); }

Byte PickCharset(Byte Current) {
  const TSavedCursor Saved;
  return RunListPicker(CharsetList(), Current);
}

// ------------------------------------------------------------ the grid pickers

namespace {

// A grid picker's position: column C and row R, each limited to 0..Max.
struct TGridPos {
  int C = 0, R = 0;
  int MaxC = 0, MaxR = 0;
};

void GridUp(TGridPos& P) { if (P.R > 0) --P.R; }
void GridDown(TGridPos& P) { if (P.R < P.MaxR) ++P.R; }
void GridLeft(TGridPos& P) { if (P.C > 0) --P.C; }
void GridRight(TGridPos& P) { if (P.C < P.MaxC) ++P.C; }
void GridFirstRow(TGridPos& P) { P.R = 0; }
void GridLastRow(TGridPos& P) { P.R = P.MaxR; }
void GridFirstCol(TGridPos& P) { P.C = 0; }
void GridLastCol(TGridPos& P) { P.C = P.MaxC; }

struct TGridKey {
  Byte Scan;
  void (*Run)(TGridPos&);
};

// The colour picker (Left/Right the foreground, Up/Down the background) and
// the character picker step with the arrows.
const TGridKey ArrowKeys[] = {
    {ScanUp, GridUp}, {ScanDown, GridDown}, {ScanLeft, GridLeft}, {ScanRight, GridRight}};
const TGridKey TdfCharKeys[] = {
    {ScanHome, GridFirstCol}, {ScanEnd, GridLastCol},   {ScanUp, GridFirstRow},
    {ScanDown, GridLastRow},  {ScanLeft, GridLeft},     {ScanRight, GridRight}};

template <std::size_t N>
void RunGridKey(const TGridKey (&Keys)[N], Byte Scan, TGridPos& P) {
  for (const TGridKey& K : Keys) {
    if (K.Scan == Scan) {
      K.Run(P);
      return;
    }
  }
}

enum class TGridAnswer { None, Enter, Esc };

// Reads one key of a grid picker: Enter, Esc, or an extended key moving P.
// The first byte comes from the keyboard object (FromConsole false) or the
// console front-end; the scan code always from the front-end.
template <std::size_t N>
TGridAnswer ReadGridKey(const TGridKey (&Keys)[N], TGridPos& P, bool FromConsole) {
  const char Ch = FromConsole ? ReadKey() : ConsoleIn->ReadKey();
  if (Ch == KeyEnter) return TGridAnswer::Enter;
  if (Ch == KeyEsc) return TGridAnswer::Esc;
  if (Ch == 0) RunGridKey(Keys, static_cast<Byte>(ReadKey()), P);
  return TGridAnswer::None;
}

// The code line of the character pickers, padded so nothing of a longer
// previous line remains.
std::string CodeLine(Byte Code) {
  return Fit("Dec: " + NumToStr(Code) + " Hex: " + HexByte(Code), 16);
}

// The colour picker's screen for foreground F, background B and the
// attribute A they give.
void DrawColorGrid(int F, int B, Byte A) {
  for (int Row = 7; Row <= 15; ++Row) ClipWriteXY(9, Row, 0, std::string(65, ' '));
  for (int i = 0; i < 16; ++i)
    ClipWriteXY(10 + 4 * i, 8, static_cast<Byte>(i), "\xDB\xDB");
  for (int i = 0; i < 8; ++i) ClipWriteXY(10, 8 + i, static_cast<Byte>(16 * i), "  ");
  ClipWriteXY(9, 6, 8, "Foreground");
  const std::string Word = "Background";
  for (std::size_t i = 0; i < Word.size(); ++i)
    ClipWriteXY(7, 6 + static_cast<int>(i), 8, Word.substr(i, 1));

  ClipWriteXY(9 + 4 * F, 8, 15, "\xB3");
  ClipWriteXY(12 + 4 * F, 8, 15, "\xB3");
  ClipWriteXY(9, 8 + B, 15, "\xB3");
  ClipWriteXY(12, 8 + B, 15, "\xB3");
  struct Piece {
    int X;
    const char* Label;
    std::string Value;
  };
  const Piece Pieces[] = {{30, "FG: ", TwoDigits(F)},
                          {40, "BG: ", TwoDigits(B)},
                          {50, "AT: ", PadLeft(NumToStr(A), 3, '0')}};
  for (const Piece& P : Pieces) {
    GotoXY(P.X, 6);
    SetFore(15);
    WriteStr(P.Label);
    SetFore(7);
    WriteStr(P.Value);
  }

  for (int Row = 0; Row < 7; ++Row) {
    std::string Codes;
    for (int i = 0; i < 32; ++i) Codes += static_cast<char>(32 + 32 * Row + i);
    ClipWriteXY(13, 9 + Row, A, Codes);
  }
  const Byte Swapped = static_cast<Byte>(16 * F + B);
  struct Bar {
    char Ch;
    bool Swap;
  };
  const Bar Bars[] = {{'\xB2', true}, {'\xB0', false}, {'\xB1', false}, {'\xB1', true},
                      {'\xB2', false}, {'\xB0', true},  {'\xDB', false}};
  for (int i = 0; i < 7; ++i)
    ClipWriteXY(46, 9 + i, Bars[i].Swap ? Swapped : A, std::string(26, Bars[i].Ch));
}

}  // namespace

std::optional<Byte> PickColor(Byte Attr) {
  const TSavedCursor Saved;
  TMenuBox Box;
  SetDialogStyle(Box);
  Box.Header = " Colors ";
  Box.Open(5, 5, 76, 17);
  // The blink / bright-background bit is kept as it is; the grid chooses
  // the foreground and the three background bits.
  const Byte High = Attr & 0x80;
  TGridPos P;
  P.C = Attr & 15;
  P.R = (Attr >> 4) & 7;
  P.MaxC = 15;
  P.MaxR = 7;
  WriteCentered("Left/Right: Foreground Color  Up/Down:Background Color", 16);
  std::optional<Byte> Result;
  for (;;) {
    const Byte A = static_cast<Byte>(High | (16 * P.R + P.C));
    DrawColorGrid(P.C, P.R, A);
    const TGridAnswer Answer = ReadGridKey(ArrowKeys, P, true);
    if (Answer == TGridAnswer::Enter) Result = A;
    if (Answer != TGridAnswer::None) break;
  }
  Box.Close();
  return Result;
}

std::optional<Byte> PickChar(Byte Ch) {
  const TSavedCursor Saved;
  TMenuBox Box;
  SetDialogStyle(Box);
  Box.Header = " Chars ";
  Box.Open(30, 4, 49, 22);
  TGridPos P;
  P.C = Ch % 16;
  P.R = Ch / 16;
  P.MaxC = 15;
  P.MaxR = 15;
  std::optional<Byte> Result;
  for (;;) {
    // Every code lands in its own cell; the output object sends the codes a
    // terminal would act on as blanks.
    // Each code is placed on its own, so a code that a terminal neither
    // shows nor steps over cannot shift the cells after it.
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c)
        ClipWriteXY(32 + c, 6 + r, 7, std::string(1, static_cast<char>(16 * r + c)));
    const Byte Code = static_cast<Byte>(16 * P.R + P.C);
    ClipWriteXY(32 + P.C, 6 + P.R, 0x7F, std::string(1, static_cast<char>(Code)));
    ClipWriteXY(32, 5, 15, CodeLine(Code));
    const TGridAnswer Answer = ReadGridKey(ArrowKeys, P, false);
    if (Answer == TGridAnswer::Enter) Result = Code;
    if (Answer != TGridAnswer::None) break;
  }
  Box.Close();
  return Result;
}

std::optional<Byte> PickTdfChar(Byte Ch) {
  const TSavedCursor Saved;
  TMenuBox Box;
  SetDialogStyle(Box);
  Box.Header = " TDF Chars ";
  Box.Open(14, 8, 65, 12);
  // A start character outside "!".."~" starts on the first cell.
  const int Start = (Ch >= 33 && Ch <= 126) ? Ch - 33 : 0;
  TGridPos P;
  P.C = Start % 47;
  P.R = Start / 47;
  P.MaxC = 46;
  P.MaxR = 1;
  std::optional<Byte> Result;
  for (;;) {
    for (int r = 0; r < 2; ++r) {
      std::string Row;
      for (int c = 0; c < 47; ++c) Row += static_cast<char>(33 + c + 47 * r);
      ClipWriteXY(16, 10 + r, 7, Row);
    }
    const Byte Code = static_cast<Byte>(33 + P.C + 47 * P.R);
    ClipWriteXY(16 + P.C, 10 + P.R, 0x7F, std::string(1, static_cast<char>(Code)));
    ClipWriteXY(16, 9, 15, CodeLine(Code));
    const TGridAnswer Answer = ReadGridKey(TdfCharKeys, P, false);
    if (Answer == TGridAnswer::Enter) Result = Code;
    if (Answer != TGridAnswer::None) break;
  }
  Box.Close();
  return Result;
}

// ------------------------------------------------------- Mystic code browser

namespace {

// One row of a code list: the code (as the row shows it) and what it stands for.
struct TMysticCode {
  const char* Code;
  const char* Text;
};

const char* const ForeNames[16] = {"Black",     "Dark Blue",     "Dark Green", "Dark Cyan",
                                   "Dark Red",  "Dark Magenta",  "Brown",      "Grey",
                                   "Dark Grey", "Light Blue",    "Light Green", "Light Cyan",
                                   "Light Red", "Light Magenta", "Yellow",     "White"};
const char* const BackNames[16] = {"Black",        "Blue",        "Green",        "Cyan",
                                   "Red",          "Magenta",     "Brown",        "Grey",
                                   "Dark Grey",    "Light Blue",  "Light Green",  "Light Cyan",
                                   "Light Red",    "Light Magenta", "light Yellow", "light White"};

// The box command templates; the first two rows carry a note after " ~ ".
const TMysticCode BoxCodes[] = {
    {"|#B#<style>#<Y position>#<header>#<text>#", " ~ OK Box/Restore"},
    {"|#I<header>#<notification>#", " ~ PopUp/No Restore"},
    {"|#V#<style#>#<X position>#<Y pos>#<header>#<commands>#", ""},
    {"|#X#<style>#<header>#<x1>#<y1>#<x2>#<y2>#", ""},
    {"|#Y#<style #>#<Y position>#<header>#<text>#", ""},
};

const TMysticCode UserCodes[] = {
    {"AG", "User's age in years"},
    {"AS", "User's auto signature setting (On/Off)"},
    {"AV", "User's chat availability (Yes/No)"},
    {"BD", "User's connection speed"},
    {"BI", "User's birth date"},
    {"CM", "User's full screen node chat setting"},
    {"CS", "User's total calls to the BBS"},
    {"CT", "User's calls today"},
    {"DA", "Current date"},
    {"DK", "User's total downloads in kilobytes"},
    {"DL", "User's total number of downloads"},
    {"DT", "User's downloads today"},
    {"FB", "Name of the current file base"},
    {"FG", "Name of the current file group"},
    {"FK", "User's total uploads in kilobytes"},
    {"FO", "Date of the user's first call"},
    {"FU", "User's total number of uploads"},
    {"HK", "User's hotkey setting (On/Off)"},
    {"IL", "User's invisible login setting (On/Off)"},
    {"KT", "User's downloads today in kilobytes"},
    {"LO", "Date of the user's last call"},
    {"MB", "Name of the current message base"},
    {"ME", "User's message editor setting"},
    {"MG", "Name of the current message group"},
    {"ML", "User's lightbar message index setting"},
    {"MP", "User's total message posts"},
    {"PC", "User's post to call ratio"},
    {"QA", "User's QWK archive type"},
    {"QE", "User's QWK setting for e-mail"},
    {"QL", "User's QWK setting for the new files list"},
    {"RD", "User's download ratio"},
    {"RK", "User's download kilobyte ratio"},
    {"SB", "User's largest allowed time bank"},
    {"SC", "User's allowed calls per day"},
    {"SD", "Description of the user's security level"},
    {"SK", "User's allowed download kilobytes per day"},
    {"SL", "User's security level"},
    {"SX", "User's allowed downloads per day"},
    {"TB", "Minutes in the user's time bank"},
    {"TE", "User's terminal emulation"},
    {"TL", "User's time left in minutes"},
    {"TO", "User's time online today"},
    {"U#", "User's record number"},
    {"U1", "User's optional field 1"},
    {"U2", "User's optional field 2"},
    {"U3", "User's optional field 3"},
    {"UA", "User's street address"},
    {"UB", "User's file list type"},
    {"UC", "User's city and state"},
    {"UD", "User's data phone number"},
    {"UE", "User's message reader type"},
    {"UF", "User's date format"},
    {"UG", "User's gender"},
    {"UH", "User's handle (alias)"},
    {"UI", "User's personal note"},
    {"UJ", "User's message reader setting"},
    {"UK", "User's e-mail address"},
    {"UL", "User's language"},
    {"UM", "User's lightbar file list setting"},
    {"UN", "User's real name"},
    {"UP", "User's home phone number"},
    {"UQ", "User's full screen quote setting"},
    {"US", "User's screen length in lines"},
    {"UX", "User's computer type"},
    {"UY", "User's birth year"},
    {"UZ", "User's postal code"},
};

const TMysticCode BbsCodes[] = {
    {"BN", "Name of the BBS"},
    {"FT", "Number of files in the current file base"},
    {"MD", "Description of the current menu"},
    {"MN", "Network address of the BBS"},
    {"MT", "Number of messages in the current base"},
    {"ND", "Current node number"},
    {"NE", "Number of new e-mail messages waiting"},
    {"OS", "Operating system the BBS runs on"},
    {"PW", "Days until the user's password must change"},
    {"SN", "Name of the sysop"},
    {"SP", "Post call ratio the BBS asks for"},
    {"ST", "Status line of the current node"},
    {"TC", "Total calls to the BBS"},
    {"TI", "Current time"},
    {"VR", "Version of the BBS software"},
    {"XD", "Days until the user's account expires"},
    {"XS", "Security level after the account expires"},
};

const TMysticCode VariousCodes[] = {
    {"AO", "Turns off the abort/pause of the display"},
    {"BE", "Sends a beep to the caller"},
    {"DE", "Waits half a second"},
    {"PA", "Waits for a key with the pause prompt"},
    {"PB", "Empties the caller's typed-ahead keys"},
    {"PI", "Shows a pipe character"},
    {"PN", "Waits for a key without a prompt"},
    {"PO", "Turns off the screen pause"},
    {"QO", "Turns off the quote of the display"},
    {"RP##", "Sets the screen pause to ## lines"},
    {"XX", "Does nothing (ends a code sequence)"},
    {"DF<file>|", "Shows the display file <file>"},
    {"DI##", "Sets a delay of ## between characters"},
};

struct TMysticCategory {
  const char* Name;
  const char* Header;
  int X1, Y1, X2, Y2;
};

const TMysticCategory MysticCategories[] = {
    {"Colors", " Mystic Colors ", 10, 3, 70, 23},
    {"Boxes", " Mystic Boxes ", 5, 3, 75, 9},
    {"User Related", " Mystic User Commands ", 5, 3, 75, 23},
    {"BBS Related", " Mystic BBS Commands ", 5, 3, 75, 23},
    {"Various", " Mystic Various Commands ", 5, 3, 75, 23},
};

constexpr int ColorRows = 42;

// Row N (1-based) of the Colors list and the code it gives.
std::string ColorRowText(int N) {
  if (N > 32) {
    const int Theme = N == ColorRows ? 0 : N - 32;
    return "T" + std::to_string(Theme) + " : Sets current color to theme's color #" + std::to_string(Theme);
  }
  const int C = N - 1;
  if (C < 16) return TwoDigits(C) + " : Sets the current foreground to " + ForeNames[C];
  const std::string Mark = C >= 24 ? " (iCE colors)" : "";
  return TwoDigits(C) + " : Sets the current background to " + BackNames[C - 16] + Mark;
}

std::string ColorRowCode(int N) {
  if (N > 32) return N == ColorRows ? "|T0" : "|T" + std::to_string(N - 32);
  return "|" + TwoDigits(N - 1);
}

template <std::size_t Count>
void AddCodeRows(TMenuList& List, const TMysticCode (&Codes)[Count], std::size_t CodeWidth) {
  for (const TMysticCode& C : Codes) {
    std::string Code = C.Code;
    if (Code.size() < CodeWidth) Code.resize(CodeWidth, ' ');
    List.Add(Code + " - " + C.Text, 0);
  }
}

void AddCategoryRows(TMenuList& List, int Category) {
  switch (Category) {
    case 1:
      for (int N = 1; N <= ColorRows; ++N) List.Add(ColorRowText(N), 0);
      break;
    case 2:
      for (const TMysticCode& C : BoxCodes) List.Add(std::string(C.Code) + C.Text, 0);
      break;
    case 3: AddCodeRows(List, UserCodes, 0); break;
    case 4: AddCodeRows(List, BbsCodes, 0); break;
    default: AddCodeRows(List, VariousCodes, 4); break;
  }
}

template <std::size_t Count>
std::string CodeAt(const TMysticCode (&Codes)[Count], int N, const char* Lead) {
  if (N < 1 || static_cast<std::size_t>(N) > Count) return std::string();
  return Lead + std::string(Codes[N - 1].Code);
}

// The text row N of a category gives.
std::string CategoryCode(int Category, int N) {
  switch (Category) {
    case 1: return N >= 1 && N <= ColorRows ? ColorRowCode(N) : std::string();
    case 2: return CodeAt(BoxCodes, N, "");
    case 3: return CodeAt(UserCodes, N, "|");
    case 4: return CodeAt(BbsCodes, N, "|");
    default: return CodeAt(VariousCodes, N, "|");
  }
}

}  // namespace

std::string PickMysticCode() {
  TMenuList List;
  SetDialogStyle(*List.Box);
  List.Box->Header = " Mystic Codes ";
  List.ScrollBar = true;
  List.HiAttr = 0x70;
  List.LoAttr = 7;
  for (const TMysticCategory& C : MysticCategories) List.Add(C.Name, 0);
  List.Open(30, 11, 49, 17);
  List.Close();
  if (List.ExitCode == KeyEsc) return std::string();

  const int Category = static_cast<int>(List.Picked);
  const TMysticCategory& Cat = MysticCategories[Category - 1];
  List.Clear();
  List.Box->Header = Cat.Header;
  List.SearchX = 12;
  List.SearchY = static_cast<Byte>(Cat.Y2);
  List.SearchAttr = 8;
  List.Picked = 1;
  List.TopPage = 1;
  AddCategoryRows(List, Category);
  List.Open(Cat.X1, Cat.Y1, Cat.X2, Cat.Y2);
  List.Close();
  if (List.ExitCode == KeyEsc) return std::string();
  return CategoryCode(Category, static_cast<int>(List.Picked));
}

void EditLayerAttributes(std::string& Title) {
  TMenuBox Box;
  SetDialogStyle(Box);
  Box.Header = " Layer Attributes ";
  TMenuForm Form;
  SetDialogForm(Form);
  Box.Open(10, 4, 68, 16);
  std::string Copy = Title;
  Form.AddString('T', " Title ", 12, 5, 24, 5, 11, 35, 35, Copy, "");
  Form.Execute();
  Box.Close();
  if (Form.Changed && ShowMsgBox(1, "Save changes?")) Title = Copy;
}

// ---------------------------------------------------------- colour-effect editors

namespace {

constexpr int EffectMaxLen = 60;  // edited as a text of at most 60

// The effect editors' help line: the value an item had when the editor
// opened, with its colour codes applied. It comes from the settings file, so
// a pipe command in it is shown as text, never run, and the line stops at
// column 80.
void DrawEffectHelp(const TMenuForm& Form) {
  if (Form.ItemPos < 1 || Form.ItemPos > Form.ItemCount) return;
  int Width = 81 - Form.HelpX;
  if (Width > Form.HelpSize) Width = Form.HelpSize;
  if (Width <= 0) return;
  ClipWriteXY(Form.HelpX, Form.HelpY, Form.HelpAttr, std::string(static_cast<std::size_t>(Width), ' '));
  WriteXYColours(Form.HelpX, Form.HelpY, Form.HelpAttr, Width, Form.Items[Form.ItemPos]->Help);
}

// One effect editor: the strings of Keys in Section, a form of one text item
// each in the box, and the write-back after "Save changes?".
struct TEffectItem {
  char HotKey;
  std::string Desc;
  std::string Key;
};

void RunEffectEditor(const std::string& Section, const std::vector<TEffectItem>& Items, const char* Header,
                     Byte HeaderAttr, int Y2) {
  TIniFile Ini(SettingsFileName);
  std::vector<std::string> Values;
  for (const TEffectItem& I : Items) {
    std::string V = Ini.ReadString(Section, I.Key, "");
    if (V.size() > 255) V.resize(255);
    Values.push_back(std::move(V));
  }
  TMenuBox Box;
  SetDialogStyle(Box);
  Box.HeaderAttr = HeaderAttr;
  Box.Header = Header;
  TMenuForm Form;
  SetDialogForm(Form);
  Form.HelpProc = [&Form] { DrawEffectHelp(Form); };
  Box.Open(12, 7, 69, Y2);
  for (std::size_t N = 0; N < Items.size(); ++N) {
    const Byte Row = static_cast<Byte>(8 + N);
    Form.AddString(Items[N].HotKey, Items[N].Desc, 13, Row, 24, Row, 11, 42, EffectMaxLen, Values[N], Values[N]);
  }
  Form.Execute();
  Box.Close();
  if (!Form.Changed || !ShowMsgBox(1, "Save changes?")) return;
  for (std::size_t N = 0; N < Items.size(); ++N) Ini.WriteString(Section, Items[N].Key, Values[N]);
  if (!Ini.UpdateFile()) ShowMsgBox(0, Ini.WriteFailure());
}

}  // namespace

void EditFontFx() {
  std::vector<TEffectItem> Items;
  for (int N = 1; N <= 10; ++N)
    Items.push_back({static_cast<char>('0' + N % 10), " FX" + NumToStr(N % 10) + " ", NumToStr(N)});
  RunEffectEditor("FontFx", Items, " Font FX Edit ", 15, 18);
}

void EditCaseFx(Byte N) {
  const std::vector<TEffectItem> Items = {
      {'1', " Capitals ", "Capitals"}, {'2', " Lowers ", "Lowers"},
      {'3', " Numbers ", "Numbers"},   {'4', " Symbols ", "Symbols"}};
  RunEffectEditor("CaseFx" + NumToStr(N), Items, " Case FX Edit ", 11, 12);
}

void SelectCaseFx() {
  TMenuList List;
  SetDialogList(List, " Select ");
  for (int N = 1; N <= 10; ++N) List.Add("Case FX No " + NumToStr(N), 0);
  for (;;) {
    List.Open(30, 8, 49, 19);
    List.Close();
    if (List.ExitCode == KeyEsc) return;
    EditCaseFx(static_cast<Byte>(List.Picked));
  }
}
