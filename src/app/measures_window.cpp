/*
 * Samples measures of the world into a bounded history and plots them, with a per-measure
 * read-out, CSV export and PNG save. A timer ticking at about the screen's refresh interval calls
 * Tick. Tick holds back while the last sample's cost is more than kBudget of the time since that
 * sample; the cost is the measuring plus the chart repaints that TimedChartView adds to costNs_.
 * SampleNow appends a Row unless nothing has changed, drops the history when a counter went back,
 * and calls Redraw. Redraw rebuilds every series from rows_ and sets the axes and labels. Timer
 * sampling runs only while the window is shown.
 */
#include "app/measures_window.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "app/axis_ticks.h"
#include "app/close_keys.h"
#include "app/save_dialog.h"
#include "io/atomic_file.h"
#include "measure/measure_csv.h"

namespace swarm {

namespace {

// The measures that run from 0 to 1 share the left axis; the others the right one.
bool IsShare(int i) { return i == 0 || i == 1 || i == 5; }

// A chart view that tells how long each repaint took, so the window can count
// its drawing in what it costs the run.
class TimedChartView : public QChartView {
 public:
  TimedChartView(QChart* chart, std::function<void(qint64)> painted)
      : QChartView(chart), painted_(std::move(painted)) {}

 protected:
  // Times the base paint and reports its nanoseconds; the window's callback adds them to costNs_,
  // so Tick's budget counts the repaint that follows each sample.
  void paintEvent(QPaintEvent* event) override {
    QElapsedTimer t;
    t.start();
    QChartView::paintEvent(event);
    painted_(t.nsecsElapsed());
  }

 private:
  std::function<void(qint64)> painted_;
};

QString Format(double v, int i) {
  if (std::isnan(v)) return "-";
  if (i == 4) return QString::number(static_cast<long long>(v));
  return QString::number(v, 'f', IsShare(i) ? 3 : 2);
}

// Writes the whole file through a temporary beside it; the error names the file and
// gives the system's reason (a full disk, a folder that is gone), never a default.
std::string Written(const QString& path, const std::string& contents) {
  const std::string name = path.toStdString();
  if (std::string why = WriteFileAtomically(name, contents); !why.empty())
    return "cannot write " + name + ": " + why;
  return {};
}

}  // namespace

MeasuresWindow::MeasuresWindow(const World& world, QWidget* parent)
    : QWidget(parent, Qt::Tool), world_(world) {
  setWindowTitle("Measures");
  // Closing only hides the window, so the object and its history stay alive for the owner;
  // hideEvent stops the timer.
  setAttribute(Qt::WA_DeleteOnClose, false);

  chart_ = new QChart;
  // No animation: each Redraw replaces the points outright.
  chart_->setAnimationOptions(QChart::NoAnimation);
  chart_->legend()->setAlignment(Qt::AlignBottom);
  chart_->setMargins(QMargins(4, 4, 4, 4));
  axisStep_ = new QValueAxis;
  axisStep_->setTitleText("step");
  axisStep_->setLabelFormat("%d");
  axisShare_ = new QValueAxis;
  // This axis stays at 0..1; Redraw sets only the step axis and the right axis.
  axisShare_->setRange(0, 1);
  axisShare_->setTitleText("0..1");
  axisOther_ = new QValueAxis;
  axisOther_->setTitleText("pixels, groups, pixels per step");
  chart_->addAxis(axisStep_, Qt::AlignBottom);
  chart_->addAxis(axisShare_, Qt::AlignLeft);
  chart_->addAxis(axisOther_, Qt::AlignRight);
  // Tick sets costNs_ to the sample's own time, and each repaint after it adds its own, so costNs_
  // holds a sample together with its repaints.
  view_ = new TimedChartView(chart_, [this](qint64 ns) { costNs_ += ns; });
  view_->setRenderHint(QPainter::Antialiasing, false);
  view_->setMinimumSize(520, 300);

  auto* readout = new QGridLayout;
  stepLabel_ = new QLabel("Step -");
  readout->addWidget(stepLabel_, 0, 0, 1, 4);
  for (int i = 0; i < kMeasureCount; ++i) {
    auto* series = new QLineSeries;
    series->setName(QString::fromUtf8(kMeasureInfo[i].Caption.data(), kMeasureInfo[i].Caption.size()));
    chart_->addSeries(series);
    series->attachAxis(axisStep_);
    series->attachAxis(IsShare(i) ? axisShare_ : axisOther_);
    series_[i] = series;

    shown_[i] = new QCheckBox(series->name());
    shown_[i]->setToolTip("Plot this measure");
    values_[i] = new QLabel("-");
    values_[i]->setToolTip("Its value at the last step sampled");
    values_[i]->setMinimumWidth(70);
    values_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Two measures per row under the step label: measure i goes to row 1 + i/2, in columns 0-1
    // when i is even and 2-3 when odd, so i = 5 lands at row 3, column 2.
    const int row = 1 + i / 2, col = (i % 2) * 2;
    readout->addWidget(shown_[i], row, col);
    readout->addWidget(values_[i], row, col + 1);
    connect(shown_[i], &QCheckBox::toggled, this, [this, i](bool on) { SetPlotted(i, on); });
  }
  // Measures 0, 1 and 2 start plotted: for them SetPlotted ticks the box and comes back through
  // toggled. For the rest the unticked box already matches, and the series is hidden. Each call
  // redraws while rows_ is still empty.
  for (int i = 0; i < kMeasureCount; ++i) SetPlotted(i, i == 0 || i == 1 || i == 2);

  auto* exportCsv = new QPushButton("Export CSV...");
  auto* savePlot = new QPushButton("Save Plot as PNG...");
  auto* clear = new QPushButton("Clear");
  exportCsv->setToolTip("Write every sampled step of every measure to a CSV file");
  savePlot->setToolTip("Save the chart as it stands to a PNG picture");
  clear->setToolTip("Forget the samples so far; plotting goes on from the next step");
  stepLabel_->setToolTip("The last step sampled");
  view_->setToolTip("The measures of the flock over the steps of the run; tick a measure below to plot it");
  connect(exportCsv, &QPushButton::clicked, this, &MeasuresWindow::AskExportCsv);
  connect(savePlot, &QPushButton::clicked, this, &MeasuresWindow::AskSavePlot);
  connect(clear, &QPushButton::clicked, this, [this] {
    // lastSampleNs_ and costNs_ are kept, so the budget still spaces out the next sample.
    rows_.clear();
    Redraw();
  });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(exportCsv);
  buttons->addWidget(savePlot);
  buttons->addStretch(1);
  buttons->addWidget(clear);
  buttons->addWidget(AddCloseButtonAndEsc(this));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_, 1);
  layout->addLayout(readout);
  layout->addLayout(buttons);
  resize(680, 560);

  // Never more often than the screen can show; Tick itself keeps to the budget.
  const QScreen* screen = parent ? parent->screen() : nullptr;
  // A refresh rate above 1 Hz is used, otherwise 60. The interval is the ceiling in milliseconds
  // and at least 1, so 60 Hz gives 17 ms and 144 Hz gives 7 ms. Without a parent, 60 Hz is
  // assumed.
  const double hz = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
  timer_.setInterval(std::max(1, static_cast<int>(std::ceil(1000.0 / hz))));
  connect(&timer_, &QTimer::timeout, this, &MeasuresWindow::Tick);
  // clock_ runs from construction; Tick only compares differences of its readings.
  clock_.start();
}

void MeasuresWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  timer_.start();
  // Samples at once on showing, so the chart does not wait for a tick that the budget may hold
  // back.
  SampleNow();
}

void MeasuresWindow::hideEvent(QHideEvent* event) {
  timer_.stop();
  QWidget::hideEvent(event);
}

void MeasuresWindow::Tick() {
  const qint64 now = clock_.nsecsElapsed();
  // The last sample and its repaint took costNs_: wait until that is a small share of the time.
  if (lastSampleNs_ >= 0 && static_cast<double>(now - lastSampleNs_) * kBudget < costNs_) return;
  QElapsedTimer t;
  t.start();
  // When nothing moved, neither costNs_ nor lastSampleNs_ changes, so the next tick tries again.
  if (!SampleNow()) return;
  // The repaint that follows adds its own time to costNs_.
  costNs_ = static_cast<double>(t.nsecsElapsed());
  // now was read before measuring, so the wait counts from the start of this sample.
  lastSampleNs_ = now;
}

int32_t MeasuresWindow::StepNow() const {
  return StepsMade ? static_cast<int32_t>(StepsMade()) : world_.IterationCount;
}

bool MeasuresWindow::SampleNow() {
  const int32_t step = StepNow();
  if (!rows_.empty()) {
    const Row& last = rows_.back();
    // A sample is skipped only when step, population, rule and space mode all match the last row;
    // a rule change at the same step adds a second row for that step.
    if (last.Step == step && last.Population == world_.Population && last.Rule == world_.RuleIndex &&
        last.Space == world_.SpaceMode)
      return false;
    // Either counter going back, as on a reset, drops the history so the new run's steps do not
    // join the old run's lines.
    if (world_.IterationCount < last.Iteration || step < last.Step) rows_.clear();
  }
  rows_.push_back({step, world_.IterationCount, measurer_.Measure(world_), world_.RuleIndex, world_.SpaceMode,
                   world_.Population});
  while (static_cast<int>(rows_.size()) > kHistory) rows_.pop_front();
  Redraw();
  return true;
}

void MeasuresWindow::Redraw() {
  // lo and hi gather only finite values of plotted right-axis measures. If there are none, lo
  // stays above hi and the right axis keeps its range.
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (int i = 0; i < kMeasureCount; ++i) {
    QList<QPointF> points;
    // An unticked measure gets an empty list, so a hidden series holds no points.
    if (Plotted(i)) {
      points.reserve(static_cast<qsizetype>(rows_.size()));
      for (const Row& r : rows_) {
        const double v = MeasureValue(r.Values, i);
        // NaN or infinite values are left out; the line joins the points on either side.
        if (!std::isfinite(v)) continue;
        points.append(QPointF(r.Step, v));
        if (!IsShare(i)) {
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
      }
    }
    series_[i]->replace(points);
  }
  if (rows_.empty()) {
    // With no samples the step axis falls back to the ticks for 0..0 and every read-out shows "-".
    const AxisTicks ticks = WholeNumberTicks(0, 0);
    axisStep_->setRange(ticks.Min, ticks.Max);
    axisStep_->setTickCount(ticks.Count);
    stepLabel_->setText("Step -");
    for (QLabel* v : values_) v->setText("-");
    return;
  }
  // Round steps apart; a few samples still get a span of several steps, not five labels of one number.
  const AxisTicks ticks = WholeNumberTicks(rows_.front().Step, rows_.back().Step);
  axisStep_->setRange(ticks.Min, ticks.Max);
  axisStep_->setTickCount(ticks.Count);
  if (lo <= hi) {
    // A flat or nearly flat series gets a span of its own size, not one of a millionth
    // that would print the same number five times with its last digits changing.
    const double span = hi - lo, size = std::max(std::abs(lo), std::abs(hi));
    // When the span exceeds a thousandth of the largest magnitude, the pad is 5% of the span;
    // otherwise it is 5% of that magnitude, at least 0.5. So lo 10, hi 20 pads by 0.5 to
    // 9.5..20.5; lo = hi = 40 pads by 2 to 38..42; lo = hi = 0 gives 0..0.5.
    const double pad = span > size * 1e-3 ? span * 0.05 : std::max(size * 0.05, 0.5);
    // The lower end never goes below 0; applyNiceNumbers then widens the range to round tick
    // values.
    axisOther_->setRange(std::max(0.0, lo - pad), hi + pad);
    axisOther_->applyNiceNumbers();
  }
  const Row& last = rows_.back();
  // Compared first, so an unchanged title is not set again on every sample.
  if (const QString title = PlotTitle(); chart_->title() != title) chart_->setTitle(title);
  stepLabel_->setText(
      QString("Step %1   agents %2 of %3").arg(last.Step).arg(last.Values.Counted).arg(last.Population));
  for (int i = 0; i < kMeasureCount; ++i) values_[i]->setText(Format(MeasureValue(last.Values, i), i));
}

QString MeasuresWindow::Readout(int i) const { return values_[i]->text(); }

std::pair<double, double> MeasuresWindow::RightAxisRange() const {
  return {axisOther_->min(), axisOther_->max()};
}

void MeasuresWindow::SetPlotted(int i, bool on) {
  // When the box disagrees, only the box is changed. Its toggled signal calls back with a matching
  // state, and that second call shows or hides the series and redraws. A change from code and a
  // click on the box therefore take the same path.
  if (shown_[i]->isChecked() != on) {
    shown_[i]->setChecked(on);  // comes back here through the toggled signal
    return;
  }
  series_[i]->setVisible(on);
  Redraw();
}

bool MeasuresWindow::Plotted(int i) const { return shown_[i]->isChecked(); }

std::string MeasuresWindow::ExportCsv(const QString& path) const {
  // The comments say what made the table and what its columns mean, as swarm-batch's do.
  std::vector<MeasureRow> rows;
  rows.reserve(rows_.size());
  // The Iteration counter is not carried into the table.
  for (const Row& r : rows_) rows.push_back({r.Step, r.Values, r.Rule, r.Space, r.Population});
  const std::string provenance =
      ProvenanceText ? ProvenanceText(rows_.empty() ? 0 : rows_.back().Step) : std::string();
  return Written(path, MeasureCsv::TableText(provenance, 0, rows));
}

// The first line comes from RunDescription, or else the rule index and population; the second
// lists the plotted series in measure order, or says none is plotted.
QString MeasuresWindow::PlotTitle() const {
  QStringList plotted;
  for (int i = 0; i < kMeasureCount; ++i)
    if (Plotted(i)) plotted << series_[i]->name();
  const QString run = RunDescription
                          ? RunDescription()
                          : QStringLiteral("Rule %1, %2 agents").arg(world_.RuleIndex).arg(world_.Population);
  return run + "\n" + (plotted.isEmpty() ? QStringLiteral("no measure plotted") : plotted.join(", "));
}

std::string MeasuresWindow::SavePlot(const QString& path) {
  // The picture says what it shows, as the window does.
  chart_->setTitle(PlotTitle());
  // The grab renders the view with the title just set. Redraw then finds the title already
  // current, so it stays.
  const QPixmap picture = view_->grab();
  QByteArray png;
  QBuffer buffer(&png);
  // The PNG is built in memory so that the file goes through Written, like the CSV.
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "PNG"))
    return (path + ": the picture could not be encoded as PNG").toStdString();
  return Written(path, png.toStdString());
}

void MeasuresWindow::AskExportCsv() {
  const QString path = AskSaveFile(this, "Export CSV", "measures.csv", "CSV files (*.csv)");
  if (path.isEmpty()) return;
  // Only a failure shows a box; a successful write is silent.
  if (const std::string error = ExportCsv(path); !error.empty())
    QMessageBox::warning(this, "Export CSV", QString::fromStdString(error));
}

void MeasuresWindow::AskSavePlot() {
  const QString path = AskSaveFile(this, "Save Plot", "measures.png", "PNG pictures (*.png)");
  if (path.isEmpty()) return;
  if (const std::string error = SavePlot(path); !error.empty())
    QMessageBox::warning(this, "Save Plot", QString::fromStdString(error));
}

}  // namespace swarm
