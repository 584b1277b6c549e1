#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "base/vectors.h"

namespace wyndra {

struct Session;

// What option 4 of DRWBND records for one point: its two band edges.
struct BandEdgeRecord {
  Vec3 plus{};   // P + h t
  Vec3 minus{};  // P - h t
};

// Options of DRWBND.
inline constexpr int kBandAcross = 1;     // a line across the band at P1
inline constexpr int kBandEdges = 2;      // the two band edges from P1 to P2
inline constexpr int kBandFilled = 3;     // filled edge strips and centre strip (2D views)
inline constexpr int kBandRecord = 4;     // the edge record of P1 (thickness build-up)
inline constexpr int kBandTriangles = 5;  // six OpenGL triangles (the 3D "Bands" list)

// The fibre's direction at point i (0-based) of a path as its band edges
// record it (option 4): the chord from the point before to the point after,
// at the first point its first step and at the last its last. It depends on
// the points alone, and the same both ways along the path, so that the band
// of a path mirrored into itself is mirrored too.
Vec3 band_direction(std::span<const Vec3> points, std::size_t i);

// One step of the band of the fibre path or payout in the store, band_width
// wide: P1 is store entry start, P2 the next point (start + 1 for a fibre
// path, start + 2 for a payout, payout_data 1). x_offset is added to the X
// of every edge point; angle (radians) and sequence go to gl_vertex_normal
// in option 5, which must run inside glBegin(GL_TRIANGLES). Option 4 appends
// one record to records (which it needs, for fibre path data only), the band
// across the direction band_direction gives in the current circuit. status
// 0, or -1 after message 281 when the band cannot be drawn (payout type 38,
// or payout data on a mesh mandrel whose records carry no normals). A
// setting outside these is a caller's error that ends the run.
void DRWBND(Session& session, int sequence, int start, int option, int payout_data,
            std::vector<BandEdgeRecord>* records, double x_offset, double angle, int& status);

// Sends one vertex with its normal to the current OpenGL primitive: the
// point lifted off the surface by 1.5 (plus a sliver that grows with the
// sequence number, so that later bands lie over earlier ones) along the
// normal, both turned by angle about the X axis.
void gl_vertex_normal(const Session& session, double angle, const Vec3& point, const Vec3& normal,
                      int sequence);

}  // namespace wyndra
