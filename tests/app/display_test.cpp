// The display widget on the offscreen platform: what it paints is the last
// copy of the bitmap pixel for pixel, black where the bitmap does not reach,
// and the visible obstacles above it.
#include <QApplication>
#include <QImage>
#include <QtTest>

#include "app/display_widget.h"

namespace swarm {

class DisplayTest : public QObject {
  Q_OBJECT

 private:
  // A bitmap no two neighbouring pixels of which share a colour.
  static QImage Pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        image.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x + y) * 13 % 256));
    return image;
  }

  // What one paint event leaves on a surface that held something else before.
  static QImage Painted(DisplayWidget& display) {
    QImage target(display.size(), QImage::Format_RGB32);
    target.fill(qRgb(1, 2, 3));
    display.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
    return target;
  }

 private slots:
  void showsTheCopyAndBlackBeyondIt() {
    World world;
    DisplayWidget display(world, nullptr);
    display.resize(64, 48);
    const QImage bitmap = Pattern(50, 30);
    display.Copy(bitmap);
    const QImage shown = Painted(display);
    QCOMPARE(shown.size(), QSize(64, 48));
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        const QRgb expected = x < 50 && y < 30 ? bitmap.pixel(x, y) : qRgb(0, 0, 0);
        QVERIFY2(shown.pixel(x, y) == expected, qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
      }
    }
  }

  void laterCopiesReplaceEarlierOnesAndBlankClears() {
    World world;
    DisplayWidget display(world, nullptr);
    display.resize(40, 40);
    QImage first(40, 40, QImage::Format_RGB32);
    first.fill(qRgb(200, 10, 10));
    display.Copy(first);
    const QImage second = Pattern(40, 40);
    display.Copy(second);
    first.fill(qRgb(0, 0, 255));  // the display keeps its own copy
    QCOMPARE(Painted(display), second);
    display.Blank();
    const QImage blank = Painted(display);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) QCOMPARE(blank.pixel(x, y), qRgb(0, 0, 0));
  }

  void visibleObstaclesStandAboveTheBitmap() {
    World world;
    world.Obstacles[0] = {5, 6, 10, 8, true};
    world.Obstacles[1] = {30, 30, 5, 5, false};
    DisplayWidget display(world, nullptr);
    display.resize(40, 40);
    const QImage bitmap = Pattern(40, 40);
    display.Copy(bitmap);
    const QImage shown = Painted(display);
    QCOMPARE(shown.pixel(5, 6), qRgb(0, 0, 0));            // outline
    QCOMPARE(shown.pixel(9, 10), qRgb(0x80, 0x80, 0x80));  // inside
    QCOMPARE(shown.pixel(32, 32), bitmap.pixel(32, 32));   // hidden obstacle: the bitmap shows
  }
};

}  // namespace swarm

QTEST_MAIN(swarm::DisplayTest)
#include "display_test.moc"
