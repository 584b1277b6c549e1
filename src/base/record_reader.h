#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/free_form.h"  // ReadStatus

namespace wyndra {

// Where a RecordReader gets its bytes: a file, or a scripted source in tests.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to size bytes into data: the count, 0 at the end, negative on an error.
  virtual long read(char* data, std::size_t size) = 0;
};

// A text file read record by record. Records end in LF or CR LF; the last
// one may lack its line end. A read error of the system is reported as an
// error, never taken for the end of the file.
class RecordReader {
 public:
  RecordReader() = default;
  explicit RecordReader(std::unique_ptr<ByteSource> source);
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;
  ~RecordReader();

  bool open(const std::string& path);
  bool is_open() const { return source_ != nullptr; }
  void close();

  // The next record without its line end; the view stays valid until the
  // next call. A record longer than kMaxRecord is cut there.
  ReadStatus read_record(std::string_view& record);
  // Steps back over the record just read, so that it is read again next.
  void step_back();
  // Back to the first record, when the bytes read so far are all still held
  // (a look at a file's first lines); false, nothing changed, otherwise.
  bool rewind();
  // Records read so far (less those stepped back over).
  long record_number() const { return record_number_; }

  static constexpr std::size_t kMaxRecord = 4096;
  // The bytes read ahead at most: several records' worth, and small enough
  // that a fresh process maps no memory of its own for it.
  static const std::size_t kBufferSize;

 private:
  bool fill();  // more bytes after the current record; false at the end

  std::unique_ptr<ByteSource> source_;
  // The bytes read ahead, kBufferSize of them; never cleared, since only
  // bytes read into it are looked at.
  std::unique_ptr<char[]> buffer_;
  std::size_t start_ = 0;    // start of the record last read
  std::size_t next_ = 0;     // start of the next record
  std::size_t end_ = 0;      // end of the valid bytes in buffer_
  std::size_t dropped_ = 0;  // bytes of the text before buffer_[0]
  bool at_end_ = false;
  bool error_ = false;
  bool replay_ = false;  // the last record is to be read again
  std::string_view last_;
  std::string long_record_;
  long record_number_ = 0;
};

}  // namespace wyndra
