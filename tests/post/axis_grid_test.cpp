#include "post/run/axis_grid.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "base/rounding.h"

namespace wyndra {
namespace {

// Straightforward forms of the rounding the point loop has always done:
// halves away from zero as std::round gives it, NaN 0, the ends of the range
// clamped; a value or move on its grid as that count over the resolution.
long long reference_round(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 0x1p63) return LLONG_MAX;
  if (x < -0x1p63) return LLONG_MIN;
  return static_cast<long long>(std::round(x));
}

int reference_nint(double x) {
  const long long r = reference_round(x);
  return r > INT_MAX ? INT_MAX : r < INT_MIN ? INT_MIN : static_cast<int>(r);
}

double reference_move_on_grid(double move, double resolution) {
  return static_cast<double>(reference_nint(move * resolution)) / resolution;
}

double reference_value_on_grid(double value, double resolution) {
  return static_cast<double>(reference_round(value * resolution)) / resolution;
}

GridFit reference_fit(double x, double resolution, long long low, long long high) {
  if (!std::isfinite(x)) return GridFit::not_a_number;
  const long long count = reference_round(x * resolution);
  return count < low || count > high ? GridFit::too_large : GridFit::fits;
}

std::uint64_t bits(double x) {
  return std::bit_cast<std::uint64_t>(x);
}

constexpr double kResolutions[] = {1.0, 1000.0, 1e4, 3.7, 10.0, 1e6};

// Grid step counts where the rounding turns: ties, both sides of them, the
// ends of int, 2^52 and 2^63, and the specials.
std::vector<double> edge_steps() {
  std::vector<double> steps = {0.0,
                               -0.0,
                               0.5,
                               -0.5,
                               1.5,
                               -1.5,
                               2.5,
                               -2.5,
                               0.49999999999999994,
                               -0.49999999999999994,
                               DBL_MIN,
                               -DBL_MIN,
                               5e-324,
                               -5e-324,
                               DBL_MAX,
                               -DBL_MAX,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
  const double turns[] = {0x1p31 - 1, 0x1p31, 0x1p31 + 1, 0x1p31 - 1.5, 0x1p31 - 0.5,
                          0x1p52 - 1, 0x1p52, 0x1p52 + 1, 0x1p52 - 0.5, 0x1p53,
                          0x1p63,     1e3,    123456.5,   2147483646.5};
  for (const double t : turns)
    for (const double s : {t, -t}) {
      steps.push_back(s);
      steps.push_back(std::nextafter(s, 0.0));
      steps.push_back(std::nextafter(s, 2 * s));
    }
  return steps;
}

// Values for a resolution: the edge counts over it, neighbours of those,
// ties of random counts, and doubles of random bits.
std::vector<double> values_for(double resolution, std::mt19937_64& random) {
  std::vector<double> values;
  for (const double s : edge_steps()) {
    const double v = s / resolution;
    values.insert(values.end(), {s, v, std::nextafter(v, 0.0), std::nextafter(v, 2 * v)});
  }
  std::uniform_int_distribution<long long> counts(-3000000000LL, 3000000000LL);
  for (int i = 0; i < 4000; ++i) {
    const double tie = (static_cast<double>(counts(random)) + 0.5) / resolution;
    values.insert(values.end(), {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 2 * tie)});
  }
  std::uniform_real_distribution<double> near(-5e5, 5e5);
  for (int i = 0; i < 4000; ++i) values.push_back(near(random));
  for (int i = 0; i < 4000; ++i) values.push_back(std::bit_cast<double>(random()));
  return values;
}

// round_half_away and nint, which take the short way inside int.
TEST(PostGridRounding, RoundingMatchesHalvesAwayFromZeroOnEveryValue) {
  std::mt19937_64 random(48);
  for (const double resolution : kResolutions)
    for (const double x : values_for(resolution, random)) {
      SCOPED_TRACE(bits(x));
      EXPECT_EQ(round_half_away(x), reference_round(x));
      EXPECT_EQ(nint(x), reference_nint(x));
      if (within_int(x)) {
        EXPECT_EQ(round_within_int(x), reference_round(x));
      }
    }
}

// The checks and the rounding on their own, as a point that passes the end of
// int on some axis takes them.
TEST(PostGridRounding, GridChecksAndRoundingMatchTheReference) {
  std::mt19937_64 random(1848);
  for (const double resolution : kResolutions)
    for (const double x : values_for(resolution, random)) {
      SCOPED_TRACE(bits(x));
      EXPECT_EQ(value_fit(x, resolution),
                reference_fit(x, resolution, -kMaxValueSteps, kMaxValueSteps));
      EXPECT_EQ(move_fit(x, resolution),
                reference_fit(x, resolution, kMinMoveSteps, kMaxMoveSteps));
      if (move_fit(x, resolution) == GridFit::fits) {
        EXPECT_EQ(bits(on_grid(x, resolution)), bits(reference_move_on_grid(x, resolution)));
      }
      if (value_fit(x, resolution) == GridFit::fits) {
        EXPECT_EQ(bits(value_on_grid(x, resolution)), bits(reference_value_on_grid(x, resolution)));
      }
    }
}

// The short way: where it is taken, both value and move fit, and the counts
// over the resolution (a repeated count from the quotients kept) are the
// reference's bits. The move is the steps between last and the value, each
// on its grid, so that moves add up to the values on the grid exactly,
// wherever last stands.
TEST(PostGridRounding, SmallStepsGiveTheReferenceBitsAndFitTheirGrids) {
  std::mt19937_64 random(4848);
  for (const double resolution : kResolutions) {
    const std::vector<double> values = values_for(resolution, random);
    std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
    std::uniform_real_distribution<double> offset(-2.0, 2.0);
    GridQuotients<1> quotients;
    const std::array<double, 1> in_use{resolution};
    long long short_ways = 0;
    for (std::size_t n = 0; n < 4 * values.size(); ++n) {
      const double value = values[n % values.size()];
      // The last output near the value, off the grid, on it, the value
      // itself, or anywhere.
      double last = values[pick(random)];
      switch (n % 4) {
        case 0:
          last = value + offset(random) / resolution;
          break;
        case 1:
          last = reference_value_on_grid(value, resolution);
          break;
        case 2:
          last = value;
          break;
        default:
          break;
      }
      SCOPED_TRACE(bits(value));
      SCOPED_TRACE(bits(last));
      GridSteps steps{};
      if (!small_grid_steps(value, last, resolution, steps)) continue;
      ++short_ways;
      const long long move =
          reference_round(value * resolution) - reference_round(last * resolution);
      EXPECT_EQ(reference_fit(value, resolution, -kMaxValueSteps, kMaxValueSteps), GridFit::fits);
      EXPECT_EQ(move_steps_fit(move), GridFit::fits);
      EXPECT_EQ(grid_steps_between(last, value, resolution), move);
      quotients.use(in_use);
      EXPECT_EQ(bits(quotients.value(0, steps.value)),
                bits(reference_value_on_grid(value, resolution)));
      const double move_on_grid = static_cast<double>(move) / resolution;
      EXPECT_EQ(bits(quotients.move(0, steps.move)), bits(move_on_grid));
      // The same point again, as an axis that stands still gives it.
      EXPECT_EQ(bits(quotients.move(0, steps.move)), bits(move_on_grid));
    }
    EXPECT_GT(short_ways, static_cast<long long>(values.size()));
  }
}

// Where the way for values past int is taken and where not, by how many
// steps the value, the last output and the move count: a value far past int
// (a long winding's mandrel) with a small move takes it; a value at the end
// of what a value may count, or a move past int, does not. Taken, both fit
// their grids and the counts over the resolution are the reference's bits.
TEST(PostGridRounding, FarStepsTakenByTheCountsOfValueLastAndMove) {
  struct Case {
    const char* what;
    double value_steps;
    double last_steps;
    bool taken;
  };
  const Case cases[] = {
      {"small value and move", 1234.4, 1000.6, true},
      {"value just past int, small move", 0x1p31 + 10.5, 0x1p31 - 20.25, true},
      {"mandrel after 50,000 turns", 1.8e10 + 0.5, 1.8e10 - 100.5, true},
      {"negative value far past int", -0x1p45 - 0.5, -0x1p45 + 3.5, true},
      {"value just inside 2^51 steps", 0x1p51 - 1.5, 0x1p51 - 9.0, true},
      {"value at 2^51 steps", 0x1p51, 0x1p51 - 9.0, false},
      {"last output at 2^51 steps", 0x1p51 - 9.0, -0x1p51, false},
      {"value past what a value may count", 0x1p53, 0x1p53, false},
      {"move past int", 0x1p32 + 0.5, 0.0, false},
      {"move just inside int", 0x1p31 - 2.0, 0.0, true},
      {"value not a number", std::numeric_limits<double>::quiet_NaN(), 0.0, false},
      {"last output infinite", 5.0, std::numeric_limits<double>::infinity(), false},
  };
  for (const double resolution : {1000.0, 1e4, 1.0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(resolution);
      const double value = c.value_steps / resolution;
      const double last = c.last_steps / resolution;
      FarGridSteps steps{};
      ASSERT_EQ(far_grid_steps(value, last, resolution, steps), c.taken);
      if (!c.taken) continue;
      const long long move =
          reference_round(value * resolution) - reference_round(last * resolution);
      EXPECT_EQ(reference_fit(value, resolution, -kMaxValueSteps, kMaxValueSteps), GridFit::fits);
      EXPECT_EQ(move_steps_fit(move), GridFit::fits);
      EXPECT_EQ(steps.move, move);
      EXPECT_EQ(bits(static_cast<double>(steps.value) / resolution),
                bits(reference_value_on_grid(value, resolution)));
      EXPECT_EQ(bits(static_cast<double>(steps.move) / resolution),
                bits(static_cast<double>(move) / resolution));
    }
  }
}

// Over the edge values, last outputs near them and random ones, the way for
// values past int is taken wherever the short way is, and wherever it is
// taken its counts are the reference's.
TEST(PostGridRounding, FarStepsGiveTheReferenceCountsOnEveryValue) {
  std::mt19937_64 random(6464);
  for (const double resolution : kResolutions) {
    const std::vector<double> values = values_for(resolution, random);
    std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
    std::uniform_real_distribution<double> offset(-2.0, 2.0);
    for (std::size_t n = 0; n < 2 * values.size(); ++n) {
      const double value = values[n % values.size()];
      const double last = n % 2 == 0 ? value + offset(random) / resolution : values[pick(random)];
      SCOPED_TRACE(bits(value));
      SCOPED_TRACE(bits(last));
      GridSteps small{};
      FarGridSteps far{};
      const bool far_taken = far_grid_steps(value, last, resolution, far);
      if (small_grid_steps(value, last, resolution, small)) EXPECT_TRUE(far_taken);
      if (!far_taken) continue;
      EXPECT_EQ(reference_fit(value, resolution, -kMaxValueSteps, kMaxValueSteps), GridFit::fits);
      EXPECT_EQ(far.value, reference_round(value * resolution));
      EXPECT_EQ(far.move, reference_round(value * resolution) - reference_round(last * resolution));
      EXPECT_EQ(move_steps_fit(far.move), GridFit::fits);
    }
  }
}

// The steps an axis keeps are the fresh ones: asked again for the same
// value and last output (an axis standing still, or one the machine lacks)
// and for anything else between, including signed zeros, values past int
// and values that are not numbers, each answer is small_grid_steps's own.
TEST(PostGridRounding, StandingStepsAreTheFreshSteps) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937_64 random(5151);
  for (const double resolution : kResolutions) {
    std::vector<double> values = values_for(resolution, random);
    for (const double odd : {0.0, -0.0, nan, inf, -inf, 3e9 / resolution, 12.3456})
      values.push_back(odd);
    std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
    StandingGridSteps standing;
    for (std::size_t n = 0; n < 8 * values.size(); ++n) {
      // Runs of the same pair, as a standing axis asks, between fresh pairs.
      const double value = values[(n / 3) % values.size()];
      const double last = n % 5 == 4 ? values[pick(random)] : values[(n / 7) % values.size()];
      SCOPED_TRACE(bits(value));
      SCOPED_TRACE(bits(last));
      GridSteps fresh{};
      GridSteps kept{};
      const bool fresh_small = small_grid_steps(value, last, resolution, fresh);
      ASSERT_EQ(standing.steps(value, last, resolution, kept), fresh_small);
      if (!fresh_small) continue;
      EXPECT_EQ(kept.value, fresh.value);
      EXPECT_EQ(kept.move, fresh.move);
    }
  }
}

// The quotients kept follow the resolutions in use, told apart by their bits,
// on each axis of its own.
TEST(PostGridRounding, KeptQuotientsFollowEachAxisAndItsResolution) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::array<double, 2> resolutions[] = {{1000.0, 1000.0}, {1000.0, 3.7}, {0.0, -0.0},
                                               {-0.0, 0.0},      {inf, -inf},   {nan, 1e4},
                                               {1e4, nan}};
  const int counts[] = {0, 0, 5, 5, -5, 0, INT_MAX, INT_MIN, 7, 0};
  GridQuotients<2> quotients;
  for (const auto& resolution : resolutions)
    for (const int count : counts) {
      quotients.use(resolution);
      for (std::size_t i = 0; i < 2; ++i) {
        const double wanted = static_cast<double>(count) / resolution[i];
        EXPECT_EQ(bits(quotients.value(i, count)), bits(wanted));
        EXPECT_EQ(bits(quotients.move(i, count / -2)),
                  bits(static_cast<double>(count / -2) / resolution[i]));
      }
    }
}

}  // namespace
}  // namespace wyndra
