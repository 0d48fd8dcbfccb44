// The web edition's core: the one headless driver with the page's canvas and a platform
// for a Web Worker, driven from the worker's script (web/page/worker.js). The worker may never block,
// so it drives the run loop itself, one RunPass at a time; commands that arrive while a
// run goes on wait for the pass's pump (onPump), exactly where the window's run loop
// delivers them, so the journal, and so the replay and the link, come out as the
// window's. Nothing here knows of emscripten: bindings.cpp ties it to JavaScript.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "measure/measures.h"
#include "render/raster_canvas.h"
#include "sim/world.h"
#include "ui/commands.h"
#include "ui/form.h"
#include "ui/headless_driver.h"
#include "ui/headless_platform.h"
#include "ui/journal.h"
#include "ui/replay_runner.h"

namespace swarm {

// What the musicians sent, one message: a note on or off, or all notes off (Note -1).
struct WebNote {
  int32_t Channel = 0, Note = 0, Velocity = 0, Program = 0;
  bool On = false;
};

// The platform of the worker: messages shown are kept with their kind for the page,
// pauses are added up for the worker to wait, a blit marks a frame ready, and the
// message pump hands over to the worker's queue of commands.
class WebPlatform : public HeadlessPlatform {
 public:
  struct Shown {
    std::string Kind;  // "error" or "info"
    std::string Text;
  };
  std::function<void()> OnPump;  // delivers what the page sent meanwhile
  std::vector<Shown> Messages;
  int32_t SleepMs = 0;
  bool FrameDirty = true;
  std::vector<WebNote> Notes;

  void ProcessMessages() override {
    if (OnPump) OnPump();
  }
  void Sleep(int32_t ms) override { SleepMs += ms > 0 ? ms : 0; }
  void BlitDisplay() override { FrameDirty = true; }
  void RepaintWindow() override { FrameDirty = true; }
  void ShowError(const std::string& message) override { Messages.push_back({"error", message}); }
  void ShowMessage(const std::string& message) override { Messages.push_back({"info", message}); }
  std::string SaveBitmap(const std::string&) override {
    return "the page saves the picture itself (Save Picture downloads a PNG)";
  }
  std::unique_ptr<MidiOut> OpenMidiOutput(int32_t device, std::string& problem) override;
  // The page asks for a colour itself (its colour picker) before the button's command;
  // the handler's question is answered with it once.
  std::optional<Colour> ColourAnswer;
  std::optional<Colour> AskColour(Colour) override { return std::exchange(ColourAnswer, std::nullopt); }
};

// Steps and passes one run link may ask for, all its options together. A link is
// replayed in the page before the person can use it, at a few hundred steps a second
// with many agents: 100,000 is several minutes of that, the longest anyone waits for a
// page; a longer run is for its replay script and swarm-batch.
constexpr int64_t kMaxLinkSteps = 100000;

// What one run link may hold before its replay is begun; the page's decoder (link.js)
// checks a link against these, as LinkLimitsJson hands them over.
// The run, inflated: the files, the journal and the fields together.
constexpr int64_t kMaxLinkTextBytes = 32 << 20;
// The files a link carries, all together: sessions of 700 agents with a full-screen
// picture take 1-2 MB each.
constexpr int64_t kMaxLinkFilesBytes = 16 << 20;
// object > journal > entry: a run link nests no deeper.
constexpr int32_t kMaxLinkDepth = 3;
// A file's name, in bytes of UTF-8, as most file systems allow.
constexpr int32_t kMaxLinkNameBytes = 255;

// How far a replay in slices has come.
struct ReplayProgress {
  int64_t Step = 0;       // steps and passes made so far
  int64_t Of = 0;         // all the replay asks for
  bool Done = false;      // nothing more to run (Error says whether it failed)
  bool Mismatch = false;  // it ran to the end and reached another session than the run's
  std::string Error;      // why it stopped, else empty
};

class WebCore {
 public:
  // Start-up as the program does it, with a world of the display's size; files are
  // the folder of the files the dialogs are answered with (the worker's memory), which
  // becomes the current folder, so that a file opened is named by its own name; what
  // is saved goes through a folder beside it (files + ".saved").
  WebCore(uint32_t seed, int32_t width, int32_t height, std::string files = "/files");
  ~WebCore();

  // The form description and the command table, as JSON for the page.
  std::string FormJson() const;
  static std::string CommandsJson();
  // The bounds a run link's fields are checked against, as JSON for the page: the
  // world's side, the largest seed, and the link's own limits (kMaxLink...).
  static std::string LinkLimitsJson();

  // One command as a person gives it: a panel control by name (value: its new state as
  // text; none for a button), or a command of the table with its input. While a run goes
  // on the worker holds commands back for the pump; here they act at once. Returns the
  // reason a command was refused, else empty.
  std::string Command(const std::string& name, const std::optional<std::string>& value, const CommandInput& in);

  // Whether a run is going on (started by Run or auto-run and not stopped yet).
  bool Running() const { return running_; }
  bool Closed() const { return form_->Closing(); }
  // Whether the world differs from the session last saved or opened (or the start, as
  // the window first showed it): Exit asks first then, as the window does.
  bool ChangedSinceSave() { return form_->ChangedSinceSave(); }
  // One pass of the run loop: the pump (the page's commands and the timers due at
  // nowMs), then a step. False, and no step, when the run has ended.
  bool Pass(double nowMs);
  // The timers due at nowMs tick, each as its command (the idle window's event loop).
  void Tick(double nowMs);
  // The pause the steps asked for since the last call (the speed slider), milliseconds.
  int32_t TakeSleep();

  // The display bitmap as RGBA bytes, row by row, when it changed since the last call;
  // null when it did not. The bytes are the canvas's own, valid until the next step.
  const uint8_t* TakeFrame();
  int32_t Width() const { return canvas_->Width(); }
  int32_t Height() const { return canvas_->Height(); }

  // The controls changed since the last call, with the counters, as JSON.
  std::string TakeStateJson();
  // Messages shown and notes played since the last call, as JSON arrays.
  std::string TakeMessagesJson();
  std::string TakeNotesJson();

  // Files through the form's own dialogs, answered with a file of the worker's memory:
  // the bytes written (empty with *error set on failure), or the message shown. A file
  // opened is kept under name (the name it was picked with; its last part only), which
  // the journal, and so the replay script, names; a population file read only in part
  // is loaded as far as it reads, with the form's message, and journalled as such.
  std::string SaveSession(std::string* error);
  std::string OpenSession(const std::string& bytes, const std::string& name = {});
  std::string SavePopulation(std::string* error);
  std::string OpenPopulation(const std::string& bytes, const std::string& name = {});

  // The measures as the Measures window samples them (step, iteration, values).
  void SampleMeasures();
  std::string MeasuresJson() const;
  // The samples after step `after` as the desktop's Measures window exports them: the
  // same provenance (the journal as a swarm-batch command, the files read), the same
  // column comments and columns as swarm-batch --measure.
  std::string MeasuresCsv(double after) const;

  // The journal as a replay script ending with its hash; its entries as JSON.
  std::string ReplayScript();
  std::string JournalJson() const;
  std::string SessionSha256() { return form_->SessionSha256(); }
  // Files the journal's answers name (population and session files opened), as
  // name -> bytes, so that a link can carry them.
  const std::map<std::string, std::string>& OpenedFiles() const { return opened_; }
  // Puts a file where a replay's answer names it: a plain name in the files folder (or a
  // path straight inside it); anything else is refused with the reason.
  std::string PutFile(const std::string& path, const std::string& bytes);
  // Replays script options (as the journal writes them) through the command table, as
  // swarm-batch does; the first error, else empty. --expect-session-sha256 fails with
  // the replay's own words when the state reached differs.
  std::string Replay(const std::vector<std::string>& args);
  // The same in slices: ReplayBegin checks every option and value (options a journal
  // holds, whole numbers, kMaxLinkSteps, files the core holds) before anything changes
  // and refuses the script with the reason; ReplayContinue then runs about budget steps
  // and passes (at least one option) and says how far it came.
  std::string ReplayBegin(const std::vector<std::string>& args);
  ReplayProgress ReplayContinue(int64_t budget);
  // The page shows this world again in full (every control, the picture): after a
  // replay in another core was cancelled or failed.
  void ShowAllAgain();

  // What runs when a handler lets messages run: the worker's commands held back meanwhile.
  void SetPump(std::function<void()> pump) { platform_->OnPump = std::move(pump); }

  Controller& Form() { return *form_; }
  World& GetWorld() { return *world_; }

 private:
  std::string ControlStateJson(const Control& c) const;
  void Deliver(const std::string& name, const std::optional<std::string>& value, const CommandInput& in,
               std::string* error);
  std::string FileCommand(const std::string& command, const std::string& path, std::string* shown);
  // Saves through the form's command into the saved-files folder under name; the bytes.
  std::string SavedThrough(const std::string& command, const std::string& name, std::string* error);
  std::string WithAnswer(const std::string& command, const std::string& bytes, const std::string& name);
  void NoteRunStarted(size_t entriesBefore);
  void TickTimers(double nowMs);
  std::string ReplayOption(const std::vector<std::string>& item);

  // A replay under way: its top-level options, the next one, and what remains of a
  // long run of steps or passes that goes in slices.
  struct ReplayState {
    std::deque<ReplayItem> Items;
    size_t Next = 0;
    int64_t Remaining = 0;  // of Items[Next] (a plain --steps, --run or --pass), when split
    bool Started = false;   // Items[Next] already ran its first slice
    ReplayProgress Progress;
    std::unique_ptr<ReplayRunner> Runner;
  };
  std::unique_ptr<ReplayState> replay_;

  std::string files_;
  std::string saved_;
  std::unique_ptr<RasterCanvas> canvas_;
  std::unique_ptr<HeadlessDriver> driver_;  // owns the world, the form and the platform
  WebPlatform* platform_ = nullptr;         // the driver's
  Controller* form_ = nullptr;
  World* world_ = nullptr;
  bool running_ = false;
  double now_ = 0;
  std::map<std::string, double> timerDue_;   // next tick of each enabled timer
  std::set<std::string> changed_;            // controls changed since the last state
  std::map<std::string, std::string> opened_;
  Measurer measurer_;
  struct MeasureRow {
    int64_t Step;
    int32_t Iteration;
    Measures Values;
    int32_t Rule, Space, Population;
  };
  std::vector<MeasureRow> measureRows_;
};

}  // namespace swarm
