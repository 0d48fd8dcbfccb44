#include "sweep/runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "sweep/child.h"
#include "sweep/results.h"

namespace swarm::sweep {

namespace fs = std::filesystem;

namespace {

struct Active {
  Run run;
  std::string command;  // for the report
  std::string partial;  // the measures file while the run writes it
  std::string log;      // the runner's standard output and error
};

// The last lines the runner printed, which say why it failed.
std::string Tail(const std::string& path, size_t maxLines) {
  std::ifstream in(path, std::ios::binary);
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

// The measures file made durable, then given its final name.
std::string Publish(const std::string& partial, const std::string& final) {
  const int fd = ::open(partial.c_str(), O_RDONLY);
  if (fd < 0) return partial + ": " + std::strerror(errno);
  const int synced = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  if (synced != 0) return partial + ": " + std::strerror(err);
  std::error_code ec;
  fs::rename(partial, final, ec);
  if (ec) return final + ": " + ec.message();
  return {};
}

}  // namespace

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
  const std::string tag = std::string(".") += std::to_string(::getpid());

  auto say = [&](const std::string& text) {
    if (!options.messages) return;
    if (options.progress) *options.messages << "\r\033[K";
    *options.messages << text << "\n";
  };
  auto progress = [&]() {
    if (!options.messages || !options.progress) return;
    const size_t done = options.alreadyDone + report.finished;
    const size_t settled = report.finished + report.failures.size();
    std::string left = "time left unknown";
    if (settled > 0) {
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      left = "about " + Duration(elapsed / settled * (todo.size() - settled)) + " left";
    }
    *options.messages << "\r\033[Kswarm-sweep: " << done << "/" << options.total << " runs done, "
                      << report.failures.size() << " failed, " << left << std::flush;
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
      std::vector<std::string> shown = BatchArgs(plan, a.run, RunFilePath(options.resultsDir, a.run.id));
      shown.insert(shown.begin(), options.batch);
      a.command = ShellCommand(shown);
      std::string error;
      const pid_t pid = StartChild(argv, {a.log}, false, error);
      if (pid < 0) {
        std::error_code ec;
        fs::remove(a.log, ec);
        fail(a, error);
        progress();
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
      continue;
    }
    if (pid < 0) {
      if (errno == EINTR) continue;
      // No children left to wait for: they were reaped elsewhere; nothing more can be learnt.
      for (auto& [p, a] : active) fail(a, std::string("lost track of the runner: ") + std::strerror(errno));
      active.clear();
      break;
    }
    auto it = active.find(pid);
    if (it == active.end()) continue;
    Active a = std::move(it->second);
    active.erase(it);
    std::error_code ec;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      Table t;
      std::string e = ReadCsv(a.partial, t);
      if (e.empty()) e = CheckRunTable(t, a.partial);
      if (e.empty()) e = Publish(a.partial, RunFilePath(options.resultsDir, a.run.id));
      if (e.empty()) {
        ++report.finished;
      } else {
        fail(a, "the runner ended well but its measures are unusable: " + e);
      }
    } else if (!stopping && !stopRequested()) {  // a run ended by the stop is no failure: it runs again next time
      std::string why = ExitText(status);
      const std::string said = Tail(a.log, 20);
      if (!said.empty()) why += "\n" + said;
      fail(a, why);
    }
    fs::remove(a.partial, ec);
    fs::remove(a.log, ec);
    progress();
  }
  report.interrupted = stopping && report.finished + report.failures.size() < todo.size();
  if (options.messages && options.progress) *options.messages << "\r\033[K" << std::flush;
  return report;
}

}  // namespace swarm::sweep
