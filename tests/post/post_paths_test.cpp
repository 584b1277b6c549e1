// Paths of a post-processor run beyond the plain winding: split moves,
// annotation merges, the MCL point-pair output, payout increments files and
// the user prompts, read back from the finished NC program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "kinematics_test_support.h"
#include "post_run_fixture.h"

namespace wyndra {
namespace {

using testing::Helix;

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr char kLetters[] = "AXYZBC";  // internal axis order

using Words = std::map<char, double>;

// The NC program of a run in mode 0: the sub program, then the main program.
struct NcProgram {
  std::vector<std::string> lines;
  Words start;               // the start-position line (G90)
  std::vector<Words> moves;  // the move lines (G91, G01), in order
  std::size_t first_move_line = 0;

  double sum(char axis) const {
    double total = 0;
    for (const Words& move : moves) total += move.at(axis);
    return total;
  }
};

class PostPaths : public testing::PostRunFixture {
 protected:
  // Post-processes the helix as HELIX.PAY with the G-code machine and the
  // given settings; every line of the program must parse.
  NcProgram run_helix(const Helix& helix, const std::string& settings, int machine_type = 5) {
    EXPECT_EQ(read_config(testing::gcode_machine(settings)), 0);
    write("HELIX.PAY", helix.text());
    std::filesystem::remove(path("HELIX.PRG"));
    answer_run("HELIX.PAY", "HELIX.PRG", 0.0);
    run(machine_type);
    EXPECT_TRUE(host.dialog_host.faults.empty());
    return read_program("HELIX.PRG");
  }
  NcProgram read_program(const std::string& name) const {
    NcProgram program;
    program.lines = lines_of(name);
    for (std::size_t i = 0; i < program.lines.size(); ++i) {
      const std::string& line = program.lines[i];
      const auto words = testing::parse_nc_line(line);
      EXPECT_TRUE(words) << line;
      if (!words) continue;
      Words w;
      for (const auto& word : *words) w[word.letter] = word.value;
      if (line.starts_with("G90")) {
        program.start = w;
      } else if (line.starts_with("G91") || line.starts_with("G01")) {
        if (program.moves.empty()) program.first_move_line = i;
        program.moves.push_back(w);
      }
    }
    return program;
  }
  void answer_text(const std::string& question, const std::string& text) {
    host.dialog_host.queue([question, text](platform::Dialog& d) {
      EXPECT_EQ(d.find(1037)->caption, question);
      d.user_set_text(testing::kValueEntry, text);
      d.user_click(platform::id_ok);
    });
  }
  int text_lines_with(const std::string& text) const {
    const auto lines = host.text.lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }
};

// The mandrel increment of one point of the helix, in degrees of the
// G-code machine (gearing 2).
double mandrel_step(const Helix& helix) {
  return helix.dphi * 2 * kDegreesPerRadian;
}

TEST_F(PostPaths, AReversalSplitBelowOneMandrelUnitKeepsTheMandrelsSense) {
  for (const double dphi : {0.005, -0.005}) {
    SCOPED_TRACE(dphi);
    const int errors_before = text_lines_with("post-processing errors for axis_reverse_nc_mod");
    Helix helix;
    helix.points = 12;
    helix.dphi = dphi;  // 0.57 degrees a point: less than one unit of the axis
    helix.turn_at = 6;  // the carriage comes back
    const NcProgram nc = run_helix(helix, "$AXIS-REVERSE-NC-MOD=1\n");
    ASSERT_EQ(static_cast<int>(nc.moves.size()), helix.points);  // one point in two lines
    EXPECT_EQ(text_lines_with("post-processing errors for axis_reverse_nc_mod"), errors_before + 1);
    int mandrel_only = 0;
    for (std::size_t i = 0; i < nc.moves.size(); ++i) {
      const Words& move = nc.moves[i];
      EXPECT_GT(move.at('A') * dphi, 0) << "move " << i;
      if (move.at('X') != 0) continue;
      ++mandrel_only;
      // Both lines of the split turn the mandrel the same way and together
      // make the point's move.
      ASSERT_LT(i + 1, nc.moves.size());
      EXPECT_NEAR(move.at('A') + nc.moves[i + 1].at('A'), mandrel_step(helix), 2e-3);
    }
    EXPECT_EQ(mandrel_only, 1);
    EXPECT_NEAR(nc.sum('A'), (helix.points - 1) * mandrel_step(helix), 1e-3);
  }
}

// The eye yaw of machine type 10 at helix point i: the fibre's direction
// across the carriage once the mandrel has turned the eye into the X-Y plane.
double type10_yaw(const Helix& helix, int i) {
  const Vec3 e = helix.eye(i);
  const Vec3 c = helix.fibre(i);
  const double theta = -std::atan2(e[2], e[1]);
  const Vec3 d = testing::turn_x(testing::unit({e[0] - c[0], e[1] - c[1], e[2] - c[2]}), theta);
  return std::atan2(-d[0], d[1]);
}

TEST_F(PostPaths, YawStepsMoveEveryAxisOneWayAndEndOnTheEye) {
  Helix helix;
  helix.points = 20;
  helix.lead_step = 3;  // the eye runs ahead: its yaw grows point by point
  helix.type = 22;      // the mandrel axis starts at the first point's angle
  helix.normal = true;
  const NcProgram nc = run_helix(helix, "$MAX-AX-3-INCR=1.0\n", 10);

  // Each point is cut into as many steps as its yaw change needs at most
  // one degree a step.
  int expected_moves = 0;
  for (int i = 1; i < helix.points; ++i) {
    const double n = std::fabs(type10_yaw(helix, i) - type10_yaw(helix, i - 1)) * kDegreesPerRadian;
    expected_moves += n > 1 ? static_cast<int>(std::ceil(n)) : 1;
  }
  EXPECT_GT(expected_moves, 2 * (helix.points - 1));
  ASSERT_EQ(static_cast<int>(nc.moves.size()), expected_moves);

  // No step turns an axis against the way its whole motion goes.
  for (const char axis : std::string_view(kLetters)) {
    const double total = nc.sum(axis);
    for (std::size_t i = 0; i < nc.moves.size(); ++i)
      EXPECT_GE(nc.moves[i].at(axis) * total, 0) << axis << " move " << i;
  }

  // The last step ends on the eye: undo the offsets, the yaw arm (payout
  // extension 10) and the mandrel turn.
  Words at = nc.start;
  for (const char axis : std::string_view(kLetters)) at[axis] += nc.sum(axis);
  const double yaw = at.at('C') / kDegreesPerRadian;
  const double theta = (at.at('A') - 10.0) / (2 * kDegreesPerRadian);
  const Vec3 machine{at.at('X') - 100.0 + 10 * std::sin(yaw),
                     at.at('Y') + 20.0 - 10.0 + 10 * (1 - std::cos(yaw)), at.at('Z') - 5.0};
  const Vec3 eye = testing::turn_x(machine, -theta);
  const Vec3 expected = helix.eye(helix.points - 1);
  for (int j = 0; j < 3; ++j)
    EXPECT_NEAR(eye[static_cast<std::size_t>(j)], expected[static_cast<std::size_t>(j)], 2e-3);
}

TEST_F(PostPaths, TheFirstWrittenYawStepOpensTheSubProgram) {
  // A merge run of two over the steps of the first move: its first step is
  // held back, the second is the first line written.
  Helix helix;
  helix.points = 6;
  helix.lead_step = 3;
  helix.annotations = {{2, "ANR05         2"}};
  const NcProgram nc = run_helix(helix, "$MAX-AX-3-INCR=1.0\n", 10);
  ASSERT_FALSE(nc.moves.empty());
  ASSERT_GE(nc.first_move_line, 1u);
  EXPECT_EQ(nc.lines[nc.first_move_line - 1], "O0008");
  EXPECT_TRUE(nc.lines[nc.first_move_line].starts_with("G91"));
  EXPECT_EQ(std::count(nc.lines.begin(), nc.lines.end(), "O0008"), 1);
}

TEST_F(PostPaths, MergeRunsWriteOneMoveForTheirPoints) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> annotations;
    std::string settings;
    std::vector<int> points_per_move;  // how many helix steps each move line carries
  };
  const Case cases[] = {
      {"three points merged", {{4, "ANR05         3"}}, "", {1, 1, 3, 1, 1, 1, 1}},
      {"ANR10 ends the run early",
       {{4, "ANR05         5"}, {6, "ANR10"}},
       "",
       {1, 1, 2, 1, 1, 1, 1, 1}},
      {"merging switched off",
       {{4, "ANR05         3"}},
       "$NC-NO-MERGE=1\n",
       {1, 1, 1, 1, 1, 1, 1, 1, 1}},
      // The file's last point always ends a run: its move and the end of
      // the sub program are written.
      {"a run past the last point", {{8, "ANR05        10"}}, "", {1, 1, 1, 1, 1, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Helix helix;
    helix.points = 10;
    helix.annotations = c.annotations;
    const NcProgram nc = run_helix(helix, c.settings);
    ASSERT_EQ(nc.moves.size(), c.points_per_move.size());
    for (std::size_t i = 0; i < nc.moves.size(); ++i) {
      EXPECT_NEAR(nc.moves[i].at('A'), c.points_per_move[i] * mandrel_step(helix), 2e-3)
          << "move " << i;
      EXPECT_NEAR(nc.moves[i].at('X'), c.points_per_move[i] * helix.pitch, 2e-3) << "move " << i;
    }
    EXPECT_EQ(std::count(nc.lines.begin(), nc.lines.end(), "M99"), 1);
    EXPECT_NEAR(nc.sum('A'), (helix.points - 1) * mandrel_step(helix), 1e-3);
  }
}

// An ANR03 record holds the increment of the axes it marks for one move:
// that move leaves the carriage where it is, the next one catches up.
TEST_F(PostPaths, AnAxisHeldForOneMoveCatchesUpOnTheNext) {
  Helix helix;
  helix.points = 10;
  helix.annotations = {{4, "ANR0301"}};  // columns 6 on: mandrel 0, carriage 1
  const NcProgram nc = run_helix(helix, "");
  ASSERT_EQ(nc.moves.size(), 9u);
  const auto word = [](const Words& w, char letter) {
    return w.count(letter) != 0 ? w.at(letter) : 0.0;
  };
  std::vector<std::size_t> held;
  for (std::size_t i = 0; i < nc.moves.size(); ++i) {
    EXPECT_NEAR(word(nc.moves[i], 'A'), mandrel_step(helix), 2e-3) << "move " << i;
    if (std::fabs(word(nc.moves[i], 'X')) < 1e-3) held.push_back(i);
  }
  ASSERT_EQ(held.size(), 1u);
  ASSERT_LT(held[0] + 1, nc.moves.size());
  EXPECT_NEAR(word(nc.moves[held[0] + 1], 'X'), 2 * helix.pitch, 2e-3);
  EXPECT_NEAR(nc.sum('X'), (helix.points - 1) * helix.pitch, 1e-3);
}

TEST_F(PostPaths, AnnotationRecordsWriteTheirBlocksBetweenTheMoves) {
  Helix helix;
  helix.points = 5;
  helix.annotations = {{3, "ANR01FIRST"}, {4, "ANR02SECOND"}, {5, "ANR14THIRD"}};
  const NcProgram nc = run_helix(helix,
                                 "$BLOCK-ANR01=(ANR01 BLOCK @@ANR-TXT@@)\n"
                                 "$BLOCK-ANR02=(ANR02 BLOCK @@ANR-TXT@@)\n"
                                 "$BLOCK-ANR-RECOVER=(RECOVER @@ANR-TXT@@)\n");
  // Existing configurations expect ANR01 to write the ANR02 block and the
  // other way round.
  const auto first = std::find(nc.lines.begin(), nc.lines.end(), "O0008");
  ASSERT_GE(nc.lines.end() - first, 9);
  const std::vector<std::string> sub(first, first + 9);
  EXPECT_TRUE(sub[0] == "O0008" && sub[1].starts_with("G91") && sub[3].starts_with("G01") &&
              sub[5].starts_with("G01") && sub[7].starts_with("G01") && sub[8] == "M99")
      << ::testing::PrintToString(sub);
  EXPECT_EQ(sub[2], "(ANR02 BLOCK FIRST)");
  EXPECT_EQ(sub[4], "(ANR01 BLOCK SECOND)");
  EXPECT_EQ(sub[6], "(RECOVER THIRD)");
}

// Splits a point-pair line into its time and value.
std::pair<double, double> pair_of(const std::string& line) {
  std::size_t used = 0;
  const double time = testing::read_double(line, &used);
  return {time, testing::read_double(line.substr(used))};
}

TEST_F(PostPaths, PointPairsDefineEachPresentAxisOverTime) {
  Helix helix;
  helix.points = 8;
  // Mandrel, carriage and cross-feed only; the vertical has no definition of its own.
  const std::string machine =
      "$MCCLEAN-PPAIR-ON=1\n$AX-STATUS-2=0\n$AX-STATUS-3=0\n$AX-STATUS-6=0\n";
  ASSERT_EQ(read_config(testing::gcode_machine(machine)), 0);
  write("HELIX.PAY", helix.text());
  answer_run("HELIX.PAY", "HELIX.PRG", 0.0);
  run(5);
  const auto lines = lines_of("HELIX.PRG");
  const auto main = std::find(lines.begin(), lines.end(), "O0007");
  ASSERT_NE(main, lines.end());
  const auto segment = std::find(lines.begin(), main, " ");
  const std::vector<std::string> sub(segment, main);

  // Headings and ends, in axis order, with the pairs between them.
  std::vector<std::string> frame;
  std::map<std::string, std::vector<std::pair<double, double>>> pairs;
  std::string current;
  for (const std::string& line : sub) {
    const auto first = line.find_first_not_of(' ');
    if (first != std::string::npos && (std::isdigit(line[first]) || line[first] == '-')) {
      pairs[current].push_back(pair_of(line));
      continue;
    }
    frame.push_back(line);
    if (line.starts_with(" DEF")) current = line;
  }
  EXPECT_EQ(frame, (std::vector<std::string>{
                       " ", "SEGMENT = PTIME, \"0008\"", " CIRCUITS = 1",
                       " DEFPTS = MANDREL, PPAIR", " ENDDEF", " DEFPTS = CARR, PPAIR", " ENDDEF",
                       " DEFPTS = XFEED, PPAIR", " ENDDEF", " DEFENV", " ENDDEF", " ENDSEG"}));
  const auto& mandrel = pairs[" DEFPTS = MANDREL, PPAIR"];
  const auto& carriage = pairs[" DEFPTS = CARR, PPAIR"];
  const auto& feed = pairs[" DEFENV"];
  // The start, then one pair for every point that moves.
  ASSERT_EQ(static_cast<int>(mandrel.size()), helix.points);
  ASSERT_EQ(carriage.size(), mandrel.size());
  ASSERT_EQ(feed.size(), mandrel.size());
  EXPECT_EQ(mandrel.front().first, 0.0);
  for (std::size_t i = 1; i < mandrel.size(); ++i) {
    EXPECT_GT(mandrel[i].first, mandrel[i - 1].first);
    EXPECT_EQ(carriage[i].first, mandrel[i].first);
    EXPECT_GT(feed[i].second, 0);
  }
  // Absolute values: the mandrel ends one net rotation after its start, the
  // carriage on the last eye (offset 100).
  EXPECT_NEAR(mandrel.back().second - mandrel.front().second,
              (helix.points - 1) * mandrel_step(helix), 1e-3);
  EXPECT_NEAR(carriage.back().second, helix.eye(helix.points - 1)[0] + 100.0, 1e-3);
  // Nothing of the motion templates is written in this mode.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("G01"); }),
            0);
}

// A payout increments file: moves ready made, one record each.
std::string increments_file(const std::vector<std::string>& records) {
  std::string text =
      "    40 0 1 1 1 1 1\n NONE.MND\n     2    36     25.0000      6.2500     30.0000\n";
  text += format_int("(I11)", static_cast<int>(records.size())).value() + "\n";
  for (const std::string& record : records) text += record + "\n";
  return text;
}

TEST_F(PostPaths, AnIncrementsFileWritesItsRecordsAsTheyStand) {
  struct Case {
    const char* name;
    std::vector<std::string> records;
    std::vector<std::string> sub_program;
  };
  const Case cases[] = {
      {"three records",
       {"1 1500.0 10.0 2.0 0 0 0 0", "2, 2000.0, 5.0, -1.0, 0.5, 0, 0, 0", "3 800 2.5 0 0 0 0 1"},
       {"O0008", "G91 G01 A10.000 X2.000 Y0.000 Z0.000 B0.000 C0.000 F1500.0",
        "G01 A5.000 X-1.000 Y0.500 Z0.000 B0.000 C0.000 F2000.0",
        "G01 A2.500 X0.000 Y0.000 Z0.000 B0.000 C1.000 F800.0", "M99"}},
      {"a single record",
       {"1 1500.0 10.0 2.0 0 0 0 0"},
       {"O0008", "G91 G01 A10.000 X2.000 Y0.000 Z0.000 B0.000 C0.000 F1500.0",
        "G01 A0.000 X0.000 Y0.000 Z0.000 B0.000 C0.000 F1500.0", "M99"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(read_config(testing::gcode_machine("$BLOCK-MAIN-PROGRAM=(@@TOTAL-NO-PASSES@@)\n")),
              0);
    write("MOVES.PAY", increments_file(c.records));
    std::filesystem::remove(path("MOVES.PRG"));
    answer_run("MOVES.PAY", "MOVES.PRG", 0.0);
    run(5);
    EXPECT_TRUE(host.dialog_host.faults.empty());
    std::vector<std::string> expected{"%", "(GCODE)"};
    expected.insert(expected.end(), c.sub_program.begin(), c.sub_program.end());
    // The start position has no axis values: every axis counts as absent
    // while it is written; the file adds no passes.
    for (const char* line :
         {"(0)", "O0007", "G90 G01 A X Y Z B C F0.0", "M98 P0008 L1", "M30", "%"})
      expected.push_back(line);
    EXPECT_EQ(lines_of("MOVES.PRG"), expected);
  }
}

TEST_F(PostPaths, UserPromptAnswersReachTheProgram) {
  ASSERT_EQ(read_config(testing::gcode_machine(
                "$USR-PRMT-ACTIVE-1=1\n$USR-PRMT-MSG-1=Batch number\n$USR-PRMT-TYPE-1=2\n"
                "$USR-PRMT-ACTIVE-3=1\n$USR-PRMT-MSG-3=Operator\n"
                "$BLOCK-MAIN-PROGRAM=(BATCH @@USR-PRMT-VAL-1@@ BY @@USR-PRMT-VAL-3@@ "
                "@@USR-PRMT-VAL-2@@)\n")),
            0);
  Helix helix;
  helix.points = 4;
  write("HELIX.PAY", helix.text());
  host.files.queue(path("HELIX.PAY"));
  host.files.queue(path("HELIX.PRG"));
  answer_value(0.0);                    // mandrel datum
  answer_text("Batch number", "12.5");  // not an integer: asked again
  answer_text("Batch number", "0042");
  answer_text("Operator", "J. Smith");
  host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(testing::kNoButton); });
  run(5);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  EXPECT_EQ(text_lines_with("Invalid integer value"), 1);
  const auto lines = lines_of("HELIX.PRG");
  // Answers as typed; the field of an inactive prompt stays as written.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "(BATCH 0042 BY J. Smith @@USR-PRMT-VAL-2@@)"),
            lines.end());
}

TEST_F(PostPaths, OnlyASinglePayoutFileDrawsItsVelocityGraph) {
  // The carriage (eye X + 100) passes its checked limit in both runs.
  ASSERT_EQ(read_config(testing::gcode_machine("$CHECK-LIMITS-AX-4=1\n$MAX-POS-AX-4=120\n")), 0);
  Helix helix;
  helix.points = 10;
  write("HOOPA.PAY", helix.text());
  write("HOOPB.PAY", helix.text());
  write("WIND.CTL", "2\n 1\nHOOPA.PAY\n 1\nHOOPB.PAY\n");
  host.window.canvas().client_size = {800, 500};
  for (const std::string input : {"HOOPA.PAY", "WIND.CTL"}) {
    SCOPED_TRACE(input);
    const bool single = input == "HOOPA.PAY";
    const std::size_t boxes_before = host.dialog_host.boxes.size();
    answer_run(input, single ? "HOOPA.PRG" : "WIND.PRG", 0.0);
    run(5);
    EXPECT_TRUE(host.dialog_host.faults.empty());
    const auto& items = host.window.canvas().items();
    const bool graph = std::any_of(items.begin(), items.end(), [](const platform::CanvasItem& i) {
      return i.kind == platform::CanvasItem::Kind::polyline && i.pen == platform::rgb(0, 255, 0);
    });
    EXPECT_EQ(graph, single);
    std::vector<std::string> axis_lines;
    std::vector<std::string> red;
    for (const auto& item : items) {
      if (item.kind != platform::CanvasItem::Kind::text) continue;
      for (const char* name : {"MANDREL ", "CARRIAGE  ", "CROSSFEED "}) {
        if (!item.text.starts_with(name) || item.text.size() < 40) continue;
        axis_lines.push_back(name);
        if (item.pen == platform::rgb(255, 0, 0)) red.push_back(name);
      }
    }
    // The summary has a mandrel line only for a single payout file.
    ASSERT_FALSE(axis_lines.empty());
    EXPECT_EQ(axis_lines.front(), single ? "MANDREL " : "CARRIAGE  ");
    EXPECT_EQ(red, std::vector<std::string>{"CARRIAGE  "});
    ASSERT_EQ(host.dialog_host.boxes.size(), boxes_before + 1);
    EXPECT_EQ(host.dialog_host.boxes.back().text, "Axis data in red outside limits");
  }
}

}  // namespace
}  // namespace wyndra
