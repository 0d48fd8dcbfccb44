#include "render/agent_drawing.h"

#include <cmath>

#include "render/colour_schemes.h"
#include "sim/kinematics.h"

namespace swarm {

namespace {

constexpr Colour kRed = 0x0000FF;

// The triangle pointing along the velocity, scaled by s, with an extra shift
// added to each x before truncation (the right stereo image).
std::array<IntPoint, 3> TriangleOutline(const Agent& ag, Real s, Real shift) {
  const Real x = ag.X, y = ag.Y, dx = ag.DX, dy = ag.DY;
  return {{
      {TruncToInt32(x + dx * s + shift), TruncToInt32(y + dy * s)},
      {TruncToInt32(x - (dx - 0.5_r * dy) * s + shift), TruncToInt32(y - (dy + 0.5_r * dx) * s)},
      {TruncToInt32(x - (dx + 0.5_r * dy) * s + shift), TruncToInt32(y - (dy - 0.5_r * dx) * s)},
  }};
}

// AgentSize over the speed, stored as a float. An agent at rest has no
// direction: its scale is 0 and its outline collapses to its position, so it
// shows as a single point instead of dividing by zero.
float FixedScale(const World& w, const Agent& ag) {
  const Real speed = Speed(ag);
  if (speed == 0) return 0.0f;
  const Real s = w.AgentSize / speed;
  // Beyond float range the float conversion is undefined; a scale that large
  // already places the points far outside any world.
  if (!(Abs(s) <= 3.0e38_r)) return IsNan(s) ? 0.0f : 3.0e38f;
  return static_cast<float>(s);
}

void DrawStereoPair(World& w, Canvas& canvas, Agent& ag) {
  ag.DrawScale = FixedScale(w, ag);
  ag.TrianglePoints = TriangleOutline(ag, ag.DrawScale, 0);
  canvas.SetPenColor(kRed);
  canvas.SetBrush(w.CurrentColor, false);
  canvas.Polygon(ag.TrianglePoints.data(), 3);
  // A depth divisor of 0 would throw the cyan image to infinity; no control
  // produces one, but a loaded or scripted value might.
  const Real divisor = w.Depth3D == 0 ? 1 : w.Depth3D;
  const Real shift = (w.WorldHeight / 2 - ag.Z) / divisor;
  ag.StereoPoints = TriangleOutline(ag, ag.DrawScale, shift);
  canvas.SetPenColor(w.CyanColor);
  canvas.SetBrush(w.CurrentColor, false);
  canvas.Polygon(ag.StereoPoints.data(), 3);
}

}  // namespace

void DrawAgent(World& w, Canvas& canvas, int32_t a) {
  Agent& ag = w.AgentTable[a];
  if (ag.Hidden) return;
  if (w.Stereo3D) {
    DrawStereoPair(w, canvas, ag);
    return;
  }
  w.CurrentColor = SchemeColour(w, a);
  Colour pen = kBlack;
  if (w.OutlineMode == 1) pen = w.CurrentColor;
  if (w.OutlineMode == 2) pen = w.PreviousColor;
  canvas.SetPenColor(pen);
  w.PreviousColor = w.CurrentColor;
  Colour brush = w.CurrentColor;
  if (w.MusicOn && (ag.Tag == w.Player1Agent || ag.Tag == w.Player2Agent)) brush = kWhite;
  canvas.SetBrush(brush, true);
  if (w.TrackOn && ag.Tag != w.TrackedAgent) ag.Hidden = 1;

  const Real size = w.AgentSize;
  switch (w.ShapeMode) {
    case kShapeFixedTriangle:
      ag.DrawScale = FixedScale(w, ag);
      ag.TrianglePoints = TriangleOutline(ag, ag.DrawScale, 0);
      canvas.Polygon(ag.TrianglePoints.data(), 3);
      break;
    case kShapeVariableTriangle:
      ag.TrianglePoints = TriangleOutline(ag, size, 0);
      canvas.Polygon(ag.TrianglePoints.data(), 3);
      break;
    case kShapeSquare:
      ag.SquarePoints = {{
          {TruncToInt32(ag.X + size), TruncToInt32(ag.Y + size)},
          {TruncToInt32(ag.X - size), TruncToInt32(ag.Y + size)},
          {TruncToInt32(ag.X - size), TruncToInt32(ag.Y - size)},
          {TruncToInt32(ag.X + size), TruncToInt32(ag.Y - size)},
      }};
      canvas.Polygon(ag.SquarePoints.data(), 4);
      break;
    case kShapeThinLine:
      canvas.Line({TruncToInt32(ag.PrevX), TruncToInt32(ag.PrevY)}, {TruncToInt32(ag.X), TruncToInt32(ag.Y)});
      break;
    default:
      break;
  }
}

void EraseAgent(World& w, Canvas& canvas, int32_t a) {
  Agent& ag = w.AgentTable[a];
  const bool triangle = w.ShapeMode == kShapeFixedTriangle || w.ShapeMode == kShapeVariableTriangle;
  const bool square = w.ShapeMode == kShapeSquare;
  if (!w.Stereo3D && !triangle && !square) return;
  canvas.SetPenColor(w.EraseColor);
  canvas.SetBrush(w.EraseColor, true);
  if (w.Stereo3D) {
    canvas.Polygon(ag.TrianglePoints.data(), 3);
    canvas.Polygon(ag.StereoPoints.data(), 3);
  }
  if (triangle) canvas.Polygon(ag.TrianglePoints.data(), 3);
  if (square) canvas.Polygon(ag.SquarePoints.data(), 4);
}

}  // namespace swarm
