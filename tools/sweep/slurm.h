// A sweep as a Slurm job array: one task per chunk of runs, and a merge job that
// waits for all of them. Slurm itself does the scheduling; sbatch submits.
#pragma once

#include <string>
#include <vector>

#include "sweep/plan.h"

namespace swarm::sweep {

struct SlurmOptions {
  std::string self;        // this program, absolute, as the cluster nodes reach it
  std::string batch;       // swarm-batch, absolute
  std::string resultsDir;  // absolute; shared by the nodes
  std::string out;         // the merged CSV, absolute
  size_t chunk = 10;       // runs per array task
  int cpusPerTask = 1;     // runs at the same time inside one task
  std::vector<std::string> sbatchLines;  // further "#SBATCH ..." options, e.g. --partition=short
  std::vector<std::string> mergeArgs;    // further swarm-sweep options for the merge (the plot)
};

// What WriteSlurmScripts wrote.
struct SlurmScripts {
  std::string planFile;     // the plan the tasks read
  std::string arrayScript;  // the job array
  std::string mergeScript;  // the merge job
  size_t tasks = 0;         // array tasks
};

// Writes the plan file and both batch scripts into the results folder. Returns an
// error, or "".
std::string WriteSlurmScripts(const Plan& plan, const SlurmOptions& options, SlurmScripts& scripts);

// The first and last run of array task `task` (0-based, last exclusive), or false
// when there is no such task.
bool ChunkRange(size_t runs, size_t chunk, size_t task, size_t& first, size_t& end);

// Submits the array, then the merge job depending on it (afterok), with
// sbatch --parsable; the job ids, or an error with sbatch's own message.
std::string Submit(const SlurmScripts& scripts, const std::string& sbatch, std::string& arrayJob,
                   std::string& mergeJob);

// Runs a program (argument vector, searched on PATH) and collects its standard output
// and error together; the exit status, or -1 when it could not start (reason in output).
int Capture(const std::vector<std::string>& argv, std::string& output);

}  // namespace swarm::sweep
