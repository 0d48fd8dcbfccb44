// " Track && Probe Agent ": single out one agent by slot, show it alone, and
// snapshot its state into the probe read-outs.
#include "rules/steering.h"
#include "ui/form.h"
#include "ui/form_description.h"
#include "ui/real_text.h"

namespace swarm {

namespace {

using K = ControlKind;
constexpr int32_t P = -1;              // the parent's colour
constexpr int32_t kSilver = 0xC0C0C0;  // the probe read-outs not in the read-out grey

// clang-format off
constexpr ControlRow kTrackingControls[] = {
  // name, kind, parent, left, top, width, height, caption, items, min, max, initial, columns/ticks, colour, bold
  {"RadioGroupTrack", K::RadioGroup, "GroupBox7", 10, 18, 52, 55, " Track ", "No|Yes", 0, 0, 0, 1, kInnerGroupColour, false},
  {"TrackBarTrackAgent", K::TrackBar, "GroupBox7", 72, 23, 251, 25, "", "", 0, 699, 0, 50, P, false},
  {"Label21", K::Label, "GroupBox7", 89, 57, 22, 13, "Tag", "", 0, 0, 0, 0, P, false},
  {"EditWho", K::Edit, "GroupBox7", 113, 54, 30, 21, "", "", 0, 0, 0, 0, kReadoutColour, false},
  {"PanelNudgeLeft", K::Panel, "GroupBox7", 164, 54, 40, 20, "<<<", "", 0, 0, 0, 0, kNestedRadioColour, true},
  {"EditAgentToTrack", K::Edit, "GroupBox7", 210, 54, 30, 21, "0", "", 0, 0, 0, 0, 0xFFFFFF, false},
  {"PanelNudgeRight", K::Panel, "GroupBox7", 249, 54, 40, 20, ">>>", "", 0, 0, 0, 0, kNestedRadioColour, true},
  {"Label17", K::Label, "GroupBox7", 339, 28, 8, 13, "X", "", 0, 0, 0, 0, P, false},
  {"EditX", K::Edit, "GroupBox7", 348, 25, 30, 21, "", "", 0, 0, 0, 0, kSilver, false},
  {"Label18", K::Label, "GroupBox7", 336, 55, 8, 13, "Y", "", 0, 0, 0, 0, P, false},
  {"EditY", K::Edit, "GroupBox7", 348, 52, 30, 21, "", "", 0, 0, 0, 0, kSilver, false},
  {"Label29", K::Label, "GroupBox7", 383, 28, 14, 13, "dX", "", 0, 0, 0, 0, P, false},
  {"EditDX", K::Edit, "GroupBox7", 398, 25, 40, 21, "", "", 0, 0, 0, 0, kReadoutColour, false},
  {"Label30", K::Label, "GroupBox7", 383, 55, 14, 13, "dY", "", 0, 0, 0, 0, P, false},
  {"EditDY", K::Edit, "GroupBox7", 399, 52, 40, 21, "", "", 0, 0, 0, 0, kReadoutColour, false},
  {"Label19", K::Label, "GroupBox7", 453, 28, 18, 13, "Dir", "", 0, 0, 0, 0, P, false},
  {"EditDir", K::Edit, "GroupBox7", 472, 25, 60, 21, "", "", 0, 0, 0, 0, kReadoutColour, false},
  {"Label20", K::Label, "GroupBox7", 452, 55, 18, 13, "Vel", "", 0, 0, 0, 0, P, false},
  {"EditVel", K::Edit, "GroupBox7", 472, 52, 60, 21, "", "", 0, 0, 0, 0, kReadoutColour, false},
  {"Label26", K::Label, "GroupBox7", 549, 12, 28, 13, "Alive", "", 0, 0, 0, 0, P, false},
  {"EditAlive", K::Edit, "GroupBox7", 578, 12, 30, 21, "", "", 0, 0, 0, 0, kSilver, false},
  {"Label27", K::Label, "GroupBox7", 560, 45, 16, 13, "nn", "", 0, 0, 0, 0, P, false},
  {"EditNN", K::Edit, "GroupBox7", 578, 39, 30, 21, "", "", 0, 0, 0, 0, kSilver, false},
  {"Label28", K::Label, "GroupBox7", 553, 64, 22, 13, "nnR", "", 0, 0, 0, 0, P, false},
  {"EditNNR", K::Edit, "GroupBox7", 578, 63, 30, 21, "", "", 0, 0, 0, 0, kSilver, false},
  {"Label16", K::Label, "GroupBox7", 626, 26, 22, 13, "Age", "", 0, 0, 0, 0, P, false},
  {"EditAge", K::Edit, "GroupBox7", 650, 23, 30, 21, "", "", 0, 0, 0, 0, kSilver, false},
  {"Label24", K::Label, "GroupBox7", 626, 60, 22, 13, "Hun", "", 0, 0, 0, 0, P, false},
  {"EditHunger", K::Edit, "GroupBox7", 650, 58, 30, 21, "", "", 0, 0, 0, 0, kSilver, false},
  {"Label23", K::Label, "GroupBox7", 685, 26, 22, 13, "Sex", "", 0, 0, 0, 0, P, false},
  {"EditSex", K::Edit, "GroupBox7", 710, 23, 30, 21, "", "", 0, 0, 0, 0, kSilver, false},
  {"Label25", K::Label, "GroupBox7", 685, 60, 22, 13, "Wth", "", 0, 0, 0, 0, P, false},
  {"EditWealth", K::Edit, "GroupBox7", 710, 58, 30, 21, "", "", 0, 0, 0, 0, kSilver, false},
};
// clang-format on

}  // namespace

// The rows the form builds the tracking group from, in the order listed.
std::span<const ControlRow> TrackingControls() { return kTrackingControls; }

void Controller::ConnectTrackingHandlers() {
  On(ui_.RadioGroupTrack, &Controller::RadioGroupTrackClick);
  On(ui_.TrackBarTrackAgent, &Controller::TrackBarTrackAgentChange);
  On(ui_.EditAgentToTrack, &Controller::EditAgentToTrackChange);
  On(ui_.PanelNudgeLeft, &Controller::PanelNudgeLeftClick);
  On(ui_.PanelNudgeRight, &Controller::PanelNudgeRightClick);
}

// The bar's position becomes the tracked slot and is copied into the edit box. Every agent is then
// hidden and only the tracked one shown. With 700 slots, position 5 leaves only slot 5 visible.
void Controller::TrackBarTrackAgentChange() {
  w_.TrackedAgent = ui_.TrackBarTrackAgent.Position();
  ui_.EditAgentToTrack.SetText(std::to_string(w_.TrackedAgent));
  // Works on slots, tracking on or off: the others stay hidden until Track "No" or a reset.
  for (Agent& ag : w_.AgentTable) ag.Hidden = 1;
  // A position outside the slot range leaves every agent hidden.
  if (w_.TrackedAgent >= 0 && w_.TrackedAgent < w_.SlotCount()) w_.AgentTable[w_.TrackedAgent].Hidden = 0;
  RedrawAllNow();
}

// Text that does not read as an integer is ignored, and the bar keeps its place.
void Controller::EditAgentToTrackChange() {
  const std::optional<int32_t> v = ReadInteger(ui_.EditAgentToTrack);
  if (!v) return;
  // The bar clamps into 0..Capacity()-1; when that moves it, its handler writes the clamped value back here.
  ui_.TrackBarTrackAgent.SetPosition(*v);
}

// Choosing "No" makes every agent visible. Choosing "Yes" leaves the hidden flags as the bar last
// set them.
void Controller::RadioGroupTrackClick() {
  w_.TrackOn = ui_.RadioGroupTrack.ItemIndex() != 0;
  if (!w_.TrackOn) {
    // This is the only place here that unhides everyone; the bar handler never does.
    for (Agent& ag : w_.AgentTable) ag.Hidden = 0;
  }
  RedrawAllNow();
}

void Controller::PanelNudgeLeftClick() {
  TrackBar& bar = ui_.TrackBarTrackAgent;
  // The bar clamps, so nudging left at position 0 leaves it at 0 and runs no handler.
  bar.SetPosition(bar.Position() - 1);
}

void Controller::PanelNudgeRightClick() {
  TrackBar& bar = ui_.TrackBarTrackAgent;
  bar.SetPosition(bar.Position() + 1);
}

// A slot outside the table is ignored. Otherwise the bar selects the agent, running its handler
// when the position changes, and the read-outs are filled from the agent.
void Controller::ProbeAgent(int32_t agent) {
  if (agent < 0 || agent >= w_.SlotCount()) return;
  // Choosing the agent first: an unchanged position does nothing.
  ui_.TrackBarTrackAgent.SetPosition(agent);
  const Agent& ag = w_.AgentTable[agent];
  ui_.EditWho.SetText(std::to_string(ag.Tag));
  ui_.EditDX.SetText(RealText(ag.DX));
  ui_.EditDY.SetText(RealText(ag.DY));
  // Direction and speed are derived from the agent with Heading and Speed, not read from stored
  // fields.
  ui_.EditDir.SetText(RealText(Heading(ag)));
  ui_.EditVel.SetText(RealText(Speed(ag)));
  ui_.EditX.SetText(RealText(ag.X));
  ui_.EditY.SetText(RealText(ag.Y));
  ui_.EditAlive.SetText(std::to_string(ag.Alive));
  ui_.EditAge.SetText(std::to_string(ag.Age));
  ui_.EditSex.SetText(std::to_string(ag.Sex));
  ui_.EditHunger.SetText(std::to_string(ag.Hunger));
  ui_.EditWealth.SetText(std::to_string(ag.Wealth));
  ui_.EditNN.SetText(std::to_string(ag.Nearest));
  // The box labelled nnR shows the agent's LeaderIndex.
  ui_.EditNNR.SetText(std::to_string(ag.LeaderIndex));
}

}  // namespace swarm
