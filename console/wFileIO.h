// File and path utilities: a millisecond sleep, byte-file primitives that
// retry while the system reports "access denied", routines that take file
// names apart, existence tests, the executable's directory, and TFileBuffer,
// a buffered file of fixed-size records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>

#include "wTypes.h"

// Result code of the last attempt made by a retrying primitive: 0 success,
// 2 file not found (a directory counts as no file), 3 path not found, 4 too
// many open files, 5 access denied, 6 bad handle, 100 read error, 101 write
// error, 103 file not open, 105 file open for reading only. Failures without
// a code of their own give 100 when opening or reading and 101 when creating
// or writing; only 5 is ever retried.
extern std::int32_t LastIOResult;

// The program-wide mode byte files are opened in by ResetRetry: the two low
// bits give the access (0 read only, 1 write only, 2 read and write); the
// sharing bits above them mean nothing here. 2 at start-up.
extern Byte FileOpenMode;

// A byte file: the caller names it (AssignFile), opens it with ResetRetry or
// RewriteRetry and closes it (CloseFile, or when the object goes away).
// Positions and counts are in records of RecSize bytes.
struct TFile {
  std::string Name;
  int Fd = -1;
  std::uint16_t RecSize = 1;
  // True when the file is open for reading only (the open mode asked for
  // writing, but the file only allows reading).
  bool ReadOnly = false;

  TFile() = default;
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;
  ~TFile();
  bool IsOpen() const { return Fd >= 0; }
};

void AssignFile(TFile& F, const std::string& Name);
void CloseFile(TFile& F);
// Size and position of an open file in records; 0 when it is not open.
std::int64_t FileSize(TFile& F);
std::int64_t FilePos(TFile& F);

// Blocks for Ms milliseconds.
void SleepMS(std::uint16_t Ms);

// The pause between two attempts of a retrying primitive; SleepMS unless
// replaced (tests count the pauses instead of waiting). nullptr restores it.
using TRetrySleepProc = std::function<void(std::uint16_t Ms)>;
void SetRetrySleepProc(TRetrySleepProc Proc);

// The retry loop shared by the retrying primitives: runs Op (which returns
// a result code) until it gives anything but 5, at most 20 times, pausing
// 100 ms after each 5; sets LastIOResult and returns LastIOResult == 0.
bool RetryIO(const std::function<std::int32_t()>& Op);

// Retrying primitives.
bool ResetRetry(TFile& F, std::uint16_t RecSize, Byte Mode);
bool RewriteRetry(TFile& F, std::uint16_t RecSize, Byte Mode);
bool SeekRetry(TFile& F, std::int32_t Pos);
bool BlockReadRetry(TFile& F, void* Buf, std::int32_t Count, std::int32_t& Got);
bool BlockWriteRetry(TFile& F, const void* Buf, std::int32_t Count, std::int32_t& Done);
bool ReadRecordRetry(TFile& F, void* Buf);
bool WriteRecordRetry(TFile& F, const void* Buf);

// Name routines ("/" separates; PathPart and NamePart also accept "\").
std::string AddPathSlash(const std::string& Path);
std::string PathPart(const std::string& FileName);
std::string NamePart(const std::string& FileName);
std::string StripExt(const std::string& FileName);
std::string ExtPart(const std::string& FileName);
std::string ChangeExt(const std::string& FileName, const std::string& Ext);
std::string ParentDir(const std::string& Path);
bool WildMatch(const std::string& Pattern, const std::string& Name, bool IgnoreCase);
// A directory listing's mask: "*" any run of characters, "?" any one
// character, every other character itself ("[" and "\\" included).
bool MaskMatch(std::string_view Mask, std::string_view Name);

// Queries and file operations.
bool EraseFile(const std::string& FileName);
bool FileExists(const std::string& FileName);
bool DirExists(const std::string& Name);
std::string ProgramDir();
std::string ProgramPathNoExt();
bool CopyFile(const std::string& Source, const std::string& Dest);
bool RenameFile(const std::string& OldName, const std::string& NewName);
bool MakePath(const std::string& Path);
void EraseFilesExcept(const std::string& Dir, const std::string& Keep);
bool ChangeDir(const std::string& Path);
std::string MatchFileCase(const std::string& FileName);
std::int64_t FileSizeOf(const std::string& FileName);
std::int32_t CountFiles(const std::string& Dir);
bool FileCanOpen(const std::string& FileName);

// Files the user picks (art, fonts, ROMs, display files) are read whole, up
// to this many bytes: the largest real inputs are ANSI files of 5000 lines
// and ROMs of a few megabytes.
constexpr std::size_t ChosenFileMaxBytes = 16 * 1024 * 1024;

// Opens a file the user picked for reading without ever waiting: only a
// regular file is opened (a symbolic link is followed to what it names), and
// the open cannot block, so a FIFO, a device or a link to one cannot hold the
// program. The descriptor, which the caller closes, or -1. LastIOResult: 0,
// 2 for a missing name or anything but a regular file, 3, 5 and the others
// as for ResetRetry. RetryDenied retries while the system reports access
// denied, as RetryIO does (the art loaders do).
int OpenChosenFile(const std::string& FileName, bool RetryDenied = false);

// The whole content of a file the user picked, opened as OpenChosenFile
// does. False, with Bytes empty, when it cannot be opened or read, or holds
// more than ChosenFileMaxBytes (result 100).
bool ReadChosenFile(const std::string& FileName, std::string& Bytes);

// The last Count bytes of a file the user picked (all of it when it is
// shorter), opened as OpenChosenFile does; false, with Bytes empty, when it
// cannot be opened or read.
bool ReadChosenFileTail(const std::string& FileName, std::size_t Count, std::string& Bytes);

// One positioned write, as pwrite: the bytes written, or -1 with errno set.
using TWriteAtProc = ssize_t (*)(int Fd, const void* Buf, std::size_t Count, off_t At);

// Writes all of Bytes to the open descriptor Fd, at its position, or from
// byte At on when At is 0 or more (the position then stays where it was;
// each piece is written with Write); false when a write fails.
bool WriteAllBytes(int Fd, std::string_view Bytes, off_t At = -1, TWriteAtProc Write = pwrite);

enum TFileBufferOpenType { fmOpen = 0, fmOpenCreate = 1, fmOpenAppend = 2, fmCreate = 3 };

// The largest buffer a TFileBuffer can address.
constexpr std::int32_t FileBufferMax = 65536;

// A buffered file of records of RecSize bytes, read and written a whole
// buffer of BufSize bytes at a time.
class TFileBuffer {
 public:
  explicit TFileBuffer(std::int32_t BufSize);
  virtual ~TFileBuffer();
  TFileBuffer(const TFileBuffer&) = delete;
  TFileBuffer& operator=(const TFileBuffer&) = delete;

  std::int32_t RecSize = 1;
  std::int32_t BufSize = 0;
  std::unique_ptr<Byte[]> Buffer;
  std::int32_t BufCount = 0;
  std::int32_t BufStart = 0;
  std::int32_t BufEnd = 0;
  std::int32_t BufPos = 0;
  TFile FileVar;
  bool AtEnd = false;
  bool Dirty = false;
  bool Opened = false;

  bool OpenStream(const std::string& FileName, std::int32_t RecSize, TFileBufferOpenType OpenType,
                  Byte Mode);
  void CloseStream();
  void FillBuffer();
  void FlushBuffer();
  std::int32_t BytePos() const;
  std::int32_t RecordPos() const;
  void SeekByte(std::int32_t Pos);
  void SeekRecord(std::int32_t N);
  // The next byte; 0 at the end of the file (the position stays there).
  char ReadChar();
  void ReadBlockCount(void* Buf, std::int32_t Count, std::int32_t& Got);
  void ReadBlock(void* Buf, std::int32_t Count);
  void ReadRecord(void* Buf);
  void WriteBlock(const void* Buf, std::int32_t Count);
  void WriteRecord(const void* Buf);
  bool EndOfFile() const;
  std::int64_t SizeBytes();
  std::int64_t SizeRecords();
};
