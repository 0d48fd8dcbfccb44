#include "qtcanvas/frame_recorder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <algorithm>
#include <dirent.h>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "io/atomic_file.h"

extern char** environ;

namespace swarm {

namespace {

std::string Extension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// The ffmpeg arguments after the input for each kind of film: H.264 and VP9
// in the planar colours every player takes (sides padded to even), and FFV1
// in Matroska, which keeps every pixel exactly. Each frame is waited for, so
// each encoder is set for speed: H.264's fastest preset (about 2.5 times the
// frames of "veryfast", for a larger file), VP9 in rows on every core, FFV1 in slices.
std::vector<std::string> OutputArguments(const std::string& ext) {
  const std::string even = "pad=ceil(iw/2)*2:ceil(ih/2)*2";
  if (ext == "mp4")
    return {"-c:v",     "libx264", "-preset", "ultrafast", "-tune",     "zerolatency", "-crf", "18",
            "-pix_fmt", "yuv420p", "-vf",     even,        "-movflags", "+faststart",  "-f",   "mp4"};
  if (ext == "webm")
    return {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",   "-row-mt", "1",  "-crf",
            "30",   "-b:v",       "0",         "-pix_fmt", "yuv420p",   "-vf", even,      "-f", "webm"};
  return {"-c:v", "ffv1", "-level", "3", "-slices", "4", "-threads", "0", "-f", "matroska"};
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string FrameName(const std::string& folder, int64_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(number));
  return folder + "/" + name;
}

}  // namespace

FrameRecorder::~FrameRecorder() { Close(); }

bool FrameRecorder::IsFilmName(const std::string& path) {
  const std::string ext = Extension(path);
  return ext == "mp4" || ext == "webm" || ext == "mkv";
}

std::string FrameRecorder::Destination() const { return IsFilmName(path_) ? path_ : folder_; }

std::string FrameRecorder::Problems() {
  std::lock_guard lock(mutex_);
  reported_ = problems_;
  return problems_;
}

namespace {

// The frames of an older recording in folder: a new sequence starts fresh, so that its
// frames are never followed by older ones of a longer run.
std::string RemoveOlderFrames(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return folder + ": " + std::strerror(errno);
  std::string why;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    long long number = 0;
    int used = 0;
    // A frame's temporary (".frame-000041.png.XXXXXX") that a killed recording left: a
    // shorter sequence never writes that frame again, so it would stay for good.
    const size_t frameLength = std::strlen("frame-000000.png");
    if (name.size() == 1 + frameLength + 7 && name[0] == '.' && name[1 + frameLength] == '.' &&
        std::sscanf(name.c_str(), ".frame-%6lld.png.%n", &number, &used) == 1 &&
        used == 1 + static_cast<int>(frameLength) + 1) {
      RemoveIfStaleTemporary(folder + "/" + name);
      continue;
    }
    if (std::sscanf(name.c_str(), "frame-%6lld.png%n", &number, &used) != 1 ||
        used != static_cast<int>(name.size()) || name.size() != frameLength)
      continue;
    if (::unlink((folder + "/" + name).c_str()) != 0 && why.empty())
      why = folder + "/" + name + ": " + std::strerror(errno) + " (an older frame that cannot be removed)";
  }
  ::closedir(dir);
  return why;
}

}  // namespace

std::string FrameRecorder::Open(const std::string& path, int width, int height, int fps) {
  if (open_) return "a recording is already under way";
  if (path.empty()) return "no file or folder name";
  if (width < 1 || height < 1) return "the picture is empty";
  if (fps < 1 || fps > 1000) return "the frame rate must be 1 to 1000 frames per second";
  path_ = path;
  width_ = width;
  height_ = height;
  fps_ = fps;
  taken_ = 0;
  filmFrames_ = 0;
  problems_.clear();
  lost_ = false;
  closing_ = false;
  film_ = false;
  reported_.clear();
  if (IsFilmName(path)) {
    folder_ = path + ".frames";
    // Refused now rather than after the run: a film the folder cannot take.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return path + ": is a folder";
    const std::string partial = path + ".partial";
    const int probe = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (probe < 0) return partial + ": " + std::strerror(errno);
    ::close(probe);
    std::string reason;
    film_ = StartFfmpeg(&reason);
    if (!film_) {
      ::unlink(partial.c_str());
      problems_ = "ffmpeg could not be started (" + reason + "); ";
    }
  } else {
    folder_ = path;
  }
  if (!film_) {
    if (::mkdir(folder_.c_str(), 0777) != 0 && errno != EEXIST) return folder_ + ": " + std::strerror(errno);
    struct stat st {};
    if (::stat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return folder_ + ": not a folder";
    if (std::string why = RemoveOlderFrames(folder_); !why.empty()) return why;
    if (!problems_.empty()) problems_ += "the frames are written as PNG files to " + folder_ + "/";
  }
  open_ = true;
  worker_ = std::thread(&FrameRecorder::Work, this);
  return {};
}

bool FrameRecorder::StartFfmpeg(std::string* reason) {
  // A pipe whose reader has gone must fail the write, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *reason = std::strerror(errno);
    return false;
  }
  log_ = std::tmpfile();
  const std::string partial = path_ + ".partial";
  std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                                   "-pix_fmt", "rgb24", "-video_size",
                                   std::to_string(width_) + "x" + std::to_string(height_), "-framerate",
                                   std::to_string(fps_), "-i", "pipe:0"};
  for (std::string& a : OutputArguments(Extension(path_))) args.push_back(std::move(a));
  args.push_back(partial);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  if (log_) posix_spawn_file_actions_adddup2(&actions, fileno(log_), 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  const int rc = ::posix_spawnp(&child_, "ffmpeg", &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    child_ = -1;
    *reason = rc == ENOENT ? "ffmpeg is not installed or not on the PATH" : std::strerror(rc);
    return false;
  }
  pipe_ = fds[1];
  // As many frames as the pipe can hold unread, and the one ffmpeg may be reading.
  const long pipeBytes = ::fcntl(pipe_, F_GETPIPE_SZ);
  const long frameBytes = static_cast<long>(width_) * height_ * 3;
  recentFrames_ = static_cast<size_t>(std::max(0L, pipeBytes) / frameBytes) + 2;
  recent_.clear();
  return true;
}

std::string FrameRecorder::StopFfmpeg() {
  if (pipe_ >= 0) ::close(pipe_);
  pipe_ = -1;
  int status = 0;
  std::string complaint;
  if (child_ > 0) {
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      complaint = WIFEXITED(status) ? "ffmpeg ended with status " + std::to_string(WEXITSTATUS(status))
                                    : "ffmpeg was killed by signal " + std::to_string(WTERMSIG(status));
      if (log_) {
        std::string text(2000, '\0');
        std::fseek(log_, 0, SEEK_END);
        const long size = std::ftell(log_);
        std::fseek(log_, std::max(0L, size - 2000), SEEK_SET);
        text.resize(std::fread(text.data(), 1, text.size(), log_));
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        const size_t lastLine = text.rfind('\n');
        if (lastLine != std::string::npos) text = text.substr(lastLine + 1);
        if (!text.empty()) complaint += ": " + text;
      }
    }
  }
  child_ = -1;
  if (log_) std::fclose(log_);
  log_ = nullptr;
  return complaint;
}

void FrameRecorder::AddFrame(const QImage& image) {
  if (!open_) return;
  // A copy of the pixels: the display bitmap is drawn on again at once.
  QImage frame = image.copy();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return queue_.size() < kQueueFrames; });
  queue_.emplace_back(std::move(frame), ++taken_);
  changed_.notify_all();
}

void FrameRecorder::Work() {
  for (;;) {
    std::pair<QImage, int64_t> item;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !queue_.empty() || closing_; });
      if (queue_.empty()) return;
      item = std::move(queue_.front());
      queue_.pop_front();
      changed_.notify_all();
    }
    WriteFrame(item.first, item.second);
  }
}

void FrameRecorder::Fail(const std::string& reason) {
  std::lock_guard lock(mutex_);
  problems_ += (problems_.empty() ? "" : "; ") + reason;
}

void FrameRecorder::FallBackToFolder(const std::string& why) {
  const std::string complaint = StopFfmpeg();
  film_ = false;
  std::string text = why + (complaint.empty() ? "" : " (" + complaint + ")");
  const std::string partial = path_ + ".partial";
  struct stat st {};
  if (::stat(partial.c_str(), &st) == 0 && st.st_size > 0) text += "; what ffmpeg wrote is in " + partial;
  else ::unlink(partial.c_str());
  if (::mkdir(folder_.c_str(), 0777) != 0 && errno != EEXIST) {
    lost_ = true;
    Fail(text + "; the later frames are lost: " + folder_ + ": " + std::strerror(errno));
    return;
  }
  if (std::string older = RemoveOlderFrames(folder_); !older.empty()) {
    lost_ = true;
    Fail(text + "; the later frames are lost: " + older);
    return;
  }
  // The last frames sent may still have been in the pipe, unread: they are
  // written again, as are all frames from here on. Where even that fails, the
  // message says so and no more (WritePng tells from which frame on they are lost).
  const int64_t first = recent_.empty() ? filmFrames_ + 1 : recent_.front().second;
  Fail(text);
  for (const auto& [frame, number] : recent_)
    if (!lost_ && !WritePng(frame, number)) lost_ = true;
  recent_.clear();
  if (!lost_) Fail("the frames from " + std::to_string(first) + " on are PNG files in " + folder_ + "/");
}

void FrameRecorder::WriteFrame(const QImage& frame, int64_t number) {
  if (film_) {
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB888);
    const size_t row = static_cast<size_t>(width_) * 3;
    rowBuffer_.resize(row * static_cast<size_t>(height_));
    const int rows = std::min(rgb.height(), height_);
    const size_t copyRow = std::min(row, static_cast<size_t>(rgb.width()) * 3);
    std::fill(rowBuffer_.begin(), rowBuffer_.end(), '\0');
    for (int y = 0; y < rows; ++y)
      std::memcpy(rowBuffer_.data() + row * static_cast<size_t>(y), rgb.constScanLine(y), copyRow);
    if (WriteAll(pipe_, rowBuffer_.data(), rowBuffer_.size())) {
      ++filmFrames_;
      recent_.emplace_back(frame, number);
      if (recent_.size() > recentFrames_) recent_.pop_front();
      return;
    }
    FallBackToFolder(std::string("ffmpeg stopped taking frames (") + std::strerror(errno) + ")");
  }
  if (!lost_ && !WritePng(frame, number)) lost_ = true;
}

bool FrameRecorder::WritePng(const QImage& frame, int64_t number) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  const std::string name = FrameName(folder_, number);
  if (!writer.write(frame)) {
    Fail(name + ": " + writer.errorString().toStdString());
    return false;
  }
  const std::string error =
      WriteFileAtomically(name, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  if (!error.empty()) {
    Fail(name + ": " + error + "; the frames from " + std::to_string(number) + " on are lost");
    return false;
  }
  return true;
}

std::string FrameRecorder::Close() {
  if (!open_) return {};
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  worker_.join();
  open_ = false;
  if (film_) {
    const std::string partial = path_ + ".partial";
    const std::string complaint = StopFfmpeg();
    if (!complaint.empty()) {
      FallBackToFolder(complaint);
    } else if (filmFrames_ == 0) {
      // A film without a frame is no film: an older one of that name stays.
      film_ = false;
      ::unlink(partial.c_str());
    } else {
      film_ = false;
      // On disk before it replaces an older film, so a crash keeps one or the other whole.
      if (const int fd = ::open(partial.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
      }
      if (std::rename(partial.c_str(), path_.c_str()) != 0)
        problems_ += (problems_.empty() ? "" : "; ") + path_ + ": " + std::strerror(errno) +
                     "; the film is in " + partial;
    }
  }
  // Problems shown already while recording are not told again word for word.
  if (!problems_.empty() && problems_ == reported_) return "no film was made (see above)";
  return problems_;
}

}  // namespace swarm
