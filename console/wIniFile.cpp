// INI settings files, kept as their lines so that saving changes only the
// lines written to.
#include "wIniFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <utility>

#include "wFileIO.h"
#include "wIniFileSeams.h"
#include "wSafeWrite.h"
#include "wStrUtil.h"

namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

std::string_view Trim(std::string_view S) {
  while (!S.empty() && IsBlank(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsBlank(S.back())) S.remove_suffix(1);
  return S;
}

char Lower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

bool SameName(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t I = 0; I < A.size(); ++I)
    if (Lower(A[I]) != Lower(B[I])) return false;
  return true;
}

// What one line of the file is.
struct TParsed {
  enum { Other, Section, Key } Kind = Other;
  std::string_view Name;   // section or key name
  std::string_view Value;  // a key's value
};

TParsed Parse(std::string_view Line) {
  TParsed P;
  const std::string_view T = Trim(Line);
  if (T.empty() || T[0] == ';' || T[0] == '#') return P;
  if (T[0] == '[') {
    const std::size_t Close = T.find(']');
    if (Close == std::string_view::npos) return P;
    P.Kind = TParsed::Section;
    P.Name = Trim(T.substr(1, Close - 1));
    return P;
  }
  const std::size_t Eq = T.find('=');
  if (Eq == std::string_view::npos) return P;
  P.Name = Trim(T.substr(0, Eq));
  if (P.Name.empty()) return P;
  P.Kind = TParsed::Key;
  P.Value = Trim(T.substr(Eq + 1));
  return P;
}

// Whether S is a valid way of writing 0 in the number syntax of StrToNum,
// which gives 0 for invalid text as well.
bool IsZeroNumber(std::string_view S) {
  std::size_t I = 0;
  while (I < S.size() && IsBlank(S[I])) ++I;
  if (I < S.size() && (S[I] == '-' || S[I] == '+')) ++I;
  if (I < S.size() && (S[I] == '$' || S[I] == 'X' || S[I] == 'x' || S[I] == '%' || S[I] == '&'))
    ++I;
  else if (I + 1 < S.size() && S[I] == '0' && (S[I + 1] == 'x' || S[I + 1] == 'X'))
    I += 2;
  std::size_t Digits = 0;
  for (; I < S.size() && S[I] != '\0'; ++I, ++Digits)
    if (S[I] != '0') return false;
  return Digits > 0;
}

enum class TFileRead { Absent, Refused, Read };

// Read as a picked file is (ReadChosenFile: the open never waits, and only
// a regular file is read), at most IniMaxSize bytes of it. A name that holds
// anything else, or a file too big, is refused: it is never written over.
TFileRead ReadSettingsFile(const std::string& Name, std::string& Data) {
  Data.clear();
  struct stat St {};
  if (stat(Name.c_str(), &St) != 0)
    return errno == ENOENT || errno == ENOTDIR ? TFileRead::Absent : TFileRead::Refused;
  // A file too big is refused from its size, without reading it.
  if (S_ISREG(St.st_mode) && static_cast<std::uint64_t>(St.st_size) > IniMaxSize) return TFileRead::Refused;
  if (ReadChosenFile(Name, Data) && Data.size() <= IniMaxSize) return TFileRead::Read;
  Data.clear();
  return stat(Name.c_str(), &St) != 0 && (errno == ENOENT || errno == ENOTDIR) ? TFileRead::Absent
                                                                               : TFileRead::Refused;
}

// What tests run between the check of the name and the write (wIniFileSeams.h).
std::function<void(const std::string&)> WriteCheckedSeam;

// Writes Data as the whole new text of Name, through the one safe write: a
// write that fails leaves the old file whole. Only a regular file of its
// own, or no file at all, is written: a link (a dangling one too) is read
// through but belongs to someone else, and anything else under that name is
// left alone. The write takes the name as it is too, so a link put under it
// after this check is never written through: it fails the write, or, put
// there later still, is replaced by the new file.
bool WriteSettingsFile(const std::string& Name, std::string_view Data) {
  struct stat St {};
  if (lstat(Name.c_str(), &St) == 0) {
    if (!S_ISREG(St.st_mode) || St.st_size > static_cast<off_t>(IniMaxSize)) return false;
  } else if (errno != ENOENT) {
    return false;
  }
  if (WriteCheckedSeam) WriteCheckedSeam(Name);
  return WriteFileSafely(Name, Data, TSaveName::AsGiven);
}

}  // namespace

void SetIniWriteCheckedSeam(std::function<void(const std::string& FileName)> Seam) {
  WriteCheckedSeam = std::move(Seam);
}

TIniFile::TIniFile(std::string FileName) : Name(std::move(FileName)) {
  std::string Data;
  switch (ReadSettingsFile(Name, Data)) {
    case TFileRead::Absent: return;
    case TFileRead::Refused: Refuse = true; return;
    case TFileRead::Read: SetText(Data); return;
  }
}

void TIniFile::SetText(std::string_view Data) {
  Lines.clear();
  NewEol = "\n";
  bool EolSeen = false;
  std::size_t Start = 0;
  while (Start < Data.size()) {
    const std::size_t End = Data.find_first_of("\r\n", Start);
    TLine L;
    if (End == std::string_view::npos) {
      L.Text = Data.substr(Start);
      Start = Data.size();
    } else {
      L.Text = Data.substr(Start, End - Start);
      const bool CrLf = Data[End] == '\r' && End + 1 < Data.size() && Data[End + 1] == '\n';
      L.Eol = CrLf ? "\r\n" : std::string(1, Data[End]);
      if (!EolSeen) NewEol = L.Eol;
      EolSeen = true;
      Start = End + L.Eol.size();
    }
    Lines.push_back(std::move(L));
  }
}

std::string TIniFile::Text() const {
  std::string Data;
  for (const TLine& L : Lines) Data += L.Text + L.Eol;
  return Data;
}

std::ptrdiff_t TIniFile::FindKey(std::string_view Section, std::string_view Key) const {
  bool In = Section.empty();  // lines before the first header have no section name
  for (std::size_t I = 0; I < Lines.size(); ++I) {
    const TParsed P = Parse(Lines[I].Text);
    if (P.Kind == TParsed::Section) In = SameName(P.Name, Section);
    if (In && P.Kind == TParsed::Key && SameName(P.Name, Key)) return static_cast<std::ptrdiff_t>(I);
  }
  return -1;
}

std::ptrdiff_t TIniFile::FindSection(std::string_view Section) const {
  for (std::size_t I = 0; I < Lines.size(); ++I) {
    const TParsed P = Parse(Lines[I].Text);
    if (P.Kind == TParsed::Section && SameName(P.Name, Section)) return static_cast<std::ptrdiff_t>(I);
  }
  return -1;
}

std::string TIniFile::ReadString(std::string_view Section, std::string_view Key,
                                 std::string_view Default) const {
  const std::ptrdiff_t I = FindKey(Section, Key);
  if (I < 0) return std::string(Default);
  return std::string(Parse(Lines[static_cast<std::size_t>(I)].Text).Value);
}

std::int32_t TIniFile::ReadInteger(std::string_view Section, std::string_view Key,
                                   std::int32_t Default) const {
  const std::ptrdiff_t I = FindKey(Section, Key);
  if (I < 0) return Default;
  const std::string_view V = Parse(Lines[static_cast<std::size_t>(I)].Text).Value;
  const std::int32_t N = StrToNum(V);
  if (N != 0 || IsZeroNumber(V)) return N;
  return Default;
}

bool TIniFile::ReadBool(std::string_view Section, std::string_view Key, bool Default) const {
  const std::ptrdiff_t I = FindKey(Section, Key);
  if (I < 0) return Default;
  const std::string_view V = Parse(Lines[static_cast<std::size_t>(I)].Text).Value;
  if (V.empty()) return Default;
  return V[0] == '1';
}

void TIniFile::InsertLine(std::size_t At, std::string Text) {
  if (At == Lines.size() && !Lines.empty() && Lines.back().Eol.empty()) Lines.back().Eol = NewEol;
  Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(At), TLine{std::move(Text), NewEol});
}

void TIniFile::WriteString(std::string_view Section, std::string_view Key, std::string_view Value) {
  std::string V;
  for (char C : Value)
    if (C != '\r' && C != '\n') V += C;

  const std::ptrdiff_t KeyLine = FindKey(Section, Key);
  if (KeyLine >= 0) {
    TLine& L = Lines[static_cast<std::size_t>(KeyLine)];
    const TParsed P = Parse(L.Text);
    if (P.Value != V) L.Text = std::string(P.Name) + "=" + V;
    return;
  }
  const std::string Entry = std::string(Key) + "=" + V;
  const std::ptrdiff_t Header = FindSection(Section);
  if (Header >= 0) {
    // After the last key of the section, or right after its header.
    std::size_t At = static_cast<std::size_t>(Header) + 1;
    for (std::size_t I = At; I < Lines.size(); ++I) {
      const TParsed P = Parse(Lines[I].Text);
      if (P.Kind == TParsed::Section) break;
      if (P.Kind == TParsed::Key) At = I + 1;
    }
    InsertLine(At, Entry);
    return;
  }
  if (!Lines.empty() && !Trim(Lines.back().Text).empty()) InsertLine(Lines.size(), "");
  InsertLine(Lines.size(), "[" + std::string(Section) + "]");
  InsertLine(Lines.size(), Entry);
}

void TIniFile::WriteInteger(std::string_view Section, std::string_view Key, std::int32_t Value) {
  WriteString(Section, Key, std::to_string(Value));
}

void TIniFile::WriteBool(std::string_view Section, std::string_view Key, bool Value) {
  WriteString(Section, Key, Value ? "1" : "0");
}

bool TIniFile::UpdateFile() const {
  if (Refuse) return false;
  const std::string Data = Text();
  if (Data.size() > IniMaxSize) return false;
  return WriteSettingsFile(Name, Data);
}

const char* TIniFile::WriteFailure() const {
  return !Refuse && Text().size() > IniMaxSize ? SettingsTooLargeError : SettingsWriteError;
}
