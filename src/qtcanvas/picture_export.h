// Pictures of the display: BMP, PNG and SVG, chosen by the file name's
// extension, at scale 1 to 4.
#pragma once

#include <QImage>
#include <QByteArray>
#include <string>

#include "qtcanvas/image_canvas.h"
#include "sim/world.h"

namespace swarm {

constexpr int kMinPictureScale = 1;
constexpr int kMaxPictureScale = 4;

enum class PictureKind { Bmp, Png, Svg, Other };

// The kind named by the file name's extension (case ignored): .png, .svg and
// .bmp; a name without one is a BMP, as every picture was before there were
// others; any other extension is Other, which is refused rather than written
// as a BMP under a name that says otherwise.
PictureKind PictureKindOf(const std::string& path);

// The live agents (and the bodies of the gravitation rules) drawn anew on
// black through the same drawing calls as the display, every coordinate
// scaled by scale. Obstacles are never part of it, and neither are trails:
// they exist only in the display bitmap. The world is left as it was.
QImage RenderScaled(const World& w, int scale);

// The same drawing as an SVG document, one element per shape.
QByteArray RenderSvg(const World& w, int scale);

// Writes the picture to path, whole or not at all. At scale 1 a BMP or PNG is
// the display bitmap itself; a larger scale, and an SVG, draw the agents anew.
// An empty string on success, else the reason.
std::string SavePicture(const World& w, ImageCanvas& bitmap, const std::string& path, int scale);

}  // namespace swarm
