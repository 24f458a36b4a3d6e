// The font tool screen.
#include "wFontTool.h"

#include <string>

#include "wConsole.h"
#include "wDialogs.h"
#include "wExport.h"
#include "wFileIO.h"
#include "wLineInput.h"
#include "wMenuBox.h"
#include "wSafeWrite.h"
#include "wStrUtil.h"
#include "wTDF.h"

// The directory the load and merge dialogs open in. ResetFontTool clears it, and it, the text
// position and the text colour are kept between runs of the tool.
std::string FontToolDir;
Byte FontToolTextX = 1;
Byte FontToolTextY = 3;
// The text colour used only for block fonts; KeepInRange wraps it within 1..15, so 0 is never
// used.
std::int16_t FontToolTextColor = 15;

// Puts the four settings back to the values they start with.
void ResetFontTool() {
  FontToolDir.clear();
  FontToolTextX = 1;
  FontToolTextY = 3;
  FontToolTextColor = 15;
}

namespace {

// The display area: what recolouring, the palette and the ANSI save work on.
constexpr int AreaTop = 2;
// Rows 2..21 form the display area. Row 1 holds the status line, rows 23 and 24 the glyph map, and
// row 25 the hint and prompts.
constexpr int AreaBottom = 21;

// State of one run of the tool.
struct TToolRun {
  // Read from the current directory once before the load dialog and again after a successful load.
  std::string StartDir;   // where the export and save dialogs start
  std::string FileName;   // the collection the tool works on
  // 1-based, matching SelectFont and TdfFonts[Index - 1]; KeepInRange wraps it after every key.
  std::int16_t Index = 1; // the font shown
  // CmdText puts this text back when its answer is empty.
  std::string Text = "adf1";
  bool Quit = false;
  // Set only by Enter; Esc and an empty spacing or position answer quit with it false.
  bool Result = false;
  // Set by recolour and substitute so the next pass neither clears the screen nor redraws the
  // text, and the changed cells stay visible. RunKey clears it at the start of every key.
  bool KeepDisplay = false;
};

// One flag per foreground colour. Flags are only ever set, so ClearUsedColors must run before
// UsedColorsText to show a fresh palette.
bool UsedColors[16];

std::string CurrentDir() {
  char Buf[4096];
  // Falls back to "." when getcwd fails, for example on a path longer than the 4096-byte buffer.
  return getcwd(Buf, sizeof Buf) != nullptr ? std::string(Buf) : std::string(".");
}

const std::string& ListedName(const TToolRun& R) {
  // An empty name for an index outside 1..TdfFonts.size(); it is static so the returned reference
  // stays valid.
  static const std::string None;
  return R.Index >= 1 && static_cast<std::size_t>(R.Index) <= TdfFonts.size() ? TdfFonts[R.Index - 1].Name : None;
}

// ---- the screen -------------------------------------------------------------------

void DrawStatusLine(const TToolRun& R) {
  // The four parts are padded to 25, 15, 10 and 30 columns, making 80, and the last PadRight still
  // pads a shorter line to a full row.
  const std::string Line = PadRight(NamePart(R.FileName), 25, ' ') +
                           PadRight("Font: " + NumToStr(R.Index) + "/" + NumToStr(TdfFontCount), 15, ' ') +
                           PadLeft("Spacing: " + NumToStr(TdfHeader.Spacing), 10, ' ') +
                           PadLeft("Name: " + ListedName(R) + " [" + GetFontTypeName() + "]", 30, ' ');
  WriteXY(1, 1, 0x70, PadRight(Line, 80, ' '));
}

void DrawBottomRows() {
  const std::string Map = GetFontGlyphMap();
  WriteXY(1, 23, 3, PadCenter("Chars.:" + Map.substr(0, 44), 80, ' '));
  WriteXY(1, 24, 3, PadCenter(Map.substr(44), 80, ' '));
  const std::string Hint = "|00|23" + HotkeyLabel("H") + "|07|16" + "Help";
  // VisibleLength skips the pipe codes, so the row is cleared from the first column after the
  // visible hint.
  WriteXYPipe(1, 25, 7, Hint);
  // The rest of the row is cleared behind the hint.
  GotoXY(1 + VisibleLength(Hint), 25);
  SetTextAttr(8);
  ClearEOL();
}

void DrawPass(const TToolRun& R) {
  SelectFont(static_cast<Byte>(R.Index));
  SetTextAttr(7);
  // The status line is drawn on every pass; the text is drawn only when the screen was cleared.
  if (!R.KeepDisplay) ClearScreen();
  DrawStatusLine(R);
  // Block fonts are drawn in the chosen colour and every other font type in 15.
  SetTextAttr(TdfHeader.FontType == FontBlock ? static_cast<Byte>(FontToolTextColor) : 15);
  if (!R.KeepDisplay) DrawFontText(FontToolTextX, FontToolTextY, R.Text);
  SetFore(15);
  DrawBottomRows();
}

// ---- prompts on row 25 ---------------------------------------------------------------

void ClearRow25(Byte Attr) { WriteXY(1, 25, Attr, std::string(80, ' ')); }

void Prompt(const std::string& Text) {
  ClearRow25(0x70);
  WriteXY(1, 25, 0x70, Text);
}

void RecolourPrompt() {
  ClearRow25(0x70);
  WriteXY(1, 25, 0x70, PadLeft("Attr = FG + BG * 16", 80, ' '));
}

// A field on row 25; false when it was left with Esc (nothing is taken then).
bool Field(int X, int Width, int MaxLen, int Mode, const std::string& Default, std::string& Answer) {
  // Row 25 with foreground 15, attribute 8 and fill character 178. Esc is detected through
  // InputExitKey, so callers must not use Answer when this returns false.
  Answer = InputStrAttr(X, 25, Width, MaxLen, Mode, 15, 8, static_cast<char>(178), Default);
  return InputExitKey != 27;
}

// Keeps the low 8 bits, so "300" becomes 300 & 0xFF = 44.
Byte AsByte(const std::string& S) { return static_cast<Byte>(StrToNum(S) & 0xFF); }

// ---- commands ----------------------------------------------------------------------

// After a name, spacing or type change: the collection is read again and
// the same font shown.
void Reload(TToolRun& R) {
  // The current index is saved before the collection is read again and then selected again, so the
  // user stays on the same font.
  const Byte Was = TdfCurFont;
  LoadFontFile(R.FileName);
  R.Index = Was;
  SelectFont(Was);
}

void LoadFailed() { FontToolMessageBox(0, " Error ", "Font Loading Error"); }
// A file or collection that could not be written.
void WriteFailed() { FontToolMessageBox(0, " Error ", "Error Opening File!"); }

void CmdExtract(TToolRun& R) {
  const std::string Name =
      FontToolSaveDialog(" Save Font As... ", FontFileNameFrom(ListedName(R)) + ".tdf", R.StartDir, "*.tdf");
  if (!Name.empty() && !ExportFont(Name)) WriteFailed();
}

void CmdMerge(TToolRun& R) {
  ClearRow25(8);
  const std::string Name = FontToolOpenDialog(" Select Font ", FontToolDir, "*.tdf");
  // Nothing happens unless a file was chosen and the caution box (kind 1) was confirmed.
  if (Name.empty() || !FontToolMessageBox(1, " Caution ", "Are you sure")) return;
  const TFontMerge Merged = AppendFontFile(Name);
  if (Merged == TFontMerge::TooLarge) FontToolMessageBox(0, " Error ", TdfTooLargeText);
  if (Merged == TFontMerge::Failed) LoadFailed();
  // Only a finished merge reloads the tool's own collection; a too-large or failed merge has
  // already shown its message.
  if (Merged != TFontMerge::Done) return;
  LoadFontFile(R.FileName);
  R.Index = TdfCurFont;
  SelectFont(TdfCurFont);
}

void CmdLoad(TToolRun& R) {
  const std::string Name = FontToolOpenDialog(" Load Font ", FontToolDir, "*.tdf");
  if (Name.empty()) return;
  // On failure R.FileName and the shown font stay as they were.
  if (!LoadFontFile(Name)) {
    LoadFailed();
    return;
  }
  R.FileName = Name;
  R.Index = TdfCurFont;
  SelectFont(TdfCurFont);
}

void CmdSaveAnsi(TToolRun& R) {
  const std::string Name =
      FontToolSaveDialog(" Save Screen ", FontFileNameFrom(ListedName(R)) + ".ans", R.StartDir, "*.ans");
  if (Name.empty()) return;
  TConsoleImageRec Copy;
  // The screen is copied at this point, and SaveFontScreenAnsi writes columns 1..79 of rows 2..21
  // of that copy.
  SaveScreen(Copy);
  if (!SaveFontScreenAnsi(Name, Copy)) WriteFailed();
}

void CmdName(TToolRun& R) {
  Prompt("Font Name:                               Up to 12 chars.");
  // The name bytes up to the first zero byte: padding is no text to edit.
  std::string Default(TdfHeader.FontName, 12);
  // When there is no zero byte, find gives npos and all 12 bytes are kept.
  Default = Default.substr(0, Default.find('\0'));
  std::string Answer;
  // Esc or an empty answer leaves the name unchanged and skips the reload.
  if (!Field(12, 12, 12, 1, Default, Answer) || Answer.empty()) return;
  if (!SetFontName(Answer)) WriteFailed();
  Reload(R);
}

void CmdSpacing(TToolRun& R) {
  Prompt("New Spacing: ");
  std::string Answer;
  if (!Field(14, 3, 3, 0, NumToStr(TdfHeader.Spacing), Answer)) return;
  // Unlike the other prompts, an empty answer here ends the tool without a result.
  if (Answer.empty()) {
    R.Quit = true;
    return;
  }
  if (!SetFontSpacing(AsByte(Answer))) WriteFailed();
  Reload(R);
}

void CmdType(TToolRun& R) {
  const Byte T = FontTypeMenu();
  if (T == 0) return;
  // The menu answers 0 for cancel, so the font type is its answer minus one.
  if (!SetFontType(static_cast<Byte>(T - 1))) WriteFailed();
  Reload(R);
}

void CmdText(TToolRun& R) {
  Prompt("Text: ");
  std::string Answer;
  // The field shows 69 columns but takes up to 254 characters.
  if (!Field(7, 69, 254, 1, R.Text, Answer)) return;
  R.Text = Answer.empty() ? "adf1" : Answer;
}

void CmdPosition(TToolRun& R, const char* Label, Byte& Value) {
  Prompt(Label);
  std::string Answer;
  if (!Field(4, 3, 3, 0, NumToStr(Value), Answer)) return;
  // An empty answer quits the tool, as in CmdSpacing.
  if (Answer.empty()) {
    R.Quit = true;
    return;
  }
  Value = AsByte(Answer);
}

void CmdPalette() {
  ClearUsedColors();
  TConsoleImageRec Copy;
  SaveScreen(Copy);
  // The frame covers rows 21..23; the saved copy restores the screen after the key.
  FontToolDrawFrame(2, 21, 78, 23);
  WriteXYPipe(4, 22, 7, "Used Colors: " + UsedColorsText());
  // A 0 from ReadKey starts an extended key, and the second read takes its scan code so it does
  // not reach the main loop.
  if (ReadKey() == 0) ReadKey();
  RestoreScreen(Copy);
}

void CmdRecolour(TToolRun& R) {
  RecolourPrompt();
  WriteXY(2, 25, 0x70, "Recolor: ");
  std::string Answer;
  if (!Field(11, 3, 3, 0, "", Answer)) return;
  // Every cell of rows 2..21 gets this one attribute.
  SetDisplayAttr(AsByte(Answer));
  R.KeepDisplay = true;
}

void CmdSubstitute(TToolRun& R) {
  RecolourPrompt();
  std::string X, Y, A;
  WriteXY(2, 25, 0x70, "X: ");
  if (!Field(5, 3, 3, 0, "", X)) return;
  WriteXY(8, 25, 0x70, "Y: ");
  if (!Field(11, 3, 3, 0, "", Y)) return;
  WriteXY(16, 25, 0x70, "Attr: ");
  if (!Field(22, 3, 3, 0, "", A)) return;
  const std::int32_t Col = StrToNum(X), Row = StrToNum(Y);
  // Only a cell of the display area names the colour to replace.
  if (Col >= 1 && Col <= 80 && Row >= AreaTop && Row <= AreaBottom) SubstituteColor(GetAttrAt(Col, Row), AsByte(A));
  R.KeepDisplay = true;
}

void RunKey(TToolRun& R) {
  char Key = ReadKey();
  R.KeepDisplay = false;
  if (Key == 0) {
    const Byte Scan = static_cast<Byte>(ReadKey());
    // Scan codes 72 and 80 are the up and down arrows; a step past either end is wrapped by
    // KeepInRange.
    if (Scan == 72) ++R.Index;
    if (Scan == 80) --R.Index;
    return;
  }
  // Lower-casing lets upper-case letters work as the same commands.
  Key = LoCaseChar(Key);
  const bool Block = TdfHeader.FontType == FontBlock;
  switch (Key) {
    case 13:
      R.Result = true;
      R.Quit = true;
      break;
    case 27: R.Quit = true; break;
    case 'h': ShowFontToolHelp(); break;
    case 'e': CmdExtract(R); break;
    case 'm': CmdMerge(R); break;
    case 'l': CmdLoad(R); break;
    case 's': CmdSaveAnsi(R); break;
    case 'n': CmdName(R); break;
    case 'i': CmdSpacing(R); break;
    case 'f': CmdType(R); break;
    case 't': CmdText(R); break;
    case 'x': CmdPosition(R, "X: ", FontToolTextX); break;
    case 'y': CmdPosition(R, "Y: ", FontToolTextY); break;
    case 'p': CmdPalette(); break;
    case 'r': CmdRecolour(R); break;
    case 'c': CmdSubstitute(R); break;
    case '+':
      // The colour keys act only on block fonts, since other types are drawn in 15 anyway.
      if (Block) ++FontToolTextColor;
      break;
    case '-':
      if (Block) --FontToolTextColor;
      break;
    default: break;
  }
}

void KeepInRange(TToolRun& R) {
  // With 5 fonts, index 6 becomes 1 and index 0 becomes 5.
  if (R.Index > TdfFontCount) R.Index = 1;
  if (R.Index < 1) R.Index = TdfFontCount;
  if (FontToolTextColor > 15) FontToolTextColor = 1;
  if (FontToolTextColor < 1) FontToolTextColor = 15;
}

// Runs F on a copy of the screen and puts the copy back.
template <typename F>
void OnDisplayArea(F Change) {
  // Change receives each cell of rows 2..21 of the copy by reference; restoring the copy shows the
  // result.
  TConsoleImageRec Copy;
  SaveScreen(Copy);
  for (int Y = AreaTop; Y <= AreaBottom; ++Y)
    for (int X = 1; X <= 80; ++X) Change(Copy.At(X, Y));
  RestoreScreen(Copy);
}

}  // namespace

bool RunFontTool(std::string& FontFile, Byte& FontIndex) {
  // The outputs are cleared first, so they hold data only when the function returns true.
  FontFile.clear();
  FontIndex = 0;
  TToolRun R;
  R.StartDir = CurrentDir();
  const std::string Name = FontToolOpenDialog(" Load Font ", FontToolDir, "*.tdf");
  // A file that is no collection ends the tool as a cancelled dialog does,
  // after saying so.
  const bool Loaded = !Name.empty() && LoadFontFile(Name);
  // A chosen file that fails to load shows an error and then ends the tool as if the dialog had
  // been cancelled.
  if (!Name.empty() && !Loaded) LoadFailed();
  if (!Loaded) {
    SetTextAttr(7);
    ClearScreen();
    return false;
  }
  R.FileName = Name;
  R.Index = TdfCurFont;
  R.StartDir = CurrentDir();
  // Each pass draws the screen, runs one key and wraps the index and colour into range.
  while (!R.Quit) {
    DrawPass(R);
    RunKey(R);
    KeepInRange(R);
  }
  if (R.Result) {
    FontFile = R.FileName;
    // TdfCurFont is the font the last pass selected, since Enter does not move the index.
    FontIndex = TdfCurFont;
  }
  SetTextAttr(7);
  ClearScreen();
  return R.Result;
}

void ShowFontToolHelp() {
  static const char* const Lines[] = {
      "|15ESC |08: |07Quit",
      "|15E   |08: |07Extract Font",
      "|15M   |08: |07Merge Font",
      "|15L   |08: |07Load Font File",
      "|15S   |08: |07Save ANSI Image",
      "|15N   |08: |07Change Name",
      "|15I   |08: |07Change Spacing",
      "|15T   |08: |07Change Displayed Text",
      "|15F   |08: |07Change Type of Font",
      "|15X   |08: |07Change X Position of Text",
      "|15Y   |08: |07Change Y Position of Text",
      "|15P   |08: |07Color Palette",
      "|15R   |08: |07Recolor Font",
      "|15C   |08: |07Substitude Color in X,Y Position",
  };
  SetTextAttr(7);
  ClearScreen();
  WriteXY(1, 1, 0x70, std::string(80, ' '));
  WriteXY(2, 1, 0x70, "Fontlathe v1.1");
  WriteXY(1, 25, 0x70, std::string(80, ' '));
  int Y = 4;
  for (const char* L : Lines) WriteXYPipe(3, Y++, 7, L);
  // Any key closes the help, an extended key included.
  if (ReadKey() == 0) ReadKey();
}

// The tool's ANSI text follows the rule of every other ANSI file the
// program writes.
std::string FontToolColorToSgr(Byte Color, Byte Attr) { return ColorToSgr(Color, Attr); }

bool SaveFontScreenAnsi(const std::string& FileName, const TConsoleImageRec& Image) {
  // An empty name writes nothing and counts as success.
  if (FileName.empty()) return true;
  std::string Out;
  // The text starts as if attribute 0 had been written.
  TColorTracker T = TrackerStartingAt(0);
  AnsiText(Out, T, Image, 1, AreaTop, 79, AreaBottom, {});
  // A failed write leaves a file that was there before as it was.
  return WriteFileSafely(FileName, Out);
}

void ClearUsedColors() {
  for (bool& F : UsedColors) F = false;
}

std::string UsedColorsText() {
  for (int Y = AreaTop; Y <= AreaBottom; ++Y)
    for (int X = 1; X <= 80; ++X) UsedColors[GetAttrAt(X, Y) % 16] = true;
  std::string S;
  for (int I = 0; I < 16; ++I)
    if (UsedColors[I]) S += " |" + TwoDigits(I) + "\xDB\xDB" + "|15|16" + NumToStr(I);
  return S;
}

void SetDisplayAttr(Byte Attr) {
  OnDisplayArea([Attr](TCharInfo& C) { C.Attr = Attr; });
}

void SubstituteColor(Byte OldAttr, Byte NewAttr) {
  OnDisplayArea([OldAttr, NewAttr](TCharInfo& C) {
    if (C.Attr == OldAttr) C.Attr = NewAttr;
  });
}

bool FontToolMessageBox(Byte Kind, const std::string& Header, const std::string& Msg) {
  return ShowMsgBoxHeader(Kind, Header, Msg);
}

std::string FontToolOpenDialog(const std::string& Title, const std::string& Directory, const std::string& Mask) {
  return OpenFileDialog(Title, Directory, Mask);
}

std::string FontToolSaveDialog(const std::string& Title, const std::string& DefaultName,
                               const std::string& Directory, const std::string& Mask) {
  return SaveFileDialogHeader(Title, DefaultName, Directory, Mask, " Error ");
}

Byte FontTypeMenu() { return PickFontType(); }

void FontToolDrawFrame(Byte X1, Byte Y1, Byte X2, Byte Y2) {
  TMenuBox Box;
  SetDialogStyle(Box);
  Box.Header.clear();
  Box.Open(X1, Y1, X2, Y2);
}

// Drops '/', bytes below 32 and 127, and keeps the rest in order: "A/B\tC" becomes "ABC". Bytes of
// 128 and up are kept, since the test is on the unsigned value.
std::string FontFileNameFrom(std::string_view Name) {
  std::string S;
  for (char C : Name) {
    const Byte B = static_cast<Byte>(C);
    if (C == '/' || B < 32 || B == 127) continue;
    S += C;
  }
  return S;
}
