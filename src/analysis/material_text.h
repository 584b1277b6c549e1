#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wyndra {

// The blank-padded texts of the material database.

// The text cut to length and padded with blanks to it.
std::string blank_padded(std::string_view text, std::size_t length);
// The text without its trailing blanks.
std::string_view without_trailing_blanks(std::string_view text);

}  // namespace wyndra
