#pragma once

#include <string>
#include <vector>

namespace wyndra::platform {

// Starting other programs. Never through a shell: the arguments go as a vector,
// argv[0] naming the program (looked up on PATH when it holds no '/').
class Processes {
 public:
  virtual ~Processes() = default;
  // Waits for the program when wait is true and returns its exit status;
  // otherwise returns 0 once it started. -1 when it could not be started.
  virtual int start(const std::vector<std::string>& argv, bool wait) = 0;
};

}  // namespace wyndra::platform
