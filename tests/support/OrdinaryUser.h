// Cases about files a user may not read or write, run as an ordinary user
// also when the tests run as root (as in CI), whom permissions do not stop:
// a forked child that drops to uid and gid 65534 ("nobody"), or the real
// program started under setpriv. Run as anyone else, the cases run as they
// are.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ordinary_user {

constexpr uid_t kUid = 65534;
constexpr gid_t kGid = 65534;

// True when the cases have to change user to meet permissions at all.
inline bool RunningAsRoot() { return geteuid() == 0; }

// Makes Path (a file or directory the tests made) the ordinary user's, so
// that it is that user's own; nothing to do when the tests run as one.
inline void GiveToOrdinaryUser(const std::string& Path) {
  if (RunningAsRoot()) {
    ASSERT_EQ(chown(Path.c_str(), kUid, kGid), 0) << Path << ": " << std::strerror(errno);
  }
}

// Drops every group and both ids of this process to the ordinary user's;
// false when the system refuses.
inline bool BecomeOrdinaryUser() {
  return setgroups(0, nullptr) == 0 && setresgid(kGid, kGid, kGid) == 0 && setresuid(kUid, kUid, kUid) == 0;
}

// Runs Body as an ordinary user: here when the tests run as one, otherwise
// in a forked child that becomes uid 65534 first. The files Body works on
// must be reachable by that user (GiveToOrdinaryUser). A failure inside the
// child is printed there and fails the test here.
inline void RunAsOrdinaryUser(const std::function<void()>& Body) {
  if (!RunningAsRoot()) {
    Body();
    return;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t Child = fork();
  ASSERT_GE(Child, 0) << std::strerror(errno);
  if (Child == 0) {
    if (!BecomeOrdinaryUser()) _exit(3);
    Body();
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit: the child leaves the test process's clean-up to that process.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int Status = 0;
  while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0)
      << "the case run as uid " << kUid << " failed: "
      << (WIFEXITED(Status) && WEXITSTATUS(Status) == 3 ? "could not change user"
                                                         : "see its failures above (wait status " +
                                                               std::to_string(Status) + ")");
}

// Program and Args as a command that runs Program as an ordinary user:
// through setpriv when the tests run as root. The first element is the
// program to start, the rest its arguments.
inline std::vector<std::string> AsOrdinaryUser(const std::string& Program, std::vector<std::string> Args = {}) {
  if (!RunningAsRoot()) {
    Args.insert(Args.begin(), Program);
    return Args;
  }
  std::vector<std::string> Cmd = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kUid),
                                  "--regid=" + std::to_string(kGid), "--clear-groups", "--", Program};
  Cmd.insert(Cmd.end(), Args.begin(), Args.end());
  return Cmd;
}

}  // namespace ordinary_user
