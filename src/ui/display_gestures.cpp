// The display gestures, the arrow keys and the panel drag.
#include <algorithm>
#include <climits>

#include "music/musicians.h"
#include "render/agent_drawing.h"
#include "ui/form.h"
#include "ui/gestures.h"

namespace swarm {

namespace {

// A slot that is stepped and drawn now.
bool IsLive(const World& w, int32_t agent) { return agent >= 0 && agent < LiveCount(w); }

}  // namespace

void Controller::PaintBox1MouseDown(int32_t code, int32_t x, int32_t y) {
  switch (GestureForCode(code)) {
    case Gesture::FixCursor:
      w_.CursorFixed = !w_.CursorFixed;
      if (w_.CursorFixed) {
        w_.CursorX = x;
        w_.CursorY = y;
        w_.CursorZ = w_.WorldHeight / 2;
      }
      break;
    case Gesture::Musician: {
      const int32_t dropped = PickMusician(w_, PickNearestAgent(w_, x, y));
      // The dropped musician loses its white fill before the new one gains it. A musician
      // slot beyond the population (15 from the start, or one left by a shrink) is not
      // drawn: it would leave a ghost agent on the display.
      if (IsLive(w_, dropped)) DrawAgent(w_, canvas_, dropped);
      if (IsLive(w_, w_.Player1Agent)) DrawAgent(w_, canvas_, w_.Player1Agent);
      break;
    }
    case Gesture::Colour:
      // With nobody near, the agent picked last gets the colour again, if it is still live.
      if (auto pick = PickNearestAgent(w_, x, y)) w_.PickedAgent = *pick;
      if (!IsLive(w_, w_.PickedAgent)) break;
      w_.AgentTable[w_.PickedAgent].Color = w_.SelectedColor;
      DrawAgent(w_, canvas_, w_.PickedAgent);
      break;
    case Gesture::Obstacles:
      PlaceObstacle(w_, x, y);
      break;
    case Gesture::TogglePanel: {
      Control& panel = ui_.GroupBoxControls;
      panel.SetVisible(!panel.Visible());
      break;
    }
    case Gesture::Probe:
      if (auto pick = PickNearestAgent(w_, x, y)) w_.PickedAgent = *pick;
      ui_.TrackBarTrackAgent.SetPosition(w_.PickedAgent);
      ProbeAgent(w_.PickedAgent);
      break;
    case Gesture::Launch:
      LaunchFromCursorGesture();
      break;
    case Gesture::None:
      break;
  }
  // Every press ends with the bitmap shown, which also repaints the obstacles.
  BlitDisplay();
}

void Controller::PaintBox1MouseMove(int32_t x, int32_t y) {
  if (w_.CursorFixed) return;
  w_.CursorX = x;
  w_.CursorY = y;
}

void Controller::FormKeyDown(Key key) {
  // The change shows at agent 0's next move; nothing is redrawn here.
  Agent& a = w_.AgentTable[0];
  switch (key) {
    case Key::Up:
      a.DY -= 1.0_r;
      a.Color = 0xFFFF00;
      break;
    case Key::Down:
      a.DY += 1.0_r;
      a.Color = 0xFF00FF;
      break;
    case Key::Left:
      a.DX -= 1.0_r;
      a.Color = 0x0000FF;
      break;
    case Key::Right:
      a.DX += 1.0_r;
      a.Color = 0x00FF00;
      break;
    case Key::Other:
      break;
  }
}

void Controller::PanelDragStart(int32_t x, int32_t y) {
  panelDrag_ = {true, x, y};
}

void Controller::PanelDragMove(int32_t x, int32_t y) {
  if (!panelDrag_.Dragging) return;
  // (x, y) is relative to the panel where it stands now; the grabbed point stays
  // under the pointer, with no clamping to the window.
  // Summed in 64 bits and held to the 32-bit range: pointer coordinates far outside the
  // window, or a panel already dragged far away, must not overflow.
  Control& panel = ui_.GroupBoxControls;
  auto moved = [](int32_t at, int32_t pointer, int32_t origin) {
    const int64_t v = static_cast<int64_t>(at) + pointer - origin;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  panel.SetPosition(moved(panel.Left, x, panelDrag_.OriginX), moved(panel.Top, y, panelDrag_.OriginY));
}

void Controller::PanelDragEnd() {
  panelDrag_.Dragging = false;
}


}  // namespace swarm
