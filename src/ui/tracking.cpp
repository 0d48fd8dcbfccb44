// Placeholder handlers until this family is built.
#include "ui/form.h"
#include "ui/form_description.h"

namespace swarm {

std::span<const ControlSpec> TrackingControls() { return {}; }
void TForm1::ConnectTrackingHandlers() {}
void TForm1::RadioGroupTrackClick() {}
void TForm1::TrackBarTrackAgentChange() {}
void TForm1::EditAgentToTrackChange() {}
void TForm1::PanelNudgeLeftClick() {}
void TForm1::PanelNudgeRightClick() {}
void TForm1::ProbeAgent(int32_t) {}

}  // namespace swarm
