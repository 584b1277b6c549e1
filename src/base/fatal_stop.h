#pragma once

#include <string_view>

namespace wyndra {

struct Session;

// An internal inconsistency: the text goes to the log and a message box, and
// the program ends with a non-zero status.
[[noreturn, gnu::cold]] void fatal_stop(Session& session, std::string_view text);

}  // namespace wyndra
