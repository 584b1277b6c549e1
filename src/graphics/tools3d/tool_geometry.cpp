/*
 * Looks up points in the fibre path store by slot number and sends marker spheres and single lines
 * to the current OpenGL context.
 */
#include "graphics/tools3d/tool_geometry.h"

#include <GL/gl.h>

#include "base/session.h"

namespace wyndra {

const Vec3* store_slot(const Session& session, int slot) {
  // Slots count from 1 up to and including kPathCapacity.
  if (slot < 1 || slot > kPathCapacity) return nullptr;
  return &session.payout.path_xyz[static_cast<std::size_t>(slot)];
}

void sphere_at(const MarkerShape& shape, const Vec3& p, double radius) {
  if (shape.list == 0 || !(shape.radius > 0)) return;
  glPushMatrix();
  glTranslated(p[0], p[1], p[2]);
  const bool scaled = radius != shape.radius;
  if (scaled) {
    // Normals scaled with the sphere would light it brighter.
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_NORMALIZE);
    // A shape of radius 2 asked for at radius 3 is scaled by 1.5.
    const double k = radius / shape.radius;
    glScaled(k, k, k);
  }
  glCallList(shape.list);
  if (scaled) glPopAttrib();
  glPopMatrix();
}

void line_between(const Vec3& a, const Vec3& b) {
  glBegin(GL_LINES);
  glVertex3d(a[0], a[1], a[2]);
  glVertex3d(b[0], b[1], b[2]);
  glEnd();
}

}  // namespace wyndra
