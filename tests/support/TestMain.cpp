// The main of every test executable: GoogleTest's, plus a guard that makes a
// process that ends in the middle of a test fail. Code under test that calls
// exit (the editor's shut-down, an end-of-input handler) would otherwise end
// the run with that code, 0 among them, and the test would count as passed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<bool> InTest{false};
std::string TestName;
pid_t MainPid = 0;

class TRunningTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& Info) override {
    TestName = std::string(Info.test_suite_name()) + "." + Info.name();
    InTest = true;
  }
  void OnTestEnd(const testing::TestInfo&) override { InTest = false; }
};

// Runs at exit. Child processes a test forks end as they like; only the
// test process itself is held to its tests.
void FailIfInsideATest() {
  if (!InTest || getpid() != MainPid) return;
  std::fprintf(stderr, "\nThe process ended inside the test %s: the test did not finish.\n", TestName.c_str());
  std::fflush(stderr);
  _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  bool DeathTestChild = false;
  for (int I = 1; I < argc; ++I)
    if (std::strstr(argv[I], "internal_run_death_test") != nullptr) DeathTestChild = true;
  if (!DeathTestChild) {
    MainPid = getpid();
    testing::UnitTest::GetInstance()->listeners().Append(new TRunningTest);
    std::atexit(FailIfInsideATest);
  }
  return RUN_ALL_TESTS();
}
