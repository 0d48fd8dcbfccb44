// The swarm-sweep program itself, run as a child with the stand-in runner.
#include <gtest/gtest.h>

#include "sweep/results.h"
#include "sweep/slurm.h"
#include "sweep_fixture.h"

namespace swarm::sweep {
namespace {

using Strings = std::vector<std::string>;

class SweepProgram : public SweepFolder {
 protected:
  // swarm-sweep with the small plan on the stand-in runner, results in folder `sub`.
  int Sweep(const std::string& sub, Strings extra, std::string& output) {
    Strings argv = {SWARM_SWEEP, "--batch", SWEEP_FAKE_BATCH, "--results", Path(sub), "--seeds", "1..4",
                    "--vary", "TrackBarRadius=20,40", "--steps", "30", "--every", "10"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return Capture(argv, output);
  }
  static size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }
};

TEST_F(SweepProgram, AStoppedSweepCarriesOnWhereItEndedAndMergesAsAnUnbrokenOne) {
  std::string out;
  ASSERT_EQ(Sweep("whole", {"-j", "2"}, out), 0) << out;

  // The third run stops the sweep while it has a cut-off file of its own.
  ::setenv("FAKE_BATCH_STOP_SEED", "3", 1);
  EXPECT_EQ(Sweep("broken", {"-j", "1"}, out), 130) << out;
  ::unsetenv("FAKE_BATCH_STOP_SEED");
  EXPECT_NE(out.find("stopped"), std::string::npos) << out;
  EXPECT_EQ(Listing("broken"), (Strings{"run-000000.csv", "run-000001.csv", "sweep-runs.txt"}));

  ::setenv("FAKE_BATCH_LOG", Path("calls.log").c_str(), 1);
  EXPECT_EQ(Sweep("broken", {"-j", "2"}, out), 0) << out;
  ::unsetenv("FAKE_BATCH_LOG");
  EXPECT_NE(out.find("8 runs: 6 run now, 2 done before, 0 failed"), std::string::npos) << out;
  EXPECT_EQ(Lines(Slurp(Path("calls.log"))), 6u);
  EXPECT_EQ(Slurp(Path("broken/sweep.csv")), Slurp(Path("whole/sweep.csv")));
  EXPECT_EQ(Lines(Slurp(Path("whole/sweep.csv"))), 1u + 8 * 3);

  // Once finished, a further call runs nothing.
  ::setenv("FAKE_BATCH_LOG", Path("calls.log").c_str(), 1);
  EXPECT_EQ(Sweep("broken", {}, out), 0) << out;
  ::unsetenv("FAKE_BATCH_LOG");
  EXPECT_EQ(Lines(Slurp(Path("calls.log"))), 6u);
}

TEST_F(SweepProgram, PrintedCommandsPastedIntoAShellGiveTheSweepsResults) {
  std::string out, commands;
  ASSERT_EQ(Sweep("swept", {}, out), 0) << out;
  ASSERT_EQ(Sweep("by hand", {"--print-commands"}, commands), 0) << commands;
  std::filesystem::create_directories(Path("by hand"));
  std::istringstream lines(commands);
  size_t n = 0;
  for (std::string line; std::getline(lines, line); ++n) ASSERT_EQ(Capture({"sh", "-c", line}, out), 0) << line << out;
  EXPECT_EQ(n, 8u);
  for (size_t id = 0; id < n; ++id)
    EXPECT_EQ(Slurp(RunFilePath(Path("by hand"), id)), Slurp(RunFilePath(Path("swept"), id))) << id;
}

TEST_F(SweepProgram, SlurmScriptsRunTaskByTaskMergeAsTheLocalSweep) {
  std::string out;
  ASSERT_EQ(Sweep("local", {}, out), 0) << out;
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
  EXPECT_EQ(Sweep("a", {"--steps", "40"}, out), 2);
  EXPECT_NE(out.find("holds the results of another sweep"), std::string::npos) << out;
}

}  // namespace
}  // namespace swarm::sweep
