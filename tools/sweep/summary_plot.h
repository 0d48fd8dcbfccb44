// The summary of a sweep: one measure's final value against one varied setting, its
// mean and spread over the seeds, drawn as a PNG.
#pragma once

#include <string>
#include <vector>

#include "sweep/results.h"

namespace swarm::sweep {

struct SummaryPoint {
  double x = 0;       // the varied setting's value
  double mean = 0;    // mean of the final values over the seeds
  double spread = 0;  // their sample standard deviation (0 for a single seed)
  size_t n = 0;       // runs with a number there (a measure may be undefined, "nan")
};

// One line of the plot: the runs sharing the values of every other varied setting.
struct SummarySeries {
  std::string label;  // "RadioGroupRules=2", or "" when only one setting varies
  std::vector<SummaryPoint> points;  // by increasing x
};

// From a merged sweep table (run, seed, the varied settings, step, the measures):
// each run's value of `measure` at its last step, grouped. Returns an error naming the
// column or value at fault, or "".
std::string Summarise(const Table& merged, const std::string& measure, const std::string& against,
                      std::vector<SummarySeries>& out, long long& finalStep);

// Draws the summary with Qt Charts into a PNG file, written atomically. Needs a
// QApplication (the offscreen platform is enough).
std::string PlotSummary(const Table& merged, const std::string& measure, const std::string& against,
                        const std::string& pngPath);

}  // namespace swarm::sweep
