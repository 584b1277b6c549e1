#include <cmath>

#include "base/angle_constants.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/dome/dome_vessel.h"
#include "mandrel/mandrel_writer.h"

namespace wyndra {
namespace {

constexpr int kMsgShaftClearance = 401;  // "Err: Clearance at shaft > Clearance on Cylinder, ..."
constexpr int kFewestDomeSegments = 5;

ProfileRow row(double x, double r) {
  return {static_cast<float>(x), static_cast<float>(r), 0, 0};
}

// Fills table with the profile of a vessel of radius r with domes ending in
// shafts of radius rs, the domes' centres at -hx and +hx, the cylinder rows at
// +-quarter and 0, the end rows reach out to +-tip: 2n + 7 rows.
void vessel_profile(ProfileTable& table, int n, double r, double rs, double hx, double quarter,
                    double tip) {
  const double theta = std::asin(rs / r);
  const double step = (kHalfPi - theta) / n;
  std::size_t i = 0;
  table[i++] = row(-tip, rs);
  for (int k = 0; k <= n; ++k) {
    const double a = kPi - theta - k * step;
    table[i++] = row(r * std::cos(a) - hx, r * std::sin(a));
  }
  table[i++] = row(-quarter, r);
  table[i++] = row(0, r);
  table[i++] = row(quarter, r);
  for (int k = 0; k <= n; ++k) {
    const double a = kHalfPi - k * step;
    table[i++] = row(r * std::cos(a) + hx, r * std::sin(a));
  }
  table[i] = row(tip, rs);
}

}  // namespace

bool write_dome_vessel_mandrel(Session& session, const DomeVesselValues& v,
                               const std::string& base) {
  const double r = v.diameter / 2;
  const double rs = v.shaft_diameter / 2;
  const double h = v.length / 2;
  const double c3 = v.extension_clearance;
  double rs_clear = rs + v.shaft_clearance;
  const double r_clear = r + v.cylinder_clearance;
  if (r_clear <= rs_clear && v.two_axis != 1) {
    warning_beep(session);
    rs_clear = 0.95 * r_clear;
    console_write_msg(session, kMsgShaftClearance);
  }

  MandrelState& m = session.mandrel;
  m.mandrel_file_name = base + ".MND";
  m.symmetry_flag = 0;
  // Segments per dome: about one per 15 degrees, at least five.
  const double theta0 = std::asin(rs / r);
  int n = nint((static_cast<float>(kHalfPi) - theta0) /
               static_cast<double>(static_cast<float>(kPi / 12)));
  if (n < kFewestDomeSegments) n = kFewestDomeSegments;
  m.NOPNT = 2 * n + 7;
  vessel_profile(m.MAN, n, r, rs, h, v.length / 4, h + 10 * rs + r);

  if (v.two_axis == 1) {
    m.envelope_profile[0] = row(-h - 20 * r_clear, r_clear);
    m.envelope_profile[1] = row(h + 20 * r_clear, r_clear);
    m.envelope_count = 2;
  } else {
    vessel_profile(m.envelope_profile, n, r_clear, rs_clear, h + c3, (v.length + c3) / 4,
                   h + r_clear + 10 * rs + 2 * c3);
    m.envelope_count = m.NOPNT;
  }
  int ask = 0;
  return write_mnd(session, ask, 1);
}

}  // namespace wyndra
