// Host files the way a shared play folder needs them: a file is replaced only
// by a whole new one, a link or a special file is never written through, and
// nothing opens a named pipe or a device and waits on it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/pc.h"

namespace pc {
namespace {

// What a file being written is called until it is whole: hidden, beside its
// final name, so that a rename in the same folder puts it in place.
constexpr const char* kUnfinishedSuffix = ".part";

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Test seams: a run can be made to lose a read, or to die at the one moment
// where a cut-off game could leave a file half written.
bool seam_matches(const char* variable, const std::string& path) {
  const char* wanted = std::getenv(variable);
  return wanted && *wanted && ends_with(lower(path), lower(wanted));
}

}  // namespace

bool write_all(int fd, const void* bytes, std::size_t count, std::size_t* written) {
  const char* start = static_cast<const char*>(bytes);
  std::size_t done = 0;
  bool ok = true;
  while (done < count) {
    const ssize_t wrote = ::write(fd, start + done, count - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = ENOSPC;
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (written) *written = done;
  return ok;
}

int open_regular_file(const std::string& path, int flags, bool follow_link) {
  flags |= O_NONBLOCK | O_CLOEXEC;
  if (!follow_link) flags |= O_NOFOLLOW;
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int reason = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = reason;
    return -1;
  }
  // Reads and writes of a plain file wait as usual.
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

std::string file_error_text(int error) {
  if (error == ELOOP) return "it is a link, which the game does not follow";
  if (error == EINVAL) return "it is not a regular file";
  if (error == EISDIR) return "it is a folder";
  return std::strerror(error);
}

bool read_host_file(const std::string& path, std::size_t limit, std::string& bytes,
                    std::string& error) {
  bytes.clear();
  if (seam_matches("ZUN_TEST_FAIL_READ", path)) {
    error = std::strerror(EIO);
    return false;
  }
  const int fd = open_regular_file(path, O_RDONLY, true);
  if (fd < 0) {
    error = file_error_text(errno);
    return false;
  }
  char chunk[4096];
  while (bytes.size() < limit) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  if (bytes.size() > limit) bytes.resize(limit);
  ::close(fd);
  return true;
}

bool begin_whole_file(const std::string& path, WholeFile& file) {
  file = WholeFile{};
  // Only a regular file (or a link, which is replaced) gives way: a device,
  // a pipe or a folder of that name is never replaced.
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  const std::filesystem::path final_path(path);
  const std::string folder = final_path.has_parent_path() ? final_path.parent_path().string() : ".";
  const std::string base = final_path.filename().string();
  // A fresh name that nobody can have put a link at: O_EXCL refuses any
  // entry there, a link included.
  static unsigned long serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = folder + "/." + base + "." + std::to_string(::getpid()) + "-" +
                                  std::to_string(++serial) + kUnfinishedSuffix;
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return false;
    // Held while the file is written: a sweep never takes a file in progress.
    ::flock(fd, LOCK_EX | LOCK_NB);
    file.fd = fd;
    file.temporary = temporary;
    file.final_path = path;
    return true;
  }
  errno = EEXIST;
  return false;
}

bool write_whole_file(WholeFile& file, const void* bytes, std::size_t count) {
  if (file.fd < 0) {
    errno = EBADF;
    return false;
  }
  if (write_all(file.fd, bytes, count)) return true;
  file.failed = errno;
  return false;
}

bool finish_whole_file(WholeFile& file) {
  if (file.fd < 0) {
    errno = EBADF;
    return false;
  }
  int failed = file.failed;
  if (!failed && ::fsync(file.fd) != 0 && errno != EINVAL && errno != EROFS) failed = errno;
  if (!failed && seam_matches("ZUN_TEST_KILL_BEFORE_PLACING", file.final_path)) ::raise(SIGKILL);
  // The new file takes the old one's place in one step; a link there is
  // replaced, never followed.
  if (!failed && ::rename(file.temporary.c_str(), file.final_path.c_str()) != 0) failed = errno;
  if (failed) ::unlink(file.temporary.c_str());
  if (::close(file.fd) != 0 && !failed) failed = errno;
  // The new name itself survives a power cut only once its folder is on disk.
  if (!failed) {
    const std::filesystem::path folder = std::filesystem::path(file.final_path).parent_path();
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  file.fd = -1;
  if (failed) {
    errno = failed;
    return false;
  }
  return true;
}

void abandon_whole_file(WholeFile& file) {
  if (file.fd < 0) return;
  ::unlink(file.temporary.c_str());
  ::close(file.fd);
  file.fd = -1;
}

bool save_whole_file(const std::string& path, const std::string& bytes) {
  WholeFile file;
  if (!begin_whole_file(path, file)) return false;
  if (!write_whole_file(file, bytes.data(), bytes.size())) {
    const int reason = errno;
    abandon_whole_file(file);
    errno = reason;
    return false;
  }
  return finish_whole_file(file);
}

bool lock_for_a_while(int fd) {
  // Another game holds such a lock for one line or one page: milliseconds.
  constexpr int kTries = 50;
  constexpr useconds_t kPauseMicros = 100 * 1000;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    ::usleep(kPauseMicros);
  }
  return false;
}

void sweep_unfinished_files(const std::string& folder) {
  std::error_code failed;
  std::filesystem::directory_iterator entries(folder, failed);
  if (failed) return;
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] != '.' || !ends_with(name, kUnfinishedSuffix)) continue;
    const int fd = open_regular_file(entry.path().string(), O_RDONLY, false);
    if (fd < 0) continue;
    // A file still being written is locked by its writer, another game;
    // where there are no locks (a browser's files) no other game writes.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) ::unlink(entry.path().c_str());
    ::close(fd);
  }
}

std::string path_for_player(const std::string& path) {
  std::error_code failed;
  std::filesystem::path whole = std::filesystem::absolute(path, failed);
  if (failed) whole = path;
  whole = whole.lexically_normal();
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home != '/') return whole.string();
  const std::filesystem::path from_home =
      whole.lexically_relative(std::filesystem::path(home).lexically_normal());
  if (from_home.empty() || *from_home.begin() == "." || *from_home.begin() == "..")
    return whole.string();
  return from_home.string();
}

}  // namespace pc
