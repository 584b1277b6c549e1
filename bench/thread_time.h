// Processor time, in seconds: on a machine shared with other work, a floor
// ratio from it does not take in the time spent waiting for the processor.
#pragma once

#include <time.h>

#include <ctime>

namespace wyndra::bench {

// Spent by the calling thread.
inline double thread_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Spent by every thread of the process: for a command that hands its work
// to threads of its own.
inline double process_seconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

}  // namespace wyndra::bench
