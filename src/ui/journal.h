// The journal: every change that reaches the world between two steps, in the
// order it happened, kept as the swarm-batch options that make the same change.
// Steps in a row are counted together. Saved, it is a replay: a shell script
// running swarm-batch with the seed, the world size and then the options.
//
// A handler that lets pending messages run (the shape change, the sweeps' pauses)
// can be handed input in the middle of its work. What arrives at its k-th pump is
// written after the handler's own entry behind "--pump K", one such marker for
// each pump under way, so a replay delivers it at the same point of the same handler.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sim/slots.h"

namespace swarm {

// A file a run read, and the SHA-256 of what it read (empty: it could not be read).
struct FileRead {
  std::string Path;
  std::string Sha256;
};

class Journal {
 public:
  // Starts afresh for a run from this seed in a world of this size.
  // maxAgents: the world's capacity, named in the script only when not the default.
  void Start(uint32_t seed, int32_t width, int32_t height, int32_t maxAgents = kDefaultCapacity);
  // One option and its value (none when empty).
  void Option(const std::string& option, const std::string& value = {});
  // A step of the panel's Step (counted as --steps).
  void Step();
  // A run loop starting (--run, which clears the stop request), and one pass of it:
  // passes right after the start count into the --run, passes after another change
  // are --pass (more passes of the loop under way, the request left as it is).
  void RunStart() { Add({"--run", "0"}); }
  void RunStep();
  // One entry as it is (the option, then its values), behind the markers of the pumps under way.
  void Add(std::vector<std::string> entry);
  // A handler letting messages run, and that pump over: in between, the changes that
  // arrive are the outermost ones again, written behind this pump's number. The
  // number counts the pumps since the entry they happen under was written.
  void PumpBegin();
  void PumpEnd();

  // The options so far, one vector per option (the option, then its value).
  const std::vector<std::vector<std::string>>& Entries() const { return entries_; }
  // The whole journal as swarm-batch's words: "swarm-batch", the seed, the world, the options.
  std::vector<std::string> Words() const;
  uint32_t Seed() const { return seed_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Each file an entry loaded, with the SHA-256 of its bytes when the entry was written
  // (the moment it is read), in order.
  const std::vector<FileRead>& Reads() const { return reads_; }

  // The replay script: swarm-batch (or $SWARM_BATCH) with every argument quoted
  // for the shell, ending with the check that the run reached the session of this
  // SHA-256 (none when empty), then any arguments given to the script.
  std::string Script(const std::string& sessionSha256 = {}) const;

  // Handlers running inside one another: only the outermost change is written,
  // since replaying it makes the inner ones again.
  int32_t Depth = 0;

  // While one lives, a journalled handler is running: what it changes in turn is not
  // written again.
  class Nested {
   public:
    explicit Nested(Journal& j) : journal_(j) { ++j.Depth; }
    ~Nested() { --journal_.Depth; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

   private:
    Journal& journal_;
  };
  // While one lives, messages are running (a run loop's pump, an open dialog): what
  // they deliver comes from the user and is written as an outermost change.
  class FromUser {
   public:
    explicit FromUser(Journal& j) : journal_(j), depth_(std::exchange(j.Depth, 0)) {}
    ~FromUser() { journal_.Depth = depth_; }
    FromUser(const FromUser&) = delete;
    FromUser& operator=(const FromUser&) = delete;

   private:
    Journal& journal_;
    int32_t depth_;
  };

 private:
  void Count(const char* option);
  // The last entry when it was written behind the same pumps as a new one would be
  // and is option (or, with two options, either); else null.
  std::vector<std::string>* Last(const char* option, const char* other = nullptr);

  uint32_t seed_ = 0;
  int32_t width_ = 0, height_ = 0;
  int32_t maxAgents_ = kDefaultCapacity;
  std::vector<std::vector<std::string>> entries_;
  std::vector<FileRead> reads_;
  // "--pump", "K" for each pump under way, outermost first.
  std::vector<std::string> pumpPrefix_;
  // For the entries outside any pump and then inside each pump under way: the pumps
  // made since the last entry there, and the depth each pump set aside.
  std::vector<int32_t> pumps_ = {0};
  std::vector<int32_t> depths_;
};

// A replay's script options read back as the window journalled them: each option
// with its values, and the options delivered at the pumps of its handler.
struct ReplayItem {
  std::vector<std::string> Args;  // the option and its values
  int32_t Pump = 0;               // the pump of the handler before it that delivered it (0: none)
  std::deque<ReplayItem> Pumped;  // delivered while this option's handler pumped, in order
};

// Splits script options into items; takesValues(args, k) says how many values follow
// the option at args[k] (fewer when the script ends first). An error (a --pump with no
// option to belong to, numbers out of order) names the reason; no item is given then.
std::string ReadReplayItems(const std::vector<std::string>& args, size_t from,
                            const std::function<size_t(const std::vector<std::string>&, size_t)>& takesValues,
                            std::deque<ReplayItem>* items);

// Quotes text for a POSIX shell: inside single quotes, each ' written as '\''.
std::string ShellQuoted(const std::string& text);

// Text for a line of a shell comment: each control character (a newline would end the
// comment and start a command) and each backslash written as \xNN, so the line stays
// one comment whatever the text holds.
std::string ShellCommentText(const std::string& text);

}  // namespace swarm
