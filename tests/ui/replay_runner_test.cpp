// The one replay runner swarm-batch and the web worker share: options journalled at a
// handler's pumps are run inside that handler, at that pump, nested as the window
// received them; a failure at a pump stops the deliveries, and a handler that pumps
// fewer times than the replay has options for is named in swarm-batch's words.
#include "ui/replay_runner.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "ui/journal.h"

namespace swarm {
namespace {

// Options of a pretend front-end: "--handler N" lets messages run N times, "--ok X" does
// nothing, "--fail X" fails with status 5, "--handler-fails N" pumps N times and then
// fails with status 7. Every option, and every pump, goes into the log.
struct Front {
  std::vector<std::string> log;
  std::vector<std::string> mismatch;
  ReplayRunner runner{[this](const std::vector<std::string>& a) { return Act(a); },
                      [this](const std::string& where, const std::string& reason) {
                        mismatch = {where, reason};
                        return 9;
                      }};

  int Act(const std::vector<std::string>& a) {
    log.push_back(a[0] + " " + a[1]);
    if (a[0] == "--fail") return 5;
    if (a[0] == "--handler" || a[0] == "--handler-fails") {
      for (int k = 1; k <= std::stoi(a[1]); ++k) {
        log.push_back(a[1] + ":pump " + std::to_string(k));
        runner.Pump();
      }
      log.push_back(a[1] + ":done");
      if (a[0] == "--handler-fails") return 7;
    }
    return ReplayRunner::kGoOn;
  }

  // Runs the script as the front-ends do: item by item until one fails; the last status.
  int Replay(const std::vector<std::string>& args) {
    std::deque<ReplayItem> items;
    const std::string error = ReadReplayItems(
        args, 0, [](const std::vector<std::string>&, size_t) { return size_t{1}; }, &items);
    EXPECT_EQ(error, "");
    int status = ReplayRunner::kGoOn;
    for (const ReplayItem& item : items) {
      status = runner.Run(item);
      if (status != ReplayRunner::kGoOn) break;
    }
    return status;
  }
};

TEST(ReplayRunner, RunsWhatWaitsAtEachPumpInsideItsHandlerNestedAsJournalled) {
  Front f;
  // The outer handler's second pump delivers an inner handler, whose first pump delivers "b".
  const int status = f.Replay({"--handler", "2", "--pump", "1", "--ok", "a", "--pump", "2", "--handler", "1",
                               "--pump", "2", "--pump", "1", "--ok", "b", "--ok", "c"});
  EXPECT_EQ(status, ReplayRunner::kGoOn);
  const std::vector<std::string> expected = {"--handler 2", "2:pump 1", "--ok a", "2:pump 2", "--handler 1",
                                             "1:pump 1",    "--ok b",   "1:done", "2:done",   "--ok c"};
  EXPECT_EQ(f.log, expected);
  EXPECT_TRUE(f.mismatch.empty());
}

TEST(ReplayRunner, AFailureAtAPumpStopsTheDeliveriesAndTheHandlerUnderWayEndsWithIt) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      // The handler still finishes its pumps, but nothing more is run, not even later options.
      {{"--handler", "3", "--pump", "1", "--fail", "x", "--pump", "2", "--ok", "never", "--ok", "after"},
       5,
       {"--handler 3", "3:pump 1", "--fail x", "3:pump 2", "3:pump 3", "3:done"}},
      // The handler's own failure is the one reported.
      {{"--handler-fails", "1", "--pump", "1", "--fail", "x"},
       7,
       {"--handler-fails 1", "1:pump 1", "--fail x", "1:done"}},
  };
  for (const Case& c : cases) {
    Front f;
    EXPECT_EQ(f.Replay(c.args), c.status) << c.args[0];
    EXPECT_EQ(f.log, c.log) << c.args[0];
    EXPECT_TRUE(f.mismatch.empty()) << "a failure is not a mismatch";
  }
}

TEST(ReplayRunner, AHandlerThatPumpsTooFewTimesIsNotTheRunTheReplayWasMadeFrom) {
  Front f;
  EXPECT_EQ(f.Replay({"--handler", "1", "--pump", "2", "--ok", "late", "--ok", "after"}), 9);
  EXPECT_EQ(f.log, (std::vector<std::string>{"--handler 1", "1:pump 1", "1:done"}));
  EXPECT_EQ(f.mismatch, (std::vector<std::string>{"--pump 2 --ok",
                                                  "the handler of --handler 1 let messages run 1 time: "
                                                  "not the run this replay was made from"}));
}

}  // namespace
}  // namespace swarm
