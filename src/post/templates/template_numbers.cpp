#include "post/templates/template_numbers.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/session.h"
#include "post/templates/short_text.h"

namespace wyndra {
namespace {

constexpr std::size_t kWorkTextLength = 40;
constexpr std::string_view kMissingValue = "mgrep_ERR1";
constexpr auto kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t p = 1;
  for (auto& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

// Appends the text a field takes for the number written as text.
void finish(Session& session, std::string_view text, bool real, std::string& out) {
  if (text.size() > kWorkTextLength) {
    out.append(kMissingValue);
    return;
  }
  // A sign or nothing, then a zero, goes before a leading point.
  std::string_view prefix;
  if (real) {
    const auto dot = text.find('.');
    if (dot == 0) {
      prefix = "0";
    } else if (dot != std::string_view::npos && (text[dot - 1] == '-' || text[dot - 1] == '+')) {
      prefix = text[dot - 1] == '-' ? "-0" : "+0";
      text = text.substr(dot);
    }
  }
  const auto last = text.find_last_not_of(' ');
  if (session.post.sm.kill_white_space == 1) {
    if (prefix.empty()) {
      if (last == std::string_view::npos) return;
      const auto first = text.find_first_not_of(' ');
      out.append(text.substr(first, last + 1 - first));
    } else {  // the text starts with the point
      out.append(prefix);
      out.append(text.substr(0, last + 1));
    }
    return;
  }
  out.append(prefix);
  if (prefix.empty() && last == std::string_view::npos)
    out.push_back(' ');
  else
    out.append(text.substr(0, last + 1));
}

// A value too wide for its field comes out as asterisks; a format may hold
// an asterisk of its own in a literal.
bool overflowed(std::string_view text, std::string_view format) {
  return text.find('*') != std::string_view::npos && format.find('*') == std::string_view::npos;
}

// The decimal digits of v < 10^4 and v < 10^8, four or eight of them with
// leading zeros, one a byte (0..9), the first in the lowest byte: a few
// multiplications in place of a division a digit.
constexpr std::uint32_t four_digits(std::uint32_t v) {
  const std::uint32_t hundreds = (v * 5243) >> 19;  // v / 100
  const std::uint32_t pairs = hundreds | ((v - 100 * hundreds) << 16);
  const std::uint32_t tens = ((pairs * 103) >> 10) & 0x000F000FU;  // each / 10
  return tens | ((pairs - 10 * tens) << 8);
}

constexpr std::uint64_t eight_digits(std::uint64_t v) {
  const std::uint64_t halves = (v / 10000) | ((v % 10000) << 32);
  const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007FULL;
  const std::uint64_t pairs = hundreds | ((halves - 100 * hundreds) << 16);
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000FULL;
  return tens | ((pairs - 10 * tens) << 8);
}

constexpr std::uint64_t kZeros = 0x3030303030303030ULL;  // '0' in each byte
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// v's digits at p without leading zeros ("0" for 0): where they end. Up to
// eight bytes are written from p on; the excess is written over by what
// follows. Moves and line numbers are mostly short.
char* put_unsigned(char* p, std::uint64_t v) {
  if (v < 10) {
    *p = static_cast<char>('0' + v);
    return p + 1;
  }
  if (!kLittleEndian || v >= 100000000) return std::to_chars(p, p + 24, v).ptr;
  if (v < 10000) {
    const std::uint32_t digits = four_digits(static_cast<std::uint32_t>(v));
    const int leading = std::countr_zero(digits) / 8;  // v >= 10: a digit is not 0
    const std::uint32_t text = (digits + static_cast<std::uint32_t>(kZeros)) >> (8 * leading);
    std::memcpy(p, &text, sizeof text);
    return p + (4 - leading);
  }
  const std::uint64_t digits = eight_digits(v);
  const int leading = std::countr_zero(digits) / 8;
  const std::uint64_t text = (digits + kZeros) >> (8 * leading);
  std::memcpy(p, &text, sizeof text);
  return p + (8 - leading);
}

// The d digits of decimals < 10^d at p, with leading zeros: where they end.
// Up to eight digits go in one word.
char* put_decimals(char* p, std::uint64_t decimals, int d) {
  if (kLittleEndian && d >= 1 && d <= 4) {
    const std::uint32_t text =
        (four_digits(static_cast<std::uint32_t>(decimals)) + static_cast<std::uint32_t>(kZeros)) >>
        (8 * (4 - d));
    std::memcpy(p, &text, sizeof text);
    return p + d;
  }
  if (kLittleEndian && d >= 5 && d <= 8) {
    const std::uint64_t text = (eight_digits(decimals) + kZeros) >> (8 * (8 - d));
    std::memcpy(p, &text, sizeof text);
    return p + d;
  }
  for (char* q = p + d; q != p;) {
    *--q = static_cast<char>('0' + decimals % 10);
    decimals /= 10;
  }
  return p + d;
}

}  // namespace

// The field of a single Fw.d or Iw with its blanks squeezed out, as finish
// gives it: [-](whole digits, or 0).decimals, or [-]digits. Built straight
// from the number at `at`; nullptr where the general path must take it (a
// value that does not fit, a field wider than the work text, a value F
// cannot write in 64-bit digits), which then writes or reports the very same.

char* put_squeezed_field(const EditFormat::SingleField& field, double value, char* at) {
  const int d = field.decimals;
  const auto digits = fixed_point_digits(value, d);
  if (!digits) return nullptr;
  const std::uint64_t scale = kPowersOfTen[static_cast<std::size_t>(d)];
  const std::uint64_t whole = *digits / scale;
  const std::uint64_t decimals = *digits % scale;
  char* p = at;
  if (std::signbit(value)) *p++ = '-';
  p = put_unsigned(p, whole);  // "0" for a zero whole part, always written
  // The numeral as F lays it out: the zero before the point only where d is 0.
  const std::size_t numeral = static_cast<std::size_t>(p - at) - (whole == 0 && d > 0 ? 1 : 0) + 1 +
                              static_cast<std::size_t>(d);
  const std::size_t width = field.width > 0 ? static_cast<std::size_t>(field.width) : numeral;
  if (numeral > width || width > kWorkTextLength) return nullptr;
  *p++ = '.';
  return put_decimals(p, decimals, d);
}

char* put_squeezed_field(const EditFormat::SingleField& field, long long value, char* at) {
  const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
  char* p = at;
  if (value < 0) *p++ = '-';
  p = put_unsigned(p, magnitude);
  const std::size_t size = static_cast<std::size_t>(p - at);
  const std::size_t width = field.width > 0 ? static_cast<std::size_t>(field.width) : size;
  if (size > width || width > kWorkTextLength) return nullptr;
  return p;
}

namespace {

template <class T>
void write_number(Session& session, T value, const FormatCache::Entry* entry,
                  std::string_view format, bool real, std::string& out);

// The text of write_number at `at`, which has room for kNumberTextRoom
// characters: where it ends.
template <class T>
char* put_number(Session& session, T value, const FormatCache::Entry* entry,
                 std::string_view format, bool real, char* at) {
  // The usual template field, a single F or I with the blanks squeezed out.
  if (entry && entry->single && entry->single->fixed == std::is_floating_point_v<T> &&
      session.post.sm.kill_white_space == 1)
    if (char* end = put_squeezed_field(*entry->single, value, at)) return end;
  // At most 41 characters, built in a buffer the run keeps.
  std::string& text = session.post.run.lookup.number;
  text.clear();
  write_number(session, value, entry, format, real, text);
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// Appends the text a field takes for the number, the general way.
template <class T>
void write_number(Session& session, T value, const FormatCache::Entry* entry,
                  std::string_view format, bool real, std::string& out) {
  PostRunState& run = session.post.run;
  std::string text;  // a field of up to 15 characters stays off the heap
  if (!entry || !entry->format(text, value)) {
    out.append(kMissingValue);
    return;
  }
  if (overflowed(text, format)) {
    // Never into a program: the expander reports the field and the run stops.
    if (run.overflow_format.empty()) {
      run.overflow_format = std::string(format);
      run.overflow_value = format_values("(G0)", {value}).value_or("");
    }
    return;
  }
  finish(session, text, real, out);
}

}  // namespace

const FormatCache::Entry* FormatCache::find(std::string_view format) {
  for (std::size_t i = 0; i < recent_count_; ++i)
    if (same_short_text(recent_[i].text, format)) return recent_[i].entry;
  auto it = formats_.find(format);
  if (it == formats_.end()) {
    std::optional<Entry> entry;
    if (auto compiled = EditFormat::compile(format)) {
      const auto single = compiled->single_field();
      entry.emplace(Entry{std::move(*compiled), single});
    }
    it = formats_.emplace(std::string(format), std::move(entry)).first;
  }
  const Entry* compiled = it->second ? &*it->second : nullptr;
  if (compiled) {
    recent_[recent_next_] = {it->first, compiled};
    recent_next_ = (recent_next_ + 1) % kRecent;
    if (recent_count_ < kRecent) ++recent_count_;
  }
  return compiled;
}

char* put_token_real(Session& session, double value, const FormatCache::Entry* entry,
                     std::string_view format, char* at) {
  return put_number(session, value, entry, format, true, at);
}

char* put_token_int(Session& session, long long value, const FormatCache::Entry* entry,
                    std::string_view format, char* at) {
  return put_number(session, value, entry, format, false, at);
}

void append_token_real(Session& session, double value, std::string_view format, std::string& out) {
  char text[kNumberTextRoom];
  const char* end =
      put_token_real(session, value, session.post.run.formats.find(format), format, text);
  out.append(text, static_cast<std::size_t>(end - text));
}

void append_token_int(Session& session, long long value, std::string_view format,
                      std::string& out) {
  char text[kNumberTextRoom];
  const char* end =
      put_token_int(session, value, session.post.run.formats.find(format), format, text);
  out.append(text, static_cast<std::size_t>(end - text));
}

std::string replace_token_real(Session& session, double value, std::string_view format) {
  std::string text;
  append_token_real(session, value, format, text);
  return text;
}

std::string replace_token_int(Session& session, long long value, std::string_view format) {
  std::string text;
  append_token_int(session, value, format, text);
  return text;
}

}  // namespace wyndra
