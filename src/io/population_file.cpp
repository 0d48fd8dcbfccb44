#include "io/population_file.h"

#include <algorithm>
#include <exception>
#include <istream>
#include <limits>
#include <ostream>
#include <string_view>

#include "io/number_text.h"

namespace swarm {

namespace {

// The rule whose files carry the three point lines.
constexpr int32_t kTwinSunRule = kRuleOrbitTwinSuns;
constexpr size_t kMaxTokenLength = 128;  // longer tokens are malformed; no number needs more
constexpr size_t kShownTokenLength = 40;
constexpr std::string_view kLineEnd = "\r\n";
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

const char* const kPointNames[6] = {"SystemSun X",    "SystemSun Y",    "OrbitMarkerA X",
                                    "OrbitMarkerA Y", "OrbitMarkerB X", "OrbitMarkerB Y"};
const char* const kAgentFieldNames[5] = {"index", "X", "Y", "DX", "DY"};

// The separators of the "C" locale; the user's locale plays no part.
bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Keeps a token printable in a message: other bytes become "\xNN".
std::string Printable(std::string_view token) {
  std::string s;
  for (const char ch : token.substr(0, kShownTokenLength)) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      s += ch;
    } else {
      constexpr char kHex[] = "0123456789ABCDEF";
      s += "\\x";
      s += kHex[c >> 4];
      s += kHex[c & 15];
    }
  }
  if (token.size() > kShownTokenLength) s += "...";
  return s;
}

// Splits the stream into whitespace-separated tokens, counting lines by their LF.
class Tokenizer {
 public:
  enum class Result { Token, End, Error };

  explicit Tokenizer(std::istream& in) : in_(in) {}

  Result Next() {
    text_.clear();
    overlong_ = false;
    int c = Get();
    while (c != kEof && IsSpace(c)) {
      Count(c);
      c = Get();
    }
    if (c == kEof) return in_.bad() ? Result::Error : Result::End;
    ++tokenOnLine_;
    tokenLine_ = line_;
    tokenIndex_ = tokenOnLine_;
    while (c != kEof && !IsSpace(c)) {
      // Past the limit the token is malformed; reading stops there, so the rest is left unread.
      if (text_.size() == kMaxTokenLength) {
        overlong_ = true;
        return Result::Token;
      }
      text_ += static_cast<char>(c);
      c = Get();
    }
    if (c != kEof) Count(c);
    if (c == kEof && in_.bad()) return Result::Error;
    return Result::Token;
  }

  const std::string& Text() const { return text_; }
  bool Overlong() const { return overlong_; }
  int64_t TokenLine() const { return tokenLine_; }
  int64_t TokenIndex() const { return tokenIndex_; }
  // Where the next token would start: the position reported at the end of the file.
  int64_t Line() const { return line_; }
  int64_t NextIndex() const { return tokenOnLine_ + 1; }

 private:
  static constexpr int kEof = std::char_traits<char>::eof();

  int Get() { return in_.get(); }
  void Count(int c) {
    if (c == '\n') {
      ++line_;
      tokenOnLine_ = 0;
    }
  }

  std::istream& in_;
  std::string text_;
  bool overlong_ = false;
  int64_t line_ = 1;
  int64_t tokenOnLine_ = 0;
  int64_t tokenLine_ = 0;
  int64_t tokenIndex_ = 0;
};

// Names a value of the file for messages: a header or point name, or an agent's field.
struct FieldName {
  const char* Name = "";
  int32_t Agent = -1;  // the agent line, or -1 outside the agent lines

  std::string Text() const { return Agent < 0 ? Name : "agent " + std::to_string(Agent) + " " + Name; }
};

// Reads the values of the file one by one into a PopulationFile, recording the
// first failure; after it every read fails, as a failed stream read does.
class Reader {
 public:
  Reader(std::istream& in, PopulationFile& file) : tokens_(in), file_(file) {}

  bool ReadInt(FieldName field, int32_t* v, int32_t lo = kIntMin, int32_t hi = kIntMax) {
    if (!Take(field)) return false;
    int32_t r = 0;
    if (tokens_.Overlong() || !ParseInt(tokens_.Text(), &r) || r < lo || r > hi) return Malformed();
    *v = r;
    return true;
  }

  bool ReadReal(FieldName field, Real* v) {
    if (!Take(field)) return false;
    if (tokens_.Overlong() || !ParseReal(tokens_.Text(), v)) return Malformed();
    return true;
  }

  // Records that the stream itself failed (or threw) while reading the current value.
  void StreamFailed() {
    if (!failed_) Stop(ReadStop::StreamError, tokens_.Line(), tokens_.NextIndex(), "");
  }

 private:
  // Fetches the next token for field, or records why there is none.
  bool Take(FieldName field) {
    if (failed_) return false;
    field_ = field;
    switch (tokens_.Next()) {
      case Tokenizer::Result::Token:
        return true;
      case Tokenizer::Result::End:
        Stop(ReadStop::EndOfFile, tokens_.Line(), tokens_.NextIndex(), "");
        return false;
      case Tokenizer::Result::Error:
        StreamFailed();
        return false;
    }
    return false;
  }

  bool Malformed() {
    Stop(ReadStop::MalformedToken, tokens_.TokenLine(), tokens_.TokenIndex(), Printable(tokens_.Text()));
    return false;
  }

  void Stop(ReadStop why, int64_t line, int64_t token, std::string text) {
    failed_ = true;
    file_.Stop = why;
    file_.StopLine = line;
    file_.StopToken = token;
    file_.StopField = field_.Text();
    file_.StopText = std::move(text);
  }

  Tokenizer tokens_;
  PopulationFile& file_;
  FieldName field_{"Population"};  // the value being read
  bool failed_ = false;
};

// Reads the header into optionals, each only once its token is good.
bool ReadHeaderValue(Reader& r, const char* field, std::optional<int32_t>& target, int32_t lo = kIntMin,
                     int32_t hi = kIntMax) {
  int32_t v = 0;
  if (!r.ReadInt({field}, &v, lo, hi)) return false;
  target = v;
  return true;
}

void ReadBody(Reader& r, PopulationFile& f) {
  if (!ReadHeaderValue(r, "Population", f.Population)) return;
  // A rule beyond 0..22 would reach rule code that has no such rule; the writer never
  // produces one, so it is treated as a malformed token.
  if (!ReadHeaderValue(r, "RuleIndex", f.RuleIndex, 0, kLastRule)) return;
  if (!ReadHeaderValue(r, "IterationCount", f.IterationCount)) return;
  if (!ReadHeaderValue(r, "EvolvedCount", f.EvolvedCount)) return;
  if (*f.RuleIndex == kTwinSunRule) {
    for (; f.PointsRead < 6; ++f.PointsRead) {
      if (!r.ReadReal({kPointNames[f.PointsRead]}, &f.Points[f.PointsRead])) return;
    }
  }
  const int32_t expected = f.ExpectedAgents();
  f.Agents.reserve(expected);
  for (int32_t i = 0; i < expected; ++i) {
    AgentLine line;
    Real* const reals[4] = {&line.X, &line.Y, &line.DX, &line.DY};
    for (; line.FieldsRead < 5; ++line.FieldsRead) {
      const FieldName field{kAgentFieldNames[line.FieldsRead], i};
      const bool ok = line.FieldsRead == 0 ? r.ReadInt(field, &line.Index)
                                           : r.ReadReal(field, reals[line.FieldsRead - 1]);
      if (!ok) break;
    }
    if (line.FieldsRead > 0) f.Agents.push_back(line);
    if (line.FieldsRead < 5) return;
    ++f.AgentsRead;
  }
}

const char* StopReason(ReadStop stop) {
  switch (stop) {
    case ReadStop::Complete:
      return "complete";
    case ReadStop::EndOfFile:
      return "the file ends";
    case ReadStop::MalformedToken:
      return "malformed value";
    case ReadStop::StreamError:
      return "read error";
  }
  return "";
}

}  // namespace

int32_t PopulationFile::ExpectedAgents() const {
  if (!Population) return 0;
  return std::clamp(*Population, kMinPopulation, Capacity);
}

PopulationFile ReadPopulationFile(std::istream& in, int32_t capacity) {
  PopulationFile f;
  f.Capacity = std::clamp(capacity, kMinCapacity, kMaxCapacity);
  Reader r(in, f);
  try {
    // A stream that has already failed (a file that did not open) reads nothing.
    if (!in) {
      r.StreamFailed();
      return f;
    }
    ReadBody(r, f);
  } catch (const std::exception&) {
    // A stream with exceptions enabled, or a failing buffer: reported like any read error.
    r.StreamFailed();
  }
  return f;
}

std::string DescribeStop(const PopulationFile& f) {
  if (f.Ok()) return "";
  std::string s = "Line " + std::to_string(f.StopLine) + ", value " + std::to_string(f.StopToken) + " (" +
                  f.StopField + "): ";
  s += StopReason(f.Stop);
  if (f.Stop == ReadStop::MalformedToken) s += " \"" + f.StopText + "\"";
  if (const std::string note = CountNote(f); !note.empty()) s += " (" + note + ")";
  s += "; " + std::to_string(f.AgentsRead) + (f.AgentsRead == 1 ? " agent" : " agents") + " read.";
  return s;
}

std::string CountNote(const PopulationFile& f) {
  if (!f.Population || f.ExpectedAgents() == *f.Population) return {};
  const int32_t said = *f.Population;
  return "the file says " + std::to_string(said) + (said == 1 ? " agent" : " agents") + ", " +
         (said < kMinPopulation ? "raised to " + std::to_string(kMinPopulation) + ", the fewest"
                                : "cut to the first " + std::to_string(f.Capacity) + ", the most") +
         (f.Capacity == kDefaultCapacity ? " a world holds" : " this world holds (--max-agents)");
}

void ApplyPopulationFile(World& w, const PopulationFile& f, const std::function<void(int32_t)>& settle) {
  if (f.RuleIndex) w.RuleIndex = *f.RuleIndex;
  if (f.IterationCount) w.IterationCount = *f.IterationCount;
  if (f.EvolvedCount) w.EvolvedCount = *f.EvolvedCount;
  Real* const points[6] = {&w.SystemSun.X,    &w.SystemSun.Y,    &w.OrbitMarkerA.X,
                           &w.OrbitMarkerA.Y, &w.OrbitMarkerB.X, &w.OrbitMarkerB.Y};
  for (int32_t k = 0; k < std::clamp(f.PointsRead, 0, 6); ++k) *points[k] = f.Points[k];
  if (!f.Population) return;
  if (settle) settle(*f.Population);

  // Whatever the settling did, no slot at or beyond Population (or the table) is written.
  const int64_t live = LiveCount(w);
  const int64_t n = std::min<int64_t>(live, static_cast<int64_t>(f.Agents.size()));
  for (int64_t i = 0; i < n; ++i) {
    const AgentLine& line = f.Agents[i];
    Agent& a = w.AgentTable[i];
    if (line.FieldsRead > 1) a.X = line.X;
    if (line.FieldsRead > 2) a.Y = line.Y;
    if (line.FieldsRead > 3) a.DX = line.DX;
    if (line.FieldsRead > 4) a.DY = line.DY;
  }
}

namespace {

// Collects one line and hands it to the stream in one write.
class LineWriter {
 public:
  explicit LineWriter(std::ostream& out) : out_(out) {}

  LineWriter& AddInt(int32_t v) {
    Separate();
    len_ += FormatInt(v, buf_ + len_);
    return *this;
  }
  LineWriter& AddReal(Real v) {
    Separate();
    len_ += FormatReal(v, buf_ + len_);
    return *this;
  }
  // Ends the line; false once the stream has failed.
  bool End() {
    kLineEnd.copy(buf_ + len_, kLineEnd.size());
    out_.write(buf_, len_ + static_cast<int>(kLineEnd.size()));
    len_ = 0;
    return static_cast<bool>(out_);
  }

 private:
  void Separate() {
    if (len_ > 0) buf_[len_++] = ' ';
  }

  std::ostream& out_;
  char buf_[8 * kNumberTextCapacity];  // five numbers, their spaces and the line end fit easily
  int len_ = 0;
};

}  // namespace

WriteResult WritePopulationFile(std::ostream& out, const World& w) {
  WriteResult result;
  auto fail = [&](const std::string& what) {
    result.Ok = false;
    result.Error = what;
    return result;
  };
  try {
    if (!out) return fail("The file could not be written to.");
    // What the reader would refuse is not written, so every saved file loads again.
    if (w.Population < kMinPopulation || w.Population > w.Capacity())
      return fail("The population " + std::to_string(w.Population) + " is outside " +
                  RangeText(kMinPopulation, w.Capacity()) + ".");
    if (w.RuleIndex < 0 || w.RuleIndex > kLastRule)
      return fail("The rule " + std::to_string(w.RuleIndex) + " is outside " + RangeText(0, kLastRule) + ".");
    LineWriter line(out);
    auto put = [&](bool ok) {
      if (ok) ++result.LinesWritten;
      return ok;
    };
    const int32_t header[4] = {w.Population, w.RuleIndex, w.IterationCount, w.EvolvedCount};
    for (const int32_t v : header) {
      if (!put(line.AddInt(v).End()))
        return fail("Writing failed at line " + std::to_string(result.LinesWritten + 1));
    }
    if (w.RuleIndex == kTwinSunRule) {
      for (const Agent* body : {&w.SystemSun, &w.OrbitMarkerA, &w.OrbitMarkerB}) {
        if (!put(line.AddReal(body->X).AddReal(body->Y).End())) {
          return fail("Writing failed at line " + std::to_string(result.LinesWritten + 1));
        }
      }
    }
    for (int32_t i = 0; i < w.Population; ++i) {
      const Agent& a = w.AgentTable[i];
      if (!put(line.AddInt(i).AddReal(a.X).AddReal(a.Y).AddReal(a.DX).AddReal(a.DY).End())) {
        return fail("Writing failed at line " + std::to_string(result.LinesWritten + 1));
      }
    }
    if (!out.flush()) return fail("Writing failed when the file was flushed.");
  } catch (const std::exception&) {
    // A stream with exceptions enabled reports its failure the same way.
    return fail("Writing failed at line " + std::to_string(result.LinesWritten + 1));
  }
  return result;
}

}  // namespace swarm
