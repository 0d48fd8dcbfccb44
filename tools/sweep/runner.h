// Runs the swarm-batch calls of a sweep as child processes, several at a time, each
// one's measures landing in the results folder only once the run has finished well.
#pragma once

#include <csignal>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "sweep/plan.h"

namespace swarm::sweep {

// A run that did not give a result.
struct Failure {
  size_t id = 0;
  std::string command;  // the swarm-batch call, shell-quoted, as it can be pasted
  std::string error;    // why: the exit status and the runner's own messages
};

struct RunnerOptions {
  std::string batch;       // the swarm-batch program
  std::string resultsDir;  // where finished results go
  int jobs = 1;            // runs at the same time
  bool progress = false;   // keep a progress line on the messages stream (a terminal)
  size_t total = 0;        // runs in the whole sweep, for the progress line
  size_t alreadyDone = 0;  // of which finished before this call
  std::ostream* messages = nullptr;                    // failures and progress; nothing when null
  const volatile std::sig_atomic_t* stop = nullptr;    // set by a signal: end the running children, start no more
};

struct RunnerReport {
  size_t finished = 0;  // runs that gave a result in this call
  std::vector<Failure> failures;
  bool interrupted = false;  // stopped before every run was tried
};

// Runs each of todo; a failing run is reported and the others go on.
RunnerReport RunAll(const Plan& plan, const std::vector<Run>& todo, const RunnerOptions& options);

// "1h 02m", "3m 05s", "12s".
std::string Duration(double seconds);

}  // namespace swarm::sweep
