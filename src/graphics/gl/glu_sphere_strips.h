#pragma once

#include <GL/gl.h>

#include <vector>

namespace wyndra {

// One primitive of a sphere: its mode and, per vertex, a point and a normal.
struct SphereStrip {
  GLenum mode = GL_TRIANGLE_FAN;
  std::vector<GLfloat> points;
  std::vector<GLfloat> normals;
};

// The primitives gluSphere draws for a filled sphere with smooth normals
// facing outward, vertex for vertex and in its order: a fan about each pole
// and a quad strip between every two inner rings. Drawn from arrays they
// give what gluSphere gives.
std::vector<SphereStrip> glu_sphere_strips(double radius, int slices, int stacks);

}  // namespace wyndra
