/*
 * Records calls made between BeginGroup and EndGroup and holds each ended group back until the
 * next group ends. If that next group makes the same calls from the same pen and brush it relies
 * on, the held group is dropped and the target only gets the state it would have left; otherwise
 * the held group is played. Calls outside groups go straight to the target while nothing is held,
 * and otherwise wait in after_ so their order is kept; Finish must run before the picture is read.
 */
#include "render/coalescing_canvas.h"

#include <utility>

namespace swarm {

void CoalescingCanvas::Calls::Clear() {
  Ops.clear();
  Points.clear();
}

bool CoalescingCanvas::Calls::SameAs(const Calls& other) const {
  return UsedStart() == other.UsedStart() && Ops == other.Ops && Points == other.Points;
}

// Walks the ops up to the first paint and forgets each part they set: a group that starts with
// SetPenColor and then paints never shows the pen it began with, so two such groups still match. A
// part set only after a paint keeps its start value, because that paint used it.
CoalescingCanvas::State CoalescingCanvas::Calls::UsedStart() const {
  // A part set before the first paint does not matter where the group starts.
  State used = Start;
  for (const Op& op : Ops) {
    if (op.Type == Kind::Pen) {
      used.PenKnown = false;
      used.Pen = 0;
    } else if (op.Type == Kind::Width) {
      used.WidthKnown = false;
      used.Width = 0;
    } else if (op.Type == Kind::Brush) {
      used.BrushKnown = false;
      used.Brush = 0;
      used.Solid = false;
    } else {
      break;
    }
  }
  return used;
}

void CoalescingCanvas::BeginGroup() {
  inGroup_ = true;
  group_.Clear();
  group_.Start = state_;
}

void CoalescingCanvas::EndGroup() {
  inGroup_ = false;
  group_.End = state_;
  if (held_) {
    // A match means this group paints everything the held group painted again, after the calls in
    // between, so the held group is dropped.
    if (heldGroup_.SameAs(group_)) {
      // Everything after the held group ran from the pen and brush it left.
      Sync(heldGroup_.End);
      ++leftOut_;
    } else {
      Play(heldGroup_);
    }
    // The calls made between the two groups always reach the target, in their order, after the
    // held group or the state it left.
    Play(after_);
  }
  // The ended group becomes the held one; the old held buffers go to group_, which the next
  // BeginGroup clears.
  std::swap(heldGroup_, group_);
  after_.Clear();
  held_ = true;
}

bool CoalescingCanvas::RepeatGroup() {
  // Refused while a group is open, because BeginGroup would throw away the calls being recorded.
  if (!held_ || inGroup_) return false;
  BeginGroup();
  // What recording each call would have done: the state follows them, the calls are kept.
  for (const Op& op : heldGroup_.Ops) Apply(state_, op);
  group_.Ops = heldGroup_.Ops;
  group_.Points = heldGroup_.Points;
  EndGroup();
  return true;
}

void CoalescingCanvas::Finish() {
  if (!held_) return;
  Play(heldGroup_);
  Play(after_);
  after_.Clear();
  held_ = false;
}

void CoalescingCanvas::Apply(State& s, const Op& op) const {
  switch (op.Type) {
    case Kind::Pen:
      s.PenKnown = true;
      s.Pen = static_cast<Colour>(op.V[0]);
      break;
    case Kind::Width:
      s.WidthKnown = true;
      s.Width = op.V[0];
      break;
    case Kind::Brush:
      s.BrushKnown = true;
      s.Brush = static_cast<Colour>(op.V[0]);
      s.Solid = op.V[1] != 0;
      break;
    default:
      break;
  }
}

// state_ is updated whether the call is passed on or recorded. A polygon's points are copied into
// the buffer's shared Points, and V[0] is rewritten to their offset there, so the caller's array
// is not needed after the call.
void CoalescingCanvas::Add(const Op& op, const IntPoint* points, int count) {
  Apply(state_, op);
  Calls* into = inGroup_ ? &group_ : (held_ ? &after_ : nullptr);
  if (into == nullptr) {
    PlayOp(op, points);
    return;
  }
  Op kept = op;
  if (op.Type == Kind::Polygon) {
    kept.V[0] = static_cast<int32_t>(into->Points.size());
    into->Points.insert(into->Points.end(), points, points + count);
  }
  into->Ops.push_back(kept);
}

void CoalescingCanvas::Play(const Calls& calls) {
  for (const Op& op : calls.Ops)
    PlayOp(op, op.Type == Kind::Polygon ? calls.Points.data() + op.V[0] : nullptr);
}

// given_ follows every call actually sent, so Sync can later send only what differs.
void CoalescingCanvas::PlayOp(const Op& op, const IntPoint* points) {
  Apply(given_, op);
  switch (op.Type) {
    case Kind::Pen:
      target_.SetPenColor(static_cast<Colour>(op.V[0]));
      break;
    case Kind::Width:
      target_.SetPenWidth(op.V[0]);
      break;
    case Kind::Brush:
      target_.SetBrush(static_cast<Colour>(op.V[0]), op.V[1] != 0);
      break;
    case Kind::Polygon:
      target_.Polygon(points, op.V[1]);
      break;
    case Kind::Line:
      target_.Line(IntPoint{op.V[0], op.V[1]}, IntPoint{op.V[2], op.V[3]});
      break;
    case Kind::Ellipse:
      target_.Ellipse(op.V[0], op.V[1], op.V[2], op.V[3]);
      break;
    case Kind::FillRect:
      target_.FillRect(op.V[0], op.V[1], op.V[2], op.V[3]);
      break;
  }
}

// Unknown parts of s are not sent; given_ then takes all of s, unknown parts included.
void CoalescingCanvas::Sync(const State& s) {
  if (s.PenKnown && (!given_.PenKnown || given_.Pen != s.Pen)) target_.SetPenColor(s.Pen);
  if (s.WidthKnown && (!given_.WidthKnown || given_.Width != s.Width)) target_.SetPenWidth(s.Width);
  if (s.BrushKnown && (!given_.BrushKnown || given_.Brush != s.Brush || given_.Solid != s.Solid))
    target_.SetBrush(s.Brush, s.Solid);
  given_ = s;
}

void CoalescingCanvas::SetPenColor(Colour c) { Add({Kind::Pen, {static_cast<int32_t>(c), 0, 0, 0}}); }

void CoalescingCanvas::SetPenWidth(int32_t width) { Add({Kind::Width, {width, 0, 0, 0}}); }

void CoalescingCanvas::SetBrush(Colour c, bool solid) {
  Add({Kind::Brush, {static_cast<int32_t>(c), solid ? 1 : 0, 0, 0}});
}

void CoalescingCanvas::Polygon(const IntPoint* points, int count) {
  // A negative count is kept as zero so the points copied form an empty range.
  if (count < 0) count = 0;
  Add({Kind::Polygon, {0, count, 0, 0}}, points, count);
}

void CoalescingCanvas::Line(IntPoint a, IntPoint b) { Add({Kind::Line, {a.X, a.Y, b.X, b.Y}}); }

void CoalescingCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Add({Kind::Ellipse, {x1, y1, x2, y2}});
}

void CoalescingCanvas::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Add({Kind::FillRect, {x1, y1, x2, y2}});
}

}  // namespace swarm
