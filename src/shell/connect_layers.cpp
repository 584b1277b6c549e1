#include "shell/connect_layers.h"

#include "base/session.h"
#include "graphics/graphics_commands.h"

namespace wyndra {

void connect_higher_layers(Session& session) {
  session.higher_layers.draw_mandrel_outline = &DRAMAN;
  session.higher_layers.redraw_main_window = [](Session& s) {
    s.host.main_window().canvas().invalidate();
  };
}

}  // namespace wyndra
