// libFuzzer target for the population file: any bytes are read, applied to a world
// the way a load does it, then written and read again.
//   - reading never fails except by a value, and never reports more than it holds;
//   - applying keeps Population in 3..700 and writes only live slots;
//   - whatever a load leaves in the world saves and reads back whole, and a second
//     save of that reads back to the very same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "io/population_file.h"
#include "sim/world.h"

namespace {

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "population_fuzz: %s\n", what);
    std::abort();
  }
}

swarm::PopulationFile ReadText(const std::string& text) {
  std::istringstream in(text);
  return swarm::ReadPopulationFile(in);
}

std::string WriteText(const swarm::World& w) {
  std::ostringstream out;
  const swarm::WriteResult r = swarm::WritePopulationFile(out, w);
  Require(r.Ok, "writing to a string stream failed");
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace swarm;
  const PopulationFile f = ReadText(std::string(reinterpret_cast<const char*>(data), size));
  const int32_t expected = f.ExpectedAgents();
  Require(f.AgentsRead <= expected && static_cast<int64_t>(f.Agents.size()) <= expected,
          "too many agent lines");
  Require(f.PointsRead >= 0 && f.PointsRead <= 6, "point count out of range");
  Require(!f.Ok() || f.AgentsRead == expected, "complete read without every agent");
  Require(f.Ok() == DescribeStop(f).empty(), "description disagrees with the stop");

  // On the stack: a heap world per run would keep the allocator busy with 330 KB blocks.
  World world;
  World* const w = &world;
  PlaceWorld(*w, 900, 900);
  w->Population = kMinPopulation;
  // Stands in for the population bar: clamp, and on a change zero the counters as the reset would.
  ApplyPopulationFile(*w, f, [&](int32_t p) {
    p = p < kMinPopulation ? kMinPopulation : p > kDefaultCapacity ? kDefaultCapacity : p;
    if (p == w->Population) return;
    w->PrevPopulation = w->Population;
    w->Population = p;
    w->IterationCount = 0;
    w->EvolvedCount = 0;
  });
  Require(w->Population >= kMinPopulation && w->Population <= kDefaultCapacity, "population out of range");

  const std::string first = WriteText(*w);
  const PopulationFile again = ReadText(first);
  Require(again.Ok(), "a saved file did not read back whole");
  Require(again.Population == w->Population && again.RuleIndex == w->RuleIndex, "header changed");

  World world2;
  World* const w2 = &world2;
  PlaceWorld(*w2, 900, 900);
  w2->Population = w->Population;
  ApplyPopulationFile(*w2, again, [](int32_t) {});
  Require(WriteText(*w2) == first, "a second save differs from the first");
  return 0;
}
