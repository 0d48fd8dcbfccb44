/*
 * Turns a plan into its runs and their swarm-batch command lines. Run ids form a mixed-radix
 * number: RunCount multiplies the radices, RunAt reads one id back into a seed and one value per
 * varied entry, and Expand walks ids 0 to RunCount - 1 through RunAt. BatchArgs lays out one run's
 * arguments in a fixed order, ShellQuote and ShellCommand turn words into a POSIX shell line, and
 * PlanFileText writes the plan back as option lines.
 */
#include "sweep/plan.h"

#include <sstream>

#include "sim/slots.h"

namespace swarm::sweep {

namespace {

// Only a control named TrackBarPopulation counts, not a setting or a group distance; BatchArgs
// puts its values in the base population's place.
bool IsPopulation(const Varied& v) {
  return !v.isSetting && !v.isGroupDistance && v.name == "TrackBarPopulation";
}
bool IsRule(const Varied& v) { return !v.isSetting && !v.isGroupDistance && v.name == "RadioGroupRules"; }

}  // namespace

// Seeds times the size of each varied list, so 3 seeds and lists of 4 and 5 values give 60 runs;
// an empty list gives 0, and any product past kMaxRuns comes back as kMaxRuns + 1.
size_t RunCount(const Plan& plan) {
  size_t n = plan.seeds.size();
  for (const Varied& v : plan.varied) {
    if (v.values.empty()) return 0;
    // Dividing first keeps the test itself from overflowing: in whole numbers n > kMaxRuns / size
    // holds exactly when n * size > kMaxRuns.
    if (n > kMaxRuns / v.values.size()) return kMaxRuns + 1;
    n *= v.values.size();
  }
  return n;
}

std::string PlanFileText(const Plan& plan) {
  std::ostringstream out;
  out << "--seeds " << plan.seedsWritten << "\n"
      << "--world " << plan.width << "x" << plan.height << "\n"
      << (plan.maxAgents != kDefaultCapacity ? "--max-agents " + std::to_string(plan.maxAgents) + "\n" : "")
      << "--population " << plan.population << "\n"
      << "--rule " << plan.rule << "\n"
      << "--steps " << plan.steps << "\n"
      << "--every " << plan.every << "\n";
  if (!plan.groupDistance.empty()) out << "--group-distance " << plan.groupDistance << "\n";
  for (const Fixed& f : plan.fixed)
    out << (f.isSetting ? "--set " : "--control ") << f.name << (f.hasValue ? "=" + f.value : "") << "\n";
  for (const Varied& v : plan.varied) {
    if (v.isGroupDistance)
      out << "--vary-group-distance " << v.written << "\n";
    else
      out << (v.isSetting ? "--vary-set " : "--vary ") << v.name << "=" << v.written << "\n";
  }
  return out.str();
}

// Needs a non-empty seed list and id < RunCount. With seeds {1,2} and varied A (3 values) then B
// (2): id 7 takes seeds[1] = 2 and leaves 3, picks B[3 % 2 = 1] and leaves 1, then picks A[1].
Run RunAt(const Plan& plan, size_t id) {
  // Odometer over the varied values, the last varied turning fastest, then the seeds.
  Run r;
  r.id = id;
  r.seed = plan.seeds[id % plan.seeds.size()];
  r.values.resize(plan.varied.size());
  size_t rest = id / plan.seeds.size();
  for (size_t k = plan.varied.size(); k-- > 0;) {
    r.values[k] = plan.varied[k].values[rest % plan.varied[k].values.size()];
    rest /= plan.varied[k].values.size();
  }
  return r;
}

std::vector<Run> Expand(const Plan& plan) {
  std::vector<Run> runs;
  const size_t total = RunCount(plan);
  // An empty value list or a plan past kMaxRuns yields no runs at all, never a partial table.
  if (total == 0 || total > kMaxRuns) return runs;
  runs.reserve(total);
  for (size_t id = 0; id < total; ++id) runs.push_back(RunAt(plan, id));
  return runs;
}

std::vector<std::string> BatchArgs(const Plan& plan, const Run& run, const std::string& measureFile) {
  std::vector<std::string> a = {"--seed", std::to_string(run.seed), "--world",
                                std::to_string(plan.width) + "x" + std::to_string(plan.height)};
  if (plan.maxAgents != kDefaultCapacity) {
    a.push_back("--max-agents");
    a.push_back(std::to_string(plan.maxAgents));
  }
  // A varied group distance replaces the plan's own; when both are empty no --group-distance is
  // passed, leaving swarm-batch's default.
  std::string groupDistance = plan.groupDistance;
  for (size_t k = 0; k < plan.varied.size(); ++k)
    if (plan.varied[k].isGroupDistance) groupDistance = run.values[k];
  if (!groupDistance.empty()) a.insert(a.end(), {"--group-distance", groupDistance});
  auto control = [&](const std::string& name, const std::string& value) {
    a.push_back("--control");
    a.push_back(name + "=" + value);
  };
  // A varied population or rule takes the place of the base one, so that it is set
  // at the same point of the start-up: the rule handler may change the population.
  std::string population = std::to_string(plan.population), rule = std::to_string(plan.rule);
  for (size_t k = 0; k < plan.varied.size(); ++k) {
    if (IsPopulation(plan.varied[k])) population = run.values[k];
    if (IsRule(plan.varied[k])) rule = run.values[k];
  }
  control("TrackBarPopulation", population);
  control("RadioGroupRules", rule);
  // A button (hasValue false) passes its name alone.
  for (const Fixed& f : plan.fixed) {
    a.push_back(f.isSetting ? "--set" : "--control");
    a.push_back(f.hasValue ? f.name + "=" + f.value : f.name);
  }
  for (size_t k = 0; k < plan.varied.size(); ++k) {
    const Varied& v = plan.varied[k];
    // Values already placed above are skipped so none is passed twice.
    if (IsPopulation(v) || IsRule(v) || v.isGroupDistance) continue;
    a.push_back(v.isSetting ? "--set" : "--control");
    a.push_back(v.name + "=" + run.values[k]);
  }
  // swarm-batch measures the steps that follow --measure, so the steps come last.
  a.insert(a.end(), {"--measure", measureFile, "--every", std::to_string(plan.every), "--steps",
                     std::to_string(plan.steps)});
  return a;
}

// A word of only these characters passes bare; any other, the empty word included, goes in single
// quotes with each ' written as '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
  if (!s.empty() &&
      s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_@%+=:,./-") ==
          std::string::npos)
    return s;
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string ShellCommand(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ' ';
    out += ShellQuote(w);
  }
  return out;
}

}  // namespace swarm::sweep
