#include "analysis/thickness/mandrel_growth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "analysis/thickness/point_records.h"
#include "base/edit_format.h"
#include "thickness_fixture.h"

namespace wyndra {
namespace {

using testing::ScratchFolder;

std::string thickness_data(const std::string& name) {
  return std::string(WYNDRA_TEST_DATA_DIR) + "/analysis/thickness/" + name;
}

class MandrelGrowthTest : public testing::ThicknessTest {
 protected:
  // An X,R mandrel file of rows (x, 50) at the positions, read as the
  // current mandrel.
  void profile_mandrel(const std::string& name, const std::vector<double>& xs) {
    // The project's formatter: a decimal point under any locale.
    const auto number = [](double v) { return format_real("(F0.4)", v).value(); };
    std::string text = "XRDATA\n0\n" + std::to_string(xs.size()) + "\n";
    for (double x : xs) text += number(x) + " 50 0 0\n";
    text += "2\n" + number(xs.front() - 10) + " 80 0 0\n" + number(xs.back() + 10) + " 80 0 0\n";
    write(name, text);
    load_mandrel(name);
  }
  static std::vector<double> evenly(int count, double step) {
    std::vector<double> xs;
    for (int i = 0; i < count; ++i) xs.push_back(i * step);
    return xs;
  }
  // Builds up a helix at 60 degrees over the axial range with the THK file
  // and the update, and writes the files: the thickness file as T.THK, the
  // grown mandrel as GROWN.MND.
  int wind_and_update(double x0, double axial_length) {
    helix(50, 60, x0, axial_length, 1.0);
    answer_options({kThkWriteThk, kThkUpdateMandrel},
                   {{kThkBandWidth, "5"}, {kThkPlyThickness, "0.5"}});
    EXPECT_EQ(build_up(), 0);
    host.files.queue(path("T.THK"));
    host.files.queue(path("GROWN.MND"));
    int status = 99;
    write_thickness_files(session, flags[0], flags[1], flags[2], status);
    return status;
  }
  double thickness() {
    // Every record of a helix on a cylinder has (about) the same thickness.
    const auto lines = lines_of("T.THK");
    const double t = read_point_fields(lines.at(4)).value().value;
    return t;
  }
  std::vector<std::array<float, 4>> rows() const {
    const MandrelState& m = session.mandrel;
    std::vector<std::array<float, 4>> out;
    for (int i = 0; i < m.NOPNT; ++i) {
      const ProfileRow& row = m.MAN[static_cast<std::size_t>(i)];
      out.push_back({row.x, row.r, row.extra_points, row.fit_radius});
    }
    return out;
  }
};

// Rows go in at both ends of the thickness's range unless the profile has
// one there or the end lies outside it.
TEST_F(MandrelGrowthTest, RowsGoInAtTheEndsOfTheThicknessRange) {
  struct Case {
    std::vector<ThicknessPoint> points;
    std::vector<float> xs;  // the profile's X afterwards
  } cases[] = {
      {{{10, 1}, {90, 1}}, {0, 10, 50, 90, 100}},
      {{{50, 1}, {80, 1}}, {0, 50, 80, 100}},  // starting on a profile point
      {{{-5, 1}, {150, 1}}, {0, 50, 100}},     // beyond both ends
      {{{0, 1}, {100, 1}}, {0, 50, 100}},      // on both ends
      {{{60, 1}, {20, 1}}, {0, 20, 50, 60, 100}},
  };
  for (const Case& c : cases) {
    std::array<ProfileRow, kProfileCapacity> profile{};
    profile[0] = {0, 50, 0, 0};
    profile[1] = {50, 60, 0, 0};
    profile[2] = {100, 50, 0, 0};
    int count = 3;
    grow_profile(profile, count, c.points);
    std::vector<float> xs;
    for (int i = 0; i < count; ++i) xs.push_back(profile[static_cast<std::size_t>(i)].x);
    EXPECT_EQ(xs, c.xs);
  }
}

// Each interior row is raised by the thickness at its X, once for every
// pass of the path over it; the end rows keep their radii. Where the
// thickness turns between the rows, at X 30, a row goes in with it.
TEST_F(MandrelGrowthTest, InteriorRowsRiseByTheThicknessOfEveryPass) {
  std::array<ProfileRow, kProfileCapacity> profile{};
  profile[0] = {0, 50, 0, 0};
  profile[1] = {20, 50, 0, 0};
  profile[2] = {40, 50, 0, 0};
  profile[3] = {100, 50, 0, 0};
  int count = 4;
  // Out from 10 to 50 and back to 30: X 20 is passed once, 30 and 40 twice.
  const std::vector<ThicknessPoint> points = {{10, 1}, {30, 3}, {50, 5}, {30, 7}};
  grow_profile(profile, count, points);
  ASSERT_EQ(count, 7);  // rows at 10, 30 and 50 put in
  EXPECT_EQ(profile[3].x, 30.0f);
  const float expected[] = {50, 50 + 1, 50 + 2, 50 + 3 + 7, 50 + 4 + 6, 50 + 5, 50};
  for (int i = 0; i < count; ++i)
    EXPECT_FLOAT_EQ(profile[static_cast<std::size_t>(i)].r, expected[i]) << i;
}

TEST_F(MandrelGrowthTest, GrownProfileIsANewFileAndTheMandrelStaysTheOneWoundOn) {
  profile_mandrel("PROFILE.MND", {0, 25, 50, 75, 100});
  const auto wound_on = rows();
  EXPECT_EQ(wind_and_update(10, 80), 0);
  const double t = thickness();
  EXPECT_GT(t, 0.5);
  EXPECT_EQ(rows(), wound_on);
  EXPECT_EQ(session.mandrel.mandrel_file_name, "PROFILE.MND");
  const auto text = host.text.lines();
  EXPECT_NE(std::find(text.begin(), text.end(), "Updating mandrel, please wait"), text.end());

  load_mandrel("GROWN.MND");
  const float xs[] = {0, 10, 25, 50, 75, 90, 100};
  ASSERT_EQ(session.mandrel.NOPNT, 7);
  for (int i = 0; i < 7; ++i) {
    const ProfileRow& row = session.mandrel.MAN[static_cast<std::size_t>(i)];
    EXPECT_FLOAT_EQ(row.x, xs[i]);
    EXPECT_NEAR(row.r, i == 0 || i == 6 ? 50.0 : 50.0 + t, 1e-3) << i;
  }
}

// The growth needs the profile alone: when the mandrel wound on is read back
// with its element count asked for and cancelled, the grown file stands and
// the profile is the one wound on.
TEST_F(MandrelGrowthTest, ACancelledElementPromptStillReadsBackTheProfileWoundOn) {
  profile_mandrel("PROFILE.MND", {0, 25, 50, 75, 100});
  const auto wound_on = rows();
  helix(50, 60, 10, 80, 1.0);
  answer_options({kThkWriteThk, kThkUpdateMandrel},
                 {{kThkBandWidth, "5"}, {kThkPlyThickness, "0.5"}});
  ASSERT_EQ(build_up(), 0);
  session.mandrel.NOELEM = 0;
  std::vector<std::string> prompts;
  host.dialog_host.queue([&prompts](platform::Dialog& d) {
    prompts.push_back(d.at(1037).caption);
    d.user_click(platform::id_cancel);
  });
  host.files.queue(path("T.THK"));
  host.files.queue(path("GROWN.MND"));
  int status = 99;
  write_thickness_files(session, flags[0], flags[1], flags[2], status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(prompts, std::vector<std::string>{"Number of elements per/rev"});
  EXPECT_EQ(rows(), wound_on);
  EXPECT_EQ(session.mandrel.mandrel_file_name, "PROFILE.MND");
  EXPECT_EQ(session.mandrel.element_count, 0);

  const double t = thickness();
  EXPECT_GT(t, 0.5);
  load_mandrel("GROWN.MND");
  ASSERT_EQ(session.mandrel.NOPNT, 7);
  for (int i = 1; i < 6; ++i)
    EXPECT_NEAR(session.mandrel.MAN[static_cast<std::size_t>(i)].r, 50.0 + t, 1e-3) << i;
}

TEST_F(MandrelGrowthTest, ProfileOf125RowsGrowsTo127And126AreRefused) {
  profile_mandrel("ROWS.MND", evenly(125, 1.0));
  EXPECT_EQ(wind_and_update(10.5, 90), 0);
  load_mandrel("GROWN.MND");
  EXPECT_EQ(session.mandrel.NOPNT, 127);

  std::filesystem::remove(folder / "GROWN.MND");
  host.dialog_host.boxes.clear();
  profile_mandrel("ROWS.MND", evenly(126, 1.0));
  const auto wound_on = rows();
  EXPECT_EQ(wind_and_update(10.5, 90), -1);
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes().back(), "Mandrel array full- cannot update");
  EXPECT_FALSE(exists("GROWN.MND"));
  EXPECT_EQ(rows(), wound_on);
}

// A thickness file that cannot be read back: its message, and the mandrel
// read again from its file.
TEST_F(MandrelGrowthTest, UnreadableThicknessFileLeavesTheMandrelAsWoundOn) {
  struct Case {
    const char* file;  // in tests/data/analysis/thickness/bad, or missing
    const char* message;
  } cases[] = {
      {"missing.thk", "Unable to open thickness file"},
      {"records_cut_short.thk", "Error reading thickness file"},
      {"letter_in_thickness.thk", "Error reading thickness file"},
      {"count_not_a_number.thk", "Error reading thickness file"},
      {"no_head_line.thk", "Error reading thickness file"},
      {"negative_thickness.thk", "Error reading thickness file"},
      {"x_beyond_single_precision.thk", "Error reading thickness file"},
      {"thickness_beyond_single_precision.thk", "Error reading thickness file"},
  };
  profile_mandrel("PROFILE.MND", {0, 25, 50, 75, 100});
  const auto wound_on = rows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bad = thickness_data(std::string("bad/") + c.file);
    if (std::filesystem::exists(bad))
      write("BAD.THK", ScratchFolder::read(bad));
    else
      std::filesystem::remove(folder / "BAD.THK");
    session.mandrel.MAN[2].r = 1;
    host.dialog_host.boxes.clear();
    int status = 0;
    update_mandrel_from_thickness(session, "BAD.THK", status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(boxes(), std::vector<std::string>{c.message});
    EXPECT_EQ(rows(), wound_on);
  }
}

}  // namespace
}  // namespace wyndra
