#include "designs/axisymmetric/endcap/cap_way.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "designs/axisymmetric/endcap/cap_slipping_turn.h"

namespace wyndra {
namespace {

constexpr double kLeastSlip = 0.05;      // the first bounds of the search
constexpr double kTurnTolerance = 1e-7;  // of the opening
constexpr int kMostTrials = 200;

}  // namespace

CapWay lay_cap_way(Session& session, int type, const CapTriple& cap, double moment,
                   double opening) {
  CapWay way;
  if (!(opening > 0) || !(opening < cap.r1) || !(moment > 0) || !(moment < cap.r1)) {
    way.fault = CapWayFault::opening_outside;
    return way;
  }
  // The geodesic of the moment turns where the radius is the moment
  // (Clairaut): no slip.
  if (std::fabs(opening - moment) <= kTurnTolerance * opening) {
    way.points = cap_geodesic_to_turn(session, type, cap, moment);
    if (way.points.size() < 4) way.fault = CapWayFault::no_turn;
    return way;
  }
  // The radius of the turn for a slip: 0 where the fibre runs to the pole.
  const auto turn = [&](double slip, std::vector<CapGeodesicPoint>& points) {
    points = cap_slipping_to_turn(type, cap, moment, slip);
    return points.empty() ? 0.0 : points.back().r;
  };
  // The turn moves out with the slip: widen the bounds until they hold the
  // opening between them.
  std::vector<CapGeodesicPoint> points;
  double bound = kLeastSlip;
  for (;;) {
    if (turn(-bound, points) <= opening && turn(bound, points) >= opening) break;
    if (bound >= kMostCapSlip) {
      way.fault = CapWayFault::no_turn;
      return way;
    }
    bound = std::min(2 * bound, kMostCapSlip);
  }
  double low = -bound;
  double high = bound;
  for (int k = 0; k < kMostTrials; ++k) {
    const double middle = (low + high) / 2;
    const double r = turn(middle, points);
    if (std::fabs(r - opening) <= kTurnTolerance * opening) {
      way.points = std::move(points);
      way.slip = middle;
      if (way.points.size() < 4) way.fault = CapWayFault::no_turn;
      return way;
    }
    (r < opening ? low : high) = middle;
  }
  way.fault = CapWayFault::no_turn;
  return way;
}

}  // namespace wyndra
