// The display during a run: its updates leave the panel floating over it
// unpainted, and it copies the bitmap at most once a frame of the screen,
// the last copy asked for always arriving.
#include <QApplication>
#include <QtTest>

#include "app/display_widget.h"
#include "app/main_window.h"
#include "app/qt_platform.h"

namespace swarm {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class DisplayTest : public QObject {
  Q_OBJECT

 private:
  QtPlatform platform_;
  std::unique_ptr<MainWindow> window_;

  DisplayWidget& display() { return *window_->Display(); }
  QWidget* panel() { return window_->WidgetFor("GroupBoxControls"); }

 private slots:
  void init() {
    QApplication::setFont(MainWindow::BaseFont());
    window_ = std::make_unique<MainWindow>(platform_, QSize(1200, 1000), 1);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void cleanup() {
    window_.reset();
    platform_.Attach(nullptr);
  }

  void copiesDoNotRepaintThePanel() {
    PaintCounter counter;
    QCoreApplication::processEvents();
    panel()->installEventFilter(&counter);
    const int64_t before = display().FramesPresented();
    // Copies as the steps of a run make them; waiting lets the put-off ones land.
    for (int k = 0; k < 5; ++k) {
      window_->BlitBitmap();
      QTest::qWait(30);
    }
    QVERIFY(display().FramesPresented() > before);
    QCOMPARE(counter.paints, 0);
    // With the panel hidden the whole display is updated, and it shows again intact.
    window_->PanelHolder()->hide();
    window_->BlitBitmap();
    window_->PanelHolder()->show();
    QTRY_VERIFY(counter.paints > 0);
    panel()->removeEventFilter(&counter);
  }

  void copiesComeAtMostOnceAFrameAndTheLastOneArrives() {
    QTest::qWait(50);
    const int64_t before = display().FramesPresented();
    for (int k = 0; k < 10; ++k) window_->BlitBitmap();
    // Ten asks within a frame: one copy now, the rest as one when the frame is due.
    QCOMPARE(display().FramesPresented(), before + 1);
    QTRY_COMPARE(display().FramesPresented(), before + 2);
    QTest::qWait(50);
    QCOMPARE(display().FramesPresented(), before + 2);
    // Blanking drops the copy put off, which would bring the picture back.
    window_->BlitBitmap();
    window_->BlitBitmap();
    window_->BlankDisplayNow();
    QTest::qWait(60);
    QCOMPARE(display().FramesPresented(), before + 3);
  }
};

}  // namespace swarm

QTEST_MAIN(swarm::DisplayTest)
#include "display_test.moc"
