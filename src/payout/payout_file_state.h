#pragma once

#include <array>
#include <string>

namespace wyndra {

// What the annotation records of a payout set while the post-processor
// streams it; the per-point processing applies and clears it.
struct AnnotationState {
  std::string anr_text;  // text after the code, trailing blanks dropped (@@ANR-TXT@@)
  std::array<int, 6> anr_axis_flags{};  // ANR03: suppress the axis increment once
  double feed_override = 1.0;           // ANR04
  long long anr_run_length = 0;         // ANR05: point records that form one run
  int anr06_flag = 0;
  int anr08_flag = 0;  // the previous point was a hoop point
  int anr10_flag = 0;  // merge reset
  double anr11_value = 0;
  int anr11_set = 0;
  int anr12_flag = 0;  // mandrel direction locks, 12 and 13 exclude each other
  int anr13_flag = 0;
  int anr15_flag = 0;
};

// The payout file being written, read or post-processed.
struct PayoutFileState {
  std::string control_file_name;  // bare name of the current control file (a list of payouts)
  double payout_clearance = 0;
  float payout_angt = 0;  // winding angle carried for the NC output (@@ANGT@@)
  // Sums of the six axis increments of an increments file (type 40).
  std::array<double, 6> increment_sums{};
  AnnotationState annotations;
  // 1 when the last payout read took its point records from those kept as
  // the file was written, 0 when it read them from the file.
  int points_from_memory = 0;
};

}  // namespace wyndra
