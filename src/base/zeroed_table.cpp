#include "base/zeroed_table.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WYNDRA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define WYNDRA_ASAN 1
#endif
#ifdef WYNDRA_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace wyndra {

ZeroedPages::ZeroedPages(std::size_t bytes) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t used = (bytes + page - 1) / page * page;
  mapped_ = used + page;  // and a guard page
  void* p = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  char* start = static_cast<char*>(p);
  ::mprotect(start + used, page, PROT_NONE);
#ifdef WYNDRA_ASAN
  ASAN_POISON_MEMORY_REGION(start + bytes, used - bytes);
#endif
  data_ = p;
}

ZeroedPages::~ZeroedPages() {
  if (!data_) return;
#ifdef WYNDRA_ASAN
  // The shadow of these pages is the sanitizer's; leave it clean for the
  // next mapping at this address.
  ASAN_UNPOISON_MEMORY_REGION(data_, mapped_);
#endif
  ::munmap(data_, mapped_);
}

}  // namespace wyndra
