#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace wyndra::testing {

// Points TMPDIR at a folder (made if missing) for as long as it lives, so
// that a test sees every temporary file the system makes; puts TMPDIR back
// as it was at the end.
class TemporaryFolderOverride {
 public:
  explicit TemporaryFolderOverride(const std::filesystem::path& folder) {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    std::filesystem::create_directories(folder);
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TemporaryFolderOverride() {
    if (saved_)
      ::setenv("TMPDIR", saved_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  TemporaryFolderOverride(const TemporaryFolderOverride&) = delete;
  TemporaryFolderOverride& operator=(const TemporaryFolderOverride&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace wyndra::testing
