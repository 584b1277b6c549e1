#pragma once

#include <string_view>

namespace wyndra {

// True when a configuration value that lists codes of two digits (machine
// types in "$USER-SET-PP-OPT-OFF", payout types in "$AX-2-TYPE-OFF") names
// the code. The codes stand in runs of digits, two digits a code, between
// any other characters: "[05][12]", "[0512]" and "05 12" each name 5 and 12.
// A code counts only where it stands whole, so "[1016]" names 10 and 16 but
// not 1; a run of an odd number of digits ("117") names no code at all.
bool lists_code(std::string_view value, int code);

}  // namespace wyndra
