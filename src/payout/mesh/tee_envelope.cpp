/*
 * Builds the clearance profile of a tee and measures how far a fibre runs before it meets that
 * profile or the branch cylinder. The rows live in session.mandrel and are read back from there on
 * each distance query, so set_standard_tee_envelope has to run first.
 */
#include "payout/mesh/tee_envelope.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/session.h"
#include "base/vector_math.h"
#include "mandrel/intersections.h"
#include "payout/envelope_intersection.h"

namespace wyndra {
namespace {

constexpr int kTeeEnvelopeRows = 9;
constexpr double kBranchReach = 10000.0;

bool in_branch_region(const Vec3& q) {
  return q[2] > std::abs(q[0]);
}

}  // namespace

void set_standard_tee_envelope(Session& session, const TeeGeometry& tee) {
  const double r = tee.branch_radius;
  const double re = tee.main_radius;
  const double ec = tee.half_length;
  // Where the radius changes between main pipe and branch: with branch radius 60 and main radius
  // 40, r2 is 65, so a cone leads from radius 60 at X = 60 to 40 at X = 65.
  const double r2 = r + (r - re) / 4.0;
  const std::array<std::array<double, 2>, kTeeEnvelopeRows> rows{{{-1.01 * ec, 0.0},
                                                                  {-ec, re},
                                                                  {-r2, re},
                                                                  {-r, r},
                                                                  {0.0, r},
                                                                  {r, r},
                                                                  {r2, re},
                                                                  {ec, re},
                                                                  {1.01 * ec, 0.0}}};
  MandrelState& mandrel = session.mandrel;
  // Clearing the whole table leaves no rows of a longer earlier profile behind.
  mandrel.envelope_profile = {};
  for (std::size_t i = 0; i < rows.size(); ++i)
    mandrel.envelope_profile[i] = {static_cast<float>(rows[i][0]), static_cast<float>(rows[i][1]),
                                   0.0f, 0.0f};
  mandrel.envelope_count = kTeeEnvelopeRows;
}

std::optional<double> tee_envelope_distance(Session& session, const TeeGeometry& tee, const Vec3& p,
                                            const Vec3& d) {
  std::optional<double> best;
  // Line parameters and distances can share one minimum only because d is of unit length.
  auto offer = [&](double t) {
    if (!best || t < *best) best = t;
  };
  const MandrelState& mandrel = session.mandrel;
  const std::span<const ProfileRow> rows(
      mandrel.envelope_profile.data(),
      static_cast<std::size_t>(std::clamp(mandrel.envelope_count, 0, kProfileCapacity)));
  envelope_cuts(session, rows, p, d, [&](double t) {
    if (!in_branch_region(vec::add(p, vec::scale(d, t)))) offer(t);
  });
  std::array<Vec3, 2> cuts{};
  int count = 0;
  segment_cylinder_intersect(cuts, count, p, vec::add(p, vec::scale(d, kBranchReach)),
                             Vec3{0.0, 0.0, 0.0}, Vec3{0.0, 0.0, tee.branch_height},
                             tee.branch_radius, 1);
  for (int k = 0; k < count && k < 2; ++k) {
    const Vec3& q = cuts[static_cast<std::size_t>(k)];
    // The planes Z = |X| count here as well as for the profile, whose test above is strict, so a
    // cut exactly on them is not lost between the two.
    if (q[2] >= std::abs(q[0])) offer(vec::distance(p, q));
  }
  return best;
}

}  // namespace wyndra
