#pragma once

#include <array>

#include "analysis/stress/laminate.h"

namespace wyndra {

// The tube as the pipe stress analysis takes it, SI units.
struct TubeInput {
  double inside_diameter = 0;
  double thickness = 0;
  double length = 0;
  // Axial tension N, torque Nm, Y-bending Nm, internal pressure N/m2,
  // Z-bending Nm, Y-shear N, Z-shear N.
  std::array<double, 7> loads{};
  bool open_ended = false;
};

// One ply direction of one load case: strains and stresses along and
// across its fibres, and its Tsai-Wu strength ratios.
struct LayerResult {
  double e1 = 0, e2 = 0, g12 = 0;
  double s1 = 0, s2 = 0, t12 = 0;
  double r = 0, r_reversed = 0;
};

// The side of the bent tube that bending compresses (case 0) or stretches
// (case 1); layers 0 at -theta and 1 at +theta.
struct CaseResult {
  double sx = 0, sy = 0, tau = 0;
  double sp1 = 0, sp2 = 0;
  double invariant_i = 0, invariant_r = 0, phase = 0;
  double ex = 0, ey = 0, gamma = 0;
  std::array<LayerResult, 2> layers;
  std::array<double, 3> buckling_fos{};  // TORCR1, TORCR2, SIGCR
  double interlaminar_fos = 0;
};

struct PipeStress {
  double angle = 0;
  Laminate laminate;
  double outside_diameter = 0, area = 0, polar_inertia = 0, inertia = 0, modulus_z = 0;
  double shear_coefficient = 0, mass = 0;
  double moment = 0, shear = 0;  // resolved bending moment and shear force
  double tau_v = 0;              // transverse shear stress, both cases
  std::array<CaseResult, 2> cases;
  std::array<double, 5> fos{};  // +SIGX, -SIGX, +SIGY, -SIGY, SIGS
  double torcr1 = 0, torcr2 = 0, sigcr = 0;
  double frequency = 0;  // first natural frequency, Hz
};

PipeStress analyse_pipe(const TubeInput& tube, const UdMaterial& material, const Lamina& lamina,
                        double angle_degrees);

}  // namespace wyndra
