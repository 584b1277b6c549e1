/*
 * Turns the dimensions of a vessel into two tables: the mandrel's X,R profile and the envelope
 * around it. The cylinder is centred on X 0, and the profile runs from the left cap through a
 * middle row to the right cap. Spherical, torispherical and conical caps are given by their corner
 * rows with a point count and radius, while an elliptical cap is written out point by point. The
 * envelope follows once the profile is complete, using the depth of each cap. A nonzero status
 * ends the work at once and may leave the tables partly filled.
 */
#include "designs/axisymmetric/endcap/vessel_mandrel.h"

#include <cmath>

#include "base/angle_constants.h"
#include "base/session.h"
#include "base/text_output.h"
#include "mandrel/mandrel_writer.h"

namespace wyndra {
namespace {

constexpr int kRowLimit = 127;
constexpr int kMsgArrayFull = 4;  // "X,R Mandrel array full"
// A shaft radius within this distance of zero gets no outer shaft row in the envelope.
constexpr double kNoShaft = 1e-4;

// Rows are added one after the other; a row beyond the limit is refused.
class Rows {
 public:
  // Setting the count to 0 discards the profile the mandrel held before.
  Rows(Session& session, MandrelState& mandrel) : session_(session), m_(mandrel) { m_.NOPNT = 0; }
  bool add(double x, double r, int extra, double fit) {
    if (m_.NOPNT >= kRowLimit) {
      console_write_msg(session_, kMsgArrayFull);
      return false;
    }
    m_.MAN[static_cast<std::size_t>(m_.NOPNT++)] =
        ProfileRow{static_cast<float>(x), static_cast<float>(r), static_cast<float>(extra),
                   static_cast<float>(fit)};
    return true;
  }

 private:
  Session& session_;
  MandrelState& m_;
};

// The rows of one cap. side -1: the left cap from its pole to the cylinder
// end at x0; +1: the right cap from the cylinder end at x0 to its pole.
int cap_rows(Rows& rows, int type, const CapTriple& p, double x0, int side, int n) {
  const double r1 = p.r1;
  bool ok = true;
  switch (type) {
    case kCapSpherical:
      // The point count and radius stand on the row where the arc begins, going by rising X: the
      // pole on the left, the cylinder end on the right. The && stops at the first refused row.
      ok = side < 0 ? rows.add(x0 - r1, 0, n, r1) && rows.add(x0, r1, 0, 0)
                    : rows.add(x0, r1, n, r1) && rows.add(x0 + r1, 0, 0, 0);
      break;
    case kCapTorispherical: {
      TorisphericalShape t;
      if (const int status = torispherical_shape(p, t); status != 0) return status;
      // Two arcs meet at radius t.d: the crown of radius R3 around the pole and the knuckle of
      // radius R2 next to the cylinder.
      ok = side < 0 ? rows.add(x0 - t.e, 0, n, p.r3) && rows.add(x0 - t.h0, t.d, n, p.r2) &&
                          rows.add(x0, r1, 0, 0)
                    : rows.add(x0, r1, n, p.r2) && rows.add(x0 + t.h0, t.d, n, p.r3) &&
                          rows.add(x0 + t.e, 0, 0, 0);
      break;
    }
    case kCapElliptical: {
      // n points span n - 1 steps, so the first and last fall exactly on the cap's two ends; n
      // must be at least 2.
      const double step = kHalfPi / (n - 1);
      for (int i = 0; i < n && ok; ++i) {
        const double theta = i * step;
        // On the left theta 0 is the pole, on the right the cylinder end; swapping sine and cosine
        // keeps X rising on both sides.
        ok = side < 0 ? rows.add(x0 - p.r2 * std::cos(theta), r1 * std::sin(theta), 0, 0)
                      : rows.add(x0 + p.r2 * std::sin(theta), r1 * std::cos(theta), 0, 0);
      }
      break;
    }
    case kCapConical:
      ok = side < 0 ? rows.add(x0 - p.r2, 0, n, 0) && rows.add(x0, r1, 0, 0)
                    : rows.add(x0, r1, n, 0) && rows.add(x0 + p.r2, 0, 0, 0);
      break;
    default:
      ok = rows.add(x0, r1, 0, 0);
      break;
  }
  return ok ? 0 : -2;
}

// How far the cap reaches beyond the cylinder end at the reference radius.
int cap_depth(int type, const CapTriple& p, double rho, double& depth) {
  depth = 0;
  switch (type) {
    case kCapSpherical:
      depth = p.r1 * std::cos(std::asin(rho / p.r1));
      return 0;
    case kCapTorispherical: {
      TorisphericalShape t;
      if (const int status = torispherical_shape(p, t); status != 0) return status;
      if (rho >= t.d) return kMandrelReferenceOffCrown;
      // t.e - R3 is the distance of the crown's centre from the cylinder end. This holds on the
      // crown only, hence the refusal above from t.d outwards.
      depth = (t.e - p.r3) + p.r3 * std::cos(std::asin(rho / p.r3));
      return 0;
    }
    case kCapElliptical:
      depth = p.r2 * std::sqrt(1 - rho * rho / (p.r1 * p.r1));
      return 0;
    case kCapConical:
      depth = p.r2;
      return 0;
    default:
      return 0;
  }
}

// Does not check for room; envelope_rows adds at most six rows.
void set_row(ProfileTable& table, int& count, double x, double r) {
  table[static_cast<std::size_t>(count++)] =
      ProfileRow{static_cast<float>(x), static_cast<float>(r), 0, 0};
}

int envelope_rows(const VesselShape& v, MandrelState& m) {
  const double half = v.length / 2;
  const double re = v.envelope_radius;
  int& n = m.envelope_count;
  n = 0;
  if (v.two_axis == 1) {
    set_row(m.envelope_profile, n, -half - 10 * re, re);
    set_row(m.envelope_profile, n, half + 10 * re, re);
    return 0;
  }
  double dl = 0;
  double dr = 0;
  if (const int status = cap_depth(v.left_type, v.left, v.reference_radius[0], dl); status != 0)
    return status;
  if (const int status = cap_depth(v.right_type, v.right, v.reference_radius[1], dr); status != 0)
    return status;
  // With half 200, dl 80 and a clearance of 20 the step lies at -300.8, the cap's row at -280. The
  // extra hundredth keeps the two apart even without clearance, provided the cap has depth.
  const double left_step = -half - 1.01 * dl - v.axial_clearance;
  const double right_step = half + 1.01 * dr + v.axial_clearance;
  if (std::fabs(v.left_shaft) > kNoShaft)
    set_row(m.envelope_profile, n, left_step - 10 * (v.reference_radius[0] + v.left_shaft),
            v.left_shaft);
  set_row(m.envelope_profile, n, left_step, v.left_shaft);
  set_row(m.envelope_profile, n, -half - dl, re);
  set_row(m.envelope_profile, n, half + dr, re);
  set_row(m.envelope_profile, n, right_step, v.right_shaft);
  if (std::fabs(v.right_shaft) > kNoShaft)
    set_row(m.envelope_profile, n, right_step + 10 * (v.reference_radius[1] + v.right_shaft),
            v.right_shaft);
  return 0;
}

}  // namespace

int vessel_mandrel_tables(Session& session, const VesselShape& shape, MandrelState& mandrel) {
  Rows rows(session, mandrel);
  const double half = shape.length / 2;
  if (const int status = cap_rows(rows, shape.left_type, shape.left, -half, -1, shape.arc_points);
      status != 0)
    return status;
  // The row at X 0 separates the caps' rows.
  if (!rows.add(0, shape.left.r1, 0, 0)) return -2;
  if (const int status = cap_rows(rows, shape.right_type, shape.right, half, 1, shape.arc_points);
      status != 0)
    return status;
  mandrel.symmetry_flag = 0;
  return envelope_rows(shape, mandrel);
}

// Builds in the session's own mandrel and writes the file only if the tables succeeded.
int vessel_mandrel_build(Session& session, const VesselShape& shape) {
  if (const int status = vessel_mandrel_tables(session, shape, session.mandrel); status != 0)
    return status;
  int ask = 0;
  return write_mnd(session, ask, 1) ? 0 : kMandrelNotWritten;
}

}  // namespace wyndra
