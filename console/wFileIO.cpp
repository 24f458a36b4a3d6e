// File and path utilities.
#include "wFileIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>


// Result code of the last retried or chosen-file call, 0 on success; RetryIO, OpenChosenFile,
// ReadChosenFile and ReadChosenFileTail set it, and callers read it after a false return.
std::int32_t LastIOResult = 0;
// Access mode that OpenOnce reads through its low two bits; ResetRetry, RewriteRetry and CopyFile
// overwrite it, and FileCanOpen uses whatever value was left by the last of them.
Byte FileOpenMode = 2;

namespace {

// The result codes kept in LastIOResult; ResultOf and OpenFailure turn errno values into them.
constexpr std::int32_t kOk = 0;
constexpr std::int32_t kFileNotFound = 2;
constexpr std::int32_t kPathNotFound = 3;
constexpr std::int32_t kTooManyFiles = 4;
constexpr std::int32_t kAccessDenied = 5;
constexpr std::int32_t kBadHandle = 6;
constexpr std::int32_t kReadError = 100;
constexpr std::int32_t kWriteError = 101;
constexpr std::int32_t kNotOpen = 103;
constexpr std::int32_t kNotOpenForOutput = 105;

// Only "access denied" is retried, with a 100 ms pause after each denial, so a file that stays
// denied costs 20 tries and 2000 ms.
constexpr int kRetryAttempts = 20;
constexpr std::uint16_t kRetryPauseMs = 100;
// Cut trims built names to this length.
constexpr std::size_t kMaxStr = 255;

// Optional pause hook for RetryIO; while it is empty, SleepMS does the waiting.
TRetrySleepProc RetrySleep;

std::string Cut(std::string S) {
  if (S.size() > kMaxStr) S.resize(kMaxStr);
  return S;
}

// Folds only ASCII a-z, so case-blind comparisons here leave other bytes as they are.
std::string Upper(std::string S) {
  for (char& C : S)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return S;
}

// The result code for a failed call; Other for errors without a code of their own.
std::int32_t ResultOf(int Err, std::int32_t Other) {
  // errno 0 means success; any unlisted errno becomes the caller's Other code.
  switch (Err) {
    case 0: return kOk;
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return kAccessDenied;
    case EBADF: return kBadHandle;
    default: return Other;
  }
}

// The result code of a failed open. A missing file in a missing directory
// is "path not found"; errors without a code of their own give Other, never
// "access denied", which alone is worth waiting for.
std::int32_t OpenFailure(const std::string& Name, int Err, std::int32_t Other) {
  // For example, "a/b.txt" while "a/" is missing gives 3 rather than 2; a name without "/" has an
  // empty directory part and keeps 2.
  if (Err == ENOENT) {
    std::string Dir = PathPart(Name);
    if (!Dir.empty() && !DirExists(Dir)) return kPathNotFound;
  }
  return ResultOf(Err, Other);
}

bool IsDirectory(const std::string& Name) {
  struct stat St {};
  return stat(Name.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

// One attempt to open F in Mode. A file that only allows reading is opened
// for reading when the mode asks for reading and writing, so that files
// which are only read load whatever the program-wide mode says.
std::int32_t OpenOnce(TFile& F, Byte Mode) {
  CloseFile(F);
  // A directory is reported as missing and is never opened as a file.
  if (IsDirectory(F.Name)) return kFileNotFound;
  // The low bits select the access: 0 is read-only, 1 is write-only, and 2 or 3 is read-write.
  const int Access = Mode & 3;
  const int Flags = Access == 0 ? O_RDONLY : Access == 1 ? O_WRONLY : O_RDWR;
  int Fd = open(F.Name.c_str(), Flags | O_CLOEXEC);
  int Err = errno;
  bool ReadOnly = Access == 0;
  // Only permission-type refusals of a read-write open fall back to read-only; the file is then
  // flagged so that WriteBytes refuses it.
  if (Fd < 0 && Flags == O_RDWR && (Err == EACCES || Err == EPERM || Err == EROFS || Err == ETXTBSY)) {
    Fd = open(F.Name.c_str(), O_RDONLY | O_CLOEXEC);
    Err = errno;
    ReadOnly = true;
  }
  // Failures without a code of their own are read errors, so RetryIO does not repeat them.
  if (Fd < 0) return OpenFailure(F.Name, Err, kReadError);
  F.Fd = Fd;
  F.ReadOnly = ReadOnly;
  return kOk;
}

std::int32_t CreateOnce(TFile& F) {
  CloseFile(F);
  // A directory name gives "access denied", which RetryIO repeats, so RewriteRetry on a directory
  // waits out every try.
  if (IsDirectory(F.Name)) return kAccessDenied;
  // O_TRUNC empties an existing file at once; the 0666 permissions are further narrowed by the
  // process umask.
  int Fd = open(F.Name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (Fd < 0) return OpenFailure(F.Name, errno, kWriteError);
  F.Fd = Fd;
  F.ReadOnly = false;
  return kOk;
}

// Reads up to Bytes bytes, stopping early only at the end of the file.
std::int32_t ReadBytes(TFile& F, void* Buf, std::int64_t Bytes, std::int64_t& Got) {
  // Got is reset first, so a failing call reports zero bytes read.
  Got = 0;
  if (!F.IsOpen()) return kNotOpen;
  auto* P = static_cast<Byte*>(Buf);
  while (Got < Bytes) {
    // read may return fewer bytes than asked for, so the loop keeps going; each request is capped
    // at SSIZE_MAX.
    ssize_t N = read(F.Fd, P + Got, static_cast<std::size_t>(std::min<std::int64_t>(Bytes - Got, SSIZE_MAX)));
    if (N < 0) {
      if (errno == EINTR) continue;
      return ResultOf(errno, kReadError);
    }
    if (N == 0) break;
    Got += N;
  }
  return kOk;
}

std::int32_t WriteBytes(TFile& F, const void* Buf, std::int64_t Bytes, std::int64_t& Done) {
  Done = 0;
  if (!F.IsOpen()) return kNotOpen;
  // Files opened through the read-only fallback refuse every write with 105.
  if (F.ReadOnly) return kNotOpenForOutput;
  const auto* P = static_cast<const Byte*>(Buf);
  while (Done < Bytes) {
    ssize_t N = write(F.Fd, P + Done, static_cast<std::size_t>(std::min<std::int64_t>(Bytes - Done, SSIZE_MAX)));
    if (N < 0) {
      if (errno == EINTR) continue;
      return ResultOf(errno, kWriteError);
    }
    // A write that makes no progress counts as an error, so the loop cannot spin forever.
    if (N == 0) return kWriteError;
    Done += N;
  }
  return kOk;
}

}  // namespace

// A directory mask: "*" stands for any run of characters, "?" for any one
// character, every other character for itself (so a "[" in a name matches
// only itself).
bool MaskMatch(std::string_view Mask, std::string_view Name) {
  std::size_t M = 0, N = 0;
  // Star holds the mask position of the last "*" and Mark the name position it has swallowed up
  // to; each mismatch makes that star take one more character and retry. For "*.ans" against
  // "a.b.ans", the first "." fails at "b", the star grows to "a.b", and the match succeeds.
  std::size_t Star = std::string_view::npos, Mark = 0;
  while (N < Name.size()) {
    if (M < Mask.size() && (Mask[M] == '?' || Mask[M] == Name[N])) {
      ++M;
      ++N;
    } else if (M < Mask.size() && Mask[M] == '*') {
      Star = M++;
      Mark = N;
    } else if (Star != std::string_view::npos) {
      M = Star + 1;
      N = ++Mark;
    } else {
      return false;
    }
  }
  while (M < Mask.size() && Mask[M] == '*') ++M;
  // Trailing stars match nothing, so "" matches only a mask that is empty or all "*".
  return M == Mask.size();
}

namespace {

// IsDir, IsFile and Size stay false and 0 when stat fails, and both flags are false for other
// kinds of entry such as devices.
struct TDirEntry {
  std::string Name;
  bool IsDir = false;
  bool IsFile = false;
  std::int64_t Size = 0;
};

// The entries of the directory part of Mask whose names match its name part
// ("." and ".." left out), following symbolic links for their kind.
std::vector<TDirEntry> ListMatching(const std::string& Mask) {
  std::vector<TDirEntry> Out;
  const std::string Dir = PathPart(Mask);
  const std::string Pattern = NamePart(Mask);
  // An empty directory part means the current directory. Dir keeps its trailing "/", so Dir + Name
  // is the entry's path.
  DIR* D = opendir(Dir.empty() ? "." : Dir.c_str());
  if (D == nullptr) return Out;
  while (dirent* E = readdir(D)) {
    std::string Name = E->d_name;
    if (Name == "." || Name == "..") continue;
    if (!MaskMatch(Pattern, Name)) continue;
    TDirEntry Entry;
    Entry.Name = Name;
    struct stat St {};
    // stat follows links, so a broken link is listed as neither a file nor a directory.
    if (stat((Dir + Name).c_str(), &St) == 0) {
      Entry.IsDir = S_ISDIR(St.st_mode);
      Entry.IsFile = S_ISREG(St.st_mode);
      Entry.Size = St.st_size;
    }
    Out.push_back(std::move(Entry));
  }
  closedir(D);
  return Out;
}

std::string ExecutablePath() {
  // readlink does not add a terminator, hence the explicit length. Any failure gives "".
  char Buf[PATH_MAX];
  ssize_t N = readlink("/proc/self/exe", Buf, sizeof Buf - 1);
  if (N <= 0) return std::string();
  return std::string(Buf, static_cast<std::size_t>(N));
}

}  // namespace

// ---------------------------------------------------------------- files

TFile::~TFile() { CloseFile(*this); }

// Any open descriptor is closed first, so renaming a TFile never leaves the old file open.
void AssignFile(TFile& F, const std::string& Name) {
  CloseFile(F);
  F.Name = Name;
}

// Safe to call repeatedly; Fd becomes -1, which is what IsOpen and every other call here check.
void CloseFile(TFile& F) {
  if (F.Fd >= 0) close(F.Fd);
  F.Fd = -1;
  F.ReadOnly = false;
}

// Size counts whole records only; for example 1000 bytes with RecSize 128 gives 7. A RecSize of 0
// counts as 1.
std::int64_t FileSize(TFile& F) {
  struct stat St {};
  if (!F.IsOpen() || fstat(F.Fd, &St) != 0) return 0;
  return St.st_size / std::max<std::uint16_t>(F.RecSize, 1);
}

// Position in whole records, like FileSize; it is 0 when the file is closed or lseek fails.
std::int64_t FilePos(TFile& F) {
  if (!F.IsOpen()) return 0;
  off_t P = lseek(F.Fd, 0, SEEK_CUR);
  return P < 0 ? 0 : P / std::max<std::uint16_t>(F.RecSize, 1);
}

// poll with no descriptors only waits for the timeout.
void SleepMS(std::uint16_t Ms) { poll(nullptr, 0, Ms); }

void SetRetrySleepProc(TRetrySleepProc Proc) { RetrySleep = std::move(Proc); }

bool RetryIO(const std::function<std::int32_t()>& Op) {
  // Starting from "access denied" makes the loop run at least once. Any other result ends it at
  // once.
  LastIOResult = kAccessDenied;
  int Attempts = 0;
  while (Attempts < kRetryAttempts && LastIOResult == kAccessDenied) {
    LastIOResult = Op();
    ++Attempts;
    if (LastIOResult == kAccessDenied) {
      if (RetrySleep)
        RetrySleep(kRetryPauseMs);
      else
        SleepMS(kRetryPauseMs);
    }
  }
  return LastIOResult == kOk;
}

// The mode goes into the global FileOpenMode, which OpenOnce reads on each try. A RecSize of 0
// becomes 1 so that record arithmetic never divides by zero.
bool ResetRetry(TFile& F, std::uint16_t RecSize, Byte Mode) {
  FileOpenMode = Mode;
  F.RecSize = RecSize == 0 ? 1 : RecSize;
  return RetryIO([&] { return OpenOnce(F, FileOpenMode); });
}

// Mode is only stored here; CreateOnce always opens read-write.
bool RewriteRetry(TFile& F, std::uint16_t RecSize, Byte Mode) {
  FileOpenMode = Mode;
  F.RecSize = RecSize == 0 ? 1 : RecSize;
  return RetryIO([&] { return CreateOnce(F); });
}

// Pos is in records: Pos 3 with RecSize 128 lands on byte 384. lseek accepts a position past the
// end.
bool SeekRetry(TFile& F, std::int32_t Pos) {
  return RetryIO([&]() -> std::int32_t {
    if (!F.IsOpen()) return kNotOpen;
    if (lseek(F.Fd, static_cast<off_t>(Pos) * F.RecSize, SEEK_SET) < 0) return ResultOf(errno, kReadError);
    return kOk;
  });
}

bool BlockReadRetry(TFile& F, void* Buf, std::int32_t Count, std::int32_t& Got) {
  Got = 0;
  return RetryIO([&]() -> std::int32_t {
    std::int64_t Bytes = 0;
    // A negative Count reads nothing. Got counts whole records: 300 bytes left with RecSize 128
    // and Count 4 gives Got 2, and the call still returns true.
    std::int32_t R = ReadBytes(F, Buf, static_cast<std::int64_t>(std::max(Count, 0)) * F.RecSize, Bytes);
    Got = static_cast<std::int32_t>(Bytes / F.RecSize);
    return R;
  });
}

bool BlockWriteRetry(TFile& F, const void* Buf, std::int32_t Count, std::int32_t& Done) {
  Done = 0;
  return RetryIO([&]() -> std::int32_t {
    std::int64_t Bytes = 0;
    std::int32_t R = WriteBytes(F, Buf, static_cast<std::int64_t>(std::max(Count, 0)) * F.RecSize, Bytes);
    Done = static_cast<std::int32_t>(Bytes / F.RecSize);
    return R;
  });
}

bool ReadRecordRetry(TFile& F, void* Buf) {
  return RetryIO([&]() -> std::int32_t {
    std::int64_t Bytes = 0;
    std::int32_t R = ReadBytes(F, Buf, F.RecSize, Bytes);
    // A short record is a read error, not a success, and it is not retried.
    if (R == kOk && Bytes != F.RecSize) return kReadError;
    return R;
  });
}

bool WriteRecordRetry(TFile& F, const void* Buf) {
  return RetryIO([&]() -> std::int32_t {
    std::int64_t Bytes = 0;
    // WriteBytes either writes the whole record or returns an error code.
    return WriteBytes(F, Buf, F.RecSize, Bytes);
  });
}

// ---------------------------------------------------------------- names

std::string AddPathSlash(const std::string& Path) {
  // An empty path becomes "/".
  if (!Path.empty() && Path.back() == '/') return Path;
  return Cut(Path + "/");
}

std::string PathPart(const std::string& FileName) {
  // The result is empty unless the name holds a "/", but the cut is at the last "/" or "\":
  // "a/b\c" gives "a/b\".
  if (FileName.find('/') == std::string::npos) return std::string();
  std::size_t P = FileName.find_last_of("/\\");
  return FileName.substr(0, P + 1);
}

std::string NamePart(const std::string& FileName) {
  // The name ends at either separator, so "x\y" gives "y".
  std::size_t P = FileName.find_last_of("/\\");
  if (P == std::string::npos) return FileName;
  return FileName.substr(P + 1);
}

std::string StripExt(const std::string& FileName) {
  // The last dot anywhere counts, including one in a directory: "d.x/file" gives "d".
  std::size_t P = FileName.rfind('.');
  if (P == std::string::npos) return FileName;
  return FileName.substr(0, P);
}

std::string ExtPart(const std::string& FileName) {
  std::size_t P = FileName.rfind('.');
  if (P == std::string::npos) return std::string();
  return FileName.substr(P + 1);
}

std::string ChangeExt(const std::string& FileName, const std::string& Ext) {
  std::size_t P = FileName.rfind('.');
  // "a" with "txt" gives "a.txt"; "a.b" gives "a.txt" as well.
  if (P == std::string::npos) return Cut(FileName + "." + Ext);
  return Cut(FileName.substr(0, P + 1) + Ext);
}

// "/usr/lib/" gives "/usr/". A bare name is emptied completely and comes back as "/".
std::string ParentDir(const std::string& Path) {
  std::string S = Path;
  if (!S.empty() && S.back() == '/') S.pop_back();
  while (!S.empty() && S.back() != '/') S.pop_back();
  return AddPathSlash(S);
}

namespace {

// The pattern rules, walked with two positions instead of recursing: "*"
// never looks back (it matches only a whole name, or jumps past the name's
// first "." when the pattern goes on with "."), so one pass over both
// strings decides, however long they are.
bool WildMatchCased(std::string_view Pattern, std::string_view Name) {
  std::size_t P = 0, N = 0;
  for (;;) {
    // Running out of either string before a decision is a mismatch, so an empty pattern or an
    // empty name never matches. With "*.ANS" against "FILE.ANS", the star jumps to just after the
    // dot, then "ANS" is compared letter by letter, and the final "S" must be the name's last
    // character.
    if (N >= Name.size() || P >= Pattern.size()) return false;
    switch (Pattern[P]) {
      case '*': {
        // A "*" never matches a name or a part that begins with ".".
        if (Name[N] == '.') return false;
        if (P + 1 == Pattern.size()) return true;
        if (Pattern[P + 1] != '.') return false;
        const std::size_t Dot = Name.find('.', N);
        if (Dot != std::string_view::npos) N = Dot + 1;
        P += 2;
        break;
      }
      case '?':
        // A final "?" accepts whatever is left of the name, however long.
        if (P + 1 == Pattern.size()) return true;
        ++P;
        ++N;
        break;
      default:
        if (Pattern[P] != Name[N]) return false;
        // The final literal of the pattern must also be the final character of the name.
        if (P + 1 == Pattern.size()) return N + 1 == Name.size();
        ++P;
        ++N;
        break;
    }
  }
}

}  // namespace

bool WildMatch(const std::string& Pattern, const std::string& Name, bool IgnoreCase) {
  // Both strings go through Upper, so only ASCII letters are folded.
  if (IgnoreCase) return WildMatchCased(Upper(Pattern), Upper(Name));
  return WildMatchCased(Pattern, Name);
}

// ---------------------------------------------------------------- queries

bool EraseFile(const std::string& FileName) { return unlink(FileName.c_str()) == 0; }

// stat follows links. Directories do not count as files, but devices and FIFOs do.
bool FileExists(const std::string& FileName) {
  struct stat St {};
  if (FileName.empty() || stat(FileName.c_str(), &St) != 0) return false;
  return !S_ISDIR(St.st_mode);
}

// Appending "/." makes stat resolve inside the directory, so a symbolic link to a directory passes
// and a plain file fails. Repeated trailing slashes are removed first.
bool DirExists(const std::string& Name) {
  if (Name.empty()) return false;
  std::string S = Name;
  while (!S.empty() && S.back() == '/') S.pop_back();
  S += "/.";
  struct stat St {};
  return stat(S.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

// When the executable path cannot be read, this gives "/".
std::string ProgramDir() { return AddPathSlash(PathPart(ExecutablePath())); }

// The executable's path without the extension of its own name: a dot in a
// directory name (a build folder in v1.2/) is no extension.
std::string ProgramPathNoExt() {
  const std::string Path = ExecutablePath();
  const std::size_t Dir = Path.rfind('/') + 1;  // 0 without a "/"
  // "/opt/draw.bin" gives "/opt/draw". For "/opt/a.d/draw" the dot lies before Dir, so the whole
  // path is kept.
  const std::size_t Dot = Path.rfind('.');
  return Cut(Dot != std::string::npos && Dot >= Dir ? Path.substr(0, Dot) : Path);
}

bool CopyFile(const std::string& Source, const std::string& Dest) {
  // 66 & 3 is 2, which is read-write with the read-only fallback. The value stays in FileOpenMode
  // after the copy.
  FileOpenMode = 66;
  TFile In, Out;
  AssignFile(In, Source);
  AssignFile(Out, Dest);
  // A single try with no retry; Dest is not touched when Source cannot be opened.
  if (OpenOnce(In, FileOpenMode) != kOk) return false;
  // Creating Dest would empty it; when it is Source itself (the same name,
  // a link to it), that would destroy the file instead of copying it.
  struct stat From {}, To {};
  if (fstat(In.Fd, &From) == 0 && stat(Dest.c_str(), &To) == 0 && From.st_dev == To.st_dev &&
      From.st_ino == To.st_ino)
    return false;
  if (CreateOnce(Out) != kOk) return false;
  // The copy goes 4096 bytes at a time. It ends at end of file (Got 0), on a short write, or with
  // failure on a read error.
  std::vector<Byte> Buf(4096);
  std::int64_t Got = 0, Done = 0;
  bool Ok = true;
  for (;;) {
    if (ReadBytes(In, Buf.data(), 4096, Got) != kOk) {
      Ok = false;
      break;
    }
    // The write's result code is ignored. A failed or short write shows up as Done != Got, which
    // both ends the loop and makes the final check fail.
    WriteBytes(Out, Buf.data(), Got, Done);
    if (Got == 0 || Done != Got) break;
  }
  CloseFile(In);
  CloseFile(Out);
  return Ok && Got == Done;
}

bool RenameFile(const std::string& OldName, const std::string& NewName) {
  // rename replaces NewName in one step, so NewName survives when OldName
  // is missing or names the same file.
  return std::rename(OldName.c_str(), NewName.c_str()) == 0;
}

// Each prefix is created in turn: "a/b" makes "a/" and then "a/b/". The first failure stops the
// walk, and directories already made are left in place.
bool MakePath(const std::string& Path) {
  const std::string P = AddPathSlash(Path);
  if (DirExists(P)) return true;
  for (std::size_t I = 0; I < P.size(); ++I) {
    if (P[I] != '/') continue;
    std::string Prefix = P.substr(0, I + 1);
    if (!DirExists(Prefix) && mkdir(Prefix.c_str(), 0777) != 0) return false;
  }
  return true;
}

// Dir needs its trailing "/" because names are joined straight onto it. Only regular files are
// removed, Keep is compared ignoring ASCII case, and unlink failures are ignored.
void EraseFilesExcept(const std::string& Dir, const std::string& Keep) {
  const std::string KeepUp = Upper(Keep);
  const std::string Base = PathPart(Dir + "*");
  for (const TDirEntry& E : ListMatching(Dir + "*"))
    if (E.IsFile && Upper(E.Name) != KeepUp) unlink((Base + E.Name).c_str());
}

// The added "/" makes chdir fail on anything that is not a directory. An empty Path changes to
// "/".
bool ChangeDir(const std::string& Path) {
  std::string S = Path;
  while (!S.empty() && S.back() == '/') S.pop_back();
  S += "/";
  return chdir(S.c_str()) == 0;
}

// The first entry in directory order whose name equals the wanted one ignoring ASCII case wins.
// With no match, FileName comes back unchanged.
std::string MatchFileCase(const std::string& FileName) {
  const std::string Dir = PathPart(FileName);
  const std::string Want = Upper(NamePart(FileName));
  for (const TDirEntry& E : ListMatching(Dir + "*"))
    if (Upper(E.Name) == Want) return Cut(Dir + E.Name);
  return FileName;
}

// FileName is used as a mask, so a wildcard gives the size of the first match in directory order.
// The result is 0 when nothing matches or stat failed.
std::int64_t FileSizeOf(const std::string& FileName) {
  std::vector<TDirEntry> List = ListMatching(FileName);
  return List.empty() ? 0 : List.front().Size;
}

// Everything that is not a directory counts, including devices and entries whose stat failed.
std::int32_t CountFiles(const std::string& Dir) {
  std::int32_t N = 0;
  for (const TDirEntry& E : ListMatching(Dir + "*"))
    if (!E.IsDir) ++N;
  return N;
}

// Uses whatever FileOpenMode was last stored, tries once, and leaves LastIOResult untouched.
bool FileCanOpen(const std::string& FileName) {
  TFile F;
  AssignFile(F, FileName);
  bool Ok = OpenOnce(F, FileOpenMode) == kOk;
  CloseFile(F);
  return Ok;
}

// ---------------------------------------------------------------- chosen files

namespace {

// One attempt to open a chosen file; Fd is -1 unless the result is 0.
std::int32_t OpenChosenOnce(const std::string& Name, int& Fd) {
  Fd = -1;
  if (Name.empty()) return kFileNotFound;
  // Looked at before the open, because opening a device can do things of
  // its own; looked at again after it, in case the name changed in between.
  struct stat St {};
  if (stat(Name.c_str(), &St) != 0) return OpenFailure(Name, errno, kReadError);
  // Directories, FIFOs and devices are reported as missing and are never opened.
  if (!S_ISREG(St.st_mode)) return kFileNotFound;
  int F;
  // O_NONBLOCK and O_NOCTTY keep a FIFO or terminal, swapped in after the stat, from blocking the
  // open or becoming the controlling terminal.
  do F = open(Name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (F < 0 && errno == EINTR);
  if (F < 0) return OpenFailure(Name, errno, kReadError);
  // This check on the opened descriptor decides; the earlier stat only avoided opening special
  // files by name.
  if (fstat(F, &St) != 0 || !S_ISREG(St.st_mode)) {
    close(F);
    return kFileNotFound;
  }
  Fd = F;
  return kOk;
}

// Reads Fd to its end into Bytes. A file is read straight into a buffer of
// the size it reports, then one small read shows its end. The size is only
// a hint: bytes beyond it (a file that grows while it is read, or one that
// reports 0) are read in small steps and appended, never past the bound.
std::int32_t ReadToEnd(int Fd, std::string& Bytes) {
  Bytes.clear();
  struct stat St {};
  if (fstat(Fd, &St) != 0) return ResultOf(errno, kReadError);
  // A file that reports more than ChosenFileMaxBytes is refused before anything is read.
  if (St.st_size > 0 && static_cast<std::uint64_t>(St.st_size) > ChosenFileMaxBytes) return kReadError;
  const std::size_t Want = St.st_size > 0 ? static_cast<std::size_t>(St.st_size) : 0;
  Bytes.resize(Want);
  std::size_t Got = 0;
  while (Got < Want) {
    const ssize_t N = read(Fd, Bytes.data() + Got, Want - Got);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) return ResultOf(errno, kReadError);
    if (N == 0) break;  // the file is shorter than it said
    Got += static_cast<std::size_t>(N);
  }
  // A file that is shorter than it reported is trimmed to the bytes actually read.
  Bytes.resize(Got);
  char More[4096];
  for (;;) {
    const ssize_t N = read(Fd, More, sizeof More);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) return ResultOf(errno, kReadError);
    if (N == 0) return kOk;
    // Growth past the bound while reading fails the whole read rather than truncating it.
    if (Bytes.size() + static_cast<std::size_t>(N) > ChosenFileMaxBytes) return kReadError;
    Bytes.append(More, static_cast<std::size_t>(N));
  }
}

std::int32_t ReadChosenOnce(const std::string& Name, std::string& Bytes) {
  Bytes.clear();
  int Fd = -1;
  std::int32_t R = OpenChosenOnce(Name, Fd);
  if (R != kOk) return R;
  R = ReadToEnd(Fd, Bytes);
  close(Fd);
  // On failure the caller never sees partial contents.
  if (R != kOk) Bytes.clear();
  return R;
}

}  // namespace

// The caller owns the returned descriptor. -1 means failure, and LastIOResult says why; with
// RetryDenied, "access denied" is retried as in RetryIO.
int OpenChosenFile(const std::string& FileName, bool RetryDenied) {
  int Fd = -1;
  if (RetryDenied)
    RetryIO([&] { return OpenChosenOnce(FileName, Fd); });
  else
    LastIOResult = OpenChosenOnce(FileName, Fd);
  return Fd;
}

// A single try; "access denied" is not waited for here.
bool ReadChosenFile(const std::string& FileName, std::string& Bytes) {
  LastIOResult = ReadChosenOnce(FileName, Bytes);
  return LastIOResult == kOk;
}

// Gives the last Count bytes, or the whole file when it is smaller: Size 1000 with Count 128 reads
// bytes 872 to 999. On success LastIOResult keeps the result of the open.
bool ReadChosenFileTail(const std::string& FileName, std::size_t Count, std::string& Bytes) {
  Bytes.clear();
  const int Fd = OpenChosenFile(FileName);
  if (Fd < 0) return false;
  struct stat St {};
  if (fstat(Fd, &St) != 0) {
    LastIOResult = ResultOf(errno, kReadError);
    close(Fd);
    return false;
  }
  const auto Size = static_cast<std::uint64_t>(St.st_size);
  const std::size_t Want = Size < Count ? static_cast<std::size_t>(Size) : Count;
  Bytes.resize(Want);
  std::size_t Got = 0;
  while (Got < Want) {
    // pread reads at an absolute offset, so the descriptor's own position is never used.
    const ssize_t N = pread(Fd, Bytes.data() + Got, Want - Got, static_cast<off_t>(Size - Want + Got));
    if (N < 0 && errno == EINTR) continue;
    // Reaching the end early means the file shrank after fstat; that fails the call below.
    if (N <= 0) break;
    Got += static_cast<std::size_t>(N);
  }
  close(Fd);
  if (Got < Want) {
    LastIOResult = kReadError;
    Bytes.clear();
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- TFileBuffer

TFileBuffer::TFileBuffer(std::int32_t Size) : BufSize(std::clamp(Size, 1, FileBufferMax)) {}

// Pending writes are flushed before the file is closed.
TFileBuffer::~TFileBuffer() {
  if (Opened) CloseStream();
}

bool TFileBuffer::OpenStream(const std::string& FileName, std::int32_t ARecSize, TFileBufferOpenType OpenType,
                             Byte Mode) {
  // RecSize is used only by the record calls. The file itself is opened with record size 1, so
  // every seek and count below is in bytes.
  RecSize = ARecSize > 0 ? ARecSize : 1;
  if (Opened) CloseStream();
  AssignFile(FileVar, FileName);
  switch (OpenType) {
    case fmOpen:
      if (!ResetRetry(FileVar, 1, Mode)) return false;
      break;
    case fmOpenCreate:
    case fmOpenAppend:
      if (!ResetRetry(FileVar, 1, Mode)) {
        // A file that exists but would not open is left alone rather than being recreated and
        // emptied.
        if (FileExists(FileName)) return false;
        if (!RewriteRetry(FileVar, 1, Mode)) return false;
      }
      break;
    case fmCreate:
      if (!RewriteRetry(FileVar, 1, Mode)) return false;
      break;
  }
  // Append starts at the end of the file; the fill that follows reads nothing and sets BufStart to
  // the size.
  if (OpenType == fmOpenAppend) SeekRetry(FileVar, static_cast<std::int32_t>(FileSize(FileVar)));
  // The buffer exists only while a stream is open. An earlier failed return leaves Opened false
  // with the old buffer already freed.
  Buffer = std::make_unique<Byte[]>(static_cast<std::size_t>(BufSize));
  FillBuffer();
  Dirty = false;
  Opened = true;
  return true;
}

void TFileBuffer::CloseStream() {
  if (Opened) {
    if (Dirty) FlushBuffer();
    CloseFile(FileVar);
  }
  Buffer.reset();
  Opened = false;
}

// The window begins at the current file position. AtEnd records whether that fill reached the end
// of the file.
void TFileBuffer::FillBuffer() {
  BufStart = static_cast<std::int32_t>(FilePos(FileVar));
  std::int32_t Got = 0;
  if (Buffer) BlockReadRetry(FileVar, Buffer.get(), BufSize, Got);
  BufCount = Got;
  BufEnd = BufStart + BufCount;
  BufPos = 0;
  AtEnd = FilePos(FileVar) >= FileSize(FileVar);
}

// All BufCount bytes go back to BufStart, so bytes that were read but not changed are rewritten as
// they were.
void TFileBuffer::FlushBuffer() {
  std::int32_t Done = 0;
  if (SeekRetry(FileVar, BufStart) && Buffer) BlockWriteRetry(FileVar, Buffer.get(), BufCount, Done);
  Dirty = false;
}

std::int32_t TFileBuffer::BytePos() const { return BufStart + BufPos; }

std::int32_t TFileBuffer::RecordPos() const { return (BufStart + BufPos) / RecSize; }

// A position inside the window [BufStart, BufEnd) only moves BufPos: with BufStart 4096 and 4096
// bytes buffered, Pos 5000 gives BufPos 904. Anything outside flushes, seeks and refills.
void TFileBuffer::SeekByte(std::int32_t Pos) {
  if (!Opened || Pos < 0) return;
  if (BufStart <= Pos && Pos < BufEnd) {
    BufPos = Pos - BufStart;
    return;
  }
  if (Dirty) FlushBuffer();
  SeekRetry(FileVar, Pos);
  FillBuffer();
}

// Records whose byte offset is negative or does not fit in 32 bits are ignored.
void TFileBuffer::SeekRecord(std::int32_t N) {
  const std::int64_t Pos = static_cast<std::int64_t>(N) * RecSize;
  if (Pos >= 0 && Pos <= INT32_MAX) SeekByte(static_cast<std::int32_t>(Pos));
}

char TFileBuffer::ReadChar() {
  if (!Opened) return 0;
  if (BufPos >= BufCount) {
    // Written bytes go out before the buffer is reused.
    if (Dirty) FlushBuffer();
    // Refilling starts at the first byte not yet consumed.
    SeekRetry(FileVar, BufStart + BufPos);
    FillBuffer();
    // At end of file 0 is returned, just like a stored NUL byte; EndOfFile tells the two apart.
    if (BufCount == 0) return 0;
  }
  return static_cast<char>(Buffer[static_cast<std::size_t>(BufPos++)]);
}

void TFileBuffer::ReadBlockCount(void* Buf, std::int32_t Count, std::int32_t& Got) {
  Got = 0;
  if (!Opened || Count <= 0) return;
  // Because of ">=", a request that reaches the window's end refills first. Count is then capped
  // to BufSize and to what was read, so 5000 asked with BufSize 4096 yields at most 4096, as
  // reported in Got.
  if (BufPos + Count >= BufCount) {
    if (Dirty) FlushBuffer();
    Count = std::min(Count, BufSize);
    SeekRetry(FileVar, BufStart + BufPos);
    FillBuffer();
    Count = std::min(Count, BufCount);
  }
  std::memcpy(Buf, Buffer.get() + BufPos, static_cast<std::size_t>(Count));
  BufPos += Count;
  Got = Count;
}

void TFileBuffer::ReadBlock(void* Buf, std::int32_t Count) {
  std::int32_t Got = 0;
  ReadBlockCount(Buf, Count, Got);
}

void TFileBuffer::ReadRecord(void* Buf) { ReadBlock(Buf, RecSize); }

// Example: BufSize 4096, BufPos 4000 and Count 200. The first 96 bytes fill the buffer, it is
// flushed, and the window moves on by 4096; the other 104 bytes land at BufPos 0.
void TFileBuffer::WriteBlock(const void* Buf, std::int32_t Count) {
  if (!Opened || Count <= 0) return;
  const auto* P = static_cast<const Byte*>(Buf);
  // A block larger than the room left goes out a whole buffer at a time.
  while (BufPos + Count > BufSize) {
    std::int32_t Part = BufSize - BufPos;
    std::memcpy(Buffer.get() + BufPos, P, static_cast<std::size_t>(Part));
    P += Part;
    Count -= Part;
    BufCount = BufSize;
    FlushBuffer();
    BufStart += BufSize;
    BufPos = 0;
    BufCount = 0;
    BufEnd = BufStart;
  }
  std::memcpy(Buffer.get() + BufPos, P, static_cast<std::size_t>(Count));
  BufPos += Count;
  // BufCount and BufEnd only grow, so overwriting the middle of data that was read keeps the rest
  // of it for the flush.
  BufCount = std::max(BufCount, BufPos);
  BufEnd = std::max(BufEnd, BufStart + BufPos);
  Dirty = true;
}

void TFileBuffer::WriteRecord(const void* Buf) { WriteBlock(Buf, RecSize); }

// True only once the position has passed the buffered bytes and the last fill hit the end of the
// file.
bool TFileBuffer::EndOfFile() const { return BufStart + BufPos >= BufEnd && AtEnd; }

std::int64_t TFileBuffer::SizeBytes() {
  // Flushing first makes the size include pending writes.
  if (Dirty) FlushBuffer();
  TFile& F = FileVar;
  struct stat St {};
  if (!F.IsOpen() || fstat(F.Fd, &St) != 0) return 0;
  return St.st_size;
}

std::int64_t TFileBuffer::SizeRecords() { return SizeBytes() / RecSize; }

// A negative At writes at the descriptor's current position. Otherwise Write is given At plus the
// bytes already done, so a partial write resumes where it stopped; no progress counts as failure.
bool WriteAllBytes(int Fd, std::string_view Bytes, off_t At, TWriteAtProc Write) {
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    const char* From = Bytes.data() + Done;
    const std::size_t Left = Bytes.size() - Done;
    const ssize_t N = At < 0 ? write(Fd, From, Left) : Write(Fd, From, Left, At + static_cast<off_t>(Done));
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) return false;
    Done += static_cast<std::size_t>(N);
  }
  return true;
}
