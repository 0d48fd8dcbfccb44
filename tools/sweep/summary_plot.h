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
  std::vector<double> values;  // the seeds' own numbers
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

// What a drawn plot shows, for checking it: the axes' ranges and names, the title,
// how far the bands reach and how many seed points there are.
struct PlotFacts {
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  std::string title, xTitle, yTitle;
  double bandLow = 0, bandHigh = 0;
  size_t seedPoints = 0;
};

// Draws the summary with Qt Charts into a PNG file, written atomically. Needs a
// QApplication (the offscreen platform is enough). The vertical axis spans the data,
// never beyond the values the measure can take (0..1 for shares and polarization),
// and the band is clipped to them; the title names the fixed parameters the table's
// comments give.
std::string PlotSummary(const Table& merged, const std::string& measure, const std::string& against,
                        const std::string& pngPath, PlotFacts* facts = nullptr);

// The measure against the step: one line per value of `against` (and of the other
// varied settings), the mean over the seeds with one standard deviation as a band.
std::string SummariseOverTime(const Table& merged, const std::string& measure, const std::string& against,
                              std::vector<SummarySeries>& out);
std::string PlotOverTime(const Table& merged, const std::string& measure, const std::string& against,
                         const std::string& pngPath, PlotFacts* facts = nullptr);

// The values a measure can take; false for a column it does not know.
bool MeasureRange(const std::string& measure, double& lo, double& hi);

// A parameter's name in words, with the name itself: "radius (TrackBarRadius)".
std::string ReadableName(const std::string& name);

// The title's fixed parameters from the table's comments: "rule 2, population 300, ...".
std::string FixedParameters(const Table& merged);

}  // namespace swarm::sweep
