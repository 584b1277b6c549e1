#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

namespace wyndra {

// Starts the system on a host, runs its message loop and shuts it down.
// arguments[0] is the program's path. Returns the process exit status.
int run_program(platform::Host& host, const std::vector<std::string>& arguments);

}  // namespace wyndra
