// swarm-batch: the simulation without a window. Global options first (refused after a
// script option), then start-up exactly as the program does it, then the remaining
// options in the order given, as a script. Every option is one row of kOptions.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "batch_picture/batch_picture.h"
#include "build_commit.h"
#include "io/atomic_file.h"
#include "io/number_text.h"
#include "io/output_files.h"
#include "io/sha256.h"
#include "measure/measure_csv.h"
#include "measure/measures.h"
#include "sim/limits.h"
#include "ui/commands.h"
#include "ui/form.h"
#include "ui/headless_driver.h"
#include "ui/journal.h"
#include "ui/parameter_list.h"
#include "ui/provenance.h"
#include "ui/replay_runner.h"

namespace {

using namespace swarm;

// The headless platform, but the errors shown go to standard error as they come, except
// those of a file button clicked for an option, which that option reports; and a handler
// letting messages run is handed the options journalled at that pump.
class BatchPlatform : public HeadlessPlatform {
 public:
  // picture is null when nothing in the run reads the picture.
  explicit BatchPlatform(BatchPicture* picture) : picture_(picture) {}

  ReplayRunner* runner = nullptr;  // the script's, once it runs

  void ProcessMessages() override {
    if (runner) runner->Pump();
  }

  std::string SaveBitmap(const std::string& path) override {
    if (!picture_) return "the picture is not drawn in this run";
    return picture_->SaveBmp(path);
  }

 protected:
  void Show(const std::string& message) override {
    if (Clicking()) {
      HeadlessPlatform::Show(message);
    } else {
      std::cerr << "swarm-batch: " << message << "\n";
    }
  }

 private:
  BatchPicture* picture_;
};

int Fail(const std::string& option, const std::string& reason) {
  std::cerr << "swarm-batch: " << option << ": " << reason << "\n";
  return 2;
}

// An option's action that lets the run go on; any other value is the exit status.
constexpr int kGoOn = ReplayRunner::kGoOn;

// Set by SIGINT or SIGTERM: the run stops after the step under way.
volatile std::sig_atomic_t stopSignal = 0;
extern "C" void OnStopSignal(int signal) { stopSignal = signal; }

struct RecordOptions {
  std::optional<std::string> file;
  int64_t every = 1;
  int64_t fps = kBatchDefaultFps;
};

// One run: what the global and run options set up, then the world and its form.
struct Batch {
  uint32_t seed = static_cast<uint32_t>(std::time(nullptr));
  int32_t width = 900, height = 900;
  bool bruteForce = false;
  int32_t maxAgents = kDefaultCapacity;  // --max-agents
  bool alwaysDraw = false;
  double groupDistance = 0;  // what links agents into "groups"; 0 the sight radius
  std::optional<std::string> measureFile;
  int64_t measureEvery = 1;
  RecordOptions record;
  // --hash-chain: after every step h = SHA-256(h before, in hex, then the state's exact
  // bytes); a line "STEP HASH" every chainEvery steps and after the last, written at the end.
  std::optional<std::string> chainFile;
  int64_t chainEvery = 1;
  int64_t chainSteps = 0;     // steps folded in so far
  std::string chain;          // the hash so far, empty before the first step
  std::string chainText;      // the lines so far
  std::string chainBytes;     // the hash before and the state, hashed
  bool chainLineDue = false;  // the last fold's line is not yet written
  std::string owner;          // the run option an --every or --fps right after it belongs to
  // The measure rows start at the first --steps, or at --measure-from-here when the
  // script has one; the first row is the state before the first step measured.
  bool measureArmed = true;
  bool measureStarted = false;
  std::vector<FileRead> reads;  // the files the script reads that it did not write itself
  std::string lastSession;      // the session loaded last, whose seed the run goes on with

  // Under --rerun every file the script writes goes to a fresh folder instead, under a
  // name of its own; a file the script wrote and reads back is read from there.
  std::string rerunDir;
  std::map<std::string, std::string> moved;
  std::string Out(const std::string& path) {
    if (rerunDir.empty()) return path;
    auto [at, made] = moved.try_emplace(path);
    if (made) {
      const size_t slash = path.find_last_of('/');
      const std::string base = path == "-"                  ? "stdout"
                               : slash == std::string::npos ? path
                                                            : path.substr(slash + 1);
      at->second = rerunDir + "/" + std::to_string(moved.size()) + "-" + base;
    }
    return at->second;
  }
  std::string In(const std::string& path) const {
    const auto at = moved.find(path);
    return at == moved.end() ? path : at->second;
  }

  std::unique_ptr<BatchPicture> picture;  // null when nothing in the run reads the picture
  std::unique_ptr<ReplayRunner> runner;   // the script's; outlives the driver whose pump calls it
  BatchPlatform* platform = nullptr;      // the driver's
  std::unique_ptr<HeadlessDriver> driver;
  MeasureCsv measureCsv;  // closed, and so put in place, on every way out
  Measurer measurer;
  long long stepsMeasured = 0, stepsRecorded = 0;
  int64_t stepsRun = 0;
  double secondsRun = 0;
};

// Where an option stands and when it acts.
enum class Scope {
  Info,    // answers and ends (--help, --version), before any other option
  Global,  // before every script option: it sets up the run, which later would be too late
  Script,  // in the order given, one after another
  Run,     // anywhere in the script, for the whole run: taken out before the run starts
};

// Whether the picture must be drawn for the option: a picture not drawn cannot be made up
// later (trails keep every step), so an option not known to leave it alone reads it.
enum class Reads { No, Yes, ByControl, IfThere };

// Runs the option with the values the script gave it (fewer when the script ended first).
using Action = int (*)(Batch& b, const std::string& option, const std::vector<std::string>& values);

struct OptionRow {
  const char* Name;
  size_t Values;         // the values it takes
  const char* Follower;  // an option that, right after its values, belongs to it with one value ("" none)
  Scope Where;
  Reads Picture;
  Action Act;
  const char* Usage;  // its lines of --help, at its place among its scope's
};

std::optional<std::string> First(const std::vector<std::string>& values) {
  if (values.empty()) return std::nullopt;
  return values.front();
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

void Usage();

// --- the actions ---

int ShowHelp(Batch&, const std::string&, const std::vector<std::string>&) {
  Usage();
  return 0;
}

// The program, its version and the commit it was built from.
std::string ProgramName() {
  return std::string("swarm-batch ") + SWARM_VERSION + " (commit " + SWARM_COMMIT + ")";
}

int ShowVersion(Batch&, const std::string&, const std::vector<std::string>&) {
  std::printf("%s\n", ProgramName().c_str());
  return 0;
}

// --rerun stands alone; reaching the table's row means it did not.
int RerunNotAlone(Batch&, const std::string& a, const std::vector<std::string>&) {
  return Fail(a, "takes a table and nothing else: swarm-batch --rerun TABLE.csv");
}

int TakeSeed(Batch& b, const std::string& a, const std::vector<std::string>& values) {
  int64_t v = 0;
  if (values.empty() || !ParseIntIn(values[0], 0, UINT32_MAX, &v))
    return Fail(a, "needs a whole number in " + RangeText(0, UINT32_MAX));
  b.seed = static_cast<uint32_t>(v);
  return kGoOn;
}

int TakeWorld(Batch& b, const std::string& a, const std::vector<std::string>& values) {
  if (values.empty() || !ParseWorld(values[0], &b.width, &b.height))
    return Fail(a, "needs WIDTHxHEIGHT, each in " + RangeText(1, kMaxWorldSide));
  return kGoOn;
}

int TakeMaxAgents(Batch& b, const std::string& a, const std::vector<std::string>& values) {
  int64_t n = 0;
  if (values.empty() || !ParseIntIn(values[0], kMinCapacity, kMaxCapacity, &n))
    return Fail(a, "needs a whole number of agents in " + RangeText(kMinCapacity, kMaxCapacity));
  b.maxAgents = static_cast<int32_t>(n);
  return kGoOn;
}

int TakeBruteForce(Batch& b, const std::string&, const std::vector<std::string>&) {
  b.bruteForce = true;
  return kGoOn;
}

int ListParameters(Batch&, const std::string& a, const std::vector<std::string>& values) {
  std::string text;
  if (!ParameterListing(a == "--list-controls", values.empty() ? std::string() : values[0], &text))
    return Fail(a, "takes only --json or --markdown after it");
  std::cout << text;
  if (std::cout.flush()) return 0;
  std::cerr << "swarm-batch: " << a << ": the listing could not be written to standard output\n";
  return 1;
}

int TakeGroupDistance(Batch& b, const std::string& a, const std::vector<std::string>& values) {
  Real d = 0;
  if (values.empty() || !ParseReal(values[0], &d)) return Fail(a, GroupDistanceProblem(std::nan("")));
  // Checked as the double the measures use: 1e-330 is no distance there.
  const double distance = static_cast<double>(d);
  if (std::string why = GroupDistanceProblem(distance); !why.empty()) return Fail(a, values[0] + ": " + why);
  b.groupDistance = distance;
  return kGoOn;
}

int TakeAlwaysDraw(Batch& b, const std::string&, const std::vector<std::string>&) {
  b.alwaysDraw = true;
  return kGoOn;
}

std::optional<int> NotStandardOutput(const std::string& a, const std::string& v);

int TakeFile(Batch& b, const std::string& a, const std::vector<std::string>& values) {
  if (values.empty())
    return Fail(a, a == "--measure"      ? "needs a file name, or - for standard output"
                   : a == "--hash-chain" ? "needs a file name"
                                         : "needs a film or folder name");
  if (a == "--hash-chain")
    if (const auto refused = NotStandardOutput(a, values[0])) return *refused;
  std::optional<std::string>& target = a == "--measure"      ? b.measureFile
                                       : a == "--hash-chain" ? b.chainFile
                                                             : b.record.file;
  if (target) return Fail(a, "given twice");
  target = values[0];
  b.owner = a;
  return kGoOn;
}

int TakeEvery(Batch& b, const std::string& a, const std::vector<std::string>& values) {
  if (values.empty()) return Fail(a, "needs a number");
  int64_t* every = b.owner == "--record"       ? &b.record.every
                   : b.owner == "--hash-chain" ? &b.chainEvery
                                               : &b.measureEvery;
  if (!ParseIntIn(values[0], 1, INT32_MAX, every)) return Fail(a, "needs a whole number of steps, 1 or more");
  return kGoOn;
}

int TakeFps(Batch& b, const std::string& a, const std::vector<std::string>& values) {
  if (values.empty()) return Fail(a, "needs a number");
  if (b.owner != "--record") return Fail(a, "must follow --record FILE");
  if (!ParseIntIn(values[0], 1, 1000, &b.record.fps))
    return Fail(a, "needs a whole number of frames per second in " + RangeText(1, 1000));
  return kGoOn;
}

int GlobalTooLate(Batch&, const std::string& a, const std::vector<std::string>&) {
  return Fail(a, "must come before the script options (--set, --control, --steps, ...)");
}

int Set(Batch& b, const std::string& a, const std::vector<std::string>& values) {
  const auto v = First(values);
  const size_t eq = v ? v->find('=') : std::string::npos;
  if (eq == std::string::npos) return Fail(a, "needs NAME=VALUE");
  const std::string error = b.driver->Set(v->substr(0, eq), v->substr(eq + 1));
  if (!error.empty()) return Fail(a, error);
  return kGoOn;
}

// What the window journalled as a command goes back in through the same table.
int Command(Batch& b, const std::string& a, const std::vector<std::string>& values) {
  if (values.empty()) {
    return Fail(a, a == "--control"   ? "needs NAME or NAME=VALUE"
                   : a == "--gesture" ? "needs G@X,Y"
                   : a == "--cursor"  ? "needs X,Y, whole numbers"
                   : a == "--key"     ? ": needs Left, Right, Up or Down"
                                      : ": not a menu item that changes the world (Reset1)");
  }
  if (const std::string error = b.driver->Deliver(a, values[0]); !error.empty()) return Fail(a, error);
  return kGoOn;
}

// Folds the state as it stands into the chain: the first fold (before the first step)
// starts it, each later one is a step.
void FoldChain(Batch& b) {
  const bool first = b.chain.empty();
  b.chainBytes.assign(b.chain);  // its room is kept from step to step
  b.driver->AppendSessionStateImage(&b.chainBytes);
  b.chain = Sha256Hex(b.chainBytes);
  if (!first) ++b.chainSteps;
  b.chainLineDue = true;
  if (b.chainSteps % b.chainEvery == 0) {
    b.chainText += std::to_string(b.chainSteps) + " " + b.chain + "\n";
    b.chainLineDue = false;
  }
}

int Steps(Batch& b, const std::string& a, const std::vector<std::string>& values) {
  const auto v = First(values);
  int64_t n = 0;
  if (!v || !ParseIntIn(*v, 0, kMaxSteps, &n))
    return Fail(
        a, (v ? *v + ": " : std::string()) + "needs a whole number of steps in " + RangeText(0, kMaxSteps));
  const auto start = std::chrono::steady_clock::now();
  const bool measuring = b.measureCsv.IsOpen() && b.measureArmed;
  if (measuring && !b.measureStarted) {
    b.measureStarted = true;
    const World& w = std::as_const(*b.driver).world();
    if (const std::string error = b.measureCsv.Write(w, b.measurer.Measure(w)); !error.empty())
      return Fail("--measure", error);
  }
  if (b.chainFile && b.chain.empty()) FoldChain(b);
  for (int64_t k = 0; k < n && stopSignal == 0; ++k) {
    b.driver->Step(1);
    if (b.chainFile) FoldChain(b);
    if (measuring && ++b.stepsMeasured % b.measureEvery == 0) {
      // The measures read the agents, not what their drawing records.
      const World& w = std::as_const(*b.driver).world();
      const std::string error = b.measureCsv.Write(w, b.measurer.Measure(w));
      if (!error.empty()) return Fail("--measure", error);
    }
    if (b.picture && b.picture->FilmOpen() && ++b.stepsRecorded % b.record.every == 0) b.picture->AddFrame();
  }
  b.secondsRun += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  b.stepsRun += n;
  return kGoOn;
}

int Dump(Batch& b, const std::string& a, const std::vector<std::string>& values) {
  const auto v = First(values);
  if (!v) return Fail(a, "needs a file name, or - for standard output");
  const std::string target = b.Out(*v);
  if (target == "-") {
    std::cout << b.driver->Dump(a == "--dump3d");
    if (!std::cout.flush()) return Fail(a, "standard output could not be written");
    return kGoOn;
  }
  const std::string error = WriteFileAtomically(target, b.driver->Dump(a == "--dump3d"));
  if (!error.empty()) return Fail(a, *v + ": " + error);
  return kGoOn;
}

// "-" names standard output only where the output is text read as it comes.
std::optional<int> NotStandardOutput(const std::string& a, const std::string& v) {
  if (v != "-") return std::nullopt;
  return Fail(a, "- (standard output) is for --dump, --dump3d and --measure only: name a file");
}

int PopulationFile(Batch& b, const std::string& a, const std::vector<std::string>& values) {
  const auto v = First(values);
  if (!v) return Fail(a, "needs a file name");
  if (a == "--save")
    if (const auto refused = NotStandardOutput(a, *v)) return *refused;
  const std::string error = b.driver->ClickWithFile(
      a == "--save" ? "ButtonSavePopulation" : "ButtonOpenPopulation", a == "--save" ? b.Out(*v) : b.In(*v));
  if (!error.empty() && a != "--load-partial") return Fail(a, error);
  // The window keeps what it read and goes on after showing the message; so does this.
  if (!error.empty()) std::cerr << "swarm-batch: " << a << ": " << error << "\n";
  return kGoOn;
}

int Image(Batch& b, const std::string& a, const std::vector<std::string>& values) {
  const auto v = First(values);
  if (!v) return Fail(a, "needs a file name");
  if (const auto refused = NotStandardOutput(a, *v)) return *refused;
  int64_t scale = 1;
  if (values.size() > 1) {
    if (values.size() < 3 || !ParseIntIn(values[2], kBatchMinScale, kBatchMaxScale, &scale))
      return Fail("--scale", "needs a whole number in " + RangeText(kBatchMinScale, kBatchMaxScale));
  }
  const World& w = b.driver->world();
  if (const std::string why = PictureBudgetProblem(w.WorldWidth, w.WorldHeight, scale); !why.empty())
    return Fail(a, *v + ": " + why);
  const std::string error = b.picture ? b.picture->SavePicture(w, b.Out(*v), static_cast<int>(scale))
                                      : std::string("the picture is not drawn in this run");
  if (!error.empty()) return Fail(a, *v + ": " + error);
  return kGoOn;
}

int ScaleAlone(Batch&, const std::string& a, const std::vector<std::string>&) {
  return Fail(a, "must follow --image FILE");
}

int Session(Batch& b, const std::string& a, const std::vector<std::string>& values) {
  const auto v = First(values);
  if (!v) return Fail(a, "needs a file name");
  if (a == "--save-session")
    if (const auto refused = NotStandardOutput(a, *v)) return *refused;
  const std::string error =
      a == "--save-session" ? b.driver->SaveSession(b.Out(*v)) : b.driver->OpenSession(b.In(*v));
  if (!error.empty()) return Fail(a, *v + ": " + error);
  if (a == "--load-session") b.lastSession = *v;
  return kGoOn;
}

int Passes(Batch& b, const std::string& a, const std::vector<std::string>& values) {
  const auto v = First(values);
  int64_t n = 0;
  if (!v || !ParseIntIn(*v, 0, kMaxSteps, &n))
    return Fail(
        a, (v ? *v + ": " : std::string()) + "needs a whole number of passes in " + RangeText(0, kMaxSteps));
  // The window's loop clears the stop request when a run starts (a stop-at limit sets it
  // again); further passes of the loop under way leave it as it is.
  if (a == "--run") b.driver->RunPasses(0, true);
  if (b.chainFile && b.chain.empty()) FoldChain(b);
  for (int64_t k = 0; k < n && stopSignal == 0; ++k) {
    b.driver->RunPasses(1, false);
    if (b.chainFile) FoldChain(b);
  }
  return kGoOn;
}

int ExpectSession(Batch& b, const std::string& a, const std::vector<std::string>& values) {
  const auto v = First(values);
  if (!v || !IsSha256Hex(*v)) return Fail(a, "needs the SHA-256 of a session file, 64 hexadecimal digits");
  std::string expected = *v;
  std::transform(expected.begin(), expected.end(), expected.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  if (const std::string reached = b.driver->SessionSha256(); reached != expected) {
    std::cerr
        << "swarm-batch: this replay does not reproduce the window's run: the session reached has SHA-256 "
        << reached << ", the window's had " << expected << "\n";
    return 3;
  }
  return kGoOn;
}

int Time(Batch& b, const std::string&, const std::vector<std::string>&) {
  const double rate = b.secondsRun > 0 ? b.stepsRun / b.secondsRun : 0;
  std::printf("steps %lld  seconds %.3f  steps/s %.1f\n", static_cast<long long>(b.stepsRun), b.secondsRun,
              rate);
  return kGoOn;
}

int MeasureFromHere(Batch& b, const std::string&, const std::vector<std::string>&) {
  b.measureArmed = true;
  return kGoOn;
}

// A --pump marker is read with the script (ReadReplayItems); one that reaches here stands alone.
int PumpAlone(Batch&, const std::string& a, const std::vector<std::string>&) {
  return Fail(a, "needs an option after it");
}

// --- the table ---

// clang-format off
const OptionRow kOptions[] = {
  {"--help", 0, "", Scope::Info, Reads::No, ShowHelp, ""},
  {"-h", 0, "", Scope::Info, Reads::No, ShowHelp, ""},
  {"--version", 0, "", Scope::Info, Reads::No, ShowVersion, ""},
  {"--rerun", 1, "", Scope::Info, Reads::No, RerunNotAlone,
   "  --rerun TABLE          run the script a --measure table (or a swarmsim.write_csv one)\n"
   "                         records again, every file written to a fresh temporary folder;\n"
   "                         status 0 when the table comes out byte for byte, 3 when not;\n"
   "                         refused when a file it read is missing or changed\n"},
  {"--list-controls", 1, "", Scope::Info, Reads::No, ListParameters,
   "  --list-controls        every control --control operates: kind, values, value at start-up\n"
   "                         and what it does (--json or --markdown after it for those forms)\n"},
  {"--list-settings", 1, "", Scope::Info, Reads::No, ListParameters,
   "  --list-settings        the same for the settings --set takes\n"},
  {"--seed", 1, "", Scope::Global, Reads::Yes, TakeSeed, ""},
  {"--world", 1, "", Scope::Global, Reads::Yes, TakeWorld, ""},
  {"--max-agents", 1, "", Scope::Global, Reads::No, TakeMaxAgents,
   "  --max-agents N         the most agents the world takes, 3..1000000 (default 700):\n"
   "                         the population bar and every population reach N\n"},
  {"--brute-force", 0, "", Scope::Global, Reads::Yes, TakeBruteForce,
   "  --brute-force          the reference paths: every pair scanned, every shape\n"
   "                         painted by QPainter (same results, slower)\n"},
  {"--group-distance", 1, "", Scope::Global, Reads::No, TakeGroupDistance,
   "  --group-distance D     the distance that links agents into \"groups\" in --measure\n"
   "                         (default: the sight radius)\n"},
  {"--always-draw", 0, "", Scope::Global, Reads::Yes, TakeAlwaysDraw,
   "  --always-draw          draw the picture even when nothing in the script reads it\n"
   "                         (by default such a run skips drawing; same results)\n"},
  {"--set", 1, "", Scope::Script, Reads::No, Set,
   "  --set NAME=VALUE       set a setting or counter by name\n"},
  {"--control", 1, "", Scope::Script, Reads::ByControl, Command,
   "  --control NAME[=VALUE] operate a control by name, running its handler\n"},
  {"--steps", 1, "", Scope::Script, Reads::No, Steps,
   "  --steps N              run N steps\n"},
  {"--dump", 1, "", Scope::Script, Reads::No, Dump,
   "  --dump FILE            write index X Y Z DX DY of each live agent (- for\n"
   "                         standard output)\n"},
  {"--dump3d", 1, "", Scope::Script, Reads::No, Dump,
   "  --dump3d FILE          write index X Y Z DX DY DZ of each live agent\n"},
  {"--save", 1, "", Scope::Script, Reads::No, PopulationFile,
   "  --save FILE            save the population file, as the panel's \"Save\" does\n"},
  {"--load", 1, "", Scope::Script, Reads::No, PopulationFile,
   "  --load FILE            load a population file, as the panel's \"Open\" does\n"
   "                         (what it read stays loaded, and one step runs, even on an error)\n"},
  {"--load-partial", 1, "", Scope::Script, Reads::No, PopulationFile,
   "  --load-partial FILE    the same, but a file read only in part (or not at all) is not\n"
   "                         an error: the reader's message goes to stderr and the script goes\n"
   "                         on, as the window did (a replay writes it for such a load)\n"},
  {"--image", 1, "--scale", Scope::Script, Reads::Yes, Image,
   "  --image FILE [--scale K]  write the display as a picture, its kind by the\n"
   "                         extension: .png, .svg, else BMP; K 1 to 4 (default 1) draws\n"
   "                         the agents anew K times larger (1x BMP and PNG: the bitmap)\n"},
  {"--scale", 1, "", Scope::Script, Reads::Yes, ScaleAlone, ""},
  {"--time", 0, "", Scope::Script, Reads::No, Time,
   "  --time                 print the steps per second of the steps run so far\n"},
  {"--save-session", 1, "", Scope::Script, Reads::IfThere, Session,
   "  --save-session FILE    save the whole state (world, panel, picture) as a session file\n"},
  {"--load-session", 1, "", Scope::Script, Reads::IfThere, Session,
   "  --load-session FILE    continue from a session file, as the menu's \"Open Session...\"\n"},
  {"--run", 1, "", Scope::Script, Reads::Yes, Passes,
   "  --run N                a run of the window's loop for N passes (a run counts each step\n"
   "                         twice and clears the stop request when it starts)\n"},
  {"--pass", 1, "", Scope::Script, Reads::Yes, Passes,
   "  --pass N               N more passes of the run under way\n"
   "                         (a handler that starts a run, such as --control ButtonRun or\n"
   "                         RadioGroupAuto, only clears the stop request: its passes are these)\n"},
  {"--gesture", 1, "", Scope::Script, Reads::Yes, Command,
   "  --gesture G@X,Y        a press on the display at (X, Y): G names the keys and buttons\n"
   "                         held (left, ctrl-left, shift-left, alt-left, middle, shift-middle,\n"
   "                         ctrl-middle) or is the mouse state code; panel-down@X,Y and\n"
   "                         panel-up press and release on the panel\n"},
  {"--cursor", 1, "", Scope::Script, Reads::Yes, Command,
   "  --cursor X,Y           the pointer moved to (X, Y) on the display\n"},
  {"--key", 1, "", Scope::Script, Reads::Yes, Command,
   "  --key K                an arrow key: Left, Right, Up or Down\n"},
  {"--menu", 1, "", Scope::Script, Reads::Yes, Command,
   "  --menu NAME            a pop-up menu item by name: Reset1\n"},
  {"--expect-session-sha256", 1, "", Scope::Script, Reads::Yes, ExpectSession,
   "  --expect-session-sha256 HEX\n"
   "                         the session file --save-session would write now must have this\n"
   "                         SHA-256, else the run ends with status 3 (the window's replays end\n"
   "                         with it: they check that they reproduce the window's run)\n"},
  {"--pump", 1, "", Scope::Script, Reads::No, PumpAlone,
   "  --pump K OPTION        OPTION arrives while the handler of the option before it lets\n"
   "                         messages run for the K-th time (one --pump per handler under way,\n"
   "                         outermost first); the window's replays write these\n"},
  {"--measure", 1, "", Scope::Run, Reads::No, TakeFile,
   "  --measure FILE         write the measures of the flock as CSV to FILE (- for standard\n"
   "                         output); rows go to FILE.partial until the run ends\n"},
  {"--measure-from-here", 0, "", Scope::Script, Reads::No, MeasureFromHere,
   "  --measure-from-here    the measure rows start here, not at the first --steps: the steps\n"
   "                         before it are not measured (swarmsim's World.run tables say so)\n"},
  {"--every", 1, "", Scope::Run, Reads::No, TakeEvery,
   "  --every N              one measure row every N steps run by --steps (default 1)\n"},
  {"--record", 1, "", Scope::Run, Reads::Yes, TakeFile,
   "  --record FILE [--every N] [--fps F]\n"
   "                         a film of the display bitmap, one frame every N steps\n"
   "                         (default 1) at F frames per second (default 30): .mp4 (H.264),\n"
   "                         .webm (VP9) or .mkv (FFV1, lossless) through ffmpeg; any other\n"
   "                         name is a folder of numbered PNG frames. Without ffmpeg the\n"
   "                         frames go to FILE.frames/ and the run ends with status 2\n"},
  {"--fps", 1, "", Scope::Run, Reads::No, TakeFps, ""},
  {"--hash-chain", 1, "", Scope::Run, Reads::No, TakeFile,
   "  --hash-chain FILE [--every N]\n"
   "                         after every step (and every pass of --run or --pass) fold the\n"
   "                         whole state but the picture, to the bit, into a chain of SHA-256\n"
   "                         hashes: h = SHA-256(h before as 64 hex digits, then the state's\n"
   "                         bytes), starting from the state before the first step. FILE gets\n"
   "                         a line \"STEP HASH\" (step 0 the start) every N steps (default 1)\n"
   "                         and after the last, written when the run ends: a difference in\n"
   "                         any step changes every later hash, and the same run on any\n"
   "                         processor gives the same file\n"},
};
// clang-format on

const OptionRow* FindOption(const std::string& name) {
  for (const OptionRow& row : kOptions)
    if (name == row.Name) return &row;
  return nullptr;
}

// The steps the script's --steps options add up to.
std::string ScriptSteps(const std::vector<std::string>& args, size_t from) {
  int64_t total = 0;
  for (size_t k = from; k + 1 < args.size(); ++k) {
    int64_t n = 0;
    if (args[k] == "--steps" && ParseIntIn(args[k + 1], 0, kMaxSteps, &n)) total += n;
  }
  return std::to_string(total);
}

void Usage() {
  auto rows = [](Scope where) {
    std::string text;
    for (const OptionRow& row : kOptions)
      if (row.Where == where) text += row.Usage;
    return text;
  };
  std::cout
      << "usage: swarm-batch [--seed N] [--world WxH] [--brute-force] [--always-draw] [--group-distance D]\n"
         "                   [SCRIPT...]\n"
         "       swarm-batch --list-controls|--list-settings [--json|--markdown]\n"
         "       swarm-batch --version\n"
         "       swarm-batch --rerun TABLE.csv\n"
      << rows(Scope::Info) << "  (the global options come before every script option)\n"
      << rows(Scope::Global) << "script options, run in the order given:\n"
      << rows(Scope::Script) << "run options, anywhere in the script, for the whole run:\n"
      << rows(Scope::Run)
      << "  (an --every directly after --measure FILE, --record FILE or --hash-chain FILE is that\n"
         "   option's own)\n"
         "SIGINT and SIGTERM finish the step under way and close the measure file and the film properly.\n"
         "a --measure table starts with lines that say what made it: the whole command, in order,\n"
         "and the SHA-256 of every file the script read; its first row is the state before the\n"
         "first step measured. The model and every measure: docs/model.md.\n"
         "the measures (--measure columns):\n";
  for (const MeasureInfo& info : kMeasureInfo)
    std::cout << "  " << info.Column << ": " << info.Meaning << "\n";
}

// How many values follow the option at args[k]: its own, and its follower's with its value.
size_t ScriptOptionValues(const std::vector<std::string>& args, size_t k) {
  const OptionRow* row = FindOption(args[k]);
  if (!row) return 0;
  if (*row->Follower && k + row->Values + 1 < args.size() && args[k + row->Values + 1] == row->Follower)
    return row->Values + 2;
  return row->Values;
}

// Takes the run options out of the script: they hold for the whole run, wherever they
// stand. An --every (or --fps) directly after --record FILE is the film's; any other
// --every is the measure's. The values of the other options are passed over untouched.
int TakeRunOptions(Batch& b, std::vector<std::string>& args, size_t from) {
  std::vector<std::string> kept(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(from));
  for (size_t k = from; k < args.size(); ++k) {
    const OptionRow* row = FindOption(args[k]);
    if (row && row->Where == Scope::Run) {
      std::vector<std::string> values;
      if (k + 1 < args.size()) values.push_back(args[++k]);
      if (const int status = row->Act(b, row->Name, values); status != kGoOn) return status;
      continue;
    }
    b.owner.clear();
    kept.push_back(args[k]);
    if (row && row->Values > 0 && k + 1 < args.size()) kept.push_back(args[++k]);
  }
  args = std::move(kept);
  return kGoOn;
}

// Whether anything in the script reads the picture. Decided before the run: a
// picture not drawn cannot be made up later (trails keep every step). With
// withSessions, sessions count too: they keep the picture when there is one but
// work without it.
bool ScriptReadsPicture(const std::vector<std::string>& args, size_t from, bool withSessions) {
  for (size_t k = from; k < args.size(); ++k) {
    const OptionRow* row = FindOption(args[k]);
    if (!row) return true;
    const std::string value = k + 1 < args.size() ? args[k + 1] : std::string();
    switch (row->Picture) {
      case Reads::Yes:
        return true;
      case Reads::ByControl:
        if (k + 1 < args.size() && ControlReadsPicture(std::string_view(value).substr(0, value.find('='))))
          return true;
        break;
      case Reads::IfThere:
        if (withSessions) return true;
        break;
      case Reads::No:
        break;
    }
    k += row->Values;
  }
  return false;
}

// Runs a script option with its values: the table's action, or why it cannot stand here.
int RunOption(Batch& b, const std::vector<std::string>& args) {
  const std::string& a = args[0];
  const OptionRow* row = FindOption(a);
  if (!row || row->Where == Scope::Info) return Fail(a, "unknown option (see --help)");
  if (row->Where == Scope::Global) return GlobalTooLate(b, a, {});
  const std::vector<std::string> values(args.begin() + 1, args.end());
  return row->Act(b, a, values);
}

// The files the script reads that it has not written itself before, each with the
// SHA-256 of its bytes as the run starts.
std::vector<FileRead> ScriptReads(const std::vector<std::string>& args, size_t from) {
  std::vector<std::string> written;
  std::vector<FileRead> reads;
  for (size_t k = from; k + 1 < args.size(); ++k) {
    const std::string& a = args[k];
    const std::string& v = args[k + 1];
    if (a == "--save" || a == "--save-session") written.push_back(v);
    const bool loads = a == "--load" || a == "--load-partial" || a == "--load-session";
    const auto same = [&v](const FileRead& r) { return r.Path == v; };
    if (loads && std::find(written.begin(), written.end(), v) == written.end() &&
        std::none_of(reads.begin(), reads.end(), same))
      reads.push_back({v, FileSha256(v)});
    if (const OptionRow* row = FindOption(a)) k += row->Values;
  }
  return reads;
}

bool ScriptHas(const std::vector<std::string>& args, size_t from, const std::string& option) {
  for (size_t k = from; k < args.size(); ++k) {
    if (args[k] == option) return true;
    if (const OptionRow* row = FindOption(args[k])) k += row->Values;
  }
  return false;
}

// Words as ShellWords writes them back into words: plain characters, '...' and \c.
bool SplitShellWords(const std::string& text, std::vector<std::string>* words) {
  words->clear();
  size_t k = 0;
  while (k < text.size()) {
    while (k < text.size() && text[k] == ' ') ++k;
    if (k >= text.size()) break;
    std::string word;
    while (k < text.size() && text[k] != ' ') {
      const char c = text[k++];
      if (c == '\'') {
        const size_t close = text.find('\'', k);
        if (close == std::string::npos) return false;
        word += text.substr(k, close - k);
        k = close + 1;
      } else if (c == '\\') {
        if (k >= text.size()) return false;
        word += text[k++];
      } else if (c == '"' || c == '$' || c == '`') {
        return false;  // never written by ShellWords: not a table's own command
      } else {
        word += c;
      }
    }
    words->push_back(std::move(word));
  }
  return true;
}

// One run: the options in args (global ones first), the "# command:" words, and, for a
// rerun, the table's own provenance lines in place of new ones.
int RunBatch(Batch& b, std::vector<std::string> args, const std::vector<std::string>& command,
             const std::string* provenance) {
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const OptionRow* row = FindOption(args[i]);
    if (!row || (row->Where != Scope::Info && row->Where != Scope::Global)) break;
    if (provenance && row->Where == Scope::Info)
      return Fail(row->Name, "not a run: the table's command cannot rerun");
    std::vector<std::string> values;
    for (size_t v = 0; v < row->Values && i + 1 < args.size(); ++v) values.push_back(args[++i]);
    // An option that answers and ends the program would silently drop what follows it.
    if (row->Where == Scope::Info && i + 1 < args.size())
      return Fail(row->Name, "stands alone: " + ShellWords({args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end()}) + " after it is not read");
    if (const int status = row->Act(b, row->Name, values); status != kGoOn) return status;
  }
  if (const int status = TakeRunOptions(b, args, i); status != kGoOn) return status;
  {
    // One file, one output: refused before the first step.
    std::vector<NamedOutput> outputs;
    if (b.measureFile) outputs.push_back({"--measure", *b.measureFile, true});
    if (b.record.file) outputs.push_back({"--record", *b.record.file, true});
    if (b.chainFile) outputs.push_back({"--hash-chain", *b.chainFile});
    for (size_t k = i; k < args.size(); ++k) {
      const OptionRow* row = FindOption(args[k]);
      const bool writes = args[k] == "--dump" || args[k] == "--dump3d" || args[k] == "--save" ||
                          args[k] == "--save-session" || args[k] == "--image";
      if (writes && k + 1 < args.size()) outputs.push_back({args[k], args[k + 1]});
      if (row) k += row->Values;
    }
    if (const std::string error = SharedOutputProblem(outputs); !error.empty()) {
      std::cerr << "swarm-batch: " << error << "\n";
      return 2;
    }
  }

  // Without a reader the picture is neither allocated nor drawn, and the
  // module that draws it (and the GUI libraries under it) is never loaded.
  const bool needsPicture = b.alwaysDraw || b.record.file || ScriptReadsPicture(args, i, false);
  if (needsPicture || ScriptReadsPicture(args, i, true)) {
    std::string error;
    b.picture = LoadBatchPicture(b.width, b.height, !b.bruteForce, &error);
    if (!b.picture && needsPicture) {
      std::cerr << "swarm-batch: " << error << "\n";
      return 2;
    }
    if (!b.picture) std::cerr << "swarm-batch: sessions are kept without the picture: " << error << "\n";
  }
  {
    auto platform = std::make_unique<BatchPlatform>(b.picture.get());
    b.platform = platform.get();
    b.driver =
        std::make_unique<HeadlessDriver>(DriverOptions{b.seed, b.width, b.height, b.bruteForce, b.maxAgents},
                                         b.picture ? &b.picture->Bitmap() : nullptr, std::move(platform));
  }
  b.measurer.SetGroupDistance(b.groupDistance);
  // Written with the first row, so the values are those the measured steps ran with.
  b.reads = ScriptReads(args, i);
  b.measureArmed = !ScriptHas(args, i, "--measure-from-here");
  // The table's head can be written as the batch ends, after this call's arguments are
  // gone: the lambda keeps copies of them.
  b.measureCsv.Provenance = [&b, args, command, provenance, scriptStart = i] {
    if (provenance) return *provenance + MeasureCsv::ColumnComments(b.groupDistance);
    RunOrigin origin;
    origin.Program = ProgramName();
    origin.Command = command;
    origin.Seed = b.seed;
    origin.Width = b.width;
    origin.Height = b.height;
    origin.Steps = ScriptSteps(args, scriptStart);
    origin.Reads = b.reads;
    origin.Every = std::to_string(b.measureEvery);
    if (b.driver->Seed() != b.seed && !b.lastSession.empty())
      origin.SeedNote = std::to_string(b.driver->Seed()) + " from the session " + b.lastSession;
    return CommentLines(ProvenanceFields(origin, b.driver->form(), b.driver->world())) +
           MeasureCsv::ColumnComments(b.groupDistance);
  };

  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  if (b.measureFile) {
    if (const std::string error = b.measureCsv.Open(b.Out(*b.measureFile)); !error.empty())
      return Fail("--measure", error);
  }
  // The film is closed, and so put in place, on every way out (with the picture).
  if (b.record.file) {
    if (const std::string error = b.picture->OpenFilm(b.Out(*b.record.file), static_cast<int>(b.record.fps));
        !error.empty())
      return Fail("--record", error);
    if (const std::string problems = b.picture->FilmProblems(); !problems.empty())
      std::cerr << "swarm-batch: --record: " << problems << "\n";
  }
  // Each option with the options delivered at its handler's pumps.
  b.runner = std::make_unique<ReplayRunner>(
      [&b](const std::vector<std::string>& option) { return RunOption(b, option); },
      [](const std::string& option, const std::string& reason) {
        Fail(option, reason);
        return 3;  // a replay that does not reproduce its run, as a session of another hash
      });
  b.platform->runner = b.runner.get();
  std::deque<ReplayItem> script;
  if (const std::string error = ReadReplayItems(args, i, ScriptOptionValues, &script); !error.empty()) {
    std::cerr << "swarm-batch: " << error << "\n";
    return 2;
  }
  for (const ReplayItem& item : script) {
    if (const int status = b.runner->Run(item); status != kGoOn) return status;
    if (stopSignal != 0) break;
  }
  if (const std::string error = b.measureCsv.Close(); !error.empty()) return Fail("--measure", error);
  if (b.picture) {
    if (const std::string error = b.picture->CloseFilm(); !error.empty()) return Fail("--record", error);
  }
  if (b.chainFile) {
    if (b.chain.empty()) FoldChain(b);  // no step ran: the state as the run ends
    if (b.chainLineDue) b.chainText += std::to_string(b.chainSteps) + " " + b.chain + "\n";
    if (const std::string error = WriteFileAtomically(b.Out(*b.chainFile), b.chainText); !error.empty())
      return Fail("--hash-chain", *b.chainFile + ": " + error);
  }
  return stopSignal != 0 ? 128 + stopSignal : 0;
}

// The largest table --rerun reads.
constexpr int64_t kMaxRerunTableBytes = 1ll << 30;

// The data lines of a table (the header and the rows), without their line ends.
std::vector<std::string> DataLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

std::string Joined(const std::vector<std::string>& fields, size_t from) {
  std::string out;
  for (size_t k = from; k < fields.size(); ++k) out += (k > from ? "," : "") + fields[k];
  return out;
}

// The temporary folder a rerun writes in.
std::string RerunFolder(std::string* error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/swarm-rerun-XXXXXX";
  if (!::mkdtemp(dir.data())) *error = dir + ": " + std::strerror(errno);
  return dir;
}

// Removes what a rerun wrote, once it matched.
void RemoveRerun(const Batch& b) {
  for (const auto& [from, to] : b.moved) std::remove(to.c_str());
  ::rmdir(b.rerunDir.c_str());
}

// Runs the command a table records again with every output in a fresh folder, and
// compares the table it makes with the one given. A table of many runs (swarm-sweep's
// merged table, or one written from it) records each run's command as "run K command";
// each run's rows are compared with that run's rows in the table, column for column.
int Rerun(const std::string& table) {
  std::string text;
  if (const std::string why = ReadWholeFile(table, kMaxRerunTableBytes, &text); !why.empty())
    return Fail("--rerun", table + ": " + why);
  // The provenance is every comment line before the column comments, which the run writes anew.
  std::string provenance;
  bool inProvenance = true;
  std::vector<std::string> command;
  std::vector<std::pair<std::string, std::vector<std::string>>> runs;  // id, command
  std::vector<FileRead> reads;
  for (size_t pos = 0; pos < text.size() && text[pos] == '#';) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.rfind("# column ", 0) == 0) inProvenance = false;
    if (inProvenance) provenance += line + "\n";
    std::string runId;
    if (line.rfind("# run ", 0) == 0) {
      const size_t space = line.find(' ', 6);
      if (space == std::string::npos) continue;
      runId = line.substr(6, space - 6);
      line = "# " + line.substr(space + 1);
    }
    if (line.rfind("# command: ", 0) == 0) {
      std::vector<std::string> words;
      if (!SplitShellWords(line.substr(11), &words))
        return Fail("--rerun", table + ": a command line is not one this program writes");
      if (runId.empty()) {
        command = std::move(words);
      } else {
        runs.emplace_back(runId, std::move(words));
      }
    }
    if (line.rfind("# read ", 0) == 0) {
      const size_t at = line.rfind(": ");
      const std::string value = line.substr(at + 2);
      reads.push_back(
          {line.substr(7, at - 7), value.rfind("sha256 ", 0) == 0 ? value.substr(7) : std::string()});
    }
  }
  if (runs.empty()) runs.emplace_back("", command);
  for (const auto& [id, words] : runs) {
    const std::string which = id.empty() ? table : table + ": run " + id;
    if (words.empty() || words[0] != "swarm-batch")
      return Fail("--rerun", which +
                                 ": names no swarm-batch command (a table of swarm-batch --measure, "
                                 "swarm-sweep or swarmsim.write_csv)");
    if (std::find(words.begin(), words.end(), "--measure") == words.end())
      return Fail("--rerun",
                  which +
                      ": its command writes no table (the window's and the page's tables record "
                      "the script that led to the state, sampled as the run went: replay it instead)");
  }
  std::string problems;
  for (const FileRead& r : reads) {
    const std::string now = FileSha256(r.Path);
    if (now.empty()) {
      problems += "\n  " + r.Path + ": missing or unreadable";
    } else if (now != r.Sha256) {
      problems += "\n  " + r.Path + ": changed (SHA-256 now " + now + ", the table's " +
                  (r.Sha256.empty() ? std::string("none") : r.Sha256) + ")";
    }
  }
  if (!problems.empty())
    return Fail("--rerun", table + ": the files it read are not as they were:" + problems);

  const bool many = !runs.front().first.empty();
  const std::vector<std::string> tableLines = DataLines(text);
  size_t runColumn = 0;
  if (many) {
    const std::vector<std::string> header =
        tableLines.empty() ? std::vector<std::string>() : Fields(tableLines[0]);
    runColumn = static_cast<size_t>(std::find(header.begin(), header.end(), "run") - header.begin());
    if (runColumn == header.size()) return Fail("--rerun", table + ": records runs but has no run column");
  }
  for (const auto& [id, words] : runs) {
    std::string error;
    Batch b;
    b.rerunDir = RerunFolder(&error);
    if (!error.empty()) return Fail("--rerun", error);
    const std::string which = id.empty() ? table : table + ": run " + id;
    const std::vector<std::string> args(words.begin() + 1, words.end());
    if (const int status = RunBatch(b, args, words, many ? nullptr : &provenance); status != 0) {
      std::cerr << "swarm-batch: --rerun: " << which << ": the run ended with status " << status
                << "; its files are in " << b.rerunDir << "\n";
      return status;
    }
    std::string made;
    const std::string madePath = b.In(*b.measureFile);
    if (const std::string why = ReadWholeFile(madePath, kMaxRerunTableBytes, &made); !why.empty())
      return Fail("--rerun", madePath + ": " + why);
    if (!many) {
      if (made != text) {
        size_t line = 1, k = 0;
        while (k < made.size() && k < text.size() && made[k] == text[k]) line += made[k++] == '\n';
        std::printf("%s: differs from line %zu on; the rerun's table is %s\n", table.c_str(), line,
                    madePath.c_str());
        return 3;
      }
      RemoveRerun(b);
      continue;
    }
    // This run's rows in the table, their last columns those of the run's own table.
    const std::vector<std::string> madeLines = DataLines(made);
    const size_t width = madeLines.empty() ? 0 : Fields(madeLines[0]).size();
    std::vector<std::string> mine;
    for (size_t k = 0; k < tableLines.size(); ++k) {
      const std::vector<std::string> f = Fields(tableLines[k]);
      if (f.size() < width)
        return Fail("--rerun", table + ": line " + tableLines[k] + " has too few columns");
      if (k == 0 || (runColumn < f.size() && f[runColumn] == id)) mine.push_back(Joined(f, f.size() - width));
    }
    if (mine != madeLines) {
      size_t k = 0;
      while (k < mine.size() && k < madeLines.size() && mine[k] == madeLines[k]) ++k;
      std::printf("%s: run %s differs at its row %zu; the rerun's table is %s\n", table.c_str(), id.c_str(),
                  k, madePath.c_str());
      return 3;
    }
    RemoveRerun(b);
  }
  if (many) {
    std::printf("%s: the same, byte for byte, in each of its %zu runs\n", table.c_str(), runs.size());
  } else {
    std::printf("%s: the same, byte for byte\n", table.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--rerun") return Rerun(args[1]);
  std::vector<std::string> command = {"swarm-batch"};
  command.insert(command.end(), args.begin(), args.end());
  Batch b;
  return RunBatch(b, args, command, nullptr);
}
