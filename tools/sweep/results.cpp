/*
 * Keeps a sweep's results folder and reads it back. Each run writes run-NNNNNN.csv headed by a "#
 * command:" line, and the folder's sweep-runs.txt record lists every run id with its swarm-batch
 * arguments, so a later call can tell whether the folder holds this sweep's results. A flock on
 * .sweep-lock keeps two sweeps out of one folder, shared between chunks and exclusive otherwise;
 * ClaimResultsFolder checks or writes the record, moves results to their new ids when a larger
 * sweep holds the old one, and checks each result's command against its run. MergeResults joins
 * the results into one table with run id, seed and varied values in front.
 */
#include "sweep/results.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "io/atomic_file.h"
#include "sim/limits.h"

namespace swarm::sweep {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRecordName = "sweep-runs.txt";
constexpr const char* kBatchLine = "# batch: ";

// Run lines are "ID ARGS", the arguments without a measures file, so the record does not depend on
// where the folder is; the plan and batch lines are comments.
std::string RecordText(const Plan& plan, const std::vector<Run>& runs, const std::string& batch) {
  std::string text = "# swarm-sweep runs: id, then the swarm-batch arguments but the measures file\n";
  std::istringstream planLines(PlanFileText(plan));
  for (std::string line; std::getline(planLines, line);) text += "# plan: " + line + "\n";
  if (!batch.empty()) text += kBatchLine + batch + "\n";
  for (const Run& r : runs) text += std::to_string(r.id) + " " + RunArguments(plan, r) + "\n";
  return text;
}

// The run lines of a record (those that are not comments) and its batch line.
void SplitRecord(const std::string& text, std::string& runs, std::string& batch) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Taken before the comment test, since the batch line starts with # too; of several, the last
    // one wins.
    if (line.rfind(kBatchLine, 0) == 0) batch = line.substr(std::strlen(kBatchLine));
    if (line.empty() || line[0] == '#') continue;
    runs += line + "\n";
  }
}

std::string NewFolderAdvice(const std::string& dir) {
  return "start a new results folder (--results NEW_FOLDER), or remove " + dir + " to start afresh";
}

std::string CsvField(const std::string& s) {
  // Only a field holding a comma, quote or line end is quoted, its quotes doubled: a"b,c becomes
  // "a""b,c".
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace

// # lines before the header become comments with "#" and one blank after it dropped; those after
// it are skipped. Blank lines are skipped but still counted for line numbers.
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
      // At the last field comma is npos, so the count is huge and substr clips it to the rest of
      // the line.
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
    // A line end inside a comment becomes a blank, so each comment stays a single # line.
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
  // Six digits, zero-padded: id 42 gives run-000042.csv. kMaxRuns keeps ids within six digits, the
  // length IsRunFileName expects.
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
  // Files under this record's prefix get their plain names back; .keep- files under any other
  // prefix are removed. Errors are ignored here, so a file that cannot be moved stays where it is.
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

std::string RunArguments(const Plan& plan, const Run& run) {
  // Erases from --measure up to, not including, --every, so the measures file leaves no trace:
  // "... --measure '' --every 100 --steps 1000" becomes "... --every 100 --steps 1000".
  std::vector<std::string> args = BatchArgs(plan, run, "");
  args.erase(std::find(args.begin(), args.end(), "--measure"),
             std::find(args.begin(), args.end(), "--every"));
  return ShellCommand(args);
}

std::string LockResultsFolder(const std::string& dir, bool shared) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return dir + ": " + ec.message();
  const std::string path = (fs::path(dir) / ".sweep-lock").string();
  // Held open until the process ends: the system lets the lock go with it, however it ends.
  static int held = -1;
  // One lock per process: a second call closes the earlier descriptor, letting its lock go, before
  // taking this one.
  if (held >= 0) ::close(held);
  held = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (held < 0) return path + ": " + std::strerror(errno);
  // LOCK_NB refuses at once instead of waiting for the other sweep.
  if (::flock(held, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    char who[256] = {};
    // The holder's own "pid N on HOST" line, read for the message; any byte outside printable
    // ASCII is shown as ?.
    const ssize_t n = ::pread(held, who, sizeof who - 1, 0);
    std::string holder = n > 0 ? std::string(who, static_cast<size_t>(n)) : std::string();
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
    for (char& c : holder)
      if (c < ' ' || c > '~') c = '?';
    ::close(held);
    held = -1;
    return dir + " is in use by another swarm-sweep" + (holder.empty() ? "" : " (" + holder + ")") +
           ": wait for it to end, or " + NewFolderAdvice(dir);
  }
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  const std::string me = "pid " + std::to_string(::getpid()) + " on " + (host[0] ? host : "this host") + "\n";
  // Chunks share the lock: the last one to come names itself.
  if (::ftruncate(held, 0) == 0) (void)!::pwrite(held, me.data(), me.size(), 0);
  return {};
}

namespace {

// The "# command:" line among the comments at the head of a result, or "" without one.
std::string CommandOfRunFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  // Only the leading comment block is searched, at most 64 lines; substr(23) drops "# command:
  // swarm-batch ", which is 23 characters.
  for (int k = 0; k < 64 && std::getline(in, line) && !line.empty() && line[0] == '#'; ++k)
    if (line.rfind("# command: swarm-batch ", 0) == 0) return line.substr(23);
  return {};
}

bool IsRunFileName(const std::string& name) {
  // "run-", digits only, ".csv" and the length of run-000000.csv: exactly six digits.
  return name.size() == RunFileName(0).size() && name.rfind("run-", 0) == 0 &&
         name.compare(name.size() - 4, 4, ".csv") == 0 &&
         name.find_first_not_of("0123456789", 4) == name.size() - 4;
}

}  // namespace

std::string ClaimResultsFolder(const std::string& dir, const Plan& plan, const std::vector<Run>& runs,
                               const std::string& batch, bool shared) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return dir + ": " + ec.message();
  const std::string record = (fs::path(dir) / kRecordName).string();
  const std::string want = RecordText(plan, runs, batch);
  std::string have;
  if (std::string why = ReadWholeFile(record, kMaxResultsCsvBytes, &have); !why.empty()) {
    // A record that exists but cannot be read is an error, not a missing record; symlink_status
    // counts even a dangling link as there.
    if (fs::exists(fs::symlink_status(record, ec))) return record + ": " + why;
    // No record: results already there came from nothing this sweep can check.
    for (const auto& entry : fs::directory_iterator(dir, ec))
      if (IsRunFileName(entry.path().filename().string()))
        return dir + " holds results (" + entry.path().filename().string() + " ...) but no " + kRecordName +
               " saying which sweep made them: " + NewFolderAdvice(dir);
    return WriteFileAtomic(record, want);
  }
  std::string haveRuns, haveBatch, wantRuns, wantBatch;
  SplitRecord(have, haveRuns, haveBatch);
  SplitRecord(want, wantRuns, wantBatch);
  // The batch is compared only when both this call and the record name one.
  if (!batch.empty() && !haveBatch.empty() && haveBatch != batch)
    return dir + " holds the results of another swarm-batch (" + haveBatch + "; this sweep runs " + batch +
           "): " + NewFolderAdvice(dir);
  if (haveRuns != wantRuns) {
    // A larger sweep holding every run of the folder's own takes the folder over.
    std::map<std::string, size_t> before, after;
    // A chunk (shared) never takes a folder over. With one varied value list a,b and seeds 1,2
    // growing to 1,2,3, each old argument line is among the new ones, so the takeover goes on.
    if (shared || !ReadRecord(haveRuns, before) || !ReadRecord(wantRuns, after) ||
        !std::all_of(before.begin(), before.end(),
                     [&](const auto& run) { return after.count(run.first) != 0; }))
      return dir + " holds the results of another sweep (its " + kRecordName +
             " lists other runs): " + NewFolderAdvice(dir);
    const std::string prefix = KeepPrefix(wantRuns);
    for (const auto& [args, oldId] : before) {
      const std::string from = RunFilePath(dir, oldId);
      if (!fs::is_regular_file(from, ec)) continue;
      // Each result goes to a .keep- name first, not straight to its new id: with seeds 1,2
      // becoming 1,2,3 old run 2 moves to 3 while old run 3 is still there, and a direct rename
      // would overwrite it.
      fs::rename(from, fs::path(dir) / (prefix + RunFileName(after[args])), ec);
      if (ec) return from + ": " + ec.message();
    }
    // The record is rewritten only after every move succeeded; SettleKeptResults then gives the
    // moved files their new names.
    if (std::string e = WriteFileAtomic(record, want); !e.empty()) return e;
  } else if (!batch.empty() && haveBatch.empty() && !shared) {
    if (std::string e = WriteFileAtomic(record, want); !e.empty()) return e;
  }
  SettleKeptResults(dir, wantRuns);
  // Each result kept names the run that made it: one copied in or left by another
  // sweep is never passed off as this one's.
  for (const Run& r : runs) {
    const std::string path = RunFilePath(dir, r.id);
    // symlink_status makes a link at a result's name count as a result, so it is checked too.
    if (!fs::exists(fs::symlink_status(path, ec))) continue;
    const std::string made = CommandOfRunFile(path);
    if (made != RunArguments(plan, r))
      return path +
             (made.empty() ? " names no run (no \"# command:\" line)"
                           : " was made by another run (" + made + ")") +
             ", not run " + std::to_string(r.id) + " of " + kRecordName + ": " + NewFolderAdvice(dir);
  }
  return {};
}

std::string RunFileText(const Plan& plan, const Run& run, const std::string& measures) {
  // The sweep's command goes first so CommandOfRunFile meets it; a runner's own "# command: X"
  // becomes "# runner command: X", which MergeResults turns back into "command: X".
  std::string text = "# command: swarm-batch " + RunArguments(plan, run) + "\n";
  std::istringstream in(measures);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# command: ", 0) == 0) line = "# runner " + line.substr(2);
    text += line + "\n";
  }
  return text;
}

std::string CheckRunTable(const Table& t, const std::string& name) {
  // A run's table must start with step, the column the merged table and the plot rely on.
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
  // Each plan line "--opt value" splits at its first space into two words, so ShellCommand quotes
  // the value as one word.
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
  if (!plan.groupDistance.empty()) c.push_back("group distance (fixed): " + plan.groupDistance);
  for (const Fixed& f : plan.fixed)
    c.push_back(std::string(f.isSetting ? "setting " : "control ") + f.name + ": " + (f.hasValue ? f.value : "clicked"));
  for (const Varied& v : plan.varied)
    c.push_back(std::string("varied ") +
                (v.isGroupDistance ? "option "
                 : v.isSetting     ? "setting "
                                   : "control ") +
                v.name + ": " + v.written);
  c.push_back("column run: the run's id in the sweep; seed: its seed; then each varied value, then the runner's "
              "columns");
  for (const std::string& line : firstRun.comments) {
    if (line.rfind("program: ", 0) == 0) c.push_back("runner: " + line.substr(9));
    // The runner's program becomes "runner: ..."; its column notes, group distance and agents
    // measured pass unchanged.
    if (line.rfind("column ", 0) == 0 || line.rfind("group distance: ", 0) == 0 ||
        line.rfind("agents measured: ", 0) == 0)
      c.push_back(line);
  }
  // A second pass puts every "run N ..." line, those MergeResults appended, after the notes above.
  for (const std::string& line : firstRun.comments)
    if (line.rfind("run ", 0) == 0) c.push_back(line);
  return c;
}

std::vector<std::string> AxisComments(const Plan& plan, const std::string& controlsJson,
                                      const std::string& settingsJson) {
  std::map<std::string, std::string> meaning;
  for (const std::string* text : {&controlsJson, &settingsJson}) {
    // parse without exceptions returns a discarded value on bad JSON, which is no array, so that
    // text is skipped; a later list's meaning replaces an earlier one of the same name.
    const nlohmann::json list = nlohmann::json::parse(*text, nullptr, false);
    if (!list.is_array()) continue;
    for (const auto& item : list)
      if (item.is_object() && item.contains("name") && item.contains("meaning") && item["name"].is_string() &&
          item["meaning"].is_string())
        meaning[item["name"].get<std::string>()] = item["meaning"].get<std::string>();
  }
  std::vector<std::string> out;
  for (const Varied& v : plan.varied) {
    if (v.isGroupDistance) {
      out.push_back("axis " + v.name + ": group distance (px)");
      continue;
    }
    const auto it = meaning.find(v.name);
    if (it == meaning.end()) continue;
    // "Sight radius: how far (pixels, ...)": the quantity before the colon, the unit
    // as the meaning names it.
    const std::string& m = it->second;
    // The quantity is the text before the first colon, comma or semicolon, 1 to 40 characters:
    // "Speed, pixels per step" gives "speed (px/step)". The first unit test that matches wins, so
    // the longer phrases come first.
    const size_t colon = m.find_first_of(":,;");
    if (colon == std::string::npos || colon == 0 || colon > 40) continue;
    std::string quantity = m.substr(0, colon);
    quantity[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(quantity[0])));
    std::string unit;
    if (m.find("thousandths of a pixel per step") != std::string::npos)
      unit = "px/1000 steps";
    else if (m.find("pixels per step") != std::string::npos)
      unit = "px/step";
    else if (m.find("pixels") != std::string::npos)
      unit = "px";
    else if (m.find("degrees") != std::string::npos)
      unit = "degrees";
    else if (m.find("thousandths of a radian") != std::string::npos)
      unit = "mrad";
    else if (m.find("per cent") != std::string::npos || m.find('%') != std::string::npos)
      unit = "%";
    out.push_back("axis " + v.name + ": " + quantity + (unit.empty() ? "" : " (" + unit + ")"));
  }
  return out;
}

std::vector<Run> MissingRuns(const std::string& dir, const std::vector<Run>& runs) {
  std::vector<Run> missing;
  for (const Run& r : runs) {
    std::error_code ec;
    // Judged by presence alone: a result that exists but is broken is not missing here.
    if (!fs::is_regular_file(RunFilePath(dir, r.id), ec)) missing.push_back(r);
  }
  return missing;
}

std::string MergeResults(const std::string& dir, const Plan& plan, const std::vector<Run>& runs, Table& out) {
  // Every present result is read and checked before absent ones are reported at the end; the
  // header is run, seed, the varied names, then the first result's columns, which every later
  // result must repeat exactly.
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
    // The runner's own command line is the one that rebuilds the run; the "command:" line above
    // it is the sweep's claim on the file, without the measures file.
    for (std::string line : t.comments) {
      if (line.rfind("runner command: ", 0) == 0) {
        line.erase(0, 7);
      } else if (line.rfind("read ", 0) != 0) {
        continue;
      }
      // " --measure " is 11 characters: only a command line has its measures path cut to the
      // file's name, so "--measure /x/run-000003.csv --every" becomes "--measure run-000003.csv
      // --every"; read lines pass unchanged.
      const size_t from = line.find(" --measure "), to = line.find(" --every ", from);
      if (line.rfind("command: ", 0) == 0 && from != std::string::npos && to != std::string::npos)
        line.replace(from + 11, to - from - 11, RunFileName(r.id));
      // The "run N " prefix is how SweepComments picks these lines out.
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
    // At most ten ids are named; " ..." marks more.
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
