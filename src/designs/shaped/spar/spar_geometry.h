#pragma once

#include <array>

#include "designs/shaped/spar/spar_dome_surface.h"
#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

// The state of one low-angle spar run that the section geometry, the passes
// and the end turns share. The section outline is the mandrel's MAN table
// read as a closed polygon in (y, z); the spar axis is y = z = 0 along X.
struct SparRun {
  int mode = 4;                // 4: turns over the end domes, 5: turns round the bosses
  int dir = 1;                 // +1 or -1: the sense of arc positions along the outline
  double min_arc = 0;          // step of the helical pass along the fibre
  double tangent_step = 0.01;  // look-ahead of the pass direction
  double xstart = 0;
  double xfinish = 0;
  double dome_length = 0;  // L of the end domes and of the boss arcs
  double boss_a = 0;       // boss ellipse: semi-axes and rotation (radians)
  double boss_b = 0;
  double boss_rotation = 0;
  SparDome dome;                    // mode 4: the end domes as the mandrel file holds them
  int point_index = 0;              // the last point stored in the fibre path store
  Vec3 last_point{};                // last point of the last pass
  double last_arc = 0;              // arc position of the last pass point
  std::array<double, 3> end_arc{};  // per end (1, 2): arc position of the next pass
  // Per end: the largest and smallest deviation (degrees) of the arriving
  // and of the departing boss arc.
  std::array<std::array<double, 4>, 3> deviation{};
  bool failed = false;  // a section that cannot be cut, or a payout write error
};

// The sense in which the outline's points are numbered: +1 when they turn
// +z towards +y (theta growing), -1 the other way.
int outline_sense(const MandrelState& mandrel);

// The section cut by the ray from the axis at angle theta (radians; 0 along
// +z, pi/2 along +y) at station x: the arc position s of the cut from point
// 1 in the sense that turns +z towards +y, the cut point p, its distance rho
// from the axis and the segment k (1.., segment NOPNT closes the outline).
struct SectionCut {
  double s = 0;
  Vec3 p{};
  double rho = 0;
  int k = 0;
};
// False (said in a warning box, run.failed set) when the ray misses the
// outline: an outline that does not surround the axis.
bool MAN_SEC_DIST_IP(Session& session, SparRun& run, double theta, double x, SectionCut& cut);

// The length of the closed outline, point 1 to NOPNT and back to 1.
double section_perimeter(const MandrelState& mandrel);

// The outline point (y, z) at arc position s, walking from point 1 in the
// sense dir; sets the path's current edge to the two points of its segment.
std::array<double, 2> outline_point_at(Session& session, double s, int dir);

// One helical pass at the wind angle (degrees) from station xa to xb,
// starting at arc position s0; its points go to the payout file and to the
// fibre path store. It ends early where the eye reaches an end plane.
void spar_section_helix(Session& session, SparRun& run, double xa, double xb, double s0,
                        double wind_angle);

// The arc position a helical pass at the wind angle (degrees) moves round
// the outline from one end of the spar to the other.
double spar_pass_advance(const Session& session, const SparRun& run, double wind_angle);

// The turn of mode 4 at one end (1 at xstart, 2 at xfinish) over the end
// dome, as the geodesic that runs on from the last pass at its wind angle
// (degrees); it sets the arc position of the next pass at that end. The
// first turn of the run is the half turn from the crown down to the arc
// position the first pass starts at. run.failed when the fibre would
// reach the shaft (said in a warning box).
void spar_end_dome_turn(Session& session, SparRun& run, int end, bool first, double wind_angle);

// The turn of mode 5 at one end: out to the boss, across, and back to the
// section at the opposite side. first 1: no arrival arc, departure at 0.
void spar_boss_turn(Session& session, SparRun& run, int end, int first);

// The tangent point (tx, ty) from the point (py, pz) to the ellipse of
// semi-axes a, b turned by psi, on the side idir. 0 when found; -1 the point
// is on or inside the ellipse, -2 idir 0, -3 a or -4 b nearly 0, -5 no
// tangent; then tx = ty = 0 and the log holds a diagnostic block.
int itan_to_ellipse(Session& session, double& tx, double& ty, double a, double b, double psi,
                    double py, double pz, int idir);

// Writes one payout point of the spar run (emit_path_point with its
// placement); false after a write error (run.failed set).
bool spar_emit(Session& session, SparRun& run, const Vec3& point, const Vec3& tangent,
               const Vec3& normal, const Vec3& offset);

}  // namespace wyndra
