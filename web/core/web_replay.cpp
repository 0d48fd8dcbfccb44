// A replay's script options delivered to the page's form by swarm-batch's runner: each
// through the command table, and those written behind "--pump K" at the K-th time the
// handler before them lets messages run. Opening a run link replays its journal so.
#include <algorithm>
#include <cctype>
#include <exception>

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

bool CountsSteps(const std::string& a) { return a == "--steps" || a == "--run" || a == "--pass"; }

// The options a run's journal holds besides the command table's.
bool ReplayOnly(const std::string& a) {
  return CountsSteps(a) || a == "--load" || a == "--load-partial" || a == "--load-session" || a == "--set" ||
         a == "--expect-session-sha256";
}

bool IsSha256(const std::string& v) {
  return v.size() == 64 &&
         std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// The steps and passes an item asks for, with those of the options at its pumps.
int64_t StepsOf(const ReplayItem& item) {
  int64_t n = 0;
  if (CountsSteps(item.Args[0]) && item.Args.size() > 1) ParseIntIn(item.Args[1], 0, kMaxSteps, &n);
  for (const ReplayItem& inner : item.Pumped) n += StepsOf(inner);
  return n;
}

}  // namespace

std::string WebCore::ReplayOption(const std::vector<std::string>& item) {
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
  if (CountsSteps(a)) {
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
    std::transform(expected.begin(), expected.end(), expected.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (const std::string reached = form_->SessionSha256(); reached != expected) {
      if (replay_) replay_->Progress.Mismatch = true;
      return "this replay does not reproduce the run: the session reached has SHA-256 " + reached +
             ", the run's had " + expected;
    }
    return {};
  }
  return a + ": not an option a run's journal holds";
}

std::string WebCore::ReplayBegin(const std::vector<std::string>& args) {
  replay_.reset();
  auto state = std::make_unique<ReplayState>();
  if (std::string error = ReadReplayItems(args, 0, OneValue, &state->Items); !error.empty()) return error;
  // Every option checked before the first runs: a script refused changes nothing.
  int64_t total = 0;
  std::function<std::string(const ReplayItem&)> check = [&](const ReplayItem& item) -> std::string {
    const std::string& a = item.Args[0];
    if (!IsCommandOption(a) && !ReplayOnly(a)) return a + ": not an option a run's journal holds";
    if (item.Args.size() < 2) return a + ": needs a value";
    const std::string& v = item.Args[1];
    int64_t n = 0;
    if (CountsSteps(a)) {
      if (!ParseIntIn(v, 0, kMaxSteps, &n)) return a + ": " + v + ": not a whole number of steps";
      total += n;
      if (total > kMaxLinkSteps)
        return a + ": the run asks for more than " + std::to_string(kMaxLinkSteps) +
               " steps and passes, more than a page replays (run its replay script with swarm-batch)";
    }
    if ((a == "--load" || a == "--load-partial" || a == "--load-session") && !opened_.count(v))
      return a + ": not the name of a file the link carries";
    if (a == "--set" && v.find('=') == std::string::npos) return a + ": needs NAME=VALUE";
    if (a == "--expect-session-sha256" && !IsSha256(v)) return a + ": not a SHA-256 (64 hexadecimal digits)";
    for (const ReplayItem& inner : item.Pumped) {
      if (std::string why = check(inner); !why.empty()) return why;
    }
    return {};
  };
  for (const ReplayItem& item : state->Items) {
    if (std::string why = check(item); !why.empty()) return why;
  }
  state->Progress.Of = total;
  // The words of the failure the replay ends with: an option's own failure is reported
  // after those of the options its handler ran at its pumps, and wins, as in swarm-batch.
  constexpr int kFailed = 2;
  ReplayProgress* progress = &state->Progress;
  state->Runner = std::make_unique<ReplayRunner>(
      [this, progress](const std::vector<std::string>& item) {
        std::string why = ReplayOption(item);
        if (why.empty()) return ReplayRunner::kGoOn;
        progress->Error = std::move(why);
        return kFailed;
      },
      [progress](const std::string& where, const std::string& reason) {
        progress->Error = where + ": " + reason;
        return kFailed;
      });
  replay_ = std::move(state);
  return {};
}

ReplayProgress WebCore::ReplayContinue(int64_t budget) {
  if (!replay_) return {0, 0, true, false, "no replay under way"};
  ReplayState& r = *replay_;
  ReplayProgress& p = r.Progress;
  if (p.Done) return p;
  // The handler under way let messages run: what the journal wrote behind this pump arrives now.
  const std::function<void()> pumpBefore = platform_->OnPump;
  ReplayRunner& runner = *r.Runner;
  platform_->OnPump = [&runner] { runner.Pump(); };
  try {
    int64_t spent = 0;
    while (r.Next < r.Items.size() && spent < budget) {
      const ReplayItem& item = r.Items[r.Next];
      const std::string& a = item.Args[0];
      int status = ReplayRunner::kGoOn;
      if (CountsSteps(a) && item.Pumped.empty()) {
        // A long run of steps goes in pieces: --steps a then --steps b make the same
        // steps as --steps a+b, and --run a then --pass b the same passes as --run a+b.
        if (!r.Started) ParseIntIn(item.Args[1], 0, kMaxSteps, &r.Remaining);
        const int64_t piece = std::min(r.Remaining, std::max<int64_t>(1, budget - spent));
        ReplayItem part;
        part.Args = {a == "--run" && r.Started ? std::string("--pass") : a, std::to_string(piece)};
        r.Started = true;
        status = runner.Run(part);
        r.Remaining -= piece;
        spent += std::max<int64_t>(1, piece);
        p.Step += piece;
        if (r.Remaining <= 0) {
          ++r.Next;
          r.Started = false;
        }
      } else {
        status = runner.Run(item);
        const int64_t n = StepsOf(item);
        spent += std::max<int64_t>(1, n);
        p.Step += n;
        ++r.Next;
      }
      if (status != ReplayRunner::kGoOn) {
        if (p.Error.empty()) p.Error = a + ": failed";
        break;
      }
    }
  } catch (const std::exception& e) {
    p.Error = std::string("the replay failed inside the core: ") + e.what();
  }
  platform_->OnPump = pumpBefore;
  p.Done = !p.Error.empty() || r.Next >= r.Items.size();
  return p;
}

std::string WebCore::Replay(const std::vector<std::string>& args) {
  if (std::string error = ReplayBegin(args); !error.empty()) return error;
  ReplayProgress p;
  do p = ReplayContinue(INT64_MAX);
  while (!p.Done);
  replay_.reset();
  return p.Error;
}

void WebCore::ShowAllAgain() {
  for (Control* c : form_->Controls()) changed_.insert(c->Name());
  platform_->FrameDirty = true;
}

}  // namespace swarm
