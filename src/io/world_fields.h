// The world's named fields, each once: its name in sessions and for --set, where a
// session keeps it, the range --set accepts (what the panel can produce) and the
// range a session may hold (what the program can produce and handle without overflow).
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
  const char* Meaning;  // one line for the listings of settings ("" where --set does not take it)
  FieldGroup Group;
  std::variant<int32_t World::*, bool World::*, Real World::*, double World::*> Field;
  bool Settable;     // --set takes it
  FieldRange Set;    // whole numbers: what --set accepts
  FieldRange Kept;   // whole numbers: what a session may hold
  RealKind Kind = RealKind::Any;
  Follows Top = Follows::Nothing;
};

// f's ranges for the world w.
FieldRange SetRange(const WorldField& f, const World& w);
FieldRange KeptRange(const WorldField& f, const World& w);

// In the order a session writes them.
std::span<const WorldField> WorldFields();

}  // namespace swarm
