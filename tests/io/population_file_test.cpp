/*
 * Checks the population file, a text of CRLF lines. The header is population, rule index,
 * iteration count and evolved count. Rule 19 adds three point lines for the sun and two orbit
 * markers. Then come the agent lines, each with index, X, Y, DX and DY. ReadPopulationFile splits
 * on any whitespace and stops at the first bad value, recording the line, token and field.
 * ApplyPopulationFile then writes what was read into a World and settles its population through a
 * callback that stands for the population bar.
 */
#include "io/population_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "support/test_world.h"

namespace swarm {
namespace {

using test::MakeWorld;

// Splits at each CRLF and expects the text to end with one; text without any CRLF yields no lines.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text after the last line end";
  return lines;
}

std::string Write(const World& w) {
  std::ostringstream out;
  const WriteResult r = WritePopulationFile(out, w);
  EXPECT_TRUE(r.Ok) << r.Error;
  return out.str();
}

PopulationFile Read(const std::string& text) {
  std::istringstream in(text);
  return ReadPopulationFile(in);
}

// What the population bar and its handler do with a position set by program.
auto Bar(World& w) {
  // The bar's position is held within kMinPopulation..kDefaultCapacity. An unchanged value returns
  // at once, which leaves counters and colours alone. Otherwise the old count goes to
  // PrevPopulation and the agents are placed anew.
  return [&w](int32_t p) {
    p = std::clamp(p, kMinPopulation, kDefaultCapacity);
    if (p == w.Population) return;
    w.PrevPopulation = w.Population;
    w.Population = p;
    test::PlacePopulation(w);
  };
}

// A file of n agent lines, agent i at (i, i + 0.5) moving (0.25, -i).
std::string AgentFile(int32_t population, int32_t lines, int32_t rule = 2) {
  std::string s = std::to_string(population) + "\r\n" + std::to_string(rule) + "\r\n1234\r\n5\r\n";
  for (int32_t i = 0; i < lines; ++i) {
    s += std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i) + ".5 0.25 -" +
         std::to_string(i) + "\r\n";
  }
  return s;
}

TEST(PopulationFileWrite, ThreeAgentsGiveSevenLines) {
  auto w = MakeWorld(900, 900, 3);
  w->IterationCount = 10;
  w->EvolvedCount = 4;
  w->AgentTable[0].X = 123.4567891L;
  w->AgentTable[0].Y = 100.0L;
  w->AgentTable[0].DX = 0.000012345L;
  w->AgentTable[0].DY = -0.642L;
  w->AgentTable[3].X = 5;  // beyond the population: not written
  // Four header lines and three agent lines make seven; agent 0's values show six-digit general
  // notation.
  const std::vector<std::string> lines = SplitCrLf(Write(*w));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "3");
  EXPECT_EQ(lines[1], "2");
  EXPECT_EQ(lines[2], "10");
  EXPECT_EQ(lines[3], "4");
  EXPECT_EQ(lines[4], "0 123.457 100 1.2345e-05 -0.642");
  EXPECT_EQ(lines[5].rfind("1 ", 0), 0u);
  EXPECT_EQ(lines[6].rfind("2 ", 0), 0u);
}

TEST(PopulationFileWrite, RuleNineteenAddsTheSunAndMarkerLines) {
  auto w = MakeWorld(1000, 800, 3);
  w->RuleIndex = 19;
  w->SystemSun.X = 500;
  w->SystemSun.Y = 400;
  w->OrbitMarkerA.X = 591.16L;
  w->OrbitMarkerA.Y = -0.5L;
  w->OrbitMarkerB.X = 811.44L;
  w->OrbitMarkerB.Y = 1e-7L;
  w->TwinSunA.X = 1;  // the suns of rule 19 itself are not stored
  // Rule 19's three point lines come between header and agents, making 4 + 3 + 3 = 10 lines.
  const std::vector<std::string> lines = SplitCrLf(Write(*w));
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[1], "19");
  EXPECT_EQ(lines[4], "500 400");
  EXPECT_EQ(lines[5], "591.16 -0.5");
  EXPECT_EQ(lines[6], "811.44 1e-07");
  EXPECT_EQ(lines[7].rfind("0 ", 0), 0u);

  const PopulationFile f = Read(Write(*w));
  ASSERT_TRUE(f.Ok()) << DescribeStop(f);
  // Three points of two coordinates each give 6.
  EXPECT_EQ(f.PointsRead, 6);
  auto loaded = MakeWorld(1000, 800, 3, 2);
  ApplyPopulationFile(*loaded, f, Bar(*loaded));
  EXPECT_EQ(loaded->RuleIndex, 19);
  EXPECT_EQ(loaded->OrbitMarkerA.X, 591.16L);
  EXPECT_EQ(loaded->OrbitMarkerB.Y, 1e-7L);
  // TwinSunA.X ends up 400, not the 1 set on the saved world, since that field is not in the file.
  EXPECT_EQ(loaded->TwinSunA.X, 400);
}

// Numbers must not follow the user's locale, even when the stream itself carries one
// with a decimal comma and digit grouping.
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(PopulationFileWrite, IgnoresTheGlobalLocale) {
  auto w = MakeWorld(900, 900, 3);
  w->IterationCount = 123456;
  w->AgentTable[0].X = 1234.5L;
  // Set before Write and Read build their string streams, which take the global locale when
  // constructed.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  const std::string text = Write(*w);
  const PopulationFile f = Read(text);
  // Restored before any check, so a failing ASSERT, which returns early, cannot leave the locale
  // set for later tests.
  std::locale::global(previous);
  EXPECT_EQ(SplitCrLf(text)[2], "123456");
  EXPECT_EQ(SplitCrLf(text)[4].rfind("0 1234.5 ", 0), 0u);
  ASSERT_TRUE(f.Ok()) << DescribeStop(f);
  EXPECT_EQ(f.Agents[0].X, 1234.5L);
}

// Fails every write after the first `room` characters.
class FullBuffer : public std::streambuf {
 public:
  explicit FullBuffer(size_t room) : room_(room) {}
  std::string data;

 protected:
  int_type overflow(int_type c) override {
    if (data.size() >= room_ || traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
    data += traits_type::to_char_type(c);
    return c;
  }

 private:
  size_t room_;
};

TEST(PopulationFileWrite, AFailingStreamIsReported) {
  auto w = MakeWorld(900, 900, 300);
  // The full text's length, taken from a working stream, sets where the failing cases run out of
  // room.
  const size_t whole = Write(*w).size();
  const struct {
    const char* name;
    size_t room;
    bool exceptions;
  } cases[] = {{"nothing fits", 0, false},
               {"fails in the header", 5, false},
               {"fails in the agents", whole / 2, false},
               {"one byte short", whole - 1, false},
               {"stream throws", whole / 2, true}};
  for (const auto& c : cases) {
    FullBuffer buf(c.room);
    std::ostream out(&buf);
    if (c.exceptions) out.exceptions(std::ios::badbit | std::ios::failbit);
    WriteResult r;
    EXPECT_NO_THROW(r = WritePopulationFile(out, *w)) << c.name;
    EXPECT_FALSE(r.Ok) << c.name;
    EXPECT_FALSE(r.Error.empty()) << c.name;
    // 304 is the whole file for 300 agents: 4 header lines plus 300 agent lines.
    EXPECT_LT(r.LinesWritten, 304) << c.name;
  }
  std::ostringstream bad;
  // The stream has failed before anything is written.
  bad.setstate(std::ios::badbit);
  EXPECT_FALSE(WritePopulationFile(bad, *w).Ok);
}

TEST(PopulationFileRead, LineEndsPlayNoPart) {
  auto w = MakeWorld(900, 900, 5);
  w->RuleIndex = 19;
  w->AgentTable[2].DX = 0.000012345L;
  const std::string crlf = Write(*w);
  const PopulationFile expected = Read(crlf);
  ASSERT_TRUE(expected.Ok()) << DescribeStop(expected);
  const struct {
    const char* name;
    const char* lineEnd;
  } cases[] = {{"LF only", "\n"}, {"one line", " "}, {"tabs", "\t"}, {"blank lines", "\r\n\r\n"}};
  for (const auto& c : cases) {
    std::string text;
    // The CRLF output is rebuilt with other separators; in the "one line" case all values end up
    // on a single line joined by spaces.
    for (const std::string& line : SplitCrLf(crlf)) text += line + c.lineEnd;
    const PopulationFile f = Read(text);
    ASSERT_TRUE(f.Ok()) << c.name << ": " << DescribeStop(f);
    EXPECT_EQ(f.Population, expected.Population) << c.name;
    EXPECT_EQ(f.RuleIndex, expected.RuleIndex) << c.name;
    EXPECT_EQ(f.Points, expected.Points) << c.name;
    ASSERT_EQ(f.Agents.size(), 5u) << c.name;
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(f.Agents[i].X, expected.Agents[i].X) << c.name;
      EXPECT_EQ(f.Agents[i].DX, expected.Agents[i].DX) << c.name;
      EXPECT_EQ(f.Agents[i].DY, expected.Agents[i].DY) << c.name;
    }
  }
}

TEST(PopulationFileRead, StopsAtTheFirstBadValueAndSaysWhere) {
  const struct {
    const char* name;
    std::string text;
    ReadStop stop;
    int64_t line, token;
    const char* field;
    int32_t agents;
    int32_t headerValues;
  } cases[] = {
      {"empty", "", ReadStop::EndOfFile, 1, 1, "Population", 0, 0},
      {"blank", " \r\n\t", ReadStop::EndOfFile, 2, 1, "Population", 0, 0},
      {"binary",
       std::string("\x7f"
                   "ELF\x02\x01\x00\x00 3",
                   10),
       ReadStop::MalformedToken, 1, 1, "Population", 0, 0},
      {"header breaks off", "3\r\n2\r\n", ReadStop::EndOfFile, 3, 1, "IterationCount", 0, 2},
      {"header token", "3\r\n2\r\nten\r\n0\r\n", ReadStop::MalformedToken, 3, 1, "IterationCount", 0, 2},
      {"no such rule", "3 23 0 0", ReadStop::MalformedToken, 1, 2, "RuleIndex", 0, 1},
      {"real as integer", "3.0\r\n", ReadStop::MalformedToken, 1, 1, "Population", 0, 0},
      {"cut in an agent line", AgentFile(3, 1) + "1 5 6", ReadStop::EndOfFile, 6, 4, "agent 1 DX", 1, 4},
      {"cut after a line", AgentFile(3, 2), ReadStop::EndOfFile, 7, 1, "agent 2 index", 2, 4},
      {"bad real", AgentFile(3, 1) + "1 5 x 7 8\r\n2 0 0 0 0\r\n", ReadStop::MalformedToken, 6, 3,
       "agent 1 Y", 1, 4},
      {"cut in the points", "3\r\n19\r\n0\r\n0\r\n450 450\r\n1.5", ReadStop::EndOfFile, 6, 2,
       "OrbitMarkerA Y", 0, 4},
      {"too few for the bar's minimum", AgentFile(2, 2), ReadStop::EndOfFile, 7, 1, "agent 2 index", 2, 4},
      {"a whole file", AgentFile(3, 3), ReadStop::Complete, 0, 0, "", 3, 4},
      {"trailing data is left unread", AgentFile(3, 3) + "junk", ReadStop::Complete, 0, 0, "", 3, 4},
  };
  for (const auto& c : cases) {
    const PopulationFile f = Read(c.text);
    EXPECT_EQ(f.Stop, c.stop) << c.name;
    EXPECT_EQ(f.StopLine, c.line) << c.name;
    EXPECT_EQ(f.StopToken, c.token) << c.name;
    EXPECT_EQ(f.StopField, c.field) << c.name;
    EXPECT_EQ(f.AgentsRead, c.agents) << c.name;
    const int32_t header = f.Population.has_value() + f.RuleIndex.has_value() + f.IterationCount.has_value() +
                           f.EvolvedCount.has_value();
    EXPECT_EQ(header, c.headerValues) << c.name;
    // A file reads as Ok exactly when DescribeStop has nothing to say.
    EXPECT_EQ(f.Ok(), DescribeStop(f).empty()) << c.name;
  }
}

TEST(PopulationFileRead, DescribesTheStop) {
  const PopulationFile f = Read(AgentFile(3, 1) + "1 5 \x01x 7 8\r\n");
  // The control character is written escaped, and the partly read agent 1 is not counted among the
  // agents read.
  EXPECT_EQ(DescribeStop(f), "Line 6, value 3 (agent 1 Y): malformed value \"\\x01x\"; 1 agent read.");
  // A count the world cannot hold as written is said with both numbers.
  EXPECT_EQ(CountNote(Read(AgentFile(5000, 5000))),
            "the file says 5000 agents, cut to the first 700, the most a world holds");
  EXPECT_EQ(CountNote(Read(AgentFile(5, 5))), "");
  EXPECT_EQ(DescribeStop(Read(AgentFile(1, 1))),
            "Line 6, value 1 (agent 1 index): the file ends (the file says 1 agent, raised to 3, the fewest "
            "a world "
            "holds); 1 agent read.");
  // The partial agent 1 still has an entry, with only its index and X read.
  EXPECT_EQ(f.Agents.size(), 2u);
  EXPECT_EQ(f.Agents[1].FieldsRead, 2);
}

// Fails with an exception after handing out its text.
class BrokenBuffer : public std::streambuf {
 public:
  explicit BrokenBuffer(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  int_type underflow() override { throw std::runtime_error("device gone"); }

 private:
  std::string text_;
};

TEST(PopulationFileRead, AFailingStreamIsReported) {
  for (const bool exceptions : {false, true}) {
    // "10" sits at the end of the buffer, so reading IterationCount has to ask for more characters
    // to know the number ended, and that request throws.
    BrokenBuffer buf("3\r\n2\r\n10");
    std::istream in(&buf);
    // Without exceptions enabled, istream catches the throw and sets badbit; with badbit enabled
    // it rethrows, and ReadPopulationFile must still return normally.
    if (exceptions) in.exceptions(std::ios::badbit);
    PopulationFile f;
    EXPECT_NO_THROW(f = ReadPopulationFile(in));
    EXPECT_EQ(f.Stop, ReadStop::StreamError);
    EXPECT_EQ(f.StopField, "IterationCount");
    EXPECT_EQ(f.RuleIndex, 2);
    EXPECT_FALSE(f.IterationCount.has_value());
  }
  std::istringstream closed("3 2 0 0");
  // The stream has already failed before the first read.
  closed.setstate(std::ios::failbit);
  EXPECT_EQ(ReadPopulationFile(closed).Stop, ReadStop::StreamError);
}

TEST(PopulationFileRead, InfinitiesAndNaNReadBackAsWritten) {
  auto w = MakeWorld(900, 900, 3);
  constexpr Real kInf = std::numeric_limits<Real>::infinity();
  w->AgentTable[0].X = std::numeric_limits<Real>::quiet_NaN();
  w->AgentTable[0].DX = kInf;
  w->AgentTable[1].Y = -kInf;
  w->AgentTable[2].DY = -std::numeric_limits<Real>::quiet_NaN();
  const std::string text = Write(*w);
  EXPECT_NE(text.find("0 nan "), std::string::npos);
  const PopulationFile f = Read(text);
  ASSERT_TRUE(f.Ok()) << DescribeStop(f);
  EXPECT_TRUE(std::isnan(f.Agents[0].X));
  EXPECT_EQ(f.Agents[0].DX, kInf);
  EXPECT_EQ(f.Agents[1].Y, -kInf);
  EXPECT_TRUE(std::isnan(f.Agents[2].DY));
  EXPECT_EQ(f.AgentsRead, 3);
}

// The file's population equals the world's, so Bar returns at once. The file's counters are taken,
// while colours and PrevX keep the values the world had.
TEST(PopulationFileApply, SamePopulationKeepsCountersAndColours) {
  auto saved = MakeWorld(900, 900, 4, 1);
  saved->RuleIndex = 7;
  saved->IterationCount = 1234;
  saved->EvolvedCount = 9;
  const PopulationFile f = Read(Write(*saved));
  auto w = MakeWorld(900, 900, 4, 2);
  w->AgentTable[1].Color = 0x123456;
  const Real prevX = w->AgentTable[1].PrevX;
  ApplyPopulationFile(*w, f, Bar(*w));
  EXPECT_EQ(w->Population, 4);
  EXPECT_EQ(w->RuleIndex, 7);
  EXPECT_EQ(w->IterationCount, 1234);
  EXPECT_EQ(w->EvolvedCount, 9);
  EXPECT_EQ(w->AgentTable[1].Color, 0x123456);
  EXPECT_EQ(w->AgentTable[1].PrevX, prevX);
  EXPECT_EQ(w->AgentTable[3].X, f.Agents[3].X);
  EXPECT_EQ(w->AgentTable[3].DY, f.Agents[3].DY);
}

TEST(PopulationFileApply, ADifferentPopulationResetsFirst) {
  const PopulationFile f = Read(AgentFile(5, 5));
  auto w = MakeWorld(900, 900, 300);
  w->AgentTable[4].Color = 0x123456;
  w->AgentTable[4].Tag = 99;
  // 5 differs from 300, so Bar records 300 as PrevPopulation, zeroes the counters and replaces
  // agent 4 before the file's values go in. Colour is back to white, Tag equals the index, and X,
  // Y and DY come from line "4 4 4.5 0.25 -4".
  ApplyPopulationFile(*w, f, Bar(*w));
  EXPECT_EQ(w->Population, 5);
  EXPECT_EQ(w->PrevPopulation, 300);
  EXPECT_EQ(w->IterationCount, 0);
  EXPECT_EQ(w->EvolvedCount, 0);
  EXPECT_EQ(w->AgentTable[4].Color, kWhite);
  EXPECT_EQ(w->AgentTable[4].Tag, 4);
  EXPECT_EQ(w->AgentTable[4].X, 4);
  EXPECT_EQ(w->AgentTable[4].Y, 4.5L);
  EXPECT_EQ(w->AgentTable[4].DY, -4);
}

TEST(PopulationFileApply, APopulationOfAThousandLoadsSevenHundred) {
  const PopulationFile f = Read(AgentFile(1000, 1000));
  ASSERT_TRUE(f.Ok()) << DescribeStop(f);
  EXPECT_EQ(f.Population, 1000);
  // The reader expects only as many agents as a world holds, 700 of the 1000 stated, and stops
  // there.
  EXPECT_EQ(f.ExpectedAgents(), 700);
  EXPECT_EQ(f.AgentsRead, 700);
  auto w = MakeWorld(900, 900, 300);
  w->AgentTable[700].X = -77;
  ApplyPopulationFile(*w, f, Bar(*w));
  EXPECT_EQ(w->Population, 700);
  EXPECT_EQ(w->AgentTable[699].X, 699);
  // The table entry just past the loaded 700 is left alone.
  EXPECT_EQ(w->AgentTable[700].X, -77);
}

TEST(PopulationFileApply, ACutFileKeepsWhatItRead) {
  // Population 3, rule 5, 77 iterations, 4 evolved, then agent 0 in full and agent 1 up to its Y.
  const PopulationFile f = Read("3 5 77 4\n0 1 2 3 4\n1 5 6");
  auto w = MakeWorld(900, 900, 3);
  const Agent before1 = w->AgentTable[1];
  const Agent before2 = w->AgentTable[2];
  ApplyPopulationFile(*w, f, Bar(*w));
  EXPECT_EQ(w->RuleIndex, 5);
  EXPECT_EQ(w->IterationCount, 77);
  EXPECT_EQ(w->AgentTable[0].DY, 4);
  EXPECT_EQ(w->AgentTable[1].X, 5);
  EXPECT_EQ(w->AgentTable[1].Y, 6);
  // Fields the file never reached keep the world's values.
  EXPECT_EQ(w->AgentTable[1].DX, before1.DX);
  EXPECT_EQ(w->AgentTable[2].X, before2.X);
}

TEST(PopulationFileApply, AHeaderThatBreaksOffChangesOnlyWhatItHolds) {
  auto w = MakeWorld(900, 900, 3);
  w->IterationCount = 50;
  // Only population and rule are present, so the iteration count stays 50.
  ApplyPopulationFile(*w, Read("3 11"), Bar(*w));
  EXPECT_EQ(w->RuleIndex, 11);
  EXPECT_EQ(w->IterationCount, 50);

  bool settled = false;
  // With no population read, the callback is never called.
  ApplyPopulationFile(*w, Read(""), [&](int32_t) { settled = true; });
  EXPECT_FALSE(settled);
  EXPECT_EQ(w->RuleIndex, 11);
}

TEST(PopulationFileApply, NeverWritesAtOrBeyondThePopulation) {
  const PopulationFile f = Read(AgentFile(6, 6));
  auto w = MakeWorld(900, 900, 3);
  const Real x3 = w->AgentTable[3].X;
  // The callback leaves the population at 3, so only agents 0 to 2 take file values, though the
  // file holds six.
  ApplyPopulationFile(*w, f, [](int32_t) {});  // a bar that did not move
  EXPECT_EQ(w->AgentTable[2].X, 2);
  EXPECT_EQ(w->AgentTable[3].X, x3);

  w->Population = 5000;  // even a broken settling stays inside the table
  // With Population far above the table, 699 is the last agent written.
  ApplyPopulationFile(*w, Read(AgentFile(700, 700)), [](int32_t) {});
  EXPECT_EQ(w->AgentTable[699].X, 699);
}

}  // namespace
}  // namespace swarm
