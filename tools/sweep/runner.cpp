#include "sweep/runner.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "io/atomic_file.h"
#include "sim/limits.h"
#include "sweep/child.h"
#include "sweep/results.h"

namespace swarm::sweep {

namespace fs = std::filesystem;

namespace {

struct Active {
  Run run;
  std::string command;  // for the report
  std::string partial;  // the measures file while the run writes it
  std::string log;      // the runner's standard output and error, when logFd is not used
  int logFd = -1;       // the same in memory, which a full disk cannot take from us
};

// Where a runner's output goes: a file in memory, so that the messages of a run that
// failed on a full disk (the likeliest to say "No space left on device") are kept;
// the log file in the results folder only where the system has no such files.
void OpenLog(Active& a) { a.logFd = static_cast<int>(::memfd_create("swarm-sweep-run", MFD_CLOEXEC)); }

void CloseLog(Active& a) {
  if (a.logFd >= 0) ::close(a.logFd);
  a.logFd = -1;
  if (!a.log.empty()) {
    std::error_code ec;
    fs::remove(a.log, ec);
  }
}

// The last lines of what the runner printed, which say why it failed. Only the end of
// a long log is read.
std::string Tail(const Active& a, size_t maxLines) {
  constexpr off_t kTailBytes = 16384;
  std::string text;
  if (a.logFd >= 0) {
    const off_t size = ::lseek(a.logFd, 0, SEEK_END);
    off_t at = size > kTailBytes ? size - kTailBytes : 0;
    char buf[4096];
    for (ssize_t n; at < size && (n = ::pread(a.logFd, buf, sizeof buf, at)) > 0; at += n)
      text.append(buf, n);
  } else {
    std::ifstream in(a.log, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(size > kTailBytes ? size - kTailBytes : 0);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::istringstream in(text);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    lines.push_back(line);
    if (lines.size() > maxLines) lines.erase(lines.begin());
  }
  std::string out;
  for (const std::string& l : lines) {
    if (!out.empty()) out += '\n';
    out += l;
  }
  return out;
}

std::string ExitText(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by signal ") + strsignal(WTERMSIG(status));
  return "ended with status " + std::to_string(status);
}

}  // namespace

std::string WorkTag() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') std::strcpy(host, "host");
  for (char* c = host; *c; ++c)
    if (*c == '/' || *c == '.') *c = '_';
  return std::string(".") + host + "." + std::to_string(::getpid());
}

std::vector<std::string> RemoveStrayFiles(const std::string& resultsDir) {
  std::vector<std::string> removed;
  const std::string tag = WorkTag();
  const std::string host = tag.substr(1, tag.rfind('.') - 1);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(resultsDir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".run-", 0) != 0) continue;
    std::string stem;
    for (const char* suffix : {".part.partial", ".part", ".log"}) {
      const std::string sfx = suffix;
      if (name.size() > sfx.size() && name.compare(name.size() - sfx.size(), sfx.size(), sfx) == 0) {
        stem = name.substr(0, name.size() - sfx.size());
        break;
      }
    }
    // ".run-000001.csv.HOST.PID": the file of a process on this host, which must be gone.
    const size_t pidDot = stem.rfind('.');
    if (pidDot == std::string::npos) continue;
    const std::string pidText = stem.substr(pidDot + 1);
    const size_t hostDot = stem.rfind('.', pidDot - 1);
    if (pidText.empty() || pidText.find_first_not_of("0123456789") != std::string::npos || hostDot == std::string::npos)
      continue;
    const std::string fileHost = stem.substr(hostDot + 1, pidDot - hostDot - 1);
    if (fileHost != host) continue;
    const long pid = std::strtol(pidText.c_str(), nullptr, 10);
    // A process that still exists (or is not ours to signal) may be a sweep still running.
    if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code rec;
    if (fs::remove(entry.path(), rec)) removed.push_back(name);
  }
  return removed;
}

std::string Duration(double seconds) {
  const long long s = seconds < 0 ? 0 : static_cast<long long>(seconds + 0.5);
  char text[48];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%lldh %02lldm", s / 3600, s / 60 % 60);
  else if (s >= 60)
    std::snprintf(text, sizeof text, "%lldm %02llds", s / 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%llds", s);
  return text;
}

RunnerReport RunAll(const Plan& plan, const std::vector<Run>& todo, const RunnerOptions& options) {
  RunnerReport report;
  std::map<pid_t, Active> active;
  size_t next = 0;
  bool stopping = false;
  const auto started = std::chrono::steady_clock::now();
  const std::string tag = WorkTag();
  auto lastLine = std::chrono::steady_clock::now();
  std::string shown;  // the progress line last drawn

  const bool bar = options.progress == Progress::Bar;
  auto say = [&](const std::string& text) {
    if (!options.messages) return;
    if (bar) *options.messages << "\r\033[K";
    *options.messages << text << "\n";
    shown.clear();  // the bar was wiped for the message
  };
  // forced: a line now, else only once progressEvery has passed since the last.
  auto progress = [&](bool forced = true) {
    if (!options.messages || options.progress == Progress::None) return;
    const auto now = std::chrono::steady_clock::now();
    if (!bar) {
      if (!forced && std::chrono::duration<double>(now - lastLine).count() < options.progressEvery) return;
      lastLine = now;
    }
    const size_t done = options.alreadyDone + report.finished;
    const size_t settled = report.finished + report.failures.size();
    std::string left = "time left unknown";
    if (settled > 0) {
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      left = "about " + Duration(elapsed / settled * (todo.size() - settled)) + " left";
    }
    const std::string text = "swarm-sweep: " + std::to_string(done) + "/" + std::to_string(options.total) +
                             " runs done, " + std::to_string(report.failures.size()) + " failed, " + left;
    // The bar is drawn again only when what it says has changed.
    if (bar && text == shown) return;
    shown = text;
    *options.messages << (bar ? "\r\033[K" : "") << text << (bar ? "" : "\n") << std::flush;
  };
  auto fail = [&](const Active& a, const std::string& why) {
    report.failures.push_back({a.run.id, a.command, why});
    std::string text = "swarm-sweep: run " + std::to_string(a.run.id) + " failed: " + a.command;
    std::istringstream lines(why);
    for (std::string l; std::getline(lines, l);) text += "\n  " + l;
    say(text);
  };
  auto stopRequested = [&]() { return options.stop && *options.stop; };
  auto beginStop = [&]() {
    if (stopping) return;
    stopping = true;
    for (const auto& [pid, a] : active) ::kill(pid, SIGTERM);
  };

  progress();
  for (;;) {
    if (stopRequested()) beginStop();
    while (!stopping && active.size() < static_cast<size_t>(std::max(1, options.jobs)) && next < todo.size()) {
      Active a;
      a.run = todo[next++];
      const std::string base = (fs::path(options.resultsDir) / (std::string(".") += RunFileName(a.run.id))).string();
      a.partial = base + tag + ".part";
      a.log = base + tag + ".log";
      std::vector<std::string> argv = BatchArgs(plan, a.run, a.partial);
      argv.insert(argv.begin(), options.batch);
      // The command to report writes the run's final file, so that it can be pasted as it stands.
      std::vector<std::string> pasted = BatchArgs(plan, a.run, RunFilePath(options.resultsDir, a.run.id));
      pasted.insert(pasted.begin(), options.batch);
      a.command = ShellCommand(pasted);
      std::string error;
      OpenLog(a);
      const pid_t pid =
          StartChild(argv, a.logFd >= 0 ? ChildOutput{"", a.logFd} : ChildOutput{a.log}, false, error);
      if (pid < 0) {
        CloseLog(a);
        fail(a, error);
        progress(false);
        continue;
      }
      active.emplace(pid, std::move(a));
    }
    if (active.empty()) break;
    int status = 0;
    // Polled rather than blocking: a stop that lands just before a blocking wait would
    // otherwise wait for a child that may run for minutes.
    const pid_t pid = ::waitpid(-1, &status, WNOHANG);
    if (pid == 0) {
      ::usleep(20000);
      progress(false);
      continue;
    }
    if (pid < 0) {
      if (errno == EINTR) continue;
      // No children left to wait for: they were reaped elsewhere; nothing more can be learnt.
      const int err = errno;
      for (auto& [p, a] : active) {
        fail(a, std::string("lost track of the runner: ") + std::strerror(err));
        CloseLog(a);
      }
      active.clear();
      break;
    }
    auto it = active.find(pid);
    if (it == active.end()) continue;
    Active a = std::move(it->second);
    active.erase(it);
    std::error_code ec;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      // The result is written whole under its final name, headed by the run that made it.
      Table t;
      std::string text;
      std::string e = ReadWholeFile(a.partial, kMaxResultsCsvBytes, &text);
      if (!e.empty()) e = a.partial + ": " + e;
      if (e.empty()) e = ParseCsv(text, a.partial, t);
      if (e.empty()) e = CheckRunTable(t, a.partial);
      if (e.empty())
        e = WriteFileAtomic(RunFilePath(options.resultsDir, a.run.id), RunFileText(plan, a.run, text));
      if (e.empty()) {
        ++report.finished;
      } else {
        fail(a, "the runner ended well but its measures are unusable: " + e);
      }
    } else if (!stopping && !stopRequested()) {  // a run ended by the stop is no failure: it runs again next time
      std::string why = ExitText(status);
      const std::string said = Tail(a, 20);
      if (!said.empty()) why += "\n" + said;
      fail(a, why);
    }
    fs::remove(a.partial, ec);
    fs::remove(a.partial + ".partial", ec);
    CloseLog(a);
    progress(false);
  }
  report.interrupted = stopping && report.finished + report.failures.size() < todo.size();
  if (options.messages && bar) *options.messages << "\r\033[K" << std::flush;
  return report;
}

}  // namespace swarm::sweep
