// A replay's script options delivered to the page's form by swarm-batch's runner: each
// through the command table, and those written behind "--pump K" at the K-th time the
// handler before them lets messages run. Opening a run link replays its journal so.
#include <algorithm>
#include <cctype>

#include "io/number_text.h"
#include "io/sha256.h"
#include "sim/limits.h"
#include "ui/replay_runner.h"
#include "ui/settings_registry.h"
#include "web_core.h"

namespace swarm {

namespace {

// Every option the journal writes takes one value.
size_t OneValue(const std::vector<std::string>&, size_t) { return 1; }

}  // namespace

std::string WebCore::Replay(const std::vector<std::string>& args) {
  std::deque<ReplayItem> script;
  if (std::string error = ReadReplayItems(args, 0, OneValue, &script); !error.empty()) return error;
  auto option = [&](const std::vector<std::string>& item) -> std::string {
    const std::string& a = item[0];
    if (item.size() < 2) return a + ": needs a value";
    const std::string& v = item[1];
    int64_t n = 0;
    if (IsCommandOption(a)) {
      const size_t before = form_->journal().Entries().size();
      std::string error = DeliverReplayOption(*form_, a, v);
      NoteRunStarted(before);
      return error.empty() ? error : a + ": " + error;
    }
    if (a == "--steps" || a == "--run" || a == "--pass") {
      if (!ParseIntIn(v, 0, kMaxSteps, &n)) return a + ": " + v + ": not a whole number of steps";
      if (a == "--steps") {
        for (int64_t k = 0; k < n; ++k) form_->Do("ButtonStep");
        return {};
      }
      // A run starts as the window's does: the stop request cleared and --run journalled,
      // unless the handler just before started it (auto-run) and journalled it already.
      const auto& entries = form_->journal().Entries();
      const bool started = !entries.empty() && entries.back() == std::vector<std::string>{"--run", "0"};
      if (a == "--run" && !started) form_->Do("ButtonRun");
      if (a == "--run") world_->StopRequested = false;
      for (int64_t k = 0; k < n; ++k) form_->RunPass();
      running_ = false;
      return {};
    }
    if (a == "--load" || a == "--load-partial" || a == "--load-session") {
      std::string shown;
      const std::string error =
          FileCommand(a == "--load-session" ? "OpenSession1" : "ButtonOpenPopulation", v, &shown);
      if (!error.empty()) return a + ": " + error;
      if (!shown.empty() && a != "--load-partial") return a + ": " + shown;
      return {};
    }
    if (a == "--set") {
      const size_t eq = v.find('=');
      if (eq == std::string::npos) return a + ": needs NAME=VALUE";
      const std::string error = form_->SetParameter(v.substr(0, eq), v.substr(eq + 1));
      return error.empty() ? error : a + ": " + error;
    }
    if (a == "--expect-session-sha256") {
      std::string expected = v;
      std::transform(expected.begin(), expected.end(), expected.begin(), [](unsigned char c) { return std::tolower(c); });
      if (const std::string reached = form_->SessionSha256(); reached != expected)
        return "this replay does not reproduce the run: the session reached has SHA-256 " + reached +
               ", the run's had " + expected;
      return {};
    }
    return a + ": not an option a run's journal holds";
  };
  // The words of the failure the replay ends with: an option's own failure is reported
  // after those of the options its handler ran at its pumps, and wins, as in swarm-batch.
  std::string error;
  constexpr int kFailed = 2;
  ReplayRunner runner(
      [&](const std::vector<std::string>& item) {
        std::string why = option(item);
        if (why.empty()) return ReplayRunner::kGoOn;
        error = std::move(why);
        return kFailed;
      },
      [&](const std::string& where, const std::string& reason) {
        error = where + ": " + reason;
        return kFailed;
      });
  // The handler under way let messages run: what the journal wrote behind this pump arrives now.
  const std::function<void()> pumpBefore = platform_->OnPump;
  platform_->OnPump = [&runner] { runner.Pump(); };
  for (const ReplayItem& item : script) {
    if (runner.Run(item) != ReplayRunner::kGoOn) break;
  }
  platform_->OnPump = pumpBefore;
  return error;
}

}  // namespace swarm
