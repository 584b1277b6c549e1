/*
 * Prints the configured rotation centre, rejects a centre and radius that give no arc, then fills
 * the session's envelope profile with the part of the circle on or above the axis. A rejected call
 * leaves the profile, its count and the clearance mode as they were.
 */
#include "designs/axisymmetric/cylindrical_axis_envelope.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

#include "base/session.h"
#include "base/text_output.h"
#include "designs/axisymmetric/taper_interpolation.h"

namespace wyndra {
namespace {

constexpr int kEnvelopeArcPoints = 64;

}  // namespace

bool cylindrical_axis_arc(Session& session, double c) {
  const auto& centre = session.post.sm.t11_centre_coords;
  print_axis_centre(session, centre[0], centre[1]);
  const double a = centre[1];
  const auto fail = [&](std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) text_window_write(session, line);
    return false;
  };
  if (c + a <= 0)
    return fail({"Error!!!!!", "$T11-CENTRE-AX5-COORD", "+", "Cylindrical Axis radius", "<=0"});
  if (a > 0) return fail({"Error!!!!!", "$T11-CENTRE-AX5-COORD", ">0"});
  if (c <= 0) return fail({"Error!!!!!", "Cylindrical Axis radius", "<=0"});
  MandrelState& m = session.mandrel;
  // Past the checks a <= 0 and c > -a, so the root is real. beta is the half angle at which the
  // arc meets the axis: c = 500, a = -300 gives asin(400/500), about 53.13 degrees, with ends at x
  // = -400 and 400 and a crown at 200.
  const double beta = std::asin(std::sqrt((c + a) * (c - a)) / c);
  for (int i = 0; i < kEnvelopeArcPoints; ++i) {
    const double phi = -beta + 2 * beta * i / (kEnvelopeArcPoints - 1);
    m.envelope_profile[static_cast<std::size_t>(i)] = ProfileRow{
        static_cast<float>(c * std::sin(phi)), static_cast<float>(c * std::cos(phi) + a), 0, 0};
  }
  m.envelope_count = kEnvelopeArcPoints;
  session.payout.emitter.settings.clearance_mode_word = 3;
  return true;
}

}  // namespace wyndra
