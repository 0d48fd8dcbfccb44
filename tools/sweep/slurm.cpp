/*
 * Turns a sweep plan into a Slurm job array. WriteSlurmScripts checks the folders and options,
 * writes the plan file, then writes two scripts: an array script, where each task runs one chunk
 * of runs, and a merge script that runs this program with --merge. ChunkRange gives each task its
 * slice of runs, using the same ceiling division as the task count. Submit sends the array first
 * and then the merge job, which depends on the array's id; it reads both ids from sbatch through
 * Capture.
 */
#include "sweep/slurm.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "sweep/child.h"
#include "sweep/results.h"

namespace swarm::sweep {

namespace fs = std::filesystem;

namespace {

// sbatch reads "#SBATCH" lines with its own word splitting, not the shell's: a path
// there must need no quoting at all.
bool PlainForSbatch(const std::string& s) {
  // A % here would be taken by sbatch as one of its %A-style file name patterns, and the other
  // characters would need quoting.
  return s.find_first_of(" \t\r\n'\"\\%#$`") == std::string::npos;
}

// The file is written atomically before the execute bits are added to its existing permissions; if
// the permission change fails, the file stays written and the error names its path.
std::string WriteScript(const std::string& path, const std::string& text) {
  if (std::string e = WriteFileAtomic(path, text); !e.empty()) return e;
  std::error_code ec;
  fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, ec);
  return ec ? path + ": " + ec.message() : std::string();
}

}  // namespace

bool ChunkRange(size_t runs, size_t chunk, size_t task, size_t& first, size_t& end) {
  // The task count is the ceiling of runs over chunk. For example, 25 runs with a chunk of 10 give
  // tasks 0 to 2, and task 2 gets [20, 25). A chunk of 0 is refused before it can divide.
  if (chunk == 0 || task >= (runs + chunk - 1) / chunk) return false;
  first = task * chunk;
  end = std::min(runs, first + chunk);
  return true;
}

std::string WriteSlurmScripts(const Plan& plan, const SlurmOptions& o, SlurmScripts& s) {
  for (const std::string* p : {&o.resultsDir, &o.out})
    if (!PlainForSbatch(*p))
      return *p + ": a folder for a Slurm sweep cannot hold spaces, quotes or any of % # $ \\ ` (sbatch reads it "
                  "unquoted)";
  // A line break inside an --sbatch value would end the #SBATCH line and turn the rest into a
  // script command.
  for (const std::string& line : o.sbatchLines)
    if (line.find_first_of("\r\n") != std::string::npos) return "--sbatch " + line + ": one line only";
  if (o.chunk == 0) return "--chunk needs a whole number above 0";
  const size_t runs = RunCount(plan);
  // This matches ChunkRange, so every array index from 0 to tasks-1 maps to a chunk with at least
  // one run; a plan with no runs gives 0 tasks.
  s.tasks = (runs + o.chunk - 1) / o.chunk;
  if (s.tasks == 0) return "the sweep has no runs";
  std::error_code ec;
  fs::create_directories(o.resultsDir, ec);
  if (ec) return o.resultsDir + ": " + ec.message();
  const fs::path dir(o.resultsDir);
  s.planFile = (dir / "plan.txt").string();
  s.arrayScript = (dir / "sweep-array.sbatch").string();
  s.mergeScript = (dir / "sweep-merge.sbatch").string();
  // The plan file must exist before the tasks run, since each task reads it through --plan.
  if (std::string e = WriteFileAtomic(s.planFile, "# swarm-sweep plan\n" + PlanFileText(plan)); !e.empty()) return e;

  std::string extra;
  for (const std::string& line : o.sbatchLines) extra += "#SBATCH " + line + "\n";
  const std::vector<std::string> common = {o.self, "--plan", s.planFile, "--results", o.resultsDir};

  std::vector<std::string> task = common;
  task.insert(task.end(), {"--batch", o.batch, "--chunk", std::to_string(o.chunk)});
  // The task index and CPU count are expanded by the shell when the task starts; -j falls back to
  // 1 when SLURM_CPUS_PER_TASK is unset.
  std::string array = "#!/bin/bash\n"
                      "# swarm-sweep: " + std::to_string(runs) + " runs, " + std::to_string(o.chunk) +
                      " per array task; each task runs the runs of its chunk that have no result yet.\n"
                      "#SBATCH --job-name=swarm-sweep\n"
                      "#SBATCH --array=0-" + std::to_string(s.tasks - 1) + "\n"
                      "#SBATCH --ntasks=1\n"
                      "#SBATCH --cpus-per-task=" + std::to_string(o.cpusPerTask) + "\n"
                      "#SBATCH --output=" + (dir / "slurm-%A_%a.out").string() + "\n" + extra +
                      "exec " + ShellCommand(task) +
                      " --run-chunk \"$SLURM_ARRAY_TASK_ID\" -j \"${SLURM_CPUS_PER_TASK:-1}\"\n";
  std::vector<std::string> merge = common;
  merge.insert(merge.end(), {"--merge", "--batch", o.batch, "--out", o.out});
  merge.insert(merge.end(), o.mergeArgs.begin(), o.mergeArgs.end());
  std::string mergeText = "#!/bin/bash\n"
                          "# swarm-sweep: merges the results of the job array once all its tasks have succeeded.\n"
                          "#SBATCH --job-name=swarm-sweep-merge\n"
                          "#SBATCH --ntasks=1\n"
                          "#SBATCH --output=" + (dir / "slurm-merge-%j.out").string() + "\n" + extra +
                          "exec " + ShellCommand(merge) + "\n";
  if (std::string e = WriteScript(s.arrayScript, array); !e.empty()) return e;
  return WriteScript(s.mergeScript, mergeText);
}

int Capture(const std::vector<std::string>& argv, std::string& output) {
  output.clear();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    output = std::string("pipe: ") + std::strerror(errno);
    return -1;
  }
  std::string error;
  const pid_t pid = StartChild(argv, {"", fds[1]}, true, error);
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    output = error;
    return -1;
  }
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n > 0) {
      output.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal is reported the way shells do it: SIGKILL gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::string Submit(const SlurmScripts& s, const std::string& sbatch, std::string& arrayJob, std::string& mergeJob) {
  // --parsable prints "jobid" or "jobid;cluster"; the dependency wants the id alone.
  auto submit = [&](std::vector<std::string> argv, std::string& id) -> std::string {
    std::string out;
    const int rc = Capture(argv, out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    // "12345;cluster" gives "12345". Output that is empty or not all digits counts as a failure
    // even when sbatch exits with 0.
    const std::string first = out.substr(0, out.find_first_of(";\n"));
    if (rc != 0 || first.empty() || first.find_first_not_of("0123456789") != std::string::npos)
      return ShellCommand(argv) + " failed" + (rc > 0 ? " (exit status " + std::to_string(rc) + ")" : "") +
             (out.empty() ? "" : ": " + out);
    id = first;
    return {};
  };
  if (std::string e = submit({sbatch, "--parsable", s.arrayScript}, arrayJob); !e.empty()) return e;
  // With --kill-on-invalid-dep=yes, Slurm cancels the merge job once an array task fails, instead
  // of leaving it pending forever.
  return submit({sbatch, "--parsable", "--dependency=afterok:" + arrayJob, "--kill-on-invalid-dep=yes", s.mergeScript},
                mergeJob);
}

}  // namespace swarm::sweep
