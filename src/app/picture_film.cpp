/*
 * Saves pictures of the bitmap and films of it, driven from two pop-up menu entries. The recorder
 * is opened by StartRecording, fed by FrameShown each time the display shows the bitmap, and
 * closed by StopRecording or the destructor. A one-second timer owned by the red mark samples
 * StepsMade for a steps-per-second rate and refreshes the mark while recording. The checkable
 * Record action drives Toggle, and any code that unchecks it does so with its signals blocked so
 * that Toggle is not entered again.
 */
#include "app/picture_film.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

#include "app/save_dialog.h"
#include "qtcanvas/picture_export.h"

namespace swarm {

PictureAndFilm::PictureAndFilm(World& w, ImageCanvas& bitmap, QWidget* window)
    : world_(w), bitmap_(bitmap), window_(window) {
  // Over the display, not in the bitmap: the mark is never part of a frame.
  mark_ = new QLabel(QString::fromUtf8("\u25CF REC"), window_);
  // On a black ground of its own, so agents moving behind it never show through between the letters.
  mark_->setObjectName("RecordingMark");
  mark_->setAutoFillBackground(true);
  mark_->setStyleSheet(
      "QLabel { color: #ff2020; background: black; font-weight: bold; font-size: 16px; padding: 2px 6px; }");
  mark_->adjustSize();
  mark_->hide();
  // Parented to the mark, the timer goes when the mark does; it runs even when nothing is
  // recorded, so the rate from before a film is ready when one starts.
  auto* second = new QTimer(mark_);
  QObject::connect(second, &QTimer::timeout, mark_, [this] { SecondPassed(); });
  second->start(1000);
}

void PictureAndFilm::SecondPassed() {
  const int64_t steps = StepsMade ? StepsMade() : 0;
  // The ticks are one second apart, so the difference is already a rate: a count of 12000, then
  // 12450, gives 450 steps/s.
  stepsPerSecond_ = static_cast<double>(steps - stepsAtSecond_);
  stepsAtSecond_ = steps;
  if (!recorder_.IsOpen()) return;
  QString text = QString::fromUtf8("\u25CF REC");
  if (stepsPerSecond_ > 0) {
    text += QStringLiteral("  %1 steps/s").arg(stepsPerSecond_, 0, 'f', 0);
    // The note shows only when the rate before recording was over 20% higher: at 500 before and
    // 400 now, 500 > 480, so it shows.
    if (stepsBeforeFilm_ > stepsPerSecond_ * 1.2)
      text += QStringLiteral(" (%1 before recording: the film's encoder sets the pace)")
                  .arg(stepsBeforeFilm_, 0, 'f', 0);
  }
  mark_->setText(text);
  mark_->adjustSize();
  // Moved after adjustSize because the width changes with the text, keeping the mark 12 pixels
  // from the window's right edge and 6 from the top.
  mark_->move(window_->width() - mark_->width() - 12, 6);
}

PictureAndFilm::~PictureAndFilm() { recorder_.Close(); }

void PictureAndFilm::AddMenuEntries(QMenu* menu) {
  menu->addAction("Save Picture...", [this] { AskAndSavePicture(); });
  record_ = menu->addAction("Record");
  record_->setCheckable(true);
  QObject::connect(record_, &QAction::toggled, window_, [this](bool on) { Toggle(on); });
}

std::string PictureAndFilm::SavePictureTo(const std::string& path, int scale) {
  return SavePicture(world_, bitmap_, path, scale);
}

std::string PictureAndFilm::StartRecording(const std::string& path, std::string* notice) {
  const QImage& image = bitmap_.Image();
  const std::string error = recorder_.Open(path, image.width(), image.height());
  if (!error.empty()) return error;
  if (notice) *notice = recorder_.Problems();
  // The film starts with the next step shown.
  filmedStep_ = StepsMade ? StepsMade() : 0;
  // The rate of the last whole second before the film, which SecondPassed compares against.
  stepsBeforeFilm_ = stepsPerSecond_;
  mark_->setText(QString::fromUtf8("\u25CF REC"));
  mark_->adjustSize();
  mark_->move(window_->width() - mark_->width() - 12, 6);
  mark_->show();
  mark_->raise();
  window_->setWindowTitle(window_->windowTitle() + " - Recording");
  return {};
}

std::string PictureAndFilm::StopRecording() {
  if (!recorder_.IsOpen()) return {};
  const std::string result = recorder_.Close();
  mark_->hide();
  QString title = window_->windowTitle();
  title.remove(" - Recording");
  window_->setWindowTitle(title);
  // The signals are blocked so that unchecking does not fire toggled into Toggle, which would call
  // StopRecording a second time.
  if (record_ && record_->isChecked()) {
    const QSignalBlocker quiet(record_);
    record_->setChecked(false);
  }
  return result;
}

void PictureAndFilm::FrameShown() {
  if (!recorder_.IsOpen()) return;
  if (StepsMade) {
    const int64_t step = StepsMade();
    if (step == filmedStep_) return;
    filmedStep_ = step;
  }
  recorder_.AddFrame(bitmap_.Image());
}

void PictureAndFilm::Warn(const std::string& title, const std::string& text) {
  QMessageBox::warning(window_, QString::fromStdString(title), QString::fromStdString(text));
}

void PictureAndFilm::AskAndSavePicture() {
  QString selected;
  QString path = AskSaveFile(window_, "Save Picture", "swarm.png",
                             "PNG pictures (*.png);;SVG pictures (*.svg);;Bitmaps (*.bmp)", &selected);
  if (path.isEmpty()) return;
  // A name typed without an extension takes the kind chosen in the dialog.
  if (QFileInfo(path).suffix().isEmpty())
    path += selected.startsWith("SVG") ? ".svg" : selected.startsWith("Bitmaps") ? ".bmp" : ".png";
  bool ok = false;
  const int scale = QInputDialog::getInt(window_, "Save Picture", "Scale (1 to 4):", 1, kMinPictureScale,
                                         kMaxPictureScale, 1, &ok);
  if (!ok) return;
  if (const std::string error = SavePictureTo(path.toStdString(), scale); !error.empty())
    Warn("Save Picture", path.toStdString() + ": " + error);
}

void PictureAndFilm::Toggle(bool on) {
  if (!on) {
    if (const std::string error = StopRecording(); !error.empty()) Warn("Record", error);
    return;
  }
  const QString path =
      AskSaveFile(window_, "Record", "swarm.mp4", "Films (*.mp4 *.webm *.mkv);;Folder of PNG frames (*)");
  std::string notice;
  const std::string error =
      path.isEmpty() ? std::string("cancelled") : StartRecording(path.toStdString(), &notice);
  if (!error.empty()) {
    const QSignalBlocker quiet(record_);
    record_->setChecked(false);
    if (!path.isEmpty()) Warn("Record", path.toStdString() + ": " + error);
    return;
  }
  if (!notice.empty()) Warn("Record", notice);
}

}  // namespace swarm
