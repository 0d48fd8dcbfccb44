#include "rules/rule_blocks.h"
#include "rules/rules.h"

namespace swarm {

void ApplyRule(World& w, int32_t a) {
  const int32_t rule = w.RuleIndex;
  if (rule >= kRuleCopyNearestVelocity && rule <= kRuleFleeNearest) {
    ApplySocialRule(w, rule, a);
  } else if (rule >= kRuleTrafficWaves && rule <= kRuleRingAroundCursor) {
    ApplyPatternRule(w, rule, a);
  } else if (rule >= kRuleOrbitCursor && rule <= kRuleFallToEarth) {
    ApplyGravitationRule(w, rule, a);
  }
  // Rule 0 and anything outside 0..22: the agent keeps its velocity.
}

}  // namespace swarm
