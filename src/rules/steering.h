// Perception and steering primitives shared by the rules. The speed and heading
// of an agent live in sim/kinematics.h, where drawing, colouring and music read them too.
//
// The primitives hand results to each other through the scratch values in
// World (NeighborCount, SumDX/SumDY, AvgDX/AvgDY, NearestIndex/NearestDistance).
// Those are never cleared between agents or steps: a rule that leaves them
// unset steers with what the agent before it left behind.
#pragma once

#include <cstdint>

#include "sim/kinematics.h"
#include "sim/world.h"

namespace swarm {

// Index of the nearest other live agent, also left in NearestIndex and
// NearestDistance. The running bound is the whole-number part of the best
// distance so far, so among agents whose distances share the smallest
// whole-number part the first by index wins. Agents 10000 pixels or more away
// never qualify; with none qualifying the previous search's result stands.
// Depth counts only in stereo mode.
int32_t NearestNeighbor(World& w, int32_t self);

// Distance from agent i to the cursor, truncated to whole pixels.
Real DistanceToCursor(const World& w, int32_t i);

// Planar distance between agents a and b, not truncated.
double DistanceBetween(const World& w, int32_t a, int32_t b);

// Counts the agents inside the sight cube (strictly closer than SightRadius on
// x, y and depth, whether or not stereo is on) and sums their velocities.
void GatherNeighbors(World& w, int32_t self);

// Averages the gathered sum with the agent's own velocity weighted by
// Independence; a component that comes out exactly 0 becomes 0.00001.
void BlendWithOwnVelocity(World& w, int32_t self);

// Turns the agent to the blended heading plus a random variation of up to
// Variance/2000 radians either way, keeping its speed.
void SteerToAverage(World& w, int32_t self);

// The offset form of a rule: the offset stands for one gathered neighbour,
// then the blend and the steering run.
void SteerByOffset(World& w, int32_t self, Real ox, Real oy);

}  // namespace swarm
