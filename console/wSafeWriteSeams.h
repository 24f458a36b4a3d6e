// Points inside WriteFileSafely (wSafeWrite) where tests step in, to make a
// step fail or hold it at a chosen moment. Only tests include this header;
// the program never sets them. An empty function does nothing, or the step
// it stands for is done as usual.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

struct TSafeWriteSeams {
  // In place: the way is chosen and the file not yet opened.
  std::function<void(const std::string& Target)> BeforeOpen;
  // In place: takes the place of the reservation of Len bytes from the
  // start of Fd: 0, or -1 with errno set.
  std::function<int(int Fd, off_t Len)> Reserve;
  // In place: takes the place of one pwrite of the new bytes.
  std::function<ssize_t(int Fd, const void* Buf, std::size_t Count, off_t At)> WriteAt;
  // In place: takes the place of the clone (FICLONERANGE) of the first Len
  // bytes of the scratch file Source over the start of Fd (Len 0: nothing
  // cloned, only asked whether the two can be cloned between): 0, or -1
  // with errno set.
  std::function<int(int Fd, int Source, off_t Len)> Clone;
  // In place: the new bytes are in the file and it is not yet cut to their
  // length (still locked against another save).
  std::function<void(int Fd)> BeforeCut;
  // Takes the place of every fsync of a save (the temporary file's, the
  // file's written in place): 0, or -1 with errno set.
  std::function<int(int Fd)> Sync;
  // Through a fresh file: takes the place of the listing of the extended
  // attributes of the old file Name (no link followed), or of the fresh
  // file Fd when Name is null, as llistxattr and flistxattr do.
  std::function<ssize_t(const char* Name, int Fd, char* Buf, std::size_t Size)> ListAttributes;
  // Takes the place of the close of the temporary file; it must close Fd
  // and give 0, or -1 with errno set.
  std::function<int(int Fd)> CloseTemporary;
};

void SetSafeWriteSeams(TSafeWriteSeams Seams);
