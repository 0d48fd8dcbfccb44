// The core as the worker's script sees it (embind): one Core object, strings and JSON in
// and out, the frame and files as views of the module's memory that the worker copies
// out at once. The pump calls back into the worker (Module.onPump) for the commands it
// held back while the run went on.
#include <emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <nlohmann/json.hpp>
#include "web_core.h"

namespace {

using emscripten::val;
using swarm::WebCore;

swarm::Key KeyNamed(const std::string& key) {
  if (key == "Left") return swarm::Key::Left;
  if (key == "Right") return swarm::Key::Right;
  if (key == "Up") return swarm::Key::Up;
  if (key == "Down") return swarm::Key::Down;
  return swarm::Key::Other;
}

class Core {
 public:
  Core(uint32_t seed, int32_t width, int32_t height) : core_(seed, width, height) {
    core_.SetPump([] { EM_ASM({ if (Module.onPump) Module.onPump(); }); });
  }

  std::string form() const { return core_.FormJson(); }
  std::string commands() const { return WebCore::CommandsJson(); }
  // Before any core is made: a link is checked against these first.
  static std::string linkLimits() { return WebCore::LinkLimitsJson(); }
  // value: the control's new state as text; hasValue false for none.
  std::string command(const std::string& name, bool hasValue, const std::string& value, int32_t code, int32_t x,
                      int32_t y, const std::string& key) {
    swarm::CommandInput in;
    in.Code = code;
    in.X = x;
    in.Y = y;
    in.Key = KeyNamed(key);
    return core_.Command(name, hasValue ? std::optional<std::string>(value) : std::nullopt, in);
  }
  bool running() const { return core_.Running(); }
  bool closed() const { return core_.Closed(); }
  bool changedSinceSave() { return core_.ChangedSinceSave(); }
  bool pass(double now) { return core_.Pass(now); }
  void tick(double now) { core_.Tick(now); }
  int32_t takeSleep() { return core_.TakeSleep(); }
  int32_t width() const { return core_.Width(); }
  int32_t height() const { return core_.Height(); }
  // The frame's RGBA bytes, or null when the display did not change.
  val takeFrame() {
    const uint8_t* p = core_.TakeFrame();
    if (!p) return val::null();
    return val(emscripten::typed_memory_view(static_cast<size_t>(core_.Width()) * core_.Height() * 4, p));
  }
  std::string takeState() { return core_.TakeStateJson(); }
  std::string takeMessages() { return core_.TakeMessagesJson(); }
  std::string takeNotes() { return core_.TakeNotesJson(); }
  // { bytes: Uint8Array view, error } : the view lives until the next call.
  val saveSession() { return Saved(core_.SaveSession(&error_)); }
  val savePopulation() { return Saved(core_.SavePopulation(&error_)); }
  // name: the file's name as picked, which the journal names it by.
  std::string openSession(const std::string& bytes, const std::string& name) {
    return core_.OpenSession(bytes, name);
  }
  std::string openPopulation(const std::string& bytes, const std::string& name) {
    return core_.OpenPopulation(bytes, name);
  }
  void sampleMeasures() { core_.SampleMeasures(); }
  std::string measures() const { return core_.MeasuresJson(); }
  std::string measuresCsv(double after) const { return core_.MeasuresCsv(after); }
  std::string replayScript() { return core_.ReplayScript(); }
  std::string journal() const { return core_.JournalJson(); }
  std::string sessionSha256() { return core_.SessionSha256(); }
  // { name: Uint8Array } of the files the journal names, copied out: bytes, which need not be text.
  val openedFiles() const {
    val out = val::object();
    for (const auto& [name, bytes] : core_.OpenedFiles()) {
      const val view(
          emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data())));
      out.set(name, view.call<val>("slice"));
    }
    return out;
  }
  std::string putFile(const std::string& path, const std::string& bytes) {
    return core_.PutFile(path, bytes);
  }
  std::string replay(const std::string& argsJson) {
    std::vector<std::string> args;
    if (std::string why = Args(argsJson, &args); !why.empty()) return why;
    return core_.Replay(args);
  }
  // A replay in slices (WebCore::ReplayBegin, ReplayContinue): the refusal, else empty;
  // then {step, of, done, mismatch, error} for each slice.
  std::string replayBegin(const std::string& argsJson) {
    std::vector<std::string> args;
    if (std::string why = Args(argsJson, &args); !why.empty()) return why;
    try {
      return core_.ReplayBegin(args);
    } catch (const std::exception& e) {
      return std::string("the replay could not start: ") + e.what();
    }
  }
  std::string replayContinue(double budget) {
    const swarm::ReplayProgress p =
        core_.ReplayContinue(budget >= 1 && budget < 1e15 ? static_cast<int64_t>(budget) : 1);
    return nlohmann::json({{"step", p.Step},
                           {"of", p.Of},
                           {"done", p.Done},
                           {"mismatch", p.Mismatch},
                           {"error", p.Error}})
        .dump();
  }
  void showAllAgain() { core_.ShowAllAgain(); }

 private:
  val Saved(std::string bytes) {
    saved_ = std::move(bytes);
    val out = val::object();
    out.set("bytes", val(emscripten::typed_memory_view(saved_.size(), reinterpret_cast<const uint8_t*>(saved_.data()))));
    out.set("error", error_);
    return out;
  }

  // The script's options from JSON: a list of strings, else the reason.
  static std::string Args(const std::string& argsJson, std::vector<std::string>* args) {
    try {
      *args = nlohmann::json::parse(argsJson).get<std::vector<std::string>>();
      return {};
    } catch (const std::exception&) {
      return "the replay's options are not a list of texts";
    }
  }

  WebCore core_;
  std::string error_;
  std::string saved_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(swarm_web) {
  emscripten::class_<Core>("Core")
      .constructor<uint32_t, int32_t, int32_t>()
      .function("form", &Core::form)
      .function("commands", &Core::commands)
      .class_function("linkLimits", &Core::linkLimits)
      .function("command", &Core::command)
      .function("running", &Core::running)
      .function("closed", &Core::closed)
      .function("changedSinceSave", &Core::changedSinceSave)
      .function("pass", &Core::pass)
      .function("tick", &Core::tick)
      .function("takeSleep", &Core::takeSleep)
      .function("width", &Core::width)
      .function("height", &Core::height)
      .function("takeFrame", &Core::takeFrame)
      .function("takeState", &Core::takeState)
      .function("takeMessages", &Core::takeMessages)
      .function("takeNotes", &Core::takeNotes)
      .function("saveSession", &Core::saveSession)
      .function("savePopulation", &Core::savePopulation)
      .function("openSession", &Core::openSession)
      .function("openPopulation", &Core::openPopulation)
      .function("sampleMeasures", &Core::sampleMeasures)
      .function("measures", &Core::measures)
      .function("measuresCsv", &Core::measuresCsv)
      .function("replayScript", &Core::replayScript)
      .function("journal", &Core::journal)
      .function("sessionSha256", &Core::sessionSha256)
      .function("openedFiles", &Core::openedFiles)
      .function("putFile", &Core::putFile)
      .function("replay", &Core::replay)
      .function("replayBegin", &Core::replayBegin)
      .function("replayContinue", &Core::replayContinue)
      .function("showAllAgain", &Core::showAllAgain);
}
