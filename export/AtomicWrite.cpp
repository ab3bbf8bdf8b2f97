/*
 * Writes a byte string to a path, choosing the route by what stands there. WriteFileAtomically
 * resolves links, then sends pipes and devices to WriteSpecial and gives regular or new files the
 * route of temporary file, sync and rename. Both routes keep the first errno, close the descriptor
 * whatever happened, and let Fail word the reason with the path as the caller gave it.
 */
#include "export/AtomicWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool Fail(std::string* reason, const std::string& path, int error) {
  if (reason) *reason = "cannot write " + path + ": " + std::strerror(error);
  return false;
}

// 0, or the errno of the first failure.
int WriteAll(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return 0;
}

// Reading the umask means setting it, so it is put back at once. With umask 022 a new file gets
// 0644.
mode_t ModeFor(const struct stat* existing) {
  if (existing) return existing->st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// "a.png" gives ".", "/a.png" gives "/", "/x/a.png" gives "/x".
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteSpecial(const std::string& requested, const std::string& path, bool fifo, const std::string& bytes,
                  std::string* reason) {
  // Not blocking in open: a pipe nobody reads from would hang the caller for good.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && errno == ENXIO && fifo) {
    if (reason) *reason = "cannot write " + requested + ": no program is reading from this pipe";
    return false;
  }
  if (fd < 0) return Fail(reason, requested, errno);
  int error = 0;
  const int flags = ::fcntl(fd, F_GETFL);
  // Blocking again, so that a full pipe makes WriteAll wait instead of failing with EAGAIN.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
  if (!error) error = WriteAll(fd, bytes);
  if (::close(fd) != 0 && !error) error = errno;
  return error ? Fail(reason, requested, error) : true;
}
}  // namespace

bool WriteFileAtomically(const std::string& requested, const std::string& bytes, std::string* reason) {
  std::string path = requested;
  // Fails for a file that does not exist yet; the path then stays as requested.
  if (char* real = ::realpath(requested.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return Fail(reason, requested, EISDIR);
  if (exists && !S_ISREG(st.st_mode)) return WriteSpecial(requested, path, S_ISFIFO(st.st_mode), bytes, reason);

  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return Fail(reason, requested, errno);
  int error = WriteAll(fd, bytes);
  // mkstemp creates the file as 0600, so the mode is set here, before the rename shows it under
  // the final name.
  if (!error && ::fchmod(fd, ModeFor(exists ? &st : nullptr)) != 0) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.c_str());
    return Fail(reason, requested, error);
  }
  // Makes the rename itself durable; the file is complete either way.
  const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}
