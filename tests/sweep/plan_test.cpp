/*
 * Tests the plan layer of the sweep: how value lists and ranges expand, how each plan option is
 * checked, with errors that quote option and value, and how a plan expands into numbered runs with
 * seeds varying fastest. Each run's plan turns into swarm-batch arguments, and those arguments are
 * the measure of sameness when a plan goes through a plan file and back. Plan files and tables are
 * also checked to be refused when the path is not a plain file, and shell quoting is checked by
 * running its words through sh.
 */
#include "sweep/plan.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "sweep/results.h"
#include "sweep/slurm.h"

namespace swarm::sweep {
namespace {

using Strings = std::vector<std::string>;
using Runs = std::vector<Run>;

// Ranges include both ends, and a step that overshoots stops before the end, as in 0..9:4 giving
// 0, 4, 8. The extreme 64-bit cases expand without overflow, and items that are not whole numbers
// stay as text.
TEST(SweepValues, ListsAndRangesExpand) {
  const struct {
    const char* written;
    Strings values;
  } cases[] = {
      {"20,40,80", {"20", "40", "80"}},
      {"7", {"7"}},
      {"1..5", {"1", "2", "3", "4", "5"}},
      {"0..10:5", {"0", "5", "10"}},
      {"0..9:4", {"0", "4", "8"}},
      {"-2..2:2", {"-2", "0", "2"}},
      {"3..3", {"3"}},
      {"-9223372036854775808..-9223372036854775807", {"-9223372036854775808", "-9223372036854775807"}},
      {"-9000000000000000000..9000000000000000000:9000000000000000000", {"-9000000000000000000", "0", "9000000000000000000"}},
      {"abc,1.5", {"abc", "1.5"}},
  };
  for (const auto& c : cases) {
    Strings got;
    // Each case must expand without error to exactly that list.
    EXPECT_EQ(ExpandValues(c.written, got), "") << c.written;
    EXPECT_EQ(got, c.values) << c.written;
  }
}

// Each error must quote the written text in double quotes and give the reason; the last two cases
// stand for too many values, the second being the full 64-bit range.
TEST(SweepValues, BadValueListsAreRejectedNamingThem) {
  const struct {
    const char* written;
    const char* why;
  } cases[] = {
      {"", "empty"},
      {"1..", "whole numbers"},
      {"..5", "whole numbers"},
      {"a..b", "whole numbers"},
      {"1.5..3", "whole numbers"},
      {"5..1", "backwards"},
      {"1..5:0", "step above 0"},
      {"1..5:-1", "step above 0"},
      {"1..5:x", "whole numbers"},
      {"1,,2", "empty item"},
      {"1,", "empty item"},
      {",1", "empty item"},
      {"0..99999999", "more than"},
      {"-9223372036854775808..9223372036854775807", "more than"},
  };
  for (const auto& c : cases) {
    Strings got;
    const std::string e = ExpandValues(c.written, got);
    EXPECT_NE(e.find(std::string("\"") + c.written + "\""), std::string::npos) << c.written << ": " << e;
    EXPECT_NE(e.find(c.why), std::string::npos) << c.written << ": " << e;
  }
}

TEST(SweepPlan, BadOptionsAreRejectedNamingOptionAndValue) {
  const struct {
    const char* option;
    const char* value;
  } cases[] = {
      {"vary", "TrackBarRadius"},      {"vary", "=1,2"},          {"vary", "Track Bar=1"},
      {"vary", "TrackBarRadius=1.."},  {"vary-set", "X=5..1"},    {"seeds", "-1"},
      {"seeds", "1..4294967296"},      {"seeds", "one"},          {"world", "900"},
      {"world", "0x900"},              {"population", "1000001"},     {"rule", "23"},
      {"steps", "0"},                  {"every", "x"},            {"set", "Independence"},
      {"steps", "2147483648"},
      {"vary", "TrackBarRadius=1,2\n--steps 5"},
  };
  for (const auto& c : cases) {
    Plan plan;
    bool known = false;
    const std::string e = ApplyPlanOption(plan, c.option, c.value, known);
    // Known options report known even when their value is refused.
    EXPECT_TRUE(known) << c.option;
    // Every message starts with the option, its dashes, the value and a colon, including a value
    // holding a line break.
    EXPECT_EQ(e.rfind(std::string("--") + c.option + " " + c.value + ": ", 0), 0u) << e;
  }
  Plan plan;
  bool known = true;
  // An unknown option gives no error but leaves known false, so the caller decides what to report.
  EXPECT_EQ(ApplyPlanOption(plan, "frobnicate", "1", known), "");
  EXPECT_FALSE(known);
}

TEST(SweepPlan, VaryingTheSameNameTwiceOrTooManyRunsIsRefused) {
  Plan plan;
  bool known = false;
  ASSERT_EQ(ApplyPlanOption(plan, "vary", "TrackBarRadius=1,2", known), "");
  EXPECT_NE(ApplyPlanOption(plan, "vary", "TrackBarRadius=3", known).find("varied twice"), std::string::npos);
  ASSERT_EQ(ApplyPlanOption(plan, "vary", "A=1..1000", known), "");
  // A's 1000 values times radius's 2 are 2000 runs; B's 1000 more would pass the limit.
  EXPECT_NE(ApplyPlanOption(plan, "vary", "B=1..1000", known).find("more than"), std::string::npos);
  // The refused option leaves the plan as it was, with both earlier varied names kept.
  EXPECT_EQ(plan.varied.size(), 2u) << "a refused option leaves the plan as it was";
}

TEST(SweepPlan, EveryCombinationOnceSeedsFastest) {
  Plan plan;
  bool known = false;
  ASSERT_EQ(ApplyPlanOption(plan, "vary", "A=1,2", known), "");
  ASSERT_EQ(ApplyPlanOption(plan, "vary-set", "B=x,y,z", known), "");
  ASSERT_EQ(ApplyPlanOption(plan, "seeds", "5,9", known), "");
  const Runs runs = Expand(plan);
  // 2 values times 3 values times 2 seeds make 12 runs.
  ASSERT_EQ(runs.size(), 12u);
  ASSERT_EQ(RunCount(plan), 12u);
  size_t k = 0;
  // The loop nest is the expected order: first varied name slowest, seed fastest, with ids
  // counting 0..11.
  for (const std::string a : {"1", "2"})
    for (const std::string b : {"x", "y", "z"})
      for (uint32_t seed : {5u, 9u}) {
        EXPECT_EQ(runs[k].id, k);
        EXPECT_EQ(runs[k].seed, seed);
        EXPECT_EQ(runs[k].values, (Strings{a, b}));
        ++k;
      }
}

TEST(SweepPlan, BatchArgumentsPutVariedPopulationAndRuleInTheBasePlace) {
  Plan plan;
  bool known = false;
  for (auto [o, v] : {std::pair{"world", "300x200"}, {"steps", "50"}, {"every", "5"}, {"control", "RadioGroupSpace=3"},
                      {"control", "ButtonRandomize"}, {"vary", "TrackBarRadius=40"}, {"vary", "RadioGroupRules=7"},
                      {"vary-set", "Independence=9"}, {"vary", "TrackBarPopulation=20"}})
    ASSERT_EQ(ApplyPlanOption(plan, o, v, known), "") << o;
  const Runs runs = Expand(plan);
  ASSERT_EQ(runs.size(), 1u);
  // Varied population comes first, then varied rule, though given in the other order; then the
  // fixed controls in given order, the other varied controls, the sets, and the measure file,
  // every and steps last.
  EXPECT_EQ(BatchArgs(plan, runs[0], "out.csv"),
            (Strings{"--seed", "1", "--world", "300x200", "--control", "TrackBarPopulation=20", "--control",
                     "RadioGroupRules=7", "--control", "RadioGroupSpace=3", "--control", "ButtonRandomize", "--control",
                     "TrackBarRadius=40", "--set", "Independence=9", "--measure", "out.csv", "--every", "5",
                     "--steps", "50"}));
}

TEST(SweepPlan, PlanFileGivesTheSamePlanAndNamesItsBadLine) {
  const std::string path = testing::TempDir() + "sweep_plan_test.txt";
  Plan plan;
  bool known = false;
  for (auto [o, v] : {std::pair{"seeds", "1..3"}, {"world", "400x300"}, {"population", "50"}, {"rule", "5"},
                      {"steps", "20"}, {"every", "4"}, {"set", "Independence=3"}, {"control", "ButtonRandomize"},
                      {"vary", "TrackBarRadius=10..30:10"}, {"vary-set", "Variation=1,2"}})
    ASSERT_EQ(ApplyPlanOption(plan, o, v, known), "") << o;
  {
    std::ofstream out(path);
    // A comment line and a blank line come first, and the reader must skip both.
    out << "# a comment\n\n" << PlanFileText(plan);
  }
  Plan read;
  ASSERT_EQ(ReadPlanFile(path, read), "");
  const Runs a = Expand(plan), b = Expand(read);
  ASSERT_EQ(a.size(), b.size());
  // Plans compare through their runs' batch arguments, run by run.
  for (size_t k = 0; k < a.size(); ++k) EXPECT_EQ(BatchArgs(plan, a[k], "f"), BatchArgs(read, b[k], "f"));

  {
    std::ofstream out(path);
    out << "vary TrackBarRadius=20,40\n  # indented comment\nseeds 1..x\n";
  }
  Plan bad;
  const std::string e = ReadPlanFile(path, bad);
  EXPECT_EQ(e.rfind(path + ":3: --seeds 1..x: ", 0), 0u) << e;
  {
    std::ofstream out(path);
    out << "--vary TrackBarRadius=20,40\n--jobs 4\n";
  }
  Plan other;
  EXPECT_EQ(ReadPlanFile(path, other), path + ":2: \"jobs\" is not a plan option");
  std::remove(path.c_str());
}

// However a plan arrives (a shell word with a stray blank, a plan file line), it is one
// plan: the file written for a cluster's nodes reads back to the runs the sweep makes.
TEST(SweepPlan, BlanksAroundValuesGiveTheSamePlanEverywhere) {
  const struct {
    const char* option;
    const char* written;
    const char* normal;
  } cases[] = {
      {"vary-set", "Gravitation=1,2 ", "Gravitation=1,2"},
      {"vary-set", " Gravitation = 1 , 2", "Gravitation=1,2"},
      {"vary", "TrackBarRadius=10..30:10\t", "TrackBarRadius=10..30:10"},
      {"seeds", "4, 5 ", "4,5"},
      {"set", "Independence=3 ", "Independence=3"},
      {"control", " EditFocus=a b", "EditFocus=a b"},  // blanks inside a value stay
  };
  for (const auto& c : cases) {
    Plan typed, normal;
    bool known = false;
    // The stray-blank form and the plain form must give the same plan file text.
    ASSERT_EQ(ApplyPlanOption(typed, c.option, c.written, known), "") << c.option << " " << c.written;
    ASSERT_EQ(ApplyPlanOption(normal, c.option, c.normal, known), "") << c.normal;
    EXPECT_EQ(PlanFileText(typed), PlanFileText(normal)) << c.written;
    Plan back;
    // The file text must read back to runs whose batch arguments match the typed plan's.
    ASSERT_EQ(ReadPlanText(PlanFileText(typed), "plan.txt", back), "");
    const Runs a = Expand(typed), b = Expand(back);
    ASSERT_EQ(a.size(), b.size()) << c.written;
    for (size_t k = 0; k < a.size(); ++k) EXPECT_EQ(BatchArgs(typed, a[k], "f"), BatchArgs(back, b[k], "f")) << c.written;
  }
}

// A pipe, a device or a folder is refused at once: a sweep must not hang or fill memory
// reading its plan or a table to plot.
TEST(SweepPlan, PlanFilesThatAreNotPlainFilesAreRefusedAtOnce) {
  const std::string fifo = testing::TempDir() + "sweep_plan_fifo";
  // A leftover pipe from an earlier run would make mkfifo fail.
  std::remove(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {fifo, "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {testing::TempDir(), "is a directory"},
      {testing::TempDir() + "no-such-plan.txt", "No such file"},
  };
  for (const auto& c : cases) {
    Plan plan;
    const std::string e = ReadPlanFile(c.path, plan);
    // Plan file errors start with the path, then give the reason.
    EXPECT_EQ(e.rfind(c.path + ": ", 0), 0u) << e;
    EXPECT_NE(e.find(c.reason), std::string::npos) << e;
    Table table;
    const std::string t = ReadCsv(c.path, table);
    // The same paths must be refused when read as a table to plot.
    EXPECT_NE(t.find(c.reason), std::string::npos) << t;
  }
  std::remove(fifo.c_str());
}

TEST(SweepPlan, ShellQuotedWordsReadBackUnchanged) {
  const Strings words = {"plain", "", "two words", "it's", "\"dq\"", "$HOME", "`id`", "a;b|c&d", "*", "new\nline",
                         "back\\slash", "--control", "TrackBarRadius=40", "'", "~x"};
  // printf ends each word with a NUL byte, so any word, even an empty one or one holding a
  // newline, splits back exactly.
  std::string script = "printf '%s\\0'";
  for (const std::string& w : words) (script += ' ') += ShellQuote(w);
  std::string out;
  ASSERT_EQ(Capture({"sh", "-c", script}, out), 0) << out;
  Strings back;
  for (size_t start = 0, end; (end = out.find('\0', start)) != std::string::npos; start = end + 1)
    back.push_back(out.substr(start, end - start));
  EXPECT_EQ(back, words);
  // A word that needs no quoting is left bare.
  EXPECT_EQ(ShellCommand({"a b", "c"}), "'a b' c");
}

}  // namespace
}  // namespace swarm::sweep
