/*
 * Writes Target for agents 0 to LiveCount - 1 and no others; Random and Three take one RandomInt
 * draw per agent in index order, Hierarchy a single draw after its loop.
 */
#include "rules/follow.h"

#include "rules/rule_blocks.h"

namespace swarm {

void AssignTargetsRandom(World& w) {
  const int32_t n = LiveCount(w);
  for (int32_t i = 0; i < n; ++i) w.AgentTable[i].Target = RandomInt(w, w.Population);
}

void AssignTargetsNext(World& w) {
  const int32_t n = LiveCount(w);
  if (n == 0) return;
  // With one live agent this loop is empty and agent 0 seeks itself.
  for (int32_t i = 0; i < n - 1; ++i) w.AgentTable[i].Target = i + 1;
  w.AgentTable[n - 1].Target = 0;
}

void AssignTargetsThree(World& w) {
  const int32_t n = LiveCount(w);
  for (int32_t i = 0; i < n; ++i) w.AgentTable[i].Target = RandomInt(w, 3);
}

void AssignTargetsHierarchy(World& w) {
  const int32_t n = LiveCount(w);
  if (n == 0) return;
  // Integer division truncates toward zero, so agent 0 first gets 0 here.
  for (int32_t i = n - 1; i >= 0; --i) w.AgentTable[i].Target = (i - 1) / 3;
  // Replaces the 0 the loop gave agent 0.
  w.AgentTable[0].Target = RandomInt(w, w.Population);
}

}  // namespace swarm
