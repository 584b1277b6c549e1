#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/numbers.h"
#include "post/kinematics/kinematics_math.h"
#include "post_run_fixture.h"

namespace wyndra {
namespace {

using testing::Helix;
using testing::NcWord;
using testing::parse_nc_line;

class PostRun : public testing::PostRunFixture {
 protected:
  // The payout's lines and the index of the third point's line 1.
  static std::vector<std::string> helix_lines(const Helix& helix, std::size_t& third_point) {
    std::vector<std::string> lines;
    std::istringstream in(helix.text());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    third_point = lines.size() - 2 * static_cast<std::size_t>(helix.points) + 4;
    return lines;
  }

  // Posts HELIX.PAY to HELIX.PRG, the dialogs answered for a run that posts
  // or for one that is refused at a point, and checks the refusal's box.
  void post_helix(bool posted) {
    std::filesystem::remove(path("HELIX.PRG"));
    host.dialog_host.boxes.clear();
    if (posted) {
      answer_run("HELIX.PAY", "HELIX.PRG", 0.0);
    } else {
      host.files.queue(path("HELIX.PAY"));
      host.files.queue(path("HELIX.PRG"));
      answer_value(0.0);
    }
    run(5);
    EXPECT_EQ(host.dialog_host.pending(), 0u);
    EXPECT_EQ(exists("HELIX.PRG"), posted);
    if (posted) {
      EXPECT_TRUE(host.dialog_host.boxes.empty());
    } else {
      ASSERT_FALSE(host.dialog_host.boxes.empty());
      EXPECT_EQ(host.dialog_host.boxes.front().text,
                "trans_all: payout point is not a number, aborted");
      EXPECT_TRUE(session.post.run.output_file_list.empty());
    }
  }
};

std::map<char, double> words_of(const std::vector<NcWord>& words) {
  std::map<char, double> out;
  for (const NcWord& w : words) out[w.letter] = w.value;
  return out;
}

// A program's start (its G90 line) and moves (its lines with an A word),
// word by word.
struct ProgramWords {
  std::map<char, double> start;
  std::vector<std::map<char, double>> moves;
};

ProgramWords program_words(const std::vector<std::string>& lines) {
  ProgramWords program;
  for (const std::string& line : lines) {
    const auto words = parse_nc_line(line);
    if (!words) {
      ADD_FAILURE() << "not an NC line: " << line;
      continue;
    }
    const auto w = words_of(*words);
    if (line.starts_with("G90"))
      program.start = w;
    else if (w.count('A'))
      program.moves.push_back(w);
  }
  return program;
}

TEST_F(PostRun, IncrementsSumBackToThePayoutEye) {
  ASSERT_EQ(read_config(testing::gcode_machine()), 0);
  const Helix helix;
  write("HELIX.PAY", helix.text());
  answer_run("HELIX.PAY", "HELIX.PRG", 3.0);
  run(5);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  ASSERT_EQ(session.post.run.output_file_list, std::vector<std::string>{"HELIX.PRG"});

  // Sub program first (mode 0): its moves, then the main program's start.
  const auto [start, moves] = program_words(lines_of("HELIX.PRG"));
  ASSERT_EQ(static_cast<int>(moves.size()), helix.points - 1);
  ASSERT_FALSE(start.empty());

  // Undo the axis factors and offsets, then the mandrel turn.
  const double f1 = 2.0 * 57.29577951308232;
  const double theta0 = -std::atan2(helix.eye(0)[2], helix.eye(0)[1]);
  std::map<char, double> at = start;
  const auto eye_of = [&](const std::map<char, double>& p) {
    const double theta = theta0 + (p.at('A') - 10.0) / f1;
    const Vec3 turned{(p.at('X') - 100.0) - 3.0, (p.at('Y') + 20.0) - 10.0, p.at('Z') - 5.0};
    return kinematics::rotate_about_x(turned, -theta);
  };
  for (int i = 0; i < helix.points; ++i) {
    if (i > 0)
      for (const char axis : {'A', 'X', 'Y', 'Z', 'B', 'C'})
        at[axis] += moves[static_cast<std::size_t>(i - 1)].at(axis);
    const Vec3 eye = eye_of(at);
    const Vec3 expected = helix.eye(i);
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(eye[static_cast<std::size_t>(j)], expected[static_cast<std::size_t>(j)], 2e-3)
          << "point " << i;
  }
  // The mandrel ends one net rotation (in degrees, geared) after its start.
  const double net = (helix.points - 1) * helix.dphi * f1;
  EXPECT_NEAR(at.at('A') - start.at('A'), net, 1e-3);
  for (const auto& move : moves) EXPECT_GT(move.at('F'), 0);
}

// The run needs the mandrel's profile, not its grid: a payout whose header
// gives no elements per revolution asks for none and makes the program of
// the same payout with them.
TEST_F(PostRun, APayoutWithoutElementsPerRevolutionIsPostedOnTheProfile) {
  ASSERT_EQ(read_config(testing::gcode_machine()), 0);
  std::map<int, std::vector<std::string>> programs;
  for (const int elements : {36, 0}) {
    SCOPED_TRACE(elements);
    Helix helix;
    helix.elements_per_rev = elements;
    write("HELIX.PAY", helix.text());
    answer_run("HELIX.PAY", "HELIX.PRG", 3.0);
    run(5);
    EXPECT_EQ(host.dialog_host.pending(), 0u);
    EXPECT_TRUE(host.dialog_host.faults.empty());
    ASSERT_EQ(session.post.run.output_file_list, std::vector<std::string>{"HELIX.PRG"});
    programs[elements] = lines_of("HELIX.PRG");
    std::filesystem::remove(path("HELIX.PRG"));
  }
  EXPECT_FALSE(programs[0].empty());
  EXPECT_EQ(programs[0], programs[36]);
}

TEST_F(PostRun, AReversalSplitNeverTurnsTheMandrelBack) {
  ASSERT_EQ(read_config(testing::gcode_machine("$AXIS-REVERSE-NC-MOD=1\n")), 0);
  Helix helix;
  helix.points = 12;
  helix.dphi = -0.15;  // the mandrel turns the negative way
  helix.turn_at = 6;   // and the carriage comes back
  write("HELIX.PAY", helix.text());
  answer_run("HELIX.PAY", "HELIX.PRG", 0.0);
  run(5);
  int mandrel_only = 0;
  for (const std::string& line : lines_of("HELIX.PRG")) {
    if (!line.starts_with("G01") && !line.starts_with("G91")) continue;
    const auto w = words_of(*parse_nc_line(line));
    EXPECT_LT(w.at('A'), 0) << line;
    if (w.at('A') == -1 && w.at('X') == 0) ++mandrel_only;
  }
  EXPECT_EQ(mandrel_only, 1);
}

TEST_F(PostRun, AnUnreadablePointEndsTheRunWithoutAProgram) {
  ASSERT_EQ(read_config(testing::gcode_machine()), 0);
  std::string text = Helix{}.text();
  const auto at = text.find('\n', text.size() / 2);
  text.insert(at + 1, "  12.5 not-a-number 3.0 0.1 0.2 0.3\n");
  write("HELIX.PAY", text);
  answer_run("HELIX.PAY", "HELIX.PRG", 0.0);
  run(5);
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  EXPECT_TRUE(
      host.dialog_host.boxes.back().text.starts_with("Error reading payout file line number"));
  EXPECT_TRUE(session.post.run.output_file_list.empty());
  EXPECT_EQ(std::count(host.dialog_host.shown.begin(), host.dialog_host.shown.end(), 109), 0);
  EXPECT_EQ(read_text(path("HELIX.PRG")).find("M30"), std::string::npos);
}

// The twist of each point is worked out only where a template shows it.
TEST_F(PostRun, TwistValuesReachTheTemplatesThatShowThem) {
  ASSERT_EQ(read_config(testing::gcode_machine("$BLOCK-SPF-MIDDLE=(TWIST @@TSW-1@@)\n")), 0);
  write("HELIX.PAY", Helix{}.text());
  answer_run("HELIX.PAY", "HELIX.PRG", 0.0);
  run(5);
  ASSERT_EQ(session.post.run.output_file_list.size(), 1u);
  const std::string program = read_text(path(session.post.run.output_file_list[0]));
  std::size_t twists = 0;
  std::size_t turned = 0;
  for (std::size_t at = program.find("(TWIST "); at != std::string::npos;
       at = program.find("(TWIST ", at + 1)) {
    ++twists;
    if (program.compare(at, 11, "(TWIST 0.0)") != 0) ++turned;
  }
  EXPECT_GT(twists, 10u);
  EXPECT_GT(turned, 0u);
}

// The free fibre length, worked out only where a template shows it: the
// helix's eye stands 5 along X and a lag of 0.3 rad at radius 75 from its
// fibre point at radius 50.
TEST_F(PostRun, FreeFibreLengthReachesTheTemplatesThatShowIt) {
  ASSERT_EQ(read_config(testing::gcode_machine("$BLOCK-SPF-MIDDLE=(FFL @@FFL@@)\n")), 0);
  write("HELIX.PAY", Helix{}.text());
  answer_run("HELIX.PAY", "HELIX.PRG", 0.0);
  run(5);
  ASSERT_EQ(session.post.run.output_file_list.size(), 1u);
  const double wanted =
      std::sqrt(25.0 + 50.0 * 50.0 + 75.0 * 75.0 - 2 * 50.0 * 75.0 * std::cos(0.3));
  std::size_t lengths = 0;
  for (const std::string& line : lines_of(session.post.run.output_file_list[0])) {
    if (!line.starts_with("(FFL")) continue;
    ++lengths;
    const std::string number = line.substr(4, line.size() - 5);
    EXPECT_NEAR(testing::read_double(number), wanted, 0.0006) << line;
  }
  EXPECT_GT(lengths, 10u);
}

// A value too wide for its field is never written as asterisks: the run
// stops at it, names the field, its axis, the point, the block and the
// format, and leaves no program.
TEST_F(PostRun, AValueTooWideForItsFormatStopsTheRunWithoutAProgram) {
  const struct {
    std::string settings;
    std::string where;
  } cases[] = {
      // The carriage passes X 99.9 at point 44 (the eye at 15 + 2 (k - 1)).
      {"$OFFSET-AX-4=0.0\n$FORMAT-AXIS-4=(F4.1)\n$BLOCK-SPF-MIDDLE=(X@@POS-4@@)\n",
       "@@POS-4@@ (axis X), point 44, $BLOCK-SPF-MIDDLE, format (F4.1), value 101"},
      // A feed of 5000 in three columns, at the first move.
      {"$FORMAT-FEED=(F3.0)\n", "@@FEED@@, point 2, $BLOCK-SPF-START, format (F3.0), value 5000"},
  };
  Helix helix;
  helix.points = 60;
  write("HELIX.PAY", helix.text());
  for (const auto& c : cases) {
    ASSERT_EQ(read_config(testing::gcode_machine(c.settings)), 0);
    host.dialog_host.boxes.clear();
    host.files.queue(path("HELIX.PAY"));
    host.files.queue(path("HELIX.PRG"));
    answer_value(0.0);                                                                // the datum
    host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });  // feed
    run(5);
    EXPECT_EQ(host.dialog_host.pending(), 0u);
    ASSERT_EQ(host.dialog_host.boxes.size(), 1u) << c.settings;
    EXPECT_EQ(host.dialog_host.boxes[0].text.substr(0, host.dialog_host.boxes[0].text.find('\n')),
              "NC value too wide for its format, no NC program written");
    EXPECT_NE(host.dialog_host.boxes[0].text.find(c.where), std::string::npos)
        << host.dialog_host.boxes[0].text;
    EXPECT_FALSE(exists("HELIX.PRG"));
    EXPECT_TRUE(session.post.run.output_file_list.empty());
    EXPECT_EQ(std::count(host.dialog_host.shown.begin(), host.dialog_host.shown.end(), 109), 0);
  }
}

// "@@TOOL-NUM@@": the configuration's default unless the run asks for the
// tool, and then the answer when it lies in 0.."$TOOL-MAX-NUM".
TEST_F(PostRun, ToolNumberIsTheDefaultUnlessAsked) {
  const struct {
    std::string settings;
    std::optional<double> answer;
    std::string tool_line;
  } cases[] = {
      {"$TOOL-ASK=0\n$TOOL-DEFAULT=3\n", std::nullopt, "(TOOL 3)"},
      {"$TOOL-ASK=1\n$TOOL-DEFAULT=3\n$TOOL-MAX-NUM=4\n", 2.0, "(TOOL 2)"},
      {"$TOOL-ASK=1\n$TOOL-DEFAULT=3\n$TOOL-MAX-NUM=4\n", 5.0, "(TOOL 3)"},
      {"$TOOL-ASK=1\n$TOOL-DEFAULT=3\n$TOOL-MAX-NUM=4\n", -1.0, "(TOOL 3)"},
  };
  Helix helix;
  helix.points = 5;
  write("HELIX.PAY", helix.text());
  for (const auto& c : cases) {
    ASSERT_EQ(read_config(
                  testing::gcode_machine(c.settings + "$BLOCK-MAIN-PROGRAM=(TOOL @@TOOL-NUM@@)\n")),
              0);
    std::filesystem::remove(path("HELIX.PRG"));
    host.files.queue(path("HELIX.PAY"));
    host.files.queue(path("HELIX.PRG"));
    answer_value(0.0);  // the datum
    if (c.answer) answer_value(*c.answer);
    host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(testing::kNoButton); });
    run(5);
    EXPECT_EQ(host.dialog_host.pending(), 0u) << c.settings;
    const std::vector<std::string> lines = lines_of("HELIX.PRG");
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.tool_line), lines.end()) << c.settings;
  }
}

// "$AX-2-TYPE-OFF" lists payout types of two digits each: the eye roll is
// off for a type it names whole, and only for that type.
TEST_F(PostRun, EyeRollIsOffForTheListedPayoutTypesOnly) {
  const struct {
    std::string listed;
    bool off;
  } cases[] = {{"", false},       {"15", true},       {"[15]", true}, {"22 15 41", true},
               {"0115", true},    {"115", false},     {"151", false}, {"[1516]", true},
               {"[0151]", false}, {"[05][01]", false}};
  Helix helix;  // payout type 15
  helix.points = 5;
  write("HELIX.PAY", helix.text());
  for (const auto& c : cases) {
    ASSERT_EQ(read_config(testing::gcode_machine("$AX-2-TYPE-OFF=" + c.listed + "\n")), 0);
    std::filesystem::remove(path("HELIX.PRG"));
    answer_run("HELIX.PAY", "HELIX.PRG", 0.0);
    run(5);
    EXPECT_EQ(session.post.run.required_axes[4], c.off ? 0 : 1) << c.listed;
  }
}

// The eye roll on a machine that cannot show it: posted with no roll axis or
// one geared to 0, the program still places the eye and turns the mandrel
// by the eye's turn, and its roll axis, where written, stands at its offset.
// The same payout with a roll axis writes the fibre's lean out of the turned
// mandrel's X-Y plane, geared, on top of its offset.
TEST_F(PostRun, TheRollAxisShowsTheEyeLeanOnlyWhereTheMachineHasOne) {
  const struct {
    int type;
    std::string settings;
    double b_offset;
    double b_factor;  // degrees of the B axis a radian of roll; 0: no roll axis
    bool b_written;
  } cases[] = {
      {5, "$AX-STATUS-2=0\n$OFFSET-AX-2=12.5\n", 12.5, 0, false},
      {5, "$AX-STATUS-2=0\n", 0, 0, false},
      {5, "$GEARING-AX-2=0\n$OFFSET-AX-2=-7.25\n", -7.25, 0, true},
      {4, "$GEARING-AX-2=0\n", 0, 0, true},
      {5, "$GEARING-AX-2=0\n$OFFSET-AX-2=-0\n", 0, 0, true},
      {5, "$OFFSET-AX-2=3.5\n", 3.5, 57.29577951308232, true},
      {4, "$GEARING-AX-2=1.5\n", 0, 1.5 * 57.29577951308232, true},
  };
  Helix helix;
  helix.points = 30;
  helix.normal = true;
  write("HELIX.PAY", helix.text());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    ASSERT_EQ(read_config(testing::gcode_machine(c.settings)), 0);
    std::filesystem::remove(path("HELIX.PRG"));
    answer_run("HELIX.PAY", "HELIX.PRG", 3.0);
    run(c.type);
    ASSERT_TRUE(exists("HELIX.PRG"));

    // Each line's words as written: B may be left without a number.
    std::vector<std::map<char, std::string>> moves;
    std::map<char, std::string> start;
    for (const std::string& line : lines_of("HELIX.PRG")) {
      const auto texts = testing::nc_word_texts(line);
      ASSERT_TRUE(texts) << line;
      std::map<char, std::string> w(texts->begin(), texts->end());
      if (line.starts_with("G90"))
        start = w;
      else if (w.count('A'))
        moves.push_back(w);
    }
    ASSERT_EQ(static_cast<int>(moves.size()), helix.points - 1);
    ASSERT_FALSE(start.empty());
    const auto number = [](const std::map<char, std::string>& w, char letter) {
      return testing::read_double(w.at(letter));
    };

    const double f1 = 2.0 * 57.29577951308232;
    const double theta0 = -std::atan2(helix.eye(0)[2], helix.eye(0)[1]);
    std::map<char, double> at;
    for (const char axis : {'A', 'X', 'Y', 'Z'}) at[axis] = number(start, axis);
    double b = c.b_written ? number(start, 'B') : 0.0;
    for (int i = 0; i < helix.points; ++i) {
      if (i > 0) {
        const auto& move = moves[static_cast<std::size_t>(i - 1)];
        for (const char axis : {'A', 'X', 'Y', 'Z'}) at[axis] += number(move, axis);
        if (c.b_written) {
          b += number(move, 'B');
        } else {
          EXPECT_EQ(move.at('B'), "");
        }
      }
      const double theta = theta0 + (at['A'] - 10.0) / f1;
      const Vec3 turned{(at['X'] - 100.0) - 3.0, (at['Y'] + 20.0) - 10.0, at['Z'] - 5.0};
      const Vec3 eye = kinematics::rotate_about_x(turned, -theta);
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(eye[static_cast<std::size_t>(j)], helix.eye(i)[static_cast<std::size_t>(j)],
                    2e-3)
            << "point " << i;
      // The eye's turn puts it on +Y: -atan2(z, y) of the eye.
      EXPECT_NEAR(std::remainder(theta + std::atan2(helix.eye(i)[2], helix.eye(i)[1]),
                                 2 * std::numbers::pi),
                  0, 2e-5)
          << "point " << i;
      if (!c.b_written) continue;
      const Vec3 c0 = helix.fibre(i);
      const Vec3 e0 = helix.eye(i);
      const Vec3 d = kinematics::rotate_about_x({e0[0] - c0[0], e0[1] - c0[1], e0[2] - c0[2]},
                                                -std::atan2(e0[2], e0[1]));
      const double lean = std::atan2(std::fabs(d[2]), d[0]);
      EXPECT_NEAR(b, c.b_offset + c.b_factor * lean, 2e-3) << "point " << i;
    }
  }
}

// The fibre's lean out of the plane through the mandrel axis and the eye:
// the direction of point i turned so that its eye lies on +Y.
double helix_lean(const Helix& helix, int i) {
  const Vec3 c = helix.fibre(i);
  const Vec3 e = helix.eye(i);
  const Vec3 d =
      kinematics::rotate_about_x({e[0] - c[0], e[1] - c[1], e[2] - c[2]}, -std::atan2(e[2], e[1]));
  return std::atan2(std::fabs(d[2]), d[0]);
}

// A robot head (modes 1 and 2) turns the eye's position about the machine's
// Y axis by the roll: with the roll axis geared to 0 the roll is written
// nowhere, yet the carriage and the vertical axis still follow it. The eye
// turned onto +Y stands at (x, 75, 0); turned by the lean it is at
// (x cos lean, 75, -x sin lean).
TEST_F(PostRun, ARobotHeadTurnsTheEyeByTheRollWithTheRollAxisGearedToZero) {
  Helix helix;
  helix.points = 20;
  write("HELIX.PAY", helix.text());
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(read_config(testing::gcode_machine("$KUKA-MODE=" + std::to_string(mode) +
                                                 "\n$GEARING-AX-2=0\n")),
              0);
    std::filesystem::remove(path("HELIX.PRG"));
    answer_run("HELIX.PAY", "HELIX.PRG", 0.0);
    run(5);
    EXPECT_EQ(host.dialog_host.pending(), 0u);
    ASSERT_TRUE(exists("HELIX.PRG"));
    auto [at, moves] = program_words(lines_of("HELIX.PRG"));
    ASSERT_EQ(static_cast<int>(moves.size()), helix.points - 1);
    ASSERT_FALSE(at.empty());
    for (int i = 0; i < helix.points; ++i) {
      if (i > 0)
        for (const char axis : {'X', 'Y', 'Z', 'B'})
          at[axis] += moves[static_cast<std::size_t>(i - 1)].at(axis);
      const double x = helix.eye(i)[0];
      const double lean = helix_lean(helix, i);
      // Carriage offset 100, cross-feed offset -20 after the eye length 10,
      // vertical offset 5; the roll axis stands at its offset 0.
      EXPECT_NEAR(at['X'], 100 + x * std::cos(lean), 2e-3) << "point " << i;
      EXPECT_NEAR(at['Y'], 75 + 10 - 20, 2e-3) << "point " << i;
      EXPECT_NEAR(at['Z'], 5 - x * std::sin(lean), 2e-3) << "point " << i;
      EXPECT_EQ(at['B'], 0.0) << "point " << i;
    }
  }
}

// The kinematics table shows the roll and the surface normal of every point
// even on a machine that has no roll axis and never reads the normal: the
// roll is the fibre's lean, the normal the cylinder's (0, y/r, z/r), taken
// from the mandrel (the payout carries none).
TEST_F(PostRun, TheKinematicsTableShowsTheRollAndNormalWithoutARollAxis) {
  Helix helix;
  helix.points = 25;
  write("HELIX.PAY", helix.text());
  ASSERT_EQ(read_config(testing::gcode_machine("$AX-STATUS-2=0\n")), 0);
  session.post.kinematics.dump_kinematics = 1;
  answer_run("HELIX.PAY", "HELIX.PRG", 0.0);
  run(5);
  ASSERT_TRUE(exists("HELIX.PRG"));
  const std::vector<std::string> table = lines_of("dump.csv");
  ASSERT_EQ(static_cast<int>(table.size()), helix.points + 1);
  for (int i = 0; i < helix.points; ++i) {
    std::vector<double> fields;
    std::istringstream row(table[static_cast<std::size_t>(i + 1)]);
    for (std::string field; std::getline(row, field, ',');)
      if (!field.empty()) fields.push_back(testing::read_double(field));
    ASSERT_GE(fields.size(), 19u) << table[static_cast<std::size_t>(i + 1)];
    EXPECT_EQ(fields[0], i + 1);
    // Columns: index, three angles, machine, eye and contact points,
    // direction, normal.
    const Vec3 c = helix.fibre(i);
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(fields[static_cast<std::size_t>(10 + j)], c[static_cast<std::size_t>(j)], 6e-4)
          << "point " << i;
    EXPECT_NEAR(fields[2], helix_lean(helix, i), 6e-4) << "point " << i;
    const double r = std::hypot(c[1], c[2]);
    EXPECT_NEAR(fields[16], 0.0, 6e-6) << "point " << i;
    EXPECT_NEAR(fields[17], c[1] / r, 6e-6) << "point " << i;
    EXPECT_NEAR(fields[18], c[2] / r, 6e-6) << "point " << i;
  }
}

// The first box of a refused run, its first line and the rest.
std::pair<std::string, std::string> refusal(
    const std::vector<platform::fake::FakeDialogs::Box>& boxes) {
  if (boxes.empty()) return {};
  const std::string& text = boxes.front().text;
  const auto end = text.find('\n');
  if (end == std::string::npos) return {text, ""};
  return {text.substr(0, end), text.substr(end + 1)};
}

// A record that is not all plain numbers goes the general way, and its
// values take the transform's own check: on a machine that only turns the
// eye into its plane (no roll shown), a fibre point or direction that is not
// a number is refused at its point, while a finite one written by commas
// posts the very program of the plain file.
TEST_F(PostRun, ARecordNotOfPlainNumbersTakesTheTransformsCheck) {
  const std::string settings = "$AX-STATUS-2=0\n";
  Helix helix;
  helix.points = 8;
  std::size_t third_point = 0;
  const std::vector<std::string> lines = helix_lines(helix, third_point);
  const auto with_line1 = [&](const std::string& line1) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
      text += (i == third_point ? line1 : lines[i]) + "\n";
    return text;
  };
  std::istringstream numbers(lines[third_point]);
  std::vector<std::string> v(6);
  for (std::string& word : v) numbers >> word;
  const struct {
    const char* what;
    std::string line1;
    bool posted;
  } cases[] = {
      {"plain", lines[third_point], true},
      {"by commas", v[0] + "," + v[1] + "," + v[2] + "," + v[3] + "," + v[4] + "," + v[5], true},
      {"direction not a number", v[0] + " " + v[1] + " " + v[2] + " " + v[3] + " NaN " + v[5],
       false},
      {"fibre point not a number",
       "nan " + v[1] + " " + v[2] + " " + v[3] + " " + v[4] + " " + v[5], false},
      {"direction infinite", v[0] + " " + v[1] + " " + v[2] + " -Infinity " + v[4] + " " + v[5],
       false},
  };
  std::string plain_program;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(read_config(testing::gcode_machine(settings)), 0);
    write("HELIX.PAY", with_line1(c.line1));
    post_helix(c.posted);
    if (c.posted) {
      const std::string program = read_text(path("HELIX.PRG"));
      if (plain_program.empty()) plain_program = program;
      EXPECT_EQ(program, plain_program);
    }
  }
}

// A mesh mandrel may ask for its payout to be turned 45 degrees about Y for
// posting. A direction of plain numbers, finite as read, can overflow in that
// turn; the eye stays finite and the machine never reads the direction, so
// only a check of the turned values refuses it. Unturned it is posted.
TEST_F(PostRun, APlainDirectionThatOverflowsInThePayoutTurnIsRefused) {
  const std::string settings = "$AX-STATUS-2=0\n";
  Helix helix;
  helix.points = 8;
  helix.mandrel = "MESH.MND";
  std::size_t third_point = 0;
  std::vector<std::string> lines = helix_lines(helix, third_point);
  // x c - z s with c = s = sqrt(1/2) is about 2.4e308, past the largest double.
  std::istringstream numbers(lines[third_point]);
  std::string fibre[3];
  for (std::string& word : fibre) numbers >> word;
  lines[third_point] = fibre[0] + " " + fibre[1] + " " + fibre[2] + " 1.7e308 0 -1.7e308";
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  write("HELIX.PAY", text);
  const struct {
    int turn;
    bool posted;
  } cases[] = {{0, true}, {1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.turn);
    ASSERT_EQ(read_config(testing::gcode_machine(settings)), 0);
    write("MESH.MND", " FETXT\n$PAYTRANFORM=" + std::to_string(c.turn) +
                          "\n3 1 -1.0\n1 10 0 0\n2 0 10 0\n3 0 0 10\n0 1 2 3\n");
    post_helix(c.posted);
    EXPECT_EQ(session.mandrel.pay_transform_on, c.turn);
  }
}

// A point far enough out that its surface normal on a cone cannot be worked
// out (its length overflows) is refused, also on a machine that otherwise
// never reads the normal; on the cylinder the same payout has a normal.
TEST_F(PostRun, APointWhoseConeNormalOverflowsIsRefused) {
  const std::string cone =
      "XRDATA   (WYNDRA AXISYMMETRIC)\n     0\n     4\n    0.0    50.0   0     0.0\n"
      "   40.0    50.0   0     0.0\n   90.0    70.0   0     0.0\n  400.0    70.0   0     0.0\n"
      "     2\n  -20.0    80.0   0     0.0\n  420.0    80.0   0     0.0\n";
  const auto text = [](double scale) {
    std::string out = "    15 0 0 0 0 0 0\n TUBE.MND\n";
    out += format_values("(2I6,3F12.4)", {1, 36, 25.0, 6.25, 30.0}).value() + "\n";
    out += "$TOT-FIB-LEN=1200.0\n" + format_int("(I11)", 4).value() + "\n";
    for (int i = 0; i < 4; ++i) {
      const double phi = 0.15 * i;
      const Vec3 c{60.0 + 2 * i, scale * std::sin(phi), scale * std::cos(phi)};
      const Vec3 e{c[0] + 5, 1.5 * c[1], 1.5 * c[2]};
      const Vec3 d{5 / scale, 0.5 * std::sin(phi), 0.5 * std::cos(phi)};
      const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      std::ostringstream line;
      line.precision(17);
      for (const double v :
           {c[0], c[1], c[2], d[0] / l, d[1] / l, d[2] / l, 0.0, std::sin(phi), std::cos(phi)})
        line << ' ' << v;
      line << '\n';
      for (const double v : {e[0], e[1], e[2], l * scale, l * scale * i}) line << ' ' << v;
      out += line.str() + "\n";
    }
    return out;
  };
  const struct {
    double scale;
    std::string settings;
    int type;
  } cases[] = {{1e200, "", 5}, {1e200, "$AX-STATUS-2=0\n", 5}, {1e200, "", 1}, {1e200, "", 4}};
  write("TUBE.MND", cone);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    host.dialog_host.boxes.clear();
    write("HUGE.PAY", text(c.scale));
    ASSERT_EQ(read_config(testing::gcode_machine(c.settings)), 0);
    std::filesystem::remove(path("HUGE.PRG"));
    // Refused at the first point: no feed, summary or editor question follows.
    host.files.queue(path("HUGE.PAY"));
    host.files.queue(path("HUGE.PRG"));
    answer_value(0.0);
    run(c.type);
    EXPECT_EQ(host.dialog_host.pending(), 0u);
    EXPECT_FALSE(exists("HUGE.PRG"));
    ASSERT_FALSE(host.dialog_host.boxes.empty());
    EXPECT_EQ(host.dialog_host.boxes.front().text,
              "trans_all: payout point is not a number, aborted");
  }
  // At 1e100 the cone's cross vector has a squared length of about 1e400,
  // which overflows as well, but to a normal of zero length, not one that is
  // not a number: the point passes the transform, and its eye, 1.5e100 out,
  // is stopped by the cross-feed axis's output grid instead, as is one
  // 1.5e13 out, past the 2^52 thousandths a double holds on the grid. At 1e6
  // every square stays finite and the eye fits its grid: posted.
  const struct {
    double scale;
    bool posted;
  } inside[] = {{1e100, false}, {1e13, false}, {1e6, true}};
  for (const auto& c : inside) {
    SCOPED_TRACE(c.scale);
    host.dialog_host.boxes.clear();
    write("HUGE.PAY", text(c.scale));
    ASSERT_EQ(read_config(testing::gcode_machine(
                  "$AX-STATUS-2=0\n$FORMAT-AXIS-4=(F25.3)\n$FORMAT-AXIS-5=(F25.3)\n"
                  "$FORMAT-AXIS-6=(F25.3)\n")),
              0);
    std::filesystem::remove(path("HUGE.PRG"));
    if (c.posted) {
      answer_run("HUGE.PAY", "HUGE.PRG", 0.0);
    } else {
      host.files.queue(path("HUGE.PAY"));
      host.files.queue(path("HUGE.PRG"));
      answer_value(0.0);
    }
    run(5);
    EXPECT_EQ(host.dialog_host.pending(), 0u);
    for (const auto& box : host.dialog_host.boxes)
      EXPECT_NE(box.text, "trans_all: payout point is not a number, aborted");
    EXPECT_EQ(exists("HUGE.PRG"), c.posted);
    if (c.posted) {
      EXPECT_TRUE(host.dialog_host.boxes.empty());
      EXPECT_EQ(session.post.run.output_file_list, std::vector<std::string>{"HUGE.PRG"});
    } else {
      const auto [first, rest] = refusal(host.dialog_host.boxes);
      EXPECT_EQ(first, "NC axis value too large for its output grid, no NC program written");
      EXPECT_TRUE(rest.starts_with("axis Y, point 1, value ")) << rest;
    }
  }
}

// Whether the roll is worked out or left out, the machine position summary
// shows the same: a roll axis geared to 0 at an offset of -0, on a winding
// whose roll flips by half a turn (ANR15), is worked out for the sign of its
// zero; the twist fields, which always need the roll, give the reference.
TEST_F(PostRun, ARollAxisGearedToZeroShowsTheSameRangeAsOneWhoseRollIsWorkedOut) {
  Helix helix;
  helix.points = 45;
  helix.dphi = -0.4;
  helix.lag = -0.5;
  helix.turn_at = 20;
  helix.normal = true;
  helix.annotations = {{3, "ANR15"}, {25, "ANR06"}};
  write("HELIX.PAY", helix.text());
  const auto roll_range = [&](const std::string& settings) {
    host.window.canvas().clear();
    EXPECT_EQ(read_config(testing::gcode_machine(settings)), 0);
    std::filesystem::remove(path("HELIX.PRG"));
    answer_run("HELIX.PAY", "HELIX.PRG", 0.0);
    run(5);
    EXPECT_TRUE(exists("HELIX.PRG"));
    std::vector<std::string> rows;
    for (const auto& item : host.window.canvas().items())
      if (item.kind == platform::CanvasItem::Kind::text && item.text.starts_with("EYE ROTATION"))
        rows.push_back(item.text);
    return rows;
  };
  for (const std::string offset : {"-0", "0", "-1.5"}) {
    SCOPED_TRACE(offset);
    const std::string machine = "$GEARING-AX-2=0\n$OFFSET-AX-2=" + offset + "\n";
    const auto left_out = roll_range(machine);
    const auto worked_out =
        roll_range(machine + "$BLOCK-SPF-MIDDLE=(T@@TSW-1@@ U@@TSW-2@@ V@@TSW-3@@)\n");
    ASSERT_EQ(left_out.size(), 1u);
    EXPECT_EQ(left_out, worked_out);
  }
}

// A helix on the cylinder with its fibre and eye `scale` times further out,
// written with every digit.
std::string far_helix_text(double scale) {
  std::string out = "    15 0 0 0 0 0 0\n TUBE.MND\n";
  out += format_values("(2I6,3F12.4)", {1, 36, 25.0, 6.25, 30.0}).value() + "\n";
  out += "$TOT-FIB-LEN=1200.0\n" + format_int("(I11)", 4).value() + "\n";
  for (int i = 0; i < 4; ++i) {
    const double phi = 0.15 * i;
    const Vec3 c{60.0 + 2 * i, scale * 50 * std::sin(phi), scale * 50 * std::cos(phi)};
    const Vec3 e{c[0] + 5, scale * 75 * std::sin(phi + 0.3), scale * 75 * std::cos(phi + 0.3)};
    const Vec3 d{(e[0] - c[0]) / scale, (e[1] - c[1]) / scale, (e[2] - c[2]) / scale};
    const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    std::ostringstream line;
    line.precision(17);
    for (const double v : {c[0], c[1], c[2], d[0] / l, d[1] / l, d[2] / l}) line << ' ' << v;
    line << '\n';
    for (const double v : {e[0], e[1], e[2], l * scale, l * scale * i}) line << ' ' << v;
    out += line.str() + "\n";
  }
  return out;
}

// The payout's own feed mode ("$FEED-DEFAULT-MODE") is taken where it is 0
// to 4; one out of range, not a number included, leaves the mode as it was.
TEST_F(PostRun, APayoutsFeedModeIsTakenOnlyWhereItIsOne) {
  ASSERT_EQ(read_config(testing::gcode_machine()), 0);
  const struct {
    std::string text;
    int mode;
  } cases[] = {{"2", 2}, {"4.4", 4}, {"NaN", 3}, {"inf", 3}, {"9", 3}, {"-1", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Helix helix;
    helix.header_lines = "$FEED-DEFAULT-MODE=" + c.text + "\n";
    write("HELIX.PAY", helix.text());
    session.payout.feed_default_mode = 3;
    std::filesystem::remove(path("HELIX.PRG"));
    answer_run("HELIX.PAY", "HELIX.PRG", 0.0);
    run(5);
    EXPECT_TRUE(exists("HELIX.PRG"));
    EXPECT_EQ(session.payout.feed_default_mode, c.mode);
  }
}

// An axis value past what a double holds on its grid (2^52 steps), a move
// whose count of grid steps passes a signed 32-bit integer, or a value that
// is not a number, stops the run at the point that reaches it, naming the
// axis and the value or move that fails: no program, and nothing says one
// was written.
TEST_F(PostRun, AnAxisValueBeyondItsGridStopsTheRunNamingTheAxis) {
  const double kDegrees = 180 / std::numbers::pi;
  // A gearing that turns the mandrel 3,000,000 degrees from the first point
  // to the second: from -2,000,000 both positions fit, the move does not.
  const double wide_gearing = 3e6 / (0.15 * kDegrees);
  const struct {
    std::string name;
    std::string payout;
    std::string settings;
    std::string first;  // the message's first line
    std::string where;  // how its second line starts
    double move;        // the move the second line shows, where one fails
  } cases[] = {
      {"eye 1e200 out", far_helix_text(1e200), "",
       "NC axis value too large for its output grid, no NC program written",
       "axis Y, point 1, value ", 0},
      {"mandrel offset 1e13", Helix{}.text(), "$FORMAT-AXIS-1=(F25.3)\n$OFFSET-AX-1=1e13\n",
       "NC axis value too large for its output grid, no NC program written",
       "axis A, point 1, value 1", 0},
      {"carriage offset -5e12", Helix{}.text(), "$FORMAT-AXIS-4=(F25.3)\n$OFFSET-AX-4=-5e12\n",
       "NC axis value too large for its output grid, no NC program written",
       "axis X, point 1, value -49999", 0},
      {"carriage geared to infinity", Helix{}.text(), "$GEARING-AX-4=1e308\n",
       "NC axis value is not a number, no NC program written", "axis X, point 1, value ", 0},
      {"a move too wide", Helix{}.text(),
       "$FORMAT-AXIS-1=(F25.3)\n$OFFSET-AX-1=-2000000\n$GEARING-AX-1=" +
           testing::to_text(wide_gearing) + "\n",
       "NC axis move too large for its output grid, no NC program written",
       "axis A, point 2, move ", 0.15 * wide_gearing * kDegrees},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write("HELIX.PAY", c.payout);
    ASSERT_EQ(read_config(testing::gcode_machine(c.settings)), 0);
    std::filesystem::remove(path("HELIX.PRG"));
    host.dialog_host.boxes.clear();
    const std::size_t said = host.text.lines().size();
    host.files.queue(path("HELIX.PAY"));
    host.files.queue(path("HELIX.PRG"));
    answer_value(0.0);  // the datum
    if (c.where.find("point 1,") == std::string::npos)
      host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });  // feed
    run(5);
    EXPECT_EQ(host.dialog_host.pending(), 0u);
    EXPECT_EQ(host.dialog_host.boxes.size(), 1u);
    const auto [first, rest] = refusal(host.dialog_host.boxes);
    EXPECT_EQ(first, c.first);
    EXPECT_TRUE(rest.starts_with(c.where)) << rest;
    if (c.move != 0 && rest.starts_with(c.where)) {
      EXPECT_NEAR(testing::read_double(rest.substr(c.where.size())), c.move, 1e-3) << rest;
    }
    EXPECT_FALSE(exists("HELIX.PRG"));
    EXPECT_TRUE(session.post.run.output_file_list.empty());
    const auto lines = host.text.lines();
    for (std::size_t i = said; i < lines.size(); ++i)
      EXPECT_FALSE(lines[i].starts_with("NC program written")) << lines[i];
  }
}

// A later item of a control file starts with the mandrel turned on, the way
// it last turned, to the item's start angle: a turn that carries the mandrel
// past what its grid holds stops the run there, naming the axis, as a point
// of the item would; the item's own points are not needed to show it (the
// same payout again writes no points of its own).
TEST_F(PostRun, ALaterItemTurnedOnPastItsGridStopsTheRun) {
  // The grid holds 2^52 - 1 thousandths. The helix turns the mandrel (geared
  // 2) 670 degrees from its offset, 700 short of that; the second item starts
  // at the offset a whole turn (720) on, 20 past it.
  const double last = static_cast<double>((1LL << 52) - 1) / 1000;
  write("HELIX.PAY", Helix{}.text());
  write("TWICE.CTL", "2\n 1\nHELIX.PAY\n 1\nHELIX.PAY\n");
  ASSERT_EQ(read_config(testing::gcode_machine(
                "$FORMAT-AXIS-1=(F25.3)\n$OFFSET-AX-1=" + testing::to_text(last - 700) + "\n")),
            0);
  host.files.queue(path("TWICE.CTL"));
  host.files.queue(path("TWICE.PRG"));
  answer_value(0.0);                                                                // the datum
  host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });  // feed
  run(5);
  EXPECT_EQ(host.dialog_host.pending(), 0u);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  const auto [first, rest] = refusal(host.dialog_host.boxes);
  EXPECT_EQ(first, "NC axis value too large for its output grid, no NC program written");
  ASSERT_TRUE(rest.starts_with("axis A, point 1, value ")) << rest;
  EXPECT_NEAR(testing::read_double(rest.substr(23)), last + 20, 1e-3) << rest;
  EXPECT_FALSE(exists("TWICE.PRG"));
  EXPECT_TRUE(session.post.run.output_file_list.empty());
}

// The start move a template writes ("@@SPOS-INC-n@@") counts as a move: a
// roll axis far below its offset whose first position fits, but whose move
// from the offset does not, stops the run at the first point; the same
// machine without that field posts.
TEST_F(PostRun, AStartMoveBeyondItsGridStopsTheRunWhereATemplateWritesIt) {
  Helix helix;
  helix.points = 6;
  helix.normal = true;
  write("HELIX.PAY", helix.text());
  const std::string start_move = "$BLOCK-START-POSN=(S@@SPOS-INC-2@@)\n";
  // The roll at the first point, in degrees, as the start move writes it.
  ASSERT_EQ(read_config(testing::gcode_machine("$OFFSET-AX-2=0\n" + start_move)), 0);
  answer_run("HELIX.PAY", "HELIX.PRG", 0.0);
  run(5);
  ASSERT_TRUE(exists("HELIX.PRG"));
  double roll = 0;
  for (const std::string& line : lines_of("HELIX.PRG"))
    if (line.starts_with("(S")) roll = testing::read_double(line.substr(2));
  ASSERT_GT(std::fabs(roll), 1.0);
  // Geared so that the first point stands 3,000,000 degrees from the offset,
  // which is 2,000,000 the other way: the position fits, the move does not.
  const double gearing = 3e6 / std::fabs(roll);
  const std::string offset = roll > 0 ? "-2000000" : "2000000";
  const std::string machine = "$FORMAT-AXIS-2=(F25.3)\n$GEARING-AX-2=" + testing::to_text(gearing) +
                              "\n$OFFSET-AX-2=" + offset + "\n";
  for (const bool written : {true, false}) {
    SCOPED_TRACE(written);
    ASSERT_EQ(read_config(testing::gcode_machine(machine + (written ? start_move : ""))), 0);
    std::filesystem::remove(path("HELIX.PRG"));
    host.dialog_host.boxes.clear();
    if (written) {
      host.files.queue(path("HELIX.PAY"));
      host.files.queue(path("HELIX.PRG"));
      answer_value(0.0);
    } else {
      answer_run("HELIX.PAY", "HELIX.PRG", 0.0);
    }
    run(5);
    EXPECT_EQ(host.dialog_host.pending(), 0u);
    EXPECT_EQ(exists("HELIX.PRG"), !written);
    if (!written) continue;
    ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
    const auto [first, rest] = refusal(host.dialog_host.boxes);
    EXPECT_EQ(first, "NC axis start move too large for its output grid, no NC program written");
    const std::string where = "axis B, point 1, move ";
    ASSERT_TRUE(rest.starts_with(where)) << rest;
    // The roll was read to the thousandth: the move is 3e6 within that share.
    EXPECT_NEAR(std::fabs(testing::read_double(rest.substr(where.size()))), 3e6,
                3e6 * 5e-4 / std::fabs(roll))
        << rest;
    EXPECT_TRUE(session.post.run.output_file_list.empty());
  }
}

// A mandrel axis in degrees at and past the ends of a 32-bit count of
// thousandths (a long winding's mandrel passes them after some 6,000 turns)
// is written to the last digit, its start as typed and every move summing
// to the geared turn.
TEST_F(PostRun, AMandrelAxisFarOutIsWrittenToTheLastDigit) {
  const double kDegrees = 180 / std::numbers::pi;
  const struct {
    std::string offset;  // as the configuration gives it, and as the start writes it
    double dphi;         // towards the middle of the range
  } cases[] = {
      {"2147483.647", -0.15},  {"-2147483.647", 0.15},
      {"-2147483.648", 0.15},  {"2147483.648", -0.15},
      {"-2147483.649", 0.15},  {"2147483.000", 0.15},  // past 2^31 thousandths within the run
      {"-3000000.250", -0.15}, {"2147000.250", -0.15},
      {"-1000000.125", 0.15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    Helix helix;
    helix.dphi = c.dphi;
    write("HELIX.PAY", helix.text());
    ASSERT_EQ(read_config(testing::gcode_machine(
                  "$FORMAT-AXIS-1=(F25.3)\n$OFFSET-AX-1=" + c.offset + "\n")),
              0);
    std::filesystem::remove(path("HELIX.PRG"));
    answer_run("HELIX.PAY", "HELIX.PRG", 0.0);
    run(5);
    EXPECT_EQ(host.dialog_host.pending(), 0u);
    ASSERT_TRUE(exists("HELIX.PRG"));
    std::string start_text;
    std::vector<double> moves;
    for (const std::string& line : lines_of("HELIX.PRG")) {
      const auto texts = testing::nc_word_texts(line);
      ASSERT_TRUE(texts) << line;
      for (const auto& [letter, text] : *texts) {
        if (letter != 'A') continue;
        if (line.starts_with("G90"))
          start_text = text;
        else
          moves.push_back(testing::read_double(text));
      }
    }
    EXPECT_EQ(start_text, c.offset);
    ASSERT_EQ(static_cast<int>(moves.size()), helix.points - 1);
    // Point i stands i dphi turned from the first, geared 2:1, in degrees;
    // each written position within half a step of it.
    double at = 0;
    for (int i = 1; i < helix.points; ++i) {
      at += moves[static_cast<std::size_t>(i - 1)];
      EXPECT_NEAR(at, i * c.dphi * 2 * kDegrees, 5.1e-4) << "point " << i;
    }
  }
}

// A direction too large to turn into the machine's plane, (0, 1.7e308,
// 1.7e308) at the second point, gives a roll, yaw or eye that is not a number
// on the machines whose roll, yaw or eye crosses the direction: the run stops
// as for any point that is not a number, with no program.
TEST_F(PostRun, AHugeDirectionIsRefusedWhereTheRollOrYawCrossesIt) {
  Helix helix;
  helix.points = 6;
  helix.normal = true;
  std::string text = helix.text();
  // The point records follow the count; each point is two lines.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::size_t first_point = lines.size() - 2 * static_cast<std::size_t>(helix.points);
  const Vec3 c = helix.fibre(1);
  std::ostringstream huge;
  huge.precision(17);
  for (const double v :
       {c[0], c[1], c[2], 0.0, 1.7e308, 1.7e308, 0.0, std::sin(helix.dphi), std::cos(helix.dphi)})
    huge << ' ' << v;
  lines[first_point + 2] = huge.str();
  text.clear();
  for (const std::string& line : lines) text += line + "\n";
  write("HELIX.PAY", text);
  // Types 2, 11 and 15 place the eye by their own transforms, which refuse
  // it by their own names.
  const struct {
    int type;
    std::string refused_by;
  } cases[] = {{3, "trans_all"},
               {6, "trans_all"},
               {7, "trans_all"},
               {13, "trans_all"},
               {14, "trans_all"},
               {16, "trans_all"},
               {2, "payout_eye_angles"},
               {11, "payout_eye_transform"},
               {15, "payout_eye_transform"}};
  for (const auto& [type, refused_by] : cases) {
    SCOPED_TRACE(type);
    ASSERT_EQ(read_config(testing::gcode_machine()), 0);
    std::filesystem::remove(path("HELIX.PRG"));
    host.dialog_host.boxes.clear();
    host.files.queue(path("HELIX.PAY"));
    host.files.queue(path("HELIX.PRG"));
    // The datum takes 0 and the transform angle of types 6 and 7 30 degrees;
    // a feed dialog would mean a point was posted, and is cancelled.
    while (host.dialog_host.pending() < 6)
      host.dialog_host.queue([](platform::Dialog& d) {
        if (!d.find(testing::kValueEntry)) return d.end(platform::id_cancel);
        const bool angle =
            d.find(1037) && d.find(1037)->caption.find("transform angle") != std::string::npos;
        d.user_set_text(testing::kValueEntry, angle ? "30" : "0");
        d.user_click(platform::id_ok);
      });
    run(type);
    ASSERT_FALSE(host.dialog_host.boxes.empty());
    EXPECT_EQ(host.dialog_host.boxes.front().text,
              refused_by + ": payout point is not a number, aborted");
    EXPECT_FALSE(exists("HELIX.PRG"));
    EXPECT_TRUE(session.post.run.output_file_list.empty());
  }
}

// A counter field steps on by its nine-digit step at every middle block: a
// long run takes it past either end of the range of int, and every block
// writes its true count.
TEST_F(PostRun, ACounterPastTheIntegerRangeWritesItsTrueCount) {
  const struct {
    long long start;
    long long step;
  } cases[] = {{999'999'999, 999'999'998}, {-999'999'999, -999'999'998}};
  const Helix helix;
  write("HELIX.PAY", helix.text());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    ASSERT_EQ(read_config(testing::gcode_machine("$K1-START=" + std::to_string(c.start) +
                                                 "\n$K1-STEP=" + std::to_string(c.step) +
                                                 "\n$BLOCK-SPF-MIDDLE=(K@@K1-VALUE@@@@K1++@@)\n")),
              0);
    std::filesystem::remove(path("HELIX.PRG"));
    answer_run("HELIX.PAY", "HELIX.PRG", 0.0);
    run(5);
    EXPECT_EQ(host.dialog_host.pending(), 0u);
    std::vector<long long> counts;
    for (const std::string& line : lines_of("HELIX.PRG"))
      if (line.starts_with("(K")) counts.push_back(std::stoll(line.substr(2, line.size() - 3)));
    // Every point but the first, which opens the sub program, and the last;
    // a line steps its counter before it shows it.
    ASSERT_EQ(static_cast<int>(counts.size()), helix.points - 3);
    for (std::size_t j = 0; j < counts.size(); ++j)
      EXPECT_EQ(counts[j], c.start + static_cast<long long>(j + 1) * c.step) << "block " << j;
    if (c.step > 0)
      EXPECT_GT(counts.back(), 2147483647LL);
    else
      EXPECT_LT(counts.back(), -2147483648LL);
  }
}

}  // namespace
}  // namespace wyndra
