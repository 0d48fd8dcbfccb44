/*
 * Records the changes a run makes as swarm-batch option lists, renders them as a replay script or
 * a word list, and reads such options back into a tree of replay items. Add appends each entry
 * behind the "--pump K" markers of the pumps under way, and Count and RunStep grow the last entry
 * in place when it sits behind the same markers. Each PumpBegin pushes a marker pair, a fresh pump
 * counter and the saved Depth, and PumpEnd pops all three, so the two calls must pair.
 * ReadReplayItems turns the marker prefixes back into nesting.
 */
#include "ui/journal.h"

#include <algorithm>

#include "io/atomic_file.h"
#include "io/number_text.h"
#include "io/sha256.h"
#include "sim/limits.h"

namespace swarm {

// pumps_ goes back to a single level for the entries outside any pump, with no pumps counted yet.
void Journal::Start(uint32_t seed, int32_t width, int32_t height, int32_t maxAgents) {
  seed_ = seed;
  maxAgents_ = maxAgents;
  width_ = width;
  height_ = height;
  entries_.clear();
  reads_.clear();
  pumpPrefix_.clear();
  pumps_ = {0};
  depths_.clear();
}

void Journal::Add(std::vector<std::string> entry) {
  if (entry.size() == 2 &&
      (entry[0] == "--load" || entry[0] == "--load-partial" || entry[0] == "--load-session")) {
    // Written as the file is read: its bytes now are the ones the run took.
    std::string bytes;
    // ReadWholeFile reports a problem as non-empty text; the read is then recorded with an empty
    // hash, and the entry is still written.
    const bool read = ReadWholeFile(entry[1], kMaxSessionBytes, &bytes).empty();
    reads_.push_back({entry[1], read ? Sha256Hex(bytes) : std::string()});
  }
  // Example: inside pump 2 of a handler that itself runs inside pump 1, "--set a=1" is stored as
  // "--pump 1 --pump 2 --set a=1".
  entry.insert(entry.begin(), pumpPrefix_.begin(), pumpPrefix_.end());
  entries_.push_back(std::move(entry));
  // Pumps from here on belong to the handler of this entry.
  pumps_.back() = 0;
}

std::vector<std::string>* Journal::Last(const char* option, const char* other) {
  if (entries_.empty()) return nullptr;
  std::vector<std::string>& last = entries_.back();
  const size_t p = pumpPrefix_.size();
  // Only an entry of exactly the option and one value behind the same prefix matches. With an
  // empty prefix, a last entry "--pump 1 --steps 3" has four words, not two, so a new step outside
  // the pump starts its own "--steps 1".
  if (last.size() != p + 2 || !std::equal(pumpPrefix_.begin(), pumpPrefix_.end(), last.begin())) return nullptr;
  if (last[p] != option && (!other || last[p] != other)) return nullptr;
  return &last;
}

void Journal::Option(const std::string& option, const std::string& value) {
  if (value.empty()) {
    Add({option});
  } else {
    Add({option, value});
  }
}

// A counted entry grows in place: replayed as one option, its handler's pumps go on
// counting across the steps it holds, as they do here.
void Journal::Count(const char* option) {
  if (auto* last = Last(option)) {
    // The value is the "1" Add wrote or an earlier increment, so "3" becomes "4".
    last->back() = std::to_string(std::stoll(last->back()) + 1);
  } else {
    Add({option, "1"});
  }
}

void Journal::Step() { Count("--steps"); }
void Journal::RunStep() {
  // RunStart writes "--run 0", so the first pass makes it "--run 1". Any other entry in between
  // makes the next pass a new "--pass 1".
  if (auto* last = Last("--run", "--pass")) {
    last->back() = std::to_string(std::stoll(last->back()) + 1);
  } else {
    Add({"--pass", "1"});
  }
}

void Journal::PumpBegin() {
  // Numbers count the pumps at this level since its last entry: two pumps after one entry are 1
  // and 2, and Add sets the count back to 0. Depth is set aside and zeroed so that what arrives
  // during the pump is written as an outermost change.
  const int32_t pump = ++pumps_.back();
  pumpPrefix_.push_back("--pump");
  pumpPrefix_.push_back(std::to_string(pump));
  pumps_.push_back(0);
  depths_.push_back(Depth);
  Depth = 0;
}

void Journal::PumpEnd() {
  // A PumpEnd without a PumpBegin finds no saved depth and changes nothing.
  if (depths_.empty()) return;
  pumps_.pop_back();
  pumpPrefix_.resize(pumpPrefix_.size() - 2);
  Depth = depths_.back();
  depths_.pop_back();
}

std::string ReadReplayItems(const std::vector<std::string>& args, size_t from,
                            const std::function<size_t(const std::vector<std::string>&, size_t)>& takesValues,
                            std::deque<ReplayItem>* items) {
  // Items are built locally and moved out only at the end, so on an error *items is left as it
  // was. A deque keeps its elements in place on push_back, which the pointers in chain need.
  std::deque<ReplayItem> top;
  // chain[d]: the last item read at nesting depth d (deque elements stay where they are).
  std::vector<ReplayItem*> chain;
  size_t k = from;
  while (k < args.size()) {
    std::vector<int32_t> path;
    // The leading "--pump K" pairs form the path, outermost first; their count is the item's
    // depth.
    while (k < args.size() && args[k] == "--pump") {
      int64_t pump = 0;
      if (k + 1 >= args.size() || !ParseIntIn(args[k + 1], 1, INT32_MAX, &pump))
        return "--pump: needs the number of a pump, a whole number in " + RangeText(1, INT32_MAX);
      path.push_back(static_cast<int32_t>(pump));
      k += 2;
    }
    const std::string marker = path.empty() ? std::string() : "--pump " + std::to_string(path.back());
    if (k >= args.size()) return marker + ": needs an option after it";
    // The count of values is cut to what remains, so a script that ends early gives the option
    // fewer values.
    const size_t n = 1 + std::min(takesValues(args, k), args.size() - k - 1);
    ReplayItem item;
    item.Args.assign(args.begin() + static_cast<std::ptrdiff_t>(k), args.begin() + static_cast<std::ptrdiff_t>(k + n));
    k += n;
    const size_t d = path.size();
    if (d == 0) {
      top.push_back(std::move(item));
      // A top-level item starts a new chain, and later nested items attach under it.
      chain = {&top.back()};
      continue;
    }
    // Depth d needs an item already read at depth d-1. Example: "--pump 1 --pump 1 X" after only a
    // top-level item finds a chain of size 1 and fails.
    if (d > chain.size()) return marker + ": no option before it whose handler it could reach";
    // Each outer pump number must equal the Pump of the chain item at that depth; path [1, 2]
    // requires chain[1]->Pump == 1.
    for (size_t j = 0; j + 1 < d; ++j) {
      if (chain[j + 1]->Pump != path[j])
        return marker + ": " + item.Args[0] + " is not under the pumps of the options before it";
    }
    ReplayItem& parent = *chain[d - 1];
    // Under one parent, pump numbers may repeat (several options at one pump) but must not go
    // down.
    if (!parent.Pumped.empty() && parent.Pumped.back().Pump > path.back())
      return marker + ": comes after a later pump of the same handler";
    item.Pump = path.back();
    parent.Pumped.push_back(std::move(item));
    // Deeper entries left over from earlier items are dropped before the new item becomes the last
    // at its depth.
    chain.resize(d);
    chain.push_back(&parent.Pumped.back());
  }
  *items = std::move(top);
  return {};
}

std::string ShellQuoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) {
    if (c == '\'') {
      // The quote is closed, an escaped quote is written, and the quote is reopened: it's becomes
      // 'it'\''s'.
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

std::vector<std::string> Journal::Words() const {
  std::vector<std::string> words = {"swarm-batch", "--seed", std::to_string(seed_), "--world",
                                    std::to_string(width_) + "x" + std::to_string(height_)};
  for (const auto& entry : entries_) words.insert(words.end(), entry.begin(), entry.end());
  return words;
}

std::string ShellCommentText(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // A newline becomes \x0A and a backslash \x5C. Bytes of 0x80 and above pass unchanged.
    if (u < 0x20 || u == 0x7F || c == '\\') {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// Each entry goes on its own continued line, and the final "$@" lets options given to the script
// follow the journal's.
std::string Journal::Script(const std::string& sessionSha256) const {
  std::string s =
      "#!/bin/sh\n"
      "# swarmsim replay: this run again without a window, step for step. Give more options,\n"
      "# such as --save-session FILE or --image FILE, after the script's name.\n"
      "exec \"${SWARM_BATCH:-swarm-batch}\" --seed " +
      std::to_string(seed_) + " --world " + std::to_string(width_) + "x" + std::to_string(height_) +
      (maxAgents_ != kDefaultCapacity ? " --max-agents " + std::to_string(maxAgents_) : "") + " \\\n";
  for (const auto& entry : entries_) {
    s += " ";
    for (const std::string& arg : entry) s += " " + ShellQuoted(arg);
    s += " \\\n";
  }
  if (!sessionSha256.empty()) s += "  '--expect-session-sha256' " + ShellQuoted(sessionSha256) + " \\\n";
  return s + "  \"$@\"\n";
}

}  // namespace swarm
