#include "ui/journal.h"

namespace swarm {

void Journal::Start(uint32_t seed, int32_t width, int32_t height) {
  seed_ = seed;
  width_ = width;
  height_ = height;
  entries_.clear();
}

void Journal::Option(const std::string& option, const std::string& value) {
  if (value.empty()) {
    entries_.push_back({option});
  } else {
    entries_.push_back({option, value});
  }
}

void Journal::Count(const char* option) {
  if (!entries_.empty() && entries_.back().size() == 2 && entries_.back()[0] == option) {
    entries_.back()[1] = std::to_string(std::stoll(entries_.back()[1]) + 1);
  } else {
    entries_.push_back({option, "1"});
  }
}

void Journal::Step() { Count("--steps"); }
void Journal::RunStep() { Count("--run"); }

void Journal::Loaded(const std::string& path) { Option("--load-session", path); }

std::string ShellQuoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

std::string Journal::Script() const {
  std::string s =
      "#!/bin/sh\n"
      "# swarmsim replay: this run again without a window, step for step. Give more options,\n"
      "# such as --save-session FILE or --image FILE, after the script's name.\n"
      "exec \"${SWARM_BATCH:-swarm-batch}\" --seed " +
      std::to_string(seed_) + " --world " + std::to_string(width_) + "x" + std::to_string(height_) + " \\\n";
  for (const auto& entry : entries_) {
    s += " ";
    for (const std::string& arg : entry) s += " " + ShellQuoted(arg);
    s += " \\\n";
  }
  return s + "  \"$@\"\n";
}

}  // namespace swarm
