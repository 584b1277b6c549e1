/*
 * Computes the stresses, strains, strength ratios, safety factors, buckling stresses and first
 * natural frequency of a tube with +/-theta plies under combined loads. analyse_pipe finds the
 * wall and section properties first, then for each side of the bent tube goes from wall stress
 * through the compliance to strain and on to the plies. The largest ply stresses of both sides
 * together give one set of strength factors.
 */
#include "analysis/stress/pipe_stress.h"

#include <algorithm>
#include <cmath>

namespace wyndra {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kNoFailure = 99999.99;  // a ratio with no load to scale

// Zero stress gives 0, which stands for no factor and not for immediate failure; least_factor
// passes over such values.
double safety(double strength, double stress) {
  return stress != 0 ? strength / stress : 0;
}

// The principal stresses, the invariants and the direction of the first
// principal stress from the tube axis. When sigma_x equals the mean stress
// the direction is 45 degrees (pure shear), signed as the shear.
void principal(CaseResult& c) {
  const double root = std::sqrt((c.sy - c.sx) * (c.sy - c.sx) + 4 * c.tau * c.tau);
  c.sp1 = (c.sx + c.sy + root) / 2;
  c.sp2 = (c.sx + c.sy - root) / 2;
  c.invariant_i = (c.sp1 + c.sp2) / 2;
  c.invariant_r = (c.sp1 - c.sp2) / 2;
  const double offset = c.sx - c.invariant_i;
  // 90 / pi halves the angle and turns it into degrees, and adding 0.0 makes a negative zero
  // positive. With sx 100, sy 0 and tau 50 the offset is 50, atan(1) is 45 degrees and the phase
  // is 22.5.
  c.phase = offset != 0 ? (90 / kPi) * std::atan(c.tau / offset) + 0.0 : (c.tau < 0 ? -45 : 45);
}

// Strains along and across the fibres of the ply at `angle` (radians) from
// the axis, its stresses and its strength ratios.
LayerResult layer(const CaseResult& c, const Lamina& l, double angle) {
  const double cs = std::cos(angle);
  const double sn = std::sin(angle);
  LayerResult r;
  r.e1 = cs * cs * c.ex + sn * sn * c.ey + cs * sn * c.gamma;
  r.e2 = sn * sn * c.ex + cs * cs * c.ey - cs * sn * c.gamma;
  r.g12 = -2 * cs * sn * c.ex + 2 * cs * sn * c.ey + (cs * cs - sn * sn) * c.gamma;
  r.s1 = l.q11 * r.e1 + l.q12 * r.e2;
  r.s2 = l.q12 * r.e1 + l.q22 * r.e2;
  r.t12 = l.q66 * r.g12;
  const double a =
      l.gxx * r.e1 * r.e1 + l.gxy2 * r.e1 * r.e2 + l.gyy * r.e2 * r.e2 + l.gss * r.g12 * r.g12;
  const double b = l.gx * r.e1 + l.gy * r.e2;
  const double q = b * b + 4 * a;
  // The ratio R scales the strains until a R^2 + b R = 1. r takes the root with the plus sign and
  // r_reversed the other: a 0.25 and b 0 give 2 and -2. A negative q leaves both at 0.
  if (a == 0) {
    r.r = kNoFailure;
    r.r_reversed = kNoFailure;
  } else if (q >= 0) {
    r.r = (std::sqrt(q) - b) / (2 * a);
    r.r_reversed = -(b + std::sqrt(q)) / (2 * a);
  }
  return r;
}

}  // namespace

PipeStress analyse_pipe(const TubeInput& tube, const UdMaterial& m, const Lamina& l,
                        double angle_degrees) {
  PipeStress p;
  p.angle = angle_degrees;
  p.laminate = laminate_at(l, angle_degrees);
  const Laminate& w = p.laminate;
  const double d = tube.inside_diameter;
  const double t = tube.thickness;
  const double length = tube.length;
  const double outside = d + 2 * t;
  const double d4 = outside * outside * outside * outside - d * d * d * d;
  p.outside_diameter = outside;
  p.area = kPi / 4 * (outside * outside - d * d);
  p.polar_inertia = kPi / 32 * d4;
  p.inertia = p.polar_inertia / 2;
  // The polar inertia is twice the bending inertia, so dividing it by the outside diameter equals
  // the bending inertia over the outside radius.
  p.modulus_z = p.polar_inertia / outside;
  p.mass = m.density * p.area * length;

  const auto& load = tube.loads;
  p.moment = std::sqrt(load[4] * load[4] + load[2] * load[2]);
  p.shear = std::sqrt(load[6] * load[6] + load[5] * load[5]);
  const double bending = p.moment / p.modulus_z;
  // Closed ends carry the pressure as axial stress, half the hoop stress: 1e6 N/m2 with 0.1 m
  // outside diameter and a 0.002 m wall gives 12.5e6 here and 25e6 in sy.
  const double end_pressure = tube.open_ended ? 0 : load[3] * outside / (4 * t);
  p.shear_coefficient = 2 * (1 + w.nueq) / (4 + 3 * w.nueq);
  p.tau_v = p.shear / (p.shear_coefficient * p.area);

  const double theta = angle_degrees * kPi / 180;
  for (int k = 0; k < 2; ++k) {
    CaseResult& c = p.cases[static_cast<std::size_t>(k)];
    c.sx = load[0] / p.area + (k == 0 ? -bending : bending);
    if (!tube.open_ended) c.sx += end_pressure;
    c.sy = load[3] * outside / (2 * t);
    c.tau = 16 * load[1] * outside / (kPi * d4);
    c.interlaminar_fos = safety(m.xt, p.tau_v);
    principal(c);
    c.ex = w.c11 * c.sx + w.c12 * c.sy;
    c.ey = w.c12 * c.sx + w.c22 * c.sy;
    c.gamma = w.c66 * c.tau;
    c.layers[0] = layer(c, l, -theta);
    c.layers[1] = layer(c, l, theta);
  }

  // Starting from zero, a maximum stays zero when no ply sees that sign of stress, and its factor
  // is then 0.
  double tension1 = 0, compression1 = 0, tension2 = 0, compression2 = 0, shear12 = 0;
  for (const CaseResult& c : p.cases)
    for (const LayerResult& r : c.layers) {
      tension1 = std::max(tension1, r.s1);
      compression1 = std::max(compression1, -r.s1);
      tension2 = std::max(tension2, r.s2);
      compression2 = std::max(compression2, -r.s2);
      shear12 = std::max(shear12, std::fabs(r.t12));
    }
  p.fos = {safety(m.xt, tension1), safety(m.xc, compression1), safety(m.yt, tension2),
           safety(m.yc, compression2), safety(m.s, shear12)};

  const double poisson = 1 - w.nuxy * w.nuyx;
  p.torcr1 = 1.075 * std::pow(w.ex, 0.375) * std::pow(w.ey, 0.625) * std::pow(t, 1.25) /
             (std::sqrt(length) * std::pow(outside, 0.75));
  const double zb = 2 * length * length * std::sqrt(poisson) / (t * outside);
  p.torcr2 = t * t * w.eeq * (1.27 + std::sqrt(9.64 + 0.466 * std::pow(zb, 1.5))) /
             (poisson * length * length);
  p.sigcr = t * w.eeq / (std::sqrt(3.0) * std::sqrt(poisson) * outside / 2);
  for (CaseResult& c : p.cases) {
    const double tau = std::fabs(c.tau);
    c.buckling_fos = {safety(p.torcr1, tau), safety(p.torcr2, tau),
                      c.sx < 0 ? p.sigcr / std::fabs(c.sx) : 0};
  }

  // First bending mode of a simply supported beam; mass / length is the mass per metre.
  p.frequency = (kPi / 2) * std::sqrt(w.ex * p.inertia / ((p.mass / length) * std::pow(length, 4)));
  return p;
}

}  // namespace wyndra
