// Time spent by the calling thread, in seconds: on a machine shared with
// other work, a floor ratio from it does not take in the time the thread
// waited for the processor.
#pragma once

#include <time.h>

namespace wyndra::bench {

inline double thread_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace wyndra::bench
