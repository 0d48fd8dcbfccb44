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
    int32_t Offset = 0;  // of its first pixel from the first point's, in pixels of this image's rows
    int16_t Count = 0;   // pixels in the run
    bool Pen = false;    // painted by the pen (else by the brush)
  };
  // What QPainter painted for a shape, kept in the hash table's slot itself so
  // that finding it costs one memory access, its runs in one pool; Usable =
  // false when it reached the edge of the scratch image and so must always be
  // painted by QPainter.
  struct Stencil {
    uint64_t Key = 0;                                // the shape (0: a free slot)
    int16_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;  // painted box, relative to the first point
    uint32_t First = 0;                              // its runs in runs_: each in its own colour...
    uint16_t Spans = 0;                              // ...this many...
    uint16_t Merged = 0;  // ...then this many: touching runs of a row joined, all marked pen
    bool Usable = false;
  };
  // The painter, open and holding the current pen and brush.
  QPainter& Painter();
  // Paints the shape from its stencil; false when QPainter must paint it.
  bool PaintStencil(const IntPoint* points, int count);
  // The stencil of the shape with this key, or null when it has not been met yet.
  const Stencil* FindStencil(uint64_t key) const;
  // The stencil of a shape not met yet, drawn by QPainter.
  const Stencil& NewStencil(uint64_t key, const IntPoint* points, int count, int width, bool solid);

  QImage image_;
  std::unique_ptr<QPainter> painter_;
  uchar* bits_ = nullptr;  // image_'s pixels while painter_ is open
  int32_t rowPixels_ = 0;  // pixels from one row of image_ to the next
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
  std::vector<Stencil> stencils_;  // every shape met so far, by open addressing on the key
  size_t stencilCount_ = 0;        // slots taken
  std::vector<Span> runs_;         // the stencils' runs
  QImage scratch_;                 // where stencils are drawn by QPainter
};

// 0x00BBGGRR to Qt's colour.
QColor ToQColor(Colour c);

// The BMP file Qt's own writer makes of a Format_RGB32 picture, byte for byte,
// encoded in one pass into a buffer of its final size; empty for any other format.
std::string EncodeBmpRgb32(const QImage& image);

}  // namespace swarm
