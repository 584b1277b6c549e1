/*
 * Gathers records in memory and writes them to a file descriptor in large pieces. end_record
 * flushes once the buffer reaches kFlushSize, and close, which the destructor also calls, writes
 * the remainder. open comes first, as it empties the buffer.
 */
#include "base/record_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace wyndra {
namespace {

// Large enough that a 200,000-point payout takes few system calls.
constexpr std::size_t kFlushSize = 1 << 20;

}  // namespace

RecordWriter::~RecordWriter() {
  close();
}

bool RecordWriter::open(const std::string& path) {
  close();
  buffer_.clear();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  failed_ = fd_ < 0;
  // The size is checked only after a record is complete, so the extra 4096 bytes let the last one
  // overrun kFlushSize without a reallocation.
  if (!failed_) buffer_.reserve(kFlushSize + 4096);
  return !failed_;
}

void RecordWriter::end_record() {
  buffer_ += '\n';
  if (buffer_.size() >= kFlushSize) flush();
}

void RecordWriter::write_record(std::string_view text) {
  buffer_ += text;
  end_record();
}

void RecordWriter::flush() {
  if (fd_ < 0) {
    failed_ = true;
    buffer_.clear();
    return;
  }
  const char* p = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0 && !failed_) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      break;
    }
    // A write may take only part of the bytes; the loop goes on with the rest.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Emptied after a failure too, so the buffer does not keep growing if the caller writes on.
  buffer_.clear();
}

bool RecordWriter::close() {
  if (fd_ < 0) return false;
  flush();
  if (::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  return !failed_;
}

}  // namespace wyndra
