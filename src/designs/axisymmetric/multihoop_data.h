#pragma once

#include <array>
#include <string>

namespace wyndra {

inline constexpr int kHoopPositionCapacity = 150;  // positions the record holds
inline constexpr int kHoopPositionLimit = 100;     // positions a design may use
inline constexpr int kHoopPageRows = 10;           // positions on one page of the dialog
inline constexpr int kHoopPages = 10;

// Variants of the multi-hoop design; each is also the payout type it writes.
inline constexpr int kHoopVariantMultiHoop = 30;     // on an X,R cylinder
inline constexpr int kHoopVariantElbowHoop = 43;     // on a pipe placed by datum and rotations
inline constexpr int kHoopVariantNamedMandrel = 46;  // on an existing mandrel file

// The one multi-hoop record: hoop bands at axial positions on a cylinder,
// filled by the multi-hoop dialog and file, the multi-layer pipe and the
// vessel design, read by the hoop layer generator. It persists between
// commands. Lengths in the user's unit, angles in degrees.
struct MultihoopData {
  double cylinder_radius = 0;
  // Radius of the clearance cylinder of the eye; the free fibre length in
  // the elbow hoop on a pipe.
  double clearance_radius = 0;
  double hoop_band_width = 0;
  double point_spacing = 0;               // angular spacing of the payout points
  std::array<double, 3> pipe_datum{};     // added to every point written
  std::array<double, 3> pipe_rotation{};  // about X, Y and Z, applied to every point
  std::array<double, kHoopPositionCapacity> hoop_positions{};  // in winding order
  std::array<double, kHoopPositionCapacity> hoop_dwells{};     // mandrel dwell at each
  double hoop_friction = 0;
  int mandrel_direction = 0;  // +1 or -1
  int position_count = 0;
  int hoop_variant = 0;
  int position_page = 0;  // page of ten positions the dialog shows, 1..10
  int hoop_design_name_length = 0;
  int hoop_batch_flag = 0;
  std::string hoop_design_name;   // its stem names the output files
  std::string hoop_mandrel_name;  // input of the named-mandrel variant, else the file written
};

}  // namespace wyndra
