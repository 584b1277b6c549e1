#pragma once

#include <array>
#include <string>

namespace wyndra {

inline constexpr int kReducerFieldCount = 15;

// The fields' labels, in the order they are saved: R1, R2, L1, L2, L3, C1,
// C2, BW, MR, LW, A1, A2, MU, NELE, C3.
inline constexpr std::array<const char*, kReducerFieldCount> kReducerFieldLabels{
    "Mandrel Radius R1",
    "Mandrel Radius R2",
    "Length L1",
    "Length L2",
    "Length L3",
    "Clearance on Diameter C1 ",
    "End Clearance C2",
    "Bandwidth BW",
    "Mandrel Rotation MR=+1/-1",
    "Wind start  Position LW",
    "Wind Angle A1",
    "Wind Angle A2",
    "Friction Coefficient MU",
    "Mandrel Mesh NELE",
    "Clearance on Small Diam C3 "};

// Wind kinds of the pipe reducer: the winding runs out to the end cylinders
// (LW > L2) or turns on the tapers.
inline constexpr int kFullWind = 1;
inline constexpr int kPartWind = 2;

// The pipe double reducer: a middle cylinder of radius R2 (|X| <= L1)
// narrowing through two tapers to end cylinders of radius R1 (L2 <= |X| <=
// L3), wound from -LW to LW and back. Filled from the field texts as their
// parameter file reads back, so that it always holds what was calculated.
struct ReducerParameters {
  double R1 = 0, R2 = 0, L1 = 0, L2 = 0, L3 = 0;
  double C1 = 0;  // clearance on the diameter
  double C2 = 0;  // end clearance
  double C3 = 0;  // clearance on the small diameter
  double BW = 0;  // band width
  double LW = 0;  // wind start position
  double A1 = 0;  // wind angle on the middle cylinder, degrees
  double A2 = 0;  // wind angle on the end cylinders, degrees
  double MU = 0;  // friction coefficient
  int MR = 0;     // mandrel rotation +1 or -1
  int NELE = 0;   // mesh elements per revolution
  int band_pattern_mode = 0;
  int wind_kind = 0;  // kFullWind or kPartWind, set by the checks
};

// What the reducer keeps after its dialog ends: the parameters and the
// fifteen field texts as last read.
struct ReducerKept {
  ReducerParameters parameters;
  std::array<std::string, kReducerFieldCount> field_texts;
};

}  // namespace wyndra
