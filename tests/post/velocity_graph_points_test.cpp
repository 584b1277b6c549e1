#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "../support/scratch_folder.h"
#include "../support/temporary_folder.h"
#include "post/graphs/velocity_graph.h"
#include "post/run/velocity_spill.h"
#include "post_run_fixture.h"
#include "velocity_curves.h"

namespace wyndra {
namespace {

using platform::CanvasItem;
using platform::Point;

class VelocityGraphPoints : public testing::PostRunFixture {};

// What each curve must hold, worked from every step of the staircase: the
// first record's level at its start, then per record after it the step at
// the end of the one before, from the old level to the new. Steps are
// grouped into runs of one device column, and a run is drawn as its first
// point, its first lowest and first highest point, and its last (one point
// for a run of one).
std::vector<Point> expected_curve(const platform::Canvas& canvas,
                                  const std::vector<VelocityRecord>& all, double s, std::size_t k) {
  const auto units = [](double v) { return std::trunc(1000.0 * v); };
  std::vector<std::array<double, 2>> steps{
      {units(s * all[0].time_before), units(all[0].speed_fractions[k])}};
  for (std::size_t i = 1; i < all.size(); ++i) {
    const double x = units(s * (all[i - 1].time_before + all[i - 1].move_time));
    steps.push_back({x, units(all[i - 1].speed_fractions[k])});
    steps.push_back({x, units(all[i].speed_fractions[k])});
  }
  std::vector<Point> out;
  std::size_t begin = 0;
  while (begin < steps.size()) {
    const int column = canvas.device_x(steps[begin][0]);
    std::size_t end = begin + 1;
    while (end < steps.size() && canvas.device_x(steps[end][0]) == column) ++end;
    std::size_t low = begin;
    std::size_t high = begin;
    for (std::size_t i = begin + 1; i < end; ++i) {
      if (steps[i][1] < steps[low][1]) low = i;
      if (steps[i][1] > steps[high][1]) high = i;
    }
    const auto device = [&](std::size_t i) { return canvas.to_device(steps[i][0], steps[i][1]); };
    out.push_back(device(begin));
    if (end - begin > 1) {
      out.push_back(device(low));
      out.push_back(device(high));
      out.push_back(device(end - 1));
    }
    begin = end;
  }
  return out;
}

struct Case {
  const char* what;
  int width;
  int count;
  // Record i's move time, and its fractions; the time before a record runs
  // on from the one before unless restart says it starts again at 0.
  std::function<double(int)> move;
  std::function<std::array<double, 6>(int)> fractions;
  std::function<bool(int)> restart;
};

unsigned next_random(unsigned& state) {
  state = state * 1103515245u + 12345u;
  return state >> 8;
}

// The curves hold exactly the points the staircase asks for, point by point,
// however the steps fall into columns: many to a column, each in its own,
// across the blocks that go out to the temporary file and back, with axes
// that stand still, fractions one graph unit apart, -0 and not a number.
TEST_F(VelocityGraphPoints, CurvesHoldEachColumnsFirstExtremeAndLastPoints) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  unsigned state = 4242;
  const auto unit = [&state] { return static_cast<double>(next_random(state) % 2001) / 1000 - 1; };
  const Case cases[] = {
      {"many short moves to a column, spilled", 800, 3 * 4096 + 777,
       [](int i) { return i % 997 == 0 ? 40.0 : 0.01 + 0.0001 * (i % 13); },
       [&](int) { return std::array<double, 6>{unit(), unit(), 0, unit() * 0.25, unit(), 0}; },
       [](int) { return false; }},
      {"fewer moves than columns", 1500, 300, [](int i) { return 1.0 + (i % 7); },
       [&](int i) {
         return std::array<double, 6>{unit(), -0.0, 0.5, i % 2 ? 1e-4 : 2e-4, unit(), -unit()};
       },
       [](int) { return false; }},
      {"levels within a graph unit, a narrow canvas", 37, 5000, [](int) { return 0.5; },
       [](int i) {
         return std::array<double, 6>{
             0.3 + 1e-7 * (i % 5), -0.3 - 1e-7 * (i % 3), i % 2 ? 0.0 : -0.0, 0, 0, 1e-3 * (i % 9)};
       },
       [](int) { return false; }},
      {"an axis not a number now and then", 640, 6000, [](int i) { return 0.02 + 1e-3 * (i % 4); },
       [&](int i) {
         return std::array<double, 6>{i % 101 == 5 ? nan : unit(), unit(), 0, 0, 0, 0};
       },
       [](int) { return false; }},
      {"times that start again", 800, 9000, [](int) { return 0.25; },
       [&](int) { return std::array<double, 6>{unit(), unit(), unit(), unit(), unit(), unit()}; },
       [](int i) { return i == 4000 || i == 7000; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchFolder temporary;
    testing::TemporaryFolderOverride override_tmp(temporary.path() / "tmp");
    host.window.canvas().clear();
    host.window.canvas().client_size = {c.width, 500};
    VelocityScratch& scratch = session.post.feed.velocity_scratch;
    scratch.open = true;
    std::vector<VelocityRecord> all;
    double time = 0;
    for (int i = 0; i < c.count; ++i) {
      if (c.restart(i)) time = 0;
      const VelocityRecord r{time, c.move(i), c.fractions(i)};
      all.push_back(r);
      scratch.records.push_back(r);
      spill_velocity_records(session);
      time += r.move_time;
    }
    velocity_graph(session);
    ASSERT_TRUE(host.text.lines().empty());

    const platform::Canvas& canvas = host.window.canvas();
    const double t_max = all.back().time_before;
    const double x_lo = -0.05 * t_max;
    const double x_hi = 1.05 * t_max;
    const double s = 100.0 / (x_hi - x_lo);
    const std::vector<const CanvasItem*> curves = testing::velocity_curves(canvas);
    ASSERT_EQ(curves.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
      SCOPED_TRACE(k);
      const std::vector<Point> want = expected_curve(canvas, all, s, k);
      const std::vector<Point>& got = curves[k]->points;
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "point " << i << " of " << want.size();
    }
  }
}

}  // namespace
}  // namespace wyndra
