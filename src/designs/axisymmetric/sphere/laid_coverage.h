#pragma once

#include <span>
#include <vector>

#include "base/vectors.h"
#include "designs/axisymmetric/sphere/sphere_coverage.h"

namespace wyndra {

// The coverage table of a layer: the band laid along the circuit's points
// (joined by great-circle arcs), nb circuits spread evenly round the axis.
// Each circuit is the one before turned by advance about the axis (radians;
// a point (X, Y, Z) turns to (X, Y cos a - Z sin a, Y sin a + Z cos a)):
// the band goes on from the circuit's last point into the next circuit's
// first. A latitude circle is covered where it lies within hb (the band's
// half angular width) of the band's centre line; each pass of the band over
// it covers it once. The fibre angle is the centre line's angle to the
// meridian where it first crosses the latitude, 90 where only the band
// beyond a turn covers it.
class LaidCoverage {
 public:
  LaidCoverage(std::span<const Vec3> circuit, double hb, int nb, double advance = 0);

  // Table entry i, from 1.
  const LatitudeCover& at(int i) const { return rows_[static_cast<std::size_t>(i - 1)]; }

 private:
  std::vector<LatitudeCover> rows_;
};

}  // namespace wyndra
