#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace wyndra {

// Memory for a ZeroedTable: pages mapped from the system, which come zeroed
// and take real memory only when written. The bytes past the end of the
// table up to the page boundary are unaddressable under AddressSanitizer,
// and a guard page follows, so an index past the end is caught.
class ZeroedPages {
 public:
  explicit ZeroedPages(std::size_t bytes);  // throws std::bad_alloc
  ~ZeroedPages();
  ZeroedPages(const ZeroedPages&) = delete;
  ZeroedPages& operator=(const ZeroedPages&) = delete;
  ZeroedPages(ZeroedPages&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), mapped_(std::exchange(other.mapped_, 0)) {}
  ZeroedPages& operator=(ZeroedPages&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(mapped_, other.mapped_);
    return *this;
  }
  void* data() const { return data_; }

 private:
  void* data_ = nullptr;
  std::size_t mapped_ = 0;
};

// A table of fixed size whose values start at zero, for the large tables of
// the session. A session that uses a few slots of a table of 200,000 pays for
// a few pages, not for clearing megabytes (calloc under AddressSanitizer
// clears them all).
template <class T>
class ZeroedTable {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "the values must be plain data whose all-zero bytes are the zero value");

 public:
  explicit ZeroedTable(std::size_t size) : size_(size), pages_(size * sizeof(T)) {}
  // A copy has every value of the original (and its pages all taken).
  ZeroedTable(const ZeroedTable& other) : ZeroedTable(other.size_) {
    std::copy(other.begin(), other.end(), begin());
  }
  ZeroedTable& operator=(const ZeroedTable& other) {
    if (this != &other) *this = ZeroedTable(other);
    return *this;
  }
  ZeroedTable(ZeroedTable&&) noexcept = default;
  ZeroedTable& operator=(ZeroedTable&&) noexcept = default;

  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  std::size_t size() const { return size_; }
  T* data() { return static_cast<T*>(pages_.data()); }
  const T* data() const { return static_cast<const T*>(pages_.data()); }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }

 private:
  std::size_t size_;
  ZeroedPages pages_;
};

}  // namespace wyndra
