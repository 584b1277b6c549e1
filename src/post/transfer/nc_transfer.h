#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wyndra {

// The arguments of the transfer program's command line: words separated by
// blanks, a double-quoted group kept whole (the quotes removed, text joined
// to the word around it). Nothing is expanded: no variables, no wildcards.
std::vector<std::string> split_command_line(std::string_view command_line);

}  // namespace wyndra
