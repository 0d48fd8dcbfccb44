#include "sweep/runner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "sweep/results.h"
#include "sweep/slurm.h"
#include "sweep_fixture.h"

namespace swarm::sweep {
namespace {

using Runs = std::vector<Run>;

// Adds to the private folder a shorthand that runs a sweep into it.
class SweepRunner : public SweepFolder {
 protected:
  RunnerReport RunSweep(const Plan& plan, const Runs& todo, const std::string& batch = SWEEP_FAKE_BATCH) {
    RunnerOptions o;
    o.batch = batch;
    o.resultsDir = dir;
    o.jobs = 2;
    return RunAll(plan, todo, o);
  }
};

TEST_F(SweepRunner, AFailingRunIsReportedWithItsCommandAndTheOthersFinish) {
  // SmallPlan numbers its runs by radius and then by seed: radius 20 takes ids 0..2 and radius 40
  // takes ids 3..5. A fault given to seed 2 therefore fails runs 1 and 4.
  const struct {
    const char* env;  // the fault, given to seed 2
    const char* batch;
    std::vector<size_t> failed;
    std::vector<std::string> said;
  } cases[] = {
      {"FAKE_BATCH_FAIL_SEED", SWEEP_FAKE_BATCH, {1, 4}, {"exit status 2", "no control named TrackBarNowhere"}},
      {"FAKE_BATCH_CUT_SEED", SWEEP_FAKE_BATCH, {1, 4}, {"measures are unusable", "cut off"}},
      {nullptr, "/nonexistent/swarm-batch", {0, 1, 2, 3, 4, 5}, {"cannot start /nonexistent/swarm-batch"}},
  };
  const Plan plan = SmallPlan();
  const Runs runs = Expand(plan);
  for (const auto& c : cases) {
    // Each case starts from an empty folder, so the final listing shows only that case's files.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The third argument of setenv overwrites any earlier value.
    if (c.env) ::setenv(c.env, "2", 1);
    const RunnerReport report = RunSweep(plan, runs, c.batch);
    if (c.env) ::unsetenv(c.env);

    std::vector<size_t> failed;
    for (const Failure& f : report.failures) {
      failed.push_back(f.id);
      // rfind at position 0 returning 0 means the command begins with the batch path followed by
      // this run's own seed.
      EXPECT_EQ(f.command.rfind(std::string(c.batch) + " --seed " + std::to_string(runs[f.id].seed) + " ", 0), 0u)
          << f.command;
      // The measure option must name the result file of the run that failed.
      EXPECT_NE(f.command.find("--measure " + RunFilePath(dir, f.id)), std::string::npos) << f.command;
      for (const std::string& s : c.said) EXPECT_NE(f.error.find(s), std::string::npos) << f.error;
    }
    std::sort(failed.begin(), failed.end());
    EXPECT_EQ(failed, c.failed);
    // Six runs with two failed leave four finished, and a batch program that cannot start leaves
    // none.
    EXPECT_EQ(report.finished, runs.size() - c.failed.size());
    EXPECT_FALSE(report.interrupted);
    // Only the finished results are there: no partial files, no logs.
    std::vector<std::string> want;
    // Expected listing: the result file of every run that did not fail.
    for (const sweep::Run& r : runs)
      if (std::find(c.failed.begin(), c.failed.end(), r.id) == c.failed.end()) want.push_back(RunFileName(r.id));
    EXPECT_EQ(Listing(""), want);
  }
}

TEST_F(SweepRunner, ASecondCallRunsOnlyWhatIsMissingAndTheMergeHoldsEveryRow) {
  const Plan plan = SmallPlan();
  const Runs runs = Expand(plan);
  // Claiming the folder first lets MergeResults and MissingRuns accept it as this sweep's folder.
  ASSERT_EQ(ClaimResultsFolder(dir, plan, runs), "");
  ::setenv("FAKE_BATCH_FAIL_SEED", "2", 1);
  // Seed 2 fails under both radii.
  EXPECT_EQ(RunSweep(plan, runs).failures.size(), 2u);
  ::unsetenv("FAKE_BATCH_FAIL_SEED");
  // What a killed sweep leaves behind: a partial file under its hidden name.
  { std::ofstream(Path(".run-000001.csv.99999.part")) << "step,polarization\n10,0."; }
  Table merged;
  // The merge is refused while runs lack results, and it names them. The leftover .part file is
  // not taken as the result of run 1.
  EXPECT_EQ(MergeResults(dir, plan, runs, merged), "2 of 6 runs have no result in " + dir + " (runs 1, 4)");

  // Missing runs come back in id order.
  const Runs missing = MissingRuns(dir, runs);
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[0].id, 1u);
  EXPECT_EQ(missing[1].id, 4u);
  ::setenv("FAKE_BATCH_LOG", Path("calls.log").c_str(), 1);
  const RunnerReport second = RunSweep(plan, missing);
  ::unsetenv("FAKE_BATCH_LOG");
  EXPECT_TRUE(second.failures.empty());
  EXPECT_EQ(second.finished, 2u);
  std::istringstream calls(Slurp(Path("calls.log")));
  std::vector<std::string> seeds;
  // The seed is the first word of each logged call, and both calls must be seed 2.
  for (std::string line; std::getline(calls, line);) seeds.push_back(line.substr(0, line.find(' ')));
  EXPECT_EQ(seeds, (std::vector<std::string>{"2", "2"}));

  ASSERT_EQ(MergeResults(dir, plan, runs, merged), "");
  // Each merged row starts with the run id, its seed and its radius, followed by the run file's
  // own columns.
  EXPECT_EQ(merged.header, (std::vector<std::string>{"run", "seed", "TrackBarRadius", "step", "polarization", "milling",
                                                     "rule", "space", "population"}));
  // Steps 30 measured every 10 gives 3 rows per run, and 6 runs give 18 rows.
  ASSERT_EQ(merged.rows.size(), 18u);
  for (const sweep::Run& r : runs) {
    Table own;
    ASSERT_EQ(ReadCsv(RunFilePath(dir, r.id), own), "");
    for (size_t k = 0; k < own.rows.size(); ++k) {
      std::vector<std::string> want = {std::to_string(r.id), std::to_string(r.seed), r.values[0]};
      want.insert(want.end(), own.rows[k].begin(), own.rows[k].end());
      // Rows are merged in run order, three per run, so row k of run r sits at r*3+k. For example,
      // row 2 of run 4 is merged row 14.
      EXPECT_EQ(merged.rows[r.id * 3 + k], want);
    }
  }
}

TEST_F(SweepRunner, MergeRefusesRunsWithOtherColumns) {
  const Plan plan = SmallPlan();
  const Runs runs = Expand(plan);
  ASSERT_TRUE(RunSweep(plan, runs).failures.empty());
  { std::ofstream(RunFilePath(dir, 3)) << "step,polarization\n10,0.5\n"; }
  Table merged;
  EXPECT_EQ(MergeResults(dir, plan, runs, merged), RunFilePath(dir, 3) + ": its columns differ from those of the runs before it");
  { std::ofstream(RunFilePath(dir, 3)) << "time,polarization\n10,0.5\n"; }
  EXPECT_EQ(MergeResults(dir, plan, runs, merged), RunFilePath(dir, 3) + ": the first column is \"time\", not \"step\"");
}

TEST_F(SweepRunner, AFolderHoldingAnotherSweepIsRefused) {
  Plan plan = SmallPlan();
  ASSERT_EQ(ClaimResultsFolder(dir, plan, Expand(plan)), "");
  // Claiming the folder again with the same plan is accepted.
  EXPECT_EQ(ClaimResultsFolder(dir, plan, Expand(plan)), "");
  Plan longer = plan;
  // A different step count makes a different sweep.
  longer.steps = 40;
  EXPECT_NE(ClaimResultsFolder(dir, longer, Expand(longer)).find("holds the results of another sweep"),
            std::string::npos);
  // Fewer seeds leave runs of the folder out of the sweep: another sweep too.
  Plan fewerSeeds = plan;
  bool known = false;
  // Seeds 1..2 drop seed 3, whose results the folder already holds.
  ASSERT_EQ(ApplyPlanOption(fewerSeeds, "seeds", "1..2", known), "");
  EXPECT_NE(ClaimResultsFolder(dir, fewerSeeds, Expand(fewerSeeds)).find("holds the results of another sweep"),
            std::string::npos);
}

TEST_F(SweepRunner, MoreSeedsTakeTheFolderOverAndKeepEachResultWithItsRun) {
  Plan plan = SmallPlan();  // seeds 1..3, two radii
  ASSERT_EQ(ClaimResultsFolder(dir, plan, Expand(plan)), "");
  // Each result holds its own run's seed and radius, to be found again after the move.
  for (const sweep::Run& r : Expand(plan))
  {
    // Each file's row carries its radius and seed, so a file moved to the wrong id would show it.
    ASSERT_EQ(WriteFileAtomic(
                  RunFilePath(dir, r.id),
                  RunFileText(plan, r, "step,seed\n" + r.values[0] + "," + std::to_string(r.seed) + "\n")),
              "");
  }
  // Run 4 is seed 2 of radius 40.
  std::filesystem::remove(RunFilePath(dir, 4));  // one not run yet
  Plan more = plan;
  bool known = false;
  ASSERT_EQ(ApplyPlanOption(more, "seeds", "1..5", known), "");
  // With five seeds, radius 40 moves from ids 3..5 to ids 5..9, so the results already held must
  // follow their runs.
  ASSERT_EQ(ClaimResultsFolder(dir, more, Expand(more)), "");
  std::vector<size_t> missing;
  for (const sweep::Run& r : MissingRuns(dir, Expand(more))) missing.push_back(r.id);
  // Radius 20 takes ids 0..4, radius 40 ids 5..9: the new seeds 4 and 5, and seed 2 of radius 40.
  EXPECT_EQ(missing, (std::vector<size_t>{3, 4, 6, 8, 9}));
  for (const sweep::Run& r : Expand(more)) {
    if (std::find(missing.begin(), missing.end(), r.id) != missing.end()) continue;
    // Each result still present equals the text the larger plan writes for that run at its new id.
    EXPECT_EQ(Slurp(RunFilePath(dir, r.id)),
              RunFileText(more, r, "step,seed\n" + r.values[0] + "," + std::to_string(r.seed) + "\n"))
        << r.id;
  }
  // No working file whose name begins with .keep is left behind.
  for (const std::string& name : Listing("")) EXPECT_NE(name.rfind(".keep", 0), 0u) << name;
  // The larger sweep's folder now refuses the smaller one.
  EXPECT_NE(ClaimResultsFolder(dir, plan, Expand(plan)), "");
}

TEST_F(SweepRunner, ProgressLinesWithoutATerminalAreWholeLines) {
  const Plan plan = SmallPlan();
  std::ostringstream said;
  RunnerOptions o;
  o.batch = SWEEP_FAKE_BATCH;
  o.resultsDir = dir;
  o.jobs = 2;
  // Six is the total shown after the slash in each line.
  o.total = 6;
  o.messages = &said;
  o.progress = Progress::Lines;
  o.progressEvery = 0;  // a line at every look at the runs, not only every few seconds
  RunAll(plan, Expand(plan), o);
  std::istringstream lines(said.str());
  std::vector<std::string> got;
  size_t before = 0;
  for (std::string line; std::getline(lines, line);) {
    got.push_back(line);
    ASSERT_EQ(line.rfind("swarm-sweep: ", 0), 0u) << line;
    // The number of finished runs follows the 13-character prefix "swarm-sweep: ".
    const size_t done = std::stoul(line.substr(13));
    // The finished count never goes down from one line to the next.
    EXPECT_GE(done, before) << said.str();
    before = done;
  }
  ASSERT_GE(got.size(), 7u) << said.str();  // at least the start and each run
  EXPECT_EQ(got.front(), "swarm-sweep: 0/6 runs done, 0 failed, time left unknown");
  EXPECT_EQ(got.back().rfind("swarm-sweep: 6/6 runs done, 0 failed, about ", 0), 0u) << got.back();
  // The output holds no carriage return or escape, which are what a terminal display would use to
  // redraw a line in place.
  EXPECT_EQ(said.str().find_first_of("\r\033"), std::string::npos);
}

TEST(SweepChunks, EveryRunFallsInExactlyOneChunk) {
  // The pairs cover a remainder (23 runs in chunks of 5 gives 5 chunks, the last holding 3), an
  // exact split, a chunk larger than all the runs, and chunks of one.
  for (auto [runs, chunk] : {std::pair<size_t, size_t>{23, 5}, {20, 5}, {1, 10}, {7, 1}}) {
    std::vector<int> seen(runs, 0);
    size_t task = 0, first = 0, end = 0;
    // ChunkRange returns false once the task is past the last chunk, so the loop leaves the task
    // equal to the number of chunks.
    for (; ChunkRange(runs, chunk, task, first, end); ++task)
      for (size_t r = first; r < end; ++r) ++seen[r];
    // This is ceiling division: (23 + 4) / 5 = 5.
    EXPECT_EQ(task, (runs + chunk - 1) / chunk);
    EXPECT_EQ(seen, std::vector<int>(runs, 1)) << runs << "/" << chunk;
  }
  size_t first = 0, end = 0;
  // A chunk size of zero yields no chunk at all.
  EXPECT_FALSE(ChunkRange(10, 0, 0, first, end));
}

}  // namespace
}  // namespace swarm::sweep
