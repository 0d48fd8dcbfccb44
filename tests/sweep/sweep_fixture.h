// A private folder per test and a small plan run by the stand-in runner.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sweep/plan.h"

namespace swarm::sweep {

class SweepFolder : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "sweep-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    for (const char* v :
         {"FAKE_BATCH_LOG", "FAKE_BATCH_FAIL_SEED", "FAKE_BATCH_STOP_SEED", "FAKE_BATCH_CUT_SEED", "FAKE_BATCH_HANG_DIR"})
      ::unsetenv(v);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string Path(const std::string& name) const { return (std::filesystem::path(dir) / name).string(); }

  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Names in the folder, hidden ones included, sorted.
  std::vector<std::string> Listing(const std::string& sub) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Path(sub))) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Two radii and three seeds: six runs of three measure rows.
  static Plan SmallPlan() {
    Plan plan;
    bool known = false;
    for (auto [o, v] : {std::pair{"seeds", "1..3"}, {"steps", "30"}, {"every", "10"}, {"vary", "TrackBarRadius=20,40"}})
      EXPECT_EQ(ApplyPlanOption(plan, o, v, known), "");
    return plan;
  }

  std::string dir;
};

}  // namespace swarm::sweep
