/*
 * Tests the mouse-state code, the gesture each code selects on the display, the arrow keys,
 * dragging the control panel and nearest-agent picking. Each gesture test builds the same scene
 * with PlaceTen, snapshots every field any gesture can change with Observe, applies the expected
 * change to that snapshot, then compares it with a fresh snapshot taken after PaintBox1MouseDown.
 * Codes outside the gesture table, including each gesture code with one more flag, are checked to
 * change nothing but the blit. PickNearestAgent is checked for city-block distance, truncation,
 * tie-breaking, a 1000 cut-off and the population bound.
 */
#include "ui/gestures.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <tuple>

#include "support/form_fixture.h"
#include "support/test_world.h"

namespace swarm {
namespace {

using test::FormFixture;

// Bits are Shift 1, Alt 2, Ctrl 4, Left 8, Right 16, Middle 32 and DoubleClick 64; Ctrl with
// Middle gives 4 + 32 = 36, and all seven give 127.
TEST(MouseStateCode, EachFlagHasItsBit) {
  struct Case {
    MouseState state;
    int32_t code;
  };
  const Case cases[] = {
      {{}, 0},
      {{.Left = true}, 8},
      {{.Shift = true, .Left = true}, 9},
      {{.Alt = true, .Left = true}, 10},
      {{.Ctrl = true, .Left = true}, 12},
      {{.Right = true}, 16},
      {{.Middle = true}, 32},
      {{.Shift = true, .Middle = true}, 33},
      {{.Ctrl = true, .Middle = true}, 36},
      {{.Left = true, .DoubleClick = true}, 72},
      {{true, true, true, true, true, true, true}, 127},
  };
  for (const Case& c : cases) EXPECT_EQ(MouseStateCode(c.state), c.code);
}

// Ten agents in a row along the bottom, agent 7 alone near the click point.
constexpr int32_t kClickX = 405, kClickY = 302;

// Population 10 with agents 80 apart along y 850; agent 7 is moved to (400, 300), city-block 5 + 2
// = 7 from the click at (405, 302), far nearer than any other.
void PlaceTen(FormFixture& f) {
  f.form.Bar("TrackBarPopulation").SetPosition(10);
  for (int32_t i = 0; i < 10; ++i) {
    Agent& a = f.w().AgentTable[i];
    a.X = 50 + 80 * i;
    a.Y = 850;
    a.DX = 1;
    a.DY = 0;
  }
  f.w().AgentTable[7].X = 400;
  f.w().AgentTable[7].Y = 300;
  // A distinct selected colour lets the alt-click recolour be told apart from the agents' own
  // colours.
  f.w().SelectedColor = 0x123456;
}

// Everything some gesture changes.
struct Observed {
  bool cursorFixed;
  int32_t cursorX, cursorY, cursorZ, player1, player2, picked, clicks, track;
  Colour colour7;
  bool obstacle1, panel;
  Real x3;  // where a launch puts agent 3 (agents 0 and 1 are not launched)

  // Ties every field so the whole snapshot compares at once with tuple equality.
  auto Tie() const {
    return std::tie(cursorFixed, cursorX, cursorY, cursorZ, player1, player2, picked, clicks, track, colour7,
                    obstacle1, panel, x3);
  }
  bool operator==(const Observed& o) const { return Tie() == o.Tie(); }
};

// Fills the fields in Observed's order, taking the tracking bar and panel visibility from the
// form.
Observed Observe(FormFixture& f) {
  const World& w = f.w();
  return {w.CursorFixed,
          w.CursorX,
          w.CursorY,
          w.CursorZ,
          w.Player1Agent,
          w.Player2Agent,
          w.PickedAgent,
          w.ObstacleClickCount,
          f.form.Bar("TrackBarTrackAgent").Position(),
          w.AgentTable[7].Color,
          w.Obstacles[0].Visible,
          f.form.Find("GroupBoxControls")->Visible(),
          w.AgentTable[3].X};
}

// Pairs a code with a function that edits the before snapshot into the expected after one.
struct GestureCase {
  int32_t code;
  const char* name;
  std::function<void(Observed&)> expect;  // turns the state before into the state after
  bool moves = false;                     // the agents leave their places (where to is the launch's business)
};

const GestureCase kGestures[] = {
    {8, "left: fix the cursor at the click",
     [](Observed& o) {
       o.cursorFixed = true;
       o.cursorX = kClickX;
       o.cursorY = kClickY;
       // A fixed cursor also gets Z 450 in this fixture.
       o.cursorZ = 450;
     }},
    {9, "shift-left: nearest becomes player 1, player 1 moves to player 2",
     [](Observed& o) {
       // The old player 1 moves to player 2 before agent 7 takes player 1.
       o.player2 = o.player1;
       o.player1 = 7;
     }},
    {10, "alt-left: nearest gets the selected colour",
     [](Observed& o) {
       o.picked = 7;
       o.colour7 = 0x123456;
     }},
    {12, "ctrl-left: first obstacle",
     [](Observed& o) {
       o.clicks = 1;
       o.obstacle1 = true;
     }},
    {32, "wheel: hide the panel", [](Observed& o) { o.panel = false; }},
    {33, "shift-wheel: track the nearest",
     [](Observed& o) {
       o.picked = 7;
       o.track = 7;
     }},
    {36, "ctrl-wheel: launch from the cursor", [](Observed&) {}, true},
};

TEST(DisplayGestures, EachCodeSelectsItsGesture) {
  for (const GestureCase& g : kGestures) {
    SCOPED_TRACE(g.name);
    FormFixture f;
    PlaceTen(f);
    Observed expected = Observe(f);
    g.expect(expected);
    const int blits = f.platform.blits;
    f.form.PaintBox1MouseDown(g.code, kClickX, kClickY);
    Observed got = Observe(f);
    // For the launch only, x3 must differ; it is then copied over so the rest still compares
    // exactly.
    if (g.moves) {
      EXPECT_NE(got.x3, expected.x3);
      got.x3 = expected.x3;
    }
    EXPECT_TRUE(got == expected);
    EXPECT_GE(f.platform.blits, blits + 1) << "a press ends with the bitmap shown";
  }
}

TEST(DisplayGestures, AnyOtherCodeSelectsNothing) {
  // Codes with no gesture: none, shift alone, ctrl alone, right, left with right, left with
  // middle, left double-click and middle double-click.
  std::vector<int32_t> codes = {0, 1, 4, 16, 24, 40, 72, 96};
  // Every gesture code with one more flag: an extra modifier, button or double-click.
  for (const GestureCase& g : kGestures) {
    for (int32_t bit = 1; bit <= 64; bit <<= 1) {
      const int32_t more = g.code | bit;
      // Only combined codes that map to None are added, so one that is itself a gesture, such as 8
      // | 1 = 9, is left out.
      if (more != g.code && GestureForCode(more) == Gesture::None) codes.push_back(more);
    }
  }
  for (int32_t code : codes) {
    SCOPED_TRACE(code);
    FormFixture f;
    PlaceTen(f);
    const Observed before = Observe(f);
    const int blits = f.platform.blits;
    f.form.PaintBox1MouseDown(code, kClickX, kClickY);
    EXPECT_TRUE(Observe(f) == before);
    EXPECT_EQ(f.platform.blits, blits + 1) << "only the blit";
  }
}

TEST(DisplayGestures, LeftClicksFixAndFreeTheCursor) {
  FormFixture f;
  f.form.PaintBox1MouseMove(10, 20);
  EXPECT_EQ(std::tie(f.w().CursorX, f.w().CursorY), std::make_tuple(10, 20));
  f.form.PaintBox1MouseDown(8, 100, 200);
  f.form.PaintBox1MouseMove(30, 40);
  EXPECT_EQ(std::tie(f.w().CursorX, f.w().CursorY), std::make_tuple(100, 200)) << "fixed: moves ignored";
  // A second left click frees the cursor rather than moving it.
  f.form.PaintBox1MouseDown(8, 300, 300);
  EXPECT_FALSE(f.w().CursorFixed);
  EXPECT_EQ(f.w().CursorX, 100) << "freeing leaves the point until the next move";
  f.form.PaintBox1MouseMove(30, 40);
  EXPECT_EQ(std::tie(f.w().CursorX, f.w().CursorY), std::make_tuple(30, 40));
}

TEST(DisplayGestures, MusiciansShiftAndAFarClickKeepsPlayerOne) {
  FormFixture f;
  PlaceTen(f);
  // Agent 2 stands at (210, 850); the next shift-click makes agent 7 player 1 and moves 2 to
  // player 2.
  f.form.PaintBox1MouseDown(9, 210, 850);  // agent 2
  f.form.PaintBox1MouseDown(9, kClickX, kClickY);
  EXPECT_EQ(std::tie(f.w().Player1Agent, f.w().Player2Agent), std::make_tuple(7, 2));
  // A click far from every agent finds no one: player 1 keeps 7 and is also copied to player 2.
  f.form.PaintBox1MouseDown(9, -5000, -5000);
  EXPECT_EQ(std::tie(f.w().Player1Agent, f.w().Player2Agent), std::make_tuple(7, 7));
}

TEST(DisplayGestures, FarAltClickRecoloursTheAgentPickedBefore) {
  FormFixture f;
  PlaceTen(f);
  // The first alt-click picks agent 7; the far click picks no one and recolours the agent picked
  // before with the new colour.
  f.form.PaintBox1MouseDown(10, kClickX, kClickY);
  f.w().SelectedColor = 0x00FF00;
  f.form.PaintBox1MouseDown(10, -5000, -5000);
  EXPECT_EQ(f.w().PickedAgent, 7);
  EXPECT_EQ(f.w().AgentTable[7].Color, 0x00FF00u);
}

TEST(Obstacles, CtrlClicksCycleThroughTheThreeShapes) {
  FormFixture f;
  const std::array<Obstacle, 3>& o = f.w().Obstacles;
  // Each ctrl-click places the next of three shapes with its corner 15 left of and 15 above the
  // click: (100, 110) gives (85, 95).
  f.form.PaintBox1MouseDown(12, 100, 110);
  f.form.PaintBox1MouseDown(12, 200, 210);
  f.form.PaintBox1MouseDown(12, 300, 310);
  const Obstacle expected[3] = {
      {85, 95, 188, 170, true}, {185, 195, 60, 329, true}, {285, 295, 321, 73, true}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::tie(o[i].Left, o[i].Top, o[i].Width, o[i].Height, o[i].Visible),
              std::tie(expected[i].Left, expected[i].Top, expected[i].Width, expected[i].Height,
                       expected[i].Visible));
  }
  // The fourth click hides all three shapes.
  f.form.PaintBox1MouseDown(12, 400, 410);
  for (const Obstacle& shape : o) EXPECT_FALSE(shape.Visible);
  EXPECT_EQ(o[0].Left, 85) << "hiding leaves the shapes where they stood";
  EXPECT_EQ(f.w().ObstacleClickCount, 4);

  // The cycle starts again, and a reset sends the next click back to the first shape.
  f.form.PaintBox1MouseDown(12, 500, 510);
  f.form.PaintBox1MouseDown(12, 600, 610);
  EXPECT_TRUE(o[0].Visible && o[1].Visible && !o[2].Visible);
  f.form.ButtonResetClick();
  EXPECT_TRUE(o[1].Visible) << "a reset hides nothing";
  // After the reset the next click places shape one, (700, 710) giving (685, 695), while shape two
  // keeps its place from (600, 610).
  f.form.PaintBox1MouseDown(12, 700, 710);
  EXPECT_EQ(std::tie(o[0].Left, o[0].Top), std::make_tuple(685, 695));
  EXPECT_EQ(o[1].Left, 585);
}

TEST(ArrowKeys, SteerAgentZeroOnly) {
  struct Case {
    Key key;
    Real dx, dy;
    Colour colour;
  };
  // Each arrow adds one unit to agent 0's velocity in its direction and gives it that direction's
  // colour; two presses add two.
  const Case cases[] = {{Key::Up, 0, -1, 0xFFFF00},
                        {Key::Down, 0, 1, 0xFF00FF},
                        {Key::Left, -1, 0, 0x0000FF},
                        {Key::Right, 1, 0, 0x00FF00}};
  for (const Case& c : cases) {
    FormFixture f;
    Agent& a = f.w().AgentTable[0];
    const Agent before = a;
    const Agent other = f.w().AgentTable[1];
    f.form.FormKeyDown(c.key);
    f.form.FormKeyDown(c.key);
    EXPECT_EQ(a.DX, before.DX + 2 * c.dx);
    EXPECT_EQ(a.DY, before.DY + 2 * c.dy);
    EXPECT_EQ(a.Color, c.colour);
    EXPECT_EQ(a.X, before.X) << "no move until the agent's next turn";
    EXPECT_EQ(f.w().AgentTable[1].DX, other.DX);
  }
  FormFixture f;
  const Agent before = f.w().AgentTable[0];
  // Any other key changes neither the colour nor the velocity.
  f.form.FormKeyDown(Key::Other);
  EXPECT_EQ(f.w().AgentTable[0].Color, before.Color);
  EXPECT_EQ(f.w().AgentTable[0].DX, before.DX);
}

TEST(PanelDrag, MovesByThePointersTravelUntilRelease) {
  FormFixture f;
  Control& panel = *f.form.Find("GroupBoxControls");
  // The panel starts at (24, 32), and a move without a press is ignored.
  f.form.PanelDragMove(50, 50);
  EXPECT_EQ(std::tie(panel.Left, panel.Top), std::make_tuple(24, 32)) << "no drag without a press";
  // The press at (5, 6) is the grab point; moving to (105, -34) travels (100, -40), giving (124,
  // -8).
  f.form.PanelDragStart(5, 6);
  f.form.PanelDragMove(105, -34);
  EXPECT_EQ(std::tie(panel.Left, panel.Top), std::make_tuple(124, -8)) << "no clamping";
  // The next event is relative to where the panel now stands: the same pointer point moves nothing.
  f.form.PanelDragMove(5, 6);
  EXPECT_EQ(std::tie(panel.Left, panel.Top), std::make_tuple(124, -8));
  // After release, moves are ignored and PanelDragging reports false.
  f.form.PanelDragEnd();
  f.form.PanelDragMove(55, 56);
  EXPECT_EQ(std::tie(panel.Left, panel.Top), std::make_tuple(124, -8));
  EXPECT_FALSE(f.form.PanelDragging());
}

// Distance is |dx| + |dy| truncated to an integer and must stay below 1000; on a tie the lower
// index wins.
TEST(PickNearestAgent, CityBlockTruncatedLowestIndexOnTies) {
  auto w = test::MakeWorld(900, 900, 5);
  auto put = [&](int32_t i, Real x, Real y) {
    w->AgentTable[i].X = x;
    w->AgentTable[i].Y = y;
  };
  for (int32_t i = 0; i < 5; ++i) put(i, 5000, 5000);
  put(0, 110, 100);  // city-block 10
  put(1, 106, 106);  // city-block 12, though nearer in a straight line
  EXPECT_EQ(PickNearestAgent(*w, 100, 100), 0);

  put(0, 100.9L, 100.9L);  // 1.8 truncates to 1
  put(1, 101.5L, 100);     // 1.5 truncates to 1 as well: the lower index wins
  EXPECT_EQ(PickNearestAgent(*w, 100, 100), 0);

  put(0, 5000, 5000);
  put(1, 5000, 5000);
  put(3, 100 + 999.9L, 100);  // 999
  EXPECT_EQ(PickNearestAgent(*w, 100, 100), 3);
  put(3, 100 + 1000, 100);
  EXPECT_EQ(PickNearestAgent(*w, 100, 100), std::nullopt) << "1000 or more is never picked";
}

TEST(PickNearestAgent, ScansEverySlotBelowPopulationOnly) {
  auto w = test::MakeWorld(900, 900, 5);
  // Ten slots are placed while the population is 5, so slots 5 to 9 hold positions but must not be
  // scanned.
  for (int32_t i = 0; i < 10; ++i) {
    w->AgentTable[i].X = 800;
    w->AgentTable[i].Y = 800;
  }
  w->AgentTable[2].Alive = 0;
  w->AgentTable[2].X = 10;
  w->AgentTable[2].Y = 10;
  w->AgentTable[6].X = 0;  // nearer, but beyond the population
  w->AgentTable[6].Y = 0;
  EXPECT_EQ(PickNearestAgent(*w, 0, 0), 2) << "a dead slot below the population counts";
  // A NaN X fails every distance comparison, so agent 0 cannot be chosen.
  w->AgentTable[0].X = std::numeric_limits<Real>::quiet_NaN();
  EXPECT_EQ(PickNearestAgent(*w, 0, 0), 2) << "a lost agent is never the nearest";
}

}  // namespace
}  // namespace swarm
