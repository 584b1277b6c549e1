#include "platform/renderer_memory.h"

#include <cstdlib>  // brings in the C library's feature macros
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace wyndra::platform {

bool release_freed_memory() {
#if defined(__GLIBC__)
  return malloc_trim(0) == 1;
#else
  return false;
#endif
}

}  // namespace wyndra::platform
