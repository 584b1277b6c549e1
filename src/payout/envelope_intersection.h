#pragma once

#include <array>
#include <optional>
#include <span>

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

// Result codes of Envelo. Callers take roots[0] as a candidate eye for
// kEnvHitSpanning, kEnvHitAhead and kEnvHitRing only.
inline constexpr int kEnvRingMiss = -1;     // ring: no cut, a cut behind P, or D parallel
inline constexpr int kEnvDegenerate = -3;   // cone: line at its slope, its one cut not accepted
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

// Hands take(t) each accepted root of every segment of the profile rows
// that the line P + t D cuts (codes kEnvHitSpanning, kEnvHitAhead and
// kEnvHitRing): the candidates for an eye on the envelope.
template <class Take>
void envelope_cuts(Session& session, std::span<const ProfileRow> rows, const Vec3& p, const Vec3& d,
                   Take&& take) {
  for (std::size_t i = 1; i < rows.size(); ++i) {
    std::array<double, 2> roots{};
    int hits = 0;
    int code = 0;
    Envelo(session, p, d, rows[i - 1], rows[i], roots, hits, code);
    if (code != kEnvHitSpanning && code != kEnvHitAhead && code != kEnvHitRing) continue;
    for (int k = 0; k < hits && k < 2; ++k) take(roots[static_cast<std::size_t>(k)]);
  }
}

// The value nearest_envelope_cut returns when no segment is cut.
inline constexpr double kNoEnvelopeCut = 1000000.0;

// The smallest root that envelope_cuts hands over, kNoEnvelopeCut when there
// is none (or when that is the smallest), found without solving the
// segments that cannot hold a smaller one. hint names a segment (row hint - 1
// to row hint) to try first, the segment of the last eye; it is set to the
// segment of the root found.
double nearest_envelope_cut(Session& session, std::span<const ProfileRow> rows, const Vec3& p,
                            const Vec3& d, std::size_t& hint);

// Why the line P + t D meets no segment of the envelope rows (rows along X):
// P lies outside the envelope, or the line runs out past the envelope's end
// (the last row going up X, the first going down) before it meets it. For
// the latter, where the line reaches the end row's radius, when it does
// from inside it: how far the envelope must reach to hold the eye.
struct EnvelopeMiss {
  bool outside = false;
  const ProfileRow* end = nullptr;  // the end the line runs out past
  std::optional<double> reach_x;
};
EnvelopeMiss envelope_miss(std::span<const ProfileRow> rows, const Vec3& p, const Vec3& d);

}  // namespace wyndra
