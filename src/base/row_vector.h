#pragma once

#include "base/vector_math.h"

namespace wyndra::vec {

// v M for a row vector v; the matrix is stored column by column.
inline Vec3 row_times(const Vec3& v, const Mat3& m) {
  return {dot(v, {m[0], m[1], m[2]}), dot(v, {m[3], m[4], m[5]}), dot(v, {m[6], m[7], m[8]})};
}

}  // namespace wyndra::vec
