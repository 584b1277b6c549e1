#include "shell/connect_layers.h"

#include "base/session.h"
#include "graphics/graphics_commands.h"

namespace wyndra {

void connect_higher_layers(Session& session) {
  session.higher_layers.draw_mandrel_outline = &DRAMAN;
}

}  // namespace wyndra
