#pragma once

#include <array>

namespace wyndra {

inline constexpr int kVesselRealCount = 20;
inline constexpr int kVesselOptionCount = 5;

// The vessel sheet: twenty values P1..P20 and five options O1..O5, in the
// order of the parameter file. Lengths in the user's unit, the wind angle in
// degrees.
struct VesselParameters {
  std::array<double, kVesselRealCount> p{};
  std::array<int, kVesselOptionCount> o{};

  // Pn and On by their numbers as the sheet and the file give them (1-based).
  double& at(int n) { return p[static_cast<std::size_t>(n - 1)]; }
  double at(int n) const { return p[static_cast<std::size_t>(n - 1)]; }
  int& option(int n) { return o[static_cast<std::size_t>(n - 1)]; }
  int option(int n) const { return o[static_cast<std::size_t>(n - 1)]; }
};

// Places of the values in the list.
namespace vessel_p {
inline constexpr int cylinder_radius = 1;
inline constexpr int cylinder_length = 2;
inline constexpr int left_r2 = 3;
inline constexpr int left_r3 = 4;
inline constexpr int right_r2 = 5;
inline constexpr int right_r3 = 6;
inline constexpr int cylinder_clearance = 7;
inline constexpr int axial_clearance = 8;
inline constexpr int left_shaft = 9;
inline constexpr int right_shaft = 10;
inline constexpr int wind_angle = 11;
inline constexpr int band_width = 12;
inline constexpr int left_opening = 13;
inline constexpr int right_opening = 14;
inline constexpr int friction = 15;
inline constexpr int direction = 16;
inline constexpr int join_end = 17;
inline constexpr int join_start = 18;
inline constexpr int left_cap = 19;
inline constexpr int right_cap = 20;
}  // namespace vessel_p

// The label (a catalogue message) of P1..P18 as the dialog's rows show them
// and the refusals name them; 0 for an end cap's R2 and R3, shown as "R2"
// and "R3" beside their cap.
inline constexpr int vessel_field_label(int n) {
  constexpr std::array<int, 18> kLabels{509, 510, 0,   0,   0,   0,   511, 512, 513,
                                        514, 517, 360, 518, 519, 359, 416, 523, 524};
  return n >= 1 && n <= static_cast<int>(kLabels.size()) ? kLabels[static_cast<std::size_t>(n - 1)]
                                                         : 0;
}
namespace vessel_o {
inline constexpr int two_axis = 1;
inline constexpr int non_geodesic = 2;
inline constexpr int joining_path = 3;
inline constexpr int start_right = 4;
inline constexpr int zero_wind = 5;
}  // namespace vessel_o

// The sheet as every showing of the dialog starts it.
inline VesselParameters vessel_defaults() {
  VesselParameters v;
  v.at(vessel_p::friction) = 0.2;
  v.at(vessel_p::direction) = 1.0;
  v.at(vessel_p::left_cap) = 1;
  v.at(vessel_p::right_cap) = 0;
  return v;
}

// What the vessel design keeps between commands: the last sheet, and the
// step-in per layer last given to Create Multi-Hoop.
struct VesselEndcapKept {
  VesselParameters sheet = vessel_defaults();
  double hoop_step_in = 0;
  // The next showing goes on with the sheet (a refused Calculate), not the
  // defaults.
  bool reshow_sheet = false;
};

}  // namespace wyndra
