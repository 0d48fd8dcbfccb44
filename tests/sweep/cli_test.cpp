// The swarm-sweep program itself, run as a child with the stand-in runner.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "sweep/child.h"
#include "sweep/results.h"
#include "sweep/slurm.h"
#include "sweep_fixture.h"

namespace swarm::sweep {
namespace {

using Strings = std::vector<std::string>;

// Runs the swarm-sweep program as a child. Sweep fixes a small plan of 4 seeds times 2 radius
// values, 8 runs of 30 steps measured every 10, so the merged sweep.csv holds a header and 3 rows
// per run, 25 lines.
class SweepProgram : public SweepFolder {
 protected:
  // swarm-sweep with the small plan on the stand-in runner, results in folder `sub`.
  int Sweep(const std::string& sub, Strings extra, std::string& output) {
    // Extra words go after these defaults, so an option repeated in extra, as --seeds 1..2 below,
    // is the one the sweep uses.
    Strings argv = {SWARM_SWEEP, "--batch", SWEEP_FAKE_BATCH, "--results", Path(sub), "--seeds", "1..4",
                    "--vary", "TrackBarRadius=20,40", "--steps", "30", "--every", "10"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return Capture(argv, output);
  }
  // Counts newline characters only, so a last line without a newline is not counted.
  static size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }
  // Keeps empty lines and every line not starting with '#', so two run files compare on their rows
  // alone, without the comment lines that head them.
  static std::string TableOnly(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);)
      if (line.empty() || line[0] != '#') out += line + "\n";
    return out;
  }
  // The lines that are not comments.
  static size_t TableLines(const std::string& text) {
    std::istringstream in(text);
    size_t n = 0;
    // The bool adds 1 for each empty line or line not starting with '#'.
    for (std::string line; std::getline(in, line);) n += line.empty() || line[0] != '#';
    return n;
  }
};

// Whether the process is gone (or a zombie no one has reaped yet: it runs no more).
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  // No readable stat file means no process has that pid any more.
  if (!std::getline(stat, text)) return true;
  // The state letter follows the last ')' and one blank, since the command name in parentheses may
  // itself hold ')' or blanks; 'Z' there is a zombie.
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

TEST_F(SweepProgram, AStoppedSweepCarriesOnWhereItEndedAndMergesAsAnUnbrokenOne) {
  std::string out;
  // The unbroken sweep, with two jobs, gives the table a resumed sweep must match.
  ASSERT_EQ(Sweep("whole", {"-j", "2"}, out), 0) << out;

  // The third run stops the sweep while it has a cut-off file of its own.
  ::setenv("FAKE_BATCH_STOP_SEED", "3", 1);
  // Exit status 130 marks the stopped sweep; with seeds fastest, the third run is seed 3 at the
  // first radius.
  EXPECT_EQ(Sweep("broken", {"-j", "1"}, out), 130) << out;
  ::unsetenv("FAKE_BATCH_STOP_SEED");
  EXPECT_NE(out.find("stopped"), std::string::npos) << out;
  // Only the two finished runs' files are left: the third run's cut-off file is gone, and no
  // merged sweep.csv exists yet.
  EXPECT_EQ(Listing("broken"),
            (Strings{".sweep-lock", "run-000000.csv", "run-000001.csv", "sweep-runs.txt"}));

  ::setenv("FAKE_BATCH_LOG", Path("calls.log").c_str(), 1);
  // Each call the batch program takes is logged as one line, so the log counts the runs made by
  // the resumed sweep.
  EXPECT_EQ(Sweep("broken", {"-j", "2"}, out), 0) << out;
  ::unsetenv("FAKE_BATCH_LOG");
  EXPECT_NE(out.find("8 runs: 6 run now, 2 done before, 0 failed"), std::string::npos) << out;
  EXPECT_EQ(Lines(Slurp(Path("calls.log"))), 6u);
  // The resumed sweep, with a different job count, must merge byte for byte into the unbroken
  // sweep's table.
  EXPECT_EQ(Slurp(Path("broken/sweep.csv")), Slurp(Path("whole/sweep.csv")));
  EXPECT_EQ(TableLines(Slurp(Path("whole/sweep.csv"))), 1u + 8 * 3);

  // Once finished, a further call runs nothing.
  ::setenv("FAKE_BATCH_LOG", Path("calls.log").c_str(), 1);
  EXPECT_EQ(Sweep("broken", {}, out), 0) << out;
  ::unsetenv("FAKE_BATCH_LOG");
  // The log still holds 6 lines, so the finished sweep made no batch call.
  EXPECT_EQ(Lines(Slurp(Path("calls.log"))), 6u);
}

TEST_F(SweepProgram, MoreSeedsRunOnlyTheNewRunsAndMergeAsAFreshSweep) {
  std::string out;
  ASSERT_EQ(Sweep("fresh", {}, out), 0) << out;
  // Seeds 1..2 make 4 of the 8 runs, 2 seeds times 2 radii; the next call's default seeds 1..4
  // leave 4 to run.
  ASSERT_EQ(Sweep("grown", {"--seeds", "1..2"}, out), 0) << out;
  ::setenv("FAKE_BATCH_LOG", Path("calls.log").c_str(), 1);
  EXPECT_EQ(Sweep("grown", {}, out), 0) << out;
  ::unsetenv("FAKE_BATCH_LOG");
  EXPECT_NE(out.find("8 runs: 4 run now, 4 done before, 0 failed"), std::string::npos) << out;
  std::istringstream calls(Slurp(Path("calls.log")));
  std::vector<std::string> seeds;
  // Each log line starts with its run's seed, the text before the first blank.
  for (std::string line; std::getline(calls, line);) seeds.push_back(line.substr(0, line.find(' ')));
  std::sort(seeds.begin(), seeds.end());
  // After sorting, seeds 3 and 4 appear once for each of the two radius values, and no earlier
  // seed runs again.
  EXPECT_EQ(seeds, (Strings{"3", "3", "4", "4"}));
  EXPECT_EQ(Slurp(Path("grown/sweep.csv")), Slurp(Path("fresh/sweep.csv")));
}

TEST_F(SweepProgram, ProgressGoesToALogAsWholeLines) {
  std::string out;
  ASSERT_EQ(Sweep("a", {}, out), 0) << out;  // standard error is a pipe here
  EXPECT_NE(out.find("swarm-sweep: 0/8 runs done, 0 failed, time left unknown\n"), std::string::npos) << out;
  // With output on a pipe, progress is plain lines: no carriage return or escape code.
  EXPECT_EQ(out.find_first_of("\r\033"), std::string::npos) << out;
  ASSERT_EQ(Sweep("b", {"--progress", "none"}, out), 0) << out;
  EXPECT_EQ(out.find("runs done"), std::string::npos) << out;
  // An unknown progress mode is refused with exit status 2.
  EXPECT_EQ(Sweep("c", {"--progress", "loud"}, out), 2);
  EXPECT_NE(out.find("--progress loud: needs none, lines or bar"), std::string::npos) << out;
}

TEST_F(SweepProgram, KilledOutrightItsRunsEndWithItAndARestartLeavesNoStrayFiles) {
  std::filesystem::create_directories(Path("pids"));
  ::setenv("FAKE_BATCH_HANG_DIR", Path("pids").c_str(), 1);
  std::string error;
  // The hang directory variable is set only around the start, which is enough for the child and
  // its runs to see it.
  const pid_t sweep = StartChild({SWARM_SWEEP, "--batch", SWEEP_FAKE_BATCH, "--results", Path("r"), "--seeds", "1..4",
                                  "--steps", "30", "--every", "10", "-j", "2"},
                                 {Path("sweep.log")}, false, error);
  ::unsetenv("FAKE_BATCH_HANG_DIR");
  ASSERT_GT(sweep, 0) << error;
  // Both runs under way, each with its files in the results folder.
  for (int k = 0; k < 600 && Listing("pids").size() < 2; ++k) ::usleep(10000);
  ASSERT_EQ(Listing("pids").size(), 2u) << Slurp(Path("sweep.log"));
  ::kill(sweep, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(sweep, &status, 0), sweep);
  for (const std::string& name : Listing("pids")) {
    const pid_t run = static_cast<pid_t>(std::stol(name));
    // Each run gets up to 500 times 10 ms, five seconds, to end.
    for (int k = 0; k < 500 && !Gone(run); ++k) ::usleep(10000);
    EXPECT_TRUE(Gone(run)) << "run " << run << " outlived its sweep";
  }
  size_t stray = 0;
  // rfind at 0 tests for the prefix ".run-", the in-progress files the killed runs left.
  for (const std::string& name : Listing("r")) stray += name.rfind(".run-", 0) == 0;
  EXPECT_EQ(stray, 2u);  // a measures file for each of the two runs; their logs are in memory

  std::string out;
  // A different plan on the killed sweep's folder is refused with status 2 before anything is
  // cleared.
  ASSERT_EQ(Sweep("r", {"--seeds", "1..4", "--vary", "TrackBarRadius=20"}, out), 2) << out;  // another sweep
  // The killed sweep's exact plan, without the fixture's --vary, so it is spelled out rather than
  // built by Sweep.
  const Strings same = {SWARM_SWEEP, "--batch", SWEEP_FAKE_BATCH, "--results", Path("r"), "--seeds", "1..4",
                        "--steps", "30", "--every", "10"};
  ASSERT_EQ(Capture(same, out), 0) << out;
  EXPECT_NE(out.find("left by a sweep that was killed"), std::string::npos) << out;
  // The restart reports the leftovers, removes both .run- files and finishes all 4 runs, one per
  // seed.
  EXPECT_EQ(Listing("r"), (Strings{".sweep-lock", "run-000000.csv", "run-000001.csv", "run-000002.csv",
                                   "run-000003.csv", "sweep-runs.txt", "sweep.csv"}));
}

TEST_F(SweepProgram, PrintedCommandsPastedIntoAShellGiveTheSweepsResults) {
  std::string out, commands;
  ASSERT_EQ(Sweep("swept", {}, out), 0) << out;
  // --print-commands prints one shell line per run; the folder name with a blank checks that the
  // lines quote it.
  ASSERT_EQ(Sweep("by hand", {"--print-commands"}, commands), 0) << commands;
  // The printed commands write into this folder, so it must exist before they run.
  std::filesystem::create_directories(Path("by hand"));
  std::istringstream lines(commands);
  size_t n = 0;
  // Each printed line runs through sh exactly as pasted, and each must succeed.
  for (std::string line; std::getline(lines, line); ++n) ASSERT_EQ(Capture({"sh", "-c", line}, out), 0) << line << out;
  EXPECT_EQ(n, 8u);
  // The same rows; the sweep's own result heads them with the run that made them.
  for (size_t id = 0; id < n; ++id)
    EXPECT_EQ(TableOnly(Slurp(RunFilePath(Path("by hand"), id))),
              TableOnly(Slurp(RunFilePath(Path("swept"), id))))
        << id;
}

TEST_F(SweepProgram, SlurmScriptsRunTaskByTaskMergeAsTheLocalSweep) {
  std::string out;
  ASSERT_EQ(Sweep("local", {}, out), 0) << out;
  // --chunk 3 splits the 8 runs into tasks of 3, 3 and 2, an array 0-2, with a merge job depending
  // on them.
  ASSERT_EQ(Sweep("cluster", {"--slurm", "--chunk", "3"}, out), 0) << out;
  EXPECT_NE(out.find("8 runs in 3 array tasks"), std::string::npos) << out;
  EXPECT_NE(out.find("sbatch --dependency=afterok:"), std::string::npos) << out;
  const std::string array = Slurp(Path("cluster/sweep-array.sbatch"));
  EXPECT_NE(array.find("#SBATCH --array=0-2\n"), std::string::npos) << array;

  // The scripts as the nodes run them: each task its chunk, then the merge.
  for (const char* task : {"2", "0", "1"}) {
    ::setenv("SLURM_ARRAY_TASK_ID", task, 1);
    EXPECT_EQ(Capture({"bash", Path("cluster/sweep-array.sbatch")}, out), 0) << out;
    ::unsetenv("SLURM_ARRAY_TASK_ID");
  }
  EXPECT_EQ(Capture({"bash", Path("cluster/sweep-merge.sbatch")}, out), 0) << out;
  EXPECT_EQ(Slurp(Path("cluster/sweep.csv")), Slurp(Path("local/sweep.csv")));

  // Chunks are numbered 0..2 here, so 3 is refused with status 2.
  EXPECT_EQ(Sweep("cluster", {"--chunk", "3", "--run-chunk", "3"}, out), 2);
  EXPECT_NE(out.find("--run-chunk 3: the sweep has only 3 chunks of 3"), std::string::npos) << out;
}

TEST_F(SweepProgram, ABadValueListOrAnotherSweepsFolderStopsBeforeAnyRun) {
  std::string out;
  EXPECT_EQ(Sweep("a", {"--vary", "TrackBarSpeed=9..1"}, out), 2);
  EXPECT_NE(out.find("--vary TrackBarSpeed=9..1: range \"9..1\" runs backwards"), std::string::npos) << out;
  // A count past its bound says the bound.
  EXPECT_EQ(Sweep("a", {"--steps", "2147483648"}, out), 2);
  EXPECT_NE(out.find("--steps 2147483648: needs a whole number of steps in 1..2147483647"), std::string::npos) << out;
  EXPECT_EQ(Sweep("a", {"-j", "1000001"}, out), 2);
  EXPECT_NE(out.find("-j 1000001: needs a whole number in 1..1000000"), std::string::npos) << out;
  ASSERT_EQ(Sweep("a", {}, out), 0) << out;
  // Once the folder holds this sweep's results, a plan with other steps is refused.
  EXPECT_EQ(Sweep("a", {"--steps", "40"}, out), 2);
  EXPECT_NE(out.find("holds the results of another sweep"), std::string::npos) << out;
}

// A results folder has one owner, a record of what made it and results that name their
// run: anything else is refused before a run starts, saying how to go on.
TEST_F(SweepProgram, AFolderInUseOrNotProvenToBeThisSweepsIsRefused) {
  std::string out;
  ASSERT_EQ(Sweep("kept", {}, out), 0) << out;
  // Results whose record is gone, or copied into a fresh folder.
  std::filesystem::create_directories(Path("copied"));
  // copied holds run 1's file without the sweep-runs.txt record.
  std::filesystem::copy_file(RunFilePath(Path("kept"), 1), RunFilePath(Path("copied"), 1));
  std::filesystem::copy(Path("kept"), Path("swapped"), std::filesystem::copy_options::recursive);
  // swapped is a whole copy whose run 0 file holds run 1's contents, so the file names the wrong
  // run.
  std::filesystem::copy_file(RunFilePath(Path("kept"), 1), RunFilePath(Path("swapped"), 0),
                             std::filesystem::copy_options::overwrite_existing);
  // This process keeps the lock, so the refusal must name this process's pid.
  ASSERT_EQ(LockResultsFolder(Path("busy"), false), "");  // held by this process until it ends
  const struct {
    const char* folder;
    Strings extra;
    const char* env;  // a variable set for the call
    std::string said;
  } cases[] = {
      {"busy", {}, nullptr, "is in use by another swarm-sweep (pid " + std::to_string(::getpid())},
      {"copied",
       {},
       nullptr,
       "but no sweep-runs.txt saying which sweep made them: start a new results folder"},
      {"swapped", {}, nullptr, "run-000000.csv was made by another run"},
      {"kept", {}, "FAKE_BATCH_VERSION", "holds the results of another swarm-batch"},
      {"fresh", {"--every", "40"}, nullptr, "--every 40 is more than --steps 30"},
      {"fresh", {"--plot", "polarisation"}, nullptr, "--plot polarisation: not a measure swarm-batch writes"},
      {"fresh", {"--vary", "TrackBarSize=3,x"}, nullptr, "the plan fails on swarm-batch before any run"},
      {"fresh", {"--out", Path("fresh/run-000001.csv")}, nullptr, "is one of the results folder's own files"},
      {"fresh", {"--out", SWEEP_FAKE_BATCH}, nullptr, "is also the input --batch"},
      {"fresh", {"--out", "-"}, nullptr, "\"-\" names no file here"},
      {"fresh", {"--plot", "milling", "--plot-file", "x.jpg"}, nullptr, ".png, .svg or .pdf, not .jpg"},
  };
  for (const auto& c : cases) {
    // A case's variable is set to "2" only around its own call.
    if (c.env) ::setenv(c.env, "2", 1);
    EXPECT_EQ(Sweep(c.folder, c.extra, out), 2) << c.folder << out;
    if (c.env) ::unsetenv(c.env);
    EXPECT_NE(out.find(c.said), std::string::npos) << out;
  }
  // No case got as far as a run: fresh never gets a run file.
  EXPECT_FALSE(std::filesystem::exists(Path("fresh/run-000000.csv")));
  // The refusal leaves the copied file exactly as it was.
  EXPECT_EQ(Slurp(RunFilePath(Path("copied"), 1)), Slurp(RunFilePath(Path("kept"), 1)));
}

TEST_F(SweepProgram, APlotNeverReplacesItsOwnTable) {
  std::string out;
  ASSERT_EQ(Sweep("s", {}, out), 0) << out;
  // table.png holds the table, so its default plot name, the table's name with .png, is the input
  // itself.
  std::filesystem::copy_file(Path("s/sweep.csv"), Path("table.png"));
  const Strings cases[] = {
      {"--plot-from", Path("s/sweep.csv"), "--plot-file", Path("s/sweep.csv")},
      {"--plot-from", Path("table.png")},  // the default name: the table's with .png
  };
  for (const Strings& c : cases) {
    Strings argv = {SWARM_SWEEP, "--plot", "polarization"};
    argv.insert(argv.end(), c.begin(), c.end());
    EXPECT_EQ(Capture(argv, out), 2) << out;
    EXPECT_NE(out.find("is also the input --plot-from"), std::string::npos) << out;
  }
  // Both refusals left table.png unchanged.
  EXPECT_EQ(Slurp(Path("table.png")), Slurp(Path("s/sweep.csv")));
}

}  // namespace
}  // namespace swarm::sweep
