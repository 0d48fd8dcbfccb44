/*
 * Paints into a pixel vector stored in ARGB or Rgba order, following the aliased rules described
 * below. Pen colour, pen width and brush persist from their setters and are read when a shape is
 * painted, and every coordinate is first pulled into plus or minus kFar. Fills and wide outlines
 * become closed 26.6 contours that FillOutline hands to ScanConverter, which turns them into row
 * spans. One-pixel lines and outlines go through ThinPen, wide lines through WideSegment's
 * rectangle, and ellipses through MidpointEllipse or, for wider pens, flattened and offset cubic
 * curves.
 */
#include "render/raster_canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>

// How the desktop's painter lays pixels down for aliased shapes on integer
// points, which this canvas follows step by step, in the same fixed-point
// units and the same rounding:
// - Fills take the pixels whose centres lie inside, left edges in and right
//   edges out, in 26.6 vertices and 16.16 edge positions.
// - The one-pixel pen walks each line along its major axis in 16.16 steps,
//   half a pixel past both ends for a lone line, with corrections where the
//   segments of a polygon meet so that no pixel is missing or doubled.
// - A wider line is a rectangle along it, half the pen past each end.
// - A wider polygon outline is both sides of the outline offset by half the
//   pen, joined with mitres (cut off at twice the pen width), filled non-zero.
// - An ellipse with the one-pixel pen is drawn by the midpoint algorithm;
//   with a wider pen it is four cubic curves, cut into straight pieces and
//   filled, then offset to both sides by half the pen and filled non-zero.
namespace swarm {

namespace {

// As in the bitmap: far-away points are pulled in so a runaway agent cannot
// make the rasterizer crawl; what lies there is outside the picture anyway.
constexpr int32_t kFar = 1 << 20;
// For example, 5000000 becomes 1048576 and -5000000 becomes -1048576.
int32_t Near(int32_t v) { return v < -kFar ? -kFar : (v > kFar ? kFar : v); }

// Polygon drops any points past the eighth.
constexpr int kMaxPolygonPoints = 8;  // the bitmap draws at most this many
constexpr int64_t kOne = 65536;       // 1.0 in 16.16

// Relative comparison with a tolerance of one part in 10^12 of the smaller magnitude, so zero only
// equals an exact zero.
bool FuzzyEqual(double a, double b) {
  return std::fabs(a - b) * 1000000000000.0 <= std::min(std::fabs(a), std::fabs(b));
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundToInt(double d) { return d >= 0.0 ? static_cast<int>(d + 0.5) : static_cast<int>(d - 0.5); }

// ---- lines as the geometry of the wide pen needs them ----

struct Pt {
  double X = 0, Y = 0;
};
Pt operator+(Pt a, Pt b) { return {a.X + b.X, a.Y + b.Y}; }
Pt operator-(Pt a, Pt b) { return {a.X - b.X, a.Y - b.Y}; }
Pt operator*(Pt a, double s) { return {a.X * s, a.Y * s}; }

struct Seg {
  Pt A, B;
  double Dx() const { return B.X - A.X; }
  double Dy() const { return B.Y - A.Y; }
  double Length() const { return std::hypot(Dx(), Dy()); }
  void SetLength(double len) {
    const double old = Length();
    // Keeps A and the direction; a segment of length zero is left as it is.
    if (old > 0) B = {A.X + len * (Dx() / old), A.Y + len * (Dy() / old)};
  }
  void Translate(Pt d) { A = A + d, B = B + d; }
  bool IsNull() const { return FuzzyEqual(A.X, B.X) && FuzzyEqual(A.Y, B.Y); }
  double Angle() const {
    // Degrees counter-clockwise as seen on screen (y grows downwards, hence -Dy), in [0, 360),
    // with values fuzzily equal to 360 folded to 0.
    const double theta = std::atan2(-Dy(), Dx()) * 360.0 / (2 * M_PI);
    const double t = theta < 0 ? theta + 360 : theta;
    return FuzzyEqual(t, 360) ? 0 : t;
  }
  double AngleTo(const Seg& l) const {
    // Counter-clockwise turn from this segment to l, in [0, 360); 0 when either segment has no
    // length.
    if (IsNull() || l.IsNull()) return 0;
    const double delta = l.Angle() - Angle();
    const double normalized = delta < 0 ? delta + 360 : delta;
    return FuzzyEqual(delta, 360) ? 0 : normalized;
  }
};

enum class Crossing { None, Bounded, Unbounded };

// Solves s.A + a * na = l.A + (l.B - l.A) * nb. at is set to the crossing of the infinite lines
// even when it lies outside either segment (Unbounded), and is left untouched for None, when the
// lines are parallel or the determinant is not finite.
Crossing Intersect(const Seg& s, const Seg& l, Pt* at) {
  const Pt a = s.B - s.A, b = l.A - l.B, c = s.A - l.A;
  const double denominator = a.Y * b.X - a.X * b.Y;
  if (denominator == 0 || !std::isfinite(denominator)) return Crossing::None;
  const double reciprocal = 1 / denominator;
  const double na = (b.Y * c.X - b.X * c.Y) * reciprocal;
  *at = s.A + a * na;
  if (na < 0 || na > 1) return Crossing::Unbounded;
  const double nb = (a.X * c.Y - a.Y * c.X) * reciprocal;
  if (nb < 0 || nb > 1) return Crossing::Unbounded;
  return Crossing::Bounded;
}

// The outline of a wide pen along a closed polygon: each side offset by half
// the pen and mitred at the corners, as contours of real points.
class OutlineStroker {
 public:
  explicit OutlineStroker(double width) : width_(width) {}

  // The forward walk offsets every side to one side of the outline and the backward walk to the
  // other, giving two contours that RasterCanvas fills non-zero in the pen colour.
  std::vector<std::vector<Pt>> Closed(const std::vector<Pt>& polygon) {
    // The polygon with its closing point, walked forwards, then backwards.
    std::vector<Pt> path = polygon;
    // The first point is repeated so that the closing side is stroked too.
    path.push_back(polygon.front());
    Side(path);
    std::reverse(path.begin(), path.end());
    Side(path);
    // contours_ is moved out, so a stroker is used for one polygon.
    return std::move(contours_);
  }

 private:
  // back1_ and back2_ hold the last two points emitted, which Join reads as the previous offset
  // side.
  void MoveTo(Pt p) {
    back2_ = back1_ = p;
    contours_.push_back({p});
  }
  void LineTo(Pt p) {
    back2_ = back1_;
    back1_ = p;
    contours_.back().push_back(p);
  }

  void Side(const std::vector<Pt>& path) {
    const double offset = width_ / 2;
    Pt prev = path[0];
    bool first = true;
    Seg start;
    for (size_t i = 1; i < path.size(); ++i) {
      const Pt e = path[i];
      Seg line{prev, e};
      // Sides of no length are skipped, so repeated points do not produce a join of undefined
      // direction.
      if (std::fabs(line.A.X - line.B.X) <= 1e-12 && std::fabs(line.A.Y - line.B.Y) <= 1e-12) continue;
      // The normal (dy, -dx) scaled to half the pen: the side (0, 0) to (10, 0) with a pen of 4
      // gets (0, -2) and is moved to (0, -2) to (10, -2).
      Seg normal{line.A, {line.A.X + line.Dy(), line.A.Y - line.Dx()}};
      normal.SetLength(offset);
      line.Translate({normal.Dx(), normal.Dy()});
      if (first) {
        MoveTo(line.A);
        start = line;
        first = false;
      } else {
        Join(prev, line);
      }
      LineTo(line.B);
      prev = e;
    }
    // Joins the last side back to the first one to close the contour.
    if (!first) Join(prev, start);
  }

  void Join(Pt focal, const Seg& next) {
    // Nothing is added when the two offset sides already meet.
    if (FuzzyEqual(back1_.X, next.A.X) && FuzzyEqual(back1_.Y, next.A.Y)) return;
    const Seg prevLine{back2_, back1_};
    Pt at;
    const Crossing type = Intersect(prevLine, next, &at);
    const double limit = width_ * 2;
    const Seg shortCut{prevLine.B, next.A};
    const double angle = shortCut.AngleTo(prevLine);
    // Where the offset sides cross (the inside of a corner) or turn back by more than 90 degrees,
    // the contour runs through the corner point itself instead of a mitre.
    if (type == Crossing::Bounded || (angle > 90 && !FuzzyEqual(angle, 90))) {
      LineTo(focal);
      LineTo(next.A);
      return;
    }
    const Seg miter{back1_, at};
    // Parallel sides or a mitre longer than twice the pen get a cut mitre: each side is run on by
    // that limit past the corner and the two ends are joined, so with a pen of 4 each side goes 8
    // past it.
    if (type == Crossing::None || miter.Length() > limit) {
      Seg l1 = prevLine;
      l1.SetLength(limit);
      l1.Translate({prevLine.Dx(), prevLine.Dy()});
      Seg l2 = next;
      l2.SetLength(limit);
      l2.Translate({-l2.Dx(), -l2.Dy()});
      LineTo(l1.B);
      LineTo(l2.A);
      LineTo(next.A);
    } else {
      LineTo(at);
      LineTo(next.A);
    }
  }

  double width_;
  Pt back1_, back2_;
  std::vector<std::vector<Pt>> contours_;
};

}  // namespace

// ---- the scan converter ----

namespace {

// One side of a contour, ready for the row walk.
struct Edge {
  int64_t X;      // 16.16, at row Top, plus half a pixel
  int64_t Delta;  // per row
  int Top, Bottom;
  int Winding;
};

// Collects a shape's edges, limited to rows top..bottom and to the picture's width, and fills them
// row by row.
class ScanConverter {
 public:
  // edges and row are scratch space, kept between shapes so that painting
  // one allocates nothing.
  ScanConverter(int top, int bottom, int width, std::vector<Edge>& edges,
                std::vector<std::pair<int64_t, int>>& row)
      : top_(top), bottom_(bottom), rightFP_(int64_t{width} * kOne), edges_(edges), row_(row) {
    edges_.clear();
  }

  void Line(RasterCanvas::Fixed a, RasterCanvas::Fixed b) {
    // Winding +1 for an edge running down and -1 for one running up, after it has been swapped to
    // run down.
    int winding = 1;
    if (a.Y > b.Y) {
      std::swap(a, b);
      winding = -1;
    }
    // The rows whose centres lie within the edge: from y 1.0 to 3.0 (64 to 192 in 26.6) these are
    // rows 1 and 2. An edge that covers no row centre is dropped.
    int iTop = std::max<int64_t>(top_, (a.Y + 32) >> 6);
    int iBottom = std::min<int64_t>(bottom_, (b.Y - 32) >> 6);
    if (iTop > iBottom) return;
    // 26.6 times 1024 is 16.16; the half pixel makes the later shift by 16 pick the first pixel
    // whose centre lies right of the edge, so a fill between x 2.3 and 5.7 covers pixels 2 to 5.
    const int64_t aFP = kOne / 2 + a.X * 1024;
    if (b.X == a.X) {
      edges_.push_back({std::clamp<int64_t>(aFP, 0, rightFP_), 0, iTop, iBottom, winding});
      return;
    }
    const double slope = static_cast<double>(b.X - a.X) / static_cast<double>(b.Y - a.Y);
    const auto slopeFP = static_cast<int64_t>(slope * 65536.0);
    // Moves x from the edge's top to the centre of row iTop, both measured in 16.16.
    int64_t xFP = aFP + ((slopeFP * (int64_t{iTop} * kOne + kOne / 2 - a.Y * 1024)) >> 16);
    // Each side may shorten the edge or take it over; a true result means the edge is already
    // stored.
    if (Clip(xFP, iTop, iBottom, slopeFP, 0, winding)) return;
    if (Clip(xFP, iTop, iBottom, slopeFP, rightFP_, winding)) return;
    edges_.push_back({xFP, slopeFP, iTop, iBottom, winding});
  }

  // Calls span(y, x0, x1) for each run of pixels inside.
  template <class SpanFn>
  void Fill(bool nonZero, SpanFn span) {
    if (edges_.empty()) return;
    int first = bottom_ + 1;
    for (const Edge& e : edges_) first = std::min(first, e.Top);
    // Non-zero counts any winding as inside; otherwise only the low bit, giving the odd-even rule.
    const int mask = nonZero ? ~0 : 1;
    std::vector<std::pair<int64_t, int>>& row = row_;
    for (int y = first; y <= bottom_; ++y) {
      row.clear();
      for (const Edge& e : edges_)
        if (e.Top <= y && y <= e.Bottom) row.emplace_back((e.X + e.Delta * (y - e.Top)) >> 16, e.Winding);
      if (row.empty()) continue;
      // The order of equal x values makes no difference, since a span of no width is never
      // emitted.
      std::sort(row.begin(), row.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
      int64_t x = 0;
      int winding = 0;
      for (const auto& [at, w] : row) {
        // A span covers [x, at) while the winding before this crossing counts as inside; before
        // the first crossing the winding is 0, so nothing left of it is painted.
        if ((winding & mask) && at > x) span(y, x, at);
        x = at;
        winding += w;
      }
    }
  }

 private:
  // Where an edge runs past the left or right side of the picture, that part
  // becomes a vertical edge on the side (so the winding stays right).
  bool Clip(int64_t& xFP, int& iTop, int& iBottom, int64_t slopeFP, int64_t edgeFP, int winding) {
    const bool right = edgeFP == rightFP_;
    if (xFP == edgeFP) {
      if ((slopeFP > 0) ^ right) return false;
      edges_.push_back({edgeFP, 0, iTop, iBottom, winding});
      return true;
    }
    const int64_t lastFP = xFP + slopeFP * (iBottom - iTop);
    if (lastFP == edgeFP) {
      if ((slopeFP < 0) ^ right) return false;
      edges_.push_back({edgeFP, 0, iTop, iBottom, winding});
      return true;
    }
    // The edge crosses the side: deltaY is the 16.16 number of rows it needs to reach it. If it
    // starts outside, its upper rows become the vertical part and it resumes just below; otherwise
    // its lower rows do.
    if ((lastFP < edgeFP) ^ (xFP < edgeFP)) {
      const auto deltaY = static_cast<int64_t>(static_cast<double>(edgeFP - xFP) / (slopeFP * (1. / 65536.)));
      if ((xFP < edgeFP) ^ right) {
        const int iHeight = static_cast<int>((deltaY + 1) >> 16);
        const int iMiddle = iTop + iHeight;
        edges_.push_back({edgeFP, 0, iTop, iMiddle, winding});
        if (iMiddle == iBottom) return true;
        xFP += slopeFP * (iHeight + 1);
        iTop = iMiddle + 1;
      } else {
        const int iHeight = static_cast<int>(deltaY >> 16);
        const int iMiddle = iTop + iHeight;
        if (iMiddle != iBottom) {
          edges_.push_back({edgeFP, 0, iMiddle + 1, iBottom, winding});
          iBottom = iMiddle;
        }
      }
      return false;
    }
    // Wholly outside: every row of the edge becomes vertical on the side.
    if ((xFP < edgeFP) ^ right) {
      edges_.push_back({edgeFP, 0, iTop, iBottom, winding});
      return true;
    }
    return false;
  }

  int top_, bottom_;
  int64_t rightFP_;
  std::vector<Edge>& edges_;
  std::vector<std::pair<int64_t, int>>& row_;
};

}  // namespace

namespace {

// A pixel of the Rgba order: these bytes in memory, whatever the machine's endianness.
uint32_t RgbaPixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  // The bytes are written in order and copied, so the value differs between little- and big-endian
  // machines while the memory is the same.
  const uint8_t bytes[4] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                            static_cast<uint8_t>(a)};
  uint32_t p;
  std::memcpy(&p, bytes, sizeof p);
  return p;
}

uint32_t RgbaToArgb(uint32_t p) {
  uint8_t bytes[4];
  std::memcpy(bytes, &p, sizeof p);
  // Reads an Rgba pixel's bytes back into 0xAARRGGBB.
  return uint32_t{bytes[3]} << 24 | uint32_t{bytes[0]} << 16 | uint32_t{bytes[1]} << 8 | bytes[2];
}

uint32_t ArgbToRgba(uint32_t p) { return RgbaPixel(p >> 16 & 0xFFu, p >> 8 & 0xFFu, p & 0xFFu, p >> 24); }

}  // namespace

uint32_t RasterCanvas::Px(Colour c) const {
  // In Rgba order the Colour's low byte is red, then green and blue, with alpha 255.
  return order_ == PixelOrder::Rgba ? RgbaPixel(c & 0xFFu, c >> 8 & 0xFFu, c >> 16 & 0xFFu, 0xFF)
                                    : PixelOf(c);
}

RasterCanvas::RasterCanvas(int32_t width, int32_t height, PixelOrder order)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      order_(order),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), Px(0)) {}

void RasterCanvas::SetPenColor(Colour c) { pen_ = c; }

void RasterCanvas::SetPenWidth(int32_t width) { penWidth_ = width; }

void RasterCanvas::SetBrush(Colour c, bool solid) {
  brush_ = c;
  solid_ = solid;
}

// Fills [x0, x1) of row y; rows outside the picture are ignored and the run is cut to the width.
void RasterCanvas::Span(int64_t y, int64_t x0, int64_t x1, uint32_t colour) {
  if (y < 0 || y >= height_) return;
  x0 = std::max<int64_t>(x0, 0);
  x1 = std::min<int64_t>(x1, width_);
  if (x0 >= x1) return;
  uint32_t* row = pixels_.data() + static_cast<size_t>(y) * width_;
  std::fill(row + x0, row + x1, colour);
}

// contours holds the index of each contour's last point; its points are joined one after another,
// and the next contour starts just after it, so contours {4, 9} make sides 0-1 to 3-4 and 5-6 to
// 8-9. Each contour must end on its own first point to be closed. winding true fills non-zero,
// false odd-even.
void RasterCanvas::FillOutline(const std::vector<Fixed>& points, std::span<const int> contours, bool winding,
                               uint32_t colour) {
  if (points.size() < 3 || contours.empty() || height_ == 0 || width_ == 0) return;
  int64_t minY = points[0].Y, maxY = points[0].Y;
  for (const Fixed& p : points) minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
  // Only rows whose centres lie between the highest and lowest point, cut to the picture.
  const int top = static_cast<int>(std::max<int64_t>(0, (minY + 32) >> 6));
  const int bottom = static_cast<int>(std::min<int64_t>(height_ - 1, (maxY - 32) >> 6));
  if (top > bottom) return;
  // Reused by every fill on this thread, so painting a shape does not allocate once they have
  // grown.
  thread_local std::vector<Edge> edges;
  thread_local std::vector<std::pair<int64_t, int>> row;
  ScanConverter scan(top, bottom, width_, edges, row);
  int first = 0;
  for (int last : contours) {
    for (int j = first; j < last; ++j) scan.Line(points[j], points[j + 1]);
    first = last + 1;
  }
  scan.Fill(winding, [&](int y, int64_t x0, int64_t x1) { Span(y, x0, x1, colour); });
}

void RasterCanvas::Polygon(const IntPoint* points, int count) {
  if (count < 1) return;
  count = std::min(count, kMaxPolygonPoints);
  IntPoint p[kMaxPolygonPoints];
  for (int i = 0; i < count; ++i) p[i] = {Near(points[i].X), Near(points[i].Y)};
  // The fill is painted first, odd-even in the brush colour, so the outline lies on top of it.
  if (solid_) {
    thread_local std::vector<Fixed> outline;
    outline.clear();
    for (int i = 0; i < count; ++i) outline.push_back({int64_t{p[i].X} * 64, int64_t{p[i].Y} * 64});
    // Closed for the fill only when the points do not already end where they began.
    if (!(p[count - 1] == p[0])) outline.push_back(outline.front());
    const int end = static_cast<int>(outline.size()) - 1;
    FillOutline(outline, std::span<const int>(&end, 1), false, Px(brush_));
  }
  // Width 1 and any width of 0 or less both use the one-pixel pen.
  if (penWidth_ <= 1) {
    ThinPolygon(p, count, Px(pen_));
  } else {
    WidePolygon(p, count, Px(pen_));
  }
}

void RasterCanvas::Line(IntPoint a, IntPoint b) {
  a = {Near(a.X), Near(a.Y)};
  b = {Near(b.X), Near(b.Y)};
  if (penWidth_ <= 1) {
    ThinLine(a, b, Px(pen_));
  } else {
    WideLine(a, b, Px(pen_));
  }
}

void RasterCanvas::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  x1 = Near(x1), y1 = Near(y1), x2 = Near(x2), y2 = Near(y2);
  // Corners are put in order, so FillRect(10, 5, 0, 8) fills x 0 to 9 on rows 5, 6 and 7.
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  const uint32_t colour = Px(brush_);
  for (int64_t y = std::max(y1, 0); y < std::min(y2, height_); ++y) Span(y, x1, x2, colour);
}

void RasterCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  x1 = Near(x1), y1 = Near(y1), x2 = Near(x2), y2 = Near(y2);
  // The box as the bitmap hands it on: corners (x1, y1) and (x2 - 1, y2 - 1), put in order.
  int32_t left = x1, right = x2 - 1, top = y1, bottom = y2 - 1;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  // Ellipse(0, 0, 10, 10) gives left 0, top 0 and a 10 by 10 box; Ellipse(5, 5, 5, 5) becomes left
  // 4, right 5, width 2.
  const int32_t w = right - left + 1, h = bottom - top + 1;
  if (penWidth_ <= 1) {
    MidpointEllipse(left, top, w, h, Px(pen_), Px(brush_), solid_);
  } else {
    WideEllipse(left, top, w, h, Px(pen_), Px(brush_), solid_);
  }
}

// Always true; the copy is turned into 0xAARRGGBB when stored in Rgba order.
bool RasterCanvas::ReadPixels(int32_t* width, int32_t* height, std::vector<uint32_t>* pixels) {
  *width = width_;
  *height = height_;
  *pixels = pixels_;
  if (order_ == PixelOrder::Rgba) {
    for (uint32_t& p : *pixels) p = RgbaToArgb(p);
  }
  return true;
}

// In Rgba order the storage itself is returned; otherwise rgba_ is rebuilt from 0xAARRGGBB pixels.
// Either way the pointer serves only until the next paint or call.
const uint8_t* RasterCanvas::RgbaBytes() {
  if (order_ == PixelOrder::Rgba) return reinterpret_cast<const uint8_t*>(pixels_.data());
  rgba_.resize(pixels_.size() * 4);
  uint8_t* out = rgba_.data();
  for (const uint32_t p : pixels_) {
    *out++ = static_cast<uint8_t>(p >> 16);
    *out++ = static_cast<uint8_t>(p >> 8);
    *out++ = static_cast<uint8_t>(p);
    *out++ = static_cast<uint8_t>(p >> 24);
  }
  return rgba_.data();
}

bool RasterCanvas::WritePixels(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
  // Only a picture of exactly this canvas's size is taken; the pixels arrive as 0xAARRGGBB and are
  // converted for Rgba storage.
  if (width != width_ || height != height_ || pixels.size() != pixels_.size()) return false;
  pixels_ = pixels;
  if (order_ == PixelOrder::Rgba) {
    for (uint32_t& p : pixels_) p = ArgbToRgba(p);
  }
  return true;
}

// ---- the one-pixel pen ----

namespace {

// Bit flags: XOR with kVerticalMask turns TopToBottom into BottomToTop, so lastDir ^ kVerticalMask
// == dir means a segment turning straight back; a horizontal lastDir never matches.
enum Direction { kTopToBottom = 1, kBottomToTop = 2, kLeftToRight = 4, kRightToLeft = 8 };
constexpr int kVerticalMask = 3, kHorizontalMask = 12;
enum Caps { kNoCaps = 0, kCapBegin = 1, kCapEnd = 2 };

struct PixelPoint {
  // X of INT_MIN means no pixel is known.
  int64_t X = INT_MIN, Y = INT_MIN;
};

// x / y in 16.16: FixedDiv(64, 192) is 21845, about a third.
int64_t FixedDiv(int64_t x, int64_t y) { return x * kOne / y; }
// Exchanges the begin and end bits when a segment is walked in reverse.
int SwapCaps(int caps) { return ((caps & kCapBegin) << 1) | ((caps & kCapEnd) >> 1); }
int64_t To26Dot6(double v) { return static_cast<int64_t>(v * 64.); }

// One line walk after another, remembering where the last one ended so that
// the segments of a polygon neither leave a gap nor paint a pixel twice.
template <class PlotFn>
class ThinPen {
 public:
  ThinPen(int width, int height, PlotFn plot)
      : xmin_(-1), xmax_(width + 1), ymin_(-1), ymax_(height + 1), plot_(plot) {}

  // The pixel the previous segment ended on in drawing order, which the next segment must neither
  // repeat nor leave a gap after.
  PixelPoint lastPixel;
  int lastDir = kLeftToRight;
  bool lastAxisAligned = false;

  // True when the whole line lies outside the picture.
  bool ClipLine(double& x1, double& y1, double& x2, double& y2) {
    if (x1 < xmin_) {
      if (x2 <= xmin_) return Clipped();
      y1 += (y2 - y1) / (x2 - x1) * (xmin_ - x1);
      x1 = xmin_;
    } else if (x1 > xmax_) {
      if (x2 >= xmax_) return Clipped();
      y1 += (y2 - y1) / (x2 - x1) * (xmax_ - x1);
      x1 = xmax_;
    }
    if (x2 < xmin_) {
      lastPixel.X = INT_MIN;
      y2 += (y2 - y1) / (x2 - x1) * (xmin_ - x2);
      x2 = xmin_;
    } else if (x2 > xmax_) {
      lastPixel.X = INT_MIN;
      y2 += (y2 - y1) / (x2 - x1) * (xmax_ - x2);
      x2 = xmax_;
    }
    if (y1 < ymin_) {
      if (y2 <= ymin_) return Clipped();
      x1 += (x2 - x1) / (y2 - y1) * (ymin_ - y1);
      y1 = ymin_;
    } else if (y1 > ymax_) {
      if (y2 >= ymax_) return Clipped();
      x1 += (x2 - x1) / (y2 - y1) * (ymax_ - y1);
      y1 = ymax_;
    }
    if (y2 < ymin_) {
      lastPixel.X = INT_MIN;
      x2 += (x2 - x1) / (y2 - y1) * (ymin_ - y2);
      y2 = ymin_;
    } else if (y2 > ymax_) {
      lastPixel.X = INT_MIN;
      x2 += (x2 - x1) / (y2 - y1) * (ymax_ - y2);
      y2 = ymax_;
    }
    return false;
  }

  // Where a closed outline's last segment ends, so that its first one joins it.
  void LastPoint(double rx1, double ry1, double rx2, double ry2) {
    lastPixel = PixelPoint{};
    if (ClipLine(rx1, ry1, rx2, ry2)) return;
    int64_t x1 = To26Dot6(rx1), y1 = To26Dot6(ry1), x2 = To26Dot6(rx2), y2 = To26Dot6(ry2);
    const int64_t dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
    if (dx < dy) {
      bool swapped = false;
      if (y1 > y2) {
        swapped = true;
        std::swap(y1, y2), std::swap(x1, x2);
      }
      const int64_t xinc = FixedDiv(x2 - x1, y2 - y1);
      int64_t x = x1 * 1024;
      const int64_t y = (y1 + 32) >> 6, ys = (y2 + 32) >> 6;
      const int64_t round = xinc > 0 ? 32 : 0;
      if (y != ys) {
        // Moves x to the centre of row y, rounding up for edges that lean right.
        x += ((y * 64) + round - y1) * xinc >> 6;
        if (swapped) {
          lastPixel = {x >> 16, y};
          lastDir = kBottomToTop;
        } else {
          // Walking down the segment ends on row ys - 1; a segment that was swapped ends, in
          // drawing order, on row y.
          lastPixel = {(x + (ys - y - 1) * xinc) >> 16, ys - 1};
          lastDir = kTopToBottom;
        }
        // Less than a quarter pixel of sideways movement per row, 1 << 14 in 16.16.
        lastAxisAligned = std::llabs(xinc) < (1 << 14);
      }
    } else {
      if (!dx) return;
      bool swapped = false;
      if (x1 > x2) {
        swapped = true;
        std::swap(x1, x2), std::swap(y1, y2);
      }
      const int64_t yinc = FixedDiv(y2 - y1, x2 - x1);
      int64_t y = y1 * 1024;
      const int64_t x = (x1 + 32) >> 6, xs = (x2 + 32) >> 6;
      const int64_t round = yinc > 0 ? 32 : 0;
      if (x != xs) {
        y += ((x * 64) + round - x1) * yinc >> 6;
        if (swapped) {
          lastPixel = {x, y >> 16};
          lastDir = kRightToLeft;
        } else {
          lastPixel = {xs - 1, (y + (xs - x - 1) * yinc) >> 16};
          lastDir = kLeftToRight;
        }
        lastAxisAligned = std::llabs(yinc) < (1 << 14);
      }
    }
  }

  // One segment; false when it painted nothing and was shorter than a pixel.
  bool Stroke(double rx1, double ry1, double rx2, double ry2, int caps) {
    // A segment at least one pixel long counts as having moved even if it plots nothing; one
    // wholly outside the window also returns true.
    bool didDraw = std::fabs(rx2 - rx1) + std::fabs(ry2 - ry1) >= 1.0;
    if (ClipLine(rx1, ry1, rx2, ry2)) return true;
    int64_t x1 = To26Dot6(rx1), y1 = To26Dot6(ry1), x2 = To26Dot6(rx2), y2 = To26Dot6(ry2);
    const int64_t dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
    PixelPoint last = lastPixel;
    if (dx < dy) {
      // Steps along y.
      int dir = kTopToBottom;
      bool swapped = false;
      if (y1 > y2) {
        swapped = true;
        std::swap(y1, y2), std::swap(x1, x2);
        caps = SwapCaps(caps);
        dir = kBottomToTop;
      }
      const int64_t xinc = FixedDiv(x2 - x1, y2 - y1);
      int64_t x = x1 * 1024;
      // A segment reversing the previous one's vertical direction gets a cap where it joins it.
      if ((lastDir ^ kVerticalMask) == dir) caps |= swapped ? kCapEnd : kCapBegin;
      // A cap moves the start back by half a pixel (32 in 26.6). From (2, 1) to (2, 4) with no
      // caps rows 1 to 3 are plotted at x 2, leaving the end row to the next segment; with both
      // caps rows 1 to 4 are.
      if (caps & kCapBegin) y1 -= 32, x -= xinc >> 1;
      if (caps & kCapEnd) y2 += 32;
      int64_t y = (y1 + 32) >> 6, ys = (y2 + 32) >> 6;
      const int64_t round = xinc > 0 ? 32 : 0;
      if ((caps & kCapBegin) && lastPixel.Y == y + 1) ++y;
      if (y != ys) {
        x += ((y * 64) + round - y1) * xinc >> 6;
        PixelPoint first{x >> 16, y};
        last = {(x + (ys - y - 1) * xinc) >> 16, ys - 1};
        if (swapped) std::swap(first, last);
        const bool axisAligned = std::llabs(xinc) < (1 << 14);
        if (lastPixel.X > INT_MIN) {
          // Starting on the pixel the last segment ended on: that pixel is skipped, at the walk's
          // end when the segment was swapped.
          if (first.X == lastPixel.X && first.Y == lastPixel.Y) {
            if (swapped) {
              --ys;
            } else {
              ++y;
              x += xinc;
            }
          } else if (lastDir != dir &&
                     ((axisAligned && lastAxisAligned && lastPixel.X != first.X && lastPixel.Y != first.Y) ||
                      std::llabs(lastPixel.X - first.X) > 1 || std::llabs(lastPixel.Y - first.Y) > 1)) {
            if (swapped) {
              ++ys;
            } else {
              --y;
              x -= xinc;
            }
          } else if (lastDir == dir && std::llabs(lastPixel.X - first.X) <= 1 &&
                     std::llabs(lastPixel.Y - first.Y) > 1) {
            x += xinc >> 1;
            last.X = swapped ? x >> 16 : (x + (ys - y - 1) * xinc) >> 16;
          }
        }
        lastDir = dir;
        lastAxisAligned = axisAligned;
        // Rows y to ys - 1, x advancing by xinc per row; at least one pixel is plotted once y !=
        // ys.
        do {
          plot_(x >> 16, y);
          x += xinc;
        } while (++y < ys);
        didDraw = true;
      }
    } else {
      // Steps along x.
      if (!dx) return true;
      // The same steps as above with x and y exchanged.
      int dir = kLeftToRight;
      bool swapped = false;
      if (x1 > x2) {
        swapped = true;
        std::swap(x1, x2), std::swap(y1, y2);
        caps = SwapCaps(caps);
        dir = kRightToLeft;
      }
      const int64_t yinc = FixedDiv(y2 - y1, x2 - x1);
      int64_t y = y1 * 1024;
      if ((lastDir ^ kHorizontalMask) == dir) caps |= swapped ? kCapEnd : kCapBegin;
      if (caps & kCapBegin) x1 -= 32, y -= yinc >> 1;
      if (caps & kCapEnd) x2 += 32;
      int64_t x = (x1 + 32) >> 6, xs = (x2 + 32) >> 6;
      const int64_t round = yinc > 0 ? 32 : 0;
      if ((caps & kCapBegin) && lastPixel.X == x + 1) ++x;
      if (x != xs) {
        y += ((x * 64) + round - x1) * yinc >> 6;
        PixelPoint first{x, y >> 16};
        last = {xs - 1, (y + (xs - x - 1) * yinc) >> 16};
        if (swapped) std::swap(first, last);
        const bool axisAligned = std::llabs(yinc) < (1 << 14);
        if (lastPixel.X > INT_MIN) {
          if (first.X == lastPixel.X && first.Y == lastPixel.Y) {
            if (swapped) {
              --xs;
            } else {
              ++x;
              y += yinc;
            }
          } else if (lastDir != dir &&
                     ((axisAligned && lastAxisAligned && lastPixel.X != first.X && lastPixel.Y != first.Y) ||
                      std::llabs(lastPixel.X - first.X) > 1 || std::llabs(lastPixel.Y - first.Y) > 1)) {
            if (swapped) {
              ++xs;
            } else {
              --x;
              y -= yinc;
            }
          } else if (lastDir == dir && std::llabs(lastPixel.X - first.X) <= 1 &&
                     std::llabs(lastPixel.Y - first.Y) > 1) {
            y += yinc >> 1;
            last.Y = swapped ? y >> 16 : (y + (xs - x - 1) * yinc) >> 16;
          }
        }
        lastDir = dir;
        lastAxisAligned = axisAligned;
        do {
          plot_(x, y >> 16);
          y += yinc;
        } while (++x < xs);
        didDraw = true;
      }
    }
    // When nothing was plotted, the last segment's end pixel stays.
    lastPixel = last;
    return didDraw;
  }

 private:
  bool Clipped() {
    lastPixel.X = INT_MIN;
    return true;
  }

  double xmin_, xmax_, ymin_, ymax_;
  PlotFn plot_;
};

}  // namespace

void RasterCanvas::ThinLine(IntPoint a, IntPoint b, uint32_t colour) {
  // A line of no length is its single pixel.
  if (a == b) {
    Plot(a.X, a.Y, colour);
    return;
  }
  ThinPen pen(width_, height_, [&](int64_t x, int64_t y) { Plot(x, y, colour); });
  // Both caps, so a lone line includes both of its end points.
  pen.Stroke(a.X, a.Y, b.X, b.Y, kCapBegin | kCapEnd);
}

void RasterCanvas::ThinPolygon(const IntPoint* p, int count, uint32_t colour) {
  ThinPen pen(width_, height_, [&](int64_t x, int64_t y) { Plot(x, y, colour); });
  // The outline is closed: its last segment decides how the first one starts.
  const IntPoint& before = (p[count - 1] == p[0] && count > 2) ? p[count - 2] : p[count - 1];
  pen.LastPoint(before.X, before.Y, p[0].X, p[0].Y);
  IntPoint at = p[0];
  for (int i = 1; i < count; ++i) {
    const bool moved = pen.Stroke(at.X, at.Y, p[i].X, p[i].Y, kNoCaps);
    // A segment that painted nothing leaves the next one starting where this one did.
    if (moved || i == 1 || i == count - 1) at = p[i];
  }
  // The closing segment; when the points already ended on p[0] it has no length and plots nothing.
  pen.Stroke(at.X, at.Y, p[0].X, p[0].Y, kNoCaps);
}

// ---- wider pens ----

void RasterCanvas::WidePolygon(const IntPoint* p, int count, uint32_t colour) {
  // Polygon only calls this with at least one point, which Closed needs.
  std::vector<Pt> polygon;
  for (int i = 0; i < count; ++i)
    polygon.push_back({static_cast<double>(p[i].X), static_cast<double>(p[i].Y)});
  OutlineStroker stroker(penWidth_);
  const std::vector<std::vector<Pt>> contours = stroker.Closed(polygon);
  std::vector<Fixed> points;
  std::vector<int> ends;
  for (const std::vector<Pt>& c : contours) {
    const size_t start = points.size();
    // Offset points are rounded to 26.6 and each contour closed; the contours are then filled
    // non-zero in the pen colour.
    for (const Pt& q : c) points.push_back({RoundToInt(q.X * 64), RoundToInt(q.Y * 64)});
    if (points.back().X != points[start].X || points.back().Y != points[start].Y)
      points.push_back(points[start]);
    ends.push_back(static_cast<int>(points.size()) - 1);
  }
  FillOutline(points, ends, true, colour);
}

void RasterCanvas::WideLine(IntPoint a, IntPoint b, uint32_t colour) {
  if (width_ == 0 || height_ == 0) return;
  const double w = penWidth_;
  // The pen's square about the point: a level segment of the pen's length with relative width 1
  // and no caps.
  if (a == b) {
    // A line of no length is the pen's square about the point.
    WideSegment(a.X - w * 0.5, a.Y, a.X + w * 0.5, a.Y, 1, false, colour);
    return;
  }
  WideSegment(a.X, a.Y, b.X, b.Y,
              w / std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y), true, colour);
}

void RasterCanvas::WideSegment(double ax, double ay, double bx, double by, double width, bool squareCap,
                               uint32_t colour) {
  // width is relative to the line's length, as the rectangle is worked out from it.
  const Pt qa{ax, ay}, qb{bx, by};
  Pt pa = qa, pb = qb;
  if (squareCap) {
    const Pt delta = pb - pa;
    pa = pa - delta * (0.5 * width);
    pb = pb + delta * (0.5 * width);
  }
  // Half the pen's extent across the line in x and y, by which the clip window is widened so no
  // covered pixel is cut off.
  const Pt offs = Pt{std::fabs(qb.Y - qa.Y), std::fabs(qb.X - qa.X)} * width * 0.5;
  const double clipLeft = -offs.X, clipTop = -offs.Y, clipRight = width_ + offs.X,
               clipBottom = height_ + offs.Y;
  // Only the part of the line near the picture, cut edge by edge.
  {
    double &x1 = pa.X, &y1 = pa.Y, &x2 = pb.X, &y2 = pb.Y;
    // Non-finite coordinates paint nothing.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    if (x1 < clipLeft) {
      if (x2 <= clipLeft) return;
      y1 += (y2 - y1) / (x2 - x1) * (clipLeft - x1);
      x1 = clipLeft;
    } else if (x1 > clipRight) {
      if (x2 >= clipRight) return;
      y1 += (y2 - y1) / (x2 - x1) * (clipRight - x1);
      x1 = clipRight;
    }
    if (x2 < clipLeft) {
      y2 += (y2 - y1) / (x2 - x1) * (clipLeft - x2);
      x2 = clipLeft;
    } else if (x2 > clipRight) {
      y2 += (y2 - y1) / (x2 - x1) * (clipRight - x2);
      x2 = clipRight;
    }
    if (y1 < clipTop) {
      if (y2 <= clipTop) return;
      x1 += (x2 - x1) / (y2 - y1) * (clipTop - y1);
      y1 = clipTop;
    } else if (y1 > clipBottom) {
      if (y2 >= clipBottom) return;
      x1 += (x2 - x1) / (y2 - y1) * (clipBottom - y1);
      y1 = clipBottom;
    }
    if (y2 < clipTop) {
      x2 += (x2 - x1) / (y2 - y1) * (clipTop - y2);
      y2 = clipTop;
    } else if (y2 > clipBottom) {
      x2 += (x2 - x1) / (y2 - y1) * (clipBottom - y2);
      y2 = clipBottom;
    }
  }
  {
    // Caps and clipping changed the length, so the relative width is rescaled to keep the pen's
    // thickness: the capped line from -2 to 12 has 0.4 * 10 / 14, 4 / 14.
    const Pt d0 = qa - qb, d = pa - pb;
    const double w0 = d0.X * d0.X + d0.Y * d0.Y, w = d.X * d.X + d.Y * d.Y;
    if (w == 0) return;
    width *= std::sqrt(w0 / w);
  }
  auto same26Dot6 = [](double p1, double p2) { return static_cast<int>((p2 - p1) * 64.) == 0; };
  auto span = [&](int64_t y, int64_t x0, int64_t len) { Span(y, x0, x0 + len, colour); };
  // Level lines become upright ones of the pen's thickness, with a relative width giving the
  // line's length. For the line from -2 to 12 at y 0 this is (5, -2) to (5, 2) with width 3.5,
  // covering x -2 to 12.
  if (same26Dot6(pa.Y, pb.Y)) {
    // Level: turned a quarter about its middle, into the upright case below.
    const double x = (pa.X + pb.X) * 0.5, dx = std::fabs(pb.X - pa.X) * 0.5;
    const double y = pa.Y, dy = width * dx;
    pa = {x, y - dy};
    pb = {x, y + dy};
    width = 1 / width;
  }
  if (same26Dot6(pa.X, pb.X)) {
    if (pa.Y > pb.Y) std::swap(pa, pb);
    const double dy = pb.Y - pa.Y, halfWidth = 0.5 * width * dy;
    const double left = std::clamp(pa.X - halfWidth, 0.0, static_cast<double>(width_));
    const double right = std::clamp(pa.X + halfWidth, 0.0, static_cast<double>(width_));
    pa.Y = std::clamp(pa.Y, 0.0, static_cast<double>(height_));
    pb.Y = std::clamp(pb.Y, 0.0, static_cast<double>(height_));
    if (same26Dot6(left, right) || same26Dot6(pa.Y, pb.Y)) return;
    const int iTop = static_cast<int>(pa.Y + 0.5);
    // Truncation would make -0.3 row 0, so ends above half a pixel give -1. In the example rows 0
    // and 1 are painted over pixels 0 to 11; rows -2 and -1 lie outside the picture.
    const int iBottom = pb.Y < 0.5 ? -1 : static_cast<int>(pb.Y - 0.5);
    const int iLeft = static_cast<int>(left + 0.5);
    const int iRight = right < 0.5 ? -1 : static_cast<int>(right - 0.5);
    for (int y = iTop; y <= iBottom; ++y) span(y, iLeft, iRight - iLeft + 1);
    return;
  }
  // Slanted: the rectangle's four corners, top, left, right and bottom.
  if (pa.Y > pb.Y) std::swap(pa, pb);
  const Pt delta = (pb - pa) * (0.5 * width);
  const Pt perp{delta.Y, -delta.X};
  Pt top, left, right, bottom;
  if (pa.X < pb.X) {
    top = pa + perp, left = pa - perp, right = pb + perp, bottom = pb - perp;
  } else {
    top = pa - perp, left = pb - perp, right = pa + perp, bottom = pb + perp;
  }
  // Corners are floored to the 1/64 grid.
  auto snap = [](Pt q) { return Pt{std::floor(q.X * 64) * (1 / 64.0), std::floor(q.Y * 64) * (1 / 64.0)}; };
  top = snap(top), bottom = snap(bottom), left = snap(left), right = snap(right);
  // A level edge gets a slope of plus or minus 1e20 instead of a division by zero; toFixed keeps
  // such values within int64_t.
  auto safeDivide = [](double x, double y) { return y == 0 ? (x > 0 ? 1e20 : -1e20) : x / y; };
  auto toFixed = [](double x) {
    const double t = x * 65536.0;
    if (t > static_cast<double>(INT64_MAX)) return INT64_MAX;
    if (t < static_cast<double>(INT64_MIN)) return INT64_MIN;
    return static_cast<int64_t>(t);
  };
  const Pt topLeftEdge = left - top, topRightEdge = right - top, bottomLeftEdge = bottom - left,
           bottomRightEdge = bottom - right;
  const double topLeftSlope = safeDivide(topLeftEdge.X, topLeftEdge.Y);
  const double bottomLeftSlope = safeDivide(bottomLeftEdge.X, bottomLeftEdge.Y);
  const double topRightSlope = safeDivide(topRightEdge.X, topRightEdge.Y);
  const double bottomRightSlope = safeDivide(bottomRightEdge.X, bottomRightEdge.Y);
  const int64_t topLeftSlopeFP = toFixed(topLeftSlope), topRightSlopeFP = toFixed(topRightSlope);
  const int64_t bottomLeftSlopeFP = toFixed(bottomLeftSlope), bottomRightSlopeFP = toFixed(bottomRightSlope);

  const int iTop = static_cast<int>(top.Y + 0.5);
  int iLeft = left.Y < 0.5 ? -1 : static_cast<int>(left.Y - 0.5);
  int iRight = right.Y < 0.5 ? -1 : static_cast<int>(right.Y - 0.5);
  int iBottom = bottom.Y < 0.5 ? -1 : static_cast<int>(bottom.Y - 0.5);
  // The rows of the top, left, right and bottom corners; rows up to the higher of the two side
  // corners use both upper edges.
  int iMiddle = std::min(iLeft, iRight);
  // (iTop + 0.5f) is worked in single precision, as the desktop's painter does.
  const double rowTop = static_cast<double>(static_cast<float>(iTop) + 0.5f);
  // Left edges start half a pixel right and right edges half a pixel left, at the centre of their
  // first row; the lower edges start at the row just below their corner.
  int64_t leftA = toFixed(top.X + 0.5 + (rowTop - top.Y) * topLeftSlope);
  int64_t leftB = toFixed(left.X + 0.5 +
                          (static_cast<double>(static_cast<float>(iLeft) + 1.5f) - left.Y) * bottomLeftSlope);
  int64_t rightA = toFixed(top.X - 0.5 + (rowTop - top.Y) * topRightSlope);
  int64_t rightB = toFixed(
      right.X - 0.5 + (static_cast<double>(static_cast<float>(iRight) + 1.5f) - right.Y) * bottomRightSlope);
  int y = iTop;
  // Paints rows from the shared y up to next between the two edges, inclusive of both end pixels.
  // Rows above the picture are passed over by stepping the edges, and next is cut to the last row.
  auto segment = [&](int& next, int64_t& li, int64_t& ri, int64_t ls, int64_t rs) {
    const int ny = std::min(next + 1, 0);
    if (y < ny) {
      li += ls * (ny - y);
      ri += rs * (ny - y);
      y = ny;
    }
    if (next > height_ - 1) next = height_ - 1;
    for (; y <= next; ++y) {
      const int64_t x1 = std::max<int64_t>(li >> 16, 0);
      const int64_t x2 = std::min<int64_t>(ri >> 16, width_ - 1);
      if (x2 >= x1) span(y, x1, x2 - x1 + 1);
      li += ls;
      ri += rs;
    }
  };
  // The four calls continue from the same y: top, then below the left or right corner (only one of
  // the middle two has rows left), then down to the bottom corner.
  segment(iMiddle, leftA, rightA, topLeftSlopeFP, topRightSlopeFP);
  segment(iRight, leftB, rightA, bottomLeftSlopeFP, topRightSlopeFP);
  segment(iLeft, leftA, rightB, topLeftSlopeFP, bottomRightSlopeFP);
  segment(iBottom, leftB, rightB, bottomLeftSlopeFP, bottomRightSlopeFP);
}

// ---- ellipses ----

void RasterCanvas::MidpointEllipse(int32_t rx, int32_t ry, int32_t rw, int32_t rh, uint32_t pen,
                                   uint32_t brush, bool fill) {
  // Four mirrored runs of the outline per step, and the rows between them filled.
  const int midx = rx + (rw + 1) / 2, midy = ry + (rh + 1) / 2;
  auto points = [&](int x, int y, int length) {
    if (length == 0) return;
    x += midx;
    y = midy - y;
    // The right run is mirrored onto the left, shifted by one for odd widths; bottomY is the
    // mirrored row, shifted for odd heights.
    const int leftX = midx + (midx - x) - (length - 1) - (rw & 1);
    const int leftLen = std::min(length, x - leftX);
    const int bottomY = midy + (midy - y) - (rh & 1);
    // The fill between the two runs goes in first, so the outline runs painted afterwards lie on
    // top.
    if (fill && leftX + leftLen < x) {
      const int fx = leftX + leftLen - 1;
      const int flen = std::max(0, x - fx);
      Span(y, fx, fx + flen, brush);
      if (y < bottomY) Span(bottomY, fx, fx + flen, brush);
    }
    Span(y, leftX, leftX + leftLen, pen);
    Span(y, x, x + length, pen);
    // The middle row is its own mirror and is not painted twice.
    if (y < bottomY) {
      Span(bottomY, leftX, leftX + leftLen, pen);
      Span(bottomY, x, x + length, pen);
    }
  };
  const double a = rw / 2.0, b = rh / 2.0;
  // Midpoint decision value for the upper region, where the outline is flatter than 45 degrees.
  double d = b * b - (a * a * b) + 0.25 * a * a;
  int x = 0, y = (rh + 1) / 2, startx = x;
  // While the slope is below 1, x steps each time and y only when d becomes non-negative, so each
  // row's run of pixels is emitted as one span.
  while (a * a * (2 * y - 1) > 2 * b * b * (x + 1)) {
    if (d < 0) {
      d += b * b * (2 * x + 3);
      ++x;
    } else {
      d += b * b * (2 * x + 3) + a * a * (-2 * y + 2);
      points(startx, y, x - startx + 1);
      startx = ++x;
      --y;
    }
  }
  points(startx, y, x - startx + 1);
  // In the steep region y steps each time, one pixel per row.
  d = b * b * (x + 0.5) * (x + 0.5) + a * a * ((y - 1) * (y - 1) - b * b);
  // The walk ends on the middle row: y 0 for an even height, whose row is its own mirror, or y 1
  // for an odd one, whose mirror is the row just below.
  const int miny = rh & 1;
  while (y > miny) {
    if (d < 0) {
      d += b * b * (2 * x + 2) + a * a * (-2 * y + 3);
      ++x;
    } else {
      d += a * a * (-2 * y + 3);
    }
    --y;
    points(x, y, 1);
  }
}

namespace {

// A cubic curve, as the ellipse's outline and its offsets are made of.
struct Cubic {
  Pt P1, P2, P3, P4;
  // Halves the curve at t = 0.5 by repeated midpoints; the two halves meet at m.
  std::pair<Cubic, Cubic> Split() const {
    auto mid = [](Pt a, Pt b) { return (a + b) * 0.5; };
    const Pt m12 = mid(P1, P2), m23 = mid(P2, P3), m34 = mid(P3, P4);
    const Pt m123 = mid(m12, m23), m234 = mid(m23, m34), m = mid(m123, m234);
    return {{P1, m12, m123, m}, {m, m234, m34, P4}};
  }
  // The point at t by repeated linear interpolation of the control points.
  Pt At(double t) const {
    const double u = 1. - t;
    auto along = [&](double a1, double a2, double a3, double a4) {
      double a = a1 * u + a2 * t, b = a2 * u + a3 * t;
      const double c = a3 * u + a4 * t;
      a = a * u + b * t;
      b = b * u + c * t;
      return a * u + b * t;
    };
    return {along(P1.X, P2.X, P3.X, P4.X), along(P1.Y, P2.Y, P3.Y, P4.Y)};
  }
  // A vector across the curve at t, built from its three legs; Shift uses it only divided by its
  // own size.
  Pt Normal(double t) const {
    const double u = 1. - t, a = u * u, b = t * u, c = t * t;
    return {(P2.Y - P1.Y) * a + (P3.Y - P2.Y) * b + (P4.Y - P3.Y) * c,
            -(P2.X - P1.X) * a - (P3.X - P2.X) * b - (P4.X - P3.X) * c};
  }
  Cubic Reversed() const { return {P4, P3, P2, P1}; }
};

// Appends the points of the curve after its first, cut into straight pieces
// until each lies within threshold of its chord.
void Flatten(const Cubic& curve, std::vector<Pt>& out, double threshold) {
  Cubic stack[10];
  int levels[10];
  stack[0] = curve;
  levels[0] = 9;
  int top = 0;
  while (top >= 0) {
    Cubic& b = stack[top];
    const double dy = b.P4.Y - b.P1.Y, dx = b.P4.X - b.P1.X;
    double l = std::fabs(dx) + std::fabs(dy), d;
    if (l > 1.) {
      d = std::fabs(dx * (b.P1.Y - b.P2.Y) - dy * (b.P1.X - b.P2.X)) +
          std::fabs(dx * (b.P1.Y - b.P3.Y) - dy * (b.P1.X - b.P3.X));
    } else {
      d = std::fabs(b.P1.X - b.P2.X) + std::fabs(b.P1.Y - b.P2.Y) + std::fabs(b.P1.X - b.P3.X) +
          std::fabs(b.P1.Y - b.P3.Y);
      l = 1.;
    }
    if (d < threshold * l || levels[top] == 0) {
      out.push_back(b.P4);
      --top;
    } else {
      const auto [first, second] = b.Split();
      stack[top + 1] = first;
      stack[top] = second;
      levels[top + 1] = --levels[top];
      ++top;
    }
  }
}

enum class ShiftResult { Ok, Discard, Split };

Pt UnitNormal(Pt d) {
  // The leg's normal (dy, -dx), scaled to length 1.
  const Pt n{d.Y, -d.X};
  const double len = std::hypot(n.X, n.Y);
  return {n.X / len, n.Y / len};
}

// The curve offset by `offset` along its normals, and whether that is close
// enough to the true offset at a few points along it.
ShiftResult Shift(const Cubic& orig, Cubic* shifted, double offset, double threshold) {
  // Repeated control points are dropped and map records which kept point stands for each original
  // one.
  const Pt in[4] = {orig.P1, orig.P2, orig.P3, orig.P4};
  Pt points[4];
  int map[4];
  int np = 0;
  points[np++] = in[0];
  map[0] = 0;
  for (int i = 1; i < 4; ++i) {
    if (!(in[i].X == in[i - 1].X && in[i].Y == in[i - 1].Y)) points[np++] = in[i];
    map[i] = np - 1;
  }
  // A curve with all four points equal has no offset.
  if (np == 1) return ShiftResult::Discard;
  Pt out[4];
  // End points move along their own leg's normal.
  Pt prevNormal = UnitNormal(points[1] - points[0]);
  out[0] = points[0] + prevNormal * offset;
  for (int i = 1; i < np - 1; ++i) {
    const Pt nextNormal = UnitNormal(points[i + 1] - points[i]);
    const Pt sum = prevNormal + nextNormal;
    const double r = 1.0 + prevNormal.X * nextNormal.X + prevNormal.Y * nextNormal.Y;
    // Inner points move along the sum of both legs' normals scaled by 1 / (1 + cos), which keeps
    // them offset from both legs' lines; legs turning straight back use the previous normal alone.
    out[i] =
        std::fabs(r) <= 0.000000000001 ? points[i] + prevNormal * offset : points[i] + sum * (offset / r);
    prevNormal = nextNormal;
  }
  out[np - 1] = points[np - 1] + prevNormal * offset;
  *shifted = {out[map[0]], out[map[1]], out[map[2]], out[map[3]]};
  const double o2 = offset * offset, maxLine = threshold * offset * offset, maxNormal = threshold * offset;
  // Checks t = 0.25, 0.5 and 0.75: the squared distance must stay near offset squared and the
  // shift must follow the curve's normal, otherwise the curve is split.
  for (double t = 0.25; t < 0.99; t += 0.25) {
    const Pt p1 = orig.At(t), p2 = shifted->At(t);
    double d = (p1.X - p2.X) * (p1.X - p2.X) + (p1.Y - p2.Y) * (p1.Y - p2.Y);
    if (std::fabs(d - o2) > maxLine) return ShiftResult::Split;
    const Pt n = orig.Normal(t);
    const double l = std::fabs(n.X) + std::fabs(n.Y);
    if (l != 0.0) {
      d = std::fabs(n.X * (p1.Y - p2.Y) - n.Y * (p1.X - p2.X)) / l;
      if (d > maxNormal) return ShiftResult::Split;
    }
  }
  return ShiftResult::Ok;
}

// The curve's offset as up to maxSegments curves, split where one would stray.
int ShiftedCurves(const Cubic& curve, Cubic* segments, int maxSegments, double offset, float threshold) {
  if (curve.P1.X == curve.P2.X && curve.P1.X == curve.P3.X && curve.P1.X == curve.P4.X &&
      curve.P1.Y == curve.P2.Y && curve.P1.Y == curve.P3.Y && curve.P1.Y == curve.P4.Y)
    return 0;
  // One slot is held back as room.
  --maxSegments;
  Cubic stack[10];
  Cubic* b = nullptr;
  Cubic* o = nullptr;
  for (;;) {
    stack[0] = curve;
    b = stack;
    o = segments;
    bool again = false;
    while (b >= stack) {
      const int depth = static_cast<int>(b - stack) + 1;
      // Splitting stops when the stack is too deep or the output is so close to full that the
      // pieces still on the stack need the remaining slots; the pass then restarts with a
      // threshold 1.5 times larger.
      if (depth == 10 || o - segments == maxSegments - depth) {
        threshold *= 1.5f;
        again = true;
        break;
      }
      const ShiftResult res = Shift(*b, o, offset, threshold);
      if (res == ShiftResult::Discard) {
        --b;
      } else if (res == ShiftResult::Ok) {
        ++o;
        --b;
      } else {
        const auto [first, second] = b->Split();
        b[1] = first;
        b[0] = second;
        ++b;
      }
    }
    if (!again) return static_cast<int>(o - segments);
    // From 0.25 the threshold grows to about 0.38, 0.56, 0.84, 1.27, 1.90 and 2.85; after the pass
    // at 1.90 fails, the rest is finished without splitting.
    if (threshold > 2.0f) break;
  }
  // Given up splitting: whatever is left goes in as it shifts.
  while (b >= stack) {
    const ShiftResult res = Shift(*b, o, offset, threshold);
    if (res != ShiftResult::Discard) ++o;
    --b;
  }
  return static_cast<int>(o - segments);
}

constexpr double kKappa = 0.5522847498;  // control points of a quarter circle, per radius
constexpr double kFlatness = 0.25;       // how far a straight piece may stray from its curve

}  // namespace

void RasterCanvas::WideEllipse(int32_t rx, int32_t ry, int32_t rw, int32_t rh, uint32_t pen, uint32_t brush,
                               bool fill) {
  // Wider pens draw an ellipse as its outline path: four cubic curves round
  // the box, filled, then stroked by offsetting the curves to both sides.
  const double x = rx, y = ry, w = rw, h = rh, w2 = w / 2, h2 = h / 2, w2k = w2 * kKappa, h2k = h2 * kKappa;
  // Thirteen points making four cubic curves, starting at the right middle and going down through
  // the bottom, left and top back to it.
  const Pt p[13] = {{x + w, y + h2}, {x + w, y + h2 + h2k}, {x + w2 + w2k, y + h},
                    {x + w2, y + h}, {x + w2 - w2k, y + h}, {x, y + h2 + h2k},
                    {x, y + h2},     {x, y + h2 - h2k},     {x + w2 - w2k, y},
                    {x + w2, y},     {x + w2 + w2k, y},     {x + w, y + h2 - h2k},
                    {x + w, y + h2}};
  std::vector<Cubic> curves;
  for (int i = 0; i < 4; ++i) curves.push_back({p[3 * i], p[3 * i + 1], p[3 * i + 2], p[3 * i + 3]});
  std::vector<Fixed> points;
  std::vector<int> ends;
  auto addContour = [&](const std::vector<Pt>& contour) {
    const size_t start = points.size();
    for (const Pt& q : contour) points.push_back({RoundToInt(q.X * 64), RoundToInt(q.Y * 64)});
    if (points.back().X != points[start].X || points.back().Y != points[start].Y)
      points.push_back(points[start]);
    ends.push_back(static_cast<int>(points.size()) - 1);
  };
  // The fill is the flattened outline, odd-even in the brush colour, painted before the pen.
  if (fill) {
    std::vector<Pt> outline{p[0]};
    for (const Cubic& c : curves) Flatten(c, outline, kFlatness);
    addContour(outline);
    FillOutline(points, ends, false, brush);
    points.clear();
    ends.clear();
  }
  const double offset = penWidth_ / 2.0;
  for (int side = 0; side < 2; ++side) {
    std::vector<Pt> contour;
    for (int i = 0; i < 4; ++i) {
      // Side 1 walks the curves backwards, so its offset lies on the other side and runs the other
      // way; the two contours are then filled non-zero in the pen colour.
      const Cubic c = side == 0 ? curves[i] : curves[3 - i].Reversed();
      Cubic shifted[16];
      const int n = ShiftedCurves(c, shifted, 16, offset, static_cast<float>(kFlatness));
      if (n == 0) continue;
      // Successive curves meet smoothly, so their offsets join end to start.
      if (contour.empty() ||
          !(FuzzyEqual(contour.back().X, shifted[0].P1.X) && FuzzyEqual(contour.back().Y, shifted[0].P1.Y)))
        contour.push_back(shifted[0].P1);
      for (int k = 0; k < n; ++k) {
        Cubic piece = shifted[k];
        // Each piece starts exactly where the contour ends, so rounding leaves no gap between
        // pieces.
        piece.P1 = contour.back();
        Flatten(piece, contour, kFlatness);
      }
    }
    if (!contour.empty()) addContour(contour);
  }
  FillOutline(points, ends, true, pen);
}

}  // namespace swarm
