// TheDraw font collections and the glyph renderers of the current font.
#include "wTDF.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "wConsole.h"
#include "wFileIO.h"
#include "wImageBuf.h"
#include "wSafeWrite.h"
#include "wStrUtil.h"

std::string TdfFileName;
TTDFont TdfSignature{};
std::vector<TFontRecord> TdfFonts;
Byte TdfFontCount = 0;
Byte TdfCurFont = 1;
TFontHeader TdfHeader{};
std::string TdfGlyphMap;
Byte TdfGlyphW = 0;
Byte TdfGlyphH = 0;
bool TdfGlyphFailed = false;

void ResetFontState() {
  TdfFileName.clear();
  TdfSignature = TTDFont{};
  TdfFonts.clear();
  TdfFontCount = 0;
  TdfCurFont = 1;
  TdfHeader = TFontHeader{};
  TdfGlyphMap.clear();
  TdfGlyphW = 0;
  TdfGlyphH = 0;
  TdfGlyphFailed = false;
}

namespace {

constexpr char SignatureText[] = "TheDraw FONTS file";
constexpr char OpenError[] = "Error Opening File!";

// ---- file access --------------------------------------------------------------
// Collections are only read through read-only descriptors, and only when
// they are regular files (OpenChosenFile: a FIFO or a device put in their
// place cannot make a read wait); every write builds the collection's whole
// new bytes and replaces the file safely.

class TFd {
 public:
  explicit TFd(int F) : Fd(F) {}
  ~TFd() {
    if (Fd >= 0) close(Fd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return Fd; }
  bool Ok() const { return Fd >= 0; }
  // Closes now; false when the close reports an error (a write that failed late).
  bool Close() {
    const int F = Fd;
    Fd = -1;
    return F < 0 || close(F) == 0;
  }

 private:
  int Fd;
};

// Reads up to Count bytes at Pos into Buf (fewer at the end of the file);
// false on a read error.
bool ReadAt(int Fd, std::int64_t Pos, std::size_t Count, std::vector<Byte>& Buf) {
  Buf.resize(Count);
  std::size_t Got = 0;
  while (Got < Count) {
    const ssize_t N = pread(Fd, Buf.data() + Got, Count - Got, static_cast<off_t>(Pos + static_cast<std::int64_t>(Got)));
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) return false;
    if (N == 0) break;
    Got += static_cast<std::size_t>(N);
  }
  Buf.resize(Got);
  return true;
}

// True when both names lead to one existing file.
bool SameFile(const std::string& A, const std::string& B) {
  struct stat SA {}, SB {};
  if (A.empty() || B.empty() || stat(A.c_str(), &SA) != 0 || stat(B.c_str(), &SB) != 0) return false;
  return SA.st_dev == SB.st_dev && SA.st_ino == SB.st_ino;
}

std::string_view AsBytes(const std::vector<Byte>& B) {
  return std::string_view(reinterpret_cast<const char*>(B.data()), B.size());
}

// An existing collection is only edited when its owner lets this user write
// it: a read-only collection stays as it is, as it would for an edit in place.
bool CollectionWritable(const std::string& Name) {
  struct stat St {};
  return stat(Name.c_str(), &St) == 0 && S_ISREG(St.st_mode) && access(Name.c_str(), W_OK) == 0;
}

bool HaveCurrentFont() {
  return TdfFontCount > 0 && TdfCurFont >= 1 && TdfCurFont <= TdfFontCount && TdfCurFont <= TdfFonts.size();
}

const TFontRecord& CurrentRecord() { return TdfFonts[TdfCurFont - 1]; }

}  // namespace

// ---- pure byte-level routines ------------------------------------------------------

bool IsValidFontHeader(const TFontHeader& Header) {
  return Header.Signature[0] == 0x55 && Header.Signature[2] == 0x00 && Header.Signature[3] == 0xFF;
}

bool IsFontSignature(const TTDFont& Sig) {
  return UpperStr(std::string_view(Sig.Text, sizeof Sig.Text)) == "THEDRAW FONTS FILE";
}

std::uint16_t FontWord(const Byte Pair[2]) { return HexBytesToWord(Pair[1], Pair[0]); }

std::uint16_t GlyphOffset(const TFontHeader& Header, Byte Ch) {
  if (Ch < 33 || Ch > 126) return 0xFFFF;
  return FontWord(&Header.GlyphOffsets[(Ch - 33) * 2]);
}

std::int64_t GlyphFilePosition(std::int32_t FontPosition, const TFontHeader& Header, Byte Ch) {
  const std::uint16_t Offset = GlyphOffset(Header, Ch);
  if (Offset == 0xFFFF) return -1;
  return static_cast<std::int64_t>(FontPosition) + static_cast<std::int64_t>(TdfHeaderSize) + Offset;
}

std::string BuildGlyphMap(const TFontHeader& Header) {
  std::string Map(94, static_cast<char>(249));
  for (int Ch = 33; Ch <= 126; ++Ch)
    if (GlyphOffset(Header, static_cast<Byte>(Ch)) != 0xFFFF) Map[Ch - 33] = static_cast<char>(Ch);
  return Map;
}

std::string FontHeaderName(const TFontHeader& Header) {
  return std::string(Header.FontName, Header.NameLen > 12 ? 12 : Header.NameLen);
}

bool ParseFontCollection(const Byte* Data, std::size_t Size, TTDFont& Sig, std::vector<TFontRecord>& Fonts) {
  Fonts.clear();
  if (Size < TdfSignatureSize) return false;
  TTDFont S;
  std::memcpy(&S, Data, sizeof S);
  if (!IsFontSignature(S)) return false;
  Sig = S;
  std::size_t Pos = TdfSignatureSize;
  while (Pos + TdfHeaderSize <= Size && Fonts.size() < TdfMaxFonts) {
    TFontHeader H;
    std::memcpy(&H, Data + Pos, sizeof H);
    const std::size_t Start = Pos;
    Pos += TdfHeaderSize;
    if (!IsValidFontHeader(H)) continue;
    Fonts.push_back(TFontRecord{FontHeaderName(H), static_cast<std::int32_t>(Start), H.FontType});
    Pos += FontWord(H.BlockSize);
  }
  return true;
}

bool DecodeGlyph(const Byte* Data, std::size_t Size, bool Color, TGlyph& Glyph) {
  Glyph = TGlyph{};
  if (Size < 2) return false;
  Glyph.Width = Data[0];
  Glyph.Height = Data[1];
  int Col = 0, Row = 0;
  for (std::size_t I = 2; I < Size;) {
    const Byte C = Data[I++];
    if (C == 0) {
      Glyph.Ended = true;
      break;
    }
    if (C == 13) {
      ++Row;
      Col = 0;
      continue;
    }
    Byte A = 0;
    if (Color) {
      if (I >= Size) break;
      A = Data[I++];
    }
    Glyph.Cells.push_back(TGlyphCell{Col++, Row, C, A});
  }
  return true;
}

std::vector<Byte> EmptyFontFileBytes(std::string_view FontName, Byte FontType) {
  TTDFont Sig{};
  Sig.Len = 19;
  std::memcpy(Sig.Text, SignatureText, sizeof Sig.Text);
  Sig.Eof = 26;
  TFontHeader H{};
  H.Signature[0] = 0x55;
  H.Signature[1] = 0xAA;
  H.Signature[2] = 0x00;
  H.Signature[3] = 0xFF;
  H.NameLen = 12;
  const std::string Name = PadRight(FontName.substr(0, 12), 12, ' ');
  std::memcpy(H.FontName, Name.data(), 12);
  H.FontType = FontType;
  H.Spacing = 1;
  std::memset(H.GlyphOffsets, 0xFF, sizeof H.GlyphOffsets);
  std::vector<Byte> Bytes(TdfSignatureSize + TdfHeaderSize);
  std::memcpy(Bytes.data(), &Sig, sizeof Sig);
  std::memcpy(Bytes.data() + sizeof Sig, &H, sizeof H);
  return Bytes;
}

// ---- collection files ---------------------------------------------------------------

namespace {

// The header becomes the current one for font Index.
void TakeHeader(Byte Index, const TFontHeader& Header) {
  TdfHeader = Header;
  TdfCurFont = Index;
  TdfGlyphMap = BuildGlyphMap(Header);
}

}  // namespace

bool LoadFontFile(const std::string& FileName) {
  std::string File;
  if (!ReadChosenFile(FileName, File)) {
    // A missing name, or anything but a regular file, is no collection; a
    // collection that cannot be read says so.
    if (LastIOResult != 2 && LastIOResult != 3) WriteLine(OpenError);
    return false;
  }
  const Byte* Bytes = reinterpret_cast<const Byte*>(File.data());
  TTDFont Sig{};
  std::vector<TFontRecord> Fonts;
  // Nothing is taken over unless the file holds at least one font: the
  // collection loaded before stays usable, its file name included.
  if (!ParseFontCollection(Bytes, File.size(), Sig, Fonts) || Fonts.empty()) return false;
  TdfFileName = FileName;
  TdfSignature = Sig;
  TdfFonts = std::move(Fonts);
  TdfFontCount = static_cast<Byte>(TdfFonts.size());
  TFontHeader H;
  std::memcpy(&H, Bytes + TdfFonts.back().Position, sizeof H);
  TakeHeader(TdfFontCount, H);
  return true;
}

bool SelectFont(Byte Index) {
  if (Index < 1 || Index > TdfFontCount || Index > TdfFonts.size()) return false;
  TFd F(OpenChosenFile(TdfFileName));
  if (!F.Ok()) {
    WriteLine(OpenError);
    return false;
  }
  std::vector<Byte> Buf;
  if (!ReadAt(F.Get(), TdfFonts[Index - 1].Position, TdfHeaderSize, Buf) || Buf.size() < TdfHeaderSize)
    return false;
  std::memcpy(&TdfHeader, Buf.data(), TdfHeaderSize);
  if (!IsValidFontHeader(TdfHeader)) return false;
  TakeHeader(Index, TdfHeader);
  return true;
}

bool WriteFontHeader() {
  if (!HaveCurrentFont()) return false;
  std::string Bytes;
  if (!ReadChosenFile(TdfFileName, Bytes) || !CollectionWritable(TdfFileName)) {
    WriteLine(OpenError);
    return false;
  }
  const std::size_t At = static_cast<std::size_t>(CurrentRecord().Position);
  // A file cut short since it was listed has no header there to replace.
  bool Written = At + TdfHeaderSize <= Bytes.size();
  if (Written) {
    std::memcpy(Bytes.data() + At, &TdfHeader, TdfHeaderSize);
    Written = ReplaceFontFile(TdfFileName, Bytes);
  }
  if (!Written) WriteLine(OpenError);
  return Written;
}

namespace {

// Changes the current header and writes it back. A header that could not
// be written is put back as it was: nothing shows, or later writes, an edit
// the file does not hold.
template <typename TChange>
bool EditHeader(TChange Change) {
  const TFontHeader Was = TdfHeader;
  Change(TdfHeader);
  if (WriteFontHeader()) return true;
  TdfHeader = Was;
  return false;
}

}  // namespace

bool SetFontName(std::string_view Name) {
  Name = Name.substr(0, 12);
  return EditHeader([Name](TFontHeader& H) {
    std::memset(H.FontName, 0, sizeof H.FontName);
    std::memcpy(H.FontName, Name.data(), Name.size());
    H.NameLen = static_cast<Byte>(Name.size());
  });
}

bool SetFontSpacing(Byte Spacing) {
  return EditHeader([Spacing](TFontHeader& H) { H.Spacing = Spacing; });
}

bool SetFontType(Byte FontType) {
  if (FontType > 2) return false;
  return EditHeader([FontType](TFontHeader& H) { H.FontType = FontType; });
}

std::string GetFontTypeName() {
  switch (TdfHeader.FontType) {
    case FontOutline: return "Outline";
    case FontBlock: return "Block";
    case FontColor: return "Color";
    default: return "Unknown";
  }
}

std::string GetFontGlyphMap() { return TdfGlyphMap.size() == 94 ? TdfGlyphMap : BuildGlyphMap(TdfHeader); }

std::string ByteToHex2(Byte Value) {
  static const char Digits[] = "0123456789ABCDEF";
  return std::string{Digits[Value >> 4], Digits[Value & 15]};
}

std::uint16_t HexBytesToWord(Byte Hi, Byte Lo) {
  const std::string Text = ByteToHex2(Hi) + ByteToHex2(Lo);
  std::uint16_t V = 0;
  for (char C : Text) V = static_cast<std::uint16_t>(V * 16 + (C <= '9' ? C - '0' : C - 'A' + 10));
  return V;
}

bool CreateFontFile(const std::string& FileName, std::string_view FontName, Byte FontType) {
  if (FileName.empty()) return false;
  return WriteFileSafely(FileName, AsBytes(EmptyFontFileBytes(FontName, FontType)));
}

bool ExportFont(const std::string& FileName) {
  // Writing the open collection over itself would cut it to this one font
  // while the font list still describes the whole file.
  if (!HaveCurrentFont() || FileName.empty() || SameFile(FileName, TdfFileName)) return false;
  std::vector<Byte> Block;
  {
    TFd Src(OpenChosenFile(TdfFileName));
    if (!Src.Ok()) {
      WriteLine(OpenError);
      return false;
    }
    if (!ReadAt(Src.Get(), CurrentRecord().Position + static_cast<std::int64_t>(TdfHeaderSize),
                FontWord(TdfHeader.BlockSize), Block))
      return false;
  }
  std::vector<Byte> Out(sizeof TdfSignature + sizeof TdfHeader);
  std::memcpy(Out.data(), &TdfSignature, sizeof TdfSignature);
  std::memcpy(Out.data() + sizeof TdfSignature, &TdfHeader, sizeof TdfHeader);
  Out.insert(Out.end(), Block.begin(), Block.end());
  if (WriteFileSafely(FileName, AsBytes(Out))) return true;
  WriteLine(OpenError);
  return false;
}

TFontMerge AppendFontFile(const std::string& FileName) {
  if (TdfFileName.empty() || SameFile(FileName, TdfFileName)) return TFontMerge::Failed;
  std::string Bytes;
  if (!ReadChosenFile(FileName, Bytes)) {
    WriteLine(OpenError);
    return TFontMerge::Failed;
  }
  TTDFont Sig;
  if (Bytes.size() < TdfSignatureSize) return TFontMerge::Failed;
  std::memcpy(&Sig, Bytes.data(), sizeof Sig);
  if (!IsFontSignature(Sig)) return TFontMerge::Failed;
  std::string Grown;
  if (!ReadChosenFile(TdfFileName, Grown) || !CollectionWritable(TdfFileName)) {
    WriteLine(OpenError);
    return TFontMerge::Failed;
  }
  // A collection the editor could not open again is not made.
  if (Grown.size() + (Bytes.size() - TdfSignatureSize) > TdfMaxFileBytes) return TFontMerge::TooLarge;
  Grown.append(Bytes, TdfSignatureSize, std::string::npos);
  return ReplaceFontFile(TdfFileName, Grown) ? TFontMerge::Done : TFontMerge::Failed;
}

bool ReplaceFontFile(const std::string& FileName, std::string_view Bytes) {
  // Through a link the edit reaches the collection it names, as the font
  // list read it; the link itself stays (the safe write follows it).
  if (Bytes.size() > TdfMaxFileBytes || !CollectionWritable(FileName)) return false;
  return WriteFileSafely(FileName, Bytes);
}

void SetFontTypeByName(std::string_view Name) {
  const std::string U = UpperStr(Name);
  if (U == "OUTLINE") SetFontType(0);
  else if (U == "BLOCK") SetFontType(1);
  else if (U == "COLOR") SetFontType(2);
}

bool IsFontFile(const std::string& FileName) {
  TFd F(OpenChosenFile(FileName));
  if (!F.Ok()) {
    WriteLine(OpenError);
    return false;
  }
  std::vector<Byte> B;
  if (!ReadAt(F.Get(), 0, 24, B) || B.size() < 24) return false;
  return B[0] == 19 && std::memcmp(&B[1], SignatureText, 18) == 0 && B[19] == 26 && B[20] == 0x55 &&
         B[21] == 0xAA && B[22] == 0x00 && B[23] == 0xFF;
}

void DumpGlyphOffsets(const TFontHeader& Header) {
  std::string S;
  for (Byte B : Header.GlyphOffsets) S += ByteToHex2(B) + " ";
  WriteStr(S);
}

// ---- glyph rendering ---------------------------------------------------------------

namespace {

// How a glyph lookup ended.
enum class TGlyphRead { Drawn, NoGlyph, Failed };

// Reads and decodes the glyph of Ch of the current font. NoGlyph for a
// space or a character the font lacks; Failed when the collection does not
// open, cannot be read or no longer reaches the glyph's position (said at
// the cursor, as a collection that does not open is). The last glyph's
// size is set for every glyph read.
//
// Only the glyph's own bytes are read: a first step that holds nearly every
// glyph, then steps that double, until its end byte, the end of its font's
// glyph block or the end of the file. A glyph without its end byte thus
// costs at most the block (16-bit), however large a file put in the
// collection's place has grown.
TGlyphRead ReadGlyph(Byte Ch, bool Color, TGlyph& Glyph) {
  if (Ch == ' ') return TGlyphRead::NoGlyph;
  if (!HaveCurrentFont()) return TGlyphRead::Failed;
  TFd F(OpenChosenFile(TdfFileName));
  if (!F.Ok()) {
    WriteLine(OpenError);
    return TGlyphRead::Failed;
  }
  const std::int64_t Pos = GlyphFilePosition(CurrentRecord().Position, TdfHeader, Ch);
  if (Pos < 0) return TGlyphRead::NoGlyph;
  const std::int64_t BlockEnd = static_cast<std::int64_t>(CurrentRecord().Position) +
                                static_cast<std::int64_t>(TdfHeaderSize) + FontWord(TdfHeader.BlockSize);
  const std::size_t Room = Pos < BlockEnd ? static_cast<std::size_t>(BlockEnd - Pos) : 0;
  std::vector<Byte> Buf, Step;
  bool Ok = true;
  for (std::size_t Want = std::min<std::size_t>(4096, Room);; Want = std::min(Want * 2, Room)) {
    const std::size_t Had = Buf.size();
    Ok = ReadAt(F.Get(), Pos + static_cast<std::int64_t>(Had), Want - Had, Step);
    Buf.insert(Buf.end(), Step.begin(), Step.end());
    Ok = Ok && DecodeGlyph(Buf.data(), Buf.size(), Color, Glyph);
    if (!Ok || Glyph.Ended || Buf.size() < Want || Want == Room) break;
  }
  if (!Ok) {
    WriteLine(OpenError);
    return TGlyphRead::Failed;
  }
  TdfGlyphW = Glyph.Width;
  TdfGlyphH = Glyph.Height;
  return TGlyphRead::Drawn;
}

// The result of a glyph routine for a lookup that drew nothing.
Byte NoDrawResult(TGlyphRead R) { return R == TGlyphRead::NoGlyph ? 1 : 0; }

// What drawing a glyph did: the cells it stored, in order; where a cursor
// that wrote them one by one would stand (behind the last cell written, or at
// the glyph's column of the row the last row end moved to); and the
// attribute of the last Color cell read, dropped cells included (-1 when
// none was read), which the screen keeps as its text attribute.
struct TGlyphStrokes {
  std::vector<std::pair<int, int>> Cells;
  int EndX = 1;
  int EndY = 1;
  int LastAttr = -1;
  bool Drawn = false;  // a glyph was read and drawn (none for a space or a failure)
};

// The one glyph renderer: the cells of Glyph into Image from (X, Y), kept on
// the screen as the cursor keeps a corner there. Columns past 79 are
// dropped, and the drawing ends at the first row below 25. Color cells come
// in their own attributes, Block cells in Attr.
TGlyphStrokes PutGlyphCells(TConsoleImageRec& Image, int X, int Y, const TGlyph& Glyph, bool Color, Byte Attr) {
  X = std::clamp(X, 1, 80);
  Y = std::clamp(Y, 1, 25);
  TGlyphStrokes S;
  S.Drawn = true;
  S.EndX = X;
  S.EndY = Y;
  int CurRow = 0;
  for (const TGlyphCell& C : Glyph.Cells) {
    if (C.Row != CurRow) {
      if (Y + C.Row > 25) {
        if (Y + CurRow + 1 <= 25) {
          S.EndX = X;
          S.EndY = Y + CurRow + 1;
        }
        break;
      }
      CurRow = C.Row;
      S.EndX = X;
      S.EndY = Y + CurRow;
    }
    if (Color) S.LastAttr = C.Attr;
    const int Col = X + C.Col;
    if (Col > 79) continue;
    ImagePutChar(Image, Col, Y + CurRow, Color ? C.Attr : Attr, C.Ch);
    S.Cells.emplace_back(Col, Y + CurRow);
    S.EndX = Col + 1;
    S.EndY = Y + CurRow;
  }
  return S;
}

// Reads the glyph of Ch and draws it into Image; the strokes tell what it
// did. The result is the routines' width.
Byte RenderGlyph(TConsoleImageRec& Image, Byte X, Byte Y, Byte Attr, Byte Ch, bool Color, TGlyphStrokes& S) {
  TdfGlyphFailed = false;
  if (!IsValidFontHeader(TdfHeader)) return 0;
  TGlyph G;
  const TGlyphRead R = ReadGlyph(Ch, Color, G);
  TdfGlyphFailed = R == TGlyphRead::Failed;
  if (R != TGlyphRead::Drawn) return NoDrawResult(R);
  S = PutGlyphCells(Image, X, Y, G, Color, Attr);
  return G.Width;
}

// The screen shows the cells the renderer stored into a scratch image, each
// written as a cell (a line feed or backspace in a glyph is drawn, never
// obeyed), and is left with the cursor and text attribute of a glyph drawn
// cell by cell.
Byte DrawGlyph(Byte X, Byte Y, Byte Ch, bool Color) {
  TConsoleImageRec Scratch{};
  TGlyphStrokes S;
  const Byte W = RenderGlyph(Scratch, X, Y, GetTextAttr(), Ch, Color, S);
  if (!S.Drawn) return W;
  for (const auto& [Col, Row] : S.Cells) {
    const TCharInfo& Cell = Scratch.At(Col, Row);
    WriteXY(Col, Row, Cell.Attr, std::string(1, static_cast<char>(Cell.Ch)));
  }
  if (S.LastAttr >= 0) SetTextAttr(static_cast<Byte>(S.LastAttr));
  GotoXY(S.EndX, S.EndY);
  return W;
}

Byte PutGlyph(TConsoleImageRec& Image, Byte X, Byte Y, Byte Attr, Byte Ch, bool Color) {
  TGlyphStrokes S;
  return RenderGlyph(Image, X, Y, Attr, Ch, Color, S);
}

// One glyph of a text at (X, Y); the width it returns.
using TTextGlyph = Byte (*)(TConsoleImageRec* Image, Byte X, Byte Y, Byte Ch);

Byte ScreenBlock(TConsoleImageRec*, Byte X, Byte Y, Byte Ch) { return DrawBlockGlyph(X, Y, Ch); }
Byte ScreenColor(TConsoleImageRec*, Byte X, Byte Y, Byte Ch) { return DrawColorGlyph(X, Y, Ch); }
Byte ImageBlock(TConsoleImageRec* Image, Byte X, Byte Y, Byte Ch) {
  return PutBlockGlyph(*Image, X, Y, GetTextAttr(), Ch);
}
Byte ImageColor(TConsoleImageRec* Image, Byte X, Byte Y, Byte Ch) { return PutColorGlyph(*Image, X, Y, Ch); }

void FontText(TConsoleImageRec* Image, Byte X, Byte Y, std::string_view Text, bool Wrap) {
  if (Image == nullptr) GotoXY(X, Y);
  TTextGlyph Glyph = nullptr;
  if (TdfHeader.FontType == FontBlock) Glyph = Image ? ImageBlock : ScreenBlock;
  if (TdfHeader.FontType == FontColor) Glyph = Image ? ImageColor : ScreenColor;
  if (Glyph == nullptr) return;
  Byte Col = X, Row = Y;
  for (char Ch : Text) {
    const Byte W = Glyph(Image, Col, Row, static_cast<Byte>(Ch));
    Col = static_cast<Byte>(Col + W + TdfHeader.Spacing);
    if (Wrap && Col > 79) {
      Col = 1;
      Row = static_cast<Byte>(Row + TdfGlyphH + 1);
      if (Image == nullptr) GotoXY(Col, Row);
    }
  }
}

}  // namespace

// The screen routines test the header like the image routines, so the
// screen never shows a glyph that the layer does not get.
Byte DrawColorGlyph(Byte X, Byte Y, Byte Ch) { return DrawGlyph(X, Y, Ch, true); }
Byte DrawBlockGlyph(Byte X, Byte Y, Byte Ch) { return DrawGlyph(X, Y, Ch, false); }
Byte PutColorGlyph(TConsoleImageRec& Image, Byte X, Byte Y, Byte Ch) { return PutGlyph(Image, X, Y, 0, Ch, true); }
Byte PutBlockGlyph(TConsoleImageRec& Image, Byte X, Byte Y, Byte Attr, Byte Ch) {
  return PutGlyph(Image, X, Y, Attr, Ch, false);
}

void DrawFontText(Byte X, Byte Y, std::string_view Text) { FontText(nullptr, X, Y, Text, true); }
void DrawFontTextNoWrap(Byte X, Byte Y, std::string_view Text) { FontText(nullptr, X, Y, Text, false); }
void PutFontText(TConsoleImageRec& Image, Byte X, Byte Y, std::string_view Text) { FontText(&Image, X, Y, Text, true); }
void PutFontTextNoWrap(TConsoleImageRec& Image, Byte X, Byte Y, std::string_view Text) {
  FontText(&Image, X, Y, Text, false);
}
