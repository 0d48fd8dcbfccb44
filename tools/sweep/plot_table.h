// Sweep tables read for a plot in one pass, keeping only what the plot draws: for the
// summary each run's last row, for the plot over time a running mean per line and step.
// Memory follows what is drawn, not the rows; no Qt.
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
  std::string label;                 // "RadioGroupRules=2", or "" when only one setting varies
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

// What a plot draws, read from a table.
struct PlotData {
  std::vector<SummarySeries> series;  // at most kMaxPlotSeries
  long long finalStep = 0;            // the highest step of any run
  std::string against;                // the column on the horizontal axis
  size_t dropped = 0;                 // lines past kMaxPlotSeries, left out
  size_t undefined = 0;               // "nan" values of the measure, left out
  std::vector<std::string> comments;  // the table's "#" lines (before its header)
};

// From a table in memory, or from the CSV file at csvPath read line by line. An error
// names the row (or the file's line) and the column of a field that is not a number.
std::string ReadPlotTable(const Table& merged, const PlotRequest& request, PlotData& out);
std::string ReadPlotFile(const std::string& csvPath, const PlotRequest& request, PlotData& out);

}  // namespace swarm::sweep
