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
    words +=
        nextLower || prevLower || !upper ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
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
    if (key.rfind("control ", 0) == 0 || key.rfind("setting ", 0) == 0)
      fixed.push_back(key.substr(8) + "=" + value);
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

// The most runs drawn one point each, and the most points one line is drawn through.
constexpr size_t kMaxRunPoints = 5000;
constexpr size_t kMaxLinePoints = 2000;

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

// What the lines drawn so far reach, for the axes.
struct Extent {
  double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
  std::vector<double> xs;  // the x values of short lines, for ticks at each of them
};

// The series one line is drawn with, owned by the chart once added.
struct LineParts {
  QLineSeries* upper = new QLineSeries();  // the band's edges
  QLineSeries* lower = new QLineSeries();
  QLineSeries* mean = new QLineSeries();
  QScatterSeries* marks = new QScatterSeries();  // the mean's markers
  QScatterSeries* seeds = new QScatterSeries();  // the seeds' own values
};

// The points of one line: the band's edges held inside the measure's range [lo, hi],
// the mean, its markers and the seeds' own values (where seedPoints).
void FillLine(const std::vector<SummaryPoint>& points, double lo, double hi, bool seedPoints,
              const LineParts& l, Extent& e, PlotFacts& seen) {
  auto clip = [&](double v) { return std::clamp(v, lo, hi); };
  // A marker on every point of a short line, on about ten of a long one; a line of
  // more points than the picture has pixels across is drawn through every stride-th.
  const size_t every = std::max<size_t>(1, points.size() / 10);
  const size_t stride = (points.size() + kMaxLinePoints - 1) / kMaxLinePoints;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i % stride != 0 && i + 1 != points.size()) continue;
    const SummaryPoint& p = points[i];
    if (!std::isfinite(p.mean)) continue;
    const double top = clip(p.mean + p.spread), bottom = clip(p.mean - p.spread);
    l.upper->append(p.x, top);
    l.lower->append(p.x, bottom);
    l.mean->append(p.x, p.mean);
    if (i % every == 0 || i + 1 == points.size()) l.marks->append(p.x, p.mean);
    e.xmin = std::min(e.xmin, p.x), e.xmax = std::max(e.xmax, p.x);
    e.ymin = std::min(e.ymin, bottom), e.ymax = std::max(e.ymax, top);
    seen.bandLow = std::min(seen.bandLow, bottom), seen.bandHigh = std::max(seen.bandHigh, top);
    if (points.size() <= 64) e.xs.push_back(p.x);
    if (!seedPoints) continue;
    for (double v : p.values) {
      if (!std::isfinite(v)) continue;
      l.seeds->append(p.x, v);
      ++seen.seedPoints;
      e.ymin = std::min(e.ymin, v), e.ymax = std::max(e.ymax, v);
    }
  }
}

// The k-th line of the chart: its band, mean, markers and seeds' points in its colour,
// dash and marker; only the markers are named in the legend.
void AddLine(QChart* chart, QValueAxis* xAxis, QValueAxis* yAxis, const SummarySeries& line, size_t k,
             double lo, double hi, bool seedPoints, Extent& e, PlotFacts& seen) {
  const QColor colour = kPalette[k % std::size(kPalette)];
  const size_t dash = k % std::size(kDashes), marker = (k / std::size(kDashes)) % std::size(kMarkers);
  seen.lineStyles.push_back(colour.name().toStdString() + " " + kDashNames[dash] + " " +
                            kMarkerNames[marker]);
  const LineParts l;
  auto [upper, lower, mean, marks, seeds] = l;
  FillLine(line.points, lo, hi, seedPoints, l, e, seen);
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
  marks->setName(QString::fromStdString(line.label.empty() ? "mean" : line.label));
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

// The horizontal axis runs a little beyond the first value and the last, so that no
// marker is cut in half; a tick at each value where they are few and evenly spaced.
void FitXAxis(QValueAxis* xAxis, Extent& e) {
  std::vector<double>& xs = e.xs;
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  if (e.xmax > e.xmin) {
    const double pad = (e.xmax - e.xmin) * 0.03;
    xAxis->setRange(e.xmin - pad, e.xmax + pad);
    bool even = xs.size() >= 2 && xs.size() <= 11;
    for (size_t i = 2; even && i < xs.size(); ++i)
      even = std::fabs((xs[i] - xs[i - 1]) - (xs[1] - xs[0])) <= 1e-9 * (e.xmax - e.xmin);
    if (even) {
      xAxis->setTickType(QValueAxis::TicksDynamic);
      xAxis->setTickAnchor(xs[0]);
      xAxis->setTickInterval(xs[1] - xs[0]);
    } else {
      xAxis->setTickCount(6);
    }
  } else {
    xAxis->setRange(e.xmin - 1, e.xmax + 1);
    xAxis->setTickCount(3);
  }
}

// The vertical axis: a bounded measure ([lo, hi] both finite) shows its whole range (and
// a little room for the markers at its ends); another one its data, with a margin that
// never crosses its bounds. The range before that room goes to seen, when facts are asked.
void FitYAxis(QValueAxis* yAxis, double lo, double hi, const Extent& e, bool facts, PlotFacts& seen) {
  const bool bounded = std::isfinite(lo) && std::isfinite(hi);
  double y0 = e.ymin, y1 = e.ymax;
  if (bounded) {
    y0 = lo, y1 = hi;
  } else {
    const double pad = e.ymax > e.ymin ? (e.ymax - e.ymin) * 0.05 : std::max(0.05, std::fabs(e.ymax) * 0.05);
    y0 = std::max(lo, e.ymin - pad);
    y1 = std::min(hi, e.ymax + pad);
  }
  yAxis->setRange(y0, y1);
  yAxis->setTickCount(6);
  if (!bounded) {
    // Round numbers at the ticks; the rounding never crosses the measure's bounds.
    yAxis->applyNiceNumbers();
    yAxis->setRange(std::max(lo, yAxis->min()), std::min(hi, yAxis->max()));
  }
  if (facts) seen.yMin = yAxis->min(), seen.yMax = yAxis->max();
  if (bounded) {
    const double room = (hi - lo) * 0.02;
    yAxis->setRange(lo - room, hi + room);
    // Ticks at the measure's own round numbers, not at the room's edges.
    yAxis->setTickType(QValueAxis::TicksDynamic);
    yAxis->setTickAnchor(lo);
    yAxis->setTickInterval((hi - lo) / 5);
  }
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

  QChartView view;  // owns the chart, and through it the axes and series, on every way out
  auto* chart = new QChart();
  view.setChart(chart);
  Extent extent;
  auto* xAxis = new QValueAxis();
  auto* yAxis = new QValueAxis();
  chart->addAxis(xAxis, Qt::AlignBottom);
  chart->addAxis(yAxis, Qt::AlignLeft);
  chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
  // Each run's own value as a point, where they are few enough to see (and to draw:
  // a chart item each); past that the mean and band alone, and the title says so.
  size_t runPoints = 0;
  for (const SummarySeries& s : series)
    for (const SummaryPoint& p : s.points) runPoints += p.values.size();
  const bool seedPoints = d.seedPoints && runPoints <= kMaxRunPoints;
  for (size_t k = 0; k < series.size() && k < kMaxPlotSeries; ++k)
    AddLine(chart, xAxis, yAxis, series[k], k, lo, hi, seedPoints, extent, seen);
  if (!std::isfinite(extent.xmin)) return "\"" + d.measure + "\" has no numeric value in any run";
  FitXAxis(xAxis, extent);
  FitYAxis(yAxis, lo, hi, extent, facts != nullptr, seen);
  xAxis->setLabelFormat("%g");
  yAxis->setLabelFormat("%.3g");
  xAxis->setTitleText(QString::fromStdString(d.xName));
  yAxis->setTitleText(QString::fromStdString(d.yName));
  chart->setBackgroundRoundness(0);
  chart->setTitle(QString::fromStdString(d.title).toHtmlEscaped().replace("\n", "<br>"));
  chart->legend()->setVisible(series.size() > 1);
  chart->legend()->setAlignment(Qt::AlignRight);
  if (facts) {
    seen.xMin = extent.xmin, seen.xMax = extent.xmax;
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

std::string Draw(const PlotData& g, const PlotRequest& r, PlotFacts* facts, std::string* note) {
  const std::vector<SummarySeries>& series = g.series;
  const std::vector<std::string>& comments = g.comments;
  const long long finalStep = g.finalStep;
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
  if (!r.overTime) {
    size_t runPoints = 0;
    for (const SummarySeries& s : series)
      for (const SummaryPoint& p : s.points) runPoints += p.values.size();
    if (runPoints > kMaxRunPoints)
      told +=
          (told.empty() ? "" : "; ") + std::to_string(runPoints) + " runs: too many to draw each as a point";
  }
  size_t longest = 0;
  for (const SummarySeries& s : series) longest = std::max(longest, s.points.size());
  if (longest > kMaxLinePoints)
    told += (told.empty() ? "" : "; ") + std::to_string(longest) +
            " points on a line: drawn through one in " +
            std::to_string((longest + kMaxLinePoints - 1) / kMaxLinePoints);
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
  PlotData data;
  if (std::string e = ReadPlotTable(merged, r, data); !e.empty()) return e;
  return Draw(data, r, facts, note);
}

std::string PlotCsvFile(const std::string& csvPath, const PlotRequest& r, std::string* note,
                        PlotFacts* facts) {
  PlotData data;
  if (std::string e = ReadPlotFile(csvPath, r, data); !e.empty()) return e;
  return Draw(data, r, facts, note);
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
