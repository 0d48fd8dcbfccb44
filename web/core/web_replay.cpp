// A replay's script options delivered to the page's form as swarm-batch delivers them:
// each through the command table, and those written behind "--pump K" at the K-th time
// the handler before them lets messages run. Opening a run link replays its journal so.
#include <algorithm>
#include <cctype>

#include "io/number_text.h"
#include "io/sha256.h"
#include "sim/limits.h"
#include "ui/settings_registry.h"
#include "web_core.h"

namespace swarm {

namespace {

// Every option the journal writes takes one value.
size_t OneValue(const std::vector<std::string>&, size_t) { return 1; }

struct PumpFrame {
  const std::deque<ReplayItem>* Items;
  size_t Next = 0;
  int32_t Pumps = 0;
};

}  // namespace

std::string WebCore::Replay(const std::vector<std::string>& args) {
  std::deque<ReplayItem> script;
  if (std::string error = ReadReplayItems(args, 0, OneValue, &script); !error.empty()) return error;
  std::vector<PumpFrame> frames;
  std::string failed;
  std::function<std::string(const ReplayItem&)> run;
  // The handler under way let messages run: what the journal wrote behind this pump arrives now.
  const std::function<void()> pumpBefore = platform_->OnPump;
  platform_->OnPump = [&] {
    if (frames.empty() || !failed.empty()) return;
    const size_t f = frames.size() - 1;
    const int32_t pump = ++frames[f].Pumps;
    while (failed.empty() && frames[f].Next < frames[f].Items->size() && (*frames[f].Items)[frames[f].Next].Pump == pump)
      failed = run((*frames[f].Items)[frames[f].Next++]);
  };
  auto option = [&](const ReplayItem& item) -> std::string {
    const std::string& a = item.Args[0];
    if (item.Args.size() < 2) return a + ": needs a value";
    const std::string& v = item.Args[1];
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
      const std::string error = SetSettingByName(*world_, v.substr(0, eq), v.substr(eq + 1));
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
  run = [&](const ReplayItem& item) -> std::string {
    frames.push_back({&item.Pumped});
    std::string error = option(item);
    const PumpFrame frame = frames.back();
    frames.pop_back();
    if (error.empty()) error = failed;
    if (error.empty() && frame.Next < frame.Items->size())
      error = "--pump " + std::to_string((*frame.Items)[frame.Next].Pump) + ": the handler of " + item.Args[0] +
              " let messages run " + std::to_string(frame.Pumps) + " times: not the run this replay was made from";
    return error;
  };
  std::string error;
  for (const ReplayItem& item : script) {
    error = run(item);
    if (!error.empty()) break;
  }
  platform_->OnPump = pumpBefore;
  return error;
}

}  // namespace swarm
