#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "base/edit_format.h"
#include "base/warnings.h"

namespace wyndra {

struct Session;

// Whether a single-precision field (a payout header's band width, a mandrel
// row) holds the value as itself: 0, or a finite value within its normal
// range. One it cannot hold would be wound as another (a band width of
// 1e-300 as 0, one of 1e-40 to a digit or two) or make a file no reader
// takes.
inline bool single_field_holds(double value) {
  const double size = std::fabs(value);
  return value == 0 ||
         (size >= std::numeric_limits<float>::min() && size <= std::numeric_limits<float>::max());
}

// Why such a field cannot hold the value, after the field's name: "Band
// Width too small for a single-precision field"; empty when it can.
inline std::string single_field_fault(std::string_view field, double value) {
  if (single_field_holds(value)) return {};
  const char* why = std::isnan(value)                              ? " is not a number"
                    : std::isfinite(value) && std::fabs(value) < 1 ? " too small"
                                                                   : " too large";
  return std::string(field) + why + " for a single-precision field";
}

// True when the field holds the value; else false after the fault with the
// value: "Fibre Band Width too small for a single-precision field:
// 0.100000E-299".
inline bool single_field_takes(Session& session, std::string_view field, double value) {
  const std::string fault = single_field_fault(field, value);
  if (fault.empty()) return true;
  show_error_text(session, fault + ": " + format_real("(G0.6)", value).value_or(""));
  return false;
}

}  // namespace wyndra
