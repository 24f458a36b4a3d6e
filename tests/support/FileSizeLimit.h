// A full disk for tests: while a TFileSizeLimit lives, no file of the process
// can grow past the given size, and a write beyond it fails (EFBIG) as a
// write to a full disk fails, partly done (SIGXFSZ is ignored meanwhile).
#pragma once

#include <sys/resource.h>

#include <csignal>

class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t Limit) {
    getrlimit(RLIMIT_FSIZE, &Old);
    OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit New = Old;
    New.rlim_cur = Limit;
    setrlimit(RLIMIT_FSIZE, &New);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldHandler);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit Old{};
  void (*OldHandler)(int) = nullptr;
};
