#include "post/feed/repeated_move_feed.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "post/feed/feed_rates.h"
#include "post_fixture.h"

namespace wyndra {
namespace {

using Axes = std::array<double, 6>;

// What a move leaves behind, bit for bit.
struct MoveOutcome {
  int status = 0;
  std::uint64_t nc_feed = 0;
  std::uint64_t winding_time = 0;
  std::array<std::uint64_t, 6> velocities{};
  std::array<std::uint64_t, 6> peaks{};  // of the move's payout file
  std::size_t records = 0;
  std::array<std::uint64_t, 8> last_record{};
  std::vector<std::string> log;         // the lines the move wrote
  std::vector<std::string> text_lines;  // and those of the text window
  std::vector<std::string> boxes;       // the boxes shown, caption and text
  bool operator==(const MoveOutcome&) const = default;
};

// What a failure shows: the numbers as numbers, and the messages.
void PrintTo(const MoveOutcome& o, std::ostream* out) {
  *out << "status " << o.status << ", feed " << std::bit_cast<double>(o.nc_feed) << ", time "
       << std::bit_cast<double>(o.winding_time) << ", " << o.records << " records";
  for (const auto& line : o.log) *out << "\n  log: " << line;
  for (const auto& line : o.text_lines) *out << "\n  text: " << line;
  for (const auto& box : o.boxes) *out << "\n  box: " << box;
}

// One move of a case and what changes before it.
struct MoveStep {
  Axes increments;
  double override_factor = 1.0;
  int feed_type = 0;
  int item = 1;
  bool acceleration = false;
  bool robot = false;
  bool method1 = false;
  bool reset_peaks = false;      // as a new payout file of the same item does
  bool close_record = false;     // as the velocity graph does
  bool full_record = false;      // no room for another without growing, room again after
  std::optional<bool> repeated;  // whether the move takes a held one's results, where it matters
  double limited_feed = 0;       // where above 0, the feed the limits leave, within rounding
};

// The machine's limits: the same for every move of a case, as for the moves
// of a point loop.
struct Limits {
  double feed_max = 0;          // "$FEED-MAX"; 0 sets none
  double feed_min = 0;          // "$FEED-MIN"
  double mandrel_max_feed = 0;  // where above 0, the surface speed limit is on
};

struct RepeatCase {
  const char* name;
  std::vector<MoveStep> steps;
  Limits limits{};
};

constexpr Axes kHelixStep{2.865, 0.5, 0, 0, 0, 0};
constexpr Axes kHelixShortStep{2.864, 0.5, 0, 0, 0, 0};
constexpr Axes kOtherMove{-10, 3, 4, 0.25, 0, 0};
constexpr Axes kNegativeZeroMove{2.865, 0.5, -0.0, 0, 0, 0};
// The helix's step with the eye rolled or yawed as well: the same in the
// first four axes, another move all the same.
constexpr Axes kEyeRollStep{2.865, 0.5, 0, 0, 0.75, 0};
constexpr Axes kEyeYawStep{2.865, 0.5, 0, 0, 0, 1e-3};

// Unlimited, the helix's steps run at the commanded 5000: under a "$FEED-MAX"
// of 3000 and a "$FEED-MIN" of 8000 the clamp alone sets their feed. Under a
// mandrel speed limit of 2000 the mandrel's increment sets the time,
// |increment| / 2000, and the feed is the path over that time.
constexpr double kFeedMax = 3000;
constexpr double kFeedMin = 8000;
constexpr double kMandrelMaxFeed = 2000;
const double kHelixSurfaceFeed = std::hypot(2.865, 0.5) / (2.865 / kMandrelMaxFeed);
const double kHelixShortSurfaceFeed = std::hypot(2.864, 0.5) / (2.864 / kMandrelMaxFeed);

const RepeatCase kRepeatCases[] = {
    {"the same move again",
     {{.increments = kHelixStep, .repeated = false},
      {.increments = kHelixStep, .repeated = true},
      {.increments = kHelixStep, .repeated = true}}},
    {"grid steps alternating",
     {{.increments = kHelixStep, .repeated = false},
      {.increments = kHelixShortStep, .repeated = false},
      {.increments = kHelixStep, .repeated = true},
      {.increments = kHelixStep, .repeated = true},
      {.increments = kHelixShortStep, .repeated = true}}},
    {"a third move pushes out the older",
     {{.increments = kHelixStep, .repeated = false},
      {.increments = kHelixShortStep, .repeated = false},
      {.increments = kOtherMove, .repeated = false},
      {.increments = kHelixStep, .repeated = false},
      {.increments = kOtherMove, .repeated = true}}},
    {"-0 is another move than +0",
     {{.increments = kHelixStep, .repeated = false},
      {.increments = kNegativeZeroMove, .repeated = false},
      {.increments = kNegativeZeroMove, .repeated = true}}},
    {"another eye roll or yaw",
     {{.increments = kHelixStep, .repeated = false},
      {.increments = kEyeRollStep, .repeated = false},
      {.increments = kEyeYawStep, .repeated = false},
      {.increments = kHelixStep, .repeated = false},
      {.increments = kEyeYawStep, .repeated = true},
      {.increments = kEyeRollStep, .repeated = false}}},
    {"a feed override",
     {{.increments = kHelixStep, .repeated = false},
      {.increments = kHelixStep, .override_factor = 1.5, .repeated = false},
      {.increments = kHelixStep, .override_factor = 1.5, .repeated = true},
      {.increments = kHelixStep, .repeated = true}}},
    {"another feed type",
     {{.increments = kHelixStep, .repeated = false},
      {.increments = kHelixStep, .feed_type = 2, .repeated = false},
      {.increments = kHelixStep, .feed_type = 2, .repeated = true}}},
    {"another payout file's peaks",
     {{.increments = kHelixStep, .repeated = false},
      {.increments = kHelixStep, .item = 2, .repeated = false},
      {.increments = kHelixStep, .item = 2, .repeated = true}}},
    {"peaks started again",
     {{.increments = kHelixStep, .repeated = false},
      {.increments = kHelixStep, .reset_peaks = true, .repeated = true}}},
    {"a closed record or one without room",
     {{.increments = kHelixStep, .repeated = false},
      {.increments = kHelixStep, .close_record = true, .repeated = false},
      {.increments = kHelixStep, .full_record = true, .repeated = false},
      {.increments = kHelixStep, .repeated = true}}},
    {"too short to time",
     {{.increments = {5e-5, 0, 0, 0, 0, 0}, .repeated = false},
      {.increments = {5e-5, 0, 0, 0, 0, 0}, .repeated = false}}},
    {"refused",
     {{.increments = {NAN, 0.5, 0, 0, 0, 0}, .repeated = false},
      {.increments = {NAN, 0.5, 0, 0, 0, 0}, .repeated = false}}},
    {"a time that is not a number",
     {{.increments = {1e200, 1e200, 0, 0, 0, 0}, .repeated = false},
      {.increments = {1e200, 1e200, 0, 0, 0, 0}, .repeated = true}}},
    {"the acceleration stage",
     {{.increments = kHelixStep, .acceleration = true, .repeated = false},
      {.increments = kHelixStep, .acceleration = true, .repeated = false},
      {.increments = kHelixStep, .repeated = false}}},
    {"a robot",
     {{.increments = kHelixStep, .robot = true, .repeated = false},
      {.increments = kHelixStep, .robot = true, .repeated = false}}},
    {"the inverse time method",
     {{.increments = kHelixStep, .method1 = true, .repeated = false},
      {.increments = kHelixStep, .method1 = true, .repeated = false}}},
    {"held to the feed maximum",
     {{.increments = kHelixStep, .repeated = false, .limited_feed = kFeedMax},
      {.increments = kHelixShortStep, .repeated = false, .limited_feed = kFeedMax},
      {.increments = kHelixStep, .repeated = true, .limited_feed = kFeedMax},
      {.increments = kHelixShortStep, .repeated = true, .limited_feed = kFeedMax}},
     {.feed_max = kFeedMax}},
    {"raised to the feed minimum",
     {{.increments = kHelixStep, .repeated = false, .limited_feed = kFeedMin},
      {.increments = kHelixShortStep, .repeated = false, .limited_feed = kFeedMin},
      {.increments = kHelixStep, .repeated = true, .limited_feed = kFeedMin},
      {.increments = kHelixShortStep, .repeated = true, .limited_feed = kFeedMin}},
     {.feed_min = kFeedMin}},
    {"slowed to the mandrel's surface speed",
     {{.increments = kHelixStep, .repeated = false, .limited_feed = kHelixSurfaceFeed},
      {.increments = kHelixShortStep, .repeated = false, .limited_feed = kHelixShortSurfaceFeed},
      {.increments = kHelixStep, .repeated = true, .limited_feed = kHelixSurfaceFeed},
      {.increments = kHelixShortStep, .repeated = true, .limited_feed = kHelixShortSurfaceFeed}},
     {.mandrel_max_feed = kMandrelMaxFeed}},
    {"no feed, refused each time",
     {{.increments = kHelixStep, .override_factor = 0, .repeated = false},
      {.increments = kHelixStep, .override_factor = 0, .repeated = false},
      {.increments = kHelixStep, .override_factor = -0.0, .repeated = false}}},
};

class RepeatedMoveFeedTest : public testing::PostFixture {
 protected:
  RepeatedMoveFeedTest() {
    // Axes without a maximum speed and scaled ones; the helix's steps keep
    // within the limits, the other move does not.
    sm.axis_max_speeds = {36000, 0, 1500, -5, 180, 1e-3};
    sm.axis_feed_scales = {1, 1, 1.5, 1, 0.5, 1};
    sm.axis_max_accels = {50, 20000, 9000, 9000, 1000, 1000};
    session.payout.feed_default_wind = 5000;
  }

  // The case's moves, each through `feed` (the repeated moves' path) or else
  // through the feed calculation itself.
  std::vector<MoveOutcome> run(const RepeatCase& c, RepeatedMoveFeed* feed_rate) {
    feed = FeedState{};
    sm.feed_max = c.limits.feed_max;
    sm.feed_min = c.limits.feed_min;
    sm.max_mandrel_surf_speed_on = c.limits.mandrel_max_feed > 0 ? 1 : 0;
    feed.max_mandrel_radius = 40;
    feed.mandrel_max_feed = c.limits.mandrel_max_feed;
    // Room for every case's records, but where a step takes it away.
    feed.velocity_scratch.records.reserve(256);
    std::vector<MoveOutcome> outcomes;
    taken.clear();
    for (const MoveStep& step : c.steps) {
      session.payout.file.annotations.feed_override = step.override_factor;
      feed.feed_type = step.feed_type;
      feed.pay_item_index = step.item;
      sm.accel_calc_off = step.acceleration ? 0 : 1;
      sm.kuka_mode = step.robot ? 1 : 0;
      sm.feed_calc_method = step.method1 ? 1 : 0;
      feed.linear_move_length = 7.5;
      auto& row = feed.axis_speed_percent[static_cast<std::size_t>(step.item - 1)];
      if (step.reset_peaks) row.fill(-1.0);
      if (step.close_record) feed.velocity_scratch.close();
      if (step.full_record) feed.velocity_scratch.records.shrink_to_fit();
      feed.axis_increments = step.increments;
      const std::size_t lines = log_lines().size();
      const std::size_t text_lines = host.text.lines().size();
      host.dialog_host.boxes.clear();
      MoveOutcome o;
      if (feed_rate) {
        o.status = (*feed_rate)(session, 0);
        taken.push_back(feed_rate->repeated());
        if (step.repeated)
          EXPECT_EQ(feed_rate->repeated(), *step.repeated) << c.name << " move " << outcomes.size();
      } else {
        o.status = step.method1 ? nc_feed_rate_method1(session, 0) : nc_feed_rate(session, 0);
      }
      o.nc_feed = bits(feed.nc_feed);
      o.winding_time = bits(feed.winding_time);
      for (std::size_t i = 0; i < 6; ++i) {
        o.velocities[i] = bits(feed.previous_axis_velocities[i]);
        o.peaks[i] = bits(row[i]);
      }
      o.records = feed.velocity_scratch.records.size();
      if (o.records > 0) {
        const VelocityRecord& r = feed.velocity_scratch.records.back();
        o.last_record[0] = bits(r.time_before);
        o.last_record[1] = bits(r.move_time);
        for (std::size_t i = 0; i < 6; ++i) o.last_record[i + 2] = bits(r.speed_fractions[i]);
      }
      if (step.full_record) feed.velocity_scratch.records.reserve(256);
      const auto all = log_lines();
      o.log.assign(all.begin() + static_cast<std::ptrdiff_t>(lines), all.end());
      const auto shown = host.text.lines();
      o.text_lines.assign(shown.begin() + static_cast<std::ptrdiff_t>(text_lines), shown.end());
      for (const auto& box : host.dialog_host.boxes)
        o.boxes.push_back(box.caption + ": " + box.text);
      outcomes.push_back(o);
    }
    return outcomes;
  }

  static std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

  SmValues& sm = session.post.sm;
  FeedState& feed = session.post.feed;
  std::vector<bool> taken;  // whether each move through RepeatedMoveFeed took a held one's results
};

// A move that repeats a held one leaves what the feed calculation leaves, to
// the bit, messages and all, and one that does not is worked out: the table
// holds where a held move is taken and where it must not be. Where a case
// names the feed its limits leave, the calculation is seen to leave it.
TEST_F(RepeatedMoveFeedTest, RepeatedMovesLeaveWhatTheCalculationLeaves) {
  for (const RepeatCase& c : kRepeatCases) {
    RepeatedMoveFeed feed_rate;
    const std::vector<MoveOutcome> repeated = run(c, &feed_rate);
    const std::vector<MoveOutcome> worked_out = run(c, nullptr);
    ASSERT_EQ(repeated.size(), worked_out.size());
    for (std::size_t n = 0; n < repeated.size(); ++n) {
      EXPECT_EQ(repeated[n], worked_out[n]) << c.name << " move " << n;
      const double feed_left = std::bit_cast<double>(worked_out[n].nc_feed);
      const double expected = c.steps[n].limited_feed;
      if (expected > 0) {
        EXPECT_NEAR(feed_left, expected, expected * 1e-12) << c.name << " move " << n;
      }
    }
  }
}

// After a long stretch of moves that never repeat, as over a dome, moves
// that repeat are found again within a few of them: a table of stretches
// of new moves of several lengths, each followed by the helix's steps alone
// or alternating; every move leaves what the calculation leaves, and the
// last of the repeating moves each take a held one's results.
TEST_F(RepeatedMoveFeedTest, RepeatsAreFoundAgainAfterManyNewMoves) {
  struct Stretch {
    int new_moves;
    std::vector<Axes> pattern;
  };
  const Stretch stretches[] = {{3, {kHelixStep}},
                               {17, {kHelixStep}},
                               {18, {kHelixStep, kHelixShortStep}},
                               {40, {kHelixStep, kHelixShortStep}},
                               {41, {kHelixShortStep, kHelixShortStep, kHelixStep}},
                               {150, {kHelixStep, kHelixShortStep}}};
  constexpr int kRepeating = 24;
  constexpr int kFoundWithin = 12;
  for (const Stretch& stretch : stretches) {
    RepeatCase c{"new moves, then repeating ones", {}};
    for (int i = 0; i < stretch.new_moves; ++i)
      c.steps.push_back({.increments = {2.865 + 0.001 * (i + 1), 0.5 - 0.0001 * i, 0, 0, 0, 0}});
    for (int i = 0; i < kRepeating; ++i)
      c.steps.push_back(
          {.increments = stretch.pattern[static_cast<std::size_t>(i) % stretch.pattern.size()]});
    SCOPED_TRACE(stretch.new_moves);
    RepeatedMoveFeed feed_rate;
    const std::vector<MoveOutcome> repeated = run(c, &feed_rate);
    const std::vector<MoveOutcome> worked_out = run(c, nullptr);
    ASSERT_EQ(repeated.size(), worked_out.size());
    for (std::size_t n = 0; n < repeated.size(); ++n)
      EXPECT_TRUE(repeated[n] == worked_out[n]) << "move " << n;
    for (int i = kFoundWithin; i < kRepeating; ++i)
      EXPECT_TRUE(taken[static_cast<std::size_t>(stretch.new_moves + i)]) << "repeating move " << i;
  }
}

}  // namespace
}  // namespace wyndra
