// Our trigonometry against the C library's long double functions, on the
// arguments the rules pass: headings in [-pi - 0.1, pi + 0.1], and for atan2
// averaged velocities of either sign. Each call depends on nothing before it,
// as in the rules, so the figures are throughput per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "num/real_math.h"

namespace {

using swarm::Real;

const std::vector<Real>& Angles() {
  static const std::vector<Real> v = [] {
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<Real> d(-3.2417L, 3.2417L);
    std::vector<Real> out(4096);
    for (Real& x : out) x = d(rng);
    return out;
  }();
  return v;
}

const std::vector<Real>& Components() {
  static const std::vector<Real> v = [] {
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<Real> d(-8, 8);
    std::vector<Real> out(4096);
    for (Real& x : out) x = d(rng);
    return out;
  }();
  return v;
}

template <typename F>
void One(benchmark::State& state, F f) {
  const std::vector<Real>& a = Angles();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(a[i]));
    i = (i + 1) & 4095;
  }
}

void BM_SinOurs(benchmark::State& s) { One(s, [](Real x) { return swarm::Sin(x); }); }
void BM_SinLibc(benchmark::State& s) { One(s, [](Real x) { return sinl(x); }); }
void BM_CosOurs(benchmark::State& s) { One(s, [](Real x) { return swarm::Cos(x); }); }
void BM_CosLibc(benchmark::State& s) { One(s, [](Real x) { return cosl(x); }); }
void BM_TanOurs(benchmark::State& s) { One(s, [](Real x) { return swarm::Tan(x); }); }
void BM_TanLibc(benchmark::State& s) { One(s, [](Real x) { return tanl(x); }); }
// Figure angles of rule 13: 20 a for a below 700.
void BM_TanOursFigure(benchmark::State& s) {
  int a = 0;
  for (auto _ : s) {
    benchmark::DoNotOptimize(swarm::Tan(20.0L * a));
    a = a == 699 ? 0 : a + 1;
  }
}
void BM_TanLibcFigure(benchmark::State& s) {
  int a = 0;
  for (auto _ : s) {
    benchmark::DoNotOptimize(tanl(20.0L * a));
    a = a == 699 ? 0 : a + 1;
  }
}

void BM_SinCosOurs(benchmark::State& state) {
  One(state, [](Real x) {
    Real s, c;
    swarm::SinCos(x, s, c);
    return s + c;
  });
}
void BM_SinCosLibc(benchmark::State& state) {
  One(state, [](Real x) {
    Real s, c;
    sincosl(x, &s, &c);
    return s + c;
  });
}
// What the rules called before: sinl and cosl of the same heading.
void BM_SinAndCosLibc(benchmark::State& state) { One(state, [](Real x) { return sinl(x) + cosl(x); }); }

template <typename F>
void Two(benchmark::State& state, F f) {
  const std::vector<Real>& a = Components();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(a[i], a[(i + 1) & 4095]));
    i = (i + 1) & 4095;
  }
}
void BM_Atan2Ours(benchmark::State& s) { Two(s, [](Real y, Real x) { return swarm::Atan2(y, x); }); }
void BM_Atan2Libc(benchmark::State& s) { Two(s, [](Real y, Real x) { return atan2l(y, x); }); }

BENCHMARK(BM_SinOurs);
BENCHMARK(BM_SinLibc);
BENCHMARK(BM_CosOurs);
BENCHMARK(BM_CosLibc);
BENCHMARK(BM_SinCosOurs);
BENCHMARK(BM_SinCosLibc);
BENCHMARK(BM_SinAndCosLibc);
BENCHMARK(BM_TanOurs);
BENCHMARK(BM_TanLibc);
BENCHMARK(BM_TanOursFigure);
BENCHMARK(BM_TanLibcFigure);
BENCHMARK(BM_Atan2Ours);
BENCHMARK(BM_Atan2Libc);

}  // namespace

BENCHMARK_MAIN();
