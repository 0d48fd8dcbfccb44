// The "Measures" window: live plots of the chosen measures of the flock over
// the last steps, a read-out of the current values, the recorded rows as CSV
// and the plot as PNG. It samples the world from a timer between two steps,
// at most at the screen's refresh rate and less often when measuring and
// plotting would take more than a small share of the time, so a run goes on
// almost as fast with the window open. It only reads the world.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "measure/measures.h"
#include "sim/world.h"

class QChart;
class QChartView;
class QCheckBox;
class QLabel;
class QLineSeries;
class QValueAxis;

namespace swarm {

class MeasuresWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHistory = 1000;    // samples kept and plotted
  static constexpr double kBudget = 0.03;  // share of the time measuring and plotting may take

  explicit MeasuresWindow(const World& world, QWidget* parent = nullptr);
  // What the exported table's comments say made it ("# key: value" lines), given the
  // last step the table holds; none when unset.
  std::function<std::string(int64_t lastStep)> ProvenanceText;

  // Measures the world and adds a sample, unless it has not moved since the
  // last one; a step count that went back (a reset) starts a new record.
  // True when a sample was added. Also redraws the plots and read-out.
  bool SampleNow();
  int SampleCount() const { return static_cast<int>(rows_.size()); }
  // The recorded samples as CSV, written atomically; the reason on failure, else empty.
  std::string ExportCsv(const QString& path) const;
  // The plot as a PNG picture, written atomically; the reason on failure, else empty.
  std::string SavePlot(const QString& path);
  // The read-out of measure i (order of kMeasureInfo) as shown.
  QString Readout(int i) const;
  void SetPlotted(int i, bool on);
  bool Plotted(int i) const;
  QChartView* ChartView() const { return view_; }
  // The right axis's range (distances, groups, speeds).
  std::pair<double, double> RightAxisRange() const;
  // Steps the world has made (the step axis and the CSV's step column); without
  // it the iteration counter stands in, which a run advances by two a step.
  std::function<int64_t()> StepsMade;
  // What a saved plot's title says about the run: rule, population, seed.
  std::function<QString()> RunDescription;
  // The title of a saved plot: the run and the measures plotted.
  QString PlotTitle() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct Row {
    int32_t Step = 0;
    int32_t Iteration = 0;  // the counter, whose going back marks a reset
    Measures Values;
    int32_t Rule = 0, Space = 0, Population = 0;
  };

  void Tick();
  void Redraw();
  void AskExportCsv();
  void AskSavePlot();
  int32_t StepNow() const;

  const World& world_;
  Measurer measurer_;
  std::deque<Row> rows_;
  QTimer timer_;
  QElapsedTimer clock_;       // since the window was shown
  qint64 lastSampleNs_ = -1;  // clock_ time of the last sample
  double costNs_ = 0;         // recent cost of one sample with its repaint
  bool redrawPending_ = false;

  QChart* chart_ = nullptr;
  QChartView* view_ = nullptr;
  QValueAxis* axisStep_ = nullptr;
  QValueAxis* axisShare_ = nullptr;  // the measures that run 0..1
  QValueAxis* axisOther_ = nullptr;  // distances, groups, speeds
  std::array<QLineSeries*, kMeasureCount> series_{};
  std::array<QCheckBox*, kMeasureCount> shown_{};
  std::array<QLabel*, kMeasureCount> values_{};
  QLabel* stepLabel_ = nullptr;
};

}  // namespace swarm
