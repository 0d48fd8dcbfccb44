// libFuzzer target for session files. The mutator works on the session's fields, not
// only its bytes: it parses a session, changes one field (a bound, a neighbour value,
// another kind of value, a flipped hex digit, the field removed, a list item copied or
// dropped) and writes it back, so most inputs pass the JSON parse and reach the field
// checks, the panel's checks and a few steps. Raw byte mutations still run for texts
// that are not JSON.
//   - a session the reader takes writes back to a text it reads to the same text;
//   - the panel takes it or refuses it with a reason, and three steps run on it;
//   - what the panel then saves reads back: the writer never writes what the reader refuses;
//   - the panel's own start-up session goes back in afterwards.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "io/session_file.h"
#include "render/null_canvas.h"
#include "ui/form.h"
#include "ui/headless_platform.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

using Json = nlohmann::ordered_json;

// The seed corpus is written by swarm-batch at this size (scripts/fuzz.sh).
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;

void Require(bool ok, const char* what, const std::string& detail = {}) {
  if (!ok) {
    std::fprintf(stderr, "session_fuzz: %s %s\n", what, detail.c_str());
    std::abort();
  }
}

struct Panel {
  swarm::World world;
  swarm::NullCanvas canvas;
  swarm::HeadlessPlatform platform;
  swarm::Controller form{world, canvas, platform};
  swarm::Session start;
  Panel() {
    form.Way.Paint = false;
    form.Start(kWidth, kHeight, 1);
    start = form.CaptureSession();
  }
};

Panel& ThePanel() {
  static Panel* panel = new Panel;  // lives as long as the process
  return *panel;
}

// A spot in the tree that one mutation changes: a value and where it hangs.
struct Spot {
  Json* parent;
  std::string key;  // in an object
  size_t index;     // in a list
  Json* value;
};

// The values below j, counted in the order FindSpot walks them.
size_t CountSpots(const Json& j) {
  size_t n = 0;
  if (j.is_structured())
    for (const Json& child : j) n += 1 + CountSpots(child);
  return n;
}

// The k-th value below j, depth first. A session holds tens of thousands of values
// (a thousand agent slots of 28 fields): walking to one is much cheaper than listing
// them all for every change.
bool FindSpot(Json& j, size_t& k, Spot& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (k-- == 0) {
        out = {&j, it.key(), 0, &it.value()};
        return true;
      }
      if (FindSpot(it.value(), k, out)) return true;
    }
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i) {
      if (k-- == 0) {
        out = {&j, {}, i, &j[i]};
        return true;
      }
      if (FindSpot(j[i], k, out)) return true;
    }
  }
  return false;
}

const int64_t kBounds[] = {0,         1,          -1,         2,         3,         255,         256,
                           700,       701,        999,        1000,      16384,     16385,       100000,
                           INT32_MAX, INT32_MIN,  int64_t{INT32_MAX} + 1, int64_t{INT32_MIN} - 1,
                           INT64_MAX, INT64_MIN};

void MutateSpot(Spot& s, std::mt19937_64& rng) {
  Json& v = *s.value;
  switch (rng() % 8) {
    case 0:  // a bound
      v = kBounds[rng() % std::size(kBounds)];
      return;
    case 1:  // a neighbour of a number, or a number where something else stood
      if (v.is_number_integer()) v = v.get<int64_t>() + static_cast<int64_t>(rng() % 5) - 2;
      else v = static_cast<int64_t>(rng() % 2000) - 1000;
      return;
    case 2: {  // another kind of value
      const int kind = static_cast<int>(rng() % 6);
      if (kind == 0) v = nullptr;
      else if (kind == 1) v = (rng() & 1) != 0;
      else if (kind == 2) v = "x";
      else if (kind == 3) v = Json::array();
      else if (kind == 4) v = Json::object();
      else v = 0.5;
      return;
    }
    case 3:  // a hex digit changed, a text cut or lengthened
      if (v.is_string()) {
        std::string t = v.get<std::string>();
        const int how = static_cast<int>(rng() % 4);
        if (!t.empty() && how == 0) t[rng() % t.size()] = "0123456789abcdef"[rng() % 16];
        else if (!t.empty() && how == 1) t.resize(rng() % t.size());
        else if (how == 2 || t.empty()) t += static_cast<char>(rng() % 256);
        else t[rng() % t.size()] = static_cast<char>(rng() % 256);
        v = t;
      } else if (v.is_boolean()) {
        v = !v.get<bool>();
      }
      return;
    case 4:  // the field removed
      if (s.parent->is_object()) s.parent->erase(s.key);
      else if (s.parent->size() > 0) s.parent->erase(s.index);
      return;
    case 5:  // a list item copied
      if (s.parent->is_array()) s.parent->push_back(Json(v));
      return;
    case 6:  // two fields swap values
    case 7:
      if (s.parent->is_object() && s.parent->size() > 1) {
        auto it = s.parent->begin();
        std::advance(it, static_cast<long>(rng() % s.parent->size()));
        std::swap(v, it.value());
      } else if (s.parent->is_array() && s.parent->size() > 1) {
        std::swap(v, (*s.parent)[rng() % s.parent->size()]);
      }
      return;
  }
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  std::mt19937_64 rng(seed);
  Json root = Json::parse(data, data + size, nullptr, false);
  if (root.is_discarded() || !root.is_object() || rng() % 16 == 0) return LLVMFuzzerMutate(data, size, maxSize);
  // Mostly one field; sometimes a few at once. The tree may change shape with each
  // change, so the values are counted again before the next.
  const int changes = rng() % 4 == 0 ? 2 + static_cast<int>(rng() % 3) : 1;
  for (int k = 0; k < changes; ++k) {
    const size_t count = CountSpots(root);
    if (count == 0) {
      if (k == 0) return LLVMFuzzerMutate(data, size, maxSize);
      break;
    }
    size_t pick = rng() % count;
    Spot s{};
    if (FindSpot(root, pick, s)) MutateSpot(s, rng);
  }
  // Compact: about 60 % of the indented text's bytes to read at every check, and the
  // reader takes it the same.
  const std::string text = root.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  if (text.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data, text.data(), text.size());
  return text.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace swarm;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Panel& p = ThePanel();
  Session s;
  const std::string why = ParseSession(text, &s, kWidth, kHeight);
  if (!why.empty()) return 0;

  const std::string written = FormatSession(s);
  Session again;
  const std::string whyAgain = ParseSession(written, &again, kWidth, kHeight);
  Require(whyAgain.empty(), "a session read in did not read back after writing:", whyAgain);
  Require(FormatSession(again) == written, "a session changed on its second write");

  if (p.form.RestoreSession(s).empty()) {
    for (int k = 0; k < 3; ++k) p.form.ButtonStepClick();
    const std::string saved = FormatSession(p.form.CaptureSession());
    Session back;
    const std::string whyBack = ParseSession(saved, &back, kWidth, kHeight);
    Require(whyBack.empty(), "what the panel saved after three steps does not read back:", whyBack);
  }
  const std::string whyStart = p.form.RestoreSession(p.start);
  Require(whyStart.empty(), "the start-up session did not go back in:", whyStart);
  return 0;
}
