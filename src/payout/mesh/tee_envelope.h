#pragma once

#include <optional>

#include "base/vectors.h"

namespace wyndra {

struct Session;

// The tee as its header variables give it: main pipe along X centred at the
// origin, branch along +Z.
struct TeeGeometry {
  double branch_radius = 0;  // R, half of T_PAR_ED
  double half_length = 0;    // T_PAR_EC: the main envelope's half-length along X
  double branch_height = 0;  // T_PAR_EB: the branch envelope's height along Z
  double main_radius = 0;    // rE: half of T_PAR_EOD, else 1.3 T_PAR_MD / 2
};

// Writes the standard tee envelope's nine X,R rows into the envelope
// profile (the main pipe's clearance, revolved about X).
void set_standard_tee_envelope(Session& session, const TeeGeometry& tee);

// The distance along d from p to the standard tee envelope: the nearest of
// the envelope profile's cuts outside the branch region (Z > |X|) and the
// cuts of the closed branch cylinder in the branch region or on its planes.
// nullopt when the fibre meets neither.
std::optional<double> tee_envelope_distance(Session& session, const TeeGeometry& tee, const Vec3& p,
                                            const Vec3& d);

}  // namespace wyndra
