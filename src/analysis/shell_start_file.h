#pragma once

#include <string>

namespace wyndra {

struct Session;

// Opens a file with the program the desktop associates with its type
// (xdg-open) and goes on without waiting for it.
void shell_start_file(Session& session, const std::string& name);

}  // namespace wyndra
