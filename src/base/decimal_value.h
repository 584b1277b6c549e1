#pragma once

#include <cstdint>

namespace wyndra {

// Powers of ten that a double holds exactly.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value of digits * 10^power rounded to the nearest double, ties to even, as std::from_chars
// rounds the decimal: for powers within 10^-27..10^27, where the long way works it out in exact
// integers. False for any other power (digits not 0), the value unchanged: std::from_chars then
// converts the text.
bool long_decimal_value(std::uint64_t digits, int power, double& value);

// The same, the short way first: at most 2^53 digits and a power within 10^-22..10^22 are both
// exact doubles, so that one multiplication or division rounds correctly. Mesh and payout files
// write most coordinates in seventeen digits, past 2^53, which the long way takes.
[[gnu::always_inline]] inline bool decimal_value(std::uint64_t digits, int power, double& value) {
  if (digits <= (std::uint64_t{1} << 53) && power >= -22 && power <= 22) {
    // Below 2^53 the signed conversion is exact and the shorter one.
    const double whole = static_cast<double>(static_cast<std::int64_t>(digits));
    value = power < 0 ? whole / kExactPowersOfTen[-power] : whole * kExactPowersOfTen[power];
    return true;
  }
  return long_decimal_value(digits, power, value);
}

}  // namespace wyndra
