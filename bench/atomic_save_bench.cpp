// Whole-file saves into a folder that already holds many files: a save must cost the
// same among 10^5 other files as in an empty folder, so that a sweep or a sequence of
// n frames costs n saves, not n^2. Each iteration writes 200 small files, one after
// the other, into a fresh subfolder of a folder holding `others` files.
//   bench/bench_atomic_save --benchmark_filter=Saves
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "io/atomic_file.h"

namespace {

namespace fs = std::filesystem;

void Saves(benchmark::State& state) {
  const long others = state.range(0);
  std::string pattern = (fs::temp_directory_path() / "swarm-save-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const fs::path dir = pattern;
  for (long k = 0; k < others; ++k) std::ofstream(dir / ("other-" + std::to_string(k) + ".txt")) << k;
  const std::string text(2000, 'x');
  long round = 0;
  for (auto _ : state) {
    for (int k = 0; k < 200; ++k) {
      const std::string name =
          (dir / ("dump-" + std::to_string(round) + "-" + std::to_string(k) + ".txt")).string();
      if (!swarm::WriteFileAtomically(name, text).empty()) state.SkipWithError("a save failed");
    }
    ++round;
  }
  state.counters["files_around"] = static_cast<double>(others);
  fs::remove_all(dir);
}

}  // namespace

BENCHMARK(Saves)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
