#include "wMainMenu.h"

#include <cstring>
#include <string>

#include "wCommands.h"
#include "wConsole.h"
#include "wDialogs.h"
#include "wEditState.h"
#include "wEffects.h"
#include "wExport.h"
#include "wFileIO.h"
#include "wFileCmds.h"
#include "wGlobal.h"
#include "wKeyCodes.h"
#include "wLayers.h"
#include "wLineInput.h"
#include "wLineTools.h"
#include "wMenuForm.h"
#include "wNativeFile.h"
#include "wRomGameBoy.h"
#include "wRomPlanar.h"
#include "wSauceEdit.h"
#include "wScreens.h"
#include "wSettings.h"
#include "wStrUtil.h"
#include "wTDF.h"
#include "wTyping.h"

namespace {

// ---- small commands carried out by the menu itself --------------------------

// New shows the cleared layer itself; only a New stopped by a cancelled or
// failed save (the document still modified) needs the layer put back.
void MenuNewFile() {
  NewFile();
  MenuRepaint = Modified;
}

// Open shows what it loaded; a cancelled dialog needs the layer put back.
void MenuOpenFile() { MenuRepaint = !OpenFile(); }

void MenuSaveFile() { SaveAllLayersFile(); }

void MenuSaveLayer() { SaveAsDialog(CurLayerImage()); }

void MenuOpenLayer() { OpenIntoLayer(); }

// A name asked in an input box; false when the user pressed Esc or left the
// field empty. Esc cancels whether or not a file dialog has made it an exit
// key of text fields, and the screen under the box comes back either way.
bool AskLayerName(const std::string& Title, const std::string& Default, std::string& Name) {
  TConsoleImageRec Under;
  SaveScreen(Under);
  const std::string OldExits = InputLoChars;
  if (OldExits.find(static_cast<char>(KeyEsc)) == std::string::npos) InputLoChars += static_cast<char>(KeyEsc);
  Name = InputBox(Title, "Name", 12, 12, Default);
  const bool Cancelled = InputExitKey == KeyEsc;
  InputLoChars = OldExits;
  RestoreScreen(Under);
  return !Cancelled && !Name.empty();
}

TMenuThen MenuAddLayer() {
  std::string Name;
  if (!AskLayerName(" Add Layer ", "Layer #" + NumToStr(LayerCount + 1), Name)) return TMenuThen::Again;
  if (AddLayer(Name) >= 0) SetModified();
  return TMenuThen::Leave;
}

TMenuThen MenuClearLayer() {
  if (!ShowMsgBox(1, "All Data Will be Lost")) return TMenuThen::Again;
  ClearImage(CurLayerImage());
  // The picture has changed: New and Exit must ask before dropping it.
  SetModified();
  return TMenuThen::Leave;
}

void MenuMergeDown() {
  if (CurLayer <= 1) return;  // layer 1 has nothing below it
  MergeLayerDown(static_cast<Byte>(CurLayer));
  SetModified();
}

void MenuFlatten() {
  if (LayerCount <= 1) return;
  FlattenLayers();
  SetModified();
}

TMenuThen MenuDeleteLayer() {
  if (!ShowMsgBox(1, "Delete Layer? Sure?")) return TMenuThen::Again;
  DeleteLayer(static_cast<Byte>(CurLayer));
  SetModified();
  return TMenuThen::Leave;
}

TMenuThen MenuRenameLayer() {
  std::string Name;
  if (!AskLayerName(" Rename Layer ", CurLayerName(), Name)) return TMenuThen::Again;
  SetLayerName(LayerRecs[CurLayer], Name);
  SetModified();
  return TMenuThen::Leave;
}

// The two text modes type without a colour effect.
void MenuNormalFont() {
  DrawMode = DrawNormal;
  FxMode = FxNone;
}

void MenuEliteMode() {
  DrawMode = DrawElite;
  FxMode = FxNone;
}

TMenuThen MenuFadeFx() { return UseFadeFx() ? TMenuThen::Leave : TMenuThen::Again; }
TMenuThen MenuCaseFx() { return UseCaseFx() ? TMenuThen::Leave : TMenuThen::Again; }

void MenuTheDrawFont() {
  if (!GrChar.FontFile.empty())
    DrawMode = DrawFont;
  else
    ShowMsgBox(0, "No Font Selected!");
}

// The font tool as Alt-F runs it, without putting the layer back: the menu
// does that when it is left.
TMenuThen MenuFontGallery() { return ChooseTdfFont() ? TMenuThen::Leave : TMenuThen::Again; }

TMenuThen MenuCreateTdf() {
  const std::string Name = SaveFileDialog(" Font File ", "newfont.tdf", AddPathSlash(FontsPath), "*.tdf");
  if (Name.empty()) return TMenuThen::Leave;
  OpenBox(32, 7, 47, 9);
  WriteXY(33, 7, 11, " Font Name ");
  WriteXY(1, 25, 7, PadRight("Leave Blank to abort. Press ENTER when ready.", 79, ' '));
  const std::string FontName = InputStrAttr(34, 8, 12, 12, 1, 7, 15, static_cast<char>(176), "");
  const Byte Type = PickFontType();
  CloseBox();
  if (Type == 0 || Type == 1) {
    ShowMsgBox(0, "Unsupported type");
    return TMenuThen::Leave;
  }
  if (FontName.empty()) return TMenuThen::Again;
  ShowMsgBox(0, CreateFontFile(Name, FontName, static_cast<Byte>(Type - 1)) ? "Font created!"
                                                                            : "Error while creating font!");
  return TMenuThen::Again;
}

void MenuAsciiTable() { GrChar.AsciiPick = static_cast<char>(PickChar(32).value_or(0)); }

// A ROM viewer on the current layer; the picture copied in on Enter is a
// change of the document.
void ImportRom(void (*View)(TConsoleImageRec&)) {
  TConsoleImageRec& Layer = CurLayerImage();
  const TConsoleImageRec Before = Layer;
  View(Layer);
  if (std::memcmp(&Before, &Layer, sizeof Layer) != 0) SetModified();
}

void MenuGameBoyRom() { ImportRom(ViewGameBoyRom); }
void MenuPlanarRom() { ImportRom(ViewPlanarRom); }

// The chosen code's text at the key loop's cursor, in the layer and on
// screen. A text that runs past column 80 goes on in the next row of the
// layer; the screen shows the same cells, as far as row 25.
void MenuMysticCode() {
  const std::string Code = PickMysticCode();
  if (Code.empty()) return;
  LayerWriteStr(GrChar.LoopX, GrChar.LoopY, GrChar.CurAttr, Code);
  int Col = GrChar.LoopX, Row = GrChar.LoopY;
  for (char Ch : Code) {
    if (Col > ScreenCols) {
      Col = 1;
      ++Row;
    }
    if (Row > ScreenRows) break;
    ClipWriteXY(Col++, Row, GrChar.CurAttr, std::string(1, Ch));
  }
}

void MenuDrawMode() {
  SetTextAttr(7);
  CmdPickDrawMode();
}

void MenuSaveToCursor() {
  GrChar.SaveToCursorOption = ShowMsgBox(1, "Save to Cursor Position?");
  SaveToCursor = GrChar.SaveToCursorOption;
}

void MenuPGKeys() {
  Settings.PGKeys = !Settings.PGKeys;
  ShowMsgBox(0, Settings.PGKeys ? "Page Up/Down will change layers" : "Page Up/Down returned to normal");
}

void MenuTransChar() {
  const Byte R = PickChar(static_cast<Byte>(Settings.TransChar)).value_or(0);
  if (R != 0) Settings.TransChar = static_cast<char>(R);
}

void MenuTransAttr() { Settings.TransAttr = PickColor(Settings.TransAttr).value_or(Settings.TransAttr); }

void MenuGetTrans() { TakeTransparentFromCell(GrChar.LoopX, GrChar.LoopY, static_cast<Byte>(CurLayer)); }

// A line or column operation on a layer image.
using TLayerOp = void (*)(TConsoleImageRec&);

// The operation at the key loop's cursor (LoopX, LoopY), where the line and
// column operations work.
template <TLayerOp Op>
void AtCursor() {
  Op(CurLayerImage());
  SetModified();
}

// The operation at column 1, row 1; the cursor stays where it was.
template <TLayerOp Op>
void Move() {
  CopyCursorToSaved();
  GrChar.LoopX = 1;
  GrChar.LoopY = 1;
  GotoXY(1, 1);
  Op(CurLayerImage());
  SetModified();
  CopySavedToCursor();
}

// ---- the data ---------------------------------------------------------------

const TMenuItem FileItems[] = {
    {'N', " New", "Create New File", Leave(MenuNewFile)},
    {'O', " Open", "Open ANS/TVL File", Leave(MenuOpenFile)},
    {'S', " Save File ", "Save to TVL Format", Leave(MenuSaveFile)},
    {'E', " Export    ", "Export to Other Formats", Leave(ExportDialog)},
    {'U', " Sauce     ", "Edit Sauce Data", Leave(EditSauce)},
    {'X', " Exit      ", "Exit Tarvello", Leave(ExitProgram)},
};

const TMenuItem LayerItems[] = {
    {'A', " Add Layer ", "Add New Layer", Decide(MenuAddLayer)},
    {'C', " Clear ", "Clear Layer", Decide(MenuClearLayer)},
    {'M', " Merge Down  ", "Merge Down Layer", Leave(MenuMergeDown)},
    {'Y', " Copy To ", "Copy This Layer to Another", Again(CopyLayerDialog)},
    {'F', " Flatten Img.", "Merge All Layers Down", Leave(MenuFlatten)},
    {'T', " Delete Layer", "Delete This Layer", Decide(MenuDeleteLayer)},
    {'X', " Rename Layer", "Rename layer", Decide(MenuRenameLayer)},
    {'S', " Save Layer  ", "Save Only This Layer", Leave(MenuSaveLayer)},
    {'O', " Open Layer  ", "Open File as Layer", Leave(MenuOpenLayer)},
};

// The line and column operations: Leave(AtCursor<Op>) works at the key
// loop's cursor, Leave(Move<Op>) at column 1, row 1 with the cursor kept.
const TMenuItem ScreenItems[] = {
    {'I', " Insert Line ", "Insert New Lines", Leave(AtCursor<InsertLine>)},
    {'D', " Delete Line ", "Delete Line", Leave(AtCursor<DeleteLine>)},
    {'N', " Insert Col. ", "Insert Column", Leave(AtCursor<InsertColumn>)},
    {'E', " Delete Col. ", "Delete Column", Leave(AtCursor<DeleteColumn>)},
    {'L', " Move Left ", "Move Image Left", Leave(Move<DeleteColumn>)},
    {'R', " Move Right ", "Move Image Right", Leave(Move<InsertColumn>)},
    {'P', " Move Up ", "Move Image Up", Leave(Move<DeleteLine>)},
    {'W', " Move Down ", "Move Image Down", Leave(Move<InsertLine>)},
};

const TMenuItem FontItems[] = {
    {'N', " Normal Font ", "Select Norma Font", Leave(MenuNormalFont)},
    {'E', " Elite Mode ", "Select Elite Write Mode", Leave(MenuEliteMode)},
    {'T', " TheDraw Font ", "Write With TDF Font", Leave(MenuTheDrawFont)},
    {'X', " Fade FX ", "Use FadeFX Write Mode", Decide(MenuFadeFx)},
    {'S', " Case FX ", "Use CaseFX Write Mode", Decide(MenuCaseFx)},
    {'G', " TheDraw Font Gal. ", "TheDraw Font Gallery and Other Font Tools", Decide(MenuFontGallery)},
    {'D', " Create Empty TDF  ", "Create an Empty TDF File", Decide(MenuCreateTdf)},
    {'F', " Edit Fade FX ", "Customize FadeFX Formats", Again(EditFontFx)},
    {'C', " Edit Case FX ", "Customize CaseFX Formats", Again(SelectCaseFx)},
};

const TMenuItem ToolItems[] = {
    {'P', " Pick Color ", "Choose Color Dialog", Leave(CmdPickColor)},
    {'A', " ASCII Table ", "ASCII Table", Leave(MenuAsciiTable)},
    {'S', " Charset ", "Select CharSet", Leave(CmdPickCharset)},
    {'D', " Draw Mode ", "Select DrawMode (Normal, Line, Color)", Leave(MenuDrawMode)},
    {'G', " Global ", "Global Functions", Leave(CmdGlobal)},
    {'E', " GameBoy Exp.", "Import GameBoy Graphics", Leave(MenuGameBoyRom)},
    {'N', " NES Export", "Import NES Graphics", Leave(MenuPlanarRom)},
    {'M', " Mystic Codes ", "Insert Mystic BBS Pipe Command", Again(MenuMysticCode)},
};

const TMenuItem OptionItems[] = {
    {'T', " Edit Tab            ", "Edit TAB Spaces", Again(TabRulerEditor)},
    {'C', " Save To Cursor ", "Save File up to Cursor Position", Again(MenuSaveToCursor)},
    {'P', " PGKeys Change Layers", "Change PGUP/PGDOWN Keys Behavior", Again(MenuPGKeys)},
    {'E', " Set Transparent Char", "Select Char for Transparency", Again(MenuTransChar)},
    {'N', " Set Transparent Attr", "Select Color for Transparency", Again(MenuTransAttr)},
    {'G', " Get Trans Ch. & Attr", "Select Char/Color Under Cursor for Transparency", Again(MenuGetTrans)},
    {'B', " Block Cursor        ", "Use Block Style Cursor (Windows only)", Leave(SetBlockCursor)},
    {'U', " Underl.Cursor       ", "Use Underlying Style Cursor (Windows Only)", Leave(SetUnderlineCursor)},
};

const TMenuItem HelpItems[] = {
    {'A', " About ", "About Tarvello", Leave(ShowAbout)},
    {'H', " Help ", "Key Shortcuts and other...", Leave(ShowHelp)},
};

template <std::size_t N>
constexpr TPullDown Pull(Byte X1, Byte Y1, Byte X2, Byte Y2, const char* Title, Byte TitleX, Byte ItemX,
                         Byte Width, const TMenuItem (&Items)[N], Byte SeparatorRow = 0,
                         const char* Separator = nullptr) {
  return {X1, Y1, X2, Y2, Title, TitleX, ItemX, Width, Items, N, SeparatorRow, Separator};
}

const TPullDown PullDowns[MenuTitleCount] = {
    Pull(1, 2, 14, 9, " File ", 2, 2, 12, FileItems),
    Pull(9, 2, 24, 12, " Layer  ", 10, 10, 14, LayerItems),
    Pull(18, 2, 33, 11, " Screen ", 19, 19, 14, ScreenItems),
    Pull(28, 2, 47, 13, " Fonts ", 29, 29, 18, FontItems, 8, " ====---------===="),
    Pull(37, 2, 51, 11, " Tools ", 38, 38, 13, ToolItems),
    Pull(46, 2, 69, 11, " Options ", 47, 47, 22, OptionItems),
    Pull(57, 2, 70, 5, " Help ", 58, 58, 12, HelpItems),
};

// ---- the menu's own loop ----------------------------------------------------

enum class TNext { Stay, Leave };

TNext RunBar() {
  for (const TMenuTitle& T : MenuTitles) MainMenu->AddNone(T.HotKey, T.Label, T.X, 1, T.Width, T.Help);
  const char Key = MainMenu->Execute();
  if (MainMenu->WasHiExit) {
    CurMenu = static_cast<Byte>(MainMenu->ItemPos);
    return TNext::Stay;
  }
  if (Key == KeyEsc) {
    CurMenu = 0;
    return TNext::Leave;
  }
  for (int N = 0; N < MenuTitleCount; ++N)
    if (MenuTitles[N].HotKey == Key) CurMenu = static_cast<Byte>(N + 1);
  return TNext::Stay;
}

TNext RunItem(const TMenuAction& A) {
  TMenuThen Then = TMenuThen::Again;
  if (A.Choice != nullptr) {
    Then = A.Choice();
  } else if (A.Command != nullptr) {
    A.Command();
    Then = A.Then;
  }
  return Then == TMenuThen::Leave ? TNext::Leave : TNext::Stay;
}

TNext RunPullDown(const TPullDown& P) {
  OpenBox(P.X1, P.Y1, P.X2, P.Y2);
  DrawMenuTitle(P.TitleX, P.Title);
  if (P.SeparatorRow != 0) WriteXY(P.ItemX, P.SeparatorRow, 8, P.Separator);
  for (std::size_t I = 0; I < P.Count; ++I) {
    const TMenuItem& It = P.Items[I];
    // Two labels are one blank wider than their pull-down: cut to the width,
    // they keep the box's right edge whole.
    const std::string Label = std::string(It.Label).substr(0, P.Width);
    MainMenu->AddNone(It.HotKey, Label, P.ItemX, MenuItemRow(P, I), P.Width, It.Help);
  }
  const char Key = MainMenu->Execute();
  const bool HiExit = MainMenu->WasHiExit, FirstExit = MainMenu->WasFirstExit;
  CloseBox();
  if (HiExit) {
    const int Step = static_cast<Byte>(Key) == ScanLeft ? MenuTitleCount - 1 : 1;
    CurMenu = static_cast<Byte>((CurMenu - 1 + Step) % MenuTitleCount + 1);
    return TNext::Stay;
  }
  // Up on the first item comes back as 72, which is also "H": it is told
  // apart before the hotkeys.
  if (FirstExit) {
    CurMenu = 0;
    return TNext::Stay;
  }
  if (Key == KeyEsc) {
    CurMenu = 0;
    return TNext::Leave;
  }
  for (std::size_t I = 0; I < P.Count; ++I)
    if (P.Items[I].HotKey == Key) return RunItem(P.Items[I].Action);
  CurMenu = 0;
  return TNext::Stay;
}

}  // namespace

const TMenuTitle MenuTitles[MenuTitleCount] = {
    {'M', " File ", 2, 6, "Main Program Functions"}, {'L', " Layer ", 10, 7, "Layer Functions"},
    {'S', " Screen ", 19, 8, "Screen Functions"},    {'F', " Fonts ", 29, 7, "Font Functions"},
    {'T', " Tools ", 38, 7, "Various Tools"},        {'O', " Options ", 47, 9, "Program Options"},
    {'H', " Help ", 58, 6, "Help Screen"},
};

const char* const MenuBarText = " File    Layer    Screen    Fonts    Tools    Options    Help";

const TPullDown* MenuPullDown(int N) { return N >= 1 && N <= MenuTitleCount ? &PullDowns[N - 1] : nullptr; }

Byte MenuItemRow(const TPullDown& P, std::size_t I) {
  Byte Row = static_cast<Byte>(3 + I);
  if (P.SeparatorRow != 0 && Row >= P.SeparatorRow) ++Row;
  return Row;
}

void DrawMenuTitle(Byte X, const char* Title) { WriteXY(X, 1, 112, Title); }

void MenuHelpLineCallback() {
  const TMenuForm& F = *MainMenu;
  if (F.ItemPos < 1 || F.ItemPos > F.ItemCount || F.HelpSize < 4) return;
  WriteXY(F.HelpX, F.HelpY, 8, "\xb2\xb1\xb0");
  // The text is written as it stands (no pipe codes) and stops at column 80.
  const int X = F.HelpX + 4;
  if (X > 80) return;
  std::string Text = PadRight(F.Items[F.ItemPos]->Help, static_cast<Byte>(F.HelpSize - 4), ' ');
  if (Text.size() > static_cast<std::size_t>(F.HelpSize - 4)) Text.resize(F.HelpSize - 4);
  if (Text.size() > static_cast<std::size_t>(81 - X)) Text.resize(81 - X);
  WriteXY(X, F.HelpY, F.HelpAttr, Text);
}

void SetUpMainMenu() {
  MainMenu->HelpSize = 79;
  MainMenu->HelpX = 1;
  MainMenu->HelpAttr = 15;
  MainMenu->cLo = 7;
  MainMenu->cHi = 112;
  MainMenu->cData = 15;
  MainMenu->cLoKey = 15;
  MainMenu->cHiKey = 240;
  MainMenu->cField1 = 11;
  MainMenu->cField2 = 12;
  MainMenu->HelpProc = MenuHelpLineCallback;
}

void RunMenu() {
  MenuRepaint = true;
  WriteXY(1, 1, 7, PadRight(MenuBarText, 80, ' '));
  if (CurMenu > MenuTitleCount) CurMenu = 0;
  for (;;) {
    MainMenu->Clear();
    TNext Next;
    if (CurMenu == 0) {
      MainMenu->HiExitChars = std::string(1, static_cast<char>(ScanDown));
      MainMenu->ExitOnFirst = false;
      Next = RunBar();
    } else {
      MainMenu->HiExitChars = std::string{static_cast<char>(ScanLeft), static_cast<char>(ScanRight)};
      MainMenu->ExitOnFirst = true;
      Next = RunPullDown(*MenuPullDown(CurMenu));
    }
    if (Next == TNext::Leave) break;
  }
  if (MenuRepaint) {
    ShowImage(CurLayerImage());
    GotoXY(GrChar.LoopX, GrChar.LoopY);
  }
}
