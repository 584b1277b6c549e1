#pragma once

#include <climits>
#include <cmath>

namespace wyndra {

// Real-to-integer rounding of the whole system: halves go away from zero (2.5 -> 3, -2.5 -> -3).
// Values beyond the range of long long give its nearest limit, NaN gives 0, so that a bad input
// value never becomes undefined behaviour.
inline long long round_half_away(double x) {
  if (std::isnan(x)) return 0;
  // 2^63 is exact in double; everything below it converts without overflow.
  constexpr double kLimit = 9223372036854775808.0;
  if (x >= kLimit) return LLONG_MAX;
  if (x < -kLimit) return LLONG_MIN;
  // Truncate, then step by the fraction, which x minus its truncation gives exactly; inline,
  // since the point loop rounds a dozen values a point.
  long long whole = static_cast<long long>(x);
  const double fraction = x - static_cast<double>(whole);
  if (fraction >= 0.5) ++whole;
  if (fraction <= -0.5) --whole;
  return whole;
}

// Whether x lies well inside int (|x| < 2^31 - 1), where round_within_int rounds it; false for
// NaN.
inline bool within_int(double x) {
  return std::fabs(x) < 2147483647.0;
}

// round_half_away of an x within_int, the short way: truncate in 32 bits and step by the
// fraction, which x minus its truncation gives exactly. The point loop rounds a dozen values a
// point this way.
inline int round_within_int(double x) {
  const int whole = static_cast<int>(x);
  const double fraction = x - static_cast<double>(whole);
  return whole + static_cast<int>(fraction >= 0.5) - static_cast<int>(fraction <= -0.5);
}

// Fortran NINT for a default integer: round_half_away clamped to the range of int.
inline int nint(double x) {
  if (within_int(x)) return round_within_int(x);
  const long long r = round_half_away(x);
  if (r > INT_MAX) return INT_MAX;
  if (r < INT_MIN) return INT_MIN;
  return static_cast<int>(r);
}

}  // namespace wyndra
