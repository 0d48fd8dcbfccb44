#include "sweep/summary_plot.h"

#include <QApplication>
#include <QAreaSeries>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPixmap>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "sweep/results.h"

namespace swarm::sweep {

namespace {

// The mean and sample spread of the values that are numbers (a measure may be undefined).
SummaryPoint Summarised(double x, const std::vector<double>& values) {
  SummaryPoint p;
  p.x = x;
  double sum = 0;
  for (double v : values)
    if (std::isfinite(v)) sum += v, ++p.n;
  p.mean = p.n ? sum / p.n : std::numeric_limits<double>::quiet_NaN();
  double squares = 0;
  for (double v : values)
    if (std::isfinite(v)) squares += (v - p.mean) * (v - p.mean);
  p.spread = p.n > 1 ? std::sqrt(squares / (p.n - 1)) : 0;
  p.values = values;
  return p;
}

bool ParseReal(const std::string& s, double& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end;
}

int Column(const Table& t, const std::string& name) {
  const auto it = std::find(t.header.begin(), t.header.end(), name);
  return it == t.header.end() ? -1 : static_cast<int>(it - t.header.begin());
}

}  // namespace

std::string Summarise(const Table& merged, const std::string& measure, const std::string& against,
                      std::vector<SummarySeries>& out, long long& finalStep) {
  out.clear();
  finalStep = 0;
  const int runCol = Column(merged, "run"), seedCol = Column(merged, "seed"), stepCol = Column(merged, "step");
  if (runCol != 0 || seedCol != 1 || stepCol < 2) return "not a sweep table: it needs the columns run, seed, ..., step";
  const int x = Column(merged, against);
  if (x < 2 || x >= stepCol) {
    std::string names;
    for (int k = 2; k < stepCol; ++k) {
      if (!names.empty()) names += ", ";
      names += merged.header[k];
    }
    return "\"" + against + "\" is not a varied setting of this sweep (varied: " + (names.empty() ? "none" : names) + ")";
  }
  const int m = Column(merged, measure);
  if (m <= stepCol) return "\"" + measure + "\" is not a measure column of this sweep";

  // Each run's last row: the highest step.
  struct Last {
    long long step = -1;
    const std::vector<std::string>* row = nullptr;
  };
  std::map<std::string, Last> last;
  std::vector<std::string> order;  // runs in the order met
  for (const auto& row : merged.rows) {
    long long step = 0;
    const std::string& s = row[stepCol];
    if (std::from_chars(s.data(), s.data() + s.size(), step).ec != std::errc())
      return "run " + row[runCol] + ": step \"" + s + "\" is not a whole number";
    auto [it, added] = last.try_emplace(row[runCol]);
    if (added) order.push_back(row[runCol]);
    if (step > it->second.step) it->second = {step, &row};
  }
  if (last.empty()) return "the sweep table has no rows";

  std::map<std::string, std::map<double, std::vector<double>>> groups;  // label -> x -> final values
  std::vector<std::string> labels;
  for (const std::string& id : order) {
    const Last& l = last[id];
    const auto& row = *l.row;
    finalStep = std::max(finalStep, l.step);
    std::string label;
    for (int k = 2; k < stepCol; ++k)
      if (k != x) {
        if (!label.empty()) label += ' ';
        label += merged.header[k] + "=" + row[k];
      }
    double xv = 0, v = 0;
    if (!ParseReal(row[x], xv)) return "run " + id + ": " + against + " \"" + row[x] + "\" is not a number";
    const std::string& text = row[m];
    if (text == "nan" || text == "-nan" || text == "NaN") {
      v = std::numeric_limits<double>::quiet_NaN();
    } else if (!ParseReal(text, v)) {
      return "run " + id + ": " + measure + " \"" + text + "\" is not a number";
    }
    if (!groups.count(label)) labels.push_back(label);
    groups[label][xv].push_back(v);
  }
  for (const std::string& label : labels) {
    SummarySeries series{label, {}};
    for (const auto& [xv, values] : groups[label]) {
      series.points.push_back(Summarised(xv, values));
    }
    out.push_back(std::move(series));
  }
  return {};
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

std::string FixedParameters(const Table& merged) {
  std::map<std::string, std::string> c;
  std::vector<std::string> fixed;
  for (const std::string& line : merged.comments) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon), value = line.substr(colon + 2);
    c[key] = value;
    if (key.rfind("control ", 0) == 0 || key.rfind("setting ", 0) == 0) fixed.push_back(key.substr(8) + "=" + value);
  }
  std::string out;
  auto add = [&](const std::string& text) { out += (out.empty() ? "" : ", ") + text; };
  if (c.count("rule")) add("rule " + c["rule"]);
  if (c.count("population")) add("population " + c["population"]);
  if (c.count("world")) add("world " + c["world"]);
  if (c.count("steps")) add(c["steps"] + " steps");
  for (const std::string& f : fixed) add(f);
  return out;
}

namespace {

// Draws series (x, mean, spread, the seeds' values) into a PNG: the band and the seeds'
// points held inside the measure's range, the axes fitted to what is drawn.
std::string DrawSeries(const std::vector<SummarySeries>& series, const std::string& measure, const std::string& xName,
                       const std::string& yName, const std::string& title, const std::string& pngPath,
                       bool seedPoints, PlotFacts* facts) {
  PlotFacts seen;
  seen.bandLow = INFINITY;
  seen.bandHigh = -INFINITY;
  if (!QApplication::instance()) return "drawing the plot needs a QApplication";
  double lo = -INFINITY, hi = INFINITY;
  MeasureRange(measure, lo, hi);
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
  const QList<QColor> palette = {QColor(31, 119, 180), QColor(214, 39, 40), QColor(44, 160, 44),
                                 QColor(255, 127, 14), QColor(148, 103, 189), QColor(140, 86, 75)};
  for (size_t k = 0; k < series.size(); ++k) {
    const QColor colour = palette[static_cast<int>(k % palette.size())];
    auto* upper = new QLineSeries();
    auto* lower = new QLineSeries();
    auto* mean = new QLineSeries();
    auto* seeds = new QScatterSeries();
    for (const SummaryPoint& p : series[k].points) {
      if (!std::isfinite(p.mean)) continue;
      const double top = clip(p.mean + p.spread), bottom = clip(p.mean - p.spread);
      upper->append(p.x, top);
      lower->append(p.x, bottom);
      mean->append(p.x, p.mean);
      xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, bottom), ymax = std::max(ymax, top);
      seen.bandLow = std::min(seen.bandLow, bottom), seen.bandHigh = std::max(seen.bandHigh, top);
      xs.push_back(p.x);
      if (!seedPoints) continue;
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
    fill.setAlpha(50);
    band->setBrush(fill);
    band->setPen(Qt::NoPen);
    mean->setPen(QPen(colour, 2));
    mean->setPointsVisible(seedPoints);
    mean->setName(QString::fromStdString(series[k].label.empty() ? "mean" : series[k].label));
    QColor dot = colour;
    dot.setAlpha(150);
    seeds->setColor(dot);
    seeds->setBorderColor(Qt::transparent);
    seeds->setMarkerSize(5);
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{band, mean, seeds}) {
      chart->addSeries(s);
      s->attachAxis(xAxis);
      s->attachAxis(yAxis);
    }
    for (QLegendMarker* marker : chart->legend()->markers(band)) marker->setVisible(false);
    for (QLegendMarker* marker : chart->legend()->markers(seeds)) marker->setVisible(false);
  }
  if (!std::isfinite(xmin)) return "\"" + measure + "\" has no numeric value in any run";
  // The horizontal axis runs from the first value to the last, with a tick at each
  // value where they are few and evenly spaced.
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  if (xmax > xmin) {
    xAxis->setRange(xmin, xmax);
    bool even = xs.size() >= 2 && xs.size() <= 11;
    for (size_t i = 2; even && i < xs.size(); ++i)
      even = std::fabs((xs[i] - xs[i - 1]) - (xs[1] - xs[0])) <= 1e-9 * (xmax - xmin);
    xAxis->setTickCount(even ? static_cast<int>(xs.size()) : 6);
  } else {
    xAxis->setRange(xmin - 1, xmax + 1);
    xAxis->setTickCount(3);
  }
  // The vertical axis: a bounded measure shows its whole range; another one its data,
  // with a margin that never crosses its bounds.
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
  xAxis->setLabelFormat("%g");
  yAxis->setLabelFormat("%.3g");
  xAxis->setTitleText(QString::fromStdString(xName));
  yAxis->setTitleText(QString::fromStdString(yName));
  chart->setBackgroundRoundness(0);
  chart->setTitle(QString::fromStdString(title).toHtmlEscaped().replace("\n", "<br>"));
  chart->legend()->setVisible(series.size() > 1);
  chart->legend()->setAlignment(Qt::AlignRight);
  if (facts) {
    seen.xMin = xAxis->min(), seen.xMax = xAxis->max(), seen.yMin = yAxis->min(), seen.yMax = yAxis->max();
    seen.title = title, seen.xTitle = xName, seen.yTitle = yName;
    *facts = seen;
  }

  view.setRenderHint(QPainter::Antialiasing);
  view.resize(1000, 640);
  const QPixmap picture = view.grab();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "PNG")) return pngPath + ": the picture could not be encoded as PNG";
  return WriteFileAtomic(pngPath, png.toStdString());
}

std::string MeasureWords(const std::string& measure) {
  std::string words = measure;
  std::replace(words.begin(), words.end(), '_', ' ');
  return words;
}

std::string SeedCount(const std::vector<SummarySeries>& series) {
  size_t seeds = 0;
  for (const auto& s : series)
    for (const auto& p : s.points) seeds = std::max(seeds, p.n);
  return std::to_string(seeds) + (seeds == 1 ? " seed" : " seeds");
}

}  // namespace

std::string PlotSummary(const Table& merged, const std::string& measure, const std::string& against,
                        const std::string& pngPath, PlotFacts* facts) {
  std::vector<SummarySeries> series;
  long long finalStep = 0;
  if (std::string e = Summarise(merged, measure, against, series, finalStep); !e.empty()) return e;
  std::string title = MeasureWords(measure) + " at step " + std::to_string(finalStep) + " against " +
                      ReadableName(against) + ": mean, one standard deviation and each run over " + SeedCount(series);
  if (const std::string fixed = FixedParameters(merged); !fixed.empty()) title += "\n" + fixed;
  return DrawSeries(series, measure, ReadableName(against), MeasureWords(measure) + " at step " + std::to_string(finalStep),
                    title, pngPath, true, facts);
}

std::string SummariseOverTime(const Table& merged, const std::string& measure, const std::string& against,
                              std::vector<SummarySeries>& out) {
  out.clear();
  // Checks the columns as the summary does.
  std::vector<SummarySeries> check;
  long long finalStep = 0;
  if (std::string e = Summarise(merged, measure, against, check, finalStep); !e.empty()) return e;
  const int stepCol = Column(merged, "step"), m = Column(merged, measure);
  std::vector<std::string> labels;
  std::map<std::string, std::map<double, std::vector<double>>> groups;  // label -> step -> values over seeds
  for (const auto& row : merged.rows) {
    std::string label;
    for (int k = 2; k < stepCol; ++k) label += (label.empty() ? "" : " ") + merged.header[k] + "=" + row[k];
    double step = 0, v = 0;
    if (!ParseReal(row[stepCol], step)) return "step \"" + row[stepCol] + "\" is not a number";
    if (!ParseReal(row[m], v)) v = std::numeric_limits<double>::quiet_NaN();
    if (!groups.count(label)) labels.push_back(label);
    groups[label][step].push_back(v);
  }
  for (const std::string& label : labels) {
    SummarySeries series{label, {}};
    for (const auto& [step, values] : groups[label]) {
      series.points.push_back(Summarised(step, values));
    }
    out.push_back(std::move(series));
  }
  return {};
}

std::string PlotOverTime(const Table& merged, const std::string& measure, const std::string& against,
                         const std::string& pngPath, PlotFacts* facts) {
  std::vector<SummarySeries> series;
  if (std::string e = SummariseOverTime(merged, measure, against, series); !e.empty()) return e;
  std::string title = MeasureWords(measure) + " over time for each " + ReadableName(against) +
                      ": mean and one standard deviation over " + SeedCount(series);
  if (const std::string fixed = FixedParameters(merged); !fixed.empty()) title += "\n" + fixed;
  return DrawSeries(series, measure, "step", MeasureWords(measure), title, pngPath, false, facts);
}

}  // namespace swarm::sweep
