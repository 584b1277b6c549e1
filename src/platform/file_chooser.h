#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wyndra::platform {

// One filter of the file dialog: a caption and its patterns ("*.PAY;*.pay").
struct FileFilter {
  std::string caption;
  std::string patterns;
};

struct FileRequest {
  bool save = false;
  std::string title;
  std::vector<FileFilter> filters;
  std::string start_folder;
  std::string default_name;
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The full path of the chosen file, or nullopt when the user cancels.
  virtual std::optional<std::string> choose(const FileRequest& request) = 0;
};

}  // namespace wyndra::platform
