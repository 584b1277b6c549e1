#pragma once

#include <QStringList>
#include <functional>

#include "platform/file_chooser.h"

class QWidget;

namespace wyndra::platform::qt {

// The file chooser: Qt's own (non-native) file dialog.
class QtFileChooser : public FileChooser {
 public:
  explicit QtFileChooser(std::function<QWidget*()> parent) : parent_(std::move(parent)) {}
  std::optional<std::string> choose(const FileRequest& request) override;

  // The name filters as the dialog shows them: "caption (*.a *.b)".
  static QStringList name_filters(const std::vector<FileFilter>& filters);

 private:
  std::function<QWidget*()> parent_;
};

}  // namespace wyndra::platform::qt
