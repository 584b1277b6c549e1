#pragma once

// List-directed (free-form) input as Fortran's READ(unit,*) does it. This is the one free-form
// reader of the system; the readers of mandrel, fibre path, payout and configuration files take
// their numbers through it.
//
// - Values are separated by blanks (also tabs and a CR), a comma with optional blanks around it,
//   or the end of a line. Two commas in a row, or a comma first in the read, give a null value:
//   the variable keeps its value. "r*c" stands for r times the value c, "r*" for r null values.
// - A read continues over following lines until every variable has its value; the rest of the
//   last line is ignored, so the next read starts on a new line. A slash ends the read early and
//   leaves the remaining variables unchanged.
// - Integers take an optional sign and digits only: "3.0" or "1e3" is an error for an integer.
// - Reals take the Fortran forms 1, 1., .5, 1e3, 1.5D2, 1.5Q2, 1.5+2 (exponent without letter),
//   -2.5E-01, Inf, Infinity and NaN. A value beyond the double range reads as infinity, one below
//   it as zero, as gfortran does.
// - Texts: a word ends at a blank, comma, slash or line end; a text in quotes ('..' or "..") is
//   taken whole, a doubled quote standing for one, and may continue over lines.
//
// A read stops at the first bad value: the variables before it have their values, it and the
// ones after it are unchanged.

#include <array>
#include <cstddef>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace wyndra {

// Lines of a text, one at a time, without their line ends. A returned view stays valid until the
// next call.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // nullopt at the end of the text.
  virtual std::optional<std::string_view> next_line() = 0;
};

// The lines of a text held in memory; LF or CR LF line ends. A last line without a line end is a
// line; an empty text has none.
class TextLines : public LineSource {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}
  std::optional<std::string_view> next_line() override;
  // How many lines have been handed out: the number of the last line read.
  std::size_t line_number() const { return line_number_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_number_ = 0;
};

// The lines of a stream; LF or CR LF line ends.
class StreamLines : public LineSource {
 public:
  explicit StreamLines(std::istream& in) : in_(in) {}
  std::optional<std::string_view> next_line() override;
  std::size_t line_number() const { return line_number_; }

 private:
  std::istream& in_;
  std::string line_;
  std::size_t line_number_ = 0;
};

enum class ReadStatus {
  ok,           // every variable read, or the read ended at a slash
  end_of_file,  // the lines ran out before any value or null value (blank lines, or none at all)
  error,        // a bad value, or the lines ran out inside the read
};

// The status as the I/O status number its callers test: 0, -1 at the end, 1 on an error.
inline int iostat_of(ReadStatus status) {
  switch (status) {
    case ReadStatus::ok:
      return 0;
    case ReadStatus::end_of_file:
      return -1;
    case ReadStatus::error:
      break;
  }
  return 1;
}

// A variable that a read fills: an integer, a real or a text.
class ValueRef {
 public:
  ValueRef(int& v) : kind_(Kind::int32), target_(&v) {}
  ValueRef(long long& v) : kind_(Kind::int64), target_(&v) {}
  ValueRef(float& v) : kind_(Kind::real32), target_(&v) {}
  ValueRef(double& v) : kind_(Kind::real64), target_(&v) {}
  ValueRef(std::string& v) : kind_(Kind::text), target_(&v) {}

  // Stores the value written as `token` (the contents, for a quoted text). False when the token
  // is not a value of this variable's kind; the variable is then unchanged.
  bool assign(std::string_view token, bool quoted) const;
  // Whether the variable is a double, or an int.
  bool takes_double() const { return kind_ == Kind::real64; }
  bool takes_int() const { return kind_ == Kind::int32; }
  // Stores a double the reader has already converted from a plain decimal. False when this
  // variable is not a double; the caller then assigns from the text.
  bool assign_double(double value) const {
    if (kind_ != Kind::real64) return false;
    *static_cast<double*>(target_) = value;
    return true;
  }
  // The same for an int the reader has already converted.
  bool assign_int(int value) const {
    if (kind_ != Kind::int32) return false;
    *static_cast<int*>(target_) = value;
    return true;
  }

 private:
  enum class Kind { int32, int64, real32, real64, text };
  Kind kind_;
  void* target_;
};

class FreeFormReader {
 public:
  explicit FreeFormReader(LineSource& lines) : lines_(lines) {}

  // Reads the variables from the next line on. read() with no variable skips one line. The
  // reader keeps no line between reads, so a caller may take lines from the same source directly
  // (for a line of text read whole) between two reads.
  template <class... T>
  ReadStatus read(T&... variables) {
    const std::array<ValueRef, sizeof...(T)> refs{ValueRef(variables)...};
    return read_list(refs);
  }
  ReadStatus read_list(std::span<const ValueRef> variables);

 private:
  LineSource& lines_;
};

namespace free_form_detail {

// The number after the blanks at p, when it is a plain decimal (or a plain integer within an int's
// range) followed by the end of the text, a blank or, for the last number, anything that ends a
// word: where it ends, the value stored. Else nullptr, the value unchanged.
const char* plain_number(const char* p, const char* end, double& value, bool last);
const char* plain_number(const char* p, const char* end, int& value, bool last);

template <class T>
inline constexpr bool kPlainNumber = std::is_same_v<T, int> || std::is_same_v<T, double>;

// The first count numbers from p on, each as plain_number takes it (the last one as the last),
// into values[0] to values[count - 1]: where the last one ends. At the first number that is not
// plain, nullptr: the values before it stored, it and those after it unchanged. One call a line
// rather than one a number, so that the state of the scan stays in registers from one number to
// the next.
const char* plain_numbers(const char* p, const char* end, double* values, std::size_t count);

// A line of plain numbers straight into ints and doubles: all of them or, when any number is not
// plain, none. The records of the mesh, payout and fibre path files are such lines, read by the
// hundred thousand.
template <class... T>
bool read_plain_numbers(std::string_view line, T&... variables) {
  if constexpr (sizeof...(T) > 0 && (std::is_same_v<T, double> && ...)) {
    double values[sizeof...(T)];
    if (plain_numbers(line.data(), line.data() + line.size(), values, sizeof...(T)) == nullptr)
      return false;
    std::size_t i = 0;
    ((variables = values[i++]), ...);
    return true;
  } else {
    const char* p = line.data();
    const char* const end = p + line.size();
    std::tuple<T...> values;
    std::size_t left = sizeof...(T);
    const auto take = [&](auto& value) {
      --left;
      if (p != nullptr) p = plain_number(p, end, value, left == 0);
    };
    std::apply([&](auto&... value) { (take(value), ...); }, values);
    if (p == nullptr) return false;
    std::tie(variables...) = values;
    return true;
  }
}

// One line read the general way, without first trying it as plain numbers.
ReadStatus scan_free_form_line(std::string_view line, std::span<const ValueRef> variables);

}  // namespace free_form_detail

// The variables read from one line of text, e.g. parse_free_form("1 2.5 abc", n, x, s). A line
// holding fewer values than variables (and no slash) is an error; a blank line is end_of_file.
ReadStatus parse_free_form_list(std::string_view line, std::span<const ValueRef> variables);

// As parse_free_form for a line of ints and doubles, telling also whether it was plain numbers
// with blanks between (plain: no null value, slash or repeat can have left one out) or went to the
// general read.
template <class... T>
requires(sizeof...(T) > 0 && (free_form_detail::kPlainNumber<T> && ...)) ReadStatus
    parse_free_form_numbers(std::string_view line, bool& plain, T&... variables) {
  plain = free_form_detail::read_plain_numbers(line, variables...);
  if (plain) return ReadStatus::ok;
  // Not plain numbers: the list read's own plain attempt would fail again.
  const std::array<ValueRef, sizeof...(T)> refs{ValueRef(variables)...};
  return free_form_detail::scan_free_form_line(line, refs);
}

template <class... T>
ReadStatus parse_free_form(std::string_view line, T&... variables) {
  if constexpr (sizeof...(T) > 0 && (free_form_detail::kPlainNumber<T> && ...)) {
    bool plain = false;
    return parse_free_form_numbers(line, plain, variables...);
  } else {
    const std::array<ValueRef, sizeof...(T)> refs{ValueRef(variables)...};
    return parse_free_form_list(line, refs);
  }
}

// The number text holds after leading blanks when it is a plain decimal that converts exactly
// in one step (at most 19 digits making at most 2^53, a power of ten within 10^-22..10^22): the
// very value the free-form and the fixed-field readers take from it. False for anything else,
// which those readers may still read, their general way.
bool read_plain_number(std::string_view text, double& value);

}  // namespace wyndra
