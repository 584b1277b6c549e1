// The tests' own winder, held to programs whose motion is known, and to
// programs a machine would refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/nc_replay.h"

namespace wyndra {
namespace {

using testing::NcAxes;
using testing::NcReplay;

// Holds NcReplay to hand-written programs: two whose end position can be worked out on paper, and
// a table of programs it must refuse with an exact fault text. A test joins a main and a sub
// program into lines, runs the replay, then reads position, calls and moves, or the fault. The sub
// program goes in ahead of the main one, after a percent sign and a comment line. A text that ends
// in a newline adds no empty last line.
std::vector<std::string> program(const std::string& main, const std::string& sub) {
  std::vector<std::string> lines{"%", "(DEMO)"};
  for (const std::string& text : {sub, main}) {
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find('\n', at);
      // On a last line without a newline, end is npos and the length is far too large; substr cuts
      // it at the end of the text.
      lines.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
  }
  return lines;
}

// One pass nets A +60 (90 - 30), X +10 and Y -1.5. The G91 of N10 must still hold in N20, which
// does not repeat it.
const std::string kSub =
    "%_N_0002_SPF\n(P.PAY PASSES 3)\nN10 G91 G01 A90.000 X10.000 F5000.0\n"
    "N20 G01 A-30.000 Y-1.500 F5000.0\nN30 M17\n";

TEST(NcReplay, RunsCallsIncrementallyFromTheAbsoluteStart) {
  NcReplay nc(
      program("%_N_0001_MPF\nN10 G94\nN20 G90 G01 A5.000 X100.000 Y20.000 F2000.000\n"
              "N30 L0002 P3\nN40 G91 G01 X-50.000 F2000.000\nN50 L0002 P1\nN60 M30\n%",
              kSub));
  std::string fault;
  ASSERT_TRUE(nc.run(fault)) << fault;
  EXPECT_EQ(nc.calls(), 2);
  EXPECT_EQ(nc.call_counts(), (std::vector<int>{3, 1}));
  // One absolute move, three passes of two blocks, the move back, then one pass of two blocks:
  // ten.
  ASSERT_EQ(nc.moves().size(), 1u + 6 + 1 + 2);
  // Four runs of +60 and +10, three of them before the carriage moves back 50.
  EXPECT_EQ(nc.position(), (NcAxes{5 + 4 * 60.0, 100 + 4 * 10.0 - 50, 20 - 4 * 1.5, 0, 0, 0}));
  // Index 0 is the absolute move, 1 and 2 the first pass, 3 and 4 the second. Calls count from 1,
  // passes and blocks from 0, so this move ends the second pass at A 125.
  const NcReplay::Move& move = nc.moves()[4];
  EXPECT_EQ(move.call, 1);
  EXPECT_EQ(move.pass, 1);
  EXPECT_EQ(move.block, 1);
  EXPECT_EQ(move.to[0], 5 + 2 * 60.0);
}

// The fault is compared whole, so a case passes only if the intended check refuses it. Faults
// within a block quote that block as written.
TEST(NcReplay, RefusesWhatAMachineCouldNotRun) {
  const struct {
    const char* name;
    std::string main;
    std::string sub;
    std::string fault;
  } cases[] = {
      {"a label without its number", "%_N_1_MPF\nN10 G91 G01 A X5.000 F100.0\nN20 M30\n", kSub,
       "no number in A: N10 G91 G01 A X5.000 F100.0"},
      {"a word the machine does not know", "%_N_1_MPF\nN10 G01 Q5.000\nN20 M30\n", kSub,
       "an unknown word Q in: N10 G01 Q5.000"},
      {"a sub program not in the program", "%_N_1_MPF\nN10 L0003 P2\nN20 M30\n", kSub,
       "no sub program 0003"},
      {"a sub program without M17", "%_N_1_MPF\nN10 L0002 P2\nN20 M30\n",
       "%_N_0002_SPF\nN10 G91 G01 A1.000 F10.0\n", "sub program 0002 runs off its end without M17"},
      {"no M30", "%_N_1_MPF\nN10 L0002 P2\n", kSub, "the main program ends without M30"},
      {"a count that is not whole", "%_N_1_MPF\nN10 L0002 P2.5\nN20 M30\n", kSub,
       "a call count that is not a whole number: N10 L0002 P2.5"},
      {"line numbers going back", "%_N_1_MPF\nN20 G94\nN10 M30\n", kSub,
       "line numbers do not rise at: N10 M30"},
      {"an axis twice", "%_N_1_MPF\nN10 G90 G01 X1.000 X2.000 F10.0\nN20 M30\n", kSub,
       "an axis twice in: N10 G90 G01 X1.000 X2.000 F10.0"},
      {"a sub program headed twice", "%_N_1_MPF\nN10 L0002 P1\nN20 M30\n", kSub + kSub,
       "sub program 0002 headed twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NcReplay nc(program(c.main, c.sub));
    std::string fault;
    EXPECT_FALSE(nc.run(fault));
    EXPECT_EQ(fault, c.fault);
  }
}

// A machine whose axes are labelled otherwise moves them by their labels.
TEST(NcReplay, ReadsTheMachinesOwnLabels) {
  // A label's place in the string gives its axis: U is first and W second, so they land in
  // positions 0 and 1.
  NcReplay nc(program("%_N_1_MPF\nN10 G90 G01 U10.000 W-2.500 F10.0\nN20 M30\n", kSub), "UWVZBC");
  std::string fault;
  ASSERT_TRUE(nc.run(fault)) << fault;
  EXPECT_EQ(nc.position(), (NcAxes{10, -2.5, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace wyndra
