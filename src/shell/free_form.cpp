/*
 * Reads lists of values in the manner of Fortran list-directed input. A line source supplies the
 * lines, a scanner splits them into values, nulls and a closing slash, and each value is converted
 * according to the kind of the variable it is assigned to. A new scanner is made for every read,
 * so a read starts on a fresh line and whatever follows its last value is dropped. Variables set
 * before an error keep their new values.
 */
#include "shell/free_form.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <system_error>

namespace wyndra {

// "a\nb" and "a\nb\n" both give two lines, as a final line end opens no further line. The views
// point into the source text.
std::optional<std::string_view> TextLines::next_line() {
  if (pos_ >= text_.size()) return std::nullopt;
  std::size_t end = text_.find('\n', pos_);
  if (end == std::string_view::npos) end = text_.size();
  std::string_view line = text_.substr(pos_, end - pos_);
  pos_ = end + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ++line_number_;
  return line;
}

// The view points into line_, which the next call overwrites, so it must be used or copied before
// then.
std::optional<std::string_view> StreamLines::next_line() {
  if (!std::getline(in_, line_)) return std::nullopt;
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  ++line_number_;
  return std::string_view(line_);
}

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool ends_word(char c) {
  return is_blank(c) || c == ',' || c == '/';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Folds only the first argument, so the second must already be in lower case.
bool equals_ignoring_case(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char c = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// An optional sign and digits only.
bool parse_integer(std::string_view token, long long min, long long max, long long& value) {
  const bool negative = !token.empty() && token[0] == '-';
  if (!token.empty() && (token[0] == '-' || token[0] == '+')) token.remove_prefix(1);
  if (token.empty()) return false;
  // std::from_chars would stop quietly at a stray character, so "12x" has to be refused here.
  for (char c : token)
    if (!is_digit(c)) return false;
  unsigned long long magnitude = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), magnitude);
  if (ec != std::errc()) return false;
  if (negative) {
    // The unsigned subtraction gives the size of the lower limit without signed overflow: for a
    // 32-bit int it is 2147483648, so -2147483648 is accepted and -2147483649 is not.
    if (magnitude > 0ULL - static_cast<unsigned long long>(min)) return false;
    value = static_cast<long long>(0ULL - magnitude);
  } else {
    if (magnitude > static_cast<unsigned long long>(max)) return false;
    value = static_cast<long long>(magnitude);
  }
  return true;
}

// The Fortran real forms, converted with correct rounding.
template <class Real>
bool parse_real(std::string_view token, Real& value) {
  const bool negative = !token.empty() && token[0] == '-';
  // std::from_chars accepts no leading plus, so the sign is taken off here and multiplied back in
  // at the end.
  if (!token.empty() && (token[0] == '-' || token[0] == '+')) token.remove_prefix(1);
  const Real sign = negative ? Real(-1) : Real(1);
  if (equals_ignoring_case(token, "inf") || equals_ignoring_case(token, "infinity")) {
    value = sign * std::numeric_limits<Real>::infinity();
    return true;
  }
  if (equals_ignoring_case(token, "nan")) {
    value = std::copysign(std::numeric_limits<Real>::quiet_NaN(), sign);  // signed, as gfortran
    return true;
  }
  std::size_t i = 0;
  std::size_t whole_digits = 0;
  std::size_t fraction_digits = 0;
  for (; i < token.size() && is_digit(token[i]); ++i) ++whole_digits;
  if (i < token.size() && token[i] == '.') {
    for (++i; i < token.size() && is_digit(token[i]); ++i) ++fraction_digits;
  }
  // "5." and ".5" pass, while "." and "E5" have no mantissa digit and fail.
  if (whole_digits + fraction_digits == 0) return false;
  const std::string_view mantissa = token.substr(0, i);

  // The exponent: a letter E, D or Q with an optional sign, or a sign alone.
  long exponent = 0;
  bool as_written = true;  // a form std::from_chars reads as it stands
  if (i < token.size()) {
    const char c = token[i];
    if (c == 'e' || c == 'E') {
      ++i;
    } else if (c == 'd' || c == 'D' || c == 'q' || c == 'Q') {
      as_written = false;
      ++i;
    } else if (c == '+' || c == '-') {
      // The sign is left in place for the code below, so "2-3" is read as 2e-3.
      as_written = false;
    } else {
      return false;
    }
    const bool exponent_negative = i < token.size() && token[i] == '-';
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) ++i;
    // An exponent needs at least one digit: "1E" and "1E+" are refused.
    if (i == token.size()) return false;
    for (; i < token.size(); ++i) {
      if (!is_digit(token[i])) return false;
      // Beyond any double's range already; saturating keeps the arithmetic small.
      if (exponent < 1000000) exponent = exponent * 10 + (token[i] - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }

  std::string rewritten;
  std::string_view text = token;
  // Puts the Fortran spellings into the form std::from_chars knows: "1.5D3" and "1.5+3" both
  // become "1.5e3".
  if (!as_written) {
    rewritten.assign(mantissa);
    rewritten += 'e';
    rewritten += std::to_string(exponent);
    text = rewritten;
  }
  Real magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec == std::errc::result_out_of_range) {
    // Overflow or underflow, told apart by the exponent of the first nonzero digit.
    const std::size_t first = mantissa.find_first_of("123456789");
    long lead = 0;
    if (first == std::string_view::npos) {
      lead = LONG_MIN / 2;  // zero digits: cannot happen, from_chars reads them as zero
    } else if (first < whole_digits) {
      // The power of ten of the leading digit: "250.0" has three whole digits with the first
      // nonzero at 0, which gives 2.
      lead = static_cast<long>(whole_digits - first) - 1;
    } else {
      lead = -static_cast<long>(first - whole_digits);  // first counts the '.'
    }
    // "1e400" has lead 0 and sum 400, so it becomes infinity; "0.001e-400" has lead -3 and sum
    // -403, so it becomes zero.
    magnitude = exponent + lead >= 0 ? std::numeric_limits<Real>::infinity() : Real(0);
  } else if (ec != std::errc() || end != text.data() + text.size()) {
    return false;
  }
  value = sign * magnitude;
  return true;
}

// The target must really be of type Int, as the pointer carries no type. It is written only after
// a successful parse.
template <class Int>
bool assign_integer(void* target, std::string_view token) {
  long long v = 0;
  if (!parse_integer(token, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max(), v))
    return false;
  *static_cast<Int*>(target) = static_cast<Int>(v);
  return true;
}

template <class Real>
bool assign_real(void* target, std::string_view token) {
  Real v = 0;
  if (!parse_real(token, v)) return false;
  *static_cast<Real*>(target) = v;
  return true;
}

// One read: the values of one list over as many lines as it takes.
class ListScanner {
 public:
  explicit ListScanner(LineSource& lines) : lines_(lines) {}

  ReadStatus run(std::span<const ValueRef> variables) {
    // Takes a line even when the variable list is empty, so such a read skips one line.
    if (!fetch()) return ReadStatus::end_of_file;
    std::size_t next = 0;
    bool taken = false;  // a value or a null taken in this read
    while (next < variables.size()) {
      switch (scan()) {
        case Scan::end_of_lines:
          // Running out of lines is an ordinary end of file only if nothing was taken yet; after a
          // value or a null the list is incomplete.
          return taken ? ReadStatus::error : ReadStatus::end_of_file;
        case Scan::bad:
          return ReadStatus::error;
        case Scan::slash:
          // The remaining variables keep their values: "1,2/" read into four variables sets the
          // first two.
          return ReadStatus::ok;
        case Scan::value:
          taken = true;
          // A repeat count beyond the last variable is dropped with the rest of the line.
          for (long r = 0; r < repeat_ && next < variables.size(); ++r, ++next) {
            // A null leaves its variable untouched. "2*5,,7" read into four variables sets 5 and
            // 5, skips the third and sets the fourth to 7.
            if (!null_ && !variables[next].assign(text_, quoted_)) return ReadStatus::error;
          }
          break;
      }
    }
    return ReadStatus::ok;
  }

 private:
  enum class Scan { value, slash, end_of_lines, bad };

  bool fetch() {
    const std::optional<std::string_view> line = lines_.next_line();
    if (!line) return false;
    line_ = *line;
    pos_ = 0;
    return true;
  }

  // The next value (with its repeat count), null value or slash.
  Scan scan() {
    for (;;) {
      while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
      if (pos_ == line_.size()) {
        if (!fetch()) return Scan::end_of_lines;
        // after_value_ survives the change of line, so a comma opening the next line still
        // separates the value before it.
        continue;  // the line end counts as a blank
      }
      const char c = line_[pos_];
      if (c == ',') {
        ++pos_;
        // The first comma after a value separates it; any other comma closes a null value.
        if (after_value_) {
          after_value_ = false;
          continue;
        }
        repeat_ = 1;
        null_ = true;
        return Scan::value;
      }
      if (c == '/') return Scan::slash;
      return value();
    }
  }

  Scan value() {
    repeat_ = 1;
    null_ = false;
    quoted_ = false;
    after_value_ = true;
    std::size_t digits_end = pos_;
    while (digits_end < line_.size() && is_digit(line_[digits_end])) ++digits_end;
    // Digits are a repeat count only when an asterisk follows directly: "3*1.5" is three values,
    // "31.5" is one.
    if (digits_end > pos_ && digits_end < line_.size() && line_[digits_end] == '*') {
      const auto [end, ec] =
          std::from_chars(line_.data() + pos_, line_.data() + digits_end, repeat_);
      // Refuses a count of zero or one too large for a long.
      if (ec != std::errc() || repeat_ < 1) return Scan::bad;
      pos_ = digits_end + 1;
      if (pos_ == line_.size() || ends_word(line_[pos_])) {  // "r*": r null values
        null_ = true;
        return Scan::value;
      }
    }
    // pos_ is inside the line here: the caller stopped on a character, and a count at the line's
    // end has already returned.
    const char c = line_[pos_];
    if (c == '\'' || c == '"') return quoted(c);
    const std::size_t start = pos_;
    while (pos_ < line_.size() && !ends_word(line_[pos_])) ++pos_;
    text_ = line_.substr(start, pos_ - start);
    return Scan::value;
  }

  // A text in quotes, possibly continued over lines; it must be followed by a separator.
  Scan quoted(char quote) {
    // Collected in owned_ because the text may span lines and a doubled quote must shrink to one:
    // 'it''s' gives it's. A line end inside the quotes adds no character, and running out of lines
    // there is an error.
    quoted_ = true;
    owned_.clear();
    ++pos_;
    for (;;) {
      if (pos_ == line_.size()) {
        if (!fetch()) return Scan::bad;
        continue;
      }
      const char c = line_[pos_++];
      if (c != quote) {
        owned_.push_back(c);
      } else if (pos_ < line_.size() && line_[pos_] == quote) {
        owned_.push_back(quote);
        ++pos_;
      } else {
        break;
      }
    }
    // Text directly after the closing quote, as in 'ab'cd, is refused.
    if (pos_ < line_.size() && !ends_word(line_[pos_])) return Scan::bad;
    text_ = owned_;
    return Scan::value;
  }

  LineSource& lines_;
  std::string_view line_;
  std::size_t pos_ = 0;
  bool after_value_ = false;
  // The value scanned last.
  long repeat_ = 1;
  bool null_ = false;
  bool quoted_ = false;
  // Points into line_ or owned_, so it must be assigned before the next scan.
  std::string_view text_;
  std::string owned_;  // the contents of a quoted text
};

// Hands out its line once and then reports the end, so a list cannot continue past it.
class SingleLine : public LineSource {
 public:
  explicit SingleLine(std::string_view line) : line_(line) {}
  std::optional<std::string_view> next_line() override {
    std::optional<std::string_view> line = line_;
    line_.reset();
    return line;
  }

 private:
  std::optional<std::string_view> line_;
};

}  // namespace

// A text variable takes any token, so 12 is stored as "12"; a numeric one refuses quoted input
// even if it holds digits.
bool ValueRef::assign(std::string_view token, bool quoted) const {
  if (kind_ == Kind::text) {
    static_cast<std::string*>(target_)->assign(token);
    return true;
  }
  if (quoted) return false;
  switch (kind_) {
    case Kind::int32:
      return assign_integer<int>(target_, token);
    case Kind::int64:
      return assign_integer<long long>(target_, token);
    case Kind::real32:
      return assign_real<float>(target_, token);
    case Kind::real64:
      return assign_real<double>(target_, token);
    case Kind::text:
      break;
  }
  return false;
}

ReadStatus FreeFormReader::read_list(std::span<const ValueRef> variables) {
  return ListScanner(lines_).run(variables);
}

// For three variables, "1 2" gives an error and an empty line gives end_of_file, as there is no
// second line to go on with.
ReadStatus parse_free_form_list(std::string_view line, std::span<const ValueRef> variables) {
  SingleLine source(line);
  return ListScanner(source).run(variables);
}

}  // namespace wyndra
