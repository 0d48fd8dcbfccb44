// The window's pictures and films on the offscreen platform: the "Record"
// toggle takes exactly the frames the display shows and marks the window
// while it runs; "Save Picture..." writes the display by extension and scale.
#include "app/picture_film.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include "app/display_widget.h"
#include "app/main_window.h"
#include "app/qt_platform.h"

namespace swarm {

class PictureFilmTest : public QObject {
  Q_OBJECT

 private:
  QtPlatform platform_;
  std::unique_ptr<MainWindow> window_;
  QTemporaryDir dir_;

  static QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

 private slots:
  void init() {
    // What the window remembers on closing stays in the test's own folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.filePath("config"));
    window_ = std::make_unique<MainWindow>(platform_, QSize(400, 300), 1);
    // The world has stepped since the last save, so closing asks first: the user discards it.
    window_->AskToQuit = [](const QString&) { return QuitAnswer::Discard; };
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void cleanup() {
    window_.reset();
    platform_.Attach(nullptr);
  }

  void menuOffersPictureAndRecordToggle() {
    QStringList texts;
    for (QAction* a : window_->PopupMenu()->actions()) texts << a->text();
    QVERIFY(texts.contains("Save Picture..."));
    QVERIFY(window_->Pictures().RecordAction()->isCheckable());
  }

  // Each step shown makes one frame; repaints without a step (a redraw, the
  // window coming back to the front) make none. The film holds exactly the
  // shown steps, the last exactly the bitmap, and the mark shows only while recording.
  void recordingTakesOneFramePerShownStep_data() {
    QTest::addColumn<int>("interval");  // RadioGroupRenderInterval item: show every 1st or 10th step
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("frames");
    QTest::newRow("every step shown") << 0 << 5 << 5;
    QTest::newRow("every 10th step shown") << 1 << 20 << 2;
  }

  void recordingTakesOneFramePerShownStep() {
    QFETCH(int, interval);
    QFETCH(int, steps);
    QFETCH(int, frames);
    PictureAndFilm& pictures = window_->Pictures();
    window_->Form().Radio("RadioGroupRenderInterval").SetItemIndex(interval);
    const QString folder = dir_.filePath(QString("frames-%1").arg(interval));
    std::string notice;
    QCOMPARE(pictures.StartRecording(folder.toStdString(), &notice), std::string());
    QVERIFY(notice.empty());
    QVERIFY(pictures.Mark()->isVisible());
    for (int k = 0; k < steps; ++k) {
      // Repaints of a step already shown (or of the start), as a menu closing or a redraw asks for them.
      if (interval == 0) {
        window_->Form().ButtonRenderNowClick();
        window_->BlitBitmap();
        window_->Form().FormActivate();
      }
      window_->Form().ButtonStepClick();
    }
    const int64_t taken = pictures.FramesTaken();
    QCOMPARE(taken, frames);
    const QImage last = Rgb(window_->Bitmap().Image());
    QCOMPARE(pictures.StopRecording(), std::string());
    QVERIFY(!pictures.Mark()->isVisible());
    QVERIFY(!pictures.RecordAction()->isChecked());
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), static_cast<qsizetype>(taken));
    QCOMPARE(Rgb(QImage(QString("%1/frame-%2.png").arg(folder).arg(taken, 6, 10, QChar('0')))), last);
    window_->Form().ButtonStepClick();  // no longer recording: no more frames
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), static_cast<qsizetype>(taken));
  }

  // While recording, the mark says how fast the run goes, and how fast it went just before when the film
  // slows it; a picture name of a kind not written here is refused, not written as a BMP.
  void recordingShowsTheRateAndStrangeNamesAreRefused() {
    PictureAndFilm& pictures = window_->Pictures();
    int64_t steps = 0;
    pictures.StepsMade = [&steps] { return steps; };
    steps = 500;
    pictures.SecondPassed();  // 500 steps/s before recording
    std::string notice;
    QCOMPARE(pictures.StartRecording(dir_.filePath("rate").toStdString(), &notice), std::string());
    steps += 40;
    pictures.SecondPassed();
    const QString text = pictures.Mark()->text();
    QVERIFY2(text.contains("40 steps/s") && text.contains("500 before recording"), qPrintable(text));
    QCOMPARE(pictures.StopRecording(), std::string());
    const QString jpg = dir_.filePath("btn.jpg");
    QVERIFY(!platform_.SaveBitmap(jpg.toStdString()).empty());
    QVERIFY(!QFile::exists(jpg));
  }

  void closingTheWindowFinishesTheFilm() {
    const QString folder = dir_.filePath("closed");
    std::string notice;
    QCOMPARE(window_->Pictures().StartRecording(folder.toStdString(), &notice), std::string());
    window_->Form().ButtonStepClick();
    window_->close();
    QVERIFY(!window_->Pictures().Recording());
    QVERIFY(!QDir(folder).entryList(QDir::Files).isEmpty());
  }

  // Ctrl+E and the panel's image button save through the platform: the kind
  // follows the name's extension, at the display's size.
  void panelPictureTakesItsKindFromTheName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("start");  // the first bytes of a file of that kind
    QTest::newRow("png") << "p.png" << QByteArray("\x89PNG");
    QTest::newRow("PNG, upper case") << "p2.PNG" << QByteArray("\x89PNG");
    QTest::newRow("bmp") << "p.bmp" << QByteArray("BM");
    QTest::newRow("svg") << "p.svg" << QByteArray("<?xml");
  }

  void panelPictureTakesItsKindFromTheName() {
    QFETCH(QString, name);
    QFETCH(QByteArray, start);
    window_->Form().ButtonStepClick();
    const QString path = dir_.filePath(name);
    QCOMPARE(platform_.SaveBitmap(path.toStdString()), std::string());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(start.size()), start);
    if (!name.endsWith(".svg")) {
      QCOMPARE(QImage(path).size(), QSize(400, 300));
    } else {
      QSvgRenderer svg(path);
      QVERIFY(svg.isValid());
      QCOMPARE(svg.defaultSize(), QSize(400, 300));
    }
  }

  // The red mark stays above everything else on the window, the panel included.
  void recordingMarkIsOnTop() {
    QWidget* panel = window_->PanelHolder();
    std::string notice;
    QCOMPARE(window_->Pictures().StartRecording(dir_.filePath("top").toStdString(), &notice), std::string());
    QLabel* mark = window_->Pictures().Mark();
    window_->Form().Find("GroupBoxControls")->SetPosition(mark->x() - 20, 0);
    QVERIFY(panel->geometry().intersects(mark->geometry()));
    window_->Form().ButtonStepClick();
    QCOMPARE(window_->childAt(mark->geometry().center()), mark);
    QCOMPARE(window_->Pictures().StopRecording(), std::string());
  }

  void savedPicturesFollowTheExtensionAndScale() {
    window_->Form().ButtonStepClick();
    PictureAndFilm& pictures = window_->Pictures();
    const std::string png = dir_.filePath("w.png").toStdString(), big = dir_.filePath("w4.png").toStdString();
    QCOMPARE(pictures.SavePictureTo(png, 1), std::string());
    QCOMPARE(pictures.SavePictureTo(big, 4), std::string());
    QCOMPARE(Rgb(QImage(QString::fromStdString(png))), Rgb(window_->Bitmap().Image()));
    QCOMPARE(QImage(QString::fromStdString(big)).size(), QSize(1600, 1200));
    QVERIFY(!pictures.SavePictureTo(dir_.filePath("w.svg").toStdString(), 0).empty());
  }
};

}  // namespace swarm

QTEST_MAIN(swarm::PictureFilmTest)
#include "picture_film_test.moc"
