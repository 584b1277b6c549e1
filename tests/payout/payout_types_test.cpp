/*
 * Checks what is known about each payout type: the yes or no answers of JPID, the message it shows
 * for a bad id or option, and the end return flags. Message boxes collect in the fake host, which
 * lets the tests tell a plain false from a refused question.
 */
#include "payout/payout_types.h"

#include <gtest/gtest.h>

#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

class PayoutTypesTest : public ::testing::Test {
 protected:
  // Declared before session_, which is built on it and must be destroyed first.
  platform::fake::FakeHost host_;
  Session session_{host_};
};

TEST_F(PayoutTypesTest, AnswersEachOptionFromTheTable) {
  // Every option except kControlViewTest is tried with a type that has it and one that lacks it.
  struct Case {
    int option;
    int id;
    bool expected;
  } cases[] = {
      {kThirdVector, 46, true},     {kThirdVector, 14, true},    {kThirdVector, 40, false},
      {kThirdVector, 13, false},    {kOption2, 13, true},        {kOption2, 17, false},
      {kPostFirstPoint, 22, false}, {kPostFirstPoint, 21, true}, {kPostFirstPoint, 44, true},
      {kOwnClearance, 47, true},    {kOwnClearance, 15, false},  {kControlViewTest, 40, true},
      {kPatchMeshPath, 41, true},   {kPatchMeshPath, 43, false}, {kCompletePath, 45, true},
      {kCompletePath, 15, false},   {kShjFour, 30, true},        {kShjFour, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JPID(session_, c.option, c.id), c.expected)
        << "option " << c.option << " id " << c.id;
  }
  // A false answer for a valid id must come without a message.
  EXPECT_TRUE(host_.dialog_host.boxes.empty());
}

TEST_F(PayoutTypesTest, InvalidIdOrOptionShowsItsValueAndAnswersFalse) {
  // Id 39 is a gap inside the range, while 0 and 48 lie just outside it.
  struct Case {
    int option;
    int id;
    const char* text;
  } cases[] = {
      {1, 39, "INVALID ID IN JPID, 39"},  {1, 0, "INVALID ID IN JPID, 0"},
      {1, 48, "INVALID ID IN JPID, 48"},  {1, -5, "INVALID ID IN JPID, -5"},
      {9, 13, "INVALID IOPT IN JPID, 9"}, {0, 13, "INVALID IOPT IN JPID, 0"},
  };
  for (const Case& c : cases) {
    // Boxes pile up from case to case, so the count of one below needs an empty list.
    host_.dialog_host.boxes.clear();
    EXPECT_FALSE(JPID(session_, c.option, c.id));
    ASSERT_EQ(host_.dialog_host.boxes.size(), 1u) << c.text;
    EXPECT_EQ(host_.dialog_host.boxes[0].text, c.text);
  }
}

TEST_F(PayoutTypesTest, OnlyHeaderTypesHaveEndReturnFlags) {
  // All zeros is still an answer, unlike the empty result expected for the ids below.
  EXPECT_EQ(payout_end_return_flags(13), (std::array<int, 6>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(payout_end_return_flags(15), (std::array<int, 6>{0, 1, 1, 1, 1, 1}));
  EXPECT_EQ(payout_end_return_flags(18), (std::array<int, 6>{0, 0, 1, 1, 1, 1}));
  // JPID accepts 44 and 45, yet they have no flags.
  for (int id : {1, 12, 39, 44, 45, 48}) EXPECT_FALSE(payout_end_return_flags(id)) << id;
  for (int id = 13; id <= kMaxPayoutType; ++id) {
    if (id != 39 && id != 44 && id != 45) {
      EXPECT_TRUE(payout_end_return_flags(id)) << id;
    }
  }
}

}  // namespace
}  // namespace wyndra
