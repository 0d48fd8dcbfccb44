// swarm-batch: the simulation without a window. Global options first
// (--seed, --world, --brute-force, --always-draw; refused after a script option), then start-up exactly as the program does
// it, then the remaining options in the order given, as a script.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch_picture/batch_picture.h"
#include "io/atomic_file.h"
#include "io/number_text.h"
#include "render/null_canvas.h"
#include "measure/measure_csv.h"
#include "measure/measures.h"
#include "ui/form.h"
#include "ui/gestures.h"
#include "ui/headless_platform.h"
#include "ui/journal.h"
#include "ui/parameter_list.h"
#include "ui/provenance.h"
#include "ui/script_control.h"
#include "ui/settings_registry.h"

namespace {

using namespace swarm;

// The headless platform, but a file dialog answers with the name an option gave,
// while an option runs its handler, the errors shown are kept for that option to report,
// and a handler letting messages run is handed the options journalled at that pump.
class BatchPlatform : public HeadlessPlatform {
 public:
  // picture is null when nothing in the run reads the picture.
  explicit BatchPlatform(BatchPicture* picture) : picture_(picture) {}
  std::optional<std::string> fileAnswer;     // the next file dialog's answer; cancel when empty
  std::vector<std::string>* kept = nullptr;  // where errors and messages go instead of stderr

  // An option under way (innermost last): the options waiting for its handler's pumps.
  struct PumpFrame {
    const std::deque<ReplayItem>* items;  // in the order of their pumps
    size_t next = 0;                      // the first not yet delivered
    int32_t pumps = 0;                    // the pumps its handler has made so far
  };
  std::vector<PumpFrame> frames;
  std::function<int(const ReplayItem&)> runItem;  // runs an option: -1, or the exit status it failed with
  int failed = -1;                                // the status of a delivered option that failed

  // Counts the pump and delivers what the window got there. After a failure nothing
  // more is delivered; the handler under way finishes and the run ends with it.
  void ProcessMessages() override {
    if (frames.empty() || failed >= 0) return;
    const size_t f = frames.size() - 1;  // runItem pushes frames of its own: no reference held
    const int32_t pump = ++frames[f].pumps;
    while (failed < 0 && frames[f].next < frames[f].items->size() &&
           (*frames[f].items)[frames[f].next].Pump == pump) {
      failed = runItem((*frames[f].items)[frames[f].next++]);
    }
  }

  std::optional<std::string> AskSaveFileName(const FileDialogOptions&) override {
    return std::exchange(fileAnswer, {});
  }
  std::optional<std::string> AskOpenFileName(const FileDialogOptions&) override {
    return std::exchange(fileAnswer, {});
  }
  std::string SaveBitmap(const std::string& path) override {
    if (!picture_) return "the picture is not drawn in this run";
    return picture_->SaveBmp(path);
  }
  void ShowError(const std::string& message) override { Show(message); }
  void ShowMessage(const std::string& message) override { Show(message); }

 private:
  void Show(const std::string& message) {
    if (kept) {
      kept->push_back(message);
    } else {
      std::cerr << "swarm-batch: " << message << "\n";
    }
  }

  BatchPicture* picture_;
};

// Clicks a file button of the form with path as the dialog's answer; the errors it
// showed, joined, or an empty string.
std::string ClickWithFile(BatchPlatform& platform, Button& button, const std::string& path) {
  std::vector<std::string> shown;
  platform.fileAnswer = path;
  std::vector<std::string>* outer = std::exchange(platform.kept, &shown);
  button.Click();
  platform.kept = outer;
  platform.fileAnswer.reset();
  std::string joined;
  for (const std::string& m : shown) joined += (joined.empty() ? "" : " ") + m;
  return joined;
}

int Fail(const std::string& option, const std::string& reason) {
  std::cerr << "swarm-batch: " << option << ": " << reason << "\n";
  return 2;
}

void Usage() {
  std::cout << "usage: swarm-batch [--seed N] [--world WxH] [--brute-force] [--always-draw] [--group-distance D]\n"
               "                   [SCRIPT...]\n"
               "       swarm-batch --list-controls|--list-settings [--json|--markdown]\n"
               "       swarm-batch --version\n"
               "  (the global options come before every script option)\n"
               "  --list-controls        every control --control operates: kind, values, value at start-up\n"
               "                         and what it does; --list-settings the same for --set\n"
               "  --group-distance D     the distance that links agents into \"groups\" in --measure\n"
               "                         (default: the sight radius)\n"
               "  --brute-force          the reference paths: every pair scanned, every shape\n"
               "                         painted by QPainter (same results, slower)\n"
               "  --always-draw          draw the picture even when nothing in the script reads it\n"
               "                         (by default such a run skips drawing; same results)\n"
               "script options, run in the order given:\n"
               "  --set NAME=VALUE       set a setting or counter by name\n"
               "  --control NAME[=VALUE] operate a control by name, running its handler\n"
               "  --steps N              run N steps\n"
               "  --dump FILE            write index X Y Z DX DY of each live agent\n"
               "  --dump3d FILE          write index X Y Z DX DY DZ of each live agent\n"
               "  --save FILE            save the population file, as the panel's \"Save\" does\n"
               "  --load FILE            load a population file, as the panel's \"Open\" does\n"
               "                         (what it read stays loaded, and one step runs, even on an error)\n"
               "  --load-partial FILE    the same, but a file read only in part (or not at all) is not\n"
               "                         an error: the reader's message goes to stderr and the script goes\n"
               "                         on, as the window did (a replay writes it for such a load)\n"
               "  --image FILE [--scale K]  write the display as a picture, its kind by the\n"
               "                         extension: .png, .svg, else BMP; K 1 to 4 (default 1) draws\n"
               "                         the agents anew K times larger (1x BMP and PNG: the bitmap)\n"
               "  --time                 print the steps per second of the steps run so far\n"
               "  --save-session FILE    save the whole state (world, panel, picture) as a session file\n"
               "  --load-session FILE    continue from a session file, as the menu's \"Open Session...\"\n"
               "  --run N                a run of the window's loop for N passes (a run counts each step\n"
               "                         twice and clears the stop request when it starts)\n"
               "  --pass N               N more passes of the run under way\n"
               "                         (a handler that starts a run, such as --control ButtonRun or\n"
               "                         RadioGroupAuto, only clears the stop request: its passes are these)\n"
               "  --gesture G@X,Y        a press on the display at (X, Y): G names the keys and buttons\n"
               "                         held (left, ctrl-left, shift-left, alt-left, middle, shift-middle,\n"
               "                         ctrl-middle) or is the mouse state code; panel-down@X,Y and\n"
               "                         panel-up press and release on the panel\n"
               "  --cursor X,Y           the pointer moved to (X, Y) on the display\n"
               "  --key K                an arrow key: Left, Right, Up or Down\n"
               "  --menu NAME            a pop-up menu item by name: Reset1\n"
               "  --pump K OPTION        OPTION arrives while the handler of the option before it lets\n"
               "                         messages run for the K-th time (one --pump per handler under way,\n"
               "                         outermost first); the window's replays write these\n"
               "run options, anywhere in the script, for the whole run:\n"
               "  --measure FILE         write the measures of the flock as CSV to FILE (- for standard\n"
               "                         output); rows go to FILE.partial until the run ends\n"
               "  --every N              one measure row every N steps run by --steps (default 1)\n"
               "                         The file starts with \"#\" lines: the program, the command, seed,\n"
               "                         world, steps, the values that differ from a plain start, and each\n"
               "                         column's definition (pandas: read_csv(FILE, comment=\"#\"))\n"
               "  --record FILE [--every N] [--fps F]\n"
               "                         a film of the display bitmap, one frame every N steps\n"
               "                         (default 1) at F frames per second (default 30): .mp4 (H.264),\n"
               "                         .webm (VP9) or .mkv (FFV1, lossless) through ffmpeg; any other\n"
               "                         name is a folder of numbered PNG frames. Without ffmpeg the\n"
               "                         frames go to FILE.frames/ and the run ends with status 2\n"
               "  (an --every directly after --measure FILE or --record FILE is that option's own)\n"
               "SIGINT and SIGTERM finish the step under way and close the measure file and the film properly.\n"
               "the measures (--measure columns):\n";
  for (const MeasureInfo& info : kMeasureInfo) std::cout << "  " << info.Column << ": " << info.Meaning << "\n";
}

// The most steps one --steps runs: a larger count is a typing error, not a run.
constexpr int64_t kMaxSteps = INT32_MAX;
constexpr int32_t kMaxWorldSide = 16384;

// The global options, which set up the run before any script option: given later
// they would change nothing that has already happened.
bool IsGlobalOption(const std::string& a) {
  return a == "--seed" || a == "--world" || a == "--brute-force" || a == "--always-draw" || a == "--group-distance";
}

// The steps the script's --steps options add up to.
std::string ScriptSteps(const std::vector<std::string>& args, size_t from) {
  int64_t total = 0;
  for (size_t k = from; k + 1 < args.size(); ++k) {
    int64_t n = 0;
    if (args[k] == "--steps" && ParseIntIn(args[k + 1], 0, INT32_MAX, &n)) total += n;
  }
  return std::to_string(total);
}

// Reads "WIDTHxHEIGHT", each side 1..kMaxWorldSide.
bool ParseWorld(const std::string& s, int32_t* width, int32_t* height) {
  const size_t x = s.find('x');
  if (x == std::string::npos) return false;
  int64_t w = 0, h = 0;
  if (!ParseIntIn(std::string_view(s).substr(0, x), 1, kMaxWorldSide, &w) ||
      !ParseIntIn(std::string_view(s).substr(x + 1), 1, kMaxWorldSide, &h))
    return false;
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return true;
}

struct RecordOptions {
  std::optional<std::string> file;
  int64_t every = 1;
  int64_t fps = kBatchDefaultFps;
};

// Takes --measure FILE, --record FILE, --fps F and --every N out of the script: they
// hold for the whole run, wherever they stand. An --every (or --fps) directly after
// --record FILE is the film's; any other --every is the measure's. The values of the
// other options are passed over untouched.
// The script options that take a value.
constexpr const char* kTakesValue[] = {"--set",          "--control", "--steps",   "--dump",   "--save", "--dump3d",
                                       "--load",         "--image",   "--scale",   "--save-session",
                                       "--load-session", "--run",     "--gesture", "--cursor", "--key",
                                       "--menu",         "--pass",    "--load-partial", "--pump"};

// How many values follow the option at args[k]: --image may be followed by --scale K,
// and a global option out of place still takes its value along.
size_t ScriptOptionValues(const std::vector<std::string>& args, size_t k) {
  const std::string& a = args[k];
  if (a == "--image") return k + 2 < args.size() && args[k + 2] == "--scale" ? 3 : 1;
  if (a == "--seed" || a == "--world" || a == "--group-distance") return 1;
  for (const char* option : kTakesValue)
    if (a == option) return 1;
  return 0;
}

std::string TakeMeasureOptions(std::vector<std::string>& args, size_t from, std::optional<std::string>& file,
                               int64_t& every, RecordOptions& record) {
  std::vector<std::string> kept(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(from));
  std::string owner;  // the run option the options just taken belong to
  for (size_t k = from; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (a == "--measure" || a == "--record" || a == "--every" || a == "--fps") {
      if (k + 1 >= args.size())
        return a + ": " + (a == "--measure" ? "needs a file name, or - for standard output"
                           : a == "--record" ? "needs a film or folder name"
                                             : "needs a number");
      const std::string& v = args[++k];
      if (a == "--measure" || a == "--record") {
        std::optional<std::string>& target = a == "--measure" ? file : record.file;
        if (target) return a + ": given twice";
        target = v;
        owner = a;
      } else if (a == "--fps") {
        if (owner != "--record") return a + ": must follow --record FILE";
        if (!ParseIntIn(v, 1, 1000, &record.fps)) return a + ": needs a whole number of frames per second in " + RangeText(1, 1000);
      } else if (!ParseIntIn(v, 1, INT32_MAX, owner == "--record" ? &record.every : &every)) {
        return a + ": needs a whole number of steps, 1 or more";
      }
      continue;
    }
    owner.clear();
    kept.push_back(a);
    for (const char* option : kTakesValue) {
      if (a == option && k + 1 < args.size()) {
        kept.push_back(args[++k]);
        break;
      }
    }
  }
  args = std::move(kept);
  return {};
}

// Reads "X,Y", each any 32-bit value.
bool ParsePoint(std::string_view s, int32_t* x, int32_t* y) {
  const size_t comma = s.find(',');
  int64_t a = 0, b = 0;
  if (comma == std::string_view::npos || !ParseIntIn(s.substr(0, comma), INT32_MIN, INT32_MAX, &a) ||
      !ParseIntIn(s.substr(comma + 1), INT32_MIN, INT32_MAX, &b))
    return false;
  *x = static_cast<int32_t>(a);
  *y = static_cast<int32_t>(b);
  return true;
}

// --gesture G@X,Y, panel-down@X,Y or panel-up, as the window delivers it.
std::string PressGesture(TForm1& form, const std::string& v) {
  if (v == "panel-up") {
    form.GroupBoxControlsMouseUp();
    return {};
  }
  const size_t at = v.find('@');
  int32_t x = 0, y = 0, code = 0;
  if (at == std::string::npos || !ParsePoint(std::string_view(v).substr(at + 1), &x, &y))
    return v + ": needs G@X,Y (a gesture and a point) or panel-up";
  const std::string name = v.substr(0, at);
  if (name == "panel-down") {
    form.GroupBoxControlsMouseDown(x, y);
  } else if (ParseGestureName(name, &code)) {
    form.PaintBox1MouseDown(code, x, y);
  } else {
    return name + ": not a gesture (keys and buttons joined by '-': shift, alt, ctrl, left, right, middle, double)";
  }
  return {};
}

// Whether a control's handler may read the picture (save or record it): by its name,
// erring on the side of reading.
bool ControlReadsPicture(const std::string& nameAndValue) {
  std::string name = nameAndValue.substr(0, nameAndValue.find('='));
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name == "buttonsavepopulation" || name == "buttonopenpopulation") return false;
  for (const char* word : {"image", "picture", "bitmap", "record", "film", "save", "shot"})
    if (name.find(word) != std::string::npos) return true;
  return false;
}

// Whether anything in the script reads the picture. Decided before the run: a
// picture not drawn cannot be made up later (trails keep every step), so every
// option not known to leave the picture alone counts as reading it.
bool ScriptReadsPicture(const std::vector<std::string>& args, size_t from) {
  for (size_t k = from; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (a == "--control") {
      if (k + 1 < args.size() && ControlReadsPicture(args[k + 1])) return true;
      ++k;
    } else if (a == "--set" || a == "--steps" || a == "--dump" || a == "--dump3d" || a == "--save" || a == "--load" ||
               a == "--load-partial" || a == "--pump") {
      ++k;
    } else if (a != "--time") {
      return true;
    }
  }
  return false;
}

// Set by SIGINT or SIGTERM: the run stops after the step under way.
volatile std::sig_atomic_t stopSignal = 0;
extern "C" void OnStopSignal(int signal) { stopSignal = signal; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  uint32_t seed = static_cast<uint32_t>(std::time(nullptr));
  int32_t width = 900, height = 900;
  bool bruteForce = false;
  bool alwaysDraw = false;
  double groupDistance = 0;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    }
    if (a == "--version") {
      std::printf("swarm-batch %s\n", SWARM_VERSION);
      return 0;
    }
    if (a == "--list-controls" || a == "--list-settings") {
      std::string text;
      const std::string format = i + 1 < args.size() ? args[i + 1] : "";
      if (i + 2 < args.size() || !ParameterListing(a == "--list-controls", format, &text))
        return Fail(a, "takes only --json or --markdown after it");
      std::cout << text;
      return std::cout.flush() ? 0 : 1;
    }
    if (a == "--group-distance") {
      Real d = 0;
      if (i + 1 >= args.size() || !ParseReal(args[i + 1], &d) || !(d > 0) || !(d < 1e9))
        return Fail(a, "needs a distance in pixels above 0");
      groupDistance = static_cast<double>(d);
      ++i;
      continue;
    }
    if (a == "--seed") {
      int64_t v = 0;
      if (i + 1 >= args.size() || !ParseIntIn(args[i + 1], 0, UINT32_MAX, &v))
        return Fail(a, "needs a whole number in " + RangeText(0, UINT32_MAX));
      seed = static_cast<uint32_t>(v);
      ++i;
    } else if (a == "--brute-force") {
      bruteForce = true;
    } else if (a == "--always-draw") {
      alwaysDraw = true;
    } else if (a == "--world") {
      if (i + 1 >= args.size() || !ParseWorld(args[i + 1], &width, &height))
        return Fail(a, "needs WIDTHxHEIGHT, each in " + RangeText(1, kMaxWorldSide));
      ++i;
    } else {
      break;
    }
  }

  std::optional<std::string> measureFile;
  int64_t measureEvery = 1;
  RecordOptions record;
  if (const std::string error = TakeMeasureOptions(args, i, measureFile, measureEvery, record); !error.empty()) {
    std::cerr << "swarm-batch: " << error << "\n";
    return 2;
  }

  auto world = std::make_unique<World>();
  world->BruteForceScan = bruteForce;
  // Without a reader the picture is neither allocated nor drawn, and the
  // module that draws it (and the GUI libraries under it) is never loaded.
  std::unique_ptr<BatchPicture> picture;
  NullCanvas blank;
  if (alwaysDraw || record.file || ScriptReadsPicture(args, i)) {
    std::string error;
    picture = LoadBatchPicture(width, height, !bruteForce, &error);
    if (!picture) {
      std::cerr << "swarm-batch: " << error << "\n";
      return 2;
    }
  } else {
    world->PictureUnread = true;
  }
  Canvas& canvas = picture ? picture->Bitmap() : static_cast<Canvas&>(blank);
  BatchPlatform platform(picture.get());
  TForm1 form(*world, canvas, platform);
  // Nothing would ever stop a run loop here: its passes are --run and --pass.
  form.RunPassesReplayed = true;
  form.Start(width, height, seed);

  int64_t stepsRun = 0;
  double secondsRun = 0;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  MeasureCsv measureCsv;  // closed, and so put in place, on every way out
  Measurer measurer;
  measurer.SetGroupDistance(groupDistance);
  long long stepsMeasured = 0;
  // Written with the first row, so the values are those the measured steps ran with.
  measureCsv.Provenance = [&, scriptStart = i] {
    RunOrigin origin{std::string("swarm-batch ") + SWARM_VERSION, {"swarm-batch"}, seed, width, height, {}};
    origin.Command.insert(origin.Command.end(), argv + 1, argv + argc);
    origin.Steps = ScriptSteps(args, scriptStart);
    return CommentLines(ProvenanceFields(origin, form, *world)) + MeasureCsv::ColumnComments(groupDistance);
  };
  if (measureFile) {
    if (const std::string error = measureCsv.Open(*measureFile); !error.empty()) return Fail("--measure", error);
  }
  // The film is closed, and so put in place, on every way out (with the picture).
  long long stepsRecorded = 0;
  if (record.file) {
    if (const std::string error = picture->OpenFilm(*record.file, static_cast<int>(record.fps)); !error.empty())
      return Fail("--record", error);
    if (const std::string problems = picture->FilmProblems(); !problems.empty())
      std::cerr << "swarm-batch: --record: " << problems << "\n";
  }
  // Runs the script option at args[i]; leaves i on its last value. -1 to go on, else
  // the exit status.
  constexpr int kGoOn = -1;
  auto runOption = [&](const std::vector<std::string>& args, size_t& i) -> int {
    const std::string& a = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (a == "--set") {
      auto v = value();
      if (!v) return Fail(a, "needs NAME=VALUE");
      const size_t eq = v->find('=');
      if (eq == std::string::npos) return Fail(a, "needs NAME=VALUE");
      const std::string error = SetSettingByName(*world, v->substr(0, eq), v->substr(eq + 1));
      if (!error.empty()) return Fail(a, error);
    } else if (a == "--control") {
      auto v = value();
      if (!v) return Fail(a, "needs NAME or NAME=VALUE");
      const size_t eq = v->find('=');
      std::optional<std::string> arg;
      if (eq != std::string::npos) arg = v->substr(eq + 1);
      const std::string error = OperateControl(form, v->substr(0, eq), arg);
      if (!error.empty()) return Fail(a, error);
    } else if (a == "--steps") {
      auto v = value();
      int64_t n = 0;
      if (!v || !ParseIntIn(*v, 0, kMaxSteps, &n))
        return Fail(a, (v ? *v + ": " : std::string()) + "needs a whole number of steps in " + RangeText(0, kMaxSteps));
      const auto start = std::chrono::steady_clock::now();
      for (int64_t k = 0; k < n && stopSignal == 0; ++k) {
        form.ButtonStepClick();
        if (measureCsv.IsOpen() && ++stepsMeasured % measureEvery == 0) {
          const std::string error = measureCsv.Write(*world, measurer.Measure(*world));
          if (!error.empty()) return Fail("--measure", error);
        }
        if (picture && picture->FilmOpen() && ++stepsRecorded % record.every == 0) picture->AddFrame();
      }
      secondsRun += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      stepsRun += n;
    } else if (a == "--dump" || a == "--dump3d") {
      auto v = value();
      if (!v) return Fail(a, "needs a file name");
      const std::string error =
          WriteFileAtomically(*v, a == "--dump" ? DumpText(*world) : DumpTextWithDepth(*world));
      if (!error.empty()) return Fail(a, *v + ": " + error);
    } else if (a == "--save" || a == "--load" || a == "--load-partial") {
      auto v = value();
      if (!v) return Fail(a, "needs a file name");
      Button& button = a == "--save" ? form.Ui().ButtonSavePopulation : form.Ui().ButtonOpenPopulation;
      const std::string error = ClickWithFile(platform, button, *v);
      if (!error.empty() && a != "--load-partial") return Fail(a, error);
      // The window keeps what it read and goes on after showing the message; so does this.
      if (!error.empty()) std::cerr << "swarm-batch: " << a << ": " << error << "\n";
    } else if (a == "--image") {
      auto v = value();
      if (!v) return Fail(a, "needs a file name");
      int64_t scale = 1;
      if (i + 1 < args.size() && args[i + 1] == "--scale") {
        ++i;
        if (i + 1 >= args.size() || !ParseIntIn(args[i + 1], kBatchMinScale, kBatchMaxScale, &scale))
          return Fail("--scale", "needs a whole number in " + RangeText(kBatchMinScale, kBatchMaxScale));
        ++i;
      }
      const std::string error = picture ? picture->SavePicture(*world, *v, static_cast<int>(scale))
                                       : std::string("the picture is not drawn in this run");
      if (!error.empty()) return Fail(a, *v + ": " + error);
    } else if (a == "--scale") {
      return Fail(a, "must follow --image FILE");
    } else if (a == "--save-session" || a == "--load-session") {
      auto v = value();
      if (!v) return Fail(a, "needs a file name");
      const std::string error = a == "--save-session" ? form.SaveSession(*v) : form.OpenSession(*v);
      if (!error.empty()) return Fail(a, *v + ": " + error);
    } else if (a == "--run" || a == "--pass") {
      auto v = value();
      int64_t n = 0;
      if (!v || !ParseIntIn(*v, 0, kMaxSteps, &n))
        return Fail(a, (v ? *v + ": " : std::string()) + "needs a whole number of passes in " + RangeText(0, kMaxSteps));
      // The window's loop clears the stop request when a run starts (a stop-at limit sets it
      // again); further passes of the loop under way leave it as it is.
      if (a == "--run") world->StopRequested = false;
      for (int64_t k = 0; k < n && stopSignal == 0; ++k) form.RunLoopStep();
    } else if (a == "--gesture") {
      auto v = value();
      if (!v) return Fail(a, "needs G@X,Y");
      if (const std::string error = PressGesture(form, *v); !error.empty()) return Fail(a, error);
    } else if (a == "--cursor") {
      auto v = value();
      int32_t x = 0, y = 0;
      if (!v || !ParsePoint(*v, &x, &y)) return Fail(a, "needs X,Y, whole numbers");
      form.PaintBox1MouseMove(x, y);
    } else if (a == "--key") {
      auto v = value();
      const std::string k = v.value_or("");
      const Key key = k == "Left" ? Key::Left : k == "Right" ? Key::Right : k == "Up" ? Key::Up : k == "Down" ? Key::Down : Key::Other;
      if (key == Key::Other) return Fail(a, k + ": needs Left, Right, Up or Down");
      form.FormKeyDown(key);
    } else if (a == "--menu") {
      auto v = value();
      if (v && *v == "Reset1") {
        form.Reset1Click();
      } else {
        return Fail(a, v.value_or("") + ": not a menu item that changes the world (Reset1)");
      }
    } else if (a == "--time") {
      const double rate = secondsRun > 0 ? stepsRun / secondsRun : 0;
      std::printf("steps %lld  seconds %.3f  steps/s %.1f\n", static_cast<long long>(stepsRun), secondsRun,
                  rate);
    } else if (IsGlobalOption(a)) {
      return Fail(a, "must come before the script options (--set, --control, --steps, ...)");
    } else {
      return Fail(a, "unknown option (see --help)");
    }
    return kGoOn;
  };
  // An option with the options delivered at its handler's pumps.
  platform.runItem = [&](const ReplayItem& item) -> int {
    platform.frames.push_back({&item.Pumped});
    size_t k = 0;
    int status = runOption(item.Args, k);
    const BatchPlatform::PumpFrame frame = platform.frames.back();
    platform.frames.pop_back();
    if (status == kGoOn && platform.failed != kGoOn) status = platform.failed;
    if (status == kGoOn && frame.next < frame.items->size()) {
      const ReplayItem& waiting = (*frame.items)[frame.next];
      std::string option;
      for (const std::string& part : item.Args) option += (option.empty() ? "" : " ") + part;
      status = Fail("--pump " + std::to_string(waiting.Pump) + " " + waiting.Args[0],
                    "the handler of " + option + " let messages run " + std::to_string(frame.pumps) +
                        (frame.pumps == 1 ? " time" : " times") + ": not the run this replay was made from");
    }
    return status;
  };
  std::deque<ReplayItem> script;
  if (const std::string error = ReadReplayItems(args, i, ScriptOptionValues, &script); !error.empty()) {
    std::cerr << "swarm-batch: " << error << "\n";
    return 2;
  }
  for (const ReplayItem& item : script) {
    if (const int status = platform.runItem(item); status != kGoOn) return status;
    if (stopSignal != 0) break;
  }
  if (const std::string error = measureCsv.Close(); !error.empty()) return Fail("--measure", error);
  if (picture) {
    if (const std::string error = picture->CloseFilm(); !error.empty()) return Fail("--record", error);
  }
  return stopSignal != 0 ? 128 + stopSignal : 0;
}
