// What a process is doing in the kernel, for tests that hold a program up
// at a known point or wait until it is idle: the system call it is in now,
// as /proc shows it (also while strace holds up its entry or return),
// whether that is a wait for input with no end, and the first child of a
// process (the program strace started).
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace system_calls {

// The system call a process is in (number and arguments, as the kernel
// shows them); Number -1 when it is in none, or the process is gone.
struct TSystemCall {
  long Number = -1;
  std::vector<unsigned long> Args;
  std::string Line;
};

inline TSystemCall SystemCallOf(pid_t Pid) {
  TSystemCall C;
  std::ifstream In("/proc/" + std::to_string(Pid) + "/syscall");
  std::getline(In, C.Line);
  std::istringstream Words(C.Line);
  std::string Word;
  if (!(Words >> Word) || Word.empty() || !std::isdigit(static_cast<unsigned char>(Word[0]))) return C;
  C.Number = std::atol(Word.c_str());
  while (Words >> Word) C.Args.push_back(std::strtoul(Word.c_str(), nullptr, 16));
  return C;
}

// True when C is a wait for input with no time limit: a poll with the
// timeout -1, or a ppoll without a timeout (where there is no poll call).
inline bool WaitsWithoutEnd(const TSystemCall& C) {
#ifdef SYS_poll
  if (C.Number == SYS_poll) return C.Args.size() >= 3 && (C.Args[2] & 0xffffffffu) == 0xffffffffu;
#endif
  return C.Number == SYS_ppoll && C.Args.size() >= 3 && C.Args[2] == 0;
}

// The first child of Pid (its main thread's), or -1 when it has none yet.
inline pid_t FirstChildOf(pid_t Pid) {
  std::ifstream In("/proc/" + std::to_string(Pid) + "/task/" + std::to_string(Pid) + "/children");
  long Child = -1;
  return In >> Child ? static_cast<pid_t>(Child) : -1;
}

// The program a test started: Pid itself, or its first child when Pid is
// strace, which started it.
inline pid_t TracedOrSelf(pid_t Pid) {
  std::ifstream Comm("/proc/" + std::to_string(Pid) + "/comm");
  std::string Name;
  std::getline(Comm, Name);
  if (Name != "strace") return Pid;
  const pid_t Child = FirstChildOf(Pid);
  return Child > 0 ? Child : Pid;
}

}  // namespace system_calls
