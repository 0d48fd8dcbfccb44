// The platform on Qt: message pump, window timers, dialogs, repaint, message boxes.
#pragma once

#include <QObject>
#include <QTimer>
#include <map>
#include <memory>

#include "music/midi_outputs.h"
#include "ui/platform.h"

namespace swarm {

class MainWindow;
class Controller;
class Timer;

class QtPlatform : public Platform {
 public:
  QtPlatform() = default;
  void Attach(MainWindow* window) { window_ = window; }
  // Gives each model timer a Qt timer that follows its interval and enabled state.
  void BindTimers(Controller& form);

  void ProcessMessages() override;
  void RepaintWindow() override;
  void BlankDisplay() override;
  void BlitDisplay() override;
  void DrawMeasureLine(int32_t y, int32_t width) override;
  void Sleep(int32_t ms) override;
  void SetFocus(const std::string& control) override;
  std::optional<std::string> AskSaveFileName(const FileDialogOptions& options) override;
  std::optional<std::string> AskOpenFileName(const FileDialogOptions& options) override;
  std::optional<Colour> AskColour(Colour initial) override;
  std::string SaveBitmap(const std::string& path) override;
  void ShowError(const std::string& message) override;
  void ShowMessage(const std::string& message) override;
  void CloseWindow() override;
  // Opens a real output; a problem is also printed once on stderr.
  std::unique_ptr<MidiOut> OpenMidiOutput(int32_t device, std::string& problem) override;
  // The outputs there are now, by device number, as the MIDI menu offers them.
  virtual MidiOutputList MidiOutputs() { return ListMidiOutputs(); }

 private:
  MainWindow* window_ = nullptr;
  std::map<Timer*, std::unique_ptr<QTimer>> timers_;
};

}  // namespace swarm
