#pragma once

#include <GL/glu.h>

#include <vector>

#include "base/vectors.h"

namespace wyndra {

struct Session;

// The last circuit of the fibre path store: first slot and slot count; a
// count of 0 when there is none or it does not fit the store.
struct CircuitSlots {
  int first = 0;
  int count = 0;
};
CircuitSlots last_circuit(const Session& session);

// A fixed 3D size in millimetres, in the length unit of the session.
double scene_length(const Session& session, double millimetres);

// A capped cylinder (or cone) of radii r0 at P and r1 at Q into the list
// being compiled; nothing without a quadric or when P and Q coincide. The
// model-view matrix is left as it was.
void gl_cylinder(GLUquadric* quadric, double r0, double r1, const Vec3& P, const Vec3& Q);

// "Mandrel": the mandrel's elements lit by their node normals; sets the scene
// sphere from the mandrel's box.
void mandrel_display_list(Session& session);

// "Origin/Axes" with size unit s.
void origin_axes_list(Session& session, double s);

// The marker sphere (6 slices, 6 stacks) that marker lists call at every
// point, compiled once per context at the size of the payout markers, 8 mm;
// 0 when no list can be had. Asked for before the list that calls it is
// opened: a list of thousands of spheres then holds thousands of calls, not
// thousands of spheres, and compiles in a moment.
struct MarkerShape {
  unsigned list = 0;
  double radius = 0;
};
MarkerShape marker_sphere_shape(Session& session);

// "Payout Markers": a sphere at every payout eye point of the last circuit;
// grows the scene sphere to take in the payout.
void payout_markers_list(Session& session);

// Slots from..to of a range of the payout, stepping by 2 (empty when from >
// to). valid 1: the payout slots are the even slots from max(2, first down
// to even) to last down to even, the fibre slots the odd ones from max(1,
// first down to odd) to last down to odd, neither beyond the last circuit;
// otherwise those of the whole last circuit.
struct SlotRange {
  int from = 0;
  int to = -1;
};
SlotRange payout_slot_range(const Session& session, int first, int valid, int last);
SlotRange fibre_slot_range(const Session& session, int first, int valid, int last);

// "Payout Markers" over the payout slots of the range; the scene sphere grows
// by the whole last circuit whatever the range.
void payout_markers_range_list(Session& session, int first, int valid, int last);

// Markers whose spheres would show under this many pixels across are drawn
// as flat discs.
inline constexpr double kMarkerPointDiameter = 4;

// The diameter in pixels that a marker sphere shows at under the current
// projection (infinite when the window has no size).
double marker_pixel_diameter(const Session& session);

// Draws the "Payout Markers" list: its spheres or, when they would show under
// kMarkerPointDiameter pixels across, a flat disc of that diameter facing the
// viewer at each centre, in the colour its sphere shows at the pixel of its
// centre (the sphere's smooth shading under the scene's light, as the
// rasteriser interpolates it there). Spheres where that colour depends on
// where a marker stands (a light or viewer near the scene), or where their
// faces would not show filled (wireframe, front faces culled).
void draw_payout_markers(const Session& session);

// "Fib Pay Lines", "Fibre Path" (hidden) and "Payout Path" over the range.
void payout_range_lists(Session& session, int first, int valid, int last);

// The lines of a payout scene: "Payout Path", then the markers, "Fib Pay
// Lines", "Fibre Path" and "Fib Path Normals".
void payout_path_lists(Session& session);

// "Fibre Path" of a fibre path scene: one line strip through the circuit.
void fibre_path_list(Session& session);

// "Path Limits": the limit rings of the joining path wizard, when there are any.
void path_limits_list(Session& session);

// "Bands": the fibre bands of the payout, every pass.
void bands_list(Session& session);

// "Static Scene": facets fixed in the machine frame (a normal and three
// vertices each); nothing without the 3D window.
void static_scene_list(Session& session, const std::vector<float>& normals,
                       const std::vector<float>& vertices);

}  // namespace wyndra
