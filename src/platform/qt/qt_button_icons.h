#pragma once

#include <QIcon>
#include <map>
#include <string>

class QStyle;

namespace wyndra::platform::qt {

// The pictures of the buttons that have one: the style's standard icons,
// made once and shared by every dialog of a host. Each icon made afresh
// would come with pixmaps of its own, which Qt's pixmap cache keeps after
// the dialog has gone.
class ButtonIcons {
 public:
  // The icon of this name; an empty icon for a name that has none.
  QIcon icon(const QStyle& style, const std::string& name);

 private:
  std::map<std::string, QIcon, std::less<>> made_;
};

}  // namespace wyndra::platform::qt
