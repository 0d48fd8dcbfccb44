// Writing the off-screen bitmap as a BMP file.
#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <string_view>

#include "qtcanvas/image_canvas.h"
#include "io/atomic_file.h"

namespace swarm {

std::string ImageCanvas::SaveBmp(const std::string& path) {
  // Encoded in memory first, then put in place whole: a failure keeps the old picture.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "bmp");
  if (!writer.write(Image())) {
    const std::string reason = writer.errorString().toStdString();
    return reason.empty() ? "the picture could not be encoded" : reason;
  }
  return WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace swarm
