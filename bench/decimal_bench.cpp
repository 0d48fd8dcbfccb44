// Our decimal text of extended reals against glibc's, on the values sessions hold
// (headings, positions, velocities: exponents near zero) and on values anywhere in
// the range, where each conversion meets numbers of thousands of digits. Only
// meaningful on x86-64, where glibc's long double is the same format.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "num/decimal.h"
#include "num/real_fields.h"

namespace {

using swarm::RealFields;

// Draws 4096 values, each seed fixed so every run sees the same set. Near picks biased exponents
// 16363 to 16394, binary exponents -20 to +11 under the bias of 16383. Anywhere picks 1 to 0x7FFE,
// every finite normal exponent with zeros, infinities and NaNs left out. Setting bit 63 sets the
// explicit integer bit, so each significand is normalized.
std::vector<RealFields> Values(bool anywhere) {
  std::mt19937_64 rng(anywhere ? 2 : 1);
  std::vector<RealFields> out(4096);
  for (RealFields& f : out) {
    f.Negative = rng() & 1;
    f.Exponent = static_cast<uint16_t>(anywhere ? 1 + rng() % 0x7FFE : 16383 - 20 + rng() % 32);
    f.Significand = rng() | (uint64_t{1} << 63);
  }
  return out;
}

const std::vector<RealFields>& Near() {
  static const std::vector<RealFields> v = Values(false);
  return v;
}
const std::vector<RealFields>& Anywhere() {
  static const std::vector<RealFields> v = Values(true);
  return v;
}

// Assembles the x87 80-bit layout by hand: significand in the low 8 bytes, sign and exponent in
// the next 2. libc then converts the very same value.
long double HardOf(RealFields f) {
  long double h = 0;
  std::memcpy(&h, &f.Significand, 8);
  const uint16_t top = static_cast<uint16_t>(f.Exponent | (f.Negative ? 0x8000 : 0));
  std::memcpy(reinterpret_cast<char*>(&h) + 8, &top, 2);
  return h;
}

// The mask wraps the index because the table holds exactly 4096 values; a table of another size
// would need another mask.
void FormatOurs(benchmark::State& state, const std::vector<RealFields>& v) {
  char out[swarm::kDecimalCapacity];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(swarm::FormatDecimal(v[i], 21, out));
    i = (i + 1) & 4095;
  }
}
void FormatLibc(benchmark::State& state, const std::vector<RealFields>& v) {
  char out[64];
  size_t i = 0;
  for (auto _ : state) {
    // Precision 21 here matches ours, so both sides produce the same number of significant digits.
    benchmark::DoNotOptimize(std::snprintf(out, sizeof out, "%.21Lg", HardOf(v[i])));
    i = (i + 1) & 4095;
  }
}

// Formats every value once, before timing, so the parse benchmarks time parsing alone and both
// parsers read identical text.
std::vector<std::string> Texts(const std::vector<RealFields>& v) {
  std::vector<std::string> out;
  for (const RealFields& f : v) {
    char t[swarm::kDecimalCapacity];
    out.emplace_back(t, static_cast<size_t>(swarm::FormatDecimal(f, 21, t)));
  }
  return out;
}

void ParseOurs(benchmark::State& state, const std::vector<RealFields>& v) {
  const std::vector<std::string> texts = Texts(v);
  size_t i = 0;
  // f is reused across iterations; only ParseDecimal's work is timed.
  RealFields f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(swarm::ParseDecimal(texts[i], &f));
    i = (i + 1) & 4095;
  }
}
void ParseLibc(benchmark::State& state, const std::vector<RealFields>& v) {
  const std::vector<std::string> texts = Texts(v);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::strtold(texts[i].c_str(), nullptr));
    i = (i + 1) & 4095;
  }
}

void BM_FormatOursNear(benchmark::State& s) { FormatOurs(s, Near()); }
void BM_FormatLibcNear(benchmark::State& s) { FormatLibc(s, Near()); }
void BM_FormatOursAnywhere(benchmark::State& s) { FormatOurs(s, Anywhere()); }
void BM_FormatLibcAnywhere(benchmark::State& s) { FormatLibc(s, Anywhere()); }
void BM_ParseOursNear(benchmark::State& s) { ParseOurs(s, Near()); }
void BM_ParseLibcNear(benchmark::State& s) { ParseLibc(s, Near()); }
void BM_ParseOursAnywhere(benchmark::State& s) { ParseOurs(s, Anywhere()); }
void BM_ParseLibcAnywhere(benchmark::State& s) { ParseLibc(s, Anywhere()); }

BENCHMARK(BM_FormatOursNear);
BENCHMARK(BM_FormatLibcNear);
BENCHMARK(BM_FormatOursAnywhere);
BENCHMARK(BM_FormatLibcAnywhere);
BENCHMARK(BM_ParseOursNear);
BENCHMARK(BM_ParseLibcNear);
BENCHMARK(BM_ParseOursAnywhere);
BENCHMARK(BM_ParseLibcAnywhere);

}  // namespace

BENCHMARK_MAIN();
