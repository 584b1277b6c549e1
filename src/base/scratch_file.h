#pragma once

#include <string>

namespace wyndra {

// A unique temporary file for the life of one command: created empty, never
// one of the user's files, removed by the destructor on every return path.
class ScratchFile {
 public:
  ScratchFile();
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Empty when no file could be made.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace wyndra
