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

// The record of the sweep that owns dir: one line per run, its id and its swarm-batch
// arguments. A folder made for another sweep is refused, so results of different
// set-ups never mix; a new folder gets the record. A sweep that holds every run of
// the folder's one and more (more seeds, more values) takes the folder over: the
// results kept move to their ids in the larger sweep. Returns an error, or "".
std::string ClaimResultsFolder(const std::string& dir, const Plan& plan, const std::vector<Run>& runs);

// Checks a finished measures file: a header starting with "step" and at least one row.
std::string CheckRunTable(const Table& t, const std::string& name);

// The comments of the merged table: the program, the plan as swarm-sweep options,
// its fixed parameters one per line, and what the runner said of its columns
// (from the first run's own comments).
std::vector<std::string> SweepComments(const Plan& plan, const std::string& program, const Table& firstRun);

// Runs whose result is not yet in dir.
std::vector<Run> MissingRuns(const std::string& dir, const std::vector<Run>& runs);

// The tidy table of every run: run id, seed, each varied value, then the run's own
// columns (step and every measure). Fails, naming the runs, when any result is
// missing or has other columns than the first.
std::string MergeResults(const std::string& dir, const Plan& plan, const std::vector<Run>& runs, Table& out);

}  // namespace swarm::sweep
