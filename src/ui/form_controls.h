// The controls the handlers work with, as typed references bound once when
// the form is built. A control missing from the form description, or there
// of another kind, stops the form's construction with the control's name,
// rather than failing when its handler first runs. Names that arrive from
// outside (scripts, sessions, the Qt panel) are still looked up by name.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ui/controls.h"

namespace swarm {

// One member per control, named exactly as the control.
struct FormControls {
  // World Time and Space (and the panel itself)
  Control& GroupBoxControls;
  Button& ButtonRun;
  Button& ButtonStep;
  Button& ButtonStop;
  Button& ButtonReset;
  Button& Panel1;
  RadioGroup& RadioGroupStopAt;
  EditBox& EditIterations;
  TrackBar& TrackBarSimSpeed;
  EditBox& EditDelay;
  TrackBar& TrackBarPopulation;
  EditBox& EditPop;
  EditBox& EditFocus;
  Button& ButtonClear;
  RadioGroup& RadioGroupClearScreenTimer;
  Button& ButtonRenderNow;
  RadioGroup& RadioGroupRenderInterval;
  RadioGroup& RadioGroupSpace;
  EditBox& EditEvolvedNewAgents;
  RadioGroup& RadioGroupAuto;

  // Agent Visualization
  TrackBar& TrackBarSize;
  EditBox& EditSize;
  RadioGroup& RadioGroupAgentViz;
  RadioGroup& RadioGroupColor;
  RadioGroup& RadioGroupSpectrum;
  RadioGroup& RadioGroupTrail;
  RadioGroup& RadioGroupOutline;
  RadioGroup& RadioGroupPenWidth;
  TrackBar& TrackBarColorRange;
  EditBox& EditColorRange;
  TrackBar& TrackBarDepth;
  EditBox& EditDepth;
  TrackBar& TrackBarCyan;
  EditBox& EditCyan;
  TrackBar& TrackBarMeasureRadius;
  EditBox& EditMeasureRadius;

  // Agents and Image
  Button& ButtonSavePopulation;
  Button& ButtonOpenPopulation;
  Button& ButtonSaveImage;

  // Agent Settings: rules, sliders, follow buttons, launches
  RadioGroup& RadioGroupRules;
  TrackBar& TrackBarRadius;
  EditBox& EditRadius;
  TrackBar& TrackBarIndependence;
  EditBox& EditStubbornness;
  Control& Label5;
  TrackBar& TrackBarVariance;
  EditBox& EditVariance;
  Button& ButtonFollowRandomAgent;
  Button& ButtonFollowNext;
  Button& ButtonFollow139Hierarchy;
  Button& ButtonFollowThree;
  RadioGroup& RadioGroupAgent0Follows;
  Button& ButtonLaunchAsteroidsFromMars;
  Button& ButtonLaunchAsteroidsFromJupiter;
  Button& ButtonLaunchAsteroidsFromRadius;
  Button& ButtonLaunchAsteroidsFromTop;
  TrackBar& TrackBarLaunchVelocity;
  EditBox& EditLaunchVelocity;

  // musicians
  RadioGroup& RadioGroupSound;
  RadioGroup& RadioGroupVoices;
  RadioGroup& RadioGroupKeyboard;
  RadioGroup& RadioGroupBeatsPerSecond;
  RadioGroup& RadioGroupInstrument1;
  RadioGroup& RadioGroupInstrument2;
  Memo& MemoProbe;

  // obstacles and colour buttons
  RadioGroup& RadioGroupObstacles;
  Button& ButtonSelectColor;
  Control& ShapeColor;
  Button& ButtonAllSelectedColor;
  Button& ButtonSetAllToCMYG;

  // Agent Resets
  TrackBar& TrackBarSetDirection;
  EditBox& EditSetDirection;
  EditBox& EditDirX;
  TrackBar& TrackBarSetVelocity;
  EditBox& EditSetVelocity;
  EditBox& EditVelX;
  Button& ButtonEqualizeVelocity;
  Button& ButtonFormRightLane;
  Button& Button1;

  // Track and Probe Agent
  RadioGroup& RadioGroupTrack;
  TrackBar& TrackBarTrackAgent;
  EditBox& EditWho;
  Button& PanelNudgeLeft;
  EditBox& EditAgentToTrack;
  Button& PanelNudgeRight;
  EditBox& EditX;
  EditBox& EditY;
  EditBox& EditDX;
  EditBox& EditDY;
  EditBox& EditDir;
  EditBox& EditVel;
  EditBox& EditAlive;
  EditBox& EditNN;
  EditBox& EditNNR;
  EditBox& EditAge;
  EditBox& EditHunger;
  EditBox& EditSex;
  EditBox& EditWealth;

  // timers
  Timer& TimerColor;
  Timer& TimerRules;
  Timer& TimerRadius;
  Timer& TimerIndependence;
  Timer& TimerVariance;
  Timer& TimerReset;
  Timer& TimerTrails;
  Timer& TimerCursor;
  Timer& TimerPopulation;
  Timer& TimerRefresh;
  Timer& TimerSize;
  Timer& TimerBeatsPerSecond;
  Timer& TimerOneSecond;
  Timer& TimerOrbits;
  Timer& TimerSound;
  Timer& TimerClearScreen;
};

// Binds every member to the control of its name among controls; throws
// std::logic_error naming the control and the kind expected when one is
// missing or of another kind.
FormControls BindFormControls(const std::map<std::string, std::unique_ptr<Control>>& controls);

}  // namespace swarm
