#include "sweep/results.h"

#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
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
  // QSaveFile writes a temporary file in the same folder, syncs it and renames it over path on commit.
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return path + ": " + file.errorString().toStdString();
  if (file.write(content.data(), static_cast<qint64>(content.size())) != static_cast<qint64>(content.size())) {
    const std::string e = file.errorString().toStdString();
    file.cancelWriting();
    return path + ": " + e;
  }
  if (!file.commit()) return path + ": " + file.errorString().toStdString();
  return {};
}

std::string RunFileName(size_t id) {
  char name[32];
  std::snprintf(name, sizeof name, "run-%06zu.csv", id);
  return name;
}

std::string RunFilePath(const std::string& dir, size_t id) { return (fs::path(dir) / RunFileName(id)).string(); }

std::string ClaimResultsFolder(const std::string& dir, const Plan& plan, const std::vector<Run>& runs) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return dir + ": " + ec.message();
  const std::string record = (fs::path(dir) / "sweep-runs.txt").string();
  const std::string want = RecordText(plan, runs);
  std::ifstream in(record, std::ios::binary);
  if (in) {
    std::ostringstream have;
    have << in.rdbuf();
    if (have.str() == want) return {};
    return dir + " holds the results of another sweep (its sweep-runs.txt lists other runs): choose another "
                 "results folder, or remove this one to start afresh";
  }
  return WriteFileAtomic(record, want);
}

std::string CheckRunTable(const Table& t, const std::string& name) {
  if (t.header.empty() || t.header[0] != "step")
    return name + ": the first column is \"" + (t.header.empty() ? "" : t.header[0]) + "\", not \"step\"";
  if (t.rows.empty()) return name + ": no measure rows";
  return {};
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
      out.header = {"run", "seed"};
      for (const Varied& v : plan.varied) out.header.push_back(v.name);
      out.header.insert(out.header.end(), t.header.begin(), t.header.end());
    } else if (const size_t lead = 2 + plan.varied.size();
               t.header.size() != out.header.size() - lead ||
               !std::equal(t.header.begin(), t.header.end(), out.header.begin() + lead)) {
      return path + ": its columns differ from those of the runs before it";
    }
    for (auto& row : t.rows) {
      std::vector<std::string> merged = {std::to_string(r.id), std::to_string(r.seed)};
      merged.insert(merged.end(), r.values.begin(), r.values.end());
      merged.insert(merged.end(), row.begin(), row.end());
      out.rows.push_back(std::move(merged));
    }
  }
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
