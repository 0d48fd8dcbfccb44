/*
 * Catches writes into agent slots that are not live. Begin poisons every slot from the clamped
 * population up to kDefaultSlotCount with outline points, a negative draw scale and a fixed
 * colour, then copies those slots. End compares each slot that stayed above every population seen
 * in the stretch against that copy and names the first field that differs. The Allowance excuses
 * DX and DY, or Hidden, for controls that write them in every slot.
 */
#include "robustness/dead_slots.h"

#include <algorithm>
#include <cstring>

namespace swarm::test {

namespace {

// Only the 10 bytes of the 80-bit value count; the rest is padding.
bool SameBits(const Real& a, const Real& b) { return std::memcmp(&a, &b, 10) == 0; }
// A byte comparison, unlike ==, counts a NaN as equal to itself and tells +0 from -0, so any store
// shows even when the value reads the same.
bool SameBits(const double& a, const double& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(const float& a, const float& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Walks the fields in a fixed order and returns the name of the first one whose bits changed, or
// nullptr when none did; DZ is not marked as velocity, so only DX and DY are excused.
const char* ChangedField(const Agent& was, const Agent& now, Allowance allow) {
  struct RealField {
    const char* name;
    Real Agent::*field;
    bool velocity;
  };
  static constexpr RealField kReals[] = {
      {"PrevX", &Agent::PrevX, false},
      {"PrevY", &Agent::PrevY, false},
      {"PrevZ", &Agent::PrevZ, false},
      {"X", &Agent::X, false},
      {"Y", &Agent::Y, false},
      {"Z", &Agent::Z, false},
      {"DX", &Agent::DX, true},
      {"DY", &Agent::DY, true},
      {"DZ", &Agent::DZ, false},
      {"SpacingNow", &Agent::SpacingNow, false},
      {"SpacingPrev", &Agent::SpacingPrev, false},
  };
  for (const RealField& f : kReals) {
    if (f.velocity && allow.velocity) continue;
    if (!SameBits(was.*f.field, now.*f.field)) return f.name;
  }
  struct IntField {
    const char* name;
    int32_t Agent::*field;
  };
  static constexpr IntField kInts[] = {
      {"Color", &Agent::Color},
      {"Tag", &Agent::Tag},
      {"Target", &Agent::Target},
      {"Nearest", &Agent::Nearest},
      {"LeaderIndex", &Agent::LeaderIndex},
      {"Age", &Agent::Age},
      {"Sex", &Agent::Sex},
      {"Hunger", &Agent::Hunger},
      {"Wealth", &Agent::Wealth},
      {"Alive", &Agent::Alive},
  };
  for (const IntField& f : kInts) {
    if (was.*f.field != now.*f.field) return f.name;
  }
  if (was.TrianglePoints != now.TrianglePoints) return "TrianglePoints";
  if (was.StereoPoints != now.StereoPoints) return "StereoPoints";
  if (was.SquarePoints != now.SquarePoints) return "SquarePoints";
  if (!SameBits(was.DrawScale, now.DrawScale)) return "DrawScale";
  if (!SameBits(was.HeadwayNow, now.HeadwayNow)) return "HeadwayNow";
  if (!SameBits(was.HeadwayPrev, now.HeadwayPrev)) return "HeadwayPrev";
  if (!allow.hidden && was.Hidden != now.Hidden) return "Hidden";
  return nullptr;
}

}  // namespace

void DeadSlotGuard::Begin(Allowance allow) {
  allow_ = allow;
  // A population above the slot count leaves nothing to poison, and a negative one starts at slot
  // 0; peak_ restarts from here on every Begin.
  from_ = std::clamp(w_.Population, 0, kDefaultSlotCount);
  peak_ = from_;
  for (int32_t i = from_; i < kDefaultSlotCount; ++i) {
    Agent& a = w_.AgentTable[i];
    // The point depends on the slot (slot 5 gets -900005,900005), so copying one dead slot into
    // another also counts as a change.
    const IntPoint p{-900000 - i, 900000 + i};
    a.TrianglePoints.fill(p);
    a.StereoPoints.fill(p);
    a.SquarePoints.fill(p);
    a.DrawScale = -1.5f;
    a.Color = 0x7A5A5A5A;
  }
  snapshot_.assign(w_.AgentTable.begin() + from_, w_.AgentTable.end());
}

std::string DeadSlotGuard::End() {
  // Slots live at any moment of the stretch are excused: from_ 10, a See(40), then Population back
  // to 20 gives first 40, so only slots 40 and up are checked.
  const int32_t first = std::clamp(std::max({from_, peak_, w_.Population}), 0, kDefaultSlotCount);
  for (int32_t i = first; i < kDefaultSlotCount; ++i) {
    // The snapshot starts at from_, hence the offset.
    if (const char* field = ChangedField(snapshot_[i - from_], w_.AgentTable[i], allow_)) {
      return "slot " + std::to_string(i) + " (Population " + std::to_string(w_.Population) + ", at most " +
             std::to_string(first) + " during the event) had its " + field + " written";
    }
  }
  return "";
}

}  // namespace swarm::test
