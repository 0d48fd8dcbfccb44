#include "io/session_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <type_traits>
#include <nlohmann/json.hpp>

#include "io/world_fields.h"
#include "num/real_fields.h"
#include "num/real_ops.h"
#include "sim/limits.h"

namespace swarm {

namespace {

using Json = nlohmann::ordered_json;

constexpr int64_t kI32Min = INT32_MIN;
constexpr int64_t kI32Max = INT32_MAX;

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
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;  // as hand edits and other tools spell them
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

// The bits of a number, zero only for +0 (std::bit_cast is missing from one of the
// standard libraries this builds with).
template <typename Bits, typename Number>
Bits BitsOf(Number x) {
  static_assert(sizeof(Bits) == sizeof(Number));
  Bits bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// A slot exactly as a world makes it, to the bit: nothing has written it.
bool FreshSlot(const Agent& a) {
  const RealFields zero{};
  for (const Real* r :
       {&a.PrevX, &a.PrevY, &a.PrevZ, &a.X, &a.Y, &a.Z, &a.DX, &a.DY, &a.DZ, &a.SpacingNow, &a.SpacingPrev})
    if (!(FieldsOf(*r) == zero)) return false;
  for (const auto* points : {a.TrianglePoints.data(), a.StereoPoints.data()})
    for (int k = 0; k < 3; ++k)
      if (points[k].X != 0 || points[k].Y != 0) return false;
  for (const IntPoint& p : a.SquarePoints)
    if (p.X != 0 || p.Y != 0) return false;
  return a.Color == 0 && a.Hidden == 0 && BitsOf<uint32_t>(a.DrawScale) == 0 && a.Tag == 0 &&
         a.Target == 0 && a.Nearest == 0 && a.LeaderIndex == 0 &&
         BitsOf<uint64_t>(a.HeadwayNow) == 0 && BitsOf<uint64_t>(a.HeadwayPrev) == 0 &&
         a.Age == 0 && a.Sex == 0 && a.Hunger == 0 && a.Wealth == 0 && a.Alive == 0;
}

int32_t WrittenSlots(const World& w) {
  if (w.Capacity() == kDefaultCapacity) return w.SlotCount();
  int32_t count = w.SlotCount();
  while (count > 0 && FreshSlot(w.AgentTable[static_cast<size_t>(count - 1)])) --count;
  return count;
}

struct Writer {
  Json* At;
  void Int(const char* name, const int32_t& v, int64_t = kI32Min, int64_t = kI32Max) { (*At)[name] = v; }
  void Byte(const char* name, const uint8_t& v) { (*At)[name] = v; }
  void U64(const char* name, const uint64_t& v) { (*At)[name] = BitsHex(v); }
  void Bool(const char* name, const bool& v) { (*At)[name] = v; }
  void Long(const char* name, const Real& v, RealKind) { (*At)[name] = RealHex(v); }
  void Dbl(const char* name, const double& v) { (*At)[name] = BitsHex(v); }
  void Flt(const char* name, const float& v) { (*At)[name] = BitsHex(v); }
  void Check(const char*, bool, const std::string&) {}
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
  // The slots a later step can read: every one at the default capacity, as sessions
  // always held them; else up to the last slot that is not as the world made it.
  template <class Fn>
  void Slots(const char* name, World& w, Fn&& each) {
    Json list = Json::array();
    const int32_t count = WrittenSlots(w);
    for (int32_t k = 0; k < count; ++k) {
      Json sub = Json::object();
      Writer sw{&sub};
      each(sw, w.AgentTable[static_cast<size_t>(k)]);
      list.push_back(std::move(sub));
    }
    (*At)[name] = std::move(list);
  }
};

// Appends every field it walks as fixed-width little-endian bytes, reals from their
// fields (never from memory), so the image is the same from every processor.
struct ByteWriter {
  std::string* Out;
  template <class U>
  void Put(U bits) {
    char bytes[sizeof bits];
    for (size_t k = 0; k < sizeof bits; ++k) bytes[k] = static_cast<char>((bits >> (8 * k)) & 0xff);
    Out->append(bytes, sizeof bytes);
  }
  void Int(const char*, const int32_t& v, int64_t = kI32Min, int64_t = kI32Max) {
    Put(static_cast<uint32_t>(v));
  }
  void Byte(const char*, const uint8_t& v) { Put(v); }
  void U64(const char*, const uint64_t& v) { Put(v); }
  void Bool(const char*, const bool& v) { Put(static_cast<uint8_t>(v)); }
  void Long(const char*, const Real& v, RealKind) {
    const RealFields f = FieldsOf(v);
    Put(static_cast<uint16_t>((f.Negative ? 0x8000u : 0u) | f.Exponent));
    Put(static_cast<uint64_t>(f.Significand));
  }
  void Dbl(const char*, const double& v) { Put(__builtin_bit_cast(uint64_t, v)); }
  void Flt(const char*, const float& v) { Put(__builtin_bit_cast(uint32_t, v)); }
  void Check(const char*, bool, const std::string&) {}
  template <class Fn>
  void Object(const char*, Fn&& inner) {
    inner(*this);
  }
  template <class T, size_t N, class Fn>
  void Array(const char*, std::array<T, N>& items, Fn&& each) {
    for (T& item : items) each(*this, item);
  }
  template <class Fn>
  void Slots(const char*, World& w, Fn&& each) {
    const int32_t count = WrittenSlots(w);
    Put(static_cast<uint32_t>(count));
    for (int32_t k = 0; k < count; ++k) each(*this, w.AgentTable[static_cast<size_t>(k)]);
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
  // A rule across fields, checked once they are all read.
  void Check(const char* name, bool ok, const std::string& why) {
    if (!Failed() && !ok) Fail(name, why);
  }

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
  // Up to the world's slots; those not listed stay as the world made them.
  template <class Fn>
  void Slots(const char* name, World& w, Fn&& each) {
    const Json* j = Field(name);
    if (!j) return;
    const auto slots = static_cast<size_t>(w.SlotCount());
    if (!j->is_array()) return Fail(name, "not a list");
    if (j->size() > slots)
      return Fail(name, std::to_string(j->size()) + " slots, more than the " + std::to_string(slots) +
                            " of a world of " + std::to_string(w.Capacity()) + " agents");
    for (size_t k = 0; k < j->size() && !Failed(); ++k) {
      Reader r{&(*j)[k], PathOf(name) + "[" + std::to_string(k) + "]", Error};
      if (!(*j)[k].is_object()) {
        *Error = r.Path + ": not an object";
        return;
      }
      each(r, w.AgentTable[k]);
    }
  }
};

template <class V>
void VisitAgent(V& v, Agent& a, int32_t lastSlot) {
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
  v.Int("Target", a.Target, 0, lastSlot);  // an index into the table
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

// The world's named fields of one group, each with the range a session may hold.
template <class V>
void VisitFields(V& v, World& w, FieldGroup group) {
  for (const WorldField& f : WorldFields()) {
    if (f.Group != group) continue;
    std::visit(
        [&](auto member) {
          auto& x = w.*member;
          using T = std::remove_reference_t<decltype(x)>;
          if constexpr (std::is_same_v<T, int32_t>) {
            const FieldRange kept = KeptRange(f, w);
            v.Int(f.Name, x, kept.Lo, kept.Hi);
          } else if constexpr (std::is_same_v<T, bool>)
            v.Bool(f.Name, x);
          else if constexpr (std::is_same_v<T, Real>) v.Long(f.Name, x, f.Kind);
          else v.Dbl(f.Name, x);
        },
        f.Field);
  }
}

// Ranges: what the panel, a gesture or a step can produce where the code counts on it
// (a table index, a rectangle whose far edge fits in 32 bits); elsewhere any 32-bit value.
template <class V>
void VisitWorld(V& v, World& w) {
  const int32_t last = w.SlotCount() - 1;
  auto agent = [last](auto& av, Agent& a) { VisitAgent(av, a, last); };
  v.Object("SingleSun", [&](auto& s) { VisitAgent(s, w.SingleSun, last); });
  v.Object("TwinSunA", [&](auto& s) { VisitAgent(s, w.TwinSunA, last); });
  v.Object("TwinSunB", [&](auto& s) { VisitAgent(s, w.TwinSunB, last); });
  v.Object("SystemSun", [&](auto& s) { VisitAgent(s, w.SystemSun, last); });
  v.Object("OrbitMarkerA", [&](auto& s) { VisitAgent(s, w.OrbitMarkerA, last); });
  v.Object("OrbitMarkerB", [&](auto& s) { VisitAgent(s, w.OrbitMarkerB, last); });
  v.Object("settings", [&](auto& s) { VisitFields(s, w, FieldGroup::Settings); });
  v.Object("counters", [&](auto& s) {
    VisitFields(s, w, FieldGroup::Counters);
    s.U64("Generator", w.Rng.State);
  });
  v.Array("RepulsorX", w.RepulsorX, [](auto& r, int32_t& x) { r.Int("x", x); });
  v.Array("RepulsorY", w.RepulsorY, [](auto& r, int32_t& y) { r.Int("y", y); });
  v.Array("Obstacles", w.Obstacles, [](auto& r, Obstacle& o) {
    // A placed obstacle's far edges fit in 32 bits; its size is one of a few below a world's side.
    r.Int("Left", o.Left);
    r.Int("Top", o.Top);
    r.Int("Width", o.Width, 0, kMaxWorldSide);
    r.Int("Height", o.Height, 0, kMaxWorldSide);
    r.Bool("Visible", o.Visible);
    r.Check("Left", int64_t{o.Left} + o.Width <= kI32Max, "Left + Width beyond " + std::to_string(kI32Max));
    r.Check("Top", int64_t{o.Top} + o.Height <= kI32Max, "Top + Height beyond " + std::to_string(kI32Max));
  });
  v.Slots("agents", w, agent);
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


// "line 3, column 5", or the end of the text when it stops short.
std::string WhereInText(std::string_view text, size_t byte) {
  // The parser counts the byte it could not take, from 1.
  const size_t at = std::min(byte > 0 ? byte - 1 : 0, text.size());
  size_t line = 1, column = 1;
  for (size_t k = 0; k < at; ++k) {
    if (text[k] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  const std::string where = "line " + std::to_string(line) + ", column " + std::to_string(column);
  return at >= text.size() ? "cut short at " + where + " (the end)" : "unreadable at " + where;
}

// The levels a session nests at most: the file, the world, a list, an agent, its points.
constexpr size_t kMaxSessionDepth = 6;

// A first look over the whole text, with no memory of its own: what is plainly not a
// session (not an object, or nested deeper than one) is refused at the byte where it
// shows, before the parser builds anything.
std::string ShapeProblem(std::string_view text) {
  size_t depth = 0, line = 1, lineStart = 0;
  auto at = [&](size_t k) {
    return "byte " + std::to_string(k + 1) + " (line " + std::to_string(line) + ", column " +
           std::to_string(k - lineStart + 1) + ")";
  };
  bool inString = false, escaped = false, started = false;
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '\n') ++line, lineStart = k + 1;
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (!started && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      started = true;
      if (c != '{') return at(k) + ": not a session, which starts with \"{\"";
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxSessionDepth)
        return at(k) + ": nested deeper than a session (" + std::to_string(kMaxSessionDepth) + " levels)";
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return {};
}

// Ends the parse at the first field refused: nothing after it is read.
struct StopParse {};

// The keys each object of a session may hold, by the name of the key that holds the
// object (array items take their array's): learnt from what the writer writes.
const std::map<std::string, std::set<std::string>>& SessionKeys() {
  static const std::map<std::string, std::set<std::string>> keys = [] {
    Session s;
    for (const char* kind : {"bar", "radio", "edit", "timer"}) {
      SessionControl c;
      c.Name = "c";
      c.Kind = kind;
      s.Controls.push_back(c);
    }
    const Json root = Json::parse(FormatSession(s));
    std::map<std::string, std::set<std::string>> out;
    auto walk = [&](auto& self, const Json& j, const std::string& name) -> void {
      if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
          out[name].insert(it.key());
          self(self, it.value(), it.key());
        }
      } else if (j.is_array()) {
        for (const Json& item : j) self(self, item, name);
      }
    };
    walk(walk, root, "");
    // Sessions written before the MIDI output and the panel's drag became the process's
    // name them; they are read past, as what this process has stays.
    for (const char* older : {"MidiDevice", "PanelDragging", "DragOriginX", "DragOriginY"}) out["settings"].insert(older);
    // Written only for a world of another capacity than the default.
    out[""].insert("max_agents");
    return out;
  }();
  return keys;
}

// Keeps the parser from building what a session never holds: an unknown key is
// refused by name and its value dropped as it is read; lists hold at most a table's
// slots, and nothing nests deeper than an agent's points.
class KeyFilter {
 public:
  std::string Error;

  bool Keep(int depth, Json::parse_event_t event, Json& parsed) {
    if (!Error.empty()) return false;
    // Another format's fields are not this one's to judge: its number is refused instead.
    if (otherFormat_) return true;
    if (event == Json::parse_event_t::value && depth == 1 && key_ == "format" && parsed != kSessionFormat)
      otherFormat_ = true;
    const size_t d = static_cast<size_t>(depth);
    switch (event) {
      case Json::parse_event_t::key: {
        const std::string key = parsed.get<std::string>();
        const Open& holder = open_[d - 1];
        const auto& known = SessionKeys();
        const auto it = known.find(holder.Name);
        if (it == known.end() || !it->second.count(key)) {
          Error = Path(d) + (Path(d).empty() ? "" : ".") + key + ": not a field of a session";
          return false;
        }
        key_ = key;
        return true;
      }
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start: {
        if (d >= kMaxDepth) {
          Error = Path(d) + ": nested deeper than a session";
          return false;
        }
        if (!Item(d)) return false;
        open_.resize(d + 1);
        open_[d] = {event == Json::parse_event_t::array_start, d == 0 ? "" : open_[d - 1].Array ? open_[d - 1].Name : key_, 0};
        return true;
      }
      case Json::parse_event_t::value:
        return Item(d);
      default:
        return true;
    }
  }

 private:
  static constexpr size_t kMaxDepth = kMaxSessionDepth;
  // The agents of the largest world; every other list at most a default table's slots.
  static constexpr size_t kMaxAgentItems = SlotCountFor(kMaxCapacity);
  static constexpr size_t kMaxItems = kDefaultSlotCount;
  struct Open {
    bool Array = false;
    std::string Name;
    size_t Items = 0;
  };
  std::vector<Open> open_;
  std::string key_;
  bool otherFormat_ = false;

  // Counts an item of a list; false past the longest list a session holds.
  bool Item(size_t d) {
    if (d == 0 || !open_[d - 1].Array) return true;
    const size_t most = open_[d - 1].Name == "agents" ? kMaxAgentItems : kMaxItems;
    if (++open_[d - 1].Items <= most) return true;
    Error = Path(d) + ": a list longer than " + std::to_string(most);
    return false;
  }
  // The keys that lead to depth d; an item of a list goes by its list's name.
  std::string Path(size_t d) const {
    std::string p;
    for (size_t k = 1; k < d && k < open_.size(); ++k)
      if (!open_[k - 1].Array) p += (p.empty() ? "" : ".") + open_[k].Name;
    return p;
  }
};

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
  if (s.State->Capacity() != kDefaultCapacity) root["max_agents"] = s.State->Capacity();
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
  // A text that is not UTF-8 is refused where it enters; should one slip through, it is
  // written with replacement characters rather than not at all.
  return root.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string SessionStateBytes(const Session& s) {
  std::string out;
  AppendSessionStateBytes(s.Seed, *s.State, s.Controls, &out);
  return out;
}

void AppendSessionStateBytes(uint32_t seed, const World& w, const std::vector<SessionControl>& controls,
                             std::string* image) {
  std::string& out = *image;
  out.reserve(out.size() + 4096 + static_cast<size_t>(WrittenSlots(w)) * 400);
  ByteWriter writer{&out};
  writer.Put(seed);
  writer.Put(static_cast<uint32_t>(w.Capacity()));
  // The walk serves reading too, so it takes the world to change; this writer only reads it.
  VisitWorld(writer, const_cast<World&>(w));
  // Strings with their lengths, so no two panels give one image.
  auto text = [&](const std::string& t) {
    writer.Put(static_cast<uint32_t>(t.size()));
    out += t;
  };
  writer.Put(static_cast<uint32_t>(controls.size()));
  for (const SessionControl& c : controls) {
    text(c.Name);
    text(c.Kind);
    text(c.Text);
    writer.Put(static_cast<uint32_t>(c.Value));
    writer.Put(static_cast<uint32_t>(c.Max));
    writer.Put(static_cast<uint8_t>(c.Enabled));
  }
}

std::string ParseSession(std::string_view text, Session* out, int32_t worldWidth, int32_t worldHeight) {
  if (std::string why = ShapeProblem(text); !why.empty()) return why;
  KeyFilter filter;
  Json root;
  try {
    root = Json::parse(text.begin(), text.end(), [&](int depth, Json::parse_event_t event, Json& parsed) {
      if (!filter.Keep(depth, event, parsed)) throw StopParse{};
      return true;
    });
  } catch (const StopParse&) {
    return filter.Error;
  } catch (const Json::parse_error& e) {
    if (!filter.Error.empty()) return filter.Error;
    return "not a JSON text: " + WhereInText(text, e.byte);
  } catch (const Json::exception&) {
    if (!filter.Error.empty()) return filter.Error;
    return "not a JSON text: a number beyond any a session holds";
  }
  if (!filter.Error.empty()) return filter.Error;
  if (!root.is_object()) return "not a session (no JSON object)";
  if (!root.contains("program") || root["program"] != "swarmsim session") return "program: not a swarmsim session";
  if (!root.contains("format")) return "format: missing";
  if (!root["format"].is_number_integer())
    return "format: " + root["format"].dump() + " is not a whole number";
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
  if (const Json* j = root.contains("max_agents") ? &root["max_agents"] : nullptr) {
    if (!j->is_number_integer() || j->get<int64_t>() < kMinCapacity || j->get<int64_t>() > kMaxCapacity)
      return "max_agents: not a whole number in " + std::to_string(kMinCapacity) + ".." +
             std::to_string(kMaxCapacity);
    s.State = std::make_unique<World>(j->get<int32_t>());
  }
  top.Object("world", [&](Reader& r) { VisitWorld(r, *s.State); });
  if (!error.empty()) return error;
  s.Seed = seed;
  const World& sw = *s.State;
  if (worldWidth > 0 && (sw.WorldWidth != worldWidth || sw.WorldHeight != worldHeight))
    return "the session's world is " + std::to_string(sw.WorldWidth) + "x" + std::to_string(sw.WorldHeight) +
           ", this one is " + std::to_string(worldWidth) + "x" + std::to_string(worldHeight);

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
      if (!t->is_string()) return r.PathOf("text") + ": not a text";
      c.Text = t->get<std::string>();
      if (std::string why = EditTextProblem(c.Text); !why.empty()) return r.PathOf("text") + ": " + why;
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
  b.Int("width", s.BitmapWidth, 0, kMaxWorldSide);
  b.Int("height", s.BitmapHeight, 0, kMaxWorldSide);
  const Json* runs = b.Field("runs");
  if (!error.empty()) return error;
  // The picture is the world's display, or none: checked before a pixel is made.
  if ((s.BitmapWidth != 0 || s.BitmapHeight != 0) &&
      (s.BitmapWidth != sw.WorldWidth || s.BitmapHeight != sw.WorldHeight))
    return "bitmap: " + std::to_string(s.BitmapWidth) + "x" + std::to_string(s.BitmapHeight) +
           " is not the world's " + std::to_string(sw.WorldWidth) + "x" + std::to_string(sw.WorldHeight);
  if (!runs->is_string() ||
      !ParseRuns(runs->get<std::string>(), static_cast<size_t>(s.BitmapWidth) * static_cast<size_t>(s.BitmapHeight),
                 &s.Pixels))
    return "bitmap.runs: not runs of count:aarrggbb covering width x height pixels";
  *out = std::move(s);
  return {};
}

std::string EditTextProblem(std::string_view text) {
  if (static_cast<int64_t>(text.size()) > kMaxEditTextBytes)
    return "longer than " + std::to_string(kMaxEditTextBytes) + " bytes";
  // UTF-8: the shortest form of each character, no surrogates, nothing above U+10FFFF.
  for (size_t k = 0; k < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    const int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0 || k + more >= text.size()) return "not UTF-8 (byte " + std::to_string(k + 1) + ")";
    uint32_t code = more == 0 ? c : c & (0x3F >> more);
    for (int m = 1; m <= more; ++m) {
      const unsigned char t = static_cast<unsigned char>(text[k + m]);
      if ((t & 0xC0) != 0x80) return "not UTF-8 (byte " + std::to_string(k + 1) + ")";
      code = (code << 6) | (t & 0x3F);
    }
    static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return "not UTF-8 (byte " + std::to_string(k + 1) + ")";
    k += static_cast<size_t>(more) + 1;
  }
  return {};
}

void ApplySessionWorld(const World& from, World& w) {
  // The grid is rebuilt at the start of every step. The scan choice belongs to the
  // process, not to the run.
  const bool brute = w.BruteForceScan;
  w = from;
  w.Grid.Active = false;
  w.BruteForceScan = brute;
}

}  // namespace swarm
