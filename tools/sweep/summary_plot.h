// The summary of a sweep: one measure's final value against one varied setting, or
// the measure against the step, its mean and band over the seeds, drawn as a PNG, SVG
// or PDF. Tables are read in one pass, keeping only what is drawn.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sweep/plot_table.h"
#include "sweep/results.h"

namespace swarm::sweep {

// What a drawn plot shows, for checking it: the axes' ranges and names, the title,
// how far the bands reach, how many seed points and lines there are.
struct PlotFacts {
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  std::string title, xTitle, yTitle;
  double bandLow = 0, bandHigh = 0;
  size_t seedPoints = 0;
  size_t lines = 0;
  std::vector<std::string> lineStyles;  // "colour dash marker" of each line drawn
};

// Draws the plot of a table in memory, or of the CSV file at csvPath read in one pass
// (memory in proportion to what is drawn, not to the rows), written atomically in the
// format the file's extension names, with the table's "#" lines inside it. Needs a
// QApplication (the offscreen platform is enough). note: what the caller should be told
// (lines left out, undefined values), or "".
std::string PlotTable(const Table& merged, const PlotRequest& request, PlotFacts* facts = nullptr,
                      std::string* note = nullptr);
std::string PlotCsvFile(const std::string& csvPath, const PlotRequest& request, std::string* note = nullptr,
                        PlotFacts* facts = nullptr);

// The summary and the plot over time of a table in memory, with one standard deviation.
std::string PlotSummary(const Table& merged, const std::string& measure, const std::string& against,
                        const std::string& path, PlotFacts* facts = nullptr);
std::string PlotOverTime(const Table& merged, const std::string& measure, const std::string& against,
                         const std::string& path, PlotFacts* facts = nullptr);

// The values a measure can take; false for a column it does not know.
bool MeasureRange(const std::string& measure, double& lo, double& hi);

// A parameter's name in words, with the name itself: "radius (TrackBarRadius)".
std::string ReadableName(const std::string& name);

// An axis title for a column: the table's own words for it ("# axis NAME: sight radius
// (px)"), else its name in words.
std::string AxisName(const std::vector<std::string>& comments, const std::string& name);

// The title's fixed parameters from the table's comments: "rule 2, population 300, ...".
std::string FixedParameters(const std::vector<std::string>& comments);

}  // namespace swarm::sweep
