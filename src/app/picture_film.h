// The pop-up menu's "Save Picture..." and "Record": pictures of the display
// at scale 1 to 4, and films of every frame the display shows, with a red mark
// on the window while a film is being taken.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "qtcanvas/frame_recorder.h"
#include "qtcanvas/image_canvas.h"
#include "sim/world.h"

namespace swarm {

class PictureAndFilm {
 public:
  PictureAndFilm(World& w, ImageCanvas& bitmap, QWidget* window);
  ~PictureAndFilm();

  // Adds "Save Picture..." and the "Record" toggle, each asking for a file name.
  void AddMenuEntries(QMenu* menu);

  // The picture of the display as SavePicture writes it; an empty string or the reason.
  std::string SavePictureTo(const std::string& path, int scale);
  // Starts a film (.mp4, .webm, .mkv) or a PNG folder (any other name); an
  // empty string or why nothing is recorded. Notices such as a missing ffmpeg
  // (the frames then go to a folder) come back in *notice.
  std::string StartRecording(const std::string& path, std::string* notice);
  // Closes the film; an empty string when every frame reached it, else what went wrong and where the frames
  // are.
  std::string StopRecording();
  bool Recording() const { return recorder_.IsOpen(); }
  int64_t FramesTaken() const { return recorder_.FramesTaken(); }

  // The display has just shown the bitmap: while recording, that is the next
  // frame when the world has stepped since the last one. A repaint without a
  // step (a menu closing, a redraw) adds nothing, so the film has one frame per shown step.
  void FrameShown();
  // Steps the world has made so far; without it every showing is a frame.
  std::function<int64_t()> StepsMade;

  QAction* RecordAction() const { return record_; }
  QLabel* Mark() const { return mark_; }
  // Called once a second: the mark shows the steps per second while recording,
  // beside those the run made just before, so a slower run is seen to come from the film.
  void SecondPassed();

 private:
  void AskAndSavePicture();
  void Toggle(bool on);
  void Warn(const std::string& title, const std::string& text);

  World& world_;
  ImageCanvas& bitmap_;
  QWidget* window_;
  FrameRecorder recorder_;
  QAction* record_ = nullptr;
  QLabel* mark_ = nullptr;
  int64_t filmedStep_ = 0;  // the step of the last frame taken
  int64_t stepsAtSecond_ = 0;   // StepsMade at the last whole second
  double stepsPerSecond_ = 0;   // over the last second
  double stepsBeforeFilm_ = 0;  // over the second before recording began
};

}  // namespace swarm
