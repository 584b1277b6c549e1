#pragma once

#include <string>

#include "base/vectors.h"

namespace wyndra {

struct Session;

// The nine values of a tee mandrel (the band width travels in the shared
// band_width).
struct TeeValues {
  double MD = 0;    // diameter of both cylinders
  double MBR = 0;   // blend radius between crosspiece and branch
  double MCPL = 0;  // straight length of each crosspiece arm
  double MBCL = 0;  // nominal straight length of the branch
  double EC = 0;    // envelope crosspiece length
  double EB = 0;    // envelope branch length
  double ED = 0;    // envelope cylinder diameter
  double BWID = 0;  // band width, single precision
  double EOD = 0;   // envelope branch outer diameter
};

// Points on each ring of the tee mandrel, and the rings of its two ducts.
inline constexpr int kTeeRingPoints = 100;
inline constexpr int kTeeCrosspieceSections = 66;
inline constexpr int kTeeBranchSections = 22;

// Point j (1..100) of the rings that make up the tee: a crosspiece ring of
// radius rho at axial position x, a branch ring of radius rho at height z,
// and a blend ring of side s (-1 or +1) with centre c and sweep angle phi
// (radians) on a tee of cylinder radius r and blend axis height h.
Vec3 crosspiece_ring_point(double rho, double x, int j);
Vec3 branch_ring_point(double rho, double z, int j);
Vec3 blend_ring_point(int side, double c, double phi, double r, double h, int j);

// "T Mandrel Generate": the parameter sheet of the tee (kind 9) with its
// parameter file "TEEGEN1", and on CALCULATE the tee mandrel. name is the
// work file name, offered first in the file dialogs and updated with the
// parameter file chosen.
void tee_design_dialog(Session& session, std::string& name);

// Builds the tee mandrel from the values and band_width: asks for the
// mandrel file, writes it as a two-duct section mandrel with the tee's keys,
// reads it back (the keys enter reapay_vars), merges the shared nodes,
// removes the elements across the branch opening, turns the duct-end
// elements and writes the mesh as a node/element mandrel file. false when a
// file failed: the caller's save group then takes the tee's files back.
// A cancelled mandrel dialog is no failure.
bool tee_mandrel_generate(Session& session, const TeeValues& v);

}  // namespace wyndra
