#include "web_core.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "build_commit.h"
#include "io/atomic_file.h"
#include "io/number_text.h"
#include "measure/measure_csv.h"
#include "render/raster_canvas.h"
#include "ui/control_meaning.h"
#include "ui/form_description.h"
#include "ui/journal.h"
#include "ui/provenance.h"
#include "ui/script_control.h"
#include "ui/settings_registry.h"

namespace swarm {

using nlohmann::json;

namespace {

// The MIDI output of the page: every message becomes a note for the page to sound.
class WebMidiOut : public MidiOut {
 public:
  explicit WebMidiOut(std::vector<WebNote>& notes) : notes_(notes) {}
  void Send(uint32_t message) override {
    if (closed_) return;
    const int32_t status = StatusByte(message), channel = status & 0x0F;
    const int32_t d1 = Data1Byte(message), d2 = Data2Byte(message);
    switch (status & 0xF0) {
      case 0xC0:
        programs_[channel] = d1;
        return;
      case 0x90:
      case 0x80:
        notes_.push_back({channel, d1, d2, programs_[channel], (status & 0xF0) == 0x90 && d2 > 0});
        return;
      case 0xB0:
        if (d1 == kAllNotesOff || d1 == kAllSoundOff) notes_.push_back({channel, -1, 0, programs_[channel], false});
        return;
      default:
        return;
    }
  }
  void Close() override {
    if (closed_) return;
    SilenceAll();
    closed_ = true;
  }

 private:
  std::vector<WebNote>& notes_;
  int32_t programs_[16] = {};
  bool closed_ = false;
};

std::string ReadFile(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

std::string KindWord(ControlKind kind) {
  switch (kind) {
    case ControlKind::GroupBox:
      return "group";
    case ControlKind::TrackBar:
      return "trackbar";
    case ControlKind::RadioGroup:
      return "radio";
    case ControlKind::Edit:
      return "edit";
    case ControlKind::Button:
      return "button";
    case ControlKind::Panel:
      return "panel";
    case ControlKind::Label:
      return "label";
    case ControlKind::Memo:
      return "memo";
    case ControlKind::Shape:
      return "shape";
    case ControlKind::Timer:
      return "timer";
  }
  return "other";
}

const char* HowWord(Journalled how) {
  switch (how) {
    case Journalled::Control: return "Control";
    case Journalled::Clicked: return "Clicked";
    case Journalled::Steps: return "Steps";
    case Journalled::RunLoop: return "RunLoop";
    case Journalled::Menu: return "Menu";
    case Journalled::Gesture: return "Gesture";
    case Journalled::PanelDown: return "PanelDown";
    case Journalled::PanelUp: return "PanelUp";
    case Journalled::Cursor: return "Cursor";
    case Journalled::Key: return "Key";
    case Journalled::Answer: return "Answer";
    case Journalled::RunOrStop: return "RunOrStop";
    case Journalled::Nothing: return "Nothing";
  }
  return "Nothing";
}

}  // namespace

std::unique_ptr<MidiOut> WebPlatform::OpenMidiOutput(int32_t, std::string&) {
  return std::make_unique<WebMidiOut>(Notes);
}

WebCore::WebCore(uint32_t seed, int32_t width, int32_t height, std::string files)
    : files_(std::move(files)),
      saved_(files_ + ".saved"),
      canvas_(std::make_unique<RasterCanvas>(width, height, PixelOrder::Rgba)) {
  // The one headless driver starts the program as the window does; the worker makes the
  // run loop's passes itself (Pass), and every step paints the page's bitmap.
  auto platform = std::make_unique<WebPlatform>();
  platform_ = platform.get();
  driver_ = std::make_unique<HeadlessDriver>(DriverOptions{seed, width, height, false}, canvas_.get(),
                                             std::move(platform));
  form_ = &driver_->form();
  world_ = &driver_->world();
  for (Control* c : form_->Controls()) {
    const std::string name = c->Name();
    c->OnModelChanged = [this, name] { changed_.insert(name); };
    // The page's first state carries every control as start-up left it.
    changed_.insert(name);
  }
  NoteRunStarted(0);
  // What the page shows first is what quitting compares against, as in the window.
  form_->NoteSessionSaved();
#ifdef __EMSCRIPTEN__
  // Emscripten starts with a umask of 0777, which would leave every saved file unreadable.
  umask(022);
#endif
  mkdir(files_.c_str(), 0755);
  mkdir(saved_.c_str(), 0755);
  // The files folder is the current folder: a file opened is named by its own name.
  if (chdir(files_.c_str()) != 0)
    platform_->Messages.push_back({"error", "the files folder " + files_ + " cannot be used"});
}

WebCore::~WebCore() = default;

std::string WebCore::FormJson() const {
  json groups = json::array(), controls = json::array();
  for (const ControlRow& row : FormDescription()) {
    const Control* c = form_->Find(row.Name);
    json j = {{"name", row.Name},       {"kind", KindWord(row.Kind)}, {"parent", row.Parent},
              {"left", row.Left},       {"top", row.Top},             {"width", row.Width},
              {"height", row.Height},   {"caption", row.Caption},     {"min", row.Min},
              {"max", row.Max},         {"initial", row.Initial},     {"columns", row.Columns},
              {"colour", row.Colour},   {"bold", row.Bold},           {"enabled", true},
              {"visible", c ? c->Visible() : true}};
    json items = json::array();
    if (const auto* radio = dynamic_cast<const RadioGroup*>(c)) {
      for (const std::string& item : radio->Items) items.push_back(item);
    }
    j["items"] = items;
    if (c) {
      j["hint"] = ControlMeaning(*c);
      j["value"] = json::parse(ControlStateJson(*c))["value"];
      if (const auto* bar = dynamic_cast<const TrackBar*>(c)) {
        j["min"] = bar->Min;
        j["max"] = bar->Max;
      }
      if (const auto* edit = dynamic_cast<const EditBox*>(c)) {
        j["input"] = edit->Input;
        j["digitsOnly"] = edit->DigitsOnly;
      }
    }
    if (std::string_view(row.Name) == "RadioGroupRules") {
      json hints = json::array();
      for (size_t i = 0; i < items.size(); ++i) hints.push_back(RuleHint(static_cast<int>(i)));
      j["itemHints"] = hints;
    }
    controls.push_back(j);
    if (row.Kind == ControlKind::GroupBox) groups.push_back({{"name", row.Name}, {"caption", row.Caption}, {"parent", row.Parent}});
  }
  // Each group lists the controls whose parent it is, in the table's order.
  for (json& g : groups) {
    json names = json::array();
    for (const json& c : controls)
      if (c["parent"] == g["name"]) names.push_back(c["name"]);
    g["controls"] = names;
  }
  return json({{"title", kProgramTitle}, {"groups", groups}, {"controls", controls}}).dump();
}

std::string WebCore::CommandsJson() {
  json rows = json::array();
  for (const CommandRow& row : CommandTable())
    rows.push_back({{"name", row.Name}, {"how", HowWord(row.How)}, {"menu", row.Menu}, {"shortcut", row.Shortcut}});
  return rows.dump();
}

std::string WebCore::ControlStateJson(const Control& c) const {
  json j = {{"visible", c.Visible()}, {"enabled", true}, {"caption", c.Caption}, {"left", c.Left}, {"top", c.Top}};
  if (const auto* bar = dynamic_cast<const TrackBar*>(&c)) {
    j["value"] = std::to_string(bar->Position());
    j["min"] = bar->Min;
    j["max"] = bar->Max;
  } else if (const auto* radio = dynamic_cast<const RadioGroup*>(&c)) {
    j["value"] = std::to_string(radio->ItemIndex());
    j["items"] = radio->Items;
  } else if (const auto* edit = dynamic_cast<const EditBox*>(&c)) {
    j["value"] = edit->Text();
  } else if (const auto* timer = dynamic_cast<const Timer*>(&c)) {
    j["value"] = std::to_string(timer->Interval());
    j["enabled"] = timer->Enabled();
  } else if (const auto* memo = dynamic_cast<const Memo*>(&c)) {
    std::string text;
    for (const std::string& line : memo->Lines()) text += line + "\n";
    j["value"] = text;
  } else {
    j["value"] = "";
  }
  // The swatch shows the colour Select chose.
  if (c.Kind() == ControlKind::Shape) j["colour"] = c.Colour;
  return j.dump();
}

void WebCore::NoteRunStarted(size_t entriesBefore) {
  // A handler that starts a run (Run, auto-run) journals --run; from then on the
  // worker makes the passes until the stop request is set.
  const auto& entries = form_->journal().Entries();
  for (size_t k = entriesBefore; k < entries.size(); ++k) {
    size_t p = 0;
    while (p + 1 < entries[k].size() && entries[k][p] == "--pump") p += 2;
    if (p < entries[k].size() && entries[k][p] == "--run") running_ = true;
  }
  if (world_->StopRequested || form_->Closing()) running_ = running_ && !form_->Closing();
}

void WebCore::Deliver(const std::string& name, const std::optional<std::string>& value, const CommandInput& in,
                      std::string* error) {
  // Space stands for Run, or for Stop while a run goes on.
  if (name == "RunOrStop") return Deliver(running_ ? "ButtonStop" : "ButtonRun", std::nullopt, in, error);
  // Select: the colour the page's picker chose answers the button's question (0x00BBGGRR).
  if (name == "ButtonSelectColor" && value) {
    int64_t colour = 0;
    if (!ParseIntIn(*value, 0, 0xFFFFFF, &colour)) {
      *error = "ButtonSelectColor: " + *value + ": not a colour 0..16777215 (0xBBGGRR)";
      return;
    }
    platform_->ColourAnswer = static_cast<Colour>(colour);
    *error = OperateControl(*form_, name, std::nullopt);
    platform_->ColourAnswer.reset();
    return;
  }
  if (form_->Find(name)) {
    *error = OperateControl(*form_, name, value);
  } else if (form_->HasCommand(name)) {
    form_->Do(name, in);
  } else {
    *error = "no command " + name;
  }
}

std::string WebCore::Command(const std::string& name, const std::optional<std::string>& value, const CommandInput& in) {
  if (form_->Closing()) return "the program has closed";
  const size_t before = form_->journal().Entries().size();
  std::string error;
  Deliver(name, value, in, &error);
  NoteRunStarted(before);
  return error;
}

void WebCore::TickTimers(double nowMs) {
  now_ = nowMs;
  for (Control* c : form_->Controls()) {
    auto* timer = dynamic_cast<Timer*>(c);
    if (!timer) continue;
    if (!timer->Enabled() || timer->Interval() <= 0) {
      timerDue_.erase(timer->Name());
      continue;
    }
    auto [it, fresh] = timerDue_.emplace(timer->Name(), nowMs + timer->Interval());
    if (fresh || nowMs < it->second) continue;
    // A tick that fell behind is one tick, as a busy window's timer gives.
    it->second = nowMs + timer->Interval();
    const size_t before = form_->journal().Entries().size();
    timer->Fire();
    NoteRunStarted(before);
    if (form_->Closing()) return;
  }
}

void WebCore::Tick(double nowMs) {
  if (!form_->Closing()) TickTimers(nowMs);
}

bool WebCore::Pass(double nowMs) {
  if (!running_) return false;
  if (world_->StopRequested || form_->Closing()) {
    running_ = false;
    return false;
  }
  // What the page sent meanwhile comes from the user, as the window's pump delivers it.
  platform_->ProcessMessages();
  TickTimers(nowMs);
  if (form_->Closing()) {
    running_ = false;
    return false;
  }
  form_->RunPass();
  return true;
}

int32_t WebCore::TakeSleep() { return std::exchange(platform_->SleepMs, 0); }

const uint8_t* WebCore::TakeFrame() {
  if (!platform_->FrameDirty) return nullptr;
  platform_->FrameDirty = false;
  // The canvas keeps its pixels in the browser's byte order: the frame is the bitmap itself.
  return canvas_->RgbaBytes();
}

std::string WebCore::TakeStateJson() {
  json controls = json::object();
  for (const std::string& name : changed_) {
    if (const Control* c = form_->Find(name)) controls[name] = json::parse(ControlStateJson(*c));
  }
  changed_.clear();
  // The obstacles stand above the agents and are never part of the bitmap: the page
  // paints them over it, as the window does.
  json obstacles = json::array();
  for (const Obstacle& o : world_->Obstacles)
    obstacles.push_back({{"left", o.Left}, {"top", o.Top}, {"width", o.Width}, {"height", o.Height}, {"visible", o.Visible}});
  return json({{"step", form_->StepsMade()},
               {"obstacles", obstacles},
               {"iterations", world_->IterationCount},
               {"running", running_},
               {"closed", form_->Closing()},
               {"title", kProgramTitle},
               {"controls", controls}})
      .dump();
}

std::string WebCore::TakeMessagesJson() {
  json out = json::array();
  for (const auto& m : platform_->Messages) out.push_back({{"kind", m.Kind}, {"text", m.Text}});
  platform_->Messages.clear();
  return out.dump();
}

std::string WebCore::TakeNotesJson() {
  json out = json::array();
  for (const WebNote& n : platform_->Notes)
    out.push_back({{"channel", n.Channel}, {"note", n.Note}, {"velocity", n.Velocity}, {"program", n.Program}, {"on", n.On}});
  platform_->Notes.clear();
  return out.dump();
}

// Runs a file command with the dialog answered by path; the messages it showed, joined.
std::string WebCore::FileCommand(const std::string& command, const std::string& path, std::string* shown) {
  const size_t kept = platform_->Messages.size();
  const size_t before = form_->journal().Entries().size();
  platform_->FileAnswer = path;
  std::string error;
  Deliver(command, std::nullopt, {}, &error);
  platform_->FileAnswer.reset();
  NoteRunStarted(before);
  for (size_t k = kept; k < platform_->Messages.size(); ++k) *shown += (shown->empty() ? "" : " ") + platform_->Messages[k].Text;
  platform_->Messages.resize(kept);
  return error;
}

std::string WebCore::SavedThrough(const std::string& command, const std::string& name, std::string* error) {
  const std::string path = saved_ + "/" + name;
  std::remove(path.c_str());
  std::string shown;
  *error = FileCommand(command, path, &shown);
  if (error->empty()) *error = shown;
  return error->empty() ? ReadFile(path) : std::string();
}

std::string WebCore::SaveSession(std::string* error) { return SavedThrough("SaveSession1", "session.json", error); }

std::string WebCore::SavePopulation(std::string* error) {
  return SavedThrough("ButtonSavePopulation", "population.txt", error);
}

namespace {

// The last part of a name as a browser hands it over, without folders or control characters.
std::string BaseName(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::erase_if(base, [](unsigned char c) { return c < 0x20 || c == 0x7F; });
  return base == "." || base == ".." ? std::string() : base;
}

}  // namespace

// A file opened keeps the name it was picked with, in the files folder (the current
// folder), so the journal, the replay script and the messages name it as the person
// knows it; another file of the same name becomes "name (2).ext".
std::string WebCore::WithAnswer(const std::string& command, const std::string& bytes,
                                const std::string& name) {
  std::string base = BaseName(name);
  if (base.empty()) base = command == "OpenSession1" ? "session.json" : "agents.txt";
  const size_t dot = base.find_last_of('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
  const std::string extension = base.substr(stem.size());
  std::string path = base;
  for (int32_t k = 2;; ++k) {
    const auto it = opened_.find(path);
    if (it == opened_.end() || it->second == bytes) break;
    path = stem + " (" + std::to_string(k) + ")" + extension;
  }
  if (std::string why = PutFile(path, bytes); !why.empty())
    return "\"" + path + "\" could not be kept: " + why;
  std::string shown;
  const std::string error = FileCommand(command, path, &shown);
  return error.empty() ? shown : error;
}

std::string WebCore::OpenSession(const std::string& bytes, const std::string& name) {
  return WithAnswer("OpenSession1", bytes, name);
}
std::string WebCore::OpenPopulation(const std::string& bytes, const std::string& name) {
  return WithAnswer("ButtonOpenPopulation", bytes, name);
}

std::string WebCore::PutFile(const std::string& path, const std::string& bytes) {
  // A link from anywhere names these: a plain name in the files folder, or a path
  // straight inside it (what links of the first web edition carry), and nothing else.
  const std::string prefix = files_ + "/";
  const std::string base = path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
  if (base.empty() || base != BaseName(base)) return "not a file name: " + path;
  if (std::string why = WriteFileAtomically(prefix + base, bytes); !why.empty()) return why;
  opened_[path] = bytes;
  return {};
}

void WebCore::SampleMeasures() {
  const int64_t step = form_->StepsMade();
  if (!measureRows_.empty()) {
    if (measureRows_.back().Step == step) return;
    if (step < measureRows_.back().Step) measureRows_.clear();
  }
  measureRows_.push_back({step, world_->IterationCount, measurer_.Measure(*world_), world_->RuleIndex,
                          world_->SpaceMode, world_->Population});
  // As many rows as the Measures window keeps.
  constexpr size_t kHistory = 2000;
  if (measureRows_.size() > kHistory) measureRows_.erase(measureRows_.begin());
}

std::string WebCore::MeasuresJson() const {
  json names = json::array({"step"}), rows = json::array();
  for (const MeasureInfo& info : kMeasureInfo) names.push_back(std::string(info.Caption));
  for (const MeasureRow& r : measureRows_) {
    json row = json::array({r.Step});
    for (int i = 0; i < kMeasureCount; ++i) {
      const double v = MeasureValue(r.Values, i);
      row.push_back(v == v ? json(v) : json(nullptr));
    }
    rows.push_back(row);
  }
  // What the plot's title says, as the desktop's: the rule, the population and the seed.
  const RadioGroup& rules = form_->Ui().RadioGroupRules;
  const int32_t rule = world_->RuleIndex;
  const std::string ruleName = rule >= 0 && rule < static_cast<int32_t>(rules.Items.size())
                                   ? rules.Items[static_cast<size_t>(rule)]
                                   : std::to_string(rule);
  const std::string title = "Rule " + ruleName + ", " + std::to_string(world_->Population) +
                            " agents, seed " + std::to_string(form_->Seed());
  return json({{"names", names}, {"rows", rows}, {"title", title}}).dump();
}

std::string WebCore::MeasuresCsv(double after) const {
  std::vector<swarm::MeasureRow> rows;
  for (const MeasureRow& r : measureRows_)
    if (static_cast<double>(r.Step) > after)
      rows.push_back({r.Step, r.Values, r.Rule, r.Space, r.Population});
  RunOrigin origin =
      JournalOrigin(*form_, std::string("swarmsim web ") + SWARM_VERSION + " (commit " + SWARM_COMMIT + ")");
  origin.Steps = std::to_string(rows.empty() ? 0 : rows.back().Step) + " at export";
  return MeasureCsv::TableText(CommentLines(ProvenanceFields(origin, *form_, *world_)), 0, rows);
}

std::string WebCore::ReplayScript() {
  std::string script = form_->journal().Script(form_->SessionSha256());
  // The files it opens are named as they were picked: say where swarm-batch looks for them.
  std::vector<std::string> names;
  for (const auto& entry : form_->journal().Entries()) {
    size_t p = 0;
    while (p + 1 < entry.size() && entry[p] == "--pump") p += 2;
    if (p + 1 < entry.size() &&
        (entry[p] == "--load" || entry[p] == "--load-partial" || entry[p] == "--load-session") &&
        std::find(names.begin(), names.end(), entry[p + 1]) == names.end())
      names.push_back(entry[p + 1]);
  }
  if (names.empty()) return script;
  // The names are the picker's or a link's: in a comment, no character of theirs may end the line.
  std::string note = "# It opens files picked in the page, read from the current folder:";
  for (const std::string& name : names) note += " " + ShellCommentText(ShellQuoted(name));
  return script.insert(script.find("\nexec ") + 1, note + "\n");
}

std::string WebCore::JournalJson() const { return json(form_->journal().Entries()).dump(); }

}  // namespace swarm
