// The totals a program writes of a control file that winds one payout
// three times: as three items, as one item repeated, or both.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "post_run_fixture.h"

namespace wyndra {
namespace {

class RepeatedItemTotals : public testing::PostRunFixture {
 protected:
  // The passes, winding time, fibre length, fibre mass and resin mass the
  // main program of a run of the input states.
  std::vector<double> totals_of(const std::string& input, const std::string& program) {
    answer_run(input, program, 0.0);
    run(5);
    EXPECT_TRUE(host.dialog_host.faults.empty());
    for (const std::string& line : lines_of(program)) {
      if (!line.starts_with("(TOTALS ")) continue;
      std::istringstream numbers(line.substr(8, line.size() - 9));
      std::vector<double> values;
      for (double value = 0; numbers >> value;) values.push_back(value);
      return values;
    }
    ADD_FAILURE() << "no totals in " << program;
    return {};
  }
};

TEST_F(RepeatedItemTotals, ThreeRunsOfAPayoutTotalThreeTimesItsOwn) {
  ASSERT_EQ(read_config(testing::gcode_machine(
                "$BLOCK-MAIN-PROGRAM=(TOTALS @@TOTAL-NO-PASSES@@ @@SUM-WIND-TIME@@ "
                "@@SUM-FIBRE-LENGTH@@ @@SUM-FIBRE-MASS@@ @@SUM-RESIN-MASS@@)\n")),
            0);
  testing::Helix helix;
  helix.passes = 2;  // its header: a fibre length of 1200 over both, masses 2 and 1
  write("ONE.PAY", helix.text());
  const std::vector<double> one = totals_of("ONE.PAY", "ONE.PRG");
  ASSERT_EQ(one.size(), 5u);
  EXPECT_EQ(one[0], 2);
  ASSERT_GT(one[1], 0);  // the winding time of the payout's moves, posted alone
  EXPECT_EQ(one[2], 1200);
  EXPECT_EQ(one[3], 2);
  EXPECT_EQ(one[4], 1);
  struct Case {
    const char* name;
    const char* control;
  };
  const Case cases[] = {{"three items", "3\n 1\nONE.PAY\n 1\nONE.PAY\n 1\nONE.PAY\n"},
                        {"one item three times", "1\n 3\nONE.PAY\n"},
                        {"once, then twice", "2\n 1\nONE.PAY\n 2\none.pay\n"}};
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("THREE.CTL", c.control);
    const std::vector<double> three =
        totals_of("THREE.CTL", "THREE" + std::to_string(++run) + ".PRG");
    ASSERT_EQ(three.size(), 5u);
    EXPECT_EQ(three[0], 3 * 2);
    EXPECT_NEAR(three[1], 3 * one[1], 0.002);  // three decimals each
    EXPECT_EQ(three[2], 3 * 1200);
    EXPECT_EQ(three[3], 3 * 2);
    EXPECT_EQ(three[4], 3 * 1);
  }
}

}  // namespace
}  // namespace wyndra
