#include "render/colour_schemes.h"

#include <cmath>

#include "sim/kinematics.h"

namespace swarm {

namespace {

// A channel keeps only the low 8 bits of its truncated value, so out-of-range
// values wrap instead of saturating.
int32_t Channel(float v) { return static_cast<int32_t>(TruncToInt64(v) & 0xFF); }

// Subtracts range while value exceeds it. For values so large that a float
// subtraction no longer changes them, the reduction is finished in double with
// the same result a long run of subtractions converges to.
float ReduceByRange(float value, float range) {
  // A range is never negative here; refusing one keeps the loop finite whatever comes in.
  if (!(value > range) || !(range > 0)) return value;  // also leaves NaN alone
  if (std::isinf(value)) return range;
  if (std::isinf(range)) return value;
  // Straight subtraction while it stays cheap and exact to the float results.
  for (int i = 0; i < 4096 && value > range; ++i) {
    const float next = value - range;
    if (next == value) break;
    value = next;
  }
  if (!(value > range)) return value;
  // Many more subtractions would be needed: take the exact remainder. (Subtracting a
  // rounded multiple instead can leave a remainder of 1e22 or a negative one, and a
  // loop over what is left would then never end.)
  double v = std::fmod(static_cast<double>(value), static_cast<double>(range));
  if (v <= 0) v += range;  // keep it in (0, range], as repeated subtraction would
  return static_cast<float>(v);
}

}  // namespace

Colour SpectrumColor(float value, float range, int32_t band) {
  if (range == 0) range = 1;
  value = ReduceByRange(value, range);
  float e;
  if (band == 0) {
    e = value * 1792.0f / range;
  } else {
    e = value * 255.0f / range + static_cast<float>((band - 1) * 256);
  }
  int32_t r, g, b;
  if (std::isnan(e)) e = 0;
  if (e < 256) {
    r = 0;
    g = 0;
    b = TruncToInt64(e) < 230 ? 230 : Channel(e);
  } else if (e < 512) {
    r = 0;
    g = Channel(e - 256);
    b = 255;
  } else if (e < 768) {
    r = 0;
    g = 255;
    b = Channel(255 - (e - 512));
  } else if (e < 1024) {
    r = Channel(e - 768);
    g = 255;
    b = 0;
  } else if (e < 1280) {
    r = 255;
    g = Channel(255 - (e - 1024));
    b = 0;
  } else if (e < 1536) {
    r = 255;
    g = 0;
    b = Channel(e - 1280);
  } else {
    r = 255;
    g = Channel(e - 1537);
    b = 255;
  }
  return r + 256 * g + 65536 * b;
}

Colour GrayColor(float value, float range) {
  if (range == 0) range = 1;
  if (value > range) value = value - range;
  const float g = value * 255.0f / range;
  const int32_t level = Channel(g);
  return level * 0x010101;
}

Colour SchemeColour(const World& w, int32_t a) {
  const Agent& ag = w.AgentTable[a];
  // Worked out only for the schemes that show them: every agent is coloured every step.
  auto speed = [&ag] { return Speed(ag); };
  auto heading = [&ag] { return Heading(ag); };
  const float range = static_cast<float>(w.ColorRange);
  const int32_t band = w.SpectrumBand;
  switch (w.ColorMode) {
    case kColorAssigned:
      return ag.Color;
    case kColorSpeedSpectrum:
      return SpectrumColor(static_cast<float>(speed() * 300 + 50), range, band);
    case kColorSpeedGrays:
      return GrayColor(static_cast<float>(speed() * 300 + 50), range);
    case kColorTimeSpectrumSync:
      return SpectrumColor(static_cast<float>(w.ColorClock), range, band);
    case kColorTimeGraysSync:
      return GrayColor(static_cast<float>(w.ColorClock), range);
    case kColorTimeSpectrumAsync:
      return SpectrumColor(static_cast<float>(static_cast<int32_t>(
                               static_cast<uint32_t>(ag.Tag) * 5u + static_cast<uint32_t>(w.ColorClock))),
                           range, band);
    case kColorTimeGraysAsync:
      return GrayColor(static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(ag.Tag) * 5u +
                                                               static_cast<uint32_t>(w.ColorClock))),
                       range);
    case kColorDirectionSpectrum:
      return SpectrumColor(static_cast<float>((heading() + 3) * 100), 628, band);
    case kColorDirectionGrays:
      return GrayColor(static_cast<float>((heading() + 3) * 100), 628);
    case kColorNeighboursSpectrum:
      return SpectrumColor(static_cast<float>(w.NeighborCount), static_cast<float>(w.MaxNeighborCount), band);
    case kColorNeighboursGrays:
      return GrayColor(static_cast<float>(w.NeighborCount), static_cast<float>(w.MaxNeighborCount));
    case kColorTagSpectrum:
      return SpectrumColor(static_cast<float>(ag.Tag), static_cast<float>(w.Population), band);
    case kColorTagGrays:
      return GrayColor(static_cast<float>(ag.Tag), static_cast<float>(w.Population));
    default:
      return w.CurrentColor;
  }
}

}  // namespace swarm
