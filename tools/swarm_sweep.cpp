// swarm-sweep: expands a table of experiments into swarm-batch runs, runs them on the
// local cores or as a Slurm job array, and merges their measures into one tidy CSV.
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "io/atomic_file.h"
#include "sim/limits.h"
#include "sweep/child.h"
#include "sweep/plan.h"
#include "sweep/results.h"
#include "sweep/runner.h"
#include "sweep/slurm.h"
#include "sweep/summary_plot.h"

namespace {

using namespace swarm::sweep;
namespace fs = std::filesystem;

volatile std::sig_atomic_t gStop = 0;
extern "C" void OnStopSignal(int) { gStop = 1; }

void Usage() {
  std::cout
      << "usage: swarm-sweep [PLAN] [OPTIONS]\n"
         "Runs swarm-batch once for every seed and every combination of the varied values,\n"
         "and merges the measures into one CSV: run, seed, each varied value, step, each measure.\n"
         "plan (also read from a --plan file, one option per line):\n"
         "  --seeds LIST           seeds: 1..10, 1..100:10 or 3,7,11 (default 1)\n"
         "  --world WxH            world size (default 900x900)\n"
         "  --max-agents N         the most agents each run's world takes, 3..1000000 (default 700)\n"
         "  --population P         TrackBarPopulation (default 300, at most --max-agents)\n"
         "  --rule R               RadioGroupRules (default 2)\n"
         "  --steps N              steps of each run (default 1000)\n"
         "  --every K              one measure row every K steps (default 100)\n"
         "  --vary NAME=VALUES     operate control NAME with each value: a,b,c or LO..HI[:STEP]\n"
         "  --vary-set NAME=VALUES set setting NAME to each value\n"
         "  --control NAME[=VALUE] --set NAME=VALUE   the same in every run\n"
         "  --group-distance D     swarm-batch's --group-distance in every run (the distance that\n"
         "                         links agents into groups; default: the sight radius)\n"
         "  --vary-group-distance VALUES  the same, one value per run: column group_distance\n"
         "  --plan FILE            read plan options from FILE (a # at a line's start or after a\n"
         "                         blank starts a comment)\n"
         "running:\n"
         "  --results DIR          one result per run, kept between calls (default sweep-results);\n"
         "                         one sweep at a time: a second one in use of DIR exits 2 naming the\n"
         "                         first. DIR/sweep-runs.txt records the plan, swarm-batch and its\n"
         "                         version, and each result's \"# command:\" line its run; a folder\n"
         "                         of another plan or swarm-batch, or results without a record, are\n"
         "                         refused\n"
         "  --out FILE             the merged CSV (default DIR/sweep.csv)\n"
         "  -j, --jobs N           runs at the same time (default: every core)\n"
         "  --batch PATH           the swarm-batch program (default: the one beside swarm-sweep)\n"
         "  --print-commands       print each run's swarm-batch call, one per line, and stop\n"
         "  --merge                merge the results already in DIR, run nothing\n"
         "  --chunk N --run-chunk K  run only the K-th chunk of N runs (0-based), do not merge\n"
         "Slurm:\n"
         "  --slurm                write DIR/sweep-array.sbatch (a job array, one task per chunk)\n"
         "                         and DIR/sweep-merge.sbatch (the merge, after the array)\n"
         "  --submit               also submit both with sbatch and print the job ids\n"
         "  --chunk N              runs per array task (default 10)\n"
         "  --cpus-per-task N      runs at the same time in one task (default 1)\n"
         "  --sbatch OPTION        a further #SBATCH line, e.g. --sbatch --partition=short\n"
         "Before the first run the plan is tried: every name and value against swarm-batch (one run of\n"
         "0 steps per value), --every against --steps, the --plot measure against the columns.\n"
         "No output may be an input or another output, nor a file of DIR's own; \"-\" names no file.\n"
         "summary plot (after merging):\n"
         "  --plot MEASURE         the measure's final value, mean and spread over seeds\n"
         "  --against NAME         the varied setting on the horizontal axis (default: the first)\n"
         "  --plot-file FILE       the picture (default: the merged CSV's name with .png); its format\n"
         "                         follows the extension: .png, .svg (vector) or .pdf (vector), no other;\n"
         "                         the table's # lines go into the file (PNG text, SVG and PDF metadata)\n"
         "  --band sd|se|ci95      the band: one standard deviation (default), one standard error, or a\n"
         "                         95% confidence interval of the mean (Student's t); the legend says which\n"
         "  --plot-from CSV        plot from an existing merged CSV, run nothing\n"
         "  --plot-over-time       plot the measure against the step instead: one line per value of the\n"
         "                         --against setting, the mean over seeds with its band\n"
         "  The seeds' own values are drawn as small points; the title names the fixed parameters.\n"
         "  Lines differ by colour (a palette safe for colour-blind eyes) and by dash and marker; at\n"
         "  most 12 lines are drawn, the first 12 met, and the plot says so when there are more.\n"
         "  A value of the --against setting, a step or a measure that is not a number is refused with\n"
         "  its line and column; \"nan\" in a measure (undefined there) is left out and counted.\n"
         "other:\n"
         "  --progress MODE        none, lines (a line every few seconds; the default when standard\n"
         "                         error is not a terminal) or bar (one line kept up to date)\n"
         "  --version              print the program's version\n"
         "Stopped and started again with the same plan and DIR, a sweep runs only what is missing; a plan\n"
         "with more seeds or values than the one that made DIR extends it, running only the new runs.\n"
         "The merged CSV starts with \"#\" lines saying what made it (pandas: read_csv(FILE, "
         "comment=\"#\")).\n"
         "Exit status: 0 all well, 1 some runs failed or nothing could be merged, 2 wrong usage (a\n"
         "results folder in use or of another sweep included), 130 stopped by a signal.\n";
}

int Usage(const std::string& message) {
  std::cerr << "swarm-sweep: " << message << "\n";
  return 2;
}

bool ParseCount(const std::string& s, long long& out, long long lo) {
  char* end = nullptr;
  out = std::strtoll(s.c_str(), &end, 10);
  return !s.empty() && *end == '\0' && out >= lo && out <= 1000000;
}

struct Options {
  std::string results = "sweep-results";
  std::string out;
  std::string batch;
  long long jobs = 0;
  bool printCommands = false, merge = false, slurm = false, submit = false;
  long long chunk = 10;
  bool chunkGiven = false;
  std::optional<long long> runChunk;
  long long cpusPerTask = 1;
  std::vector<std::string> sbatchLines;
  std::string plot, against, plotFile, plotFrom;
  Band band = Band::Sd;
  std::vector<std::string> plans;  // --plan files read
  bool plotOverTime = false;
  std::optional<Progress> progress;
};

const std::string kProgram = std::string("swarm-sweep ") + SWARM_VERSION;

// Qt wants a private runtime folder and complains on every start without one: a
// fresh one for this process, removed when the plot is drawn.
class RuntimeFolder {
 public:
  RuntimeFolder() {
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) return;
    std::string pattern = (fs::temp_directory_path() / "swarm-sweep-runtime-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(path_));
  }
  ~RuntimeFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
    qunsetenv("XDG_RUNTIME_DIR");
  }
  RuntimeFolder(const RuntimeFolder&) = delete;
  RuntimeFolder& operator=(const RuntimeFolder&) = delete;

 private:
  std::string path_;
};

std::string PlotFileOf(const Options& o, const std::string& csvPath) {
  return o.plotFile.empty() ? fs::path(csvPath).replace_extension(".png").string() : o.plotFile;
}

// The plot from the table at csvPath, read in one pass; the offscreen platform unless
// the caller chose one: no display is needed.
int Plot(const Plan* plan, const Options& o, const std::string& csvPath) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const RuntimeFolder runtime;
  static int argc = 1;
  static char name[] = "swarm-sweep";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  PlotRequest r;
  r.measure = o.plot;
  r.against = o.against;
  if (r.against.empty() && plan && !plan->varied.empty()) r.against = plan->varied[0].name;
  r.file = PlotFileOf(o, csvPath);
  r.overTime = o.plotOverTime;
  r.band = o.band;
  std::string note;
  const std::string e = PlotCsvFile(csvPath, r, &note);
  if (!note.empty()) std::cerr << "swarm-sweep: --plot: " << note << "\n";
  if (!e.empty()) {
    std::cerr << "swarm-sweep: --plot: " << e << "\n";
    return 1;
  }
  std::cerr << "swarm-sweep: wrote " << r.file << "\n";
  return 0;
}

int MergeAndWrite(const Plan& plan, const std::vector<Run>& runs, const Options& o) {
  size_t rows = 0;
  {
    Table merged;
    if (std::string e = MergeResults(o.results, plan, runs, merged); !e.empty()) {
      std::cerr << "swarm-sweep: merged table not written: " << e << "\n";
      return 1;
    }
    Table firstRun;
    firstRun.comments = merged.comments;
    merged.comments = SweepComments(plan, kProgram, firstRun);
    // The axes' names as swarm-batch explains its controls, where it can be asked.
    if (::access(o.batch.c_str(), X_OK) == 0) {
      std::string controls, settings, error;
      if (RunChild({o.batch, "--list-controls", "--json"}, &controls, error) != 0) controls.clear();
      if (RunChild({o.batch, "--list-settings", "--json"}, &settings, error) != 0) settings.clear();
      for (std::string& line : AxisComments(plan, controls, settings))
        merged.comments.push_back(std::move(line));
    }
    if (std::string e = WriteFileAtomic(o.out, CsvText(merged)); !e.empty()) {
      std::cerr << "swarm-sweep: " << e << "\n";
      return 1;
    }
    rows = merged.rows.size();
  }
  std::cerr << "swarm-sweep: wrote " << o.out << " (" << runs.size() << " runs, " << rows << " rows)\n";
  return o.plot.empty() ? 0 : Plot(&plan, o, o.out);
}

using Named = std::vector<std::pair<std::string, std::string>>;  // option, file

// Whether two names reach the same file: the same place once links are followed, or
// one file under two names.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec1, ec2;
  if (fs::weakly_canonical(a, ec1) == fs::weakly_canonical(b, ec2) && !ec1 && !ec2) return true;
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

// A file of the results folder's own: its record, lock, results, scripts and working files.
bool OwnFileOfResults(const std::string& path, const std::string& results) {
  if (results.empty()) return false;
  std::error_code ec1, ec2;
  const fs::path folder =
      fs::weakly_canonical(fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path(), ec1);
  if (ec1 || folder != fs::weakly_canonical(results, ec2) || ec2) return false;
  const std::string name = fs::path(path).filename().string();
  if (name == "sweep-runs.txt" || name == "sweep-array.sbatch" || name == "sweep-merge.sbatch" ||
      name.empty() || name[0] == '.')
    return true;
  return name.rfind("run-", 0) == 0 && name.size() == RunFileName(0).size() &&
         name.compare(name.size() - 4, 4, ".csv") == 0;
}

// An output that is also an input, another output, or one of the results folder's own
// files: refused before anything is written.
std::string Clash(const Named& inputs, const Named& outputs, const std::string& results) {
  for (size_t k = 0; k < outputs.size(); ++k) {
    const auto& [option, file] = outputs[k];
    for (const auto& [inOption, inFile] : inputs)
      if (SameFile(file, inFile))
        return option + " " + file + " is also the input " + inOption + " " + inFile;
    for (size_t j = 0; j < k; ++j)
      if (SameFile(file, outputs[j].second))
        return option + " " + file + " is also the output " + outputs[j].first + " " + outputs[j].second +
               (option == "--plot-file" ? " (name the picture with --plot-file)" : "");
    if (OwnFileOfResults(file, results))
      return option + " " + file + " is one of the results folder's own files: name a file outside " +
             results + " or another name in it";
  }
  return {};
}

// "PATH (VERSION)" of the swarm-batch program, as the results folder records it.
std::string BatchIdentity(const std::string& batch) {
  std::string said, error;
  const int status = RunChild({batch, "--version"}, &said, error);
  std::string version = status == 0 ? said.substr(0, said.find('\n')) : std::string("version unknown");
  std::error_code ec;
  return fs::absolute(batch, ec).lexically_normal().string() + " (" + version + ")";
}

// Tries the plan on swarm-batch with runs of 0 steps: the first run, then every value
// of each varied setting on it, so that a misspelt name or a value out of range stops
// the sweep before any run. The
// columns the first run's measures file has (empty when it wrote none).
std::string TryPlan(const Plan& plan, const std::string& batch, std::vector<std::string>& columns) {
  const Run first = RunAt(plan, 0);
  std::string folder = (fs::temp_directory_path() / "swarm-sweep-try-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr)
    return "cannot make a folder to try the plan in: " + std::string(std::strerror(errno));
  struct Remove {
    std::string path;
    ~Remove() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } remove{folder};
  const std::string measures = folder + "/try.csv";
  // Runs swarm-batch for no steps on the first run's arguments with extra options before
  // its measure file; the words of its failure, or empty.
  auto attempt = [&](const std::vector<std::string>& extra, std::vector<std::string>* argvOut) {
    std::vector<std::string> argv = BatchArgs(plan, first, measures);
    argv.back() = "0";  // the steps: none
    argv.insert(std::find(argv.begin(), argv.end(), "--measure"), extra.begin(), extra.end());
    argv.insert(argv.begin(), batch);
    std::string said, error;
    const int status = RunChild(argv, &said, error);
    if (status == 0) return std::string();
    argv.erase(std::find(argv.begin(), argv.end(), "--measure"), argv.end());
    *argvOut = argv;
    std::string why = error.empty() ? said : error;
    while (!why.empty() && why.back() == '\n') why.pop_back();
    return why.empty() ? "exit status " + std::to_string(status) : why;
  };
  auto failed = [](const std::vector<std::string>& argv, const std::string& why) {
    return "the plan fails on swarm-batch before any run (" + ShellCommand(argv) + "):\n  " + why;
  };
  std::vector<std::string> argv;
  if (std::string why = attempt({}, &argv); !why.empty()) return failed(argv, why);
  {
    Table t0;
    std::string text;
    if (swarm::ReadWholeFile(measures, swarm::kMaxResultsCsvBytes, &text).empty() &&
        ParseCsv(text, measures, t0).empty())
      columns = t0.header;
  }
  // Every value of every varied setting is tried, many to a call: each is set in turn
  // on the first run's world, and a refused one ends that call. Only then is the call
  // that failed tried value by value, to name the value alone.
  constexpr size_t kValuesPerCall = 400;
  for (const Varied& v : plan.varied) {
    if (v.isGroupDistance) continue;  // checked as the plan was read
    const std::string option = v.isSetting ? "--set" : "--control";
    for (size_t from = 0; from < v.values.size(); from += kValuesPerCall) {
      const size_t to = std::min(v.values.size(), from + kValuesPerCall);
      std::vector<std::string> extra;
      for (size_t j = from; j < to; ++j) extra.insert(extra.end(), {option, v.name + "=" + v.values[j]});
      if (attempt(extra, &argv).empty()) continue;
      for (size_t j = from; j < to; ++j) {
        if (std::string one = attempt({option, v.name + "=" + v.values[j]}, &argv); !one.empty())
          return failed(argv, one);
      }
      // Together they failed, one by one none does: each run sets one, so the plan stands.
    }
  }
  return {};
}

std::string SelfPath() {
  std::error_code ec;
  const fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("swarm-sweep") : p.string();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Plan plan;
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    }
    if (a == "--version") {
      std::cout << kProgram << "\n";
      return 0;
    }
    std::optional<std::string> inlineValue;
    if (a.size() > 2 && a.rfind("-j", 0) == 0) {  // -j2, as make takes it
      inlineValue = a.substr(2);
      a = "-j";
    } else if (a.rfind("--", 0) == 0) {
      if (const size_t eq = a.find('='); eq != std::string::npos) {
        inlineValue = a.substr(eq + 1);
        a = a.substr(0, eq);
      }
    }
    auto value = [&]() -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    auto flag = [&](bool& f) {
      if (inlineValue) return false;
      f = true;
      return true;
    };
    long long n = 0;
    if (a == "--print-commands") {
      if (!flag(o.printCommands)) return Usage(a + " takes no value");
    } else if (a == "--merge") {
      if (!flag(o.merge)) return Usage(a + " takes no value");
    } else if (a == "--slurm") {
      if (!flag(o.slurm)) return Usage(a + " takes no value");
    } else if (a == "--submit") {
      if (!flag(o.submit)) return Usage(a + " takes no value");
    } else if (a == "--plot-over-time") {
      if (!flag(o.plotOverTime)) return Usage(a + " takes no value");
    } else {
      const auto v = value();
      if (!v) return Usage(a + " needs a value (see --help)");
      if (a == "--plan") {
        if (std::string e = ReadPlanFile(*v, plan); !e.empty()) return Usage("--plan " + e);
        o.plans.push_back(*v);
      } else if (a == "--results") {
        o.results = *v;
      } else if (a == "--out") {
        o.out = *v;
      } else if (a == "--batch") {
        o.batch = *v;
      } else if (a == "-j" || a == "--jobs") {
        if (!ParseCount(*v, o.jobs, 1)) return Usage(a + " " + *v + ": needs a whole number in 1..1000000");
      } else if (a == "--chunk") {
        if (!ParseCount(*v, o.chunk, 1)) return Usage(a + " " + *v + ": needs a whole number in 1..1000000");
        o.chunkGiven = true;
      } else if (a == "--run-chunk") {
        if (!ParseCount(*v, n, 0)) return Usage(a + " " + *v + ": needs a chunk number from 0");
        o.runChunk = n;
      } else if (a == "--cpus-per-task") {
        if (!ParseCount(*v, o.cpusPerTask, 1)) return Usage(a + " " + *v + ": needs a whole number in 1..1000000");
      } else if (a == "--sbatch") {
        o.sbatchLines.push_back(*v);
      } else if (a == "--plot") {
        o.plot = *v;
      } else if (a == "--against") {
        o.against = *v;
      } else if (a == "--plot-file") {
        o.plotFile = *v;
      } else if (a == "--plot-from") {
        o.plotFrom = *v;
      } else if (a == "--band") {
        if (!ParseBand(*v, o.band)) return Usage(a + " " + *v + ": needs sd, se or ci95");
      } else if (a == "--progress") {
        if (*v == "none") o.progress = Progress::None;
        else if (*v == "lines") o.progress = Progress::Lines;
        else if (*v == "bar") o.progress = Progress::Bar;
        else return Usage(a + " " + *v + ": needs none, lines or bar");
      } else if (a.rfind("--", 0) == 0) {
        bool known = false;
        const std::string e = ApplyPlanOption(plan, a.substr(2), *v, known);
        if (!known) return Usage(a + ": unknown option (see --help)");
        if (!e.empty()) return Usage(e);
      } else {
        return Usage(a + ": unknown option (see --help)");
      }
    }
  }
  for (const auto& [name, value] :
       {std::pair{"--out", &o.out}, {"--plot-file", &o.plotFile}, {"--results", &o.results}})
    if (*value == "-")
      return Usage(std::string(name) + " -: \"-\" names no file here; swarm-sweep writes to files only");
  if (!o.plotFrom.empty()) {
    if (o.plot.empty()) return Usage("--plot-from needs --plot MEASURE");
    const std::string file = PlotFileOf(o, o.plotFrom);
    Named inputs = {{"--plot-from", o.plotFrom}};
    for (const std::string& f : o.plans) inputs.push_back({"--plan", f});
    if (std::string e = Clash(inputs, {{"--plot-file", file}}, ""); !e.empty()) return Usage(e);
    if (std::string e = PlotFormatProblem(file); !e.empty()) return Usage("--plot-file " + e);
    return Plot(nullptr, o, o.plotFrom);
  }
  if (o.out.empty()) o.out = (fs::path(o.results) / "sweep.csv").string();
  if (o.batch.empty()) o.batch = (fs::path(SelfPath()).parent_path() / "swarm-batch").string();
  if (o.runChunk && o.merge) return Usage("--run-chunk and --merge exclude each other");
  if (plan.population > plan.maxAgents)
    return Usage("--population " + std::to_string(plan.population) + ": more than --max-agents " +
                 std::to_string(plan.maxAgents));
  if (o.submit && !o.slurm) return Usage("--submit goes with --slurm");
  if (plan.every > plan.steps)
    return Usage("--every " + std::to_string(plan.every) + " is more than --steps " +
                 std::to_string(plan.steps) + ": no run would write a measure row");

  const size_t runCount = RunCount(plan);
  if (runCount == 0) return Usage("the sweep has no runs");
  // A plot that cannot be drawn is refused before hours of runs, not after.
  if (!o.plot.empty()) {
    if (plan.varied.empty()) return Usage("--plot needs a varied setting to plot against (--vary or --vary-set)");
    if (!o.against.empty() &&
        std::none_of(plan.varied.begin(), plan.varied.end(), [&](const Varied& v) { return v.name == o.against; }))
      return Usage("--against " + o.against + ": not one of the varied settings");
    if (std::string e = PlotFormatProblem(PlotFileOf(o, o.out)); !e.empty()) return Usage("--plot-file " + e);
  }
  {
    Named inputs = {{"--batch", o.batch}};
    for (const std::string& f : o.plans) inputs.push_back({"--plan", f});
    Named outputs = {{"--out", o.out}};
    if (!o.plot.empty()) outputs.push_back({"--plot-file", PlotFileOf(o, o.out)});
    if (std::string e = Clash(inputs, outputs, o.results); !e.empty()) return Usage(e);
  }
  if (o.merge) {
    // A merge makes no folder and no record: with none, nothing was run to merge.
    std::error_code ec;
    if (!fs::exists(fs::path(o.results) / "sweep-runs.txt", ec))
      return Usage("--merge: " + o.results + " has no sweep-runs.txt: no sweep ran there to merge");
    if (std::string e = LockResultsFolder(o.results, false); !e.empty()) return Usage(e);
    const std::vector<Run> runs = Expand(plan);
    if (std::string e = ClaimResultsFolder(o.results, plan, runs); !e.empty()) return Usage(e);
    return MergeAndWrite(plan, runs, o);
  }
  if (::access(o.batch.c_str(), X_OK) != 0)
    return Usage("no runnable swarm-batch at " + o.batch + " (--batch PATH names another)");
  // Names, values and the measure to plot, tried on swarm-batch before the first run.
  std::vector<std::string> columns;
  if (std::string e = TryPlan(plan, o.batch, columns); !e.empty()) return Usage(e);
  if (!o.plot.empty() && !columns.empty() &&
      std::find(columns.begin() + 1, columns.end(), o.plot) == columns.end()) {
    std::string names;
    for (size_t k = 1; k < columns.size(); ++k) names += (k > 1 ? ", " : "") + columns[k];
    return Usage("--plot " + o.plot + ": not a measure swarm-batch writes (" + names + ")");
  }
  const std::string batchIdentity = BatchIdentity(o.batch);

  if (o.printCommands) {
    // One run at a time: a plan of a million runs prints in constant memory.
    for (size_t id = 0; id < runCount; ++id) {
      const Run r = RunAt(plan, id);
      std::vector<std::string> words = BatchArgs(plan, r, RunFilePath(o.results, r.id));
      words.insert(words.begin(), o.batch);
      std::cout << ShellCommand(words) << "\n";
    }
    return std::cout.flush() ? 0 : 1;
  }

  const std::vector<Run> runs = Expand(plan);
  if (o.slurm) {
    std::error_code ec;
    SlurmOptions so;
    so.self = SelfPath();
    so.batch = fs::absolute(o.batch, ec).string();
    so.resultsDir = fs::absolute(o.results, ec).lexically_normal().string();
    so.out = fs::absolute(o.out, ec).lexically_normal().string();
    so.chunk = static_cast<size_t>(o.chunk);
    so.cpusPerTask = static_cast<int>(o.cpusPerTask);
    so.sbatchLines = o.sbatchLines;
    if (!o.plot.empty()) {
      so.mergeArgs = {"--plot", o.plot};
      if (!o.against.empty()) so.mergeArgs.insert(so.mergeArgs.end(), {"--against", o.against});
      if (!o.plotFile.empty())
        so.mergeArgs.insert(so.mergeArgs.end(), {"--plot-file", fs::absolute(o.plotFile, ec).string()});
    }
    if (std::string e = LockResultsFolder(so.resultsDir, false); !e.empty()) return Usage(e);
    if (std::string e = ClaimResultsFolder(so.resultsDir, plan, runs, batchIdentity); !e.empty())
      return Usage(e);
    SlurmScripts scripts;
    if (std::string e = WriteSlurmScripts(plan, so, scripts); !e.empty()) return Usage(e);
    std::cerr << "swarm-sweep: " << runs.size() << " runs in " << scripts.tasks << " array tasks of up to " << so.chunk
              << ": wrote " << scripts.arrayScript << " and " << scripts.mergeScript << "\n";
    if (!o.submit) {
      std::cout << "jobid=$(sbatch --parsable " << ShellQuote(scripts.arrayScript)
                << ") && sbatch --dependency=afterok:${jobid%%;*} " << ShellQuote(scripts.mergeScript) << "\n";
      return 0;
    }
    std::string arrayJob, mergeJob;
    if (std::string e = Submit(scripts, "sbatch", arrayJob, mergeJob); !e.empty()) {
      std::cerr << "swarm-sweep: " << e << "\n";
      if (!arrayJob.empty()) std::cerr << "swarm-sweep: the job array " << arrayJob << " was submitted already\n";
      return 1;
    }
    std::cout << "array job " << arrayJob << " (" << scripts.tasks << " tasks)\nmerge job " << mergeJob << "\n";
    std::cerr << "swarm-sweep: the merged table will be " << so.out << "\n";
    return 0;
  }

  // Chunks of a job array share the folder; any other sweep owns it alone.
  if (std::string e = LockResultsFolder(o.results, o.runChunk.has_value()); !e.empty()) return Usage(e);
  if (std::string e = ClaimResultsFolder(o.results, plan, runs, batchIdentity, o.runChunk.has_value());
      !e.empty())
    return Usage(e);

  std::vector<Run> scope = runs;
  if (o.runChunk) {
    size_t first = 0, end = 0;
    if (!ChunkRange(runs.size(), static_cast<size_t>(o.chunk), static_cast<size_t>(*o.runChunk), first, end))
      return Usage("--run-chunk " + std::to_string(*o.runChunk) + ": the sweep has only " +
                   std::to_string((runs.size() + o.chunk - 1) / o.chunk) + " chunks of " + std::to_string(o.chunk));
    scope.assign(runs.begin() + static_cast<long>(first), runs.begin() + static_cast<long>(end));
  }
  // What runs of a sweep killed outright left behind goes before anything runs again.
  for (const std::string& name : RemoveStrayFiles(o.results))
    std::cerr << "swarm-sweep: removed " << name << ", left by a sweep that was killed\n";
  const std::vector<Run> todo = MissingRuns(o.results, scope);

  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a stop cuts short the pause between looks at the children
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);

  RunnerOptions ro;
  ro.batch = o.batch;
  ro.resultsDir = o.results;
  ro.jobs = static_cast<int>(o.jobs > 0 ? o.jobs : std::max(1u, std::thread::hardware_concurrency()));
  ro.progress = o.progress.value_or(::isatty(STDERR_FILENO) ? Progress::Bar : Progress::Lines);
  ro.total = scope.size();
  ro.alreadyDone = scope.size() - todo.size();
  ro.messages = &std::cerr;
  ro.stop = &gStop;
  const auto started = std::chrono::steady_clock::now();
  const RunnerReport report = RunAll(plan, todo, ro);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::cerr << "swarm-sweep: " << scope.size() << " runs: " << report.finished << " run now, " << ro.alreadyDone
            << " done before, " << report.failures.size() << " failed";
  if (report.interrupted)
    std::cerr << ", " << todo.size() - report.finished - report.failures.size() << " not run (stopped)";
  std::cerr << ", in " << Duration(seconds) << " with " << ro.jobs << (ro.jobs == 1 ? " job" : " jobs") << "\n";
  if (report.interrupted) {
    std::cerr << "swarm-sweep: stopped; the same command carries on where this one ended\n";
    return 130;
  }
  if (!report.failures.empty()) {
    std::cerr << "swarm-sweep: " << report.failures.size()
              << " runs failed (reported above); the same command retries only those\n";
    return 1;
  }
  if (o.runChunk) return 0;
  return MergeAndWrite(plan, runs, o);
}
