#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/folder_snapshot.h"
#include "../../support/numbers.h"
#include "../../support/started_program.h"
#include "../design_bench.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"

namespace wyndra {
namespace {

using testing::PayoutFile;
using testing::ScratchFolder;
using testing::StartedProgram;

constexpr int kSphere2Command = 312;
constexpr int kSphere3Command = 313;
constexpr int kCombinedWindingEditor = 123;

// Sphere of radius 100 in three layers, clearance sphere 150, shafts 40 at
// X+ and 50 at X-; rows of the first and third forms.
const std::map<int, std::string> kSphere = {{1, "100"}, {2, "10"},  {3, "20"}, {4, "30"}, {5, "3"},
                                            {6, "24"},  {7, "150"}, {8, "40"}, {9, "50"}};

std::vector<std::string> lines_of(const std::filesystem::path& file) {
  std::istringstream in(ScratchFolder::read(file));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The values of a line of numbers separated by blanks or commas.
std::vector<double> numbers(std::string line) {
  for (char& c : line)
    if (c == ',') c = ' ';
  std::istringstream in(line);
  std::vector<double> values;
  for (double v; in >> v;) values.push_back(v);
  return values;
}

class SphereDesignTest : public ::testing::Test {
 protected:
  SphereDesignTest() {
    std::filesystem::current_path(program.folder.path());
    program.clear_output();
  }
  void sheet(std::map<int, std::string> rows, int button) {
    program.host.dialog_host.queue([rows, button](platform::Dialog& d) {
      for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
      d.user_click(button);
    });
  }
  void save_as(const std::string& name) {
    program.host.files.queue((program.folder / name).string());
  }
  // The first form has no menu command: the dispatcher's type 3.
  void run_first_form() {
    std::string name(30, ' ');
    int length = 0;
    formwiz_dispatch(program.session, 3, name, length, 0, 30);
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(program.folder.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::filesystem::path at(const std::string& name) const { return program.folder / name; }
  // Record 2 of a payout header: passes, nodes, clearance, band width, angle.
  std::vector<double> parameters(const std::string& pay) const {
    return numbers(lines_of(at(pay))[2]);
  }

  StartedProgram program;
};

TEST_F(SphereDesignTest, LayersAndTransitionsListedInTheControlFile) {
  sheet(kSphere, kSheetCalculate);
  save_as("sph.par");
  run_first_form();

  // The control file is opened in the combined-winding editor.
  EXPECT_EQ(program.host.dialog_host.shown,
            (std::vector<int>{kFormwizSheet, kCombinedWindingEditor}));
  EXPECT_EQ(program.session.payout.editor.control_file_name, "sph.CTL");
  EXPECT_EQ(ScratchFolder::read(at("sph.CTL")),
            "   5\n   1\nsph01.PAY\n   1\nsph02.PAY\n   1\nsph03.PAY\n   1\nsph04.PAY\n   1\n"
            "sph05.PAY\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"sph.BTH", "sph.CTL", "sph.MND", "sph.PAR",
                                               "sph01.PAY", "sph01.TXT", "sph02.PAY", "sph03.PAY",
                                               "sph03.TXT", "sph04.PAY", "sph05.PAY", "sph05.TXT",
                                               "tmp.csv", "wyndra.log"}));
  EXPECT_TRUE(program.wrote("Created Mandrel File>>> sph.MND"));
  EXPECT_TRUE(program.wrote("ALPHA ENDRAD -X   ENDRAD +X  BANDS   PAYFILE"));

  const double hb = 0.05;
  const double a_plus = std::asin(0.2) + hb;
  for (int f = 1; f <= 5; ++f) {
    SCOPED_TRACE(f);
    const std::string name = "sph0" + std::to_string(f) + ".PAY";
    const PayoutFile p = PayoutFile::read(at(name));
    EXPECT_EQ(p.type, f % 2 == 1 ? 20 : 21);
    // A layer winds five circuits; a transition runs once.
    EXPECT_EQ(p.passes, f % 2 == 1 ? 5 : 1);
    EXPECT_EQ(p.stated_count, 25);
    ASSERT_EQ(p.fibre.size(), 25u);
    for (std::size_t i = 0; i < p.fibre.size(); ++i) {
      const auto& q = p.fibre[i];
      const auto& e = p.eye[i];
      EXPECT_NEAR(std::hypot(q.x, q.y, q.z), 100, 0.01);
      // The eye on the clearance sphere, or on the shaft where it is inside it.
      const double r = std::hypot(e.y, e.z);
      const double shaft = e.x < 0 ? 50 : 40;
      if (r < shaft - 0.01) ADD_FAILURE() << "eye inside the shaft at " << i;
      EXPECT_TRUE(std::fabs(std::hypot(e.x, e.y, e.z) - 150) < 0.02 || std::fabs(r - shaft) < 0.01)
          << i;
    }
  }
  // Layer 1 starts at the X+ opening angle; the last layer is a hoop.
  const PayoutFile first = PayoutFile::read(at("sph01.PAY"));
  EXPECT_NEAR(first.fibre[0].x, 100 * std::cos(a_plus), 0.01);
  EXPECT_NEAR(first.fibre[0].z, 100 * std::sin(a_plus), 0.01);
  for (const auto& q : PayoutFile::read(at("sph05.PAY")).fibre) EXPECT_NEAR(q.x, 0, 0.01);
  EXPECT_NEAR(parameters("sph01.PAY")[2], 50, 1e-4);  // clearance Rc - Rs

  // Coverage: per layer 721 latitudes; the table and its transposed copy.
  const auto txt = lines_of(at("sph01.TXT"));
  ASSERT_EQ(txt.size(), 721u);
  EXPECT_EQ(txt[0].size(), 22u);
  EXPECT_EQ(std::filesystem::file_size(at("sph.BTH")), 4u * 721 * 8);
  const auto csv = lines_of(at("tmp.csv"));
  ASSERT_EQ(csv.size(), 721u);
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const auto v = numbers(csv[i]);
    ASSERT_EQ(v.size(), 4u) << i;
    EXPECT_NEAR(v[0], -M_PI / 2 + i * M_PI / 720, 1e-6);
    EXPECT_NEAR(v[1], numbers(txt[i])[0], 1e-4);
  }
  // The hoop layer covers the equator.
  EXPECT_GT(numbers(csv[360])[3], 0);
}

TEST_F(SphereDesignTest, OneLayerWindsBetweenTheOpenings) {
  auto rows = kSphere;
  rows[5] = "1";
  sheet(rows, kSheetCalculate);
  save_as("one.par");
  run_first_form();
  EXPECT_EQ(ScratchFolder::read(at("one.CTL")), "   1\n   1\none01.PAY\n");
  const PayoutFile p = PayoutFile::read(at("one01.PAY"));
  ASSERT_EQ(p.fibre.size(), 25u);
  // From the X+ opening angle round to the X- one and back.
  const auto polar = [](const PayoutFile::Point& q) {
    return std::atan2(std::hypot(q.y, q.z), std::fabs(q.x));
  };
  EXPECT_NEAR(polar(p.fibre[0]), std::asin(0.2) + 0.05, 1e-4);
  EXPECT_NEAR(polar(p.fibre[12]), std::asin(0.3) + 0.05, 1e-4);
  EXPECT_LT(p.fibre[12].x, 0);
  EXPECT_EQ(numbers(lines_of(at("tmp.csv"))[0]).size(), 2u);
}

TEST_F(SphereDesignTest, ThirdFormWithAnOddPointCountTakesOneMore) {
  auto rows = kSphere;
  rows[6] = "17";
  sheet(rows, kSheetCalculate);
  save_as("odd.par");
  program.procedure.on_command(kSphere3Command);
  EXPECT_TRUE(program.wrote("NPTS must be even for sphere3, increased by 1"));
  const PayoutFile p = PayoutFile::read(at("odd01.PAY"));
  EXPECT_EQ(p.stated_count, 19);
  EXPECT_EQ(p.fibre.size(), 19u);
  // The transition ends where the next layer starts.
  const PayoutFile next = PayoutFile::read(at("odd03.PAY"));
  const PayoutFile transition = PayoutFile::read(at("odd02.PAY"));
  EXPECT_NEAR(transition.fibre.back().x, next.fibre.front().x, 0.01);
  EXPECT_NEAR(transition.fibre.back().z, next.fibre.front().z, 0.01);
}

// Band counts around the offsets: one band winds in place, up to 45 bands
// advance one band a circuit, more advance two.
TEST_F(SphereDesignTest, TheCircuitAdvancesByItsBands) {
  struct Case {
    const char* band_width;
    int bands;
    double rotation;  // of the header
  };
  const double c = M_PI * 100 * std::cos(10 * M_PI / 180);
  const std::string w45 = wyndra::testing::to_text(c / 22.5);
  const std::string w47 = wyndra::testing::to_text(c / 23.5);
  const Case cases[] = {
      {"400", 1, 6.2831855},
      {w45.c_str(), 45, (1 + 1.0 / 45) * 2 * M_PI},
      {w47.c_str(), 47, (1 + 2.0 / 47) * 2 * M_PI},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bands);
    sheet({{1, "100"},
           {2, k.band_width},
           {3, "1"},
           {4, "16"},
           {5, "150"},
           {6, "30"},
           {7, "30"},
           {8, "10"}},
          kSheetCalculate);
    save_as("adv.par");
    program.procedure.on_command(kSphere2Command);
    EXPECT_NEAR(parameters("adv01.PAY")[4], k.rotation, 1e-5);
    const PayoutFile p = PayoutFile::read(at("adv01.PAY"));
    ASSERT_EQ(p.fibre.size(), 17u);
    const double turn = p.phi(16) - p.phi(0);
    const double advance = k.bands == 1 ? 0 : (k.bands < 46 ? 2 : 4) * M_PI / k.bands;
    EXPECT_NEAR(std::remainder(turn - advance, 2 * M_PI), 0, 1e-3);
  }
}

// The parameter file goes with the run's files: a run refused for
// inconsistent values writes none of them.
TEST_F(SphereDesignTest, InconsistentValuesWriteNothing) {
  struct Case {
    int row;
    const char* value;
    const char* box;
  };
  const Case cases[] = {
      {7, "90", "Error, clearance radius smaller than mandrel"},
      // An eye on the sphere itself leaves the payout without clearance.
      {7, "100", "Error, clearance radius smaller than mandrel"},
      {8, "160", "Error, shaft CLR greater than sphere CLR"},
      {3, "-10", "End Opening More -Ve than 0.5*Bandwidth"},
      {4, "101", "End opening not smaller than the sphere radius"},
      {4, "100", "End opening not smaller than the sphere radius"},
      // Bands beyond any count the listing and the tables hold (pi Rs / w,
      // the sheet holding w in single precision).
      {0, "", "Too many bands in layer 1: 6276901821 (at most 9999)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    for (const auto& name : files())
      if (name != "wyndra.log") std::filesystem::remove(at(name));
    auto rows = kSphere;
    if (c.row == 0)
      rows = {{1, "999000"}, {2, "0.001"},   {3, "20"}, {4, "30"}, {5, "3"},
              {6, "24"},     {7, "1000000"}, {8, "40"}, {9, "50"}};
    else
      rows[c.row] = c.value;
    sheet(rows, kSheetCalculate);
    save_as("bad.par");
    run_first_form();
    ASSERT_FALSE(program.host.dialog_host.boxes.empty());
    EXPECT_EQ(program.host.dialog_host.boxes.back().text, c.box);
    EXPECT_EQ(files(), (std::vector<std::string>{"wyndra.log"}));
  }
}

// A disk that fills while the first coverage report is written: the
// failure names the report, also where the earlier one is on disk in other
// letters, no "Created" line is left for a file the design puts back, and
// the files of the run before stay as they were.
TEST_F(SphereDesignTest, AReportThatCannotBeWrittenIsNamed) {
  sheet(kSphere, kSheetCalculate);
  save_as("out.par");
  run_first_form();
  ASSERT_TRUE(std::filesystem::exists(at("out01.TXT")));
  for (const std::string report : {"out01.TXT", "out01.txt"}) {
    SCOPED_TRACE(report);
    if (!std::filesystem::exists(at(report))) std::filesystem::rename(at("out01.TXT"), at(report));
    auto before = testing::folder_snapshot(program.folder.path());
    before.erase("wyndra.log");
    const long long room =
        static_cast<long long>(before.at("out.PAR").size() + before.at("out.MND").size() + 1000);

    program.clear_output();
    program.host.dialog_host.boxes.clear();
    program.host.disk.fill_after(program.folder.str(), room);
    sheet(kSphere, kSheetCalculate);
    save_as("out.par");
    run_first_form();
    ASSERT_FALSE(program.host.dialog_host.boxes.empty());
    EXPECT_EQ(program.host.dialog_host.boxes.back().text,
              "Error writing to coverage report " + report);
    for (const std::string& line : program.lines())
      EXPECT_FALSE(line.starts_with("Created")) << line;
    auto after = testing::folder_snapshot(program.folder.path());
    after.erase("wyndra.log");
    EXPECT_EQ(after, before);
  }
}

TEST_F(SphereDesignTest, SecondFormTakesItsAnglesFromTheFile) {
  std::filesystem::copy_file(
      std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "designs" / "sphere" / "sphere2_twelve.par",
      at("twelve.par"));
  program.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(kSheetReadParams); });
  program.host.files.queue(at("twelve.par").string());
  // The sheet shows the first eleven angles; CALCULATE takes all twelve.
  std::vector<std::string> shown;
  program.host.dialog_host.queue([&shown](platform::Dialog& d) {
    for (int row = 1; row <= 18; ++row)
      if (d.at(formwiz_row_edit(row)).visible) shown.push_back(d.text(formwiz_row_edit(row)));
    d.user_click(kSheetCalculate);
  });
  save_as("twelve.par");
  program.procedure.on_command(kSphere2Command);
  ASSERT_EQ(shown.size(), 18u);
  EXPECT_EQ(testing::read_double(shown[17]), 55);
  ASSERT_TRUE(std::filesystem::exists(at("twelve23.PAY"))) << [&] {
    std::string all;
    for (const auto& line : program.lines()) all += line + "\n";
    return all;
  }();
  // Layer k starts at its angle from the axis.
  for (int k : {1, 12}) {
    const std::string name = "twelve" + std::string(k == 1 ? "01" : "23") + ".PAY";
    const auto q = PayoutFile::read(at(name)).fibre.front();
    EXPECT_NEAR(std::atan2(std::hypot(q.y, q.z), q.x), 5.0 * k * M_PI / 180, 1e-4) << k;
  }
}

// Each file of the bad folder with the message it gives; nothing is written.
TEST_F(SphereDesignTest, BadFilesAreRefusedWithTheirMessage) {
  struct Case {
    const char* file;
    int command;  // the form of the file's tag
    const char* box;
  };
  const Case cases[] = {
      {"sphere2_layers_25.par", kSphere2Command,
       "Number of layers/angles: Value out of range       1 :      20"},
      {"sphere1_letter_radius.par", 0,
       "Error Reading .PAR file sphere1_letter_radius.par: Sphere radius (record 2) is not a "
       "number"},
      {"sphere3_no_clearances.par", kSphere3Command,
       "Error Reading .PAR file sphere3_no_clearances.par: Spherical clearance radius, X- End "
       "shaft clearance radius, X+ "
       "End shaft clearance radius (record 7) is missing"},
      {"sphere2_angles_missing.par", kSphere2Command,
       "Error Reading .PAR file sphere2_angles_missing.par: Wind Angle Sequence (record 8) is "
       "missing"},
      {"sphere1_points_100.par", 0,
       "Number of points/circuit: Value out of range      16 :      99"},
  };
  const auto bad = std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "designs" / "sphere" / "bad";
  std::vector<std::string> listed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    listed.push_back(c.file);
    std::filesystem::copy_file(bad / c.file, at(c.file));
    program.host.dialog_host.boxes.clear();
    program.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(kSheetReadParams); });
    program.host.files.queue(at(c.file).string());
    if (c.command == 0) {
      run_first_form();
    } else {
      program.procedure.on_command(c.command);
    }
    ASSERT_FALSE(program.host.dialog_host.boxes.empty());
    EXPECT_EQ(program.host.dialog_host.boxes.back().text, c.box);
    std::filesystem::remove(at(c.file));
    EXPECT_EQ(files(), (std::vector<std::string>{"wyndra.log"}));
  }
  for (const auto& entry : std::filesystem::directory_iterator(bad))
    EXPECT_NE(std::find(listed.begin(), listed.end(), entry.path().filename().string()),
              listed.end())
        << entry.path();
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

using Point3 = std::array<double, 3>;

// Band coverage by brute force over longitude: the band runs along the
// circuit as written (great-circle arcs between its points), every circuit
// the one before turned by its advance round the axis, nb of them round the
// sphere. A point of the latitude circle lies under a pass of the band when
// the centre line comes within w/2 of it; the passes are the runs of the
// centre line that stay so near. The circuit before and the one after are
// laid beside this one so that a pass over its ends is counted once, by the
// circuit whose point lies nearest.
class BruteCoverage {
 public:
  BruteCoverage(const std::vector<PayoutFile::Point>& written, double radius, double band_width,
                int bands)
      : radius_(radius), reach_(2 * radius * std::sin(band_width / (4 * radius))), bands_(bands) {
    std::vector<Point3> circuit;
    for (const auto& p : written) circuit.push_back({p.x, p.y, p.z});
    // The advance: the angle about the axis from the first point to the last.
    const double advance = std::atan2(circuit.back()[2], circuit.back()[1]) -
                           std::atan2(circuit.front()[2], circuit.front()[1]);
    const int n = static_cast<int>(circuit.size()) - 1;
    std::vector<Point3> chain;
    for (int copy = -1; copy <= 1; ++copy)
      for (int i = 0; i < n + (copy == 1 ? 1 : 0); ++i)
        chain.push_back(turned(circuit[static_cast<std::size_t>(i)], copy * advance));
    constexpr int kArcSteps = 32;
    for (std::size_t k = 0; k + 1 < chain.size(); ++k)
      for (int s = 0; s < kArcSteps; ++s) {
        line_.push_back(along_arc(chain[k], chain[k + 1], double(s) / kArcSteps));
        owner_.push_back(static_cast<int>(k / static_cast<std::size_t>(n)) - 1);
      }
  }

  // The coverage of the latitude (radians): band layers over its circle.
  double at(double latitude) const {
    const double x = radius_ * std::sin(latitude);
    const double r = radius_ * std::cos(latitude);
    // Only the centre line within reach in latitude can cover the circle.
    std::vector<std::size_t> near;
    for (std::size_t q = 0; q < line_.size(); ++q)
      if (std::fabs(line_[q][0] - x) <= reach_ + 1e-9) near.push_back(q);
    constexpr int kSamplesPerBand = 200;
    const int samples = bands_ * kSamplesPerBand;
    long passes = 0;
    for (int s = 0; s < samples; ++s) {
      const double mu = (s + 0.5) * 2 * M_PI / samples;
      const Point3 p{x, r * std::cos(mu), r * std::sin(mu)};
      std::size_t previous = 0;
      bool in_run = false;
      double nearest = 0;
      int owner = 0;
      const auto end_run = [&] {
        if (in_run && owner == 0) ++passes;
        in_run = false;
      };
      for (std::size_t q : near) {
        const double d = std::hypot(line_[q][0] - p[0], line_[q][1] - p[1], line_[q][2] - p[2]);
        if (d > reach_) continue;
        if (in_run && q != previous + 1) end_run();
        if (!in_run || d < nearest) {
          nearest = d;
          owner = owner_[q];
        }
        in_run = true;
        previous = q;
      }
      end_run();
    }
    // Each sample stands for one longitude of each of the nb circuits.
    return static_cast<double>(passes) / kSamplesPerBand;
  }

 private:
  static Point3 turned(const Point3& p, double a) {
    return {p[0], p[1] * std::cos(a) - p[2] * std::sin(a), p[1] * std::sin(a) + p[2] * std::cos(a)};
  }
  Point3 along_arc(const Point3& a, const Point3& b, double t) const {
    const double c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (radius_ * radius_);
    const double angle = std::acos(std::clamp(c, -1.0, 1.0));
    if (angle < 1e-12) return a;
    const double wa = std::sin((1 - t) * angle) / std::sin(angle);
    const double wb = std::sin(t * angle) / std::sin(angle);
    Point3 p{};
    for (std::size_t k = 0; k < 3; ++k) p[k] = wa * a[k] + wb * b[k];
    const double scale = radius_ / std::hypot(p[0], p[1], p[2]);
    for (double& v : p) v *= scale;
    return p;
  }

  double radius_;
  double reach_;  // the chord of half a band's width
  int bands_;
  std::vector<Point3> line_;
  std::vector<int> owner_;  // -1, 0, 1: the circuit before, this one, the one after
};

// The band as laid about the written circuit, measured across one latitude
// circle: its centre line the great-circle arcs between the written points,
// the circuit followed and preceded by its copies turned on round the axis
// by its advance (the angle about the axis from its first point to its
// last, where the next circuit begins). Each crossing of the circuit's
// centre line with the circle covers the part of the circle within half a
// band's width of the line about it, its two ends found by halving.
class LaidBand {
 public:
  LaidBand(const std::vector<PayoutFile::Point>& written, double radius, double band_width)
      : hb_(band_width / (2 * radius)) {
    std::vector<Point3> circuit;
    for (const auto& p : written) circuit.push_back(unit({p.x, p.y, p.z}));
    const double advance = std::atan2(circuit.back()[1], circuit.back()[2]) -
                           std::atan2(circuit.front()[1], circuit.front()[2]);
    n_ = circuit.size() - 1;
    for (int copy = -1; copy <= 1; ++copy)
      for (std::size_t i = 0; i < n_ + (copy == 1 ? 1 : 0); ++i)
        chain_.push_back(turned(circuit[i], copy * advance));
  }

  struct Crossing {
    double angle = 0;    // of the centre line to the meridian, degrees
    double covered = 0;  // radians of longitude within the band
  };
  // The crossings of the circuit (not its copies) with the circle at the
  // latitude (radians), in the circuit's order.
  std::vector<Crossing> at(double latitude) const {
    std::vector<Crossing> found;
    const double x = std::sin(latitude);
    for (std::size_t k = n_; k < 2 * n_; ++k) {
      const Point3& a = chain_[k];
      const Point3& b = chain_[k + 1];
      if ((a[0] - x) * (b[0] - x) > 0 || a[0] == x) continue;
      // The crossing on the arc, by halving.
      double lo = 0, hi = 1;
      for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        ((along(a, b, mid)[0] - x) * (a[0] - x) > 0 ? lo : hi) = mid;
      }
      const Point3 u = along(a, b, lo);
      const Point3 n = unit(cross(a, b));
      const Point3 t = cross(n, u);
      const double mu = std::atan2(u[1], u[2]);
      const Point3 meridian{std::cos(latitude), -x * std::sin(mu), -x * std::cos(mu)};
      Crossing c;
      c.angle = std::acos(std::min(1.0, std::fabs(dot(t, meridian)))) * 180 / M_PI;
      c.covered = edge(latitude, mu, k, 1) - edge(latitude, mu, k, -1);
      found.push_back(c);
    }
    return found;
  }

 private:
  static Point3 unit(const Point3& p) {
    const double r = std::hypot(p[0], p[1], p[2]);
    return {p[0] / r, p[1] / r, p[2] / r};
  }
  static Point3 cross(const Point3& a, const Point3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  }
  static double dot(const Point3& a, const Point3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  }
  static Point3 turned(const Point3& p, double a) {
    return {p[0], p[1] * std::cos(a) - p[2] * std::sin(a), p[1] * std::sin(a) + p[2] * std::cos(a)};
  }
  static Point3 along(const Point3& a, const Point3& b, double t) {
    const double angle = std::acos(std::clamp(dot(a, b), -1.0, 1.0));
    if (angle < 1e-15) return a;
    const double wa = std::sin((1 - t) * angle) / std::sin(angle);
    const double wb = std::sin(t * angle) / std::sin(angle);
    return unit({wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2]});
  }
  // The angular distance of u from the arc a..b.
  static double from_arc(const Point3& u, const Point3& a, const Point3& b) {
    const Point3 n = unit(cross(a, b));
    const double off = dot(u, n);
    const Point3 q{u[0] - off * n[0], u[1] - off * n[1], u[2] - off * n[2]};
    if (dot(cross(a, q), n) >= 0 && dot(cross(q, b), n) >= 0)
      return std::asin(std::min(1.0, std::fabs(off)));
    return std::min(std::acos(std::clamp(dot(u, a), -1.0, 1.0)),
                    std::acos(std::clamp(dot(u, b), -1.0, 1.0)));
  }
  // Whether the circle's point at longitude mu lies within the band about
  // the centre line's arcs near arc k.
  bool inside(double latitude, double mu, std::size_t k) const {
    const Point3 u{std::sin(latitude), std::cos(latitude) * std::sin(mu),
                   std::cos(latitude) * std::cos(mu)};
    for (std::size_t j = k - 6; j <= k + 6; ++j)
      if (from_arc(u, chain_[j], chain_[j + 1]) <= hb_) return true;
    return false;
  }
  // The longitude where the band about the crossing at mu ends, going the
  // way of sense.
  double edge(double latitude, double mu, std::size_t k, int sense) const {
    double in = mu;
    double out = mu;
    while (inside(latitude, out, k)) {
      in = out;
      out += sense * 0.2 * hb_;
    }
    for (int i = 0; i < 100; ++i) {
      const double mid = 0.5 * (in + out);
      (inside(latitude, mid, k) ? in : out) = mid;
    }
    return in;
  }

  double hb_;
  std::size_t n_ = 0;
  std::vector<Point3> chain_;  // the circuit before, the circuit, the one after
};

// The tables of a layer wound at one angle (the second form: 15, 50 and 75
// degrees on a sphere 100, band 8, so 75, 51 and 21 bands) and of layers
// swinging between two angles (the first form, openings 20 and 60) describe
// the bands as laid: every circuit carries the advance that spreads the
// bands round the axis, which steepens its crossings (at 75 degrees with 21
// bands to 75.68 at the equator) and widens the band across each latitude.
// At latitudes the band crosses, coverage and angle are measured here from
// the written fibre points.
TEST_F(SphereDesignTest, CoverageTablesDescribeTheBandsAsLaid) {
  const double R = 100;
  struct Run {
    const char* name;
    int form;
    std::map<int, std::string> rows;
    double band_width;
    std::vector<double> latitudes;  // degrees
  };
  const Run runs[] = {
      {"one angle",
       2,
       {{1, "100"},
        {2, "8"},
        {3, "3"},
        {4, "40"},
        {5, "150"},
        {6, "30"},
        {7, "30"},
        {8, "15"},
        {9, "50"},
        {10, "75"}},
       8,
       {0, 10, -10, 40, -60, 70}},
      {"swinging",
       1,
       {{1, "100"},
        {2, "10"},
        {3, "20"},
        {4, "60"},
        {5, "3"},
        {6, "40"},
        {7, "150"},
        {8, "25"},
        {9, "65"}},
       10,
       {0, 10, -10, 30, -30, 50}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    const std::filesystem::path here = program.folder / (std::string("form ") + run.name);
    std::filesystem::create_directories(here);
    std::filesystem::current_path(here);
    sheet(run.rows, kSheetCalculate);
    program.host.files.queue((here / "cov.par").string());
    if (run.form == 1)
      run_first_form();
    else
      program.procedure.on_command(kSphere2Command);
    ASSERT_TRUE(std::filesystem::exists(here / "cov05.TXT")) << program.host.text.raw;
    const double hb = run.band_width / (2 * R);
    int checked = 0;
    for (int layer = 1; layer <= 3; ++layer) {
      SCOPED_TRACE(layer);
      const std::string name = "cov0" + std::to_string(2 * layer - 1);
      const auto txt = lines_of(here / (name + ".TXT"));
      ASSERT_EQ(txt.size(), 721u);
      const PayoutFile pay = PayoutFile::read(here / (name + ".PAY"));
      // The layer's angles: as typed, or from the openings' to the hoop's.
      double psi_plus = 0, psi_minus = 0;
      if (run.form == 2) {
        psi_plus = psi_minus = std::stod(run.rows.at(7 + layer)) * M_PI / 180;
      } else {
        const double plus = std::asin(0.2) + hb;
        const double minus = std::asin(0.6) + hb;
        psi_plus = plus + (M_PI / 2 - plus) * (layer - 1) / 2;
        psi_minus = minus + (M_PI / 2 - minus) * (layer - 1) / 2;
      }
      const int nb = 2 * static_cast<int>(std::floor(
                             M_PI * R * std::cos((psi_plus + psi_minus) / 2) / run.band_width)) +
                     1;
      const LaidBand band(pay.fibre, R, run.band_width);
      for (const double degrees : run.latitudes) {
        const double latitude = degrees * M_PI / 180;
        const auto crossings = band.at(latitude);
        // A latitude crossed twice a circuit, away from the turns.
        if (crossings.size() != 2 || crossings[0].angle > 80 || crossings[1].angle > 80) continue;
        SCOPED_TRACE(degrees);
        ++checked;
        const double expected = nb * (crossings[0].covered + crossings[1].covered) / (2 * M_PI);
        const auto values = numbers(txt[static_cast<std::size_t>(std::lround((degrees + 90) * 4))]);
        ASSERT_EQ(values.size(), 2u);
        // The table lays the band by sampling its centre line, and meets
        // the closed form within half a percent.
        EXPECT_NEAR(values[0], expected, 5e-3 * expected);
        EXPECT_NEAR(values[1], crossings[0].angle, 0.01);
      }
    }
    EXPECT_GE(checked, 8);
  }
}

// Sphere 100, band 10, X+ opening 20 and X- opening 60, three layers: the
// first layer's band turns at each opening, so its coverage runs from the
// X- opening's latitude, -acos(60/100), to the X+ one's, acos(20/100); the
// tables of both forms that swing between two angles are measured against
// the band as laid.
TEST_F(SphereDesignTest, CoverageOfSwingingLayersFollowsTheBandsAsLaid) {
  const double R = 100;
  const double w = 10;
  const double hb = w / (2 * R);
  const double rad = M_PI / 180;
  const std::map<int, std::string> rows = {{1, "100"}, {2, "10"},  {3, "20"}, {4, "60"}, {5, "3"},
                                           {6, "40"},  {7, "150"}, {8, "25"}, {9, "65"}};
  std::map<int, std::vector<std::string>> tables;  // by form: first layer, then second
  for (const int form : {1, 3}) {
    SCOPED_TRACE(form);
    const std::filesystem::path here = program.folder / ("form" + std::to_string(form));
    std::filesystem::create_directories(here);
    std::filesystem::current_path(here);
    sheet(rows, kSheetCalculate);
    program.host.files.queue((here / "cov.par").string());
    if (form == 1)
      run_first_form();
    else
      program.procedure.on_command(kSphere3Command);
    ASSERT_TRUE(std::filesystem::exists(here / "cov03.TXT")) << program.host.text.raw;
    const auto csv = lines_of(here / "tmp.csv");
    ASSERT_EQ(csv.size(), 721u);
    const std::string bth = ScratchFolder::read(here / "cov.BTH");
    ASSERT_EQ(bth.size(), 4u * 721 * 8);

    const double plus = std::asin(0.2) + hb;
    const double minus = std::asin(0.6) + hb;
    for (int layer = 1; layer <= 2; ++layer) {
      SCOPED_TRACE(layer);
      const std::string name = "cov0" + std::to_string(2 * layer - 1);
      const auto txt = lines_of(here / (name + ".TXT"));
      ASSERT_EQ(txt.size(), 721u);
      for (const auto& line : txt) tables[form].push_back(line);
      // The layer's end angles run from the openings' to the hoop's.
      const double psi_plus = plus + (M_PI / 2 - plus) * (layer - 1) / 2;
      const double psi_minus = minus + (M_PI / 2 - minus) * (layer - 1) / 2;
      const int nb =
          2 * static_cast<int>(std::floor(M_PI * R * std::cos((psi_plus + psi_minus) / 2) / w)) + 1;
      const BruteCoverage brute(PayoutFile::read(here / (name + ".PAY")).fibre, R, w, nb);

      const auto table = [&](std::size_t i) { return numbers(txt[i])[0]; };
      // The covered latitudes end where the band as laid ends.
      std::size_t lowest = 721, highest = 0;
      for (std::size_t i = 0; i < 721; ++i)
        if (table(i) > 0) {
          lowest = std::min(lowest, i);
          highest = i;
        }
      ASSERT_LT(lowest, 721u);
      const auto latitude = [](std::size_t i) { return (double(i) / 4 - 90) * M_PI / 180; };
      EXPECT_EQ(brute.at(latitude(lowest) - 0.5 * rad), 0);
      EXPECT_GT(brute.at(latitude(lowest) + 0.5 * rad), 0);
      EXPECT_EQ(brute.at(latitude(highest) + 0.5 * rad), 0);
      EXPECT_GT(brute.at(latitude(highest) - 0.5 * rad), 0);
      if (layer == 1) {
        // The X- end at the X- opening, the X+ end at the X+ one.
        EXPECT_NEAR(latitude(lowest), -std::acos(0.6), 1 * rad);
        EXPECT_NEAR(latitude(highest), std::acos(0.2), 1 * rad);
      }
      // Between, latitude by latitude: within a percent, the brute count's
      // steps of a two-hundredth of a layer and the table's sampling of the
      // band.
      for (std::size_t i = lowest + 4; i + 4 <= highest; i += 8) {
        SCOPED_TRACE(double(i) / 4 - 90);
        const double expected = brute.at(latitude(i));
        EXPECT_NEAR(table(i), expected, 0.01 * expected + 0.01);
        double v = 0;
        std::memcpy(&v, bth.data() + ((layer == 1 ? 1 : 2) * 721 + i) * 8, 8);
        EXPECT_NEAR(v, table(i), 1e-4);
        EXPECT_NEAR(numbers(csv[i])[static_cast<std::size_t>(layer)], table(i), 1e-4);
      }
    }
  }
  // A layer's circuit is the same in both forms.
  EXPECT_EQ(tables[1], tables[3]);
}

}  // namespace
}  // namespace wyndra
