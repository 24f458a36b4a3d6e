// The cost of a save of a native picture (8,135 bytes) over a file of the
// same length, written in place (the file has a second hard link) beside
// one written through a temporary file and a rename (a replace), on a
// btrfs (where the in-place write clones), on ext4 and on tmpfs, each a
// small disk of its own. Needs root and the tools to make the disks; the
// benchmark says why where it cannot run.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "BenchArt.h"
#include "SmallDisks.h"
#include "wSafeWrite.h"

namespace {

enum TDiskKind { DiskBtrfs, DiskExt4, DiskTmpfs };

// Arguments: the disk (TDiskKind) and the way (0 replace, 1 in place).
void BM_SaveNativePicture(benchmark::State& State) {
  const auto Kind = static_cast<TDiskKind>(State.range(0));
  const bool InPlace = State.range(1) == 1;
  const std::string Dir = bench_art::MakeScratchDir("tarvello-save-");
  if (Dir.empty()) {
    State.SkipWithError("no scratch directory");
    return;
  }
  {
    std::string Why;
    small_disks::TLoopDisk Loop;
    small_disks::TTmpfsDisk Tmpfs;
    bool Mounted = false;
    if (Kind != DiskTmpfs) Mounted = Loop.MountOn(Dir, Why, 128, Kind == DiskBtrfs ? "btrfs" : "ext4");
    else if (geteuid() != 0) Why = "mounting a tmpfs needs root";
    else Mounted = Tmpfs.MountOn(Dir, Why, 16 << 20);
    if (Mounted) {
      const std::string Name = Dir + "/pic.tvl", Second = Dir + "/second.tvl";
      const std::string Pictures[2] = {std::string(8135, 'a'), std::string(8135, 'b')};
      bool Ok = WriteFileSafely(Name, Pictures[1]) && (!InPlace || link(Name.c_str(), Second.c_str()) == 0);
      std::size_t N = 0;
      for (auto _ : State) {
        if (!Ok) break;
        Ok = WriteFileSafely(Name, Pictures[N++ % 2]);
      }
      if (!Ok) State.SkipWithError("a save failed");
    } else {
      // A run that cannot make the disk says so; the smoke run tells this
      // from a failure by the word "skipped".
      State.SkipWithError(("skipped: " + Why).c_str());
    }
  }
  std::filesystem::remove_all(Dir);
}
BENCHMARK(BM_SaveNativePicture)
    ->ArgNames({"disk", "in_place"})
    ->ArgsProduct({{DiskBtrfs, DiskExt4, DiskTmpfs}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
