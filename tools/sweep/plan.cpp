#include "sweep/plan.h"

#include <charconv>
#include <limits>
#include <sstream>

#include "io/atomic_file.h"
#include "sim/limits.h"
#include "sim/slots.h"

namespace swarm::sweep {

namespace {

// Beyond this a sweep is surely a typing slip, and its run table alone would fill memory.
constexpr size_t kMaxRuns = 1000000;

bool ParseWhole(std::string_view s, long long& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool ValidName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// NAME=VALUE split at the first '='; false when there is none or the name is not a name.
bool SplitAssignment(const std::string& text, std::string& name, std::string& value) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  name = text.substr(0, eq);
  value = text.substr(eq + 1);
  return ValidName(name);
}

// A list of values with the blanks around its name and every item dropped: " N = a, b " is "N=a,b".
std::string NormalValue(const std::string& value) {
  const std::string trimmed = Trim(value);
  if (trimmed.find_first_of(",=") == std::string::npos) return trimmed;
  std::string out;
  size_t at = 0;
  while (at <= trimmed.size()) {
    const size_t end = std::min(trimmed.find_first_of(",=", at), trimmed.size());
    out += Trim(trimmed.substr(at, end - at));
    if (end < trimmed.size()) out += trimmed[end];
    at = end + 1;
  }
  return out;
}

// A group distance as swarm-batch takes it: a plain decimal number above 0.
bool GroupDistance(const std::string& s) {
  double d = 0;
  if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos) return false;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  return ec == std::errc() && ptr == s.data() + s.size() && d > 0 && d < 1e9;
}

bool IsPopulation(const Varied& v) {
  return !v.isSetting && !v.isGroupDistance && v.name == "TrackBarPopulation";
}
bool IsRule(const Varied& v) { return !v.isSetting && !v.isGroupDistance && v.name == "RadioGroupRules"; }

}  // namespace

std::string ExpandValues(const std::string& written, std::vector<std::string>& out) {
  out.clear();
  const std::string quoted = "\"" + written + "\"";
  if (written.empty()) return "empty value list " + quoted;
  const size_t dots = written.find("..");
  if (dots != std::string::npos) {
    const std::string lo = written.substr(0, dots);
    std::string hi = written.substr(dots + 2);
    std::string step = "1";
    if (const size_t colon = hi.find(':'); colon != std::string::npos) {
      step = hi.substr(colon + 1);
      hi = hi.substr(0, colon);
    }
    long long a = 0, b = 0, s = 0;
    if (!ParseWhole(lo, a) || !ParseWhole(hi, b) || !ParseWhole(step, s))
      return "range " + quoted + " needs whole numbers: LO..HI or LO..HI:STEP";
    if (s <= 0) return "range " + quoted + " needs a step above 0";
    if (a > b) return "range " + quoted + " runs backwards (LO above HI)";
    // Counted in unsigned arithmetic: HI - LO may not fit a long long.
    const unsigned long long intervals =
        (static_cast<unsigned long long>(b) - static_cast<unsigned long long>(a)) / static_cast<unsigned long long>(s);
    if (intervals >= kMaxRuns) return "range " + quoted + " has more than " + std::to_string(kMaxRuns) + " values";
    for (unsigned long long k = 0; k <= intervals; ++k)
      out.push_back(std::to_string(static_cast<long long>(static_cast<unsigned long long>(a) +
                                                           k * static_cast<unsigned long long>(s))));
    return {};
  }
  std::string item;
  std::istringstream in(written);
  while (std::getline(in, item, ',')) {
    if (item.empty()) return "value list " + quoted + " has an empty item";
    out.push_back(item);
  }
  if (written.back() == ',') return "value list " + quoted + " has an empty item";
  return {};
}

size_t RunCount(const Plan& plan) {
  size_t n = plan.seeds.size();
  for (const Varied& v : plan.varied) {
    if (v.values.empty()) return 0;
    if (n > kMaxRuns / v.values.size()) return kMaxRuns + 1;
    n *= v.values.size();
  }
  return n;
}

std::string ApplyPlanOption(Plan& plan, const std::string& option, const std::string& written, bool& known) {
  known = true;
  // One plan however it arrives: blanks around a value (and around the items of a list
  // of values) are dropped here, as a plan file's reader drops them, so the plan written
  // for a cluster's nodes is the plan the sweep itself runs.
  const bool list =
      option == "vary" || option == "vary-set" || option == "vary-group-distance" || option == "seeds";
  const std::string value = list ? NormalValue(written) : Trim(written);
  auto bad = [&](const std::string& why) { return "--" + option + " " + value + ": " + why; };
  auto whole = [&](long long lo, long long hi, long long& out) {
    return ParseWhole(value, out) && out >= lo && out <= hi;
  };
  long long n = 0;
  // Plans travel as plan files (to the nodes of a cluster), one option a line.
  if (value.find_first_of("\r\n") != std::string::npos) return bad("a value cannot span lines");
  // A plan file reads a # after a blank as a comment: such a value would not come back.
  for (size_t k = 0; k < value.size(); ++k)
    if (value[k] == '#' && (k == 0 || value[k - 1] == ' ' || value[k - 1] == '\t'))
      return bad("a value cannot hold a # at its start or after a blank (a plan file reads a comment there)");
  if (option == "seeds") {
    std::vector<std::string> items;
    if (std::string e = ExpandValues(value, items); !e.empty()) return bad(e);
    std::vector<uint32_t> seeds;
    for (const std::string& s : items) {
      long long v = 0;
      if (!ParseWhole(s, v) || v < 0 || v > std::numeric_limits<uint32_t>::max())
        return bad("seed \"" + s + "\" is not a whole number 0..4294967295");
      seeds.push_back(static_cast<uint32_t>(v));
    }
    plan.seeds = std::move(seeds);
    plan.seedsWritten = value;
  } else if (option == "world") {
    const size_t x = value.find('x');
    long long w = 0, h = 0;
    if (x == std::string::npos || !ParseWhole(value.substr(0, x), w) || !ParseWhole(value.substr(x + 1), h) ||
        w < 1 || h < 1 || w > kMaxWorldSide || h > kMaxWorldSide)
      return bad("needs WIDTHxHEIGHT, each 1.." + std::to_string(kMaxWorldSide));
    plan.width = static_cast<int>(w);
    plan.height = static_cast<int>(h);
  } else if (option == "max-agents") {
    if (!whole(kMinCapacity, kMaxCapacity, n))
      return bad("needs a whole number " + std::to_string(kMinCapacity) + ".." +
                 std::to_string(kMaxCapacity));
    plan.maxAgents = static_cast<int>(n);
  } else if (option == "population") {
    // Up to the largest capacity here; a run's swarm-batch holds it to --max-agents.
    if (!whole(kMinPopulation, kMaxCapacity, n))
      return bad("needs a whole number " + std::to_string(kMinPopulation) + ".." +
                 std::to_string(kMaxCapacity));
    plan.population = static_cast<int>(n);
  } else if (option == "rule") {
    if (!whole(0, 22, n)) return bad("needs a rule number 0..22");
    plan.rule = static_cast<int>(n);
  } else if (option == "steps") {
    if (!whole(1, kMaxSteps, n)) return bad("needs a whole number of steps in 1.." + std::to_string(kMaxSteps));
    plan.steps = n;
  } else if (option == "every") {
    if (!whole(1, kMaxSteps, n)) return bad("needs a whole number of steps in 1.." + std::to_string(kMaxSteps));
    plan.every = n;
  } else if (option == "group-distance") {
    if (!GroupDistance(value)) return bad("needs a distance in pixels above 0");
    plan.groupDistance = value;
  } else if (option == "vary" || option == "vary-set" || option == "vary-group-distance") {
    Varied v;
    std::string written;
    if (option == "vary-group-distance") {
      v.name = kGroupDistanceColumn;
      v.isGroupDistance = true;
      written = value;
    } else if (!SplitAssignment(value, v.name, written)) {
      return bad("needs NAME=VALUES, for example TrackBarRadius=20,40,80");
    }
    v.isSetting = option == "vary-set";
    v.written = written;
    if (std::string e = ExpandValues(written, v.values); !e.empty()) return bad(e);
    if (v.isGroupDistance)
      for (const std::string& d : v.values)
        if (!GroupDistance(d)) return bad("\"" + d + "\" is not a distance in pixels above 0");
    for (const Varied& other : plan.varied)
      if (other.name == v.name) return bad(v.name + " is varied twice");
    plan.varied.push_back(std::move(v));
    if (RunCount(plan) > kMaxRuns) {
      plan.varied.pop_back();
      return bad("the sweep would have more than " + std::to_string(kMaxRuns) + " runs");
    }
  } else if (option == "control" || option == "set") {
    Fixed f;
    f.isSetting = option == "set";
    if (!SplitAssignment(value, f.name, f.value)) {
      if (f.isSetting || !ValidName(value)) return bad("needs NAME=VALUE");
      f.name = value;  // a button: clicked, no value
      f.hasValue = false;
    }
    plan.fixed.push_back(std::move(f));
  } else {
    known = false;
    return {};
  }
  if (RunCount(plan) > kMaxRuns) return bad("the sweep would have more than " + std::to_string(kMaxRuns) + " runs");
  return {};
}

std::string ReadPlanFile(const std::string& path, Plan& plan) {
  // A pipe, a device or a folder is refused at once, and a plan is a short text.
  std::string text;
  if (std::string why = ReadWholeFile(path, kMaxPlanBytes, &text); !why.empty()) return path + ": " + why;
  return ReadPlanText(text, path, plan);
}

std::string ReadPlanText(const std::string& text, const std::string& name, Plan& plan) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // A # at the start or after a blank begins a comment.
    for (size_t k = 0; k < line.size(); ++k)
      if (line[k] == '#' && (k == 0 || line[k - 1] == ' ' || line[k - 1] == '\t')) {
        line.resize(k);
        break;
      }
    line = Trim(line);
    if (line.empty()) continue;
    const size_t space = line.find_first_of(" \t");
    std::string option = line.substr(0, space);
    const std::string value = space == std::string::npos ? std::string() : Trim(line.substr(space));
    if (option.rfind("--", 0) == 0) option = option.substr(2);
    bool known = false;
    const std::string e = ApplyPlanOption(plan, option, value, known);
    const std::string where = name + ":" + std::to_string(number) + ": ";
    if (!known) return where + "\"" + option + "\" is not a plan option";
    if (!e.empty()) return where + e;
  }
  return {};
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
  for (const Fixed& f : plan.fixed) {
    a.push_back(f.isSetting ? "--set" : "--control");
    a.push_back(f.hasValue ? f.name + "=" + f.value : f.name);
  }
  for (size_t k = 0; k < plan.varied.size(); ++k) {
    const Varied& v = plan.varied[k];
    if (IsPopulation(v) || IsRule(v) || v.isGroupDistance) continue;
    a.push_back(v.isSetting ? "--set" : "--control");
    a.push_back(v.name + "=" + run.values[k]);
  }
  // swarm-batch measures the steps that follow --measure, so the steps come last.
  a.insert(a.end(), {"--measure", measureFile, "--every", std::to_string(plan.every), "--steps",
                     std::to_string(plan.steps)});
  return a;
}

std::string ShellQuote(const std::string& s) {
  if (!s.empty() && s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_@%+=:,./-") ==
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
