#pragma once

#include <string>
#include <vector>

namespace wyndra::platform {

// Starts argv[0] with posix_spawnp: no shell, arguments as a vector.
// Returns the exit status when waiting, 0 once started otherwise, -1 on failure.
int spawn_process(const std::vector<std::string>& argv, bool wait);

}  // namespace wyndra::platform
