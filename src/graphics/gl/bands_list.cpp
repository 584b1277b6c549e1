#include <GL/gl.h>

#include "base/session.h"
#include "graphics/gl/display_list_registry.h"
#include "graphics/gl/gl_window.h"
#include "graphics/gl/scene_lists.h"

namespace wyndra {

// Registered in its place in the scene, hidden; the 3D band drawing fills it.
void bands_list(Session& session) {
  if (!gl_make_current(session)) return;
  glLoadIdentity();
  const unsigned list = named_display_list(session, "Bands", {1, 0, 0}, 1, 'I', 1);
  glNewList(list, GL_COMPILE);
  glEndList();
}

}  // namespace wyndra
