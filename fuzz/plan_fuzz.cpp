// libFuzzer target for sweep plans: a plan file's text, or (first byte '!') options as the
// command line hands them over, one "option value" a line, values taken as they stand.
//   - a plan taken in either way writes a plan file that reads back to the same plan:
//     the same file text, run count, runs and swarm-batch arguments (so a sweep split
//     over a cluster runs what the local one would);
//   - a refusal names where it stands, and a refused option leaves the plan as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sweep/plan.h"

namespace {

using namespace swarm::sweep;

void Require(bool ok, const char* what, const std::string& detail = {}) {
  if (!ok) {
    std::fprintf(stderr, "plan_fuzz: %s %s\n", what, detail.c_str());
    std::abort();
  }
}

// Expanding a million runs on every input would be all the fuzzer did: the first runs
// and the last, where an odometer's carry goes wrong.
constexpr size_t kRunsChecked = 64;

void RequireSamePlan(const Plan& a, const Plan& b) {
  Require(PlanFileText(a) == PlanFileText(b), "plan file text changed on reading it back");
  Require(RunCount(a) == RunCount(b), "run count changed on reading the plan back");
  if (RunCount(a) > kRunsChecked) return;
  const std::vector<Run> ra = Expand(a), rb = Expand(b);
  Require(ra.size() == RunCount(a), "Expand disagrees with RunCount");
  Require(ra.size() == rb.size(), "a plan read back expands to another number of runs");
  for (size_t k = 0; k < ra.size(); ++k) {
    Require(ra[k].id == k && ra[k].values.size() == a.varied.size(), "a run is not numbered or not whole");
    Require(BatchArgs(a, ra[k], "m.csv") == BatchArgs(b, rb[k], "m.csv"), "a run's arguments differ when read back");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Plan plan;
  if (!text.empty() && text[0] == '!') {
    // Command-line options: "option value" per line, the value as the shell passed it.
    size_t at = 1;
    while (at <= text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      at = end + 1;
      const size_t space = line.find(' ');
      const std::string option = line.substr(0, space);
      const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
      const std::string before = PlanFileText(plan);
      bool known = false;
      const std::string error = ApplyPlanOption(plan, option, value, known);
      if (!error.empty() || !known) Require(PlanFileText(plan) == before, "a refused option changed the plan");
    }
  } else {
    const std::string error = ReadPlanText(text, "plan", plan);
    if (!error.empty()) {
      Require(error.rfind("plan", 0) == 0, "a refusal does not name the plan:", error);
      return 0;
    }
  }
  Plan back;
  const std::string error = ReadPlanText(PlanFileText(plan), "written", back);
  Require(error.empty(), "a written plan was refused:", error);
  RequireSamePlan(plan, back);
  return 0;
}
