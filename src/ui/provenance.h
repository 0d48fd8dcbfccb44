// What made a table of results, so that the table alone tells how to make it again:
// the program and its version, the command, the seed, the world, the steps, and
// every setting and control whose value differs from a program started the same way.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/form.h"

namespace swarm {

struct RunOrigin {
  std::string Program;               // "swarm-batch 1.4.0"
  std::vector<std::string> Command;  // the words of the command line; empty when there is none
  uint32_t Seed = 0;
  int32_t Width = 0, Height = 0;
  std::string Steps;  // the steps the run makes, as far as known beforehand
};

// Key and value pairs in a fixed order: program, command, seed, world, steps, then
// "control NAME" and "setting NAME" for each value that differs from a start with
// the same world and seed (the default in brackets after it).
std::vector<std::pair<std::string, std::string>> ProvenanceFields(const RunOrigin& origin, const TForm1& form,
                                                                  const World& world);

// The pairs as comment lines, "# key: value"; a line break inside a value becomes a space.
std::string CommentLines(const std::vector<std::pair<std::string, std::string>>& fields);

// Words joined by spaces, each quoted for the POSIX shell where it needs it.
std::string ShellWords(const std::vector<std::string>& words);

}  // namespace swarm
