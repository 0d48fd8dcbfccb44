// The web edition's core natively: the run loop the worker drives pass by pass, with
// what the page sends meanwhile delivered at the pump, journals what the window's
// loop journals; a replay of that journal reaches the same session; files go through
// the form's own dialogs.
#include "web_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "measure/measure_csv.h"
#include "ui/gestures.h"
#include "ui/journal.h"

namespace swarm {
namespace {

using Entries = std::vector<std::vector<std::string>>;

class WebCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/web-core-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A core whose pump delivers what the test queued, as the worker's does.
  std::unique_ptr<WebCore> Core(uint32_t seed = 7) {
    auto core = std::make_unique<WebCore>(seed, 320, 240, dir_ + "/" + std::to_string(++cores_));
    WebCore* c = core.get();
    c->SetPump([this, c] {
      while (!queue_.empty()) {
        const auto [name, value] = queue_.front();
        queue_.pop_front();
        c->Command(name, value, {});
      }
    });
    return core;
  }
  void Send(const std::string& name, std::optional<std::string> value = std::nullopt) {
    queue_.emplace_back(name, std::move(value));
  }
  static void Passes(WebCore& c, int n) {
    for (int k = 0; k < n; ++k) ASSERT_TRUE(c.Pass(0));
  }
  static Entries Journal(WebCore& c) { return c.Form().journal().Entries(); }

  std::string dir_;
  int cores_ = 0;
  std::deque<std::pair<std::string, std::optional<std::string>>> queue_;
};

TEST_F(WebCoreTest, CommandsDuringARunArriveAtThePumpAndAreJournalledAsTheWindowDoes) {
  auto c = Core();
  EXPECT_EQ(c->Command("TrackBarPopulation", "40", {}), "");
  EXPECT_EQ(c->Command("RunOrStop", std::nullopt, {}), "");  // Space while idle: Run
  ASSERT_TRUE(c->Running());
  Passes(*c, 5);
  Send("RadioGroupRules", "7");
  Passes(*c, 4);
  Send("RunOrStop");  // Space while running: Stop, at the next pump; that pass still steps
  ASSERT_TRUE(c->Pass(0));
  EXPECT_FALSE(c->Pass(0));
  EXPECT_FALSE(c->Running());
  EXPECT_EQ(c->GetWorld().RuleIndex, 7);
  EXPECT_EQ(c->Form().StepsMade(), 10);
  const Entries expected = {{"--control", "TrackBarPopulation=40"}, {"--run", "5"}, {"--control", "RadioGroupRules=7"},
                            {"--pass", "4"}, {"--control", "ButtonStop"}, {"--pass", "1"}};
  EXPECT_EQ(Journal(*c), expected);
}

// The page's Measures export is the desktop's: swarm-batch's provenance (the journal as a
// command, the steps shown), its column comments and columns; a clear keeps the later rows.
TEST_F(WebCoreTest, MeasuresExportHasTheRunnersColumnsAndTheJournalAsItsCommand) {
  auto c = Core(5);
  c->Command("TrackBarPopulation", "40", {});
  c->Command("ButtonRun", std::nullopt, {});
  Passes(*c, 3);
  c->SampleMeasures();
  Send("RadioGroupRules", "8");
  Passes(*c, 2);
  c->SampleMeasures();
  const std::string csv = c->MeasuresCsv(-1);
  EXPECT_NE(csv.find("# command: swarm-batch --seed 5 --world 320x240 --control TrackBarPopulation=40 --run 3 "
                     "--control RadioGroupRules=8 --pass 2\n"),
            std::string::npos)
      << csv;
  // The steps the table ends at, not the iterations counter (two a step while running).
  EXPECT_NE(csv.find("# steps: 5 at export\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("# column population: "), std::string::npos);
  std::vector<std::string> rows;
  std::istringstream lines(csv);
  for (std::string line; std::getline(lines, line);)
    if (line[0] != '#') rows.push_back(line);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], MeasureCsv::HeaderLine().substr(0, MeasureCsv::HeaderLine().size() - 1));
  EXPECT_EQ(rows[1].substr(0, 2), "3,");
  EXPECT_EQ(rows[2].substr(rows[2].size() - 7), ",8,1,40");
  // After a clear at step 3 only the later row is exported.
  const std::string later = c->MeasuresCsv(3);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n') - std::count(later.begin(), later.end(), '\n'), 1);
}

TEST_F(WebCoreTest, AReplayOfTheJournalReachesTheSameSessionAndAnotherHashIsRefused) {
  auto c = Core(3);
  c->Command("TrackBarPopulation", "60", {});
  c->Command("ButtonRun", std::nullopt, {});
  Passes(*c, 3);
  Send("RadioGroupSpace", "0");
  Send("RadioGroupObstacles", "1");
  Passes(*c, 3);
  c->Command("ButtonStop", std::nullopt, {});
  c->Command("Key", std::nullopt, {.Key = Key::Left});
  c->Command("ButtonStep", std::nullopt, {});
  CommandInput obstacle{.X = 100, .Y = 80};
  ASSERT_TRUE(ParseGestureName("ctrl-left", &obstacle.Code));
  c->Command("Gesture", std::nullopt, obstacle);
  std::vector<std::string> args;
  for (const auto& entry : Journal(*c)) args.insert(args.end(), entry.begin(), entry.end());
  const std::string sha = c->SessionSha256();

  struct Case {
    const char* what;
    std::string hash;
    bool reproduces;
  };
  for (const Case& k : {Case{"the run's own hash", sha, true}, Case{"another hash", std::string(64, '0'), false}}) {
    SCOPED_TRACE(k.what);
    auto again = Core(3);
    std::vector<std::string> replay = args;
    replay.insert(replay.end(), {"--expect-session-sha256", k.hash});
    const std::string error = again->Replay(replay);
    EXPECT_EQ(error.empty(), k.reproduces) << error;
    if (!k.reproduces) {
      EXPECT_NE(error.find("does not reproduce"), std::string::npos);
    }
    EXPECT_EQ(again->SessionSha256(), sha);
  }
}

// The page picks the colour itself; it answers Select's question, which the journal
// writes as the replay's answer. What is not a colour is refused and changes nothing.
TEST_F(WebCoreTest, SelectTakesThePagesColourAsItsAnswer) {
  auto c = Core();
  EXPECT_EQ(c->Command("ButtonSelectColor", std::string("1193046"), {}), "");
  EXPECT_EQ(c->GetWorld().SelectedColor, 0x123456);
  EXPECT_EQ(Journal(*c).back(), (std::vector<std::string>{"--set", "SelectedColor=1193046"}));
  // The page's swatch shows the colour chosen.
  EXPECT_EQ(nlohmann::json::parse(c->TakeStateJson())["controls"]["ShapeColor"]["colour"], 0x123456);
  const size_t entries = Journal(*c).size();
  EXPECT_NE(c->Command("ButtonSelectColor", std::string("16777216"), {}), "");
  EXPECT_EQ(c->GetWorld().SelectedColor, 0x123456);
  EXPECT_EQ(Journal(*c).size(), entries);
}

// A ctrl-left-click places an obstacle, which the page paints over the bitmap from the state.
TEST_F(WebCoreTest, TheStateCarriesTheObstaclesThePagePaints) {
  auto c = Core();
  c->TakeStateJson();
  ASSERT_EQ(c->Command("Gesture", std::nullopt, {.Code = 12, .X = 100, .Y = 80}), "");
  const auto state = nlohmann::json::parse(c->TakeStateJson());
  ASSERT_EQ(state["obstacles"].size(), 3u);
  const Obstacle& placed = c->GetWorld().Obstacles[0];
  ASSERT_TRUE(placed.Visible);
  EXPECT_EQ(state["obstacles"][0]["left"], placed.Left);
  EXPECT_EQ(state["obstacles"][0]["top"], placed.Top);
  EXPECT_EQ(state["obstacles"][0]["width"], placed.Width);
  EXPECT_EQ(state["obstacles"][0]["visible"], true);
}

TEST_F(WebCoreTest, ReplayRefusesWhatNoJournalHolds) {
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--steps", "x"}, {"--control", "NoSuchControl"}, {"--frobnicate", "1"},
        {"--pump", "1", "--steps", "1"}}) {
    auto c = Core();
    EXPECT_NE(c->Replay(bad), "") << bad[0];
  }
}

TEST_F(WebCoreTest, FilesGoThroughTheFormsDialogsByteForByte) {
  auto a = Core(5);
  a->Command("TrackBarPopulation", "30", {});
  a->Command("ButtonStep", std::nullopt, {});
  std::string error;
  const std::string population = a->SavePopulation(&error);
  ASSERT_EQ(error, "");
  const std::string session = a->SaveSession(&error);
  ASSERT_EQ(error, "");
  ASSERT_FALSE(session.empty());

  auto b = Core(9);
  EXPECT_EQ(b->OpenSession(session), "");
  EXPECT_EQ(b->SessionSha256(), a->SessionSha256());
  EXPECT_EQ(b->SaveSession(&error), session);
  // The journal names the file it opened, which a run link carries along.
  const Entries journal = Journal(*b);
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0][0], "--load-session");
  EXPECT_EQ(b->OpenedFiles().at(journal[0][1]), session);

  // The population file is the form's own, and opening it loads its agents (and makes
  // the window's one step), journalled as the load of the file the link carries.
  auto c = Core(9);
  EXPECT_EQ(population.substr(0, 4), "30\r\n");
  EXPECT_EQ(c->OpenPopulation(population), "");
  EXPECT_EQ(c->GetWorld().Population, 30);
  ASSERT_EQ(Journal(*c).size(), 1u);
  EXPECT_EQ(Journal(*c)[0][0], "--load");
  EXPECT_EQ(c->OpenedFiles().at(Journal(*c)[0][1]), population);

  // A damaged session is refused with the form's message and changes nothing.
  const std::string before = c->SessionSha256();
  const std::string refused = c->OpenSession(session.substr(0, session.size() / 2));
  EXPECT_NE(refused.find("could not be opened"), std::string::npos) << refused;
  EXPECT_EQ(c->SessionSha256(), before);
}

// A file opened is named as it was picked, so the replay script can be run beside it;
// a population file read only in part loads what it reads, says so, and replays so.
TEST_F(WebCoreTest, OpenedFilesKeepThePickedNameAndAPartReadPopulationReplays) {
  auto a = Core(5);
  a->Command("TrackBarPopulation", "30", {});
  a->Command("ButtonStep", std::nullopt, {});
  std::string error;
  const std::string population = a->SavePopulation(&error);
  ASSERT_EQ(error, "");
  const std::string cut = population.substr(0, population.size() / 2);

  auto c = Core(9);
  const std::string shown = c->OpenPopulation(cut, "C:\\fakepath\\my agents.txt");
  EXPECT_NE(shown.find("read only in part"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\"my agents.txt\""), std::string::npos)
      << "the message names the file as picked: " << shown;
  EXPECT_EQ(c->OpenPopulation(population, "my agents.txt"), "");  // same name, other bytes
  EXPECT_NE(c->OpenPopulation(cut, "my agents.txt"), "");         // the first again: its name again
  const Entries expected = {{"--load-partial", "my agents.txt"},
                            {"--load", "my agents (2).txt"},
                            {"--load-partial", "my agents.txt"}};
  EXPECT_EQ(Journal(*c), expected);
  EXPECT_EQ(c->OpenedFiles().at("my agents.txt"), cut);
  EXPECT_EQ(c->OpenedFiles().at("my agents (2).txt"), population);
  const std::string script = c->ReplayScript();
  EXPECT_NE(script.find("# It opens files picked in the page, read from the current folder: 'my agents.txt' "
                        "'my agents (2).txt'\nexec "),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("'--load-partial' 'my agents.txt'"), std::string::npos) << script;

  // Replayed elsewhere with the files the link carries, it reaches the same session.
  auto d = Core(9);
  for (const auto& [name, bytes] : c->OpenedFiles()) ASSERT_EQ(d->PutFile(name, bytes), "");
  std::vector<std::string> args;
  for (const auto& entry : Journal(*c)) args.insert(args.end(), entry.begin(), entry.end());
  args.insert(args.end(), {"--expect-session-sha256", c->SessionSha256()});
  EXPECT_EQ(d->Replay(args), "");

  // A link names files in the files folder only.
  for (const std::string bad : {"../escape.txt", "/etc/passwd", "sub/dir.txt", "", ".."})
    EXPECT_NE(d->PutFile(bad, "x"), "") << bad;
}

// Both writers of replay scripts (the journal's, and the page's with its note on the
// files it opens) keep every name one argument, whatever it holds: run by sh with a
// stand-in swarm-batch that records its arguments, nothing else runs and the names
// arrive as they were.
TEST_F(WebCoreTest, ReplayScriptsRunNothingButSwarmBatchWhateverTheNamesHold) {
  const std::string dir = dir_ + "/sh";
  std::filesystem::create_directories(dir);
  const std::string fake = dir + "/fake-batch";
  {
    std::ofstream f(fake);
    f << "#!/bin/sh\nprintf x >> \"$(dirname \"$0\")/runs\"\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done "
         "> "
         "\"$(dirname \"$0\")/argv\"\n";
  }
  std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
  std::string controls;
  for (char c = 1; c < 0x20; ++c) controls += c;
  const std::vector<std::string> hostile = {"x\ntouch CANARY\n#",
                                            "$(touch CANARY)",
                                            "`touch CANARY`",
                                            "; touch CANARY",
                                            "'; touch CANARY; '",
                                            "\"; touch CANARY; \"",
                                            "a\r\x1b[2J\x7f\ttouch CANARY",
                                            controls + "touch CANARY",
                                            "\\'$(touch CANARY)'\\",
                                            "<img src=x onerror=\"touch CANARY\">\n$(touch CANARY)",
                                            std::string(4096, 'n') + "\n touch CANARY #"};
  auto readArgv = [&] {
    std::ifstream f(dir + "/argv", std::ios::binary);
    std::vector<std::string> args;
    for (std::string a; std::getline(f, a, '\0');) args.push_back(a);
    return args;
  };
  auto a = Core(5);
  a->Command("TrackBarPopulation", "30", {});
  std::string error;
  const std::string population = a->SavePopulation(&error);
  ASSERT_EQ(error, "");
  int pageScripts = 0;
  for (const std::string& name : hostile) {
    std::vector<std::string> scripts;
    swarm::Journal desktop;
    desktop.Start(7, 320, 240);
    desktop.Option("--load", name);
    desktop.Option("--control", "EditFocus=" + name);
    scripts.push_back(desktop.Script("ab"));
    // The page takes a name a link carries only when it is a plain file name.
    auto c = Core();
    const bool plain = name.size() < 256 && name.find_first_of("/\\") == std::string::npos &&
                       std::none_of(name.begin(), name.end(), [](unsigned char u) { return u < 0x20 || u == 0x7F; });
    EXPECT_EQ(c->PutFile(name, population.substr(0, population.size() / 2)) == "", plain) << name;
    if (plain) {
      ASSERT_EQ(c->Replay({"--load-partial", name}), "") << name;
      scripts.push_back(c->ReplayScript());
      ++pageScripts;
    }
    for (const std::string& script : scripts) {
      std::filesystem::remove(dir + "/runs");
      std::filesystem::remove(dir + "/argv");
      {
        std::ofstream f(dir + "/replay.sh", std::ios::binary);
        f << script;
      }
      const std::string command =
          "cd '" + dir + "' && SWARM_BATCH='" + fake + "' sh replay.sh >/dev/null 2>&1";
      EXPECT_EQ(std::system(command.c_str()), 0) << script;
      EXPECT_FALSE(std::filesystem::exists(dir + "/CANARY")) << script;
      std::ifstream runs(dir + "/runs");
      std::string ran((std::istreambuf_iterator<char>(runs)), std::istreambuf_iterator<char>());
      EXPECT_EQ(ran, "x") << "swarm-batch runs once and alone";
      const std::vector<std::string> args = readArgv();
      ASSERT_GE(args.size(), 6u);
      EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 4),
                (std::vector<std::string>{"--seed", "7", "--world", "320x240"}));
      EXPECT_EQ(std::count(args.begin(), args.end(), name), 1) << script;
      EXPECT_NE(std::find(args.begin(), args.end(), "--expect-session-sha256"), args.end());
    }
  }
  EXPECT_GE(pageScripts, 5);
  // In a comment, a name's line ends nowhere but at the comment's own end.
  EXPECT_EQ(ShellCommentText("a\nb\\c\x7f"), "a\\x0Ab\\x5Cc\\x7F");
}

// A script is checked whole before its first option runs: refused, it changes nothing.
TEST_F(WebCoreTest, AReplayIsCheckedWholeBeforeAnythingChanges) {
  const std::string many = std::to_string(kMaxLinkSteps / 2 + 1);
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--steps", "5", "--frobnicate", "1"},
        {"--steps", many, "--control", "RadioGroupRules=3", "--run", many},
        {"--steps", "2", "--pump", "1", "--pass", std::to_string(kMaxLinkSteps)},
        {"--steps", "1", "--load", "not-carried.txt"},
        {"--steps", "1", "--expect-session-sha256", "not a hash"},
        {"--control", "TrackBarPopulation=50", "--set"}}) {
    auto c = Core();
    const std::string before = c->SessionSha256();
    EXPECT_NE(c->ReplayBegin(bad), "") << bad[0] << " " << bad.back();
    EXPECT_EQ(c->SessionSha256(), before);
    EXPECT_TRUE(Journal(*c).empty());
  }
}

// Replayed in slices of a few steps, a run reaches the state and the journal it
// reaches replayed at once, and says how far it came on the way.
TEST_F(WebCoreTest, AReplayInSlicesReachesWhatItReachesAtOnce) {
  auto a = Core(3);
  a->Command("TrackBarPopulation", "40", {});
  a->Command("ButtonStep", std::nullopt, {});
  a->Command("ButtonStep", std::nullopt, {});
  a->Command("RunOrStop", std::nullopt, {});
  Passes(*a, 23);
  Send("RadioGroupRules", "7");
  Passes(*a, 9);
  Send("RunOrStop");
  a->Pass(0);
  std::vector<std::string> args;
  for (const auto& entry : Journal(*a)) args.insert(args.end(), entry.begin(), entry.end());
  args.insert(args.end(), {"--expect-session-sha256", a->SessionSha256()});

  auto b = Core(3);
  ASSERT_EQ(b->ReplayBegin(args), "");
  ReplayProgress p;
  int64_t last = -1;
  int slices = 0;
  do {
    p = b->ReplayContinue(5);
    EXPECT_GT(p.Step, last);
    EXPECT_LE(p.Step, p.Of);
    last = p.Step;
    ++slices;
  } while (!p.Done);
  EXPECT_EQ(p.Error, "");
  EXPECT_EQ(p.Of, 2 + 23 + 10);
  EXPECT_EQ(p.Step, p.Of);
  EXPECT_GE(slices, 7);
  EXPECT_EQ(b->SessionSha256(), a->SessionSha256());
  EXPECT_EQ(Journal(*b), Journal(*a));

  // Another hash: the replay runs to its end and says so, with both hashes.
  auto c = Core(3);
  args.back() = std::string(64, '0');
  ASSERT_EQ(c->ReplayBegin(args), "");
  do p = c->ReplayContinue(1000);
  while (!p.Done);
  EXPECT_TRUE(p.Mismatch);
  EXPECT_NE(p.Error.find(a->SessionSha256()), std::string::npos) << p.Error;
  EXPECT_NE(p.Error.find(std::string(64, '0')), std::string::npos) << p.Error;
}

TEST_F(WebCoreTest, TimersTickAsCommandsOnceTheirIntervalHasPassed) {
  auto c = Core();
  c->Command("RadioGroupAuto", "1", {});  // auto-run: a run and its timers
  ASSERT_TRUE(c->Running());
  std::vector<std::string> ticked;
  for (double now = 0; now <= 20000; now += 250) {
    c->Pass(now);
    if (!c->Running()) break;
  }
  for (const auto& entry : Journal(*c))
    if (entry.size() == 2 && entry[1].rfind("Timer", 0) == 0) ticked.push_back(entry[1]);
  EXPECT_FALSE(ticked.empty()) << "no timer ticked in 20 s of auto-run";
}

TEST_F(WebCoreTest, AFrameIsTheBitmapAsRgbaOnlyWhenTheDisplayChanged) {
  auto c = Core();
  const uint8_t* frame = c->TakeFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(c->TakeFrame(), nullptr);
  c->Command("ButtonStep", std::nullopt, {});
  frame = c->TakeFrame();
  ASSERT_NE(frame, nullptr);
  // The same pixels as the session keeps, red first and opaque.
  Session s = c->Form().CaptureSession();
  ASSERT_EQ(s.Pixels.size(), static_cast<size_t>(c->Width()) * c->Height());
  size_t lit = 0;
  for (size_t k = 0; k < s.Pixels.size(); ++k) {
    const uint32_t p = s.Pixels[k];
    ASSERT_EQ(frame[4 * k], (p >> 16) & 0xFF);
    ASSERT_EQ(frame[4 * k + 1], (p >> 8) & 0xFF);
    ASSERT_EQ(frame[4 * k + 2], p & 0xFF);
    ASSERT_EQ(frame[4 * k + 3], 255);
    lit += (p & 0xFFFFFF) != 0;
  }
  EXPECT_GT(lit, 0u);
}

}  // namespace
}  // namespace swarm
