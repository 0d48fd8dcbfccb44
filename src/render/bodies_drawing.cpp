#include "render/bodies_drawing.h"

#include "render/colour_schemes.h"

namespace swarm {
namespace {

// A disc whose box runs from (x - r, y - r) to (x + r, y + r), each corner truncated.
void DrawDisc(Canvas& canvas, Colour c, Real x, Real y, int32_t r) {
  canvas.SetPenColor(c);
  canvas.SetBrush(c, true);
  canvas.Ellipse(TruncToInt32(x - r), TruncToInt32(y - r), TruncToInt32(x + r), TruncToInt32(y + r));
}

}  // namespace

void DrawSun(Canvas& canvas, Real x, Real y) { DrawDisc(canvas, kSunYellow, x, y, 10); }

void DrawPlanets(const World& w, Canvas& canvas) {
  const Agent& mars = w.AgentTable[0];
  const Agent& jupiter = w.AgentTable[1];
  const auto t = static_cast<float>(w.IterationCount);
  DrawDisc(canvas, SpectrumColor(t, static_cast<float>(w.ColorRange), 5), mars.X, mars.Y, 2);
  DrawDisc(canvas, SpectrumColor(t, static_cast<float>(w.ColorRange * 2.7L), 2), jupiter.X, jupiter.Y, 2);
}

void DrawRuleBodies(const World& w, Canvas& canvas) {
  switch (w.RuleIndex) {
    case kRuleOrbitOneSun:
      DrawSun(canvas, w.SingleSun.X, w.SingleSun.Y);
      break;
    case kRuleOrbitTwinSuns:
      DrawSun(canvas, w.TwinSunA.X, w.TwinSunA.Y);
      DrawSun(canvas, w.TwinSunB.X, w.TwinSunB.Y);
      break;
    case kRuleOrbitSunHeavyPlanets:
    case kRuleOrbitSunLightPlanets:
      DrawSun(canvas, w.SystemSun.X, w.SystemSun.Y);
      DrawPlanets(w, canvas);
      break;
    default:
      break;
  }
}

bool HasRuleBodies(const World& w) {
  return w.RuleIndex >= kRuleOrbitOneSun && w.RuleIndex <= kRuleOrbitSunLightPlanets;
}

}  // namespace swarm
