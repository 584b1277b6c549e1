/*
 * Transfers whole blocks despite partial reads and writes, and manages a scratch file whose name
 * is removed right after it is made. From then on the open descriptor is what reaches the data.
 */
#include "platform/unnamed_scratch.h"

#include <cerrno>

namespace wyndra::platform {

bool write_all(FileSystem& disk, int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = disk.write(fd, p, size);
    // A signal came before any byte moved, so the same piece is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool read_all(FileSystem& disk, int fd, void* data, std::size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = disk.read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended early; bytes already read stay in data.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool UnnamedScratchFile::create(FileSystem& disk, const std::string& folder,
                                const std::string& prefix) {
  close();
  std::string path = folder + "/" + prefix + "XXXXXX";
  const int fd = disk.create_unique(path);
  if (fd < 0) return false;
  disk_ = &disk;
  fd_ = fd;
  // The path is kept only if removal failed, so that close() can try again.
  if (disk.remove(path) != 0) path_ = std::move(path);
  return true;
}

void UnnamedScratchFile::close() {
  if (disk_) {
    if (fd_ >= 0) disk_->close(fd_);
    if (!path_.empty()) disk_->remove(path_);
  }
  disk_ = nullptr;
  fd_ = -1;
  path_.clear();
}

}  // namespace wyndra::platform
