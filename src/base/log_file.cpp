/*
 * Writes whole lines to a locked file through a POSIX descriptor; fd_ is -1 while closed, and
 * write_line then drops its text.
 */
#include "base/log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace wyndra {

LogFile::~LogFile() {
  close();
}

bool LogFile::open(const std::string& path) {
  // An earlier file is closed first, so after a failed open the log is closed while path_ still
  // holds the last path opened.
  close();
  error_ = 0;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  // Lock before emptying, so a second instance never truncates the first's log.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
    // Kept before the close, which may change errno.
    error_ = errno;
    ::close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

void LogFile::write_line(std::string_view text) {
  if (fd_ < 0) return;
  std::string line(text);
  line += '\n';
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // write may take only part of the line; the loop continues from the first unwritten byte.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

void LogFile::close() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing releases the lock
  fd_ = -1;
}

}  // namespace wyndra
