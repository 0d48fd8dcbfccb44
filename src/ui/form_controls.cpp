/*
 * Builds the typed references the handlers use by looking up each FormControls member, by its own
 * name, in the map of built controls. BindFormControls is one aggregate initialiser whose entries
 * SWARM_BIND expands into calls to Need, giving the member's referenced type, its name as text and
 * the ControlKind expected. Need checks each control's kind tag and its C++ type and throws
 * std::logic_error at the first control that is absent or wrong, so no partly bound FormControls
 * is ever returned. The references point into objects the map's unique_ptrs own, so they stay
 * valid only while that map keeps them; the map itself is only read.
 */
#include "ui/form_controls.h"

#include <stdexcept>
#include <type_traits>

namespace swarm {

namespace {

// T is the member's referenced type, kind the tag the form description should have given it; both
// must agree with what was built under that name.
template <class T>
T& Need(const std::map<std::string, std::unique_ptr<Control>>& controls, const char* name, ControlKind kind) {
  const auto it = controls.find(name);
  // With no control found, only the expected kind can be named, so the message gives the name and
  // that kind.
  if (it == controls.end())
    throw std::logic_error(std::string("the form has no ") + ControlKindName(kind) + " named " + name);
  // Dereferenced with no null check, so every entry of the map must hold a control.
  Control& c = *it->second;
  T* typed = dynamic_cast<T*>(&c);
  // Both tests are needed: the tag comes from the description, the dynamic type from the class
  // actually built. For a member typed Control&, such as Label5, the cast succeeds for any
  // control, so the tag alone decides. For ButtonRun, a control tagged as a button but built as
  // some other class still fails here.
  if (c.Kind() != kind || !typed)
    throw std::logic_error(std::string("the form's ") + name + " is a " + ControlKindName(c.Kind()) +
                           " where the handlers need a control of kind " + ControlKindName(kind));
  // The reference is to the object the map owns, not a copy.
  return *typed;
}

}  // namespace

// The member's own type and name pick the control; the kind is the one the
// form description gives it.
#define SWARM_BIND(member, kind) \
  .member = Need<std::remove_reference_t<decltype(FormControls::member)>>(controls, #member, ControlKind::kind)

// Members are initialised in declaration order, so when several controls are wrong, the exception
// names the first one in FormControls.
FormControls BindFormControls(const std::map<std::string, std::unique_ptr<Control>>& controls) {
  // Reference members have no default, so every member of FormControls must be listed here;
  // leaving one out does not compile. The designators must also follow the struct's declaration
  // order.
  return FormControls{
      SWARM_BIND(GroupBoxControls, GroupBox),
      SWARM_BIND(ButtonRun, Button),
      SWARM_BIND(ButtonStep, Button),
      SWARM_BIND(ButtonStop, Button),
      SWARM_BIND(ButtonReset, Button),
      SWARM_BIND(Panel1, Panel),
      SWARM_BIND(RadioGroupStopAt, RadioGroup),
      SWARM_BIND(EditIterations, Edit),
      SWARM_BIND(TrackBarSimSpeed, TrackBar),
      SWARM_BIND(EditDelay, Edit),
      SWARM_BIND(TrackBarPopulation, TrackBar),
      SWARM_BIND(EditPop, Edit),
      SWARM_BIND(EditFocus, Edit),
      SWARM_BIND(ButtonClear, Button),
      SWARM_BIND(RadioGroupClearScreenTimer, RadioGroup),
      SWARM_BIND(ButtonRenderNow, Button),
      SWARM_BIND(RadioGroupRenderInterval, RadioGroup),
      SWARM_BIND(RadioGroupSpace, RadioGroup),
      SWARM_BIND(EditEvolvedNewAgents, Edit),
      SWARM_BIND(RadioGroupAuto, RadioGroup),

      SWARM_BIND(TrackBarSize, TrackBar),
      SWARM_BIND(EditSize, Edit),
      SWARM_BIND(RadioGroupAgentViz, RadioGroup),
      SWARM_BIND(RadioGroupColor, RadioGroup),
      SWARM_BIND(RadioGroupSpectrum, RadioGroup),
      SWARM_BIND(RadioGroupTrail, RadioGroup),
      SWARM_BIND(RadioGroupOutline, RadioGroup),
      SWARM_BIND(RadioGroupPenWidth, RadioGroup),
      SWARM_BIND(TrackBarColorRange, TrackBar),
      SWARM_BIND(EditColorRange, Edit),
      SWARM_BIND(TrackBarDepth, TrackBar),
      SWARM_BIND(EditDepth, Edit),
      SWARM_BIND(TrackBarCyan, TrackBar),
      SWARM_BIND(EditCyan, Edit),
      SWARM_BIND(TrackBarMeasureRadius, TrackBar),
      SWARM_BIND(EditMeasureRadius, Edit),

      SWARM_BIND(ButtonSavePopulation, Button),
      SWARM_BIND(ButtonOpenPopulation, Button),
      SWARM_BIND(ButtonSaveImage, Button),

      SWARM_BIND(RadioGroupRules, RadioGroup),
      SWARM_BIND(TrackBarRadius, TrackBar),
      SWARM_BIND(EditRadius, Edit),
      SWARM_BIND(TrackBarIndependence, TrackBar),
      SWARM_BIND(EditStubbornness, Edit),
      SWARM_BIND(Label5, Label),
      SWARM_BIND(TrackBarVariance, TrackBar),
      SWARM_BIND(EditVariance, Edit),
      SWARM_BIND(ButtonFollowRandomAgent, Button),
      SWARM_BIND(ButtonFollowNext, Button),
      SWARM_BIND(ButtonFollow139Hierarchy, Button),
      SWARM_BIND(ButtonFollowThree, Button),
      SWARM_BIND(RadioGroupAgent0Follows, RadioGroup),
      SWARM_BIND(ButtonLaunchAsteroidsFromMars, Button),
      SWARM_BIND(ButtonLaunchAsteroidsFromJupiter, Button),
      SWARM_BIND(ButtonLaunchAsteroidsFromRadius, Button),
      SWARM_BIND(ButtonLaunchAsteroidsFromTop, Button),
      SWARM_BIND(TrackBarLaunchVelocity, TrackBar),
      SWARM_BIND(EditLaunchVelocity, Edit),

      SWARM_BIND(RadioGroupSound, RadioGroup),
      SWARM_BIND(RadioGroupVoices, RadioGroup),
      SWARM_BIND(RadioGroupKeyboard, RadioGroup),
      SWARM_BIND(RadioGroupBeatsPerSecond, RadioGroup),
      SWARM_BIND(RadioGroupInstrument1, RadioGroup),
      SWARM_BIND(RadioGroupInstrument2, RadioGroup),
      SWARM_BIND(MemoProbe, Memo),

      SWARM_BIND(RadioGroupObstacles, RadioGroup),
      SWARM_BIND(ButtonSelectColor, Button),
      SWARM_BIND(ShapeColor, Shape),
      SWARM_BIND(ButtonAllSelectedColor, Button),
      SWARM_BIND(ButtonSetAllToCMYG, Button),

      SWARM_BIND(TrackBarSetDirection, TrackBar),
      SWARM_BIND(EditSetDirection, Edit),
      SWARM_BIND(EditDirX, Edit),
      SWARM_BIND(TrackBarSetVelocity, TrackBar),
      SWARM_BIND(EditSetVelocity, Edit),
      SWARM_BIND(EditVelX, Edit),
      SWARM_BIND(ButtonEqualizeVelocity, Button),
      SWARM_BIND(ButtonFormRightLane, Button),
      SWARM_BIND(Button1, Button),

      SWARM_BIND(RadioGroupTrack, RadioGroup),
      SWARM_BIND(TrackBarTrackAgent, TrackBar),
      SWARM_BIND(EditWho, Edit),
      SWARM_BIND(PanelNudgeLeft, Panel),
      SWARM_BIND(EditAgentToTrack, Edit),
      SWARM_BIND(PanelNudgeRight, Panel),
      SWARM_BIND(EditX, Edit),
      SWARM_BIND(EditY, Edit),
      SWARM_BIND(EditDX, Edit),
      SWARM_BIND(EditDY, Edit),
      SWARM_BIND(EditDir, Edit),
      SWARM_BIND(EditVel, Edit),
      SWARM_BIND(EditAlive, Edit),
      SWARM_BIND(EditNN, Edit),
      SWARM_BIND(EditNNR, Edit),
      SWARM_BIND(EditAge, Edit),
      SWARM_BIND(EditHunger, Edit),
      SWARM_BIND(EditSex, Edit),
      SWARM_BIND(EditWealth, Edit),

      SWARM_BIND(TimerColor, Timer),
      SWARM_BIND(TimerRules, Timer),
      SWARM_BIND(TimerRadius, Timer),
      SWARM_BIND(TimerIndependence, Timer),
      SWARM_BIND(TimerVariance, Timer),
      SWARM_BIND(TimerReset, Timer),
      SWARM_BIND(TimerTrails, Timer),
      SWARM_BIND(TimerCursor, Timer),
      SWARM_BIND(TimerPopulation, Timer),
      SWARM_BIND(TimerRefresh, Timer),
      SWARM_BIND(TimerSize, Timer),
      SWARM_BIND(TimerBeatsPerSecond, Timer),
      SWARM_BIND(TimerOneSecond, Timer),
      SWARM_BIND(TimerOrbits, Timer),
      SWARM_BIND(TimerSound, Timer),
      SWARM_BIND(TimerClearScreen, Timer),
  };
}

#undef SWARM_BIND

}  // namespace swarm
