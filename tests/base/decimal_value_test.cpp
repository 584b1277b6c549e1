#include "base/decimal_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

namespace wyndra {
namespace {

// What std::from_chars makes of digits * 10^power, written as "<digits>e<power>".
double from_chars_value(std::uint64_t digits, int power) {
  const std::string text = std::to_string(digits) + "e" + std::to_string(power);
  double value = -7;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

void expect_as_from_chars(std::uint64_t digits, int power) {
  double value = -7;
  ASSERT_TRUE(decimal_value(digits, power, value)) << digits << "e" << power;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(value),
            std::bit_cast<std::uint64_t>(from_chars_value(digits, power)))
      << digits << "e" << power;
}

// Every power the conversion takes, over digits of every length from one bit to sixty-four
// (seventeen-digit coordinates among them): the very double std::from_chars gives.
TEST(DecimalValue, RandomDigitsAtEveryPowerAsFromChars) {
  std::mt19937_64 random(20261216);
  for (int power = -27; power <= 27; ++power)
    for (int i = 0; i < 4000; ++i) {
      const int bits = 1 + static_cast<int>(random() % 64);
      const std::uint64_t digits = bits == 64 ? random() : random() >> (64 - bits);
      expect_as_from_chars(digits, power);
    }
  for (int i = 0; i < 20000; ++i)  // seventeen digits, as "%.16E" writes a double
    expect_as_from_chars(10000000000000000 + random() % 90000000000000000,
                         -16 + static_cast<int>(random() % 20) - 8);
}

// Decimals that lie exactly halfway between two doubles round to the even one, and those one unit
// of their last digit above or below to the nearer one. An odd 54-bit integer lies halfway
// between two 53-bit ones; times 5^n over 10^n, or times 2^3, it stays halfway.
TEST(DecimalValue, HalfwayDecimalsRoundToEven) {
  std::mt19937_64 random(48);
  for (int i = 0; i < 2000; ++i) {
    // A 54-bit integer with its last bit set lies halfway between two 53-bit ones.
    const std::uint64_t halfway = (std::uint64_t{1} << 53) | (random() >> 11) | 1;
    for (const std::int64_t nudge : {-1, 0, 1}) {
      expect_as_from_chars(halfway + static_cast<std::uint64_t>(nudge), 0);
      expect_as_from_chars(halfway * 8 + static_cast<std::uint64_t>(nudge), 0);
      expect_as_from_chars((halfway + static_cast<std::uint64_t>(nudge)) * 5 * 5, -2);
      // The halfway value scaled by 5^n / 10^n: exact halves divided.
      std::uint64_t scaled = halfway;
      for (int n = 1; n <= 3; ++n) {
        scaled *= 5;
        expect_as_from_chars(scaled + static_cast<std::uint64_t>(nudge), -n);
      }
      // Multiplied: u * 5^3 an odd 54-bit integer, u * 2^17 * 10^3 is halfway too, its
      // product past 64 bits.
      const std::uint64_t low = ((std::uint64_t{1} << 53) + 124) / 125;
      const std::uint64_t high = ((std::uint64_t{1} << 54) - 1) / 125;
      std::uint64_t u = (low + random() % (high - low)) | 1;
      if (u > high) u -= 2;
      expect_as_from_chars((u << 17) + static_cast<std::uint64_t>(nudge), 3);
    }
  }
}

// The edges of what the conversion takes: zero at any power, digits just past 2^53 (which a
// double conversion would round before the power), the largest digits, the powers at either end;
// past them it declines and leaves the value alone.
TEST(DecimalValue, TakesItsRangeAndDeclinesBeyondIt) {
  for (const std::uint64_t digits :
       {std::uint64_t{1}, std::uint64_t{9007199254740992}, std::uint64_t{9007199254740993},
        std::uint64_t{18014398509481985}, std::uint64_t{36028797018963967},
        std::uint64_t{99999999999999999}, std::uint64_t{9999999999999999999u},
        std::uint64_t{18446744073709551615u}})
    for (const int power : {-27, -23, -22, -1, 0, 1, 22, 23, 27})
      expect_as_from_chars(digits, power);
  double value = -7;
  for (const int power : {-9999, -28, 28, 400}) {
    EXPECT_TRUE(decimal_value(0, power, value));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value), 0u);
    value = -7;
    EXPECT_FALSE(decimal_value(12345678901234567, power, value)) << power;
    EXPECT_EQ(value, -7);
    EXPECT_FALSE(decimal_value(3, power, value)) << power;
    EXPECT_EQ(value, -7);
  }
}

}  // namespace
}  // namespace wyndra
