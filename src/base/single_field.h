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
// row) holds the value as itself: a finite value within its range that does
// not round to 0. One it cannot hold would be wound as another (a band width
// of 1e-300 as 0) or make a file no reader takes.
inline bool single_field_holds(double value) {
  return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max() &&
         (value == 0 || static_cast<float>(value) != 0.0f);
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
