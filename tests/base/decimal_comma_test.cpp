// Numbers in files and texts never follow the C locale: under one that
// writes a decimal comma the formatter and the free-form reader still write
// and read points.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/edit_format.h"
#include "base/free_form.h"

namespace wyndra {
namespace {

constexpr const char* kDecimalComma = "de_DE.UTF-8";

TEST(DecimalCommaLocale, NumberConversionsKeepTheDecimalPoint) {
  // The round-trip run under LC_ALL=de_DE.UTF-8 has it from main() already.
  if (const char* asked = std::getenv("LC_ALL");
      asked && std::string_view(asked) == kDecimalComma) {
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), kDecimalComma);
  }
  const std::string before = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, kDecimalComma), nullptr) << "scripts/setup.sh makes it";
  char printed[8];
  std::snprintf(printed, sizeof printed, "%.1f", 1.5);
  EXPECT_STREQ(printed, "1,5");  // the C library follows it

  struct Case {
    const char* format;
    double value;
    const char* written;
  };
  const Case cases[] = {{"(F8.3)", -2.5, "  -2.500"},
                        {"(E12.4)", 1234.56, "  0.1235E+04"},
                        {"(G12.5)", 0.125, " 0.12500    "},
                        {"(F0.2)", 9.31, "9.31"}};
  for (const Case& c : cases)
    EXPECT_EQ(format_real(c.format, c.value).value_or("?"), c.written) << c.format;
  double read = 0;
  EXPECT_EQ(parse_free_form("  12.75  ", read), ReadStatus::ok);
  EXPECT_EQ(read, 12.75);
  EXPECT_EQ(parse_free_form("3,5", read), ReadStatus::ok);  // a comma separates two values
  EXPECT_EQ(read, 3.0);
  std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
}  // namespace wyndra
