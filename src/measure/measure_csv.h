// The measures of a run as CSV: comment lines ("# ...") saying what made the file
// and what each column means, a header, then one row per measurement, each
// row written whole and flushed as the run goes. Rows go to NAME.partial beside
// the target, which is renamed over NAME when the file is closed, so a run that
// is killed leaves any older NAME untouched and a .partial that is valid CSV up
// to its last row. "-" writes to standard output instead, and a target that is
// a device or a pipe is written straight through. The comments and the header are
// written with the first row (or at Close), so the comments can tell the set-up
// the run measured rather than the one before its script ran.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "measure/measures.h"
#include "sim/world.h"

namespace swarm {

// One sample of a table: the step, the measures, and the rule, space and population then.
struct MeasureRow {
  int64_t Step = 0;
  Measures Values;
  int32_t Rule = 0, Space = 0, Population = 0;
};

class MeasureCsv {
 public:
  MeasureCsv() = default;
  MeasureCsv(const MeasureCsv&) = delete;
  MeasureCsv& operator=(const MeasureCsv&) = delete;
  // Closes as Close() does; a failure then is lost, so call Close() to hear of it.
  ~MeasureCsv();

  // Starts the file; the reason on failure, else empty.
  std::string Open(const std::string& path);
  // What the file's comments say about its making ("# key: value" lines), asked for
  // when the header is written.
  std::function<std::string()> Provenance;
  // One row: the world's step, the measures, then rule, space and population.
  std::string Write(const World& w, const Measures& m);
  // Finishes the file: flushed to disk and renamed over the target. Empty when
  // all went well or nothing was open.
  std::string Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  // The header line and one row, each with its line end.
  static std::string HeaderLine();
  // A "# column: meaning" line for each column, groupDistance the link distance of
  // "groups" (0: the sight radius).
  static std::string ColumnComments(double groupDistance);
  static std::string RowLine(int64_t step, const Measures& m, int32_t rule, int32_t space,
                             int32_t population);
  // A whole table as the window and the page export it: the provenance lines, the
  // column comments, the header and the rows, as swarm-batch --measure writes them.
  static std::string TableText(const std::string& provenance, double groupDistance,
                               const std::vector<MeasureRow>& rows);

 private:
  std::string WriteAll(const std::string& text);
  std::string WriteHeaderOnce();

  int fd_ = -1;
  bool toStdout_ = false;
  bool direct_ = false;  // the target itself is written: not a regular file
  bool failed_ = false;  // a write failed: the partial file is not put in place
  bool headed_ = false;  // the comments and the header are written
  std::string path_;     // the target
  std::string partial_;  // where the rows go until Close
};

}  // namespace swarm
