#pragma once

#include <vector>

#include "base/vectors.h"

namespace wyndra {

struct Session;

// Kinds of cap that close a cylinder end; the code is also the index of the
// cap lists of the vessel sheet.
inline constexpr int kCapSpherical = 0;      // hemisphere of radius R1
inline constexpr int kCapTorispherical = 1;  // knuckle arc R2 tangent to the cylinder, crown arc R3
inline constexpr int kCapElliptical = 2;     // quarter ellipse, semi-axes R1 (radial), R2 (axial)
inline constexpr int kCapConical = 3;        // cone to an apex on the axis at height R2
inline constexpr int kCapNone = 4;           // an open end

// The lengths of a cap: R1 the cylinder radius; R2 and R3 as the kind says.
struct CapTriple {
  double r1 = 0;
  double r2 = 0;
  double r3 = 0;
};

// The torispherical cap's knuckle and crown circles: they meet at the
// junction (h0, d) of the cap frame, and the pole lies at x = e.
struct TorisphericalShape {
  double d = 0;   // junction radius
  double h0 = 0;  // junction position along the axis
  double e = 0;   // cap depth
};

// Checks a torispherical triple and builds its circles. Status 0 when the
// two circles make a cap; -1, -2, -3 a length below 0.001 (R1, R2, R3);
// -4 a crown below 1.1 R1; -5 a knuckle above 0.9 R1 or circles that cannot
// meet; -6 a crown that cannot reach the junction.
int torispherical_shape(const CapTriple& p, TorisphericalShape& shape);

// The profile parameter of the cap point at radius r (0 <= r <= R1), in the
// cap frame: x along the axis outward from the cylinder end, r from the axis;
// 0 at the cylinder end, pi/2 at the pole. status 0 when found, else the
// refusal (see torispherical_shape; -1 also a radius outside a spherical or
// elliptical cap, or r or R2 below 1e-4 on a cone), and the result is 0.
// A type outside 0..3 is a caller's error that stops the run.
double end_cap_parm(Session& session, int type, const CapTriple& p, double r, int& status);

// The cap point at profile parameter phi and its outward unit normal, as
// (x, r, 0). A type outside 0..3 sets only the third components.
void end_cap_point(double phi, int type, const CapTriple& p, Vec3& point, Vec3& normal);

// A dome path over one cap: row 1 at the turn, the last row at the cylinder
// end. Row l is element l - 1 of each column.
struct DomePathTable {
  std::vector<double> x_l;       // axial position
  std::vector<double> r_l;       // radius
  std::vector<double> alphar_l;  // wind angle, radians
  std::vector<double> thetar_l;  // mandrel rotation reached, radians
  std::vector<double> n_ang;     // angle of the surface normal from the axis
  explicit DomePathTable(int rows = 0)
      : x_l(rows), r_l(rows), alphar_l(rows), thetar_l(rows), n_ang(rows) {}
  int rows() const { return static_cast<int>(x_l.size()); }
};

// How one pass over a dome table is placed round the mandrel.
struct DomePass {
  double start_rotation = 0;  // mandrel rotation at which the pass begins
  double dir = 1;             // +1 or -1: sense in which the table rotation is added
  int mirror = 0;             // 1 for the cap at the X- end
  double s = 1;               // +1 from the cylinder to the turn, -1 from the turn back
  int k = 1;                  // winding sense, +1 or -1
};

// Point, unit normal and unit path direction in space of row l (1-based) of
// the table, the last row being the cylinder end.
void dome_point_normal(Vec3& point, Vec3& normal, Vec3& direction, int l,
                       const DomePathTable& table, const DomePass& pass);

}  // namespace wyndra
