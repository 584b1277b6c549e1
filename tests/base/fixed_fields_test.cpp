#include "base/fixed_fields.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../support/numbers.h"

namespace wyndra {
namespace {

// Fields read as a Fortran edit format reads them (blanks ignored, implied
// decimals, the exponent forms); nullopt where the field holds no number.
TEST(FixedFields, RealFieldsReadAsFortranReadsThem) {
  const struct {
    const char* record;
    int column, width, decimals;
    std::optional<double> value;
  } cases[] = {
      {"  0.12345E+03", 1, 13, 5, 123.45},
      {" -0.12345E-03", 1, 13, 5, -0.00012345},
      {"  0.12345e+03 -0.50000E+01", 14, 13, 5, -5.0},
      {"+1.5", 1, 4, 0, 1.5},
      {"1.5  ", 1, 5, 0, 1.5},
      {"1 .5", 1, 4, 0, 1.5},
      {" 1.5 E 3 ", 1, 9, 0, 1500.0},
      {"\t1.5", 1, 4, 0, 1.5},
      {"-.5E1", 1, 5, 0, -5.0},
      {"5.E1", 1, 4, 0, 50.0},
      {"12345", 1, 5, 2, 123.45},
      {"12345E1", 1, 7, 2, 1234.5},
      {"-12345", 1, 6, 5, -0.12345},
      {"1.5D2", 1, 5, 0, 150.0},
      {"1.5d-2", 1, 6, 0, 0.015},
      {"1.5+2", 1, 5, 0, 150.0},
      {"1.5-2", 1, 5, 0, 0.015},
      {"1.5E+0000000000000000000001", 1, 27, 0, 15.0},
      {"1.5E-0002", 1, 9, 0, 0.015},
      {"     ", 1, 5, 2, 0.0},
      {"1.5", 10, 5, 2, 0.0},  // past the end of the record
      {"1.5E", 1, 4, 0, std::nullopt},
      {"1.5E+", 1, 5, 0, std::nullopt},
      {".", 1, 1, 0, std::nullopt},
      {"-", 1, 1, 0, std::nullopt},
      {"- .", 1, 3, 0, std::nullopt},
      {"1.5x", 1, 4, 0, std::nullopt},
      {"1.5.2", 1, 5, 0, std::nullopt},
      {"1.5E2.", 1, 6, 0, std::nullopt},
      {"--1.5", 1, 5, 0, std::nullopt},
      {"0x1.5", 1, 5, 0, std::nullopt},
      {"inf", 1, 3, 0, std::nullopt},
      {"0.0E+99999999999999999999", 1, 25, 0, std::nullopt},
      {"1.0E400", 1, 7, 0, std::nullopt},
      {" 1.5", 1, 65, 0, std::nullopt},  // wider than any field
  };
  for (const auto& c : cases) {
    const std::optional<double> value = read_real_field(c.record, c.column, c.width, c.decimals);
    EXPECT_EQ(value, c.value) << '"' << c.record << "\" column " << c.column;
  }
  const std::optional<double> negative_zero = read_real_field(" -0.00000E+00", 1, 13, 5);
  ASSERT_TRUE(negative_zero);
  EXPECT_TRUE(*negative_zero == 0 && std::signbit(*negative_zero));
}

// A field as the writers write it reads as the correctly rounded value of its
// text, and as the same field with blanks inside it, which Fortran ignores.
TEST(FixedFields, WrittenRealsReadAsTheirTextWithOrWithoutInnerBlanks) {
  std::vector<std::string> fields = {"  0.12345E+03",           "-0.99999E+308",
                                     " 0.30000000000000004",    "9007199254740993.",
                                     "123456789012345678901.5", "-2.4703282292062328E-323"};
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  for (int i = 0; i < 5000; ++i) {
    const double x = std::ldexp(mantissa(random), static_cast<int>(random() % 200) - 100);
    fields.push_back(testing::exponent(x, 5, 13));
    const std::string es = testing::exponent(x, 16, 24);
    fields.push_back(es);
    // ES24.16E3 as the mesh files write it, and nineteen digits, the most a field converts
    // without std::from_chars.
    fields.push_back(es.substr(1, es.size() - 3) + "0" + es.substr(es.size() - 2));
    fields.push_back(testing::exponent(x, 18, 26));
    fields.push_back(testing::fixed(x, 8, 20));
    const std::string g = testing::general(x, 1 + static_cast<int>(random() % 19));
    if (g.find('.') != std::string::npos) fields.push_back(g);
  }
  const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", nullptr);
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  for (const std::string& field : fields) {
    const int width = static_cast<int>(field.size());
    const std::optional<double> value = read_real_field(field, 1, width, 5);
    ASSERT_TRUE(value) << field;
    EXPECT_EQ(bits(*value), bits(::strtod_l(field.c_str(), nullptr, c_locale))) << field;
    // A blank after the first digit, the field one wider.
    std::string spread = field;
    spread.insert(spread.find_first_of("0123456789") + 1, " ");
    const std::optional<double> spread_value = read_real_field(spread, 1, width + 1, 5);
    ASSERT_TRUE(spread_value) << spread;
    EXPECT_EQ(bits(*spread_value), bits(*value)) << spread;
  }
  ::freelocale(c_locale);
}

}  // namespace
}  // namespace wyndra
