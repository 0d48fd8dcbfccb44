// The window's pictures and films on the offscreen platform: the "Record"
// toggle takes exactly the frames the display shows and marks the window
// while it runs; "Save Picture..." writes the display by extension and scale.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "app/display_widget.h"
#include "app/main_window.h"
#include "app/picture_film.h"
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
    // The world has stepped since the last save, so closing asks first: the user agrees.
    window_->AskToQuit = [](const QString&) { return true; };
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

  // Each step at render interval 1 shows one frame; the film holds them all,
  // the last exactly the bitmap, and the mark shows only while recording.
  void recordingTakesEveryShownFrame() {
    PictureAndFilm& pictures = window_->Pictures();
    const QString folder = dir_.filePath("frames");
    std::string notice;
    QCOMPARE(pictures.StartRecording(folder.toStdString(), &notice), std::string());
    QVERIFY(notice.empty());
    QVERIFY(pictures.Mark()->isVisible());
    for (int k = 0; k < 5; ++k) window_->Form().ButtonStepClick();
    const int64_t taken = pictures.FramesTaken();
    QVERIFY(taken >= 5);
    const QImage last = Rgb(window_->Bitmap().Image());
    QCOMPARE(pictures.StopRecording(), std::string());
    QVERIFY(!pictures.Mark()->isVisible());
    QVERIFY(!pictures.RecordAction()->isChecked());
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), static_cast<qsizetype>(taken));
    QCOMPARE(Rgb(QImage(QString("%1/frame-%2.png").arg(folder).arg(taken, 6, 10, QChar('0')))), last);
    window_->Form().ButtonStepClick();  // no longer recording: no more frames
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), static_cast<qsizetype>(taken));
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
