#pragma once

#include <array>

#include "designs/axisymmetric/endcap/endcap_profiles.h"

namespace wyndra {

struct Session;
struct MandrelState;

// The geometry of a vessel with end caps: a cylinder from X = -L/2 to +L/2
// closed at each end by a cap, and the clearances of the payout eye.
struct VesselShape {
  int left_type = kCapNone;
  int right_type = kCapNone;
  CapTriple left;   // R1 and the left cap's R2, R3
  CapTriple right;  // R1 and the right cap's R2, R3
  double length = 0;
  std::array<double, 2> reference_radius{};  // radius at which each cap's depth is taken
  double envelope_radius = 0;                // R1 + C1: the eye over cylinder and caps
  double left_shaft = 0;                     // shaft clearance radius beyond each end
  double right_shaft = 0;
  double axial_clearance = 0;  // C2, beyond the caps' depth
  int arc_points = 15;         // points of an arc, and rows of an elliptical cap
  int two_axis = 0;            // 1: the envelope is the cylinder only
};

// Status of vessel_mandrel_build beside the refusals of torispherical_shape
// (-1 .. -6; -2 also a profile of more than 127 rows, with message 4).
inline constexpr int kMandrelReferenceOffCrown = -10;  // reference radius not inside the crown
inline constexpr int kMandrelNotWritten = -11;         // the mandrel file was not written

// Fills the profile and the clearance envelope of the mandrel tables.
int vessel_mandrel_tables(Session& session, const VesselShape& shape, MandrelState& mandrel);

// Makes the vessel the current X,R mandrel and writes its mandrel file under
// the current mandrel file name. 0 when built and written.
int vessel_mandrel_build(Session& session, const VesselShape& shape);

}  // namespace wyndra
