#pragma once

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

// One arc of a great circle over a hemispherical dome of radius r about the
// dome centre: theta runs from theta0 to theta1 (0 and +-pi are the poles of
// the circle, +-pi/2 the dome's equator) while the circle's inclination to
// the axis runs linearly from psi0 to psi1, in n steps (n + 1 points). The
// first point keeps the rotation phi given on entry; the arc's own rotation
// is scaled by the progression factor f. Every point goes to the payout
// emitter with the centre and frame as its datum. On return x is the local
// axial coordinate of the last point and phi its rotation. Returns the
// emitter's status of the first point it could not write, else 0.
int DOME_NG(Session& session, double& x, double& phi, double psi0, double psi1, double theta0,
            double theta1, int n, double r, const Vec3& centre, const Vec3& frame, double f, int s);

// Where an axial position lies on a dome vessel of cylinder length l and
// radius r.
inline constexpr int kZoneBeyondMinusPole = -1;
inline constexpr int kZoneBeyondPlusPole = -2;
inline constexpr int kZoneCylinder = 0;
inline constexpr int kZoneMinusDome = 1;
inline constexpr int kZonePlusDome = 2;
int dome_zone_of_x(double x, double l, double r);

}  // namespace wyndra
