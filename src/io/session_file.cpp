#include "io/session_file.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <nlohmann/json.hpp>

#include "num/real_fields.h"
#include "num/real_ops.h"

namespace swarm {

namespace {

using Json = nlohmann::ordered_json;

constexpr int64_t kI32Min = INT32_MIN;
constexpr int64_t kI32Max = INT32_MAX;
constexpr int32_t kLastSlot = kSlotCount - 1;

// Reals of the agents and bodies may be anything the motion made of them; the
// settings and the world centre must be finite.
enum class RealKind { Any, Finite };

// --- hex spellings of the bits ---

std::string Hex(const unsigned char* bytes, int count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (int k = 0; k < count; ++k) {
    s += kDigits[bytes[k] >> 4];
    s += kDigits[bytes[k] & 15];
  }
  return s;
}

bool Unhex(const std::string& s, unsigned char* bytes, int count) {
  if (s.size() != static_cast<size_t>(2 * count)) return false;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (int k = 0; k < count; ++k) {
    const int hi = digit(s[2 * k]), lo = digit(s[2 * k + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[k] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return true;
}

// The x87 extended format from its fields: sign and 15 bits of exponent, then the
// 64-bit significand with its integer bit, most significant digit first. Taken from
// the value's fields and not from memory, so a file is the same from every processor.
std::string RealHex(Real v) {
  const RealFields f = FieldsOf(v);
  char text[21];
  std::snprintf(text, sizeof text, "%04x%016llx", (f.Negative ? 0x8000u : 0u) | f.Exponent,
                static_cast<unsigned long long>(f.Significand));
  return text;
}

// False for text that is not 20 hex digits and for encodings the FPU does not
// produce (unnormals, pseudo-denormals, pseudo-infinities and pseudo-NaNs).
bool HexReal(const std::string& s, Real* v) {
  unsigned char be[10];
  if (!Unhex(s, be, 10)) return false;
  RealFields f;
  f.Negative = (be[0] & 0x80) != 0;
  f.Exponent = static_cast<uint16_t>(((be[0] & 0x7F) << 8) | be[1]);
  for (int k = 2; k < 10; ++k) f.Significand = (f.Significand << 8) | be[k];
  const bool integerBit = (f.Significand >> 63) != 0;
  if ((f.Exponent != 0) != integerBit) return false;
  *v = RealOf(f);
  return true;
}

// The bits of an integer, double or float, most significant digit first.
template <class F>
std::string BitsHex(F v) {
  using Bits = std::conditional_t<sizeof(F) == 8, uint64_t, uint32_t>;
  Bits bits = __builtin_bit_cast(Bits, v);
  unsigned char be[sizeof(F)];
  for (size_t k = sizeof(F); k-- > 0;) {
    be[k] = static_cast<unsigned char>(bits & 0xFF);
    bits >>= 8;
  }
  return Hex(be, sizeof(F));
}

template <class F>
bool HexBits(const std::string& s, F* v) {
  using Bits = std::conditional_t<sizeof(F) == 8, uint64_t, uint32_t>;
  unsigned char be[sizeof(F)];
  if (!Unhex(s, be, sizeof(F))) return false;
  Bits bits = 0;
  for (size_t k = 0; k < sizeof(F); ++k) bits = static_cast<Bits>((bits << 8) | be[k]);
  *v = __builtin_bit_cast(F, bits);
  return true;
}

// --- one walk over every kept field, for writing and for reading ---

struct Writer {
  Json* At;
  void Int(const char* name, const int32_t& v, int64_t = kI32Min, int64_t = kI32Max) { (*At)[name] = v; }
  void Byte(const char* name, const uint8_t& v) { (*At)[name] = v; }
  void U64(const char* name, const uint64_t& v) { (*At)[name] = BitsHex(v); }
  void Bool(const char* name, const bool& v) { (*At)[name] = v; }
  void Long(const char* name, const Real& v, RealKind) { (*At)[name] = RealHex(v); }
  void Dbl(const char* name, const double& v) { (*At)[name] = BitsHex(v); }
  void Flt(const char* name, const float& v) { (*At)[name] = BitsHex(v); }
  template <class Fn>
  void Object(const char* name, Fn&& inner) {
    Json sub = Json::object();
    Writer w{&sub};
    inner(w);
    (*At)[name] = std::move(sub);
  }
  template <class T, size_t N, class Fn>
  void Array(const char* name, std::array<T, N>& items, Fn&& each) {
    Json list = Json::array();
    for (T& item : items) {
      Json sub = Json::object();
      Writer w{&sub};
      each(w, item);
      list.push_back(std::move(sub));
    }
    (*At)[name] = std::move(list);
  }
};

// Reads into the fields it walks; the first fault is kept with its field's path
// and stops every later read.
struct Reader {
  const Json* At;
  std::string Path;
  std::string* Error;

  bool Failed() const { return !Error->empty(); }
  const Json* Field(const char* name) {
    if (Failed()) return nullptr;
    if (!At->is_object()) {
      *Error = Path + ": not an object";
      return nullptr;
    }
    auto it = At->find(name);
    if (it == At->end()) {
      *Error = PathOf(name) + ": missing";
      return nullptr;
    }
    return &*it;
  }
  std::string PathOf(const char* name) const { return Path.empty() ? name : Path + "." + name; }
  void Fail(const char* name, const std::string& why) { *Error = PathOf(name) + ": " + why; }

  void Int(const char* name, int32_t& v, int64_t lo = kI32Min, int64_t hi = kI32Max) {
    const Json* j = Field(name);
    if (!j) return;
    if (!j->is_number_integer()) return Fail(name, "not a whole number");
    const bool neg = j->is_number_unsigned() ? false : j->get<int64_t>() < 0;
    const int64_t n = neg ? j->get<int64_t>() : static_cast<int64_t>(std::min<uint64_t>(j->get<uint64_t>(), kI32Max + 1ull));
    if (n < lo || n > hi) return Fail(name, "out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    v = static_cast<int32_t>(n);
  }
  void Byte(const char* name, uint8_t& v) {
    int32_t n = 0;
    Int(name, n, 0, 255);
    if (!Failed()) v = static_cast<uint8_t>(n);
  }
  void U64(const char* name, uint64_t& v) {
    const Json* j = Field(name);
    if (!j) return;
    if (!j->is_string() || !HexBits(j->get<std::string>(), &v)) Fail(name, "not 16 hex digits");
  }
  void Bool(const char* name, bool& v) {
    const Json* j = Field(name);
    if (!j) return;
    if (!j->is_boolean()) return Fail(name, "not true or false");
    v = j->get<bool>();
  }
  void Long(const char* name, Real& v, RealKind kind) {
    const Json* j = Field(name);
    if (!j) return;
    Real r = 0;
    if (!j->is_string() || !HexReal(j->get<std::string>(), &r))
      return Fail(name, "not an 80-bit real in 20 hex digits");
    if (kind == RealKind::Finite && !IsFinite(r)) return Fail(name, "not a finite number");
    v = r;
  }
  void Dbl(const char* name, double& v) {
    const Json* j = Field(name);
    if (!j) return;
    if (!j->is_string() || !HexBits(j->get<std::string>(), &v)) Fail(name, "not a double in 16 hex digits");
  }
  void Flt(const char* name, float& v) {
    const Json* j = Field(name);
    if (!j) return;
    if (!j->is_string() || !HexBits(j->get<std::string>(), &v)) Fail(name, "not a float in 8 hex digits");
  }
  template <class Fn>
  void Object(const char* name, Fn&& inner) {
    const Json* j = Field(name);
    if (!j) return;
    if (!j->is_object()) return Fail(name, "not an object");
    Reader r{j, PathOf(name), Error};
    inner(r);
  }
  template <class T, size_t N, class Fn>
  void Array(const char* name, std::array<T, N>& items, Fn&& each) {
    const Json* j = Field(name);
    if (!j) return;
    if (!j->is_array() || j->size() != N) return Fail(name, "not a list of " + std::to_string(N));
    for (size_t k = 0; k < N && !Failed(); ++k) {
      Reader r{&(*j)[k], PathOf(name) + "[" + std::to_string(k) + "]", Error};
      if (!(*j)[k].is_object()) {
        *Error = r.Path + ": not an object";
        return;
      }
      each(r, items[k]);
    }
  }
};

template <class V>
void VisitAgent(V& v, Agent& a) {
  v.Long("PrevX", a.PrevX, RealKind::Any);
  v.Long("PrevY", a.PrevY, RealKind::Any);
  v.Long("PrevZ", a.PrevZ, RealKind::Any);
  v.Long("X", a.X, RealKind::Any);
  v.Long("Y", a.Y, RealKind::Any);
  v.Long("Z", a.Z, RealKind::Any);
  v.Long("DX", a.DX, RealKind::Any);
  v.Long("DY", a.DY, RealKind::Any);
  v.Long("DZ", a.DZ, RealKind::Any);
  v.Long("SpacingNow", a.SpacingNow, RealKind::Any);
  v.Long("SpacingPrev", a.SpacingPrev, RealKind::Any);
  auto point = [](auto& pv, IntPoint& p) {
    pv.Int("x", p.X);
    pv.Int("y", p.Y);
  };
  v.Array("TrianglePoints", a.TrianglePoints, point);
  v.Array("StereoPoints", a.StereoPoints, point);
  v.Array("SquarePoints", a.SquarePoints, point);
  v.Int("Color", a.Color);
  v.Byte("Hidden", a.Hidden);
  v.Flt("DrawScale", a.DrawScale);
  v.Int("Tag", a.Tag);
  v.Int("Target", a.Target, 0, kLastSlot);  // an index into the table
  v.Int("Nearest", a.Nearest);
  v.Int("LeaderIndex", a.LeaderIndex);
  v.Dbl("HeadwayNow", a.HeadwayNow);
  v.Dbl("HeadwayPrev", a.HeadwayPrev);
  v.Int("Age", a.Age);
  v.Int("Sex", a.Sex);
  v.Int("Hunger", a.Hunger);
  v.Int("Wealth", a.Wealth);
  v.Int("Alive", a.Alive);
}

// Ranges: what the panel can produce for settings that select an item or index
// a table; the counters, cursor and scratch any 32-bit value.
template <class V>
void VisitWorld(V& v, World& w) {
  auto agent = [](auto& av, Agent& a) { VisitAgent(av, a); };
  v.Object("SingleSun", [&](auto& s) { VisitAgent(s, w.SingleSun); });
  v.Object("TwinSunA", [&](auto& s) { VisitAgent(s, w.TwinSunA); });
  v.Object("TwinSunB", [&](auto& s) { VisitAgent(s, w.TwinSunB); });
  v.Object("SystemSun", [&](auto& s) { VisitAgent(s, w.SystemSun); });
  v.Object("OrbitMarkerA", [&](auto& s) { VisitAgent(s, w.OrbitMarkerA); });
  v.Object("OrbitMarkerB", [&](auto& s) { VisitAgent(s, w.OrbitMarkerB); });
  v.Object("settings", [&](auto& s) {
    s.Int("WorldWidth", w.WorldWidth, 1, 16384);
    s.Int("WorldHeight", w.WorldHeight, 1, 16384);
    s.Int("Population", w.Population, kMinPopulation, kMaxPopulation);
    s.Int("PrevPopulation", w.PrevPopulation, kMinPopulation, kMaxPopulation);
    s.Int("RuleIndex", w.RuleIndex, kRuleIgnoreEveryone, kLastRule);
    s.Int("SightRadius", w.SightRadius);
    s.Int("Independence", w.Independence);
    s.Long("Gravitation", w.Gravitation, RealKind::Finite);
    s.Int("Variance", w.Variance);
    s.Int("SpaceMode", w.SpaceMode, kSpaceBounded, kSpaceEvolveLV);
    s.Bool("ObstaclesOn", w.ObstaclesOn);
    s.Int("StopAt", w.StopAt);
    s.Int("StepDelay", w.StepDelay, 0, 1000);
    s.Int("RenderInterval", w.RenderInterval, 1, kI32Max);
    s.Bool("TrailsOn", w.TrailsOn);
    s.Int("ShapeMode", w.ShapeMode, kShapeFixedTriangle, kShapeThinLine);
    s.Int("AgentSize", w.AgentSize);
    s.Int("OutlineMode", w.OutlineMode, 0, 2);
    s.Int("PenWidth", w.PenWidth, 1, 4);
    s.Int("ColorMode", w.ColorMode, kColorAssigned, kColorTagGrays);
    s.Int("ColorRange", w.ColorRange);
    s.Int("SpectrumBand", w.SpectrumBand, 0, 7);
    s.Int("SelectedColor", w.SelectedColor);
    s.Int("EraseColor", w.EraseColor);
    s.Bool("Stereo3D", w.Stereo3D);
    s.Int("Depth3D", w.Depth3D);
    s.Int("CyanColor", w.CyanColor);
    s.Bool("MusicOn", w.MusicOn);
    s.Bool("OnePlayer", w.OnePlayer);
    s.Int("KeyboardMode", w.KeyboardMode, 0, 1);
    s.Int("Instrument1", w.Instrument1, 0, 127);
    s.Int("Instrument2", w.Instrument2, 0, 127);
    s.Int("MidiDevice", w.MidiDevice);
    s.Int("Player1Agent", w.Player1Agent);
    s.Int("Player2Agent", w.Player2Agent);
    s.Bool("Agent0FollowsCursor", w.Agent0FollowsCursor);
    s.Bool("CursorFixed", w.CursorFixed);
    s.Bool("TrackOn", w.TrackOn);
    s.Int("TrackedAgent", w.TrackedAgent);
    s.Bool("AutoRun", w.AutoRun);
    s.Bool("PanelDragging", w.PanelDragging);
    s.Int("DragOriginX", w.DragOriginX);
    s.Int("DragOriginY", w.DragOriginY);
    s.Int("LaunchVelocity", w.LaunchVelocity);
    s.Long("LaunchSpeed", w.LaunchSpeed, RealKind::Finite);
    s.Int("MeasureRadius", w.MeasureRadius);
  });
  v.Object("counters", [&](auto& s) {
    s.Bool("StopRequested", w.StopRequested);
    s.Int("IterationCount", w.IterationCount);
    s.Int("EvolvedCount", w.EvolvedCount);
    s.Int("ColorClock", w.ColorClock);
    s.Int("CurrentAgent", w.CurrentAgent);
    s.Int("NeighborCount", w.NeighborCount);
    s.Int("MaxNeighborCount", w.MaxNeighborCount);
    s.Int("ObstacleClickCount", w.ObstacleClickCount);
    s.Int("CursorX", w.CursorX);
    s.Int("CursorY", w.CursorY);
    s.Int("CursorZ", w.CursorZ);
    s.Long("SunX", w.SunX, RealKind::Finite);
    s.Long("SunY", w.SunY, RealKind::Finite);
    s.Dbl("SumDX", w.SumDX);
    s.Dbl("SumDY", w.SumDY);
    s.Dbl("AvgDX", w.AvgDX);
    s.Dbl("AvgDY", w.AvgDY);
    s.Int("NearestIndex", w.NearestIndex, 0, kLastSlot);
    s.Dbl("NearestDistance", w.NearestDistance);
    s.Int("CurrentColor", w.CurrentColor);
    s.Int("PreviousColor", w.PreviousColor);
    s.Int("Note1", w.Note1);
    s.Int("Note2", w.Note2);
    s.Int("LastNote1", w.LastNote1);
    s.Int("LastNote2", w.LastNote2);
    s.Int("PickedAgent", w.PickedAgent);
    s.Int("DirectionChangeCount", w.DirectionChangeCount);
    s.Int("VelocityChangeCount", w.VelocityChangeCount);
    s.U64("Generator", w.Rng.State);
  });
  v.Array("RepulsorX", w.RepulsorX, [](auto& r, int32_t& x) { r.Int("x", x); });
  v.Array("RepulsorY", w.RepulsorY, [](auto& r, int32_t& y) { r.Int("y", y); });
  v.Array("Obstacles", w.Obstacles, [](auto& r, Obstacle& o) {
    r.Int("Left", o.Left);
    r.Int("Top", o.Top);
    r.Int("Width", o.Width);
    r.Int("Height", o.Height);
    r.Bool("Visible", o.Visible);
  });
  v.Array("agents", w.AgentTable, agent);
}

// The picture as runs of equal pixels: "count:aarrggbb" separated by spaces.
std::string RunsText(const std::vector<uint32_t>& pixels) {
  std::string s;
  char buf[40];
  for (size_t k = 0; k < pixels.size();) {
    size_t n = 1;
    while (k + n < pixels.size() && pixels[k + n] == pixels[k]) ++n;
    const int len = std::snprintf(buf, sizeof buf, "%s%zu:%08x", s.empty() ? "" : " ", n, pixels[k]);
    s.append(buf, static_cast<size_t>(len));
    k += n;
  }
  return s;
}

bool ParseRuns(const std::string& s, size_t total, std::vector<uint32_t>* pixels) {
  std::vector<uint32_t> out;
  out.reserve(total);
  size_t k = 0;
  while (k < s.size()) {
    uint64_t n = 0;
    size_t digits = 0;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9' && digits < 12) n = n * 10 + (s[k++] - '0'), ++digits;
    if (digits == 0 || n == 0 || k >= s.size() || s[k] != ':' || n > total - out.size()) return false;
    ++k;
    uint32_t colour = 0;
    if (k + 8 > s.size() || !HexBits(s.substr(k, 8), &colour)) return false;
    // HexBits reads most significant byte first, as written.
    k += 8;
    out.insert(out.end(), n, colour);
    if (k < s.size()) {
      if (s[k] != ' ') return false;
      ++k;
      if (k == s.size()) return false;
    }
  }
  if (out.size() != total) return false;
  *pixels = std::move(out);
  return true;
}

}  // namespace

Session::Session() : State(std::make_unique<World>()) {}
Session::Session(const Session& o)
    : Seed(o.Seed),
      State(std::make_unique<World>(*o.State)),
      Controls(o.Controls),
      BitmapWidth(o.BitmapWidth),
      BitmapHeight(o.BitmapHeight),
      Pixels(o.Pixels) {}
Session& Session::operator=(const Session& o) {
  if (this != &o) {
    Seed = o.Seed;
    *State = *o.State;
    Controls = o.Controls;
    BitmapWidth = o.BitmapWidth;
    BitmapHeight = o.BitmapHeight;
    Pixels = o.Pixels;
  }
  return *this;
}

std::string FormatSession(const Session& s) {
  Json root = Json::object();
  root["program"] = "swarmsim session";
  root["format"] = kSessionFormat;
  root["seed"] = s.Seed;
  Json world = Json::object();
  Writer writer{&world};
  VisitWorld(writer, *s.State);
  root["world"] = std::move(world);
  Json controls = Json::array();
  for (const SessionControl& c : s.Controls) {
    Json j = Json::object();
    j["name"] = c.Name;
    j["kind"] = c.Kind;
    if (c.Kind == "edit") {
      j["text"] = c.Text;
    } else {
      j["value"] = c.Value;
      if (c.Kind == "bar") j["max"] = c.Max;
      if (c.Kind == "timer") j["enabled"] = c.Enabled;
    }
    controls.push_back(std::move(j));
  }
  root["controls"] = std::move(controls);
  root["bitmap"] = {{"width", s.BitmapWidth}, {"height", s.BitmapHeight}, {"runs", RunsText(s.Pixels)}};
  // One field per line keeps a session readable and diffable.
  return root.dump(1) + "\n";
}

std::string ParseSession(std::string_view text, Session* out) {
  Json root = Json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded()) return "not a JSON text (unreadable or cut short)";
  if (!root.is_object()) return "not a session (no JSON object)";
  if (!root.contains("program") || root["program"] != "swarmsim session") return "program: not a swarmsim session";
  if (!root.contains("format") || !root["format"].is_number_integer()) return "format: missing";
  if (root["format"] != kSessionFormat)
    return "format: " + root["format"].dump() + " is not " + std::to_string(kSessionFormat) +
           ", the format this program reads";
  std::string error;
  Session s;
  Reader top{&root, "", &error};
  uint32_t seed = 0;
  if (const Json* j = top.Field("seed")) {
    if (!j->is_number_unsigned() || j->get<uint64_t>() > UINT32_MAX)
      top.Fail("seed", "not a whole number in 0..4294967295");
    else
      seed = j->get<uint32_t>();
  }
  top.Object("world", [&](Reader& r) { VisitWorld(r, *s.State); });
  if (!error.empty()) return error;
  s.Seed = seed;

  const Json* controls = top.Field("controls");
  if (!controls) return error;
  if (!controls->is_array()) return "controls: not a list";
  if (controls->size() > 1000) return "controls: " + std::to_string(controls->size()) + " is more than the form holds";
  for (size_t k = 0; k < controls->size(); ++k) {
    const Json& j = (*controls)[k];
    Reader r{&j, "controls[" + std::to_string(k) + "]", &error};
    SessionControl c;
    const Json* name = r.Field("name");
    const Json* kind = r.Field("kind");
    if (!error.empty()) return error;
    if (!name->is_string() || name->get<std::string>().empty()) return r.PathOf("name") + ": not a name";
    if (!kind->is_string()) return r.PathOf("kind") + ": not a kind";
    c.Name = name->get<std::string>();
    c.Kind = kind->get<std::string>();
    if (c.Kind == "edit") {
      const Json* t = r.Field("text");
      if (!t) return error;
      if (!t->is_string() || t->get<std::string>().size() > 4096) return r.PathOf("text") + ": not a text";
      c.Text = t->get<std::string>();
    } else if (c.Kind == "bar" || c.Kind == "radio" || c.Kind == "timer") {
      r.Int("value", c.Value);
      if (c.Kind == "bar") r.Int("max", c.Max);
      if (c.Kind == "timer") r.Bool("enabled", c.Enabled);
      if (!error.empty()) return error;
    } else {
      return r.PathOf("kind") + ": \"" + c.Kind + "\" is not bar, radio, edit or timer";
    }
    s.Controls.push_back(std::move(c));
  }

  const Json* bitmap = top.Field("bitmap");
  if (!bitmap) return error;
  Reader b{bitmap, "bitmap", &error};
  b.Int("width", s.BitmapWidth, 0, 16384);
  b.Int("height", s.BitmapHeight, 0, 16384);
  const Json* runs = b.Field("runs");
  if (!error.empty()) return error;
  if (!runs->is_string() ||
      !ParseRuns(runs->get<std::string>(), static_cast<size_t>(s.BitmapWidth) * static_cast<size_t>(s.BitmapHeight),
                 &s.Pixels))
    return "bitmap.runs: not runs of count:aarrggbb covering width x height pixels";
  *out = std::move(s);
  return {};
}

void ApplySessionWorld(const World& from, World& w) {
  // The grid is rebuilt at the start of every step. The scan choice, whether the
  // picture is drawn and the MIDI output that is open belong to the process: taking
  // the session's device number would name an output this process never opened.
  const bool brute = w.BruteForceScan;
  const bool unread = w.PictureUnread;
  const int32_t device = w.MidiDevice;
  w = from;
  w.Grid.Active = false;
  w.BruteForceScan = brute;
  w.PictureUnread = unread;
  w.MidiDevice = device;
}

}  // namespace swarm
