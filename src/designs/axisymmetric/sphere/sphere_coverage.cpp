#include "designs/axisymmetric/sphere/sphere_coverage.h"

#include <algorithm>
#include <cmath>

#include "base/angle_constants.h"
#include "base/vector_math.h"

namespace wyndra {
namespace {

// The point of the unit sphere at latitude lambda and longitude mu.
Vec3 on_latitude(double lambda, double mu) {
  return {std::sin(lambda), std::cos(lambda) * std::cos(mu), std::cos(lambda) * std::sin(mu)};
}

double angle_between(const Vec3& a, const Vec3& b) {
  return std::acos(std::clamp(vec::dot(a, b) / (vec::norm(a) * vec::norm(b)), -1.0, 1.0));
}

}  // namespace

double table_latitude(int i) {
  return (i - 1) * kPi / 720 - kHalfPi;
}

LatitudeCover latitude_coverage(double lambda, double psi, double hb, int nb, double band_angle) {
  const double along = std::sin(hb) * std::sin(psi);
  const double across = std::cos(hb) * std::cos(psi);
  const double e_plus = (std::sin(lambda) + along) / across;
  const double e_minus = (std::sin(lambda) - along) / across;
  const bool meets_plus = std::fabs(e_plus) < 1;
  const bool meets_minus = std::fabs(e_minus) < 1;
  LatitudeCover cover;
  if (meets_plus && meets_minus) {
    // The circle crosses both band edges: the band covers the arc between.
    const double delta = angle_between(on_latitude(lambda, std::acos(e_minus)),
                                       on_latitude(lambda, std::acos(e_plus)));
    cover.coverage = nb * 2 * delta / kTwoPi;
    // A band no narrower than its own width (the ratio kept within acos).
    cover.angle = std::acos(std::min(band_angle / delta, 1.0)) * kDegreesPerRadian;
  } else if (meets_plus || meets_minus) {
    // One edge only: the band turns about this latitude.
    const double mu = std::acos(meets_plus ? e_plus : e_minus);
    const double delta = angle_between(on_latitude(lambda, mu), on_latitude(lambda, kTwoPi - mu));
    cover.coverage = nb * delta / kTwoPi;
    cover.angle = 90;
  } else if (std::sin(std::fabs(lambda)) < (std::cos(psi) + std::sin(psi)) * std::sin(hb)) {
    // The whole circle lies inside the band.
    cover.coverage = nb;
    cover.angle = psi * kDegreesPerRadian;
  }
  return cover;
}

}  // namespace wyndra
