// The software extended real against the hardware on N random operand pairs per
// operation (default 10^8), on THREADS threads, for every operation or the ones
// named after them (`real_soak N SEED THREADS add mul`): prints the count and the mismatches of each, and the
// first mismatch. Exits 1 on any mismatch.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "support/real_check.h"

int main(int argc, char** argv) {
  using swarm::realcheck::Op;
  const uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000000ull;
  const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  const unsigned threads = std::max(1u, argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1u);
  bool clean = true;
  for (int o = 0; o <= static_cast<int>(Op::Parse); ++o) {
    const Op op = static_cast<Op>(o);
    bool chosen = argc <= 4;
    for (int a = 4; a < argc; ++a) chosen = chosen || std::strcmp(argv[a], swarm::realcheck::Name(op)) == 0;
    if (!chosen) continue;
    const auto start = std::chrono::steady_clock::now();
    // Each thread its own seed and share of the pairs.
    std::vector<swarm::realcheck::Result> parts(threads);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back([&, t] {
        parts[t] = swarm::realcheck::Check(op, count / threads + (t < count % threads), seed * 1000 + t);
      });
    for (auto& th : pool) th.join();
    swarm::realcheck::Result r;
    for (const auto& p : parts) {
      r.Checked += p.Checked;
      r.Mismatches += p.Mismatches;
      if (r.First.empty()) r.First = p.First;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-12s %12llu pairs %8llu mismatches %8.1f s%s%s\n", swarm::realcheck::Name(op),
                static_cast<unsigned long long>(r.Checked), static_cast<unsigned long long>(r.Mismatches), s,
                r.First.empty() ? "" : "  first: ", r.First.c_str());
    std::fflush(stdout);
    clean = clean && r.Mismatches == 0;
  }
  return clean ? 0 : 1;
}
