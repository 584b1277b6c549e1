// The stretches a main program calls an item's runs in: summed run by run
// here, every run starts within half a step of its exact demand.
#include "post/run/run_stretches.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wyndra {
namespace {

struct StretchCase {
  const char* name;
  long long runs;
  double start_offset;  // all in thousandths, on a grid of a thousandth
  double grid;
  double exact;
};

// Axis j of a case, its sense turned by `sense`.
void stretch_case_axis(RunMotion& motion, const StretchCase& c, std::size_t j, double sense) {
  motion.start_offset[j] = sense * c.start_offset / 1000;
  motion.grid_motion[j] = sense * c.grid / 1000;
  motion.exact_motion[j] = sense * c.exact / 1000;
}
// A case on a grid of a thousandth, on axis j alone.
RunMotion stretch_case_motion(const StretchCase& c, std::size_t j, double sense) {
  RunMotion motion;
  motion.resolution.fill(1000);
  stretch_case_axis(motion, c, j, sense);
  return motion;
}

TEST(RunStretches, KeepEveryRunWithinHalfAStepOfItsDemand) {
  const StretchCase cases[] = {
      {"a turn 0.4 of a step short", 100, 0.27, 335183, 335182.6},
      {"a turn 0.4 of a step over, the start below", 100, -0.5, 335182, 335182.4},
      {"half a step a run", 9, 0, 1, 0.5},
      {"a carriage coming back a hair short", 1000, 0.49, 0, -0.001},
      {"backwards", 50, 0.1, -20000, -19999.7},
  };
  for (const StretchCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunMotion motion = stretch_case_motion(c, 0, 1);
    stretch_case_axis(motion, c, 1, -1);  // another axis, drifting the other way
    const std::vector<RunStretch> stretches = plan_run_stretches(c.runs, motion, 1000);
    ASSERT_FALSE(stretches.empty());
    std::array<double, 2> off{c.start_offset, -c.start_offset};  // thousandths off the demand
    long long runs = 0;
    for (const RunStretch& stretch : stretches) {
      ASSERT_GT(stretch.runs, 0);
      for (long long i = 0; i < stretch.runs; ++i) {
        for (std::size_t j = 0; j < 2; ++j) {
          off[j] += (j == 0 ? 1 : -1) * (c.grid - c.exact);
          // Inside a stretch a run ends where the next starts.
          if (i + 1 < stretch.runs) {
            EXPECT_LE(std::fabs(off[j]), 0.5 + 1e-6) << runs + i + 1;
          }
        }
      }
      runs += stretch.runs;
      for (std::size_t j = 0; j < 2; ++j) {
        const double step = stretch.correction[j] * 1000;
        EXPECT_EQ(step, std::round(step));
        EXPECT_LE(std::fabs(step), 1.0);
        off[j] += step;
        EXPECT_LE(std::fabs(off[j]), 0.5 + 1e-6) << runs;
      }
      for (std::size_t j = 2; j < 6; ++j) EXPECT_EQ(stretch.correction[j], 0);
    }
    EXPECT_EQ(runs, c.runs);
  }
}

// A run on the grid's demand, or one a whole step or more off it (a move
// the payout holds back), leaves nothing to make up: one stretch.
TEST(RunStretches, NeedNoneWhereNothingDrifts) {
  // The last: a start on the half step and a drift of the sums' last bits.
  for (const double exact : {0.125, 0.1234, 0.125 - 1e-16}) {
    RunMotion motion;
    motion.resolution.fill(1000);
    motion.start_offset[0] = exact == 0.125 - 1e-16 ? 0.0004999999999999 : 0.0004;
    motion.grid_motion[0] = 0.125;
    motion.exact_motion[0] = exact;
    const std::vector<RunStretch> stretches = plan_run_stretches(1'000'000, motion, 10);
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_EQ(stretches[0].runs, 1'000'000);
    EXPECT_EQ(stretches[0].correction, StretchAxes{});
  }
}

// Runs called with no correction between them: an axis ends its start's
// offset plus every run's rounding off its demand, summed run by run here;
// one on the demand, or a whole step or more off it (a move the payout holds
// back), is no drift.
TEST(RunStretches, SumWhatTheyLeaveUncorrected) {
  const StretchCase cases[] = {
      {"a turn 0.4 of a step over", 100, 0.27, 335183, 335182.6},
      {"backwards, 0.3 short", 50, 0.1, -20000, -19999.7},
      {"on the demand", 100, 0.4, 125, 125},
      {"a step held back", 100, 0.2, 0, 1.2},
  };
  for (const StretchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RunMotion motion = stretch_case_motion(c, 2, 1);
    double off = c.start_offset;
    for (long long i = 0; i < c.runs; ++i) off += c.grid - c.exact;
    const bool drifts = std::fabs(c.grid - c.exact) > 0 && std::fabs(c.grid - c.exact) < 1;
    const StretchAxes drift = uncorrected_drift(c.runs, motion);
    EXPECT_NEAR(drift[2], drifts ? off : 0.0, 1e-6);
    for (const std::size_t j : {0u, 1u, 3u, 4u, 5u}) EXPECT_EQ(drift[j], 0) << j;
  }
}

// More stretches than the program may hold: none planned.
TEST(RunStretches, AreRefusedPastTheMost) {
  RunMotion motion;
  motion.resolution.fill(1000);
  motion.grid_motion[0] = 0.001;
  motion.exact_motion[0] = 0.0006;  // 0.4 of a step over: two corrections in five runs
  const std::size_t needed = plan_run_stretches(100, motion, 1000).size();
  EXPECT_GE(needed, 40u);
  EXPECT_EQ(plan_run_stretches(100, motion, needed).size(), needed);
  EXPECT_TRUE(plan_run_stretches(100, motion, needed - 1).empty());
}

// A run's last point: the nearest step unless the run's turn from its start
// would then pass the exact turn, in either sense; then a step short, but
// never short of the value written before it. Left as it is, the end goes
// on the grid as every point does.
TEST(RunStretches, EndARunNoFurtherThanItsTurn) {
  struct EndCase {
    const char* name;
    double end, start, exact, last;  // thousandths, on a grid of a thousandth
    double expected;
  };
  const EndCase cases[] = {
      {"0.4 of a step beyond, forward", 335182.87, 0.27, 335182.6, 300000, 335182},
      {"0.4 of a step beyond, backward", -335182.87, -0.27, -335182.6, -300000, -335182},
      {"short of the turn already", 335182.37, 0.27, 335182.1, 300000, 335182},
      {"on the turn", 1000.2, 0.2, 1000, 900, 1000},
      {"the point before at the nearest step", 335182.87, 0.27, 335182.6, 335183, 335183},
      {"no turn", 5.2, 5.2, 0, 5, 5},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double end =
        lagging_run_end(c.end / 1000, c.start / 1000, c.exact / 1000, c.last / 1000, 1000);
    const double on_grid = std::round(end * 1000);
    EXPECT_EQ(on_grid, c.expected);
    // What the run turns from its start on the grid, against its exact turn.
    const double turn = on_grid - std::round(c.start);
    if (c.exact != 0 && c.expected != std::round(c.end)) {
      EXPECT_LT((turn - c.exact) * (c.exact < 0 ? -1 : 1), 0);
    }
  }
}

}  // namespace
}  // namespace wyndra
