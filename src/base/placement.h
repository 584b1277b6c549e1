#pragma once

#include "base/vectors.h"

namespace wyndra {

// The rotation of a placement from three angles (radians):
// m = Rz(a3) Ry(a2) Rx(a1) m0, m stored column by column. Mode 2 rotates the
// given m; any other mode starts from the identity. An angle of exactly 0
// skips its factor.
void frm_dca(Mat3& m, const Vec3& angles, int mode);

}  // namespace wyndra
