/*
 * Runs payout_file_check on payout files built in memory and compares the lines and boxes it puts
 * out. The helper check starts a program in a scratch folder, writes the file there, runs the
 * check and returns the output with the count of header variables. The cases go from a good file
 * through faults in the header and in a point record to the sizes at which the lists are full.
 */
#include "post/payout_file_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/started_program.h"

namespace wyndra {
namespace {

using testing::ScratchFolder;
using testing::StartedProgram;

const std::string kHeader =
    "    15 0 1 1 1 1 1\n"
    " PIPE.MND\n"
    "     2    36  0.250000E+02  0.625000E+01  0.360000E+03\n"
    "$BAND-PAT-NO=7\n"
    "$PAY-VERSION=9.31\n";

const std::string kPoint =
    " -3.25 0.0 50.0 0.6 0.8 0.0\n"
    " -0.32500E+01  0.00000E+00  0.75000E+02  0.25000E+02  0.00000E+00\n";

// The count line always agrees with the points written. Annotations go between that line and the
// first point.
std::string payout_with(int points, int annotations_before_first = 0) {
  std::string text = kHeader + "          " + std::to_string(points) + "\n";
  for (int i = 0; i < annotations_before_first; ++i) text += "ANR10\n";
  for (int i = 0; i < points; ++i) text += kPoint;
  return text;
}

struct CheckRun {
  std::vector<std::string> lines;
  std::vector<std::string> boxes;
  int header_variables = 0;
};

CheckRun check(const std::string& file_text, const std::string& file_name = "PIPE.PAY") {
  StartedProgram program;
  EXPECT_EQ(program.start_status, 0);
  std::filesystem::current_path(program.folder.path());
  // Written in small letters while the session asks for PIPE.PAY, so the check has to bridge the
  // difference where file names are case sensitive. The name has no folder, hence the change of
  // current path above.
  ScratchFolder::write(program.folder / "pipe.pay", file_text);
  program.session.program.payout_file_name = file_name;
  // Drops what starting the program put out, so the lines returned come from the check alone.
  program.clear_output();
  payout_file_check(program.session);
  CheckRun run{program.lines(), {}, program.session.program.reapay_count};
  for (const auto& box : program.host.dialog_host.boxes) run.boxes.push_back(box.text);
  return run;
}

// The x's are part of the expected text; the number follows in a line of its own.
const std::string kBadLine = "Error reading payout file line number xxxxxxxxxx";

TEST(PayoutFileCheck, AGoodFilePassesSilently) {
  const std::string data = WYNDRA_TEST_DATA_DIR;
  const CheckRun run = check(ScratchFolder::read(data + "/payout/type15_pipe.pay"));
  // The text after << is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(run.lines.empty()) << run.lines.front();
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(run.header_variables, 7);
}

// The number reported is not always the line in the file: a bad third value on line one gives 2,
// and a bad second value on line three gives 4. A mandrel name that is refused gives its own
// message and no number.
TEST(PayoutFileCheck, TheFirstBadReadOfTheHeaderIsNamed) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
    std::vector<std::string> boxes;
  } cases[] = {
      {"", {kBadLine, "Error line 1"}, {kBadLine}},
      {"    15 0 x 1 1 1 1\n PIPE.MND\n", {kBadLine, "Error line 2"}, {kBadLine}},
      {"    15 0 1 1 1 1 1\n", {kBadLine, "Error line 3"}, {kBadLine}},
      {"    15 0 1 1 1 1 1\n AB\n 2 36 1 2 3\n",
       {"Invalid Mandrel File Name"},
       {"Invalid Mandrel File Name"}},
      {"    15 0 1 1 1 1 1\n PIPE.MND\n 2 abc 1 2 3\n", {kBadLine, "Error line 4"}, {kBadLine}},
      {kHeader, {kBadLine, "Error line 5"}, {kBadLine}},
      {kHeader + " three\n", {kBadLine, "Error line 6"}, {kBadLine}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const CheckRun run = check(c.text);
    EXPECT_EQ(run.lines, c.lines);
    EXPECT_EQ(run.boxes, c.boxes);
  }
}

TEST(PayoutFileCheck, AMissingFileIsNamed) {
  const CheckRun run = check(kHeader, "OTHER.PAY");
  EXPECT_EQ(run.lines, (std::vector<std::string>{"Error opening file >", "OTHER.PAY"}));
}

TEST(PayoutFileCheck, ABadPointRecordIsReportedWithItsLine) {
  // Line 10 is the second line of the second point.
  const CheckRun run = check(payout_with(1) + kPoint.substr(0, kPoint.find('\n') + 1) +
                             " 1.0 2.0 not-a-number\n" + kPoint);
  EXPECT_EQ(run.lines, (std::vector<std::string>{kBadLine, "Error line 10"}));
}

// The message comes on reaching the limit, not on passing it: 4999 points and 999 annotations are
// silent, 5000 and 1000 are reported.
TEST(PayoutFileCheck, TheListsHaveTheirLimits) {
  struct Case {
    int points;
    int annotations;
    std::vector<std::string> lines;
  } cases[] = {
      {4999, 0, {}},
      {5000, 0, {"need to realloc nc_pay_proc 2"}},
      {2, 999, {}},
      {2, 1000, {"need to realloc nc_pay_proc 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.points) + " points, " + std::to_string(c.annotations) +
                 " annotations");
    EXPECT_EQ(check(payout_with(c.points, c.annotations)).lines, c.lines);
  }
}

}  // namespace
}  // namespace wyndra
