/*
 * Implements the platform interface on Qt, mostly by forwarding to the attached main window; while
 * none is attached, those calls do nothing and SaveBitmap returns an error string. File dialogs
 * use Qt's own widgets, open in the folder remembered under their title, and store the chosen
 * file's folder back under that title. BindTimers mirrors each model timer with a QTimer held in
 * timers_ and resyncs it through the model's change callback.
 */
#include "app/qt_platform.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <QTreeView>
#include <cstdio>

#include "app/app_settings.h"
#include "app/main_window.h"
#include "app/picture_film.h"
#include "music/midi_outputs.h"
#include "qtcanvas/image_canvas.h"
#include "ui/form.h"

namespace swarm {

namespace {

// Opens in the folder this dialog chose from last time, wide enough that the
// detail columns (size, type, date) show whole.
void Prepare(QFileDialog& dialog, const QString& title) {
  QSettings settings;
  if (const QString folder = LastFolder(settings, title); !folder.isEmpty()) dialog.setDirectory(folder);
  // Qt's own dialog is needed here so that its QTreeView and header can be found and sized below.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setViewMode(QFileDialog::Detail);
  dialog.resize(900, 520);
  for (QTreeView* view : dialog.findChildren<QTreeView*>()) {
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // Index 0 is unused: the name column stretches to fill whatever the other three columns leave.
    const int widths[] = {0, 100, 120, 170};  // size, kind, date modified
    for (int i = 1; i < 4; ++i) header->resizeSection(i, widths[i]);
  }
}

std::optional<std::string> Chosen(QFileDialog& dialog, const QString& title) {
  // Cancel or an empty selection gives nullopt and leaves the remembered folder as it was.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString file = dialog.selectedFiles().first();
  QSettings settings;
  RememberFolder(settings, title, file);
  return file.toStdString();
}

// "Bitmaps|*.bmp" to Qt's "Bitmaps (*.bmp)".
QString QtFilter(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  // Parts are read in pairs, so a last part without a pattern is dropped, and ';' between patterns
  // becomes a space: "Pictures|*.png;*.bmp" gives "Pictures (*.png *.bmp)".
  for (int i = 0; i + 1 < parts.size(); i += 2) out << parts[i] + " (" + parts[i + 1].replace(';', ' ') + ")";
  return out.join(";;");
}

// A name typed without an extension takes the extension of the filter chosen.
void FollowFilterSuffix(QFileDialog& dialog) {
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    // Takes the first "*.ext" in the filter, so "Films (*.mp4 *.webm)" sets "mp4"; a filter of
    // "(*)" does not match, and the earlier default stays.
    static const QRegularExpression kFirst(R"(\*\.(\w+))");
    if (const QRegularExpressionMatch m = kFirst.match(filter); m.hasMatch())
      dialog.setDefaultSuffix(m.captured(1));
  });
}

}  // namespace

void QtPlatform::BindTimers(Controller& form) {
  for (Control* c : form.Controls()) {
    auto* t = dynamic_cast<Timer*>(c);
    if (!t) continue;
    auto q = std::make_unique<QTimer>();
    QTimer* qt = q.get();
    QObject::connect(qt, &QTimer::timeout, [t] { t->Fire(); });
    // Run once now and again on each model change, so the interval and the running state follow
    // the model; start is called only when the timer is inactive, so a running timer is not
    // restarted and keeps its progress.
    auto sync = [t, qt] {
      qt->setInterval(t->Interval());
      if (t->Enabled() && !qt->isActive()) qt->start();
      if (!t->Enabled() && qt->isActive()) qt->stop();
    };
    t->OnModelChanged = sync;
    sync();
    timers_[t] = std::move(q);
  }
}

void QtPlatform::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtPlatform::RepaintWindow() {
  // Repainting the window is done with the same immediate blank as BlankDisplay.
  if (window_) window_->BlankDisplayNow();
}

void QtPlatform::BlankDisplay() {
  if (window_) window_->BlankDisplayNow();
}

void QtPlatform::BlitDisplay() {
  if (window_) window_->BlitBitmap();
}

void QtPlatform::DrawMeasureLine(int32_t y, int32_t width) {
  if (window_) window_->DrawMeasureLine(y, width);
}

void QtPlatform::Sleep(int32_t ms) {
  // A wait of zero or less returns at once.
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

void QtPlatform::SetFocus(const std::string& control) {
  if (window_) window_->FocusControl(control);
}

std::optional<std::string> QtPlatform::AskSaveFileName(const FileDialogOptions& o) {
  QFileDialog dialog(window_, QString::fromStdString(o.Title));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(QtFilter(o.Filter));
  dialog.setDefaultSuffix(QString::fromStdString(o.DefaultExtension));
  FollowFilterSuffix(dialog);
  // The option is the inverse of the model's flag, so ConfirmOverwrite set to true clears it and
  // Qt asks before overwriting.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !o.ConfirmOverwrite);
  Prepare(dialog, dialog.windowTitle());
  return Chosen(dialog, dialog.windowTitle());
}

std::optional<std::string> QtPlatform::AskOpenFileName(const FileDialogOptions& o) {
  QFileDialog dialog(window_, QString::fromStdString(o.Title));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(o.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setSizeGripEnabled(true);
  Prepare(dialog, dialog.windowTitle());
  if (!o.InitialName.empty()) dialog.selectFile(QString::fromStdString(o.InitialName));
  dialog.setNameFilter(QtFilter(o.Filter));
  dialog.setDefaultSuffix(QString::fromStdString(o.DefaultExtension));
  return Chosen(dialog, dialog.windowTitle());
}

std::optional<Colour> QtPlatform::AskColour(Colour initial) {
  const QColor c = QColorDialog::getColor(ToQColor(initial), window_, "Color");
  if (!c.isValid()) return std::nullopt;
  // Packs the colour with red in the low byte: pure red gives 0x0000FF, pure blue 0xFF0000.
  return static_cast<Colour>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

std::string QtPlatform::SaveBitmap(const std::string& path) {
  if (!window_) return "no window";
  // BMP, PNG or SVG by the name's extension, at the display's own size.
  return window_->Pictures().SavePictureTo(path, 1);
}

void QtPlatform::ShowError(const std::string& message) {
  QMessageBox::critical(window_, QApplication::applicationDisplayName(), QString::fromStdString(message));
}

void QtPlatform::ShowMessage(const std::string& message) {
  QMessageBox::information(window_, QApplication::applicationDisplayName(), QString::fromStdString(message));
}

void QtPlatform::CloseWindow() {
  if (window_) window_->close();
}

std::unique_ptr<MidiOut> QtPlatform::OpenMidiOutput(int32_t device, std::string& problem) {
  OpenedMidiOut opened = ::swarm::OpenMidiOutput(device);
  problem = opened.Problem;
  // Without sound the program goes on, but the user is told why, once per opening.
  if (!problem.empty()) std::fprintf(stderr, "swarmsim: %s\n", problem.c_str());
  return std::move(opened.Out);
}

}  // namespace swarm
