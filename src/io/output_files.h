// Checks on what a run is asked to write, made before it starts: one file per output,
// and pictures within the pixel budget.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace swarm {

struct NamedOutput {
  std::string Option;    // "--measure", "--dump", ...
  std::string Path;      // as given; "-" is standard output
  bool Lasting = false;  // open for the whole run (measures, a film), with a .partial beside it
};

// Why two outputs would write one file (a path, the same file by another name or link,
// or a lasting output's .partial or .frames), or "": one file, one output.
std::string SharedOutputProblem(const std::vector<NamedOutput>& outputs);

// Why a picture of width x height at scale is refused, naming the budget, or "".
std::string PictureBudgetProblem(int64_t width, int64_t height, int64_t scale);

}  // namespace swarm
