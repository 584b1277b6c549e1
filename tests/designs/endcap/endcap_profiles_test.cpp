#include "designs/axisymmetric/endcap/endcap_profiles.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

class EndCapProfiles : public ::testing::Test {
 protected:
  platform::fake::FakeHost host;
  Session session{host};
};

struct CapCase {
  const char* name;
  int type;
  CapTriple p;
  double r;
  double phi;  // expected parameter
  double x;    // expected point
};

TEST_F(EndCapProfiles, ParameterAndPointAtKnownRadii) {
  const CapCase cases[] = {
      {"sphere at the cylinder end", kCapSpherical, {100, 0, 0}, 100, 0, 0},
      {"sphere at the pole", kCapSpherical, {100, 0, 0}, 0, M_PI / 2, 100},
      {"ellipse half way in", kCapElliptical, {100, 50, 0}, 50, M_PI / 3, 43.30127},
      {"cone at the cylinder end", kCapConical, {100, 100, 0}, 100, 0, 0},
      {"cone half way in", kCapConical, {100, 100, 0}, 50, M_PI / 4, 50},
      {"torisphere at the cylinder end", kCapTorispherical, {100, 20, 200}, 100, 0, 0},
  };
  for (const CapCase& c : cases) {
    SCOPED_TRACE(c.name);
    int status = 99;
    const double phi = end_cap_parm(session, c.type, c.p, c.r, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(phi, c.phi, 1e-9);
    Vec3 point{9, 9, 9};
    Vec3 normal{9, 9, 9};
    end_cap_point(phi, c.type, c.p, point, normal);
    EXPECT_NEAR(point[0], c.x, 1e-4);
    EXPECT_NEAR(point[1], c.r, 1e-9);
    EXPECT_EQ(point[2], 0);
    EXPECT_NEAR(std::hypot(normal[0], normal[1]), 1, 1e-12);
    EXPECT_EQ(normal[2], 0);
  }
}

TEST_F(EndCapProfiles, RefusedCaps) {
  const struct {
    const char* name;
    int type;
    CapTriple p;
    double r;
    int status;
  } cases[] = {
      {"radius beyond a sphere", kCapSpherical, {100, 0, 0}, 100.5, -1},
      {"radius beyond an ellipse", kCapElliptical, {100, 50, 0}, 101, -1},
      {"sphere of no radius", kCapSpherical, {0, 0, 0}, 0, -1},
      {"cone at its apex", kCapConical, {100, 100, 0}, 0.00005, -1},
      {"flat cone", kCapConical, {100, 0, 0}, 50, -1},
      {"torisphere without R1", kCapTorispherical, {0.0005, 20, 200}, 0, -1},
      {"torisphere without knuckle", kCapTorispherical, {100, 0.0005, 200}, 50, -2},
      {"torisphere without crown", kCapTorispherical, {100, 20, 0.0005}, 50, -3},
      {"crown below 1.1 R1", kCapTorispherical, {100, 20, 105}, 50, -4},
      {"knuckle above 0.9 R1", kCapTorispherical, {100, 95, 200}, 50, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = 0;
    EXPECT_EQ(end_cap_parm(session, c.type, c.p, c.r, status), 0);
    EXPECT_EQ(status, c.status);
  }
}

// The junction of the knuckle and the crown: a radius just outside it lies
// on the knuckle circle, one just inside on the crown circle.
TEST_F(EndCapProfiles, TorisphereSwitchesCirclesAtTheJunction) {
  const CapTriple p{100, 20, 200};
  TorisphericalShape t;
  ASSERT_EQ(torispherical_shape(p, t), 0);
  for (const double r : {t.d + 1e-6, t.d - 1e-6}) {
    int status = 0;
    const double phi = end_cap_parm(session, kCapTorispherical, p, r, status);
    ASSERT_EQ(status, 0);
    Vec3 point{};
    Vec3 normal{};
    end_cap_point(phi, kCapTorispherical, p, point, normal);
    EXPECT_NEAR(point[0], t.h0, 1e-4);
    EXPECT_NEAR(point[1], t.d, 1e-4);
    // Both circles, each about its own centre, pass through the junction.
    EXPECT_NEAR(std::hypot(point[0], point[1] - (p.r1 - p.r2)), p.r2, 1e-4);
    EXPECT_NEAR(std::hypot(point[0] - (t.e - p.r3), point[1]), p.r3, 1e-4);
  }
  int status = 0;
  const double pole = end_cap_parm(session, kCapTorispherical, p, 0, status);
  Vec3 point{};
  Vec3 normal{};
  end_cap_point(pole, kCapTorispherical, p, point, normal);
  EXPECT_NEAR(point[0], t.e, 1e-9);
  EXPECT_NEAR(point[1], 0, 1e-9);
}

// Every accepted cap gives back, at the parameter found for a radius, a
// point at that radius, with the normal square to the profile there.
TEST_F(EndCapProfiles, PointAtTheParameterOfARadiusLiesAtThatRadius) {
  const struct {
    int type;
    CapTriple p;
  } caps[] = {{kCapSpherical, {100, 0, 0}},        {kCapElliptical, {100, 50, 0}},
              {kCapElliptical, {80, 160, 0}},      {kCapConical, {100, 40, 0}},
              {kCapTorispherical, {100, 20, 200}}, {kCapTorispherical, {100, 60, 150}},
              {kCapTorispherical, {100, 300, 50}}};
  for (const auto& cap : caps) {
    for (double f = 0.05; f <= 1.0; f += 0.05) {
      const double r = f * cap.p.r1;
      SCOPED_TRACE(::testing::Message() << "type " << cap.type << " R2 " << cap.p.r2 << " r " << r);
      int status = 0;
      const double phi = end_cap_parm(session, cap.type, cap.p, r, status);
      ASSERT_EQ(status, 0);
      Vec3 point{};
      Vec3 normal{};
      end_cap_point(phi, cap.type, cap.p, point, normal);
      EXPECT_NEAR(point[1], r, 1e-6 * cap.p.r1);
      // The parameter is the polar angle of the point, but on the ellipse.
      if (cap.type != kCapElliptical) {
        EXPECT_NEAR(std::atan2(point[0], point[1]), phi, 1e-9);
      }
      // The profile runs square to the normal: a small step along the
      // parameter moves the point along the tangent.
      Vec3 next{};
      Vec3 unused{};
      end_cap_point(phi + 1e-7, cap.type, cap.p, next, unused);
      const double dx = next[0] - point[0];
      const double dr = next[1] - point[1];
      EXPECT_NEAR((dx * normal[0] + dr * normal[1]) / std::hypot(dx, dr), 0, 1e-4);
    }
  }
}

// A small table over a spherical cap, rows from the turn to the cylinder.
DomePathTable sphere_table() {
  DomePathTable t(5);
  for (int l = 0; l < 5; ++l) {
    const double phi = 0.8 * (4 - l) / 4;
    t.x_l[l] = 100 * std::sin(phi);
    t.r_l[l] = 100 * std::cos(phi);
    t.n_ang[l] = M_PI / 2 - phi;
    t.thetar_l[l] = 0.02 * l * l;
  }
  return t;
}

TEST_F(EndCapProfiles, DomeRowsInSpace) {
  const DomePathTable t = sphere_table();
  for (const int mirror : {0, 1}) {
    for (const double s : {1.0, -1.0}) {
      for (const int l : {1, 3, 5}) {
        SCOPED_TRACE(::testing::Message() << "mirror " << mirror << " s " << s << " row " << l);
        const DomePass pass{0.3, -1, mirror, s, 1};
        Vec3 p{};
        Vec3 n{};
        Vec3 d{};
        dome_point_normal(p, n, d, l, t, pass);
        const auto j = static_cast<std::size_t>(l - 1);
        const double theta = s > 0 ? t.thetar_l[4] - t.thetar_l[j] : t.thetar_l[j];
        const double a = 0.3 - theta;
        EXPECT_NEAR(p[0], mirror == 1 ? -t.x_l[j] : t.x_l[j], 1e-12);
        EXPECT_NEAR(std::atan2(p[1], p[2]), a, 1e-12);
        EXPECT_NEAR(std::hypot(p[1], p[2]), t.r_l[j], 1e-12);
        // On a sphere about the origin the normal is the point's direction.
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(n[i], p[i] / 100, 1e-12);
        EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1, 1e-12);
        EXPECT_NEAR(d[0] * n[0] + d[1] * n[1] + d[2] * n[2], 0, l == 1 ? 1e-12 : 0.2);
        if (l == 1) {
          EXPECT_EQ(d[0], 0);
        }
        // Off the turn the direction points to the row before, times s.
        if (l > 1) {
          Vec3 q{};
          Vec3 m{};
          Vec3 e{};
          dome_point_normal(q, m, e, l - 1, t, pass);
          EXPECT_GT(s * ((q[0] - p[0]) * d[0] + (q[1] - p[1]) * d[1] + (q[2] - p[2]) * d[2]), 0);
        }
      }
    }
  }
}

TEST_F(EndCapProfiles, TurnDirectionFollowsTheWindingSense) {
  const DomePathTable t = sphere_table();
  Vec3 p{};
  Vec3 n{};
  Vec3 plus{};
  Vec3 minus{};
  dome_point_normal(p, n, plus, 1, t, DomePass{0.3, 1, 0, 1, 1});
  dome_point_normal(p, n, minus, 1, t, DomePass{0.3, 1, 0, 1, -1});
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(plus[i], -minus[i], 1e-12);
  // Square to the radius at the turn: round the mandrel.
  EXPECT_NEAR(plus[1] * p[1] + plus[2] * p[2], 0, 1e-9);
}

}  // namespace
}  // namespace wyndra
