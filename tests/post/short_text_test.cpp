/*
 * Checks the short text copy and compare at lengths 0 to 32, including their effect on bytes
 * beside the copied range.
 */
#include "post/templates/short_text.h"

#include <gtest/gtest.h>

#include <string>

namespace wyndra {
namespace {

// Every length around the word sizes, and a difference at every place.
TEST(ShortText, CopiesAndComparesEveryLengthUpToThirtyTwo) {
  // 34 characters, which the longest case needs: offset 2 plus 32 copied, and 33 for the longer
  // comparison text.
  const std::string source = "N12 G01 A-1.234 X567.890 F1200.0 Y";
  for (std::size_t n = 0; n <= 32; ++n) {
    std::string target(40, '#');
    copy_short_text(target.data() + 1, source.data() + 2, n);
    EXPECT_EQ(target, "#" + source.substr(2, n) + std::string(39 - n, '#')) << n;

    const std::string a = source.substr(0, n);
    EXPECT_TRUE(same_short_text(a, std::string(a))) << n;
    for (std::size_t i = 0; i < n; ++i) {
      std::string b = a;
      b[i] ^= 0x20;
      EXPECT_FALSE(same_short_text(a, b)) << n << " " << i;
    }
    EXPECT_FALSE(same_short_text(a, source.substr(0, n + 1))) << n;
  }
}

}  // namespace
}  // namespace wyndra
