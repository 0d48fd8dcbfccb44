// The table of options: every row listed by --help and taken on the command line; taken
// from a plan file, to the same plan, exactly when a plan file holds it.
#include "sweep/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "sweep_fixture.h"

namespace swarm::sweep {
namespace {

using Strings = std::vector<std::string>;

class OptionTableTest : public SweepFolder {};

TEST_F(OptionTableTest, EveryRowIsListedTakenAndReadFromAPlanFileOnlyWhenItIsAPlanOption) {
  const std::string planFile = Path("plan.txt");
  std::ofstream(planFile) << "--seeds 4\n";
  // A value each option takes: a row added to the table needs one here.
  // clang-format off
  const std::map<std::string, std::string> good = {
      {"--seeds", "1..3"}, {"--world", "10x20"}, {"--max-agents", "1000"}, {"--population", "50"}, {"--rule", "3"}, {"--steps", "10"},
      {"--every", "5"}, {"--vary", "A=1,2"}, {"--vary-set", "B=x,y"}, {"--control", "C"}, {"--set", "D=1"},
      {"--group-distance", "2.5"}, {"--vary-group-distance", "1,2"}, {"--plan", planFile}, {"--results", "r"},
      {"--out", "o.csv"}, {"-j", "2"}, {"--jobs", "2"}, {"--batch", "b"}, {"--run-chunk", "0"},
      {"--chunk", "3"}, {"--cpus-per-task", "2"}, {"--sbatch", "--x=1"}, {"--plot", "m"}, {"--against", "A"},
      {"--plot-file", "p.svg"}, {"--band", "se"}, {"--plot-from", "t.csv"}, {"--progress", "bar"},
  };
  // clang-format on
  // All of them on one command line: the plan options are the ones its plan file holds,
  // for plans travel to a cluster's nodes as plan files.
  Strings all;
  for (const OptionRow& row : OptionTable()) {
    if (row.Takes == Value::Answer) continue;
    all.push_back(row.Name);
    if (row.Takes != Value::None) all.push_back(good.count(row.Name) ? good.at(row.Name) : "");
  }
  Plan whole;
  RunOptions wholeOptions;
  ASSERT_EQ(ReadCommandLine(all, whole, wholeOptions), "");
  std::set<std::string> planWords;
  std::istringstream planText(PlanFileText(whole));
  for (std::string word, rest; planText >> word && std::getline(planText, rest);) planWords.insert(word);

  const std::string help = HelpText();
  for (const OptionRow& row : OptionTable()) {
    const std::string name = row.Name;
    EXPECT_EQ(planWords.count(name) == 1, row.Where == Place::PlanFileToo) << name;
    if (row.Help != Group::Hidden)
      EXPECT_TRUE(help.find(name + " ") != std::string::npos || help.find(name + ",") != std::string::npos)
          << name;
    Plan plan;
    RunOptions o;
    if (row.Takes == Value::Answer || row.Takes == Value::None) {
      testing::internal::CaptureStdout();
      EXPECT_EQ(ReadCommandLine({name}, plan, o), "") << name;
      const std::string said = testing::internal::GetCapturedStdout();
      EXPECT_EQ(o.answered, row.Takes == Value::Answer) << name;
      EXPECT_EQ(said.empty(), row.Takes == Value::None) << name;
    } else {
      ASSERT_TRUE(good.count(name)) << "no value to try " << name << " with";
      EXPECT_EQ(ReadCommandLine({name, good.at(name)}, plan, o), "") << name;
    }
    // In a plan file, with or without its dashes.
    for (const std::string& written : {name, name.substr(name.find_first_not_of('-'))}) {
      Plan fromFile;
      const std::string line = written + " " + (good.count(name) ? good.at(name) : "");
      const std::string e = ReadPlanText(line, "p", fromFile);
      if (row.Where == Place::PlanFileToo) {
        EXPECT_EQ(e, "") << line;
        EXPECT_EQ(PlanFileText(fromFile), PlanFileText(plan)) << line;
      } else {
        const std::string shown = written.rfind("--", 0) == 0 ? written.substr(2) : written;
        EXPECT_EQ(e, "p:1: \"" + shown + "\" is not a plan option") << line;
      }
    }
  }
}

}  // namespace
}  // namespace swarm::sweep
