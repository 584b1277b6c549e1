#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/thickness/mandrel_growth.h"
#include "analysis/thickness/point_records.h"
#include "base/folder_paths.h"
#include "base/free_form.h"
#include "thickness_fixture.h"

namespace wyndra {
namespace {

using testing::kPi;
using testing::ScratchFolder;

std::string thickness_data(const std::string& name) {
  return std::string(WYNDRA_TEST_DATA_DIR) + "/analysis/thickness/" + name;
}

class ThicknessFilesTest : public testing::ThicknessTest {
 protected:
  // The cylinder case: radius 50 from 0 to 100, a helix at 60 degrees
  // from X 10 to 90, band width 5, ply 0.5, the table's stations 2.5 apart.
  void cylinder_case(std::vector<int> boxes) {
    cylinder(50);
    helix(50, 60);
    session.post.sm.thk2_xstep = 2.5;
    session.payout.build_up.work_file_name = "CYL";
    session.payout.build_up.thickness_file_name = "CYL.THK";
    answer_options(std::move(boxes), {{kThkBandWidth, "5"}, {kThkPlyThickness, "0.5"}});
    ASSERT_EQ(build_up(), 0);
  }
  int write_files() {
    int status = 99;
    write_thickness_files(session, flags[0], flags[1], flags[2], status);
    return status;
  }
  // The scratch file a build-up would leave: header, records (x, q), trailer.
  void scratch_of(float area, const std::vector<std::pair<double, double>>& records, int passes,
                  float t_min) {
    ScratchTextFile& scratch = session.analysis.thickness_scratch;
    ASSERT_TRUE(scratch.create(host.disk, scratch_folder()));
    scratch.write_line(count_record_text(static_cast<int>(records.size()), area));
    int number = 0;
    for (const auto& [x, q] : records)
      scratch.write_line(point_record_text({++number, x, 50, 60, q, 0}));
    scratch.write_line(count_record_text(passes, t_min));
  }
  std::vector<PointRecord> thk_records(const std::string& name) {
    std::vector<PointRecord> records;
    const auto lines = lines_of(name);
    for (std::size_t i = 4; i < lines.size(); ++i) records.push_back(*read_point_fields(lines[i]));
    return records;
  }
};

TEST_F(ThicknessFilesTest, CylinderCaseIsWrittenByteForByte) {
  cylinder_case({kThkWriteThk, kThkWriteTh2});
  host.files.queue(path("CYL.THK"));
  EXPECT_EQ(write_files(), 0);
  // The table was written first: the save dialog offers its name as .THK.
  ASSERT_EQ(host.files.requests.size(), 1u);
  EXPECT_EQ(host.files.requests[0].default_name, "CYL.THK");
  EXPECT_TRUE(host.files.requests[0].save);
  for (const char* kind : {"THK", "TH2"}) {
    const std::string written = ScratchFolder::read(folder / (std::string("CYL.") + kind));
    const std::string golden = thickness_data(std::string("cylinder.") + kind);
    // WYNDRA_UPDATE_GOLDEN rewrites the golden files from this run.
    if (std::getenv("WYNDRA_UPDATE_GOLDEN")) ScratchFolder::write(golden, written);
    EXPECT_EQ(written, ScratchFolder::read(golden)) << kind;
  }
  EXPECT_EQ(session.payout.build_up.thickness_file_name, "CYL.THK");
  EXPECT_FALSE(scratch_left());

  // Between the band's ends every station holds two layers of the band.
  int rows = 0;
  for (const std::string& line : lines_of("CYL.TH2")) {
    double x = 0, r = 0, angle = 0, layers = 0, slope = 0;
    if (parse_free_form(line, x, r, angle, layers, slope) != ReadStatus::ok) continue;
    ++rows;
    if (x < 15 || x > 85) continue;
    EXPECT_NEAR(r, 50.0, 1e-9);
    EXPECT_NEAR(angle, 60.0, 0.05);
    EXPECT_NEAR(layers, 2.0, 0.05);
    EXPECT_EQ(slope, 0.0);
  }
  EXPECT_GT(rows, 25);
}

// Which files a run writes: the table only on a mandrel without a symmetry
// end (the payout command writes it later on the mirrored path otherwise).
TEST_F(ThicknessFilesTest, FileChoicesDecideWhatIsWritten) {
  struct Case {
    std::vector<int> boxes;
    int symmetry;
    bool thk, th2;
  } cases[] = {
      {{kThkWriteTh2}, 0, false, true},
      {{kThkWriteTh2}, 1, false, false},
      {{kThkWriteThk}, 0, true, false},
      {{kThkWriteThk, kThkWriteTh2}, 2, true, false},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(++number);
    std::filesystem::remove(folder / "CYL.THK");
    std::filesystem::remove(folder / "CYL.TH2");
    host.files.requests.clear();
    cylinder_case(c.boxes);
    session.mandrel.symmetry_flag = c.symmetry;
    if (c.thk) host.files.queue(path("CYL.THK"));
    EXPECT_EQ(write_files(), 0);
    EXPECT_EQ(exists("CYL.THK"), c.thk);
    EXPECT_EQ(exists("CYL.TH2"), c.th2);
    EXPECT_EQ(host.files.requests.size(), c.thk ? 1u : 0u);
    EXPECT_FALSE(scratch_left());
  }
}

// Cancel in the save dialog: no thickness file, no mandrel update, the
// dialog not shown again, the scratch file gone.
TEST_F(ThicknessFilesTest, CancelledSaveWritesNoFileAndGoesOn) {
  cylinder_case({kThkWriteThk, kThkUpdateMandrel});
  host.files.queue(std::nullopt);
  EXPECT_EQ(write_files(), -1);
  EXPECT_EQ(host.files.requests.size(), 1u);
  EXPECT_FALSE(exists("CYL.THK"));
  EXPECT_FALSE(scratch_left());
  EXPECT_EQ(host.dialog_host.shown, std::vector<int>{kThicknessOptionsDialog});
}

// T = N A0 / (pi q), at most ten times the thinnest; a point at R = 0 (q =
// 0) takes the most.
TEST_F(ThicknessFilesTest, ThicknessFollowsTheCoverageRadiusUpToTenTimesTheThinnest) {
  cylinder(50);
  session.payout.no_passes = 31;
  session.payout.build_up.thickness_file_name = "T.THK";
  const float area = 2.5f;
  const float t_min = static_cast<float>(31 * 2.5 / (kPi * 25));
  scratch_of(area, {{10, 25}, {20, 0}, {30, 2.0}, {40, 12.5}}, 31, t_min);
  host.files.queue(path("T.THK"));
  flags[0] = 1, flags[1] = 0, flags[2] = 0;
  EXPECT_EQ(write_files(), 0);
  const auto records = thk_records("T.THK");
  ASSERT_EQ(records.size(), 4u);
  EXPECT_NEAR(records[0].value, 31 * 2.5 / (25 * kPi), 1e-5);
  EXPECT_NEAR(records[1].value, 10 * t_min, 1e-5);
  EXPECT_NEAR(records[2].value, 10 * t_min, 1e-5);
  EXPECT_NEAR(records[3].value, 2 * t_min, 1e-5);
  const auto lines = lines_of("T.THK");
  EXPECT_EQ(lines[0], " 4");
  EXPECT_EQ(lines[1], "  CYL.MND" + std::string(23, ' '));
  EXPECT_EQ(lines[3], "      L1       X             R           ANG             T          SLOPE");
  int passes = 0;
  double a0 = 0, band_width = 0;
  ASSERT_EQ(parse_free_form(lines[2], passes, a0, band_width), ReadStatus::ok);
  EXPECT_EQ(passes, 31);
  EXPECT_FLOAT_EQ(static_cast<float>(a0), area);
}

}  // namespace
}  // namespace wyndra
