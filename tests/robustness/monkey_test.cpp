// The seeded monkey: random operations of every control of the form, display
// gestures, keys, timers, population files and steps, each followed by the
// invariants that must hold whatever the user does. Everything goes through the
// control model and Controller's handlers. A failing seed prints how to replay it:
//   SWARM_MONKEY_SEED=<seed> SWARM_MONKEY_EVENTS=<n> robustness_tests --gtest_filter='*Monkey*'
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "robustness/dead_slots.h"
#include "robustness/random_files.h"
#include "robustness/rig.h"

namespace swarm::test {
namespace {

namespace fs = std::filesystem;

// An unset or empty variable gives the fallback; strtoll reads text that is not a number as 0.
int64_t EnvNumber(const char* name, int64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoll(v, nullptr, 10) : fallback;
}

// Controls that write every slot's Hidden flag or velocity by design.
const std::set<std::string> kWritesHidden = {"RadioGroupTrack", "TrackBarTrackAgent", "EditAgentToTrack",
                                             "PanelNudgeLeft", "PanelNudgeRight"};
// Matched by control name in OperateControl to set Allowance.velocity.
const std::set<std::string> kWritesVelocity = {"TrackBarSetDirection", "TrackBarSetVelocity",
                                               "EditSetDirection", "EditSetVelocity",
                                               "ButtonEqualizeVelocity"};

// First arguments for PaintBox1MouseDown; Gesture picks one of these seven, or now and then any
// other value.
constexpr int32_t kGestureCodes[] = {8, 9, 10, 12, 32, 33, 36};
// The only gesture whose event may rewrite Hidden in dead slots.
constexpr int32_t kProbeCode = 33;
// World sizes NewRig picks among for each fresh rig.
constexpr int32_t kWorldSizes[][2] = {{900, 900}, {1920, 1080}, {1280, 1024}, {640, 480}};

// One thing the monkey does, with what it may write in slots that are not live.
struct Action {
  // Text kept in recent_ for the failure report.
  std::string what;
  // Handed to the guard's Begin for this event's stretch.
  Allowance allow;
  // Run inside a try in Event, so an escaping exception becomes a failure.
  std::function<void()> run;
};

// The counters an event is checked against.
struct Counters {
  // Each step sets the pen width once more than the pen-width radio's own changes do, so the
  // difference between penWidthSets and penWidthChanges counts steps.
  int64_t iterations = 0, evolved = 0, penWidthSets = 0, penWidthChanges = 0;
  int opens = 0;
};

// Drives one rig per session: chooses an action from the seeded generator, runs it under a
// dead-slot guard, then checks the invariants against counters taken before it.
class Monkey {
 public:
  // Everything random comes from rng_, so the same seed and event count replay the same session.
  Monkey(uint64_t seed, int64_t events, fs::path dir)
      : seed_(seed), events_(events), dir_(std::move(dir)), rng_(seed) {}

  // Runs the events; false at the first broken invariant, which is reported.
  bool Run() {
    NewRig();
    // Stops at the first failure; Fail sets failed_.
    for (event_ = 0; event_ < events_ && !failed_; ++event_) {
      Event(0);
      // A closed window takes a few more events (late timer ticks, clicks) and then a fresh start.
      if (rig_->form.Closing() && ++afterClose_ > 3) NewRig();
    }
    return !failed_;
  }
  int64_t Steps() const { return steps_; }
  int64_t NestedEvents() const { return nested_; }

 private:
  // Both ends are included.
  int64_t Pick(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng_); }
  // True for percent of the 100 equally likely draws.
  bool Chance(int percent) { return Pick(1, 100) <= percent; }

  void NewRig() {
    const auto& size = kWorldSizes[Pick(0, 3)];
    rig_.reset();
    // The rig's own seed comes from rng_ too, keeping replays exact.
    rig_ = std::make_unique<Rig>(size[0], size[1], static_cast<uint32_t>(Pick(0, UINT32_MAX)));
    // Both pen-width counters restart at zero together, so the step count of the first event is
    // not skewed.
    rig_->canvas.penWidthSets = 0;
    penWidthChanges_ = 0;
    afterClose_ = 0;
    // A fresh guard for the fresh world.
    guard_ = std::make_unique<DeadSlotGuard>(rig_->w());
    Controller& form = rig_->form;
    // Every position the population bar takes is reported, so slots a growth made live during the
    // event are not reported as dead writes.
    form.Bar("TrackBarPopulation").OnModelChanged = [this] {
      guard_->See(rig_->form.Bar("TrackBarPopulation").Position());
    };
    form.Radio("RadioGroupPenWidth").OnModelChanged = [this] { ++penWidthChanges_; };
    // The platform's message pump calls this between steps of a run.
    rig_->platform.onMessages = [this] { BetweenSteps(); };
  }

  // Messages between two steps of a run: now and then another event, and a Stop
  // once the run has had its passes.
  void BetweenSteps() {
    // Once a run has had budget_ passes it is stopped and given a new budget of 1 to 25.
    if (++passes_ > budget_) {
      passes_ = 0;
      budget_ = Pick(1, 25);
      rig_->form.Btn("ButtonStop").Click();
      return;
    }
    // Nesting only from depth 0, so events inside a run never nest further.
    if (depth_ == 0 && !failed_ && Chance(10)) {
      ++nested_;
      Event(1);
    }
  }

  void Fail(const std::string& why) {
    // Only the first failure is reported.
    if (failed_) return;
    failed_ = true;
    std::ostringstream out;
    out << "monkey seed " << seed_ << " failed at event " << event_ << ": " << why << "\nlast events:\n";
    for (const std::string& e : recent_) out << "  " << e << "\n";
    // The count is event_ + 1 so the replay includes the failing event.
    out << "replay: SWARM_MONKEY_SEED=" << seed_ << " SWARM_MONKEY_EVENTS=" << event_ + 1
        << " robustness_tests --gtest_filter='*Monkey*'";
    ADD_FAILURE() << out.str();
  }

  Counters Capture() const {
    const World& w = rig_->world.operator*();
    return {w.IterationCount, w.EvolvedCount, rig_->canvas.penWidthSets, penWidthChanges_,
            rig_->platform.opens};
  }

  // Order matters: answers and action first, counters before the action, the guard stretch around
  // it, invariants after.
  void Event(int depth) {
    if (failed_) return;
    // A nested event first closes the outer action's stretch, checking the writes it made so far
    // under its own allowance.
    if (depth > 0 && !EndStretch()) return;  // the enclosing event's part so far
    Action action = Choose();
    recent_.push_back(std::to_string(event_) + (depth > 0 ? " (inside a run) " : " ") + action.what);
    if (recent_.size() > 16) recent_.pop_front();
    const Counters before = Capture();
    // A stack of allowances, so the outer one can be restored after a nested event.
    allowances_.push_back(action.allow);
    guard_->Begin(action.allow);
    const int saved = depth_;
    // depth_ tells BetweenSteps whether an event is already nested.
    depth_ = depth;
    try {
      action.run();
    } catch (const std::exception& e) {
      Fail(std::string("exception: ") + e.what());
    }
    depth_ = saved;
    allowances_.pop_back();
    if (!EndStretch()) return;
    CheckInvariants(before);
    // Restarts the outer action's stretch, re-poisoning the dead slots with its allowance.
    if (depth > 0) guard_->Begin(allowances_.back());
  }

  bool EndStretch() {
    const std::string write = guard_->End();
    if (!write.empty()) Fail(write);
    return !failed_;
  }

  void CheckInvariants(const Counters& before) {
    World& w = rig_->w();
    Controller& form = rig_->form;
    const Counters after = Capture();
    // Example: pen sets 10 to 15 and radio changes 2 to 3 give 5 - 1 = 4 steps.
    const int64_t steps =
        (after.penWidthSets - before.penWidthSets) - (after.penWidthChanges - before.penWidthChanges);
    steps_ += steps;
    auto require = [this](bool ok, const std::string& what) {
      if (!ok) Fail(what);
    };
    require(w.Population >= kMinPopulation && w.Population <= kDefaultCapacity,
            "Population " + std::to_string(w.Population) + " outside 3..700");
    require(w.Population == form.Bar("TrackBarPopulation").Position(), "Population differs from its bar");
    require(w.TrackedAgent >= 0 && w.TrackedAgent < kDefaultCapacity &&
                w.TrackedAgent == form.Bar("TrackBarTrackAgent").Position(),
            "TrackedAgent " + std::to_string(w.TrackedAgent) + " not its bar's position");
    for (int32_t slot : {w.PickedAgent, w.Player1Agent, w.Player2Agent}) {
      require(slot >= 0 && slot < kDefaultSlotCount,
              "an agent index " + std::to_string(slot) + " outside the table");
    }
    require(w.ObstacleClickCount >= 0 && w.ObstacleClickCount <= 4, "ObstacleClickCount out of its cycle");
    require(w.NeighborCount >= 0 && w.NeighborCount < kDefaultCapacity && w.MaxNeighborCount >= 0 &&
                w.MaxNeighborCount < kDefaultCapacity,
            "neighbour counts " + std::to_string(w.NeighborCount) + "/" + std::to_string(w.MaxNeighborCount));
    require(steps >= 0, "fewer pen-width settings than steps");
    // A loaded file sets both counters to what it holds; otherwise they move only by steps and resets.
    if (after.opens == before.opens) {
      const int64_t d = after.iterations - before.iterations;
      // The count rises by between one and two per step, or restarts within that span: with 3
      // steps from 100, 103..106 or 0..6 pass.
      require((d >= steps && d <= 2 * steps) || (after.iterations >= 0 && after.iterations <= 2 * steps),
              "IterationCount went from " + std::to_string(before.iterations) + " to " +
                  std::to_string(after.iterations) + " in " + std::to_string(steps) + " steps");
      const int64_t e = after.evolved - before.evolved;
      // The evolved count rises by at most the capacity per step, or restarts within that bound.
      require((e >= 0 && e <= kDefaultCapacity * steps) ||
                  (after.evolved >= 0 && after.evolved <= kDefaultCapacity * steps),
              "EvolvedCount went from " + std::to_string(before.evolved) + " to " +
                  std::to_string(after.evolved));
    }
    const QImage& image = rig_->canvas.Image();
    require(image.width() == w.WorldWidth && image.height() == w.WorldHeight,
            "display bitmap not the world's size");
    require(form.FindAs<Memo>("MemoProbe")->Lines().size() <= Memo::kMaxLines, "memo beyond its bound");
  }

  // --- choosing what to do ---

  Action Choose() {
    // The dialog answers are drawn first, so the chosen action and its description see them.
    AnswerDialogs();
    // Shares: 50 controls, 12 gestures, 5 mouse moves, 4 keys, 10 step batches, 9 file opens, 7
    // menu items, 3 MIDI device choices from -2 to 4.
    const int64_t r = Pick(1, 100);
    if (r <= 50) return OperateControl();
    if (r <= 62) return Gesture();
    if (r <= 67) {
      const auto [x, y] = Point();
      return {"mouse move to " + std::to_string(x) + "," + std::to_string(y), {}, [=, this] {
                rig_->form.PaintBox1MouseMove(x, y);
              }};
    }
    if (r <= 71) {
      const Key key = static_cast<Key>(Pick(0, 4));
      return {"key " + std::to_string(static_cast<int>(key)), {}, [=, this] { rig_->form.FormKeyDown(key); }};
    }
    if (r <= 81) {
      const int64_t n = Pick(1, 20);
      return {std::to_string(n) + " steps", {}, [=, this] {
                for (int64_t i = 0; i < n; ++i) rig_->form.DoStep();
              }};
    }
    if (r <= 90) return LoadFile();
    if (r <= 97) return MenuItem();
    const int32_t device = static_cast<int32_t>(Pick(-2, 4));
    return {"MIDI output " + std::to_string(device), {}, [=, this] { rig_->form.SelectMidiOutput(device); }};
  }

  // What the next dialogs answer, whoever asks.
  void AnswerDialogs() {
    FakePlatform& p = rig_->platform;
    p.nextOpenName = OpenName();
    // Two draws in five save to one of four names in the scratch directory; the others cancel,
    // name a missing directory or name a directory.
    switch (Pick(0, 4)) {
      case 0:
        p.nextSaveName.reset();
        break;
      case 1:
        p.nextSaveName = "/nonexistent-dir/agents.txt";
        break;
      case 2:
        p.nextSaveName = dir_.string();  // a directory
        break;
      default:
        p.nextSaveName = (dir_ / ("saved" + std::to_string(Pick(0, 3)) + ".txt")).string();
        break;
    }
    if (Chance(20)) {
      p.nextColour.reset();
    } else {
      // Most picked colours lie in 24 bits; the rest are any 32-bit value.
      p.nextColour = Chance(80) ? static_cast<Colour>(Pick(0, 0xFFFFFF))
                                : static_cast<Colour>(Pick(INT32_MIN, INT32_MAX));
    }
    // An empty string means the operation succeeds.
    p.saveBitmapResult = Chance(80) ? "" : "No space left on device";
    p.nextMidiProblem = Chance(80) ? "" : "no sound device";
  }

  std::optional<std::string> OpenName() {
    // One in ten each cancels, names a missing file or names the directory; two in ten reload a
    // saved file; four in ten write fresh random text, half of it corrupted.
    switch (Pick(0, 9)) {
      case 0:
        return std::nullopt;
      case 1:
        return (dir_ / "missing.txt").string();
      case 2:
        return dir_.string();
      case 3:
      case 4: {  // a file the program saved, perhaps damaged
        const fs::path saved = dir_ / ("saved" + std::to_string(Pick(0, 3)) + ".txt");
        // A saved name not yet written, or one that is a directory, is returned as it stands.
        if (!fs::exists(saved) || fs::is_directory(saved)) return saved.string();
        std::ifstream in(saved, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (Chance(60)) text = Corrupted(text, rng_);
        return WriteFile(text);
      }
      default:
        return WriteFile(Chance(50) ? RandomPopulationText(rng_)
                                    : Corrupted(RandomPopulationText(rng_), rng_));
    }
  }

  std::string WriteFile(const std::string& text) {
    // Reuses eight names in turn.
    const fs::path path = dir_ / ("load" + std::to_string(files_++ % 8) + ".txt");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path.string();
  }

  Action LoadFile() {
    // The dialog answer was drawn with the others; the click reads it.
    const std::string name = rig_->platform.nextOpenName.value_or("(cancel)");
    return {"open population " + name, {}, [this] { rig_->form.Btn("ButtonOpenPopulation").Click(); }};
  }

  std::pair<int32_t, int32_t> Point() {
    const World& w = rig_->w();
    // The upper bounds are included, so a point may sit one past the last pixel.
    if (Chance(60))
      return {static_cast<int32_t>(Pick(0, w.WorldWidth)), static_cast<int32_t>(Pick(0, w.WorldHeight))};
    const int32_t odd[] = {-1,
                           w.WorldWidth,
                           w.WorldWidth + 1,
                           -100000,
                           INT32_MIN,
                           INT32_MAX,
                           static_cast<int32_t>(Pick(-1000000, 1000000))};
    // Each coordinate is drawn from the odd values on its own.
    return {odd[Pick(0, 6)], odd[Pick(0, 6)]};
  }

  Action Gesture() {
    int32_t code = kGestureCodes[Pick(0, 6)];
    if (Chance(25))
      code = Chance(90) ? static_cast<int32_t>(Pick(-5, 130)) : (Chance(50) ? INT32_MIN : INT32_MAX);
    const auto [x, y] = Point();
    Allowance allow;
    allow.hidden = code == kProbeCode;
    return {"gesture " + std::to_string(code) + " at " + std::to_string(x) + "," + std::to_string(y), allow,
            [=, this] { rig_->form.PaintBox1MouseDown(code, x, y); }};
  }

  Action MenuItem() {
    // Window events, then the commands as the pop-up and the shortcuts give them.
    static constexpr std::pair<const char*, const char*> kItems[] = {
        {"window shown", ""},         {"window activated", ""},   {"menu Run", "ButtonRun"},
        {"menu Step", "ButtonStep"},  {"menu Stop", "ButtonStop"}, {"menu Reset", "Reset1"},
        {"menu Clear Screen", "ButtonClear"}, {"menu Hidden", "Hidden1"}, {"menu Visible", "Visible1"},
        {"Space", "RunOrStop"},       {"menu Exit", "Panel1"},
    };
    // Exit ends the session: drawn rarely.
    const size_t n = std::size(kItems) - (Chance(95) ? 1 : 0);
    const auto& item = kItems[Pick(0, static_cast<int64_t>(n) - 1)];
    const std::string command = item.second;
    return {item.first, {}, [=, this] {
              // Items with no command are the two window events, told apart by their label.
              if (command.empty()) {
                (std::string_view(item.first) == "window shown") ? rig_->form.FormShow() : rig_->form.FormActivate();
              } else {
                rig_->form.Do(command);
              }
            }};
  }

  Action OperateControl() {
    const std::vector<Control*>& controls = rig_->form.Controls();
    // Redraws until a control that has an action comes up.
    for (;;) {
      Control* c = controls[Pick(0, static_cast<int64_t>(controls.size()) - 1)];
      const std::string& name = c->Name();
      // The red "X" ends the session: drawn rarely.
      if (name == "Panel1" && !Chance(5)) continue;
      Allowance allow;
      allow.hidden = kWritesHidden.count(name) > 0;
      allow.velocity = kWritesVelocity.count(name) > 0;
      if (auto* bar = dynamic_cast<TrackBar*>(c)) {
        // Boundaries, one past each, extremes and the neighbours of the current position.
        const int32_t choices[] = {bar->Min,
                                   bar->Max,
                                   bar->Min - 1,
                                   bar->Max + 1,
                                   static_cast<int32_t>(Pick(bar->Min, std::max(bar->Min, bar->Max))),
                                   INT32_MIN,
                                   INT32_MAX,
                                   bar->Position() + 1,
                                   bar->Position() - 1};
        const int32_t v = choices[Pick(0, 8)];
        return {name + " position " + std::to_string(v), allow, [bar, v] { bar->SetPosition(v); }};
      }
      if (auto* radio = dynamic_cast<RadioGroup*>(c)) {
        const int32_t items = static_cast<int32_t>(radio->Items.size());
        const int32_t choices[] = {
            -2,        -1,        static_cast<int32_t>(Pick(0, std::max(0, items - 1))), items, items + 5,
            INT32_MIN, INT32_MAX, static_cast<int32_t>(Pick(0, std::max(0, items - 1)))};
        const int32_t v = choices[Pick(0, 7)];
        return {name + " item " + std::to_string(v), allow, [radio, v] { radio->SetItemIndex(v); }};
      }
      if (auto* edit = dynamic_cast<EditBox*>(c)) {
        // Half the clickable edit boxes are clicked; otherwise they get random text.
        if (edit->OnClick && Chance(50)) return {name + " clicked", allow, [edit] { edit->OnClick(); }};
        const std::string text = RandomInputText(rng_);
        return {name + " text '" + text.substr(0, 30) + (text.size() > 30 ? "...'" : "'"), allow,
                [edit, text] { edit->SetText(text); }};
      }
      if (auto* button = dynamic_cast<Button*>(c)) {
        return {name + " clicked", allow, [button] { button->Click(); }};
      }
      if (auto* timer = dynamic_cast<Timer*>(c)) {
        // A tick of a stopped timer too: its handler must cope whenever it comes.
        if (Chance(30) && timer->OnTimer) return {name + " handler", allow, [timer] { timer->OnTimer(); }};
        return {name + " tick", allow, [timer] { timer->Fire(); }};
      }
      // A drag between two points that may lie far outside the window.
      if (name == "GroupBoxControls") {
        const auto [x1, y1] = Point();
        const auto [x2, y2] = Point();
        return {"panel dragged from " + std::to_string(x1) + "," + std::to_string(y1) + " to " +
                    std::to_string(x2) + "," + std::to_string(y2),
                allow, [=, this] {
                  rig_->form.PanelDragStart(x1, y1);
                  rig_->form.PanelDragMove(x2, y2);
                  rig_->form.PanelDragEnd();
                }};
      }
      // Labels, shapes, the memo and the other group boxes do nothing when operated: draw again.
    }
  }

  uint64_t seed_;
  int64_t events_;
  fs::path dir_;
  std::mt19937_64 rng_;
  std::unique_ptr<Rig> rig_;
  std::unique_ptr<DeadSlotGuard> guard_;
  std::vector<Allowance> allowances_;  // of the events in progress, outermost first
  std::deque<std::string> recent_;     // the last events, for the failure report
  int64_t event_ = 0, steps_ = 0, nested_ = 0, penWidthChanges_ = 0;
  // Starts at 10 passes for the first run.
  int64_t passes_ = 0, budget_ = 10;  // run-loop passes since the last Stop, and how many it gets
  // depth_ is 1 while a nested event runs.
  int depth_ = 0, afterClose_ = 0, files_ = 0;
  bool failed_ = false;
};

std::vector<uint64_t> Seeds() {
  // A non-negative SWARM_MONKEY_SEED runs that seed alone.
  if (const int64_t one = EnvNumber("SWARM_MONKEY_SEED", -1); one >= 0) return {static_cast<uint64_t>(one)};
  std::vector<uint64_t> seeds;
  // Otherwise seeds 1 to the count, 4 by default; a count below 1 gives no seeds.
  const int64_t count = EnvNumber("SWARM_MONKEY_SEEDS", 4);
  for (int64_t s = 1; s <= count; ++s) seeds.push_back(static_cast<uint64_t>(s));
  return seeds;
}

class Monkey_ : public ::testing::TestWithParam<uint64_t> {};

TEST_P(Monkey_, EveryEventKeepsTheInvariants) {
  const uint64_t seed = GetParam();
  const int64_t events = EnvNumber("SWARM_MONKEY_EVENTS", 1500);
  // Printed first, so a sanitizer's abort still names the seed.
  std::printf("monkey seed %llu, %lld events\n", static_cast<unsigned long long>(seed),
              static_cast<long long>(events));
  std::fflush(stdout);
  // The process id and seed keep parallel runs out of each other's files.
  const fs::path dir =
      fs::temp_directory_path() / ("swarm-monkey-" + std::to_string(getpid()) + "-" + std::to_string(seed));
  fs::create_directories(dir);
  Monkey monkey(seed, events, dir);
  // Failures are already reported by Fail; the result here only goes into the summary line.
  const bool ok = monkey.Run();
  std::printf("monkey seed %llu: %lld steps, %lld events inside runs, %s\n",
              static_cast<unsigned long long>(seed), static_cast<long long>(monkey.Steps()),
              static_cast<long long>(monkey.NestedEvents()), ok ? "all invariants held" : "FAILED");
  fs::remove_all(dir);
}

// Each seed becomes a test named seed_ followed by its number.
INSTANTIATE_TEST_SUITE_P(Seeds, Monkey_, ::testing::ValuesIn(Seeds()),
                         [](const auto& info) { return "seed_" + std::to_string(info.param); });

}  // namespace
}  // namespace swarm::test
