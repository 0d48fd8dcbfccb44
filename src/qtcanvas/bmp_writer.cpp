// Writing the off-screen bitmap as a BMP file.
#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <string_view>

#include "qtcanvas/image_canvas.h"
#include "io/atomic_file.h"

namespace swarm {

namespace {

void PutLe(std::string& out, size_t at, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) out[at + static_cast<size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

}  // namespace

std::string EncodeBmpRgb32(const QImage& image) {
  if (image.format() != QImage::Format_RGB32 || image.isNull()) return {};
  // The layout Qt's own BMP writer gives a 32-bit picture, made in one pass into
  // one buffer of the final size: a 14-byte file header, a 40-byte info header,
  // then 24-bit rows from the bottom up, each padded with zeros to 4 bytes.
  constexpr size_t kHeaders = 14 + 40;
  const auto width = static_cast<size_t>(image.width()), height = static_cast<size_t>(image.height());
  const size_t rowBytes = (width * 3 + 3) / 4 * 4;
  const size_t pixelBytes = rowBytes * height;
  if (kHeaders + pixelBytes > UINT32_MAX) return {};
  std::string out(kHeaders + pixelBytes, '\0');
  out[0] = 'B';
  out[1] = 'M';
  PutLe(out, 2, static_cast<uint32_t>(out.size()), 4);
  PutLe(out, 10, kHeaders, 4);
  PutLe(out, 14, 40, 4);
  PutLe(out, 18, static_cast<uint32_t>(width), 4);
  PutLe(out, 22, static_cast<uint32_t>(height), 4);
  PutLe(out, 26, 1, 2);   // planes
  PutLe(out, 28, 24, 2);  // bits per pixel; compression 0 (none)
  PutLe(out, 34, static_cast<uint32_t>(pixelBytes), 4);
  PutLe(out, 38, static_cast<uint32_t>(image.dotsPerMeterX()), 4);
  PutLe(out, 42, static_cast<uint32_t>(image.dotsPerMeterY()), 4);
  // Colours used and important stay 0: there is no palette.
  char* row = out.data() + kHeaders;
  for (size_t y = height; y-- > 0; row += rowBytes) {
    const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(y)));
    char* to = row;
    for (size_t x = 0; x < width; ++x) {
      const QRgb c = from[x];
      *to++ = static_cast<char>(qBlue(c));
      *to++ = static_cast<char>(qGreen(c));
      *to++ = static_cast<char>(qRed(c));
    }
  }
  return out;
}

std::string ImageCanvas::SaveBmp(const std::string& path) {
  // Encoded in memory first, then put in place whole: a failure keeps the old picture.
  const QImage& image = Image();
  if (const std::string bytes = EncodeBmpRgb32(image); !bytes.empty()) return WriteFileAtomically(path, bytes);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "bmp");
  if (!writer.write(image)) {
    const std::string reason = writer.errorString().toStdString();
    return reason.empty() ? "the picture could not be encoded" : reason;
  }
  return WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace swarm
