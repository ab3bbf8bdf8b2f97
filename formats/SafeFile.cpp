#include "formats/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <streambuf>
#include <utility>
#include <vector>

#include "formats/Fail.h"

namespace {

// An ostream sink on a file descriptor that remembers the first write error.
class FdWriteBuf : public std::streambuf {
 public:
  explicit FdWriteBuf(int fd) : fd_(fd), buffer_(1 << 16) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    return traits_type::not_eof(ch);
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain() {
    if (error_) return false;
    const char* p = pbase();
    size_t left = static_cast<size_t>(pptr() - pbase());
    while (left > 0) {
      const ssize_t n = ::write(fd_, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? errno : EIO;
        return false;
      }
      p += n;
      left -= static_cast<size_t>(n);
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
  }

  int fd_;
  int error_ = 0;
  std::vector<char> buffer_;
};

// New files get the usual permissions; a replaced file keeps its own.
mode_t ModeFor(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes the whole file through fd; 0 or the errno of the first failure.
int WriteToFd(int fd, const std::function<bool(std::ostream&)>& write) {
  FdWriteBuf buf(fd);
  std::ostream out(&buf);
  if (write(out) && out.flush()) return 0;
  return buf.error() ? buf.error() : EIO;
}

}  // namespace

bool OpenForReading(const std::string& path, std::ifstream& in, std::string* reason) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return Fail(reason, "cannot open the file: " + std::string(std::strerror(EISDIR)));
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return Fail(reason, "not a regular file");
  in.open(path, std::ios::binary);
  if (!in) return Fail(reason, "cannot open the file: " + std::string(std::strerror(errno)));
  return true;
}

bool WriteWholeOrNothing(const std::string& requested, const std::function<bool(std::ostream&)>& write,
                         std::string* reason) {
  // Saving through a symbolic link replaces the file it points to, not the link.
  std::string path = requested;
  if (char* real = ::realpath(requested.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return Fail(reason, "cannot write " + requested + ": " + std::strerror(EISDIR));
    // A device or pipe cannot be replaced by renaming a file over it (that would swap
    // out the device node itself): write into it directly.
    // Not blocking in open: a pipe nobody reads from would hang the caller for good.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENXIO && S_ISFIFO(st.st_mode))
      return Fail(reason, "cannot write " + requested + ": no program is reading from this pipe");
    if (fd < 0) return Fail(reason, "cannot write " + requested + ": " + std::strerror(errno));
    int error = 0;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
    if (!error) error = WriteToFd(fd, write);
    if (::close(fd) != 0 && !error) error = errno;
    if (error) return Fail(reason, "cannot write " + requested + ": " + std::strerror(error));
    return true;
  }

  const mode_t mode = ModeFor(path);
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  // The user named the target, not the temporary file: a missing or read-only folder is told as theirs.
  if (fd < 0) return Fail(reason, "cannot write " + requested + ": " + std::strerror(errno));

  int error = WriteToFd(fd, write);
  if (!error && ::fchmod(fd, mode) != 0) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.c_str());
    return Fail(reason, "cannot write " + requested + ": " + std::strerror(error));
  }

  // Make the rename itself durable; the file is already complete either way.
  const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}
