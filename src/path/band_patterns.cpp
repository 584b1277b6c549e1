#include "path/band_patterns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "base/edit_format.h"
#include "base/header_variables.h"
#include "base/session.h"
#include "base/unattended_run.h"
#include "base/warnings.h"
#include "path/band_pattern_candidates.h"
#include "path/band_pattern_dialog.h"
#include "payout/payout_point_limit.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

constexpr int kMsgLessThanTwoCycles = 43;
constexpr int kMsgNoPattern = 44;

// A pattern taken in a batch, which nobody is there to choose: which one it
// is and why, for the text window and the log.
void tell_unasked_pattern(Session& session, const BandPatternState& bp) {
  if (bp.candidate_count < 1) return;
  unattended_note(session, "Band pattern " + std::to_string(bp.pattern_number) + " of " +
                               std::to_string(session.payout.no_passes) +
                               " circuits, progression " +
                               format_real("(G0.6)", bp.progression_factor).value_or("") +
                               ", taken automatically (the least change to the rotation): "
                               "nobody is asked in a batch");
}

// The first m in 1..N/2 after which the band lies next to its start (slot 1
// or N - 1 after advancing k slots m times), or 0: the least m with
// k m = 1 or k m = -1 modulo N. Both come from the inverse of k modulo N,
// which exists only when k and N have no common factor, as m and N - m; one
// of them is at most N/2. Euclid finds it in a few steps where trying every
// m took N/2, which made the search of a large N take minutes.
int adjacency(int n, int k) {
  std::int64_t r0 = n;
  std::int64_t r1 = k % n;
  std::int64_t t0 = 0;
  std::int64_t t1 = 1;
  while (r1 != 0) {
    const std::int64_t q = r0 / r1;
    r0 = std::exchange(r1, r0 - q * r1);
    t0 = std::exchange(t1, t0 - q * t1);
  }
  if (r0 != 1) return 0;
  std::int64_t inverse = t0 % n;
  if (inverse < 0) inverse += n;
  const std::int64_t m = std::min(inverse, n - inverse);
  return m >= 1 && m <= n / 2 ? static_cast<int>(m) : 0;
}

}  // namespace

void split_rotation(BandPatternState& bp) {
  bp.whole_turns = std::trunc(bp.rotation / 360);
  bp.remainder_angle = bp.rotation - 360 * bp.whole_turns;
}

void band_pattern_list(Session& session) {
  band_pattern_list(session, {});
}

bool list_band_pattern_candidates(BandPatternState& bp, const std::function<bool(int)>& searched) {
  bp.candidate_count = 0;
  // Once the table is full every new candidate takes the place of the first
  // entry with the largest |D - 1|. That entry (worst) and the first largest
  // among the others (runner) are kept at hand: a candidate that stays the
  // worst is simply overwritten by the next, and only one that falls below
  // the runner needs the table scanned again.
  std::array<double, kCandidateCapacity> distance{};
  std::size_t worst = 0;
  std::size_t runner = 0;
  const auto find_runner = [&] {
    runner = worst == 0 ? 1 : 0;
    for (std::size_t i = runner + 1; i < distance.size(); ++i)
      if (i != worst && distance[i] > distance[runner]) runner = i;
  };
  // The search runs in the sense of the rotation: a winding turning the
  // other way has the mirror image of the same patterns, k slots a circuit
  // in its own sense, so whole turns are added away from no rotation.
  const double rotation = std::fabs(bp.rotation);
  const double whole_turns = std::fabs(bp.whole_turns);
  const double remainder = std::fabs(bp.remainder_angle);
  // Steps sharing a factor with N never bring the band beside its start.
  std::vector<unsigned char> shares_factor;
  bool complete = true;
  for (std::int64_t n64 = bp.first_circuits; n64 <= bp.last_circuits; ++n64) {
    const int n = static_cast<int>(n64);
    if (n >= 2) {
      shares_factor.assign(static_cast<std::size_t>(n), 0);
      int rest = n;
      for (int p = 2; p <= rest / p; ++p) {
        if (rest % p != 0) continue;
        while (rest % p == 0) rest /= p;
        for (int j = p; j < n; j += p) shares_factor[static_cast<std::size_t>(j)] = 1;
      }
      if (rest > 1)
        for (int j = rest; j < n; j += rest) shares_factor[static_cast<std::size_t>(j)] = 1;
    }
    for (int k = 1; k < n; ++k) {
      if (shares_factor[static_cast<std::size_t>(k)]) continue;
      const double u = 360.0 * k / n;
      const double v = u - remainder;
      double turns = whole_turns + (v < -180 ? 1 : v > 180 ? -1 : 0);
      double d = (360 * turns + u) / rotation;
      if (bp.dwell_mode == 1) {
        if (d < 1) {
          turns += 1;
          d = (360 * turns + u) / rotation;
        }
        if (d < 1) continue;
      } else if (bp.dwell_mode == 0 && std::fabs(d - 1) > 1) {
        continue;
      }
      const PatternCandidate c{n, k, 0, d};
      const double distance_c = std::fabs(d - 1);
      if (bp.candidate_count < kCandidateCapacity) {
        const auto i = static_cast<std::size_t>(bp.candidate_count++);
        bp.candidates[i] = c;
        distance[i] = distance_c;
        if (bp.candidate_count == kCandidateCapacity) {
          worst = 0;
          for (std::size_t j = 1; j < distance.size(); ++j)
            if (distance[j] > distance[worst]) worst = j;
          find_runner();
        }
        continue;
      }
      bp.candidates[worst] = c;
      distance[worst] = distance_c;
      if (distance[runner] > distance_c || (distance[runner] == distance_c && runner < worst)) {
        worst = runner;
        find_runner();
      }
    }
    if (searched && !searched(n)) {
      bp.last_circuits = n;
      complete = false;
      break;
    }
  }
  for (int i = 0; i < bp.candidate_count; ++i) {
    PatternCandidate& c = bp.candidates[static_cast<std::size_t>(i)];
    c.adjacency = adjacency(c.circuits, c.step);
  }
  // Stable exchange sort: equal factors keep the order they were found in.
  for (int i = 1; i < bp.candidate_count; ++i)
    for (int j = i; j > 0; --j) {
      auto& a = bp.candidates[static_cast<std::size_t>(j) - 1];
      auto& b = bp.candidates[static_cast<std::size_t>(j)];
      if (std::fabs(b.factor - 1) < std::fabs(a.factor - 1)) std::swap(a, b);
    }
  return complete;
}

bool band_pattern_list(Session& session, const std::function<bool(int)>& searched) {
  BandPatternState& bp = session.path.band_pattern;
  const bool complete = list_band_pattern_candidates(bp, searched);
  if (bp.candidate_count == 0) {
    warning_beep(session);
    warning_box_by_number(session, kMsgNoPattern);
    bp.pattern_number = 0;
    bp.progression_factor = 1.0;
    return complete;
  }
  bp.dwell_split = session.path.dwell_split;
  const PatternCandidate* chosen = nullptr;
  if (bp.selection_mode == 0) {
    chosen = &bp.candidates[0];
  } else if (bp.selection_mode == 1) {
    for (int i = 0; i < bp.candidate_count && !chosen; ++i)
      if (bp.candidates[static_cast<std::size_t>(i)].adjacency == 1)
        chosen = &bp.candidates[static_cast<std::size_t>(i)];
  }
  if (chosen) {
    session.payout.no_passes = chosen->circuits;
    bp.pattern_number = chosen->adjacency;
    bp.progression_factor = chosen->factor;
  }
  return complete;
}

void choose_band_pattern(Session& session, double rotation, double& factor, double& dwell_split,
                         int& dwell_mode, int mode_choice_allowed, int& pattern_number,
                         int selection_mode, int& status) {
  BandPatternState& bp = session.path.band_pattern;
  bp.dwell_mode = dwell_mode;
  bp.mode_choice_allowed = mode_choice_allowed;
  bp.rotation = rotation;
  bp.dwell_split = dwell_split;
  bp.selection_mode = selection_mode;
  bp.extra_dwell = 0;
  status = 0;
  if (session.payout.no_passes < 2) {
    warning_beep(session);
    warning_box_by_number(session, kMsgLessThanTwoCycles);
    bp.pattern_number = 0;
    bp.progression_factor = 1.0;
    bp.dwell_mode = 0;
  } else if (session.payout.no_passes > kMaxPayoutCircuits) {
    // No payout could record the winding (a band far narrower than the
    // mandrel): refused before a search that grows with the count.
    warning_beep(session);
    refuse_circuit_count(session, session.payout.no_passes);
    bp.pattern_number = 0;
    bp.progression_factor = 1.0;
    status = -1;
  } else {
    split_rotation(bp);
    bp.first_circuits = bp.last_circuits = session.payout.no_passes;
    // Nobody answers the dialog in a batch: the pattern closest to the
    // rotation is taken, and the run says so.
    const bool unasked = selection_mode == 2 && is_unattended(session);
    if (unasked) bp.selection_mode = 0;
    band_pattern_list(session);
    if (!unasked && selection_mode == 2 && run_band_pattern_dialog(session) != 1) status = -1;
    // A dwell typed in the dialog turns the mandrel further in its sense.
    if (bp.dwell_mode == 1 && std::fabs(bp.rotation) > std::fabs(rotation))
      bp.progression_factor *= bp.rotation / rotation;
    // Told as wound: after the dwell's share of the progression.
    if (unasked) tell_unasked_pattern(session, bp);
  }
  dwell_mode = bp.dwell_mode;
  pattern_number = bp.pattern_number;
  factor = bp.progression_factor;
  dwell_split = bp.dwell_split;
  pay_var_set_int(session, 1, "$BAND-PAT-NO=xxxxxx", "(i0)", bp.pattern_number);
  pay_var_set_int(session, 1, "$DWELL-MODE=xxxxxx", "(i0)", bp.dwell_mode);
  pay_var_set_real(session, 1, "$DWELL-SPLIT-LH=xxxxxx", "(f0.3)", bp.dwell_split);
  pay_var_set_real(session, 1, "$PROGRESSION=xxxxxx", "(g0)", bp.progression_factor);
  pay_var_set_real(session, 1, "$ROTATION-PRE-PATTERN=xxxxxx", "(g0)", bp.rotation);
  pay_var_set_real(session, 1, "$ROTATION-POST-PATTERN=xxxxxx", "(g0)",
                   bp.rotation * bp.progression_factor);
}

}  // namespace wyndra
