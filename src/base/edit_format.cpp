#include "base/edit_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace wyndra {
namespace {

constexpr int kMaxWidth = 10000;   // w and m
constexpr int kMaxDecimals = 200;  // d: keeps every numeral inside a fixed buffer
constexpr int kMaxExponentDigits = 9;
constexpr int kMaxCount = 1000000000;
constexpr int kMaxDepth = 32;  // group nesting
// Guards against formats such as "(999999999(999999999/))": a record may not grow beyond
// kMaxRecord characters, and no more than kMaxIdleSteps items may run without taking a value.
constexpr std::size_t kMaxRecord = std::size_t{1} << 22;
constexpr long kMaxIdleSteps = long{1} << 16;

// G0 writes a double with 17 significant digits, and writes the optional zero before the decimal
// point while the numeral without it is shorter than 25 characters (gfortran's G0 field).
constexpr int kG0Digits = 17;
constexpr std::size_t kG0Room = 25;

// Any double under F with kMaxDecimals decimals: 309 + 1 + 200 characters.
constexpr std::size_t kNumeralBuffer = 640;
// The exact decimal expansion of any double: at most 767 significant digits.
constexpr int kExactDigits = 780;

// The current record at the end of out, with the column where the next character goes.
// Positioning only moves the column; the gap is filled with blanks when something is written
// beyond the record's end, and a write left of the end overwrites.
class Record {
 public:
  explicit Record(std::string& out) : out_(out), start_(out.size()) {}

  // Room for n characters at the column; the caller fills all n.
  char* place(std::size_t n) {
    const std::size_t end = column_ + n;
    if (start_ + end > out_.size()) out_.resize(start_ + end, ' ');
    char* p = out_.data() + start_ + column_;
    column_ = end;
    return p;
  }
  // Also an empty text moves the record end up to the column, as gfortran does.
  void put(std::string_view s) {
    if (start_ + column_ == out_.size()) {  // the usual case: appending
      out_.append(s);
      column_ += s.size();
      return;
    }
    char* p = place(s.size());
    if (!s.empty()) std::memcpy(p, s.data(), s.size());
  }
  void put_stars(std::size_t n) { std::memset(place(n), '*', n); }
  void skip(std::size_t n) { column_ += n; }
  void tab_to(std::size_t column) { column_ = column; }
  void tab_left(std::size_t n) { column_ = n > column_ ? 0 : column_ - n; }
  void next() {
    out_.push_back('\n');
    start_ = out_.size();
    column_ = 0;
  }
  std::size_t column() const { return column_; }

 private:
  std::string& out_;
  std::size_t start_;
  std::size_t column_ = 0;
};

// Fields up to this size are built on the stack and appended at once.
constexpr std::size_t kFieldBuffer = 128;

// A field of `size` characters: built in a local buffer when it is small, else in place.
class Field {
 public:
  Field(Record& rec, std::size_t size) : rec_(rec), size_(size) {
    p_ = size <= kFieldBuffer ? local_ : rec.place(size);
  }
  ~Field() {
    if (size_ <= kFieldBuffer) rec_.put({local_, size_});
  }
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;
  char* data() { return p_; }

 private:
  Record& rec_;
  std::size_t size_;
  char* p_;
  char local_[kFieldBuffer];
};

char* fill(char* p, char c, std::size_t n) {
  std::memset(p, c, n);
  return p + n;
}

char* copy(char* p, std::string_view s) {
  if (!s.empty()) std::memcpy(p, s.data(), s.size());
  return p + s.size();
}

char sign_of(double x, bool plus) {
  return std::signbit(x) ? '-' : plus ? '+' : 0;
}

// A number laid out for writing: [sign][digits before].[digits after][exponent].
struct Numeral {
  char sign = 0;
  std::string_view before;     // empty when the integer part is zero
  bool zero_required = false;  // before empty and no digits after: the zero of "0." is needed
  std::string_view after;
  char exponent[16] = {};
  std::size_t exponent_size = 0;
};

// Writes the numeral right-justified in a field of width w (0: exactly as wide as the numeral)
// followed by trailing blanks. The optional zero before the point goes in while the numeral
// without it is shorter than zero_room. A numeral wider than w fills w + trailing with asterisks.
void put_numeral(Record& rec, const Numeral& n, int w, std::size_t zero_room, int trailing) {
  std::size_t size = (n.sign != 0) + n.before.size() + 1 + n.after.size() + n.exponent_size;
  const bool lead_zero = n.before.empty() && (n.zero_required || size < zero_room);
  size += lead_zero;
  const std::size_t pad = static_cast<std::size_t>(trailing);
  if (w > 0 && size > static_cast<std::size_t>(w)) {
    rec.put_stars(static_cast<std::size_t>(w) + pad);
    return;
  }
  const std::size_t width = w > 0 ? static_cast<std::size_t>(w) : size;
  Field field(rec, width + pad);
  char* p = fill(field.data(), ' ', width - size);
  if (n.sign != 0) *p++ = n.sign;
  if (lead_zero) *p++ = '0';
  p = copy(p, n.before);
  *p++ = '.';
  p = copy(p, n.after);
  p = copy(p, {n.exponent, n.exponent_size});
  fill(p, ' ', pad);
}

// Sets the exponent part: the letter, the sign and the digits. e < 0: two digits, or three
// without the letter beyond 99; e == 0: as few digits as the value needs; e > 0: exactly e digits.
// False when the exponent does not fit.
bool set_exponent(Numeral& n, int value, char letter, int e) {
  char digits[8];
  const unsigned magnitude = static_cast<unsigned>(std::abs(value));
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, magnitude);
  const int count = static_cast<int>(end - digits);
  int width = count;
  bool with_letter = true;
  if (e < 0) {
    if (count > 3) return false;
    width = 2;
    if (count == 3) {
      width = 3;
      with_letter = false;
    }
  } else if (e > 0) {
    if (count > e) return false;
    width = e;
  }
  char* p = n.exponent;
  if (with_letter) *p++ = letter;
  *p++ = value < 0 ? '-' : '+';
  p = fill(p, '0', static_cast<std::size_t>(width - count));
  p = copy(p, {digits, static_cast<std::size_t>(count)});
  n.exponent_size = static_cast<std::size_t>(p - n.exponent);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Decimal digits of a double, correctly rounded from its exact binary value; ties (possible only
// for exactly representable halves such as 0.125) go to even, as gfortran's printf rounding does.
// std::to_chars gives them for any precision; the integer path below gives the same digits
// several times faster for the usual magnitudes.

__extension__ typedef unsigned __int128 Uint128;

// 10^0 .. 10^22, each an exact double.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr std::uint64_t kPowersOfTen[20] = {1ULL,
                                            10ULL,
                                            100ULL,
                                            1000ULL,
                                            10000ULL,
                                            100000ULL,
                                            1000000ULL,
                                            10000000ULL,
                                            100000000ULL,
                                            1000000000ULL,
                                            10000000000ULL,
                                            100000000000ULL,
                                            1000000000000ULL,
                                            10000000000000ULL,
                                            100000000000000ULL,
                                            1000000000000000ULL,
                                            10000000000000000ULL,
                                            100000000000000000ULL,
                                            1000000000000000000ULL,
                                            10000000000000000000ULL};

// Finite ax >= 0 as mantissa * 2^exponent exactly.
struct BinaryParts {
  std::uint64_t mantissa;
  int exponent;
};
BinaryParts binary_parts(double ax) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &ax, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  return {biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52),
          (biased == 0 ? 1 : biased) - 1075};
}

// ax * 10^p rounded to an integer, ties to even, for finite ax >= 0 and 0 <= p <= 19. False when
// the result does not fit in 64 bits.
bool scaled_to_integer(double ax, int p, std::uint64_t& result) {
  const auto [mantissa, exponent] = binary_parts(ax);
  const Uint128 product = Uint128{mantissa} * kPowersOfTen[p];  // below 2^117
  if (exponent >= 0) {
    if (exponent >= 64 || (product >> (64 - exponent)) != 0) return false;
    result = static_cast<std::uint64_t>(product << exponent);
    return true;
  }
  const int shift = -exponent;
  if (shift > 117) {  // below one half
    result = 0;
    return true;
  }
  Uint128 quotient = product >> shift;
  const Uint128 remainder = product - (quotient << shift);
  const Uint128 half = Uint128{1} << (shift - 1);
  if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
  if ((quotient >> 64) != 0) return false;
  result = static_cast<std::uint64_t>(quotient);
  return true;
}

// ax / 10^q rounded to an integer, ties to even, for finite ax >= 0 and 1 <= q <= 19. False when
// the exact quotient is out of reach of 128 bits or the result does not fit in 64 bits.
bool divided_to_integer(double ax, int q, std::uint64_t& result) {
  const auto [mantissa, exponent] = binary_parts(ax);
  // ax / 10^q = numerator / denominator exactly, both below 2^127.
  Uint128 numerator = mantissa;
  Uint128 denominator = kPowersOfTen[q];
  if (exponent >= 0) {
    if (exponent > 73) return false;
    numerator <<= exponent;
  } else {
    if (-exponent > 63) return false;
    denominator <<= -exponent;
  }
  if ((numerator >> 64) == 0 && (denominator >> 64) == 0) {
    // The usual magnitudes: the same exact division in one machine word.
    const auto num = static_cast<std::uint64_t>(numerator);
    const auto den = static_cast<std::uint64_t>(denominator);
    std::uint64_t quotient = num / den;
    const std::uint64_t remainder = num - quotient * den;
    const std::uint64_t rest = den - remainder;
    if (remainder > rest || (remainder == rest && (quotient & 1) != 0)) ++quotient;
    result = quotient;
    return true;
  }
  Uint128 quotient = numerator / denominator;
  const Uint128 remainder = numerator - quotient * denominator;
  const Uint128 rest = denominator - remainder;
  if (remainder > rest || (remainder == rest && (quotient & 1) != 0)) ++quotient;
  if ((quotient >> 64) != 0) return false;
  result = static_cast<std::uint64_t>(quotient);
  return true;
}

// The two-digit pairs 00 .. 99, for writing digits two at a time.
constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546"
    "4748495051525354555657585960616263646566676869707172737475767778798081828384858687888990919293"
    "949596979899";

// Writes n as exactly `count` digits, zero-padded on the left.
char* put_digits(char* p, std::uint64_t n, int count) {
  char* end = p + count;
  char* q = end;
  while (q - p >= 2) {
    const std::size_t pair = static_cast<std::size_t>(n % 100) * 2;
    n /= 100;
    *--q = kDigitPairs[pair + 1];
    *--q = kDigitPairs[pair];
  }
  if (q != p) *--q = static_cast<char>('0' + n % 10);
  return end;
}

// ax written with d decimals as "III.FFF" ("III" when d is 0) into buf.
std::string_view fixed_digits(double ax, int d, char* buf, std::size_t size) {
  std::uint64_t n = 0;
  if (d <= 19 && scaled_to_integer(ax, d, n)) {
    const std::uint64_t scale = kPowersOfTen[d];
    char* p = std::to_chars(buf, buf + size, n / scale).ptr;
    if (d > 0) {
      *p++ = '.';
      p = put_digits(p, n % scale, d);
    }
    return {buf, static_cast<std::size_t>(p - buf)};
  }
  const auto [end, ec] = std::to_chars(buf, buf + size, ax, std::chars_format::fixed, d);
  return {buf, static_cast<std::size_t>(end - buf)};
}

// A guess of floor(log10(ax)) for finite ax > 0 that is never above it and
// at most one below: from the binary exponent, then raised once when ax
// reaches the next power of ten (10^0 .. 10^22 are exact doubles).
int first_digit_exponent_guess(double ax) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &ax, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  const int binary = biased == 0 ? std::ilogb(ax) : biased - 1023;
  int k = static_cast<int>(std::floor(binary * 0.30102999566398120));
  if (k >= 0 && k < 22 && ax >= kExactPowers[k + 1]) ++k;
  return k;
}

// The first `count` (1..19) significant digits of finite ax > 0 as one
// integer, and the exponent of the first digit (d.ddd x 10^exp10); false
// for magnitudes the integer path does not reach.
bool significant_integer(double ax, int count, std::uint64_t& n, int& exp10) {
  // The guess is at most one below the decimal exponent; one more try covers
  // a rounding that carries to the next power of ten (9.9996 to 4 digits is
  // 1.000E+01).
  int k = first_digit_exponent_guess(ax);
  for (int tries = 0; tries < 3; ++tries, ++k) {
    const int p = count - 1 - k;
    if (p < -19 || p > 19) return false;
    if (p >= 0 ? !scaled_to_integer(ax, p, n) : !divided_to_integer(ax, -p, n)) return false;
    if (n < kPowersOfTen[count - 1]) return false;
    if (n >= kPowersOfTen[count]) continue;
    exp10 = k;
    return true;
  }
  return false;
}

// The first `count` significant digits of ax >= 0 into buf, without a decimal point; exp10
// receives the exponent of the first digit (d.ddd x 10^exp10; 0 for zero).
std::string_view significant_digits(double ax, int count, char* buf, std::size_t size, int& exp10) {
  if (ax == 0) {
    exp10 = 0;
    return {buf, static_cast<std::size_t>(fill(buf, '0', static_cast<std::size_t>(count)) - buf)};
  }
  std::uint64_t n = 0;
  if (count <= 19 && significant_integer(ax, count, n, exp10))
    return {buf, static_cast<std::size_t>(put_digits(buf, n, count) - buf)};
  const auto [end, ec] =
      std::to_chars(buf, buf + size, ax, std::chars_format::scientific, count - 1);
  char* e = std::find(buf, end, 'e');
  std::from_chars(e + 1 + (e[1] == '+'), end, exp10);
  if (count > 1) std::memmove(buf + 1, buf + 2, static_cast<std::size_t>(e - buf - 2));
  return {buf, static_cast<std::size_t>(count)};
}

// floor(log10(ax)) for ax > 0, exactly.
int decimal_exponent(double ax) {
  char buf[kExactDigits + 16];
  int exp10 = 0;
  const std::string_view digits = significant_digits(ax, 17, buf, sizeof buf, exp10);
  // Rounding can carry into the next power of ten only when it gives 1 and zeros; the exact
  // expansion then settles it.
  if (digits.find_first_not_of('0', 1) == std::string_view::npos && digits[0] == '1')
    significant_digits(ax, kExactDigits, buf, sizeof buf, exp10);
  return exp10;
}

int floor_mod3(int n) {
  return ((n % 3) + 3) % 3;
}

// Infinity and NaN as gfortran writes them: "Infinity" when the field has room, else "Inf",
// signed when negative or under SP; width 0 takes 3 or 4 characters.
void write_nonfinite(Record& rec, double x, int w, bool plus) {
  const bool nan = std::isnan(x);
  const bool negative = std::signbit(x);
  const bool signed_out = negative || plus;
  std::size_t nb = static_cast<std::size_t>(w);
  if (nb == 0) nb = (!nan && signed_out) ? 4 : 3;
  if (nb < 3 || (!nan && negative && nb == 3)) {
    rec.put_stars(nb);
    return;
  }
  char* p = rec.place(nb);
  fill(p, ' ', nb);
  if (nan) {
    copy(p + nb - 3, "NaN");
    return;
  }
  const std::size_t mark = signed_out ? 8 : 7;
  if (nb > mark) {
    copy(p + nb - 8, "Infinity");
    if (signed_out) p[nb - 9] = negative ? '-' : '+';
  } else {
    copy(p + nb - 3, "Inf");
    if (signed_out && nb > 3) p[nb - 4] = negative ? '-' : '+';
  }
}

void write_integer(Record& rec, long long v, int w, int m, bool plus) {
  if (m == 0 && v == 0) {  // Iw.0 writes zero as blanks only
    const std::size_t n = w == 0 ? 1 : static_cast<std::size_t>(w);
    fill(rec.place(n), ' ', n);
    return;
  }
  const unsigned long long magnitude =
      v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, magnitude);
  const std::size_t count = static_cast<std::size_t>(end - digits);
  const std::size_t shown = std::max(count, static_cast<std::size_t>(std::max(m, 0)));
  const char sign = v < 0 ? '-' : plus ? '+' : 0;
  const std::size_t size = shown + (sign != 0);
  if (w > 0 && size > static_cast<std::size_t>(w)) {
    rec.put_stars(static_cast<std::size_t>(w));
    return;
  }
  const std::size_t width = w > 0 ? static_cast<std::size_t>(w) : size;
  Field field(rec, width);
  char* p = fill(field.data(), ' ', width - size);
  if (sign != 0) *p++ = sign;
  p = fill(p, '0', shown - count);
  copy(p, {digits, count});
}

void write_text(Record& rec, std::string_view s, int w) {
  if (w < 0 || s.size() == static_cast<std::size_t>(w)) {
    rec.put(s);
  } else if (s.size() > static_cast<std::size_t>(w)) {
    rec.put(s.substr(0, static_cast<std::size_t>(w)));
  } else {
    const std::size_t width = static_cast<std::size_t>(w);
    char* p = fill(rec.place(width), ' ', width - s.size());
    copy(p, s);
  }
}

// F editing of a finite x with d decimals, rounded correctly from its exact binary value (ties of
// exactly representable values go to even, as gfortran's printf rounding does).
void write_fixed(Record& rec, double x, int w, int d, bool plus, std::size_t zero_room,
                 int trailing) {
  std::uint64_t scaled = 0;
  if (d <= 19 && static_cast<std::size_t>(w) + static_cast<std::size_t>(trailing) <= kFieldBuffer &&
      scaled_to_integer(std::fabs(x), d, scaled)) {
    // The usual case: all digits come from one integer, and the field is built from its right
    // end in a local buffer (at most 20 + 19 digits, the point, the sign and a zero besides the
    // blanks).
    char field[kFieldBuffer + 48];
    char* const end = field + sizeof field;
    char* const numeral_end = end - trailing;
    char* p = numeral_end;
    std::uint64_t whole = scaled / kPowersOfTen[d];
    std::uint64_t decimals = scaled % kPowersOfTen[d];
    for (int i = 0; i < d; ++i) {
      *--p = static_cast<char>('0' + decimals % 10);
      decimals /= 10;
    }
    *--p = '.';
    const bool has_before = whole != 0;
    for (; whole != 0; whole /= 10) *--p = static_cast<char>('0' + whole % 10);
    const char sign = sign_of(x, plus);
    std::size_t size = static_cast<std::size_t>(numeral_end - p) + (sign != 0);
    const bool lead_zero = !has_before && (d == 0 || size < zero_room);
    size += lead_zero;
    if (w > 0 && size > static_cast<std::size_t>(w)) {
      rec.put_stars(static_cast<std::size_t>(w) + static_cast<std::size_t>(trailing));
      return;
    }
    if (lead_zero) *--p = '0';
    if (sign != 0) *--p = sign;
    const std::size_t width = w > 0 ? static_cast<std::size_t>(w) : size;
    while (static_cast<std::size_t>(numeral_end - p) < width) *--p = ' ';
    for (char* q = numeral_end; q != end; ++q) *q = ' ';
    rec.put({p, static_cast<std::size_t>(end - p)});
    return;
  }
  char buf[kNumeralBuffer];
  const std::string_view text = fixed_digits(std::fabs(x), d, buf, sizeof buf);
  const std::size_t whole = d > 0 ? text.size() - static_cast<std::size_t>(d) - 1 : text.size();
  Numeral n;
  n.sign = sign_of(x, plus);
  n.before = text.substr(0, whole);
  if (n.before == "0") n.before = {};
  if (d > 0) n.after = text.substr(whole + 1);
  n.zero_required = n.before.empty() && d == 0;
  put_numeral(rec, n, w, zero_room, trailing);
}

// E editing in one piece for the usual field: the default exponent of two
// digits, at most 19 digits and room in a local buffer. The field is built
// from its right end and appended at once; false leaves every other case to
// the general path.
bool write_exponent_directly(Record& rec, double x, int w, int d, int e, char letter, bool plus,
                             std::size_t zero_room) {
  constexpr int kLocal = 64;
  if (e >= 0 || d < 1 || d > 19 || w <= 0 || w > kLocal) return false;
  const double ax = std::fabs(x);
  std::uint64_t n = 0;
  int exponent = 0;
  if (ax != 0) {
    int exp10 = 0;
    if (!significant_integer(ax, d, n, exp10)) return false;
    exponent = exp10 + 1;
  }
  if (exponent < -99 || exponent > 99) return false;
  const char sign = sign_of(x, plus);
  std::size_t size = (sign != 0) + 1 + static_cast<std::size_t>(d) + 4;
  const bool lead_zero = size < zero_room;
  size += lead_zero;
  if (size > static_cast<std::size_t>(w)) return false;
  char field[kLocal];
  char* p = field + w;
  const unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  *--p = static_cast<char>('0' + magnitude % 10);
  *--p = static_cast<char>('0' + magnitude / 10);
  *--p = exponent < 0 ? '-' : '+';
  *--p = letter;
  p -= d;
  put_digits(p, n, d);
  *--p = '.';
  if (lead_zero) *--p = '0';
  if (sign != 0) *--p = sign;
  std::memset(field, ' ', static_cast<std::size_t>(p - field));
  rec.put({field, static_cast<std::size_t>(w)});
  return true;
}

// E (or D) editing: 0.ddddE+xx with d significant digits.
void write_exponent(Record& rec, double x, int w, int d, int e, char letter, bool plus,
                    std::size_t zero_room) {
  if (write_exponent_directly(rec, x, w, d, e, letter, plus, zero_room)) return;
  char buf[kNumeralBuffer];
  const double ax = std::fabs(x);
  int exp10 = 0;
  Numeral n;
  n.sign = sign_of(x, plus);
  n.after = significant_digits(ax, d, buf, sizeof buf, exp10);
  if (!set_exponent(n, ax == 0 ? 0 : exp10 + 1, letter, e)) {
    rec.put_stars(static_cast<std::size_t>(w));
    return;
  }
  put_numeral(rec, n, w, zero_room, 0);
}

// ES editing: d.dddE+xx with d digits after the point.
void write_scientific(Record& rec, double x, int w, int d, int e, bool plus) {
  char buf[kNumeralBuffer];
  int exp10 = 0;
  const std::string_view digits = significant_digits(std::fabs(x), d + 1, buf, sizeof buf, exp10);
  Numeral n;
  n.sign = sign_of(x, plus);
  n.before = digits.substr(0, 1);
  n.after = digits.substr(1);
  if (!set_exponent(n, exp10, 'E', e)) {
    rec.put_stars(static_cast<std::size_t>(w));
    return;
  }
  put_numeral(rec, n, w, 0, 0);
}

// EN editing: one to three digits before the point and an exponent that is a multiple of three.
// The rounding position follows from the exact exponent; a rounding that carries into the next
// power of ten moves the point (99.96 under EN10.1 is 100.0E+00, 999.96 is 1.0E+03).
void write_engineering(Record& rec, double x, int w, int d, int e, bool plus) {
  char buf[kNumeralBuffer];
  const double ax = std::fabs(x);
  int exp10 = 0;
  std::size_t before = 1;
  if (ax == 0) {
    significant_digits(0.0, d + 1, buf, sizeof buf, exp10);
  } else {
    const int count = floor_mod3(decimal_exponent(ax)) + 1 + d;
    significant_digits(ax, count, buf, sizeof buf, exp10);
    before = static_cast<std::size_t>(floor_mod3(exp10) + 1);
    // A carry leaves a 1 and zeros; a longer integer part takes one more zero.
    if (before + static_cast<std::size_t>(d) > static_cast<std::size_t>(count)) buf[count] = '0';
    exp10 -= floor_mod3(exp10);
  }
  Numeral n;
  n.sign = sign_of(x, plus);
  n.before = {buf, before};
  n.after = {buf + before, static_cast<std::size_t>(d)};
  if (!set_exponent(n, exp10, 'E', e)) {
    rec.put_stars(static_cast<std::size_t>(w));
    return;
  }
  put_numeral(rec, n, w, 0, 0);
}

double power_of_ten(int n) {
  // The table holds what the repeated product gives up to 10^22.
  const int m = std::abs(n);
  double r = 1.0;
  if (m <= 22) {
    r = kExactPowers[m];
  } else {
    for (int i = 0; i < m; ++i) r *= 10;
  }
  return n >= 0 ? r : 1.0 / r;
}

// The G choice between fixed and exponent form for m > 0, made as gfortran makes it: against the
// limits 10^(k-1) * (1 - 0.5 * 10^-d) evaluated in double arithmetic, so that values on a limit
// fall the way gfortran lets them fall. Returns the decimals of the fixed form, or -1 for the
// exponent form.
int general_decimals(double m, int d) {
  const double exp_d = power_of_ten(d);
  const double r = 0.5;
  const double r_sc = 1 - r / exp_d;
  if (m < 0.1 * r_sc || r >= exp_d - m) return -1;
  int low = 0;
  int high = d + 1;
  int mid = 0;
  int lower = 0;
  int upper = d + 1;
  while (low <= high) {
    mid = (low + high) / 2;
    const double limit = power_of_ten(mid - 1) * r_sc;
    if (m < limit) {
      upper = mid;
      if (upper == lower + 1) break;
      high = mid - 1;
    } else if (m > limit) {
      lower = mid;
      if (upper == lower + 1) {
        ++mid;
        break;
      }
      low = mid + 1;
    } else {
      ++mid;
      break;
    }
  }
  return d + 1 - mid;
}

// G editing of a real. Fixed form is F(w-n).(d-k) followed by n blanks (n = 4, or e + 2 with Ee);
// zero takes the fixed form with d-1 decimals. G0 is G with 17 digits and no blanks.
bool write_general(Record& rec, double x, int w, int d, int e, bool plus) {
  const bool g0 = w == 0;
  if (g0 && d <= 0) d = kG0Digits;
  if (d == 0) return false;
  if (!std::isfinite(x)) {
    write_nonfinite(rec, x, w, plus);
    return true;
  }
  const int pad = g0 ? 0 : std::min(e <= 0 ? 4 : e + 2, w - 1);
  const std::size_t room = g0 ? kG0Room : static_cast<std::size_t>(w - pad);
  const double m = std::fabs(x);
  const int decimals = m == 0 ? d - 1 : general_decimals(m, d);
  if (decimals < 0) {
    write_exponent(rec, x, w, d, g0 && e < 0 ? 0 : e, 'E', plus,
                   g0 ? kG0Room : static_cast<std::size_t>(w));
  } else {
    write_fixed(rec, x, g0 ? 0 : w - pad, decimals, plus, room, pad);
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Parsing

class EditFormat::Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<EditFormat> parse() {
    if (peek() != '(') return std::nullopt;
    ++pos_;
    if (!list(1)) return std::nullopt;
    finish();
    return std::move(format_);
  }

 private:
  static bool is_blank(char c) { return c == ' ' || c == '\t'; }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  // The next character that is not a blank, upper-cased; 0 at the end.
  char peek() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return 0;
    const char c = text_[pos_];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }

  // An unsigned number (blanks inside are ignored, as Fortran does); false when there is none or
  // it exceeds max.
  bool number(int& value, int max) {
    if (!is_digit(peek())) return false;
    long long v = 0;
    while (is_digit(peek())) {
      v = v * 10 + (text_[pos_++] - '0');
      if (v > max) return false;
    }
    value = static_cast<int>(v);
    return true;
  }

  bool accept(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }

  void add(Item item) { format_.items_.push_back(item); }

  // Items up to and including the closing parenthesis of a list at the given depth.
  bool list(int depth) {
    if (depth > kMaxDepth) return false;
    bool item_seen = false;  // an item since the list start or the last comma
    for (;;) {
      const char c = peek();
      if (c == ')') {
        ++pos_;
        return true;
      }
      if (c == ',') {
        if (!item_seen) return false;
        ++pos_;
        item_seen = false;
        continue;
      }
      if (c == 0 || !item(depth)) return false;
      item_seen = true;
    }
  }

  bool item(int depth) {
    const char c = peek();
    if (c == '\'' || c == '"') return literal(c);
    if (c == ':') {
      ++pos_;
      add({.op = Op::colon});
      return true;
    }
    int count = 1;
    const bool counted = is_digit(c);
    if (counted && (!number(count, kMaxCount) || count == 0)) return false;
    const char d = peek();
    if (d == '(') {
      ++pos_;
      add({.op = Op::group_open, .count = count});
      if (!list(depth + 1)) return false;
      add({.op = Op::group_close});
      return true;
    }
    if (d == '/') {
      ++pos_;
      add({.op = Op::new_record, .count = count});
      return true;
    }
    if (d == 'X') {
      ++pos_;
      add({.op = Op::skip, .count = count});
      return true;
    }
    if (d >= 'A' && d <= 'Z') {
      ++pos_;
      return counted ? data(d, count) : data(d, 1) || control(d);
    }
    return false;
  }

  bool literal(char quote) {
    ++pos_;
    std::string& pool = format_.literals_;
    const std::size_t offset = pool.size();
    for (;;) {
      if (pos_ >= text_.size()) return false;
      const char c = text_[pos_++];
      if (c == quote) {
        if (pos_ < text_.size() && text_[pos_] == quote) {
          pool.push_back(quote);
          ++pos_;
          continue;
        }
        break;
      }
      pool.push_back(c);
    }
    add({.op = Op::literal,
         .offset = static_cast<int>(offset),
         .length = static_cast<int>(pool.size() - offset)});
    return true;
  }

  // Descriptors that take no repeat count; the letter is already read.
  bool control(char letter) {
    switch (letter) {
      case 'T': {
        Op op = Op::tab;
        if (accept('L')) {
          op = Op::tab_left;
        } else if (accept('R')) {
          op = Op::skip;
        }
        int n = 0;
        if (!number(n, kMaxWidth) || n == 0) return false;
        add({.op = op, .count = n});
        return true;
      }
      case 'S':
        if (accept('P')) {
          add({.op = Op::sign_plus});
        } else {
          accept('S');
          add({.op = Op::sign_default});
        }
        return true;
      case 'B':
        return accept('N') || accept('Z');  // blank control: input only
      default:
        return false;
    }
  }

  // Data descriptors; the letter is already read. Returns false for other letters without
  // consuming anything more.
  bool data(char letter, int count) {
    Item item{.op = Op::integer, .count = count};
    switch (letter) {
      case 'I':
        item.op = Op::integer;
        if (!number(item.width, kMaxWidth)) return false;
        if (accept('.') && !number(item.digits, kMaxWidth)) return false;
        if (item.width > 0 && item.digits > item.width) return false;
        break;
      case 'F':
        item.op = Op::fixed;
        if (!width_and_decimals(item, 0)) return false;
        break;
      case 'D':
        item.op = Op::exponent;
        item.exponent_letter = 'D';
        if (!width_and_decimals(item, 1) || item.digits == 0) return false;
        break;
      case 'E':
        item.op = accept('N') ? Op::engineering : accept('S') ? Op::scientific : Op::exponent;
        if (!width_and_decimals(item, 1)) return false;
        if (item.op == Op::exponent && item.digits == 0) return false;
        if (accept('E') && !number(item.exponent_digits, kMaxExponentDigits)) return false;
        break;
      case 'G':
        item.op = Op::general;
        if (!number(item.width, kMaxWidth)) return false;
        if (accept('.')) {
          if (!number(item.digits, kMaxDecimals)) return false;
          if (accept('E') && !number(item.exponent_digits, kMaxExponentDigits)) return false;
        } else if (item.width != 0) {
          return false;
        }
        break;
      case 'A':
        item.op = Op::text;
        if (is_digit(peek()) && (!number(item.width, kMaxWidth) || item.width == 0)) return false;
        break;
      default:
        return false;
    }
    add(item);
    return true;
  }

  bool width_and_decimals(Item& item, int min_width) {
    return number(item.width, kMaxWidth) && item.width >= min_width && accept('.') &&
           number(item.digits, kMaxDecimals);
  }

  static bool is_data(Op op) { return op <= Op::text; }

  void finish() {
    const auto& items = format_.items_;
    int depth = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].op == Op::group_open && depth++ == 0) format_.reversion_ = i;
      if (items[i].op == Op::group_close) --depth;
    }
    format_.reversion_has_data_ =
        std::any_of(items.begin() + static_cast<std::ptrdiff_t>(format_.reversion_), items.end(),
                    [](const Item& item) { return is_data(item.op); });
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  EditFormat format_;
};

std::optional<EditFormat> EditFormat::compile(std::string_view text) {
  return Parser(text).parse();
}

std::optional<EditFormat::SingleField> EditFormat::single_field() const {
  if (items_.size() != 1 || items_[0].count != 1) return std::nullopt;
  const Item& item = items_[0];
  if (item.op == Op::fixed) return SingleField{true, item.width, item.digits};
  if (item.op == Op::integer && item.digits == kNone) return SingleField{false, item.width, 0};
  return std::nullopt;
}

std::optional<std::uint64_t> fixed_point_digits(double x, int d) {
  std::uint64_t digits = 0;
  if (!std::isfinite(x) || d < 0 || d > 19 || !scaled_to_integer(std::fabs(x), d, digits))
    return std::nullopt;
  return digits;
}

namespace {

// n * 10^p as a correct reader rounds it: n and the power are exact doubles, so the one
// multiplication or division rounds correctly. False where they are not.
bool exact_scaled(std::uint64_t n, int p, double& value) {
  if (n > (std::uint64_t{1} << 53) || p < -22 || p > 22) return false;
  const auto v = static_cast<double>(n);
  value = p >= 0 ? v * kExactPowers[p] : v / kExactPowers[-p];
  return true;
}

// The numeral of `digits` significant digits in the exponent form, as read back.
std::optional<double> significant_read_back(double x, int digits) {
  const double ax = std::fabs(x);
  if (ax == 0) return x;
  std::uint64_t n = 0;
  int exp10 = 0;
  double value = 0;
  if (!significant_integer(ax, digits, n, exp10) || !exact_scaled(n, exp10 + 1 - digits, value))
    return std::nullopt;
  return std::copysign(value, x);
}

}  // namespace

std::optional<double> exponent_read_back(double x, int digits) {
  if (!std::isfinite(x) || digits < 1 || digits > 17) return std::nullopt;
  return significant_read_back(x, digits);
}

std::optional<double> general_read_back(double x, int digits) {
  if (!std::isfinite(x) || digits < 0 || digits > kG0Digits) return std::nullopt;
  // Seventeen significant digits name every double.
  if (digits == 0 || digits == kG0Digits) return x;
  const double m = std::fabs(x);
  if (m == 0) return x;
  const int decimals = general_decimals(m, digits);
  if (decimals < 0) return significant_read_back(x, digits);
  std::uint64_t n = 0;
  double value = 0;
  if (decimals > 19 || !scaled_to_integer(m, decimals, n) || !exact_scaled(n, -decimals, value))
    return std::nullopt;
  return std::copysign(value, x);
}

// ---------------------------------------------------------------------------------------------
// Writing

class EditFormat::FieldWriter {
 public:
  // Writes one value under one data descriptor; false on a type mismatch.
  static bool write(Record& rec, const Item& item, const FormatValue& value, bool plus);
};

bool EditFormat::FieldWriter::write(Record& rec, const Item& item, const FormatValue& value,
                                    bool plus) {
  using Kind = FormatValue::Kind;
  const Kind kind = value.kind();
  const int w = item.width;
  const int d = item.digits;
  const int e = item.exponent_digits;
  if (item.op == Op::general) {
    if (kind == Kind::integer) {
      write_integer(rec, value.integer(), w, -1, plus);
      return true;
    }
    if (kind == Kind::text) {
      write_text(rec, value.text(), w == 0 ? -1 : w);
      return true;
    }
    return write_general(rec, value.real(), w, d, e, plus);
  }
  if (item.op == Op::integer) {
    if (kind != Kind::integer) return false;
    write_integer(rec, value.integer(), w, d, plus);
    return true;
  }
  if (item.op == Op::text) {
    if (kind != Kind::text) return false;
    write_text(rec, value.text(), w);
    return true;
  }
  if (kind != Kind::real) return false;
  const double x = value.real();
  if (!std::isfinite(x)) {
    write_nonfinite(rec, x, w, plus);
    return true;
  }
  switch (item.op) {
    case Op::fixed:
      write_fixed(rec, x, w, d, plus, static_cast<std::size_t>(w), 0);
      return true;
    case Op::exponent:
      write_exponent(rec, x, w, d, e, item.exponent_letter, plus, static_cast<std::size_t>(w));
      return true;
    case Op::scientific:
      write_scientific(rec, x, w, d, e, plus);
      return true;
    case Op::engineering:
      write_engineering(rec, x, w, d, e, plus);
      return true;
    default:
      return false;
  }
}

bool EditFormat::write(std::string& out, std::span<const FormatValue> values) const {
  const std::size_t original = out.size();
  if (items_.size() == 1 && values.size() == 1 && items_[0].op <= Op::text) {
    // One value under one data descriptor, as every template field writes it.
    Record rec(out);
    if (FieldWriter::write(rec, items_[0], values[0], false) && rec.column() <= kMaxRecord)
      return true;
    out.resize(original);
    return false;
  }
  const auto fail = [&] {
    out.resize(original);
    return false;
  };
  Record rec(out);
  struct Frame {
    std::size_t open;
    int left;
  };
  std::array<Frame, kMaxDepth> frames;
  int depth = 0;
  bool plus = false;
  std::size_t next = 0;
  std::size_t pc = 0;
  long idle = 0;
  for (;;) {
    if (pc == items_.size()) {
      if (next == values.size()) return true;
      if (!reversion_has_data_) return fail();
      rec.next();
      pc = reversion_;
      depth = 0;
      continue;
    }
    const Item& item = items_[pc];
    switch (item.op) {
      case Op::group_open:
        frames[static_cast<std::size_t>(depth++)] = {pc, item.count};
        break;
      case Op::group_close: {
        Frame& frame = frames[static_cast<std::size_t>(depth - 1)];
        if (--frame.left > 0) {
          pc = frame.open;
        } else {
          --depth;
        }
        break;
      }
      case Op::literal:
        rec.put({literals_.data() + item.offset, static_cast<std::size_t>(item.length)});
        break;
      case Op::skip:
        rec.skip(static_cast<std::size_t>(item.count));
        break;
      case Op::tab:
        rec.tab_to(static_cast<std::size_t>(item.count - 1));
        break;
      case Op::tab_left:
        rec.tab_left(static_cast<std::size_t>(item.count));
        break;
      case Op::new_record:
        for (int i = 0; i < item.count; ++i) {
          rec.next();
          if (++idle > kMaxIdleSteps) return fail();
        }
        break;
      case Op::colon:
        if (next == values.size()) return true;
        break;
      case Op::sign_plus:
        plus = true;
        break;
      case Op::sign_default:
        plus = false;
        break;
      default:  // data descriptors
        for (int i = 0; i < item.count; ++i) {
          if (next == values.size()) return true;
          if (!FieldWriter::write(rec, item, values[next], plus)) return fail();
          if (rec.column() > kMaxRecord) return fail();
          ++next;
          idle = 0;
        }
        break;
    }
    if (++idle > kMaxIdleSteps || rec.column() > kMaxRecord) return fail();
    ++pc;
  }
}

std::optional<std::string> format_values(std::string_view format,
                                         std::span<const FormatValue> values) {
  const std::optional<EditFormat> compiled = EditFormat::compile(format);
  std::string out;
  if (!compiled || !compiled->write(out, values)) return std::nullopt;
  return out;
}

std::optional<std::string> format_values(std::string_view format,
                                         std::initializer_list<FormatValue> values) {
  return format_values(format, std::span<const FormatValue>(values.begin(), values.size()));
}

std::optional<std::string> format_int(std::string_view format, long long value) {
  return format_values(format, {FormatValue(value)});
}

std::optional<std::string> format_real(std::string_view format, double value) {
  return format_values(format, {FormatValue(value)});
}

std::optional<std::string> format_text(std::string_view format, std::string_view value) {
  return format_values(format, {FormatValue(value)});
}

std::string readable_real(double value, int decimals) {
  const std::string d = std::to_string(std::clamp(decimals, 0, 17));
  std::string text;
  if (!std::isfinite(value) || std::fabs(value) < 1e9) {
    text = format_real("(F0." + d + ")", value).value_or("?");
  } else {
    // Two exponent digits where they hold it, three beyond.
    text = format_real("(ES40." + d + "E2)", value).value_or("*");
    if (text.find('*') != std::string::npos)
      text = format_real("(ES40." + d + "E3)", value).value_or("?");
  }
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

}  // namespace wyndra
