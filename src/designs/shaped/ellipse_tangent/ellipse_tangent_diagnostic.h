#pragma once

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

// Status codes of the tangent from a point to an ellipse (itan_to_ellipse).
inline constexpr int kTangentPointInside = -1;
inline constexpr int kTangentNoDirection = -2;
inline constexpr int kTangentZeroA = -3;
inline constexpr int kTangentZeroB = -4;
inline constexpr int kTangentNoRoots = -5;

// The text that explains a status of itan_to_ellipse.
const char* ellipse_tangent_status_text(int istat);

// Writes one block to the log describing a failed tangent computation: the
// ellipse centre c, the tangent point (tx, ty), the half-axes a and b, the
// point (px, py), the direction and the status with its text, closed by two
// blank records so that consecutive blocks stand apart.
void itan_to_ellipse_diagnostic(Session& session, const Vec3& c, double tx, double ty, double a,
                                double b, double px, double py, int idir, int istat);

}  // namespace wyndra
