// The world's named fields as a session file keeps them: each one's name in the file,
// where it goes and the range a session may hold (what the program can produce and
// handle without overflow). What a parameter means, takes and starts at is the
// parameter table's (model/parameters.h).
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "sim/world.h"

namespace swarm {

enum class FieldGroup {
  Settings,  // the session's "settings" object
  Counters,  // the session's "counters" object
  Process,   // belongs to this process: never in a session
};

// A real's kind: a setting must be finite; a sum may be anything the motion made.
enum class RealKind { Any, Finite };

struct FieldRange {
  int64_t Lo = INT32_MIN;
  int64_t Hi = INT32_MAX;
};

// What the top of a range follows: nothing, the world's capacity (a range of
// live agents) or its slots (an index into the table). Such a range is written
// for the default world and moved by as much as the world's capacity or slots
// exceed the default's.
enum class Follows { Nothing, Capacity, Slots };

struct WorldField {
  const char* Name;
  FieldGroup Group;
  std::variant<int32_t World::*, bool World::*, Real World::*, double World::*> Field;
  FieldRange Kept;   // whole numbers: what a session may hold
  RealKind Kind = RealKind::Any;
  Follows Top = Follows::Nothing;
};

// What a session of the world w may hold in f.
FieldRange KeptRange(const WorldField& f, const World& w);

// In the order a session writes them.
std::span<const WorldField> WorldFields();

}  // namespace swarm
