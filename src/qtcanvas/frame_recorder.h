// Films of the display: each frame handed in is encoded by an ffmpeg child
// process fed raw RGB through a pipe, or written as a numbered PNG into a
// folder. Encoding runs on a thread of its own behind a short queue, so the
// simulation only pays for copying the frame; when the queue is full it waits
// rather than lose a frame.
#pragma once

#include <QImage>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

namespace swarm {

class FrameRecorder {
 public:
  static constexpr int kDefaultFps = 30;
  static constexpr size_t kQueueFrames = 8;

  FrameRecorder() = default;
  FrameRecorder(const FrameRecorder&) = delete;
  FrameRecorder& operator=(const FrameRecorder&) = delete;
  ~FrameRecorder();

  // True for a file name ending in .mp4, .webm or .mkv (a film); anything
  // else names a folder for the PNG sequence.
  static bool IsFilmName(const std::string& path);

  // Starts recording frames of width x height at fps frames per second. A film
  // is encoded to path + ".partial" and renamed over path when ffmpeg has
  // finished. When ffmpeg cannot be started the frames go to the PNG folder
  // path + ".frames" instead and Close reports it. An empty string on
  // success, else why nothing can be recorded.
  std::string Open(const std::string& path, int width, int height, int fps = kDefaultFps);
  bool IsOpen() const { return open_; }

  // Queues a copy of the picture as the next frame.
  void AddFrame(const QImage& image);
  int64_t FramesTaken() const { return taken_; }

  // Writes the queued frames, ends ffmpeg and puts the film in place. An empty
  // string when every frame reached the film or folder; else what went wrong
  // and where the frames are.
  std::string Close();

  // The film's name, or the folder's for a PNG sequence.
  std::string Destination() const;
  // What went wrong so far (such as ffmpeg missing and the frames going to
  // a folder instead); empty while all is well.
  std::string Problems();

 private:
  void Work();
  void WriteFrame(const QImage& frame, int64_t number);
  bool StartFfmpeg(std::string* reason);
  // Ends ffmpeg; an empty string when it finished well, else its complaint.
  std::string StopFfmpeg();
  void FallBackToFolder(const std::string& why);
  bool WritePng(const QImage& frame, int64_t number);
  void Fail(const std::string& reason);

  std::string path_;
  std::string folder_;
  int width_ = 0, height_ = 0, fps_ = kDefaultFps;
  bool open_ = false;
  int64_t taken_ = 0;

  // Touched by the encoding thread only, once open.
  bool film_ = false;  // frames still go to ffmpeg
  pid_t child_ = -1;
  int pipe_ = -1;
  FILE* log_ = nullptr;  // ffmpeg's standard error
  int64_t filmFrames_ = 0;
  // The frames last sent to ffmpeg, kept until the pipe has surely passed them on.
  std::deque<std::pair<QImage, int64_t>> recent_;
  size_t recentFrames_ = 2;
  std::string rowBuffer_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<QImage, int64_t>> queue_;
  bool closing_ = false;
  std::string problems_;  // what went wrong so far, for Close
  std::string reported_;  // problems_ as Problems last handed it out
  bool lost_ = false;     // frames could be written nowhere
  std::thread worker_;
};

}  // namespace swarm
