// swarm-sweep: expands a table of experiments into swarm-batch runs, runs them on the
// local cores or as a Slurm job array, and merges their measures into one tidy CSV.
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
  std::cout <<
      "usage: swarm-sweep [PLAN] [OPTIONS]\n"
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
      "  --plan FILE            read plan options from FILE (# starts a comment)\n"
      "running:\n"
      "  --results DIR          one result per run, kept between calls (default sweep-results)\n"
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
      "summary plot (PNG, after merging):\n"
      "  --plot MEASURE         the measure's final value, mean and spread over seeds\n"
      "  --against NAME         the varied setting on the horizontal axis (default: the first)\n"
      "  --plot-file FILE       the picture (default: the merged CSV's name with .png)\n"
      "  --plot-from CSV        plot from an existing merged CSV, run nothing\n"
      "  --plot-over-time       plot the measure against the step instead: one line per value of the\n"
      "                         --against setting, the mean over seeds with its band\n"
      "  The seeds' own values are drawn as small points; the title names the fixed parameters.\n"
      "other:\n"
      "  --progress MODE        none, lines (a line every few seconds; the default when standard\n"
      "                         error is not a terminal) or bar (one line kept up to date)\n"
      "  --version              print the program's version\n"
      "Stopped and started again with the same plan and DIR, a sweep runs only what is missing; a plan\n"
      "with more seeds or values than the one that made DIR extends it, running only the new runs.\n"
      "The merged CSV starts with \"#\" lines saying what made it (pandas: read_csv(FILE, comment=\"#\")).\n"
      "Exit status: 0 all well, 1 some runs failed or nothing could be merged, 2 wrong usage,\n"
      "130 stopped by a signal.\n";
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

// The plot, with the offscreen platform unless the caller chose one: no display is needed.
int Plot(const Table& merged, const Plan* plan, const Options& o, const std::string& csvPath) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const RuntimeFolder runtime;
  static int argc = 1;
  static char name[] = "swarm-sweep";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  std::string against = o.against;
  if (against.empty()) {
    if (plan && !plan->varied.empty()) {
      against = plan->varied[0].name;
    } else if (merged.header.size() > 3 && merged.header[2] != "step") {
      against = merged.header[2];
    }
  }
  std::string file = o.plotFile;
  if (file.empty()) file = (fs::path(csvPath).replace_extension(".png")).string();
  const std::string e = o.plotOverTime ? PlotOverTime(merged, o.plot, against, file)
                                       : PlotSummary(merged, o.plot, against, file);
  if (!e.empty()) {
    std::cerr << "swarm-sweep: --plot: " << e << "\n";
    return 1;
  }
  std::cerr << "swarm-sweep: wrote " << file << "\n";
  return 0;
}

int MergeAndWrite(const Plan& plan, const std::vector<Run>& runs, const Options& o) {
  Table merged;
  if (std::string e = MergeResults(o.results, plan, runs, merged); !e.empty()) {
    std::cerr << "swarm-sweep: merged table not written: " << e << "\n";
    return 1;
  }
  Table firstRun;
  firstRun.comments = merged.comments;
  merged.comments = SweepComments(plan, kProgram, firstRun);
  if (std::string e = WriteFileAtomic(o.out, CsvText(merged)); !e.empty()) {
    std::cerr << "swarm-sweep: " << e << "\n";
    return 1;
  }
  std::cerr << "swarm-sweep: wrote " << o.out << " (" << runs.size() << " runs, " << merged.rows.size() << " rows)\n";
  return o.plot.empty() ? 0 : Plot(merged, &plan, o, o.out);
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
  if (!o.plotFrom.empty()) {
    if (o.plot.empty()) return Usage("--plot-from needs --plot MEASURE");
    Table merged;
    if (std::string e = ReadCsv(o.plotFrom, merged); !e.empty()) return Usage("--plot-from " + e);
    return Plot(merged, nullptr, o, o.plotFrom);
  }
  if (o.out.empty()) o.out = (fs::path(o.results) / "sweep.csv").string();
  if (o.batch.empty()) o.batch = (fs::path(SelfPath()).parent_path() / "swarm-batch").string();
  if (o.runChunk && o.merge) return Usage("--run-chunk and --merge exclude each other");
  if (plan.population > plan.maxAgents)
    return Usage("--population " + std::to_string(plan.population) + ": more than --max-agents " +
                 std::to_string(plan.maxAgents));
  if (o.submit && !o.slurm) return Usage("--submit goes with --slurm");

  const std::vector<Run> runs = Expand(plan);
  if (runs.empty()) return Usage("the sweep has no runs");
  // A plot that cannot be drawn is refused before hours of runs, not after.
  if (!o.plot.empty()) {
    if (plan.varied.empty()) return Usage("--plot needs a varied setting to plot against (--vary or --vary-set)");
    if (!o.against.empty() &&
        std::none_of(plan.varied.begin(), plan.varied.end(), [&](const Varied& v) { return v.name == o.against; }))
      return Usage("--against " + o.against + ": not one of the varied settings");
  }

  if (o.printCommands) {
    for (const Run& r : runs) {
      std::vector<std::string> words = BatchArgs(plan, r, RunFilePath(o.results, r.id));
      words.insert(words.begin(), o.batch);
      std::cout << ShellCommand(words) << "\n";
    }
    return std::cout.flush() ? 0 : 1;
  }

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
    if (std::string e = ClaimResultsFolder(so.resultsDir, plan, runs); !e.empty()) return Usage(e);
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

  if (std::string e = ClaimResultsFolder(o.results, plan, runs); !e.empty()) return Usage(e);
  if (o.merge) return MergeAndWrite(plan, runs, o);
  if (::access(o.batch.c_str(), X_OK) != 0)
    return Usage("no runnable swarm-batch at " + o.batch + " (--batch PATH names another)");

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
