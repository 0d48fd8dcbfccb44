#include "sweep/summary_plot.h"

#include <QApplication>
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPixmap>
#include <QSaveFile>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

namespace swarm::sweep {

namespace {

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
      SummaryPoint p;
      p.x = xv;
      double sum = 0;
      for (double v : values)
        if (std::isfinite(v)) sum += v, ++p.n;
      p.mean = p.n ? sum / p.n : std::numeric_limits<double>::quiet_NaN();
      double squares = 0;
      for (double v : values)
        if (std::isfinite(v)) squares += (v - p.mean) * (v - p.mean);
      p.spread = p.n > 1 ? std::sqrt(squares / (p.n - 1)) : 0;
      series.points.push_back(p);
    }
    out.push_back(std::move(series));
  }
  return {};
}

std::string PlotSummary(const Table& merged, const std::string& measure, const std::string& against,
                        const std::string& pngPath) {
  std::vector<SummarySeries> series;
  long long finalStep = 0;
  if (std::string e = Summarise(merged, measure, against, series, finalStep); !e.empty()) return e;
  if (!QApplication::instance()) return "drawing the plot needs a QApplication";

  QChartView view;  // owns the chart, and through it the axes and series, on every way out
  auto* chart = new QChart();
  view.setChart(chart);
  size_t seeds = 0;
  double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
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
    auto* dots = new QScatterSeries();
    for (const SummaryPoint& p : series[k].points) {
      if (!std::isfinite(p.mean)) continue;
      upper->append(p.x, p.mean + p.spread);
      lower->append(p.x, p.mean - p.spread);
      mean->append(p.x, p.mean);
      dots->append(p.x, p.mean);
      seeds = std::max(seeds, p.n);
      xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, p.mean - p.spread), ymax = std::max(ymax, p.mean + p.spread);
    }
    auto* band = new QAreaSeries(upper, lower);
    upper->setParent(band);  // an area series only borrows its edges
    lower->setParent(band);
    QColor fill = colour;
    fill.setAlpha(60);
    band->setBrush(fill);
    band->setPen(Qt::NoPen);
    mean->setPen(QPen(colour, 2));
    mean->setName(QString::fromStdString(series[k].label.empty() ? "mean" : series[k].label));
    dots->setColor(colour);
    dots->setBorderColor(colour);
    dots->setMarkerSize(7);
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{band, mean, dots}) {
      chart->addSeries(s);
      s->attachAxis(xAxis);
      s->attachAxis(yAxis);
    }
    for (QLegendMarker* marker : chart->legend()->markers(band)) marker->setVisible(false);
    for (QLegendMarker* marker : chart->legend()->markers(dots)) marker->setVisible(false);
  }
  if (!std::isfinite(xmin)) return "\"" + measure + "\" has no numeric final value in any run";
  const double xpad = xmax > xmin ? (xmax - xmin) * 0.03 : 1, ypad = ymax > ymin ? (ymax - ymin) * 0.05 : 0.05;
  xAxis->setRange(xmin - xpad, xmax + xpad);
  yAxis->setRange(ymin - ypad, ymax + ypad);
  xAxis->setTitleText(QString::fromStdString(against));
  yAxis->setTitleText(QString::fromStdString(measure + " at step " + std::to_string(finalStep)));
  // More ticks than the default five, so that nice numbers do not double the range.
  xAxis->setTickCount(11);
  yAxis->setTickCount(11);
  xAxis->applyNiceNumbers();
  yAxis->applyNiceNumbers();
  xAxis->setLabelFormat("%g");
  chart->setBackgroundRoundness(0);
  chart->setTitle(QString::fromStdString(measure + " against " + against + ": mean and one standard deviation over " +
                                         std::to_string(seeds) + (seeds == 1 ? " seed" : " seeds")));
  chart->legend()->setVisible(series.size() > 1);
  chart->legend()->setAlignment(Qt::AlignRight);

  view.setRenderHint(QPainter::Antialiasing);
  view.resize(1000, 640);
  const QPixmap picture = view.grab();
  QSaveFile file(QString::fromStdString(pngPath));
  if (!file.open(QIODevice::WriteOnly)) return pngPath + ": " + file.errorString().toStdString();
  if (!picture.save(&file, "PNG")) {
    file.cancelWriting();
    return pngPath + ": the picture could not be encoded as PNG";
  }
  if (!file.commit()) return pngPath + ": " + file.errorString().toStdString();
  return {};
}

}  // namespace swarm::sweep
