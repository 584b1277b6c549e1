#pragma once

#include <string_view>

namespace wyndra {

// The blank-padded texts of the material database without their padding.
std::string_view without_trailing_blanks(std::string_view text);

}  // namespace wyndra
