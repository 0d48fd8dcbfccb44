// Writing the off-screen bitmap as a BMP file.
#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "qtcanvas/image_canvas.h"
#include "io/atomic_file.h"

namespace swarm {

namespace {

// The layout Qt's own BMP writer gives a 32-bit picture: a 14-byte file header,
// a 40-byte info header, then 24-bit rows from the bottom up, each padded with
// zeros to 4 bytes.
constexpr size_t kHeaders = 14 + 40;

size_t RowBytes(const QImage& image) { return (static_cast<size_t>(image.width()) * 3 + 3) / 4 * 4; }

// The file's size, or 0 when the picture is not one this encoder takes.
size_t BmpSize(const QImage& image) {
  if (image.format() != QImage::Format_RGB32 || image.isNull()) return 0;
  const size_t size = kHeaders + RowBytes(image) * static_cast<size_t>(image.height());
  return size > UINT32_MAX ? 0 : size;
}

void PutLe(char* out, size_t at, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) out[at + static_cast<size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

// Writes every one of the BmpSize(image) bytes at out.
void EncodeInto(const QImage& image, char* out) {
  const auto width = static_cast<size_t>(image.width()), height = static_cast<size_t>(image.height());
  const size_t rowBytes = RowBytes(image);
  std::memset(out, 0, kHeaders);  // colours used and important stay 0: there is no palette
  out[0] = 'B';
  out[1] = 'M';
  PutLe(out, 2, static_cast<uint32_t>(BmpSize(image)), 4);
  PutLe(out, 10, kHeaders, 4);
  PutLe(out, 14, 40, 4);
  PutLe(out, 18, static_cast<uint32_t>(width), 4);
  PutLe(out, 22, static_cast<uint32_t>(height), 4);
  PutLe(out, 26, 1, 2);   // planes
  PutLe(out, 28, 24, 2);  // bits per pixel; compression 0 (none)
  PutLe(out, 34, static_cast<uint32_t>(rowBytes * height), 4);
  PutLe(out, 38, static_cast<uint32_t>(image.dotsPerMeterX()), 4);
  PutLe(out, 42, static_cast<uint32_t>(image.dotsPerMeterY()), 4);
  char* row = out + kHeaders;
  for (size_t y = height; y-- > 0; row += rowBytes) {
    const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(y)));
    char* to = row;
    for (size_t x = 0; x < width; ++x) {
      const QRgb c = from[x];
      *to++ = static_cast<char>(qBlue(c));
      *to++ = static_cast<char>(qGreen(c));
      *to++ = static_cast<char>(qRed(c));
    }
    std::memset(to, 0, static_cast<size_t>(row + rowBytes - to));
  }
}

}  // namespace

std::string EncodeBmpRgb32(const QImage& image) {
  const size_t size = BmpSize(image);
  if (size == 0) return {};
  std::string out(size, '\0');
  EncodeInto(image, out.data());
  return out;
}

std::string ImageCanvas::SaveBmp(const std::string& path) {
  // Encoded in memory first, then put in place whole: a failure keeps the old picture.
  const QImage& image = Image();
  if (const size_t size = BmpSize(image); size != 0) {
    // In huge pages where it is large, like the bitmap: far fewer page faults.
    constexpr size_t kHugePage = size_t{2} << 20;
    const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    std::unique_ptr<char, decltype(&std::free)> buffer(static_cast<char*>(std::aligned_alloc(kHugePage, rounded)),
                                                       &std::free);
    if (buffer) {
      madvise(buffer.get(), size, MADV_HUGEPAGE);  // a hint only
      EncodeInto(image, buffer.get());
      return WriteFileAtomically(path, std::string_view(buffer.get(), size));
    }
  }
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
