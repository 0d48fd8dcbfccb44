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
    if (pidText.empty() || pidText.find_first_not_of("0123456789") != std::string::npos ||
        hostDot == std::string::npos)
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

namespace {

// One call of RunAll: the runs under way, and what it has said and learnt so far.
class Runner {
 public:
  Runner(const Plan& plan, const std::vector<Run>& todo, const RunnerOptions& options)
      : plan_(plan), todo_(todo), options_(options), bar_(options.progress == Progress::Bar) {}

  RunnerReport RunAll() {
    ShowProgress();
    for (;;) {
      if (StopRequested()) BeginStop();
      while (!stopping_ && active_.size() < static_cast<size_t>(std::max(1, options_.jobs)) &&
             next_ < todo_.size())
        Start(todo_[next_++]);
      if (active_.empty()) break;
      int status = 0;
      // Polled rather than blocking: a stop that lands just before a blocking wait would
      // otherwise wait for a child that may run for minutes.
      const pid_t pid = ::waitpid(-1, &status, WNOHANG);
      if (pid == 0) {
        ::usleep(20000);
        ShowProgress(false);
        continue;
      }
      if (pid < 0) {
        if (errno == EINTR) continue;
        LoseAll(errno);
        break;
      }
      auto it = active_.find(pid);
      if (it == active_.end()) continue;
      Active a = std::move(it->second);
      active_.erase(it);
      Ended(a, status);
    }
    report_.interrupted = stopping_ && report_.finished + report_.failures.size() < todo_.size();
    if (options_.messages && bar_) *options_.messages << "\r\033[K" << std::flush;
    return report_;
  }

 private:
  void Say(const std::string& text) {
    if (!options_.messages) return;
    if (bar_) *options_.messages << "\r\033[K";
    *options_.messages << text << "\n";
    shown_.clear();  // the bar was wiped for the message
  }

  // forced: a line now, else only once progressEvery has passed since the last.
  void ShowProgress(bool forced = true) {
    if (!options_.messages || options_.progress == Progress::None) return;
    const auto now = std::chrono::steady_clock::now();
    if (!bar_) {
      if (!forced && std::chrono::duration<double>(now - lastLine_).count() < options_.progressEvery) return;
      lastLine_ = now;
    }
    const size_t done = options_.alreadyDone + report_.finished;
    const size_t settled = report_.finished + report_.failures.size();
    std::string left = "time left unknown";
    if (settled > 0) {
      const double elapsed =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
      left = "about " + Duration(elapsed / settled * (todo_.size() - settled)) + " left";
    }
    const std::string text = "swarm-sweep: " + std::to_string(done) + "/" + std::to_string(options_.total) +
                             " runs done, " + std::to_string(report_.failures.size()) + " failed, " + left;
    // The bar is drawn again only when what it says has changed.
    if (bar_ && text == shown_) return;
    shown_ = text;
    *options_.messages << (bar_ ? "\r\033[K" : "") << text << (bar_ ? "" : "\n") << std::flush;
  }

  void Fail(const Active& a, const std::string& why) {
    report_.failures.push_back({a.run.id, a.command, why});
    std::string text = "swarm-sweep: run " + std::to_string(a.run.id) + " failed: " + a.command;
    std::istringstream lines(why);
    for (std::string l; std::getline(lines, l);) text += "\n  " + l;
    Say(text);
  }

  bool StopRequested() const { return options_.stop && *options_.stop; }

  void BeginStop() {
    if (stopping_) return;
    stopping_ = true;
    for (const auto& [pid, a] : active_) ::kill(pid, SIGTERM);
  }

  // Starts the run, its measures going to a working file of its own.
  void Start(const Run& run) {
    Active a;
    a.run = run;
    const std::string base =
        (fs::path(options_.resultsDir) / (std::string(".") += RunFileName(a.run.id))).string();
    a.partial = base + tag_ + ".part";
    a.log = base + tag_ + ".log";
    std::vector<std::string> argv = BatchArgs(plan_, a.run, a.partial);
    argv.insert(argv.begin(), options_.batch);
    // The command to report writes the run's final file, so that it can be pasted as it stands.
    std::vector<std::string> pasted = BatchArgs(plan_, a.run, RunFilePath(options_.resultsDir, a.run.id));
    pasted.insert(pasted.begin(), options_.batch);
    a.command = ShellCommand(pasted);
    std::string error;
    OpenLog(a);
    const pid_t pid =
        StartChild(argv, a.logFd >= 0 ? ChildOutput{"", a.logFd} : ChildOutput{a.log}, false, error);
    if (pid < 0) {
      CloseLog(a);
      Fail(a, error);
      ShowProgress(false);
      return;
    }
    active_.emplace(pid, std::move(a));
  }

  // A run ended: its result kept, or its failure told (unless the stop ended it).
  void Ended(Active& a, int status) {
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
        e = WriteFileAtomic(RunFilePath(options_.resultsDir, a.run.id), RunFileText(plan_, a.run, text));
      if (e.empty()) {
        ++report_.finished;
      } else {
        Fail(a, "the runner ended well but its measures are unusable: " + e);
      }
    } else if (!stopping_ &&
               !StopRequested()) {  // a run ended by the stop is no failure: it runs again next time
      std::string why = ExitText(status);
      const std::string said = Tail(a, 20);
      if (!said.empty()) why += "\n" + said;
      Fail(a, why);
    }
    fs::remove(a.partial, ec);
    fs::remove(a.partial + ".partial", ec);
    CloseLog(a);
    ShowProgress(false);
  }

  // No children left to wait for: they were reaped elsewhere; nothing more can be learnt.
  void LoseAll(int err) {
    for (auto& [p, a] : active_) {
      Fail(a, std::string("lost track of the runner: ") + std::strerror(err));
      CloseLog(a);
    }
    active_.clear();
  }

  const Plan& plan_;
  const std::vector<Run>& todo_;
  const RunnerOptions& options_;
  const bool bar_;
  RunnerReport report_;
  std::map<pid_t, Active> active_;
  size_t next_ = 0;
  bool stopping_ = false;
  const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  const std::string tag_ = WorkTag();
  std::chrono::steady_clock::time_point lastLine_ = std::chrono::steady_clock::now();
  std::string shown_;  // the progress line last drawn
};

}  // namespace

RunnerReport RunAll(const Plan& plan, const std::vector<Run>& todo, const RunnerOptions& options) {
  return Runner(plan, todo, options).RunAll();
}

}  // namespace swarm::sweep
