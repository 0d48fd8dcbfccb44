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
  std::string Program;               // "swarm-batch 1.4.0 (commit ...)"
  std::vector<std::string> Command;  // the whole script as swarm-batch words; empty when there is none
  uint32_t Seed = 0;
  int32_t Width = 0, Height = 0;
  std::string Steps;  // the steps the run makes, as far as known beforehand
  std::string Every;  // the steps between two rows (none when empty)
  std::string
      SeedNote;  // where the seed in use came from when not from the command ("77 from the session s.swarm")
  std::vector<FileRead> Reads;
  std::string When = "at the first row";  // the moment the control and setting values were read
};

// Key and value pairs in a fixed order: program, command, seed, world, steps, "read
// PATH" with the SHA-256 of each file read, then "control NAME" and "setting NAME" for
// each value that differs from a start with the same world and seed (the default in
// brackets after it, then origin.When: a script that changes them later says so in
// its command, which is the whole record).
std::vector<std::pair<std::string, std::string>> ProvenanceFields(const RunOrigin& origin, const Controller& form,
                                                                  const World& world);

// The origin of what the window (or the page) measured: its journal as a swarm-batch
// command, the files it read, and a seed a session brought.
RunOrigin JournalOrigin(const Controller& form, const std::string& program);

// The SHA-256 of a file as it is now; empty when it cannot be read.
std::string FileSha256(const std::string& path);

// The pairs as comment lines, "# key: value"; a line break inside a value becomes a space.
std::string CommentLines(const std::vector<std::pair<std::string, std::string>>& fields);

// Words joined by spaces, each quoted for the POSIX shell where it needs it.
std::string ShellWords(const std::vector<std::string>& words);

}  // namespace swarm
