#include "base/decimal_value.h"

#include <bit>
#include <cstdint>

namespace wyndra {
namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr int kMaxPower = 27;  // 5^27 is the last power of five below 2^63

constexpr int bit_length(Wide x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  return high != 0 ? 128 - std::countl_zero(high)
                   : 64 - std::countl_zero(static_cast<std::uint64_t>(x));
}

// For each n = 0..27: 5^n, its bit length b, and for n >= 1 floor(2^(63 + b) / 5^n), a
// reciprocal in (2^63, 2^64) by which a quotient is found with multiplications (for n = 0,
// which divides nothing, it is 2^64 and kept as 0).
struct PowerOfFive {
  std::uint64_t five;
  int bits;
  std::uint64_t reciprocal;
};
constexpr auto kPowersOfFive = [] {
  struct Table {
    PowerOfFive at[kMaxPower + 1];
  } table{};
  std::uint64_t five = 1;
  for (int n = 0; n <= kMaxPower; ++n, five *= 5) {
    const int bits = bit_length(five);
    table.at[n] = {five, bits, static_cast<std::uint64_t>((Wide{1} << (63 + bits)) / five)};
  }
  return table;
}();

// 2^e for an e of a normal double.
double power_of_two(int e) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(1023 + e) << 52);
}

// (q + f) * 2^e to the nearest double, ties to even, where q is an integer, f a fraction in
// [0, 1) that is 0 exactly when inexact is false (always so where q has at most 53 bits), and
// the result a normal double. Without branches: the bits are random, their branches would be
// mispredicted half the time.
double rounded(std::uint64_t q, bool inexact, int e) {
  const int bits = 64 - std::countl_zero(q);
  const int shift = bits > 53 ? bits - 53 : 0;
  auto mantissa = q >> shift;
  // What was dropped, one bit wider with inexact below it, against the half one bit wider: the
  // odd mantissa's one tips an exact half up.
  const std::uint64_t dropped = ((q & ((std::uint64_t{1} << shift) - 1)) << 1) | inexact;
  mantissa += dropped + (mantissa & 1) > (std::uint64_t{1} << shift);
  // At most 2^53, exact also where the mantissa carried.
  return static_cast<double>(static_cast<std::int64_t>(mantissa)) * power_of_two(e + shift);
}

}  // namespace

bool long_decimal_value(std::uint64_t digits, int power, double& value) {
  if (digits == 0) {
    value = 0.0;
    return true;
  }
  if (power < -kMaxPower || power > kMaxPower) return false;
  if (power >= 0) {
    // digits * 5^power * 2^power: the product is below 2^127, exact; its top 64 bits are
    // rounded, with whether any bit below them is set.
    const Wide product = Wide{digits} * kPowersOfFive.at[power].five;
    const int bits = bit_length(product);
    const int drop = bits > 64 ? bits - 64 : 0;
    const auto top = static_cast<std::uint64_t>(product >> drop);
    value = rounded(top, (product & ((Wide{1} << drop) - 1)) != 0, power + drop);
    return true;
  }
  // digits / 10^n = d * 2^(b - 1) / 5^n * 2^(-(b - 1) - z - n), with d the digits shifted left
  // by z to a top bit of 2^63 and b the bit length of 5^n. The quotient q of d * 2^(b - 1) by
  // 5^n lies in [2^62, 2^64): d times the reciprocal gives q or q - 1 without a division, and
  // the remainder, exact in 128 bits, tells which and whether anything was left.
  const PowerOfFive& p = kPowersOfFive.at[-power];
  const int z = std::countl_zero(digits);
  const std::uint64_t d = digits << z;
  const Wide numerator = Wide{d} << (p.bits - 1);
  auto quotient = static_cast<std::uint64_t>((Wide{d} * p.reciprocal) >> 64);
  Wide remainder = numerator - Wide{quotient} * p.five;
  const bool short_by_one = remainder >= p.five;
  quotient += short_by_one;
  remainder -= short_by_one ? p.five : 0;
  value = rounded(quotient, remainder != 0, -(p.bits - 1) - z + power);
  return true;
}

}  // namespace wyndra
