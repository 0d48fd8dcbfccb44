#include "io/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace swarm {

namespace {

std::string Reason(int err) { return err != 0 ? std::strerror(err) : "unknown failure"; }

// Why a path that exists cannot be replaced or read as a plain file, or "".
std::string NotPlainFile(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  return "";
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The permissions a newly created file would get: 0666 less the process's umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a save to path replaces: path itself, or, when path is a symbolic link
// (through any number of links), the file it finally names, so the link stays a link.
std::string SaveTarget(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::vector<char> buf(PATH_MAX + 1);
    const ssize_t n = ::readlink(at.c_str(), buf.data(), PATH_MAX);
    if (n <= 0) return at;
    const std::string link(buf.data(), static_cast<size_t>(n));
    at = link[0] == '/' ? link : FolderOf(at) + "/" + link;
  }
  return at;
}

// A temporary is ".NAME.saveNN" beside the file, one of a few slots whose names are
// known, so that a save looks only at them and never reads the folder: its cost does
// not grow with the files around it. Its writer holds a lock on it from before the
// first byte until after the rename. A slot nobody holds was left by a save that was
// killed and is taken over, so kills do not pile up hidden copies. Returns the open,
// locked, empty temporary and its name, or -1 when every slot is busy or refused.
constexpr int kTemporarySlots = 64;

int TakeTemporarySlot(const std::string& folder, const std::string& name, std::string* taken) {
  for (int slot = 0; slot < kTemporarySlots; ++slot) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".save%02d", slot);
    const std::string path = folder + "/." + name + suffix;
    // A few tries for a slot whose file changes under us (a save finishing, another one starting).
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
      if (fd < 0) {
        if (errno == ENOENT || errno == EACCES || errno == EROFS || errno == ENOSPC || errno == EDQUOT)
          return -1;
        break;  // a link or a special file in the slot: not ours, the next slot
      }
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {  // a save under way holds it
        ::close(fd);
        break;
      }
      // Still the file at that name (not one just renamed away), plainly ours and single.
      struct stat held {
      }, named{};
      const bool same = ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
                        held.st_ino == named.st_ino && held.st_dev == named.st_dev;
      if (!same) {
        ::close(fd);
        continue;
      }
      if (!S_ISREG(held.st_mode) || held.st_uid != ::geteuid() || held.st_nlink != 1 ||
          ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        break;
      }
      *taken = path;
      return fd;
    }
  }
  return -1;
}

}  // namespace

bool RemoveIfStaleTemporary(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                     ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0;
  ::close(fd);
  return stale;
}

std::string WriteFileAtomically(const std::string& requested, std::string_view contents) {
  if (requested.empty()) return "no file name";
  const std::string path = SaveTarget(requested);
  mode_t mode = NewFileMode();
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (std::string why = NotPlainFile(st); !why.empty()) return why;
    mode = st.st_mode & 07777;  // a replaced file keeps its permissions
  }
  const std::string base = NameOf(path), folder = FolderOf(path);
  std::string temporary;
  int fd = TakeTemporarySlot(folder, base, &temporary);
  if (fd < 0) {
    // Every known slot busy or refused: a fresh random name, removed on failure.
    std::string pattern = folder + "/." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = ::mkstemp(name.data());
    if (fd < 0) return Reason(errno);
    ::flock(fd, LOCK_EX | LOCK_NB);
    temporary = name.data();
  }
  int err = 0;
  if (!WriteAll(fd, contents) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) err = errno;
  // Renamed while still locked: no other save can take the slot between the two.
  if (err == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) ::unlink(temporary.c_str());
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) return Reason(err);
  // The rename itself reaches the disk with the folder; a failure here loses nothing written.
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

std::string ReadWholeFile(const std::string& path, int64_t maxBytes, std::string* contents) {
  // Non-blocking, so opening a pipe with no writer returns at once and is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  struct stat st {};
  std::string why;
  if (::fstat(fd, &st) != 0) {
    why = Reason(errno);
  } else {
    why = NotPlainFile(st);
  }
  if (why.empty() && st.st_size > maxBytes) why = "is larger than " + std::to_string(maxBytes) + " bytes";
  std::string data;
  if (why.empty()) {
    // The size is checked again while reading: the file may grow meanwhile.
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        why = Reason(errno);
        break;
      }
      if (n == 0) break;
      if (static_cast<int64_t>(data.size()) + n > maxBytes) {
        why = "is larger than " + std::to_string(maxBytes) + " bytes";
        break;
      }
      data.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  if (why.empty()) *contents = std::move(data);
  return why;
}

}  // namespace swarm
