// A canvas in front of another that leaves out paints the picture cannot show.
//
// The suns and planets are painted in every agent's turn, mostly at the same
// place in the same colours. Paints are opaque and overwrite whatever lies
// under them, so a group of paints followed later by exactly the same group
// (the same calls, made from the same pen and brush where the group does not set them) changes no pixel the
// later one does not paint again after everything drawn in between: the earlier group can be left out. Each
// group is held back until the next one shows whether it is repeated; the calls made meanwhile are kept and
// passed on in their order, so the target receives exactly the reference calls minus the repeated groups.
#pragma once

#include <cstdint>
#include <vector>

#include "render/canvas.h"

namespace swarm {

class CoalescingCanvas : public Canvas {
 public:
  explicit CoalescingCanvas(Canvas& target) : target_(target) {}
  // Passes on whatever is still held back.
  ~CoalescingCanvas() override { Finish(); }

  // The calls between these two form one group that may be left out when the
  // next group repeats it.
  void BeginGroup();
  void EndGroup();
  // A group of exactly the calls of the group ended last, as if they were made
  // again between BeginGroup and EndGroup, without making them; false, doing
  // nothing, when no group has ended yet.
  bool RepeatGroup();
  // Passes on the held group and everything after it; call before anything
  // reads the picture.
  void Finish();

  // Groups left out so far.
  int64_t LeftOut() const { return leftOut_; }

  void SetPenColor(Colour c) override;
  void SetPenWidth(int32_t width) override;
  void SetBrush(Colour c, bool solid) override;
  void Polygon(const IntPoint* points, int count) override;
  void Line(IntPoint a, IntPoint b) override;
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;

 private:
  // Pen and brush; a part not set through this canvas is unknown, which is
  // whatever the target held when this canvas was made.
  struct State {
    bool PenKnown = false, WidthKnown = false, BrushKnown = false;
    Colour Pen = 0;
    int32_t Width = 0;
    Colour Brush = 0;
    bool Solid = false;
    bool operator==(const State&) const = default;
  };
  enum class Kind : uint8_t { Pen, Width, Brush, Polygon, Line, Ellipse, FillRect };
  struct Op {
    Kind Type = Kind::Pen;
    int32_t V[4] = {0, 0, 0, 0};  // colour, width or box; for a polygon its first point and count
    bool operator==(const Op&) const = default;
  };
  struct Calls {
    State Start;  // pen and brush before the first call
    State End;    // and after the last
    std::vector<Op> Ops;
    std::vector<IntPoint> Points;  // the polygons' points
    void Clear();
    bool SameAs(const Calls& other) const;
    // Start, less the parts the calls set before they first paint: two
    // groups of the same calls paint alike when these agree.
    State UsedStart() const;
  };

  void Add(const Op& op, const IntPoint* points = nullptr, int count = 0);
  // Passes the calls on to the target.
  void Play(const Calls& calls);
  void PlayOp(const Op& op, const IntPoint* points);
  void Apply(State& s, const Op& op) const;
  // Gives the target the known parts of s it does not hold yet.
  void Sync(const State& s);

  Canvas& target_;
  State state_;  // as if every call had reached the target in order
  State given_;  // what the target has been given
  bool inGroup_ = false;
  bool held_ = false;  // heldGroup_ waits for the next group
  Calls group_;        // the group being recorded
  Calls heldGroup_;  // while held_, the group ended last
  Calls after_;  // the calls since the held group
  int64_t leftOut_ = 0;
};

}  // namespace swarm
