// The display: shows the last copy of the off-screen bitmap, the measure lines
// drawn on it, and the obstacle rectangles above it.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "sim/world.h"

namespace swarm {

class DisplayWidget : public QWidget {
  Q_OBJECT
 public:
  DisplayWidget(const World& world, QWidget* parent);

  // Black at once, until the next copy.
  void Blank();
  // Copies the bitmap into what the display shows, at most once a frame of
  // the screen: a copy asked for sooner is made when the frame is due, from
  // Source (the bitmap as it then stands), with the lines drawn since.
  void Copy(const QImage& bitmap);
  // A white line on the display itself; the bitmap never holds it.
  void DrawLine(int32_t y, int32_t width);

  // The widget floating over the display (the panel): while it is shown, the
  // display's updates leave its area alone, so it is not painted again.
  void SetCover(QWidget* cover) { cover_ = cover; }
  // The bitmap as it stands, for a copy made late.
  std::function<const QImage&()> Source;
  // Frames presented so far: copies of the bitmap made (for the frame rate).
  int64_t FramesPresented() const { return framesPresented_; }

  // Mouse presses (the second press of a double-click included) and moves on
  // the display, in display coordinates.
  std::function<void(QMouseEvent*)> OnMousePress;
  std::function<void(QMouseEvent*)> OnMouseMove;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // Schedules a repaint of the display outside the cover.
  void UpdateUncovered();
  void CopyNow(const QImage& bitmap);
  void LateCopy();
  qint64 FrameNs() const;
  // A copy made at now: when the next one is due.
  void NextFrame(qint64 now);

  const World& world_;
  QImage shown_;
  QPointer<QWidget> cover_;
  QElapsedTimer clock_;      // started at the first copy
  qint64 nextFrameNs_ = 0;   // when, on clock_, the next copy is due
  QTimer lateCopy_;          // due when a copy was asked for too soon
  struct Line {
    int32_t Y, Width;
  };
  std::vector<Line> lateLines_;  // lines drawn after a copy put off
  int64_t framesPresented_ = 0;
};

}  // namespace swarm
