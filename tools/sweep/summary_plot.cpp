#include "sweep/summary_plot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QAreaSeries>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QImageWriter>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QValueAxis>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "sweep/results.h"

namespace swarm::sweep {

namespace {

// Strictly a number: the whole text, no blanks, no trailing letters.
bool ParseReal(std::string_view s, double& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end;
}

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
  void Add(double v) {
    ++n;
    const double d = v - mean;
    mean += d / static_cast<double>(n);
    m2 += d * (v - mean);
  }
  double Sd() const { return n > 1 ? std::sqrt(m2 / static_cast<double>(n - 1)) : 0; }
};

// Student's t at 97.5% for df degrees of freedom (the two-sided 95% interval).
double T975(size_t df) {
  static const double kTable[] = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228,
                                  2.201,  2.179, 2.160, 2.145, 2.131, 2.120, 2.110, 2.101, 2.093, 2.086,
                                  2.080,  2.074, 2.069, 2.064, 2.060, 2.056, 2.052, 2.048, 2.045, 2.042};
  if (df == 0) return 0;
  if (df <= 30) return kTable[df - 1];
  // Beyond the table: close to linear in 1/df, down to the normal's 1.96.
  return 1.96 + (2.042 - 1.96) * 30.0 / static_cast<double>(df);
}

double HalfBand(Band band, const Running& r) {
  if (r.n < 2) return 0;
  const double sd = r.Sd();
  switch (band) {
    case Band::Sd:
      return sd;
    case Band::Se:
      return sd / std::sqrt(static_cast<double>(r.n));
    case Band::Ci95:
      return T975(r.n - 1) * sd / std::sqrt(static_cast<double>(r.n));
  }
  return sd;
}

SummaryPoint PointOf(double x, const Running& r, Band band) {
  SummaryPoint p;
  p.x = x;
  p.n = r.n;
  p.mean = r.n ? r.mean : std::numeric_limits<double>::quiet_NaN();
  p.spread = HalfBand(band, r);
  return p;
}

int Column(const std::vector<std::string>& header, const std::string& name) {
  const auto it = std::find(header.begin(), header.end(), name);
  return it == header.end() ? -1 : static_cast<int>(it - header.begin());
}

// Takes a sweep table row by row and keeps only what the plot draws: for the summary
// each run's last row, for the plot over time a running mean per line and step.
class Gatherer {
 public:
  Gatherer(const std::string& measure, const std::string& against, bool overTime, Band band)
      : measure_(measure), against_(against), overTime_(overTime), band_(band) {}

  size_t dropped = 0;    // lines past kMaxPlotSeries, left out
  size_t undefined = 0;  // "nan" values of the measure, left out
  std::string against;   // the column on the horizontal axis (the first varied one by default)

  std::string Header(const std::vector<std::string>& h) {
    header_ = h;
    const int runCol = Column(h, "run"), seedCol = Column(h, "seed");
    step_ = Column(h, "step");
    if (runCol != 0 || seedCol != 1 || step_ < 2)
      return "not a sweep table: it needs the columns run, seed, ..., step";
    against = against_.empty() && step_ > 2 ? h[2] : against_;
    x_ = Column(h, against);
    if (x_ < 2 || x_ >= step_) {
      std::string names;
      for (int k = 2; k < step_; ++k) names += (names.empty() ? "" : ", ") + h[k];
      return "\"" + against +
             "\" is not a varied setting of this sweep (varied: " + (names.empty() ? "none" : names) + ")";
    }
    m_ = Column(h, measure_);
    if (m_ <= step_) return "\"" + measure_ + "\" is not a measure column of this sweep";
    return {};
  }

  std::string Row(const std::vector<std::string_view>& f, const std::string& where) {
    auto refuse = [&](int col, const std::string& why) {
      return where + ", column " + header_[col] + ": \"" + std::string(f[col]) + "\" " + why;
    };
    long long step = 0;
    if (!ParseStep(f[step_], step)) return refuse(step_, "is not a whole number of steps");
    double x = 0, v = 0;
    if (!ParseReal(f[x_], x) || !std::isfinite(x)) return refuse(x_, "is not a finite number");
    const std::string_view text = f[m_];
    const bool isNan = text == "nan" || text == "-nan" || text == "NaN";
    if (!isNan && (!ParseReal(text, v) || !std::isfinite(v)))
      return refuse(m_, "is not a finite number (nor nan)");
    if (isNan) v = std::numeric_limits<double>::quiet_NaN();
    label_.clear();
    for (int k = 2; k < step_; ++k) {
      if (!overTime_ && k == x_) continue;
      if (!label_.empty()) label_ += ' ';
      label_.append(header_[k]).append("=").append(f[k]);
    }
    const size_t series = SeriesOf(label_);
    if (overTime_) {
      if (series == kNone) return {};
      if (isNan) {
        ++undefined;
        return {};
      }
      steps_[series][step].Add(v);
      return {};
    }
    // The summary: each run's row of its highest step.
    const std::string run(f[0]);
    auto [it, added] = runIndex_.try_emplace(run, runs_.size());
    if (added) runs_.push_back({});
    Last& last = runs_[it->second];
    if (step > last.step) last = {step, x, v, series};
    return {};
  }

  std::string Finish(std::vector<SummarySeries>& out, long long& finalStep) {
    out.clear();
    finalStep = 0;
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
    std::vector<std::map<double, std::vector<double>>> byX(labels_.size());
    for (const Last& l : runs_) {
      finalStep = std::max(finalStep, l.step);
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
  static constexpr size_t kNone = static_cast<size_t>(-1);
  struct Last {
    long long step = -1;
    double x = 0, v = 0;
    size_t series = kNone;
  };

  // The line a row belongs to; kNone for one past the most drawn.
  size_t SeriesOf(const std::string& label) {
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
  std::string label_;
  std::unordered_map<std::string, size_t> seriesIndex_;
  std::vector<std::string> labels_;
  std::unordered_set<std::string> droppedLabels_;
  std::vector<std::map<long long, Running>> steps_;
  std::unordered_map<std::string, size_t> runIndex_;
  std::vector<Last> runs_;
};

std::string GatherTable(const Table& t, Gatherer& g) {
  if (std::string e = g.Header(t.header); !e.empty()) return e;
  std::vector<std::string_view> fields;
  for (size_t r = 0; r < t.rows.size(); ++r) {
    fields.assign(t.rows[r].begin(), t.rows[r].end());
    if (std::string e = g.Row(fields, "row " + std::to_string(r + 1)); !e.empty()) return e;
  }
  return {};
}

// Reads the CSV file at path line by line, in one pass: its comments (before the
// header), header and rows to g. Only a regular file is read.
std::string GatherFile(const std::string& path, Gatherer& g, std::vector<std::string>& comments) {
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
  constexpr size_t kMaxLine = 1 << 20;
  constexpr size_t kMaxComments = 10000;
  std::vector<char> buf(1 << 16);
  std::string carry;
  bool haveHeader = false;
  size_t width = 0, lineNo = 0;
  std::vector<std::string_view> fields;
  auto line = [&](std::string_view l) -> std::string {
    ++lineNo;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (l.empty()) return {};
    const std::string where = path + ":" + std::to_string(lineNo);
    if (l[0] == '#') {
      if (!haveHeader && comments.size() < kMaxComments)
        comments.emplace_back(l.substr(l.size() > 1 && l[1] == ' ' ? 2 : 1));
      return {};
    }
    fields.clear();
    size_t start = 0;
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
      const std::vector<std::string> header(fields.begin(), fields.end());
      return g.Header(header);
    }
    if (fields.size() != width)
      return where + ": " + std::to_string(fields.size()) + " fields, the header has " +
             std::to_string(width);
    return g.Row(fields, "line " + std::to_string(lineNo));
  };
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
      if (!e.empty()) return e.rfind(path, 0) == 0 ? e : path + ": " + e;
      chunk.remove_prefix(nl + 1);
    }
  }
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
  const size_t dot = path.find_last_of("./");
  const std::string ext = dot == std::string::npos || path[dot] != '.' ? "" : path.substr(dot + 1);
  if (ext == "png" || ext == "svg" || ext == "pdf") return {};
  return path + ": the picture's format follows its extension: .png, .svg or .pdf" +
         (ext.empty() ? std::string(" (it has none)") : ", not ." + ext);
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
  long long finalStep = 0;
  if (dropped) *dropped = g.dropped;
  return g.Finish(out, finalStep);
}

bool MeasureRange(const std::string& measure, double& lo, double& hi) {
  static const std::map<std::string, std::pair<double, double>> ranges = {
      {"polarization", {0, 1}},        {"milling", {0, 1}},
      {"largest_group_share", {0, 1}}, {"sight_largest_share", {0, 1}},
      {"local_alignment", {-1, 1}},    {"nearest_mean", {0, INFINITY}},
      {"nearest_min", {0, INFINITY}},  {"groups", {0, INFINITY}},
      {"sight_groups", {0, INFINITY}}, {"speed_mean", {0, INFINITY}},
      {"speed_spread", {0, INFINITY}}, {"neighbours_mean", {0, INFINITY}},
  };
  const auto it = ranges.find(measure);
  if (it == ranges.end()) return false;
  lo = it->second.first;
  hi = it->second.second;
  return true;
}

std::string ReadableName(const std::string& name) {
  std::string rest = name;
  for (const char* prefix : {"TrackBar", "RadioGroup", "Edit", "CheckBox"}) {
    if (rest.rfind(prefix, 0) == 0 && rest.size() > std::strlen(prefix)) {
      rest = rest.substr(std::strlen(prefix));
      break;
    }
  }
  std::string words;
  for (size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
    const bool nextLower = i + 1 < rest.size() && std::islower(static_cast<unsigned char>(rest[i + 1])) != 0;
    const bool prevLower = i > 0 && std::islower(static_cast<unsigned char>(rest[i - 1])) != 0;
    if (c == '_') {
      words += ' ';
      continue;
    }
    if (upper && i > 0 && (prevLower || nextLower) && words.back() != ' ') words += ' ';
    words += nextLower || prevLower || !upper ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
  }
  if (words == name) return name;
  return words + " (" + name + ")";
}

std::string AxisName(const std::vector<std::string>& comments, const std::string& name) {
  const std::string key = "axis " + name + ": ";
  for (const std::string& c : comments)
    if (c.rfind(key, 0) == 0 && c.size() > key.size()) return c.substr(key.size());
  return ReadableName(name);
}

std::string FixedParameters(const std::vector<std::string>& comments) {
  std::map<std::string, std::string> c;
  std::vector<std::string> fixed;
  for (const std::string& line : comments) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon), value = line.substr(colon + 2);
    c[key] = value;
    if (key.rfind("control ", 0) == 0 || key.rfind("setting ", 0) == 0) fixed.push_back(key.substr(8) + "=" + value);
  }
  std::string out;
  auto add = [&](const std::string& text) { out += (out.empty() ? "" : ", ") + text; };
  // A varied rule or population is no fixed parameter.
  if (c.count("rule") && !c.count("varied control RadioGroupRules")) add("rule " + c["rule"]);
  if (c.count("population") && !c.count("varied control TrackBarPopulation"))
    add("population " + c["population"]);
  if (c.count("world")) add("world " + c["world"]);
  if (c.count("steps")) add(c["steps"] + " steps");
  if (c.count("group distance (fixed)")) add("group distance " + c["group distance (fixed)"]);
  for (const std::string& f : fixed) add(f);
  return out;
}

namespace {

// Colours told apart by colour-blind eyes (Okabe and Ito), each line also with a dash
// and a marker of its own: the first kMaxPlotSeries lines differ in those two alone,
// so they stay apart printed in grey.
const QColor kPalette[] = {QColor(0, 0, 0),      QColor(230, 159, 0), QColor(86, 180, 233),
                           QColor(0, 158, 115),  QColor(0, 114, 178), QColor(213, 94, 0),
                           QColor(204, 121, 167)};
const Qt::PenStyle kDashes[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
const QScatterSeries::MarkerShape kMarkers[] = {QScatterSeries::MarkerShapeCircle,
                                                QScatterSeries::MarkerShapeRectangle,
                                                QScatterSeries::MarkerShapeTriangle};
const char* const kDashNames[] = {"solid", "dash", "dot", "dash-dot"};
const char* const kMarkerNames[] = {"circle", "square", "triangle"};

struct Drawing {
  std::string measure, xName, yName, title, file;
  std::vector<std::string> provenance;  // the table's "#" lines
  bool seedPoints = false;
};

// The picture in the format its name asks for, with the table's "#" lines inside.
std::string Encode(QChartView& view, const Drawing& d, QByteArray& bytes) {
  const std::string ext = d.file.substr(d.file.find_last_of('.') + 1);
  QString provenance;
  for (const std::string& line : d.provenance) provenance += QString::fromStdString("# " + line + "\n");
  const QString title = QString::fromStdString(d.title);
  const QPixmap picture = view.grab();  // lays the chart out at the view's size
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (ext == "png") {
    QImage image = picture.toImage();
    image.setText("Title", title);
    image.setText("Software", "swarm-sweep");
    if (!provenance.isEmpty()) image.setText("Comment", provenance);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) return d.file + ": the picture could not be encoded as PNG";
    return {};
  }
  const QRect area(QPoint(0, 0), view.size());
  if (ext == "svg") {
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(area.size());
    svg.setViewBox(area);
    svg.setTitle(title);
    svg.setDescription(provenance);
    QPainter painter(&svg);
    view.render(&painter, QRectF(area), area);
    return painter.end() ? std::string() : d.file + ": the picture could not be encoded as SVG";
  }
  QPdfWriter pdf(&buffer);
  pdf.setTitle(title);
  pdf.setCreator("swarm-sweep");
  pdf.setResolution(96);
  pdf.setPageSize(QPageSize(QSizeF(area.width() * 0.75, area.height() * 0.75), QPageSize::Point));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  // The provenance as the document's description, where PDF readers show it.
  QString xmp =
      "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
      "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>" +
      title.toHtmlEscaped() +
      "</rdf:li></rdf:Alt></dc:title><dc:description><rdf:Alt><rdf:li xml:lang='x-default'>" +
      provenance.toHtmlEscaped() +
      "</rdf:li></rdf:Alt></dc:description></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
  pdf.setDocumentXmpMetadata(xmp.toUtf8());
  QPainter painter(&pdf);
  view.render(&painter, QRectF(QPointF(0, 0), QSizeF(pdf.width(), pdf.height())), area);
  return painter.end() ? std::string() : d.file + ": the picture could not be encoded as PDF";
}

// Draws series (x, mean, band, the seeds' values): the band and the seeds' points held
// inside the measure's range, the axes fitted to what is drawn with room at both ends.
std::string DrawSeries(const std::vector<SummarySeries>& series, const Drawing& d, PlotFacts* facts) {
  PlotFacts seen;
  seen.bandLow = INFINITY;
  seen.bandHigh = -INFINITY;
  if (!QApplication::instance()) return "drawing the plot needs a QApplication";
  if (std::string e = PlotFormatProblem(d.file); !e.empty()) return e;
  double lo = -INFINITY, hi = INFINITY;
  MeasureRange(d.measure, lo, hi);
  auto clip = [&](double v) { return std::clamp(v, lo, hi); };

  QChartView view;  // owns the chart, and through it the axes and series, on every way out
  auto* chart = new QChart();
  view.setChart(chart);
  double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
  std::vector<double> xs;
  auto* xAxis = new QValueAxis();
  auto* yAxis = new QValueAxis();
  chart->addAxis(xAxis, Qt::AlignBottom);
  chart->addAxis(yAxis, Qt::AlignLeft);
  chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
  for (size_t k = 0; k < series.size() && k < kMaxPlotSeries; ++k) {
    const QColor colour = kPalette[k % std::size(kPalette)];
    const size_t dash = k % std::size(kDashes), marker = (k / std::size(kDashes)) % std::size(kMarkers);
    seen.lineStyles.push_back(colour.name().toStdString() + " " + kDashNames[dash] + " " +
                              kMarkerNames[marker]);
    auto* upper = new QLineSeries();
    auto* lower = new QLineSeries();
    auto* mean = new QLineSeries();
    auto* marks = new QScatterSeries();
    auto* seeds = new QScatterSeries();
    const auto& points = series[k].points;
    // A marker on every point of a short line, on about ten of a long one.
    const size_t every = std::max<size_t>(1, points.size() / 10);
    for (size_t i = 0; i < points.size(); ++i) {
      const SummaryPoint& p = points[i];
      if (!std::isfinite(p.mean)) continue;
      const double top = clip(p.mean + p.spread), bottom = clip(p.mean - p.spread);
      upper->append(p.x, top);
      lower->append(p.x, bottom);
      mean->append(p.x, p.mean);
      if (i % every == 0 || i + 1 == points.size()) marks->append(p.x, p.mean);
      xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, bottom), ymax = std::max(ymax, top);
      seen.bandLow = std::min(seen.bandLow, bottom), seen.bandHigh = std::max(seen.bandHigh, top);
      if (points.size() <= 64) xs.push_back(p.x);
      if (!d.seedPoints) continue;
      for (double v : p.values) {
        if (!std::isfinite(v)) continue;
        seeds->append(p.x, v);
        ++seen.seedPoints;
        ymin = std::min(ymin, v), ymax = std::max(ymax, v);
      }
    }
    auto* band = new QAreaSeries(upper, lower);
    upper->setParent(band);  // an area series only borrows its edges
    lower->setParent(band);
    QColor fill = colour;
    fill.setAlpha(45);
    band->setBrush(fill);
    band->setPen(Qt::NoPen);
    QPen pen(colour, 2);
    pen.setStyle(kDashes[dash]);
    mean->setPen(pen);
    marks->setMarkerShape(kMarkers[marker]);
    marks->setMarkerSize(9);
    marks->setColor(colour);
    marks->setBorderColor(colour);
    marks->setName(QString::fromStdString(series[k].label.empty() ? "mean" : series[k].label));
    QColor dot = colour;
    dot.setAlpha(110);
    seeds->setColor(dot);
    seeds->setBorderColor(Qt::transparent);
    seeds->setMarkerSize(5);
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{band, mean, seeds, marks}) {
      chart->addSeries(s);
      s->attachAxis(xAxis);
      s->attachAxis(yAxis);
    }
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{band, mean, seeds})
      for (QLegendMarker* m : chart->legend()->markers(s)) m->setVisible(false);
    ++seen.lines;
  }
  if (!std::isfinite(xmin)) return "\"" + d.measure + "\" has no numeric value in any run";
  // The horizontal axis runs a little beyond the first value and the last, so that no
  // marker is cut in half; a tick at each value where they are few and evenly spaced.
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  if (xmax > xmin) {
    const double pad = (xmax - xmin) * 0.03;
    xAxis->setRange(xmin - pad, xmax + pad);
    bool even = xs.size() >= 2 && xs.size() <= 11;
    for (size_t i = 2; even && i < xs.size(); ++i)
      even = std::fabs((xs[i] - xs[i - 1]) - (xs[1] - xs[0])) <= 1e-9 * (xmax - xmin);
    if (even) {
      xAxis->setTickType(QValueAxis::TicksDynamic);
      xAxis->setTickAnchor(xs[0]);
      xAxis->setTickInterval(xs[1] - xs[0]);
    } else {
      xAxis->setTickCount(6);
    }
  } else {
    xAxis->setRange(xmin - 1, xmax + 1);
    xAxis->setTickCount(3);
  }
  // The vertical axis: a bounded measure shows its whole range (and a little room for
  // the markers at its ends); another one its data, with a margin that never crosses
  // its bounds.
  double y0 = ymin, y1 = ymax;
  if (std::isfinite(lo) && std::isfinite(hi)) {
    y0 = lo, y1 = hi;
  } else {
    const double pad = ymax > ymin ? (ymax - ymin) * 0.05 : std::max(0.05, std::fabs(ymax) * 0.05);
    y0 = std::max(lo, ymin - pad);
    y1 = std::min(hi, ymax + pad);
  }
  yAxis->setRange(y0, y1);
  yAxis->setTickCount(6);
  if (!(std::isfinite(lo) && std::isfinite(hi))) {
    // Round numbers at the ticks; the rounding never crosses the measure's bounds.
    yAxis->applyNiceNumbers();
    yAxis->setRange(std::max(lo, yAxis->min()), std::min(hi, yAxis->max()));
  }
  if (facts) seen.yMin = yAxis->min(), seen.yMax = yAxis->max();
  if (std::isfinite(lo) && std::isfinite(hi)) {
    const double room = (hi - lo) * 0.02;
    yAxis->setRange(lo - room, hi + room);
    // Ticks at the measure's own round numbers, not at the room's edges.
    yAxis->setTickType(QValueAxis::TicksDynamic);
    yAxis->setTickAnchor(lo);
    yAxis->setTickInterval((hi - lo) / 5);
  }
  xAxis->setLabelFormat("%g");
  yAxis->setLabelFormat("%.3g");
  xAxis->setTitleText(QString::fromStdString(d.xName));
  yAxis->setTitleText(QString::fromStdString(d.yName));
  chart->setBackgroundRoundness(0);
  chart->setTitle(QString::fromStdString(d.title).toHtmlEscaped().replace("\n", "<br>"));
  chart->legend()->setVisible(series.size() > 1);
  chart->legend()->setAlignment(Qt::AlignRight);
  if (facts) {
    seen.xMin = xmin, seen.xMax = xmax;
    seen.title = d.title, seen.xTitle = d.xName, seen.yTitle = d.yName;
    *facts = seen;
  }
  view.setRenderHint(QPainter::Antialiasing);
  view.resize(1000, 640);
  QByteArray bytes;
  if (std::string e = Encode(view, d, bytes); !e.empty()) return e;
  return WriteFileAtomic(d.file, bytes.toStdString());
}

std::string MeasureWords(const std::string& measure) {
  std::string words = measure;
  std::replace(words.begin(), words.end(), '_', ' ');
  return words;
}

std::string SeedCount(const std::vector<SummarySeries>& series) {
  size_t seeds = 0;
  for (const auto& s : series)
    for (const auto& p : s.points) seeds = std::max(seeds, p.values.empty() ? p.n : p.values.size());
  return std::to_string(seeds) + (seeds == 1 ? " seed" : " seeds");
}

std::string Draw(const Gatherer& g, const std::vector<SummarySeries>& series, long long finalStep,
                 const std::vector<std::string>& comments, const PlotRequest& r, PlotFacts* facts,
                 std::string* note) {
  Drawing d;
  d.measure = r.measure;
  d.file = r.file;
  d.provenance = comments;
  const std::string band = BandWords(r.band);
  if (r.overTime) {
    d.title = MeasureWords(r.measure) + " over time for each " + AxisName(comments, g.against) +
              ": mean and " + band + " over " + SeedCount(series);
    d.xName = "step";
    d.yName = MeasureWords(r.measure);
  } else {
    d.title = MeasureWords(r.measure) + " at step " + std::to_string(finalStep) + " against " +
              AxisName(comments, g.against) + ": mean, " + band + " and each run over " + SeedCount(series);
    d.xName = AxisName(comments, g.against);
    d.yName = MeasureWords(r.measure) + " at step " + std::to_string(finalStep);
    d.seedPoints = true;
  }
  std::string told;
  if (g.dropped > 0)
    told = std::to_string(kMaxPlotSeries + g.dropped) + " lines, the first " +
           std::to_string(kMaxPlotSeries) + " drawn (" + std::to_string(g.dropped) +
           " left out: choose fewer with --against or a smaller sweep)";
  if (g.undefined > 0)
    told += (told.empty() ? "" : "; ") + std::to_string(g.undefined) + " undefined (nan) values of " +
            r.measure + " left out";
  if (!told.empty()) d.title += "\n" + told;
  if (const std::string fixed = FixedParameters(comments); !fixed.empty()) d.title += "\n" + fixed;
  if (note) *note = told;
  return DrawSeries(series, d, facts);
}

}  // namespace

std::string PlotTable(const Table& merged, const PlotRequest& r, PlotFacts* facts, std::string* note) {
  Gatherer g(r.measure, r.against, r.overTime, r.band);
  if (std::string e = GatherTable(merged, g); !e.empty()) return e;
  std::vector<SummarySeries> series;
  long long finalStep = 0;
  if (std::string e = g.Finish(series, finalStep); !e.empty()) return e;
  return Draw(g, series, finalStep, merged.comments, r, facts, note);
}

std::string PlotCsvFile(const std::string& csvPath, const PlotRequest& r, std::string* note,
                        PlotFacts* facts) {
  Gatherer g(r.measure, r.against, r.overTime, r.band);
  std::vector<std::string> comments;
  if (std::string e = GatherFile(csvPath, g, comments); !e.empty()) return e;
  std::vector<SummarySeries> series;
  long long finalStep = 0;
  if (std::string e = g.Finish(series, finalStep); !e.empty()) return csvPath + ": " + e;
  return Draw(g, series, finalStep, comments, r, facts, note);
}

std::string PlotSummary(const Table& merged, const std::string& measure, const std::string& against,
                        const std::string& path, PlotFacts* facts) {
  return PlotTable(merged, {measure, against, path, false, Band::Sd}, facts);
}

std::string PlotOverTime(const Table& merged, const std::string& measure, const std::string& against,
                         const std::string& path, PlotFacts* facts) {
  return PlotTable(merged, {measure, against, path, true, Band::Sd}, facts);
}

}  // namespace swarm::sweep
