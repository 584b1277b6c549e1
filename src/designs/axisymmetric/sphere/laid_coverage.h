#pragma once

#include <span>
#include <vector>

#include "base/vectors.h"
#include "designs/axisymmetric/sphere/sphere_coverage.h"

namespace wyndra {

// The coverage table of a layer whose circuit is no great circle: the band
// laid along the circuit's points (joined by great-circle arcs, the circuit
// closed), nb copies spread evenly round the axis. A latitude circle is
// covered where it lies within hb (the band's half angular width) of the
// band's centre line; each pass of the band over it covers it once. The
// fibre angle is the centre line's angle to the meridian where it crosses
// the latitude, 90 where only the band beyond a turn covers it.
class LaidCoverage {
 public:
  LaidCoverage(std::span<const Vec3> circuit, double hb, int nb);

  // Table entry i, from 1.
  const LatitudeCover& at(int i) const { return rows_[static_cast<std::size_t>(i - 1)]; }

 private:
  std::vector<LatitudeCover> rows_;
};

}  // namespace wyndra
