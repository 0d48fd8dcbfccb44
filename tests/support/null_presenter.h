// A presenter that shows nothing, for steps run where no display is watched.
#pragma once

#include "render/presenter.h"

namespace swarm::test {

class NullPresenter : public Presenter {
 public:
  void BlankDisplay() override {}
  void BlitDisplay() override {}
  void DrawMeasureLine(int32_t, int32_t) override {}
  void ShowCounters(int32_t, int32_t) override {}
  void Pause(int32_t) override {}
};

}  // namespace swarm::test
