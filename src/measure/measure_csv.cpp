/*
 * Writes a run's measures as CSV through a raw file descriptor. Open picks the target: standard
 * output for "-", the path itself when it exists and is not a regular file, or else a fresh
 * NAME.partial. Each Write emits the comments and header once and then one row. WriteAll loops
 * over short and interrupted writes and records a failure. Close writes a header still owed, syncs
 * and closes, then renames the partial over the target, or deletes it after a failed write.
 */
#include "measure/measure_csv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace swarm {

namespace {

// Nine significant digits: 0.1 stays "0.1", and 1234567890 becomes "1.23456789e+09". Infinities
// come out as snprintf's "inf" or "-inf".
std::string Number(double v) {
  if (std::isnan(v)) return "nan";
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// Reads errno, so it must be called straight after the call that failed.
std::string Reason() { return std::strerror(errno); }

}  // namespace

MeasureCsv::~MeasureCsv() { Close(); }

std::string MeasureCsv::HeaderLine() {
  std::string line = "step";
  for (const MeasureInfo& info : kMeasureInfo) {
    line += ',';
    line += info.Column;
  }
  return line + ",rule,space,population\n";
}

std::string MeasureCsv::ColumnComments(double groupDistance) {
  std::string text =
      "# column step: steps run since the start or the last reset; the first row is the state before the "
      "first "
      "step measured\n";
  for (const MeasureInfo& info : kMeasureInfo) {
    text += "# column ";
    text += info.Column;
    text += ": ";
    text += info.Meaning;
    text += '\n';
  }
  text += "# column rule: the rule in force (0-based)\n";
  text += "# column space: the space in force (0 bounded, 1 toroidal, 2 infinite, 3-5 evolving)\n";
  text += "# column population: the live agents\n";
  // A distance of zero or less stands for the sight radius.
  text += "# group distance: " + (groupDistance > 0 ? Number(groupDistance) : std::string("the sight radius")) + "\n";
  text += "# agents measured: the live ones with a finite position and velocity; with stereo off, X and Y only\n";
  return text;
}

std::string MeasureCsv::RowLine(int64_t step, const Measures& m, int32_t rule, int32_t space,
                                int32_t population) {
  std::string line = std::to_string(step);
  for (int i = 0; i < kMeasureCount; ++i) {
    line += ',';
    line += Number(MeasureValue(m, i));
  }
  return line + ',' + std::to_string(rule) + ',' + std::to_string(space) + ',' + std::to_string(population) +
         '\n';
}

std::string MeasureCsv::TableText(const std::string& provenance, double groupDistance,
                                  const std::vector<MeasureRow>& rows) {
  std::string text = provenance + ColumnComments(groupDistance) + HeaderLine();
  for (const MeasureRow& r : rows) text += RowLine(r.Step, r.Values, r.Rule, r.Space, r.Population);
  return text;
}

std::string MeasureCsv::Open(const std::string& path) {
  // Any file still open is finished first. If that fails, the new one is not started.
  if (std::string error = Close(); !error.empty()) return error;
  if (path.empty()) return "needs a file name";
  path_ = path;
  failed_ = false;
  if (path == "-") {
    toStdout_ = true;
    fd_ = STDOUT_FILENO;
    headed_ = false;
    return {};
  }
  toStdout_ = false;
  struct stat target {};
  // When stat fails, for instance because the path does not yet exist, the regular-file branch
  // below is taken.
  if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
    // A device or a pipe is written straight through: there is nothing to rename over.
    direct_ = true;
    partial_ = path;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) return path + ": " + Reason();
  } else {
    direct_ = false;
    partial_ = path + ".partial";
    // O_TRUNC empties a .partial left behind by a run that was killed.
    fd_ = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return partial_ + ": " + Reason();
  }
  headed_ = false;
  return {};
}

std::string MeasureCsv::WriteHeaderOnce() {
  if (headed_) return {};
  // The flag is set before writing, so a header that fails is not tried again by Close.
  headed_ = true;
  return WriteAll((Provenance ? Provenance() : std::string()) + HeaderLine());
}

std::string MeasureCsv::Write(const World& w, const Measures& m) {
  if (fd_ < 0) return "no file open";
  if (std::string error = WriteHeaderOnce(); !error.empty()) return error;
  return WriteAll(RowLine(w.IterationCount, m, w.RuleIndex, w.SpaceMode, w.Population));
}

std::string MeasureCsv::WriteAll(const std::string& text) {
  // One row per write, so a reader or a kill between two rows sees whole rows only.
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      return (toStdout_ ? std::string("standard output") : partial_) + ": " + Reason();
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

std::string MeasureCsv::Close() {
  if (fd_ < 0) return {};
  // A file opened but never written still gets its comments and header.
  std::string headError = WriteHeaderOnce();
  const int fd = fd_;
  fd_ = -1;
  // Standard output is neither closed nor renamed.
  if (toStdout_) return headError;
  std::string error = headError;
  // The data must reach the disk before the rename makes it the target.
  if (!direct_ && ::fsync(fd) != 0) error = partial_ + ": " + Reason();
  if (::close(fd) != 0 && error.empty()) error = partial_ + ": " + Reason();
  // A row that failed may stand cut in the partial file: the older file stays instead.
  if (failed_ && !direct_) {
    ::unlink(partial_.c_str());
    return error.empty() ? path_ + ": a row could not be written; the file is left as it was" : error;
  }
  // The partial sits beside the target, so rename replaces it in one step.
  if (error.empty() && !direct_ && std::rename(partial_.c_str(), path_.c_str()) != 0) error = path_ + ": " + Reason();
  return error;
}

}  // namespace swarm
