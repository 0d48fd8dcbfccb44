// Reading sweep tables for plots: one pass, keeping only what is drawn. No Qt here, so
// that the reader can be fuzzed and measured on its own.
#include "sweep/plot_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace swarm::sweep {

namespace {

// Strictly a number: the whole text, no blanks, no trailing letters.
bool ParseReal(std::string_view s, double& out) {
  // from_chars skips no leading blank and takes no '+', and ptr == end refuses trailing text; it
  // does accept inf and nan, which is why callers also test isfinite.
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// Same strictness for a whole step; a value outside long long's range fails with
// result_out_of_range.
bool ParseStep(std::string_view s, long long& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// A running mean and sum of squared deviations: one pass, constant memory.
struct Running {
  size_t n = 0;
  double mean = 0, m2 = 0;
  // Welford's update: d is measured from the old mean and multiplied by the distance to the new
  // one. Adding 2 then 4: mean 2, m2 0; then d = 2, mean 3, m2 = 2 * 1 = 2, so Sd = sqrt(2 / 1) ≈
  // 1.414.
  void Add(double v) {
    ++n;
    const double d = v - mean;
    mean += d / static_cast<double>(n);
    m2 += d * (v - mean);
  }
  // The sample deviation, dividing by n - 1; 0 while fewer than two values are in.
  double Sd() const { return n > 1 ? std::sqrt(m2 / static_cast<double>(n - 1)) : 0; }
};

// Student's t at 97.5% for df degrees of freedom (the two-sided 95% interval).
double T975(size_t df) {
  static const double kTable[] = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228,
                                  2.201,  2.179, 2.160, 2.145, 2.131, 2.120, 2.110, 2.101, 2.093, 2.086,
                                  2.080,  2.074, 2.069, 2.064, 2.060, 2.056, 2.052, 2.048, 2.045, 2.042};
  // No interval without a degree of freedom; df 1 to 30 index the table from 0.
  if (df == 0) return 0;
  if (df <= 30) return kTable[df - 1];
  // Beyond the table: close to linear in 1/df, down to the normal's 1.96.
  return 1.96 + (2.042 - 1.96) * 30.0 / static_cast<double>(df);
}

double HalfBand(Band band, const Running& r) {
  // A single number, or none, draws no band.
  if (r.n < 2) return 0;
  const double sd = r.Sd();
  switch (band) {
    case Band::Sd:
      return sd;
    case Band::Se:
      return sd / std::sqrt(static_cast<double>(r.n));
    case Band::Ci95:
      // Degrees of freedom are n - 1: for five numbers 2.776 * sd / sqrt(5).
      return T975(r.n - 1) * sd / std::sqrt(static_cast<double>(r.n));
  }
  return sd;
}

SummaryPoint PointOf(double x, const Running& r, Band band) {
  SummaryPoint p;
  p.x = x;
  p.n = r.n;
  // With no number at all (every value nan) the mean is NaN, so the point cannot pass for a
  // measured 0.
  p.mean = r.n ? r.mean : std::numeric_limits<double>::quiet_NaN();
  p.spread = HalfBand(band, r);
  return p;
}

// -1 when absent, which every position test in Header treats as out of place.
int Column(const std::vector<std::string>& header, const std::string& name) {
  const auto it = std::find(header.begin(), header.end(), name);
  return it == header.end() ? -1 : static_cast<int>(it - header.begin());
}

// Takes a sweep table row by row and keeps only what the plot draws: for the summary
// each run's last row, for the plot over time a running mean per line and step.
class Gatherer {
 public:
  // Used in a fixed order: Header once, then Row for each data row, then Finish once.
  Gatherer(const std::string& measure, const std::string& against, bool overTime, Band band)
      : measure_(measure), against_(against), overTime_(overTime), band_(band) {}

  size_t dropped = 0;    // lines past kMaxPlotSeries, left out
  size_t undefined = 0;  // "nan" values of the measure, left out
  std::string against;   // the column on the horizontal axis (the first varied one by default)

  // run and seed must be columns 0 and 1 and step after them; the columns between seed and step
  // are the varied ones. For run,seed,A,B,step,m: step_ = 4, against defaults to A (column 2), and
  // measure m is column 5.
  std::string Header(const std::vector<std::string>& h) {
    header_ = h;
    const int runCol = Column(h, "run"), seedCol = Column(h, "seed");
    step_ = Column(h, "step");
    if (runCol != 0 || seedCol != 1 || step_ < 2)
      return "not a sweep table: it needs the columns run, seed, ..., step";
    // With no varied column (step_ == 2) against stays as given, possibly "", and the test below
    // refuses it with "varied: none".
    against = against_.empty() && step_ > 2 ? h[2] : against_;
    x_ = Column(h, against);
    if (x_ < 2 || x_ >= step_) {
      std::string names;
      for (int k = 2; k < step_; ++k) names += (names.empty() ? "" : ", ") + h[k];
      return "\"" + against +
             "\" is not a varied setting of this sweep (varied: " + (names.empty() ? "none" : names) + ")";
    }
    m_ = Column(h, measure_);
    // Also catches a missing measure (-1) and a name that is one of the leading columns.
    if (m_ <= step_) return "\"" + measure_ + "\" is not a measure column of this sweep";
    return {};
  }

  // f needs the header's width; GatherFile checks the count for a file, ParseCsv for a table it
  // built.
  std::string Row(const std::vector<std::string_view>& f, const std::string& where) {
    auto refuse = [&](int col, const std::string& why) {
      return where + ", column " + header_[col] + ": \"" + std::string(f[col]) + "\" " + why;
    };
    long long step = 0;
    if (!ParseStep(f[step_], step)) return refuse(step_, "is not a whole number of steps");
    double x = 0, v = 0;
    if (!ParseReal(f[x_], x) || !std::isfinite(x)) return refuse(x_, "is not a finite number");
    const std::string_view text = f[m_];
    // Only these three spellings count as undefined; any other spelling of nan, or an inf, parses
    // but is not finite and is refused.
    const bool isNan = text == "nan" || text == "-nan" || text == "NaN";
    if (!isNan && (!ParseReal(text, v) || !std::isfinite(v)))
      return refuse(m_, "is not a finite number (nor nan)");
    if (isNan) v = std::numeric_limits<double>::quiet_NaN();
    // The label joins name=value of each varied column. The summary leaves the x column out, so
    // runs differing only in x share a line; over time x stays in, so each x gets its own. With A,
    // B varied and x = A: "B=2" versus "A=10 B=2".
    label_.clear();
    for (int k = 2; k < step_; ++k) {
      if (!overTime_ && k == x_) continue;
      if (!label_.empty()) label_ += ' ';
      label_.append(header_[k]).append("=").append(f[k]);
    }
    // Taken before the nan test, so a line whose values are all nan still gets its place and
    // counts toward kMaxPlotSeries.
    const size_t series = SeriesOf(label_);
    if (overTime_) {
      if (series == kNone) return {};
      if (isNan) {
        ++undefined;
        return {};
      }
      // std::map keeps steps ascending, which gives Finish its points by increasing x.
      steps_[series][step].Add(v);
      return {};
    }
    // The summary: each run's row of its highest step.
    const std::string run(f[0]);
    // Runs are told apart by the text of the run column; one first met gets the next slot of
    // runs_.
    auto [it, added] = runIndex_.try_emplace(run, runs_.size());
    if (added) runs_.push_back({});
    Last& last = runs_[it->second];
    // A new Last starts at step -1, so a run's first row is always taken; a later row replaces it
    // only at a strictly higher step, so of equal steps the first met stays.
    if (step > last.step) last = {step, x, v, series};
    return {};
  }

  std::string Finish(std::vector<SummarySeries>& out, long long& finalStep) {
    out.clear();
    finalStep = 0;
    // Every row makes or looks up a label, so no labels means no rows.
    if (labels_.empty()) return "the sweep table has no rows";
    for (const std::string& l : labels_) out.push_back({l, {}});
    if (overTime_) {
      for (size_t s = 0; s < labels_.size(); ++s)
        for (const auto& [step, r] : steps_[s]) {
          out[s].points.push_back(PointOf(static_cast<double>(step), r, band_));
          finalStep = std::max(finalStep, step);
        }
      return {};
    }
    // Each line's last values grouped by x, ascending. A nan is counted as undefined and kept in
    // values, but left out of the mean and band, so n counts numbers only.
    std::vector<std::map<double, std::vector<double>>> byX(labels_.size());
    for (const Last& l : runs_) {
      finalStep = std::max(finalStep, l.step);
      // A run whose line fell past kMaxPlotSeries still raises finalStep, but draws nothing.
      if (l.series == kNone) continue;
      if (std::isnan(l.v)) ++undefined;
      byX[l.series][l.x].push_back(l.v);
    }
    for (size_t s = 0; s < labels_.size(); ++s)
      for (const auto& [x, values] : byX[s]) {
        Running r;
        for (double v : values)
          if (!std::isnan(v)) r.Add(v);
        SummaryPoint p = PointOf(x, r, band_);
        p.values = values;
        out[s].points.push_back(std::move(p));
      }
    return {};
  }

 private:
  // Never a real index, since lines stop at kMaxPlotSeries.
  static constexpr size_t kNone = static_cast<size_t>(-1);
  struct Last {
    long long step = -1;
    double x = 0, v = 0;
    size_t series = kNone;
  };

  // The line a row belongs to; kNone for one past the most drawn.
  size_t SeriesOf(const std::string& label) {
    // steps_ grows with labels_, so one index serves both; each new label past the limit is
    // counted once in dropped, the set keeping a repeat from counting again.
    if (const auto it = seriesIndex_.find(label); it != seriesIndex_.end()) return it->second;
    if (labels_.size() >= kMaxPlotSeries) {
      if (droppedLabels_.insert(label).second) ++dropped;
      return kNone;
    }
    seriesIndex_.emplace(label, labels_.size());
    labels_.push_back(label);
    steps_.emplace_back();
    return labels_.size() - 1;
  }

  std::string measure_, against_;
  bool overTime_;
  Band band_;
  std::vector<std::string> header_;
  int step_ = -1, x_ = -1, m_ = -1;
  // Reused from row to row to build labels without a new string each time.
  std::string label_;
  std::unordered_map<std::string, size_t> seriesIndex_;
  std::vector<std::string> labels_;
  std::unordered_set<std::string> droppedLabels_;
  std::vector<std::map<long long, Running>> steps_;
  std::unordered_map<std::string, size_t> runIndex_;
  std::vector<Last> runs_;
};

// Rows are numbered from 1 among the data rows; comments and the header are not counted.
std::string GatherTable(const Table& t, Gatherer& g) {
  if (std::string e = g.Header(t.header); !e.empty()) return e;
  std::vector<std::string_view> fields;
  for (size_t r = 0; r < t.rows.size(); ++r) {
    // The views point into the table's strings, which stay alive for the whole call.
    fields.assign(t.rows[r].begin(), t.rows[r].end());
    if (std::string e = g.Row(fields, "row " + std::to_string(r + 1)); !e.empty()) return e;
  }
  return {};
}

// Reads the CSV file at path line by line, in one pass: its comments (before the
// header), header and rows to g. Only a regular file is read.
std::string GatherFile(const std::string& path, Gatherer& g, std::vector<std::string>& comments) {
  // O_NONBLOCK keeps open from waiting on a FIFO with no writer; the type is then checked with
  // fstat on this descriptor, so what is checked is what is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return path + ": " + std::strerror(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return path + ": " + std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return path + ": is a directory";
  if (!S_ISREG(st.st_mode)) return path + ": is not a regular file";
  // Both caps bound memory: one line held at a time, and the comments kept.
  constexpr size_t kMaxLine = 1 << 20;
  constexpr size_t kMaxComments = 10000;
  std::vector<char> buf(1 << 16);
  std::string carry;
  bool haveHeader = false;
  size_t width = 0, lineNo = 0;
  std::vector<std::string_view> fields;
  auto line = [&](std::string_view l) -> std::string {
    // lineNo counts blank and comment lines too, so messages point at the file's own lines; a
    // trailing \r of a CRLF line is dropped.
    ++lineNo;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (l.empty()) return {};
    const std::string where = path + ":" + std::to_string(lineNo);
    if (l[0] == '#') {
      // Only comments before the header are kept, up to kMaxComments; # lines after it are
      // skipped.
      if (!haveHeader && comments.size() < kMaxComments)
        comments.emplace_back(l.substr(l.size() > 1 && l[1] == ' ' ? 2 : 1));
      return {};
    }
    fields.clear();
    size_t start = 0;
    // Splits on every comma with no quoting: "a,,b" gives three fields, the middle one empty.
    for (;;) {
      const size_t comma = l.find(',', start);
      fields.push_back(
          l.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    if (!haveHeader) {
      haveHeader = true;
      width = fields.size();
      // Copied into strings: Header keeps the names, while the views point into buf or carry,
      // which change with the next read.
      const std::vector<std::string> header(fields.begin(), fields.end());
      return g.Header(header);
    }
    if (fields.size() != width)
      return where + ": " + std::to_string(fields.size()) + " fields, the header has " +
             std::to_string(width);
    return g.Row(fields, "line " + std::to_string(lineNo));
  };
  // A line may straddle reads: the text after a chunk's last newline waits in carry and is joined
  // to the head of the next chunk up to its newline; EINTR retries the read.
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return path + ": " + std::strerror(errno);
    }
    if (n == 0) break;
    std::string_view chunk(buf.data(), static_cast<size_t>(n));
    while (!chunk.empty()) {
      const size_t nl = chunk.find('\n');
      if (nl == std::string_view::npos) {
        carry.append(chunk);
        // Checked while a line waits, so even a file without a newline holds at most about
        // kMaxLine bytes.
        if (carry.size() > kMaxLine)
          return path + ":" + std::to_string(lineNo + 1) + ": a line longer than 1 MB";
        break;
      }
      std::string e;
      if (carry.empty()) {
        e = line(chunk.substr(0, nl));
      } else {
        carry.append(chunk.substr(0, nl));
        e = line(carry);
        carry.clear();
      }
      // Messages from Header and Row do not start with the path, so it is put in front once.
      if (!e.empty()) return e.rfind(path, 0) == 0 ? e : path + ": " + e;
      chunk.remove_prefix(nl + 1);
    }
  }
  // Text after the last newline means the file ended mid-line, the same rule as ParseCsv.
  if (!carry.empty()) return path + ": the last line is cut off";
  if (!haveHeader) return path + ": empty, no header row";
  return {};
}

}  // namespace

bool ParseBand(const std::string& text, Band& out) {
  if (text == "sd")
    out = Band::Sd;
  else if (text == "se")
    out = Band::Se;
  else if (text == "ci95")
    out = Band::Ci95;
  else
    return false;
  return true;
}

std::string BandWords(Band band) {
  switch (band) {
    case Band::Sd:
      return "one standard deviation";
    case Band::Se:
      return "one standard error";
    case Band::Ci95:
      return "95% confidence interval of the mean";
  }
  return {};
}

std::string PlotFormatProblem(const std::string& path) {
  // The last dot or slash: a dot in a folder name, as in out.d/plot, is no extension. a/b.svg
  // gives "svg", plot gives ""; the test is case-sensitive, so .PNG is refused.
  const size_t dot = path.find_last_of("./");
  const std::string ext = dot == std::string::npos || path[dot] != '.' ? "" : path.substr(dot + 1);
  if (ext == "png" || ext == "svg" || ext == "pdf") return {};
  return path + ": the picture's format follows its extension: .png, .svg or .pdf" +
         (ext.empty() ? std::string(" (it has none)") : ", not ." + ext);
}

std::string ReadPlotTable(const Table& merged, const PlotRequest& r, PlotData& out) {
  Gatherer g(r.measure, r.against, r.overTime, r.band);
  if (std::string e = GatherTable(merged, g); !e.empty()) return e;
  out.comments = merged.comments;
  if (std::string e = g.Finish(out.series, out.finalStep); !e.empty()) return e;
  out.against = g.against, out.dropped = g.dropped, out.undefined = g.undefined;
  return {};
}

std::string ReadPlotFile(const std::string& csvPath, const PlotRequest& r, PlotData& out) {
  Gatherer g(r.measure, r.against, r.overTime, r.band);
  out.comments.clear();
  if (std::string e = GatherFile(csvPath, g, out.comments); !e.empty()) return e;
  // Finish's message names no file, so the path is put in front here.
  if (std::string e = g.Finish(out.series, out.finalStep); !e.empty()) return csvPath + ": " + e;
  out.against = g.against, out.dropped = g.dropped, out.undefined = g.undefined;
  return {};
}

std::string Summarise(const Table& merged, const std::string& measure, const std::string& against,
                      std::vector<SummarySeries>& out, long long& finalStep, Band band) {
  out.clear();
  finalStep = 0;
  Gatherer g(measure, against, false, band);
  if (std::string e = GatherTable(merged, g); !e.empty()) return e;
  return g.Finish(out, finalStep);
}

std::string SummariseOverTime(const Table& merged, const std::string& measure, const std::string& against,
                              std::vector<SummarySeries>& out, Band band, size_t* dropped) {
  out.clear();
  Gatherer g(measure, against, true, band);
  if (std::string e = GatherTable(merged, g); !e.empty()) return e;
  // The over-time caller does not need the last step, so it is read into a local and dropped.
  long long finalStep = 0;
  if (dropped) *dropped = g.dropped;
  return g.Finish(out, finalStep);
}

}  // namespace swarm::sweep
