#pragma once

#include <string>
#include <utility>

#include "platform/dialog_model.h"

namespace wyndra {

// Adds a control at its place in the dialog template, in dialog units.
inline void add_control(platform::Dialog& dialog, int id, platform::ControlKind kind,
                        std::string caption, int x, int y, int width, int height) {
  dialog.add(platform::Control{.id = id,
                               .kind = kind,
                               .caption = std::move(caption),
                               .place = platform::place(x, y, width, height)});
}

}  // namespace wyndra
