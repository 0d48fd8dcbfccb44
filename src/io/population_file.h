// The population file: a text file holding the population size, the rule in force,
// the two counters, under rule 19 three extra point lines, and one line per agent
// (index, X, Y, DX, DY). Written with CR LF line ends and one space between fields;
// read as whitespace-separated tokens, so LF-only and one-line files read the same.
//
// Reading never touches a World: ReadPopulationFile gives a parsed value, which
// ApplyPopulationFile puts into a World in the order the load steps need.
//
// Saving, in the controller (ButtonSavePopulationClick):
//   1. Ask for the file name ("Save Agent Data"); on cancel stop.
//   2. result = WritePopulationFile into a binary string stream (line ends stay CR LF);
//      if !result.Ok show result.Error and stop.
//   3. WriteFileAtomically(path, text): the old file is replaced whole or not at all;
//      show its reason if it failed. The world is not changed.
//
// Opening, in the controller (ButtonOpenPopulationClick):
//   1. Ask for the file name; on cancel go to 6.
//   2. ReadWholeFile (a regular file of a few MB at most); if it fails, remember why and go to 6.
//   3. RedrawAll.
//   4. file = ReadPopulationFile(in).
//   5. ApplyPopulationFile(world, file, settle), where settle(p) sets
//      TrackBarPopulation's position to p. The bar clamps p into 3..700 and, when its
//      position changes, its handler sets PrevPopulation and Population and runs
//      ResetPopulation; settle must leave world.Population equal to the bar position.
//   6. StepWorld, then RedrawAll (also after a cancel, a failed open or a bad file).
//   7. If the file did not open, or !file.Ok(), show the error (DescribeStop(file)); the
//      world keeps what was read, so the message comes after the redraw that shows it.
//   The rule goes into RuleIndex only: the rule radio group is not touched.

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "sim/world.h"

namespace swarm {

// One agent line: index, then four reals. A line cut short holds the fields read.
struct AgentLine {
  int32_t Index = 0;       // the index as written; slots are filled in line order regardless
  Real X = 0, Y = 0;       // position
  Real DX = 0, DY = 0;     // velocity
  int32_t FieldsRead = 0;  // 0..5, in the order Index, X, Y, DX, DY; 5 when complete
};

// Where and why reading stopped.
enum class ReadStop {
  Complete,        // every value the file should hold was read
  EndOfFile,       // the file ended before the next value
  MalformedToken,  // a token was not the number expected
  StreamError,     // the stream failed while reading
};

struct PopulationFile {
  // The header in file order; a value is missing when reading stopped before it.
  std::optional<int32_t> Population;      // as written; may lie outside 3..Capacity
  std::optional<int32_t> RuleIndex;       // as written
  std::optional<int32_t> IterationCount;  // as written
  std::optional<int32_t> EvolvedCount;    // as written

  // Under rule 19: SystemSun x, y, OrbitMarkerA x, y, OrbitMarkerB x, y, in that order.
  std::array<Real, 6> Points{};
  int32_t PointsRead = 0;  // how many of Points were read (0..6)

  // Agent lines in file order, at most ExpectedAgents(); all complete but possibly the last.
  std::vector<AgentLine> Agents;
  int32_t AgentsRead = 0;  // complete agent lines

  ReadStop Stop = ReadStop::Complete;  // why reading ended
  int64_t StopLine = 0;                // 1-based line of the token (or end of file) where reading stopped
  int64_t StopToken = 0;               // 1-based token on that line
  std::string StopField;               // the value being read there ("Population", "agent 4 DX")
  std::string StopText;                // the offending token, printable ASCII, cut to 40 characters

  int32_t Capacity = kDefaultCapacity;  // the most agents the reading world takes

  bool Ok() const { return Stop == ReadStop::Complete; }
  // Agent lines the load reads: the file's population clamped into 3..Capacity, as the
  // population bar settles it; 0 when the population was not read.
  int32_t ExpectedAgents() const;
};

// Reads the whole file from in, stopping at the first value that is missing or malformed.
// Never throws; the stream's state is left as reading left it.
// capacity: the most agents the world that loads it takes; no more lines are read.
PopulationFile ReadPopulationFile(std::istream& in, int32_t capacity = kDefaultCapacity);

// One sentence for the user on where and why reading stopped; empty when it did not.
std::string DescribeStop(const PopulationFile& file);

// What the load does to the file's population when a world cannot hold it as written
// ("the file says 5000 agents, cut to the first 700, the most a world holds"); empty
// when it loads as written or was not read. A load says so: it never passes part of a
// file off as the whole, nor three agents off as the one written.
std::string CountNote(const PopulationFile& file);

// Puts a parsed file into w, in the order of a load:
//   1. RuleIndex, IterationCount and EvolvedCount as read (RuleIndex only, not the panel),
//      and the points read into SystemSun, OrbitMarkerA, OrbitMarkerB (X, Y);
//   2. when the population was read, settle(population as written): the controller sets the
//      population bar, whose reset (if the position changes) zeroes the counters just read;
//   3. the agent lines into slots 0, 1, ... in line order, X, Y, DX, DY (and the fields a cut
//      line holds), never at or beyond the settled w.Population nor beyond the table.
// Nothing else of an agent is touched (PrevX, PrevY, colour, tag keep their values).
void ApplyPopulationFile(World& w, const PopulationFile& file, const std::function<void(int32_t)>& settle);

struct WriteResult {
  bool Ok = true;            // every line reached the stream
  int64_t LinesWritten = 0;  // lines accepted before the stream failed
  std::string Error;         // what failed; empty when Ok
};

// Writes w's population file to out: Population, RuleIndex, IterationCount, EvolvedCount,
// under rule 19 the three point lines, then the live agents. Flushes, and reports a stream
// that goes bad. Never throws.
WriteResult WritePopulationFile(std::ostream& out, const World& w);

}  // namespace swarm
