// " Agent Resets ": whole-flock overrides of heading and speed, the two sweeps,
// Equalize Velocity and Form Right Lane. They act on the agent table directly;
// the next step carries on from the new velocities.
#include <algorithm>
#include <cmath>

#include "rules/steering.h"
#include "ui/form.h"
#include "ui/form_description.h"
#include "ui/real_text.h"

namespace swarm {

namespace {

using K = ControlKind;
constexpr int32_t P = -1;  // the parent's colour

// clang-format off
constexpr ControlRow kResetControls[] = {
  // name, kind, parent, left, top, width, height, caption, items, min, max, initial, columns/ticks, colour, bold
  {"GroupBox9", K::GroupBox, "GroupBox8", 429, 260, 270, 150, " Agent Resets ", "", 0, 0, 0, 0, kInnerGroupColour, false},
  {"Label14", K::Label, "GroupBox9", 15, 16, 110, 13, "Direction: -\u03C0 to +\u03C0", "", 0, 0, 0, 0, P, false},
  {"TrackBarSetDirection", K::TrackBar, "GroupBox9", 10, 30, 122, 20, "", "", -31400, 31400, 0, 10000, P, false},
  {"EditSetDirection", K::Edit, "GroupBox9", 18, 56, 40, 21, "0", "", 0, 0, 0, 0, 0xFFFFFF, false},
  {"EditDirX", K::Edit, "GroupBox9", 64, 56, 60, 21, "0", "", 0, 0, 0, 0, kResetCounterColour, false},
  {"Label15", K::Label, "GroupBox9", 140, 16, 110, 13, "Velocity: 0.7 to 7.0", "", 0, 0, 0, 0, P, false},
  {"TrackBarSetVelocity", K::TrackBar, "GroupBox9", 137, 30, 122, 20, "", "", 700, 7000, 700, 1000, P, false},
  {"EditSetVelocity", K::Edit, "GroupBox9", 147, 56, 40, 21, "0.7", "", 0, 0, 0, 0, 0xFFFFFF, false},
  {"EditVelX", K::Edit, "GroupBox9", 193, 56, 60, 21, "0", "", 0, 0, 0, 0, kResetCounterColour, false},
  // The three buttons wrap their captions onto two lines.
  {"ButtonEqualizeVelocity", K::Button, "GroupBox9", 19, 100, 70, 35, "Equalize\nVelocity", "", 0, 0, 0, 0, P, false},
  {"ButtonFormRightLane", K::Button, "GroupBox9", 101, 100, 70, 35, "Form Right\nLane", "", 0, 0, 0, 0, P, false},
  {"Button1", K::Button, "GroupBox9", 183, 100, 70, 35, "Equalize\n3D Depth", "", 0, 0, 0, 0, P, false},
};
// clang-format on

// Headings of the direction sweep, in radians: up and to the right, round to
// up and to the left, and back.
constexpr Real kDirectionSweep[] = {-0.4_r, -0.8_r, -1.2_r, -1.6_r, -2.0_r, -2.4_r, -2.8_r,
                                    -2.4_r, -2.0_r, -1.6_r, -1.2_r, -0.8_r, -0.4_r};
// Speeds of the velocity sweep; the flock is left at the first.
constexpr Real kVelocitySweep[] = {0.8_r, 2.0_r, 4.0_r, 8.0_r};

constexpr int32_t kSweepPauseMs = 500;
// The pause is cut into slices so the window keeps painting while a sweep waits.
constexpr int32_t kPauseSliceMs = 25;

int32_t Incremented(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u); }

// Every one of the slots, live or not, so agents added later share the setting.
void HeadAll(World& w, Real h) {
  for (Agent& ag : w.AgentTable) SetHeading(ag, h);
}

void SpeedAll(World& w, Real s) {
  for (Agent& ag : w.AgentTable) SetSpeed(ag, s);
}

void SweepPause(Controller& form, Platform& platform) {
  for (int32_t waited = 0; waited < kSweepPauseMs; waited += kPauseSliceMs) {
    form.PumpMessages();
    platform.Sleep(kPauseSliceMs);
  }
}

}  // namespace

std::span<const ControlRow> AgentResetControls() { return kResetControls; }

void Controller::ConnectResetHandlers() {
  On(ui_.TrackBarSetDirection, &Controller::TrackBarSetDirectionChange);
  On(ui_.TrackBarSetVelocity, &Controller::TrackBarSetVelocityChange);
  On(ui_.ButtonEqualizeVelocity, &Controller::ButtonEqualizeVelocityClick);
  On(ui_.ButtonFormRightLane, &Controller::ButtonFormRightLaneClick);
  // These two boxes are read-outs that react to a click, not to their text.
  OnEditClick(ui_.EditSetDirection, &Controller::EditSetDirectionClick);
  OnEditClick(ui_.EditSetVelocity, &Controller::EditSetVelocityClick);
}

void Controller::TrackBarSetDirectionChange() {
  w_.DirectionChangeCount = Incremented(w_.DirectionChangeCount);
  ui_.EditDirX.SetText(std::to_string(w_.DirectionChangeCount));
  const Real h = ui_.TrackBarSetDirection.Position() * 0.0001_r;
  HeadAll(w_, h);
  ui_.EditSetDirection.SetText(RealText(h));
}

void Controller::TrackBarSetVelocityChange() {
  w_.VelocityChangeCount = Incremented(w_.VelocityChangeCount);
  ui_.EditVelX.SetText(std::to_string(w_.VelocityChangeCount));
  const Real s = ui_.TrackBarSetVelocity.Position() * 0.001_r;
  SpeedAll(w_, s);
  ui_.EditSetVelocity.SetText(RealText(s));
}

void Controller::EditSetDirectionClick() {
  const size_t n = std::size(kDirectionSweep);
  for (size_t k = 0; k < n && !closing_; ++k) {
    HeadAll(w_, kDirectionSweep[k]);
    DoStep();
    if (k + 1 < n) SweepPause(*this, platform_);
  }
}

void Controller::EditSetVelocityClick() {
  for (Real s : kVelocitySweep) {
    if (closing_) return;
    SpeedAll(w_, s);
    DoStep();
    SweepPause(*this, platform_);
  }
  SpeedAll(w_, kVelocitySweep[0]);
}

void Controller::ButtonEqualizeVelocityClick() {
  if (w_.RuleIndex == kRuleSeekAssignedKeepSpacing) return;
  RedrawAllNow();
  for (Agent& ag : w_.AgentTable) {
    const double dx = static_cast<double>(ag.DX), dy = static_cast<double>(ag.DY);
    double s = std::sqrt(dx * dx + dy * dy);
    // A resting agent has no heading to keep: it is scaled from 0 and stays at rest.
    if (s == 0) s = 0.001;
    const Real f = w_.LaunchSpeed / s;
    ag.DX = ag.DX * f;
    ag.DY = ag.DY * f;
  }
}

void Controller::ButtonFormRightLaneClick() {
  RedrawAllNow();
  const int32_t n = LiveCount(w_);
  for (int32_t i = 0; i < n; ++i) {
    Agent& ag = w_.AgentTable[i];
    ag.DX = Abs(ag.DX);
    ag.DY = 0;
    ag.Y = w_.WorldHeight / 2;
    ag.PrevY = ag.Y;
  }
}

}  // namespace swarm
