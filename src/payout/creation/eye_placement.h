#pragma once

#include <optional>

#include "base/vectors.h"

namespace wyndra {

struct Session;
struct PayoutRun;

// The angle of a point about the mandrel axis.
double axis_angle(const Vec3& p);
// An angle step brought into -pi .. pi.
double wrap_step(double step);
// The unit tangent round the axis at p, pointing the way the winding turns
// (turn_sense > 0: the angle about the axis falls along the path).
Vec3 circumferential_tangent(const Vec3& p, double turn_sense);

// The eye of the fibre point p leaving along the unit direction d: where it
// meets the clearance envelope first, or at the clearance distance with the
// constant fibre length option; nullopt when it meets no envelope segment.
std::optional<Vec3> payout_eye(Session& session, PayoutRun& run, const Vec3& p, const Vec3& d);

// Makes the payout points of the prepared path (the current circuit) and
// leaves them in the fibre path store as run describes: one per kept fibre
// point of the whole circuit (the path, then its mirrored return half unless
// the payout type is complete as generated), thinned by the length, angle
// and reverse filters, kept as their payout records read back and trimmed
// of the eyes that overshoot at its end. Returns 0, or negative when a
// record would not read back, when the eyes do not fit in the store
// (message 99), or when a point's fibre meets no envelope (message 95 with
// the point and what the envelope lacks: no eye is ever off the envelope).
int place_payout_eyes(Session& session, PayoutRun& run);

}  // namespace wyndra
