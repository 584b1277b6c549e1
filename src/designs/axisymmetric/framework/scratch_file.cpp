/*
 * Creates an empty, uniquely named file in the temporary directory and removes it on destruction;
 * path_ stays empty when creation fails, and nothing is then removed.
 */
#include "designs/axisymmetric/framework/scratch_file.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace wyndra {

ScratchFile::ScratchFile() {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "wyndra-XXXXXX").string();
  if (ec) return;
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return;
  ::close(fd);
  path_ = pattern;
}

ScratchFile::~ScratchFile() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

}  // namespace wyndra
