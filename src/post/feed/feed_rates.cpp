#include "post/feed/feed_rates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "base/edit_format.h"
#include "base/fatal_stop.h"
#include "base/session.h"
#include "base/warnings.h"

namespace wyndra {
namespace {

using Axes = std::array<double, 6>;

constexpr double kNoMove = 1e-4;
// The single-precision 0.3 the machine was tuned with.
constexpr double kSlowShare = static_cast<double>(0.3f);
constexpr double kAccelerationGrowthMethod0 = 1.1;
constexpr double kAccelerationGrowthMethod1 = 1.5;
// Enough for any convergent stretch-and-halve sequence; a bound for the rest.
constexpr int kMaxAccelerationPasses = 200;

double sum_of_squares(const Axes& x, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i <= to; ++i) sum += x[i] * x[i];
  return sum;
}

double norm(const Axes& x, std::size_t from, std::size_t to) {
  return std::sqrt(sum_of_squares(x, from, to));
}

// The largest |x_i| / (t V_i); an axis with no positive maximum has no limit.
double speed_ratio(const Axes& x, double t, const Axes& max_speeds) {
  double r = 0.0;
  for (std::size_t i = 0; i < 6; ++i)
    if (max_speeds[i] > 0.0) r = std::max(r, std::fabs(x[i]) / (t * max_speeds[i]));
  return r;
}

double acceleration_ratios(const Axes& x, double t, const Axes& previous, const Axes& max_accels,
                           Axes& ratios) {
  double m = 0.0;
  for (std::size_t i = 0; i < 6; ++i) {
    ratios[i] = max_accels[i] > 0.0 ? std::fabs((x[i] / t - previous[i]) / t) / max_accels[i] : 0.0;
    m = std::max(m, ratios[i]);
  }
  return m;
}

struct AccelerationResult {
  int stretches = 0;
  double largest = 0.0;
  Axes ratios{};
};

// Lengthens the move while an axis exceeds its acceleration, then shortens it
// in halving steps until the largest ratio lies in [0.9, 1]. `limits` applies
// the speed stage (and clamp) again after each change. When a limit takes a
// stretch back, the limit wins and the stage ends.
template <class Limits>
AccelerationResult acceleration_stage(double& t, double growth, const Axes& x, const Axes& previous,
                                      const Axes& max_accels, int first_move, Limits limits) {
  AccelerationResult result;
  double g = growth;
  for (int pass = 0; pass < kMaxAccelerationPasses; ++pass) {
    result.largest = acceleration_ratios(x, t, previous, max_accels, result.ratios);
    const double before = t;
    if (result.largest > 1.0 && first_move == 0) {
      t *= g;
      ++result.stretches;
      limits();
      if (!(t > before)) break;
    } else if (result.stretches >= 1 && result.largest < 0.9) {
      t /= g;
      g = 1.0 + (g - 1.0) / 2.0;
      limits();
      if (t == before) break;
    } else {
      break;
    }
  }
  return result;
}

// Keeps the move's velocity record: each axis's share of its maximum speed
// (0 for an axis without a maximum). Where percent is given, each share also
// raises the axis's peak there, in per cent.
void record_velocity(FeedState& feed, const Axes& max_speeds, const Axes& x, double t,
                     Axes* percent) {
  VelocityScratch& scratch = feed.velocity_scratch;
  if (!scratch.open) {
    scratch.records.clear();
    scratch.max_speeds = max_speeds;
    scratch.open = true;
  }
  Axes fractions{};
  for (std::size_t i = 0; i < 6; ++i)
    if (max_speeds[i] > 0.0) fractions[i] = x[i] / (max_speeds[i] * t);
  scratch.records.push_back({feed.winding_time, t, fractions});
  if (!percent) return;
  for (std::size_t i = 0; i < 6; ++i)
    if (max_speeds[i] > 0.0)
      (*percent)[i] = std::max((*percent)[i], std::fabs(fractions[i]) * 100.0);
}

bool finite(const Axes& x) {
  return std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
}

void check_item(Session& session) {
  const int item = session.post.feed.pay_item_index;
  if (item < 1 || item > kMaxPayoutItems)
    fatal_stop(session, "nc_feed_rate: payout item out of range");
}

int refuse(Session& session, std::string_view text) {
  show_error_text(session, text);
  return -1;
}

void log_acceleration(Session& session, const AccelerationResult& a) {
  static const std::optional<EditFormat> format = EditFormat::compile("(I5,I5,10F8.3)");
  std::string line;
  (*format)(line, a.stretches, a.stretches, a.largest, a.ratios[0], a.ratios[1], a.ratios[2],
            a.ratios[3], a.ratios[4], a.ratios[5]);
  session.program.log.write_line(line);
}

}  // namespace

int nc_feed_rate(Session& session, int first_move) {
  check_item(session);
  FeedState& feed = session.post.feed;
  const SmValues& sm = session.post.sm;
  const Axes& max_speeds = sm.axis_max_speeds;
  const double wind = session.payout.feed_default_wind;
  const double commanded = wind * session.payout.file.annotations.feed_override;

  Axes s{};
  for (std::size_t i = 0; i < 6; ++i) s[i] = feed.axis_increments[i] * sm.axis_feed_scales[i];
  // A square of an infinity or a NaN makes the sum infinite or NaN, so a
  // finite sum vouches for all six increments; only a sum that is not finite
  // needs each looked at (a huge finite increment may overflow it).
  const double squares = sum_of_squares(s, 0, 5);
  if ((!std::isfinite(squares) && !finite(s)) ||
      (sm.kuka_mode != 0 && !std::isfinite(feed.linear_move_length)))
    return refuse(session, "NC feed: an axis increment is not a number");

  double path = sm.kuka_mode != 0 ? feed.linear_move_length : std::sqrt(squares);
  if (std::fabs(path) < kNoMove) {
    feed.nc_feed = wind;
    return 0;
  }

  const int type = feed.feed_type;
  if (type != 4 && !(commanded > 0.0))
    return refuse(session,
                  "NC feed: winding feed times feed override is not above 0, no move time");

  double t = 0.0;
  if (type == 1 || type == 2 || type == 3) {
    const double named =
        type == 1 ? std::fabs(s[0]) : norm(s, 0, static_cast<std::size_t>(type - 1));
    t = named > kNoMove ? named / commanded : path / (kSlowShare * commanded);
  } else {
    // Type 5: the payout eye centre travels at the commanded feed.
    if (type == 5) {
      const double eye_travel = norm(s, 1, 3);
      if (eye_travel > kNoMove) path = eye_travel;
    }
    // Type 4 is rescaled to the fastest axis, so any start will do.
    t = commanded > 0.0 ? path / commanded : path;
  }

  const bool surface_limit = sm.max_mandrel_surf_speed_on == 1 && feed.max_mandrel_radius > 0.001 &&
                             feed.mandrel_max_feed > 0.0;
  const auto speed_stage = [&](bool first_pass) {
    double r = speed_ratio(s, t, max_speeds);
    if (surface_limit) r = std::max(r, std::fabs(s[0]) / (t * feed.mandrel_max_feed));
    // Type 4 puts the fastest axis at its maximum once; after that the
    // acceleration stage may slow the move like any other.
    if (type == 4 && first_pass) {
      if (r > 0.0) t *= r;
    } else if (r > 1.0) {
      t *= r;
    }
  };
  const auto clamp = [&] {
    double f = path / t;
    if (sm.feed_max > 0.0 && f > sm.feed_max)
      f = sm.feed_max;
    else
      f = std::max(f, sm.feed_min);
    t = path / f;
  };
  speed_stage(true);
  clamp();

  if (sm.accel_calc_off == 0) {
    const AccelerationResult a =
        acceleration_stage(t, kAccelerationGrowthMethod0, s, feed.previous_axis_velocities,
                           sm.axis_max_accels, first_move, [&] {
                             speed_stage(false);
                             clamp();
                           });
    log_acceleration(session, a);
  }

  feed.nc_feed = path / t;
  // The peak speeds in per cent are |s| / (t V): the record's fractions.
  record_velocity(feed, max_speeds, s, t,
                  &feed.axis_speed_percent[static_cast<std::size_t>(feed.pay_item_index - 1)]);
  feed.winding_time += t;
  for (std::size_t i = 0; i < 6; ++i) feed.previous_axis_velocities[i] = s[i] / t;
  return 0;
}

int nc_feed_rate_method1(Session& session, int first_move) {
  check_item(session);
  FeedState& feed = session.post.feed;
  const SmValues& sm = session.post.sm;
  const Axes& max_speeds = sm.axis_max_speeds;
  const Axes& d = feed.axis_increments;
  if (!finite(d)) return refuse(session, "NC feed: an axis increment is not a number");

  const double share = std::min(100.0, session.payout.feed_default_wind *
                                           session.payout.file.annotations.feed_override) /
                       100.0;
  if (!(share > 0.0))
    return refuse(session,
                  "NC feed: winding speed times feed override is not above 0, no move time");
  if (std::all_of(d.begin(), d.end(), [](double v) { return v == 0.0; })) {
    feed.nc_feed = 0.0;
    return 0;
  }

  // Time for axis i to run at the share of its maximum speed.
  const auto at_share = [&](std::size_t i) {
    return max_speeds[i] > 0.0 ? std::fabs(d[i]) / (share * max_speeds[i]) : 0.0;
  };
  const auto longest = [&](std::size_t from, std::size_t to) {
    double t = 0.0;
    for (std::size_t i = from; i <= to; ++i) t = std::max(t, at_share(i));
    return t;
  };
  const int type = feed.feed_type;
  double t = 0.0;
  if (type == 1)
    t = at_share(0);
  else if (type == 3)
    t = longest(0, 2);
  else if (type == 4)
    t = 1.0;
  else if (type == 5)
    t = longest(1, 3);  // the payout eye centre axes
  else
    t = longest(0, 1);  // mandrel or carriage, whichever needs longer
  // The axes that set the time do not move: let every axis run at the share.
  if (t == 0.0) t = longest(0, 5);
  if (t == 0.0) t = 1.0;

  const auto speed_stage = [&](bool first_pass) {
    const double r = speed_ratio(d, t, max_speeds);
    if (type == 4 && first_pass) {
      if (r > 0.0) t *= r;
    } else if (r > 1.0) {
      t *= r;
    }
  };
  speed_stage(true);
  if (sm.accel_calc_off == 0)
    acceleration_stage(t, kAccelerationGrowthMethod1, d, feed.previous_axis_velocities,
                       sm.axis_max_accels, first_move, [&] { speed_stage(false); });

  feed.nc_feed = t;
  record_velocity(feed, max_speeds, d, t, nullptr);
  for (std::size_t i = 0; i < 6; ++i) feed.previous_axis_velocities[i] = d[i] / t;
  feed.winding_time += t;
  return 0;
}

}  // namespace wyndra
