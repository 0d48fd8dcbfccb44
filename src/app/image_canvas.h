// The off-screen bitmap: a QImage painted through the Canvas interface.
#pragma once

#include <QImage>
#include <QPainter>
#include <memory>
#include <string>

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

  // The picture, with all pending drawing finished.
  const QImage& Image();
  // Writes the picture as a BMP file; an empty string on success, else the reason.
  std::string SaveBmp(const std::string& path);

 private:
  QPainter& Painter();
  void ApplyPen();

  QImage image_;
  std::unique_ptr<QPainter> painter_;
  Colour pen_ = 0;
  int32_t penWidth_ = 1;
  Colour brush_ = 0;
  bool solid_ = true;
};

// 0x00BBGGRR to Qt's colour.
QColor ToQColor(Colour c);

}  // namespace swarm
