// swarmsim: the simulation as a Python module. A World is built and driven exactly as
// swarm-batch builds and drives it (the same start-up, controls and settings by name, the
// same step), so the same seed and script give the same dump, byte for byte.
#include <pybind11/eval.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <QImage>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "build_commit.h"
#include "io/atomic_file.h"
#include "io/number_text.h"
#include "io/population_file.h"
#include "io/session_file.h"
#include "io/sha256.h"
#include "measure/measure_csv.h"
#include "measure/measures.h"
#include "qtcanvas/image_canvas.h"
#include "sim/limits.h"
#include "ui/form.h"
#include "ui/headless_driver.h"
#include "ui/parameter_list.h"
#include "ui/provenance.h"

namespace py = pybind11;

namespace {

using namespace swarm;

// Steps run between two looks at the interpreter's pending signals (Ctrl-C).
constexpr int64_t kStepsBetweenSignalChecks = 64;

[[noreturn]] void ThrowOSError(const std::string& message) {
  PyErr_SetString(PyExc_OSError, message.c_str());
  throw py::error_already_set();
}

// A Python value as the text swarm-batch would have been given on its command line.
std::optional<std::string> ValueText(const py::object& value) {
  if (value.is_none()) return std::nullopt;
  if (py::isinstance<py::bool_>(value)) return value.cast<bool>() ? "true" : "false";
  const py::str text(value);
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (!utf8) {
    PyErr_Clear();
    throw py::value_error(std::string(py::repr(value)) + ": not a text UTF-8 can hold (a lone surrogate)");
  }
  return std::string(utf8, static_cast<size_t>(size));
}

class PyWorld {
 public:
  PyWorld(int64_t seed, int64_t width, int64_t height, bool picture, bool bruteForce, int64_t maxAgents)
      : seed_(static_cast<uint32_t>(seed)),
        width_(static_cast<int32_t>(width)),
        height_(static_cast<int32_t>(height)),
        bruteForce_(bruteForce) {
    if (seed < 0 || seed > UINT32_MAX)
      throw py::value_error("seed: needs a whole number in " + RangeText(0, UINT32_MAX));
    if (width < 1 || width > kMaxWorldSide || height < 1 || height > kMaxWorldSide)
      throw py::value_error("world: needs WIDTHxHEIGHT, each in " + RangeText(1, kMaxWorldSide));
    if (maxAgents < kMinCapacity || maxAgents > kMaxCapacity)
      throw py::value_error("max_agents: needs a whole number in " + RangeText(kMinCapacity, kMaxCapacity));
    // With a picture from the start every drawing of the start-up lands in it, as in swarm-batch.
    if (picture) image_ = NewImage();
    driver_ = std::make_unique<HeadlessDriver>(DriverOptions{seed_, width_, height_, bruteForce, static_cast<int32_t>(maxAgents)}, image_.get());
    driver_->TakeShown();
    globals_ = {"--seed", std::to_string(seed_), "--world",
                std::to_string(width_) + "x" + std::to_string(height_)};
    if (bruteForce) globals_.push_back("--brute-force");
  }

  // This world's script so far as swarm-batch words, from its creation: the global
  // options, then every control, setting, step and file in order.
  py::list Script() const {
    py::list out;
    out.append("swarm-batch");
    for (const std::string& w : globals_) out.append(w);
    for (const std::string& w : script_) out.append(w);
    return out;
  }

  void Control(const std::string& name, const py::object& value) {
    const std::optional<std::string> text = ValueText(value);
    auto lock = Lock();
    const std::string error = driver_->Control(name, text);
    const std::string shown = driver_->TakeShown();
    if (!error.empty()) throw py::value_error(error);
    Record({"--control", text ? name + "=" + *text : name});
    // What the handler showed (the program would put it in a message box) is a warning here.
    if (!shown.empty() && PyErr_WarnEx(PyExc_UserWarning, shown.c_str(), 1) < 0) throw py::error_already_set();
  }

  void Set(const std::string& name, const py::object& value) {
    const std::optional<std::string> text = ValueText(value);
    if (!text) throw py::value_error(name + ": needs a value");
    auto lock = Lock();
    const std::string error = driver_->Set(name, *text);
    if (!error.empty()) throw py::value_error(error);
    Record({"--set", name + "=" + *text});
  }

  // Runs n steps without the interpreter lock, so other threads (and other worlds) run
  // meanwhile; between batches of steps it takes the lock back to hear of Ctrl-C.
  void Step(int64_t n) {
    RefuseWhileAnotherRuns();
    if (n < 0 || n > kMaxSteps)
      throw py::value_error(std::to_string(n) + ": needs a whole number of steps in " + RangeText(0, kMaxSteps));
    while (n > 0) {
      const int64_t batch = std::min(n, kStepsBetweenSignalChecks);
      PyThreadState* state = PyEval_SaveThread();
      {
        std::lock_guard<std::mutex> lock(busy_);
        driver_->Step(batch);
      }
      // A reader waiting for this world (step_count, agents ...) goes first: it waits
      // for one batch, not for the whole call.
      while (waiting_.load() > 0) std::this_thread::yield();
      TakeInterpreterBack(state);
      RecordSteps(batch);
      n -= batch;
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
  }

  py::dict Agents(bool exact) {
    auto lock = Lock();
    const World& w = std::as_const(*driver_).world();
    const py::ssize_t count = LiveCount(w);
    py::dict out;
    auto reals = [&](Real Agent::*field) -> py::object {
      if (exact) {
        py::array_t<long double> a(count);
        auto m = a.mutable_unchecked<1>();
        for (py::ssize_t i = 0; i < count; ++i) m(i) = w.AgentTable[i].*field;
        return a;
      }
      py::array_t<double> a(count);
      auto m = a.mutable_unchecked<1>();
      for (py::ssize_t i = 0; i < count; ++i) m(i) = static_cast<double>(w.AgentTable[i].*field);
      return a;
    };
    out["x"] = reals(&Agent::X);
    out["y"] = reals(&Agent::Y);
    out["z"] = reals(&Agent::Z);
    out["dx"] = reals(&Agent::DX);
    out["dy"] = reals(&Agent::DY);
    out["dz"] = reals(&Agent::DZ);
    py::array_t<uint32_t> colour(count);
    py::array_t<int32_t> alive(count);
    auto c = colour.mutable_unchecked<1>();
    auto a = alive.mutable_unchecked<1>();
    for (py::ssize_t i = 0; i < count; ++i) {
      c(i) = w.AgentTable[i].Color;
      a(i) = w.AgentTable[i].Alive;
    }
    out["colour"] = colour;
    out["alive"] = alive;
    return out;
  }

  py::dict Measures() {
    auto lock = Lock();
    const swarm::Measures m = measurer_.Measure(std::as_const(*driver_).world());
    py::dict out;
    for (int i = 0; i < kMeasureCount; ++i) out[py::str(std::string(kMeasureInfo[i].Column))] = MeasureValue(m, i);
    out["counted"] = m.Counted;
    return out;
  }

  // Runs steps, measuring every `every` steps, into a pandas DataFrame: a row per
  // sample, a column per measure, what made it in attrs.
  py::object Run(int64_t steps, int64_t every, const std::optional<std::vector<std::string>>& measures,
                 double groupDistance) {
    // One run() at a time on a world: another thread's steps or samples would land
    // between this one's without a word. Checked and marked under the interpreter lock.
    RefuseWhileAnotherRuns();
    running_ = true;
    runner_ = std::this_thread::get_id();
    struct Done {
      bool& running;
      ~Done() { running = false; }
    } done{running_};
    if (steps < 0 || steps > kMaxSteps)
      throw py::value_error(std::to_string(steps) + ": needs a whole number of steps in " + RangeText(0, kMaxSteps));
    if (every < 1 || every > kMaxSteps) throw py::value_error("every: needs a whole number of steps, 1 or more");
    // 0 (the default) is the sight radius; anything else is a distance in range.
    if (groupDistance != 0.0) {
      if (std::string why = GroupDistanceProblem(groupDistance); !why.empty())
        throw py::value_error("group_distance: " + why);
    }
    std::vector<int> columns;
    if (measures) {
      for (const std::string& name : *measures) {
        int k = 0;
        while (k < kMeasureCount && kMeasureInfo[k].Column != name) ++k;
        if (k == kMeasureCount) throw py::value_error(name + ": not a measure (swarmsim.MEASURES lists them)");
        columns.push_back(k);
      }
    } else {
      for (int k = 0; k < kMeasureCount; ++k) columns.push_back(k);
    }
    if (!(groupDistance >= 0) || !(groupDistance < 1e9))
      throw py::value_error("group_distance: needs a distance in pixels, 0 for the sight radius");
    py::object pandas = py::module_::import("pandas");
    // What made the table, as the swarm-batch command that makes the same table: this
    // world's script so far, then the run's own steps measured from where it starts.
    std::vector<std::string> command = {"swarm-batch"};
    command.insert(command.end(), globals_.begin(), globals_.end());
    if (groupDistance > 0) {
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", groupDistance);
      command.insert(command.end(), {"--group-distance", text});
    }
    command.insert(command.end(), script_.begin(), script_.end());
    command.insert(command.end(), {"--measure", "-", "--every", std::to_string(every), "--measure-from-here",
                                   "--steps", std::to_string(steps)});
    py::dict attrs;
    py::dict meanings;
    {
      auto lock = Lock();
      RunOrigin origin;
      origin.Program = "swarmsim " SWARM_VERSION " (commit " SWARM_COMMIT ")";
      origin.Command = command;
      origin.Seed = seed_;
      origin.Width = width_;
      origin.Height = height_;
      origin.Steps = std::to_string(stepsRecorded_ + steps);
      origin.Every = std::to_string(every);
      origin.Reads = reads_;
      origin.SeedNote = sessionNote_;
      // Every value a text, in the order and with the words of swarm-batch's comment lines.
      std::istringstream lines(CommentLines(ProvenanceFields(origin, driver_->form(), driver_->world())) +
                               MeasureCsv::ColumnComments(groupDistance));
      for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(": ");
        if (line.size() < 2 || colon == std::string::npos) continue;
        const std::string key = line.substr(2, colon - 2), value = line.substr(colon + 2);
        if (key.rfind("column ", 0) == 0) {
          const std::string column = key.substr(7);
          bool kept = column == "step" || column == "rule" || column == "space" || column == "population";
          for (int k : columns) kept = kept || kMeasureInfo[k].Column == column;
          if (kept) meanings[py::str(column)] = value;
          if (!attrs.contains("columns")) attrs["columns"] = meanings;
          continue;
        }
        attrs[py::str(key)] = value;
      }
    }

    Measurer measurer;
    measurer.SetGroupDistance(groupDistance);
    std::vector<int32_t> stepColumn, ruleColumn, spaceColumn, populationColumn;
    std::vector<std::vector<double>> values(columns.size());
    // The first row is the state before the first step, then one every `every` steps.
    auto sample = [&] {
      auto lock = Lock();
      // The measures read the agents, not what their drawing records.
      const World& world = std::as_const(*driver_).world();
      const swarm::Measures m = measurer.Measure(world);
      stepColumn.push_back(world.IterationCount);
      ruleColumn.push_back(world.RuleIndex);
      spaceColumn.push_back(world.SpaceMode);
      populationColumn.push_back(world.Population);
      for (size_t c = 0; c < columns.size(); ++c) values[c].push_back(MeasureValue(m, columns[c]));
    };
    sample();
    int64_t left = steps;
    while (left > 0) {
      const int64_t batch = std::min(left, every);
      Step(batch);
      left -= batch;
      if (batch < every) break;  // the steps after the last whole period give no row
      sample();
    }
    auto ints = [](const std::vector<int32_t>& v) {
      return py::array_t<int32_t>(static_cast<py::ssize_t>(v.size()), v.data());
    };
    py::dict data;
    data["step"] = ints(stepColumn);
    for (size_t c = 0; c < columns.size(); ++c)
      data[py::str(std::string(kMeasureInfo[columns[c]].Column))] =
          py::array_t<double>(static_cast<py::ssize_t>(values[c].size()), values[c].data());
    data["rule"] = ints(ruleColumn);
    data["space"] = ints(spaceColumn);
    data["population"] = ints(populationColumn);
    py::object frame = pandas.attr("DataFrame")(data);
    frame.attr("attrs").attr("update")(attrs);
    return frame;
  }

  std::string DumpWithDepth() {
    auto lock = Lock();
    return driver_->Dump(true);
  }

  std::string Dump() {
    auto lock = Lock();
    return driver_->Dump(false);
  }

  // The panel's "Open", after the file has been read and checked whole: a file that
  // cannot be read or holds less than it should changes nothing here, where the panel
  // (and swarm-batch --load) would keep what it read.
  void LoadPopulation(const std::filesystem::path& where) {
    const std::string path = where.string();
    auto lock = Lock();
    std::string text;
    const int32_t capacity = driver_->world().Capacity();
    if (const std::string why = ReadWholeFile(path, MaxPopulationFileBytes(capacity), &text); !why.empty())
      ThrowOSError("The agents could not be read from \"" + path + "\": " + why + ".");
    const std::string sha256 = Sha256Hex(text);
    std::istringstream in(std::move(text), std::ios::binary);
    const PopulationFile file = ReadPopulationFile(in, capacity);
    if (!file.Ok())
      throw py::value_error("The population file \"" + path + "\" was not loaded. " + DescribeStop(file));
    // The file could still change before the form reads it again; then the world as it
    // was comes back (the population bar may then differ from it).
    const World before = driver_->world();
    const std::string error = driver_->ClickWithFile("ButtonOpenPopulation", path);
    if (!error.empty()) {
      driver_->world() = before;
      ThrowOSError(error);
    }
    RecordRead("--load", path, sha256);
  }

  void SavePopulation(const std::filesystem::path& where) {
    const std::string path = where.string();
    auto lock = Lock();
    const std::string error = driver_->ClickWithFile("ButtonSavePopulation", path);
    if (!error.empty()) ThrowOSError(error);
    Record({"--save", path});
  }

  // The whole state, as swarm-batch --save-session keeps it. A world without a picture
  // yet keeps one drawn afresh for the occasion, so the runner (which always has one)
  // can open the session; this world goes on without one.
  void SaveSession(const std::filesystem::path& where) {
    const std::string path = where.string();
    auto lock = Lock();
    std::unique_ptr<ImageCanvas> scratch;
    if (!image_) {
      scratch = std::make_unique<ImageCanvas>(width_, height_);
      driver_->AttachBitmap(*scratch);
    }
    const std::string why = driver_->SaveSession(path);
    if (scratch) driver_->DetachBitmap();
    if (!why.empty()) ThrowOSError(path + ": " + why);
    Record({"--save-session", path});
  }

  // Continues from a session file, as swarm-batch --load-session does: OSError when it
  // cannot be read, ValueError when it is not a session this world can take; then
  // nothing has changed. A world without a picture leaves the session's picture aside.
  void LoadSession(const std::filesystem::path& where) {
    const std::string path = where.string();
    auto lock = Lock();
    std::string text;
    if (const std::string why = ReadWholeFile(path, MaxSessionBytes(driver_->world().SlotCount()), &text); !why.empty())
      ThrowOSError(path + ": " + why);
    if (const std::string why = driver_->OpenSession(path); !why.empty()) throw py::value_error(path + ": " + why);
    driver_->TakeShown();
    RecordRead("--load-session", path, Sha256Hex(text));
    if (driver_->Seed() != seed_)
      sessionNote_ = std::to_string(driver_->Seed()) + " from the session " + path;
  }

  // The picture as rows of RGB. The first one asked of a world started without a picture
  // is the whole world drawn afresh, as the panel's "Render now" draws it; from then on
  // every step draws into it.
  py::array_t<uint8_t> Picture() {
    auto lock = Lock();
    if (!image_) {
      image_ = NewImage();
      driver_->AttachBitmap(*image_);
      driver_->TakeShown();
    }
    const QImage& image = image_->Image();
    const py::ssize_t h = image.height(), w = image.width();
    py::array_t<uint8_t> out({h, w, py::ssize_t{3}});
    auto m = out.mutable_unchecked<3>();
    for (py::ssize_t y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(y)));
      for (py::ssize_t x = 0; x < w; ++x) {
        m(y, x, 0) = static_cast<uint8_t>(qRed(row[x]));
        m(y, x, 1) = static_cast<uint8_t>(qGreen(row[x]));
        m(y, x, 2) = static_cast<uint8_t>(qBlue(row[x]));
      }
    }
    return out;
  }

  int32_t StepCount() {
    auto lock = Lock();
    return std::as_const(*driver_).world().IterationCount;
  }
  uint32_t Seed() {
    auto lock = Lock();
    return driver_->Seed();
  }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  void Record(std::initializer_list<std::string> words) { script_.insert(script_.end(), words); }
  // Steps in a row are one --steps, as the journal counts them.
  void RecordSteps(int64_t n) {
    stepsRecorded_ += n;
    if (script_.size() >= 2 && script_[script_.size() - 2] == "--steps") {
      script_.back() = std::to_string(std::stoll(script_.back()) + n);
    } else {
      Record({"--steps", std::to_string(n)});
    }
  }
  // A file read, with the SHA-256 of the bytes taken; a file this world wrote itself
  // is made again by its script and needs none.
  void RecordRead(const char* option, const std::string& path, const std::string& sha256) {
    bool written = false;
    for (size_t k = 0; k + 1 < script_.size(); ++k)
      written =
          written || ((script_[k] == "--save" || script_[k] == "--save-session") && script_[k + 1] == path);
    if (!written &&
        std::none_of(reads_.begin(), reads_.end(), [&](const FileRead& r) { return r.Path == path; }))
      reads_.push_back({path, sha256});
    Record({option, path});
  }

  void RefuseWhileAnotherRuns() const {
    if (running_ && runner_ != std::this_thread::get_id())
      throw std::runtime_error(
          "another thread is inside run() on this World: wait for it to return, or give each "
          "thread a World of its own");
  }

  // This world to the caller alone: a step under way in another thread finishes first.
  // The interpreter lock is let go while waiting, so that thread can finish.
  std::unique_lock<std::mutex> Lock() {
    PyThreadState* state = PyEval_SaveThread();
    ++waiting_;
    std::unique_lock<std::mutex> lock(busy_);
    --waiting_;
    TakeInterpreterBack(state);
    return lock;
  }

  // Takes the interpreter lock back in plain code rather than in a destructor: an
  // interpreter that is exiting ends a daemon thread right there by unwinding its
  // stack, which inside a destructor (noexcept) would be std::terminate.
  static void TakeInterpreterBack(PyThreadState* state) { PyEval_RestoreThread(state); }

  std::unique_ptr<ImageCanvas> NewImage() const {
    auto image = std::make_unique<ImageCanvas>(width_, height_);
    image->SetStencils(!bruteForce_);
    return image;
  }

  uint32_t seed_;
  int32_t width_, height_;
  std::vector<std::string> globals_;  // --seed, --world and --brute-force as swarm-batch takes them
  std::vector<std::string> script_;   // the script options since creation
  std::vector<FileRead> reads_;
  std::string sessionNote_;  // where the seed in use came from, once a session brought its own
  int64_t stepsRecorded_ = 0;
  bool bruteForce_;
  std::mutex busy_;
  std::atomic<int> waiting_{0};  // threads waiting in Lock()
  bool running_ = false;         // a run() is under way (read and written under the interpreter lock)
  std::thread::id runner_;       // the thread inside it
  std::unique_ptr<ImageCanvas> image_;  // made when the first picture is wanted; outlives the driver
  std::unique_ptr<HeadlessDriver> driver_;
  Measurer measurer_;
};

// A method that refuses a World whose __init__ never ran (World.__new__(World)): such
// an object has room for a PyWorld but none was ever made in it.
PyWorld& MadeWorld(py::handle self) {
  auto* inst = reinterpret_cast<py::detail::instance*>(self.ptr());
  if (!inst->get_value_and_holder().holder_constructed())
    throw py::type_error("this World was never made: create it with swarmsim.World(seed, ...)");
  return self.cast<PyWorld&>();
}
template <class R, class... A>
auto Made(R (PyWorld::*f)(A...)) {
  return [f](py::handle self, A... args) -> R { return (MadeWorld(self).*f)(std::forward<A>(args)...); };
}
template <class R, class... A>
auto Made(R (PyWorld::*f)(A...) const) {
  return [f](py::handle self, A... args) -> R { return (MadeWorld(self).*f)(std::forward<A>(args)...); };
}

}  // namespace

// Parameter listings as Python lists of dicts.
py::list ParameterDicts(bool controls) {
  py::list out;
  for (const ParameterInfo& p : controls ? ControlParameters() : SettingParameters()) {
    py::dict d;
    d["name"] = p.Name;
    d["kind"] = p.Kind;
    if (!p.Plain.empty()) d["plain"] = p.Plain;
    if (p.HasRange) {
      d["min"] = p.Lo;
      d["max"] = p.Hi;
    }
    if (!p.Items.empty()) d["items"] = p.Items;
    d["default"] = p.Default;
    d["meaning"] = p.Meaning;
    out.append(d);
  }
  return out;
}

// Runs a plan through the swarm-sweep program and reads its merged table.
constexpr const char* kSweepCode = R"(
def sweep(*plan, results="sweep-results", jobs=None, program=None, extra=(), progress=True):
    """Run a sweep plan through swarm-sweep and return the merged table as a pandas DataFrame.

    plan: the plan as swarm-sweep takes it, as words ("--seeds", "1..5", "--vary", "TrackBarRadius=20,40")
    or as one string split like a shell would. results: the results folder (kept between calls, so a
    second call runs only what is missing, and more seeds extend the sweep). jobs: runs at once
    (default: every core). program: the swarm-sweep program (default: $SWARM_SWEEP, the one built beside
    this module, or swarm-sweep on PATH). progress: a tqdm bar of the runs done (in a notebook, its
    widget), or False for none. The table's comments (what made it, each run's command) are in
    DataFrame.attrs, as read_csv gives them. With "--print-commands" (or "--slurm") nothing runs here:
    the printed lines come back as a list. RuntimeError, with swarm-sweep's own words, when the sweep fails."""
    import os, re, shlex, shutil, subprocess
    words = []
    for p in plan:
        words += shlex.split(p) if isinstance(p, str) and len(plan) == 1 else [str(p)]
    if program is None:
        program = os.environ.get("SWARM_SWEEP")
    if program is None:
        beside = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "swarm-sweep")
        program = beside if os.access(beside, os.X_OK) else shutil.which("swarm-sweep")
    if program is None:
        raise RuntimeError("swarm-sweep was not found: pass program=PATH or set SWARM_SWEEP")
    out = os.path.join(results, "sweep.csv")
    bar = None
    printing = "--print-commands" in words or "--slurm" in words
    if progress and not printing:
        try:
            from tqdm.auto import tqdm
            bar = tqdm(unit="run", desc="swarm-sweep")
        except ImportError:
            bar = None
    command = [program] + words + ["--results", results, "--out", out,
                                   "--progress", "lines" if bar is not None else "none"] + list(extra)
    if jobs is not None:
        command += ["--jobs", str(int(jobs))]
    # Calls that run nothing here answer with what swarm-sweep printed, one line an item.
    if printing:
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise RuntimeError("swarm-sweep failed (status %d): %s" % (done.returncode, done.stderr.strip()))
        return done.stdout.splitlines()
    said = []
    with subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True) as child:
        for line in child.stderr:
            done = re.match(r"swarm-sweep: (\d+)/(\d+) runs done", line)
            if done and bar is not None:
                bar.total = int(done.group(2))
                bar.n = int(done.group(1))
                bar.refresh()
            else:
                said.append(line)
        status = child.wait()
    if bar is not None:
        if status == 0 and bar.total:
            bar.n = bar.total  # the runner's last line can come before the last run ends
            bar.refresh()
        bar.close()
    if status != 0:
        raise RuntimeError("swarm-sweep failed (status %d): %s" % (status, "".join(said).strip()))
    return read_csv(out)

def read_table(path):
    """A CSV written by swarm-batch --measure or swarm-sweep, as a pandas DataFrame with its
    "# key: value" comments in DataFrame.attrs."""
    import pandas
    attrs = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.startswith("#"):
                break
            key, sep, value = line[1:].strip().partition(": ")
            if sep:
                attrs[key] = value
    frame = pandas.read_csv(path, comment="#")
    frame.attrs.update(attrs)
    return frame

def read_csv(path):
    """A table written by swarm-batch --measure, swarm-sweep or write_csv, as a pandas DataFrame
    whose attrs hold its "# key: value" lines in order, every value a text; the "# column NAME:"
    lines gather under attrs["columns"] as NAME: meaning. write_csv writes the same file back."""
    import pandas
    attrs = {}
    comments = 0
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.startswith("#"):
                break
            comments += 1
            key, sep, value = line[1:].rstrip("\r\n")[1:].partition(": ")
            if not sep:
                continue
            if key.startswith("column "):
                attrs.setdefault("columns", {})[key[7:]] = value
            else:
                attrs[key] = value
    frame = pandas.read_csv(path, skiprows=comments, keep_default_na=False, na_values=["nan"])
    frame.attrs.update(attrs)
    return frame

def write_csv(frame, path):
    """Write a DataFrame from World.run, sweep or read_csv as swarm-batch writes its tables: the
    attrs as "# key: value" lines (attrs["columns"] as "# column NAME: meaning" lines, in its place),
    then the columns, numbers as swarm-batch prints them (9 significant digits, nan). The file is
    written beside and renamed over path. swarm-batch --rerun PATH runs its command again."""
    import os, tempfile
    lines = []
    for key, value in frame.attrs.items():
        if key == "columns" and isinstance(value, dict):
            lines += ["# column %s: %s\n" % (k, v) for k, v in value.items()]
        else:
            lines.append("# %s: %s\n" % (key, str(value).replace("\n", " ").replace("\r", " ")))
    body = frame.to_csv(index=False, float_format="%.9g", na_rep="nan", lineterminator="\n")
    path = os.fspath(path)
    fd, partial = tempfile.mkstemp(prefix="." + os.path.basename(path) + ".", dir=os.path.dirname(path) or ".")
    try:
        with os.fdopen(fd, "w", encoding="utf-8", newline="") as f:
            f.write("".join(lines) + body)
            f.flush()
            os.fsync(f.fileno())
        os.replace(partial, path)
    except BaseException:
        if os.path.exists(partial):
            os.unlink(partial)
        raise
)";

PYBIND11_MODULE(swarmsim, m) {
  m.doc() =
      "The swarm simulation without a window: the same world, controls and step as swarm-batch, "
      "so the same seed and script give the same results.";
  m.attr("__version__") = SWARM_VERSION;
  py::list measureNames;
  for (const MeasureInfo& info : kMeasureInfo) measureNames.append(std::string(info.Column));
  m.attr("MEASURES") = py::tuple(measureNames);
  m.def("controls", [] { return ParameterDicts(true); },
        "Every control World.control operates: name, kind, min/max or items, default (its value at start-up) "
        "and meaning (its tooltip), as swarm-batch --list-controls --json gives them.");
  m.def("settings", [] { return ParameterDicts(false); },
        "Every setting World.set takes: name, kind, min/max, default and meaning, as swarm-batch "
        "--list-settings --json gives them.");
  py::exec(kSweepCode, m.attr("__dict__"));

  py::class_<PyWorld>(m, "World")
      .def(py::init<int64_t, int64_t, int64_t, bool, bool, int64_t>(), py::arg("seed"), py::arg("width") = 900,
           py::arg("height") = 900, py::arg("picture") = false, py::arg("brute_force") = false,
           py::arg("max_agents") = kDefaultCapacity,
           "A world started as swarm-batch --seed SEED --world WIDTHxHEIGHT [--max-agents N] starts it; "
           "max_agents (3..1000000, default 700) is the most agents it takes. With picture=True "
           "every step draws from the start, so picture() equals swarm-batch --image; otherwise drawing "
           "starts at the first picture().")
      .def("control", Made(&PyWorld::Control), py::arg("name"), py::arg("value") = py::none(),
           "Operate a control by name, running its handler (swarm-batch --control NAME[=VALUE]). "
           "ValueError for an unknown name or a value the control cannot take. Run and auto-run "
           "start no endless run here (as in swarm-batch): step(n) makes the steps.")
      .def("set", Made(&PyWorld::Set), py::arg("name"), py::arg("value"),
           "Set a setting or counter by name (swarm-batch --set NAME=VALUE). ValueError when refused.")
      .def("step", Made(&PyWorld::Step), py::arg("n") = 1,
           "Run n steps (swarm-batch --steps N), without holding the interpreter lock.")
      .def("agents", Made(&PyWorld::Agents), py::arg("exact") = false,
           "The live agents as NumPy arrays, copied: x, y, z, dx, dy, dz (float64, or the exact "
           "long double with exact=True), colour (0x00BBGGRR), alive.")
      .def("measures", Made(&PyWorld::Measures),
           "The measures of the flock, as swarm-batch --measure writes them, and the agents counted.")
      .def("dump", Made(&PyWorld::Dump), "The text swarm-batch --dump writes.")
      .def("dump3d", Made(&PyWorld::DumpWithDepth), "The text swarm-batch --dump3d writes (with DZ).")
      .def(
          "run", Made(&PyWorld::Run), py::arg("steps"), py::arg("every") = 1,
          py::arg("measures") = py::none(), py::arg("group_distance") = 0.0,
          "Run steps, measuring every `every` steps (as swarm-batch --measure --every), and return a pandas "
          "DataFrame: a step column and a column per measure (all of swarmsim.MEASURES, or those named), "
          "a row per sample (the first the state before the first step), then rule, space and population, "
          "the columns of swarm-batch --measure. DataFrame.attrs holds what made it, every value a text: the "
          "program, the swarm-batch command that makes the same table (this world's whole script from its "
          "creation), seed, world, steps, every, the SHA-256 of each file read (\"read PATH\"), each value "
          "that differs from a plain start, the group distance, and each column's meaning under \"columns\". "
          "swarmsim.write_csv keeps them in the file; swarm-batch --rerun makes the table again.")
      .def("load_population", Made(&PyWorld::LoadPopulation), py::arg("path"),
           "Load a population file as the panel's \"Open\" does (one step runs). OSError when it "
           "cannot be read, ValueError when it holds less than it should; either way nothing changes.")
      .def("save_population", Made(&PyWorld::SavePopulation), py::arg("path"),
           "Save the population file as the panel's \"Save\" does. OSError when it cannot be written.")
      .def("save_session", Made(&PyWorld::SaveSession), py::arg("path"),
           "Save the whole state as swarm-batch --save-session does. OSError when it cannot be written.")
      .def("load_session", Made(&PyWorld::LoadSession), py::arg("path"),
           "Continue from a session file as swarm-batch --load-session does (no step runs). OSError when "
           "it cannot be read, ValueError when it does not fit this world; either way nothing changes.")
      .def("picture", Made(&PyWorld::Picture), "The display bitmap as a height x width x 3 uint8 RGB array.")
      .def_property_readonly("script", Made(&PyWorld::Script),
                             "This world's script so far as the swarm-batch command that makes it again: the "
                             "seed, the world, then every control, setting, step and file in order.")
      .def_property_readonly(
          "step_count", Made(&PyWorld::StepCount),
          "Steps run since the last reset. While another thread runs step(n) on this world, "
          "this waits for the batch of at most 64 steps under way, not for the whole call.")
      .def_property_readonly("seed", Made(&PyWorld::Seed),
                             "The seed the run started from (or the session's).")
      .def_property_readonly("width", Made(&PyWorld::width))
      .def_property_readonly("height", Made(&PyWorld::height));
}
