/*
 * Starts a child program by fork and exec, with its input from /dev/null and its output and errors
 * sent to one file or descriptor. A close-on-exec pipe tells the parent whether the exec happened,
 * so a start that fails comes back as an error instead of a pid. RunChild builds on StartChild: it
 * captures the child's output in an anonymous memory file, waits for the child to end and reads
 * back the last part of what it wrote.
 */
#include "sweep/child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace swarm::sweep {

pid_t StartChild(const std::vector<std::string>& argv, const ChildOutput& out, bool searchPath,
                 std::string& error) {
  std::vector<char*> cargv;
  // The pointers borrow argv's strings, so argv must outlive the exec and must not be empty, since
  // argv[0] is used in every message.
  for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  // The child reports a failed exec through this pipe; a successful exec closes it.
  int report[2];
  // O_CLOEXEC makes a successful exec close the write end, so the parent's read below sees end of
  // file; a failed exec writes its errno instead.
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error = std::string("cannot start ") + argv[0] + ": " + std::strerror(errno);
    return -1;
  }
  // Taken before the fork so the child can tell whether this process died before the death signal
  // was armed.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to the exec. A child outlives a sweep that
    // was killed outright only as an orphan nobody waits for: it ends with its parent.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    int why = 0;
    if (::getppid() != parent) ::_exit(127);  // the parent died before the line above
    const int in = ::open("/dev/null", O_RDONLY);
    // dup2's copies onto 0 and 1 do not carry close-on-exec, so out.Fd may be close-on-exec, like
    // RunChild's memory file.
    const int to = out.Log.empty() ? out.Fd : ::open(out.Log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error is a copy of standard output, so both streams land in one place in the order
    // written.
    if (in < 0 || to < 0 || ::dup2(in, 0) < 0 || ::dup2(to, 1) < 0 || ::dup2(1, 2) < 0) {
      why = errno;
    } else {
      if (searchPath) {
        ::execvp(cargv[0], cargv.data());
      } else {
        ::execv(cargv[0], cargv.data());
      }
      why = errno;
    }
    ssize_t ignored = ::write(report[1], &why, sizeof why);
    (void)ignored;
    ::_exit(127);
  }
  ::close(report[1]);
  if (pid < 0) {
    error = std::string("cannot start ") + argv[0] + ": " + std::strerror(errno);
    ::close(report[0]);
    return -1;
  }
  // A read of a whole int means the child reported an errno; 0 bytes means end of file, and so a
  // successful exec.
  int why = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &why, sizeof why);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof why)) {
    int status = 0;
    // The failed child is reaped here so it does not stay behind as a zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    error = "cannot start " + argv[0] + ": " + std::strerror(why);
    return -1;
  }
  return pid;
}

int RunChild(const std::vector<std::string>& argv, std::string* output, std::string& error) {
  // MFD_CLOEXEC keeps this file out of other children; only this child gets it, through the dup2
  // onto its output.
  const int fd = ::memfd_create("swarm-sweep-ask", MFD_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot start ") + argv[0] + ": " + std::strerror(errno);
    return -1;
  }
  const pid_t pid = StartChild(argv, ChildOutput{"", fd}, false, error);
  int status = 0;
  if (pid > 0)
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  // 4 << 20 is 4194304 bytes. For a 5000000-byte output, reading starts at 805696, so only the
  // last 4194304 bytes are kept.
  constexpr off_t kKeep = 4 << 20;
  const off_t size = ::lseek(fd, 0, SEEK_END);
  off_t at = size > kKeep ? size - kKeep : 0;
  output->clear();
  char buf[4096];
  // pread reads from an explicit offset, so the file position left by lseek does not matter; the
  // loop stops at size or on a read that returns 0 or fails.
  for (ssize_t n; at < size && (n = ::pread(fd, buf, sizeof buf, at)) > 0; at += n) output->append(buf, n);
  ::close(fd);
  if (pid < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace swarm::sweep
