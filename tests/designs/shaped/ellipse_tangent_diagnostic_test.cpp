/*
 * Checks the text block that itan_to_ellipse_diagnostic adds to the program log, and the wording
 * that ellipse_tangent_status_text gives for each status. The fixture opens a log in the scratch
 * folder before the test body runs, the calls append to it, and log() closes it and returns its
 * lines.
 */
#include "designs/shaped/ellipse_tangent/ellipse_tangent_diagnostic.h"

#include <gtest/gtest.h>

#include "../design_bench.h"
#include "shaped_files.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::ScratchFolder;
using testing::text_lines;

class EllipseTangentDiagnosticTest : public DesignBench {
 protected:
  EllipseTangentDiagnosticTest() { session.program.log.open(path_of("wyndra.log")); }
  std::vector<std::string> log() {
    // The log is closed before it is read, so that buffered lines are in the file. Call this after
    // the last diagnostic, since nothing here opens the log again.
    session.program.log.close();
    return text_lines(ScratchFolder::read(folder / "wyndra.log"));
  }
};

TEST_F(EllipseTangentDiagnosticTest, BlockDescribesTheCallAndEndsApart) {
  itan_to_ellipse_diagnostic(session, Vec3{1, -2, 0.5}, 0, 0, 100, 50, 10, 10, 1, -1);
  itan_to_ellipse_diagnostic(session, Vec3{0, 0, 0}, 0, 0, 100, 50, 10, 10, -1, -6);
  const std::vector<std::string> block{" ****start itan_to_ellipse diagnostic***",
                                       "C           1.000     -2.000      0.500",
                                       "tx,ty       0.000      0.000",
                                       "a,b       100.000     50.000",
                                       "px,py      10.000     10.000",
                                       "idir        1.000",
                                       "istat      -1.000",
                                       " point P is on or inside ellipse",
                                       " ****end   itan_to_ellipse diagnostic***",
                                       " ",
                                       " "};
  const std::vector<std::string> lines = log();
  // Two calls give 22 lines, so the second block starts at index 11 and its status and message
  // stand at 17 and 18.
  ASSERT_EQ(lines.size(), 2 * block.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 11), block);
  EXPECT_EQ(lines[17], "istat      -6.000");
  EXPECT_EQ(lines[18], " unknown error");
}

TEST(EllipseTangentStatus, EachStatusHasItsText) {
  // The known statuses run from -1 to -5; 0 and -6 lie just outside them and take the fallback
  // text.
  const std::pair<int, const char*> cases[] = {{-1, "point P is on or inside ellipse"},
                                               {-2, "dir must be + or - NOT zero"},
                                               {-3, "a nearly zero or zero - invalid data"},
                                               {-4, "b nearly zero or zero - invalid data"},
                                               {-5, "quadradic does not have two real roots"},
                                               {0, "unknown error"},
                                               {-6, "unknown error"}};
  // EXPECT_STREQ compares the characters, where EXPECT_EQ on two char pointers would compare
  // addresses.
  for (const auto& [istat, text] : cases) EXPECT_STREQ(ellipse_tangent_status_text(istat), text);
}

}  // namespace
}  // namespace wyndra
