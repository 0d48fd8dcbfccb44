// Starting a child program with an argument vector (never a shell string), its
// input from /dev/null and its output and errors both going to one place. The child
// ends with the process that started it, even when that one is killed outright.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace swarm::sweep {

// Where the child's output and errors go: the file at Log (made or emptied), or, when
// Log is empty, the open descriptor Fd.
struct ChildOutput {
  std::string Log;
  int Fd = -1;
};

// Starts argv; argv[0] is searched for in PATH when searchPath. The child's pid, or -1
// with error saying why it could not start.
pid_t StartChild(const std::vector<std::string>& argv, const ChildOutput& out, bool searchPath, std::string& error);

// Runs argv to its end with its output and errors kept in *output (the last 4 MB).
// Its exit status (a signal counts as -1), or -1 with error saying why it could not start.
int RunChild(const std::vector<std::string>& argv, std::string* output, std::string& error);

}  // namespace swarm::sweep
