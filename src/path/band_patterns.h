#pragma once

#include <array>
#include <functional>

namespace wyndra {

struct Session;

// One band pattern candidate: N circuits advancing k of N slots each, the
// band landing next to its start after m circuits, with progression factor D.
struct PatternCandidate {
  int circuits = 0;   // N
  int step = 0;       // k
  int adjacency = 0;  // m
  double factor = 1;  // D
};

inline constexpr int kCandidateCapacity = 100;

struct BandPatternState {
  int dwell_mode = 0;  // 1 dwell (D >= 1), 0 progression (|D - 1| <= 1), other: no filter
  double extra_dwell = 0;
  int mode_choice_allowed = 0;
  double dwell_split = 0.5;
  double whole_turns = 0;
  double remainder_angle = 0;
  int first_circuits = 0;  // N1
  int last_circuits = 0;   // N2
  int candidate_count = 0;
  double rotation = 0;  // r, degrees per circuit
  double progression_factor = 1;
  int pattern_number = 0;
  int selection_mode = 0;  // 0 best, 1 best with m = 1, 2 the user picks
  std::array<PatternCandidate, kCandidateCapacity> candidates{};
};

// Splits r into whole turns and the remainder, both with the sign of r.
void split_rotation(BandPatternState& bp);

// Rebuilds the candidate table for N1..N2 and, by the selection mode, takes a
// pattern (no_passes, pattern number, factor and the dwell split).
void band_pattern_list(Session& session);
// The same, calling searched(N) after each circuit count N; when it answers
// false the search ends there, N2 becomes that N, the table holds what was
// found up to it, and the result is false.
bool band_pattern_list(Session& session, const std::function<bool(int)>& searched);

// Chooses the pattern for rotation r per circuit and records it as payout
// header variables. status -1 when the dialog was cancelled.
void choose_band_pattern(Session& session, double rotation, double& factor, double& dwell_split,
                         int& dwell_mode, int mode_choice_allowed, int& pattern_number,
                         int selection_mode, int& status);

}  // namespace wyndra
