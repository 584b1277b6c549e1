#include <GL/gl.h>

#include "base/session.h"
#include "graphics/gl/display_list_registry.h"
#include "graphics/gl/gl_window.h"
#include "graphics/gl/scene_lists.h"

namespace wyndra {

// The facets fixed in the machine frame, each with its normal from the file,
// then its three vertices in file order.
void static_scene_list(Session& session, const std::vector<float>& normals,
                       const std::vector<float>& vertices) {
  if (!gl_make_current(session)) return;
  const KeptView kept_view;
  const unsigned list = named_display_list(session, "Static Scene", {1, 0.5f, 0}, 1, 'V', 0);
  glNewList(list, GL_COMPILE);
  glBegin(GL_TRIANGLES);
  for (std::size_t i = 0; 3 * i + 3 <= normals.size() && 9 * i + 9 <= vertices.size(); ++i) {
    glNormal3fv(&normals[3 * i]);
    glVertex3fv(&vertices[9 * i]);
    glVertex3fv(&vertices[9 * i + 3]);
    glVertex3fv(&vertices[9 * i + 6]);
  }
  glEnd();
  glEndList();
}

}  // namespace wyndra
