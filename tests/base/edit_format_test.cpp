#include "base/edit_format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "base/free_form.h"
#include "base/rounding.h"

#ifndef WYNDRA_TEST_DATA_DIR
#define WYNDRA_TEST_DATA_DIR "tests/data"
#endif

namespace wyndra {
namespace {

static_assert(std::is_trivially_copyable_v<FormatValue>);

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// The records of a write, each between brackets, as the golden file holds them.
std::string bracketed_records(std::string_view out) {
  std::string result;
  for (const std::string& record : split(out, '\n')) result += "[" + record + "]";
  return result;
}

// Each line of the golden file: format, kinds, values separated by '|', and what gfortran wrote
// (see make_golden.f90 beside it).
TEST(EditFormatGolden, WritesWhatGfortranWrites) {
  const std::string path = std::string(WYNDRA_TEST_DATA_DIR) + "/format/gfortran_golden.txt";
  std::ifstream in(path);
  ASSERT_TRUE(in) << "cannot open " << path;
  std::string line;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    const std::vector<std::string> fields = split(line, '\t');
    ASSERT_EQ(fields.size(), 4u) << "golden line " << line_number;
    const std::string& format = fields[0];
    const std::string& kinds = fields[1];
    const std::vector<std::string> texts =
        kinds == "-" ? std::vector<std::string>{} : split(fields[2], '|');
    ASSERT_EQ(texts.size(), kinds == "-" ? 0u : kinds.size()) << "golden line " << line_number;

    std::vector<FormatValue> values;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string& text = texts[i];
      if (kinds[i] == 'i') {
        long long v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        values.emplace_back(v);
      } else if (kinds[i] == 'r') {
        double v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        values.emplace_back(v);
      } else {
        values.emplace_back(std::string_view(text));
      }
    }

    const std::optional<EditFormat> compiled = EditFormat::compile(format);
    std::string out;
    const std::string written =
        compiled && compiled->write(out, values) ? bracketed_records(out) : "ERROR";
    EXPECT_EQ(written, fields[3]) << "golden line " << line_number << ": " << format << " with "
                                  << fields[2];
  }
  EXPECT_GT(line_number, 0) << path << " is empty";
}

TEST(EditFormat, OneShotHelpers) {
  EXPECT_EQ(format_int("(I4)", 42), "  42");
  EXPECT_EQ(format_int("(I0)", 42), "42");
  EXPECT_EQ(format_int("(I3)", 12345), "***");
  EXPECT_EQ(format_real("(F0.2)", 3.14159), "3.14");
  EXPECT_EQ(format_real("(f10.3)", 12.5), "    12.500");
  EXPECT_EQ(format_real("(F5.1)", 123456.0), "*****");
  EXPECT_EQ(format_text("(A5)", "ab"), "   ab");
  EXPECT_EQ(format_values("(I3,F5.1,1X,A)", {5, 2.5, "mm"}), "  5  2.5 mm");

  EXPECT_EQ(format_int("(EDIT ME)", 1), std::nullopt);
  EXPECT_EQ(format_int("(F10.3)", 1), std::nullopt);
  EXPECT_EQ(format_real("(I4)", 1.0), std::nullopt);
  EXPECT_EQ(format_text("(G0)", "x"), "x");
}

// A value in a message: fixed while it is short, and a huge one in exponent
// form with the significant digits the decimals give.
TEST(EditFormat, ReadableRealsStayShort) {
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {3.0, 4, "3.0000"},     {-251.0, 4, "-251.0000"}, {999999999.0, 2, "999999999.00"},
      {1e9, 4, "1.0000E+09"}, {1e31, 4, "1.0000E+31"},  {-2.5e300, 2, "-2.50E+300"},
      {infinity, 4, "Inf"},   {-infinity, 4, "-Inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(readable_real(c.value, c.decimals), c.text) << c.value;
  EXPECT_EQ(readable_real(std::nan(""), 4), "NaN");
}

TEST(EditFormat, ConvenienceCallTakesMixedArguments) {
  const std::optional<EditFormat> format = EditFormat::compile("(I5,2F8.3,1X,A,1X,I0)");
  ASSERT_TRUE(format);
  std::string out;
  const std::string name = "ring";
  ASSERT_TRUE((*format)(out, 7, 1.5f, -2.25, name, 123456789012LL));
  EXPECT_EQ(out, "    7   1.500  -2.250 ring 123456789012");
}

// Column positions count from where this write starts, not from the start of the buffer.
TEST(EditFormat, AppendsAndTabsWithinItsOwnRecord) {
  const std::optional<EditFormat> format = EditFormat::compile("(T3,A,T1,A/T2,I1)");
  ASSERT_TRUE(format);
  std::string out = "head:";
  ASSERT_TRUE((*format)(out, "abc", "X", 5));
  EXPECT_EQ(out, "head:X abc\n 5");
}

TEST(EditFormat, FailedWriteLeavesTheOutputAsItWas) {
  std::string out = "keep";
  const std::optional<EditFormat> mismatch = EditFormat::compile("(I2,'-',F5.1)");
  ASSERT_TRUE(mismatch);
  EXPECT_FALSE((*mismatch)(out, 1, 2));
  EXPECT_EQ(out, "keep");

  const std::optional<EditFormat> no_data = EditFormat::compile("('x')");
  ASSERT_TRUE(no_data);
  EXPECT_FALSE((*no_data)(out, 1));
  EXPECT_EQ(out, "keep");
}

// Sign control set by one write does not carry into the next.
TEST(EditFormat, CompiledFormatKeepsNoStateBetweenWrites) {
  const std::optional<EditFormat> format = EditFormat::compile("(I3,SP,I3)");
  ASSERT_TRUE(format);
  for (int round = 0; round < 2; ++round) {
    std::string out;
    ASSERT_TRUE((*format)(out, 1, 2));
    EXPECT_EQ(out, "  1 +2");
  }
}

TEST(EditFormat, RunawayFormatsFailInsteadOfExhaustingMemory) {
  std::string out;
  const std::optional<EditFormat> records = EditFormat::compile("(999999999(999999999/))");
  ASSERT_TRUE(records);
  EXPECT_FALSE(records->write(out, {}));
  const std::optional<EditFormat> wide = EditFormat::compile("(999999999(9999X,'x'),I1)");
  ASSERT_TRUE(wide);
  EXPECT_FALSE((*wide)(out, 1));
  EXPECT_TRUE(out.empty());
}

// The digits of F and ES must be those of std::to_chars (exact rounding of the binary value, ties
// to even) for every magnitude and digit count, including where the integer fast path hands over
// to the general one.
TEST(EditFormat, DigitsAgreeWithToCharsAcrossMagnitudes) {
  std::mt19937_64 random(20240601);
  std::uniform_int_distribution<int> decimals(0, 20);
  std::uniform_int_distribution<int> binary_exponent(-90, 90);
  for (int i = 0; i < 10000; ++i) {
    double x = 0;
    switch (i % 4) {
      case 0: {  // any finite bit pattern
        const std::uint64_t bits = random();
        std::memcpy(&x, &bits, sizeof x);
        if (!std::isfinite(x)) continue;
        break;
      }
      case 1:  // a random mantissa at a modest binary exponent
        x = std::ldexp(static_cast<double>(random() >> 11), binary_exponent(random) - 52);
        break;
      case 2:  // exact halves such as 0.125, ties of the decimal rounding
        x = std::ldexp(static_cast<double>(random() % 100000) + 0.5, -(i % 12));
        break;
      default:  // near 2^64 / 10^d, where the scaled value stops fitting in 64 bits
        x = std::ldexp(1.0, 64) / std::pow(10.0, static_cast<double>(i % 20)) *
            (1.0 + static_cast<double>(random() % 2001 - 1000) * 1e-6);
        break;
    }
    if (random() & 1) x = -x;
    const int d = decimals(random);
    const std::string digits = std::to_string(d);
    char buf[800];

    if (std::fabs(x) < 1e30) {
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, d);
      std::string expected(buf, end);
      if (d == 0) expected += '.';
      const std::optional<std::string> written = format_real("(F0." + digits + ")", x);
      ASSERT_TRUE(written);
      // F0 drops the zero before the point of a value below one.
      std::string reference = expected;
      const std::size_t zero = reference[0] == '-' ? 1 : 0;
      if (d > 0 && reference.compare(zero, 2, "0.") == 0) reference.erase(zero, 1);
      EXPECT_EQ(*written, reference) << x << " with " << d << " decimals";
    }

    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, d);
    const std::string scientific(buf, end);  // d.ddde+XX
    const std::size_t e = scientific.find('e');
    std::string exponent = scientific.substr(e + 2);
    exponent.insert(0, 3 - exponent.size(), '0');
    const std::string expected =
        scientific.substr(0, e) + (d == 0 ? "." : "") + "E" + scientific[e + 1] + exponent;
    const std::optional<std::string> written = format_real("(ES40." + digits + "E3)", x);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->substr(written->find_first_not_of(' ')), expected) << x;
  }
}

// Large values reach the digits by dividing by a power of ten; an exact tie there goes to the
// even digit, while the nearest doubles on either side of it round as their own value says.
// 1.25e20 and 1.35e20 are exact doubles above 2^64.
TEST(EditFormat, ExactTiesOfLargeValuesGoToTheEvenDigit) {
  const struct {
    double value;
    const char* format;
    const char* written;
  } cases[] = {
      {125.0, "(E10.2)", "  0.12E+03"},
      {135.0, "(E10.2)", "  0.14E+03"},
      {std::nextafter(125.0, 200.0), "(E10.2)", "  0.13E+03"},
      {std::nextafter(135.0, 0.0), "(E10.2)", "  0.13E+03"},
      {123455.0, "(E13.5)", "  0.12346E+06"},
      {123465.0, "(E13.5)", "  0.12346E+06"},
      {-123455.0, "(E13.5)", " -0.12346E+06"},
      {1.25e20, "(E10.2)", "  0.12E+21"},
      {1.35e20, "(E10.2)", "  0.14E+21"},
      {std::nextafter(1.25e20, 2e20), "(E10.2)", "  0.13E+21"},
      {std::nextafter(1.35e20, 0.0), "(E10.2)", "  0.13E+21"},
      {1.25e20, "(ES9.1)", "  1.2E+20"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_real(c.format, c.value), c.written) << c.value << " under " << c.format;
  }
}

// The values kept in place of a written record's text must be the very doubles its text reads
// back as: each short way is held against writing under E and G0.d and reading the text.
TEST(EditFormat, ReadBackWithoutTextIsTheWrittenTextRead) {
  std::mt19937_64 random(20261216);
  std::uniform_int_distribution<int> digit_count(1, 17);
  std::uniform_int_distribution<int> binary_exponent(-70, 70);
  const double specials[] = {0.0,
                             -0.0,
                             1.0,
                             0.1,
                             0.09999999996,
                             0.099999995,
                             0.0999999949,
                             1.03125,
                             99999.5,
                             9.99995,
                             1024.125,
                             1e-20,
                             1e22,
                             1e300,
                             4.9e-324,
                             0.5,
                             1e5,
                             123456789.0,
                             7.450580596923828e-09};
  auto read_text = [](const std::string& text) {
    double value = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(parse_free_form(text, value), ReadStatus::ok) << text;
    return value;
  };
  auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  int short_ways = 0;
  for (int i = 0; i < 40000; ++i) {
    double x = 0;
    if (i < static_cast<int>(std::size(specials))) {
      x = specials[i];
    } else if (i % 3 == 0) {
      x = std::ldexp(static_cast<double>(random() >> 11), binary_exponent(random) - 52);
    } else if (i % 3 == 1) {  // exact halves: ties of the decimal rounding
      x = std::ldexp(static_cast<double>(random() % 2000000) + 0.5, -(i % 14));
    } else {  // just below powers of ten, where a rounding carries
      x = std::pow(10.0, static_cast<double>(i % 30 - 12)) *
          (1.0 - static_cast<double>(random() % 100) * 1e-9);
    }
    if (random() & 1) x = -x;
    const int d = digit_count(random);
    const std::string digits = std::to_string(d);
    if (const auto e = exponent_read_back(x, d)) {
      ++short_ways;
      const double text_value = read_text(format_real("(E40." + digits + ")", x).value());
      EXPECT_TRUE(same(*e, text_value)) << x << " E with " << d << " digits: " << *e;
    }
    if (const auto g = general_read_back(x, d)) {
      const double text_value = read_text(format_real("(G0." + digits + ")", x).value());
      EXPECT_TRUE(same(*g, text_value)) << x << " G0 with " << d << " digits: " << *g;
    }
    if (const auto g0 = general_read_back(x, 0)) {
      EXPECT_TRUE(same(*g0, read_text(format_real("(G0)", x).value()))) << x;
    }
  }
  // The short ways are taken for the usual magnitudes, not only refused.
  EXPECT_GT(short_ways, 20000);
  for (const double x :
       {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_FALSE(exponent_read_back(x, 5));
    EXPECT_FALSE(general_read_back(x, 7));
    EXPECT_FALSE(general_read_back(x, 0));
  }
}

TEST(Rounding, HalvesGoAwayFromZero) {
  const struct {
    double x;
    long long expected;
  } cases[] = {
      {2.5, 3},
      {-2.5, -3},
      {0.5, 1},
      {-0.5, -1},
      {1.4999999999999998, 1},
      {0.49999999999999994, 0},  // x + 0.5 rounds up to 1.0 in double arithmetic
      {-0.49999999999999994, 0},
      {4503599627370497.0, 4503599627370497},  // beyond 2^52 every double is an integer
      {4503599627370495.5, 4503599627370496},  // the last halves below 2^52
      {-4503599627370495.5, -4503599627370496},
      {9223372036854774784.0, 9223372036854774784},  // the largest double below 2^63
      {-9223372036854775808.0, LLONG_MIN},
      {-0.0, 0},
      {4.9e-324, 0},
      {1e300, LLONG_MAX},
      {-1e300, LLONG_MIN},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(round_half_away(c.x), c.expected) << c.x;
  EXPECT_EQ(nint(-7.5), -8);
  EXPECT_EQ(nint(3e9), INT_MAX);
  EXPECT_EQ(nint(-3e9), INT_MIN);
}

// nint takes a short way inside int and the long way near and beyond its limits: both give
// Fortran's NINT, clamped to int.
TEST(Rounding, NintAtTheEdgesOfInt) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double x;
    int expected;
  } cases[] = {
      {0.5, 1},
      {-0.5, -1},
      {2.5, 3},
      {-2.5, -3},
      {0.49999999999999994, 0},
      {-0.49999999999999994, 0},
      {-0.0, 0},
      {1234567.4999999998, 1234567},
      {-1234567.5, -1234568},
      {2147483646.4, 2147483646},
      {2147483646.5, 2147483647},
      {2147483646.9999998, 2147483647},
      {2147483647.0, INT_MAX},
      {2147483647.5, INT_MAX},
      {2147483648.0, INT_MAX},
      {-2147483646.5, -2147483647},
      {-2147483647.0, -2147483647},
      {-2147483647.5, INT_MIN},
      {-2147483648.0, INT_MIN},
      {-2147483648.5, INT_MIN},
      {1e300, INT_MAX},
      {-1e300, INT_MIN},
      {inf, INT_MAX},
      {-inf, INT_MIN},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(nint(c.x), c.expected) << c.x;
}

}  // namespace
}  // namespace wyndra
