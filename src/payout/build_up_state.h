#pragma once

#include <array>
#include <string>

namespace wyndra {

// The six check boxes of dialog 139 "Thickness  Options", in this order.
enum ThicknessOption {
  kWriteThk = 0,         // "WriteThickness (THK) File"
  kWriteTh2 = 1,         // "Write Thickness (TH2) File"
  kUpdateMandrel = 2,    // "Update Mandrel"
  kNoFilter = 3,         // "No Filter"
  kNoReverseFilter = 4,  // "No Reverse Filter"
  kConstantLength = 5,   // "Use constant Fibre length"
};

// The thickness options: one set for the whole run, kept between calls of
// the thickness build-up, which applies its defaults again on every call.
// Its dialog also holds the payout options that Create Payout reads after it.
struct BuildUpState {
  float band_width = 0;     // BW, length units
  float ply_thickness = 0;  // t0, thickness of one band layer
  float filter_length = 0;  // payout point filter length
  float filter_angle = 0;   // payout point filter angle, degrees
  float clearance = 0;      // payout clearance
  int rovings = 0;
  float build_up_tex = 2400.0f;       // g/km of one roving
  float tex_divisor = 1000.0f;        // tex / tex_divisor is the mass of a roving per unit length
  float fibre_density = 0;            // g/cm3
  float resin_density = 0;            // g/cm3
  float fibre_mass_fraction = 0;      // 0..1
  std::array<int, 6> option_flags{};  // by ThicknessOption, 1 = checked

  // The payout options the build-up reports from its check boxes.
  int no_filter_flag = 0;
  int no_reverse_filter_flag = 0;
  int constant_length_flag = 0;

  // Twice the length of the current circuit, measured by the build-up; the
  // payout header's fibre length is no_passes times it.
  double circuit_fibre_length = 0;
  // Name from which output names are built: the payout command sets it to
  // the fibre path file name without its extension.
  std::string work_file_name;
  // The last thickness file named: the .THK chosen, or the .TH2 written.
  std::string thickness_file_name;
};

}  // namespace wyndra
