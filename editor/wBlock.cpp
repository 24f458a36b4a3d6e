// Block mode: selection, the commands that draw into it and the floating
// block.
#include "wBlock.h"

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "tarvello_ansiloader.h"
#include "wConsole.h"
#include "wDialogs.h"
#include "wEditState.h"
#include "wExport.h"
#include "wFileCmds.h"
#include "wFileIO.h"
#include "wKeyCodes.h"
#include "wLayers.h"
#include "wMenuBox.h"
#include "wSafeWrite.h"
#include "wStrUtil.h"
#include "wTDF.h"
#include "wTyping.h"

// The corners as the user sets them. X1,Y1 is the anchor and X2,Y2 follows the cursor, so the pair
// may be unordered until Ordered or MoveFloating sorts it.
TBlock Selection;
// The ordered rectangle lifted by Move or Copy. While Selection floats, cells are read from here;
// PasteFromFile writes to it instead.
TBlock SourceBlock;
// The ten characters of the chosen set, copied by SelectBoxSet. It is empty until a set is chosen.
std::string BoxSet;
Byte BoxSetNo = 0;
// The attribute that the box, line, circle and fill commands draw with. BlockMode sets it on
// entry.
Byte BlockAttr = 0;
// The font file that Copy's F writes glyphs into. CmdBlockMode copies it from GrChar.FontFile each
// time block mode opens.
std::string BlockFontFile;

// Pipe-coded help lines for row 25. PaddedHelp pads each to the screen width before it is drawn.
const char* const BlockHelpLine =
    "|07[|15M|07]ove |07[|15C|07]opy |07[|15E|07]rase |07[|15F|07]ill |07[|15B|07]ox |07[|15X|07]Flip "
    "|07[|15Y|07]Flip |07[|15L|07]ine Ci|07[|15R|07]cle |07[|153|07]D |07[|15ESC|07]";
const char* const LinePromptLine = "|07[|15T|07]op - Bottom  |07[|15B|07]ottom - Top |07[|15ESC|07] Cancel";
const char* const MoveHelpLine =
    "|08[|15O|08]|07ver |08[|15U|08]|07nder |08[|15ESC|08] |07Cancel |08[|15ENTER|08] |07Confirm";
const char* const CopyHelpLine =
    "|08[|15O|08]|07ver |08[|15U|08]|07nder |08[|15C|08]|07lone |08[|15P|08]|07aste |08[|15S|08]|07ave "
    "|08[|15F|08]|07ont Char. |08[|15ESC|08] |07Cancel/Stop";
const char* const PasteHelpLine = "|08[|15ESC|08] |07Cancel/Stop |08[|15ENTER|08] |07Confirm";

namespace {

// Every bound check in block mode uses 80x25. Image rows beyond 25 are never drawn into from here.
constexpr int PictureCols = ScreenCols;
constexpr int PictureRows = ScreenRows;

// The block mode's own copy of the caller's image.
TConsoleImageRec WorkImage;

// One key as block mode reads it: a character, or (Ch 0) an extended key
// with its scan code. The scan code is always read with its 0, so that an
// arrow never counts as the letter its scan code happens to be.
struct TBlockKey {
  Byte Ch = 0;
  Byte Scan = 0;
};

// The second ReadKey happens only after a 0, so a scan code is never taken as the next character.
TBlockKey ReadBlockKey() {
  TBlockKey K;
  K.Ch = static_cast<Byte>(ReadKey());
  if (K.Ch == 0) K.Scan = static_cast<Byte>(ReadKey());
  return K;
}

// Only ASCII a..z is changed; CP437 letters above 127 stay as they are.
Byte UpKey(Byte Ch) { return (Ch >= 'a' && Ch <= 'z') ? static_cast<Byte>(Ch - 'a' + 'A') : Ch; }

// The rectangle of a block with its corners ordered.
struct TRect {
  int L, T, R, B;
};

// For example, corners (10,5) and (3,2) give L 3, T 2, R 10, B 5.
TRect Ordered(const TBlock& Block) {
  return TRect{std::min(Block.X1, Block.X2), std::min(Block.Y1, Block.Y2), std::max(Block.X1, Block.X2),
               std::max(Block.Y1, Block.Y2)};
}

// Coordinates come from screen positions (1..80, 1..25), so narrowing to Byte loses nothing.
TBlock ToBlock(const TRect& R) {
  return TBlock{static_cast<Byte>(R.L), static_cast<Byte>(R.T), static_cast<Byte>(R.R), static_cast<Byte>(R.B)};
}

// Takes 64-bit values so that line and circle points far off the picture are tested without
// overflow.
bool OnPicture(std::int64_t X, std::int64_t Y) { return X >= 1 && X <= PictureCols && Y >= 1 && Y <= PictureRows; }

// Writes a cell of the picture; cells off the 80x25 picture are dropped.
void PutCell(TConsoleImageRec& Image, std::int64_t X, std::int64_t Y, Byte Attr, Byte Ch) {
  if (OnPicture(X, Y)) Image.At(static_cast<int>(X), static_cast<int>(Y)) = TCharInfo{Attr, Ch};
}

// Changes only the character; the cell keeps its attribute.
void PutChar(TConsoleImageRec& Image, std::int64_t X, std::int64_t Y, Byte Ch) {
  if (OnPicture(X, Y)) Image.At(static_cast<int>(X), static_cast<int>(Y)).Ch = Ch;
}

// Only the moving corner follows the cursor; X1,Y1 stay as the anchor.
void SetMovingCorner() {
  Selection.X2 = WhereX();
  Selection.Y2 = WhereY();
}

// ---- the floating block's keys ---------------------------------------------

void FloatLeft(TRect& R) {
  // A step happens only when the whole rectangle stays on the picture, so the block keeps its
  // width and height at the edges.
  if (R.L > 1) --R.L, --R.R;
}
void FloatRight(TRect& R) {
  if (R.R < PictureCols) ++R.L, ++R.R;
}
void FloatUp(TRect& R) {
  if (R.T > 1) --R.T, --R.B;
}
void FloatDown(TRect& R) {
  if (R.B < PictureRows) ++R.T, ++R.B;
}
// Moves to column 1 and keeps the width: L 5, R 12 becomes L 1, R 8.
void FloatHome(TRect& R) {
  R.R -= R.L - 1;
  R.L = 1;
}
// Moves against column 80 and keeps the width: L 5, R 12 becomes L 73, R 80.
void FloatEnd(TRect& R) {
  R.L += PictureCols - R.R;
  R.R = PictureCols;
}
// Moves to row 1 and keeps the height, in the same way as FloatHome does for columns.
void FloatTop(TRect& R) {
  R.B -= R.T - 1;
  R.T = 1;
}
// Moves against row 25 and keeps the height.
void FloatBottom(TRect& R) {
  R.T += PictureRows - R.B;
  R.B = PictureRows;
}

struct TFloatKey {
  Byte Scan;
  void (*Run)(TRect&);
};

const TFloatKey FloatKeys[] = {{ScanLeft, FloatLeft}, {ScanRight, FloatRight}, {ScanUp, FloatUp},
                               {ScanDown, FloatDown}, {ScanHome, FloatHome},   {ScanEnd, FloatEnd},
                               {ScanPgUp, FloatTop},  {ScanPgDn, FloatBottom}};

// Moves the floating block for an extended key; Selection follows.
void MoveFloating(Byte Scan) {
  // Selection is written back ordered even for a scan code with no entry. From then on, X1,Y1 is
  // the top-left corner of the floating block.
  TRect R = Ordered(Selection);
  for (const TFloatKey& K : FloatKeys)
    if (K.Scan == Scan) K.Run(R);
  Selection = ToBlock(R);
}

// ---- block mode's commands --------------------------------------------------

// Help text H padded with blanks to a visible width of 80.
std::string PaddedHelp(const std::string& H) {
  // The width is the byte length, less PipeLength, plus 80. It is capped at 255 because PadRight
  // takes a Byte.
  const std::size_t Width = H.size() - PipeLength(H) + 80;
  return PadRight(H, static_cast<Byte>(std::min<std::size_t>(Width, 255)), ' ');
}


// These wrappers give the command table one signature, always working on WorkImage.
void CmdErase() { BlockErase(WorkImage); }
void CmdBox() { BlockBox(WorkImage); }
void Cmd3D() { Block3D(WorkImage); }
void CmdFill() { BlockFill(WorkImage); }
void CmdFlipX() { BlockFlipX(WorkImage); }
void CmdFlipY() { BlockFlipY(WorkImage); }

// The line prompt: the character, then which diagonal of the selection.
void CmdLine() {
  WriteXYPipe(1, 25, 7, PaddedHelp(LinePromptLine));
  // If no character is picked, the command is dropped before the diagonal is asked for.
  const std::optional<Byte> Ch = PickChar(32);
  if (!Ch) return;
  for (;;) {
    const TBlockKey K = ReadBlockKey();
    // Extended keys and any letters other than T and B are ignored until one of T, B or Esc
    // arrives.
    if (K.Ch == 0) continue;
    const Byte C = UpKey(K.Ch);
    if (C == KeyEsc) return;
    if (C == 'T') {
      // T runs from the anchor corner to the moving corner. B swaps the rows to draw the other
      // diagonal of the same rectangle.
      BlockDrawLine(Selection.X1, Selection.Y1, Selection.X2, Selection.Y2, BlockAttr, WorkImage, *Ch);
      return;
    }
    if (C == 'B') {
      BlockDrawLine(Selection.X1, Selection.Y2, Selection.X2, Selection.Y1, BlockAttr, WorkImage, *Ch);
      return;
    }
  }
}

void CmdCircle() {
  const std::optional<Byte> Ch = PickChar(32);
  if (!Ch) return;
  // The circle is sized from the corners as they stand; BlockDrawCircle orders them itself.
  BlockDrawCircle(Selection.X1, Selection.Y1, Selection.X2, Selection.Y2, BlockAttr, WorkImage, *Ch);
}

void LiftSelection() {
  // Both rectangles start equal and ordered. Arrow keys then move only Selection, while
  // SourceBlock keeps where the cells come from.
  SourceBlock = ToBlock(Ordered(Selection));
  Selection = SourceBlock;
}

void CmdMove() {
  LiftSelection();
  BlockMove(WorkImage);
}

void CmdCopy() {
  LiftSelection();
  BlockCopy(WorkImage);
}

struct TBlockCommand {
  // The command table is matched after UpKey, so 'e' and 'E' run the same command.
  Byte Key;  // upper case
  void (*Run)();
};

const TBlockCommand BlockCommands[] = {{'E', CmdErase}, {'B', CmdBox},    {'3', Cmd3D},    {'F', CmdFill},
                                       {'X', CmdFlipX}, {'Y', CmdFlipY},  {'L', CmdLine},  {'R', CmdCircle},
                                       {'M', CmdMove},  {'C', CmdCopy}};

struct TCursorKey {
  Byte Scan;
  void (*Run)();
};

const TCursorKey CursorKeys[] = {{ScanUp, BlockCursorUp},     {ScanDown, BlockCursorDown},
                                 {ScanLeft, BlockCursorLeft}, {ScanRight, BlockCursorRight},
                                 {ScanHome, BlockCursorHome}, {ScanEnd, BlockCursorEnd},
                                 {ScanPgUp, BlockCursorTop},  {ScanPgDn, BlockCursorBottom}};

}  // namespace

// ---- block mode ----------------------------------------------------------------

void CmdBlockMode() {
  // Snapshotted so that Copy's F writes into the font file that was current when block mode
  // opened.
  BlockFontFile = GrChar.FontFile;
  // A true result marks the document modified and redraws the layer. Esc changes neither.
  if (BlockMode(CurLayerImage(), GrChar.CurAttr, GrChar.SelCharSet)) {
    Modified = true;
    ShowImage(CurLayerImage());
  }
}

void ResetBlockMode() {
  Selection = TBlock{};
  SourceBlock = TBlock{};
  BoxSet.clear();
  BoxSetNo = 0;
  BlockAttr = 0;
  BlockFontFile.clear();
  // Clears the work copy too, so a later set-up starts from an empty image.
  WorkImage = TConsoleImageRec{};
}

void EnterBlockMode(const TConsoleImageRec& Image) {
  // Commands draw into this copy. LeaveBlockMode copies it back whatever happened, so Esc returns
  // the image unchanged.
  WorkImage = Image;
  // Both corners start at the cursor, giving a one-cell selection.
  Selection.X1 = Selection.X2 = WhereX();
  Selection.Y1 = Selection.Y2 = WhereY();
}

void LeaveBlockMode(TConsoleImageRec& Image) {
  // Clearing Selection first means a later draw shows no highlight left over from this session.
  Selection = TBlock{};
  const TSavedCursor Kept;
  RestoreScreen(WorkImage);
  Image = WorkImage;
}

// Each pass redraws, then reads one key. Arrows move the moving corner, and unknown characters are
// ignored. The first command key runs once and ends block mode with true, even when the command
// itself was cancelled (Esc in the line prompt, for example).
bool BlockMode(TConsoleImageRec& Image, Byte Attr, Byte SetNo) {
  EnterBlockMode(Image);
  SelectBoxSet(SetNo);
  BoxSetNo = SetNo;
  BlockAttr = Attr;
  bool Result = false;
  for (;;) {
    DrawBlockScreen(WorkImage, BlockHelpLine, false, false);
    const TBlockKey K = ReadBlockKey();
    if (K.Ch == 0) {
      for (const TCursorKey& C : CursorKeys)
        if (C.Scan == K.Scan) C.Run();
      continue;
    }
    if (K.Ch == KeyEsc) break;
    const Byte C = UpKey(K.Ch);
    const TBlockCommand* Found = nullptr;
    for (const TBlockCommand& Cmd : BlockCommands)
      if (Cmd.Key == C) Found = &Cmd;
    if (Found == nullptr) continue;
    Found->Run();
    Result = true;
    break;
  }
  LeaveBlockMode(Image);
  return Result;
}

void DrawBlockScreen(TConsoleImageRec Image, const std::string& Help, bool Floating, bool Under) {
  // With the same image as both target and source, a floating block shows the picture's own cells.
  DrawBlockScreenFrom(Image, Image, Help, Floating, Under);
}

void DrawBlockScreenFrom(const TConsoleImageRec& Image, const TConsoleImageRec& Source, const std::string& Help,
                         bool Floating, bool Under) {
  // Without floating, the ordered rectangle is shown in attribute 112. When floating, each cell at
  // Selection's offset shows the character from SourceBlock. With Under, a cell shows it only
  // where it holds a blank.
  const TRect Sel = Ordered(Selection);
  TConsoleImageRec S = Image;
  if (!Floating) {
    for (int Y = Sel.T; Y <= Sel.B; ++Y)
      for (int X = Sel.L; X <= Sel.R; ++X)
        if (OnPicture(X, Y)) S.At(X, Y).Attr = 112;
  } else {
    for (int J = 0; J <= Sel.B - Sel.T; ++J)
      for (int I = 0; I <= Sel.R - Sel.L; ++I) {
        // Selection.X1,Y1 is the top-left corner here, because MoveFloating or LiftSelection has
        // left it ordered.
        const int X = Selection.X1 + I, Y = Selection.Y1 + J;
        const int SX = SourceBlock.X1 + I, SY = SourceBlock.Y1 + J;
        if (!OnPicture(X, Y) || !OnPicture(SX, SY)) continue;
        TCharInfo& Cell = S.At(X, Y);
        Cell.Attr = 112;
        if (!Under || Cell.Ch == ' ') Cell.Ch = Source.At(SX, SY).Ch;
      }
  }
  const TSavedCursor Kept;
  RestoreScreen(S);
  // The help line is written on row 25 over the picture's last row.
  WriteXYPipe(1, 25, 7, PaddedHelp(Help));
}

// The moving corner is set again even when the cursor is already at the edge.
void BlockCursorLeft() {
  if (WhereX() > 1) GotoX(WhereX() - 1);
  SetMovingCorner();
}
void BlockCursorRight() {
  if (WhereX() < PictureCols) GotoX(WhereX() + 1);
  SetMovingCorner();
}
void BlockCursorUp() {
  if (WhereY() > 1) GotoY(WhereY() - 1);
  SetMovingCorner();
}
void BlockCursorDown() {
  if (WhereY() < PictureRows) GotoY(WhereY() + 1);
  SetMovingCorner();
}
void BlockCursorHome() {
  GotoX(1);
  SetMovingCorner();
}
void BlockCursorEnd() {
  GotoX(PictureCols);
  SetMovingCorner();
}
void BlockCursorTop() {
  GotoY(1);
  SetMovingCorner();
}
void BlockCursorBottom() {
  GotoY(PictureRows);
  SetMovingCorner();
}

// ---- drawing in place ------------------------------------------------------------

void SelectBoxSet(Byte SetNo) {
  // Set numbers outside 1..10 leave BoxSet as it was. Every set supplies exactly ten bytes.
  if (SetNo < 1 || SetNo > 10) return;
  const Byte* Set = PickCharsetSets[SetNo - 1];
  BoxSet.assign(reinterpret_cast<const char*>(Set), 10);
}

void BlockErase(TConsoleImageRec& Image) {
  const TRect R = Ordered(Selection);
  for (int Y = R.T; Y <= R.B; ++Y)
    for (int X = R.L; X <= R.R; ++X) PutCell(Image, X, Y, 7, ' ');
}

// The edges are drawn first, then the corners overwrite their ends, then the inside is filled. A
// selection less than three wide or tall has no inside. In a one-row selection, the bottom loop
// overwrites the top one.
void Block3D(TConsoleImageRec& Image) {
  const TRect R = Ordered(Selection);
  for (int X = R.L; X <= R.R; ++X) PutCell(Image, X, R.T, 127, 223);
  for (int X = R.L; X <= R.R; ++X) PutCell(Image, X, R.B, 120, 220);
  for (int Y = R.T; Y <= R.B; ++Y) PutCell(Image, R.L, Y, 127, 219);
  for (int Y = R.T; Y <= R.B; ++Y) PutCell(Image, R.R, Y, 120, 219);
  PutCell(Image, R.L, R.T, 127, 219);
  PutCell(Image, R.R, R.T, 120, 220);
  PutCell(Image, R.L, R.B, 127, 223);
  PutCell(Image, R.R, R.B, 120, 219);
  for (int Y = R.T + 1; Y <= R.B - 1; ++Y)
    for (int X = R.L + 1; X <= R.R - 1; ++X) PutCell(Image, X, Y, 112, ' ');
}

void BlockBox(TConsoleImageRec& Image) {
  // Character N (1..10) of the box set; a set not chosen yet draws blanks.
  auto C = [](int N) { return BoxSet.size() >= static_cast<std::size_t>(N) ? static_cast<Byte>(BoxSet[N - 1]) : Byte{32}; };
  struct TLayout {
    Byte Top, Bottom, Left, Right, TL, TR, BL, BR;
  };
  // Set 5 arranges its characters differently and uses character 4 for all four corners. Every
  // other set uses 1..4 as corners, 5 for horizontal edges and 6 for vertical edges.
  const TLayout Layout = BoxSetNo == 5 ? TLayout{C(6), C(5), C(7), C(8), C(4), C(4), C(4), C(4)}
                                       : TLayout{C(5), C(5), C(6), C(6), C(1), C(2), C(3), C(4)};
  const TRect R = Ordered(Selection);
  const Byte A = BlockAttr;
  for (int X = R.L; X <= R.R; ++X) PutCell(Image, X, R.T, A, Layout.Top);
  for (int X = R.L; X <= R.R; ++X) PutCell(Image, X, R.B, A, Layout.Bottom);
  for (int Y = R.T; Y <= R.B; ++Y) PutCell(Image, R.L, Y, A, Layout.Left);
  for (int Y = R.T; Y <= R.B; ++Y) PutCell(Image, R.R, Y, A, Layout.Right);
  // The corners are drawn after the edges so that they replace the ends of the edge runs.
  PutCell(Image, R.L, R.T, A, Layout.TL);
  PutCell(Image, R.R, R.T, A, Layout.TR);
  PutCell(Image, R.L, R.B, A, Layout.BL);
  PutCell(Image, R.R, R.B, A, Layout.BR);
}

Byte FillModeDialog() {
  TMenuList List;
  SetDialogStyle(*List.Box);
  List.Box->Header = " Fill Mode ";
  List.HiAttr = 112;
  List.LoAttr = 7;
  for (const char* Item : {"Attribute", "ForeGround", "BackGround", "Character", "Chr.And Atr."}) List.Add(Item, 0);
  List.Open(30, 11, 49, 17);
  List.Box->Close();
  // Returns 0 on Esc, otherwise List.Picked. BlockFillWith reads 1 to 5 in the order the items are
  // listed.
  return List.ExitCode == KeyEsc ? 0 : static_cast<Byte>(List.Picked);
}

void BlockFillWith(TConsoleImageRec& Image, Byte Mode, Byte Ch) {
  const TRect R = Ordered(Selection);
  for (int Y = R.T; Y <= R.B; ++Y)
    for (int X = R.L; X <= R.R; ++X) {
      if (!OnPicture(X, Y)) continue;
      TCharInfo& Cell = Image.At(X, Y);
      switch (Mode) {
        case 1: Cell.Attr = BlockAttr; break;
        // Keeps the cell's high nibble and takes BlockAttr's low nibble. For example, cell 0x1E
        // with BlockAttr 0x4A gives 0x1A; mode 3 would give 0x4E.
        case 2: Cell.Attr = static_cast<Byte>((Cell.Attr & 0xF0) | (BlockAttr & 0x0F)); break;
        case 3: Cell.Attr = static_cast<Byte>((Cell.Attr & 0x0F) | (BlockAttr & 0xF0)); break;
        case 4: Cell.Ch = Ch; break;
        case 5: Cell = TCharInfo{BlockAttr, Ch}; break;
        // Any other mode returns at the first cell on the picture, so nothing changes.
        default: return;
      }
    }
}

void BlockFill(TConsoleImageRec& Image) {
  const Byte Mode = FillModeDialog();
  if (Mode == 0) return;
  Byte Ch = 0;
  // Only the character modes ask for a character; cancelling that prompt cancels the fill.
  if (Mode == 4 || Mode == 5) {
    const std::optional<Byte> Picked = PickChar(32);
    if (!Picked) return;
    Ch = *Picked;
  }
  BlockFillWith(Image, Mode, Ch);
}

void BlockFlipX(TConsoleImageRec& Image) {
  // The mirror reads from Old, so cells already swapped are not read back. With L 3 and R 7,
  // column 3 takes column 7, column 4 takes 6, and column 5 stays.
  const TConsoleImageRec Old = Image;
  const TRect R = Ordered(Selection);
  for (int Y = R.T; Y <= R.B; ++Y)
    for (int X = R.L; X <= R.R; ++X)
      if (OnPicture(X, Y) && OnPicture(R.L + R.R - X, Y)) Image.At(X, Y) = Old.At(R.L + R.R - X, Y);
}

void BlockFlipY(TConsoleImageRec& Image) {
  // Rows mirror about the middle of the rectangle, reading from the unchanged copy, in the same
  // way as BlockFlipX does for columns.
  const TConsoleImageRec Old = Image;
  const TRect R = Ordered(Selection);
  for (int Y = R.T; Y <= R.B; ++Y)
    for (int X = R.L; X <= R.R; ++X)
      if (OnPicture(X, Y) && OnPicture(X, R.T + R.B - Y)) Image.At(X, Y) = Old.At(X, R.T + R.B - Y);
}

void BlockDrawLine(std::int32_t Xa, std::int32_t Ya, std::int32_t Xb, std::int32_t Yb, Byte Attr,
                   TConsoleImageRec& Image, Byte Ch) {
  // 64-bit arithmetic: any two 32-bit points give a line without overflow.
  const std::int64_t Dx = std::llabs(std::int64_t{Xb} - Xa), Dy = std::llabs(std::int64_t{Ya} - Yb);
  std::int64_t Count, D, D1, D2, X1, Y1, X2 = 1, Y2 = 1;
  // Steps along the longer axis for Count cells. X1/Y1 is the straight step and X2/Y2 the diagonal
  // one. D chooses between them. For (1,1) to (5,3): Dx 4, Dy 2, D starts at 0, and the cells are
  // (1,1), (2,2), (3,2), (4,3), (5,3).
  if (Dx >= Dy) {
    Count = Dx + 1, D = 2 * Dy - Dx, D1 = 2 * Dy, D2 = 2 * (Dy - Dx), X1 = 1, Y1 = 0;
  } else {
    Count = Dy + 1, D = 2 * Dx - Dy, D1 = 2 * Dx, D2 = 2 * (Dx - Dy), X1 = 0, Y1 = 1;
  }
  // The signs follow the direction, so lines drawn right to left or bottom to top are covered.
  if (Xa > Xb) X1 = -X1, X2 = -X2;
  if (Ya > Yb) Y1 = -Y1, Y2 = -Y2;
  std::int64_t X = Xa, Y = Ya;
  for (std::int64_t I = 0; I < Count; ++I) {
    PutCell(Image, X, Y, Attr, Ch);
    if (D < 0) {
      D += D1, X += X1, Y += Y1;
    } else {
      D += D2, X += X2, Y += Y2;
    }
  }
}

void BlockDrawCircle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, Byte Attr,
                     TConsoleImageRec& Image, Byte Ch) {
  const std::int64_t L = std::min(X1, X2), R = std::max(X1, X2), T = std::min(Y1, Y2);
  // The radius comes from the width alone, and the centre's row is T plus the same radius. The
  // bottom corner is not used.
  const std::int64_t Radius = (R - L) / 2;
  const double Cx = static_cast<double>(L + Radius), Cy = static_cast<double>(T + Radius);
  const double Rad = static_cast<double>(Radius);
  std::int64_t PrevX = 0, PrevY = 0;
  // 629 samples run t from 0 to 6.28. Columns are stretched by 2.2 and rows by 1.02. For L 10 and
  // R 30, the radius is 10 and columns run from about -2 to 42; cells off the picture are dropped.
  for (int I = 0; I <= 628; ++I) {
    const double Tm = I / 100.0;
    const auto X = static_cast<std::int64_t>(std::trunc(Rad * 2.2 * std::sin(Tm) + Cx));
    const auto Y = static_cast<std::int64_t>(std::trunc(Rad * 1.02 * std::cos(Tm) + Cy));
    // A sample that lands on the same cell as the sample before it writes Ch; otherwise it writes
    // '.'. A cell reached by two samples in a row ends up with Ch.
    const Byte C = (I > 0 && X == PrevX && Y == PrevY) ? Ch : Byte{'.'};
    PutCell(Image, X, Y, Attr, C);
    PrevX = X, PrevY = Y;
  }
}

void BlockMidpointCircle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, Byte Attr,
                         TConsoleImageRec& Image, Byte Ch) {
  // The radius comes from the width and the centre row from the middle of the height.
  const std::int64_t R = (std::int64_t{X2} - X1) / 2;
  const std::int64_t Cx = X1 + R, Cy = Y1 + (std::int64_t{Y2} - Y1) / 2;
  std::int64_t X = R, Y = 0, E = 0;
  // One octant is stepped and mirrored eight ways. Y climbs every step, and X drops when the error
  // E passes its threshold, until X falls below Y.
  while (X >= Y) {
    const std::int64_t Points[8][2] = {{Cx + X, Cy + Y}, {Cx - X, Cy + Y}, {Cx + X, Cy - Y}, {Cx - X, Cy - Y},
                                       {Cx + Y, Cy + X}, {Cx - Y, Cy + X}, {Cx + Y, Cy - X}, {Cx - Y, Cy - X}};
    for (const auto& P : Points) PutCell(Image, P[0], P[1], Attr, Ch);
    ++Y;
    E += 2 * Y + 1;
    if (2 * (E - X) + 1 > 0) {
      --X;
      E += 1 - 2 * X;
    }
  }
}

void BlockOctantSketch(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t /*Y2*/, Byte /*Attr*/,
                       TConsoleImageRec& Image) {
  const std::int64_t R = (std::int64_t{X2} - X1) / 2;
  // Plots '*' with PutChar, so every cell keeps its attribute.
  PutChar(Image, X1 + R, Y1, '*');
  std::int64_t Y = R, E = -R;
  const auto Last = static_cast<std::int64_t>(std::trunc(10.0 * static_cast<double>(R) / std::sqrt(2.0)));
  for (std::int64_t I = 10; I <= Last; ++I) {
    E += 2 * I - 1;
    if (E >= 0) {
      --Y;
      E -= 2 * Y;
    }
    PutChar(Image, X1 + I, Y1 + Y, '*');
  }
}

// ---- the floating block ---------------------------------------------------------

namespace {

// Copy's F: the rectangle under the floating block becomes a glyph, then
// the font file is read again so that typing sees the new glyph.
void BlockFontGlyph(const TConsoleImageRec& Image);

}  // namespace

void StampBlock(TConsoleImageRec& Result, const TConsoleImageRec& Source, bool Under) {
  // Both rectangles are ordered and have the same size. A pair of cells is skipped when either
  // cell is off the picture. With Under, only blank cells in Result are overwritten.
  const TRect Dst = Ordered(Selection);
  const TRect Src = Ordered(SourceBlock);
  for (int J = 0; J <= Dst.B - Dst.T; ++J)
    for (int I = 0; I <= Dst.R - Dst.L; ++I) {
      const int X = Dst.L + I, Y = Dst.T + J, SX = Src.L + I, SY = Src.T + J;
      if (!OnPicture(X, Y) || !OnPicture(SX, SY)) continue;
      if (Under && Result.At(X, Y).Ch != ' ') continue;
      Result.At(X, Y) = Source.At(SX, SY);
    }
}

void BlockMove(TConsoleImageRec& Image) {
  // Image stays untouched until Enter, so Esc returns with nothing moved.
  TConsoleImageRec Result = Image;
  const TConsoleImageRec Source = Image;
  bool Under = false;
  for (;;) {
    DrawBlockScreen(Image, MoveHelpLine, true, Under);
    const TBlockKey K = ReadBlockKey();
    if (K.Ch == 0) {
      MoveFloating(K.Scan);
      continue;
    }
    const Byte C = UpKey(K.Ch);
    if (C == 'O') Under = false;
    if (C == 'U') Under = true;
    if (C == KeyEsc) return;
    if (C == KeyEnter) break;
  }
  // The old spot is blanked before the stamp, so where the two rectangles overlap, the moved cells
  // win. Source still holds the cells from before the blanking.
  const TRect Src = Ordered(SourceBlock);
  for (int Y = Src.T; Y <= Src.B; ++Y)
    for (int X = Src.L; X <= Src.R; ++X) PutCell(Result, X, Y, 7, ' ');
  StampBlock(Result, Source, Under);
  Image = Result;
}

void BlockCopy(TConsoleImageRec& Image) {
  // Result accumulates each C, and Source stays the picture from before the copy, so clones never
  // copy earlier clones.
  TConsoleImageRec Result = Image;
  const TConsoleImageRec Source = Image;
  bool Under = false;
  for (;;) {
    DrawBlockScreenFrom(Image, Source, CopyHelpLine, true, Under);
    const TBlockKey K = ReadBlockKey();
    if (K.Ch == 0) {
      MoveFloating(K.Scan);
      continue;
    }
    switch (UpKey(K.Ch)) {
      case 'C':
        // Image is updated at once, so Esc afterwards keeps the clones already placed, and S saves
        // them.
        StampBlock(Result, Source, Under);
        Image = Result;
        break;
      case 'P':
        StampBlock(Result, Source, Under);
        Image = Result;
        return;
      case 'S': SaveSelection(Image); break;
      case 'F': BlockFontGlyph(Image); break;
      case 'O': Under = false; break;
      case 'U': Under = true; break;
      case KeyEsc: return;
      default: break;
    }
  }
}

// ---- block glyphs in TheDraw font files ----------------------------------------

namespace {

// Byte offsets inside a font header, used to patch the header in the file's bytes.
constexpr std::size_t BlockSizeAt = offsetof(TFontHeader, BlockSize);
constexpr std::size_t OffsetsAt = offsetof(TFontHeader, GlyphOffsets);
constexpr std::uint32_t NoGlyph = 0xFFFF;

// Writes V low byte first: 0x1234 gives 0x34, then 0x12. The caller keeps At+1 inside S.
void PutWord16(std::string& S, std::size_t At, std::uint32_t V) {
  S[At] = static_cast<char>(V & 0xFF);
  S[At + 1] = static_cast<char>((V >> 8) & 0xFF);
}

TFontHeader HeaderAt(const std::string& S, std::size_t At) {
  TFontHeader H;
  // The caller checks that a whole header remains. memcpy avoids reading a packed structure in
  // place.
  std::memcpy(&H, S.data() + At, sizeof H);
  return H;
}

bool HasSignature(const std::string& S) {
  if (S.size() < TdfSignatureSize) return false;
  TTDFont Sig;
  std::memcpy(&Sig, S.data(), sizeof Sig);
  return IsFontSignature(Sig);
}

}  // namespace

std::string BlockGlyphBytes(const TConsoleImageRec& Image, int L, int T, int R, int B, Byte FontType) {
  std::string G;
  // Width and height come first, then the rows. A Color font stores character and attribute for
  // each cell, and other types store only the character. A 2x1 block glyph is 2, 1, c1, c2, 0.
  G += static_cast<char>(R - L + 1);
  G += static_cast<char>(B - T + 1);
  for (int Y = T; Y <= B; ++Y) {
    for (int X = L; X <= R; ++X) {
      const TCharInfo Cell = OnPicture(X, Y) ? Image.At(X, Y) : TCharInfo{7, ' '};
      // 0 would end the glyph and 13 its row: such a cell is kept as a blank.
      const Byte Ch = (Cell.Ch == 0 || Cell.Ch == 13) ? Byte{' '} : Cell.Ch;
      G += static_cast<char>(Ch);
      if (FontType == FontColor) G += static_cast<char>(Cell.Attr);
    }
    G += static_cast<char>(Y == B ? 0 : 13);
  }
  return G;
}

// FontNo counts from 1; 0 or a number past the last font chooses the last one. A missing
// signature, a short or invalid header, or a block running past the end returns Spot as
// constructed.
TFontSpot LocateFont(const std::string& File, Byte FontNo) {
  TFontSpot Spot;
  if (!HasSignature(File)) return Spot;
  // The whole collection is walked: a file that does not parse as whole
  // fonts to its last byte is not written into.
  std::size_t Pos = TdfSignatureSize;
  int Count = 0;
  TFontSpot Chosen, Last;
  while (Pos < File.size()) {
    // The subtraction cannot underflow, because the loop holds Pos below the size.
    if (File.size() - Pos < TdfHeaderSize) return Spot;
    const TFontHeader H = HeaderAt(File, Pos);
    if (!IsValidFontHeader(H)) return Spot;
    const std::uint16_t Size = FontWord(H.BlockSize);
    if (File.size() - Pos - TdfHeaderSize < Size) return Spot;
    ++Count;
    Last.Status = TGlyphInsert::Done;
    Last.HeaderPos = Pos;
    Last.FontType = H.FontType;
    Last.BlockSize = Size;
    if (Count == FontNo) Chosen = Last;
    Pos += TdfHeaderSize + Size;
  }
  if (Count == 0) {
    Spot.Status = TGlyphInsert::NoSuchFont;
    return Spot;
  }
  if (FontNo == 0 || FontNo > Count) Chosen = Last;
  // Only the chosen font's type is checked; other fonts may be of any type.
  if (Chosen.FontType != FontBlock && Chosen.FontType != FontColor) Chosen.Status = TGlyphInsert::WrongFontType;
  return Chosen;
}

TGlyphInsert InsertGlyph(std::string& File, const TFontSpot& Spot, Byte Ch, const std::string& Glyph) {
  if (Spot.Status != TGlyphInsert::Done) return Spot.Status;
  // The offset table has one entry per character from 33 on, so 'A' (65) is entry 32, at OffsetsAt
  // + 64.
  if (Ch < 33 || Ch > 126) return TGlyphInsert::WrongFontType;
  // The new glyph starts where the block ends; that offset must not read as
  // "no glyph" (0xFFFF), and the grown block must still fit in 16 bits.
  const std::uint32_t Offset = Spot.BlockSize;
  const std::uint32_t NewSize = Offset + static_cast<std::uint32_t>(Glyph.size());
  if (Offset >= NoGlyph || NewSize > 0xFFFF) return TGlyphInsert::FontFull;
  // A collection the editor could not open again is not made.
  if (File.size() + Glyph.size() > TdfMaxFileBytes) return TGlyphInsert::FileFull;
  const std::size_t End = Spot.HeaderPos + TdfHeaderSize + Spot.BlockSize;
  // The glyph goes at the end of this font's block. Fonts after it shift along whole, and only
  // this font's header is patched.
  File.insert(End, Glyph);
  PutWord16(File, Spot.HeaderPos + OffsetsAt + 2 * (Ch - 33), Offset);
  PutWord16(File, Spot.HeaderPos + BlockSizeAt, NewSize);
  return TGlyphInsert::Done;
}

// ---- save, glyph and paste ------------------------------------------------------

std::string SelectionAnsiText(const TConsoleImageRec& Image) {
  const TRect R = Ordered(Selection);
  std::string Out;
  TColorTracker T;  // no attribute written yet: the first cell always gets its colours
  // Clamped to the picture, so a selection can never read beyond 80x25.
  AnsiText(Out, T, Image, std::max(R.L, 1), std::max(R.T, 1), std::min(R.R, PictureCols), std::min(R.B, PictureRows),
           {"\n", true});
  return Out;
}

void SaveSelection(TConsoleImageRec Image) {
  std::error_code Err;
  const std::string Here = std::filesystem::current_path(Err).string();
  // The dialog starts in the current directory, or "." when that cannot be found.
  const std::string Name = SaveFileDialog(" Save Selection ", "selection.ans", Err ? "." : Here, "*.ans");
  if (Name.empty()) return;
  // A file that cannot be written is told; the old file of that name, if
  // any, is kept whole.
  if (!WriteWithinMemory([&] { return WriteFileSafely(Name, SelectionAnsiText(Image)); }))
    ShowMsgBox(0, FileWriteError);
}

namespace {

// Why a font file takes no glyph, for the user.
const char* RefusalText(TGlyphInsert Why) {
  switch (Why) {
    case TGlyphInsert::WrongFontType: return "Only Block and Color fonts take a glyph!";
    case TGlyphInsert::FontFull: return "No room left in this font!";
    case TGlyphInsert::FileFull: return TdfTooLargeText;
    // NoSuchFont, and a file that does not parse, fall through to the default text.
    default: return "Not a TheDraw font file!";
  }
}

// The whole font file, or false when it is no regular file, may not be
// written or cannot be read.
bool ReadWholeFontFile(const std::string& Name, std::string& Bytes) {
  // Write access is checked first, so a read-only file is refused before it is read.
  return access(Name.c_str(), W_OK) == 0 && ReadChosenFile(Name, Bytes);
}

void BlockFontGlyph(const TConsoleImageRec& Image) {
  // Both values are captured before anything is reloaded. LoadFontFile runs whether or not the
  // glyph went in, and the old font is restored only when it still exists.
  const bool SameFile = TdfFileName == BlockFontFile;
  const Byte Font = TdfCurFont;
  BlockToFontChar(Image);
  // Loading makes the last font of the file current; the font in use
  // before stays the current one.
  if (LoadFontFile(BlockFontFile) && SameFile && Font >= 1 && Font <= TdfFontCount) SelectFont(Font);
}

}  // namespace

bool BlockToFontChar(const TConsoleImageRec& Image) {
  if (BlockFontFile.empty()) {
    ShowMsgBox(0, "No Font Selected!");
    return false;
  }
  const TRect R = Ordered(Selection);
  const std::string Map = GetFontGlyphMap();
  // Up to 94 characters, one for each of 33..126, shown in two rows of 47.
  WriteXY(16, 20, 3, Map.substr(0, 47));
  if (Map.size() > 47) WriteXY(16, 21, 3, Map.substr(47, 47));
  const std::optional<Byte> Picked = PickTdfChar('!');
  if (!Picked) return false;
  const Byte Ch = *Picked;
  // The map holding Ch at its own place means the glyph exists, so the user confirms before it is
  // replaced.
  if (Map.size() > static_cast<std::size_t>(Ch - 33) && static_cast<Byte>(Map[Ch - 33]) == Ch &&
      !ShowMsgBox(1, "Character exists. Proceed?"))
    return false;
  std::string File;
  if (!ReadWholeFontFile(BlockFontFile, File)) {
    ShowMsgBox(0, FileWriteError);
    return false;
  }
  // The glyph goes into the font in use when the font unit holds this file.
  const TFontSpot Spot = LocateFont(File, TdfFileName == BlockFontFile ? TdfCurFont : 0);
  TGlyphInsert Result = Spot.Status;
  if (Result == TGlyphInsert::Done)
    Result = InsertGlyph(File, Spot, Ch, BlockGlyphBytes(Image, R.L, R.T, R.R, R.B, Spot.FontType));
  if (Result != TGlyphInsert::Done) {
    ShowMsgBox(0, RefusalText(Result));
    return false;
  }
  // Pauses before the file is replaced on disk.
  WriteXY(16, 22, 3, PausePrompt);
  ReadBlockKey();
  if (ReplaceFontFile(BlockFontFile, File)) return true;
  ShowMsgBox(0, FileWriteError);
  return false;
}

bool PasteFromFile(const std::string& FileName) {
  SetTextAttr(7);
  ClearScreen();
  TConsoleImageRec Picture{};
  // Picture starts cleared, so whatever the loader leaves unset stays blank.
  ClearImage(Picture);
  RecSauceInfo Sauce{};
  LoadAnsiScreen(FileName, Picture, Sauce);
  {
    const TSavedCursor Kept;
    RestoreScreen(Picture);
  }
  for (;;) {
    // The user moves Selection over the loaded picture; Esc returns false with WorkImage
    // untouched.
    DrawBlockScreen(Picture, PasteHelpLine, false, false);
    const TBlockKey K = ReadBlockKey();
    if (K.Ch == 0) {
      MoveFloating(K.Scan);
      continue;
    }
    if (K.Ch == KeyEsc) return false;
    if (K.Ch == KeyEnter) break;
  }
  // The rectangle chosen on Picture goes into WorkImage at SourceBlock's top-left corner, at the
  // size of Selection. Pairs off the picture are skipped.
  const TRect Dst = Ordered(SourceBlock);
  const TRect Src = Ordered(Selection);
  for (int J = 0; J <= Src.B - Src.T; ++J)
    for (int I = 0; I <= Src.R - Src.L; ++I)
      if (OnPicture(Src.L + I, Src.T + J) && OnPicture(Dst.L + I, Dst.T + J))
        WorkImage.At(Dst.L + I, Dst.T + J) = Picture.At(Src.L + I, Src.T + J);
  return true;
}
