/*
 * Saves the display as BMP, PNG or SVG chosen by the extension. At scale 1, BMP and PNG come from
 * the display bitmap; other scales and every SVG redraw a copy of the world through a
 * PainterCanvas onto a scaled QImage or a QSvgGenerator. The encoded bytes are gathered in memory
 * first and handed to WriteFileAtomically only once encoding has succeeded.
 */
#include "qtcanvas/picture_export.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

#include "io/atomic_file.h"
#include "qtcanvas/painter_canvas.h"
#include "render/agent_drawing.h"
#include "render/bodies_drawing.h"
#include "render/redraw.h"

namespace swarm {

namespace {

// Stored as the PNG's "Comment" text or the SVG's description, and only when trails are on.
const char* const kTrailsNote =
    "Trails are kept only in the 1x picture (the display bitmap holds them); "
    "this picture shows the agents where they are now.";

// Draws the agents on a copy of the world: drawing stores outlines and colours
// in the world, which the next erase on the display must still find as they were.
void DrawPicture(const World& w, QPainter& painter) {
  auto copy = std::make_unique<World>(w);
  PainterCanvas canvas(painter);
  ClearBitmap(*copy, canvas);
  // The loop stops at the smaller of Population and SlotCount, so a Population beyond the table
  // reads no slot past its end.
  for (int32_t i = 0; i < copy->Population && i < copy->SlotCount(); ++i) DrawAgent(*copy, canvas, i);
  DrawRuleBodies(*copy, canvas);
}

// Writes into bytes through a QBuffer; an empty string on success. Qt's error string can be empty,
// hence the fallback.
std::string Encode(const QImage& image, const char* format, QByteArray& bytes) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!writer.write(image)) {
    const std::string reason = writer.errorString().toStdString();
    return reason.empty() ? "the picture could not be encoded" : reason;
  }
  return {};
}

// The generator gives the document's size in millimetres at its resolution,
// which renderers read at 96 dpi and so show larger than the picture is;
// the size in pixels makes every renderer show it at exactly width x height.
QByteArray InPixels(const QByteArray& svg, int width, int height) {
  // Only the first <svg tag's attributes are rewritten; without that tag or its closing '>' the
  // document is returned unchanged.
  const qsizetype open = svg.indexOf("<svg");
  const qsizetype end = open < 0 ? -1 : svg.indexOf('>', open);
  if (end < 0) return svg;
  QString head = QString::fromUtf8(svg.mid(open, end - open));
  // The leading whitespace in the patterns keeps names such as stroke-width from matching.
  static const QRegularExpression kWidth(R"(\swidth="[^"]*")"), kHeight(R"(\sheight="[^"]*")");
  head.replace(kWidth, QStringLiteral(" width=\"%1px\"").arg(width));
  head.replace(kHeight, QStringLiteral(" height=\"%1px\"").arg(height));
  return svg.left(open) + head.toUtf8() + svg.mid(end);
}

}  // namespace

PictureKind PictureKindOf(const std::string& path) {
  // A dot before the last slash belongs to a folder: "run.v2/pic" is a BMP, and "pic.PNG" is a
  // PNG.
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return PictureKind::Bmp;
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == "png") return PictureKind::Png;
  if (ext == "svg") return PictureKind::Svg;
  if (ext == "bmp") return PictureKind::Bmp;
  return PictureKind::Other;
}

QImage RenderScaled(const World& w, int scale) {
  QImage image(w.WorldWidth * scale, w.WorldHeight * scale, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  // The image is scale times the world's size and the painter is scaled to match, so the drawing
  // calls keep using world coordinates.
  painter.scale(scale, scale);
  DrawPicture(w, painter);
  // Ended before the image is returned, so all painting has reached it.
  painter.end();
  if (w.TrailsOn) image.setText("Comment", kTrailsNote);
  return image;
}

QByteArray RenderSvg(const World& w, int scale) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(QSize(w.WorldWidth * scale, w.WorldHeight * scale));
  // The view box stays in world units while the size is scaled, so the viewer does the scaling.
  svg.setViewBox(QRect(0, 0, w.WorldWidth, w.WorldHeight));
  svg.setTitle("Swarm");
  if (w.TrailsOn) svg.setDescription(kTrailsNote);
  QPainter painter(&svg);
  DrawPicture(w, painter);
  painter.end();
  // Called after end(), once the generator has written the whole document to the buffer.
  return InPixels(bytes, w.WorldWidth * scale, w.WorldHeight * scale);
}

std::string SavePicture(const World& w, ImageCanvas& bitmap, const std::string& path, int scale) {
  // Checked before anything is drawn or written.
  if (scale < kMinPictureScale || scale > kMaxPictureScale) return "the scale must be 1, 2, 3 or 4";
  const PictureKind kind = PictureKindOf(path);
  QByteArray bytes;
  std::string error;
  switch (kind) {
    case PictureKind::Bmp:
      // The bitmap writes this file itself, and its result is returned as it is.
      if (scale == 1) return bitmap.SaveBmp(path);
      error = Encode(RenderScaled(w, scale), "bmp", bytes);
      break;
    case PictureKind::Png:
      error = Encode(scale == 1 ? bitmap.Image() : RenderScaled(w, scale), "png", bytes);
      break;
    case PictureKind::Svg:
      bytes = RenderSvg(w, scale);
      if (bytes.isEmpty()) error = "the SVG could not be made";
      break;
    case PictureKind::Other:
      return "pictures are written as .png, .svg or .bmp; \"" + path.substr(path.rfind('.') + 1) +
             "\" is none of them";
  }
  if (!error.empty()) return error;
  return WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace swarm
