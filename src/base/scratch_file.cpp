/*
 * mkstemp creates the file and fills in its name; the destructor later removes it by that path.
 */
#include "base/scratch_file.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/folder_paths.h"

namespace wyndra {

ScratchFile::ScratchFile() {
  std::string pattern = scratch_folder() + "/wyndra-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return;
  ::close(fd);
  path_ = pattern;
}

ScratchFile::~ScratchFile() {
  if (path_.empty()) return;
  // With an error code, remove reports failure without throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

}  // namespace wyndra
