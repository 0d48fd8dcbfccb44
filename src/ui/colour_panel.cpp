// Placeholder handlers until this family is built.
#include "ui/form.h"
#include "ui/form_description.h"

namespace swarm {

std::span<const ControlSpec> ColourAndObstacleControls() { return {}; }
void TForm1::ConnectColourHandlers() {}
void TForm1::RadioGroupObstaclesClick() {}
void TForm1::ButtonSelectColorClick() {}
void TForm1::ButtonSetAllToCMYGClick() {}
void TForm1::ButtonAllSelectedColorClick() {}
void TForm1::TrackBarDepthChange() {}
void TForm1::TrackBarCyanChange() {}
void TForm1::Button1Click() {}

}  // namespace swarm
