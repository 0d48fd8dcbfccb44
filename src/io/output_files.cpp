/*
 * Checks a run's outputs before it starts. SharedOutputProblem puts each lasting output's files
 * (its path, its .partial and, for --record, its .frames) against every other output's files, each
 * reduced by Identity to one spelling, so that a link or another name for one file still collides.
 * A lasting output on standard output may share it with no other output. PictureBudgetProblem
 * weighs the scaled pixel count against kMaxPicturePixels.
 */
#include "io/output_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <set>

#include "sim/limits.h"

namespace swarm {

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path names, spelled one way: links followed (also to a file not yet
// made), its folder resolved.
std::string Identity(std::string path) {
  // Links are followed one hop at a time, at most 40, so a loop of links ends; a relative target
  // is read against the folder of the link.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char buf[PATH_MAX + 1];
    const ssize_t n = ::readlink(path.c_str(), buf, PATH_MAX);
    if (n <= 0) break;
    const std::string link(buf, static_cast<size_t>(n));
    path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
  }
  // realpath succeeds only for a file that exists; otherwise the folder is resolved and the name
  // appended, so a file not yet made still matches another spelling of it.
  if (char* full = ::realpath(path.c_str(), nullptr)) {
    std::string s = full;
    std::free(full);
    return s;
  }
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (char* full = ::realpath(folder.c_str(), nullptr)) {
    std::string s = std::string(full) + "/" + name;
    std::free(full);
    return s;
  }
  // Neither the file nor its folder resolves: the path as the links left it.
  return path;
}

std::set<std::string> FilesOf(const NamedOutput& o) {
  std::set<std::string> files{Identity(o.Path)};
  // Only a lasting output has the side files, so only those are claimed.
  if (o.Lasting) {
    files.insert(Identity(o.Path + ".partial"));
    if (o.Option == "--record") files.insert(Identity(o.Path + ".frames"));
  }
  return files;
}

}  // namespace

std::string SharedOutputProblem(const std::vector<NamedOutput>& outputs) {
  for (size_t a = 0; a < outputs.size(); ++a) {
    if (!outputs[a].Lasting) continue;
    // Standard output has no file to resolve and is compared by its spelling alone.
    if (outputs[a].Path == "-") {
      // Rows written as the run goes would be cut by anything else written there.
      for (size_t b = 0; b < outputs.size(); ++b)
        if (b != a && outputs[b].Path == "-")
          return outputs[a].Option + " - and " + outputs[b].Option +
                 " - would both write to standard output: one file, one output";
      continue;
    }
    const std::set<std::string> mine = FilesOf(outputs[a]);
    for (size_t b = 0; b < outputs.size(); ++b) {
      if (b == a || outputs[b].Path == "-") continue;
      for (const std::string& f : FilesOf(outputs[b]))
        if (mine.count(f))
          return outputs[a].Option + " " + outputs[a].Path + " and " + outputs[b].Option + " " + outputs[b].Path +
                 " would write the same file: one file, one output";
    }
  }
  return {};
}

std::string PictureBudgetProblem(int64_t width, int64_t height, int64_t scale) {
  const int64_t pixels = width * scale * height * scale;  // at most 16384^2 * 16^2: fits
  // A count equal to the budget passes. For example, 1000 x 500 at scale 2 counts 2000 * 1000 =
  // 2,000,000 pixels, and a refusal reads "2000x1000 pixels is above...".
  if (pixels <= kMaxPicturePixels) return {};
  return std::to_string(width * scale) + "x" + std::to_string(height * scale) + " pixels is above the budget of " +
         std::to_string(kMaxPicturePixels) + " pixels a picture may have";
}

}  // namespace swarm
