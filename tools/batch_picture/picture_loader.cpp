// Opening the picture module. Its place is fixed when the program is built,
// relative to the program's own file: where the install rules put it, or
// where the build folder has it. Nothing from the environment or the command
// line takes part, so no one can slip another library into the process.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "batch_picture/batch_picture.h"

namespace swarm {
namespace {

// The folder of the running program's file.
std::string ProgramFolder(std::string* error) {
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) {
    *error = std::string("cannot find the program's own file (/proc/self/exe): ") +
             (n < 0 ? std::strerror(errno) : "name too long");
    return {};
  }
  std::string path(buffer.data(), static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

std::unique_ptr<BatchPicture> LoadBatchPicture(int32_t width, int32_t height, bool stencils, std::string* error) {
  const std::string folder = ProgramFolder(error);
  if (folder.empty()) return nullptr;
  // Installed first; the build folder's place does not exist beside an installed program.
  const std::string installed = folder + SWARM_PICTURE_MODULE_INSTALLED;
  const std::string built = folder + SWARM_PICTURE_MODULE_BUILT;
  std::string path;
  struct stat st {};
  for (const std::string& candidate : {installed, built}) {
    if (stat(candidate.c_str(), &st) == 0) {
      path = candidate;
      break;
    }
  }
  if (path.empty()) {
    *error = "the picture module " + installed + " is missing (" + std::strerror(ENOENT) + ")";
    return nullptr;
  }
  // Kept open for the rest of the process: Qt, once loaded, is not unloaded safely.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    *error = "cannot load the picture module " + path + ": " + (why ? why : "unknown reason");
    return nullptr;
  }
  auto factory = reinterpret_cast<BatchPictureFactory>(dlsym(module, kBatchPictureFactoryName));
  if (!factory) {
    *error = "the picture module " + path + " has no " + kBatchPictureFactoryName;
    return nullptr;
  }
  std::unique_ptr<BatchPicture> picture(
      factory(kBatchPictureInterface, SWARM_VERSION, sizeof(World), width, height, stencils));
  if (!picture) *error = "the picture module " + path + " belongs to another build of swarm-batch";
  return picture;
}

}  // namespace swarm
