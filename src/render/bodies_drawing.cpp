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
  DrawDisc(canvas, SpectrumColor(t, static_cast<float>(w.ColorRange * 2.7_r), 2), jupiter.X, jupiter.Y, 2);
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

RuleBodiesInputs BodiesInputsOf(const World& w) {
  // Only the fields the rule in force draws from; the others stay as made, so
  // they cannot tell two equal drawings apart. Reals compare by value: the
  // only equal values of other bits, 0 and -0, truncate alike once a radius is added.
  RuleBodiesInputs in;
  in.Rule = w.RuleIndex;
  auto place = [&](int k, const Agent& body) {
    in.X[k] = body.X;
    in.Y[k] = body.Y;
  };
  switch (w.RuleIndex) {
    case 18:
      place(0, w.SingleSun);
      break;
    case 19:
      place(0, w.TwinSunA);
      place(1, w.TwinSunB);
      break;
    case 20:
    case 21:
      place(0, w.SystemSun);
      place(1, w.AgentTable[0]);
      place(2, w.AgentTable[1]);
      in.Iteration = w.IterationCount;
      in.ColourRange = w.ColorRange;
      break;
    default:
      break;
  }
  return in;
}

}  // namespace swarm
