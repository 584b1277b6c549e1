/*
 * Turns the constants of one unidirectional ply into reduced stiffness, invariants and
 * strain-based Tsai-Wu coefficients, and from the invariants finds the properties of a balanced
 * +/-theta wall. The first step knows no angle, so one Lamina serves every angle given to the
 * second. The moduli and strengths used as divisors must not be zero.
 */
#include "analysis/stress/laminate.h"

#include <array>
#include <cmath>
#include <utility>

namespace wyndra {
namespace {

constexpr double kPi = 3.141592653589793;

using Matrix3 = std::array<std::array<double, 3>, 3>;

// Gauss-Jordan elimination with the largest pivot of each column.
Matrix3 inverse(Matrix3 a) {
  // Takes the same row operations as a, so it holds the inverse once a has become the identity.
  Matrix3 b{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (std::size_t col = 0; col < 3; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < 3; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    std::swap(a[col], a[pivot]);
    std::swap(b[col], b[pivot]);
    const double p = a[col][col];
    for (std::size_t k = 0; k < 3; ++k) {
      a[col][k] /= p;
      b[col][k] /= p;
    }
    for (std::size_t r = 0; r < 3; ++r) {
      if (r == col) continue;
      // Copied first, because the inner loop overwrites a[r][col] itself.
      const double f = a[r][col];
      for (std::size_t k = 0; k < 3; ++k) {
        a[r][k] -= f * a[col][k];
        b[r][k] -= f * b[col][k];
      }
    }
  }
  return b;
}

}  // namespace

Lamina lamina_of(const UdMaterial& m) {
  Lamina l;
  // Reciprocity ties the minor ratio to the major one: e1 140e9, e2 10e9 and nu12 0.3 give nu21
  // 0.0214 and delta 0.9936.
  l.nu21 = m.nu12 * m.e2 / m.e1;
  const double delta = 1 - m.nu12 * l.nu21;
  l.q11 = m.e1 / delta;
  l.q22 = m.e2 / delta;
  l.q12 = m.nu12 * m.e2 / delta;
  l.q66 = m.g12;
  l.u1 = (3 * l.q11 + 3 * l.q22 + 2 * l.q12 + 4 * l.q66) / 8;
  l.u2 = (l.q11 - l.q22) / 2;
  l.u3 = (l.q11 + l.q22 - 2 * l.q12 - 4 * l.q66) / 8;
  l.u4 = (l.q11 + l.q22 + 6 * l.q12 - 4 * l.q66) / 8;
  l.u5 = (l.q11 + l.q22 - 2 * l.q12 + 4 * l.q66) / 8;

  const double f11 = 1 / (m.xt * m.xc);
  const double f22 = 1 / (m.yt * m.yc);
  // The compressive strengths enter as positive magnitudes; equal strengths in tension and
  // compression make the linear term zero.
  const double f1 = 1 / m.xt - 1 / m.xc;
  const double f2 = 1 / m.yt - 1 / m.yc;
  const double f12 = m.f12_star * std::sqrt(f11 * f22);
  const double f66 = 1 / (m.s * m.s);
  l.gxx = f11 * l.q11 * l.q11 + f22 * l.q12 * l.q12 + 2 * f12 * l.q11 * l.q12;
  l.gyy = f11 * l.q12 * l.q12 + f22 * l.q22 * l.q22 + 2 * f12 * l.q12 * l.q22;
  const double gxy =
      f11 * l.q11 * l.q12 + f22 * l.q12 * l.q22 + f12 * (l.q11 * l.q22 + l.q12 * l.q12);
  l.gxy2 = 2 * gxy;
  l.gss = f66 * l.q66 * l.q66;
  l.gx = f1 * l.q11 + f2 * l.q12;
  l.gy = f1 * l.q12 + f2 * l.q22;
  return l;
}

Laminate laminate_at(const Lamina& l, double angle_degrees) {
  const double theta = angle_degrees * kPi / 180;
  // The shear coupling terms of the +theta and -theta plies cancel, which leaves the zeros in the
  // matrix below.
  const double c2 = std::cos(2 * theta);
  const double c4 = std::cos(4 * theta);
  Laminate w;
  w.a11 = l.u1 + l.u2 * c2 + l.u3 * c4;
  w.a22 = l.u1 - l.u2 * c2 + l.u3 * c4;
  w.a12 = l.u4 - l.u3 * c4;
  w.a66 = l.u5 - l.u3 * c4;
  const Matrix3 c = inverse({{{w.a11, w.a12, 0}, {w.a12, w.a22, 0}, {0, 0, w.a66}}});
  w.c11 = c[0][0];
  w.c22 = c[1][1];
  w.c12 = c[0][1];
  w.c66 = c[2][2];
  w.ex = 1 / w.c11;
  w.ey = 1 / w.c22;
  w.gxy = 1 / w.c66;
  w.nuxy = -w.c12 / w.c11;
  w.nuyx = -w.c12 / w.c22;
  w.eeq = std::sqrt(w.ex * w.ey);
  w.nueq = std::sqrt(w.nuxy * w.nuyx);
  return w;
}

}  // namespace wyndra
