// The MCL converter: records one by one against the lines they must give,
// the feed worked out independently, and whole commands through the
// scripted host against golden part programs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../support/choice_buttons.h"
#include "../support/numbers.h"
#include "post/mcl/mcl_records.h"
#include "post/post_commands.h"
#include "post_fixture.h"

namespace wyndra::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

class MclTest : public PostFixture {
 protected:
  MclTest() { command.points = std::make_unique<MclPoint[]>(kMclPointCapacity); }

  // The part-program lines of MCL lines fed one after another.
  std::string convert(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
      ++file.line_number;
      last_result = convert_mcl_record(session, command, file, line, out);
    }
    return out;
  }
  // Metric, D 100 and v 1, a BEGIN at the origin already converted.
  void start_at_origin() { convert({"PA DIAMETER 100", "PA FIB_PAYOUT 1", "BEGIN 0 0 0 0"}); }
  bool text_window_has(const std::string& text) const {
    for (const std::string& line : host.text.lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  void answer(int button) {
    host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
  }
  // Runs the command: the inch and list questions, then the files chosen.
  void run_command(bool inch, std::optional<std::string> list,
                   const std::vector<std::string>& chosen = {}) {
    answer(inch ? testing::kYesButton : testing::kNoButton);
    answer(list ? testing::kYesButton : testing::kNoButton);
    if (list) host.files.queue(path(*list));
    for (const std::string& name : chosen) host.files.queue(path(name));
    host.files.queue(std::nullopt);
    mcl_to_mpf(session);
    EXPECT_TRUE(host.dialog_host.faults.empty());
  }

  MclCommandState command;
  MclFileState file;
  MclRecordResult last_result = MclRecordResult::converted;
};

struct RecordCase {
  std::string line;
  std::string lines;
};

// Records that set nothing the feed depends on.
TEST_F(MclTest, RecordsGiveTheirLines) {
  const RecordCase cases[] = {
      {"MESSAGE Layer 1", "MSG(\" Layer 1\")\n"},
      {"TAG first layer  ", ";TAG first layer\n"},
      {"STOP", "M00 ; STOP\n"},
      {"STOPPED here", "M00 ; STOP\n"},
      {"PARAM 3", ";PARAM 3\n"},
      {"PA TENSION 20", ";PA TENSION 20\n"},
      {"SPD 50", ";R200=.500 ; SPD 50\n"},
      {"SPD", ";R200=1.000 ; SPD\n"},
      {"CC 1 20", "R4 = 1 ; init circuit counter\nR5 = 20 ; number of circuits\nWHILE R4 <= R5\n"},
      {"CC 1,20", "R4 = 1 ; init circuit counter\nR5 = 20 ; number of circuits\nWHILE R4 <= R5\n"},
      {"EOC",
       "  MSG(\"Completed Circuits = \" <<R4 <<\" \" <<\"Total Circuits =\" <<R5)\n"
       "  R4 = R4+1 ; update circuit counter\nENDWHILE\n \n"},
      {"dp 10 100 0 0", ";dp 10 100 0 0\n"},
      {"begin 0 0 0 0", ";begin 0 0 0 0\n"},
      {"G01 X5", ";G01 X5\n"},
      {"     ", ""},
      {"", ""},
      {"TAG a\rG01 X999", ";TAG a G01 X999\n"},
  };
  for (const RecordCase& c : cases) {
    file = MclFileState{};
    EXPECT_EQ(convert({c.line}), c.lines) << c.line;
  }
}

TEST_F(MclTest, PaRecordsSetDiameterAndSpeedInMillimetres) {
  command.length_factor = 25.4;
  convert({"PA DIAMETER 4", "PA FIB_PAYOUT 2"});
  EXPECT_DOUBLE_EQ(command.diameter, 101.6);
  EXPECT_DOUBLE_EQ(command.payout_speed, 50.8);
  command.length_factor = 1.0;
  convert({"PA DIAMETER 4", "PA DIAMETER four"});
  EXPECT_DOUBLE_EQ(command.diameter, 1.0);
  EXPECT_TRUE(text_window_has("***error*** reading DIAMETER"));
  convert({"PA FIB_PAYOUT ?"});
  EXPECT_DOUBLE_EQ(command.payout_speed, 1.0);
  EXPECT_TRUE(text_window_has("***error*** reading FIB_PAYOUT speed"));
}

// F = |step| / (P / 60 v k), P the fibre path over the mandrel surface.
double independent_feed(double d, double v, double k, double rotation, double carriage,
                        double cross, double eye) {
  const double arc = 3.14159265358979 * d * rotation / 360.0;
  const double minutes = std::hypot(arc, carriage) / (v * k * 60);
  return std::sqrt(rotation * rotation + carriage * carriage + cross * cross + eye * eye) / minutes;
}

TEST_F(MclTest, DpStepGivesFeedFromPayoutSpeedAndDiameter) {
  start_at_origin();
  EXPECT_EQ(convert({"DP 10 100 0 0"}), "  F 60. X 10.0000000 Y 100.0000 Z .0000 U .0000\n");
  EXPECT_NEAR(file.last_feed, 60.07, 0.005);
  EXPECT_NEAR(file.last_feed, independent_feed(100, 1, 1, 10, 100, 0, 0), 1e-9);

  // Positions of carriage, cross-feed and eye become steps; the rotation is the step.
  EXPECT_EQ(convert({"DP(10,150,50,0)"}), convert({"DP 10 200 100 0"}));
  EXPECT_NEAR(file.last_feed, independent_feed(100, 1, 1, 10, 50, 50, 0), 1e-9);

  // SPD 50 halves the feed of the following steps.
  convert({"SPD 50", "DP 10 300 100 0"});
  EXPECT_NEAR(file.last_feed, independent_feed(100, 1, 1, 10, 100, 0, 0) / 2, 1e-9);
}

TEST_F(MclTest, InchConversionScalesLinearAxesOnly) {
  command.length_factor = 25.4;
  const std::string begin = convert({"PA DIAMETER 4", "PA FIB_PAYOUT 2", "BEGIN 5 1 2 3"});
  EXPECT_THAT(begin, HasSubstr("  F 1000. X 5.0000000 Y 25.4000 Z 50.8000 U 3.0000\n"));
  EXPECT_EQ(convert({"DP 90 2 2 3"}).substr(0, 4), "  F ");
  EXPECT_NEAR(file.last_feed, independent_feed(101.6, 50.8, 1, 90, 25.4, 0, 0), 1e-9);
}

TEST_F(MclTest, BeginCarriesTheLastFeed) {
  convert({"PA DIAMETER 100", "PA FIB_PAYOUT 1"});
  EXPECT_EQ(convert({"BEGIN 1 2 3 4"}),
            "G90 ; start position\n  F 1000. X 1.0000000 Y 2.0000 Z 3.0000 U 4.0000\n"
            "M00 ; pause\nG01 G641 ADIS=50 G91 G94\n");
  convert({"DP 10 102 3 4"});
  EXPECT_THAT(convert({"BEGIN(0,0,0,0)"}), HasSubstr("  F 60. X .0000000"));
  EXPECT_EQ(command.point_count, 1);
}

// Records whose step has no defined feed, or no previous point, or values
// that do not read: a message, and a comment or the previous feed.
TEST_F(MclTest, StepsWithoutFeedNeverWriteInfiniteOrZeroFeeds) {
  EXPECT_EQ(convert({"PA DIAMETER 100", "PA FIB_PAYOUT 1", "DP 10 100 0 0"}),
            ";PA DIAMETER 100\n;PA FIB_PAYOUT 1\n;DP 10 100 0 0\n");
  EXPECT_TRUE(text_window_has("no previous point"));

  MclTest::command = MclCommandState{};
  command.points = std::make_unique<MclPoint[]>(kMclPointCapacity);
  EXPECT_THAT(convert({"BEGIN 0 0 0 0", "DP 10 100 0 0"}),
              ::testing::EndsWith("G94\n;DP 10 100 0 0\n"));
  EXPECT_TRUE(text_window_has("has no feed"));

  convert({"PA DIAMETER 100", "PA FIB_PAYOUT 1", "DP 10 100 0 0"});
  const std::vector<std::vector<std::string>> no_feed = {
      {"DP 0 100 5 0"},                      // no rotation, no carriage travel
      {"PA FIB_PAYOUT 0", "DP 10 200 0 0"},  // payout speed 0
      {"PA FIB_PAYOUT 1", "SPD 0", "DP 10 300 0 0"},
      {"SPD -50", "DP 10 400 0 0"},
  };
  for (const auto& lines : no_feed) {
    const std::string out = convert(lines);
    EXPECT_THAT(out, HasSubstr("  F 60. X ")) << lines.back();
    EXPECT_THAT(out, Not(HasSubstr("nf"))) << lines.back();
    EXPECT_THAT(out, Not(HasSubstr("NaN"))) << lines.back();
  }
  EXPECT_DOUBLE_EQ(file.last_feed, independent_feed(100, 1, 1, 10, 100, 0, 0));

  const std::string unreadable[] = {"DP 10 100", "DP 1 2 3 x",   "BEGIN 1 2",
                                    "CC(1,20)",  "DP 1 2 3 Inf", "CC 1"};
  for (const std::string& line : unreadable) {
    EXPECT_EQ(convert({line}), ";" + line + "\n") << line;
    EXPECT_TRUE(text_window_has("cannot be read")) << line;
  }
}

TEST_F(MclTest, TableFullStopsAtThe5000thPoint) {
  start_at_origin();
  std::string out;
  for (int i = 1; i < kMclPointCapacity; ++i) {
    file.line_number = i;
    ASSERT_EQ(convert_mcl_record(session, command, file, "DP 1 " + std::to_string(i) + " 0 0", out),
              MclRecordResult::converted);
  }
  EXPECT_EQ(convert({"DP 1 5000 0 0"}), "");
  EXPECT_EQ(last_result, MclRecordResult::stop);
  EXPECT_TRUE(text_window_has("more than 4999 DP points"));
  // A BEGIN starts the table again.
  convert({"BEGIN 0 0 0 0", "DP 1 1 0 0"});
  EXPECT_EQ(last_result, MclRecordResult::converted);
}

// ---- the command ----

// Every point line's feed is a finite number above 0.
bool feeds_are_positive(const std::string& program) {
  std::istringstream in(program);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("  F ")) continue;
    char* end = nullptr;
    const double feed = std::strtod(line.c_str() + 4, &end);
    if (end == line.c_str() + 4 || !std::isfinite(feed) || feed <= 0) return false;
  }
  return true;
}

// The words of every point line: F, X, Y, Z and U, each finite and within
// nine digits before the decimal point, which a controller can take.
bool words_fit(const std::string& program) {
  std::istringstream in(program);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("  F ")) continue;
    std::istringstream words(line);
    std::string address;
    std::string number;
    int count = 0;
    while (words >> address >> number) {
      const double value = std::strtod(number.c_str(), nullptr);
      if (!std::isfinite(value) || std::abs(value) >= 1e9) return false;
      ++count;
    }
    if (count != 5) return false;
  }
  return true;
}

// A value or a step beyond what a word holds, or a feed that does not fit
// its word, refuses its record: a message, the line as a comment, and the
// point table as before, so that the next step runs from the last point
// written.
TEST_F(MclTest, RecordsWhoseWordsDoNotFitAreRefused) {
  struct Case {
    std::vector<std::string> before;  // after a BEGIN at the origin, D 100, v 1
    std::string line;
    std::string message;
  } cases[] = {
      {{}, "BEGIN 0 1e308 0 0", "BEGIN values do not fit"},
      {{}, "BEGIN 0 0 0 -1e9", "BEGIN values do not fit"},
      {{}, "DP 10 1e308 0 0", "DP step does not fit"},
      {{"DP 10 9e8 0 0"}, "DP 10 -9e8 0 0", "DP step does not fit"},
      {{}, "DP 1e10 0 0 0", "DP step does not fit"},
      {{}, "DP 0 0 0 1e300", "DP step does not fit"},
      {{"PA FIB_PAYOUT 1e8"}, "DP 0 0.001 0 100", "DP feed does not fit"},
      {{}, "SPD 1e300", "SPD percentage does not fit"},
      {{}, "PA DIAMETER 1e50", "DIAMETER does not fit"},
      {{}, "PA FIB_PAYOUT -Inf", "FIB_PAYOUT speed does not fit"},
      // Below the limit, but rounded to ten digits in the text written.
      {{}, "BEGIN 0 999999999.99996 0 0", "BEGIN values do not fit"},
      {{}, "DP 0 0 -999999999.99996 0", "DP step does not fit"},
      {{"PA FIB_PAYOUT 16666666.6666666"}, "DP 0 100 0 0", "DP feed does not fit"},
      {{}, "SPD 99999999999.99996", "SPD percentage does not fit"},
  };
  for (const Case& c : cases) {
    command = MclCommandState{};
    command.points = std::make_unique<MclPoint[]>(kMclPointCapacity);
    file = MclFileState{};
    host.text = {};
    start_at_origin();
    convert(c.before);
    const int points = command.point_count;
    const std::string out = convert({c.line});
    EXPECT_THAT(out, HasSubstr(";" + c.line + "\n")) << c.line;
    EXPECT_TRUE(text_window_has(c.message)) << c.line;
    EXPECT_EQ(command.point_count, points) << c.line;
    // The next step runs from the last point written, at a feed that fits.
    const std::string next = convert({"DP 10 100 0 0"});
    EXPECT_TRUE(words_fit(out + next)) << c.line << "\n" << out << next;
    EXPECT_TRUE(feeds_are_positive(out + next)) << c.line;
    EXPECT_EQ(last_result, MclRecordResult::converted) << c.line;
    // The refusal names its cause, not a missing fibre travel.
    EXPECT_FALSE(text_window_has("the previous feed is kept")) << c.line;
  }
}

// A feed that would round to 0 stalls a controller: the smallest feed the
// word can hold, F 1., with a warning naming the record.
TEST_F(MclTest, FeedsBelowHalfAreWrittenAsTheSmallestFeed) {
  struct Case {
    const char* speed;
    const char* feed;
    bool warned;
  } cases[] = {
      {"PA FIB_PAYOUT 0.001", "F 1.", true},  // 0.060
      {"PA FIB_PAYOUT 0.008", "F 1.", true},  // 0.481
      {"PA FIB_PAYOUT 0.01", "F 1.", false},  // 0.601
      {"PA FIB_PAYOUT 0.1", "F 6.", false},   // 6.007
  };
  for (const Case& c : cases) {
    file = MclFileState{};
    host.text = {};
    start_at_origin();
    convert({c.speed});
    const double expected = independent_feed(
        100, testing::read_double(std::string(c.speed).substr(14)), 1, 10, 100, 0, 0);
    file.line_number = 41;
    const std::string out = convert({"DP 10 100 0 0"});
    EXPECT_EQ(out, "  " + std::string(c.feed) + " X 10.0000000 Y 100.0000 Z .0000 U .0000\n")
        << c.speed << " feed " << expected;
    EXPECT_EQ(text_window_has("MCL line 42: DP feed rounds to 0, written as F 1."), c.warned)
        << c.speed;
    // A start position after it carries the feed written.
    EXPECT_THAT(convert({"BEGIN 0 0 0 0"}), HasSubstr("  " + std::string(c.feed) + " X .0000000"))
        << c.speed;
  }
}

// F0.0 rounds a half to even: a feed of exactly 0.5 would be written "F 0.".
TEST_F(MclTest, FeedOfAHalfIsWrittenAsTheSmallestFeed) {
  struct Case {
    double speed;
    std::string step;
    double rotation, carriage;
  } cases[] = {
      {0.008333333333333333, "DP 0 100 0 0", 0, 100},
      // The speed that makes a step with rotation come out at half a unit.
      {0.5 / independent_feed(100, 1, 1, 10, 100, 0, 0), "DP 10 100 0 0", 10, 100},
  };
  for (const Case& c : cases) {
    file = MclFileState{};
    host.text = {};
    char speed[32];
    const char* speed_end = std::to_chars(speed, speed + sizeof speed, c.speed).ptr;
    convert({"PA DIAMETER 100",
             "PA FIB_PAYOUT " + std::string(speed, static_cast<std::size_t>(speed_end - speed)),
             "BEGIN 0 0 0 0"});
    const double expected = independent_feed(100, c.speed, 1, c.rotation, c.carriage, 0, 0);
    ASSERT_NEAR(expected, 0.5, 1e-12) << c.step;
    file.line_number = 9;
    const std::string out = convert({c.step});
    EXPECT_THAT(out, HasSubstr("  F 1. X ")) << c.step << " feed " << expected;
    EXPECT_THAT(out, Not(HasSubstr("F 0."))) << c.step;
    if (expected <= 0.5) {
      EXPECT_TRUE(text_window_has("MCL line 10: DP feed rounds to 0, written as F 1.")) << c.step;
    }
  }
}

TEST_F(MclTest, GoldenPartProgramsOfTwoFixtures) {
  for (const char* name : {"helix1", "inch2"}) {
    write(std::string(name) + ".mcl", read_text(fixture("mcl/" + std::string(name) + ".mcl")));
  }
  run_command(false, std::nullopt, {"helix1.mcl"});
  run_command(true, std::nullopt, {"inch2.mcl"});
  EXPECT_EQ(read_text(path("helix1.MPF")), read_text(fixture("mcl/helix1.MPF")));
  EXPECT_EQ(read_text(path("inch2.MPF")), read_text(fixture("mcl/inch2.MPF")));
  const auto lines = host.text.lines();
  EXPECT_THAT(lines, Contains(std::string(36, '/')));
  EXPECT_THAT(lines, Contains("Creating file: helix1.MPF"));
  EXPECT_THAT(lines, Contains("MCL file conversion finished"));
}

TEST_F(MclTest, SingleModeConvertsUntilCancelAndKeepsPointsAndPaValues) {
  write("a.mcl", "PA DIAMETER 100\nPA FIB_PAYOUT 1\nBEGIN 0 0 0 0\n");
  write("NOEXT", "DP 10 100 0 0\n");
  run_command(false, std::nullopt, {"a.mcl", "NOEXT"});
  EXPECT_EQ(host.files.requests.size(), 3u);
  ASSERT_FALSE(host.files.requests[0].filters.empty());
  EXPECT_EQ(host.files.requests[0].filters[0].caption, "Entec MCL format File");
  EXPECT_THAT(read_text(path("NOEXT.MPF")), HasSubstr(";%_N_NOEXT_MPF\n"));
  // The second file goes on from the first file's BEGIN, with its D and v.
  EXPECT_THAT(read_text(path("NOEXT.MPF")), HasSubstr("  F 60. X 10.0000000 Y 100.0000"));
}

TEST_F(MclTest, ListModeRefusesPathsRepeatedOutputsAndStopsAtAnUnopenableFile) {
  write("a.b.mcl", "STOP\n");
  write("a.c.mcl", "TAG second\n");
  write("x.mcl", "STOP\n");
  write("list.txt", "a.b.mcl\n../x.mcl\na.c.mcl\nmissing.mcl\nx.mcl\n");
  write("a.MPF", "old");
  run_command(false, "list.txt");
  EXPECT_THAT(read_text(path("a.MPF")), HasSubstr("M00 ; STOP"));
  EXPECT_THAT(read_text(path("a.MPF")), Not(HasSubstr("second")));
  EXPECT_TRUE(text_window_has("not a bare name"));
  EXPECT_TRUE(text_window_has("has been written from an earlier MCL file, a.c.mcl"));
  EXPECT_TRUE(text_window_has("error openening mcl file"));
  // The command ended at missing.mcl, before x.mcl.
  EXPECT_FALSE(std::filesystem::exists(path("x.MPF")));
  EXPECT_TRUE(host.files.requests.size() == 1u);
}

TEST_F(MclTest, OutputThatWouldReplaceItsInputIsRefused) {
  write("p.MPF", "STOP\n");
  write("list.txt", "p.MPF\n");
  run_command(false, "list.txt");
  EXPECT_EQ(read_text(path("p.MPF")), "STOP\n");
  EXPECT_TRUE(text_window_has("would replace its input"));
}

// Each bad MCL program is converted with its message; no feed is infinite,
// undefined or zero.
TEST_F(MclTest, BadProgramsGiveTheirMessages) {
  const std::map<std::string, std::string> expected = {
      {"begin_letter_in_value.mcl", "BEGIN values cannot be read"},
      {"cc_with_parentheses.mcl", "CC values cannot be read"},
      {"ctrl_char_in_message.mcl", "control character"},
      {"dp_before_any_begin.mcl", "has no previous point"},
      {"dp_before_pa_records.mcl", "has no feed"},
      {"dp_repeats_last_point.mcl", "the previous feed is kept"},
      {"dp_values_missing.mcl", "DP values cannot be read"},
      {"dp_value_not_finite.mcl", "DP values cannot be read"},
      {"fib_payout_speed_zero.mcl", "the previous feed is kept"},
      {"pa_diameter_unreadable.mcl", "***error*** reading DIAMETER"},
      {"pa_payout_unreadable.mcl", "***error*** reading FIB_PAYOUT speed"},
      {"spd_zero.mcl", "the previous feed is kept"},
      {"begin_value_too_long.mcl", "BEGIN values do not fit"},
      {"dp_step_overflows.mcl", "DP step does not fit"},
      {"dp_feed_too_large.mcl", "DP feed does not fit"},
      {"pa_diameter_too_large.mcl", "DIAMETER does not fit"},
      {"feed_rounds_to_zero.mcl", "written as F 1."},
      {"feed_of_a_half.mcl", "written as F 1."},
      {"dp_step_rounds_up.mcl", "DP step does not fit"},
      {"spd_too_large.mcl", "SPD percentage does not fit"},
  };
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fixture("mcl/bad"))) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ASSERT_TRUE(expected.contains(name)) << "no message expected for this file";
    ++seen;
    write(name, read_text(entry.path().string()));
    host.text = {};
    run_command(false, std::nullopt, {name});
    EXPECT_TRUE(text_window_has(expected.at(name)));
    const std::string out = read_text(path(name.substr(0, name.find('.')) + ".MPF"));
    EXPECT_THAT(out, HasSubstr("M30\n"));
    EXPECT_TRUE(feeds_are_positive(out));
    EXPECT_TRUE(words_fit(out));
  }
  EXPECT_EQ(seen, static_cast<int>(expected.size()));
}

TEST_F(MclTest, ListFileNotChosenFallsBackToSingleMode) {
  write("s.mcl", "STOP\n");
  answer(testing::kNoButton);
  answer(testing::kYesButton);
  host.files.queue(std::nullopt);  // the list file
  host.files.queue(path("s.mcl"));
  host.files.queue(std::nullopt);
  mcl_to_mpf(session);
  EXPECT_TRUE(std::filesystem::exists(path("s.MPF")));
}

}  // namespace
}  // namespace wyndra::testing
