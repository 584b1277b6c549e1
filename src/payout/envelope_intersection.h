#pragma once

#include <array>

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

// Result codes of Envelo. Callers take roots[0] as a candidate eye for
// kEnvHitSpanning, kEnvHitAhead and kEnvHitRing only.
inline constexpr int kEnvRingMiss = -1;     // ring: no cut, a cut behind P, or D parallel
inline constexpr int kEnvDegenerate = -3;   // cone: the quadratic degenerates
inline constexpr int kEnvNoCut = 0;         // cone: no real cut
inline constexpr int kEnvHitSpanning = 1;   // roots of opposite sign, positive one on the segment
inline constexpr int kEnvMissSpanning = 2;  // roots of opposite sign, positive one off the segment
inline constexpr int kEnvHitAhead = 3;      // no root negative, one or two on the segment
inline constexpr int kEnvMissAhead = 4;     // no accepted root ahead of P
inline constexpr int kEnvHitRing = 5;       // ring: the plane cut lies on the ring, ahead of P

// Cuts the line P + t D with the envelope segment between rows e1 and e2
// turned about the X axis (a flat ring when they lie less than 0.01 apart in
// X, else a cone frustum). Accepted roots come first in roots; hits counts
// them. A cut behind P (t < 0) is never accepted.
void Envelo(Session& session, const Vec3& p, const Vec3& d, const ProfileRow& e1,
            const ProfileRow& e2, std::array<double, 2>& roots, int& hits, int& code);

}  // namespace wyndra
