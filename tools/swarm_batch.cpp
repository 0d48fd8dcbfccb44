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
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/atomic_file.h"
#include "io/number_text.h"
#include "qtcanvas/image_canvas.h"
#include "render/null_canvas.h"
#include "measure/measure_csv.h"
#include "measure/measures.h"
#include "ui/form.h"
#include "ui/headless_platform.h"
#include "ui/settings_registry.h"

namespace {

using namespace swarm;

// The headless platform, but a file dialog answers with the name an option gave,
// and while an option runs its handler, the errors shown are kept for that option to report.
class BatchPlatform : public HeadlessPlatform {
 public:
  // image is null when nothing in the run reads the picture.
  explicit BatchPlatform(ImageCanvas* image) : image_(image) {}
  std::optional<std::string> fileAnswer;     // the next file dialog's answer; cancel when empty
  std::vector<std::string>* kept = nullptr;  // where errors and messages go instead of stderr

  std::optional<std::string> AskSaveFileName(const FileDialogOptions&) override {
    return std::exchange(fileAnswer, {});
  }
  std::optional<std::string> AskOpenFileName(const FileDialogOptions&) override {
    return std::exchange(fileAnswer, {});
  }
  std::string SaveBitmap(const std::string& path) override {
    if (!image_) return "the picture is not drawn in this run";
    return image_->SaveBmp(path);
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

  ImageCanvas* image_;
};

// Clicks a file button of the form with path as the dialog's answer; the errors it
// showed, joined, or an empty string.
std::string ClickWithFile(BatchPlatform& platform, Button& button, const std::string& path) {
  std::vector<std::string> shown;
  platform.fileAnswer = path;
  platform.kept = &shown;
  button.Click();
  platform.kept = nullptr;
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
  std::cout << "usage: swarm-batch [--seed N] [--world WxH] [--brute-force] [--always-draw] [SCRIPT...]\n"
               "  (the global options come before every script option)\n"
               "  --brute-force          the reference paths: every pair scanned, every shape\n"
               "                         painted by QPainter (same results, slower)\n"
               "  --always-draw          draw the picture even when nothing in the script reads it\n"
               "                         (by default such a run skips drawing; same results)\n"
               "script options, run in the order given:\n"
               "  --set NAME=VALUE       set a setting or counter by name\n"
               "  --control NAME[=VALUE] operate a control by name, running its handler\n"
               "  --steps N              run N steps\n"
               "  --dump FILE            write index X Y Z DX DY of each live agent\n"
               "  --save FILE            save the population file, as the panel's \"Save\" does\n"
               "  --load FILE            load a population file, as the panel's \"Open\" does\n"
               "                         (what it read stays loaded, and one step runs, even on an error)\n"
               "  --image FILE           write the display bitmap as BMP\n"
               "  --time                 print the steps per second of the steps run so far\n"
               "run options, anywhere in the script, for the whole run:\n"
               "  --measure FILE         write the measures of the flock as CSV to FILE (- for standard\n"
               "                         output); rows go to FILE.partial until the run ends\n"
               "  --every N              one measure row every N steps run by --steps (default 1)\n"
               "SIGINT and SIGTERM finish the step under way and close the measure file properly.\n";
}

// The most steps one --steps runs: a larger count is a typing error, not a run.
constexpr int64_t kMaxSteps = INT32_MAX;
constexpr int32_t kMaxWorldSide = 16384;

// The global options, which set up the run before any script option: given later
// they would change nothing that has already happened.
bool IsGlobalOption(const std::string& a) {
  return a == "--seed" || a == "--world" || a == "--brute-force" || a == "--always-draw";
}

std::string WriteDump(const World& w, const std::string& path) {
  std::string text;
  char line[256];
  for (int32_t i = 0; i < w.Population && i < kSlotCount; ++i) {
    const Agent& a = w.AgentTable[i];
    const int n = std::snprintf(line, sizeof line, "%d %.21Lg %.21Lg %.21Lg %.21Lg %.21Lg\n", i, a.X, a.Y, a.Z,
                                a.DX, a.DY);
    text.append(line, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof line) - 1)));
  }
  return WriteFileAtomically(path, text);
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

std::string OperateControl(TForm1& form, const std::string& name, const std::optional<std::string>& value) {
  Control* c = form.Find(name);
  if (!c) return "no control named " + name;
  // Only what the panel itself can select: the slider's range, an existing item.
  int64_t v = 0;
  auto needInt = [&](int64_t lo, int64_t hi) { return value && ParseIntIn(*value, lo, hi, &v); };
  auto refused = [&](const char* what, int64_t lo, int64_t hi) {
    return name + "=" + value.value_or("") + ": " + what + " must be a whole number in " + RangeText(lo, hi);
  };
  switch (c->Kind()) {
    case ControlKind::TrackBar: {
      auto* bar = static_cast<TrackBar*>(c);
      const int64_t hi = std::max(bar->Min, bar->Max);
      if (!needInt(bar->Min, hi)) return refused("the position", bar->Min, hi);
      bar->SetPosition(static_cast<int32_t>(v));
      return {};
    }
    case ControlKind::RadioGroup: {
      auto* group = static_cast<RadioGroup*>(c);
      const int64_t last = static_cast<int64_t>(group->Items.size()) - 1;
      if (last < 0) return name + " has no items";
      if (!needInt(0, last)) return refused("the item index", 0, last);
      group->SetItemIndex(static_cast<int32_t>(v));
      return {};
    }
    case ControlKind::Edit:
      if (!value) return "an edit box needs a text";
      static_cast<EditBox*>(c)->SetText(*value);
      return {};
    case ControlKind::Button:
    case ControlKind::Panel:
      if (value) return "a button takes no value";
      static_cast<Button*>(c)->Click();
      return {};
    case ControlKind::Timer:
      if (value) return "a timer takes no value";
      static_cast<Timer*>(c)->Fire();
      return {};
    default:
      return name + " cannot be operated";
  }
}

// Takes --measure FILE and --every N out of the script: they hold for the whole run,
// wherever they stand. The values of the other options are passed over untouched.
std::string TakeMeasureOptions(std::vector<std::string>& args, size_t from, std::optional<std::string>& file,
                               int64_t& every) {
  static const char* const kTakesValue[] = {"--set", "--control", "--steps", "--dump", "--save", "--load", "--image"};
  std::vector<std::string> kept(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(from));
  for (size_t k = from; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (a == "--measure" || a == "--every") {
      if (k + 1 >= args.size())
        return a + ": " + (a == "--measure" ? "needs a file name, or - for standard output" : "needs a number");
      const std::string& v = args[++k];
      if (a == "--measure") {
        if (file) return a + ": given twice";
        file = v;
      } else if (!ParseIntIn(v, 1, INT32_MAX, &every)) {
        return a + ": needs a whole number of steps, 1 or more";
      }
      continue;
    }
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
    } else if (a == "--set" || a == "--steps" || a == "--dump" || a == "--save" || a == "--load") {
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
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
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
  if (const std::string error = TakeMeasureOptions(args, i, measureFile, measureEvery); !error.empty()) {
    std::cerr << "swarm-batch: " << error << "\n";
    return 2;
  }

  auto world = std::make_unique<World>();
  world->BruteForceScan = bruteForce;
  // Without a reader the picture is neither allocated nor drawn.
  std::unique_ptr<ImageCanvas> image;
  NullCanvas blank;
  if (alwaysDraw || ScriptReadsPicture(args, i)) {
    image = std::make_unique<ImageCanvas>(width, height);
    image->SetStencils(!bruteForce);
  } else {
    world->PictureUnread = true;
  }
  Canvas& canvas = image ? static_cast<Canvas&>(*image) : blank;
  BatchPlatform platform(image.get());
  TForm1 form(*world, canvas, platform);
  form.Start(width, height, seed);

  int64_t stepsRun = 0;
  double secondsRun = 0;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  MeasureCsv measureCsv;  // closed, and so put in place, on every way out
  Measurer measurer;
  long long stepsMeasured = 0;
  if (measureFile) {
    if (const std::string error = measureCsv.Open(*measureFile); !error.empty()) return Fail("--measure", error);
  }
  for (; i < args.size(); ++i) {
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
      }
      secondsRun += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      stepsRun += n;
    } else if (a == "--dump") {
      auto v = value();
      if (!v) return Fail(a, "needs a file name");
      const std::string error = WriteDump(*world, *v);
      if (!error.empty()) return Fail(a, *v + ": " + error);
    } else if (a == "--save" || a == "--load") {
      auto v = value();
      if (!v) return Fail(a, "needs a file name");
      Button& button = form.Btn(a == "--save" ? "ButtonSavePopulation" : "ButtonOpenPopulation");
      const std::string error = ClickWithFile(platform, button, *v);
      if (!error.empty()) return Fail(a, error);
    } else if (a == "--image") {
      auto v = value();
      if (!v) return Fail(a, "needs a file name");
      const std::string error = platform.SaveBitmap(*v);
      if (!error.empty()) return Fail(a, *v + ": " + error);
    } else if (a == "--time") {
      const double rate = secondsRun > 0 ? stepsRun / secondsRun : 0;
      std::printf("steps %lld  seconds %.3f  steps/s %.1f\n", static_cast<long long>(stepsRun), secondsRun,
                  rate);
    } else if (IsGlobalOption(a)) {
      return Fail(a, "must come before the script options (--set, --control, --steps, ...)");
    } else {
      return Fail(a, "unknown option (see --help)");
    }
    if (stopSignal != 0) break;
  }
  if (const std::string error = measureCsv.Close(); !error.empty()) return Fail("--measure", error);
  return stopSignal != 0 ? 128 + stopSignal : 0;
}
