/*
 * Samples the display's, controller's and world's counters along with the given processor time,
 * and turns two samples into one line of per-second rates.
 */
#include "app/rate_report.h"

#include "app/display_widget.h"
#include "app/main_window.h"

namespace swarm {

RateSample TakeRateSample(MainWindow& window, double cpuSeconds) {
  RateSample s;
  s.Frames = window.Display()->FramesPresented();
  s.Steps = window.Form().StepsMade();
  s.Iterations = window.Form().world().IterationCount;
  s.CpuSeconds = cpuSeconds;
  return s;
}

QString RateLine(const RateSample& before, const RateSample& after, double seconds) {
  // When no time has passed, the line is empty and nothing is divided by zero.
  if (seconds <= 0) return {};
  // The iteration counter wraps like the 32-bit integer it is.
  const auto iterations = static_cast<uint32_t>(after.Iterations) - static_cast<uint32_t>(before.Iterations);
  return QStringLiteral("swarmsim: %1 frames/s  %2 steps/s  %3 iterations/s  %4% of a core")
      .arg(static_cast<double>(after.Frames - before.Frames) / seconds, 0, 'f', 1)
      .arg(static_cast<double>(after.Steps - before.Steps) / seconds, 0, 'f', 1)
      .arg(static_cast<double>(iterations) / seconds, 0, 'f', 1)
      .arg(100.0 * (after.CpuSeconds - before.CpuSeconds) / seconds, 0, 'f', 0);
}

}  // namespace swarm
