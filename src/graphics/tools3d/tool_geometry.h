#pragma once

#include <GL/glu.h>

#include <cmath>

#include "base/vectors.h"
#include "graphics/gl/scene_lists.h"

namespace wyndra {

struct Session;

// The point of a fibre path store slot, or nullptr for a slot outside the
// store.
const Vec3* store_slot(const Session& session, int slot);

// A marker sphere of the radius at p, into the list being compiled: a call of
// the shared marker shape (marker_sphere_shape), scaled to the radius.
void sphere_at(const MarkerShape& shape, const Vec3& p, double radius);

// One line from a to b, into the list being compiled.
void line_between(const Vec3& a, const Vec3& b);

inline Vec3 minus(const Vec3& a, const Vec3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline double dot(const Vec3& a, const Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline double length(const Vec3& a) {
  return std::sqrt(dot(a, a));
}

}  // namespace wyndra
