#include "base/free_form.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

#include "base/decimal_value.h"

namespace wyndra {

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

std::optional<std::string_view> StreamLines::next_line() {
  if (!std::getline(in_, line_)) return std::nullopt;
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  ++line_number_;
  return std::string_view(line_);
}

namespace {

// Character classes by table: the scanner asks for them at every character of a line.
enum : unsigned char { kBlank = 1, kWordEnd = 2, kDigit = 4 };
constexpr std::array<unsigned char, 256> kClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (const char c : {' ', '\t', '\r', '\n'})
    classes[static_cast<unsigned char>(c)] = kBlank | kWordEnd;
  classes[static_cast<unsigned char>(',')] = kWordEnd;
  classes[static_cast<unsigned char>('/')] = kWordEnd;
  for (char c = '0'; c <= '9'; ++c) classes[static_cast<unsigned char>(c)] = kDigit;
  return classes;
}();

bool is_blank(char c) {
  return (kClasses[static_cast<unsigned char>(c)] & kBlank) != 0;
}
bool ends_word(char c) {
  return (kClasses[static_cast<unsigned char>(c)] & kWordEnd) != 0;
}
bool is_digit(char c) {
  return (kClasses[static_cast<unsigned char>(c)] & kDigit) != 0;
}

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
  for (char c : token)
    if (!is_digit(c)) return false;
  unsigned long long magnitude = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), magnitude);
  if (ec != std::errc()) return false;
  if (negative) {
    if (magnitude > 0ULL - static_cast<unsigned long long>(min)) return false;
    value = static_cast<long long>(0ULL - magnitude);
  } else {
    if (magnitude > static_cast<unsigned long long>(max)) return false;
    value = static_cast<long long>(magnitude);
  }
  return true;
}

constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0;
constexpr std::uint64_t kZeroChars = 0x3030303030303030;

// The eight characters at p as a word, the first character in the lowest byte.
std::uint64_t load_eight(const char* p) {
  std::uint64_t chars = 0;
  std::memcpy(&chars, p, 8);
  return chars;
}

// Whether the eight characters in a word (first character in the lowest byte) are all digits.
bool eight_digits(std::uint64_t chars) {
  // '0'..'9' are 0x30..0x39; adding 6 carries past the low nibble for 0x3A..0x3F.
  return (chars & kHighNibbles) == kZeroChars &&
         ((chars + 6 * kEachByte) & kHighNibbles) == kZeroChars;
}

// The number that eight digit values (0 to 9, one a byte) write, the first in the lowest byte.
std::uint64_t eight_digit_values(std::uint64_t values) {
  values = values * 10 + (values >> 8);  // pairs of digits, in every other byte
  return (((values & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
          (((values >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
         32;
}

// The number eight digits write, the first character in the lowest byte.
std::uint64_t eight_digits_value(std::uint64_t chars) {
  return eight_digit_values(chars - kZeroChars);
}

// Leading decimal digits from p on, taken into digits: where they end. Past nineteen digits the
// value wraps; the callers refuse such runs.
const char* take_digits(const char* p, const char* end, std::uint64_t& digits) {
  for (; p != end; ++p) {
    const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (d > 9) break;
    digits = digits * 10 + d;
  }
  return p;
}

// The same, eight digits at a time while they last: for fractions, which in the files run to
// eight digits and more.
const char* take_many_digits(const char* p, const char* end, std::uint64_t& digits) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - p >= 8; p += 8) {
      const std::uint64_t chars = load_eight(p);
      if (!eight_digits(chars)) break;
      digits = digits * 100000000 + eight_digits_value(chars);
    }
  }
  return take_digits(p, end, digits);
}

// How many of the eight characters in a word (first character in the lowest byte) are digits
// before the first that is not.
int leading_digit_count(std::uint64_t chars) {
  // As in eight_digits; a byte of 0xFA and above carries into the next one, which then comes
  // after a non-digit and does not count.
  const std::uint64_t not_digits = ((chars & kHighNibbles) ^ kZeroChars) |
                                   (((chars + 6 * kEachByte) & kHighNibbles) ^ kZeroChars);
  return not_digits == 0 ? 8 : std::countr_zero(not_digits) / 8;
}

// The number that the first count (1 to 8) characters of a word write, all digits.
std::uint64_t leading_digits_value(std::uint64_t chars, int count) {
  // The digits' values moved to the top of the word behind zeros. What the subtraction borrows
  // past the digits is shifted out with the characters after them.
  return eight_digit_values((chars - kZeroChars) << (8 * (8 - count)));
}

// 10^n for the n (0 to 8) digits a word adds to a number.
constexpr std::uint64_t kDigitScales[] = {1,      10,      100,      1000,     10000,
                                          100000, 1000000, 10000000, 100000000};

// The shapes of nearly every number of the mesh, payout and fibre path files, those of the F, E,
// ES and G fields: "[sign]digits.digits[E[sign]digits]", the fraction taken a word at a time, at
// most nineteen digits in all and a power within 10^-27..10^27, converted as decimal_value
// converts them: where the number ends. Else nullptr, and written_out set when only the digits or
// the power are past that (a double written out in full to more digits, say), which
// std::from_chars then reads at once; not set for any other shape (no point, fewer than eight
// characters after it, more than sixteen fraction digits, an exponent of four digits), which
// read_decimal then decides.
[[gnu::always_inline]] inline const char* read_field_decimal(const char* p, const char* const end,
                                                             double& value, bool& written_out) {
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  std::uint64_t digits = 0;
  const char* fraction = nullptr;
  // The ES form of the mesh files, "d.dddddddddddddddd": seventeen digits, told at once, as
  // such a number is read often.
  if (std::endian::native == std::endian::little && end - p >= 18 && p[1] == '.' && is_digit(*p) &&
      eight_digits(load_eight(p + 2)) && eight_digits(load_eight(p + 10))) {
    digits =
        (static_cast<std::uint64_t>(*p - '0') * 100000000 + eight_digits_value(load_eight(p + 2))) *
            100000000 +
        eight_digits_value(load_eight(p + 10));
    fraction = p + 2;
    p += 18;
    if (p != end && is_digit(*p)) {
      written_out = true;
      return nullptr;
    }
  } else {
    const char* const whole_start = p;
    for (; p != end; ++p) {
      const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
      if (d > 9) break;
      digits = digits * 10 + d;
    }
    const std::ptrdiff_t whole_count = p - whole_start;
    if (whole_count == 0 || p == end || *p != '.') return nullptr;
    fraction = ++p;
    // Up to sixteen fraction digits, in two words: a longer fraction, or one that ends less
    // than eight characters before the end of the text, goes the general way.
    if (std::endian::native != std::endian::little || end - p < 8) return nullptr;
    const std::uint64_t chars = load_eight(p);
    const int count = leading_digit_count(chars);
    p += count;
    if (count == 8 && p != end && is_digit(*p)) {
      if (end - p < 8) return nullptr;
      const std::uint64_t more_chars = load_eight(p);
      const int more = leading_digit_count(more_chars);
      p += more;
      if (more == 8 && p != end && is_digit(*p)) return nullptr;
      digits = (digits * 100000000 + eight_digits_value(chars)) * kDigitScales[more] +
               leading_digits_value(more_chars, more);
    } else if (count != 0) {
      digits = digits * kDigitScales[count] + leading_digits_value(chars, count);
    }
    // Past nineteen digits the value may have wrapped: std::from_chars reads them.
    if (p - whole_start - 1 > 19) {
      written_out = true;
      return nullptr;
    }
  }
  int power = -static_cast<int>(p - fraction);
  if (p != end && (static_cast<unsigned char>(*p) | 0x20U) == 'e') {
    ++p;
    const bool exponent_negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    const char* const exponent_start = p;
    int exponent = 0;
    for (; p != end && p - exponent_start <= 3; ++p) {
      const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
      if (d > 9) break;
      exponent = exponent * 10 + static_cast<int>(d);
    }
    if (p == exponent_start || p - exponent_start > 3) return nullptr;
    power += exponent_negative ? -exponent : exponent;
  }
  double magnitude = 0;
  if (!decimal_value(digits, power, magnitude)) {
    written_out = true;
    return nullptr;
  }
  value = negative ? -magnitude : magnitude;
  return p;
}

// The first character from p on that is not a blank. Fixed-width fields leave runs of spaces:
// those go eight at a time.
[[gnu::always_inline]] inline const char* first_non_blank(const char* p, const char* const end) {
  for (;;) {
    if (std::endian::native == std::endian::little && end - p >= 8) {
      const std::uint64_t others = load_eight(p) ^ (' ' * kEachByte);  // 0 in the spaces
      if (others == 0) {
        p += 8;
        continue;
      }
      p += std::countr_zero(others) / 8;
    } else {
      while (p != end && *p == ' ') ++p;
      if (p == end) return p;
    }
    // A tab, CR or LF among the spaces.
    if (!is_blank(*p)) return p;
    ++p;
  }
}

// The common case of the files, a plain decimal "[sign]digits[.digits][E[sign]digits]" at the
// start of [p, end) whose digits make an integer of at most 2^53 and whose power of ten lies
// within 10^-22..10^22. The integer and the power are then both exact doubles, so the one
// multiplication or division rounds correctly and gives the very double std::from_chars gives.
// Returns where the number ends, or nullptr when the text does not start with such a number: the
// general conversion then takes it. The caller checks what follows the number.
const char* read_plain_decimal(const char* p, const char* const end, double& value) {
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  std::uint64_t digits = 0;
  const char* const whole_start = p;
  p = take_digits(p, end, digits);
  std::ptrdiff_t digit_count = p - whole_start;  // leading zeros included
  int scale = 0;                                 // digits after the point
  if (p != end && *p == '.') {
    const char* const fraction = ++p;
    p = take_many_digits(p, end, digits);
    scale = static_cast<int>(p - fraction);
    digit_count += scale;
  }
  // Nineteen digits cannot wrap; a longer run may have, and goes the general way.
  if (digit_count == 0 || digit_count > 19 || digits > (std::uint64_t{1} << 53)) return nullptr;
  int exponent = 0;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool exponent_negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
      exponent_negative = *p == '-';
      ++p;
    }
    int exponent_digits = 0;
    const char* const exponent_start = p;
    for (; p != end && p - exponent_start <= 3; ++p) {
      const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
      if (d > 9) break;
      exponent_digits = exponent_digits * 10 + static_cast<int>(d);
    }
    if (p == exponent_start || p - exponent_start > 3) return nullptr;
    exponent = exponent_negative ? -exponent_digits : exponent_digits;
  }
  const int power = exponent - scale;
  if (power < -22 || power > 22) return nullptr;
  // Zero digits give zero at any power: no division for the zeros the files are full of.
  const double whole = static_cast<double>(digits);
  const double magnitude = digits == 0 ? 0.0
                           : power < 0 ? whole / kExactPowersOfTen[-power]
                                       : whole * kExactPowersOfTen[power];
  value = negative ? -magnitude : magnitude;
  return p;
}

// A decimal the short way leaves, written as std::from_chars reads it
// ("[sign](digits[.digits]|.digits)[(e|E)[sign]digits]"), converted by it as the general
// conversion converts that word. Where the number ends, or nullptr when the text does not start
// with such a number or its value lies beyond the double range: the general conversion then
// takes it. The caller checks what follows the number.
const char* read_written_decimal(const char* p, const char* const end, double& value) {
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  if (p == end || !(is_digit(*p) || *p == '.')) return nullptr;
  double magnitude = 0;
  const auto [stop, ec] = std::from_chars(p, end, magnitude);
  if (ec != std::errc()) return nullptr;
  value = negative ? -magnitude : magnitude;
  return stop;
}

// A decimal either way: the short one first. A double written out in full (as the mesh files
// write every coordinate) passes 2^53 and goes the general way after one quick scan of its digits.
const char* read_decimal(const char* p, const char* const end, double& value) {
  const char* const stop = read_plain_decimal(p, end, value);
  return stop != nullptr ? stop : read_written_decimal(p, end, value);
}

// The Fortran real forms, converted with correct rounding.
template <class Real>
bool parse_real(std::string_view token, Real& value) {
  if constexpr (std::is_same_v<Real, double>) {
    const char* const end = token.data() + token.size();
    if (read_plain_decimal(token.data(), end, value) == end) return true;
  }
  const bool negative = !token.empty() && token[0] == '-';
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
      as_written = false;
    } else {
      return false;
    }
    const bool exponent_negative = i < token.size() && token[i] == '-';
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) ++i;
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
      lead = static_cast<long>(whole_digits - first) - 1;
    } else {
      lead = -static_cast<long>(first - whole_digits);  // first counts the '.'
    }
    magnitude = exponent + lead >= 0 ? std::numeric_limits<Real>::infinity() : Real(0);
  } else if (ec != std::errc() || end != text.data() + text.size()) {
    return false;
  }
  value = sign * magnitude;
  return true;
}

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
    if (!fetch()) return ReadStatus::end_of_file;
    std::size_t next = 0;
    bool taken = false;  // a value or a null taken in this read
    while (next < variables.size()) {
      switch (scan()) {
        case Scan::end_of_lines:
          return taken ? ReadStatus::error : ReadStatus::end_of_file;
        case Scan::bad:
          return ReadStatus::error;
        case Scan::slash:
          return ReadStatus::ok;
        case Scan::value:
          taken = true;
          // A repeat count beyond the last variable is dropped with the rest of the line.
          for (long r = 0; r < repeat_ && next < variables.size(); ++r, ++next) {
            if (null_ || (plain_ && variables[next].assign_double(number_))) continue;
            if (!variables[next].assign(text_, quoted_)) return ReadStatus::error;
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
      skip_blanks();
      if (pos_ == line_.size()) {
        if (!fetch()) return Scan::end_of_lines;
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

  void skip_blanks() {
    pos_ = static_cast<std::size_t>(
        first_non_blank(line_.data() + pos_, line_.data() + line_.size()) - line_.data());
  }

  Scan value() {
    repeat_ = 1;
    null_ = false;
    quoted_ = false;
    after_value_ = true;
    // A plain decimal converts as it is scanned; any other word goes the general way.
    const char* const line_end = line_.data() + line_.size();
    const char* const stop = read_decimal(line_.data() + pos_, line_end, number_);
    plain_ = stop != nullptr && (stop == line_end || ends_word(*stop));
    if (plain_) {
      text_ = std::string_view(line_.data() + pos_,
                               static_cast<std::size_t>(stop - line_.data()) - pos_);
      pos_ = static_cast<std::size_t>(stop - line_.data());
      return Scan::value;
    }
    std::size_t start = pos_;
    std::size_t word_end = pos_;
    while (word_end < line_.size() && is_digit(line_[word_end])) ++word_end;
    if (word_end > start && word_end < line_.size() && line_[word_end] == '*') {
      const auto [end, ec] =
          std::from_chars(line_.data() + start, line_.data() + word_end, repeat_);
      if (ec != std::errc() || repeat_ < 1) return Scan::bad;
      pos_ = start = word_end = word_end + 1;
      if (pos_ == line_.size() || ends_word(line_[pos_])) {  // "r*": r null values
        null_ = true;
        return Scan::value;
      }
    }
    const char c = line_[start];
    if (c == '\'' || c == '"') return quoted(c);
    // The leading digits are part of the word already.
    while (word_end < line_.size() && !ends_word(line_[word_end])) ++word_end;
    pos_ = word_end;
    text_ = line_.substr(start, word_end - start);
    return Scan::value;
  }

  // A text in quotes, possibly continued over lines; it must be followed by a separator.
  Scan quoted(char quote) {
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
  bool plain_ = false;  // a plain decimal, its double in number_
  double number_ = 0;
  std::string_view text_;
  std::string owned_;  // the contents of a quoted text
};

// What may follow a number: after the last one anything that ends a word, between two a blank.
bool separated(const char* stop, const char* end, bool last) {
  return stop == end || (last ? ends_word(*stop) : is_blank(*stop));
}

// plain_number for the numbers read_field_decimal leaves, kept apart so that its way stays short:
// a double written out in full by std::from_chars at once, any other by read_decimal.
[[gnu::noinline]] const char* general_plain_number(const char* p, const char* end, double& value,
                                                   bool last, bool written_out) {
  double number = 0;
  const char* const stop =
      written_out ? read_written_decimal(p, end, number) : read_decimal(p, end, number);
  if (stop == nullptr || !separated(stop, end, last)) return nullptr;
  value = number;
  return stop;
}

// plain_number for a double, inlined into the line loop.
[[gnu::always_inline]] inline const char* take_plain_double(const char* p, const char* end,
                                                            double& value, bool last) {
  p = first_non_blank(p, end);
  // Stored only when taken: a number that runs into a word is no value.
  double number = 0;
  bool written_out = false;
  const char* const stop = read_field_decimal(p, end, number, written_out);
  if (stop == nullptr) return general_plain_number(p, end, value, last, written_out);
  if (!separated(stop, end, last)) return nullptr;
  value = number;
  return stop;
}

// The records of the payout, fibre path and mesh files: doubles and integers only, each a
// decimal or a plain integer, blanks between them. Reads them into the variables, or returns false
// at anything else (another separator or form, an integer out of range, too few values) without a
// value taken: the general reader then reads the line. What follows the last value is ignored, as
// in any read.
constexpr std::size_t kMaxPlainValues = 16;
bool read_plain_values(std::string_view line, std::span<const ValueRef> variables) {
  std::array<double, kMaxPlainValues> reals;
  std::array<int, kMaxPlainValues> integers;
  if (variables.size() > kMaxPlainValues) return false;
  const char* p = line.data();
  const char* const end = p + line.size();
  for (std::size_t i = 0; i < variables.size(); ++i) {
    const bool last = i + 1 == variables.size();
    if (variables[i].takes_double())
      p = free_form_detail::plain_number(p, end, reals[i], last);
    else if (variables[i].takes_int())
      p = free_form_detail::plain_number(p, end, integers[i], last);
    else
      return false;
    if (p == nullptr) return false;
  }
  for (std::size_t i = 0; i < variables.size(); ++i)
    if (!variables[i].assign_double(reals[i])) variables[i].assign_int(integers[i]);
  return true;
}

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

namespace free_form_detail {

const char* plain_number(const char* p, const char* end, double& value, bool last) {
  return take_plain_double(p, end, value, last);
}

const char* plain_numbers(const char* p, const char* end, double* values, std::size_t count) {
  if (count == 0) return p;
  // The last number is told apart outside the loop: inside it, what may follow is known.
  for (std::size_t i = 0; i + 1 < count; ++i) {
    p = take_plain_double(p, end, values[i], false);
    if (p == nullptr) return nullptr;
  }
  return take_plain_double(p, end, values[count - 1], true);
}

const char* plain_number(const char* p, const char* end, int& value, bool last) {
  p = first_non_blank(p, end);
  // Digits beyond any int's (past 2^32) are left to the general reader's verdict.
  const bool negative = p != end && *p == '-';
  const char* const digits = p != end && (*p == '-' || *p == '+') ? p + 1 : p;
  const char* q = digits;
  std::uint64_t magnitude = 0;
  for (; q != end && is_digit(*q) && magnitude <= 0xFFFFFFFF; ++q)
    magnitude = magnitude * 10 + static_cast<unsigned>(*q - '0');
  const long long v =
      negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  if (q == digits || (q != end && is_digit(*q)) || v < INT_MIN || v > INT_MAX) return nullptr;
  if (!separated(q, end, last)) return nullptr;
  value = static_cast<int>(v);
  return q;
}

}  // namespace free_form_detail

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

ReadStatus free_form_detail::scan_free_form_line(std::string_view line,
                                                 std::span<const ValueRef> variables) {
  SingleLine source(line);
  return ListScanner(source).run(variables);
}

ReadStatus parse_free_form_list(std::string_view line, std::span<const ValueRef> variables) {
  if (!variables.empty() && read_plain_values(line, variables)) return ReadStatus::ok;
  return free_form_detail::scan_free_form_line(line, variables);
}

bool read_plain_number(std::string_view text, double& value) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const char* const end = text.data() + text.size();
  return read_plain_decimal(text.data() + first, end, value) == end;
}

}  // namespace wyndra
