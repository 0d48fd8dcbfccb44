// The results folder of a sweep: one measures file per finished run, the record of
// which sweep the folder belongs to, and the merged table.
#pragma once

#include <string>
#include <vector>

#include "sweep/plan.h"

namespace swarm::sweep {

// A comma-separated table: comment lines ("# ..." before the header, kept without
// the "# "), a header row and rows of the same width.
struct Table {
  std::vector<std::string> comments;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

// Reads a CSV file as swarm-batch writes it (plain fields, no quoting). Returns an
// error naming the file and the line, or "".
std::string ReadCsv(const std::string& path, Table& out);
std::string ParseCsv(const std::string& text, const std::string& name, Table& out);

// The table as CSV text; a field holding a comma, quote or line break is quoted.
std::string CsvText(const Table& table);

// Writes content to a temporary file beside path, flushes it to disk and renames it
// over path, so path holds either its old content or all of the new. Returns an error
// naming the file and the reason, or "".
std::string WriteFileAtomic(const std::string& path, const std::string& content);

// The finished result of run id inside the results folder ("run-000017.csv").
std::string RunFileName(size_t id);
std::string RunFilePath(const std::string& dir, size_t id);

// Makes dir (when missing) and takes its lock for the life of the process: one
// sweep at a time owns a results folder. shared: a chunk of a job array, which runs
// beside the other chunks of the same plan. Held by another sweep, it is refused with
// who holds it (pid and host). Returns an error, or "".
std::string LockResultsFolder(const std::string& dir, bool shared);

// What a run's result records of the call that made it: its swarm-batch arguments but
// the measures file (which names the folder, reached by another path on a cluster node).
std::string RunArguments(const Plan& plan, const Run& run);

// The record of the sweep that owns dir: the plan, the swarm-batch program and its
// version ("" leaves the program unchecked, as a merge does), then one line per run,
// its id and its arguments. A folder made for another sweep, or by another swarm-batch,
// is refused, so results of different set-ups never mix; a new folder gets the record,
// and a folder without one that already holds results is refused. A sweep that holds
// every run of the folder's one and more (more seeds, more values) takes the folder
// over: the results kept move to their ids in the larger sweep. Then each kept result's
// own "# command:" line is checked against its run. Returns an error, or "".
std::string ClaimResultsFolder(const std::string& dir, const Plan& plan, const std::vector<Run>& runs,
                               const std::string& batch = "", bool shared = false);

// The text a finished run's result holds: the "# command:" line of its run first, then
// what the runner wrote (its own command line, naming a working file, is kept as
// "# runner command:").
std::string RunFileText(const Plan& plan, const Run& run, const std::string& measures);

// Checks a finished measures file: a header starting with "step" and at least one row.
std::string CheckRunTable(const Table& t, const std::string& name);

// The comments of the merged table: the program, the plan as swarm-sweep options,
// its fixed parameters one per line, and what the runner said of its columns
// (from the first run's own comments).
std::vector<std::string> SweepComments(const Plan& plan, const std::string& program, const Table& firstRun);

// The axis names of the varied columns, from swarm-batch's listings of its controls
// and settings (--list-controls --json): "axis TrackBarRadius: sight radius (px)", one
// comment line each; none for a name the listings do not explain.
std::vector<std::string> AxisComments(const Plan& plan, const std::string& controlsJson,
                                      const std::string& settingsJson);

// Runs whose result is not yet in dir.
std::vector<Run> MissingRuns(const std::string& dir, const std::vector<Run>& runs);

// The tidy table of every run: run id, seed, each varied value, then the run's own
// columns (step and every measure). Fails, naming the runs, when any result is
// missing or has other columns than the first.
std::string MergeResults(const std::string& dir, const Plan& plan, const std::vector<Run>& runs, Table& out);

}  // namespace swarm::sweep
