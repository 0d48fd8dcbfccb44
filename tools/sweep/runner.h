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

// How the runner tells its progress: not at all, a line every few seconds (for a log
// file), or one line kept up to date (for a terminal).
enum class Progress { None, Lines, Bar };

struct RunnerOptions {
  std::string batch;       // the swarm-batch program
  std::string resultsDir;  // where finished results go
  int jobs = 1;            // runs at the same time
  Progress progress = Progress::None;
  double progressEvery = 5;  // seconds between two progress lines (Progress::Lines)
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

// The tag of this process's working files in the results folder: ".HOST.PID", so
// that sweeps on several hosts sharing the folder tell their files apart.
std::string WorkTag();

// Removes the working files (".run-*" partial measures and logs) that runs of this
// host left behind when their sweep was killed: those whose process is gone.
// The names removed, for the message.
std::vector<std::string> RemoveStrayFiles(const std::string& resultsDir);

// "1h 02m", "3m 05s", "12s".
std::string Duration(double seconds);

}  // namespace swarm::sweep
