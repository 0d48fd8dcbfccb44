// The fixed suns and the two planets of the gravitation rules, drawn after
// each agent's rule while those rules are in force.
#pragma once

#include "render/canvas.h"
#include "sim/world.h"

namespace swarm {

constexpr Colour kSunYellow = 0x00FFFF;  // red 255, green 255, blue 0

// A filled yellow disc of radius 10 around the sun at (x, y).
void DrawSun(Canvas& canvas, Real x, Real y);

// Mars and Jupiter as small discs at agents 0 and 1, in spectrum colours that
// change with IterationCount.
void DrawPlanets(const World& w, Canvas& canvas);

// The bodies of the rule in force (18: the sun; 19: the twin suns; 20 and 21:
// the sun and both planets); nothing for the other rules.
void DrawRuleBodies(const World& w, Canvas& canvas);

// Whether the rule in force has bodies DrawRuleBodies paints.
bool HasRuleBodies(const World& w);

// Everything of the world DrawRuleBodies reads. Two equal values make the same
// calls, so a caller may replay the calls it saw last instead of drawing again.
struct RuleBodiesInputs {
  int32_t Rule = -1;
  Real X[3] = {0, 0, 0}, Y[3] = {0, 0, 0};  // the bodies' places, in drawing order
  int32_t Iteration = 0;                     // the planets' colours change with it...
  int32_t ColourRange = 0;                   // ...and with the colour range
  bool operator==(const RuleBodiesInputs&) const = default;
};
RuleBodiesInputs BodiesInputsOf(const World& w);

}  // namespace swarm
