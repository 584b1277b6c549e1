#pragma once

#include <string>
#include <string_view>

namespace wyndra {

// A payout header key written in a fixed-width field, (F10.3) and the like.
// A value the field cannot hold is written as asterisks, which the
// post-processor would copy into the NC program: such a value is refused
// before anything is written.

// Whether the edit format writes the value as a number in its field.
bool header_field_holds(std::string_view format, double value);

// The refusal of a value the field cannot hold, after the label the sheet
// gives it: "Start Position: Value out of range -99999.999 : 999999.999";
// empty when the field holds it.
std::string header_field_fault(std::string_view label, std::string_view format, double value);

}  // namespace wyndra
