#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <set>

#include "sweep/summary_plot.h"
#include "sweep_fixture.h"

namespace swarm::sweep {
namespace {

// Two rules, two radii, two seeds; each run has rows at steps 5 and 10, given out of
// order, so that the final value is the one of step 10 wherever it stands.
Table TwoRules() {
  Table t;
  t.header = {"run", "seed", "RadioGroupRules", "TrackBarRadius", "step", "polarization", "groups"};
  const double finals[8] = {0.2, 0.4, 0.5, 0.9, 0.1, 0.1, 0.3, NAN};
  int run = 0;
  for (const char* rule : {"2", "3"})
    for (const char* radius : {"40", "10"})
      for (const char* seed : {"1", "2"}) {
        const std::string v = std::isnan(finals[run]) ? "nan" : std::to_string(finals[run]);
        t.rows.push_back({std::to_string(run), seed, rule, radius, "10", v, "1"});
        t.rows.push_back({std::to_string(run), seed, rule, radius, "5", "7", "1"});
        ++run;
      }
  return t;
}

TEST(SweepSummary, FinalValuesAveragedOverSeedsPerOtherSetting) {
  std::vector<SummarySeries> series;
  long long finalStep = 0;
  ASSERT_EQ(Summarise(TwoRules(), "polarization", "TrackBarRadius", series, finalStep), "");
  EXPECT_EQ(finalStep, 10);
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(series[0].label, "RadioGroupRules=2");
  EXPECT_EQ(series[1].label, "RadioGroupRules=3");
  const struct {
    size_t s, p;
    double x, mean, spread;
    size_t n;
  } want[] = {
      {0, 0, 10, 0.7, std::sqrt(0.08), 2},  // radius 10 first: points go by x
      {0, 1, 40, 0.3, std::sqrt(0.02), 2},
      {1, 0, 10, 0.3, 0, 1},  // the undefined value is left out
      {1, 1, 40, 0.1, 0, 2},
  };
  for (const auto& w : want) {
    ASSERT_EQ(series[w.s].points.size(), 2u);
    const SummaryPoint& p = series[w.s].points[w.p];
    EXPECT_EQ(p.x, w.x);
    EXPECT_NEAR(p.mean, w.mean, 1e-9) << w.s << "/" << w.p;
    EXPECT_NEAR(p.spread, w.spread, 1e-9) << w.s << "/" << w.p;
    EXPECT_EQ(p.n, w.n) << w.s << "/" << w.p;
  }
}

TEST(SweepSummary, WrongColumnsOrValuesAreNamed) {
  // One bad field each, in the row and column named: a measure, the plotted setting, a step.
  auto with = [](size_t row, size_t col, const char* text) {
    Table t = TwoRules();
    t.rows[row][col] = text;
    return t;
  };
  Table noSweep = TwoRules();
  noSweep.header[0] = "id";
  const struct {
    Table table;
    const char* measure;
    const char* against;
    const char* error;
  } cases[] = {
      {TwoRules(), "speed", "TrackBarRadius", "\"speed\" is not a measure column of this sweep"},
      {TwoRules(), "polarization", "seed",
       "\"seed\" is not a varied setting of this sweep (varied: RadioGroupRules, TrackBarRadius)"},
      {TwoRules(), "TrackBarRadius", "RadioGroupRules",
       "\"TrackBarRadius\" is not a measure column of this sweep"},
      {with(0, 5, "high"), "polarization", "TrackBarRadius",
       "row 1, column polarization: \"high\" is not a finite number (nor nan)"},
      {with(2, 5, "inf"), "polarization", "TrackBarRadius",
       "row 3, column polarization: \"inf\" is not a finite number (nor nan)"},
      {with(3, 3, "nan"), "polarization", "TrackBarRadius",
       "row 4, column TrackBarRadius: \"nan\" is not a finite number"},
      {with(4, 3, "-inf"), "polarization", "TrackBarRadius",
       "row 5, column TrackBarRadius: \"-inf\" is not a finite number"},
      {with(5, 4, "10abc"), "polarization", "TrackBarRadius",
       "row 6, column step: \"10abc\" is not a whole number of steps"},
      {noSweep, "polarization", "TrackBarRadius",
       "not a sweep table: it needs the columns run, seed, ..., step"},
  };
  for (const auto& c : cases) {
    std::vector<SummarySeries> series;
    long long finalStep = 0;
    EXPECT_EQ(Summarise(c.table, c.measure, c.against, series, finalStep), c.error);
    EXPECT_EQ(SummariseOverTime(c.table, c.measure, c.against, series), c.error);
  }
}

class SweepPlot : public SweepFolder {};

TEST_F(SweepPlot, PictureIsAPngOfTheChart) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "sweep_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  const std::string png = Path("summary.png");
  ASSERT_EQ(PlotSummary(TwoRules(), "polarization", "TrackBarRadius", png), "");
  QImage picture;
  ASSERT_TRUE(picture.load(QString::fromStdString(png), "PNG"));
  EXPECT_EQ(picture.size(), QSize(1000, 640));
  EXPECT_EQ(Listing(""), std::vector<std::string>{"summary.png"});  // no temporary file left beside it
  // The file and the system's reason, never a default such as "Unknown error".
  EXPECT_EQ(PlotSummary(TwoRules(), "groups", "RadioGroupRules", Path("x/y.png")),
            "cannot write " + Path("x/y.png") + ": No such file or directory");

  // Seeds far apart: the mean plus one deviation reaches beyond 1, where polarization
  // cannot go. The axes fit the data and the measure's range; the band is clipped to it.
  Table spread;
  spread.comments = {"program: swarm-sweep 1", "world: 640x480", "population: 120", "rule: 4", "steps: 200",
                     "control TrackBarVariance: 30"};
  spread.header = {"run", "seed", "TrackBarRadius", "step", "polarization", "groups"};
  int run = 0;
  for (const char* radius : {"20", "60", "100", "140", "180", "200"})
    for (const char* value : {"0.05", "0.98", "0.97"})
      spread.rows.push_back({std::to_string(run++), "1", radius, "200", value, std::to_string(run * 40)});
  const struct {
    const char* measure;
    bool overTime;
    double yMin, yMax;  // NaN: only checked against the data below
  } cases[] = {{"polarization", false, 0, 1}, {"groups", false, NAN, NAN}, {"polarization", true, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.measure) + (c.overTime ? " over time" : ""));
    PlotFacts facts;
    const std::string file = Path(std::string(c.measure) + (c.overTime ? "-time.png" : ".png"));
    ASSERT_EQ(c.overTime ? PlotOverTime(spread, c.measure, "TrackBarRadius", file, &facts)
                         : PlotSummary(spread, c.measure, "TrackBarRadius", file, &facts),
              "");
    ASSERT_TRUE(picture.load(QString::fromStdString(file), "PNG"));
    if (!std::isnan(c.yMin)) {
      EXPECT_EQ(facts.yMin, c.yMin);
      EXPECT_EQ(facts.yMax, c.yMax);
      EXPECT_GE(facts.bandLow, 0);
      EXPECT_LE(facts.bandHigh, 1);
    } else {
      // Groups run from 40 to 720: the axis holds them with a margin, never below 0.
      EXPECT_GE(facts.yMin, 0);
      EXPECT_LE(facts.yMin, 40);
      EXPECT_GE(facts.yMax, 720);
      EXPECT_LE(facts.yMax, 800);  // a round number above the data, not far beyond it
    }
    // The title names what was held fixed; the axes say what they show in words.
    for (const char* fixed : {"rule 4", "population 120", "world 640x480", "200 steps", "TrackBarVariance=30"})
      EXPECT_NE(facts.title.find(fixed), std::string::npos) << facts.title;
    if (c.overTime) {
      EXPECT_EQ(facts.xTitle, "step");
      EXPECT_EQ(facts.seedPoints, 0u);
    } else {
      EXPECT_EQ(facts.xMin, 20);
      EXPECT_EQ(facts.xMax, 200);
      EXPECT_EQ(facts.xTitle, "radius (TrackBarRadius)");
      EXPECT_EQ(facts.seedPoints, 18u);
      EXPECT_NE(facts.yTitle.find(std::string(c.measure) + " at step 200"), std::string::npos) << facts.yTitle;
    }
  }
}

// The format follows the name: PNG, SVG and PDF, each vector where it can be and each
// holding the table's "#" lines; any other name is refused.
TEST_F(SweepPlot, FormatFollowsTheExtensionAndCarriesTheTablesProvenance) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "sweep_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  Table t = TwoRules();
  t.comments = {"program: swarm-sweep 9", "command: swarm-sweep --seeds 1..2",
                "axis TrackBarRadius: sight radius (px)"};
  PlotFacts facts;
  ASSERT_EQ(PlotTable(t, {"polarization", "TrackBarRadius", Path("p.svg"), false, Band::Ci95}, &facts), "");
  const std::string svg = Slurp(Path("p.svg"));
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("<path"), std::string::npos) << "drawn as vectors, not one picture";
  EXPECT_EQ(svg.find("<image"), std::string::npos);
  EXPECT_NE(svg.find("# command: swarm-sweep --seeds 1..2"), std::string::npos);
  EXPECT_EQ(facts.xTitle, "sight radius (px)");
  EXPECT_NE(facts.title.find("95% confidence interval of the mean"), std::string::npos) << facts.title;

  ASSERT_EQ(PlotTable(t, {"polarization", "TrackBarRadius", Path("p.pdf"), true, Band::Se}, &facts), "");
  const std::string pdf = Slurp(Path("p.pdf"));
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find("# program: swarm-sweep 9"), std::string::npos);
  EXPECT_NE(facts.title.find("one standard error"), std::string::npos) << facts.title;

  ASSERT_EQ(PlotTable(t, {"polarization", "TrackBarRadius", Path("p.png"), false, Band::Sd}, &facts), "");
  QImage png;
  ASSERT_TRUE(png.load(QString::fromStdString(Path("p.png")), "PNG"));
  EXPECT_NE(png.text("Comment").toStdString().find("# command: swarm-sweep --seeds 1..2"), std::string::npos);

  for (const char* other : {"p.jpg", "p", "p.PNG.txt"}) {
    EXPECT_NE(PlotTable(t, {"polarization", "TrackBarRadius", Path(other), false, Band::Sd})
                  .find(".png, .svg or .pdf"),
              std::string::npos)
        << other;
    EXPECT_FALSE(std::filesystem::exists(Path(other))) << other;
  }
}

// Many lines: the first kMaxPlotSeries are drawn, each with its own dash and marker,
// and the caller is told how many were left out. A table read from its file draws the
// same as the same table in memory.
TEST_F(SweepPlot, ManyLinesStayApartAndTheRestAreCounted) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "sweep_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  Table t;
  t.comments = {"steps: 20"};
  t.header = {"run", "seed", "TrackBarRadius", "step", "polarization"};
  int run = 0;
  for (int radius = 1; radius <= 14; ++radius)
    for (int seed = 1; seed <= 2; ++seed, ++run)
      for (int step = 10; step <= 20; step += 10)
        t.rows.push_back({std::to_string(run), std::to_string(seed), std::to_string(radius),
                          std::to_string(step), std::to_string(0.05 * radius + 0.01 * seed)});
  ASSERT_EQ(WriteFileAtomic(Path("t.csv"), CsvText(t)), "");
  PlotFacts inMemory, fromFile;
  std::string note;
  ASSERT_EQ(PlotTable(t, {"polarization", "", Path("a.png"), true, Band::Sd}, &inMemory, &note), "");
  EXPECT_NE(note.find("14 lines, the first 12 drawn (2 left out"), std::string::npos) << note;
  ASSERT_EQ(PlotCsvFile(Path("t.csv"), {"polarization", "", Path("b.png"), true, Band::Sd}, &note, &fromFile),
            "");
  EXPECT_EQ(inMemory.lines, kMaxPlotSeries);
  EXPECT_EQ(fromFile.lines, kMaxPlotSeries);
  EXPECT_EQ(fromFile.title, inMemory.title);
  EXPECT_EQ(fromFile.bandHigh, inMemory.bandHigh);
  std::set<std::string> looks;  // dash and marker: what tells lines apart in grey
  for (const std::string& style : inMemory.lineStyles) looks.insert(style.substr(style.find(' ') + 1));
  EXPECT_EQ(looks.size(), kMaxPlotSeries);

  // The file reader names the line and column of a field that is not a number.
  std::string text = Slurp(Path("t.csv"));
  text.replace(text.find("\n2,"), 3, "\nx,");
  ASSERT_EQ(WriteFileAtomic(Path("bad.csv"), text.replace(text.rfind(",0."), 2, ",zz")), "");
  const std::string e = PlotCsvFile(Path("bad.csv"), {"polarization", "", Path("c.png"), false, Band::Sd});
  EXPECT_NE(e.find("bad.csv: line "), std::string::npos) << e;
  EXPECT_NE(e.find("column polarization: \"zz"), std::string::npos) << e;
}

TEST(SweepPlotNames, ParametersReadAsWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"TrackBarRadius", "radius (TrackBarRadius)"},
      {"RadioGroupSpace", "space (RadioGroupSpace)"},
      {"SightRadius", "sight radius (SightRadius)"},
      {"TrackBarSimSpeed", "sim speed (TrackBarSimSpeed)"},
      {"x", "x"},
  };
  for (const auto& [name, words] : cases) EXPECT_EQ(ReadableName(name), words);
}

}  // namespace
}  // namespace swarm::sweep
