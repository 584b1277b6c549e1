// The plain way to read a text file for a floor: large blocks, line by line.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "floor_text.h"

namespace wyndra::bench {

class LineFile {
 public:
  // size: the most bytes held at once (longer than any line).
  explicit LineFile(const std::string& path, std::size_t size = kDefaultSize)
      : size_(size), fd_(::open(path.c_str(), O_RDONLY)) {}
  ~LineFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  bool is_open() const { return fd_ >= 0; }

  // The next line without its LF (a CR before it stays); valid until the next call.
  bool next(std::string_view& line) {
    for (;;) {
      const char* at =
          static_cast<const char*>(std::memchr(buffer_.get() + next_, '\n', end_ - next_));
      if (at) {
        line = std::string_view(buffer_.get() + next_,
                                static_cast<std::size_t>(at - buffer_.get()) - next_);
        next_ = static_cast<std::size_t>(at - buffer_.get()) + 1;
        return true;
      }
      std::memmove(buffer_.get(), buffer_.get() + next_, end_ - next_);
      end_ -= next_;
      next_ = 0;
      const ssize_t n = fd_ < 0 ? 0 : ::read(fd_, buffer_.get() + end_, size_ - end_);
      if (n <= 0) return false;
      end_ += static_cast<std::size_t>(n);
    }
  }

 private:
  static constexpr std::size_t kDefaultSize = 1 << 20;
  std::size_t size_;
  int fd_;
  // Not zeroed first: a reader needs only what it reads into it.
  std::unique_ptr<char[]> buffer_{new char[size_]};
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

// Takes a payout file's header off its front: the type, mandrel and
// parameter records, the header variables (lines starting "$") and the
// count, which line holds after. False when the file ends first.
inline bool skip_payout_header(LineFile& file, std::string_view& line) {
  for (int i = 0; i < 3; ++i)
    if (!file.next(line)) return false;
  do {
    if (!file.next(line)) return false;
  } while (line.starts_with('$'));
  return true;
}

// The header lines of a payout file, up to and with the point count: what a
// floor copies as it stands.
inline std::string payout_header(const std::string& path) {
  LineFile file(path);
  std::string header;
  std::string_view line;
  for (int i = 0; file.next(line); ++i) {
    header.append(line).push_back('\n');
    if (i >= 3 && !line.starts_with('$')) break;
  }
  return header;
}

// The sum of every number on every line of a file, each read with
// std::from_chars: a floor's reading of a mandrel file the command reads
// whole.
inline double number_sum(const std::string& path) {
  LineFile file(path);
  double sum = 0;
  std::string_view line;
  for (double v = 0; file.next(line);)
    while (take_number(line, v)) sum += v;
  return sum;
}

}  // namespace wyndra::bench
