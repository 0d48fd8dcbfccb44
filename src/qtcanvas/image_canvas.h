// The off-screen bitmap: a QImage painted through the Canvas interface.
#pragma once

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/canvas.h"

namespace swarm {

class ImageCanvas : public Canvas {
 public:
  ImageCanvas(int32_t width, int32_t height);
  ~ImageCanvas() override;

  void SetPenColor(Colour c) override;
  void SetPenWidth(int32_t width) override;
  void SetBrush(Colour c, bool solid) override;
  void Polygon(const IntPoint* points, int count) override;
  void Line(IntPoint a, IntPoint b) override;
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  bool ReadPixels(int32_t* width, int32_t* height, std::vector<uint32_t>* pixels) override;
  bool WritePixels(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) override;


  // The picture, with all pending drawing finished.
  const QImage& Image();
  // Writes the picture as a BMP file; an empty string on success, else the reason.
  std::string SaveBmp(const std::string& path);

  // Small polygons and lines are painted from stencils of what QPainter drew
  // for the same shape before (on by default); off, every shape goes through
  // QPainter, the reference the stencils are tested against.
  void SetStencils(bool on) { stencilsOn_ = on; }

 private:
  // One run of pixels of one row, relative to the first point.
  struct Span {
    int16_t dy = 0;
    int16_t x0 = 0, x1 = 0;  // x0 included, x1 excluded
    bool pen = false;        // painted by the pen (else by the brush)
  };
  // What QPainter painted for a shape; usable = false when it reached the
  // edge of the scratch image and so must always be painted by QPainter.
  struct Stencil {
    bool usable = false;
    int16_t minX = 0, minY = 0, maxX = 0, maxY = 0;  // painted box, relative to the first point
    std::vector<Span> spans;                         // each run in its own colour
    std::vector<Span> merged;                        // touching runs of a row joined, all marked pen
  };

  // The painter, open and holding the current pen and brush.
  QPainter& Painter();
  // Paints the shape from its stencil; false when QPainter must paint it.
  bool PaintStencil(const IntPoint* points, int count);
  // The stencil of the shape with this key, drawn by QPainter the first time.
  const Stencil& StencilFor(uint64_t key, const IntPoint* points, int count, int width, bool solid);

  QImage image_;
  std::unique_ptr<QPainter> painter_;
  uchar* bits_ = nullptr;  // image_'s pixels while painter_ is open
  Colour pen_ = 0;
  int32_t penWidth_ = 1;
  Colour brush_ = 0;
  bool solid_ = true;
  // What painter_ was last given.
  bool painterPenSet_ = false, painterBrushSet_ = false;
  Colour painterPen_ = 0, painterBrush_ = 0;
  int32_t painterPenWidth_ = 1;
  bool painterSolid_ = true;
  bool stencilsOn_ = true;
  std::vector<Stencil> stencils_;  // every shape met so far
  std::vector<uint64_t> keys_;     // hash table of their keys (0 free)...
  std::vector<int32_t> places_;    // ...and where each one's stencil is
  QImage scratch_;                 // where stencils are drawn by QPainter
};

// 0x00BBGGRR to Qt's colour.
QColor ToQColor(Colour c);

// The BMP file Qt's own writer makes of a Format_RGB32 picture, byte for byte,
// encoded in one pass into a buffer of its final size; empty for any other format.
std::string EncodeBmpRgb32(const QImage& image);

}  // namespace swarm
