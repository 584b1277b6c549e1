/*
 * Checks the limit of 99999 payout points: a count that fits returns true and shows nothing, a
 * larger one returns false and shows one box with the winding's name, the count and the limit.
 */
#include "payout/payout_point_limit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

TEST(PayoutPointLimit, RefusesWhatTheStoreCannotLoadNamingCountAndLimit) {
  struct Case {
    // The count is a double, so it may be a fraction or not finite. 99999.5 is over the limit and
    // shown as 100000, and 1e300 is shown in exponent form. NaN must be refused too, though it
    // compares false with the limit either way.
    double points;
    const char* message;  // nullptr: fits, nothing shown
  } cases[] = {
      {0, nullptr},
      {99999, nullptr},
      {99998.5, nullptr},
      {99999.5, "Too many payout points for a test winding: 100000 (at most 99999)"},
      {1.27e6, "Too many payout points for a test winding: 1270000 (at most 99999)"},
      {1e300, "Too many payout points for a test winding: 0.1000E+301 (at most 99999)"},
      {std::numeric_limits<double>::infinity(),
       "Too many payout points for a test winding: Inf (at most 99999)"},
      {std::nan(""), "Too many payout points for a test winding: NaN (at most 99999)"},
  };
  for (const Case& c : cases) {
    // A new host for each case keeps the box count to that case alone.
    platform::fake::FakeHost host;
    Session session(host);
    EXPECT_EQ(payout_points_fit(session, "a test winding", c.points), c.message == nullptr)
        << c.points;
    if (c.message == nullptr) {
      EXPECT_TRUE(host.dialog_host.boxes.empty()) << c.points;
    } else {
      ASSERT_EQ(host.dialog_host.boxes.size(), 1u) << c.points;
      EXPECT_EQ(host.dialog_host.boxes[0].text, c.message);
    }
  }
}

}  // namespace
}  // namespace wyndra
