// Placeholder handlers until this family is built.
#include "ui/form.h"
#include "ui/form_description.h"

namespace swarm {

std::span<const ControlSpec> AgentResetControls() { return {}; }
void TForm1::ConnectResetHandlers() {}
void TForm1::TrackBarSetDirectionChange() {}
void TForm1::TrackBarSetVelocityChange() {}
void TForm1::EditSetDirectionClick() {}
void TForm1::EditSetVelocityClick() {}
void TForm1::ButtonEqualizeVelocityClick() {}
void TForm1::ButtonFormRightLaneClick() {}

}  // namespace swarm
