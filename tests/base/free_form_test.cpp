#include "base/free_form.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace wyndra {
namespace {

// Every case reads three integers that start at -1; the expected values and status are what
// gfortran's READ(*,*) gives for the same line.
TEST(FreeForm, SeparatorsNullValuesRepeatsAndSlash) {
  const struct {
    const char* line;
    ReadStatus status;
    int a, b, c;
  } cases[] = {
      {"1 2 3", ReadStatus::ok, 1, 2, 3},
      {"  1,2 ,  3  ", ReadStatus::ok, 1, 2, 3},
      {"1\t2\t3\r", ReadStatus::ok, 1, 2, 3},
      {"1 2 3 4 junk", ReadStatus::ok, 1, 2, 3},  // the rest of the line is ignored
      {"1,,3", ReadStatus::ok, 1, -1, 3},         // two commas: a null value
      {"1 , , 3", ReadStatus::ok, 1, -1, 3},
      {",2,3", ReadStatus::ok, -1, 2, 3},  // a comma first: the first value is null
      {"2*5 7", ReadStatus::ok, 5, 5, 7},
      {"2* 7", ReadStatus::ok, -1, -1, 7},  // r* alone: r null values
      {"3*4", ReadStatus::ok, 4, 4, 4},
      {"5*4", ReadStatus::ok, 4, 4, 4},
      {"1/", ReadStatus::ok, 1, -1, -1},  // a slash leaves the rest unchanged
      {"1, 2 / 3", ReadStatus::ok, 1, 2, -1},
      {"/", ReadStatus::ok, -1, -1, -1},
      {"+5 -6 007", ReadStatus::ok, 5, -6, 7},
      {"2147483647 -2147483648 0", ReadStatus::ok, 2147483647, -2147483647 - 1, 0},
      {"1 2", ReadStatus::error, 1, 2, -1},  // the lines end inside the read
      {"", ReadStatus::end_of_file, -1, -1, -1},
      {"   ", ReadStatus::end_of_file, -1, -1, -1},
      {"3.0 1 2", ReadStatus::error, -1, -1, -1},  // an integer takes no decimal point
      {"1 1e3 2", ReadStatus::error, 1, -1, -1},
      {"1 abc 2", ReadStatus::error, 1, -1, -1},
      {"1 '2' 3", ReadStatus::error, 1, -1, -1},
      {"2147483648 1 2", ReadStatus::error, -1, -1, -1},
      {"1 - 2", ReadStatus::error, 1, -1, -1},
      {"0*5 1 2", ReadStatus::error, -1, -1, -1},
  };
  for (const auto& c : cases) {
    int a = -1;
    int b = -1;
    int c3 = -1;
    EXPECT_EQ(parse_free_form(c.line, a, b, c3), c.status) << '"' << c.line << '"';
    EXPECT_EQ(a, c.a) << '"' << c.line << '"';
    EXPECT_EQ(b, c.b) << '"' << c.line << '"';
    EXPECT_EQ(c3, c.c) << '"' << c.line << '"';
  }
}

TEST(FreeForm, RealForms) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"1", 1.0},
      {"1.", 1.0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"+.5e+1", 5.0},
      {"1e3", 1000.0},
      {"1.5D2", 150.0},
      {"1.5d-2", 0.015},
      {"1.5Q2", 150.0},
      {"1.5+2", 150.0},  // exponent sign without a letter
      {"2.5-1", 0.25},
      {"-2.5E-01", -0.25},
      {"0.1", 0.1},
      {"3.14159265358979", 3.14159265358979},
      {"1e400", std::numeric_limits<double>::infinity()},
      {"-1e400", -std::numeric_limits<double>::infinity()},
      {"0.0001e310", 1e306},
      {"1e-400", 0.0},
      {"100000e-330", 0.0},
      {"Infinity", std::numeric_limits<double>::infinity()},
      {"-inf", -std::numeric_limits<double>::infinity()},
  };
  for (const auto& c : cases) {
    double x = -7;
    EXPECT_EQ(parse_free_form(c.text, x), ReadStatus::ok) << c.text;
    EXPECT_EQ(x, c.value) << c.text;
  }
  double x = -7;
  EXPECT_EQ(parse_free_form("-0", x), ReadStatus::ok);
  EXPECT_TRUE(x == 0 && std::signbit(x));
  EXPECT_EQ(parse_free_form("NaN", x), ReadStatus::ok);
  EXPECT_TRUE(std::isnan(x));

  for (const char* bad : {"1.5abc", "1.5e", "1.5e+", ".", "+", "e5", "1..5", "1.5e2.0", "abc"}) {
    double y = -7;
    EXPECT_EQ(parse_free_form(bad, y), ReadStatus::error) << bad;
    EXPECT_EQ(y, -7) << bad;
  }

  float f = 0;
  EXPECT_EQ(parse_free_form("0.1", f), ReadStatus::ok);
  EXPECT_EQ(f, 0.1f);  // rounded once, from the decimal text
}

// Plain decimals take a short way through the reader. Every double read must be the one a
// correctly rounding conversion (strtod) gives, at the edges of that way too: 2^53 as the
// digits, powers of ten beyond 10^22, more than 19 digits.
TEST(FreeForm, DecimalsReadAsCorrectlyRounded) {
  std::vector<std::string> texts = {
      "9007199254740992",
      "9007199254740993",
      "-9007199254740993e-5",
      "1e22",
      "1e23",
      "1.0E+022",
      "1e-22",
      "1e-23",
      "4.5e-22",
      "1234567890123456789",
      "12345678901234567890",
      "0.30000000000000004",
      "0.1",
      "-0.06651901",
      "123456.78901234",
      "7.e5",
      ".3e-7",
      "00000000000000000000001.5",
      "1.000000000000000000001",
      "9999999999999999e-10",
      "2.2250738585072011e-308",
      "4.9406564584124654e-324",
      "1.7976931348623157e308",
      "0.000000000000000000000000001",
  };
  // Random decimals of 1 to 21 digits, the point anywhere or absent, exponents from -40 to 40.
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 20000; ++i) {
    std::string text = random() % 3 == 0 ? "-" : "";
    const int digits = 1 + static_cast<int>(random() % 21);
    const int point = static_cast<int>(random() % (digits + 2));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    if (random() % 2 == 0)
      text += (random() % 2 ? "e" : "E") + std::to_string(static_cast<int>(random() % 81) - 40);
    texts.push_back(text);
  }
  // Blanks only between the numbers, and the list with its other separators.
  const auto lines = [](const std::string& t) {
    return std::array<std::string, 2>{"  " + t + "\t" + t + " ", t + " ," + t + "/"};
  };
  // strtod in the "C" locale, whatever locale the run has.
  const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", nullptr);
  for (const std::string& text : texts) {
    const auto expected = std::bit_cast<std::uint64_t>(::strtod_l(text.c_str(), nullptr, c_locale));
    for (const std::string& line : lines(text)) {
      double x = -7;
      double y = -7;
      ASSERT_EQ(parse_free_form(line, x, y), ReadStatus::ok) << line;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(x), expected) << line;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(y), expected) << line;
    }
    // The one-step conversion, where it takes the text, gives the same double.
    double plain = -7;
    if (read_plain_number("  " + text, plain)) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(plain), expected) << text;
    }
  }
  ::freelocale(c_locale);
}

// What a plain number must give, from std::from_chars alone: the blanks skipped, a '+' taken
// off (from_chars takes none), a digit or point first, the value within the double range, and
// after it the end, a blank or, for the last number of a line, a comma or slash.
struct PlainVerdict {
  bool taken = false;
  double value = 0;
  std::size_t end = 0;  // where the number ends, counted from the start of the text
};
PlainVerdict plain_reference(std::string_view text, bool last) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t i = 0;
  while (i < text.size() && blank(text[i])) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  if (i == text.size() || !(std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
    return {};
  double magnitude = 0;
  const auto [stop, ec] = std::from_chars(text.data() + i, text.data() + text.size(), magnitude);
  if (ec != std::errc()) return {};
  const std::size_t end = static_cast<std::size_t>(stop - text.data());
  if (end < text.size() && !blank(text[end]) && !(last && (text[end] == ',' || text[end] == '/')))
    return {};
  return {true, negative ? -magnitude : magnitude, end};
}

// Texts in the shapes the mesh, payout and fibre path files hold, and near them.
std::string random_number_text(std::mt19937_64& random) {
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto digits = [&](int n) {
    std::string d;
    for (int k = 0; k < n; ++k) d += static_cast<char>('0' + pick(10));
    return d;
  };
  const char* const signs[] = {"", "", "-", "+"};
  std::string text = signs[pick(4)];
  switch (pick(7)) {
    case 0: {  // an F field, w 10..20 and d 0..10, of a value of any size the field may hold
      const int width = 10 + pick(11);
      const int decimals = pick(11);
      const double magnitude = std::ldexp(static_cast<double>(random() >> 11), -53 + pick(40));
      char field[64];
      std::snprintf(field, sizeof field, "%*.*f", width, decimals, magnitude);
      std::string f = field;
      const std::size_t first = f.find_first_not_of(' ');
      text = f.substr(0, first) + text + f.substr(first);
      break;
    }
    case 1: {  // 15 to 19 digits, leading zeros and the point anywhere
      const int n = 15 + pick(5);
      std::string d = std::string(static_cast<std::size_t>(pick(3)), '0') + digits(n);
      d.insert(static_cast<std::size_t>(pick(static_cast<int>(d.size()) + 1)), ".");
      text += d;
      break;
    }
    case 2: {  // around 2^53, the point anywhere
      std::string d = std::to_string(9007199254740992ULL - 8 + random() % 17);
      d.insert(static_cast<std::size_t>(pick(static_cast<int>(d.size()) + 1)), ".");
      text += d;
      break;
    }
    case 3: {  // exponents E+-0..25, one to four exponent digits
      text += digits(1 + pick(9));
      if (pick(2) == 0) text += "." + digits(pick(10));
      text += pick(2) == 0 ? 'E' : 'e';
      text += signs[pick(4)];
      const std::string e = std::to_string(pick(26));
      text += std::string(static_cast<std::size_t>(pick(3)), '0') + e;
      break;
    }
    case 4: {  // a full double, as the mesh files write it
      char full[64];
      std::snprintf(full, sizeof full, "%.17g",
                    std::ldexp(static_cast<double>(random() >> 11), -60 + pick(70)));
      text += full;
      break;
    }
    case 5: {  // E, ES and G fields: "0.12500E+02", "1.0000000000000000E+000", "50.000000000000000"
      const double magnitude = std::ldexp(static_cast<double>(random() >> 11), -53 + pick(30) - 10);
      char field[64];
      switch (pick(4)) {
        case 0:
          text += "0." + digits(5) + (pick(2) == 0 ? "E+" : "E-") + digits(2);
          break;
        case 1:
          std::snprintf(field, sizeof field, "%.*E", 14 + pick(4), pick(4) == 0 ? 0.0 : magnitude);
          text += field;
          break;
        default:
          std::snprintf(field, sizeof field, "%.*f", 14 + pick(4), pick(4) == 0 ? 0.0 : magnitude);
          text += field;
          break;
      }
      break;
    }
    default: {  // malformed: the characters of numbers and separators in any order
      // ':' to '?' lie just above the digits, where a digit test by carry may err; bytes of 0x80
      // and above are negative as a char.
      static constexpr std::string_view kAlphabet = "0123456789012345.+-eEdD ,/\t*x:;<=>?\xfa\xff";
      for (int k = 1 + pick(14); k > 0; --k)
        text += kAlphabet[static_cast<std::size_t>(pick(kAlphabet.size()))];
      break;
    }
  }
  return text;
}

// The plain reader gives every value std::from_chars gives, bit for bit, and takes and refuses
// what from_chars does: random texts in the files' shapes, with blanks before and every kind of
// separator after.
TEST(FreeForm, PlainNumbersAsFromChars) {
  std::mt19937_64 random(20261216);
  const std::string_view before[] = {
      "",           " ",  "    ", "\t",     " \t  ",          "            ",
      "        \t", "\r", "\n",   " \r\n ", "  \r\n    \t  ", "\n\n\n\n\n\n\n\n\r"};
  const std::string_view after[] = {"",  " ",  "  12.5", "\t", ",",
                                    "/", " ,", "x",      "\r", "        1"};
  for (int i = 0; i < 30000; ++i) {
    const std::string number = random_number_text(random);
    const std::string text = std::string(before[random() % std::size(before)]) + number +
                             std::string(after[random() % std::size(after)]);
    for (const bool last : {false, true}) {
      const PlainVerdict expected = plain_reference(text, last);
      double value = -7;
      const char* const stop =
          free_form_detail::plain_number(text.data(), text.data() + text.size(), value, last);
      ASSERT_EQ(stop != nullptr, expected.taken) << '"' << text << "\" last " << last;
      if (!expected.taken) {
        EXPECT_EQ(value, -7) << text;
        continue;
      }
      EXPECT_EQ(static_cast<std::size_t>(stop - text.data()), expected.end) << text;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected.value))
          << '"' << text << '"';
    }
  }
}

// What a line read of count plain numbers must give, number by number from plain_reference: the
// values taken, how many, and where the last one ends (or the refused one begins its field).
struct PlainLineVerdict {
  std::vector<double> values;  // of the numbers taken, up to the first refused
  bool taken = false;          // all count of them
  std::size_t end = 0;         // where the last taken one ends
};
PlainLineVerdict plain_line_reference(std::string_view text, std::size_t count) {
  PlainLineVerdict verdict;
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const PlainVerdict one = plain_reference(text.substr(at), i + 1 == count);
    if (!one.taken) return verdict;
    verdict.values.push_back(one.value);
    at += one.end;
  }
  verdict.taken = true;
  verdict.end = at;
  return verdict;
}

// Reads count numbers of text in one call over values that start at a mark, and checks them
// against the reference: the verdict, where the read stops, each value taken bit for bit, and the
// refused number and those after it left unchanged.
void expect_line_as_from_chars(const std::string& text, std::size_t count) {
  constexpr double kMark = -7.25;
  const PlainLineVerdict expected = plain_line_reference(text, count);
  std::vector<double> values(count, kMark);
  const char* const stop =
      free_form_detail::plain_numbers(text.data(), text.data() + text.size(), values.data(), count);
  ASSERT_EQ(stop != nullptr, expected.taken) << '"' << text << "\" count " << count;
  if (expected.taken) {
    EXPECT_EQ(static_cast<std::size_t>(stop - text.data()), expected.end) << text;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (i < expected.values.size()) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(values[i]),
                std::bit_cast<std::uint64_t>(expected.values[i]))
          << '"' << text << "\" value " << i;
    } else {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(values[i]), std::bit_cast<std::uint64_t>(kMark))
          << '"' << text << "\" value " << i << " stored though refused";
    }
  }
}

// A line of numbers read in one call takes and refuses what std::from_chars does, number by
// number: a refused number in the middle of a line stops the read there, its value not stored.
TEST(FreeForm, PlainNumberLineAsFromChars) {
  const struct {
    const char* text;
    std::size_t count;
  } cases[] = {
      {"      10.00000000     49.95834722      2.49791736  0.12345678 -0.99875234  0.00000000", 6},
      {"         15.00000000         74.96876301         22.16591540         25.53742154", 4},
      {"  1.5  -2.25e3\t0.125", 3},
      {"+1.5 -0.0 0", 3},
      {"\t1.0\r2.0\n3.0", 3},
      {"      10.00000000     49.95834722x     2.49791736", 3},  // field-shaped, then a word
      {"      10.00000000,    49.95834722      2.49791736", 3},  // field-shaped, then a comma
      {"  0.12345678/ 0.5", 2},                                  // field-shaped, then a slash
      {"  1.12345678..5 0.5", 2},       // field-shaped, then a second point
      {"1.5x 2 3", 3},                  // a number running into a word
      {"1 2 1.5x 4", 4},                // the same in the middle of the line
      {"1 1..2 3", 3},                  // two points
      {"1 12345678901234567890 3", 3},  // a 20-digit run: past nineteen digits, read the long way
      {"1 123456789012345678901234.5 3", 3},  // longer still, with a fraction
      {"1 1e400 3", 3},                       // beyond the double range
      {"1 1e-400 3", 3},                      // below it
      {"1 2.5e22 3e23 4", 4},                 // powers past the exact ones
      {"1,2 3", 3},                           // a comma between: left to the list read
      {"1 2/3", 3},                           // a slash between
      {"1 2 3,", 3},                          // after the last number a comma ends it
      {"1 2 3/ junk", 3},                     // and so does a slash
      {"1 2 3x", 3},                          // but not a letter
      {"1 2", 3},                             // too few numbers
      {"", 1},                                // none
      {"   ", 2},                             // blanks only
      {"1 2 3 4 5", 3},                       // more than are read: the rest stays
      {"1.2345678901234567E+02 -9.8765432109876543E-03", 2},  // doubles written in full
      {"0.12345678901234567890 .5 5. -.5e-3", 4},             // long fraction, bare points
      {"1.5D2 3", 2},                                         // a Fortran exponent letter
      {"1.5+2 3", 2},                                         // an exponent without its letter
      {"- 1 2", 2},                                           // a sign alone
      {"1e5 1E-22 1e+022 9007199254740993", 4},               // 2^53 + 1 and exact powers
      {"00000000000000000000001.5 2", 2},                     // leading zeros past nineteen
      {"12345678 123456789.5 1234567890123456789 12345678901234567.8", 4},
  };
  for (const auto& c : cases) expect_line_as_from_chars(c.text, c.count);
}

// Random lines of the files' shapes, and malformed ones, read in one call: as from_chars reads
// them number by number.
TEST(FreeForm, RandomPlainNumberLinesAsFromChars) {
  std::mt19937_64 random(4820261216);
  const std::string_view between[] = {" ", "  ", "\t", "    ", " \r ", ",", "/", "x", ""};
  for (int i = 0; i < 20000; ++i) {
    const std::size_t count = 1 + random() % 10;
    std::string text;
    // Now and then one number fewer than are read, or one or two more.
    const std::size_t written = count + random() % 3 - (random() % 8 == 0 ? 1 : 0);
    for (std::size_t k = 0; k < written; ++k) {
      // Mostly blanks between, so that most lines read to their end.
      text += random() % 10 < 8 ? between[random() % 4] : between[random() % std::size(between)];
      text += random_number_text(random);
    }
    expect_line_as_from_chars(text, count);
  }
}

// Records of fixed fields, (3F16.8,3F12.8) and (5F20.8) as the payout files write them, of values
// near and far from zero: a line read of six or four of them gives each field's from_chars value;
// a Fortran form (1.5D2, 1.5+2, 1.5Q2) in a field reads as its E form.
TEST(FreeForm, FixedFieldRecordsAsFromChars) {
  std::mt19937_64 random(48);
  const auto field_value = [&](int width) {
    const double magnitude =
        std::ldexp(static_cast<double>(random() >> 11),
                   -53 - static_cast<int>(random() % 30) + (width == 12 ? 0 : 11));
    return random() % 2 == 0 ? magnitude : -magnitude;
  };
  // Fw.8 as the files write it: right-aligned, whatever the locale's decimal sign.
  const auto fixed_field = [](double value, int width) {
    char text[64];
    const char* end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 8).ptr;
    std::string field(text, static_cast<std::size_t>(end - text));
    if (static_cast<int>(field.size()) < width)
      field.insert(0, static_cast<std::size_t>(width) - field.size(), ' ');
    return field;
  };
  const auto exact = [](std::string_view field) {
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    double v = 0;
    std::from_chars(field.data(), field.data() + field.size(), v);
    return v;
  };
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::string> fields;
    std::string line1;
    for (int f = 0; f < 6; ++f) {
      const int width = f < 3 ? 16 : 12;
      fields.push_back(fixed_field(field_value(width), width));
      line1 += fields.back();
    }
    std::array<double, 6> v{};
    ASSERT_EQ(parse_free_form(line1, v[0], v[1], v[2], v[3], v[4], v[5]), ReadStatus::ok) << line1;
    for (int f = 0; f < 6; ++f)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(v[f]), std::bit_cast<std::uint64_t>(exact(fields[f])))
          << line1;

    std::string line2;
    fields.clear();
    for (int f = 0; f < 5; ++f) {
      fields.push_back(fixed_field(field_value(20), 20));
      line2 += fields.back();
    }
    std::array<double, 4> e{};
    ASSERT_EQ(parse_free_form(line2, e[0], e[1], e[2], e[3]), ReadStatus::ok) << line2;
    for (int f = 0; f < 4; ++f)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(e[f]), std::bit_cast<std::uint64_t>(exact(fields[f])))
          << line2;
  }
  // The Fortran exponent forms go the general way and give the E form's value.
  const char* const letters[] = {"D", "d", "Q", "q", ""};
  for (int i = 0; i < 2000; ++i) {
    const std::string mantissa =
        std::to_string(random() % 100000) + "." + std::to_string(random() % 100000000);
    const int exponent = static_cast<int>(random() % 51) - 25;
    const std::string sign = exponent < 0 ? "-" : "+";
    const std::string power = sign + std::to_string(std::abs(exponent));
    const std::string fortran = mantissa + letters[random() % std::size(letters)] + power;
    const std::string line = "   " + fortran + "    " + mantissa + "E" + power;
    double x = -7;
    double y = -7;
    ASSERT_EQ(parse_free_form(line, x, y), ReadStatus::ok) << line;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x),
              std::bit_cast<std::uint64_t>(exact(mantissa + "e" + power)))
        << line;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(y), std::bit_cast<std::uint64_t>(x)) << line;
  }
}

// A fixed field taken in one step: a plain decimal after blanks, nothing after it; anything else
// is left to the general readers (a three-digit exponent without its letter, asterisks, a power
// past 10^22).
TEST(FreeForm, PlainNumbersOfAField) {
  const struct {
    const char* text;
    bool taken;
    double value;
  } cases[] = {
      {"  0.10000E+02", true, 10}, {" -0.0000000", true, -0.0}, {"  0.1234567", true, 0.1234567},
      {"-1.5", true, -1.5},        {"  0.10000+101", false, 0}, {"***********", false, 0},
      {"  1.0 2.0", false, 0},     {"  1.0 ", false, 0},        {"   ", false, 0},
      {"  0.10000E+29", false, 0}, {"1,5", false, 0},
  };
  for (const auto& c : cases) {
    double value = -7;
    EXPECT_EQ(read_plain_number(c.text, value), c.taken) << c.text;
    if (c.taken) {
      EXPECT_EQ(value, c.value) << c.text;
      EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
    }
  }
}

// Reals next to separators, repeats and other forms follow the same list rules as integers.
TEST(FreeForm, RealsInLists) {
  const struct {
    const char* line;
    ReadStatus status;
    double a, b, c;
  } cases[] = {
      {"1.5,2.5 3.5", ReadStatus::ok, 1.5, 2.5, 3.5},
      {"1.5 , 2.5,3.5,", ReadStatus::ok, 1.5, 2.5, 3.5},
      {"2*1.5 7", ReadStatus::ok, 1.5, 1.5, 7},
      {"1.5/ 2 3", ReadStatus::ok, 1.5, -1, -1},
      {"1.5,,2.", ReadStatus::ok, 1.5, -1, 2},
      {"1.5+2 1e1 -2.5D-1", ReadStatus::ok, 150, 10, -0.25},
      {"1.5\t2.5\r", ReadStatus::error, 1.5, 2.5, -1},
      {"1.5*2 1 1", ReadStatus::error, -1, -1, -1},
      {"1 1.5e2x 1", ReadStatus::error, 1, -1, -1},
      {"1 2 1.5'x'", ReadStatus::error, 1, 2, -1},
      {"1 2 3.5.5", ReadStatus::error, 1, 2, -1},
  };
  for (const auto& c : cases) {
    double a = -1;
    double b = -1;
    double c3 = -1;
    EXPECT_EQ(parse_free_form(c.line, a, b, c3), c.status) << '"' << c.line << '"';
    EXPECT_EQ(a, c.a) << '"' << c.line << '"';
    EXPECT_EQ(b, c.b) << '"' << c.line << '"';
    EXPECT_EQ(c3, c.c) << '"' << c.line << '"';
  }
  // A plain decimal read into another kind of variable is taken as its text.
  int n = -1;
  float f = 0;
  std::string s;
  EXPECT_EQ(parse_free_form("2.5 0.1 1e3", s, f, n), ReadStatus::error);
  EXPECT_EQ(s, "2.5");
  EXPECT_EQ(f, 0.1f);
  EXPECT_EQ(n, -1);
}

TEST(FreeForm, Texts) {
  std::string s = "#";
  int n = -1;
  EXPECT_EQ(parse_free_form("abc def", s), ReadStatus::ok);
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(parse_free_form("ab,5", s, n), ReadStatus::ok);
  EXPECT_EQ(s, "ab");
  EXPECT_EQ(n, 5);
  EXPECT_EQ(parse_free_form("x/ 9", s, n), ReadStatus::ok);
  EXPECT_EQ(s, "x");
  EXPECT_EQ(n, 5);
  EXPECT_EQ(parse_free_form("'a b, c/d' 6", s, n), ReadStatus::ok);
  EXPECT_EQ(s, "a b, c/d");
  EXPECT_EQ(n, 6);
  EXPECT_EQ(parse_free_form("\"it's\" 'it''s'", s, s), ReadStatus::ok);
  EXPECT_EQ(s, "it's");
  EXPECT_EQ(parse_free_form("''", s), ReadStatus::ok);
  EXPECT_EQ(s, "");
  EXPECT_EQ(parse_free_form("12 3", s, n), ReadStatus::ok);
  EXPECT_EQ(s, "12");
  EXPECT_EQ(parse_free_form("2*'xy' 7", s, s, n), ReadStatus::ok);
  EXPECT_EQ(s, "xy");
  EXPECT_EQ(n, 7);

  s = "#";
  EXPECT_EQ(parse_free_form("'ab'cd 5", s, n), ReadStatus::error);  // no separator after quote
  EXPECT_EQ(s, "#");
  EXPECT_EQ(parse_free_form("'open", s), ReadStatus::error);
  EXPECT_EQ(parse_free_form("3*ab", s, n), ReadStatus::error);  // the repeat also reaches n
  EXPECT_EQ(s, "ab");
}

// A read of one line takes short ways where the line holds only numbers (the records of the
// payout, fibre path and mesh files); whatever the line holds, it ends as the list read over the
// same line ends, with the very same values in the very same variables.
TEST(FreeForm, OneLineReadEndsAsTheListRead) {
  std::vector<std::string> lines = {
      // mesh node lines: a number, then reals of 17 digits, too many for a 53-bit integer
      "1 1.0000000000000000E+000 -2.3456789012345678E-003 9.9999999999999999E+307",
      "    42   9.9999999999999999E-308  0.0000000000000000E+000 -0.0000000000000000E+000",
      "7 1.7976931348623159E+308 1 2",  // beyond the double range: infinity
      "7 2.4703282292062328E-324 1 2",  // below half the least subnormal: zero
      "7 123456789012345678901.5 0.30000000000000004 1",
      "7 1.5E+0000000000000000000001 1 2",
      // integers at and past the edges of an int, signs, other forms
      "-2147483648 1 2 3",
      "2147483647 1 2 3",
      "2147483648 1 2 3",
      "+7 +.5e1 5. -.5e-3",
      "- 1 2 3",
      "7.0 1 2 3",
      "1e3 1 2 3",
      "007 1.5D2 1.5Q2 1.5+2",
      "7 2.5-1 1 2",
      "7 inf nan -Infinity",
      "7 0x10 1 2",
      "7 1.5e 2 3",
      "7 1.5e+ 2 3",
      "7 1.5x 2 3",
      "7 1..5 2 3",
      // separators, repeats, texts, too few values, what follows the last
      "7,1.5,2.5,3.5",
      "7 , 1.5 ,2.5, 3.5,",
      "7\t1.5\t2.5\t3.5\r",
      "7 1.5 2.5 3.5/",
      "7 1.5/ 2.5 3.5",
      "7 1.5 2.5 3.5 more words",
      "7 1.5 2.5 3.5x",
      "7 1.5 2.5",
      "7 1.5 2.5 3.5 4.5",
      "7 1.5 2.5 3.5 4.5 5.5",
      "7 1.5 2.5 3.5 ,4.5",
      "7 1.5 2.5 3.5 4.5,",
      "7 1.5 2.5 3.5 4.5/",
      "7 1.5 2.5 3.5\t4.5\r",
      "2*7 1 2",
      "7 2*1.5 3",
      "7 3* 1",
      "7 '1.5' 2 3",
      "",
      "   ",
  };
  // Node lines as the mesh writer writes them, and lines of doubles of every length.
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<double> coordinate(-1e4, 1e4);
  for (int i = 0; i < 2000; ++i) {
    char text[160];
    std::snprintf(text, sizeof text, "%d %24.16E %24.16E %24.16E",
                  static_cast<int>(random() % 2000000) - 1000000, coordinate(random),
                  coordinate(random), coordinate(random));
    lines.push_back(text);
    std::snprintf(text, sizeof text, "%.*g %.17g %.9g %.17e", static_cast<int>(random() % 20) + 1,
                  coordinate(random),
                  std::ldexp(coordinate(random), -1000 + static_cast<int>(random() % 2000)),
                  coordinate(random), coordinate(random));
    lines.push_back(text);
    std::snprintf(text, sizeof text, "%d %24.16E %24.16E %24.16E %24.16E%s",
                  static_cast<int>(random() % 2000000), coordinate(random), coordinate(random),
                  coordinate(random), coordinate(random),
                  i % 3 == 0   ? ""
                  : i % 3 == 1 ? " x"
                               : "/");
    lines.push_back(text);
  }
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  for (const std::string& line : lines) {
    int n = -1;
    double a = -1, b = -1, c = -1;
    const ReadStatus status = parse_free_form(line, n, a, b, c);
    int listed_n = -1;
    double listed_a = -1, listed_b = -1, listed_c = -1;
    TextLines alone(line);
    const ReadStatus listed = FreeFormReader(alone).read(listed_n, listed_a, listed_b, listed_c);
    EXPECT_EQ(status, listed) << line;
    EXPECT_EQ(n, listed_n) << line;
    EXPECT_EQ(bits(a), bits(listed_a)) << line;
    EXPECT_EQ(bits(b), bits(listed_b)) << line;
    EXPECT_EQ(bits(c), bits(listed_c)) << line;

    // The same read telling whether it took the plain way: the same end and values.
    int plain_n = -1;
    double plain_a = -1, plain_b = -1, plain_c = -1;
    bool plain = false;
    EXPECT_EQ(parse_free_form_numbers(line, plain, plain_n, plain_a, plain_b, plain_c), listed)
        << line;
    EXPECT_EQ(plain_n, listed_n) << line;
    EXPECT_EQ(bits(plain_a), bits(listed_a)) << line;
    EXPECT_EQ(bits(plain_b), bits(listed_b)) << line;
    EXPECT_EQ(bits(plain_c), bits(listed_c)) << line;

    std::array<double, 4> d{-1, -1, -1, -1};
    const ReadStatus reals = parse_free_form(line, d[0], d[1], d[2], d[3]);
    std::array<double, 4> listed_d{-1, -1, -1, -1};
    TextLines again(line);
    EXPECT_EQ(reals, FreeFormReader(again).read(listed_d[0], listed_d[1], listed_d[2], listed_d[3]))
        << line;
    for (std::size_t k = 0; k < d.size(); ++k) EXPECT_EQ(bits(d[k]), bits(listed_d[k])) << line;

    // A mesh node line with its value: a number and four reals.
    int node = -1;
    std::array<double, 4> e{-1, -1, -1, -1};
    const ReadStatus with_value = parse_free_form(line, node, e[0], e[1], e[2], e[3]);
    int listed_node = -1;
    std::array<double, 4> listed_e{-1, -1, -1, -1};
    TextLines once_more(line);
    EXPECT_EQ(with_value, FreeFormReader(once_more).read(listed_node, listed_e[0], listed_e[1],
                                                         listed_e[2], listed_e[3]))
        << line;
    EXPECT_EQ(node, listed_node) << line;
    for (std::size_t k = 0; k < e.size(); ++k) EXPECT_EQ(bits(e[k]), bits(listed_e[k])) << line;
  }
}

// A line tells whether its numbers stood plain with blanks between, so that no null value, slash
// or repeat can have left one out; whatever follows the last number needed does not count.
TEST(FreeForm, NumbersTellWhetherTheLineWasPlain) {
  const struct {
    const char* line;
    ReadStatus status;
    bool plain;
  } cases[] = {
      {"7 1.5 2.5", ReadStatus::ok, true},          {"  7\t1.5   2.5\r", ReadStatus::ok, true},
      {"7 1.5 2.5 ,, 3*7 /", ReadStatus::ok, true}, {"7 1.5 2.5,", ReadStatus::ok, true},
      {"7,1.5,2.5", ReadStatus::ok, false},         {"7 ,, 2.5", ReadStatus::ok, false},
      {"7 2*1.5", ReadStatus::ok, false},           {"7 1.5 /", ReadStatus::ok, false},
      {"7 1.5D0 2.5", ReadStatus::ok, false},       {"7 1.5", ReadStatus::error, false},
      {"7 x 2.5", ReadStatus::error, false},        {"", ReadStatus::end_of_file, false},
  };
  for (const auto& c : cases) {
    int n = -1;
    double a = -1, b = -1;
    bool plain = !c.plain;
    EXPECT_EQ(parse_free_form_numbers(c.line, plain, n, a, b), c.status) << c.line;
    EXPECT_EQ(plain, c.plain) << c.line;
    if (c.status == ReadStatus::ok) {
      EXPECT_EQ(n, 7) << c.line;
    }
  }
}

TEST(FreeForm, ReadContinuesOverLinesAndIgnoresTheRestOfTheLast) {
  TextLines lines(
      "1 2\r\n"
      "\r\n"
      "3 4 5\r\n"
      "6,\n"
      ",8\n"
      "'two\n"
      "lines' 9\n"
      "10");
  FreeFormReader reader(lines);
  int a = 0, b = 0, c = 0;
  ASSERT_EQ(reader.read(a, b, c), ReadStatus::ok);  // the blank line is only a separator
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(lines.line_number(), 3u);

  a = b = c = -1;
  ASSERT_EQ(reader.read(a, b, c), ReadStatus::ok);  // 4 and 5 were dropped with their line
  EXPECT_EQ(a, 6);
  EXPECT_EQ(b, -1);  // a comma after a line-ending separator is a null value
  EXPECT_EQ(c, 8);

  std::string text;
  ASSERT_EQ(reader.read(text, a), ReadStatus::ok);
  EXPECT_EQ(text, "twolines");  // a quoted text joins its lines with nothing between
  EXPECT_EQ(a, 9);

  ASSERT_EQ(reader.read(a, b), ReadStatus::error);  // the file ends inside the read
  EXPECT_EQ(a, 10);
  EXPECT_EQ(reader.read(a), ReadStatus::end_of_file);
}

TEST(FreeForm, EndOfFileOnlyBeforeAnyValue) {
  TextLines blank_lines("  \n\n\t\n");
  FreeFormReader blank_reader(blank_lines);
  int n = -1;
  EXPECT_EQ(blank_reader.read(n), ReadStatus::end_of_file);

  TextLines null_then_end(",\n");
  FreeFormReader null_reader(null_then_end);
  EXPECT_EQ(null_reader.read(n, n), ReadStatus::error);

  TextLines empty("");
  FreeFormReader empty_reader(empty);
  EXPECT_EQ(empty_reader.read(), ReadStatus::end_of_file);
}

// A file reader mixes whole-line reads with free-form reads on the same source.
TEST(FreeForm, KeepsNoLineBetweenReads) {
  TextLines lines("3 7.5\nTITLE LINE\n4\n5\n");
  FreeFormReader reader(lines);
  int count = 0;
  double scale = 0;
  ASSERT_EQ(reader.read(count, scale), ReadStatus::ok);
  EXPECT_EQ(lines.next_line(), "TITLE LINE");
  ASSERT_EQ(reader.read(), ReadStatus::ok);  // no variable: skips one line
  ASSERT_EQ(reader.read(count), ReadStatus::ok);
  EXPECT_EQ(count, 5);
}

TEST(FreeForm, StreamLinesDropCarriageReturns) {
  std::istringstream in("1 2\r\nlast\r\n");
  StreamLines lines(in);
  FreeFormReader reader(lines);
  long long a = 0;
  std::string word;
  ASSERT_EQ(reader.read(a), ReadStatus::ok);
  EXPECT_EQ(a, 1);
  ASSERT_EQ(reader.read(word), ReadStatus::ok);
  EXPECT_EQ(word, "last");
  EXPECT_EQ(lines.line_number(), 2u);
  EXPECT_EQ(reader.read(word), ReadStatus::end_of_file);
}

TEST(FreeForm, TextLinesSplitting) {
  TextLines lines("a\r\n\nb");
  EXPECT_EQ(lines.next_line(), "a");
  EXPECT_EQ(lines.next_line(), "");
  EXPECT_EQ(lines.next_line(), "b");
  EXPECT_EQ(lines.next_line(), std::nullopt);
  TextLines trailing("a\n");
  EXPECT_EQ(trailing.next_line(), "a");
  EXPECT_EQ(trailing.next_line(), std::nullopt);
}

}  // namespace
}  // namespace wyndra
