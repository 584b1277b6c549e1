#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/file_system.h"

namespace wyndra::platform {

// The whole of data to fd, or false (a short write, a full disk, an error).
bool write_all(FileSystem& disk, int fd, const void* data, std::size_t size);
// Exactly size bytes from fd, or false (an error, or the file ends first).
bool read_all(FileSystem& disk, int fd, void* data, std::size_t size);

// A scratch file that has no name in its folder from the moment it is made:
// only the descriptor keeps it, so the system frees it when the program ends
// in any way, a crash or a kill too. Its data goes straight between the
// caller's memory and the file, with no buffer between.
class UnnamedScratchFile {
 public:
  UnnamedScratchFile() = default;
  UnnamedScratchFile(const UnnamedScratchFile&) = delete;
  UnnamedScratchFile& operator=(const UnnamedScratchFile&) = delete;
  UnnamedScratchFile(UnnamedScratchFile&& other) noexcept { *this = std::move(other); }
  UnnamedScratchFile& operator=(UnnamedScratchFile&& other) noexcept {
    if (this != &other) {
      close();
      disk_ = std::exchange(other.disk_, nullptr);
      fd_ = std::exchange(other.fd_, -1);
      path_ = std::exchange(other.path_, {});
    }
    return *this;
  }
  ~UnnamedScratchFile() { close(); }

  // A new empty file in folder (named from prefix while it is made), the
  // one held before closed; false when none could be made.
  bool create(FileSystem& disk, const std::string& folder, const std::string& prefix);
  bool is_open() const { return fd_ >= 0; }
  bool write(const void* data, std::size_t size) const {
    return is_open() && write_all(*disk_, fd_, data, size);
  }
  bool read(void* data, std::size_t size) const {
    return is_open() && read_all(*disk_, fd_, data, size);
  }
  // To offset from the start; false when the file is not open or the seek fails.
  bool seek(off_t offset) const { return is_open() && disk_->seek(fd_, offset, SEEK_SET) >= 0; }
  // Closes the file, which frees it (its name too, where that could not go
  // when it was made).
  void close();

 private:
  FileSystem* disk_ = nullptr;
  int fd_ = -1;
  std::string path_;  // only while its name could not be removed
};

}  // namespace wyndra::platform
