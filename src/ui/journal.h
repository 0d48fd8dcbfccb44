// The journal: every change that reaches the world between two steps, in the
// order it happened, kept as the swarm-batch options that make the same change.
// Steps in a row are counted together. Saved, it is a replay: a shell script
// running swarm-batch with the seed, the world size and then the options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace swarm {

class Journal {
 public:
  // Starts afresh for a run from this seed in a world of this size.
  void Start(uint32_t seed, int32_t width, int32_t height);
  // One option and its value (none when empty).
  void Option(const std::string& option, const std::string& value = {});
  // A step of the panel's Step (counts as --steps) or of the run loop (--run).
  void Step();
  void RunStep();
  // A session opened from path.
  void Loaded(const std::string& path);

  // The options so far, one vector per option (the option, then its value).
  const std::vector<std::vector<std::string>>& Entries() const { return entries_; }
  // The replay script: swarm-batch (or $SWARM_BATCH) with every argument quoted
  // for the shell, then any arguments given to the script.
  std::string Script() const;

  // Handlers running inside one another: only the outermost change is written,
  // since replaying it makes the inner ones again.
  int32_t depth = 0;

 private:
  void Count(const char* option);

  uint32_t seed_ = 0;
  int32_t width_ = 0, height_ = 0;
  std::vector<std::vector<std::string>> entries_;
};

// Quotes text for a POSIX shell: inside single quotes, each ' written as '\''.
std::string ShellQuoted(const std::string& text);

}  // namespace swarm
