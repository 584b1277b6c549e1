#include "base/record_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace wyndra {
namespace {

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

}  // namespace

// A megabyte cost a first run more in page faults than the extra reads of
// a large file cost in calls.
const std::size_t RecordReader::kBufferSize = std::size_t{64} << 10;

RecordReader::RecordReader(std::unique_ptr<ByteSource> source)
    : source_(std::move(source)), buffer_(new char[kBufferSize]) {}

RecordReader::~RecordReader() = default;

bool RecordReader::open(const std::string& path) {
  close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  source_ = std::make_unique<FileSource>(fd);
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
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
  const long n = source_->read(buffer_.get() + end_, kBufferSize - end_);
  if (n <= 0) {
    at_end_ = true;
    error_ = n < 0;
    return false;
  }
  end_ += static_cast<std::size_t>(n);
  return true;
}

ReadStatus RecordReader::read_record(std::string_view& record) {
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
