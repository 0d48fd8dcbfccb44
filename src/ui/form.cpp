/*
 * Builds the panel's controls from a description table and overrides their ranges from the
 * parameter table. It then binds every control to a command under its own name, so a user's or the
 * program's change goes through Do(name) and runs the handler from there. Handlers write into the
 * World and draw on the canvas. Dialogs go through a journalling wrapper around the platform.
 * Start must be called once after construction: it seeds, places the world and makes the first
 * reset. RunLoop pumps messages and steps until a stop or a close is asked for.
 */
#include "ui/form.h"

#include "model/parameters.h"

#include <stdexcept>
#include <utility>

#include "io/atomic_file.h"
#include "music/midi_out.h"
#include "render/agent_drawing.h"
#include "render/redraw.h"
#include "step/step.h"
#include "ui/form_description.h"

namespace swarm {

namespace {

// "a|b||c" gives four items, the third empty, and a trailing bar gives an empty last item. When no
// bar is left, substr with npos - start takes the rest of the string; an empty string gives no
// items at all.
std::vector<std::string> SplitItems(const char* items) {
  std::vector<std::string> out;
  std::string s(items);
  if (s.empty()) return out;
  size_t start = 0;
  for (;;) {
    const size_t bar = s.find('|', start);
    out.push_back(s.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

// The counters wrap like the 32-bit integers they are instead of overflowing.
int32_t Incremented(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u); }

}  // namespace

// The questions to the user as the handlers ask them. A dialog or a message box runs
// the window's messages until it is answered: a timer that ticks meanwhile comes from
// outside the handler that opened it, so it is journalled as what the run loop's pump
// delivers is. Entries written after the dialog (the file opened) come after the ticks.
class JournalledQuestions final : public UserQuestions {
 public:
  JournalledQuestions(UserQuestions& questions, Journal& journal) : q_(questions), journal_(journal) {}

  // The FromUser guard lives only until the platform's answer returns, so just what happens while
  // the dialog is open is marked as coming from the user.
  std::optional<std::string> AskSaveFileName(const FileDialogOptions& options) override {
    const Journal::FromUser user(journal_);
    return q_.AskSaveFileName(options);
  }
  std::optional<std::string> AskOpenFileName(const FileDialogOptions& options) override {
    const Journal::FromUser user(journal_);
    return q_.AskOpenFileName(options);
  }
  std::optional<Colour> AskColour(Colour initial) override {
    const Journal::FromUser user(journal_);
    return q_.AskColour(initial);
  }
  void ShowError(const std::string& message) override {
    const Journal::FromUser user(journal_);
    q_.ShowError(message);
  }
  void ShowMessage(const std::string& message) override {
    const Journal::FromUser user(journal_);
    q_.ShowMessage(message);
  }

 private:
  UserQuestions& q_;
  Journal& journal_;
};

// Uses the built-in form description.
Controller::Controller(World& world, Canvas& bitmap, Platform& platform)
    : Controller(world, bitmap, platform, FormDescription()) {}

// No handler is wired while BuildControls runs, so initial positions and texts set there run
// nothing. ConnectHandlers comes last, after later_ is sized for the world.
Controller::Controller(World& world, Canvas& bitmap, Platform& platform, std::span<const ControlRow> description)
    : w_(world),
      canvas_(bitmap),
      platform_(platform),
      questions_(std::make_unique<JournalledQuestions>(platform, journal_)),
      ask_(*questions_),
      ui_(BuildControls(description)) {
  later_.SizeFor(w_);
  ConnectHandlers();
}

Controller::~Controller() = default;

// The subclass made for each row depends on its kind, and a Panel row is also made as a Button so
// it can take clicks. After the loop, the parameter table overrides the rows' ranges. Only then
// are the named members bound, and the three input boxes are marked as digit-only inputs.
FormControls Controller::BuildControls(std::span<const ControlRow> description) {
  for (const ControlRow& entry : description) {
    std::unique_ptr<Control> c;
    switch (entry.Kind) {
      case ControlKind::TrackBar: {
        auto t = std::make_unique<TrackBar>(entry.Name);
        t->Min = entry.Min;
        t->Max = entry.Max;
        // A track bar's tick frequency is carried in the row's Columns field.
        t->Frequency = entry.Columns;
        t->InitPosition(entry.Initial);
        c = std::move(t);
        break;
      }
      case ControlKind::RadioGroup: {
        auto r = std::make_unique<RadioGroup>(entry.Name);
        r->Items = SplitItems(entry.Items);
        r->Columns = entry.Columns;
        r->InitItemIndex(entry.Initial);
        c = std::move(r);
        break;
      }
      case ControlKind::Edit: {
        auto e = std::make_unique<EditBox>(entry.Name);
        e->InitText(entry.Caption);
        c = std::move(e);
        break;
      }
      case ControlKind::Timer: {
        auto t = std::make_unique<Timer>(entry.Name);
        t->InitInterval(entry.Initial);
        c = std::move(t);
        break;
      }
      case ControlKind::Memo:
        c = std::make_unique<Memo>(entry.Name);
        break;
      case ControlKind::Button:
      case ControlKind::Panel:
        c = std::make_unique<Button>(entry.Name, entry.Kind);
        break;
      default:
        c = std::make_unique<Control>(entry.Name, entry.Kind);
        break;
    }
    c->Left = entry.Left;
    c->Top = entry.Top;
    c->Width = entry.Width;
    c->Height = entry.Height;
    c->Parent = entry.Parent;
    // An edit box takes the row's caption as its text, through InitText above, and leaves Caption
    // empty.
    if (entry.Kind != ControlKind::Edit) c->Caption = entry.Caption;
    c->Colour = entry.Colour;
    c->Bold = entry.Bold;
    // order_ keeps the description's order for the later passes, while controls_ owns the control
    // under its name.
    order_.push_back(c.get());
    controls_[entry.Name] = std::move(c);
  }
  TakeParameterRanges();
  FormControls ui = BindFormControls(controls_);
  for (EditBox* input : {&ui.EditPop, &ui.EditAgentToTrack, &ui.EditLaunchVelocity}) {
    input->DigitsOnly = input->Input = true;
  }
  return ui;
}

// A bar or radio group that holds a parameter as it is takes its range and its
// value at start from the parameter table, and the box beside it shows that value.
// The population and tracking bars so reach the world's capacity (700 unless the
// world was made larger): the panel takes every agent the world holds.
void Controller::TakeParameterRanges() {
  // A default World gives the starting values, so a live world that has already changed does not
  // alter what the panel starts at. std::stoi throws if a parameter's text is not a number.
  const auto fresh = std::make_unique<World>();
  for (const Parameter& p : Parameters()) {
    if (p.Link != ControlLink::Position || p.Type != ParameterType::Integer) continue;
    const int32_t initial = std::stoi(ParameterText(*fresh, p));
    if (auto* bar = FindAs<TrackBar>(p.Control)) {
      bar->Min = static_cast<int32_t>(RangeLo(p));
      // The upper end is taken from the live world's capacity, not from the default world.
      bar->Max = static_cast<int32_t>(RangeHi(p, w_.Capacity()));
      bar->InitPosition(initial);
    } else if (auto* radio = FindAs<RadioGroup>(p.Control)) {
      radio->InitItemIndex(initial);
    }
  }
  // An edit box linked to a position parameter owned by another control (the bar beside it) shows
  // that parameter's start text, unless its row already gave it text.
  for (const Control* c : order_) {
    auto* edit = dynamic_cast<EditBox*>(const_cast<Control*>(c));
    const Parameter* p = edit ? ParameterOfControl(c->Name()) : nullptr;
    if (p && p->Link == ControlLink::Position && p->Control != c->Name() && edit->Text().empty()) edit->InitText(ParameterText(*fresh, *p));
  }
}

// Each control name may carry only one command; a second registration throws. The widget's own
// handler is replaced by Do(name), so the bound member function is reached only through the
// command path and is journalled as a control change. The dynamic_casts pick whichever handler
// slot the control has.
void Controller::On(Control& control, void (Controller::*handler)()) {
  Control* c = &control;
  if (HasCommand(c->Name())) throw std::logic_error("two commands named " + c->Name());
  Bind(c->Name(), Journalled::Control, [this, handler](const CommandInput&) { (this->*handler)(); });
  auto call = [this, c] { Do(c->Name()); };
  if (auto* t = dynamic_cast<TrackBar*>(c)) t->OnChange = call;
  if (auto* r = dynamic_cast<RadioGroup*>(c)) r->OnClick = call;
  if (auto* e = dynamic_cast<EditBox*>(c)) e->OnChange = call;
  if (auto* b = dynamic_cast<Button*>(c)) b->OnClick = call;
  if (auto* t = dynamic_cast<Timer*>(c)) t->OnTimer = call;
}

// A click is bound under the box's own name too, so a box wired with On cannot also take a click
// handler: HasCommand throws. Capturing e by reference relies on controls_ owning it for the
// controller's lifetime.
void Controller::OnEditClick(EditBox& e, void (Controller::*handler)()) {
  if (HasCommand(e.Name())) throw std::logic_error("two commands named " + e.Name());
  Bind(e.Name(), Journalled::Clicked, [this, handler](const CommandInput&) { (this->*handler)(); });
  e.OnClick = [this, &e] { Do(e.Name()); };
}

void Controller::ConnectHandlers() {
  auto on = [this](Control& c, void (Controller::*handler)()) { On(c, handler); };
  on(ui_.ButtonRun, &Controller::ButtonRunClick);
  on(ui_.ButtonStep, &Controller::ButtonStepClick);
  on(ui_.ButtonStop, &Controller::ButtonStopClick);
  on(ui_.ButtonReset, &Controller::ButtonResetClick);
  on(ui_.Panel1, &Controller::Panel1Click);
  on(ui_.RadioGroupStopAt, &Controller::RadioGroupStopAtClick);
  on(ui_.TrackBarSimSpeed, &Controller::TrackBarSimSpeedChange);
  on(ui_.TrackBarPopulation, &Controller::TrackBarPopulationChange);
  on(ui_.EditPop, &Controller::EditPopChange);
  on(ui_.ButtonClear, &Controller::ButtonClearClick);
  on(ui_.RadioGroupClearScreenTimer, &Controller::RadioGroupClearScreenTimerClick);
  on(ui_.TimerClearScreen, &Controller::TimerClearScreenTimer);
  on(ui_.ButtonRenderNow, &Controller::ButtonRenderNowClick);
  on(ui_.RadioGroupRenderInterval, &Controller::RadioGroupRenderIntervalClick);
  on(ui_.RadioGroupSpace, &Controller::RadioGroupSpaceClick);
  on(ui_.TrackBarSize, &Controller::TrackBarSizeChange);
  on(ui_.RadioGroupAgentViz, &Controller::RadioGroupAgentVizClick);
  on(ui_.RadioGroupColor, &Controller::RadioGroupColorClick);
  on(ui_.RadioGroupSpectrum, &Controller::RadioGroupSpectrumClick);
  on(ui_.RadioGroupTrail, &Controller::RadioGroupTrailClick);
  on(ui_.RadioGroupOutline, &Controller::RadioGroupOutlineClick);
  on(ui_.RadioGroupPenWidth, &Controller::RadioGroupPenWidthClick);
  on(ui_.TrackBarColorRange, &Controller::TrackBarColorRangeChange);
  on(ui_.TrackBarMeasureRadius, &Controller::TrackBarMeasureRadiusChange);
  on(ui_.ButtonSaveImage, &Controller::ButtonSaveImageClick);
  ConnectRuleHandlers();
  ConnectMusicHandlers();
  ConnectPopulationHandlers();
  ConnectColourHandlers();
  ConnectResetHandlers();
  ConnectTrackingHandlers();
  ConnectAutoRunHandlers();
  // The named commands are connected last, after every control's own command.
  ConnectCommands();
}

// Returns null for an unknown name.
Control* Controller::Find(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second.get();
}

namespace {
// Throws out_of_range whenever FindAs yields null for that name and type.
template <class T>
T& Require(const Controller& f, const std::string& name) {
  if (T* c = f.FindAs<T>(name)) return *c;
  throw std::out_of_range("no control " + name);
}
}  // namespace

TrackBar& Controller::Bar(const std::string& name) const { return Require<TrackBar>(*this, name); }
RadioGroup& Controller::Radio(const std::string& name) const { return Require<RadioGroup>(*this, name); }
EditBox& Controller::Edit(const std::string& name) const { return Require<EditBox>(*this, name); }
Button& Controller::Btn(const std::string& name) const { return Require<Button>(*this, name); }
Timer& Controller::Tmr(const std::string& name) const { return Require<Timer>(*this, name); }

// A bad text shows the widget set's error and gives nothing; "12a" shows "'12a' is not a valid
// integer value".
std::optional<int32_t> Controller::ReadInteger(const EditBox& edit) {
  int32_t v = 0;
  if (!ParseInteger(edit.Text(), v)) {
    ask_.ShowError(NotAnIntegerMessage(edit.Text()));
    return std::nullopt;
  }
  return v;
}

// The journal records the seed, screen size and capacity before anything else happens. The measure
// bar's maximum is half the world height, so 600 gives 300.
void Controller::Start(int32_t screenWidth, int32_t screenHeight, uint32_t seed) {
  w_.Rng.Seed(seed);
  seed_ = seed;
  journal_.Start(seed, screenWidth, screenHeight, w_.Capacity());
  PlaceWorld(w_, screenWidth, screenHeight);
  ui_.TrackBarMeasureRadius.SetMax(w_.WorldHeight / 2);
  // The output is open, with player 1's instrument chosen, before the first reset.
  SelectMidiOutput(midiDevice_);
  DoResetPopulation();
}

// --- run control ---

void Controller::RunLoop() {
  // Clearing the flag first keeps an earlier Stop from ending this run at once. In replay, the
  // start is journalled and the steps are then driven one by one through RunPass.
  w_.StopRequested = false;
  journal_.RunStart();
  if (RunPassesReplayed) return;
  // The guard counts nested runs and undoes its count on every way out, an exception included.
  struct Depth {
    int32_t& n;
    explicit Depth(int32_t& d) : n(d) { ++n; }
    ~Depth() { --n; }
  } depth(runDepth_);
  while (!w_.StopRequested) {
    {
      // What the pump delivers comes from the user, not from the handler that started the run.
      const Journal::FromUser user(journal_);
      platform_.ProcessMessages();
    }
    // A close asked for while messages ran ends the loop before another step.
    if (closing_) break;
    RunLoopStep();
    journal_.RunStep();
  }
}

void Controller::RunLoopStep() {
  // Deliberately counted twice while running: here and again in StepWorld, so
  // a run advances IterationCount by 2 per step and a single Step by 1. The
  // stop-at limit (StopAt - 2) is reckoned on that doubled count.
  w_.IterationCount = Incremented(w_.IterationCount);
  // With StopAt 100000 the stop is asked for once this increment takes the count to 99999; that
  // step still runs. The sum is taken in 64 bits.
  if (w_.StopAt != -1 && static_cast<int64_t>(w_.StopAt) - 2 < w_.IterationCount) w_.StopRequested = true;
  ++stepsMade_;
  StepWorld(w_, canvas_, *this, StepsWay());
}

// One iteration of the loop with no message pump, journalled like a loop step.
void Controller::RunPass() {
  RunLoopStep();
  journal_.RunStep();
}

// A single step adds nothing to IterationCount here and does nothing once a close has begun.
void Controller::DoStep() {
  if (closing_) return;
  ++stepsMade_;
  StepWorld(w_, canvas_, *this, StepsWay());
}

void Controller::PumpMessages() {
  // Messages pumped inside a handler are bracketed in the journal.
  journal_.PumpBegin();
  platform_.ProcessMessages();
  journal_.PumpEnd();
}

void Controller::DoResetPopulation() {
  platform_.RepaintWindow();
  ResetPopulation(w_, canvas_, StepsWay());
  // Shown as plain digits here, unlike ShowCounters, which adds separators.
  ui_.EditEvolvedNewAgents.SetText(std::to_string(w_.EvolvedCount));
}

void Controller::RedrawAllNow() {
  // Pending drawing is settled before the full redraw so nothing of it lands on top afterwards.
  SettleDrawing();
  RedrawAll(w_, canvas_, *this);
}

// --- window events ---

void Controller::FormShow() { RedrawAllNow(); }
void Controller::FormActivate() { RedrawAllNow(); }

void Controller::FormClose() {
  // A run in progress sees both flags after its current pump and leaves before another step.
  closing_ = true;
  w_.StopRequested = true;
  // Close silences every sounding note first; later sends (a last tick) are ignored.
  if (midi_) midi_->Close();
}

// --- " World  Time && Space " ---

void Controller::ButtonRunClick() {
  platform_.RepaintWindow();
  RunLoop();
}

void Controller::ButtonStepClick() {
  // Stopping first makes a running loop end, so Step always leaves the simulation paused after one
  // step.
  w_.StopRequested = true;
  DoStep();
}

void Controller::ButtonStopClick() { w_.StopRequested = true; }

void Controller::ButtonResetClick() {
  DoResetPopulation();
  platform_.SetFocus(ui_.EditFocus.Name());
}

void Controller::Panel1Click() {
  // The window closes only after FormClose has stopped any run and closed the MIDI output.
  FormClose();
  platform_.CloseWindow();
}

void Controller::RadioGroupStopAtClick() {
  static constexpr int32_t kLimits[] = {100000, 200000, 500000, 1000000};
  const int32_t i = ui_.RadioGroupStopAt.ItemIndex();
  // Index 2 gives 500000. No selection, or any index outside 0..3, means no limit.
  w_.StopAt = (i >= 0 && i < 4) ? kLimits[i] : -1;
}

void Controller::TrackBarSimSpeedChange() {
  TrackBar& bar = ui_.TrackBarSimSpeed;
  // The bar is inverted: with Max 10 and position 3 the delay is 7, and the rightmost position
  // means no delay.
  w_.StepDelay = bar.Max - bar.Position();
  ui_.EditDelay.SetText(std::to_string(w_.StepDelay));
}

void Controller::TrackBarPopulationChange() {
  w_.PrevPopulation = w_.Population;
  w_.Population = ui_.TrackBarPopulation.Position();
  ui_.EditPop.SetText(std::to_string(w_.Population));
  // Shrinking blanks the display so the dropped agents are not left drawn. Setting EditPop
  // re-enters EditPopChange, whose SetPosition with the same value runs nothing.
  if (w_.Population < w_.PrevPopulation) platform_.BlankDisplay();
  DoResetPopulation();
}

void Controller::EditPopChange() {
  EditBox& edit = ui_.EditPop;
  const std::optional<int32_t> v = ReadInteger(edit);
  if (!v) return;
  // An out-of-range number puts back the current population's text. That text is valid, so the
  // re-entered handler only sets the bar to its own position and runs nothing. A non-number shows
  // an error and leaves the text as typed.
  if (*v >= kMinPopulation && *v <= w_.Capacity()) {
    ui_.TrackBarPopulation.SetPosition(*v);
  } else {
    edit.SetText(std::to_string(w_.Population));
  }
}

void Controller::ButtonClearClick() { RedrawAllNow(); }

void Controller::RadioGroupClearScreenTimerClick() {
  static constexpr int32_t kIntervals[] = {0, 3000, 10000, 60000};
  const int32_t i = ui_.RadioGroupClearScreenTimer.ItemIndex();
  Timer& timer = ui_.TimerClearScreen;
  // Item 0, or no selection, turns the timer off; item 1 gives 3000 ms.
  if (i <= 0) {
    timer.SetEnabled(false);
    return;
  }
  timer.SetInterval(kIntervals[i]);
  timer.SetEnabled(true);
}

void Controller::TimerClearScreenTimer() { RedrawAllNow(); }

void Controller::ButtonRenderNowClick() { RedrawAllNow(); }

void Controller::RadioGroupRenderIntervalClick() {
  static constexpr int32_t kIntervals[] = {1, 10, 100, 1000};
  const int32_t i = ui_.RadioGroupRenderInterval.ItemIndex();
  // No selection keeps the current interval.
  if (i >= 0) w_.RenderInterval = kIntervals[i];
}

void Controller::RadioGroupSpaceClick() {
  const int32_t i = ui_.RadioGroupSpace.ItemIndex();
  w_.SpaceMode = i;
  // The evolved count is shown only in the evolving space mode and starts again from 0 in any
  // other.
  if (i != kSpaceEvolveRan) {
    w_.EvolvedCount = 0;
    ui_.EditEvolvedNewAgents.SetText(WithThousands(w_.EvolvedCount));
  }
}

// --- " Agent Visualization " ---

void Controller::TrackBarSizeChange() {
  w_.AgentSize = ui_.TrackBarSize.Position();
  ui_.EditSize.SetText(std::to_string(w_.AgentSize));
}

void Controller::RadioGroupAgentVizClick() {
  // The old outlines go first, drawn in the old shape, so nothing of them is left behind.
  for (int32_t i = 0; i < w_.Population; ++i) EraseAgent(w_, canvas_, i);
  // The erase is redrawn and pumped to the screen before the shape mode changes, so the old
  // outlines disappear in the old shape.
  RedrawAllNow();
  PumpMessages();
  const int32_t shape = ui_.RadioGroupAgentViz.ItemIndex();
  w_.ShapeMode = shape;
  // A line has no fill: a black pen would draw it black on black.
  ui_.RadioGroupOutline.SetItemIndex(shape == kShapeThinLine ? 1 : 0);
  RedrawAllNow();
  for (int32_t i = 0; i < w_.Population; ++i) DrawAgent(w_, canvas_, i);
}

void Controller::RadioGroupColorClick() {
  platform_.RepaintWindow();
  const int32_t item = ui_.RadioGroupColor.ItemIndex();
  w_.ColorMode = item;
  w_.Stereo3D = item == kColorStereoAnaglyph;
  // The anaglyph mode picks item 1, so the pen-width handler sets width 2 and redraws.
  ui_.RadioGroupPenWidth.SetItemIndex(w_.Stereo3D ? 1 : 0);
  RedrawAllNow();
  for (int32_t i = 0; i < w_.Population; ++i) {
    EraseAgent(w_, canvas_, i);
    DrawAgent(w_, canvas_, i);
  }
}

void Controller::RadioGroupSpectrumClick() { w_.SpectrumBand = ui_.RadioGroupSpectrum.ItemIndex(); }

void Controller::RadioGroupTrailClick() {
  const int32_t i = ui_.RadioGroupTrail.ItemIndex();
  w_.TrailsOn = i != 0;
  // Turning trails off redraws at once to clear the trails already on screen.
  if (i == 0) RedrawAllNow();
}

void Controller::RadioGroupOutlineClick() {
  // "..." outlines each agent in the fill colour of the agent drawn before it.
  const int32_t i = ui_.RadioGroupOutline.ItemIndex();
  // No selection counts as 0, and any index above 1 gives 2.
  w_.OutlineMode = i <= 0 ? 0 : (i == 1 ? 1 : 2);
}

void Controller::RadioGroupPenWidthClick() {
  // Item 0 gives a pen of width 1.
  w_.PenWidth = ui_.RadioGroupPenWidth.ItemIndex() + 1;
  canvas_.SetPenWidth(w_.PenWidth);
  RedrawAllNow();
}

void Controller::TrackBarColorRangeChange() {
  w_.ColorRange = ui_.TrackBarColorRange.Position();
  ui_.EditColorRange.SetText(std::to_string(w_.ColorRange));
}

void Controller::TrackBarMeasureRadiusChange() {
  w_.MeasureRadius = ui_.TrackBarMeasureRadius.Position();
  ui_.EditMeasureRadius.SetText(std::to_string(w_.MeasureRadius));
}

// --- " Image " ---

void Controller::ButtonSaveImageClick() {
  // The picture's kind follows the name's extension; a name without one takes the chosen filter's.
  FileDialogOptions options{
      "Save Picture As", "png", "PNG pictures|*.png|SVG pictures|*.svg|Bitmaps|*.bmp", true, "", true};
  const auto path = ask_.AskSaveFileName(options);
  // A cancelled dialog saves nothing. A non-empty string from SaveBitmap is the reason the save
  // failed.
  if (!path) return;
  const std::string error = platform_.SaveBitmap(*path);
  if (!error.empty()) ask_.ShowError("The image could not be saved to \"" + *path + "\": " + error);
}

// --- pop-up menu ---

// The pop-up's Reset leaves the display blank until the next blit, where the panel's
// Reset gives the focus away; both reset the same.
void Controller::Reset1Click() {
  DoResetPopulation();
  platform_.RepaintWindow();
}

void Controller::SaveReplay1Click() {
  FileDialogOptions options;
  options.Title = "Save Replay";
  options.DefaultExtension = "sh";
  options.Filter = "Replays|*.sh";
  options.ConfirmOverwrite = true;

  const auto path = ask_.AskSaveFileName(options);
  if (!path) return;
  // The replay ends by checking that it reached the session the window stands at now.
  if (const std::string why = WriteFileAtomically(*path, journal_.Script(SessionSha256())); !why.empty())
    ask_.ShowError("The replay could not be saved to \"" + *path + "\": " + why + ".");
}


// Hiding and showing the panel go through SetVisible, which tells the view only on a real change.
void Controller::Hidden1Click() { ui_.GroupBoxControls.SetVisible(false); }
void Controller::Visible1Click() { ui_.GroupBoxControls.SetVisible(true); }

// --- Presenter ---

void Controller::BlankDisplay() { platform_.BlankDisplay(); }
void Controller::BlitDisplay() { platform_.BlitDisplay(); }
void Controller::DrawMeasureLine(int32_t y, int32_t width) { platform_.DrawMeasureLine(y, width); }

void Controller::ShowCounters(int32_t iterations, int32_t evolved) {
  // Both counters are shown with thousands separators.
  ui_.EditIterations.SetText(WithThousands(iterations));
  ui_.EditEvolvedNewAgents.SetText(WithThousands(evolved));
}

// The step delay is served by the platform's sleep.
void Controller::Pause(int32_t ms) { platform_.Sleep(ms); }

}  // namespace swarm
