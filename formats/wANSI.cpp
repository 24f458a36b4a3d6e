#include "wANSI.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "wFileIO.h"

void ClearSauce(RecSauceInfo& Sauce) { std::memset(&Sauce, 0, sizeof Sauce); }

bool IsSauceRecord(RecSauceInfo Sauce) { return std::memcmp(Sauce.ID, "SAUCE", 5) == 0; }

bool SauceFromBytes(const Byte* Data, std::size_t Size, RecSauceInfo& Sauce) {
  ClearSauce(Sauce);
  if (Size < SauceRecordSize) {
    if (Size > 0) std::memcpy(&Sauce, Data, Size);
    return false;
  }
  std::memcpy(&Sauce, Data + (Size - SauceRecordSize), SauceRecordSize);
  return IsSauceRecord(Sauce);
}

bool ReadSauce(const std::string& FileName, RecSauceInfo& Sauce) {
  if (!FileExists(FileName)) return false;
  ClearSauce(Sauce);
  int Fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return false;
  Byte Tail[SauceRecordSize];
  std::size_t Got = 0;
  struct stat St {};
  if (fstat(Fd, &St) == 0 && St.st_size > 0) {
    off_t Want = St.st_size < static_cast<off_t>(SauceRecordSize) ? St.st_size
                                                                  : static_cast<off_t>(SauceRecordSize);
    off_t From = St.st_size - Want;
    while (Got < static_cast<std::size_t>(Want)) {
      ssize_t N = pread(Fd, Tail + Got, static_cast<std::size_t>(Want) - Got,
                        From + static_cast<off_t>(Got));
      if (N <= 0) break;
      Got += static_cast<std::size_t>(N);
    }
    if (Got < static_cast<std::size_t>(Want)) Got = 0;  // a failed read gives no record
  }
  close(Fd);
  return SauceFromBytes(Tail, Got, Sauce);
}

std::string FilterPrintable(const std::string& S) {
  std::string R;
  R.reserve(S.size());
  for (unsigned char C : S)
    if (C >= 32 && C <= 125) R += static_cast<char>(C);
  return R;
}
