/*
 * Converts between Latin-1, UTF-8 and UTF-16, by way of code points wherever UTF-8 is involved:
 * next_code_point reads them and append_utf8 writes them. Malformed input does not stop a
 * conversion but leaves a substitute character in the output. Latin-1 bytes equal the first 256
 * code points, so widening them needs no table.
 */
#include "platform/text_encoding.h"

namespace wyndra::platform {
namespace {

// The lead byte tells the length and each later byte carries six bits: U+00E9 gives 0xc0 | 3 =
// 0xc3, then 0x80 | 0x29 = 0xa9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

// Decodes one code point; malformed bytes decode as U+FFFD one byte at a time.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  // i must be below s.size(). Every path moves it on by at least one, which is what ends the
  // callers' loops.
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra = 0;
  char32_t c = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if ((b0 & 0xe0) == 0xc0) {
    extra = 1;
    c = b0 & 0x1f;
  } else if ((b0 & 0xf0) == 0xe0) {
    extra = 2;
    c = b0 & 0x0f;
  } else if ((b0 & 0xf8) == 0xf0) {
    extra = 3;
    c = b0 & 0x07;
  } else {
    ++i;
    return 0xfffd;
  }
  // A sequence cut off by the end of the text gives up its lead byte alone; the bytes after it are
  // decoded afresh.
  if (i + extra >= s.size()) {
    ++i;
    return 0xfffd;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    // Only the lead byte is skipped, so the byte that broke the sequence is not lost: C3 41
    // decodes as U+FFFD, then 'A'.
    if ((b & 0xc0) != 0x80) {
      ++i;
      return 0xfffd;
    }
    c = (c << 6) | (b & 0x3f);
  }
  i += extra + 1;
  return c;
}

}  // namespace

std::string latin1_to_utf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  // Without the unsigned step, a signed char of 0xe9 would widen to a huge code point.
  for (char ch : latin1) append_utf8(out, static_cast<unsigned char>(ch));
  return out;
}

std::string utf8_to_latin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = next_code_point(utf8, i);
    // U+FFFD lies above 0xff too, so malformed bytes also come out as '?'.
    out += c < 0x100 ? static_cast<char>(c) : '?';
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xd800 && c < 0xdc00 && i + 1 < units.size() && units[i + 1] >= 0xdc00 &&
        units[i + 1] < 0xe000) {
      // Each surrogate holds ten bits: D83D DE00 gives 0x10000 + 0xf400 + 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xd800) << 10) + (units[i + 1] - 0xdc00);
      ++i;
    } else if (c >= 0xd800 && c < 0xe000) {
      // A surrogate without its partner has no character of its own.
      c = 0xfffd;
    }
    append_utf8(out, c);
  }
  return out;
}

std::u16string utf8_to_utf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = next_code_point(utf8, i);
    if (c >= 0x10000) {
      // The reverse split: U+1F600 less 0x10000 is 0xf600, giving D83D and DE00.
      out += static_cast<char16_t>(0xd800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xdc00 + ((c - 0x10000) & 0x3ff));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::u16string latin1_to_utf16(std::string_view latin1) {
  std::u16string out;
  out.reserve(latin1.size());
  for (char ch : latin1) out += static_cast<char16_t>(static_cast<unsigned char>(ch));
  return out;
}

std::string utf16_to_latin1(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (char16_t u : units) out += u < 0x100 ? static_cast<char>(u) : '?';
  return out;
}

}  // namespace wyndra::platform
