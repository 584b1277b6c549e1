#pragma once

#include <cstddef>

namespace wyndra {

// The payout options of the Thickness Options dialog that the eye placement
// reads.
struct PayoutOptions {
  double clearance = 0;            // the constant free length
  float filter_length = 0;         // a point farther than this from the last written one is kept
  float filter_cosine = 0;         // cosine of the filter angle: a turn beyond it keeps the point
  bool no_filter = false;          // every point is kept
  bool no_reverse_filter = false;  // eyes that step back against the turn are kept
  bool constant_length = false;    // every eye at the clearance along the fibre
};

// What the stages of one Create Payout Path run hand on to each other.
struct PayoutRun {
  PayoutOptions options;
  // Sum of the step turns of the prepared path (theta of the earlier point
  // less theta of the later one): its sign is the sense of the winding.
  double turn_sense = 0;
  // Rotation per circuit of the fitted path, radians, for the header.
  float rotation_per_circuit = 0;
  // The payout points left by the eye placement: fibre point i in slot i,
  // the eye in slot eye_base + i.
  int point_count = 0;
  int eye_base = 0;
  int hoop_record = 0;               // the record after which the second hoop marker stands
  std::size_t envelope_segment = 0;  // the envelope segment of the last eye, tried first
};

}  // namespace wyndra
