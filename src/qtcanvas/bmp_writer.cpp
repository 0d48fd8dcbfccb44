// Writing the off-screen bitmap as a BMP file.
#include <QImageWriter>

#include "qtcanvas/image_canvas.h"

namespace swarm {

std::string ImageCanvas::SaveBmp(const std::string& path) {
  QImageWriter writer(QString::fromStdString(path), "bmp");
  if (writer.write(Image())) return {};
  const std::string reason = writer.errorString().toStdString();
  return reason.empty() ? "the file could not be written" : reason;
}

}  // namespace swarm
