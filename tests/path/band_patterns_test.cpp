#include "path/band_patterns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "../support/numbers.h"
#include "base/edit_format.h"
#include "base/session.h"
#include "path/band_pattern_dialog.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

// The first m in 1..N/2 after which a band advancing k of N slots a circuit
// lies next to its start, found by trying every m.
int first_landing(int n, int k) {
  for (long long m = 1; m <= n / 2; ++m) {
    const long long landing = k * m % n;
    if (landing == 1 || landing == n - 1) return static_cast<int>(m);
  }
  return 0;
}

// The search as first written: every step k of every count N, the landing
// found by trying every m, and a full scan for the entry a new candidate
// replaces once the table is full; in the sense of the rotation.
std::vector<PatternCandidate> pair_search(const BandPatternState& bp) {
  std::vector<PatternCandidate> table;
  const double rotation = std::fabs(bp.rotation);
  const double whole_turns = std::fabs(bp.whole_turns);
  const double remainder = std::fabs(bp.remainder_angle);
  for (int n = bp.first_circuits; n <= bp.last_circuits; ++n)
    for (int k = 1; k < n; ++k) {
      if (k > 1 && n % k == 0) continue;
      const int m = first_landing(n, k);
      if (m == 0) continue;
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
      if (table.size() < kCandidateCapacity) {
        table.push_back({n, k, m, d});
        continue;
      }
      std::size_t worst = 0;
      for (std::size_t i = 1; i < table.size(); ++i)
        if (std::fabs(table[i].factor - 1) > std::fabs(table[worst].factor - 1)) worst = i;
      table[worst] = {n, k, m, d};
    }
  for (std::size_t i = 1; i < table.size(); ++i)
    for (std::size_t j = i; j > 0; --j)
      if (std::fabs(table[j].factor - 1) < std::fabs(table[j - 1].factor - 1))
        std::swap(table[j], table[j - 1]);
  return table;
}

// A host whose event delivery during a long command runs what the test asks.
struct EventHost : platform::fake::FakeHost {
  std::function<void()> events;
  void process_events() override {
    if (events) events();
  }
};

struct BandPatternTest : ::testing::Test {
  EventHost host;
  Session session{host};

  void search(double rotation, int n, int dwell_mode) {
    BandPatternState& bp = session.path.band_pattern;
    bp.rotation = rotation;
    bp.dwell_mode = dwell_mode;
    bp.first_circuits = bp.last_circuits = n;
    bp.selection_mode = 2;
    split_rotation(bp);
    band_pattern_list(session);
  }

  std::string header(std::string_view key) {
    for (int i = 0; i < session.program.reapay_count; ++i)
      if (session.program.reapay_vars[static_cast<std::size_t>(i)].rfind(key, 0) == 0)
        return session.program.reapay_vars[static_cast<std::size_t>(i)].substr(key.size());
    return "(absent)";
  }
};

TEST_F(BandPatternTest, CandidatesAreTheStepsCoprimeWithTheCircuitCount) {
  const double r = 1000;
  for (int n = 2; n <= 30; ++n) {
    search(r, n, 7);  // no filter
    const BandPatternState& bp = session.path.band_pattern;
    std::set<int> steps;
    for (int i = 0; i < bp.candidate_count; ++i) {
      const PatternCandidate& c = bp.candidates[static_cast<std::size_t>(i)];
      steps.insert(c.step);
      // The factor brings the rotation to whole turns plus k / N of a turn, nearest r.
      const double target = c.factor * r;
      const double slots = std::fmod(target, 360.0) / 360.0 * n;
      EXPECT_NEAR(slots, c.step, 1e-9) << n;
      EXPECT_LE(std::fabs(target - r), 180 + 1e-9) << n << " " << c.step;
      // After m circuits the band lies next to its start, and not before.
      EXPECT_EQ(first_landing(n, c.step), c.adjacency) << n << " " << c.step;
    }
    std::set<int> coprime;
    for (int k = 1; k < n; ++k)
      if (std::gcd(k, n) == 1) coprime.insert(k);
    EXPECT_EQ(steps, coprime) << n;
    for (int i = 1; i < bp.candidate_count; ++i)
      EXPECT_LE(std::fabs(bp.candidates[static_cast<std::size_t>(i) - 1].factor - 1),
                std::fabs(bp.candidates[static_cast<std::size_t>(i)].factor - 1));
  }
}

// Rotations either way round in the dwell and progression modes. Each
// candidate's rotation D r closes its pattern: the band advances a whole
// number s of the N slots a circuit, s sharing no factor with N so that
// every slot is laid before the band comes back, and lands next to its
// start after m circuits and not before. A dwell only adds rotation in the
// winding's own sense (D at least 1); a progression changes it by at most
// itself. The first candidate is the closing rotation nearest r that the
// mode allows, found here by trying every whole number of slots. A winding
// turning the other way finds the mirror image of the same table: with
// r = -913.3 degrees and two circuits the dwell brings it to -1260 (D
// 1.3796), as +913.3 goes to +1260.
TEST_F(BandPatternTest, EitherSenseOfRotationFindsThePatternsThatClose) {
  struct Range {
    double rotation;
    int first, last;
  };
  const Range ranges[] = {{913.3, 2, 2}, {370, 12, 12}, {1000, 2, 30}, {7.5, 5, 9},
                          {540, 3, 7},   {360, 2, 6},   {179.9, 2, 9}, {4321.5, 40, 48}};
  for (const Range& range : ranges)
    for (const int mode : {1, 0}) {
      std::vector<PatternCandidate> tables[2];
      for (const double sense : {1.0, -1.0}) {
        const double r = sense * range.rotation;
        const std::string where = "r " + testing::to_text(r) + " N " + std::to_string(range.first) +
                                  ".." + std::to_string(range.last) + " mode " +
                                  std::to_string(mode);
        SCOPED_TRACE(where);
        BandPatternState& bp = session.path.band_pattern;
        bp.rotation = r;
        bp.dwell_mode = mode;
        bp.first_circuits = range.first;
        bp.last_circuits = range.last;
        bp.selection_mode = 2;
        split_rotation(bp);
        band_pattern_list(session);

        // The closing rotation nearest r the mode allows, over every count.
        double best = HUGE_VAL;
        for (int n = range.first; n <= range.last; ++n)
          for (long long j = 1; j <= n * (static_cast<long long>(range.rotation / 360) + 3); ++j) {
            if (std::gcd(j, static_cast<long long>(n)) != 1) continue;
            const double d = 360.0 * static_cast<double>(j) / n / range.rotation;
            if (mode == 1 ? d < 1 : std::fabs(d - 1) > 1) continue;
            best = std::min(best, std::fabs(d - 1));
          }
        // None: a progression of a small rotation reaches no pattern.
        if (best == HUGE_VAL) {
          EXPECT_EQ(bp.candidate_count, 0);
        } else {
          ASSERT_GT(bp.candidate_count, 0);
          EXPECT_NEAR(std::fabs(bp.candidates[0].factor - 1), best, 1e-12);
        }

        for (int i = 0; i < bp.candidate_count; ++i) {
          const PatternCandidate& c = bp.candidates[static_cast<std::size_t>(i)];
          SCOPED_TRACE("entry " + std::to_string(i));
          const int n = c.circuits;
          const double turn = c.factor * r;  // degrees a circuit, as wound
          EXPECT_GT(turn * r, 0);
          if (mode == 1)
            EXPECT_GE(turn * sense, r * sense);
          else
            EXPECT_LE(std::fabs(turn - r), std::fabs(r));
          const double slots = std::fabs(turn) / 360 * n;
          const long long s = std::llround(slots);
          EXPECT_NEAR(slots, static_cast<double>(s), 1e-9 * slots);
          EXPECT_EQ(std::gcd(s, static_cast<long long>(n)), 1);
          const int advance = static_cast<int>(s % n);
          EXPECT_EQ(c.adjacency, first_landing(n, advance));
          EXPECT_GT(c.adjacency, 0);
          tables[sense > 0 ? 0 : 1].push_back(c);
        }
      }
      // The mirror image: the same circuits, landings and factors in the
      // same order.
      ASSERT_EQ(tables[0].size(), tables[1].size());
      for (std::size_t i = 0; i < tables[0].size(); ++i) {
        EXPECT_EQ(tables[1][i].circuits, tables[0][i].circuits);
        EXPECT_EQ(tables[1][i].adjacency, tables[0][i].adjacency);
        EXPECT_EQ(tables[1][i].factor, tables[0][i].factor);
      }
    }
  // The case that was not found.
  search(-913.3, 2, 1);
  ASSERT_EQ(session.path.band_pattern.candidate_count, 1);
  EXPECT_NEAR(session.path.band_pattern.candidates[0].factor * -913.3, -1260, 1e-9);
}

// A dwell typed in the dialog turns the mandrel further in the sense it
// winds, either way round: the rotation before the pattern grows by it, and
// the pattern's rotation closes the two circuits as without it.
TEST_F(BandPatternTest, ADwellTypedInTheDialogAddsRotationInTheWindingsSense) {
  for (const double sense : {1.0, -1.0}) {
    SCOPED_TRACE(sense);
    session.payout.no_passes = 2;
    host.dialog_host.queue([](platform::Dialog& d) {
      d.user_set_text(1354, "30");
      d.user_click(1054);  // Re-calc
      d.user_select(1046, 0);
      d.user_click(1);
    });
    double factor = 0, split = 0.5;
    int dwell_mode = 1, pattern = -1, status = 9;
    choose_band_pattern(session, sense * 913.3, factor, split, dwell_mode, 1, pattern, 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(testing::read_double(header("$ROTATION-PRE-PATTERN=")), sense * 943.3);
    // Two circuits close at 1260 degrees each, 3.5 turns.
    EXPECT_NEAR(factor * sense * 913.3, sense * 1260, 1e-9);
  }
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

TEST_F(BandPatternTest, AQuarterMillionCircuitsFillTheTableWithTrueAdjacencies) {
  // A band width of 0.001 on the sheet's pipe: 222,144 circuits.
  const int n = 222144;
  search(1000, n, 0);
  const BandPatternState& bp = session.path.band_pattern;
  ASSERT_EQ(bp.candidate_count, kCandidateCapacity);
  for (int i = 0; i < bp.candidate_count; ++i) {
    const PatternCandidate& c = bp.candidates[static_cast<std::size_t>(i)];
    EXPECT_EQ(std::gcd(c.step, n), 1);
    EXPECT_EQ(first_landing(n, c.step), c.adjacency) << c.step;
    EXPECT_LE(std::fabs(c.factor - 1), 1) << c.step;
  }
}

// The table the search keeps, entry for entry, is the one the pair search
// keeps: ranges that overflow the table, rotations whose factors tie (a
// remainder of half a turn), a zero and a non-finite rotation, every mode.
TEST_F(BandPatternTest, RangeSearchKeepsThePairSearchTable) {
  const struct {
    int first, last;
  } ranges[] = {{2, 2}, {12, 12}, {2, 60}, {2, 300}, {97, 131}, {600, 640}, {5, 3}};
  const double rotations[] = {1000, 370, -360, 540, 7.5, 0, std::nan("")};
  for (const auto& range : ranges)
    for (const double r : rotations)
      for (const int mode : {0, 1, 7}) {
        BandPatternState& bp = session.path.band_pattern;
        bp.rotation = r;
        bp.dwell_mode = mode;
        bp.first_circuits = range.first;
        bp.last_circuits = range.last;
        bp.selection_mode = 2;
        split_rotation(bp);
        const std::vector<PatternCandidate> expected = pair_search(bp);
        band_pattern_list(session);
        const std::string where = std::to_string(range.first) + ".." + std::to_string(range.last) +
                                  " r " + testing::to_text(r) + " mode " + std::to_string(mode);
        ASSERT_EQ(bp.candidate_count, static_cast<int>(expected.size())) << where;
        for (std::size_t i = 0; i < expected.size(); ++i) {
          const PatternCandidate& c = bp.candidates[i];
          EXPECT_EQ(c.circuits, expected[i].circuits) << where << " entry " << i;
          EXPECT_EQ(c.step, expected[i].step) << where << " entry " << i;
          EXPECT_EQ(c.adjacency, expected[i].adjacency) << where << " entry " << i;
          EXPECT_TRUE(c.factor == expected[i].factor ||
                      (std::isnan(c.factor) && std::isnan(expected[i].factor)))
              << where << " entry " << i;
        }
      }
}

// Re-calc over the widest range the count fields hold: it ends, reporting its
// progress; a typed 99999 is held to 9999 with a message; Re-calc pressed
// again while it runs stops it where it stands, and Cancel ends the dialog.
TEST_F(BandPatternTest, WideRangeSearchShowsProgressAndCanBeStopped) {
  session.payout.no_passes = 7;
  const auto lines_with = [&](std::string_view text) {
    std::vector<std::string> found;
    for (const std::string& line : host.text.lines())
      if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
  };
  platform::Dialog* dialog = nullptr;
  host.dialog_host.queue([&](platform::Dialog& d) {
    dialog = &d;
    d.user_set_text(1048, "2");
    d.user_set_text(1049, "99999");
    d.user_click(1054);
    EXPECT_EQ(d.text(1049), "9999");
    ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
    EXPECT_EQ(host.dialog_host.boxes[0].text, "Number of Cycles limited to 9999");
    EXPECT_EQ(lines_with("Band pattern search, per cent done:").size(), 9u);
    EXPECT_TRUE(lines_with("stopped").empty());
    EXPECT_EQ(d.at(1046).items.size(), 100u);
    // 1000 degrees are 2 turns and 7/9 of a turn: 9 circuits of step 7 need
    // no change at all.
    const PatternCandidate& best = session.path.band_pattern.candidates[0];
    EXPECT_EQ(best.circuits, 9);
    EXPECT_EQ(best.step, 7);
    EXPECT_EQ(best.factor, 1.0);

    // Stopped at the first chance: the range ends at the count reached.
    int calls = 0;
    host.events = [&] {
      if (++calls == 3) dialog->user_click(1054);
    };
    d.user_click(1054);
    ASSERT_EQ(lines_with("stopped").size(), 1u);
    const int reached = session.path.band_pattern.last_circuits;
    EXPECT_EQ(reached, 4);
    EXPECT_EQ(lines_with("stopped")[0], "Band pattern search stopped, cycles searched up to     4");
    EXPECT_EQ(d.text(1049), "   4");
    EXPECT_EQ(d.at(1054).caption, "Re-calc");
    EXPECT_TRUE(d.at(1).enabled);
    EXPECT_TRUE(d.at(1085).enabled);

    // Cancel while searching ends the search and the dialog.
    d.user_set_text(1049, "9999");
    host.events = [&] { dialog->user_click(2); };
    d.user_click(1054);
    EXPECT_TRUE(d.ended());
    EXPECT_EQ(lines_with("stopped").size(), 2u);
  });
  double factor = 0, split = 0.5;
  int dwell_mode = 0, pattern = -1, status = 0;
  choose_band_pattern(session, 1000, factor, split, dwell_mode, 1, pattern, 2, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(pattern, 0);
  EXPECT_EQ(factor, 1.0);
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

// The payout's own count stands in for a field left blank or unreadable, as
// a count past the field shows: it is held to 9999 with the same message.
TEST_F(BandPatternTest, APayoutCountBeyondTheFieldIsHeldToo) {
  session.payout.no_passes = 20000;
  host.dialog_host.queue([&](platform::Dialog& d) {
    EXPECT_EQ(d.text(1049), "****");
    d.user_set_text(1048, "9990");
    d.user_click(1054);
    EXPECT_EQ(d.text(1049), "9999");
    EXPECT_EQ(session.path.band_pattern.last_circuits, 9999);
    // Four-digit patterns and counts stand in their columns, ending where a
    // three-digit one ends.
    const BandPatternState& bp = session.path.band_pattern;
    ASSERT_GT(bp.candidate_count, 0);
    const std::string& row = d.at(1046).items.at(0);
    const auto column = [](int value) {
      const std::string digits = std::to_string(value);
      return std::string(4 - digits.size(), ' ') + digits;
    };
    EXPECT_EQ(row.substr(8, 4), column(bp.candidates[0].adjacency)) << row;
    EXPECT_EQ(row.substr(17, 4), column(bp.candidates[0].circuits)) << row;
    EXPECT_GE(bp.candidates[0].circuits, 9990);
    ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
    EXPECT_EQ(host.dialog_host.boxes[0].text, "Number of Cycles limited to 9999");
    d.user_click(2);
  });
  double factor = 0, split = 0.5;
  int dwell_mode = 0, pattern = -1, status = 0;
  choose_band_pattern(session, 1000, factor, split, dwell_mode, 1, pattern, 2, status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

TEST_F(BandPatternTest, TwelveCircuitsGiveFiveWithAdjacencyFive) {
  search(1000, 12, 7);
  const BandPatternState& bp = session.path.band_pattern;
  int found = 0;
  for (int i = 0; i < bp.candidate_count; ++i) {
    if (bp.candidates[static_cast<std::size_t>(i)].step == 5) {
      EXPECT_EQ(bp.candidates[static_cast<std::size_t>(i)].adjacency, 5);
      ++found;
    }
  }
  EXPECT_EQ(found, 1);
}

TEST_F(BandPatternTest, RotationSplitsIntoSignedTurnsAndRemainder) {
  BandPatternState& bp = session.path.band_pattern;
  bp.rotation = 370;
  split_rotation(bp);
  EXPECT_EQ(bp.whole_turns, 1);
  EXPECT_EQ(bp.remainder_angle, 10);
  bp.rotation = -360;
  split_rotation(bp);
  EXPECT_EQ(bp.whole_turns, -1);
  EXPECT_EQ(bp.remainder_angle, 0);
}

TEST_F(BandPatternTest, DialogPickRecordsTheSixHeaderVariables) {
  session.payout.no_passes = 7;
  session.path.dwell_split = 0.4;
  host.dialog_host.queue([](platform::Dialog& d) {
    d.user_select(1046, 1);
    d.user_click(1);
  });
  double factor = 0, split = 0.5;
  int dwell_mode = 0, pattern = -1, status = 9;
  choose_band_pattern(session, 1000, factor, split, dwell_mode, 1, pattern, 2, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  const PatternCandidate& picked = session.path.band_pattern.candidates[1];
  EXPECT_EQ(pattern, picked.adjacency);
  EXPECT_EQ(factor, picked.factor);
  EXPECT_EQ(session.payout.no_passes, 7);
  EXPECT_NEAR(split, 0.4, 1e-12);
  EXPECT_EQ(header("$BAND-PAT-NO="), std::to_string(picked.adjacency));
  EXPECT_EQ(header("$DWELL-MODE="), "0");
  EXPECT_EQ(header("$DWELL-SPLIT-LH="), format_real("(f0.3)", 0.4).value());
  EXPECT_NE(header("$PROGRESSION="), "(absent)");
  EXPECT_EQ(testing::read_double(header("$ROTATION-PRE-PATTERN=")), 1000);
  EXPECT_NEAR(testing::read_double(header("$ROTATION-POST-PATTERN=")), 1000 * picked.factor, 1e-9);
}

// The first hoop's share of a dwell as typed before OK: a split that does
// not read, or lies outside 0..100 %, is an even split; an empty field keeps
// the split the search started from.
TEST_F(BandPatternTest, SplitTypedBeforeOkIsRecorded) {
  const struct {
    std::string typed;
    double split;
  } cases[] = {{"25", 0.25}, {" 75.0 ", 0.75}, {"150", 0.5}, {"-10", 0.5},
               {"abc", 0.5}, {"40x", 0.5},     {"", 0.4},    {"0", 0.0}};
  for (const auto& c : cases) {
    session.payout.no_passes = 7;
    session.path.dwell_split = 0.4;
    host.dialog_host.queue([&c](platform::Dialog& d) {
      d.user_set_text(1355, c.typed);
      d.user_select(1046, 0);
      d.user_click(1);
    });
    double factor = 0, split = 0.5;
    int dwell_mode = 1, pattern = -1, status = 9;
    choose_band_pattern(session, 1000, factor, split, dwell_mode, 1, pattern, 2, status);
    EXPECT_EQ(status, 0) << c.typed;
    EXPECT_DOUBLE_EQ(split, c.split) << c.typed;
    EXPECT_EQ(header("$DWELL-SPLIT-LH="), format_real("(f0.3)", c.split).value()) << c.typed;
  }
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

TEST_F(BandPatternTest, CancelRecordsNoPattern) {
  session.payout.no_passes = 5;
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(2); });
  double factor = 0, split = 0.5;
  int dwell_mode = 1, pattern = -1, status = 0;
  choose_band_pattern(session, 700, factor, split, dwell_mode, 1, pattern, 2, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(pattern, 0);
  EXPECT_EQ(factor, 1.0);
  EXPECT_EQ(header("$BAND-PAT-NO="), "0");
}

TEST_F(BandPatternTest, MoreCircuitsThanAPayoutRecordsAreRefusedBeforeTheSearch) {
  // A band of 1e-40 on a 50 mm pipe: the count saturates at the largest int,
  // whose search would run for hours.
  for (const int circuits : {99999, 100000, 2147483647}) {
    host.dialog_host.boxes.clear();
    session.payout.no_passes = circuits;
    double factor = 0, split = 0.5;
    int dwell_mode = 1, pattern = -1, status = 0;
    choose_band_pattern(session, 700, factor, split, dwell_mode, 0, pattern, 0, status);
    const bool refused = circuits > 99999;
    EXPECT_EQ(status, refused ? -1 : 0) << circuits;
    EXPECT_EQ(host.dialog_host.boxes.size(), refused ? 1u : 0u) << circuits;
    if (refused) {
      EXPECT_EQ(
          host.dialog_host.boxes.back().text,
          "Too many circuits, a payout file holds at most 99999: " + std::to_string(circuits));
      EXPECT_EQ(pattern, 0);
      EXPECT_EQ(factor, 1.0);
    } else {
      EXPECT_GT(pattern, 0);
    }
  }
}

TEST_F(BandPatternTest, FewerThanTwoCircuitsWarnAndRecordNoPattern) {
  session.payout.no_passes = 1;
  double factor = 0, split = 0.5;
  int dwell_mode = 1, pattern = -1, status = 0;
  choose_band_pattern(session, 700, factor, split, dwell_mode, 0, pattern, 0, status);
  EXPECT_EQ(dwell_mode, 0);
  EXPECT_EQ(pattern, 0);
  EXPECT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(header("$DWELL-MODE="), "0");
}

}  // namespace
}  // namespace wyndra
