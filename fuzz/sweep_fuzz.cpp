// libFuzzer target for what a sweep reads back from disk: its results folders and the
// tables its plots read.
//   - first byte 'T': the rest is a merged table; read for both plots from the file in
//     one pass and from memory, the two give the same lines and points or both refuse,
//     never more lines than a plot draws, every point on the axis and no band upside down;
//   - otherwise a results folder, parts split by lines "=====": a plan (at most 16 runs),
//     the folder's sweep-runs.txt ("-" for none), then the results run-000000.csv ...
//     A folder is taken only when each result kept names its own run; a folder without a
//     record that holds a result is refused; a merge of a taken folder holds every row of
//     every result.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sweep/plan.h"
#include "sweep/plot_table.h"
#include "sweep/results.h"

namespace {

using namespace swarm::sweep;
namespace fs = std::filesystem;

void Require(bool ok, const char* what, const std::string& detail = {}) {
  if (!ok) {
    std::fprintf(stderr, "sweep_fuzz: %s %s\n", what, detail.c_str());
    std::abort();
  }
}

// A private folder, emptied for each input.
const std::string& Scratch() {
  static const std::string dir = [] {
    std::string pattern = (fs::temp_directory_path() / "sweep-fuzz-XXXXXX").string();
    Require(::mkdtemp(pattern.data()) != nullptr, "no scratch folder");
    return pattern;
  }();
  return dir;
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

void FuzzTable(const std::string& text) {
  const std::string path = Scratch() + "/table.csv";
  Write(path, text);
  Table t;
  const bool parsed = ParseCsv(text, "table", t).empty();
  for (const bool overTime : {false, true}) {
    PlotRequest r;
    r.measure = "m";
    r.overTime = overTime;
    PlotData fromFile, inMemory;
    const std::string fileError = ReadPlotFile(path, r, fromFile);
    if (!parsed) continue;
    const std::string memoryError = ReadPlotTable(t, r, inMemory);
    Require(fileError.empty() == memoryError.empty(),
            "file and memory readers disagree:", fileError + " / " + memoryError);
    if (!fileError.empty()) continue;
    Require(fromFile.series.size() <= kMaxPlotSeries, "more lines than a plot draws");
    Require(fromFile.series.size() == inMemory.series.size(), "file and memory give other lines");
    for (size_t s = 0; s < fromFile.series.size(); ++s) {
      const auto &a = fromFile.series[s].points, &b = inMemory.series[s].points;
      Require(fromFile.series[s].label == inMemory.series[s].label && a.size() == b.size(), "a line differs");
      for (size_t k = 0; k < a.size(); ++k) {
        Require(a[k].x == b[k].x && a[k].n == b[k].n, "a point differs");
        Require((std::isnan(a[k].mean) && std::isnan(b[k].mean)) || a[k].mean == b[k].mean, "a mean differs");
        Require(std::isfinite(a[k].x), "a point off the axis");
        Require(a[k].spread >= 0 || std::isnan(a[k].spread), "a band of negative height");
      }
    }
  }
}

void FuzzFolder(const std::string& text) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (;;) {
    const size_t sep = text.find("\n=====\n", at);
    parts.push_back(text.substr(at, sep == std::string::npos ? std::string::npos : sep - at));
    if (sep == std::string::npos) break;
    at = sep + 7;
  }
  Plan plan;
  if (!ReadPlanText(parts[0], "plan", plan).empty() || RunCount(plan) > 16 || RunCount(plan) == 0) return;
  const std::vector<Run> runs = Expand(plan);
  const std::string dir = Scratch() + "/results";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const bool hasRecord = parts.size() > 1 && parts[1] != "-";
  if (hasRecord) Write(dir + "/sweep-runs.txt", parts[1]);
  size_t results = 0;
  for (size_t k = 2; k < parts.size() && k - 2 < 20; ++k, ++results) Write(RunFilePath(dir, k - 2), parts[k]);

  const std::string claimed = ClaimResultsFolder(dir, plan, runs, "swarm-batch (fuzz)");
  if (!hasRecord && results > 0) Require(!claimed.empty(), "a folder of results without a record was taken");
  if (!claimed.empty()) return;
  // Taken: each result kept is its run's, by its own command line.
  for (const Run& r : runs) {
    const std::string path = RunFilePath(dir, r.id);
    if (!fs::exists(path)) continue;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);
    bool found = false;
    for (int n = 0; n < 64 && !line.empty() && line[0] == '#'; ++n, std::getline(in, line))
      if (line.rfind("# command: swarm-batch ", 0) == 0) {
        found = true;
        Require(line.substr(23) == RunArguments(plan, r), "a result of another run was taken:", line);
        break;
      }
    Require(found, "a result without its command was taken");
  }
  Table merged;
  if (!MergeResults(dir, plan, runs, merged).empty()) return;
  size_t rows = 0;
  for (const Run& r : runs) {
    Table t;
    Require(ReadCsv(RunFilePath(dir, r.id), t).empty(), "a merged result does not read");
    rows += t.rows.size();
  }
  Require(merged.rows.size() == rows, "the merge lost or made up rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 200000) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!text.empty() && text[0] == 'T') {
    FuzzTable(text.substr(1));
  } else {
    FuzzFolder(text);
  }
  return 0;
}
