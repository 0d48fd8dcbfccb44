// The visible side of the display: what the step and the redraw need from the
// window besides the off-screen canvas. The controller implements it on the
// platform; tests use a recording one.
#pragma once

#include <cstdint>

namespace swarm {

class Presenter {
 public:
  virtual ~Presenter() = default;

  // Repaint the display from its black background at once (it stays blank until the next blit).
  virtual void BlankDisplay() = 0;
  // Copy the whole off-screen bitmap onto the display at (0, 0).
  virtual void BlitDisplay() = 0;
  // Draw a white horizontal line on the display itself (not the bitmap) from (0, y) to (width, y).
  virtual void DrawMeasureLine(int32_t y, int32_t width) = 0;
  // Show the counters in "Itns" and "Evolved Agents", with thousands separators.
  virtual void ShowCounters(int32_t iterations, int32_t evolved) = 0;
  // Block for ms milliseconds (the pause after a step).
  virtual void Pause(int32_t ms) = 0;
};

}  // namespace swarm
