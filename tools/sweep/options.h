// Every option of swarm-sweep, one row each: what it takes, where it may stand (the
// command line, a plan file too), its group and lines in --help, and the action that
// takes it. The command line, plan files and --help are all read from these rows.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sweep/plan.h"
#include "sweep/plot_table.h"
#include "sweep/runner.h"

namespace swarm::sweep {

// What the plan does not say: where results go, how runs are run, Slurm and the plot.
struct RunOptions {
  std::string program;    // "swarm-sweep VERSION", for --version and the merged table
  bool answered = false;  // --help or --version printed its answer: nothing more to do
  std::string results = "sweep-results";
  std::string out;
  std::string batch;
  long long jobs = 0;
  bool printCommands = false, merge = false, slurm = false, submit = false;
  long long chunk = 10;
  std::optional<long long> runChunk;
  long long cpusPerTask = 1;
  std::vector<std::string> sbatchLines;
  std::string plot, against, plotFile, plotFrom;
  Band band = Band::Sd;
  std::vector<std::string> plans;  // --plan files read
  bool plotOverTime = false;
  std::optional<Progress> progress;
};

// The group an option is listed in by --help (Hidden: not listed).
enum class Group { Hidden, Plan, Running, Slurm, Plot, Other };

// Where an option may stand: the command line only, or a plan file too.
enum class Place { CommandLine, PlanFileToo };

// What an option takes after it.
enum class Value {
  None,     // nothing: a switch
  Raw,      // one value, taken as it stands
  Trimmed,  // one value, the blanks around it dropped
  List,     // one list of values, the blanks around it and around each item dropped
  Answer,   // nothing, and only as a word of its own: it answers (--help) and the call ends
};

// Takes the option (its name as written) with its value; returns the whole message of a
// refusal, or "".
using Action = std::string (*)(Plan& plan, RunOptions& o, const std::string& option,
                               const std::string& value);

struct OptionRow {
  const char* Name;
  Value Takes;
  Place Where;
  Group Help;
  Action Act;
  const char* Usage;  // its lines of --help, at its place among its group's
};

std::span<const OptionRow> OptionTable();

// The row of an option by its name with dashes ("--vary", "-j"), or null.
const OptionRow* FindOption(const std::string& name);

// The text of --help, made from the rows.
std::string HelpText();

// Reads the command line (without the program's name) into plan and o; the message of
// the first refusal, or "". After --help or --version, o.answered is set.
std::string ReadCommandLine(const std::vector<std::string>& args, Plan& plan, RunOptions& o);

}  // namespace swarm::sweep
