#include "sweep/results.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "io/atomic_file.h"
#include "sim/limits.h"

namespace swarm::sweep {

namespace fs = std::filesystem;

namespace {

// The record's argument lines leave out the measures file: it names the folder,
// which may be reached by another path on a cluster node.
std::string RecordText(const Plan& plan, const std::vector<Run>& runs) {
  std::string text = "# swarm-sweep runs: id, then the swarm-batch arguments but the measures file\n";
  for (const Run& r : runs) {
    std::vector<std::string> args = BatchArgs(plan, r, "");
    args.erase(std::find(args.begin(), args.end(), "--measure"), std::find(args.begin(), args.end(), "--every"));
    text += std::to_string(r.id) + " " + ShellCommand(args) + "\n";
  }
  return text;
}

std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace

std::string ParseCsv(const std::string& text, const std::string& name, Table& out) {
  out = Table();
  // A last line without its line end was cut off while being written.
  if (!text.empty() && text.back() != '\n') return name + ": the last line is cut off";
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '#') {
      if (out.header.empty()) out.comments.push_back(line.substr(line.size() > 1 && line[1] == ' ' ? 2 : 1));
      continue;
    }
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
      const size_t comma = line.find(',', start);
      fields.push_back(line.substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    if (out.header.empty()) {
      out.header = std::move(fields);
    } else if (fields.size() != out.header.size()) {
      return name + ":" + std::to_string(number) + ": " + std::to_string(fields.size()) + " fields, the header has " +
             std::to_string(out.header.size());
    } else {
      out.rows.push_back(std::move(fields));
    }
  }
  if (out.header.empty()) return name + ": empty, no header row";
  return {};
}

std::string ReadCsv(const std::string& path, Table& out) {
  // A pipe, a device or a folder is refused at once, and a table has a size cap.
  std::string text;
  if (std::string why = ReadWholeFile(path, kMaxResultsCsvBytes, &text); !why.empty()) return path + ": " + why;
  return ParseCsv(text, path, out);
}

std::string CsvText(const Table& table) {
  std::string out;
  for (const std::string& c : table.comments) {
    std::string line = c;
    for (char& ch : line)
      if (ch == '\n' || ch == '\r') ch = ' ';
    out += "# " + line + "\n";
  }
  auto row = [&](const std::vector<std::string>& fields) {
    for (size_t k = 0; k < fields.size(); ++k) {
      if (k) out += ',';
      out += CsvField(fields[k]);
    }
    out += "\n";
  };
  row(table.header);
  for (const auto& r : table.rows) row(r);
  return out;
}

std::string WriteFileAtomic(const std::string& path, const std::string& content) {
  // The system's own words for what failed (a full disk, a folder missing), never a default.
  if (std::string why = WriteFileAtomically(path, content); !why.empty())
    return "cannot write " + path + ": " + why;
  return {};
}

std::string RunFileName(size_t id) {
  char name[32];
  std::snprintf(name, sizeof name, "run-%06zu.csv", id);
  return name;
}

std::string RunFilePath(const std::string& dir, size_t id) { return (fs::path(dir) / RunFileName(id)).string(); }

namespace {

// id -> arguments of each run line of a record; false when it is not a record.
bool ReadRecord(const std::string& text, std::map<std::string, size_t>& byArgs) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    if (space == std::string::npos) return false;
    char* end = nullptr;
    const unsigned long long id = std::strtoull(line.c_str(), &end, 10);
    if (end != line.c_str() + space) return false;
    byArgs[line.substr(space + 1)] = static_cast<size_t>(id);
  }
  return true;
}

// A name for the results that move to their new ids while the record changes, unique to
// the record they move to: files meant for another record are never taken.
std::string KeepPrefix(const std::string& record) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a: the same on every host and build
  for (const unsigned char c : record) h = (h ^ c) * 1099511628211ull;
  char text[40];
  std::snprintf(text, sizeof text, ".keep-%016llx-", static_cast<unsigned long long>(h));
  return text;
}

// Puts the moved results of this record in place; drops those of another one.
void SettleKeptResults(const std::string& dir, const std::string& record) {
  const std::string prefix = KeepPrefix(record);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".keep-", 0) != 0) continue;
    std::error_code rec;
    if (name.rfind(prefix, 0) == 0) {
      fs::rename(entry.path(), fs::path(dir) / name.substr(prefix.size()), rec);
    } else {
      fs::remove(entry.path(), rec);
    }
  }
}

}  // namespace

std::string ClaimResultsFolder(const std::string& dir, const Plan& plan, const std::vector<Run>& runs) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return dir + ": " + ec.message();
  const std::string record = (fs::path(dir) / "sweep-runs.txt").string();
  const std::string want = RecordText(plan, runs);
  std::ifstream in(record, std::ios::binary);
  if (!in) return WriteFileAtomic(record, want);
  std::ostringstream have;
  have << in.rdbuf();
  if (have.str() != want) {
    // A larger sweep holding every run of the folder's own takes the folder over.
    std::map<std::string, size_t> before, after;
    if (!ReadRecord(have.str(), before) || !ReadRecord(want, after) ||
        !std::all_of(before.begin(), before.end(), [&](const auto& run) { return after.count(run.first) != 0; }))
      return dir + " holds the results of another sweep (its sweep-runs.txt lists other runs): choose another "
                   "results folder, or remove this one to start afresh";
    const std::string prefix = KeepPrefix(want);
    for (const auto& [args, oldId] : before) {
      const std::string from = RunFilePath(dir, oldId);
      if (!fs::is_regular_file(from, ec)) continue;
      fs::rename(from, fs::path(dir) / (prefix + RunFileName(after[args])), ec);
      if (ec) return from + ": " + ec.message();
    }
    if (std::string e = WriteFileAtomic(record, want); !e.empty()) return e;
  }
  SettleKeptResults(dir, want);
  return {};
}

std::string CheckRunTable(const Table& t, const std::string& name) {
  if (t.header.empty() || t.header[0] != "step")
    return name + ": the first column is \"" + (t.header.empty() ? "" : t.header[0]) + "\", not \"step\"";
  if (t.rows.empty()) return name + ": no measure rows";
  return {};
}

std::vector<std::string> SweepComments(const Plan& plan, const std::string& program, const Table& firstRun) {
  std::vector<std::string> c;
  c.push_back("program: " + program);
  std::vector<std::string> words = {"swarm-sweep"};
  std::istringstream lines(PlanFileText(plan));
  for (std::string line; std::getline(lines, line);) {
    const size_t space = line.find(' ');
    words.push_back(line.substr(0, space));
    if (space != std::string::npos) words.push_back(line.substr(space + 1));
  }
  c.push_back("command: " + ShellCommand(words));
  c.push_back("seeds: " + plan.seedsWritten);
  c.push_back("world: " + std::to_string(plan.width) + "x" + std::to_string(plan.height));
  c.push_back("population: " + std::to_string(plan.population));
  c.push_back("rule: " + std::to_string(plan.rule));
  c.push_back("steps: " + std::to_string(plan.steps));
  c.push_back("every: " + std::to_string(plan.every));
  for (const Fixed& f : plan.fixed)
    c.push_back(std::string(f.isSetting ? "setting " : "control ") + f.name + ": " + (f.hasValue ? f.value : "clicked"));
  for (const Varied& v : plan.varied)
    c.push_back(std::string("varied ") + (v.isSetting ? "setting " : "control ") + v.name + ": " + v.written);
  c.push_back("column run: the run's id in the sweep; seed: its seed; then each varied value, then the runner's "
              "columns");
  for (const std::string& line : firstRun.comments) {
    if (line.rfind("program: ", 0) == 0) c.push_back("runner: " + line.substr(9));
    if (line.rfind("column ", 0) == 0 || line.rfind("group distance: ", 0) == 0 ||
        line.rfind("agents measured: ", 0) == 0)
      c.push_back(line);
  }
  for (const std::string& line : firstRun.comments)
    if (line.rfind("run ", 0) == 0) c.push_back(line);
  return c;
}

std::vector<Run> MissingRuns(const std::string& dir, const std::vector<Run>& runs) {
  std::vector<Run> missing;
  for (const Run& r : runs) {
    std::error_code ec;
    if (!fs::is_regular_file(RunFilePath(dir, r.id), ec)) missing.push_back(r);
  }
  return missing;
}

std::string MergeResults(const std::string& dir, const Plan& plan, const std::vector<Run>& runs, Table& out) {
  out = Table();
  std::vector<size_t> absent;
  std::vector<std::string> runLines;
  for (const Run& r : runs) {
    const std::string path = RunFilePath(dir, r.id);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
      absent.push_back(r.id);
      continue;
    }
    Table t;
    std::string e = ReadCsv(path, t);
    if (e.empty()) e = CheckRunTable(t, path);
    if (!e.empty()) return e;
    if (out.header.empty()) {
      out.comments = t.comments;  // replaced by the sweep's own; kept here for SweepComments
      out.header = {"run", "seed"};
      for (const Varied& v : plan.varied) out.header.push_back(v.name);
      out.header.insert(out.header.end(), t.header.begin(), t.header.end());
    } else if (const size_t lead = 2 + plan.varied.size();
               t.header.size() != out.header.size() - lead ||
               !std::equal(t.header.begin(), t.header.end(), out.header.begin() + lead)) {
      return path + ": its columns differ from those of the runs before it";
    }
    // Each run's own record (its whole command and the files it read) goes with the merged table;
    // its measures file by its name alone, since the folder may be reached by another path.
    for (std::string line : t.comments) {
      if (line.rfind("command: ", 0) != 0 && line.rfind("read ", 0) != 0) continue;
      const size_t from = line.find(" --measure "), to = line.find(" --every ", from);
      if (line.rfind("command: ", 0) == 0 && from != std::string::npos && to != std::string::npos)
        line.replace(from + 11, to - from - 11, RunFileName(r.id));
      runLines.push_back("run " + std::to_string(r.id) + " " + line);
    }
    for (auto& row : t.rows) {
      std::vector<std::string> merged = {std::to_string(r.id), std::to_string(r.seed)};
      merged.insert(merged.end(), r.values.begin(), r.values.end());
      merged.insert(merged.end(), row.begin(), row.end());
      out.rows.push_back(std::move(merged));
    }
  }
  out.comments.insert(out.comments.end(), runLines.begin(), runLines.end());
  if (!absent.empty()) {
    std::string ids;
    for (size_t k = 0; k < absent.size() && k < 10; ++k) {
      if (k) ids += ", ";
      ids += std::to_string(absent[k]);
    }
    if (absent.size() > 10) ids += " ...";
    return std::to_string(absent.size()) + " of " + std::to_string(runs.size()) +
           " runs have no result in " + dir + " (runs " + ids + ")";
  }
  return {};
}

}  // namespace swarm::sweep
