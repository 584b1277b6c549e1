#pragma once

#include <array>
#include <string>

#include "base/vectors.h"

namespace wyndra {

inline constexpr int kJoiningWizardDialog = 124;

// The controls of the Joining Path Wizard (the value fields are read-only):
// the first payout's field, then the second's.
namespace joining_control {
inline constexpr std::array<int, 2> payout_file{1014, 1015};
inline constexpr std::array<int, 2> mandrel_file{1018, 1019};
inline constexpr std::array<int, 2> axial_position{1021, 1022};
inline constexpr std::array<int, 2> end_angle{1024, 1025};
inline constexpr std::array<int, 2> elements_per_rev{1028, 1029};
inline constexpr int swap = 1026;
inline constexpr int help = 1055;
}  // namespace joining_control

// The end of one payout as the wizard shows it.
struct JoiningEndRecord {
  std::string payout_file_name;
  std::string mandrel_file_name;
  Vec3 fibre_end{};  // A: the fibre point of the last point record
  Vec3 eye_end{};    // B: the eye point of the same record
  double band_width = 0;
  int payout_type = 0;
  int hand = 1;  // +1 or -1: the sense in which the fibre leaves about the X axis
  int elements_per_rev = 0;
  int selected = 0;  // 1 for the record whose mandrel the joining path takes
};

// +1 or -1: the sense about the X axis in which the fibre leaves the
// mandrel from its point a towards the eye b.
int joining_hand(const Vec3& a, const Vec3& b);

}  // namespace wyndra
