// Pictures by extension and scale, and the film recorder's frame sequences.
#include "qtcanvas/picture_export.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "qtcanvas/frame_recorder.h"
#include "qtcanvas/image_canvas.h"
#include "render/agent_drawing.h"
#include "render/colour_schemes.h"
#include "render/redraw.h"
#include "support/test_world.h"

namespace swarm {
namespace {

// The display bitmap after the full redraw of w, as the program paints it.
void Redraw(World& w, ImageCanvas& bitmap) {
  ClearBitmap(w, bitmap);
  for (int32_t i = 0; i < w.Population; ++i) {
    EraseAgent(w, bitmap, i);
    DrawAgent(w, bitmap, i);
  }
}

QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

TEST(PictureExport, PngAtOneIsTheBitmapPixelForPixel) {
  QTemporaryDir dir;
  auto w = test::MakeWorld(320, 200, 150, 7);
  ImageCanvas bitmap(320, 200);
  Redraw(*w, bitmap);
  const std::string bmp = dir.filePath("a.bmp").toStdString(), png = dir.filePath("a.PNG").toStdString();
  ASSERT_EQ(SavePicture(*w, bitmap, bmp, 1), "");
  ASSERT_EQ(SavePicture(*w, bitmap, png, 1), "");
  const QImage fromBmp(QString::fromStdString(bmp)), fromPng(QString::fromStdString(png));
  ASSERT_FALSE(fromPng.isNull());
  EXPECT_EQ(Rgb(fromPng), Rgb(fromBmp));
  EXPECT_EQ(Rgb(fromPng), Rgb(bitmap.Image()));
}

// At scale 1 the redrawn picture is the bitmap's drawing itself, in every shape,
// outline and the anaglyph: the vector canvas paints what the bitmap paints.
TEST(PictureExport, RedrawnPictureAtOneMatchesTheBitmapInEveryShape) {
  struct Case {
    const char* name;
    int32_t shape, outline;
    bool stereo;
  };
  for (const Case& c :
       {Case{"scaled triangles", 0, 0, false}, Case{"fixed triangles", 1, 1, false},
        Case{"squares", 2, 2, false}, Case{"lines", 3, 0, false}, Case{"anaglyph", 0, 0, true}}) {
    SCOPED_TRACE(c.name);
    auto w = test::MakeWorld(300, 240, 120, 3);
    w->ShapeMode = c.shape;
    w->OutlineMode = c.outline;
    w->Stereo3D = c.stereo;
    const QImage redrawn = RenderScaled(*w, 1);
    ImageCanvas bitmap(300, 240);
    bitmap.SetStencils(false);
    Redraw(*w, bitmap);
    EXPECT_EQ(Rgb(redrawn), Rgb(bitmap.Image()));
  }
}

// One square agent of half-side 3 at (10, 10), pen in its own colour: at 2x it
// covers (14..26) on both axes and nothing else is painted.
TEST(PictureExport, TwiceAsLargeSquareCoversItsScaledBox) {
  auto w = test::MakeWorld(40, 30, 1, 1);
  w->ShapeMode = 2;
  w->OutlineMode = 1;
  w->AgentSize = 3;
  w->AgentTable[0].X = 10;
  w->AgentTable[0].Y = 10;
  const QRgb colour = QColor(SchemeColour(*w, 0) & 0xFF, (SchemeColour(*w, 0) >> 8) & 0xFF,
                             (SchemeColour(*w, 0) >> 16) & 0xFF)
                          .rgb();
  QTemporaryDir dir;
  ImageCanvas bitmap(40, 30);
  const std::string path = dir.filePath("two.png").toStdString();
  ASSERT_EQ(SavePicture(*w, bitmap, path, 2), "");
  const QImage image = Rgb(QImage(QString::fromStdString(path)));
  ASSERT_EQ(image.size(), QSize(80, 60));
  int wrong = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 80; ++x) {
      const bool inside = x >= 15 && x <= 25 && y >= 15 && y <= 25;
      const bool outside = x < 13 || x > 27 || y < 13 || y > 27;
      if (inside && image.pixel(x, y) != colour) ++wrong;
      if (outside && image.pixel(x, y) != qRgb(0, 0, 0)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(image.text("Comment"), "");  // no trails, no note
}

TEST(PictureExport, ScaledPictureWithTrailsSaysTrailsAreOnlyAtOne) {
  auto w = test::MakeWorld(60, 40, 5, 1);
  w->TrailsOn = true;
  EXPECT_TRUE(RenderScaled(*w, 3).text("Comment").contains("1x"));
  EXPECT_TRUE(QString::fromUtf8(RenderSvg(*w, 1)).contains("only in the 1x"));
}

// The fill of every shape element of the SVG, the enclosing groups' fill inherited.
std::vector<QString> ShapeFills(const QByteArray& svg, int* rects) {
  QXmlStreamReader xml(svg);
  std::vector<QString> fills{"none"}, shapes;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const QString fill = xml.attributes().value("fill").toString();
      fills.push_back(fill.isEmpty() ? fills.back() : fill);
      if (xml.name() == u"path" || xml.name() == u"polygon" || xml.name() == u"polyline")
        shapes.push_back(fills.back());
      if (xml.name() == u"rect") ++*rects;
    } else if (xml.isEndElement()) {
      fills.pop_back();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return shapes;
}

TEST(PictureExport, SvgHasOneElementPerLiveAgentInItsColour) {
  auto w = test::MakeWorld(300, 200, 40, 9);
  w->AgentTable[5].Hidden = 1;  // not live on screen: not in the picture
  std::vector<QString> expected;
  for (int32_t i = 0; i < w->Population; ++i)
    if (!w->AgentTable[i].Hidden) expected.push_back(ToQColor(SchemeColour(*w, i)).name());
  QTemporaryDir dir;
  ImageCanvas bitmap(300, 200);
  const std::string path = dir.filePath("s.svg").toStdString();
  ASSERT_EQ(SavePicture(*w, bitmap, path, 2), "");
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const QByteArray bytes = QByteArray::fromStdString(text);
  EXPECT_TRUE(QSvgRenderer(bytes).isValid());
  int rects = 0;
  std::vector<QString> fills = ShapeFills(bytes, &rects);
  EXPECT_EQ(rects, 1);  // the black ground
  std::sort(fills.begin(), fills.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(fills, expected);
}

// Another renderer shows the SVG at exactly the world's size times the scale
// (a size in millimetres would make it 4/3 too large).
TEST(PictureExport, SvgRendersAtTheWorldsSizeTimesTheScaleInRsvg) {
  ASSERT_EQ(std::system("command -v rsvg-convert >/dev/null 2>&1"), 0)
      << "rsvg-convert is missing: install librsvg2-bin (scripts/packages.txt)";
  auto w = test::MakeWorld(320, 200, 30, 4);
  ImageCanvas bitmap(320, 200);
  QTemporaryDir dir;
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const QString svg = dir.filePath(QString("w%1.svg").arg(scale)),
                  png = dir.filePath(QString("w%1.png").arg(scale));
    ASSERT_EQ(SavePicture(*w, bitmap, svg.toStdString(), scale), "");
    const std::string command = "rsvg-convert -o '" + png.toStdString() + "' '" + svg.toStdString() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(QImage(png).size(), QSize(320 * scale, 200 * scale));
  }
}

TEST(PictureExport, RefusesScalesOutsideOneToFour) {
  auto w = test::MakeWorld(20, 20, 3, 1);
  ImageCanvas bitmap(20, 20);
  QTemporaryDir dir;
  for (const auto& [name, scale] : {std::pair{"a.png", 0}, std::pair{"a.svg", 5}, std::pair{"a.bmp", -1}}) {
    const std::string path = dir.filePath(name).toStdString();
    EXPECT_NE(SavePicture(*w, bitmap, path, scale).find("scale"), std::string::npos) << name;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path))) << name;
  }
}

// A name without an extension still gets the BMP it always got; one with an extension no writer here
// makes is refused, and nothing is written under it.
TEST(PictureExport, KindFollowsTheExtensionAndDefaultsToBmp) {
  for (const auto& [name, kind] :
       {std::pair{"a.PNG", PictureKind::Png}, std::pair{"dir.svg/a.Svg", PictureKind::Svg},
        std::pair{"a.bmp", PictureKind::Bmp}, std::pair{"world", PictureKind::Bmp},
        std::pair{"dir.png/world", PictureKind::Bmp}, std::pair{"a.gif", PictureKind::Other},
        std::pair{"btn.jpg", PictureKind::Other}})
    EXPECT_EQ(PictureKindOf(name), kind) << name;
  World w;
  w.WorldWidth = 40;
  w.WorldHeight = 30;
  ImageCanvas bitmap(40, 30);
  QTemporaryDir dir;
  const std::string path = dir.filePath("btn.jpg").toStdString();
  const std::string why = SavePicture(w, bitmap, path, 1);
  EXPECT_NE(why.find("\"jpg\" is none of them"), std::string::npos) << why;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

// Three frames of different pictures, handed in one after another.
std::vector<QImage> Frames() {
  std::vector<QImage> frames;
  for (int k = 0; k < 3; ++k) {
    QImage f(24, 16, QImage::Format_RGB32);
    f.fill(qRgb(40 * k, 200 - 50 * k, 7 * k));
    f.setPixel(k, k, qRgb(255, 255, 255));
    frames.push_back(f);
  }
  return frames;
}

void ExpectPngSequence(const QString& folder, const std::vector<QImage>& frames, size_t from) {
  for (size_t k = from; k < frames.size(); ++k) {
    const QString name = QString("%1/frame-%2.png").arg(folder).arg(k + 1, 6, 10, QChar('0'));
    EXPECT_EQ(Rgb(QImage(name)), frames[k]) << name.toStdString();
  }
}

TEST(FrameRecorder, FolderTakesEveryFrameExactly) {
  QTemporaryDir dir;
  const std::vector<QImage> frames = Frames();
  FrameRecorder recorder;
  ASSERT_EQ(recorder.Open(dir.filePath("seq").toStdString(), 24, 16), "");
  for (QImage f : frames) {
    recorder.AddFrame(f);
    f.fill(Qt::black);  // the caller draws on at once: the frame taken must not change
  }
  EXPECT_EQ(recorder.Close(), "");
  ExpectPngSequence(dir.filePath("seq"), frames, 0);
  EXPECT_EQ(QDir(dir.filePath("seq")).entryList(QDir::Files).size(), 3);
}

// ffmpeg missing, or failing at once: the run is told so, and every frame
// still lands in the PNG folder beside the film's name.
TEST(FrameRecorder, WithoutAWorkingFfmpegFramesGoToAFolder) {
  QTemporaryDir dir;
  const QString fake = dir.filePath("bin");
  QDir().mkpath(fake);
  {
    std::ofstream script((fake + "/ffmpeg").toStdString());
    script << "#!/bin/sh\necho 'cannot encode' >&2\nexit 3\n";
  }
  QFile::setPermissions(fake + "/ffmpeg", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  struct Case {
    const char* name;
    std::string path;
    const char* says;
  };
  for (const Case& c : {Case{"missing", dir.filePath("nothing").toStdString(), "not installed"},
                        Case{"failing", fake.toStdString(), "ffmpeg"}}) {
    SCOPED_TRACE(c.name);
    setenv("PATH", c.path.c_str(), 1);
    const std::string film = dir.filePath(QString(c.name) + ".mkv").toStdString();
    FrameRecorder recorder;
    const std::string opened = recorder.Open(film, 24, 16);
    const std::vector<QImage> frames = Frames();
    for (const QImage& f : frames) recorder.AddFrame(f);
    const std::string closed = recorder.Close();
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_EQ(opened, "");
    EXPECT_NE(closed.find(c.says), std::string::npos) << closed;
    EXPECT_NE(closed.find(film + ".frames"), std::string::npos) << closed;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(film)));
    ExpectPngSequence(QString::fromStdString(film + ".frames"), frames, 0);
  }
}

}  // namespace
}  // namespace swarm
