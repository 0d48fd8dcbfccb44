// The picture module of swarm-batch: the QImage canvas, the picture writers and
// the frame recorder behind the Qt-free BatchPicture, made by one C function.
#include <cstring>
#include <type_traits>

#include "batch_picture/batch_picture.h"
#include "qtcanvas/frame_recorder.h"
#include "qtcanvas/image_canvas.h"
#include "qtcanvas/picture_export.h"

namespace swarm {
namespace {

// The header's scale range and default frame rate must equal the Qt writers' own, so any value the
// program accepts is one they take; a mismatch stops the module from building.
static_assert(kBatchMinScale == kMinPictureScale && kBatchMaxScale == kMaxPictureScale);
static_assert(kBatchDefaultFps == FrameRecorder::kDefaultFps);

// Every call forwards to the one image canvas or the one frame recorder, so the steps draw, the
// pictures are written and the frames are taken from the same bitmap.
class QtBatchPicture : public BatchPicture {
 public:
  QtBatchPicture(int32_t width, int32_t height, bool stencils) : image_(width, height) {
    image_.SetStencils(stencils);
  }
  Canvas& Bitmap() override { return image_; }
  std::string SaveBmp(const std::string& path) override { return image_.SaveBmp(path); }
  std::string SavePicture(const World& w, const std::string& path, int scale) override {
    return swarm::SavePicture(w, image_, path, scale);
  }
  // The film takes the bitmap's width and height as they are when it opens.
  std::string OpenFilm(const std::string& path, int fps) override {
    const QImage& image = image_.Image();
    return recorder_.Open(path, image.width(), image.height(), fps);
  }
  std::string FilmProblems() override { return recorder_.Problems(); }
  bool FilmOpen() const override { return recorder_.IsOpen(); }
  void AddFrame() override { recorder_.AddFrame(image_.Image()); }
  std::string CloseFilm() override { return recorder_.Close(); }

 private:
  ImageCanvas image_;
  FrameRecorder recorder_;
};

}  // namespace
}  // namespace swarm

// Null unless the interface number, the version string and the size of World all equal the
// module's own; a null version string is refused before it is compared. The caller owns the object
// returned.
extern "C" __attribute__((visibility("default"))) swarm::BatchPicture* swarm_batch_picture_new(
    int interfaceVersion, const char* programVersion, size_t worldSize, int32_t width, int32_t height,
    bool stencils) {
  if (interfaceVersion != swarm::kBatchPictureInterface || programVersion == nullptr ||
      std::strcmp(programVersion, SWARM_VERSION) != 0 || worldSize != sizeof(swarm::World))
    return nullptr;
  return new swarm::QtBatchPicture(width, height, stencils);
}

// The factory's type is the one the program looks up.
static_assert(std::is_same_v<decltype(&swarm_batch_picture_new), swarm::BatchPictureFactory>);
