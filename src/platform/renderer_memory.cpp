#include "platform/renderer_memory.h"

#include <cstdlib>  // brings in the C library's feature macros
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace wyndra::platform {

bool keep_freed_memory_for_frames() {
#if defined(__GLIBC__)
  // Freed memory stays until this much lies unused at the top of the heap.
  constexpr int kKeptFree = 256 << 20;
  // A fixed trim threshold also fixes the size from which a block gets a
  // mapping of its own (and loses its pages when freed); the largest value the
  // library would have grown to by itself keeps such blocks in the heap too.
  constexpr int kOwnMappingFrom = 32 << 20;
  const bool kept = mallopt(M_TRIM_THRESHOLD, kKeptFree) == 1;
  const bool heaped = mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom) == 1;
  return kept && heaped;
#else
  return false;
#endif
}

}  // namespace wyndra::platform
