/*
 * Checks which bodies DrawRuleBodies paints for each rule, and the key that BodiesInputsOf gives
 * for them. The first test traces the exact discs and colours for rules 19 and 20, and the empty
 * drawing of three other rules. The second changes one input at a time: whenever the recorded
 * calls change, the inputs must change too, so that calls replayed for equal inputs stay right.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "render/bodies_drawing.h"
#include "render/colour_schemes.h"
#include "support/recording_canvas.h"
#include "support/test_world.h"

namespace swarm::test {
namespace {

void Put(World& w, int32_t i, Real x, Real y) {
  w.AgentTable[i].X = x;
  w.AgentTable[i].Y = y;
}

// A 900 x 900 world: the suns are placed from its centre at 450, 450.
std::unique_ptr<World> Field() { return MakeWorld(900, 900, 5, 7); }

TEST(BodyDrawing, SunsAreYellowDiscsPlanetsSpectrumDiscs) {
  auto w = Field();
  RecordingCanvas canvas;
  w->IterationCount = 321;
  w->ColorRange = 3000;
  Put(*w, 0, 123.7L, 456.2L);
  Put(*w, 1, 700, 200);

  w->RuleIndex = 19;
  DrawRuleBodies(*w, canvas);
  // Two yellow discs, each a box of radius 10, centred at 360 and 540: 90 on either side of the
  // centre at 450.
  ASSERT_EQ(canvas.ops.size(), 2u);
  EXPECT_EQ(canvas.ops[0].points, (std::vector<IntPoint>{{350, 440}, {370, 460}}));
  EXPECT_EQ(canvas.ops[1].points, (std::vector<IntPoint>{{530, 440}, {550, 460}}));
  for (const DrawOp& op : canvas.ops) {
    EXPECT_EQ(op.kind, DrawOp::Ellipse);
    EXPECT_EQ(op.pen, kSunYellow);
    EXPECT_EQ(op.brush, kSunYellow);
    EXPECT_TRUE(op.solid);
  }

  canvas.ops.clear();
  w->RuleIndex = 20;
  DrawRuleBodies(*w, canvas);
  ASSERT_EQ(canvas.ops.size(), 3u);
  EXPECT_EQ(canvas.ops[0].points, (std::vector<IntPoint>{{440, 440}, {460, 460}}));
  // Mars follows agent 0: 123.7 and 456.2 truncate to 123 and 456, and its box reaches 2 either
  // way.
  EXPECT_EQ(canvas.ops[1].points, (std::vector<IntPoint>{{121, 454}, {125, 458}}));
  EXPECT_EQ(canvas.ops[2].points, (std::vector<IntPoint>{{698, 198}, {702, 202}}));
  const Colour mars = SpectrumColor(321, 3000, 5);
  // Mars takes ColorRange with band 5, while Jupiter here uses a range of 8100 with band 2, not
  // ColorRange.
  const Colour jupiter = SpectrumColor(321, 8100, 2);
  EXPECT_EQ(canvas.ops[1].pen, mars);
  EXPECT_EQ(canvas.ops[1].brush, mars);
  EXPECT_EQ(canvas.ops[2].pen, jupiter);
  EXPECT_EQ(canvas.ops[2].brush, jupiter);

  canvas.ops.clear();
  // Rules 16, 17 and 22 draw no bodies at all.
  for (int32_t rule : {16, 17, 22}) {
    w->RuleIndex = rule;
    DrawRuleBodies(*w, canvas);
  }
  EXPECT_TRUE(canvas.ops.empty());
}

// Replaying the calls of equal inputs is sound only if every change that alters
// the calls alters the inputs too: each change below, for each rule with bodies.
TEST(BodyDrawing, InputsChangeWheneverTheDrawingDoes) {
  using Change = void (*)(World&);
  // Each entry moves one input. No body here draws agent 2, so that change may leave the calls
  // equal, and then nothing is asserted for it.
  const std::vector<std::pair<const char*, Change>> changes = {
      {"single sun", [](World& w) { w.SingleSun.X += 3; }},
      {"twin sun A", [](World& w) { w.TwinSunA.Y -= 5; }},
      {"twin sun B", [](World& w) { w.TwinSunB.X += 4; }},
      {"system sun", [](World& w) { w.SystemSun.Y += 7; }},
      {"mars", [](World& w) { w.AgentTable[0].X += 2; }},
      {"jupiter", [](World& w) { w.AgentTable[1].Y += 2; }},
      {"iteration", [](World& w) { w.IterationCount += 700; }},
      {"colour range", [](World& w) { w.ColorRange = 1234; }},
      {"another agent", [](World& w) { w.AgentTable[2].X += 9; }},
  };
  auto calls = [](const World& w) {
    RecordingCanvas canvas;
    DrawRuleBodies(w, canvas);
    std::vector<std::tuple<int, std::vector<IntPoint>, Colour, Colour, bool>> out;
    for (const DrawOp& op : canvas.ops) out.emplace_back(op.kind, op.points, op.pen, op.brush, op.solid);
    return out;
  };
  int differing = 0;
  for (int32_t rule = 18; rule <= 21; ++rule) {
    for (const auto& [name, change] : changes) {
      auto before = Field();
      before->RuleIndex = rule;
      before->IterationCount = 321;
      Put(*before, 0, 123.7L, 456.2L);
      Put(*before, 1, 700, 200);
      auto after = Field();
      *after = *before;
      change(*after);
      // Only one direction is checked: differing calls need differing inputs, but equal calls may
      // still come with differing inputs.
      const bool drawnAlike = calls(*before) == calls(*after);
      if (!drawnAlike) {
        ++differing;
        EXPECT_FALSE(BodiesInputsOf(*before) == BodiesInputsOf(*after)) << "rule " << rule << ", " << name;
      }
    }
    // A rule of its own, even with the same bodies.
    auto other = Field();
    other->RuleIndex = rule;
    auto next = Field();
    // The neighbouring rule, with 21 wrapping back to 20 to stay among the rules with bodies.
    next->RuleIndex = rule == 21 ? 20 : rule + 1;
    EXPECT_FALSE(BodiesInputsOf(*other) == BodiesInputsOf(*next)) << "rule " << rule;
  }
  // At least 10 of the 36 rule and change pairs must alter the drawing, or the check above proves
  // little.
  EXPECT_GE(differing, 10);  // the table did move bodies each rule draws
}

}  // namespace
}  // namespace swarm::test
