#include "post/run/scratch_text_file.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace wyndra {

bool ScratchTextFile::create() {
  remove();
  std::error_code ec;
  const auto folder = std::filesystem::temp_directory_path(ec);
  std::string pattern = (ec ? std::string("/tmp") : folder.string()) + "/wyndra_nc_XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  stream_ = ::fdopen(fd, "w+b");
  if (!stream_) {
    ::close(fd);
    ::unlink(pattern.c_str());
    return false;
  }
  // Sections of a 200,000-point program are written line by line.
  std::setvbuf(stream_, nullptr, _IOFBF, 1 << 16);
  path_ = pattern;
  failed_ = false;
  return true;
}

void ScratchTextFile::write_line(std::string_view text) {
  if (!stream_) {
    failed_ = true;
    return;
  }
  if (::fwrite_unlocked(text.data(), 1, text.size(), stream_) != text.size() ||
      ::fputc_unlocked('\n', stream_) == EOF)
    failed_ = true;
}

bool ScratchTextFile::rewind() {
  if (!stream_) return false;
  if (std::fflush(stream_) != 0) return false;
  return std::fseek(stream_, 0, SEEK_SET) == 0;
}

int ScratchTextFile::read_line(std::string& line) {
  line.clear();
  if (!stream_) return -1;
  char* buffer = nullptr;
  std::size_t capacity = 0;
  const ssize_t n = ::getline(&buffer, &capacity, stream_);
  if (n < 0) {
    std::free(buffer);
    return std::ferror(stream_) ? -1 : 0;
  }
  line.assign(buffer, static_cast<std::size_t>(n));
  std::free(buffer);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return 1;
}

void ScratchTextFile::remove() {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!path_.empty()) {
    ::unlink(path_.c_str());
    path_.clear();
  }
}

}  // namespace wyndra
