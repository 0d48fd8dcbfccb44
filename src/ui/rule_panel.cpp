// Placeholder handlers until this family is built.
#include "ui/form.h"
#include "ui/form_description.h"

namespace swarm {

std::span<const ControlSpec> AgentSettingsControls() { return {}; }
void TForm1::ConnectRuleHandlers() {}
void TForm1::RadioGroupRulesClick() {}
void TForm1::TrackBarRadiusChange() {}
void TForm1::TrackBarIndependenceChange() {}
void TForm1::TrackBarVarianceChange() {}
void TForm1::ButtonFollowRandomAgentClick() {}
void TForm1::ButtonFollowNextClick() {}
void TForm1::ButtonFollow139HierarchyClick() {}
void TForm1::ButtonFollowThreeClick() {}
void TForm1::RadioGroupAgent0FollowsClick() {}
void TForm1::ButtonLaunchAsteroidsFromMarsClick() {}
void TForm1::ButtonLaunchAsteroidsFromJupiterClick() {}
void TForm1::ButtonLaunchAsteroidsFromRadiusClick() {}
void TForm1::ButtonLaunchAsteroidsFromTopClick() {}
void TForm1::LaunchFromCursorGesture() {}
void TForm1::TrackBarLaunchVelocityChange() {}
void TForm1::EditLaunchVelocityChange() {}
void TForm1::TimerOrbitsTimer() {}

}  // namespace swarm
