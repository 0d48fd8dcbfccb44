// The headless driver: a run that paints nothing leaves the same session as one that
// paints, whatever the script does between its steps; what a person does goes through
// the command table into the journal; sessions go to and from text.
#include "ui/headless_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/recording_canvas.h"
#include "ui/form.h"

namespace swarm::test {
namespace {

// A control set to a value (none for a button), then some steps.
struct Act {
  const char* Control;
  const char* Value;
  int Steps;
};

struct Script {
  const char* Name;
  std::vector<Act> Acts;
};

DriverOptions Small() { return {.Seed = 77, .Width = 420, .Height = 300}; }

void Play(HeadlessDriver& d, const Script& script) {
  ASSERT_EQ(d.Control("TrackBarPopulation", "120"), "");
  for (const Act& act : script.Acts) {
    if (act.Control) {
      const std::optional<std::string> value = act.Value ? std::optional<std::string>(act.Value) : std::nullopt;
      ASSERT_EQ(d.Control(act.Control, value), "") << act.Control;
    }
    d.Step(act.Steps);
  }
}

class PaintedOrNot : public ::testing::TestWithParam<Script> {};

// The canvas here keeps no pixels, so neither session holds a picture: what differs
// would be what drawing records in the world.
TEST_P(PaintedOrNot, SessionsAreTheSameByteForByte) {
  RecordingCanvas bitmap;
  bitmap.record = false;
  HeadlessDriver painted(Small(), &bitmap);
  HeadlessDriver blind(Small());
  Play(painted, GetParam());
  Play(blind, GetParam());
  EXPECT_EQ(blind.Bitmap(), nullptr);
  EXPECT_EQ(painted.SessionText(), blind.SessionText());
  // And again after more steps, since taking the session settles the drawing put off.
  painted.Step(7);
  blind.Step(7);
  EXPECT_EQ(painted.SessionText(), blind.SessionText());
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PaintedOrNot,
    ::testing::Values(
        Script{"figure", {{"RadioGroupRules", "13", 9}}},  // agents move their successors
        Script{"neighbours", {{"RadioGroupColor", "9", 4}, {"RadioGroupAgentViz", "3", 5}, {"RadioGroupOutline", "2", 3}}},
        Script{"tracking", {{nullptr, nullptr, 4}, {"RadioGroupTrack", "1", 3}, {"TrackBarTrackAgent", "5", 4},
                            {"RadioGroupTrack", "0", 3}}},
        Script{"stereo", {{"RadioGroupColor", "11", 6}, {"TrackBarDepth", "90", 4}}},
        Script{"evolving", {{"RadioGroupSpace", "3", 5}, {"RadioGroupAgentViz", "2", 4}, {"TrackBarSize", "30", 4}}},
        Script{"reset", {{nullptr, nullptr, 5}, {"ButtonReset", nullptr, 5}}},
        Script{"orbits", {{"RadioGroupRules", "20", 6}, {"RadioGroupTrail", "1", 6}}}),
    [](const ::testing::TestParamInfo<Script>& info) { return std::string(info.param.Name); });

TEST(HeadlessDriver, WhatAPersonDoesIsJournalled) {
  HeadlessDriver d(Small());
  ASSERT_EQ(d.Control("TrackBarRadius", "50"), "");
  d.Step(3);
  ASSERT_EQ(d.Deliver("--key", "Left"), "");
  EXPECT_TRUE(d.Do("Reset1"));
  EXPECT_FALSE(d.Do("NoSuchCommand"));
  EXPECT_NE(d.Deliver("--steps", "3"), "");  // not a command
  const std::vector<std::vector<std::string>> expected = {
      {"--control", "TrackBarRadius=50"}, {"--steps", "3"}, {"--key", "Left"}, {"--menu", "Reset1"}};
  EXPECT_EQ(d.form().journal().Entries(), expected);
}

TEST(HeadlessDriver, SessionGoesToAndFromText) {
  HeadlessDriver a(Small());
  ASSERT_EQ(a.Control("RadioGroupRules", "8"), "");
  a.Step(11);
  const std::string text = a.SessionText();

  HeadlessDriver b({.Seed = 5, .Width = 420, .Height = 300});
  ASSERT_EQ(b.OpenSessionText(text), "");
  EXPECT_EQ(b.SessionText(), text);
  EXPECT_EQ(b.SessionSha256(), a.SessionSha256());
  a.Step(4);
  b.Step(4);
  EXPECT_EQ(b.Dump(true), a.Dump(true));

  // A session of another world size, or no session at all, changes nothing.
  HeadlessDriver c({.Seed = 5, .Width = 400, .Height = 300});
  const std::string before = c.SessionText();
  EXPECT_NE(c.OpenSessionText(text), "");
  EXPECT_NE(c.OpenSessionText("{"), "");
  EXPECT_EQ(c.SessionText(), before);
}

TEST(HeadlessDriver, BitmapAttachedLaterIsDrawnAfreshWithoutChangingTheWorld) {
  HeadlessDriver d(Small());
  ASSERT_EQ(d.Control("RadioGroupColor", "9"), "");
  d.Step(6);
  const std::string before = d.SessionText();
  RecordingCanvas bitmap;
  d.AttachBitmap(bitmap);
  EXPECT_EQ(d.Bitmap(), &bitmap);
  ASSERT_FALSE(bitmap.ops.empty());
  EXPECT_EQ(bitmap.ops.front().kind, DrawOp::FillRect);  // the display cleared first
  EXPECT_EQ(d.SessionText(), before);
  const size_t drawn = bitmap.ops.size();
  d.Step(1);
  EXPECT_GT(bitmap.ops.size(), drawn);  // the steps paint from now on
  d.DetachBitmap();
  d.Step(1);
  EXPECT_EQ(d.Bitmap(), nullptr);
}

}  // namespace
}  // namespace swarm::test
