#include "analysis/stress/laminate.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/stress/pipe_stress.h"

namespace wyndra {
namespace {

constexpr double kPi = 3.141592653589793;

// E1 100, E2 10, nu12 0.3, G12 5: delta = 1 - 0.3 x 0.03 = 0.991.
UdMaterial simple_ply() {
  UdMaterial m;
  m.e1 = 100;
  m.e2 = 10;
  m.nu12 = 0.3;
  m.g12 = 5;
  m.density = 1800;
  m.xt = 1000;
  m.xc = 600;
  m.yt = 30;
  m.yc = 120;
  m.s = 70;
  return m;
}

void expect_close(double actual, double expected) {
  EXPECT_NEAR(actual, expected, 1e-13 * std::fabs(expected) + 1e-300) << expected;
}

// A [+/-30] wall worked by hand with c^2 = 3/4, s^2 = 1/4 in exact
// fractions: A11 = 246865/3964, A22 = 66865/3964, A12 = 75135/3964,
// A66 = 82955/3964 (the Q-bar of each ply; the +30 and -30 plies cancel
// A16 and A26).
TEST(Laminate, PlusMinus30WallMatchesTheHandWorkedStiffness) {
  const Laminate w = laminate_at(lamina_of(simple_ply()), 30);
  expect_close(w.a11, 246865.0 / 3964);
  expect_close(w.a22, 66865.0 / 3964);
  expect_close(w.a12, 75135.0 / 3964);
  expect_close(w.a66, 82955.0 / 3964);
  const double det = w.a11 * w.a22 - w.a12 * w.a12;
  expect_close(w.c11, w.a22 / det);
  expect_close(w.c22, w.a11 / det);
  expect_close(w.c12, -w.a12 / det);
  expect_close(w.c66, 1 / w.a66);
  expect_close(w.ex, w.a11 - w.a12 * w.a12 / w.a22);
  expect_close(w.nuxy, w.a12 / w.a22);
  expect_close(w.nuyx, w.a12 / w.a11);
  expect_close(w.eeq, std::sqrt(w.ex * w.ey));
}

// Against the textbook transformation of Q at every angle of the table.
TEST(Laminate, InvariantsGiveTheTransformedStiffnessAtEveryAngle) {
  const UdMaterial m = simple_ply();
  const Lamina l = lamina_of(m);
  for (int k = 0; k <= 18; ++k) {
    const double t = 5.0 * k * kPi / 180;
    const double c2 = std::cos(t) * std::cos(t), s2 = std::sin(t) * std::sin(t);
    const Laminate w = laminate_at(l, 5.0 * k);
    EXPECT_NEAR(w.a11, l.q11 * c2 * c2 + 2 * (l.q12 + 2 * l.q66) * s2 * c2 + l.q22 * s2 * s2,
                1e-12);
    EXPECT_NEAR(w.a22, l.q11 * s2 * s2 + 2 * (l.q12 + 2 * l.q66) * s2 * c2 + l.q22 * c2 * c2,
                1e-12);
    EXPECT_NEAR(w.a12, (l.q11 + l.q22 - 4 * l.q66) * s2 * c2 + l.q12 * (s2 * s2 + c2 * c2), 1e-12);
    EXPECT_NEAR(w.a66,
                (l.q11 + l.q22 - 2 * l.q12 - 2 * l.q66) * s2 * c2 + l.q66 * (s2 * s2 + c2 * c2),
                1e-12);
  }
}

TEST(Laminate, AxialPlyGivesThePlyConstantsAndTheHoopPlyTurnsThem) {
  const UdMaterial m = simple_ply();
  const Lamina l = lamina_of(m);
  expect_close(l.q11, 100 / 0.991);
  expect_close(l.q22, 10 / 0.991);
  expect_close(l.q12, 3 / 0.991);
  const Laminate axial = laminate_at(l, 0);
  expect_close(axial.ex, 100);
  expect_close(axial.ey, 10);
  expect_close(axial.nuxy, 0.3);
  expect_close(axial.gxy, 5);
  const Laminate hoop = laminate_at(l, 90);
  EXPECT_NEAR(hoop.ex, 10, 1e-12);
  EXPECT_NEAR(hoop.ey, 100, 1e-12);
  const Laminate balanced = laminate_at(l, 45);
  EXPECT_NEAR(balanced.a11, balanced.a22, 1e-12);
  EXPECT_NEAR(balanced.ex, balanced.ey, 1e-12);
}

// The Tsai-Wu criterion in stresses, F(sigma) = 1 at failure.
double tsai_wu(const UdMaterial& m, double s1, double s2, double t12) {
  const double f11 = 1 / (m.xt * m.xc), f22 = 1 / (m.yt * m.yc);
  const double f12 = -0.5 * std::sqrt(f11 * f22);
  return f11 * s1 * s1 + 2 * f12 * s1 * s2 + f22 * s2 * s2 + t12 * t12 / (m.s * m.s) +
         (1 / m.xt - 1 / m.xc) * s1 + (1 / m.yt - 1 / m.yc) * s2;
}

TubeInput tube_with(std::array<double, 7> loads, bool open_ended = true) {
  TubeInput tube;
  tube.inside_diameter = 0.1;
  tube.thickness = 0.002;
  tube.length = 1.5;
  tube.loads = loads;
  tube.open_ended = open_ended;
  return tube;
}

// The strains scaled by R (and by the negative R') bring each ply to
// failure exactly.
TEST(PipeStress, StrengthRatiosScaleEachPlyToFailure) {
  const UdMaterial m = simple_ply();
  const Lamina l = lamina_of(m);
  const PipeStress p = analyse_pipe(tube_with({2, 0.3, 0.1, 50, 0.05, 0, 0}, false), m, l, 55);
  for (const CaseResult& c : p.cases)
    for (const LayerResult& r : c.layers) {
      EXPECT_NEAR(tsai_wu(m, r.r * r.s1, r.r * r.s2, r.r * r.t12), 1, 1e-12);
      EXPECT_NEAR(tsai_wu(m, r.r_reversed * r.s1, r.r_reversed * r.s2, r.r_reversed * r.t12), 1,
                  1e-12);
      EXPECT_GT(r.r, 0);
      EXPECT_LT(r.r_reversed, 0);
    }
}

// Thin-walled tube: hoop stress pR/t and, with closed ends, axial pR/2t,
// R being the outside radius the analysis takes.
TEST(PipeStress, PressureGivesHoopStressTwiceTheAxial) {
  const UdMaterial m = simple_ply();
  const PipeStress p = analyse_pipe(tube_with({0, 0, 0, 1e6, 0, 0, 0}, false), m, lamina_of(m), 55);
  const double r = 0.104 / 2;
  for (const CaseResult& c : p.cases) {
    EXPECT_DOUBLE_EQ(c.sy, 1e6 * r / 0.002);
    EXPECT_DOUBLE_EQ(c.sx, 1e6 * r / (2 * 0.002));
  }
  const PipeStress open = analyse_pipe(tube_with({0, 0, 0, 1e6, 0, 0, 0}), m, lamina_of(m), 55);
  EXPECT_EQ(open.cases[0].sx, 0);
  // Principal directions along and across the axis: no shear, sx < sy.
  EXPECT_EQ(open.cases[0].phase, 0);
  EXPECT_EQ(open.cases[0].sp1, open.cases[0].sy);
}

TEST(PipeStress, AxialTensionAloneStretchesBothSidesAlike) {
  const UdMaterial m = simple_ply();
  const PipeStress p = analyse_pipe(tube_with({1000, 0, 0, 0, 0, 0, 0}), m, lamina_of(m), 55);
  const double area = kPi / 4 * (0.104 * 0.104 - 0.1 * 0.1);
  for (const CaseResult& c : p.cases) {
    EXPECT_NEAR(c.sx, 1000 / area, 1e-12 * c.sx);
    EXPECT_EQ(c.sy, 0);
    EXPECT_EQ(c.tau, 0);
    EXPECT_EQ(c.buckling_fos[0], 0);
    EXPECT_EQ(c.buckling_fos[1], 0);
  }
}

// The moments about Y and Z resolve to one: 3 and 4 make 5, on the
// compressed side -M/Z and on the stretched side +M/Z.
TEST(PipeStress, BendingMomentsResolveByPythagoras) {
  const UdMaterial m = simple_ply();
  for (double angle : {5.0, 45.0, 85.0}) {
    const PipeStress p = analyse_pipe(tube_with({0, 0, 3, 0, 4, 0, 0}), m, lamina_of(m), angle);
    EXPECT_DOUBLE_EQ(p.moment, 5);
    const double z = kPi / 32 * (std::pow(0.104, 4) - std::pow(0.1, 4)) / 0.104;
    EXPECT_NEAR(p.cases[0].sx, -5 / z, 1e-12 * 5 / z);
    EXPECT_NEAR(p.cases[1].sx, 5 / z, 1e-12 * 5 / z);
  }
}

// Torque on a +/-45 wall: the fibres of one ply are stretched and those of
// the other compressed by as much; both count for the factors of safety.
TEST(PipeStress, TorqueStretchesOnePlyAndCompressesTheOther) {
  const UdMaterial m = simple_ply();
  const PipeStress p = analyse_pipe(tube_with({0, 10, 0, 0, 0, 0, 0}), m, lamina_of(m), 45);
  const CaseResult& c = p.cases[0];
  EXPECT_EQ(c.sx, 0);
  const double tau = 16 * 10 * 0.104 / (kPi * (std::pow(0.104, 4) - std::pow(0.1, 4)));
  EXPECT_NEAR(c.tau, tau, 1e-12 * tau);
  EXPECT_DOUBLE_EQ(c.phase, 45);
  EXPECT_NEAR(c.layers[0].e1, -c.layers[1].e1, 1e-18);
  EXPECT_NEAR(c.layers[0].s1, -c.layers[1].s1, 1e-9);
  EXPECT_GT(c.layers[1].s1, 0);
  EXPECT_DOUBLE_EQ(p.fos[0], m.xt / c.layers[1].s1);
  EXPECT_DOUBLE_EQ(p.fos[1], m.xc / c.layers[1].s1);
}

}  // namespace
}  // namespace wyndra
