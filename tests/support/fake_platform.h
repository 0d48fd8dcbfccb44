// A scripted platform: records what the controller asked of the window, and
// runs queued actions when the controller lets messages through, the way
// clicks and timer ticks arrive between two steps.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/recording_midi_out.h"
#include "ui/platform.h"

namespace swarm::test {

class FakePlatform : public Platform {
 public:
  // Each ProcessMessages call runs the next queued action, if any.
  std::deque<std::function<void()>> script;
  int processed = 0, repaints = 0, blanks = 0, blits = 0, sleeps = 0, closes = 0;
  std::vector<int32_t> measureLines;
  std::vector<std::string> errors, messages, focus;
  std::optional<std::string> nextSaveName, nextOpenName;
  std::optional<Colour> nextColour;
  std::string saveBitmapResult;  // what SaveBitmap reports
  std::vector<std::string> savedBitmaps;
  FileDialogOptions lastDialog;

  void ProcessMessages() override {
    ++processed;
    if (script.empty()) return;
    auto action = std::move(script.front());
    script.pop_front();
    action();
  }
  void RepaintWindow() override { ++repaints; }
  void BlankDisplay() override { ++blanks; }
  void BlitDisplay() override { ++blits; }
  void DrawMeasureLine(int32_t y, int32_t) override { measureLines.push_back(y); }
  void Sleep(int32_t) override { ++sleeps; }
  void SetFocus(const std::string& control) override { focus.push_back(control); }
  std::optional<std::string> AskSaveFileName(const FileDialogOptions& o) override {
    lastDialog = o;
    return nextSaveName;
  }
  std::optional<std::string> AskOpenFileName(const FileDialogOptions& o) override {
    lastDialog = o;
    return nextOpenName;
  }
  std::optional<Colour> AskColour(Colour) override { return nextColour; }
  std::string SaveBitmap(const std::string& path) override {
    savedBitmaps.push_back(path);
    return saveBitmapResult;
  }
  void ShowError(const std::string& m) override { errors.push_back(m); }
  void ShowMessage(const std::string& m) override { messages.push_back(m); }
  void CloseWindow() override { ++closes; }

  // Every MIDI output opened, in order, with its device; they outlive the form's handle,
  // so what an output got before it was replaced can still be read.
  std::vector<int32_t> midiDevices;
  std::vector<std::shared_ptr<RecordingMidiOut>> midiOutputs;
  std::string nextMidiProblem;  // what the next opening reports
  std::unique_ptr<MidiOut> OpenMidiOutput(int32_t device, std::string& problem) override {
    // Hands the form a forwarder to a recorder kept here.
    class Forward : public MidiOut {
     public:
      explicit Forward(std::shared_ptr<RecordingMidiOut> to) : to_(std::move(to)) {}
      void Send(uint32_t message) override { to_->Send(message); }
      void Close() override { to_->Close(); }

     private:
      std::shared_ptr<RecordingMidiOut> to_;
    };
    midiDevices.push_back(device);
    midiOutputs.push_back(std::make_shared<RecordingMidiOut>());
    problem = nextMidiProblem;
    return std::make_unique<Forward>(midiOutputs.back());
  }
};

}  // namespace swarm::test
