// Controller: the controller. It holds every control of the panel (built from the
// form description) and every event handler, named after the control and the
// event. Everything that happens to the world between two steps goes through
// one of these handlers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/session_file.h"
#include "render/canvas.h"
#include "render/presenter.h"
#include "sim/world.h"
#include "step/step.h"
#include "ui/commands.h"
#include "ui/controls.h"
#include "ui/form_controls.h"
#include "ui/form_description.h"
#include "ui/journal.h"
#include "ui/platform.h"

namespace swarm {

class MidiOut;
struct Parameter;
class JournalledQuestions;

class Controller : public Presenter {
 public:
  // The form's controls are built from the form description, at their defaults.
  Controller(World& world, Canvas& bitmap, Platform& platform);
  // The same from another description; throws std::logic_error naming the
  // control when one the handlers use is missing or of another kind.
  Controller(World& world, Canvas& bitmap, Platform& platform, std::span<const ControlRow> description);
  ~Controller() override;

  // Start-up, as the window's constructor does it: seed the generator, size the
  // world to the screen, place cursor, repulsors and bodies, reset the population.
  void Start(int32_t screenWidth, int32_t screenHeight, uint32_t seed);

  World& world() { return w_; }
  Canvas& bitmap() { return canvas_; }

  // The controls the handlers use, bound when the form was built.
  const FormControls& Ui() const { return ui_; }
  // Controls by a name from outside (scripts, sessions, the Qt panel, tests);
  // nullptr when there is none of that name and kind.
  Control* Find(const std::string& name) const;
  template <class T>
  T* FindAs(const std::string& name) const {
    return dynamic_cast<T*>(Find(name));
  }
  // The one way in: runs the command of that name (commands.h) with its input,
  // writing it into the journal when it comes from outside any handler. Every
  // front-end delivers what a person does through here. Throws std::out_of_range
  // for a name that is no command of this form.
  void Do(const std::string& command, const CommandInput& in = {});
  bool HasCommand(const std::string& command) const;
  // A parameter (model/parameters.h) by any of its names, as --set NAME=VALUE: checked
  // against its range, then delivered through its panel control's command, whose handler
  // makes every consequence, or, for one without a control, written into the world and
  // journalled as --set. Empty on success, else why not (naming the value and the range);
  // a refused value changes nothing.
  std::string SetParameter(const std::string& name, const std::string& value);

  // The control of that name and kind; throws std::out_of_range if the form has none.
  TrackBar& Bar(const std::string& name) const;
  RadioGroup& Radio(const std::string& name) const;
  EditBox& Edit(const std::string& name) const;
  Button& Btn(const std::string& name) const;
  Timer& Tmr(const std::string& name) const;
  // Every control in the order of the form description.
  const std::vector<Control*>& Controls() const { return order_; }

  // True once the window has been asked to close; no step runs after that.
  bool Closing() const { return closing_; }
  // True while a run loop is going on.
  bool Running() const { return runDepth_ > 0; }
  // True when the session that would be saved now differs from the one last
  // saved or opened (or the one at NoteSessionSaved): a step, a control, an
  // obstacle or the picture changed since.
  bool ChangedSinceSave() { return SessionHash() != savedHash_; }
  // Takes the session as it stands as the saved one.
  void NoteSessionSaved() { savedHash_ = SessionHash(); }
  // A hash of the session text as Save Session would write it now.
  uint64_t SessionHash();

  // Steps the world has made since Start, one per step whatever the iteration counter counts.
  int64_t StepsMade() const { return stepsMade_; }

  // --- run control ---
  void RunLoop();
  // Without a window (swarm-batch) a run loop started by a handler (Run, auto-run)
  // makes no pass of its own: it clears the stop request and is journalled, and its
  // passes come from the replay's --run and --pass, as the window journalled them.
  bool RunPassesReplayed = false;
  // How the steps and resets draw: a front-end that nobody watches paints nothing,
  // and then the steps' drawing is noted and made when something reads it.
  StepWay Way;
  // Makes what the steps' noted drawing records in the world (outlines, draw scales,
  // colours). Every command, session and redraw does it first.
  void SettleDrawing() { later_.Settle(w_); }
  // One pass of the run loop less its message pump: counted, checked against the
  // stop-at limit and stepped. swarm-batch --run replays the window's runs with it.
  void RunLoopStep();
  // One pass of a run whose loop a front-end drives itself (the web worker, which may not
  // block): RunLoopStep, journalled as RunLoop journals its passes. The front-end lets its
  // messages run before each pass, as RunLoop's pump does.
  void RunPass();
  void DoStep();
  // Lets pending messages run from inside a handler. What they change is journalled
  // as delivered at this pump of the handler under way, so a replay changes it there too.
  void PumpMessages();
  void DoResetPopulation();
  void RedrawAllNow();

  // --- window events ---
  void FormShow();
  void FormActivate();
  void FormClose();

  // --- " World  Time && Space " ---
  void ButtonRunClick();
  void ButtonStepClick();
  void ButtonStopClick();
  void ButtonResetClick();
  void Panel1Click();
  void RadioGroupStopAtClick();
  void TrackBarSimSpeedChange();
  void TrackBarPopulationChange();
  void EditPopChange();
  void ButtonClearClick();
  void RadioGroupClearScreenTimerClick();
  void TimerClearScreenTimer();
  void ButtonRenderNowClick();
  void RadioGroupRenderIntervalClick();
  void RadioGroupSpaceClick();

  // --- " Agent Visualization " ---
  void TrackBarSizeChange();
  void RadioGroupAgentVizClick();
  void RadioGroupColorClick();
  void RadioGroupSpectrumClick();
  void RadioGroupTrailClick();
  void RadioGroupOutlineClick();
  void RadioGroupPenWidthClick();
  void TrackBarColorRangeChange();
  void TrackBarMeasureRadiusChange();

  // --- " Image " ---
  void ButtonSaveImageClick();

  // --- pop-up menu (its Run, Step, Stop, Clear Screen and Exit are the panel's commands) ---
  void Reset1Click();  // "Reset"
  void Hidden1Click();
  void Visible1Click();
  void SaveSession1Click();  // "Save Session..."
  void OpenSession1Click();  // "Open Session..."
  void SaveReplay1Click();   // "Save Replay..."

  // --- sessions and the journal (session_io.cpp, journal.h) ---
  // The seed the run started from (or the opened session's).
  uint32_t Seed() const { return seed_; }
  // withPicture false leaves the picture out (0 x 0), as a world without one saves it.
  Session CaptureSession(bool withPicture = true);
  // The panel's controls as a session keeps them, in form order.
  std::vector<SessionControl> SessionControls() const;
  // Puts s into the world, the panel and the picture; checked against this form
  // first, so on an error (returned) nothing has changed. Runs no step.
  std::string RestoreSession(const Session& s);
  std::string SaveSession(const std::string& path);
  // The session file SaveSession would write now, and its SHA-256.
  std::string SessionText();
  std::string SessionSha256();
  // The session without its picture as an exact byte image (SessionStateBytes), appended
  // to *image.
  void AppendSessionStateImage(std::string* image);
  std::string OpenSession(const std::string& path);
  // The same from the file's text (at most the session file's limit).
  std::string OpenSessionText(const std::string& text);
  const Journal& journal() const { return journal_; }

  // --- " Agent Settings ": rules, sliders, follow buttons, launches (rule_panel.cpp) ---
  void RadioGroupRulesClick();
  void TrackBarRadiusChange();
  void TrackBarIndependenceChange();
  void TrackBarVarianceChange();
  void ButtonFollowRandomAgentClick();
  void ButtonFollowNextClick();
  void ButtonFollow139HierarchyClick();
  void ButtonFollowThreeClick();
  void RadioGroupAgent0FollowsClick();
  void ButtonLaunchAsteroidsFromMarsClick();
  void ButtonLaunchAsteroidsFromJupiterClick();
  void ButtonLaunchAsteroidsFromRadiusClick();
  void ButtonLaunchAsteroidsFromTopClick();
  void LaunchFromCursorGesture();  // ctrl-wheel-click on the display
  void TrackBarLaunchVelocityChange();
  void EditLaunchVelocityChange();
  void TimerOrbitsTimer();

  // --- musicians and MIDI output (music_panel.cpp) ---
  void RadioGroupSoundClick();
  void RadioGroupVoicesClick();
  void RadioGroupKeyboardClick();
  void RadioGroupInstrument1Click();
  void RadioGroupInstrument2Click();
  void RadioGroupBeatsPerSecondClick();
  void TimerSoundTimer();
  void TimerBeatsPerSecondTimer();
  // Opens MIDI output device (0 is the built-in synthesizer) in place of the current one.
  void SelectMidiOutput(int32_t device);
  MidiOut* Midi() const { return midi_.get(); }
  // The MIDI output in use: this machine's, not the run's, so no session holds it and
  // opening one keeps it. The window names the remembered one before Start opens it.
  int32_t MidiDevice() const { return midiDevice_; }
  // Whether the panel is being dragged (the window's, like the MIDI output: no session holds it).
  bool PanelDragging() const { return panelDrag_.Dragging; }
  void SetMidiDeviceAtStart(int32_t device) { midiDevice_ = device; }
  // Why the current output makes no sound; empty when it does.
  const std::string& MidiProblem() const { return midiProblem_; }

  // --- population file (population_panel.cpp) ---
  void ButtonSavePopulationClick();
  void ButtonOpenPopulationClick();

  // --- display gestures, keys and panel drag (display_gestures.cpp) ---
  // code is the MouseStateCode of the press; (x, y) in display pixels.
  void PaintBox1MouseDown(int32_t code, int32_t x, int32_t y);

  void PaintBox1MouseMove(int32_t x, int32_t y);
  void FormKeyDown(Key key);
  void PanelDragStart(int32_t x, int32_t y);
  void PanelDragMove(int32_t x, int32_t y);
  void PanelDragEnd();

  // --- obstacles, colour buttons, stereo (colour_panel.cpp) ---
  void RadioGroupObstaclesClick();
  void ButtonSelectColorClick();
  void ButtonSetAllToCMYGClick();
  void ButtonAllSelectedColorClick();
  void TrackBarDepthChange();
  void TrackBarCyanChange();
  void Button1Click();  // "Equalize 3D Depth"

  // --- " Agent Resets " (agent_resets.cpp) ---
  void TrackBarSetDirectionChange();
  void TrackBarSetVelocityChange();
  void EditSetDirectionClick();
  void EditSetVelocityClick();
  void ButtonEqualizeVelocityClick();
  void ButtonFormRightLaneClick();

  // --- tracking and probe (tracking.cpp) ---
  void RadioGroupTrackClick();
  void TrackBarTrackAgentChange();
  void EditAgentToTrackChange();
  void PanelNudgeLeftClick();
  void PanelNudgeRightClick();
  void ProbeAgent(int32_t agent);

  // --- auto-run (auto_run.cpp) ---
  void RadioGroupAutoClick();
  void TimerColorTimer();
  void TimerRulesTimer();
  void TimerRadiusTimer();
  void TimerIndependenceTimer();
  void TimerVarianceTimer();
  void TimerResetTimer();
  void TimerTrailsTimer();
  void TimerCursorTimer();
  void TimerPopulationTimer();
  void TimerRefreshTimer();
  void TimerSizeTimer();

  // --- Presenter: the visible display ---
  void BlankDisplay() override;
  void BlitDisplay() override;
  void DrawMeasureLine(int32_t y, int32_t width) override;
  void ShowCounters(int32_t iterations, int32_t evolved) override;
  void Pause(int32_t ms) override;

 private:
  // Builds the controls of description and binds the handlers' references to them.
  void TakeParameterRanges();
  // A parameter's control set to show value (running its handler, journalled as that
  // control); its range, from the form.
  void ShowParameter(const Parameter& p, int64_t value);
  int32_t ControlBottom(const Parameter& p) const;
  int32_t ControlTop(const Parameter& p) const;
  FormControls BuildControls(std::span<const ControlRow> description);
  void ConnectHandlers();
  // Each family of handlers ties its own controls to them.
  void ConnectRuleHandlers();
  void ConnectMusicHandlers();
  void ConnectPopulationHandlers();
  void ConnectColourHandlers();
  void ConnectResetHandlers();
  void ConnectTrackingHandlers();
  void ConnectAutoRunHandlers();
  // The edit box's text as a whole number; when it is none, shows the widget
  // set's conversion error and gives nothing, and the handler leaves things as they are.
  std::optional<int32_t> ReadInteger(const EditBox& edit);
  // The control's change, click or tick is the command of its name, running handler.
  void On(Control& c, void (Controller::*handler)());
  // The edit box's click is the command of its name (journalled as --control NAME).
  void OnEditClick(EditBox& e, void (Controller::*handler)());
  // The commands that are no panel control (commands.cpp).
  void ConnectCommands();
  void Bind(const std::string& name, Journalled how, std::function<void(const CommandInput&)> run);
  // Writes a command given from outside any handler into the journal.
  void Record(const std::string& name, Journalled how, const CommandInput& in);
  // A dialog's answer to the command under way, written as the option that gives it.
  void Answered(const DialogAnswer& answer);

  struct Binding {
    Journalled How = Journalled::Nothing;
    std::function<void(const CommandInput&)> Run;
  };
  std::map<std::string, Binding, std::less<>> commands_;
  // The commands under way, innermost last, and whether each came from outside any handler.
  struct Answering {
    const std::string* Name;
    bool Outermost;
  };
  std::vector<Answering> answering_;

  World& w_;
  Canvas& canvas_;
  Platform& platform_;
  // The platform's questions to the user, journalling what arrives while one is open (form.cpp).
  std::unique_ptr<JournalledQuestions> questions_;
  UserQuestions& ask_;
  std::map<std::string, std::unique_ptr<Control>> controls_;
  std::vector<Control*> order_;
  bool closing_ = false;
  int64_t stepsMade_ = 0;
  int32_t runDepth_ = 0;           // run loops in progress (a Run pressed while running nests one)
  uint64_t savedHash_ = 0;         // SessionHash of the session last saved or opened
  std::unique_ptr<MidiOut> midi_;  // the MIDI output in use
  int32_t midiDevice_ = 0;         // its device number
  struct PanelDrag {
    bool Dragging = false;           // the panel is being dragged
    int32_t OriginX = 0, OriginY = 0;  // the press point, panel coordinates
  } panelDrag_;
  std::string midiProblem_;        // why it makes no sound; empty when it does
  uint32_t seed_ = 0;              // seed of Start, or of the session opened
  DeferredDrawing later_;          // the drawing of steps that painted nothing
  StepWay StepsWay() { return {Way.Paint, Way.Paint ? nullptr : &later_}; }
  Journal journal_;                // changes to the world since Start
  // Bound from controls_ while it is built, so it comes after every other member.
  FormControls ui_;
};

}  // namespace swarm
