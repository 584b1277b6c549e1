#pragma once

#include <string>

namespace wyndra {

struct Session;

// One run of the hoop layer generator over the session's multi-hoop record.
struct HoopLayerRun {
  int layer_number = 0;  // recorded as "$PW-WIND-LAYER-NO="
  int mandrel_mode = 0;  // 1: a section mandrel (elbow hoop on a pipe); else an X,R cylinder

  // Results.
  double wind_angle = 0;   // degrees: one band width of advance per turn
  double turn_length = 0;  // axial length of the two turns around one traverse
  int band_pattern = 0;    // always 0
  int passes = 0;          // 1
};

// Winds hoop bands at the record's axial positions: a dwell at each, and
// between two positions a turn down to the hoop wind angle, a helical
// traverse and a turn back up. Writes the stem's payout file and, but for
// the named-mandrel variant, its mandrel file (a section mandrel in mandrel
// mode 1); the stem is the design name without a parameter file's
// extension. Returns 0 when both were written; -1 (with batch_error_flag
// set) when the input was refused or a file could not be written, the
// reason in the text window and the warning boxes.
int hoop_layer_generate(Session& session, HoopLayerRun& run);

// The refusal of a band so wide on so small a cylinder that the hoop's wind
// angle lies below 0.001 degrees: the hoop dialog's and the hoop layer's.
std::string band_too_wide_for_hoop(Session& session, double band, double radius);

}  // namespace wyndra
