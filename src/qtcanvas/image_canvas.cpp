#include "qtcanvas/image_canvas.h"

#include <QPolygon>
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>

namespace swarm {

namespace {
// Coordinates far outside the picture are pulled in to a band around it, so a
// runaway agent neither draws garbage nor makes the rasterizer crawl over
// billions of pixels; anything drawn there is clipped away anyway.
constexpr int32_t kFar = 1 << 20;
int32_t Near(int32_t v) { return v < -kFar ? -kFar : (v > kFar ? kFar : v); }

// Stencils are kept for shapes whose points lie within this many pixels of
// the first one; the scratch image leaves room around them for wide pens.
constexpr int kStencilReach = 60;
constexpr int kScratchSide = 256;
constexpr int kScratchOrigin = kScratchSide / 2;
// Beyond this many different shapes the stencils start afresh.
constexpr size_t kMaxStencils = 200000;
// Agents are triangles and squares; longer polygons always go to QPainter.
constexpr int kMaxStencilPoints = 4;
constexpr QRgb kScratchPen = 0xFF00FF00;
constexpr QRgb kScratchBrush = 0xFF0000FF;

QRgb ToRgb(Colour c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
}  // namespace

QColor ToQColor(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

namespace {

// The bitmap's pixels in memory of their own, asked for in huge pages: a
// 1920 x 1080 picture is then touched in a few page faults instead of two
// thousand. QImage frees them through FreePixels when its last copy goes.
constexpr size_t kHugePage = size_t{2} << 20;
void FreePixels(void* pixels) { std::free(pixels); }

QImage NewBitmap(int32_t width, int32_t height) {
  const size_t bytes = static_cast<size_t>(width > 0 ? width : 0) * 4 * static_cast<size_t>(height > 0 ? height : 0);
  if (bytes < kHugePage) return QImage(width, height, QImage::Format_RGB32);
  void* pixels = std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage);
  if (!pixels) return QImage(width, height, QImage::Format_RGB32);
  madvise(pixels, bytes, MADV_HUGEPAGE);  // a hint: without huge pages all works the same
  return QImage(static_cast<uchar*>(pixels), width, height, static_cast<qsizetype>(width) * 4,
                QImage::Format_RGB32, FreePixels, pixels);
}

}  // namespace

ImageCanvas::ImageCanvas(int32_t width, int32_t height)
    : image_(NewBitmap(width, height)), scratch_(kScratchSide, kScratchSide, QImage::Format_RGB32) {
  image_.fill(Qt::black);
  rowPixels_ = static_cast<int32_t>(image_.bytesPerLine() / 4);
}

ImageCanvas::~ImageCanvas() = default;

// The painter takes the drawing state only when it is about to paint: the
// stencils need none of it, and QPen and QBrush changes are not free.
QPainter& ImageCanvas::Painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painterPenSet_ = false;
    painterBrushSet_ = false;
  }
  const int32_t width = penWidth_ < 1 ? 1 : penWidth_;
  if (!painterPenSet_ || painterPen_ != pen_ || painterPenWidth_ != width) {
    QPen pen(ToQColor(pen_));
    pen.setWidth(width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter_->setPen(pen);
    painterPen_ = pen_;
    painterPenWidth_ = width;
    painterPenSet_ = true;
  }
  if (!painterBrushSet_ || painterBrush_ != brush_ || painterSolid_ != solid_) {
    painter_->setBrush(solid_ ? QBrush(ToQColor(brush_)) : QBrush(Qt::NoBrush));
    painterBrush_ = brush_;
    painterSolid_ = solid_;
    painterBrushSet_ = true;
  }
  return *painter_;
}

void ImageCanvas::SetPenColor(Colour c) { pen_ = c; }

void ImageCanvas::SetPenWidth(int32_t width) { penWidth_ = width; }

void ImageCanvas::SetBrush(Colour c, bool solid) {
  brush_ = c;
  solid_ = solid;
}

void ImageCanvas::Polygon(const IntPoint* points, int count) {
  if (count < 1) return;
  if (PaintStencil(points, count)) return;
  QPoint q[8];
  if (count > 8) count = 8;
  for (int i = 0; i < count; ++i) q[i] = QPoint(Near(points[i].X), Near(points[i].Y));
  Painter().drawPolygon(q, count);
}

void ImageCanvas::Line(IntPoint a, IntPoint b) {
  const IntPoint ends[2] = {a, b};
  if (PaintStencil(ends, 0)) return;
  Painter().drawLine(QPoint(Near(a.X), Near(a.Y)), QPoint(Near(b.X), Near(b.Y)));
}

void ImageCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  x1 = Near(x1), y1 = Near(y1), x2 = Near(x2), y2 = Near(y2);
  Painter().drawEllipse(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
}

void ImageCanvas::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  x1 = Near(x1), y1 = Near(y1), x2 = Near(x2), y2 = Near(y2);
  Painter().fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), ToQColor(brush_));
}

const QImage& ImageCanvas::Image() {
  painter_.reset();
  bits_ = nullptr;
  return image_;
}

bool ImageCanvas::ReadPixels(int32_t* width, int32_t* height, std::vector<uint32_t>* pixels) {
  const QImage& image = Image();
  *width = image.width();
  *height = image.height();
  pixels->resize(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    std::copy(row, row + image.width(), pixels->begin() + static_cast<ptrdiff_t>(y) * image.width());
  }
  return true;
}

bool ImageCanvas::WritePixels(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
  Image();  // pending drawing finished and the painter closed before the pixels change
  if (width != image_.width() || height != image_.height() ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return false;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
    std::copy(pixels.begin() + static_cast<ptrdiff_t>(y) * width,
              pixels.begin() + static_cast<ptrdiff_t>(y + 1) * width, row);
  }
  return true;
}


static size_t SlotOf(uint64_t key, size_t mask) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask; }

// Open addressing, at most half full; keys are never 0, which marks a free slot.
inline const ImageCanvas::Stencil* ImageCanvas::FindStencil(uint64_t key) const {
  if (stencils_.empty()) return nullptr;
  const size_t mask = stencils_.size() - 1;
  for (size_t h = SlotOf(key, mask);; h = (h + 1) & mask) {
    if (stencils_[h].Key == key) return &stencils_[h];
    if (stencils_[h].Key == 0) return nullptr;
  }
}

// QPainter's aliased output for integer points moves with the points, so what
// it paints for a shape once can be stamped wherever the shape recurs. That
// holds only where nothing is clipped, hence the stencil must fit the image.
// count is the number of polygon points, or 0 for the line from points[0] to points[1].
bool ImageCanvas::PaintStencil(const IntPoint* points, int count) {
  if (!stencilsOn_ || count > kMaxStencilPoints) return false;
  const int width = penWidth_ < 1 ? 1 : penWidth_;
  if (width > 4) return false;
  const bool solid = count > 0 && solid_;
  // The key: a marker bit, point count, pen width, brush, then each further
  // point relative to the first as two bytes.
  uint64_t key = uint64_t{1} << 63 | static_cast<uint64_t>(count) << 56 | static_cast<uint64_t>(width) << 52 |
                 static_cast<uint64_t>(solid) << 51;
  const int n = count == 0 ? 2 : count;
  const IntPoint o = points[0];
  for (int i = 1; i < n; ++i) {
    const int64_t dx = static_cast<int64_t>(points[i].X) - o.X, dy = static_cast<int64_t>(points[i].Y) - o.Y;
    if (dx < -kStencilReach || dx > kStencilReach || dy < -kStencilReach || dy > kStencilReach) return false;
    key |= (static_cast<uint64_t>(static_cast<uint8_t>(dx)) << 8 | static_cast<uint8_t>(dy))
           << (16 * (i - 1));
  }
  // Only where QPainter clips nothing: the painted pixels stay clear of the image's edges.
  constexpr int kClear = 4;
  const Stencil* found = FindStencil(key);
  const Stencil& st = found ? *found : NewStencil(key, points, count, width, solid);
  const int64_t ox = o.X, oy = o.Y;
  if (!st.Usable || ox + st.MinX < kClear || oy + st.MinY < kClear ||
      ox + st.MaxX >= image_.width() - kClear || oy + st.MaxY >= image_.height() - kClear)
    return false;

  if (!painter_) Painter();  // opened (and the image made its own) before its pixels are touched
  if (!bits_) bits_ = image_.bits();
  const QRgb pen = ToRgb(pen_), brush = ToRgb(brush_);
  QRgb* const origin = reinterpret_cast<QRgb*>(bits_) + static_cast<qsizetype>(o.Y) * rowPixels_ + o.X;
  // One colour for the whole shape (erasing, or a pen in the fill colour): the runs of a row merge.
  const Span* const runs = runs_.data() + st.First;
  if (pen == brush || !solid) {
    for (const Span* sp = runs + st.Spans; sp != runs + st.Spans + st.Merged; ++sp)
      std::fill_n(origin + sp->Offset, sp->Count, pen);
  } else {
    for (const Span* sp = runs; sp != runs + st.Spans; ++sp)
      std::fill_n(origin + sp->Offset, sp->Count, sp->Pen ? pen : brush);
  }
  return true;
}

const ImageCanvas::Stencil& ImageCanvas::NewStencil(uint64_t key, const IntPoint* points, int count,
                                                    int width, bool solid) {
  if (stencilCount_ >= kMaxStencils) {
    stencils_.clear();
    runs_.clear();
    stencilCount_ = 0;
  }
  if (2 * (stencilCount_ + 1) > stencils_.size()) {
    // Grow and put every stencil back.
    std::vector<Stencil> table(std::max<size_t>(4096, stencils_.size() * 2));
    const size_t mask = table.size() - 1;
    for (const Stencil& old : stencils_) {
      if (old.Key == 0) continue;
      size_t h = SlotOf(old.Key, mask);
      while (table[h].Key != 0) h = (h + 1) & mask;
      table[h] = old;
    }
    stencils_.swap(table);
  }
  const size_t mask = stencils_.size() - 1;
  size_t h = SlotOf(key, mask);
  while (stencils_[h].Key != 0) h = (h + 1) & mask;
  ++stencilCount_;
  Stencil& st = stencils_[h];
  st = Stencil{};
  st.Key = key;
  st.First = static_cast<uint32_t>(runs_.size());

  // Draw the shape alone, with the first point at the scratch origin, in two
  // marker colours, the way Painter() would draw it.
  const int n = count == 0 ? 2 : count;
  QPoint q[8];
  for (int i = 0; i < n; ++i)
    q[i] = QPoint(kScratchOrigin + (points[i].X - points[0].X), kScratchOrigin + (points[i].Y - points[0].Y));
  // Only a window around the points is cleared and read; a shape that
  // reaches its edge is left to QPainter.
  constexpr int kPad = 24;
  int x0 = q[0].x(), x1 = q[0].x(), y0 = q[0].y(), y1 = q[0].y();
  for (int i = 1; i < n; ++i) {
    x0 = std::min(x0, q[i].x()), x1 = std::max(x1, q[i].x());
    y0 = std::min(y0, q[i].y()), y1 = std::max(y1, q[i].y());
  }
  x0 -= kPad, y0 -= kPad, x1 += kPad, y1 += kPad;  // inside the scratch: the points are within kStencilReach
  for (int y = y0; y <= y1; ++y) {
    auto* row = reinterpret_cast<QRgb*>(scratch_.scanLine(y));
    std::fill(row + x0, row + x1 + 1, 0xFF000000u);
  }
  {
    QPainter p(&scratch_);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen{QColor::fromRgb(kScratchPen)};
    pen.setWidth(width);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(solid ? QBrush(QColor::fromRgb(kScratchBrush)) : QBrush(Qt::NoBrush));
    if (count == 0) {
      p.drawLine(q[0], q[1]);
    } else {
      p.drawPolygon(q, count);
    }
  }

  st.MinX = st.MinY = INT16_MAX;
  st.MaxX = st.MaxY = INT16_MIN;
  std::vector<Span> spans, merged;
  int mergedRow = -1;  // the scratch row of the last merged run
  for (int y = y0; y <= y1; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(scratch_.constScanLine(y));
    for (int x = x0; x <= x1;) {
      const QRgb c = row[x];
      if (c == 0xFF000000) {
        ++x;
        continue;
      }
      int end = x + 1;
      while (end <= x1 && row[end] == c) ++end;
      // A colour of its own, or a shape running off the window: leave it to QPainter.
      if ((c != kScratchPen && c != kScratchBrush) || x == x0 || end > x1 || y == y0 || y == y1) return st;
      const auto dy = static_cast<int16_t>(y - kScratchOrigin);
      const auto sx0 = static_cast<int16_t>(x - kScratchOrigin),
                 sx1 = static_cast<int16_t>(end - kScratchOrigin);
      const int32_t offset = dy * rowPixels_ + sx0;
      const auto run = static_cast<int16_t>(sx1 - sx0);
      spans.push_back({offset, run, c == kScratchPen});
      // Runs of one row that touch merge.
      if (mergedRow == y && merged.back().Offset + merged.back().Count == offset) {
        merged.back().Count = static_cast<int16_t>(merged.back().Count + run);
      } else {
        merged.push_back({offset, run, true});
      }
      mergedRow = y;
      st.MinX = std::min(st.MinX, sx0);
      st.MaxX = std::max(st.MaxX, static_cast<int16_t>(sx1 - 1));
      st.MinY = std::min(st.MinY, dy);
      st.MaxY = std::max(st.MaxY, dy);
      x = end;
    }
  }
  if (spans.size() > UINT16_MAX || runs_.size() + 2 * spans.size() > UINT32_MAX) return st;
  runs_.insert(runs_.end(), spans.begin(), spans.end());
  runs_.insert(runs_.end(), merged.begin(), merged.end());
  st.Spans = static_cast<uint16_t>(spans.size());
  st.Merged = static_cast<uint16_t>(merged.size());
  st.Usable = true;
  return st;
}

}  // namespace swarm
