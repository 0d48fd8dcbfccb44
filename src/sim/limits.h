// The program's outer limits, each named once: the readers, the options and the
// writers all check against these.
#pragma once

#include <cstdint>

namespace swarm {

// A side of the world in pixels: the largest screen the program was made for, many times over.
constexpr int32_t kMaxWorldSide = 16384;

// Steps, passes and pumps one option may ask for.
constexpr int64_t kMaxSteps = INT32_MAX;

// A full population file of 700 agents is about 30 KB; anything far larger is not one.
constexpr int64_t kMaxPopulationFileBytes = 4 << 20;
// A larger world's file: an agent's line takes at most about 110 bytes.
constexpr int64_t MaxPopulationFileBytes(int32_t capacity) {
  return kMaxPopulationFileBytes > int64_t{capacity} * 256 ? kMaxPopulationFileBytes
                                                           : int64_t{capacity} * 256;
}

// A session of 700 agents with a 1920x1080 picture of trails takes 1-2 MB; even a
// 1920x1080 picture with no two neighbours alike (about 23 MB of runs) stays below this.
constexpr int64_t kMaxSessionBytes = 64ll << 20;
// A larger world's session: a slot written takes about 1.3 KB.
constexpr int64_t MaxSessionBytes(int32_t slotCount) { return kMaxSessionBytes + int64_t{slotCount} * 2048; }

// Pixels one picture (the display, or a written image at its scale) may hold: the
// largest world at scale 1. Four bytes each, so 1 GiB.
constexpr int64_t kMaxPicturePixels = int64_t{kMaxWorldSide} * kMaxWorldSide;

// An edit box's text in bytes: Qt's line edit takes 32767 UTF-16 units, at most 4 bytes
// of UTF-8 for each.
constexpr int64_t kMaxEditTextBytes = 4 * 32767;

// A sweep plan file or a merged results table read back for a plot.
constexpr int64_t kMaxPlanBytes = 1 << 20;
constexpr int64_t kMaxResultsCsvBytes = 256ll << 20;

}  // namespace swarm
