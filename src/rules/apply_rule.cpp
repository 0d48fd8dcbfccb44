#include "rules/rule_blocks.h"
#include "rules/rules.h"

namespace swarm {

void ApplyRule(World& w, int32_t a) {
  const int32_t rule = w.RuleIndex;
  if (rule >= 1 && rule <= 9) {
    ApplySocialRule(w, rule, a);
  } else if (rule >= 10 && rule <= 15) {
    ApplyPatternRule(w, rule, a);
  } else if (rule >= 16 && rule <= 22) {
    ApplyGravitationRule(w, rule, a);
  }
  // Rule 0 and anything outside 0..22: the agent keeps its velocity.
}

}  // namespace swarm
