#include "sweep/child.h"

#include <fcntl.h>
#include <spawn.h>

#include <cstring>

extern char** environ;

namespace swarm::sweep {

pid_t StartChild(const std::vector<std::string>& argv, const ChildOutput& out, bool searchPath, std::string& error) {
  std::vector<char*> cargv;
  for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (out.Log.empty()) {
    posix_spawn_file_actions_adddup2(&fa, out.Fd, 1);
  } else {
    posix_spawn_file_actions_addopen(&fa, 1, out.Log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = -1;
  const int rc = searchPath ? posix_spawnp(&pid, cargv[0], &fa, nullptr, cargv.data(), environ)
                            : posix_spawn(&pid, cargv[0], &fa, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return -1;
  }
  return pid;
}

}  // namespace swarm::sweep
