// The report of a vessel winding in the text window: the circuits, the fibre
// length and, for each cap, the friction its dome needs and where the band
// turns on it.
#include <cmath>

#include "base/angle_constants.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/endcap/vessel_winding_run.h"

namespace wyndra {
namespace {

constexpr int kMsgCycles = 285;
constexpr int kMsgFibreLength = 471;
constexpr int kMsgCapData = 623;  // 624 the right
constexpr int kMsgFriction = 625;
constexpr int kMsgFrictionPercent = 626;
constexpr int kMsgOpening = 490;  // 491 the right
constexpr int kMsgBandCentre = 492;
constexpr int kMsgBandEdge = 493;
constexpr int kMsgGeodesicAngle = 627;
constexpr int kMsgAverageAngle = 628;
constexpr int kMsgWindAngle = 629;
constexpr int kMsgFrictionTooHigh = 494;

}  // namespace

// Reads what the winding pass left in run: wind_open_ended_vessel sets circuit_length, and its
// dome passes set friction, so call this only after a winding has succeeded.
void report_vessel_winding(Session& session, const VesselRun& run) {
  console_msg_int(session, kMsgCycles, "(I10)", 10, run.passes);
  console_msg_real(session, kMsgFibreLength, "(f10.1)", 10, run.circuit_length);
  bool too_high = false;
  std::array<double, 2> geodesic{};
  for (std::size_t side = 0; side < 2; ++side) {
    // An open end has no dome to report; its geodesic entry stays 0, which is why the average
    // below waits for both caps.
    if (run.cap_type[side] == kCapNone) continue;
    const int right = static_cast<int>(side);
    const double f = run.friction[side];
    console_write_msg(session, kMsgCapData + right);
    console_msg_real(session, kMsgFriction, "(f8.3)", 8, f);
    // Share of the available friction mu that the dome uses: f = 0.15 with mu = 0.2 prints 75.0.
    // The sign of f is kept.
    console_msg_real(session, kMsgFrictionPercent, "(f8.1)", 8, 100 * f / run.mu);
    console_write_msg(session, kMsgOpening + right);
    console_msg_real(session, kMsgBandCentre, "(f8.2)", 8, run.opening[side]);
    console_msg_real(session, kMsgBandEdge, "(f8.2)", 8, run.band_edge[side]);
    // Clairaut's relation at the cylinder, sin(angle) = opening / r1: an opening of 50 on r1 = 100
    // gives 30 degrees. The opening must not exceed r1, or asin yields NaN.
    geodesic[side] = std::asin(run.opening[side] / run.r1) * kDegreesPerRadian;
    console_msg_real(session, kMsgGeodesicAngle, "(f8.2)", 8, geodesic[side]);
    // The magnitude counts, so a negative friction beyond -mu also raises the flag.
    if (std::fabs(f / run.mu) > 1) too_high = true;
  }
  if (run.cap_type[0] != kCapNone && run.cap_type[1] != kCapNone) {
    text_window_write(session, "");
    console_msg_real(session, kMsgAverageAngle, "(f8.2)", 8, (geodesic[0] + geodesic[1]) / 2);
    console_msg_real(session, kMsgWindAngle, "(f8.2)", 8, run.wind_angle);
  }
  // Held until after the loop so that two caps over the limit raise one box, below the complete
  // figures.
  if (too_high) warning_box_by_number(session, kMsgFrictionTooHigh);
}

}  // namespace wyndra
