#pragma once

#include <string>
#include <string_view>

namespace wyndra {

// A text file written record by record through one buffer, each record ended
// by LF. A failed write sticks, so that a caller may check once per record or
// once at the end.
class RecordWriter {
 public:
  RecordWriter() = default;
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;
  ~RecordWriter();

  // Creates or empties the file; false when it cannot be opened.
  bool open(const std::string& path);
  bool is_open() const { return fd_ >= 0; }

  // Text appended here forms the current record; end_record() ends it.
  std::string& buffer() { return buffer_; }
  void end_record();
  void write_record(std::string_view text);

  // True once any write has failed (or the file was never opened).
  bool failed() const { return failed_; }
  // Writes what is buffered and closes; false when any write failed.
  bool close();

 private:
  void flush();

  int fd_ = -1;
  bool failed_ = false;
  std::string buffer_;
};

}  // namespace wyndra
