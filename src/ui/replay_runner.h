// A replay's options run as the window received them: each option through the
// front-end's own action, and the options the journal wrote behind "--pump K" handed
// over at the K-th time the handler of the option before them lets messages run.
// swarm-batch and the web worker replay through this one runner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/journal.h"

namespace swarm {

class ReplayRunner {
 public:
  // What an action returns to let the replay go on; any other value is the
  // front-end's own status of a failure.
  static constexpr int kGoOn = -1;
  // Runs one option with its values, the front-end's way.
  using Action = std::function<int(const std::vector<std::string>& args)>;
  // A handler let messages run fewer times than the replay has options for: where
  // ("--pump K OPTION") and why, in the words a replay reports; returns the status.
  using Mismatch = std::function<int(const std::string& where, const std::string& reason)>;

  ReplayRunner(Action action, Mismatch mismatch);

  // Runs an option with the options waiting for its handler's pumps: kGoOn, or the
  // status of the option's own failure, else of the first failure at its pumps.
  int Run(const ReplayItem& item);
  // The front-end's message pump, while an option's handler lets messages run: counts
  // the pump and runs what the window got there. After a failure nothing more is run;
  // the handler under way finishes and its option ends with that failure.
  void Pump();

 private:
  // An option under way (innermost last): the options waiting for its handler's pumps.
  struct Frame {
    const std::deque<ReplayItem>* Items;  // in the order of their pumps
    size_t Next = 0;                      // the first not yet run
    int32_t Pumps = 0;                    // the pumps its handler has made so far
  };

  Action action_;
  Mismatch mismatch_;
  std::vector<Frame> frames_;
  int failed_ = kGoOn;  // the status of an option run at a pump that failed
};

}  // namespace swarm
