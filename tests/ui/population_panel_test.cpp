#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "io/population_file.h"
#include "support/fake_platform.h"
#include "support/recording_canvas.h"
#include "ui/form.h"

namespace swarm {
namespace {

namespace fs = std::filesystem;

// Remembers how many redraws had begun when each error was shown, so a test can
// tell that the message came after the world was stepped and drawn.
class OrderedPlatform : public test::FakePlatform {
 public:
  std::vector<int> blanksAtError;
  void ShowError(const std::string& m) override {
    blanksAtError.push_back(blanks);
    FakePlatform::ShowError(m);
  }
};

// A started form under rule 0 in infinite space, so the step after a load moves each
// agent by exactly its velocity; files go to a private temporary folder.
class PopulationPanel : public testing::Test {
 protected:
  PopulationPanel() : world_(std::make_unique<World>()), form(*world_, canvas, platform) {
    form.Start(900, 900, 1);
    canvas.record = false;
    w().RuleIndex = 0;
    w().SpaceMode = 2;
    std::string pattern = (fs::temp_directory_path() / "population_panel_XXXXXX").string();
    dir = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
  }
  ~PopulationPanel() override {
    std::error_code ignored;
    if (!dir.empty()) fs::remove_all(dir, ignored);
  }

  World& w() { return *world_; }
  std::string PathOf(const std::string& name) const { return (dir / name).string(); }

  std::string WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream(PathOf(name), std::ios::binary) << text;
    return PathOf(name);
  }
  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  void Save(const std::optional<std::string>& path) {
    platform.nextSaveName = path;
    form.Btn("ButtonSavePopulation").Click();
  }
  void Open(const std::optional<std::string>& path) {
    platform.nextOpenName = path;
    form.Btn("ButtonOpenPopulation").Click();
  }

  // After a load under rule 0, agent i sits one velocity step past its line in the file.
  void ExpectLoaded(const PopulationFile& file, int32_t agents) {
    ASSERT_GE(static_cast<int32_t>(file.Agents.size()), agents);
    for (int32_t i = 0; i < agents; ++i) {
      const AgentLine& line = file.Agents[i];
      const Agent& a = w().AgentTable[i];
      EXPECT_EQ(a.X, line.X + line.DX) << "agent " << i;
      EXPECT_EQ(a.Y, line.Y + line.DY) << "agent " << i;
      EXPECT_EQ(a.DX, line.DX) << "agent " << i;
      EXPECT_EQ(a.DY, line.DY) << "agent " << i;
    }
  }

  static PopulationFile Parse(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return ReadPopulationFile(in);
  }

  std::unique_ptr<World> world_;
  test::RecordingCanvas canvas;
  OrderedPlatform platform;
  Controller form;
  fs::path dir;
};

// A file of population agents at (100 + 10 i, 200 + i) moving (1, -2), under rule 0.
std::string AgentFile(int32_t population, int32_t lines, int32_t iterations = 10) {
  std::ostringstream s;
  s << population << "\r\n0\r\n" << iterations << "\r\n0\r\n";
  for (int32_t i = 0; i < lines; ++i) s << i << ' ' << 100 + 10 * i << ' ' << 200 + i << " 1 -2\r\n";
  return s.str();
}

TEST_F(PopulationPanel, DialogsAsTheFormDescribesThem) {
  Save(PathOf("agents.txt"));
  EXPECT_EQ(platform.lastDialog.Title, "Save Agent Data");
  EXPECT_EQ(platform.lastDialog.DefaultExtension, "txt");
  EXPECT_EQ(platform.lastDialog.Filter, "Text|*.txt");
  EXPECT_TRUE(platform.lastDialog.ConfirmOverwrite);

  Open(PathOf("agents.txt"));
  EXPECT_EQ(platform.lastDialog.DefaultExtension, "txt");
  EXPECT_EQ(platform.lastDialog.Filter, "Text|*.txt");
  EXPECT_FALSE(platform.lastDialog.ConfirmOverwrite);
  EXPECT_TRUE(platform.errors.empty());
}

TEST_F(PopulationPanel, SaveWritesTheWorldAndLeavesItAlone) {
  w().IterationCount = 1234;
  const int32_t clock = w().ColorClock;
  const Real x0 = w().AgentTable[0].X;
  Save(PathOf("agents.txt"));
  const std::string text = ReadText(PathOf("agents.txt"));
  EXPECT_EQ(text.rfind("300\r\n0\r\n1234\r\n0\r\n0 ", 0), 0u) << text.substr(0, 40);
  EXPECT_EQ(Parse(PathOf("agents.txt")).AgentsRead, 300);
  EXPECT_EQ(w().ColorClock, clock);
  EXPECT_EQ(w().AgentTable[0].X, x0);
  EXPECT_TRUE(platform.errors.empty());
}

TEST_F(PopulationPanel, CancelledSaveWritesNothing) {
  const int32_t clock = w().ColorClock;
  Save(std::nullopt);
  EXPECT_TRUE(fs::is_empty(dir));
  EXPECT_EQ(w().ColorClock, clock);
  EXPECT_TRUE(platform.errors.empty());
}

TEST_F(PopulationPanel, SaveThatCannotWriteIsReported) {
  std::vector<std::string> targets = {PathOf("missing/agents.txt")};
  if (fs::exists("/dev/full")) targets.push_back("/dev/full");  // opens, then every write fails
  for (const std::string& target : targets) {
    platform.errors.clear();
    const int32_t clock = w().ColorClock;
    Save(target);
    ASSERT_EQ(platform.errors.size(), 1u) << target;
    EXPECT_NE(platform.errors[0].find("could not be saved to \"" + target + "\""), std::string::npos)
        << platform.errors[0];
    EXPECT_EQ(w().ColorClock, clock);
  }
}

// The file's population equals the bar's: nothing is reset, so the counters and the
// colours stay; the rule reaches RuleIndex but not the radio group.
TEST_F(PopulationPanel, RoundTripWithTheSamePopulationKeepsCountsAndColours) {
  for (int32_t i = 0; i < 300; ++i) w().AgentTable[i].Color = 0x010203 * (i % 80);
  w().IterationCount = 1234;
  w().EvolvedCount = 56;
  const std::string path = PathOf("agents.txt");
  Save(path);

  auto* rules = form.FindAs<RadioGroup>("RadioGroupRules");
  const int32_t shownRule = rules ? rules->ItemIndex() : -1;
  w().RuleIndex = 5;
  w().IterationCount = 7;
  w().EvolvedCount = 8;
  for (int32_t i = 0; i < 300; ++i) w().AgentTable[i].X += 50;
  const int32_t clock = w().ColorClock;
  Open(path);

  EXPECT_TRUE(platform.errors.empty()) << platform.errors[0];
  EXPECT_EQ(w().Population, 300);
  EXPECT_EQ(w().RuleIndex, 0);
  if (rules) {
    EXPECT_EQ(rules->ItemIndex(), shownRule);
  }
  EXPECT_EQ(w().IterationCount, 1235) << "the file's count, then one step";
  EXPECT_EQ(w().EvolvedCount, 56);
  EXPECT_EQ(w().ColorClock, clock + 1);
  for (int32_t i = 0; i < 300; ++i) ASSERT_EQ(w().AgentTable[i].Color, 0x010203u * (i % 80)) << i;
  ExpectLoaded(Parse(path), 300);
}

TEST_F(PopulationPanel, RoundTripWithAnotherPopulationResetsFirst) {
  form.Bar("TrackBarPopulation").SetPosition(50);
  const std::string path = PathOf("fifty.txt");
  Save(path);
  form.Bar("TrackBarPopulation").SetPosition(300);
  for (int32_t i = 0; i < 300; ++i) w().AgentTable[i].Color = 0x0000FF;
  w().IterationCount = 99;
  w().EvolvedCount = 9;
  Open(path);

  EXPECT_TRUE(platform.errors.empty());
  EXPECT_EQ(w().Population, 50);
  EXPECT_EQ(form.Bar("TrackBarPopulation").Position(), 50);
  EXPECT_EQ(form.Edit("EditPop").Text(), "50");
  EXPECT_EQ(w().IterationCount, 1) << "reset, then one step";
  EXPECT_EQ(w().EvolvedCount, 0);
  for (int32_t i = 0; i < 50; ++i) ASSERT_EQ(w().AgentTable[i].Color, kWhite) << i;
  ExpectLoaded(Parse(path), 50);
}

// The bar settles a population below 3 to 3; no slot at or beyond it is written.
TEST_F(PopulationPanel, PopulationBelowTheBarIsClamped) {
  struct Case {
    int32_t inFile, lines, settled;
  };
  for (const Case c : {Case{1, 3, 3}, Case{-5, 10, 3}}) {
    SCOPED_TRACE(c.inFile);
    platform.errors.clear();
    platform.messages.clear();
    w().AgentTable[c.settled].X = -4321;
    const std::string path = WriteFile("clamp.txt", AgentFile(c.inFile, c.lines));
    Open(path);
    EXPECT_EQ(w().Population, c.settled);
    EXPECT_EQ(form.Bar("TrackBarPopulation").Position(), c.settled);
    EXPECT_EQ(w().AgentTable[c.settled].X, -4321) << "first slot beyond the population";
    EXPECT_TRUE(platform.errors.empty()) << platform.errors[0];
    // Loaded, and the user is told the file's count was not the one loaded.
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].find("the file says " + std::to_string(c.inFile)), std::string::npos)
        << platform.messages[0];
    EXPECT_NE(platform.messages[0].find(std::to_string(c.settled) + ", the "), std::string::npos)
        << platform.messages[0];
    ExpectLoaded(Parse(path), c.settled);
  }
}

// A file of more agents than the world takes changes nothing, and says both numbers.
// A file of more agents than the world takes loads its first ones, and says so.
TEST_F(PopulationPanel, PopulationAboveTheCapacityLoadsTheFirstAgentsAndSaysSo) {
  const std::string path = WriteFile("many.txt", AgentFile(701, 701));
  Open(path);
  EXPECT_EQ(w().Population, 700);
  EXPECT_EQ(form.Bar("TrackBarPopulation").Position(), 700);
  EXPECT_TRUE(platform.errors.empty());
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_NE(platform.messages[0].find("the file says 701 agents, cut to the first 700"), std::string::npos)
      << platform.messages[0];
}

// A file that stops early loads what it holds, then the user learns where it stopped.
TEST_F(PopulationPanel, FileThatStopsEarlyLoadsWhatItReadAndSaysWhere) {
  struct Case {
    const char* name;
    std::string text;
    int32_t population;                  // after the load
    int32_t agentsLoaded;                // whole agent lines applied
    std::vector<std::string> mentioned;  // parts of the message
  };
  const std::string five = AgentFile(5, 5);
  const std::string cutMidLine = five.substr(0, five.find(" 201 "));
  const std::string badToken = AgentFile(5, 2) + "2 120 x2 1 -2\r\n";
  const std::string binary("\x7f\x45LF\x02\x01\x00\x00\xff\xfe", 10);
  const Case cases[] = {
      {"cut mid-line", cutMidLine, 5, 1, {"Line 6, value 3", "agent 1 Y", "the file ends", "1 agent read"}},
      {"bad token", badToken, 5, 2, {"Line 7, value 3", "agent 2 Y", "malformed", "\"x2\"", "2 agents read"}},
      {"empty", "", 300, 0, {"Line 1, value 1", "Population", "the file ends", "0 agents read"}},
      {"binary", binary, 300, 0, {"Line 1, value 1", "malformed", "\"\\x7FELF\\x02\\x01", "0 agents read"}},
      {"header cut", "5\r\n0\r\n", 5, 0, {"Line 3, value 1", "IterationCount", "0 agents read"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.Bar("TrackBarPopulation").SetPosition(300);
    platform.errors.clear();
    platform.blanksAtError.clear();
    const int32_t clock = w().ColorClock;
    const std::string path = WriteFile("bad.txt", c.text);
    Open(path);
    EXPECT_EQ(w().Population, c.population);
    EXPECT_EQ(w().ColorClock, clock + 1);
    ExpectLoaded(Parse(path), c.agentsLoaded);
    ASSERT_EQ(platform.errors.size(), 1u);
    for (const std::string& part : c.mentioned) {
      EXPECT_NE(platform.errors[0].find(part), std::string::npos) << part << " in " << platform.errors[0];
    }
    EXPECT_EQ(platform.blanksAtError[0], platform.blanks) << "shown after the last redraw";
  }
}

TEST_F(PopulationPanel, InfinityAndNanReadBack) {
  constexpr Real kInf = std::numeric_limits<Real>::infinity();
  w().AgentTable[0].DX = kInf;
  w().AgentTable[1].DY = -kInf;
  w().AgentTable[2].DX = std::numeric_limits<Real>::quiet_NaN();
  const std::string path = PathOf("odd.txt");
  Save(path);
  w().AgentTable[0].DX = w().AgentTable[1].DY = w().AgentTable[2].DX = 0;
  Open(path);
  EXPECT_TRUE(platform.errors.empty()) << platform.errors[0];
  EXPECT_EQ(w().AgentTable[0].DX, kInf);
  EXPECT_EQ(w().AgentTable[1].DY, -kInf);
  EXPECT_TRUE(std::isnan(w().AgentTable[2].DX));
}

// Drawing calls after the last clearing of the bitmap: what the last redraw drew, and
// anything drawn after it.
size_t OpsSinceLastClear(const test::RecordingCanvas& canvas) {
  size_t n = 0;
  for (auto op = canvas.ops.rbegin(); op != canvas.ops.rend() && op->kind != test::DrawOp::FillRect; ++op)
    ++n;
  return n;
}

// Cancelling, or a file that is not there, still steps once and redraws at the end.
TEST_F(PopulationPanel, OpenWithoutAFileStillStepsAndRedraws) {
  canvas.record = true;
  form.RedrawAllNow();
  const size_t redrawOnly = OpsSinceLastClear(canvas);
  for (const std::optional<std::string>& answer :
       {std::optional<std::string>(), std::optional(PathOf("none.txt"))}) {
    SCOPED_TRACE(answer.value_or("cancel"));
    platform.errors.clear();
    platform.blanksAtError.clear();
    canvas.ops.clear();
    const int32_t clock = w().ColorClock, iterations = w().IterationCount, blanks = platform.blanks;
    const Real x = w().AgentTable[0].X, dx = w().AgentTable[0].DX;
    Open(answer);
    EXPECT_EQ(w().ColorClock, clock + 1);
    EXPECT_EQ(w().IterationCount, iterations + 1);
    EXPECT_EQ(w().AgentTable[0].X, x + dx);
    EXPECT_EQ(platform.blanks, blanks + 1) << "one redraw";
    EXPECT_EQ(OpsSinceLastClear(canvas), redrawOnly) << "nothing drawn after the redraw";
    if (answer) {
      ASSERT_EQ(platform.errors.size(), 1u);
      EXPECT_NE(platform.errors[0].find("none.txt"), std::string::npos);
      EXPECT_EQ(platform.blanksAtError[0], platform.blanks);
    } else {
      EXPECT_TRUE(platform.errors.empty());
    }
  }
}

}  // namespace
}  // namespace swarm
