// The "Measures" window on the offscreen platform: opened from the pop-up menu,
// sampling the running world, its read-out, and the CSV and PNG it writes.
#include "app/measures_window.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QLegend>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>

#include "app/axis_ticks.h"
#include "app/main_window.h"
#include "app/qt_platform.h"
#include "app/rate_report.h"
#include "measure/measures.h"

namespace swarm {

class MeasuresWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir config_;
  QtPlatform platform_;
  std::unique_ptr<MainWindow> window_;
  QTemporaryDir dir_;

  World& world() { return window_->GetWorld(); }
  void Steps(int n) {
    for (int k = 0; k < n; ++k) window_->Form().ButtonStepClick();
  }
  MeasuresWindow* OpenFromMenu() {
    for (QAction* action : window_->PopupMenu()->actions()) {
      if (action->text() == "Measures") {
        action->trigger();
        return window_->findChild<MeasuresWindow*>();
      }
    }
    return nullptr;
  }

 private slots:
  // The window remembers between runs; tests keep that in a folder of their own.
  void initTestCase() {
    QVERIFY(config_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config_.path());
  }

  void init() {
    QSettings().clear();
    QApplication::setFont(MainWindow::BaseFont());
    window_ = std::make_unique<MainWindow>(platform_, QSize(1200, 1000), 1);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void cleanup() {
    window_.reset();
    platform_.Attach(nullptr);
  }

  void menuOpensOneWindowThatSamplesTheRun() {
    MeasuresWindow* m = OpenFromMenu();
    QVERIFY(m);
    QVERIFY(m->isVisible());
    QCOMPARE(m->windowTitle(), QString("Measures"));
    QCOMPARE(m->SampleCount(), 1);  // the world as it was when opened
    // Its timer samples between steps, as the run loop lets events through.
    Steps(5);
    QTRY_VERIFY(m->SampleCount() > 1);
    // Asked again, the menu brings back the same window.
    m->hide();
    QCOMPARE(OpenFromMenu(), m);
    QVERIFY(m->isVisible());
  }

  void samplesFollowTheWorldAndTheReadoutShowsTheLast() {
    MeasuresWindow* m = OpenFromMenu();
    QVERIFY(m);
    m->hide();  // no timer: only the samples asked for here
    const int before = m->SampleCount();
    QVERIFY(!m->SampleNow());  // nothing moved since the window opened
    Steps(40);
    QVERIFY(m->SampleNow());
    QCOMPARE(m->SampleCount(), before + 1);
    const Measures now = Measure(world());
    QCOMPARE(m->Readout(0), QString::number(now.Polarization, 'f', 3));
    QCOMPARE(m->Readout(2), QString::number(now.NearestMean, 'f', 2));
    QCOMPARE(m->Readout(4), QString::number(now.Groups));
    // A reset starts the step count, and the record, anew.
    window_->Form().ButtonResetClick();
    Steps(1);
    QVERIFY(m->SampleNow());
    QCOMPARE(m->SampleCount(), 1);
  }

  void exportWritesTheRecordedRowsAndNamesAFailure() {
    MeasuresWindow* m = OpenFromMenu();
    QVERIFY(m);
    m->hide();
    // Through the command table, as the panel's Step button does, so the journal holds them.
    for (int k = 0; k < 3; ++k) {
      for (int j = 0; j < 10; ++j) window_->Form().Do("ButtonStep", {});
      QVERIFY(m->SampleNow());
    }
    const QString path = dir_.filePath("m.csv");
    QCOMPARE(m->ExportCsv(path), std::string());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    // What made the table comes first, as comment lines: the program, seed and world.
    QList<QByteArray> comments;
    while (!lines.isEmpty() && lines.first().startsWith('#')) comments.append(lines.takeFirst());
    const QByteArray said = comments.join('\n');
    QVERIFY2(said.contains("# program: swarmsim "), said.constData());
    QVERIFY(said.contains("# seed: " + QByteArray::number(window_->Seed())));
    QVERIFY(said.contains("# column groups: "));
    // The whole script that led here (the journal as a swarm-batch command) and the step the table ends at.
    QVERIFY2(
        said.contains("# command: swarm-batch --seed " + QByteArray::number(window_->Seed()) + " --world "),
        said.constData());
    QVERIFY2(said.contains(" --steps 30"), said.constData());
    QVERIFY2(said.contains("# steps: " + QByteArray::number(window_->Form().StepsMade()) + " at export"),
             said.constData());
    QCOMPARE(lines.size(), 1 + m->SampleCount());
    QVERIFY(lines[0].startsWith("step,polarization,milling,"));
    QCOMPARE(lines.last().split(',').first().toLongLong(), window_->Form().StepsMade());
    QCOMPARE(lines.last().split(',').size(), lines[0].split(',').size());

    const QString missing = dir_.filePath("no/such/m.csv");
    const std::string error = m->ExportCsv(missing);
    QVERIFY(error.find(missing.toStdString()) != std::string::npos);
    // The system's reason, never a default such as "Unknown error".
    QVERIFY2(error.find("No such file or directory") != std::string::npos, error.c_str());
    QVERIFY(!QFile::exists(missing));
  }

  // A run counts two iterations a step; the step axis, the CSV and --fps's
  // steps/s count the steps themselves, and name the counter's rate iterations.
  void stepsUnderRunAreRealSteps() {
    MeasuresWindow* m = OpenFromMenu();
    QVERIFY(m);
    m->hide();
    const RateSample before = TakeRateSample(*window_, 0);
    int passes = 0;
    QTimer stop;
    connect(&stop, &QTimer::timeout, [&] {
      if (++passes == 40) window_->Form().ButtonStopClick();
    });
    stop.start(0);
    window_->Form().ButtonRunClick();
    const RateSample after = TakeRateSample(*window_, 0);
    const int64_t steps = after.Steps - before.Steps;
    QVERIFY(steps > 0);
    QCOMPARE(int64_t(after.Iterations - before.Iterations), 2 * steps);
    QVERIFY(m->SampleNow());
    const QString csv = dir_.filePath("run.csv");
    QCOMPARE(m->ExportCsv(csv), std::string());
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QCOMPARE(text.trimmed().split('\n').last().split(',').first().toLongLong(), after.Steps);
    // The steps said are the steps the table ends at, not the iterations counter.
    QVERIFY2(text.contains("# steps: " + QByteArray::number(after.Steps) + " at export\n"), text.constData());
    // Over two seconds: half as many steps per second as iterations.
    const QString line = RateLine(before, after, 2.0);
    QVERIFY2(line.contains(QString("%1 steps/s").arg(steps / 2.0, 0, 'f', 1)), qPrintable(line));
    QVERIFY2(line.contains(QString("%1 iterations/s").arg(double(steps), 0, 'f', 1)), qPrintable(line));
  }

  // A few samples, even one, still give labels of distinct round steps.
  void stepAxisTicksAreDistinctAndRound_data() {
    QTest::addColumn<qlonglong>("lo");
    QTest::addColumn<qlonglong>("hi");
    QTest::newRow("one sample") << qlonglong(57071) << qlonglong(57071);
    QTest::newRow("two neighbouring steps") << qlonglong(57071) << qlonglong(57072);
    QTest::newRow("from zero") << qlonglong(0) << qlonglong(3);
    QTest::newRow("a thousand steps") << qlonglong(120) << qlonglong(1120);
    QTest::newRow("a long run") << qlonglong(1999000) << qlonglong(2999999);
  }

  void stepAxisTicksAreDistinctAndRound() {
    QFETCH(qlonglong, lo);
    QFETCH(qlonglong, hi);
    const AxisTicks t = WholeNumberTicks(lo, hi);
    QVERIFY(t.Min <= lo && t.Max >= hi);
    QVERIFY(t.Count >= 2 && t.Count <= 6);
    const double interval = (t.Max - t.Min) / (t.Count - 1);
    QVERIFY(interval >= 1);
    // 1, 2 or 5 times a power of ten, and every tick a whole multiple of it.
    const double power = std::pow(10.0, std::floor(std::log10(interval)));
    const double mantissa = interval / power;
    QVERIFY2(mantissa == 1 || mantissa == 2 || mantissa == 5, qPrintable(QString::number(interval)));
    QCOMPARE(std::fmod(t.Min, interval), 0.0);
    // The span is never so short that labels repeat, nor far wider than the samples need.
    QVERIFY(t.Max - t.Min >= 10);
    QVERIFY(t.Max - t.Min <= std::max<double>(10, hi - lo) * 3);
  }

  void savedPlotIsTitledWithTheRunAndItsMeasures() {
    MeasuresWindow* m = OpenFromMenu();
    QVERIFY(m);
    m->SetPlotted(4, true);
    const QString title = m->PlotTitle();
    for (const QString& part :
         {QString("Rule 2 Average agents in sight"), QString("300 agents"), QString("seed 1")})
      QVERIFY2(title.contains(part), qPrintable(title));
    for (int i = 0; i < kMeasureCount; ++i) {
      const QString name = QString::fromUtf8(kMeasureInfo[i].Caption.data(), kMeasureInfo[i].Caption.size());
      QCOMPARE(title.contains(name), m->Plotted(i));
    }
  }

  // A flat series (the speed under rule 2 never changes) gets a span of its own size on
  // the right axis, not one of a millionth; the chart carries its title and a legend.
  void flatSeriesGetsASaneAxisAndTheChartItsTitle() {
    MeasuresWindow* m = OpenFromMenu();
    QVERIFY(m);
    for (int i = 0; i < kMeasureCount; ++i) m->SetPlotted(i, i == 6);
    Steps(3);
    QVERIFY(m->SampleNow());
    Steps(3);
    QVERIFY(m->SampleNow());
    const auto [lo, hi] = m->RightAxisRange();
    const double speed = m->Readout(6).toDouble();
    QVERIFY2(lo <= speed && speed <= hi, qPrintable(QString("%1..%2 around %3").arg(lo).arg(hi).arg(speed)));
    QVERIFY2(hi - lo >= 0.05 * speed, qPrintable(QString("%1..%2").arg(lo, 0, 'g', 12).arg(hi, 0, 'g', 12)));
    QCOMPARE(m->ChartView()->chart()->title(), m->PlotTitle());
    QVERIFY(m->ChartView()->chart()->legend()->isVisible());
  }

  void plotIsSavedAsPng() {
    MeasuresWindow* m = OpenFromMenu();
    QVERIFY(m);
    Steps(20);
    m->SampleNow();
    m->SetPlotted(4, true);
    QVERIFY(m->Plotted(4));
    const QString path = dir_.filePath("plot.png");
    QCOMPARE(m->SavePlot(path), std::string());
    QImage picture(path, "PNG");
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), m->ChartView()->size() * m->ChartView()->devicePixelRatio());
    const std::string noFolder = m->SavePlot(dir_.filePath("no/such/plot.png"));
    QVERIFY2(noFolder.find("plot.png: No such file or directory") != std::string::npos, noFolder.c_str());
  }
};

}  // namespace swarm

QTEST_MAIN(swarm::MeasuresWindowTest)
#include "measures_window_test.moc"
