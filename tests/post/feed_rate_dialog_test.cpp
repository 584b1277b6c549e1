/*
 * Scripted tests of two modal dialogs, the feed-rate settings and the feed-rate summary. A script
 * is queued on the fake host first; the dialog call then hands it the open dialog, where it types,
 * clicks and reads controls. What was stored is checked afterwards in the session, partly through
 * the fixture's references into it. Runs within one test share that session, so a later run starts
 * from what an earlier one stored.
 */
#include "post/feed/feed_rate_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "../support/numbers.h"
#include "base/catalogue.h"
#include "base/session.h"
#include "platform/fake/fake_host.h"
#include "post/feed/feed_summary_dialog.h"

namespace wyndra {
namespace {

// Control ids; the axis table is addressed by plain number. In a row the acceleration id is the
// speed id plus 15: 1084 and 1099 both edit axis index 1.
constexpr int kModeList = 1079;
constexpr int kStart = 1078;
constexpr int kWind = 1075;
constexpr int kWindLabel = 1074;
constexpr int kUseAcceleration = 1353;
constexpr int kUseSurfaceSpeed = 1354;
constexpr int kSurfaceSpeed = 1080;
constexpr int kMandrelMaxFeed = 1110;

class FeedRateDialog : public ::testing::Test {
 protected:
  FeedRateDialog() {
    sm.axis_present.fill(1);
    sm.feed_default_start = 50;
    session.payout.feed_default_wind = 80;
  }
  // Runs the dialog with a script; returns its result.
  int run(platform::fake::FakeDialogs::Script script) {
    host.dialog_host.queue(std::move(script));
    return run_nc_feedrate_dialog(session);
  }
  // Order matters: the session is built on the host and the references bind into the session, so
  // each must be declared after what it uses.
  platform::fake::FakeHost host;
  Session session{host};
  SmValues& sm = session.post.sm;
  FeedState& feed = session.post.feed;
};

// OK holds an entry between 1 % and 200 % of the value before the dialog: from 1000, typing 5000
// gives 2000 and 5 gives 10, while 1500 is taken as typed. From 0 both limits are 0.
TEST_F(FeedRateDialog, AxisMaximaAreHeldWithinOnePercentAndTwice) {
  // Rows 1, 4 and 5 are the mandrel, carriage and cross-feed.
  sm.axis_max_speeds[0] = sm.axis_max_speeds[1] = sm.axis_max_speeds[2] = 1000;
  sm.axis_max_accels[1] = 400;
  sm.axis_max_accels[3] = 0;
  const int result = run([](platform::Dialog& d) {
    d.user_set_text(1081, "5000");
    d.user_set_text(1084, "5");
    d.user_set_text(1085, "1500");
    d.user_set_text(1099, "abc");   // unreadable: unchanged
    d.user_set_text(1086, "7777");  // vertical speed 100000 -> 7777
    d.user_set_text(1101, "50");    // an acceleration of 0 stays 0
    d.user_click(platform::id_ok);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(sm.axis_max_speeds[0], 2000);
  EXPECT_EQ(sm.axis_max_speeds[1], 10);
  EXPECT_EQ(sm.axis_max_speeds[2], 1500);
  EXPECT_EQ(sm.axis_max_speeds[3], 7777);
  EXPECT_EQ(sm.axis_max_accels[1], 400);
  EXPECT_EQ(sm.axis_max_accels[3], 0);
}

TEST_F(FeedRateDialog, OpensWithTheSettingsAndStoresTheChoices) {
  feed.feed_type = 4;
  sm.axis_present[5] = 0;  // no eye yaw: row 3
  // The check box is the inverse of accel_calc_off: 0 opens it checked, and clearing it stores 1.
  sm.accel_disabled = 0;
  sm.accel_calc_off = 0;
  std::vector<std::string> items;
  run([&](platform::Dialog& d) {
    EXPECT_EQ(d.title(), "NC Feed-rate");
    EXPECT_EQ(d.selection(kModeList), 4);
    items = d.at(kModeList).items;
    EXPECT_FALSE(d.at(1083).enabled);
    EXPECT_FALSE(d.at(1098).enabled);
    EXPECT_TRUE(d.at(1084).enabled);
    EXPECT_EQ(d.text(1102), "A");
    EXPECT_TRUE(d.at(kUseAcceleration).enabled);
    EXPECT_TRUE(d.checked(kUseAcceleration));
    d.user_select(kModeList, 5);
    d.user_check(kUseAcceleration, false);
    d.user_set_text(kStart, "12.5");
    d.user_set_text(kWind, " ");  // empty: unchanged
    d.user_click(platform::id_ok);
  });
  // Asserted outside the script, because a failed ASSERT in the lambda would leave just the lambda
  // and the indexing below would still run.
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0], "0: Constant F value");
  EXPECT_EQ(items[4], "4: Maximum Speed, respect axis limits");
  EXPECT_EQ(items[5], "5: Payout eye Centre (TCP) Speed");
  EXPECT_EQ(feed.feed_type, 5);
  EXPECT_EQ(sm.accel_calc_off, 1);
  EXPECT_EQ(sm.feed_default_start, 12.5);
  EXPECT_EQ(session.payout.feed_default_wind, 80);

  // The list row is the type, whatever number the catalogue text starts with.
  run([](platform::Dialog& d) {
    d.user_select(kModeList, 4);
    d.user_click(platform::id_ok);
  });
  EXPECT_EQ(feed.feed_type, 4);
}

TEST_F(FeedRateDialog, SpeedsMustBeValidBeforeItCloses) {
  sm.feed_calc_method = 1;
  // Starts as true so that the test fails if the script does not get as far as reading ended().
  bool closed_at_150 = true;
  const int result = run([&](platform::Dialog& d) {
    EXPECT_FALSE(d.at(kStart).enabled);
    EXPECT_EQ(d.at(kWindLabel).caption, "Winding Speed 1-100 (% of max.)");
    d.user_set_text(kWind, "150");
    d.user_click(platform::id_ok);
    closed_at_150 = d.ended();
    // The refused OK left the same dialog open, so the script goes on with it; 100 is still within
    // the range.
    d.user_set_text(kWind, "100");
    d.user_click(platform::id_ok);
  });
  EXPECT_FALSE(closed_at_150);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(session.payout.feed_default_wind, 100);

  sm.feed_calc_method = 0;
  bool closed = true;
  run([&](platform::Dialog& d) {
    d.user_set_text(kStart, "fast");  // unreadable: 0, so the dialog stays
    d.user_click(platform::id_ok);
    closed = d.ended();
    d.command(platform::id_cancel, platform::notify::clicked);
  });
  EXPECT_FALSE(closed);
  // The unreadable start speed has replaced the 50 with 0 even though the run ended with Cancel.
  EXPECT_EQ(sm.feed_default_start, 0);
}

TEST_F(FeedRateDialog, MandrelMaximumFeedFromTheSurfaceSpeed) {
  feed.max_mandrel_radius = 100;
  std::string shown;
  run([&](platform::Dialog& d) {
    d.user_check(kUseSurfaceSpeed, true);
    d.user_set_text(kSurfaceSpeed, "60");
    d.user_click(platform::id_ok);
    shown = d.text(kMandrelMaxFeed);
  });
  EXPECT_EQ(sm.max_mandrel_surf_speed_on, 1);
  // 60 / 100 is 0.6 radians, and times 57.29578 degrees per radian that gives 34.37747.
  EXPECT_NEAR(feed.mandrel_max_feed, 34.377467707849, 1e-9);
  EXPECT_NE(shown.find("34.37747"), std::string::npos);

  // Without a radius the surface speed gives no turning rate, so the feed falls back to the
  // mandrel's maximum speed.
  feed.max_mandrel_radius = 0;  // a mesh mandrel
  sm.axis_max_speeds[0] = 720;
  run([](platform::Dialog& d) { d.user_click(platform::id_ok); });
  EXPECT_EQ(feed.mandrel_max_feed, 720);
}

TEST_F(FeedRateDialog, LockedAccelerationAndCancel) {
  // The lock outranks accel_calc_off: the box opens cleared although that is 0, and OK then stores
  // 1.
  sm.accel_disabled = 1;
  sm.accel_calc_off = 0;
  run([](platform::Dialog& d) {
    EXPECT_FALSE(d.at(kUseAcceleration).enabled);
    EXPECT_FALSE(d.checked(kUseAcceleration));
    d.user_click(platform::id_ok);
  });
  EXPECT_EQ(sm.accel_calc_off, 1);

  const int result = run([](platform::Dialog& d) {
    d.user_set_text(kWind, "999");
    d.user_set_text(1081, "1");
    d.command(platform::id_cancel, platform::notify::clicked);  // Esc
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(session.payout.feed_default_wind, 80);
  EXPECT_EQ(sm.axis_max_speeds[0], 100000);
}

TEST_F(FeedRateDialog, SummaryListsEachPayoutFile) {
  sm.no_subs = 3;
  sm.axis_labels = {"MANDRELROLL", "B", "C", "X", "Y", "Z"};
  sm.axis_label_lengths = {11, 1, 1, 1, 1, 1};
  feed.axis_speed_percent[0] = {12.34, 100, 0, 5, -1, 99.95};
  feed.axis_speed_percent[1] = {1, 2, 3, 4, 5, 6};
  std::vector<std::string> rows;
  host.dialog_host.queue([&](platform::Dialog& d) {
    EXPECT_EQ(d.title(), "FEED RATE SUMMARY");
    rows = d.at(1055).items;
    d.user_click(platform::id_ok);
  });
  EXPECT_EQ(run_feed_rate_summary_dialog(session), 1);
  ASSERT_EQ(rows.size(), 4u);
  // A label longer than its column runs on until the next label overwrites it.
  EXPECT_EQ(rows[0], std::string("Layer   MANDRELRXLL     Y       Z       B       C   "));
  // Each number takes eight places with one decimal, after three places for the file number: 3 + 6
  // x 8 = 51. 99.95 is rounded up to 100.0.
  EXPECT_EQ(rows[1].substr(0, 51), "  1    12.3   100.0     0.0     5.0    -1.0   100.0");
  EXPECT_EQ(rows[2].substr(0, 4), "  2 ");
  // The third file's shares were not set here, so they still hold their starting -1, which is
  // printed as it stands.
  EXPECT_EQ(rows[3].substr(0, 51), "  3    -1.0    -1.0    -1.0    -1.0    -1.0    -1.0");
}

// Each heading stands over its own axis's numbers, whatever their width:
// the column of the heading's first letter lies inside the number below it.
TEST_F(FeedRateDialog, SummaryHeadingsStandOverTheirNumbers) {
  sm.no_subs = 2;
  sm.axis_labels = {"A", "B", "C", "X", "Y", "Z"};
  sm.axis_label_lengths = {1, 1, 1, 1, 1, 1};
  // Internal order: A, X, Y, Z, B, C.
  const std::map<std::string, std::array<double, 2>> by_label{{"A", {1.5, 100}}, {"X", {100, 2.5}},
                                                              {"Y", {33.5, -1}}, {"Z", {-1, 44.5}},
                                                              {"B", {5.5, 100}}, {"C", {100, 6.5}}};
  // The shares are stored in this order, unlike the labels above. Each axis has one value that no
  // other has, such as 2.5 for X, so swapped columns are noticed.
  const char* internal[] = {"A", "X", "Y", "Z", "B", "C"};
  for (int item = 0; item < 2; ++item)
    for (int k = 0; k < 6; ++k)
      feed.axis_speed_percent[static_cast<std::size_t>(item)][static_cast<std::size_t>(k)] =
          by_label.at(internal[k])[static_cast<std::size_t>(item)];
  std::vector<std::string> rows;
  host.dialog_host.queue([&](platform::Dialog& d) {
    rows = d.at(1055).items;
    d.user_click(platform::id_ok);
  });
  run_feed_rate_summary_dialog(session);
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& [label, values] : by_label) {
    SCOPED_TRACE(label);
    const std::size_t column = rows[0].find(label, 5);
    ASSERT_NE(column, std::string::npos);
    for (std::size_t item = 0; item < 2; ++item) {
      const std::string& row = rows[item + 1];
      ASSERT_LT(column, row.size());
      ASSERT_NE(row[column], ' ') << row;
      // Widens from the heading's column to the whole number: under A in column 8, 100.0 fills
      // columns 6 to 10 and 1.5 columns 8 to 10. If no space follows, end is npos and substr takes
      // the rest.
      const std::size_t start = row.find_last_of(' ', column) + 1;
      const std::size_t end = row.find(' ', column);
      EXPECT_DOUBLE_EQ(testing::read_double(row.substr(start, end - start)), values[item]) << row;
    }
  }
}

}  // namespace
}  // namespace wyndra
