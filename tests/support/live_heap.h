#pragma once

// The bytes the process holds allocated from the heap, counted by the
// sanitizer's allocator in the sanitizer build and by the C library's
// otherwise.
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WYNDRA_TESTS_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define WYNDRA_TESTS_UNDER_ASAN 1
#endif

#ifdef WYNDRA_TESTS_UNDER_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace wyndra::testing {

inline std::size_t live_heap_bytes() {
#ifdef WYNDRA_TESTS_UNDER_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

}  // namespace wyndra::testing
