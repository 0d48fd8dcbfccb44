/*
 * Runs replay items depth first. Run pushes a frame holding the item's pumped options and calls
 * the action. Pump, called from inside that action, counts the innermost frame's pumps and runs
 * each waiting option whose pump number matches. After a failure nothing more runs.
 */
#include "ui/replay_runner.h"

#include <utility>

namespace swarm {

ReplayRunner::ReplayRunner(Action action, Mismatch mismatch)
    : action_(std::move(action)), mismatch_(std::move(mismatch)) {}

void ReplayRunner::Pump() {
  if (frames_.empty() || failed_ != kGoOn) return;
  const size_t f = frames_.size() - 1;  // Run pushes frames of its own: no reference held
  // Pumps count from 1: the first pump runs the options journalled behind "--pump 1".
  const int32_t pump = ++frames_[f].Pumps;
  while (failed_ == kGoOn && frames_[f].Next < frames_[f].Items->size() &&
         (*frames_[f].Items)[frames_[f].Next].Pump == pump) {
    failed_ = Run((*frames_[f].Items)[frames_[f].Next++]);
  }
}

int ReplayRunner::Run(const ReplayItem& item) {
  frames_.push_back({&item.Pumped});
  int status = action_(item.Args);
  const Frame frame = frames_.back();
  frames_.pop_back();
  if (status == kGoOn && failed_ != kGoOn) status = failed_;
  // Options still waiting mean the handler pumped fewer times than the journal recorded.
  if (status == kGoOn && frame.Next < frame.Items->size()) {
    const ReplayItem& waiting = (*frame.Items)[frame.Next];
    std::string option;
    for (const std::string& part : item.Args) option += (option.empty() ? "" : " ") + part;
    status =
        mismatch_("--pump " + std::to_string(waiting.Pump) + " " + waiting.Args[0],
                  "the handler of " + option + " let messages run " + std::to_string(frame.Pumps) +
                      (frame.Pumps == 1 ? " time" : " times") + ": not the run this replay was made from");
  }
  return status;
}

}  // namespace swarm
