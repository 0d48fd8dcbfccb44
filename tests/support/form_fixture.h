// A controller on a scripted platform and a recording canvas, started the way
// the program starts, with a fixed seed.
#pragma once

#include <memory>

#include "support/fake_platform.h"
#include "support/recording_canvas.h"
#include "ui/form.h"

namespace swarm::test {

struct FormFixture {
  explicit FormFixture(int32_t width = 900, int32_t height = 900, uint32_t seed = 1)
      : world(std::make_unique<World>()), form(*world, canvas, platform) {
    form.Start(width, height, seed);
  }
  std::unique_ptr<World> world;
  RecordingCanvas canvas;
  FakePlatform platform;
  Controller form;
  World& w() { return *world; }
};

}  // namespace swarm::test
