/*
 * Turns a button's picture name into a standard icon of the style and keeps it for later calls.
 */
#include "platform/qt/qt_button_icons.h"

#include <QStyle>

namespace wyndra::platform::qt {

QIcon ButtonIcons::icon(const QStyle& style, const std::string& name) {
  // The key is the name alone, so once an icon is made the style passed in no longer matters.
  if (const auto it = made_.find(name); it != made_.end()) return it->second;
  struct Picture {
    const char* name;
    QStyle::StandardPixmap pixmap;
  };
  static constexpr Picture pictures[] = {
      {"play", QStyle::SP_MediaPlay},
      {"step_forward", QStyle::SP_MediaSeekForward},
      {"step_back", QStyle::SP_MediaSeekBackward},
      {"view_left", QStyle::SP_ArrowLeft},
      {"view_top", QStyle::SP_ArrowUp},
      {"view_right", QStyle::SP_ArrowRight},
      {"view_side", QStyle::SP_ArrowDown},
      {"view_reset", QStyle::SP_BrowserReload},
  };
  for (const Picture& p : pictures)
    if (name == p.name) return made_.emplace(name, style.standardIcon(p.pixmap)).first->second;
  // Unknown names are not stored.
  return {};
}

}  // namespace wyndra::platform::qt
