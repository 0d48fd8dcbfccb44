/*
 * Reads swarm-sweep's options from the command line and from plan files into a Plan and a
 * RunOptions, driven by one table. Each row of the table gives an option's name, the kind of value
 * it takes, where it may appear, its help group, its handler and its help lines. ReadCommandLine
 * and ReadPlanText both look options up with FindOption. Plan options pass through TakePlanValue,
 * which drops blanks, refuses values a plan file could not hold and checks the run count after the
 * handler. Running options reach their handler unchanged. HelpText builds --help from the same
 * rows, in the order kGroups gives, and ExpandValues turns a list or a range into the single
 * values of seeds and varied settings.
 */
#include "sweep/options.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <sstream>

#include "io/atomic_file.h"
#include "sim/limits.h"
#include "sim/slots.h"

namespace swarm::sweep {

namespace {

// from_chars must take every character, so " 12", "+12" and "12x" are refused, and a number beyond
// long long fails with out-of-range.
bool ParseWhole(std::string_view s, long long& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// Both bounds are inclusive.
bool Whole(const std::string& s, long long lo, long long hi, long long& out) {
  return ParseWhole(s, out) && out >= lo && out <= hi;
}

// A count of the running options: strtoll's reading, as far as 1000000.
bool ParseCount(const std::string& s, long long& out, long long lo) {
  // Unlike ParseWhole, strtoll accepts leading blanks and a sign. Out-of-range input saturates and
  // then fails the upper bound. For "" strtoll leaves end at the terminator, which is why
  // s.empty() is tested as well.
  char* end = nullptr;
  out = std::strtoll(s.c_str(), &end, 10);
  return !s.empty() && *end == '\0' && out >= lo && out <= 1000000;
}

bool ValidName(const std::string& name) {
  if (name.empty()) return false;
  // The cast to unsigned char is needed because isalnum is undefined for negative char values.
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  // An all-blank string gives an empty one.
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// NAME=VALUE split at the first '='; false when there is none or the name is not a name.
bool SplitAssignment(const std::string& text, std::string& name, std::string& value) {
  // Split at the first '=' only: "A=b=c" gives name A and value "b=c".
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  name = text.substr(0, eq);
  value = text.substr(eq + 1);
  return ValidName(name);
}

// A list of values with the blanks around its name and every item dropped: " N = a, b " is "N=a,b".
std::string NormalValue(const std::string& value) {
  const std::string trimmed = Trim(value);
  // With no separator the trimmed text is already normal.
  if (trimmed.find_first_of(",=") == std::string::npos) return trimmed;
  std::string out;
  size_t at = 0;
  // The loop runs while at <= size so the piece after the last separator is kept, even an empty
  // one. With "a," the last pass trims "" and stops at size + 1.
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
  // Only digits and dots pass, so signs, exponents, "inf" and "nan" are refused. A text such as
  // "1.2.3" fails because from_chars stops before the second dot.
  if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos) return false;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  return ec == std::errc() && ptr == s.data() + s.size() && d > 0 && d < 1e9;
}

// A # at a line's start or after a blank: where a plan file's comment begins.
size_t CommentStart(const std::string& s) {
  // A '#' inside a word, as in "a#b", does not start a comment.
  for (size_t k = 0; k < s.size(); ++k)
    if (s[k] == '#' && (k == 0 || s[k - 1] == ' ' || s[k - 1] == '\t')) return k;
  return std::string::npos;
}

std::string Bad(const std::string& option, const std::string& value, const std::string& why) {
  // Every refusal has the shape "--world 0x5: needs ...".
  return option + " " + value + ": " + why;
}

// --- the plan's options: each value arrives without its blanks ---

std::string TakeSeeds(Plan& plan, RunOptions&, const std::string& option, const std::string& value) {
  // Each item is checked for the range 0..4294967295. The seeds then replace any earlier list
  // whole, so the last --seeds met wins.
  std::vector<std::string> items;
  if (std::string e = ExpandValues(value, items); !e.empty()) return Bad(option, value, e);
  std::vector<uint32_t> seeds;
  for (const std::string& s : items) {
    long long v = 0;
    if (!ParseWhole(s, v) || v < 0 || v > std::numeric_limits<uint32_t>::max())
      return Bad(option, value, "seed \"" + s + "\" is not a whole number 0..4294967295");
    seeds.push_back(static_cast<uint32_t>(v));
  }
  plan.seeds = std::move(seeds);
  // The normalized text is kept beside the parsed seeds.
  plan.seedsWritten = value;
  return {};
}

std::string TakeWorld(Plan& plan, RunOptions&, const std::string& option, const std::string& value) {
  // Split at the first 'x': "900x600" gives width 900 and height 600; "x900" has an empty width
  // and is refused.
  const size_t x = value.find('x');
  long long w = 0, h = 0;
  if (x == std::string::npos || !Whole(value.substr(0, x), 1, kMaxWorldSide, w) ||
      !Whole(value.substr(x + 1), 1, kMaxWorldSide, h))
    return Bad(option, value, "needs WIDTHxHEIGHT, each 1.." + std::to_string(kMaxWorldSide));
  plan.width = static_cast<int>(w);
  plan.height = static_cast<int>(h);
  return {};
}

// A whole number of the plan in Lo..Hi.
template <int Plan::*Field, long long Lo, long long Hi>
std::string TakeWholeNumber(Plan& plan, RunOptions&, const std::string& option, const std::string& value) {
  // Field, Lo and Hi are fixed per table row, such as maxAgents in kMinCapacity..kMaxCapacity.
  long long n = 0;
  if (!Whole(value, Lo, Hi, n))
    return Bad(option, value, "needs a whole number " + std::to_string(Lo) + ".." + std::to_string(Hi));
  plan.*Field = static_cast<int>(n);
  return {};
}

std::string TakeRule(Plan& plan, RunOptions&, const std::string& option, const std::string& value) {
  long long n = 0;
  if (!Whole(value, 0, 22, n)) return Bad(option, value, "needs a rule number 0..22");
  plan.rule = static_cast<int>(n);
  return {};
}

// --steps and --every: a number of steps.
template <long long Plan::*Field>
std::string TakeSteps(Plan& plan, RunOptions&, const std::string& option, const std::string& value) {
  long long n = 0;
  if (!Whole(value, 1, kMaxSteps, n))
    return Bad(option, value, "needs a whole number of steps in 1.." + std::to_string(kMaxSteps));
  plan.*Field = n;
  return {};
}

std::string TakeGroupDistance(Plan& plan, RunOptions&, const std::string& option, const std::string& value) {
  if (!GroupDistance(value)) return Bad(option, value, "needs a distance in pixels above 0");
  // The text is kept as written after trimming, not the parsed double, so the value goes on
  // unchanged.
  plan.groupDistance = value;
  return {};
}

// --vary, --vary-set and --vary-group-distance.
std::string TakeVaried(Plan& plan, RunOptions&, const std::string& option, const std::string& value) {
  Varied v;
  std::string written;
  // --vary-group-distance has no NAME= part; its column name is fixed, and its values are checked
  // as distances below.
  if (option == "--vary-group-distance") {
    v.name = kGroupDistanceColumn;
    v.isGroupDistance = true;
    written = value;
  } else if (!SplitAssignment(value, v.name, written)) {
    return Bad(option, value, "needs NAME=VALUES, for example TrackBarRadius=20,40,80");
  }
  v.isSetting = option == "--vary-set";
  v.written = written;
  if (std::string e = ExpandValues(written, v.values); !e.empty()) return Bad(option, value, e);
  if (v.isGroupDistance)
    for (const std::string& d : v.values)
      if (!GroupDistance(d)) return Bad(option, value, "\"" + d + "\" is not a distance in pixels above 0");
  // The duplicate check covers the group-distance column too, so --vary-group-distance given twice
  // is refused.
  for (const Varied& other : plan.varied)
    if (other.name == v.name) return Bad(option, value, v.name + " is varied twice");
  plan.varied.push_back(std::move(v));
  // RunCount reads plan.varied, so the new entry must be in place before counting. Popping it
  // leaves the plan as it was before the refused option.
  if (RunCount(plan) > kMaxRuns) {
    plan.varied.pop_back();
    return Bad(option, value, "the sweep would have more than " + std::to_string(kMaxRuns) + " runs");
  }
  return {};
}

// --control and --set.
std::string TakeFixed(Plan& plan, RunOptions&, const std::string& option, const std::string& value) {
  Fixed f;
  f.isSetting = option == "--set";
  if (!SplitAssignment(value, f.name, f.value)) {
    // Only --control takes a bare NAME; --set always needs NAME=VALUE.
    if (f.isSetting || !ValidName(value)) return Bad(option, value, "needs NAME=VALUE");
    f.name = value;  // a button: clicked, no value
    f.hasValue = false;
  }
  plan.fixed.push_back(std::move(f));
  return {};
}

std::string TakePlanFile(Plan& plan, RunOptions& o, const std::string&, const std::string& value) {
  // The file's options go into the same plan in the order met, between the command line options
  // before and after --plan. A later single value replaces an earlier one, and errors come back
  // prefixed with --plan.
  if (std::string e = ReadPlanFile(value, plan); !e.empty()) return "--plan " + e;
  o.plans.push_back(value);
  return {};
}

// --- the running options ---

template <std::string RunOptions::*Field>
std::string TakeText(Plan&, RunOptions& o, const std::string&, const std::string& value) {
  // The last value given wins.
  o.*Field = value;
  return {};
}

template <bool RunOptions::*Field>
std::string TakeSwitch(Plan&, RunOptions& o, const std::string&, const std::string&) {
  // The value is ignored: a switch can only be turned on.
  o.*Field = true;
  return {};
}

template <long long RunOptions::*Field>
std::string TakeCount(Plan&, RunOptions& o, const std::string& option, const std::string& value) {
  // The field is written by ParseCount before its range is known; a refusal stops the whole
  // reading.
  if (!ParseCount(value, o.*Field, 1)) return Bad(option, value, "needs a whole number in 1..1000000");
  return {};
}

std::string TakeRunChunk(Plan&, RunOptions& o, const std::string& option, const std::string& value) {
  long long n = 0;
  // Unlike --chunk, which counts from 1, a chunk number starts at 0.
  if (!ParseCount(value, n, 0)) return Bad(option, value, "needs a chunk number from 0");
  o.runChunk = n;
  return {};
}

std::string TakeSbatch(Plan&, RunOptions& o, const std::string&, const std::string& value) {
  // Every --sbatch adds one line, so repeats pile up in order.
  o.sbatchLines.push_back(value);
  return {};
}

std::string TakeBand(Plan&, RunOptions& o, const std::string& option, const std::string& value) {
  if (!ParseBand(value, o.band)) return Bad(option, value, "needs sd, se or ci95");
  return {};
}

std::string TakeProgress(Plan&, RunOptions& o, const std::string& option, const std::string& value) {
  if (value == "none")
    o.progress = Progress::None;
  else if (value == "lines")
    o.progress = Progress::Lines;
  else if (value == "bar")
    o.progress = Progress::Bar;
  else
    return Bad(option, value, "needs none, lines or bar");
  return {};
}

std::string ShowHelp(Plan&, RunOptions& o, const std::string&, const std::string&) {
  std::cout << HelpText();
  o.answered = true;
  return {};
}

std::string ShowVersion(Plan&, RunOptions& o, const std::string&, const std::string&) {
  // Prints o.program as it stands, so it must be set before the command line is read.
  std::cout << o.program << "\n";
  o.answered = true;
  return {};
}

// --- the table ---

constexpr Place kCommandLine = Place::CommandLine;
constexpr Place kPlanFileToo = Place::PlanFileToo;

// clang-format off
const OptionRow kOptions[] = {
  {"--help", Value::Answer, kCommandLine, Group::Hidden, ShowHelp, ""},
  {"-h", Value::Answer, kCommandLine, Group::Hidden, ShowHelp, ""},
  {"--seeds", Value::List, kPlanFileToo, Group::Plan, TakeSeeds,
   "  --seeds LIST           seeds: 1..10, 1..100:10 or 3,7,11 (default 1)\n"},
  {"--world", Value::Trimmed, kPlanFileToo, Group::Plan, TakeWorld,
   "  --world WxH            world size (default 900x900)\n"},
  {"--max-agents", Value::Trimmed, kPlanFileToo, Group::Plan, TakeWholeNumber<&Plan::maxAgents, kMinCapacity, kMaxCapacity>,
   "  --max-agents N         the most agents each run's world takes, 3..1000000 (default 700)\n"},
  // Up to the largest capacity here; the plan holds it to --max-agents.
  {"--population", Value::Trimmed, kPlanFileToo, Group::Plan, TakeWholeNumber<&Plan::population, kMinPopulation, kMaxCapacity>,
   "  --population P         TrackBarPopulation (default 300, at most --max-agents)\n"},
  {"--rule", Value::Trimmed, kPlanFileToo, Group::Plan, TakeRule,
   "  --rule R               RadioGroupRules (default 2)\n"},
  {"--steps", Value::Trimmed, kPlanFileToo, Group::Plan, TakeSteps<&Plan::steps>,
   "  --steps N              steps of each run (default 1000)\n"},
  {"--every", Value::Trimmed, kPlanFileToo, Group::Plan, TakeSteps<&Plan::every>,
   "  --every K              one measure row every K steps (default 100)\n"},
  {"--vary", Value::List, kPlanFileToo, Group::Plan, TakeVaried,
   "  --vary NAME=VALUES     operate control NAME with each value: a,b,c or LO..HI[:STEP]\n"},
  {"--vary-set", Value::List, kPlanFileToo, Group::Plan, TakeVaried,
   "  --vary-set NAME=VALUES set setting NAME to each value\n"},
  {"--control", Value::Trimmed, kPlanFileToo, Group::Plan, TakeFixed,
   "  --control NAME[=VALUE] --set NAME=VALUE   the same in every run\n"},
  {"--set", Value::Trimmed, kPlanFileToo, Group::Plan, TakeFixed, ""},
  {"--group-distance", Value::Trimmed, kPlanFileToo, Group::Plan, TakeGroupDistance,
   "  --group-distance D     swarm-batch's --group-distance in every run (the distance that\n"
   "                         links agents into groups; default: the sight radius)\n"},
  {"--vary-group-distance", Value::List, kPlanFileToo, Group::Plan, TakeVaried,
   "  --vary-group-distance VALUES  the same, one value per run: column group_distance\n"},
  {"--plan", Value::Raw, kCommandLine, Group::Plan, TakePlanFile,
   "  --plan FILE            read plan options from FILE (a # at a line's start or after a\n"
   "                         blank starts a comment)\n"},
  {"--results", Value::Raw, kCommandLine, Group::Running, TakeText<&RunOptions::results>,
   "  --results DIR          one result per run, kept between calls (default sweep-results);\n"
   "                         one sweep at a time: a second one in use of DIR exits 2 naming the\n"
   "                         first. DIR/sweep-runs.txt records the plan, swarm-batch and its\n"
   "                         version, and each result's \"# command:\" line its run; a folder\n"
   "                         of another plan or swarm-batch, or results without a record, are\n"
   "                         refused\n"},
  {"--out", Value::Raw, kCommandLine, Group::Running, TakeText<&RunOptions::out>,
   "  --out FILE             the merged CSV (default DIR/sweep.csv)\n"},
  {"-j", Value::Raw, kCommandLine, Group::Running, TakeCount<&RunOptions::jobs>,
   "  -j, --jobs N           runs at the same time (default: every core)\n"},
  {"--jobs", Value::Raw, kCommandLine, Group::Running, TakeCount<&RunOptions::jobs>, ""},
  {"--batch", Value::Raw, kCommandLine, Group::Running, TakeText<&RunOptions::batch>,
   "  --batch PATH           the swarm-batch program (default: the one beside swarm-sweep)\n"},
  {"--print-commands", Value::None, kCommandLine, Group::Running, TakeSwitch<&RunOptions::printCommands>,
   "  --print-commands       print each run's swarm-batch call, one per line, and stop\n"},
  {"--merge", Value::None, kCommandLine, Group::Running, TakeSwitch<&RunOptions::merge>,
   "  --merge                merge the results already in DIR, run nothing\n"},
  {"--run-chunk", Value::Raw, kCommandLine, Group::Running, TakeRunChunk,
   "  --chunk N --run-chunk K  run only the K-th chunk of N runs (0-based), do not merge\n"},
  {"--slurm", Value::None, kCommandLine, Group::Slurm, TakeSwitch<&RunOptions::slurm>,
   "  --slurm                write DIR/sweep-array.sbatch (a job array, one task per chunk)\n"
   "                         and DIR/sweep-merge.sbatch (the merge, after the array)\n"},
  {"--submit", Value::None, kCommandLine, Group::Slurm, TakeSwitch<&RunOptions::submit>,
   "  --submit               also submit both with sbatch and print the job ids\n"},
  {"--chunk", Value::Raw, kCommandLine, Group::Slurm, TakeCount<&RunOptions::chunk>,
   "  --chunk N              runs per array task (default 10)\n"},
  {"--cpus-per-task", Value::Raw, kCommandLine, Group::Slurm, TakeCount<&RunOptions::cpusPerTask>,
   "  --cpus-per-task N      runs at the same time in one task (default 1)\n"},
  {"--sbatch", Value::Raw, kCommandLine, Group::Slurm, TakeSbatch,
   "  --sbatch OPTION        a further #SBATCH line, e.g. --sbatch --partition=short\n"},
  {"--plot", Value::Raw, kCommandLine, Group::Plot, TakeText<&RunOptions::plot>,
   "  --plot MEASURE         the measure's final value, mean and spread over seeds\n"},
  {"--against", Value::Raw, kCommandLine, Group::Plot, TakeText<&RunOptions::against>,
   "  --against NAME         the varied setting on the horizontal axis (default: the first)\n"},
  {"--plot-file", Value::Raw, kCommandLine, Group::Plot, TakeText<&RunOptions::plotFile>,
   "  --plot-file FILE       the picture (default: the merged CSV's name with .png); its format\n"
   "                         follows the extension: .png, .svg (vector) or .pdf (vector), no other;\n"
   "                         the table's # lines go into the file (PNG text, SVG and PDF metadata)\n"},
  {"--band", Value::Raw, kCommandLine, Group::Plot, TakeBand,
   "  --band sd|se|ci95      the band: one standard deviation (default), one standard error, or a\n"
   "                         95% confidence interval of the mean (Student's t); the legend says which\n"},
  {"--plot-from", Value::Raw, kCommandLine, Group::Plot, TakeText<&RunOptions::plotFrom>,
   "  --plot-from CSV        plot from an existing merged CSV, run nothing\n"},
  {"--plot-over-time", Value::None, kCommandLine, Group::Plot, TakeSwitch<&RunOptions::plotOverTime>,
   "  --plot-over-time       plot the measure against the step instead: one line per value of the\n"
   "                         --against setting, the mean over seeds with its band\n"},
  {"--progress", Value::Raw, kCommandLine, Group::Other, TakeProgress,
   "  --progress MODE        none, lines (a line every few seconds; the default when standard\n"
   "                         error is not a terminal) or bar (one line kept up to date)\n"},
  {"--version", Value::Answer, kCommandLine, Group::Other, ShowVersion,
   "  --version              print the program's version\n"},
};

// Each group of --help: its heading, then its options' lines, then its notes.
const struct {
  // Rows whose Help equals Which are listed under Heading in table order, then Notes follow. Rows
  // with an empty Usage, such as -h, --jobs and --set, add no line. Group::Hidden has no entry
  // here, so its rows never appear.
  Group Which;
  const char* Heading;
  const char* Notes;
} kGroups[] = {
  {Group::Plan, "plan (also read from a --plan file, one option per line):\n", ""},
  {Group::Running, "running:\n", ""},
  {Group::Slurm, "Slurm:\n",
   "Before the first run the plan is tried: every name and value against swarm-batch (one run of\n"
   "0 steps per value), --every against --steps, the --plot measure against the columns.\n"
   "No output may be an input or another output, nor a file of DIR's own; \"-\" names no file.\n"},
  {Group::Plot, "summary plot (after merging):\n",
   "  The seeds' own values are drawn as small points; the title names the fixed parameters.\n"
   "  Lines differ by colour (a palette safe for colour-blind eyes) and by dash and marker; at\n"
   "  most 12 lines are drawn, the first 12 met, and the plot says so when there are more.\n"
   "  A value of the --against setting, a step or a measure that is not a number is refused with\n"
   "  its line and column; \"nan\" in a measure (undefined there) is left out and counted.\n"},
  {Group::Other, "other:\n",
   "Stopped and started again with the same plan and DIR, a sweep runs only what is missing; a plan\n"
   "with more seeds or values than the one that made DIR extends it, running only the new runs.\n"
   "The merged CSV starts with \"#\" lines saying what made it (pandas: read_csv(FILE, comment=\"#\")).\n"
   "Exit status: 0 all well, 1 some runs failed or nothing could be merged, 2 wrong usage (a\n"
   "results folder in use or of another sweep included), 130 stopped by a signal.\n"},
};
// clang-format on

// A plan option's value without its blanks, refused where a plan file could not hold it;
// then taken, and refused when the sweep grows too large.
std::string TakePlanValue(const OptionRow& row, Plan& plan, RunOptions& o, const std::string& option,
                          const std::string& written) {
  // One plan however it arrives: blanks around a value (and around the items of a list
  // of values) are dropped here, as a plan file's reader drops them, so the plan written
  // for a cluster's nodes is the plan the sweep itself runs.
  const std::string value = row.Takes == Value::List ? NormalValue(written) : Trim(written);
  // Plans travel as plan files (to the nodes of a cluster), one option a line.
  if (value.find_first_of("\r\n") != std::string::npos)
    return Bad(option, value, "a value cannot span lines");
  // A plan file reads a # after a blank as a comment: such a value would not come back.
  if (CommentStart(value) != std::string::npos)
    return Bad(option, value,
               "a value cannot hold a # at its start or after a blank (a plan file reads a comment there)");
  // The handler runs only after the blank and comment checks. The run count is checked after every
  // plan value, so growth from --seeds is caught as well as growth from --vary.
  if (std::string e = row.Act(plan, o, option, value); !e.empty()) return e;
  if (RunCount(plan) > kMaxRuns)
    return Bad(option, value, "the sweep would have more than " + std::to_string(kMaxRuns) + " runs");
  return {};
}

// The option's name and a value written into the same word: -j2 (as make takes it), --name=value.
std::optional<std::string> SplitWord(std::string& name) {
  // "-j2" gives name "-j" and value "2"; a bare "-j" is too short and takes its value from the
  // next word.
  if (name.size() > 2 && name.rfind("-j", 0) == 0) {
    std::string value = name.substr(2);
    name = "-j";
    return value;
  }
  // Only long options carry an inline value: "--world=900x600" becomes "--world" and "900x600".
  if (name.rfind("--", 0) != 0) return std::nullopt;
  const size_t eq = name.find('=');
  if (eq == std::string::npos) return std::nullopt;
  std::string value = name.substr(eq + 1);
  name.resize(eq);
  return value;
}

}  // namespace

std::span<const OptionRow> OptionTable() { return kOptions; }

const OptionRow* FindOption(const std::string& name) {
  // A linear search of the table that returns the first row with the name, or nullptr.
  for (const OptionRow& row : kOptions)
    if (name == row.Name) return &row;
  return nullptr;
}

std::string HelpText() {
  std::string text =
      "usage: swarm-sweep [PLAN] [OPTIONS]\n"
      "Runs swarm-batch once for every seed and every combination of the varied values,\n"
      "and merges the measures into one CSV: run, seed, each varied value, step, each measure.\n";
  // The groups come out in kGroups' order, whatever the order of rows in kOptions.
  for (const auto& group : kGroups) {
    text += group.Heading;
    for (const OptionRow& row : kOptions)
      if (row.Help == group.Which) text += row.Usage;
    text += group.Notes;
  }
  return text;
}

std::string ReadCommandLine(const std::vector<std::string>& args, Plan& plan, RunOptions& o) {
  // Options apply in the order given, and the first error ends the reading with nothing after it
  // applied.
  for (size_t i = 0; i < args.size(); ++i) {
    // --help and --version answer only as words of their own.
    if (const OptionRow* whole = FindOption(args[i]); whole && whole->Takes == Value::Answer)
      return whole->Act(plan, o, args[i], "");
    std::string name = args[i];
    const std::optional<std::string> inlineValue = SplitWord(name);
    const OptionRow* row = FindOption(name);
    if (row && row->Takes == Value::None) {
      // "--merge=1" is refused, but "--merge 1" leaves "1" to be read as an option name.
      if (inlineValue) return name + " takes no value";
      row->Act(plan, o, name, "");
      continue;
    }
    std::optional<std::string> value = inlineValue;
    // The next word is taken whatever it looks like: "--results --merge" sets results to
    // "--merge".
    if (!value && i + 1 < args.size()) value = args[++i];
    // This test comes before the unknown-name test, so an unknown last word reports a missing
    // value, and an unknown word in the middle uses up the next word first.
    if (!value) return name + " needs a value (see --help)";
    if (!row || row->Takes == Value::Answer) return name + ": unknown option (see --help)";
    const std::string e = row->Takes == Value::Raw ? row->Act(plan, o, name, *value)
                                                   : TakePlanValue(*row, plan, o, name, *value);
    if (!e.empty()) return e;
  }
  return {};
}

std::string ApplyPlanOption(Plan& plan, const std::string& option, const std::string& value, bool& known) {
  // Plan files name options without "--". Only PlanFileToo rows are known there, so a plan file
  // cannot name --plan or any running option.
  const OptionRow* row = FindOption("--" + option);
  known = row && row->Where == Place::PlanFileToo;
  if (!known) return {};
  // Plan-file rows never need the running options; their handlers get this throwaway one.
  RunOptions unused;
  return TakePlanValue(*row, plan, unused, "--" + option, value);
}

// A text holding ".." is a range LO..HI[:STEP]; any other is a comma list whose items are not
// checked here. For example, "1..100:10" gives (100 - 1) / 10 = 9 intervals, so 1, 11, ..., 91:
// ten values that stop short of 100.
std::string ExpandValues(const std::string& written, std::vector<std::string>& out) {
  out.clear();
  const std::string quoted = "\"" + written + "\"";
  if (written.empty()) return "empty value list " + quoted;
  const size_t dots = written.find("..");
  // Any ".." makes the whole text a range, so "1..3,5" fails: its HI is "3,5", which is not a
  // whole number.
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
        (static_cast<unsigned long long>(b) - static_cast<unsigned long long>(a)) /
        static_cast<unsigned long long>(s);
    // There are intervals + 1 values, so this holds a range to at most kMaxRuns values.
    if (intervals >= kMaxRuns)
      return "range " + quoted + " has more than " + std::to_string(kMaxRuns) + " values";
    // Each a + k * s is at most b, so it converts back to long long exactly. The sum is done in
    // unsigned to avoid signed overflow when a is negative.
    for (unsigned long long k = 0; k <= intervals; ++k)
      out.push_back(std::to_string(static_cast<long long>(static_cast<unsigned long long>(a) +
                                                          k * static_cast<unsigned long long>(s))));
    return {};
  }
  std::string item;
  std::istringstream in(written);
  while (std::getline(in, item, ',')) {
    // "a,,b" and a leading comma give an empty item here.
    if (item.empty()) return "value list " + quoted + " has an empty item";
    out.push_back(item);
  }
  // getline yields no item after a final comma, so "a,b," is caught here; back() is valid because
  // an empty text was refused above.
  if (written.back() == ',') return "value list " + quoted + " has an empty item";
  return {};
}

std::string ReadPlanFile(const std::string& path, Plan& plan) {
  // A pipe, a device or a folder is refused at once, and a plan is a short text.
  std::string text;
  if (std::string why = ReadWholeFile(path, kMaxPlanBytes, &text); !why.empty()) return path + ": " + why;
  return ReadPlanText(text, path, plan);
}

std::string ReadPlanText(const std::string& text, const std::string& name, Plan& plan) {
  // For example, "seeds 1..10  # first" gives option "seeds" and value "1..10". A leading "--" is
  // also accepted, and the first refusal ends the reading with name:line: before it.
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // The comment is cut before trimming, so the blank before the '#' is still there to mark it.
    if (const size_t comment = CommentStart(line); comment != std::string::npos) line.resize(comment);
    line = Trim(line);
    if (line.empty()) continue;
    const size_t space = line.find_first_of(" \t");
    std::string option = line.substr(0, space);
    const std::string value = space == std::string::npos ? std::string() : Trim(line.substr(space));
    if (option.rfind("--", 0) == 0) option = option.substr(2);
    bool known = false;
    const std::string e = ApplyPlanOption(plan, option, value, known);
    const std::string where = name + ":" + std::to_string(number) + ": ";
    // This test comes before the handler's error, because an unknown option always comes back with
    // an empty error.
    if (!known) return where + "\"" + option + "\" is not a plan option";
    if (!e.empty()) return where + e;
  }
  return {};
}

}  // namespace swarm::sweep
