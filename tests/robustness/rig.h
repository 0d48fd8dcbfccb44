// A controller on the real image canvas and a scripted platform whose message
// pump the robustness drivers can hook: what arrives between two steps of a run.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "qtcanvas/image_canvas.h"
#include "support/fake_platform.h"
#include "ui/form.h"

namespace swarm::test {

class HookedPlatform : public FakePlatform {
 public:
  // Runs after every pump of messages, once the queued script action (if any) has run.
  std::function<void()> onMessages;
  // Open dialogs that handed back a file name: a load may have set the counters.
  int opens = 0;

  void ProcessMessages() override {
    FakePlatform::ProcessMessages();
    if (onMessages) onMessages();
  }
  std::optional<std::string> AskOpenFileName(const FileDialogOptions& o) override {
    auto name = FakePlatform::AskOpenFileName(o);
    if (name) ++opens;
    return name;
  }
};

// The image canvas, counting the pen-width settings that open every step.
class CountingCanvas : public ImageCanvas {
 public:
  using ImageCanvas::ImageCanvas;
  int64_t penWidthSets = 0;  // one per step, one per change of the " Pen Width " group
  void SetPenWidth(int32_t width) override {
    ++penWidthSets;
    ImageCanvas::SetPenWidth(width);
  }
};

// Members in construction order: the form needs the others and goes first.
struct Rig {
  Rig(int32_t width, int32_t height, uint32_t seed)
      : world(std::make_unique<World>()), canvas(width, height), form(*world, canvas, platform) {
    form.Start(width, height, seed);
  }
  std::unique_ptr<World> world;
  CountingCanvas canvas;
  HookedPlatform platform;
  Controller form;
  World& w() { return *world; }
};

}  // namespace swarm::test
