/*
 * Serves a fixed string through the ByteSource interface a few bytes at a time, so that a reader
 * under test meets records split across reads.
 */
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "base/record_reader.h"

namespace wyndra::testing {

// Hands out bytes in small pieces, then the end of the file or a read error.
class ScriptedSource : public ByteSource {
 public:
  ScriptedSource(std::string bytes, bool error_at_end, std::size_t piece = 7)
      : bytes_(std::move(bytes)), error_at_end_(error_at_end), piece_(piece) {}
  long read(char* data, std::size_t size) override {
    // Since pos_ no longer moves, further calls give the same answer.
    if (pos_ == bytes_.size()) return error_at_end_ ? -1 : 0;
    // With a piece of 7, ten bytes arrive as 7 and then 3, however large the caller's buffer is.
    const std::size_t n = std::min({size, piece_, bytes_.size() - pos_});
    std::memcpy(data, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string bytes_;
  bool error_at_end_;
  std::size_t piece_;
  std::size_t pos_ = 0;
};

inline std::unique_ptr<ByteSource> scripted(std::string bytes, bool error_at_end,
                                            std::size_t piece = 7) {
  return std::make_unique<ScriptedSource>(std::move(bytes), error_at_end, piece);
}

}  // namespace wyndra::testing
