// The summary of a sweep: one measure's final value against one varied setting, or
// the measure against the step, its mean and band over the seeds, drawn as a PNG, SVG
// or PDF. Tables are read in one pass, keeping only what is drawn.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sweep/results.h"

namespace swarm::sweep {

// What the band around the mean shows.
enum class Band { Sd, Se, Ci95 };
bool ParseBand(const std::string& text, Band& out);  // "sd", "se" or "ci95"
std::string BandWords(Band band);                    // "one standard deviation", ...

// The most lines one plot draws: each keeps a look of its own (colour, dash and marker)
// that tells it apart even in grey. Beyond them the first ones met are drawn and the
// plot says how many were left out.
constexpr size_t kMaxPlotSeries = 12;

struct SummaryPoint {
  double x = 0;                // the varied setting's value, or the step
  double mean = 0;             // mean of the values over the seeds
  double spread = 0;           // half the band's height: a standard deviation, error or confidence radius
  size_t n = 0;                // values that are numbers (a measure may be undefined, "nan")
  std::vector<double> values;  // the seeds' own numbers (the summary only)
};

// One line of the plot: the runs sharing the values of every other varied setting.
struct SummarySeries {
  std::string label;  // "RadioGroupRules=2", or "" when only one setting varies
  std::vector<SummaryPoint> points;  // by increasing x
};

// What to draw and where.
struct PlotRequest {
  std::string measure;
  std::string against;  // "" for the first varied column
  std::string file;     // .png, .svg or .pdf
  bool overTime = false;
  Band band = Band::Sd;
};

// Why a picture cannot be written under this name (its extension is not .png, .svg or .pdf), or "".
std::string PlotFormatProblem(const std::string& path);

// From a merged sweep table (run, seed, the varied settings, step, the measures):
// each run's value of `measure` at its last step, grouped. Returns an error naming the
// column or value at fault (row and column), or "".
std::string Summarise(const Table& merged, const std::string& measure, const std::string& against,
                      std::vector<SummarySeries>& out, long long& finalStep, Band band = Band::Sd);

// The measure against the step: one line per value of `against` (and of the other
// varied settings), the mean over the seeds with its band. At most kMaxPlotSeries lines;
// *dropped counts those left out.
std::string SummariseOverTime(const Table& merged, const std::string& measure, const std::string& against,
                              std::vector<SummarySeries>& out, Band band = Band::Sd,
                              size_t* dropped = nullptr);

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
