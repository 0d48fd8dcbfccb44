// Whole-file writes and bounded reads: a failed write leaves the old file as it
// was, and a read refuses folders, pipes and oversized files instead of hanging.
#include "io/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace swarm {
namespace {

namespace fs = std::filesystem;

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/swarm_atomic_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Only the named files: no temporary is left behind.
  size_t FileCount() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }

  fs::path dir_;
};

TEST_F(AtomicFile, ReplacesTheWholeFileAndKeepsItsPermissions) {
  const std::string path = Path("a.txt");
  ASSERT_EQ(WriteFileAtomically(path, "a much longer first version\n"), "");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(WriteFileAtomically(path, "short\n"), "");
  EXPECT_EQ(Contents(path), "short\n");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(FileCount(), 1u);
}

// A file size limit makes every write past it fail as a full disk does (EFBIG
// instead of ENOSPC); the child process carries the limit so the test runner does not.
TEST_F(AtomicFile, AFailedWriteLeavesTheOldFileIntact) {
  const std::string path = Path("keep.txt");
  ASSERT_EQ(WriteFileAtomically(path, "old contents\n"), "");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string why = WriteFileAtomically(path, std::string(100000, 'x'));
    _exit(why == "File too large" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure did not name its reason";
  EXPECT_EQ(Contents(path), "old contents\n");
  EXPECT_EQ(FileCount(), 1u);
}

// A killed save leaves its hidden temporary in a known slot; the next save of the same
// name takes it over, but never the slot of a save still under way (it holds a lock on
// it), nor files that only look alike: the folder itself is never read.
TEST_F(AtomicFile, TheNextSaveTakesOverOnlyTemporariesNoSaveHolds) {
  const std::string path = Path("s.json");
  for (const char* name :
       {".s.json.save00", ".s.json.save01", ".s.json.notes", ".other.json.save00", "s.json.save00"})
    std::ofstream(Path(name)) << "cut";
  const int live = open(Path(".s.json.save00").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(RemoveIfStaleTemporary(Path(".s.json.save00")));
  ASSERT_EQ(WriteFileAtomically(path, "new\n"), "");
  EXPECT_EQ(Contents(path), "new\n");
  close(live);
  EXPECT_FALSE(fs::exists(Path(".s.json.save01"))) << "the stale slot was not taken over";
  for (const char* kept : {".s.json.save00", ".s.json.notes", ".other.json.save00", "s.json.save00"})
    EXPECT_TRUE(fs::exists(Path(kept))) << kept;
  EXPECT_EQ(Contents(Path(".s.json.save00")), "cut");
  // Once its save is gone, the lock is gone too.
  EXPECT_TRUE(RemoveIfStaleTemporary(Path(".s.json.save00")));
  EXPECT_FALSE(fs::exists(Path(".s.json.save00")));
}

// A slot that is a link is skipped, never written through.
TEST_F(AtomicFile, ALinkInATemporarySlotIsNeverFollowed) {
  std::ofstream(Path("victim")) << "keep";
  fs::create_symlink(Path("victim"), Path(".t.txt.save00"));
  ASSERT_EQ(WriteFileAtomically(Path("t.txt"), "new\n"), "");
  EXPECT_EQ(Contents(Path("victim")), "keep");
  EXPECT_EQ(Contents(Path("t.txt")), "new\n");
}

TEST_F(AtomicFile, WritesRefuseWhatIsNotAPlainFile) {
  // Special files of the test's own folder only: a test run as root must never be
  // able to replace a real device if it went missing.
  fs::create_directory(dir_ / "folder");
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  EXPECT_EQ(WriteFileAtomically(Path("folder"), "x"), "is a directory");
  EXPECT_EQ(WriteFileAtomically(Path("pipe"), "x"), "is not a regular file");
  EXPECT_EQ(WriteFileAtomically(Path("missing/a.txt"), "x"), "No such file or directory");
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe"));
}

TEST_F(AtomicFile, ReadsOnlyBoundedRegularFiles) {
  const std::string path = Path("r.txt");
  ASSERT_EQ(WriteFileAtomically(path, "12345"), "");
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder");
  struct Case {
    std::string path;
    int64_t max;
    std::string error;
  };
  const Case cases[] = {
      {path, 5, ""},
      {path, 4, "is larger than 4 bytes"},
      {Path("folder"), 100, "is a directory"},
      {Path("pipe"), 100, "is not a regular file"},  // with no writer: must not wait for one
      {Path("none"), 100, "No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string text = "untouched";
    EXPECT_EQ(ReadWholeFile(c.path, c.max, &text), c.error) << c.path;
    EXPECT_EQ(text, c.error.empty() ? "12345" : "untouched") << c.path;
  }
}

}  // namespace
}  // namespace swarm
