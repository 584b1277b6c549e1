#include "post/feed/feed_rates.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "post_fixture.h"

namespace wyndra {
namespace {

using Axes = std::array<double, 6>;

class FeedRate : public testing::PostFixture {
 protected:
  FeedRate() {
    sm.axis_present.fill(1);
    session.payout.feed_default_wind = 100;
  }
  int move(const Axes& increments, int first = 0) {
    feed.axis_increments = increments;
    return nc_feed_rate(session, first);
  }
  int move1(const Axes& increments, int first = 0) {
    feed.axis_increments = increments;
    return nc_feed_rate_method1(session, first);
  }
  // The largest acceleration ratio of a move of time t after the given velocities.
  double acceleration_ratio(const Axes& x, double t, const Axes& before) const {
    double m = 0;
    for (int i = 0; i < 6; ++i)
      if (sm.axis_max_accels[i] > 0)
        m = std::max(m, std::fabs((x[i] / t - before[i]) / t) / sm.axis_max_accels[i]);
    return m;
  }
  double& override_factor() { return session.payout.file.annotations.feed_override; }

  SmValues& sm = session.post.sm;
  FeedState& feed = session.post.feed;
};

TEST_F(FeedRate, WorkedExamples) {
  // A move too short to time keeps the winding speed, without the override.
  override_factor() = 1.5;
  EXPECT_EQ(move({5e-5, 0, 0, 0, 0, 0}), 0);
  EXPECT_EQ(feed.nc_feed, 100);
  EXPECT_EQ(feed.winding_time, 0);
  EXPECT_FALSE(feed.velocity_scratch.open);
  override_factor() = 1.0;

  // Feed on the mandrel for a move without mandrel rotation: 0.3 of the feed.
  feed.feed_type = 1;
  move({0, 10, 0, 0, 0, 0});
  EXPECT_DOUBLE_EQ(feed.nc_feed, 100 * 0.300000011920929);

  // Feed on mandrel and carriage: 30 degrees and 40 mm at 100 take half a time unit.
  feed.feed_type = 2;
  feed.winding_time = 0;
  move({30, 40, 0, 0, 0, 0});
  EXPECT_DOUBLE_EQ(feed.winding_time, 0.5);
  EXPECT_DOUBLE_EQ(feed.nc_feed, 100);

  // The eye-centre feed: the eye travels 5 at the commanded feed while the mandrel turns.
  feed.feed_type = 5;
  feed.winding_time = 0;
  move({100, 3, 4, 0, 0, 0});
  EXPECT_DOUBLE_EQ(feed.nc_feed, 100);
  EXPECT_DOUBLE_EQ(feed.winding_time, 0.05);
  // No eye motion: the path is the six-axis norm.
  feed.winding_time = 0;
  move({30, 0, 0, 0, 40, 0});
  EXPECT_DOUBLE_EQ(feed.winding_time, 0.5);

  // "$KUKA-MODE": the linear travel is the path, so a mandrel-only move is not timed.
  sm.kuka_mode = 1;
  feed.linear_move_length = 5e-5;
  feed.winding_time = 0;
  move({90, 0, 0, 0, 0, 0});
  EXPECT_EQ(feed.winding_time, 0);
}

TEST_F(FeedRate, ClampAndSurfaceSpeed) {
  feed.feed_type = 0;
  // An unset "$FEED-MAX" (0) is no clamp: neither a zero feed nor an endless move.
  for (const double no_limit : {0.0, -5.0}) {
    sm.feed_max = no_limit;
    feed.winding_time = 0;
    move({30, 40, 0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(feed.nc_feed, 100);
    EXPECT_DOUBLE_EQ(feed.winding_time, 0.5);
  }
  // A feed above "$FEED-MAX" ends there even below "$FEED-MIN".
  sm.feed_max = 50;
  sm.feed_min = 80;
  move({30, 40, 0, 0, 0, 0});
  EXPECT_DOUBLE_EQ(feed.nc_feed, 50);
  sm.feed_max = 0;
  sm.feed_min = 0;

  // The mandrel surface speed limit: only the switch value 1, only with a mandrel radius.
  feed.max_mandrel_radius = 100;
  feed.mandrel_max_feed = 30;  // degrees per time unit
  sm.max_mandrel_surf_speed_on = 2;
  move({60, 0, 0, 0, 0, 0});
  EXPECT_DOUBLE_EQ(feed.nc_feed, 100);
  sm.max_mandrel_surf_speed_on = 1;
  move({60, 0, 0, 0, 0, 0});
  EXPECT_DOUBLE_EQ(feed.nc_feed, 30);
  feed.max_mandrel_radius = 0.001;
  move({60, 0, 0, 0, 0, 0});
  EXPECT_DOUBLE_EQ(feed.nc_feed, 100);
}

TEST_F(FeedRate, MaximumSpeedTypePutsTheFastestAxisAtItsMaximum) {
  sm.axis_max_speeds = {360, 2000, 1000, 1000, 90, 90};
  feed.feed_type = 4;
  for (const double wind : {1.0, 100.0, 1e6}) {
    session.payout.feed_default_wind = wind;
    const Axes x{30, 500, 0, 0, 45, 0};
    for (const bool method1 : {false, true}) {
      const double before = feed.winding_time;
      method1 ? move1(x) : move(x);
      const double t = feed.winding_time - before;
      // Eye roll: 45 / 90 needs half a time unit, the slowest of the axes.
      EXPECT_DOUBLE_EQ(t, 0.5) << "method " << method1 << " wind " << wind;
    }
  }
}

// At exactly its maximum speed an axis leaves the move its time; a little
// above, the move is slowed to that axis's speed, by either method.
TEST_F(FeedRate, AnAxisAtItsSpeedLimitIsNotSlowedAndOneAboveIs) {
  feed.feed_type = 0;
  const Axes x{0, 40, 30, 0, 0, 0};  // 50 at 100: half a time unit
  const double below = 80 * (1 - 1e-12);
  for (const bool method1 : {false, true}) {
    if (method1) session.payout.feed_default_wind = 100;  // all of each axis's speed
    for (const double limit : {80.0, below}) {
      sm.axis_max_speeds = {0, limit, 0, 0, 0, 0};
      const double before = feed.winding_time;
      method1 ? move1(x) : move(x);
      const double t = feed.winding_time - before;
      if (method1 || limit == below)
        EXPECT_NEAR(t, 40 / limit, 1e-15) << method1;  // the carriage at its maximum
      else
        EXPECT_EQ(t, 0.5);
      if (limit == below) {
        EXPECT_GT(t, 0.5) << method1;
      }
      EXPECT_LE(40 / (t * limit), 1 + 1e-15) << method1;
    }
  }
  EXPECT_NEAR(feed.axis_speed_percent[0][1], 100.0, 1e-12);
}

TEST_F(FeedRate, InverseTimeMethodWorkedExamples) {
  sm.axis_max_speeds = {100, 100, 100, 100, 100, 100};
  // The share is capped at 100 per cent: 80 x 1.5 runs the mandrel at its maximum.
  session.payout.feed_default_wind = 80;
  override_factor() = 1.5;
  feed.feed_type = 1;
  move1({50, 0, 0, 0, 0, 0});
  EXPECT_DOUBLE_EQ(feed.nc_feed, 0.5);
  override_factor() = 1.0;
  session.payout.feed_default_wind = 50;
  // Mandrel or carriage, whichever needs longer at the share.
  feed.feed_type = 2;
  move1({30, 10, 0, 0, 0, 0});
  EXPECT_DOUBLE_EQ(feed.nc_feed, 0.6);
  move1({30, 40, 0, 0, 0, 0});
  EXPECT_DOUBLE_EQ(feed.nc_feed, 0.8);
  // Mandrel, carriage and cross-feed.
  feed.feed_type = 3;
  move1({30, 10, 45, 0, 0, 0});
  EXPECT_DOUBLE_EQ(feed.nc_feed, 0.9);
  // The eye centre axes.
  feed.feed_type = 5;
  move1({30, 10, 0, 20, 0, 0});
  EXPECT_DOUBLE_EQ(feed.nc_feed, 0.4);
  // The naming axes do not move: every axis at the share.
  feed.feed_type = 1;
  move1({0, 0, 0, 0, 25, 0});
  EXPECT_DOUBLE_EQ(feed.nc_feed, 0.5);
  // The summary is for method 0 only.
  EXPECT_EQ(feed.axis_speed_percent[0], (Axes{-1, -1, -1, -1, -1, -1}));
}

TEST_F(FeedRate, MovesWithoutATimeAreRefused) {
  feed.feed_type = 0;
  session.payout.feed_default_wind = 0;  // never set by the configuration
  EXPECT_EQ(move({30, 40, 0, 0, 0, 0}), -1);
  EXPECT_EQ(move1({30, 40, 0, 0, 0, 0}), -1);
  session.payout.feed_default_wind = 100;
  EXPECT_EQ(move({30, NAN, 0, 0, 0, 0}), -1);
  EXPECT_EQ(host.dialog_host.boxes.size(), 3u);
  EXPECT_EQ(feed.winding_time, 0);
}

TEST_F(FeedRate, AccelerationStageEndsWhateverTheLimits) {
  sm.accel_calc_off = 0;
  sm.axis_max_speeds = {360, 1000, 1000, 1000, 90, 90};
  const Axes x{10, 20, 0, 0, 0, 0};

  // A slow-accelerating carriage lengthens the move until it keeps its limit.
  sm.axis_max_accels = {1e5, 50, 1e5, 1e5, 1e5, 1e5};
  for (const int type : {0, 4}) {
    feed.feed_type = type;
    feed.previous_axis_velocities = {};
    feed.winding_time = 0;
    ASSERT_EQ(move(x), 0);
    EXPECT_LE(acceleration_ratio(x, feed.winding_time, {}), 1.0) << "type " << type;
    feed.previous_axis_velocities = {};
    feed.winding_time = 0;
    ASSERT_EQ(move1(x), 0);
    EXPECT_LE(acceleration_ratio(x, feed.winding_time, {}), 1.0) << "type " << type;
  }

  // "$FEED-MIN" above what the acceleration allows: the clamp wins and the move ends.
  feed.feed_type = 0;
  sm.feed_min = 90;
  feed.previous_axis_velocities = {};
  ASSERT_EQ(move(x), 0);
  EXPECT_DOUBLE_EQ(feed.nc_feed, 90);
  sm.feed_min = 0;

  // A maximum acceleration of 0 sets no limit.
  sm.axis_max_accels = {1e5, 0, 1e5, 1e5, 1e5, 1e5};
  feed.previous_axis_velocities = {};
  ASSERT_EQ(move(x), 0);
  EXPECT_DOUBLE_EQ(feed.nc_feed, 100);
}

TEST_F(FeedRate, FirstMoveIsNeverLengthenedButLogged) {
  sm.accel_calc_off = 0;
  sm.axis_max_accels = {1, 1, 1, 1, 1, 1};
  feed.feed_type = 0;
  const auto log_before = log_lines().size();
  move({30, 40, 0, 0, 0, 0}, 1);
  EXPECT_DOUBLE_EQ(feed.nc_feed, 100);
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), log_before + 1);
  EXPECT_EQ(lines.back().substr(0, 10), "    0    0");
  // The next move, reversing both axes, is stretched.
  move({-30, -40, 0, 0, 0, 0}, 0);
  EXPECT_LT(feed.nc_feed, 100);
}

// Random moves: whatever the type, limits and override, the times add up and
// the axes keep their speeds unless "$FEED-MIN" pushed the feed up.
TEST_F(FeedRate, IdentitiesOverRandomMoves) {
  std::mt19937 random(9310);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  sm.axis_max_speeds = {720, 3000, 1500, 1500, 180, 180};
  sm.axis_max_accels = {5000, 20000, 9000, 9000, 1000, 1000};
  sm.axis_feed_scales = {1, 1, 1.5, 1, 0.5, 1};
  for (const int method : {0, 1}) {
    double sum = 0;
    feed.winding_time = 0;
    Axes peak{};
    for (int n = 0; n < 2000; ++n) {
      feed.feed_type = static_cast<int>(unit(random) * 6);
      sm.accel_calc_off = n % 3 == 0 ? 1 : 0;
      sm.feed_min = n % 5 == 0 ? 2000 : 0;
      sm.feed_max = n % 7 == 0 ? 300 : 0;
      session.payout.feed_default_wind =
          method == 0 ? 50 + 2000 * unit(random) : 1 + 99 * unit(random);
      override_factor() = 0.5 + unit(random);
      Axes x{};
      for (double& v : x) v = unit(random) < 0.3 ? 0.0 : (unit(random) - 0.5) * 200;
      const double time_before = feed.winding_time;
      ASSERT_EQ(method == 0 ? move(x, n % 50 == 0) : move1(x, n % 50 == 0), 0);
      const double t = feed.winding_time - time_before;
      if (method == 1) {
        sum += feed.nc_feed;
        if (t == 0) continue;  // no axis moved
        for (int i = 0; i < 6; ++i)
          EXPECT_LE(std::fabs(x[i]) / t, sm.axis_max_speeds[i] * (1 + 1e-9));
        continue;
      }
      Axes s{};
      for (int i = 0; i < 6; ++i) s[i] = x[i] * sm.axis_feed_scales[i];
      double distance = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2] + s[3] * s[3] +
                                  s[4] * s[4] + s[5] * s[5]);
      const double eye = std::sqrt(s[1] * s[1] + s[2] * s[2] + s[3] * s[3]);
      if (feed.feed_type == 5 && eye > 1e-4) distance = eye;
      if (distance < 1e-4) continue;
      sum += distance / feed.nc_feed;
      const bool raised = sm.feed_min > 0 && std::fabs(feed.nc_feed - sm.feed_min) < 1e-9;
      for (int i = 0; i < 6; ++i) {
        const double percent = std::fabs(s[i]) / (t * sm.axis_max_speeds[i]) * 100;
        peak[i] = std::max(peak[i], percent);
        if (!raised) {
          EXPECT_LE(percent, 100 * (1 + 1e-9)) << "move " << n << " axis " << i;
        }
      }
    }
    EXPECT_NEAR(sum, feed.winding_time, 1e-9 * feed.winding_time) << "method " << method;
    if (method == 0) {
      for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(feed.axis_speed_percent[0][i], peak[i], 1e-9 * peak[i]);
    }
    EXPECT_TRUE(feed.velocity_scratch.open);
  }
}

// Only an increment that is not a finite number is refused: huge ones whose
// squares overflow still get a time, with and without "$KUKA-MODE", on every axis.
TEST_F(FeedRate, OnlyIncrementsThatAreNotFiniteAreRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value;
    bool refused;
  };
  const Case cases[] = {{nan, true},     {inf, true},       {-inf, true},  {1e200, false},
                        {-1e300, false}, {4.9e-324, false}, {-0.0, false}, {1.7e308, false}};
  feed.feed_type = 0;
  feed.linear_move_length = 10;
  for (const int kuka : {0, 1}) {
    sm.kuka_mode = kuka;
    for (const Case& c : cases) {
      for (std::size_t axis = 0; axis < 6; ++axis) {
        Axes x{3, 4, 0, 0, 0, 0};
        x[axis] = c.value;
        const auto boxes = host.dialog_host.boxes.size();
        EXPECT_EQ(move(x), c.refused ? -1 : 0) << c.value << " axis " << axis << " kuka " << kuka;
        EXPECT_EQ(host.dialog_host.boxes.size(), boxes + (c.refused ? 1 : 0)) << c.value;
      }
    }
  }
  // A feed scale can make a finite increment infinite.
  sm.kuka_mode = 0;
  sm.axis_feed_scales = {1, 1e300, 1, 1, 1, 1};
  EXPECT_EQ(move({3, 1e10, 0, 0, 0, 0}), -1);
  // A robot's move is as long as its straight line: one that is not a
  // number is refused there, and means nothing to a machine without one.
  sm.axis_feed_scales = {1, 1, 1, 1, 1, 1};
  for (const double length : {nan, inf, -inf}) {
    feed.linear_move_length = length;
    for (const int kuka : {0, 2}) {
      sm.kuka_mode = kuka;
      const auto boxes = host.dialog_host.boxes.size();
      EXPECT_EQ(move({3, 4, 0, 0, 0, 0}), kuka != 0 ? -1 : 0) << length << " kuka " << kuka;
      EXPECT_EQ(host.dialog_host.boxes.size(), boxes + (kuka != 0 ? 1 : 0)) << length;
    }
  }
}

// A move so long that its time comes out not a number keeps a record of
// shares that are not numbers either; the peaks of the payout file stay as
// they were.
TEST_F(FeedRate, AShareThatIsNotANumberLeavesThePeaksAlone) {
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  feed.feed_type = 0;
  feed.pay_item_index = 2;
  ASSERT_EQ(move({30, 40, 0, 0, 0, 0}), 0);
  const Axes before = feed.axis_speed_percent[1];
  EXPECT_GT(before[0], 0.0);
  ASSERT_EQ(move({1e200, 1e200, 0, 0, 0, 0}), 0);
  const VelocityRecord& record = feed.velocity_scratch.records.back();
  EXPECT_TRUE(std::isnan(record.move_time));
  EXPECT_TRUE(std::isnan(record.speed_fractions[0]));
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_EQ(bits(feed.axis_speed_percent[1][i]), bits(before[i])) << "axis " << i;
}

// Each record holds x / (V t) for an axis with a maximum speed V and +0 for
// one without, the payout file's peaks are the largest |x / (V t)| x 100 so
// far, and the velocities the next move starts from are x / t, to the last
// bit, whatever the feed type and limits.
TEST_F(FeedRate, VelocityRecordsAndPeaksHoldTheExactShares) {
  std::mt19937 random(4411);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  sm.axis_max_speeds = {720, 0, 1500, -5, 180, 1e-3};
  sm.axis_feed_scales = {1, 1, 1.5, 1, 0.5, 1};
  sm.axis_max_accels = {5000, 20000, 9000, 9000, 1000, 1000};
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (const int method : {0, 1}) {
    feed.velocity_scratch.close();
    feed.pay_item_index = 3 + method;
    Axes peaks{-1, -1, -1, -1, -1, -1};
    for (int n = 0; n < 500; ++n) {
      feed.feed_type = n % 6;
      sm.accel_calc_off = n % 4 == 0 ? 0 : 1;
      sm.feed_max = n % 7 == 0 ? 300 : 0;
      session.payout.feed_default_wind =
          method == 0 ? 50 + 2000 * unit(random) : 1 + 99 * unit(random);
      Axes x{};
      for (double& v : x) v = unit(random) < 0.2 ? -0.0 : (unit(random) - 0.5) * 200;
      const auto count = feed.velocity_scratch.records.size();
      const double time_before = feed.winding_time;
      ASSERT_EQ(method == 0 ? move(x) : move1(x), 0);
      if (feed.velocity_scratch.records.size() == count) continue;  // too short to time
      const VelocityRecord& record = feed.velocity_scratch.records.back();
      EXPECT_EQ(bits(record.time_before), bits(time_before));
      const double t = record.move_time;
      for (std::size_t i = 0; i < 6; ++i) {
        const double V = sm.axis_max_speeds[i];
        const double moved = method == 0 ? x[i] * sm.axis_feed_scales[i] : x[i];
        const double share = V > 0 ? moved / (V * t) : 0.0;
        EXPECT_EQ(bits(record.speed_fractions[i]), bits(share)) << "move " << n << " axis " << i;
        EXPECT_EQ(bits(feed.previous_axis_velocities[i]), bits(moved / t)) << n << " " << i;
        if (V > 0) peaks[i] = std::max(peaks[i], std::fabs(share) * 100);
      }
    }
    const Axes& row = feed.axis_speed_percent[static_cast<std::size_t>(feed.pay_item_index - 1)];
    for (std::size_t i = 0; i < 6; ++i)
      EXPECT_EQ(bits(row[i]), bits(method == 0 ? peaks[i] : -1.0))
          << "method " << method << " axis " << i;
  }
}

// The acceleration stage starts from the velocities of the last move that got
// a time: the same move again needs no acceleration, a reversal does; a move
// without a time or a refused one leaves them as they were.
TEST_F(FeedRate, AccelerationStartsFromTheLastTimedMove) {
  sm.accel_calc_off = 0;
  sm.axis_max_accels = {1e5, 50, 1e5, 1e5, 1e5, 1e5};
  feed.feed_type = 0;
  const Axes x{0, 40, 30, 0, 0, 0};
  const Axes reversed{0, -40, -30, 0, 0, 0};
  for (const bool method1 : {false, true}) {
    const auto run = [&](const Axes& increments, int first = 0) {
      return method1 ? move1(increments, first) : move(increments, first);
    };
    const auto time_of = [&](const Axes& increments) {
      const double before = feed.winding_time;
      EXPECT_EQ(run(increments), 0);
      return feed.winding_time - before;
    };
    feed.winding_time = 0;
    ASSERT_EQ(run(x, 1), 0);  // from standstill, never lengthened
    const double unstretched = feed.winding_time;
    const auto timed = feed.velocity_scratch.records.size();
    EXPECT_EQ(run(method1 ? Axes{} : Axes{5e-5, 0, 0, 0, 0, 0}), 0);
    EXPECT_EQ(run({0, NAN, 0, 0, 0, 0}), -1);
    EXPECT_EQ(feed.velocity_scratch.records.size(), timed);
    EXPECT_EQ(time_of(x), unstretched) << method1;
    if (!method1) {
      EXPECT_EQ(log_lines().back().substr(0, 18), "    0    0   0.000");
    }
    EXPECT_GT(time_of(reversed), unstretched) << method1;
    if (!method1) {
      EXPECT_NE(log_lines().back().substr(0, 10), "    0    0");
    }
  }
}
}  // namespace
}  // namespace wyndra
