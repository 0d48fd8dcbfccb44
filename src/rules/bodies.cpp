#include "rules/bodies.h"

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

void PlaceMarsAndJupiter(World& w) {
  Agent& mars = w.AgentTable[0];
  mars.X = w.SunX;
  mars.Y = w.SunY + 50 + w.SunY * 0.1357142857142857L;
  mars.PrevX = mars.X;
  mars.PrevY = mars.Y;
  mars.DX = -2.844L;
  mars.DY = 0;

  Agent& jupiter = w.AgentTable[1];
  jupiter.X = w.SunX;
  jupiter.Y = w.SunY + 50 + w.SunY * 0.6871428571428572L;
  jupiter.PrevX = jupiter.X;
  jupiter.PrevY = jupiter.Y;
  jupiter.DX = -1.54L;
  jupiter.DY = 0;
}

}  // namespace swarm
