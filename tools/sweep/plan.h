// A sweep plan: the base set-up every run shares, the settings and controls that
// take several values, and the seeds; expanded into runs, each one swarm-batch call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace swarm::sweep {

// A setting or control with the same value in every run.
struct Fixed {
  std::string name;        // control or setting name, as swarm-batch knows it
  bool isSetting = false;  // true: passed as --set NAME=VALUE; false: --control NAME=VALUE
  std::string value;       // the value text, passed as it stands
  bool hasValue = true;    // false for a button: --control NAME clicks it
};

// A setting or control that takes each of its values in turn.
struct Varied {
  std::string name;                 // control or setting name, also the column name in the results
  bool isSetting = false;           // true: --set NAME=VALUE; false: --control NAME=VALUE
  bool isGroupDistance = false;     // swarm-batch's --group-distance (column "group_distance")
  std::string written;              // the values as the user wrote them, for messages and plan files
  std::vector<std::string> values;  // the expanded values, in the order written
};

struct Plan {
  std::vector<uint32_t> seeds{1};  // one run per seed for every combination of varied values
  std::string seedsWritten = "1";  // the seeds as the user wrote them
  int width = 900;                 // world size passed to --world
  int height = 900;
  int maxAgents = 700;   // --max-agents of every run (the world's capacity)
  int population = 300;  // TrackBarPopulation unless varied
  int rule = 2;          // RadioGroupRules unless varied
  long long steps = 1000;
  long long every = 100;       // one measure row every this many steps
  std::string groupDistance;   // swarm-batch's --group-distance unless varied; "" for its default
  std::vector<Fixed> fixed;    // applied after population and rule, in the order given
  std::vector<Varied> varied;  // the first varies slowest; seeds vary fastest
};

// Beyond this a sweep is surely a typing slip, and its run table alone would fill memory.
inline constexpr size_t kMaxRuns = 1000000;

// The column of a varied group distance in the merged table.
inline constexpr const char* kGroupDistanceColumn = "group_distance";

// One run of the sweep: a seed and one value of each varied setting.
struct Run {
  size_t id = 0;  // position in the expansion, 0-based; names its result file
  uint32_t seed = 0;
  std::vector<std::string> values;  // one per Plan::varied, same order
};

// The options of a plan are rows of the one table of options (sweep/options.cpp), which
// reads them from the command line and from plan files alike.

// Expands values as the user wrote them: "a,b,c" (a list), "lo..hi" or "lo..hi:step" (whole numbers).
// Returns an error naming it, or an empty string.
std::string ExpandValues(const std::string& written, std::vector<std::string>& out);

// Reads one plan option (without its leading dashes: "vary", "seeds", "world" ...) and
// its value into plan; blanks around the value and around list items do not count. Returns an error naming
// the option and the value, or "" when it is not a plan option at all (known is then false).
std::string ApplyPlanOption(Plan& plan, const std::string& option, const std::string& value, bool& known);

// Reads a plan file: one option per line, "--vary TrackBarRadius=20,40" or
// "vary TrackBarRadius=20,40"; blank lines are skipped, and a # at the start of a
// line or after a blank starts a comment that runs to the line's end.
// Anything but a regular file of at most kMaxPlanBytes is refused before a byte is read.
std::string ReadPlanFile(const std::string& path, Plan& plan);

// The same from the text of a plan; name stands for the file in messages ("NAME:LINE: ...").
std::string ReadPlanText(const std::string& text, const std::string& name, Plan& plan);

// The plan as plan file lines, read back into the same plan.
std::string PlanFileText(const Plan& plan);

// Every run of the plan, varied values nested in the order given, seeds innermost.
std::vector<Run> Expand(const Plan& plan);

// Run id of the plan (id < RunCount), built alone: a walk over a large plan needs no
// table of every run.
Run RunAt(const Plan& plan, size_t id);

// Number of runs Expand would return, without building them.
size_t RunCount(const Plan& plan);

// The swarm-batch arguments of one run (without the program itself), writing its
// measures to measureFile.
std::vector<std::string> BatchArgs(const Plan& plan, const Run& run, const std::string& measureFile);

// A word the POSIX shell reads back as exactly s.
std::string ShellQuote(const std::string& s);

// Words joined by spaces, each quoted for the shell.
std::string ShellCommand(const std::vector<std::string>& words);

}  // namespace swarm::sweep
