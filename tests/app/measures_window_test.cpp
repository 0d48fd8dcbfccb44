// The "Measures" window on the offscreen platform: opened from the pop-up menu,
// sampling the running world, its read-out, and the CSV and PNG it writes.
#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "app/main_window.h"
#include "app/measures_window.h"
#include "app/qt_platform.h"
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
    for (int k = 0; k < 3; ++k) {
      Steps(10);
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
    QCOMPARE(lines.size(), 1 + m->SampleCount());
    QVERIFY(lines[0].startsWith("step,polarization,milling,"));
    QCOMPARE(lines.last().split(',').first().toInt(), world().IterationCount);
    QCOMPARE(lines.last().split(',').size(), lines[0].split(',').size());

    const QString missing = dir_.filePath("no/such/m.csv");
    const std::string error = m->ExportCsv(missing);
    QVERIFY(error.find(missing.toStdString()) != std::string::npos);
    QVERIFY(!QFile::exists(missing));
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
    QVERIFY(m->SavePlot(dir_.filePath("no/such/plot.png")).find("plot.png") != std::string::npos);
  }
};

}  // namespace swarm

QTEST_MAIN(swarm::MeasuresWindowTest)
#include "measures_window_test.moc"
