#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "mandrel/iges_command.h"
#include "mandrel/mandrel_commands.h"
#include "mandrel_test_support.h"
#include "shell/connect_layers.h"
#include "shell/startup.h"

namespace wyndra {
namespace {

using testing::MandrelFixture;

const char* const kReport = "wyndra_iges_import_report.txt";

// One record: 72 columns of data, the section letter and the sequence number.
std::string record(std::string data, char section, int sequence) {
  data.resize(72, ' ');
  char number[16];
  std::snprintf(number, sizeof number, "%7d", sequence);
  return data + section + number + "\n";
}

std::string field(const std::string& value) {
  return std::string(value.size() < 8 ? 8 - value.size() : 0, ' ') + value;
}

struct Point {
  double x, y, z;
};

// An IGES file of points: each a directory entry of two lines and one
// parameter line pointing back at it.
class IgesFile {
 public:
  IgesFile& point(Point p, const std::string& parameters = "") {
    const int entry = static_cast<int>(directory_.size()) + 1;
    const int parameter = static_cast<int>(parameters_.size()) + 1;
    directory_.push_back(record(field("116") + field(std::to_string(parameter)) + field("0") +
                                    field("0") + field("3") + field("0") + field("0") + field("0") +
                                    "00000000",
                                'D', entry));
    directory_.push_back(
        record(field("116") + field("0") + field("0") + field("1"), 'D', entry + 1));
    std::ostringstream text;
    if (parameters.empty())
      text << "116," << p.x << ',' << p.y << ',' << p.z << ';';
    else
      text << parameters;
    std::string line = text.str();
    line.resize(64, ' ');
    parameters_.push_back(record(line + field(std::to_string(entry)), 'P', parameter));
    return *this;
  }
  IgesFile& line(const std::string& text) {
    extra_.push_back(text);
    return *this;
  }
  std::string text() const {
    std::string all = record("points for a test", 'S', 1);
    for (const auto& l : extra_) all += l;
    for (const auto& l : directory_) all += l;
    for (const auto& l : parameters_) all += l;
    return all + record("S      1", 'T', 1);
  }

 private:
  std::vector<std::string> directory_, parameters_, extra_;
};

// Four points round the X axis in the plane at x.
IgesFile& square_at(IgesFile& file, double x, double r = 10) {
  return file.point({x, r, 0}).point({x, 0, r}).point({x, -r, 0}).point({x, 0, -r});
}

class IgesImportTest : public MandrelFixture {
 protected:
  IgesImportTest() {
    startup_init(session);
    connect_higher_layers(session);
  }
  int import(const std::string& text, int mode) {
    write_file("points.igs", text);
    int status = 99;
    iges_point_import(session, "points.igs", kReport, mode, status);
    return status;
  }
  std::vector<std::string> lines_of(const std::string& name) const {
    std::vector<std::string> lines;
    std::istringstream in(read_file(name));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  bool reported(const std::string& line) const {
    const auto lines = lines_of(kReport);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The "after" summary: (value, count) of each plane, in order.
  std::vector<std::pair<double, int>> planes_after() const {
    const auto lines = lines_of(kReport);
    std::vector<std::pair<double, int>> planes;
    auto at = std::find(lines.begin(), lines.end(),
                        "Points/Planes Summary, ***after*** duplicate points removed");
    if (at == lines.end()) return planes;
    for (at += 3; at != lines.end() && !at->starts_with("N,X,Y,Z"); ++at) {
      if (at->starts_with("****")) break;
      std::istringstream in(*at);
      int number = 0, count = 0;
      double value = 0;
      in >> number >> value >> count;
      planes.push_back({value, count});
    }
    return planes;
  }
};

TEST_F(IgesImportTest, TwoSquaresMakeTwoSectionsInXOrder) {
  IgesFile file;
  square_at(file, 100);
  square_at(file, 0, 20);
  EXPECT_EQ(import(file.text(), 1), 0);
  const auto lines = lines_of("sections.mnd");
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
            (std::vector<std::string>{"SECTION", "1", "2", "4"}));
  // From the largest angle about the centroid to the smallest: Z = -r (3 pi
  // / 2), Y = -r (pi), Z = r (pi / 2), Y = r (0).
  for (int section = 0; section < 2; ++section) {
    const double x = section == 0 ? 0 : 100;
    const double r = section == 0 ? 20 : 10;
    const double expected[4][3] = {{x, 0, -r}, {x, -r, 0}, {x, 0, r}, {x, r, 0}};
    for (int k = 0; k < 4; ++k) {
      std::istringstream in(lines[static_cast<std::size_t>(4 + 4 * section + k)]);
      int position = 0;
      double px = 0, py = 0, pz = 0;
      in >> position >> px >> py >> pz;
      EXPECT_EQ(position, 4 - k);
      EXPECT_EQ(px, expected[k][0]);
      EXPECT_EQ(py, expected[k][1]);
      EXPECT_EQ(pz, expected[k][2]);
    }
  }
  EXPECT_EQ(lines_equal_to("mandrel file sections.mnd created"), 1);
  // The report is shown in the text editor, the import waiting for it.
  ASSERT_EQ(host.process_host.started.size(), 1u);
  EXPECT_EQ(host.process_host.started[0], (std::vector<std::string>{"xdg-open", kReport}));
}

TEST_F(IgesImportTest, PointsJoinAPlaneWithinItsTolerance) {
  IgesFile file;
  file.point({5, 1, 0}).point({5.000009, 0, 1}).point({5.00002, 1, 0}).point({5.00002, 0, 1});
  // A repeated point counts once.
  file.point({5.00002, 0, 1});
  EXPECT_EQ(import(file.text(), 1), 0);
  const auto planes = planes_after();
  ASSERT_EQ(planes.size(), 2u);
  EXPECT_EQ(planes[0], (std::pair<double, int>{5.0, 2}));
  EXPECT_NEAR(planes[1].first, 5.00002, 1e-12);
  EXPECT_EQ(planes[1].second, 2);
  // The repeat is listed with the plane's number made negative.
  const auto lines = lines_of(kReport);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().ends_with("  -2")) << lines.back();
  // Both sections written, the header agreeing.
  EXPECT_EQ(lines_of("sections.mnd").size(), 4u + 4u);
}

TEST_F(IgesImportTest, APlaneAtZZeroIsTheProfile) {
  IgesFile file;
  file.point({100, 10, 0})
      .point({0, 10, 0})
      .point({50, 20, 0})
      .point({25, -10, 0})
      .point({9, 9, 5});
  struct Case {
    int mode;
    std::vector<std::pair<float, float>> rows;
  } cases[] = {
      {3, {{0, 10}, {50, 20}, {100, 10}}},
      {4, {{0, 10}, {25, -10}, {50, 20}, {100, 10}}},
  };
  for (const auto& c : cases) {
    session.mandrel.NOPNT = 0;
    session.mandrel.envelope_count = 3;
    EXPECT_EQ(import(file.text(), c.mode), 0);
    ASSERT_EQ(session.mandrel.NOPNT, static_cast<int>(c.rows.size()));
    EXPECT_EQ(session.mandrel.envelope_count, 0);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(session.mandrel.MAN[i].x, c.rows[i].first);
      EXPECT_EQ(session.mandrel.MAN[i].r, c.rows[i].second);
    }
  }
  // Without a plane at Z = 0 nothing is stored.
  IgesFile off_plane;
  off_plane.point({0, 10, 1}).point({50, 20, 1});
  session.mandrel.NOPNT = 0;
  EXPECT_EQ(import(off_plane.text(), 3), 0);
  EXPECT_EQ(session.mandrel.NOPNT, 0);
  EXPECT_TRUE(
      reported("****ERROR***** no point data on Z=0 plane for Axisymmetric mandrel profile"));
}

TEST_F(IgesImportTest, SectionsOfDifferentCountsAreReportedAndStillWritten) {
  IgesFile file;
  square_at(file, 0).point({50, 1, 1}).point({50, -1, 1}).point({50, 0, -1});
  EXPECT_EQ(import(file.text(), 1), 0);
  EXPECT_TRUE(reported("****ERROR **** Sections have a different number of points"));
  EXPECT_TRUE(reported("A valid mandrel will not be created"));
  EXPECT_TRUE(reported("Correct the CAD used for the IGES creation"));
  EXPECT_EQ(lines_of("sections.mnd").size(), 4u + 4u + 3u);
}

// A profile on Z = 0 of three points whose middle one holds a coordinate
// that is no number, swept over its three coordinates: the point is dropped
// with a problem line naming the coordinate, never moved (inf or nan taken
// for 0 dives the profile to the axis, or copies the first point), and the
// text window says so. An empty field is 0, as IGES defaults it.
TEST_F(IgesImportTest, ACoordinateThatIsNoNumberDropsItsPointAndSaysSo) {
  const char* const bad_values[] = {"inf", "-inf", "nan", "abc", "1e400", "1.0.0"};
  for (int axis = 0; axis < 3; ++axis) {
    for (const char* bad : bad_values) {
      SCOPED_TRACE(std::string("XYZ").substr(static_cast<std::size_t>(axis), 1) + " " + bad);
      std::string xyz[3] = {"100.0", "20.0", "0.0"};
      xyz[axis] = bad;
      IgesFile file;
      file.point({0, 10, 0})
          .point({}, "116," + xyz[0] + "," + xyz[1] + "," + xyz[2] + ";")
          .point({200, 10, 0});
      for (const int mode : {3, 1}) {
        const std::string dropped =
            "IGES points dropped, coordinates not numbers: 1 (see wyndra_iges_import_report.txt)";
        const std::string not_written = "No IGES plane holds two points: sections.mnd not written";
        const int dropped_before = lines_equal_to(dropped);
        const int not_written_before = lines_equal_to(not_written);
        std::filesystem::remove(folder / "sections.mnd");
        session.mandrel.NOPNT = 0;
        EXPECT_EQ(import(file.text(), mode), 0);
        EXPECT_TRUE(reported(std::string("iges err count 1 **point dropped, its ") + "XYZ"[axis] +
                             " is not a number**"));
        EXPECT_EQ(lines_equal_to(dropped), dropped_before + 1);
        if (mode == 3) {
          // The two points that read, and nothing between them.
          ASSERT_EQ(session.mandrel.NOPNT, 2);
          EXPECT_EQ(session.mandrel.MAN[0].x, 0.0f);
          EXPECT_EQ(session.mandrel.MAN[0].r, 10.0f);
          EXPECT_EQ(session.mandrel.MAN[1].x, 200.0f);
          EXPECT_EQ(session.mandrel.MAN[1].r, 10.0f);
        } else {
          // Two planes of one point each: no section, no file, no "created".
          EXPECT_FALSE(std::filesystem::exists(folder / "sections.mnd"));
          EXPECT_EQ(lines_equal_to("mandrel file sections.mnd created"), 0);
          EXPECT_EQ(lines_equal_to(not_written), not_written_before + 1);
        }
      }
    }
  }
  // Empty fields are 0: the point (100, 0, 0) of the profile.
  IgesFile empty;
  empty.point({0, 10, 0}).point({}, "116,100.0,,;").point({200, 10, 0});
  session.mandrel.NOPNT = 0;
  EXPECT_EQ(import(empty.text(), 3), 0);
  ASSERT_EQ(session.mandrel.NOPNT, 3);
  EXPECT_EQ(session.mandrel.MAN[1].x, 100.0f);
  EXPECT_EQ(session.mandrel.MAN[1].r, 0.0f);
}

TEST_F(IgesImportTest, ParameterLinesAreReadAsTheirTypesSay) {
  IgesFile file;
  file.point({}, "116,1.0,2.0,3.0;");
  // A continuation of another entity's parameters has no type that reads.
  file.line(record(std::string(64, ' ').replace(0, 16, "1.5,2.5,3.5,4.5;") + field("1"), 'P', 9));
  EXPECT_EQ(import(file.text(), 1), 0);
  const auto lines = lines_of(kReport);
  const auto listing = std::find(lines.begin(), lines.end(), "N,X,Y,Z,Level,Plane No");
  ASSERT_NE(listing, lines.end());
  // One point only, and so no section.
  ASSERT_EQ(lines.end() - listing, 3);
  EXPECT_EQ(listing[2], "****ERROR***** no plane holds two points: sections.mnd not written");
  std::istringstream in(*(listing + 1));
  int index = 0;
  double x = 0, y = 0, z = 0;
  in >> index >> x >> y >> z;
  EXPECT_EQ(z, 3.0);  // ended by the ";"
  EXPECT_EQ(x, 1.0);
}

TEST_F(IgesImportTest, AShortRecordIsLoggedWithItsText) {
  IgesFile file;
  square_at(file, 0);
  const std::string short_line(79, 'x');
  file.line(short_line + "\n");
  EXPECT_EQ(import(file.text(), 1), 0);
  EXPECT_TRUE(reported("iges err count 1 **short record**"));
  EXPECT_TRUE(reported("iges line:  " + short_line));
}

TEST_F(IgesImportTest, AMissingFileFailsAndShowsAnEmptyReport) {
  int status = 0;
  iges_point_import(session, "missing.igs", kReport, 1, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(read_file(kReport), "");
  EXPECT_EQ(host.process_host.started.size(), 1u);
}

TEST_F(IgesImportTest, AProfileImportWithoutPointsOpensNoEditor) {
  IgesFile file;
  file.point({0, 10, 1});
  write_file("points.igs", file.text());
  host.files.queue((folder / "points.igs").string());
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(3); });  // Yes: a profile
  session.mandrel.NOPNT = 4;
  iges_import_command(session);
  EXPECT_EQ(session.mandrel.NOPNT, 0);
  EXPECT_EQ(host.dialog_host.shown, std::vector<int>{109});
  EXPECT_EQ(host.files.requests.size(), 1u);
}

struct BadIges {
  const char* name;
  int mode;
  const char* reported;        // a line of the report
  int text_message;            // a message in the text window, 0 for none
  const char* said = nullptr;  // a line of the text window, none for nullptr
};

void PrintTo(const BadIges& bad, std::ostream* out) {
  *out << bad.name;
}

const BadIges kBadIges[] = {
    {"short_record.igs", 1, "iges err count 1 **short record**", 0},
    {"letters_in_entity_type.igs", 1, "iges err count 1 **Invalid Integer for entity type**", 0},
    {"second_directory_line_mismatch.igs", 1,
     "iges err count 1 **second directory line entity type not matching**", 0},
    {"directory_entry_without_second_line.igs", 1,
     "iges err count 1 **error for directory entry read**", 0},
    {"param_without_delimiters.igs", 1, "iges err count 1 **param data with no deliminators**", 0},
    {"param_without_terminator.igs", 1, "iges err count 1 **param data with no terminator**", 0},
    {"too_many_profile_points.igs", 3,
     "****ERROR***** more points on the Z=0 plane than a mandrel profile holds", 68},
    // A point whose coordinate is no number is dropped and said to be, and
    // the three planes of one point each leave no section to write.
    {"point_y_infinite.igs", 1, "iges err count 1 **point dropped, its Y is not a number**", 0,
     "IGES points dropped, coordinates not numbers: 1 (see wyndra_iges_import_report.txt)"},
    {"point_x_not_a_number.igs", 1, "iges err count 1 **point dropped, its X is not a number**", 0,
     "No IGES plane holds two points: sections.mnd not written"},
    {"point_z_letters.igs", 1, "iges err count 1 **point dropped, its Z is not a number**", 0,
     "IGES points dropped, coordinates not numbers: 1 (see wyndra_iges_import_report.txt)"},
};

class BadIgesTest : public IgesImportTest, public ::testing::WithParamInterface<BadIges> {};

TEST_P(BadIgesTest, ReportsItsProblem) {
  const BadIges& bad = GetParam();
  copy_fixture(std::string("bad_iges/") + bad.name);
  int status = 99;
  iges_point_import(session, bad.name, kReport, bad.mode, status);
  EXPECT_TRUE(reported(bad.reported));
  if (bad.text_message != 0) {
    EXPECT_EQ(message_lines(bad.text_message), 1);
  }
  if (bad.said) EXPECT_EQ(lines_equal_to(bad.said), 1);
  EXPECT_EQ(session.mandrel.NOPNT, 0);
  // Nothing says a file was made that was not.
  EXPECT_EQ(lines_equal_to("mandrel file sections.mnd created"),
            std::filesystem::exists(folder / "sections.mnd") ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(BadIgesFiles, BadIgesTest, ::testing::ValuesIn(kBadIges));

}  // namespace
}  // namespace wyndra
