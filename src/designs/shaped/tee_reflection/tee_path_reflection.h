#pragma once

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

// A symmetry plane of a tee: the points P with normal . P = offset.
struct SymmetryPlane {
  Vec3 normal{};
  double offset = 0;
};

// Completes the last circuit of the fibre path on a tee mesh by symmetry:
// appends the mirror image of the circuit, walked back from its end, so that
// a circuit of n points becomes 2n - 1. Each new point takes the mesh edge it
// lies on (left in the path step's current edge) and the element beyond it.
// An end point off the plane is reported and the reflection goes on.
// status 0; -1 (after message 99) when the store has no room for the
// mirror image, the path then unchanged.
void T_reflect(Session& session, const SymmetryPlane& plane, int& status);

}  // namespace wyndra
