/*
 * Hands file work to the POSIX calls and returns their results as they come, with errno left for
 * the caller, who also has to deal with short reads and writes. Only making a chain of folders and
 * working out the mode of new files take more than one call.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace wyndra::platform {

int FileSystem::create_unique(std::string& path_template) {
  // The template must end in XXXXXX, which is overwritten in place with the name chosen.
  return ::mkostemp(path_template.data(), O_CLOEXEC);
}

int FileSystem::open_for_writing(const std::string& path) {
  // Without O_TRUNC, an existing file keeps its old bytes until they are overwritten.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
}

ssize_t FileSystem::write(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size);
}

ssize_t FileSystem::read(int fd, void* data, std::size_t size) {
  return ::read(fd, data, size);
}

off_t FileSystem::seek(int fd, off_t offset, int whence) {
  return ::lseek(fd, offset, whence);
}

int FileSystem::sync(int fd) {
  return ::fsync(fd);
}

int FileSystem::close(int fd) {
  return ::close(fd);
}

int FileSystem::set_mode(int fd, mode_t mode) {
  return ::fchmod(fd, mode);
}

int FileSystem::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}

int FileSystem::link(const std::string& from, const std::string& to) {
  return ::link(from.c_str(), to.c_str());
}

int FileSystem::remove(const std::string& path) {
  return ::unlink(path.c_str());
}

bool FileSystem::can_write(const std::string& path) {
  return ::access(path.empty() ? "." : path.c_str(), W_OK) == 0;
}

bool FileSystem::make_folders(const std::string& path) {
  struct stat info {};
  if (path.empty() || (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) return true;
  // Every folder of the path from the top down; those that stand are passed.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    // For "/a/b" the parts are "/a" and "/a/b"; searching from index 1 skips the root slash.
    const std::string part = path.substr(0, end);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (end == std::string::npos) break;
  }
  // EEXIST is also what a plain file gives, so the end of the path is checked once more.
  if (::stat(path.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

mode_t FileSystem::new_file_mode() {
  // umask can only be read by setting it: read once, put straight back.
  static const mode_t mask = [] {
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
  }();
  // A mask of 022 gives 0644. Later changes to the mask are not seen.
  return 0666 & ~mask;
}

}  // namespace wyndra::platform
