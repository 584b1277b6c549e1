#pragma once

#include <string>

namespace wyndra {

struct Session;

// Payout types the pipe winding generator writes.
inline constexpr int kPayoutPipe = 23;
inline constexpr int kPayoutHoopPipe = 24;
inline constexpr int kPayoutHoop = 25;
inline constexpr int kPayoutJoiningPath = 27;
inline constexpr int kPayoutTaperTwoAxis = 29;
inline constexpr int kPayoutTaperSurface = 35;

// The largest friction coefficient a pipe's turns are fitted to, as its
// sheet takes it: beyond it a turn is of nothing.
inline constexpr float kMostPipeFriction = 1000000.0f;

// The arguments of one pipe winding; lengths in the user's unit, angles in
// degrees.
struct PipeWinding {
  std::string base;                       // stem of the output files: base.MND, base.PAY
  double x1 = 0, r1 = 0, x2 = 0, r2 = 0;  // mandrel end stations (tapered types)
  double cylinder_radius = 0;             // R (cylinder types)
  double surface_clearance = 0;           // C (type 35)
  double clearance_radius = 0;            // Rc
  double wind_angle = 0;                  // in; out: the angle used (type 27 raises it)
  double length = 0;                      // signed: the direction of the first pass
  double friction = 0;
  double band_width = 0;
  double point_spacing = 12;      // angular spacing of dwell points
  int direction = 1;              // mandrel rotation sense, +1 or -1
  double start = 0;               // Xs
  double dwell1 = 0, dwell2 = 0;  // in; out: with the pattern's extra rotation
  int type = kPayoutPipe;
  int band_pattern_mode = 2;  // 0 best, 1 best adjacent, 2 the dialog chooses
  int layer_number = 0;

  // Results.
  int pattern_number = 0;
  double turn_length = 0;      // T1 + T2
  double far_turn_length = 0;  // T2
  int circuits = 0;
};

// Winds one circuit (dwell, turn down, helix, turn up, dwell and, but for a
// joining path, the way back) on a cylinder or cone frustum and writes
// base.MND and base.PAY with its header; the band pattern travels in the
// header. Returns 0 when both files were written, -1 when the input was
// refused, the pattern cancelled or a file could not be written (the
// reasons are in the text window and the warning boxes).
int pipe_winding_generate(Session& session, PipeWinding& winding);

}  // namespace wyndra
