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

// The same for a field a reader takes the value back from (a key the
// winding takes its size from), which must hold the value: one it would
// shift by more than a part in a thousand, or to 0, is refused as well, "MD  :
// Cylinder Diameter: 0.0004 is held as 0.000 in its field (F10.3)"; empty
// when the field's text reads back as the value.
std::string stored_field_fault(std::string_view label, std::string_view format, double value);

}  // namespace wyndra
