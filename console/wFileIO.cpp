// File and path utilities.
#include "wFileIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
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

#include "wFileIOSeams.h"
#include "wScratchFiles.h"

std::int32_t LastIOResult = 0;
Byte FileOpenMode = 2;

namespace {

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

constexpr int kRetryAttempts = 20;
constexpr std::uint16_t kRetryPauseMs = 100;
constexpr std::size_t kMaxStr = 255;

TRetrySleepProc RetrySleep;

std::string Cut(std::string S) {
  if (S.size() > kMaxStr) S.resize(kMaxStr);
  return S;
}

std::string Upper(std::string S) {
  for (char& C : S)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return S;
}

// The result code for a failed call; Other for errors without a code of their own.
std::int32_t ResultOf(int Err, std::int32_t Other) {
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
  if (IsDirectory(F.Name)) return kFileNotFound;
  const int Access = Mode & 3;
  const int Flags = Access == 0 ? O_RDONLY : Access == 1 ? O_WRONLY : O_RDWR;
  int Fd = open(F.Name.c_str(), Flags | O_CLOEXEC);
  int Err = errno;
  bool ReadOnly = Access == 0;
  if (Fd < 0 && Flags == O_RDWR && (Err == EACCES || Err == EPERM || Err == EROFS || Err == ETXTBSY)) {
    Fd = open(F.Name.c_str(), O_RDONLY | O_CLOEXEC);
    Err = errno;
    ReadOnly = true;
  }
  if (Fd < 0) return OpenFailure(F.Name, Err, kReadError);
  F.Fd = Fd;
  F.ReadOnly = ReadOnly;
  return kOk;
}

std::int32_t CreateOnce(TFile& F) {
  CloseFile(F);
  if (IsDirectory(F.Name)) return kAccessDenied;
  int Fd = open(F.Name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (Fd < 0) return OpenFailure(F.Name, errno, kWriteError);
  F.Fd = Fd;
  F.ReadOnly = false;
  return kOk;
}

// Reads up to Bytes bytes, stopping early only at the end of the file.
std::int32_t ReadBytes(TFile& F, void* Buf, std::int64_t Bytes, std::int64_t& Got) {
  Got = 0;
  if (!F.IsOpen()) return kNotOpen;
  auto* P = static_cast<Byte*>(Buf);
  while (Got < Bytes) {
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
  if (F.ReadOnly) return kNotOpenForOutput;
  const auto* P = static_cast<const Byte*>(Buf);
  while (Done < Bytes) {
    ssize_t N = write(F.Fd, P + Done, static_cast<std::size_t>(std::min<std::int64_t>(Bytes - Done, SSIZE_MAX)));
    if (N < 0) {
      if (errno == EINTR) continue;
      return ResultOf(errno, kWriteError);
    }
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
  return M == Mask.size();
}

namespace {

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
  DIR* D = opendir(Dir.empty() ? "." : Dir.c_str());
  if (D == nullptr) return Out;
  while (dirent* E = readdir(D)) {
    std::string Name = E->d_name;
    if (Name == "." || Name == "..") continue;
    if (!MaskMatch(Pattern, Name)) continue;
    TDirEntry Entry;
    Entry.Name = Name;
    struct stat St {};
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
  char Buf[PATH_MAX];
  ssize_t N = readlink("/proc/self/exe", Buf, sizeof Buf - 1);
  if (N <= 0) return std::string();
  return std::string(Buf, static_cast<std::size_t>(N));
}

}  // namespace

// ---------------------------------------------------------------- files

TFile::~TFile() { CloseFile(*this); }

void AssignFile(TFile& F, const std::string& Name) {
  CloseFile(F);
  F.Name = Name;
}

void CloseFile(TFile& F) {
  if (F.Fd >= 0) close(F.Fd);
  F.Fd = -1;
  F.ReadOnly = false;
}

std::int64_t FileSize(TFile& F) {
  struct stat St {};
  if (!F.IsOpen() || fstat(F.Fd, &St) != 0) return 0;
  return St.st_size / std::max<std::uint16_t>(F.RecSize, 1);
}

std::int64_t FilePos(TFile& F) {
  if (!F.IsOpen()) return 0;
  off_t P = lseek(F.Fd, 0, SEEK_CUR);
  return P < 0 ? 0 : P / std::max<std::uint16_t>(F.RecSize, 1);
}

void SleepMS(std::uint16_t Ms) { poll(nullptr, 0, Ms); }

void SetRetrySleepProc(TRetrySleepProc Proc) { RetrySleep = std::move(Proc); }

bool RetryIO(const std::function<std::int32_t()>& Op) {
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

bool ResetRetry(TFile& F, std::uint16_t RecSize, Byte Mode) {
  FileOpenMode = Mode;
  F.RecSize = RecSize == 0 ? 1 : RecSize;
  return RetryIO([&] { return OpenOnce(F, FileOpenMode); });
}

bool RewriteRetry(TFile& F, std::uint16_t RecSize, Byte Mode) {
  FileOpenMode = Mode;
  F.RecSize = RecSize == 0 ? 1 : RecSize;
  return RetryIO([&] { return CreateOnce(F); });
}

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
    if (R == kOk && Bytes != F.RecSize) return kReadError;
    return R;
  });
}

bool WriteRecordRetry(TFile& F, const void* Buf) {
  return RetryIO([&]() -> std::int32_t {
    std::int64_t Bytes = 0;
    return WriteBytes(F, Buf, F.RecSize, Bytes);
  });
}

// ---------------------------------------------------------------- names

std::string AddPathSlash(const std::string& Path) {
  if (!Path.empty() && Path.back() == '/') return Path;
  return Cut(Path + "/");
}

std::string PathPart(const std::string& FileName) {
  if (FileName.find('/') == std::string::npos) return std::string();
  std::size_t P = FileName.find_last_of("/\\");
  return FileName.substr(0, P + 1);
}

std::string NamePart(const std::string& FileName) {
  std::size_t P = FileName.find_last_of("/\\");
  if (P == std::string::npos) return FileName;
  return FileName.substr(P + 1);
}

std::string StripExt(const std::string& FileName) {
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
  if (P == std::string::npos) return Cut(FileName + "." + Ext);
  return Cut(FileName.substr(0, P + 1) + Ext);
}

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
    if (N >= Name.size() || P >= Pattern.size()) return false;
    switch (Pattern[P]) {
      case '*': {
        if (Name[N] == '.') return false;
        if (P + 1 == Pattern.size()) return true;
        if (Pattern[P + 1] != '.') return false;
        const std::size_t Dot = Name.find('.', N);
        if (Dot != std::string_view::npos) N = Dot + 1;
        P += 2;
        break;
      }
      case '?':
        if (P + 1 == Pattern.size()) return true;
        ++P;
        ++N;
        break;
      default:
        if (Pattern[P] != Name[N]) return false;
        if (P + 1 == Pattern.size()) return N + 1 == Name.size();
        ++P;
        ++N;
        break;
    }
  }
}

}  // namespace

bool WildMatch(const std::string& Pattern, const std::string& Name, bool IgnoreCase) {
  if (IgnoreCase) return WildMatchCased(Upper(Pattern), Upper(Name));
  return WildMatchCased(Pattern, Name);
}

// ---------------------------------------------------------------- queries

bool EraseFile(const std::string& FileName) { return unlink(FileName.c_str()) == 0; }

bool FileExists(const std::string& FileName) {
  struct stat St {};
  if (FileName.empty() || stat(FileName.c_str(), &St) != 0) return false;
  return !S_ISDIR(St.st_mode);
}

bool DirExists(const std::string& Name) {
  if (Name.empty()) return false;
  std::string S = Name;
  while (!S.empty() && S.back() == '/') S.pop_back();
  S += "/.";
  struct stat St {};
  return stat(S.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

std::string ProgramDir() { return AddPathSlash(PathPart(ExecutablePath())); }

std::string ProgramPathNoExt() { return Cut(StripExt(ExecutablePath())); }

bool CopyFile(const std::string& Source, const std::string& Dest) {
  FileOpenMode = 66;
  TFile In, Out;
  AssignFile(In, Source);
  AssignFile(Out, Dest);
  if (OpenOnce(In, FileOpenMode) != kOk) return false;
  // Creating Dest would empty it; when it is Source itself (the same name,
  // a link to it), that would destroy the file instead of copying it.
  struct stat From {}, To {};
  if (fstat(In.Fd, &From) == 0 && stat(Dest.c_str(), &To) == 0 && From.st_dev == To.st_dev &&
      From.st_ino == To.st_ino)
    return false;
  if (CreateOnce(Out) != kOk) return false;
  std::vector<Byte> Buf(4096);
  std::int64_t Got = 0, Done = 0;
  bool Ok = true;
  for (;;) {
    if (ReadBytes(In, Buf.data(), 4096, Got) != kOk) {
      Ok = false;
      break;
    }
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

void EraseFilesExcept(const std::string& Dir, const std::string& Keep) {
  const std::string KeepUp = Upper(Keep);
  const std::string Base = PathPart(Dir + "*");
  for (const TDirEntry& E : ListMatching(Dir + "*"))
    if (E.IsFile && Upper(E.Name) != KeepUp) unlink((Base + E.Name).c_str());
}

bool ChangeDir(const std::string& Path) {
  std::string S = Path;
  while (!S.empty() && S.back() == '/') S.pop_back();
  S += "/";
  return chdir(S.c_str()) == 0;
}

std::string MatchFileCase(const std::string& FileName) {
  const std::string Dir = PathPart(FileName);
  const std::string Want = Upper(NamePart(FileName));
  for (const TDirEntry& E : ListMatching(Dir + "*"))
    if (Upper(E.Name) == Want) return Cut(Dir + E.Name);
  return FileName;
}

std::int64_t FileSizeOf(const std::string& FileName) {
  std::vector<TDirEntry> List = ListMatching(FileName);
  return List.empty() ? 0 : List.front().Size;
}

std::int32_t CountFiles(const std::string& Dir) {
  std::int32_t N = 0;
  for (const TDirEntry& E : ListMatching(Dir + "*"))
    if (!E.IsDir) ++N;
  return N;
}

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
  if (!S_ISREG(St.st_mode)) return kFileNotFound;
  int F;
  do F = open(Name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (F < 0 && errno == EINTR);
  if (F < 0) return OpenFailure(Name, errno, kReadError);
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
  Bytes.resize(Got);
  char More[4096];
  for (;;) {
    const ssize_t N = read(Fd, More, sizeof More);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) return ResultOf(errno, kReadError);
    if (N == 0) return kOk;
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
  if (R != kOk) Bytes.clear();
  return R;
}

}  // namespace

int OpenChosenFile(const std::string& FileName, bool RetryDenied) {
  int Fd = -1;
  if (RetryDenied)
    RetryIO([&] { return OpenChosenOnce(FileName, Fd); });
  else
    LastIOResult = OpenChosenOnce(FileName, Fd);
  return Fd;
}

bool ReadChosenFile(const std::string& FileName, std::string& Bytes) {
  LastIOResult = ReadChosenOnce(FileName, Bytes);
  return LastIOResult == kOk;
}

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
    const ssize_t N = pread(Fd, Bytes.data() + Got, Want - Got, static_cast<off_t>(Size - Want + Got));
    if (N < 0 && errno == EINTR) continue;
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

TFileBuffer::~TFileBuffer() {
  if (Opened) CloseStream();
}

bool TFileBuffer::OpenStream(const std::string& FileName, std::int32_t ARecSize, TFileBufferOpenType OpenType,
                             Byte Mode) {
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
        if (FileExists(FileName)) return false;
        if (!RewriteRetry(FileVar, 1, Mode)) return false;
      }
      break;
    case fmCreate:
      if (!RewriteRetry(FileVar, 1, Mode)) return false;
      break;
  }
  if (OpenType == fmOpenAppend) SeekRetry(FileVar, static_cast<std::int32_t>(FileSize(FileVar)));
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

void TFileBuffer::FillBuffer() {
  BufStart = static_cast<std::int32_t>(FilePos(FileVar));
  std::int32_t Got = 0;
  if (Buffer) BlockReadRetry(FileVar, Buffer.get(), BufSize, Got);
  BufCount = Got;
  BufEnd = BufStart + BufCount;
  BufPos = 0;
  AtEnd = FilePos(FileVar) >= FileSize(FileVar);
}

void TFileBuffer::FlushBuffer() {
  std::int32_t Done = 0;
  if (SeekRetry(FileVar, BufStart) && Buffer) BlockWriteRetry(FileVar, Buffer.get(), BufCount, Done);
  Dirty = false;
}

std::int32_t TFileBuffer::BytePos() const { return BufStart + BufPos; }

std::int32_t TFileBuffer::RecordPos() const { return (BufStart + BufPos) / RecSize; }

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

void TFileBuffer::SeekRecord(std::int32_t N) {
  const std::int64_t Pos = static_cast<std::int64_t>(N) * RecSize;
  if (Pos >= 0 && Pos <= INT32_MAX) SeekByte(static_cast<std::int32_t>(Pos));
}

char TFileBuffer::ReadChar() {
  if (!Opened) return 0;
  if (BufPos >= BufCount) {
    // Written bytes go out before the buffer is reused.
    if (Dirty) FlushBuffer();
    SeekRetry(FileVar, BufStart + BufPos);
    FillBuffer();
    if (BufCount == 0) return 0;
  }
  return static_cast<char>(Buffer[static_cast<std::size_t>(BufPos++)]);
}

void TFileBuffer::ReadBlockCount(void* Buf, std::int32_t Count, std::int32_t& Got) {
  Got = 0;
  if (!Opened || Count <= 0) return;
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
  BufCount = std::max(BufCount, BufPos);
  BufEnd = std::max(BufEnd, BufStart + BufPos);
  Dirty = true;
}

void TFileBuffer::WriteRecord(const void* Buf) { WriteBlock(Buf, RecSize); }

bool TFileBuffer::EndOfFile() const { return BufStart + BufPos >= BufEnd && AtEnd; }

std::int64_t TFileBuffer::SizeBytes() {
  if (Dirty) FlushBuffer();
  TFile& F = FileVar;
  struct stat St {};
  if (!F.IsOpen() || fstat(F.Fd, &St) != 0) return 0;
  return St.st_size;
}

std::int64_t TFileBuffer::SizeRecords() { return SizeBytes() / RecSize; }

namespace {

TSafeWriteSeams Seams;

ssize_t WriteAt(int Fd, const void* Buf, std::size_t Count, off_t At) {
  return Seams.WriteAt ? Seams.WriteAt(Fd, Buf, Count, At) : pwrite(Fd, Buf, Count, At);
}

int SyncFile(int Fd) { return Seams.Sync ? Seams.Sync(Fd) : fsync(Fd); }

}  // namespace

bool WriteAllBytes(int Fd, std::string_view Bytes, off_t At) {
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    const char* From = Bytes.data() + Done;
    const std::size_t Left = Bytes.size() - Done;
    const ssize_t N = At < 0 ? write(Fd, From, Left) : WriteAt(Fd, From, Left, At + static_cast<off_t>(Done));
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) return false;
    Done += static_cast<std::size_t>(N);
  }
  return true;
}

void SetSafeWriteSeams(TSafeWriteSeams New) { Seams = std::move(New); }

namespace {

// The directory part of a path as the system takes it: up to and with its
// last "/" (a "\" is part of a name here).
std::string SystemDirPart(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1);
}

// The name a save writes to: a symbolic link is followed, link by link, to
// the file it names (which need not exist yet), so that the file is
// replaced in its own directory and the link stays. False for a chain of
// links that does not end.
bool SaveTarget(const std::string& FileName, std::string& Target) {
  Target = FileName;
  for (int Links = 0; Links < 40; ++Links) {
    struct stat St {};
    if (lstat(Target.c_str(), &St) != 0 || !S_ISLNK(St.st_mode)) return true;
    char Buf[PATH_MAX];
    const ssize_t N = readlink(Target.c_str(), Buf, sizeof Buf);
    if (N <= 0 || static_cast<std::size_t>(N) >= sizeof Buf) return false;
    const std::string To(Buf, static_cast<std::size_t>(N));
    Target = To[0] == '/' ? To : SystemDirPart(Target) + To;
  }
  return false;
}

// How a save writes the file under a name, from what is there now.
enum class TSaveWay {
  Refused,  // nothing may be written: see ChooseSaveWay
  New,      // nothing is there: a fresh file, renamed into place
  Replace,  // a fresh file, renamed over the old one
  InPlace,  // the old file itself, written over and cut to the new length
};

// The way a save writes Target, which is no link at the time the save
// starts; St receives what is under the name. Only a regular file the user
// may write is written: a directory, a FIFO, a socket, a device node (and
// a link, for a name taken as given) are refused, as is a file the user
// may not write (replacing it needs only the directory, but a save may do
// no more than writing the file itself would). A file with other hard
// links is written in place, so that every name shows the new content.
TSaveWay ChooseSaveWay(const std::string& Target, struct stat& St) {
  if (lstat(Target.c_str(), &St) != 0) return errno == ENOENT ? TSaveWay::New : TSaveWay::Refused;
  if (!S_ISREG(St.st_mode)) return TSaveWay::Refused;
  if (faccessat(AT_FDCWD, Target.c_str(), W_OK, AT_EACCESS) != 0) return TSaveWay::Refused;
  return St.st_nlink > 1 ? TSaveWay::InPlace : TSaveWay::Replace;
}

enum class TTempWrite {
  Written,
  Failed,
  // A fresh file cannot stand in for the old one here: the directory takes
  // no new file, refuses the rename over the old one (another user's file
  // in a sticky directory), or the fresh file cannot have the old one's
  // owner and group (another user's file, a group the saver is not in) or
  // one of its extended attributes (not permitted, not supported).
  NotHere,
};

// True for the errors that say an attribute cannot be given to a file here
// at all, rather than that the disk failed.
bool AttributeRefused(int Err) { return Err == EPERM || Err == EACCES || Err == ENOTSUP || Err == EOPNOTSUPP; }

// What Get (a call of llistxattr or lgetxattr with the buffer and its size
// left open) gives, however long it is; false with errno set when it
// cannot be had. A list or value that grows between the two calls is asked
// for again.
template <class TGet>
bool AttributeBytes(TGet Get, std::string& Bytes) {
  for (int Tries = 0; Tries < 8; ++Tries) {
    const ssize_t Size = Get(nullptr, 0);
    if (Size < 0) return false;
    Bytes.resize(static_cast<std::size_t>(Size));
    const ssize_t Got = Size == 0 ? 0 : Get(Bytes.data(), Bytes.size());
    if (Got >= 0) {
      Bytes.resize(static_cast<std::size_t>(Got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}

// Gives the open file Fd every extended attribute of the file Name (no link
// followed; POSIX ACLs among them) that it does not have already. NotHere
// when one cannot be read or given here (not permitted, not supported);
// Failed when the disk fails.
TTempWrite CopyAttributes(const std::string& Name, int Fd) {
  std::string Names;
  if (!AttributeBytes([&](char* Buf, std::size_t Size) { return llistxattr(Name.c_str(), Buf, Size); }, Names)) {
    if (errno == ENOTSUP || errno == EOPNOTSUPP) return TTempWrite::Written;  // a file system without any
    return AttributeRefused(errno) ? TTempWrite::NotHere : TTempWrite::Failed;
  }
  std::string Value, Has;
  for (std::size_t At = 0; At < Names.size();) {
    const char* Key = Names.c_str() + At;
    At += std::strlen(Key) + 1;
    if (!AttributeBytes([&](void* Buf, std::size_t Size) { return lgetxattr(Name.c_str(), Key, Buf, Size); },
                        Value)) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return AttributeRefused(errno) ? TTempWrite::NotHere : TTempWrite::Failed;
    }
    // One the new file was given as it was made (a security label) stays.
    if (AttributeBytes([&](void* Buf, std::size_t Size) { return fgetxattr(Fd, Key, Buf, Size); }, Has) &&
        Has == Value)
      continue;
    if (fsetxattr(Fd, Key, Value.data(), Value.size(), 0) != 0)
      return AttributeRefused(errno) ? TTempWrite::NotHere : TTempWrite::Failed;
  }
  return TTempWrite::Written;
}

// The mode of a new file: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t Mask = umask(0);
  umask(Mask);
  return 0666 & ~Mask;
}

// Makes a fresh file beside Target, kept as the save's scratch file so that
// a signal that ends the program removes it; TmpName receives its name.
// The descriptor, or -1 with errno set.
int MakeFileBeside(const std::string& Target, std::string& TmpName, bool& Kept) {
  const std::string Dir = SystemDirPart(Target);
  TmpName = Dir + "." + Target.substr(Dir.size()) + ".XXXXXX";
  return MakeScratchFileToWrite(SaveTempSlot, TmpName, Kept);
}

// Removes the fresh file TmpName that is no longer wanted.
void RemoveFileBeside(const std::string& TmpName, bool Kept) {
  if (Kept)
    RemoveScratchFile(SaveTempSlot);
  else
    unlink(TmpName.c_str());
}

// Writes Bytes into a fresh file beside Target, on the disk before it is
// renamed over Target; nothing of the fresh file is left when it is not
// Written. The old file's (Old's, or nullptr for none) owner and group are
// given first, since a change of owner clears set-id bits and file
// capabilities; its extended attributes and mode only after the last byte,
// since a write by anyone but root clears the set-id bits.
TTempWrite WriteThroughTemporary(const std::string& Target, const struct stat* Old, std::string_view Bytes) {
  std::string TmpName;
  bool Kept = false;
  const int Fd = MakeFileBeside(Target, TmpName, Kept);
  if (Fd < 0) return errno == EACCES || errno == EPERM ? TTempWrite::NotHere : TTempWrite::Failed;
  TTempWrite Result = TTempWrite::Written;
  if (Old && fchown(Fd, Old->st_uid, Old->st_gid) != 0) Result = TTempWrite::NotHere;
  if (Result == TTempWrite::Written && !WriteAllBytes(Fd, Bytes)) Result = TTempWrite::Failed;
  if (Result == TTempWrite::Written && Old) Result = CopyAttributes(Target, Fd);
  // A new file whose mode cannot be set stays private, which is no loss.
  if (Result == TTempWrite::Written && fchmod(Fd, Old ? Old->st_mode & 07777 : NewFileMode()) != 0 && Old)
    Result = TTempWrite::Failed;
  if (Result == TTempWrite::Written && SyncFile(Fd) != 0) Result = TTempWrite::Failed;
  const int Closed = Seams.CloseTemporary ? Seams.CloseTemporary(Fd) : close(Fd);
  if (Closed != 0 && Result == TTempWrite::Written) Result = TTempWrite::Failed;
  if (Result == TTempWrite::Written && rename(TmpName.c_str(), Target.c_str()) != 0)
    Result = Old && (errno == EPERM || errno == EACCES) ? TTempWrite::NotHere : TTempWrite::Failed;
  if (Result == TTempWrite::Written)
    ForgetScratchFile(SaveTempSlot);
  else
    RemoveFileBeside(TmpName, Kept);
  return Result;
}

// How long a save waits for another save of the same file to end, and how
// often it looks.
constexpr int kLockWaitMs = 2000;
constexpr std::uint16_t kLockPollMs = 50;

// Takes the exclusive lock of the open file Fd, waiting at most about 2
// seconds for another holder to let it go; false when it is not had.
bool LockFile(int Fd) {
  for (int Waited = 0;; Waited += kLockPollMs) {
    if (flock(Fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (Waited >= kLockWaitMs) return false;
    SleepMS(kLockPollMs);
  }
}

// True where the file system copies every block it changes (btrfs), so
// that room the file already has is no room for its new content.
bool CopiesOnWrite(int Fd) {
  struct statfs Fs {};
  return fstatfs(Fd, &Fs) == 0 && static_cast<unsigned long>(Fs.f_type) == BTRFS_SUPER_MAGIC;
}

// Room on the disk for Size bytes of the open file, from its start, taken
// before any byte of it changes; the file's length (Length) stays as it
// is. A reservation that fails gives back what it took: the file is cut to
// its own length, which frees the blocks past its end. True where the file
// system reserves no room (EOPNOTSUPP): the write goes on without.
bool ReserveRoom(int Fd, std::size_t Size, off_t Length) {
  if (Size == 0) return true;
  int R = 0;
  if (Seams.Reserve) {
    R = Seams.Reserve(Fd, static_cast<off_t>(Size));
  } else {
    do R = fallocate(Fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(Size));
    while (R != 0 && errno == EINTR);
  }
  if (R == 0 || errno == EOPNOTSUPP || errno == ENOSYS) return true;
  const int Err = errno;
  // The file's bytes are as they were whether or not the cut works.
  [[maybe_unused]] const int Cut = ftruncate(Fd, Length);
  errno = Err;
  return false;
}

// Cuts the open file to Len bytes, once the new content is whole in it.
bool CutAfterWrite(int Fd, std::size_t Len) {
  if (Seams.BeforeCut) Seams.BeforeCut(Fd);
  return ftruncate(Fd, static_cast<off_t>(Len)) == 0;
}

// The file's own bytes from From to its end Length, read from Fd.
bool ReadTail(int Fd, off_t From, off_t Length, std::string& Tail) {
  Tail.resize(static_cast<std::size_t>(Length - From));
  std::size_t Got = 0;
  while (Got < Tail.size()) {
    const ssize_t N = pread(Fd, Tail.data() + Got, Tail.size() - Got, From + static_cast<off_t>(Got));
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) return false;
    Got += static_cast<std::size_t>(N);
  }
  return true;
}

// Gives the open file Fd (Target, now Length bytes long) Bytes as its
// content where the file system copies on write: the new content is
// written whole into a scratch file beside it first, which proves the room
// it needs, and then cloned into the file in one step (the inode stays, so
// every hard link, the owner, group and mode). A clone may not end inside
// the file, so a shorter new content is followed in the scratch file by the
// file's own bytes past it, and the file is cut to the new length after
// the clone. False with the file untouched when no scratch file can be
// made or written, or the clone is refused.
bool CloneInto(const std::string& Target, int Fd, off_t Length, bool Readable, std::string_view Bytes) {
  std::string Content(Bytes);
  const bool Shorter = static_cast<off_t>(Bytes.size()) < Length;
  if (Shorter) {
    std::string Tail;
    if (!Readable || !ReadTail(Fd, static_cast<off_t>(Bytes.size()), Length, Tail)) return false;
    Content += Tail;
  }
  std::string TmpName;
  bool Kept = false;
  const int Scratch = MakeFileBeside(Target, TmpName, Kept);
  if (Scratch < 0) return false;
  bool Ok = WriteAllBytes(Scratch, Content) && SyncFile(Scratch) == 0;
  if (Ok) {
    const TSignalsHeld Held;
    Ok = ioctl(Fd, FICLONE, Scratch) == 0;
    if (Ok && Shorter) Ok = CutAfterWrite(Fd, Bytes.size());
  }
  close(Scratch);
  RemoveFileBeside(TmpName, Kept);
  return Ok;
}

// Writes Bytes over the start of the open file Fd (Length bytes long) and
// cuts it to their length, room for them reserved first.
bool OverwriteReserved(int Fd, off_t Length, std::string_view Bytes) {
  if (!ReserveRoom(Fd, Bytes.size(), Length)) return false;
  const TSignalsHeld Held;
  // A failed write leaves the old bytes past the new ones where they are.
  return WriteAllBytes(Fd, Bytes, 0) && CutAfterWrite(Fd, Bytes.size());
}

// Writes Bytes as the whole content of the regular file Old, under Target,
// so that no step leaves less than a whole file: opened without following a
// link and only while it is still that file; locked against another save;
// room for the new content made sure first (none on the disk: nothing has
// changed); then the new bytes written over the old ones from the start and
// the file cut to their length only after them, so that it is never
// shorter than the old content or the new one; then its mode set again (a
// write by anyone but root clears the set-id bits) where the saver may,
// and the file put on the disk. No signal acts between the first changed
// byte and the cut: one that comes meanwhile acts once the new content is
// whole. Content that would pass the file-size limit is refused before
// anything is written.
bool WriteInPlace(const std::string& Target, const struct stat& Old, std::string_view Bytes) {
  rlimit Limit{};
  if (getrlimit(RLIMIT_FSIZE, &Limit) == 0 && Limit.rlim_cur != RLIM_INFINITY && Bytes.size() > Limit.rlim_cur) {
    errno = EFBIG;
    return false;
  }
  if (Seams.BeforeOpen) Seams.BeforeOpen(Target);
  // O_NONBLOCK: a FIFO put under the name meanwhile cannot hold the open.
  constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  bool Readable = true;
  int Fd = open(Target.c_str(), O_RDWR | Flags);
  if (Fd < 0 && errno == EACCES) {
    Readable = false;
    Fd = open(Target.c_str(), O_WRONLY | Flags);
  }
  if (Fd < 0) return false;
  struct stat Now {};
  bool Ok = fstat(Fd, &Now) == 0 && S_ISREG(Now.st_mode) && Now.st_dev == Old.st_dev && Now.st_ino == Old.st_ino &&
            LockFile(Fd) && fstat(Fd, &Now) == 0;
  if (Ok) {
    Ok = CopiesOnWrite(Fd) ? CloneInto(Target, Fd, Now.st_size, Readable, Bytes)
                           : OverwriteReserved(Fd, Now.st_size, Bytes);
  }
  // The mode as it was before the write, which may have cleared set-id bits.
  struct stat After {};
  const uid_t Saver = geteuid();
  if (Ok && (Saver == 0 || Saver == Now.st_uid) && fstat(Fd, &After) == 0 &&
      (After.st_mode & 07777) != (Now.st_mode & 07777))
    Ok = fchmod(Fd, Now.st_mode & 07777) == 0;
  Ok = Ok && SyncFile(Fd) == 0;
  if (close(Fd) != 0) Ok = false;
  return Ok;
}

}  // namespace

bool WriteFileSafely(const std::string& FileName, std::string_view Bytes, TSaveName How) {
  std::string Target = FileName;
  if (FileName.empty() || (How == TSaveName::FollowLinks && !SaveTarget(FileName, Target))) return false;
  struct stat Old {};
  switch (ChooseSaveWay(Target, Old)) {
    case TSaveWay::Refused:
      return false;
    case TSaveWay::New:
      return WriteThroughTemporary(Target, nullptr, Bytes) == TTempWrite::Written;
    case TSaveWay::Replace:
      switch (WriteThroughTemporary(Target, &Old, Bytes)) {
        case TTempWrite::Written: return true;
        case TTempWrite::Failed: return false;
        case TTempWrite::NotHere: return WriteInPlace(Target, Old, Bytes);
      }
      return false;
    case TSaveWay::InPlace:
      return WriteInPlace(Target, Old, Bytes);
  }
  return false;
}
