#include "base/record_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace wyndra {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::size_t kFirstRead = 1 << 16;

class FileSource : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { ::close(fd_); }
  long read(char* data, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      return static_cast<long>(n);
    }
  }

 private:
  int fd_;
};

// Buffers of closed readers, kept for the next reader: a fresh megabyte
// costs its page faults again at every file opened.
class SpareBuffers {
 public:
  std::unique_ptr<char[]> take() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!spare_.empty()) {
        std::unique_ptr<char[]> buffer = std::move(spare_.back());
        spare_.pop_back();
        return buffer;
      }
    }
    return std::unique_ptr<char[]>(new char[kBufferSize]);
  }
  void give(std::unique_ptr<char[]> buffer) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (buffer && spare_.size() < kKept) spare_.push_back(std::move(buffer));
  }

 private:
  static constexpr std::size_t kKept = 4;
  std::mutex mutex_;
  std::vector<std::unique_ptr<char[]>> spare_;
};

// Never destroyed, so that a reader closed at the very end still finds it.
SpareBuffers& spare_buffers() {
  static SpareBuffers& spares = *new SpareBuffers;
  return spares;
}

}  // namespace

RecordReader::RecordReader(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {
  allocate_buffer();
}

void RecordReader::allocate_buffer() {
  // The bytes are left as they are: filling a megabyte with zeros that the
  // first read overwrites would cost more than reading a small file.
  if (!buffer_) buffer_ = spare_buffers().take();
}

RecordReader::~RecordReader() {
  spare_buffers().give(std::move(buffer_));
}

bool RecordReader::open(const std::string& path) {
  close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  source_ = std::make_unique<FileSource>(fd);
  allocate_buffer();
  return true;
}

void RecordReader::close() {
  source_.reset();
  start_ = next_ = end_ = dropped_ = 0;
  at_end_ = error_ = replay_ = false;
  record_number_ = 0;
  last_ = {};
}

bool RecordReader::fill() {
  if (at_end_) return false;
  // Keep only the bytes not yet read as records.
  if (next_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + next_, end_ - next_);
    dropped_ += next_;
    end_ -= next_;
    start_ = next_ = 0;
  }
  // The first read takes a little: a reader that wants only a file's first
  // lines (its header) does not wait for a megabyte of it.
  const std::size_t room = kBufferSize - end_;
  const bool first = end_ == 0 && dropped_ == 0;
  const long n = source_->read(buffer_.get() + end_, first ? std::min(room, kFirstRead) : room);
  if (n <= 0) {
    at_end_ = true;
    error_ = n < 0;
    return false;
  }
  end_ += static_cast<std::size_t>(n);
  return true;
}

ReadStatus RecordReader::read_record_filling(std::string_view& record) {
  if (!source_) return ReadStatus::error;
  if (replay_) {
    replay_ = false;
    record = last_;
    ++record_number_;
    return ReadStatus::ok;
  }
  // Built in a local and stored once: reading back the caller's view just
  // written would stall on every record.
  std::string_view found;
  for (;;) {
    const char* base = buffer_.get();
    const std::size_t available = end_ - next_;
    const std::size_t look = available < kMaxRecord ? available : kMaxRecord;
    const void* lf = std::memchr(base + next_, '\n', look);
    if (lf != nullptr) {
      const std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(lf) - base);
      start_ = next_;
      next_ = stop + 1;
      found = std::string_view(base + start_, stop - start_);
      break;
    }
    if (available >= kMaxRecord) {
      // Too long for any record of ours: keep its start, drop the rest.
      long_record_.assign(base + next_, kMaxRecord);
      next_ += kMaxRecord;
      for (;;) {
        const void* end_of_line = std::memchr(buffer_.get() + next_, '\n', end_ - next_);
        if (end_of_line != nullptr) {
          next_ =
              static_cast<std::size_t>(static_cast<const char*>(end_of_line) - buffer_.get()) + 1;
          break;
        }
        next_ = end_;
        if (!fill()) break;
      }
      if (error_) return ReadStatus::error;
      found = long_record_;
      break;
    }
    if (!fill()) {
      if (error_) return ReadStatus::error;
      if (next_ == end_) return ReadStatus::end_of_file;
      // The last record has no line end.
      start_ = next_;
      next_ = end_;
      found = std::string_view(buffer_.get() + start_, end_ - start_);
      break;
    }
  }
  if (!found.empty() && found.back() == '\r') found.remove_suffix(1);
  last_ = found;
  record = found;
  ++record_number_;
  return ReadStatus::ok;
}

void RecordReader::step_back() {
  if (record_number_ == 0 || replay_) return;
  replay_ = true;
  --record_number_;
}

bool RecordReader::rewind() {
  if (!source_ || error_ || dropped_ != 0) return false;
  start_ = next_ = 0;
  replay_ = false;
  last_ = {};
  record_number_ = 0;
  return true;
}

}  // namespace wyndra
