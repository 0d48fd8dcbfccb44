#include "render/coalescing_canvas.h"

#include <utility>

namespace swarm {

void CoalescingCanvas::Calls::Clear() {
  ops.clear();
  points.clear();
}

bool CoalescingCanvas::Calls::SameAs(const Calls& other) const {
  return UsedStart() == other.UsedStart() && ops == other.ops && points == other.points;
}

CoalescingCanvas::State CoalescingCanvas::Calls::UsedStart() const {
  // A part set before the first paint does not matter where the group starts.
  State used = start;
  for (const Op& op : ops) {
    if (op.kind == Kind::Pen) {
      used.penKnown = false;
      used.pen = 0;
    } else if (op.kind == Kind::Width) {
      used.widthKnown = false;
      used.width = 0;
    } else if (op.kind == Kind::Brush) {
      used.brushKnown = false;
      used.brush = 0;
      used.solid = false;
    } else {
      break;
    }
  }
  return used;
}

void CoalescingCanvas::BeginGroup() {
  inGroup_ = true;
  group_.Clear();
  group_.start = state_;
}

void CoalescingCanvas::EndGroup() {
  inGroup_ = false;
  group_.end = state_;
  if (held_) {
    if (heldGroup_.SameAs(group_)) {
      // Everything after the held group ran from the pen and brush it left.
      Sync(heldGroup_.end);
      ++leftOut_;
    } else {
      Play(heldGroup_);
    }
    Play(after_);
  }
  std::swap(heldGroup_, group_);
  after_.Clear();
  held_ = true;
}

bool CoalescingCanvas::RepeatGroup() {
  if (!held_ || inGroup_) return false;
  BeginGroup();
  // What recording each call would have done: the state follows them, the calls are kept.
  for (const Op& op : heldGroup_.ops) Apply(state_, op);
  group_.ops = heldGroup_.ops;
  group_.points = heldGroup_.points;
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
  switch (op.kind) {
    case Kind::Pen:
      s.penKnown = true;
      s.pen = static_cast<Colour>(op.v[0]);
      break;
    case Kind::Width:
      s.widthKnown = true;
      s.width = op.v[0];
      break;
    case Kind::Brush:
      s.brushKnown = true;
      s.brush = static_cast<Colour>(op.v[0]);
      s.solid = op.v[1] != 0;
      break;
    default:
      break;
  }
}

void CoalescingCanvas::Add(const Op& op, const IntPoint* points, int count) {
  Apply(state_, op);
  Calls* into = inGroup_ ? &group_ : (held_ ? &after_ : nullptr);
  if (into == nullptr) {
    PlayOp(op, points);
    return;
  }
  Op kept = op;
  if (op.kind == Kind::Polygon) {
    kept.v[0] = static_cast<int32_t>(into->points.size());
    into->points.insert(into->points.end(), points, points + count);
  }
  into->ops.push_back(kept);
}

void CoalescingCanvas::Play(const Calls& calls) {
  for (const Op& op : calls.ops)
    PlayOp(op, op.kind == Kind::Polygon ? calls.points.data() + op.v[0] : nullptr);
}

void CoalescingCanvas::PlayOp(const Op& op, const IntPoint* points) {
  Apply(given_, op);
  switch (op.kind) {
    case Kind::Pen:
      target_.SetPenColor(static_cast<Colour>(op.v[0]));
      break;
    case Kind::Width:
      target_.SetPenWidth(op.v[0]);
      break;
    case Kind::Brush:
      target_.SetBrush(static_cast<Colour>(op.v[0]), op.v[1] != 0);
      break;
    case Kind::Polygon:
      target_.Polygon(points, op.v[1]);
      break;
    case Kind::Line:
      target_.Line(IntPoint{op.v[0], op.v[1]}, IntPoint{op.v[2], op.v[3]});
      break;
    case Kind::Ellipse:
      target_.Ellipse(op.v[0], op.v[1], op.v[2], op.v[3]);
      break;
    case Kind::FillRect:
      target_.FillRect(op.v[0], op.v[1], op.v[2], op.v[3]);
      break;
  }
}

void CoalescingCanvas::Sync(const State& s) {
  if (s.penKnown && (!given_.penKnown || given_.pen != s.pen)) target_.SetPenColor(s.pen);
  if (s.widthKnown && (!given_.widthKnown || given_.width != s.width)) target_.SetPenWidth(s.width);
  if (s.brushKnown && (!given_.brushKnown || given_.brush != s.brush || given_.solid != s.solid))
    target_.SetBrush(s.brush, s.solid);
  given_ = s;
}

void CoalescingCanvas::SetPenColor(Colour c) { Add({Kind::Pen, {static_cast<int32_t>(c), 0, 0, 0}}); }

void CoalescingCanvas::SetPenWidth(int32_t width) { Add({Kind::Width, {width, 0, 0, 0}}); }

void CoalescingCanvas::SetBrush(Colour c, bool solid) {
  Add({Kind::Brush, {static_cast<int32_t>(c), solid ? 1 : 0, 0, 0}});
}

void CoalescingCanvas::Polygon(const IntPoint* points, int count) {
  if (count < 0) count = 0;
  Add({Kind::Polygon, {0, count, 0, 0}}, points, count);
}

void CoalescingCanvas::Line(IntPoint a, IntPoint b) { Add({Kind::Line, {a.x, a.y, b.x, b.y}}); }

void CoalescingCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Add({Kind::Ellipse, {x1, y1, x2, y2}});
}

void CoalescingCanvas::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Add({Kind::FillRect, {x1, y1, x2, y2}});
}

}  // namespace swarm
