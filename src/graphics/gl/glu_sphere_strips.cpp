#include "graphics/gl/glu_sphere_strips.h"

#include <cmath>

namespace wyndra {

std::vector<SphereStrip> glu_sphere_strips(double radius, int slices, int stacks) {
  std::vector<SphereStrip> strips;
  if (slices < 2 || stacks < 2 || !(radius >= 0)) return strips;
  constexpr double kPi = 3.14159265358979323846;
  // Angles rounded to single precision, their sines and cosines taken in
  // double and kept in single, as GLU keeps them, so that every vertex is
  // the one gluSphere gives. (A float's own std::sin rounds differently.)
  std::vector<GLfloat> sin_around(static_cast<std::size_t>(slices) + 1);
  std::vector<GLfloat> cos_around(sin_around.size());
  for (int i = 0; i < slices; ++i) {
    const double angle = static_cast<GLfloat>(2 * kPi * i / slices);
    sin_around[static_cast<std::size_t>(i)] = static_cast<GLfloat>(std::sin(angle));
    cos_around[static_cast<std::size_t>(i)] = static_cast<GLfloat>(std::cos(angle));
  }
  sin_around.back() = sin_around.front();
  cos_around.back() = cos_around.front();
  std::vector<GLfloat> sin_polar(static_cast<std::size_t>(stacks) + 1);
  std::vector<GLfloat> cos_polar(sin_polar.size());
  std::vector<GLfloat> ring(sin_polar.size());    // radius of ring j
  std::vector<GLfloat> height(sin_polar.size());  // its z
  for (int j = 0; j <= stacks; ++j) {
    const auto k = static_cast<std::size_t>(j);
    const double angle = static_cast<GLfloat>(kPi * j / stacks);
    sin_polar[k] = static_cast<GLfloat>(std::sin(angle));
    cos_polar[k] = static_cast<GLfloat>(std::cos(angle));
    ring[k] = static_cast<GLfloat>(radius * std::sin(angle));
    height[k] = static_cast<GLfloat>(radius * std::cos(angle));
  }
  ring.front() = 0;  // the poles come to a point
  ring.back() = 0;
  const auto put = [&](SphereStrip& s, std::size_t i, std::size_t j) {
    s.normals.insert(s.normals.end(),
                     {sin_around[i] * sin_polar[j], cos_around[i] * sin_polar[j], cos_polar[j]});
    s.points.insert(s.points.end(), {ring[j] * sin_around[i], ring[j] * cos_around[i], height[j]});
  };
  const auto n = static_cast<std::size_t>(slices);
  const auto last = static_cast<std::size_t>(stacks);
  const auto pole = static_cast<GLfloat>(radius);
  // The north fan runs round backwards, the south one forwards.
  SphereStrip north;
  north.normals = {0, 0, cos_polar[0]};
  north.points = {0, 0, pole};
  for (std::size_t i = n + 1; i-- > 0;) put(north, i, 1);
  strips.push_back(std::move(north));
  SphereStrip south;
  south.normals = {sin_around[n] * sin_polar[last], cos_around[n] * sin_polar[last],
                   cos_polar[last]};
  south.points = {0, 0, -pole};
  for (std::size_t i = 0; i <= n; ++i) put(south, i, last - 1);
  strips.push_back(std::move(south));
  for (std::size_t j = 1; j + 1 < last; ++j) {
    SphereStrip band;
    band.mode = GL_QUAD_STRIP;
    for (std::size_t i = 0; i <= n; ++i) {
      put(band, i, j + 1);
      put(band, i, j);
    }
    strips.push_back(std::move(band));
  }
  return strips;
}

}  // namespace wyndra
