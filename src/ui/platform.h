// What the controller needs from the outside world, in four small parts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "music/midi_out.h"
#include "sim/world.h"

namespace swarm {

struct FileDialogOptions {
  std::string Title;
  std::string DefaultExtension;  // without the dot: "bmp"
  std::string Filter;            // "Bitmaps|*.bmp"
  bool ConfirmOverwrite = false;
  std::string InitialName;       // the name field's starting text: "*.txt"
  bool MustExist = true;         // an open dialog that accepts only existing files
};

// The window's message pump: what runs between a handler's steps.
class MessagePump {
 public:
  virtual ~MessagePump() = default;
  // Let every pending window message run: handlers, timers, painting, mouse, keys.
  virtual void ProcessMessages() = 0;
  // Block the user-interface thread for ms milliseconds.
  virtual void Sleep(int32_t ms) = 0;
};

// The window as the handlers show things in it.
class WindowView {
 public:
  virtual ~WindowView() = default;
  // Repaint the whole window at once; the display is left black until the next blit.
  virtual void RepaintWindow() = 0;
  // Repaint only the display from its black background.
  virtual void BlankDisplay() = 0;
  // Copy the off-screen bitmap onto the display.
  virtual void BlitDisplay() = 0;
  // A white line across the display (not the bitmap) at row y.
  virtual void DrawMeasureLine(int32_t y, int32_t width) = 0;
  // Give the keyboard focus to a control of the form.
  virtual void SetFocus(const std::string& control) = 0;
  // Writes the off-screen bitmap as a BMP file; an empty string on success, else the reason.
  virtual std::string SaveBitmap(const std::string& path) = 0;
  // Close the main window; the program ends once the run loop has returned.
  virtual void CloseWindow() = 0;
};

// What asks the user and waits for the answer. While a dialog or a box is open the
// window's messages run, so what arrives meanwhile comes from the user: the form
// journals it so (form.cpp), and wraps only this part of the platform to do it.
class UserQuestions {
 public:
  virtual ~UserQuestions() = default;
  virtual std::optional<std::string> AskSaveFileName(const FileDialogOptions& options) = 0;
  virtual std::optional<std::string> AskOpenFileName(const FileDialogOptions& options) = 0;
  virtual std::optional<Colour> AskColour(Colour initial) = 0;
  // The error box of a conversion error or a failed operation.
  virtual void ShowError(const std::string& message) = 0;
  // An information box.
  virtual void ShowMessage(const std::string& message) = 0;
};

// Where the musicians' notes go.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Opens MIDI output device (0: the built-in synthesizer, n >= 1: system port n - 1).
  // problem is set to one line saying why there will be no sound, else left empty.
  // Null means no MIDI at all, which is what a platform without sound (the headless
  // runner) gives: silently, since nothing was asked of it.
  virtual std::unique_ptr<MidiOut> OpenMidiOutput(int32_t /*device*/, std::string& /*problem*/) {
    return nullptr;
  }
};

// Everything the controller needs from the outside world, as one object: the Qt
// program implements it on a real window, the headless runners on none, tests on a
// scripted fake.
class Platform : public MessagePump, public WindowView, public UserQuestions, public SoundOutput {};

}  // namespace swarm
