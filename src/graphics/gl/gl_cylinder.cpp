/*
 * Draws a capped cylinder or cone from P, with radius r0, to Q, with radius r1: the local z axis
 * is laid along PQ and GLU draws the parts on it.
 */
#include <GL/gl.h>

#include <cmath>

#include "graphics/gl/scene_lists.h"

namespace wyndra {

void gl_cylinder(GLUquadric* quadric, double r0, double r1, const Vec3& P, const Vec3& Q) {
  if (quadric == nullptr) return;
  const Vec3 d{Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // Coincident ends give no direction: there is nothing to draw.
  if (!(length > 0) || !std::isfinite(length)) return;
  const Vec3 u{d[0] / length, d[1] / length, d[2] / length};
  // The turn that takes the local z axis onto u: about u x (0, 0, 1).
  Vec3 axis{u[1], -u[0], 0.0};
  const double axis_length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1]);
  double angle = 0;
  // Near the z axis the cross product is too short to normalise, so x serves instead, with a half
  // turn when u points down z.
  if (axis_length < 0.001) {
    axis = {1, 0, 0};
    angle = u[2] < 0 ? 180.0 : 0.0;
  } else {
    axis = {axis[0] / axis_length, axis[1] / axis_length, 0.0};
    const double uz = std::fabs(u[2]) > 0.999999 ? std::copysign(1.0, u[2]) : u[2];
    angle = std::acos(uz) * 57.29577951308232;
  }
  glPushMatrix();
  glTranslated(P[0], P[1], P[2]);
  // A positive turn about this axis would take u to z, hence the minus sign.
  glRotated(-angle, axis[0], axis[1], axis[2]);
  gluQuadricNormals(quadric, GLU_SMOOTH);
  // The disc's normal is +z, into the body at P; this orientation turns it outward.
  gluQuadricOrientation(quadric, GLU_INSIDE);
  gluDisk(quadric, 0, r0, 16, 2);
  gluQuadricOrientation(quadric, GLU_OUTSIDE);
  gluCylinder(quadric, r0, r1, length, 16, 4);
  glTranslated(0, 0, length);
  gluDisk(quadric, 0, r1, 16, 2);
  glPopMatrix();
}

}  // namespace wyndra
