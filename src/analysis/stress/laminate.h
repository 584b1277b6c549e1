#pragma once

namespace wyndra {

// The unidirectional (UD) ply as the stress calculators take it, SI units.
struct UdMaterial {
  double e1 = 0;                     // modulus along the fibres, N/m2
  double e2 = 0;                     // modulus across the fibres
  double nu12 = 0;                   // major Poisson's ratio
  double g12 = 0;                    // in-plane shear modulus
  double fibre_volume_fraction = 0;  // carried along only
  double density = 0;                // kg/m3
  double xt = 0;                     // tensile and compressive strengths along the fibres
  double xc = 0;
  double yt = 0;  // across the fibres
  double yc = 0;
  double s = 0;            // in-plane shear strength
  double f12_star = -0.5;  // normalised Tsai-Wu interaction term
};

// The ply's reduced stiffness, its invariants and the Tsai-Wu failure
// coefficients written for strains (F(sigma) with sigma = Q epsilon).
struct Lamina {
  double nu21 = 0;
  double q11 = 0, q22 = 0, q12 = 0, q66 = 0;
  double u1 = 0, u2 = 0, u3 = 0, u4 = 0, u5 = 0;
  double gxx = 0, gyy = 0, gss = 0, gx = 0, gy = 0;
  double gxy2 = 0;  // the coefficient of eps1 eps2: twice Gxy
};

// A balanced +/-theta wall: stiffness per unit thickness A*, compliance
// times thickness a*, and the engineering constants (x the tube axis, y the
// hoop direction).
struct Laminate {
  double a11 = 0, a22 = 0, a12 = 0, a66 = 0;  // A*, N/m2
  double c11 = 0, c22 = 0, c12 = 0, c66 = 0;  // a*, m2/N
  double ex = 0, ey = 0, nuxy = 0, nuyx = 0, gxy = 0;
  double eeq = 0, nueq = 0;
};

Lamina lamina_of(const UdMaterial& m);
Laminate laminate_at(const Lamina& lamina, double angle_degrees);

}  // namespace wyndra
