#include "base/session.h"
#include "graphics/gl/scene_build.h"
#include "graphics/graphics_commands.h"

namespace wyndra {

// The 3D Graphics Options dialog comes with the 3D tools: until then the 3D
// window opens without it.
void open_graphics_options_dialog(Session&) {}

}  // namespace wyndra
