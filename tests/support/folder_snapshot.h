#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace wyndra::testing {

// Every file of a folder by name, with its bytes (the log left out, which
// every command may write to). A save that failed must leave a folder's
// snapshot as it was: the earlier files byte for byte, no temporary file,
// nothing a later step of the chain would have written.
inline std::map<std::string, std::string> folder_snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name == "wyndra.log") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[name] = {std::istreambuf_iterator<char>(in), {}};
  }
  return files;
}

}  // namespace wyndra::testing
