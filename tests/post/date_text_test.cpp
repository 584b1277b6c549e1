/*
 * Checks the text date_text makes of a date and time, first from a table of given values, then
 * through a session on a fake host's clock.
 */
#include "post/config/date_text.h"

#include <gtest/gtest.h>

#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

TEST(DateText, TheStampFollowsItsFixedLayout) {
  struct Case {
    platform::DateTime when;
    const char* stamp;
  };
  // The year keeps its last two digits, so 2100 gives 00; months 0 and 13 give *** while the other
  // fields still print.
  const Case cases[] = {
      {{2005, 3, 7, 0, 0, 0}, "07-MAR-05   00:00:00"},
      {{2026, 12, 14, 9, 30, 5}, "14-DEC-26   09:30:05"},
      {{1999, 1, 31, 23, 59, 59}, "31-JAN-99   23:59:59"},
      {{2100, 7, 1, 12, 0, 1}, "01-JUL-00   12:00:01"},
      {{2024, 13, 2, 1, 2, 3}, "02-***-24   01:02:03"},
      {{2024, 0, 2, 1, 2, 3}, "02-***-24   01:02:03"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(date_text(c.when), c.stamp);
    // 9 characters of date, 3 spaces and 8 of time.
    EXPECT_EQ(date_text(c.when).size(), 20u);
  }
  platform::fake::FakeHost host;
  Session session(host);
  // Set after the session is built, so the stamp must follow the clock as it stands later.
  host.sys.now = {2010, 5, 9, 8, 7, 6};
  EXPECT_EQ(date_text(session), "09-MAY-10   08:07:06");
}

}  // namespace
}  // namespace wyndra
