#pragma once

#include <string_view>

namespace wyndra {

// The built-in English text of message n (Latin-1, no trailing blanks), or an
// empty text when the program has none for n.
std::string_view builtin_message_text(int n);

}  // namespace wyndra
