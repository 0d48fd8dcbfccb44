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
#include "sweep/options.h"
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

int Usage(const std::string& message) {
  std::cerr << "swarm-sweep: " << message << "\n";
  return 2;
}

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

std::string PlotFileOf(const RunOptions& o, const std::string& csvPath) {
  return o.plotFile.empty() ? fs::path(csvPath).replace_extension(".png").string() : o.plotFile;
}

// The plot from the table at csvPath, read in one pass; the offscreen platform unless
// the caller chose one: no display is needed.
int Plot(const Plan* plan, const RunOptions& o, const std::string& csvPath) {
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

int MergeAndWrite(const Plan& plan, const std::vector<Run>& runs, const RunOptions& o) {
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

// "-" names standard output elsewhere; here every output is a file.
std::string DashNamesNoFile(const RunOptions& o) {
  for (const auto& [name, value] :
       {std::pair{"--out", &o.out}, {"--plot-file", &o.plotFile}, {"--results", &o.results}})
    if (*value == "-")
      return std::string(name) + " -: \"-\" names no file here; swarm-sweep writes to files only";
  return {};
}

// --plot-from: the plot of a table already merged, nothing run.
int PlotFrom(const RunOptions& o) {
  if (o.plot.empty()) return Usage("--plot-from needs --plot MEASURE");
  const std::string file = PlotFileOf(o, o.plotFrom);
  Named inputs = {{"--plot-from", o.plotFrom}};
  for (const std::string& f : o.plans) inputs.push_back({"--plan", f});
  if (std::string e = Clash(inputs, {{"--plot-file", file}}, ""); !e.empty()) return Usage(e);
  if (std::string e = PlotFormatProblem(file); !e.empty()) return Usage("--plot-file " + e);
  return Plot(nullptr, o, o.plotFrom);
}

// What can be refused before swarm-batch is asked: options that exclude each other, a
// plan with no runs or no measure row, a plot that cannot be drawn, an output that
// would overwrite an input.
std::string CheckOptions(const Plan& plan, const RunOptions& o) {
  if (o.runChunk && o.merge) return "--run-chunk and --merge exclude each other";
  if (o.submit && !o.slurm) return "--submit goes with --slurm";
  if (plan.population > plan.maxAgents)
    return "--population " + std::to_string(plan.population) + ": more than --max-agents " +
           std::to_string(plan.maxAgents);
  if (plan.every > plan.steps)
    return "--every " + std::to_string(plan.every) + " is more than --steps " + std::to_string(plan.steps) +
           ": no run would write a measure row";
  if (RunCount(plan) == 0) return "the sweep has no runs";
  // A plot that cannot be drawn is refused before hours of runs, not after.
  if (!o.plot.empty()) {
    if (plan.varied.empty()) return "--plot needs a varied setting to plot against (--vary or --vary-set)";
    if (!o.against.empty() && std::none_of(plan.varied.begin(), plan.varied.end(),
                                           [&](const Varied& v) { return v.name == o.against; }))
      return "--against " + o.against + ": not one of the varied settings";
    if (std::string e = PlotFormatProblem(PlotFileOf(o, o.out)); !e.empty()) return "--plot-file " + e;
  }
  Named inputs = {{"--batch", o.batch}};
  for (const std::string& f : o.plans) inputs.push_back({"--plan", f});
  Named outputs = {{"--out", o.out}};
  if (!o.plot.empty()) outputs.push_back({"--plot-file", PlotFileOf(o, o.out)});
  return Clash(inputs, outputs, o.results);
}

// --merge: the results already in the folder, merged; nothing run.
int MergeOnly(const Plan& plan, const RunOptions& o) {
  // A merge makes no folder and no record: with none, nothing was run to merge.
  std::error_code ec;
  if (!fs::exists(fs::path(o.results) / "sweep-runs.txt", ec))
    return Usage("--merge: " + o.results + " has no sweep-runs.txt: no sweep ran there to merge");
  if (std::string e = LockResultsFolder(o.results, false); !e.empty()) return Usage(e);
  const std::vector<Run> runs = Expand(plan);
  if (std::string e = ClaimResultsFolder(o.results, plan, runs); !e.empty()) return Usage(e);
  return MergeAndWrite(plan, runs, o);
}

// Names, values and the measure to plot, tried on swarm-batch before the first run.
std::string CheckOnBatch(const Plan& plan, const RunOptions& o) {
  if (::access(o.batch.c_str(), X_OK) != 0)
    return "no runnable swarm-batch at " + o.batch + " (--batch PATH names another)";
  std::vector<std::string> columns;
  if (std::string e = TryPlan(plan, o.batch, columns); !e.empty()) return e;
  if (!o.plot.empty() && !columns.empty() &&
      std::find(columns.begin() + 1, columns.end(), o.plot) == columns.end()) {
    std::string names;
    for (size_t k = 1; k < columns.size(); ++k) names += (k > 1 ? ", " : "") + columns[k];
    return "--plot " + o.plot + ": not a measure swarm-batch writes (" + names + ")";
  }
  return {};
}

// --print-commands: one run at a time, so a plan of a million runs prints in constant memory.
int PrintCommands(const Plan& plan, const RunOptions& o) {
  const size_t runCount = RunCount(plan);
  for (size_t id = 0; id < runCount; ++id) {
    const Run r = RunAt(plan, id);
    std::vector<std::string> words = BatchArgs(plan, r, RunFilePath(o.results, r.id));
    words.insert(words.begin(), o.batch);
    std::cout << ShellCommand(words) << "\n";
  }
  return std::cout.flush() ? 0 : 1;
}

// The scripts' options: absolute paths, for the nodes start elsewhere.
SlurmOptions SlurmOptionsOf(const RunOptions& o) {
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
  return so;
}

// --slurm: the job array's and the merge's scripts, printed as a command or submitted.
int Slurm(const Plan& plan, const std::vector<Run>& runs, const RunOptions& o,
          const std::string& batchIdentity) {
  const SlurmOptions so = SlurmOptionsOf(o);
  if (std::string e = LockResultsFolder(so.resultsDir, false); !e.empty()) return Usage(e);
  if (std::string e = ClaimResultsFolder(so.resultsDir, plan, runs, batchIdentity); !e.empty())
    return Usage(e);
  SlurmScripts scripts;
  if (std::string e = WriteSlurmScripts(plan, so, scripts); !e.empty()) return Usage(e);
  std::cerr << "swarm-sweep: " << runs.size() << " runs in " << scripts.tasks << " array tasks of up to "
            << so.chunk << ": wrote " << scripts.arrayScript << " and " << scripts.mergeScript << "\n";
  if (!o.submit) {
    std::cout << "jobid=$(sbatch --parsable " << ShellQuote(scripts.arrayScript)
              << ") && sbatch --dependency=afterok:${jobid%%;*} " << ShellQuote(scripts.mergeScript) << "\n";
    return 0;
  }
  std::string arrayJob, mergeJob;
  if (std::string e = Submit(scripts, "sbatch", arrayJob, mergeJob); !e.empty()) {
    std::cerr << "swarm-sweep: " << e << "\n";
    if (!arrayJob.empty())
      std::cerr << "swarm-sweep: the job array " << arrayJob << " was submitted already\n";
    return 1;
  }
  std::cout << "array job " << arrayJob << " (" << scripts.tasks << " tasks)\nmerge job " << mergeJob << "\n";
  std::cerr << "swarm-sweep: the merged table will be " << so.out << "\n";
  return 0;
}

// The runs this call is for: every run, or the chunk --run-chunk names.
std::string ScopeOf(const std::vector<Run>& runs, const RunOptions& o, std::vector<Run>& scope) {
  scope = runs;
  if (!o.runChunk) return {};
  size_t first = 0, end = 0;
  if (!ChunkRange(runs.size(), static_cast<size_t>(o.chunk), static_cast<size_t>(*o.runChunk), first, end))
    return "--run-chunk " + std::to_string(*o.runChunk) + ": the sweep has only " +
           std::to_string((runs.size() + o.chunk - 1) / o.chunk) + " chunks of " + std::to_string(o.chunk);
  scope.assign(runs.begin() + static_cast<long>(first), runs.begin() + static_cast<long>(end));
  return {};
}

void CatchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a stop cuts short the pause between looks at the children
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

// Runs what is missing of scope on the local cores and says how it went: 0, 1 (runs
// failed) or 130 (stopped).
int RunMissing(const Plan& plan, const std::vector<Run>& scope, const RunOptions& o) {
  // What runs of a sweep killed outright left behind goes before anything runs again.
  for (const std::string& name : RemoveStrayFiles(o.results))
    std::cerr << "swarm-sweep: removed " << name << ", left by a sweep that was killed\n";
  const std::vector<Run> todo = MissingRuns(o.results, scope);
  CatchStopSignals();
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

  std::cerr << "swarm-sweep: " << scope.size() << " runs: " << report.finished << " run now, "
            << ro.alreadyDone << " done before, " << report.failures.size() << " failed";
  if (report.interrupted)
    std::cerr << ", " << todo.size() - report.finished - report.failures.size() << " not run (stopped)";
  std::cerr << ", in " << Duration(seconds) << " with " << ro.jobs << (ro.jobs == 1 ? " job" : " jobs")
            << "\n";
  if (report.interrupted) {
    std::cerr << "swarm-sweep: stopped; the same command carries on where this one ended\n";
    return 130;
  }
  if (!report.failures.empty()) {
    std::cerr << "swarm-sweep: " << report.failures.size()
              << " runs failed (reported above); the same command retries only those\n";
    return 1;
  }
  return 0;
}

// The sweep on the local cores (or one chunk of a job array), then the merge.
int RunHere(const Plan& plan, const std::vector<Run>& runs, const RunOptions& o,
            const std::string& batchIdentity) {
  // Chunks of a job array share the folder; any other sweep owns it alone.
  if (std::string e = LockResultsFolder(o.results, o.runChunk.has_value()); !e.empty()) return Usage(e);
  if (std::string e = ClaimResultsFolder(o.results, plan, runs, batchIdentity, o.runChunk.has_value());
      !e.empty())
    return Usage(e);
  std::vector<Run> scope;
  if (std::string e = ScopeOf(runs, o, scope); !e.empty()) return Usage(e);
  if (const int status = RunMissing(plan, scope, o); status != 0) return status;
  if (o.runChunk) return 0;
  return MergeAndWrite(plan, runs, o);
}

}  // namespace

int main(int argc, char** argv) {
  Plan plan;
  RunOptions o;
  o.program = kProgram;
  if (std::string e = ReadCommandLine({argv + 1, argv + argc}, plan, o); !e.empty()) return Usage(e);
  if (o.answered) return 0;
  if (std::string e = DashNamesNoFile(o); !e.empty()) return Usage(e);
  if (!o.plotFrom.empty()) return PlotFrom(o);
  if (o.out.empty()) o.out = (fs::path(o.results) / "sweep.csv").string();
  if (o.batch.empty()) o.batch = (fs::path(SelfPath()).parent_path() / "swarm-batch").string();
  if (std::string e = CheckOptions(plan, o); !e.empty()) return Usage(e);
  if (o.merge) return MergeOnly(plan, o);
  if (std::string e = CheckOnBatch(plan, o); !e.empty()) return Usage(e);
  const std::string batchIdentity = BatchIdentity(o.batch);
  if (o.printCommands) return PrintCommands(plan, o);
  const std::vector<Run> runs = Expand(plan);
  if (o.slurm) return Slurm(plan, runs, o, batchIdentity);
  return RunHere(plan, runs, o, batchIdentity);
}
