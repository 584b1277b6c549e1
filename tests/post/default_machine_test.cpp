// The machine configuration that ships with the program, run on real design
// payouts and replayed by a small NC interpreter of the test's own: what a
// winder would do with the program, circuit by circuit.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../designs/design_bench.h"
#include "../support/numbers.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/pipe_winding.h"
#include "post_run_fixture.h"

namespace wyndra {
namespace {

const std::string kDefaultMachine =
    std::string(WYNDRA_TEST_DATA_DIR) + "/../../data/program/default.sm";

constexpr int kThreeAxisType = 5;  // A-X-Y
constexpr int kDomeVesselType = 7;

// A winder that runs the program: sub programs headed "%_N_name_SPF" and
// ended by M17, the main program headed "%_N_name_MPF" and ended by M30;
// G90/G91 absolute and incremental axis words, L name P count a call.
class NcReplay {
 public:
  struct Move {
    std::map<char, double> from;
    std::map<char, double> to;
    int call = 0;  // the main program's call the move belongs to (0: none)
  };

  explicit NcReplay(const std::vector<std::string>& lines) {
    std::vector<std::string>* section = nullptr;
    for (const std::string& line : lines) {
      if (line.starts_with("%_N_") && line.ends_with("_SPF")) {
        section = &subs_[line.substr(4, line.size() - 8)];
      } else if (line.starts_with("%_N_") && line.ends_with("_MPF")) {
        section = &main_;
        has_main_ = true;
      } else if (section) {
        section->push_back(line);
      }
    }
    for (const char axis : std::string("AXYZBC")) position_[axis] = 0;
  }

  // Runs the main program; false (with the reason) when a line cannot be
  // understood or the program does not end.
  bool run(std::string& fault) {
    if (!has_main_) {
      fault = "no main program";
      return false;
    }
    return run_lines(main_, 0, fault) && ended_;
  }

  const std::vector<Move>& moves() const { return moves_; }
  int calls() const { return calls_; }

 private:
  static bool number(const std::string& text, double& value) {
    if (text.empty()) return false;
    std::size_t used = 0;
    try {
      value = testing::read_double(text, &used);
    } catch (...) {
      return false;
    }
    return used == text.size() && std::isfinite(value);
  }

  bool run_lines(const std::vector<std::string>& lines, int call, std::string& fault) {
    for (const std::string& line : lines) {
      const auto words = testing::nc_word_texts(line);
      if (!words) {
        fault = "cannot read: " + line;
        return false;
      }
      std::map<char, double> target = position_;
      bool moves = false;
      std::optional<std::string> called;
      int count = 1;
      for (const auto& [letter, text] : *words) {
        double value = 0;
        if (letter == 'L') {
          called = text;
          continue;
        }
        if (!number(text, value)) {
          fault = "no number in: " + line;
          return false;
        }
        if (letter == 'G' && value == 90) absolute_ = true;
        if (letter == 'G' && value == 91) absolute_ = false;
        if (letter == 'P') count = static_cast<int>(value);
        if (letter == 'M' && value == 17) return true;
        if (letter == 'M' && value == 30) {
          ended_ = true;
          return true;
        }
        if (std::string("AXYZBC").find(letter) != std::string::npos) {
          target[letter] = absolute_ ? value : target[letter] + value;
          moves = true;
        }
      }
      if (moves) {
        moves_.push_back({position_, target, call});
        position_ = target;
      }
      if (called) {
        const auto sub = subs_.find(*called);
        if (sub == subs_.end()) {
          fault = "no sub program " + *called;
          return false;
        }
        const int this_call = ++calls_;
        for (int i = 0; i < count; ++i)
          if (!run_lines(sub->second, this_call, fault)) return false;
      }
    }
    return true;
  }

  std::map<std::string, std::vector<std::string>> subs_;
  std::vector<std::string> main_;
  bool has_main_ = false;
  std::map<char, double> position_;
  bool absolute_ = true;
  bool ended_ = false;
  int calls_ = 0;
  std::vector<Move> moves_;
};

class DefaultMachine : public testing::PostRunFixture {
 protected:
  // The pipe of the design tests: radius 50, 45 degrees, 1000 long, band 10.
  PipeWinding pipe(const std::string& base, double angle) {
    PipeWinding w;
    w.base = base;
    w.cylinder_radius = 50;
    w.clearance_radius = 100;
    w.wind_angle = angle;
    w.length = 1000;
    w.friction = 0.2;
    w.band_width = 10;
    w.band_pattern_mode = 0;
    EXPECT_EQ(pipe_winding_generate(session, w), 0);
    return w;
  }
  // Runs the shipped machine on a payout or control file and replays the
  // NC program it wrote.
  std::vector<NcReplay::Move> replay(const std::string& input, int& calls) {
    EXPECT_EQ(read_config_file(kDefaultMachine), 0);
    // The input, the program, the mandrel datum and the payout eye length
    // (both 10), the feed rates as configured, the summary, no editor.
    host.files.queue(path(input));
    host.files.queue(path("RUN.PRG"));
    answer_value(10.0);
    answer_value(10.0);
    host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(testing::kNoButton); });
    run(kThreeAxisType);
    EXPECT_TRUE(host.dialog_host.faults.empty());
    const auto& outputs = session.post.run.output_file_list;
    EXPECT_EQ(outputs.size(), 1u);
    if (outputs.empty()) return {};
    NcReplay nc(lines_of(outputs.back()));
    std::string fault;
    EXPECT_TRUE(nc.run(fault)) << fault;
    calls = nc.calls();
    return nc.moves();
  }
};

// Out to the far end and back is one circuit: count the outward crossings
// of the middle of the winding.
int circuits(const std::vector<NcReplay::Move>& moves, double middle) {
  int count = 0;
  for (const auto& move : moves)
    if (move.from.at('X') < middle && move.to.at('X') >= middle) ++count;
  return count;
}

double turned(const std::vector<NcReplay::Move>& moves, int first_call) {
  double sum = 0;
  for (const auto& move : moves)
    if (move.call >= first_call) sum += move.to.at('A') - move.from.at('A');
  return sum;
}

TEST_F(DefaultMachine, ItsProgramWindsEveryCircuitOfAPipe) {
  const PipeWinding w = pipe("pipe", 45);
  const auto pay = testing::PayoutFile::read(path("pipe.PAY"));
  ASSERT_EQ(pay.passes, 22);
  const double per_circuit = pay.summed_rotation();  // degrees, from the points written
  ASSERT_GT(per_circuit, 360.0);

  int calls = 0;
  const auto moves = replay("pipe.PAY", calls);
  ASSERT_FALSE(moves.empty());
  // The carriage's middle lies halfway along the payout's own travel.
  const double middle = moves.front().to.at('X') + 0.5 * w.length;
  EXPECT_EQ(circuits(moves, middle), 22);
  EXPECT_NEAR(turned(moves, 1), 22 * per_circuit, 22 * 0.002);
  // A closed circuit: every other axis ends where the winding started.
  for (const char axis : std::string("XYZBC"))
    EXPECT_NEAR(moves.back().to.at(axis), moves.front().to.at(axis), 0.002) << axis;
}

TEST_F(DefaultMachine, AControlFileStartsEachItemWhereTheOneBeforeEnded) {
  pipe("a", 45);
  pipe("b", 60);
  const auto a = testing::PayoutFile::read(path("a.PAY"));
  const auto b = testing::PayoutFile::read(path("b.PAY"));
  write("TWO.CTL", "2\n 1\na.PAY\n 1\nb.PAY\n");

  int calls = 0;
  const auto moves = replay("TWO.CTL", calls);
  ASSERT_EQ(calls, 2);
  ASSERT_FALSE(moves.empty());
  // No axis turns back between the items: the second starts where the first
  // ended (the carriage where it stopped, the mandrel no further back).
  std::optional<std::map<char, double>> first_end;
  std::optional<std::map<char, double>> second_start;
  for (const auto& move : moves) {
    if (move.call == 1) first_end = move.to;
    if (move.call == 2 && !second_start) second_start = move.from;
  }
  ASSERT_TRUE(first_end && second_start);
  EXPECT_GE(second_start->at('A'), first_end->at('A') - 0.0005);
  for (const char axis : std::string("XYZBC"))
    EXPECT_NEAR(second_start->at(axis), first_end->at(axis), 0.0005) << axis;
  for (std::size_t i = 1; i < moves.size(); ++i)
    EXPECT_NE(moves[i].call, 0) << "a move outside the items, after the start";
  // The mandrel never turns back, and turns every circuit of both payouts.
  for (const auto& move : moves)
    if (move.call > 0) EXPECT_GE(move.to.at('A'), move.from.at('A'));
  const double middle = moves.front().to.at('X') + 500.0;
  EXPECT_EQ(circuits(moves, middle), a.passes + b.passes);
  EXPECT_NEAR(turned(moves, 1), a.passes * a.summed_rotation() + b.passes * b.summed_rotation(),
              0.002 * (a.passes + b.passes));
}

// The rotation of the points about the axis, summed step by step, degrees.
double summed_rotation(const std::vector<testing::PayoutFile::Point>& points) {
  double sum = 0;
  for (std::size_t i = 1; i < points.size(); ++i)
    sum += std::remainder(
        std::atan2(points[i].y, points[i].z) - std::atan2(points[i - 1].y, points[i - 1].z),
        2 * M_PI);
  return sum * 180 / M_PI;
}

// A dome vessel's joining path (D 200, cylinder 400, domes to X +-300) runs
// once, from the cylinder to near a pole: its two ends are unlike, the eye
// standing further round the axis from the fibre near the pole than on the
// cylinder. The machine's mandrel follows the eye to the last point: the
// program turns it by the eye's rotation, whatever the fibre turned.
TEST_F(DefaultMachine, AJoiningPathTurnsTheMandrelAsItsEyeToTheLastPoint) {
  struct Case {
    const char* start;
    const char* end;
  };
  for (const Case& c : {Case{"150", "-299.5"}, Case{"0", "250"}}) {
    SCOPED_TRACE(std::string(c.start) + " to " + c.end);
    const std::map<int, std::string> rows{{1, "200"}, {2, "400"},  {3, "20"},     {4, "30"},
                                          {5, "10"},  {6, "50"},   {7, "20"},     {8, "10"},
                                          {9, "30"},  {10, "30"},  {11, c.start}, {12, c.end},
                                          {13, "8"},  {14, "0.2"}, {15, "1"}};
    host.dialog_host.queue([rows](platform::Dialog& d) {
      d.user_check(kSheetJoiningPath, true);
      for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
      d.user_click(kSheetCalculate);
    });
    const std::string name = std::string("join") + (c.start[0] == '0' ? "0" : "150");
    host.files.queue(path(name + ".par"));
    std::string design(30, ' ');
    int length = 0;
    formwiz_dispatch(session, kDomeVesselType, design, length, 0, 30);
    ASSERT_TRUE(exists(name + ".PAY"));
    const auto pay = testing::PayoutFile::read(path(name + ".PAY"));
    ASSERT_EQ(pay.type, 34);
    ASSERT_GT(pay.eye.size(), 10u);
    const double eye_turn = summed_rotation(pay.eye);
    // The ends are unlike: the eye's lead round the axis changes by degrees.
    ASSERT_GT(std::fabs(eye_turn - pay.summed_rotation()), 2.0);

    int calls = 0;
    const auto moves = replay(name + ".PAY", calls);
    ASSERT_FALSE(moves.empty());
    EXPECT_NEAR(turned(moves, 1), eye_turn, 0.05);
    host.dialog_host.boxes.clear();
  }
}

// Read at every start: the shipped file gives no notice, only its units.
TEST_F(DefaultMachine, ReadsWithoutNotices) {
  host.text = {};
  ASSERT_EQ(read_config_file(kDefaultMachine), 0);
  EXPECT_EQ(host.text.lines(), (std::vector<std::string>{"$LEN_UNIT_NAME=MM"}));
}

}  // namespace
}  // namespace wyndra
