#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/free_form.h"

namespace wyndra {

class RecordReader;

// Read status as a Fortran read reports it.
inline constexpr int kReadOk = 0;
inline constexpr int kReadEnd = -1;   // end of the file
inline constexpr int kReadError = 1;  // a value that is not of its type

// A value a list-directed read fills: an integer, a double or a float.
class ListTarget {
 public:
  ListTarget(int& v) : ref_(v), real_(nullptr), single_(nullptr) {}
  ListTarget(double& v) : ref_(v), real_(&v), single_(nullptr) {}
  ListTarget(float& v) : ref_(v), real_(nullptr), single_(&v) {}

  const ValueRef& ref() const { return ref_; }
  // Whether the value read is a number the mandrel tables can hold.
  bool finite() const;
  bool infinite() const;

 private:
  ValueRef ref_;
  double* real_;
  float* single_;
};

// The records of a channel as lines for the free-form reader. A system read
// error ends the lines and is remembered.
class RecordLines : public LineSource {
 public:
  explicit RecordLines(RecordReader& records) : records_(records) {}
  std::optional<std::string_view> next_line() override;
  bool failed() const { return failed_; }
  // The line last handed out; valid until the next one is read.
  std::string_view last_line() const { return last_line_; }

 private:
  RecordReader& records_;
  std::string_view last_line_;
  bool failed_ = false;
};

// List-directed reads of the mandrel files over a record channel, through the
// free-form reader: a read starts at a new record, takes values over as many
// records as it needs and ignores the rest of its last record. Numbers must
// be finite: the files hold coordinates, counts and radii only.
class ListReader {
 public:
  explicit ListReader(RecordReader& records)
      : records_(records), lines_(records), reader_(lines_) {}
  ListReader(const ListReader&) = delete;
  ListReader& operator=(const ListReader&) = delete;

  int read(std::initializer_list<ListTarget> targets);
  // The first word of the next record that holds one, cut to max_length.
  int read_word(std::string& word, std::size_t max_length);
  // The next record as it stands.
  int read_record(std::string_view& record);
  // Records read so far: after a read that failed on a value, the record
  // that holds it.
  long record_number() const;
  // Whether the last read failed on a number beyond a double's range, as
  // 1e400 or -1e400, not on "inf" or "nan" as written nor on a word that is
  // no number.
  bool beyond_range() const { return beyond_range_; }

 private:
  int status_of(ReadStatus s) const;

  RecordReader& records_;
  RecordLines lines_;
  FreeFormReader reader_;
  bool beyond_range_ = false;
};

// One number written as a list-directed read takes it; false for anything
// else and for a real that is not finite.
bool parse_list_integer(std::string_view token, int& value);
bool parse_list_real(std::string_view token, double& value);

}  // namespace wyndra
