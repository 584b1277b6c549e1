/*
 * Tests how a head angle is asked for in degrees and returned in radians, by answering a chain of
 * prompts. Answers are queued before the call, one for each prompt expected; an entry out of range
 * brings up another prompt, which uses the next answer. An empty queue at the end shows that the
 * expected prompts came.
 */
#include "post/kinematics/head_angle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/free_form.h"
#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

constexpr int kEntry = 1036;

class KinematicsHeadAngle : public ::testing::Test {
 protected:
  // Each answer is typed and confirmed; "cancel" presses Cancel, "shown" confirms the entry as
  // shown. Records what each prompt showed.
  void answer(std::vector<std::string> answers) {
    // The script keeps its own copy of the answer, since it runs when a prompt opens, after this
    // method has returned.
    for (std::string a : answers)
      host.dialog_host.queue([this, a](platform::Dialog& d) {
        double shown = 0;
        parse_free_form(d.text(kEntry), shown);
        shown_values.push_back(shown);
        if (a == "cancel") {
          d.user_click(platform::id_cancel);
          return;
        }
        if (a != "shown") d.user_set_text(kEntry, a);
        d.user_click(platform::id_ok);
      });
  }
  platform::fake::FakeHost host;
  Session session{host};
  std::vector<double> shown_values;
};

TEST_F(KinematicsHeadAngle, PlaneInclinationIsHeldWithin45Degrees) {
  answer({"50", "shown"});
  EXPECT_DOUBLE_EQ(ask_head_angle(session, 12), 0.7853981633974486);
  EXPECT_EQ(shown_values, (std::vector<double>{0, 45}));

  answer({"-45"});
  EXPECT_DOUBLE_EQ(ask_head_angle(session, 12), -0.7853981633974486);
  // -60 is held at -45 before the second prompt, and Cancel returns that held value.
  answer({"-60", "cancel"});
  EXPECT_DOUBLE_EQ(ask_head_angle(session, 12), -0.7853981633974486);
  answer({"cancel"});
  EXPECT_EQ(ask_head_angle(session, 12), 0.0);
  EXPECT_EQ(host.dialog_host.pending(), 0u);
}

TEST_F(KinematicsHeadAngle, TransformAngleAbove19Point9UpTo90) {
  // 19.9 itself is refused and the entry goes back to 90; an entry above 90 becomes 45, which
  // Cancel then returns.
  answer({"19.9", "20"});
  EXPECT_DOUBLE_EQ(ask_head_angle(session, 6), 0.349065850398866);
  EXPECT_EQ(shown_values, (std::vector<double>{90, 90}));
  answer({"90"});
  EXPECT_DOUBLE_EQ(ask_head_angle(session, 7), 1.5707963267948972);
  answer({"90.5", "cancel"});
  EXPECT_DOUBLE_EQ(ask_head_angle(session, 7), 45 / 57.2957795130823);
  answer({"cancel"});
  EXPECT_DOUBLE_EQ(ask_head_angle(session, 6), 1.5707963267948972);
  EXPECT_EQ(host.dialog_host.pending(), 0u);
}

TEST_F(KinematicsHeadAngle, OtherTypesAskNothing) {
  for (const int type : {1, 2, 3, 4, 5, 8, 9, 10, 11, 13, 14, 15, 16})
    EXPECT_EQ(ask_head_angle(session, type), 0.0);
  EXPECT_TRUE(host.dialog_host.shown.empty());
}

}  // namespace
}  // namespace wyndra
