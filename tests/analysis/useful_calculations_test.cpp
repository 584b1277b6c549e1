/*
 * Plays a user against a fake host to check a dialog of small winding calculations. The dialog
 * tests queue a script that types texts, clicks buttons and reads fields, then start the dialog,
 * which runs it. The table test compares what the script copied out after the dialog has returned,
 * while the tex test checks the session between clicks, since it is about what each click leaves
 * there. The last test checks the number format alone, without a dialog.
 */
#include "analysis/useful_calculations.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "analysis/analysis_commands.h"
#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

using platform::Dialog;

// One press of one button. The expected numbers follow from the inputs: 100 with bands of 10 at 0
// degrees gives pi * 100 / 10 = 31.42, and a mass fraction of 0.7 with densities 1.2 and 2.6 gives
// (0.7 / 2.6) / (0.7 / 2.6 + 0.3 / 1.2) = 0.5185185.
struct Case {
  const char* what;
  std::map<int, std::string> typed;
  int calculate;
  int result;
  const char* shown;  // the result field as shown, blanks and all
  // Separate from a result of ERR: the geodesic row that turns early beeps and still shows 90.00.
  bool beeps = false;
  // Keyed by input id. With radius 100 and 30 degrees the path turns at 100 * sin 30 = 50, so a
  // typed second radius of 40 is replaced by 50.0000000.
  std::map<int, std::string> rewritten{};  // inputs the row changes
};

// Rows: 1159 bands, 1160 volume fraction, 1161 mass fraction, 1162 geodesic
// angle, 1163 geodesic radius, 1164 band thickness.
const Case kCases[] = {
    {"bands round a mandrel", {{1022, "100"}, {1024, "0"}, {1026, "10"}}, 1159, 1028, "     31.42"},
    {"angle above 90", {{1022, "100"}, {1024, "90.5"}, {1026, "10"}}, 1159, 1028, "ERR", true},
    {"band width below 1e-5", {{1022, "100"}, {1024, "0"}, {1026, "0"}}, 1159, 1028, "ERR", true},
    {"empty input", {{1022, "100"}, {1026, "10"}}, 1159, 1028, "ERR", true},
    {"volume fraction", {{1031, "1.2"}, {1032, "2.6"}, {1033, "0.7"}}, 1160, 1034, " 0.5185185"},
    {"mass fraction of 1", {{1031, "1.2"}, {1032, "2.6"}, {1033, "1"}}, 1160, 1034, "ERR", true},
    {"mass fraction of 0.999",
     {{1031, "1.2"}, {1032, "2.6"}, {1033, "0.999"}},
     1160,
     1034,
     " 0.9978359"},
    {"both densities 0", {{1031, "0"}, {1032, "0"}, {1033, "0.5"}}, 1160, 1034, "ERR", true},
    {"mass from volume",
     {{1039, "1.2"}, {1040, "2.6"}, {1041, "0.5185185"}},
     1161,
     1042,
     " 0.7000000"},
    {"mass with both densities 0",
     {{1039, "0"}, {1040, "0"}, {1041, "0.5"}},
     1161,
     1042,
     "ERR",
     true},
    {"unreadable density", {{1039, "1.2x"}, {1040, "2.6"}, {1041, "0.5"}}, 1161, 1042, "ERR", true},
    {"geodesic turns before r2",
     {{1047, "100"}, {1048, "30"}, {1049, "40"}},
     1162,
     1050,
     "     90.00",
     true,
     {{1049, "50.0000000"}}},
    {"geodesic at the same radius",
     {{1047, "100"}, {1048, "30"}, {1049, "100"}},
     1162,
     1050,
     "     30.00"},
    {"geodesic radius", {{1055, "100"}, {1056, "30"}, {1057, "60"}}, 1163, 1058, "     57.74"},
    {"geodesic radius with angle 2 of 0",
     {{1055, "100"}, {1056, "30"}, {1057, "0"}},
     1163,
     1058,
     "ERR",
     true},
    {"band thickness",
     {{1064, "1.2"}, {1065, "2.6"}, {1066, "0.7"}, {1067, "2400"}, {1068, "10"}},
     1164,
     1074,
     "      0.1780220"},
    {"band thickness of a density 0",
     {{1064, "0"}, {1065, "2.6"}, {1066, "0.7"}, {1067, "2400"}, {1068, "10"}},
     1164,
     1074,
     "ERR",
     true},
    {"many bands", {{1022, "392975"}, {1024, "0"}, {1026, "10"}}, 1159, 1028, " 0.12346E+06"},
};

class UsefulCalculationsTest : public ::testing::TestWithParam<Case> {
 protected:
  // Must stay declared before the session, which is built from it.
  platform::fake::FakeHost host;
  Session session{host};
};

TEST_P(UsefulCalculationsTest, RowShowsItsResultOrErr) {
  const Case& c = GetParam();
  std::string shown;
  std::map<int, std::string> after;
  bool started_empty = true;
  // Runs only inside run_useful_calculations below, so it has to be queued first, and the locals
  // it captures by reference must outlive that call.
  host.dialog_host.queue([&](Dialog& d) {
    for (const auto& control : d.controls())
      if (control.kind == platform::ControlKind::edit) started_empty &= control.text.empty();
    for (const auto& [id, text] : c.typed) d.user_set_text(id, text);
    d.user_click(c.calculate);
    shown = d.text(c.result);
    for (const auto& [id, text] : c.typed) after[id] = d.text(id);
    d.user_click(platform::id_cancel);
  });
  EXPECT_EQ(run_useful_calculations(session), platform::id_cancel);
  EXPECT_TRUE(started_empty);
  EXPECT_EQ(shown, c.shown);
  EXPECT_EQ(host.sys.beeps.size(), c.beeps ? 1u : 0u);
  for (const auto& [id, text] : c.typed) {
    // An input the row does not list must keep its text exactly, even a refused one such as 1.2x.
    const auto rewritten = c.rewritten.find(id);
    EXPECT_EQ(after[id], rewritten == c.rewritten.end() ? text : rewritten->second) << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, UsefulCalculationsTest, ::testing::ValuesIn(kCases),
                         [](const auto& instance) {
                           // GoogleTest takes letters, digits and underscores here, so "angle
                           // above 90" becomes angle_above_90. Names must also be unique, so two
                           // rows may not differ in punctuation alone.
                           std::string name = instance.param.what;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(UsefulCalculations, OnlyAValidTexReachesTheThicknessBuildUp) {
  platform::fake::FakeHost host;
  Session session{host};
  host.dialog_host.queue([&](Dialog& d) {
    for (const auto& [id, text] :
         std::map<int, std::string>{{1064, "1.2"}, {1065, "2.6"}, {1066, "0.7"}, {1068, "10"}})
      d.user_set_text(id, text);
    // Neither 0 nor 1000, so the check after the bad tex can tell an untouched divisor from a
    // written one.
    session.payout.build_up.tex_divisor = 5;
    d.user_set_text(1067, "abc");
    d.user_click(1164);
    EXPECT_EQ(d.text(1074), "ERR");
    // This test has stored no tex yet: 2400 is what the session starts with, and neither abc nor
    // an empty text may replace it.
    EXPECT_EQ(session.payout.build_up.build_up_tex, 2400.0f);
    EXPECT_EQ(session.payout.build_up.tex_divisor, 5.0f);
    d.user_set_text(1067, "");
    d.user_click(1164);
    EXPECT_EQ(session.payout.build_up.build_up_tex, 2400.0f);
    // A valid tex is kept even when another input of the row is not.
    d.user_set_text(1067, "600");
    d.user_set_text(1066, "1");
    d.user_click(1164);
    EXPECT_EQ(session.payout.build_up.build_up_tex, 600.0f);
    d.user_set_text(1066, "0.7");
    // Going back from the stored 600 makes the 2400 below proof of a new write, not of the
    // starting value.
    d.user_set_text(1067, "2400");
    d.user_click(1164);
    EXPECT_EQ(session.payout.build_up.build_up_tex, 2400.0f);
    EXPECT_EQ(session.payout.build_up.tex_divisor, 1000.0f);
    d.command(platform::id_ok, platform::notify::clicked);  // Enter without a default button
  });
  EXPECT_EQ(run_useful_calculations(session), platform::id_ok);
}

// Below 1 the text has seven decimals, from 1 up to 100000 two decimals, both in ten columns, and
// from 100000 on an exponent with five digits, so 123456 rounds to 0.12346E+06. The values 1,
// 99999.99 and 100000 sit at the edges between the forms.
TEST(UsefulCalculations, ResultFormsByMagnitude) {
  const std::pair<float, const char*> cases[] = {
      {0.5f, " 0.5000000"},        {1.0f, "      1.00"},        {99999.99f, "  99999.99"},
      {100000.0f, " 0.10000E+06"}, {123456.0f, " 0.12346E+06"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(calculation_result_text(value), text) << value;
}

}  // namespace
}  // namespace wyndra
