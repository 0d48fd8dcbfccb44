// The picture side of swarm-batch: the display bitmap, the pictures written from
// it and the film. It lives in a module of its own that swarm-batch opens only
// when its script reads the picture, so a run that reads none never loads the
// GUI libraries; hence nothing here sees Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "render/canvas.h"
#include "sim/world.h"

namespace swarm {

// The scales --image takes, and the film's frame rate when --fps is not given.
constexpr int kBatchMinScale = 1;
constexpr int kBatchMaxScale = 4;
constexpr int kBatchDefaultFps = 30;

class BatchPicture {
 public:
  virtual ~BatchPicture() = default;

  // The bitmap the steps draw on.
  virtual Canvas& Bitmap() = 0;
  // The bitmap as a BMP file, as the panel's image button writes it; an empty
  // string on success, else the reason.
  virtual std::string SaveBmp(const std::string& path) = 0;
  // --image: the kind by the extension, at scale kBatchMinScale..kBatchMaxScale.
  virtual std::string SavePicture(const World& w, const std::string& path, int scale) = 0;

  // --record: starts the film (or the folder of frames); the reason when it cannot.
  virtual std::string OpenFilm(const std::string& path, int fps) = 0;
  // What went wrong with the film so far, while it still records.
  virtual std::string FilmProblems() = 0;
  virtual bool FilmOpen() const = 0;
  // The bitmap as it is now, as the film's next frame.
  virtual void AddFrame() = 0;
  // Ends the film and puts it in place; an empty string when every frame got there.
  virtual std::string CloseFilm() = 0;
};

// Bumped whenever BatchPicture changes; the module refuses a program built
// against another interface, version or World.
constexpr int kBatchPictureInterface = 1;

// The module's one entry point, found by name: a new picture of width x height,
// painted with stencils unless they are off (the reference). Null when the
// caller was built from other sources than the module.
using BatchPictureFactory = BatchPicture* (*)(int interfaceVersion, const char* programVersion,
                                              size_t worldSize, int32_t width, int32_t height, bool stencils);
constexpr const char* kBatchPictureFactoryName = "swarm_batch_picture_new";
constexpr const char* kBatchPictureModuleName = "swarm-batch-picture.so";

// Opens the module beside the program (where it is installed, or in the build
// folder) and makes a picture. Null, with the reason naming the module's file,
// when it cannot.
std::unique_ptr<BatchPicture> LoadBatchPicture(int32_t width, int32_t height, bool stencils, std::string* error);

}  // namespace swarm
