// The line "swarmsim --fps" prints once a second: frames shown, steps made and
// iterations counted per second, and the share of one core the program used.
#pragma once

#include <QString>
#include <cstdint>

namespace swarm {

class MainWindow;

struct RateSample {
  int64_t Frames = 0;      // copies of the bitmap the display presented
  int64_t Steps = 0;       // steps the world made
  int32_t Iterations = 0;  // the "Itns" counter, which a run advances by two a step
  double CpuSeconds = 0;   // processor time the program used
};

RateSample TakeRateSample(MainWindow& window, double cpuSeconds);

// The rates between two samples taken seconds apart.
QString RateLine(const RateSample& before, const RateSample& after, double seconds);

}  // namespace swarm
