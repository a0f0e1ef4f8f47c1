// The cost of a profile setter next to the store write it is built on: a
// versioned setter writes the value, raises the save version and saves; the
// raw store does one write and one save. Both on the file store (a commit is
// an fsync, so run on the disk the game uses) and in memory (the wrapper's
// own cost).
//
// Files go to PERCHLINE_BENCH_TMP, else the system temp folder.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/engine/storage/prefs.h"
#include "shell/profile/use_profile.h"
#include "support/bench_folder.h"

namespace {

using bench_support::BenchFolder;

std::unique_ptr<engine::Prefs> OpenStore(bool onDisk, std::unique_ptr<BenchFolder>& folder) {
  if (!onDisk) return engine::Prefs::InMemory();
  folder = std::make_unique<BenchFolder>("store");
  return engine::Prefs::OpenFile(folder->path());
}

// A versioned profile setter: value, save version, save.
void BM_ProfileSetCurrentLevel(benchmark::State& state) {
  std::unique_ptr<BenchFolder> folder;
  std::unique_ptr<engine::Prefs> store = OpenStore(state.range(0) != 0, folder);
  shell::UseProfile profile(*store);
  int value = 0;
  for (auto _ : state) profile.SetCurrentLevel(++value);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProfileSetCurrentLevel)->Arg(1)->Arg(0)->ArgName("disk")->Unit(benchmark::kMicrosecond);

// A raw profile setter (currencies): clamp, write, save; no bus to post to.
void BM_ProfileSetCoin(benchmark::State& state) {
  std::unique_ptr<BenchFolder> folder;
  std::unique_ptr<engine::Prefs> store = OpenStore(state.range(0) != 0, folder);
  shell::UseProfile profile(*store);
  int value = 0;
  for (auto _ : state) profile.SetCoin(++value);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProfileSetCoin)->Arg(1)->Arg(0)->ArgName("disk")->Unit(benchmark::kMicrosecond);

// The store alone: one write and one save.
void BM_RawPrefsSetIntSave(benchmark::State& state) {
  std::unique_ptr<BenchFolder> folder;
  std::unique_ptr<engine::Prefs> store = OpenStore(state.range(0) != 0, folder);
  int value = 0;
  for (auto _ : state) {
    store->SetInt("CURRENT_LEVEL", ++value);
    store->Save();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawPrefsSetIntSave)->Arg(1)->Arg(0)->ArgName("disk")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
