#include "designs/axisymmetric/autofib/autofib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../support/fibre_file_points.h"
#include "../../support/folder_snapshot.h"
#include "../../support/numbers.h"
#include "../../support/started_program.h"
#include "../../support/text_lines.h"
#include "../design_bench.h"
#include "designs/axisymmetric/formwiz_commands.h"

namespace wyndra {
namespace {

using testing::PayoutFile;
using testing::ScratchFolder;
using testing::StartedProgram;

// The program started on the fake host, working in its folder with the
// cylinder of the tests and its parameter file.
// An automated design's record: its mandrel file meshed with `elements` a
// revolution, the friction search's scale, the band width and the stations
// (X, required angle).
AUTOFIB_T design_record(const std::string& mandrel, int elements, double friction,
                        double band_width, std::vector<AutofibStation> stations) {
  AUTOFIB_T record;
  record.mandrel_file_name = mandrel;
  record.elements_per_rev = elements;
  record.station_count = static_cast<int>(stations.size());
  record.max_friction = friction;
  record.band_width = band_width;
  record.stations = std::move(stations);
  return record;
}

class AutofibTest : public ::testing::Test {
 protected:
  AutofibTest() {
    std::filesystem::current_path(folder.path());
    program.clear_output();
    ScratchFolder::write(folder / "cyl.mnd", fixture("cyl.mnd"));
  }
  static std::string fixture(const std::string& name) {
    return ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/autofib/" + name);
  }
  std::string path_of(const std::string& name) const { return (folder / name).string(); }
  bool wrote(std::string_view line) const { return program.wrote(line); }
  // The parameter file of the tests with its lines replaced (line 1 the tag).
  void write_par(const std::string& name, std::map<int, std::string> lines = {}) {
    std::vector<std::string> all = testing::text_lines(fixture("auto.par"));
    for (const auto& [line, value] : lines) {
      if (static_cast<std::size_t>(line) > all.size()) all.resize(static_cast<std::size_t>(line));
      all[static_cast<std::size_t>(line - 1)] = value;
    }
    std::string out;
    for (const auto& line : all) out += line + "\n";
    ScratchFolder::write(folder / name, out);
  }
  // Runs the design as the batch does, on the named file.
  int run_batch(const std::string& name) {
    std::string design = name;
    int status = 99;
    autofib_design(session, status, design, 1);
    return status;
  }

  StartedProgram program;
  const ScratchFolder& folder = program.folder;
  platform::fake::FakeHost& host = program.host;
  Session& session = program.session;
};

TEST_F(AutofibTest, ABatchListRunsTheDesignToItsFibreAndPayoutFiles) {
  write_par("auto.par");
  ScratchFolder::write(folder / "list.par", "PBATCH \n$BAND-PAT-MODE=1\nauto.par\n");
  host.files.queue(path_of("list.par"));
  run_par_batch(session);

  EXPECT_EQ(ScratchFolder::read(folder / "list.ctl"), "   1\n1\nauto.PAY\n");
  EXPECT_TRUE(std::filesystem::exists(folder / "auto.fib"));
  const PayoutFile pay = PayoutFile::read(folder / "auto.PAY");
  EXPECT_EQ(pay.vars.at("$BAND-PAT-MODE="), "     1");
  EXPECT_TRUE(wrote("Results Summary"));
  // The winding runs from the hoop at the first station to the hoop at the
  // last one.
  double lowest = 1e9, highest = -1e9;
  for (const auto& p : pay.fibre) {
    lowest = std::min(lowest, p.x);
    highest = std::max(highest, p.x);
  }
  EXPECT_NEAR(lowest, 20, 0.01);
  EXPECT_NEAR(highest, 280, 0.1);
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

// The list's header variables hold for every entry: an automated design
// does not take the band pattern mode from the entries after it, and hands
// the payout creator its own band width, so no entry stops for a dialog.
TEST_F(AutofibTest, EveryEntryOfABatchKeepsTheListsBandPatternMode) {
  write_par("auto.par");
  write_par("again.par");
  ScratchFolder::write(folder / "list.par", "PBATCH \n$BAND-PAT-MODE=1\nauto.par\nagain.par\n");
  host.files.queue(path_of("list.par"));
  run_par_batch(session);

  EXPECT_EQ(ScratchFolder::read(folder / "list.ctl"), "   2\n1\nauto.PAY\n1\nagain.PAY\n");
  for (const char* name : {"auto.PAY", "again.PAY"}) {
    SCOPED_TRACE(name);
    const PayoutFile pay = PayoutFile::read(folder / name);
    EXPECT_EQ(pay.vars.at("$BAND-PAT-MODE="), "     1");
  }
  EXPECT_TRUE(host.dialog_host.shown.empty());
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

// A pipe entry empties the header variables for its own payout; the entries
// after it still run with the list's band pattern mode, unattended.
TEST_F(AutofibTest, EntriesAfterAPipeKeepTheListsBandPatternMode) {
  const std::string designs = std::string(WYNDRA_TEST_DATA_DIR) + "/designs/";
  for (const char* name : {"pipe1.par", "pipe2.par"})
    ScratchFolder::write(folder / name, ScratchFolder::read(designs + name));
  write_par("auto.par");
  ScratchFolder::write(folder / "list.par",
                       "PBATCH \n$BAND-PAT-MODE=1\npipe1.par\npipe2.par\nauto.par\n");
  host.files.queue(path_of("list.par"));
  run_par_batch(session);

  EXPECT_TRUE(host.dialog_host.shown.empty());
  EXPECT_TRUE(host.dialog_host.faults.empty());
  EXPECT_EQ(ScratchFolder::read(folder / "list.ctl"),
            "   3\n1\npipe1.PAY\n1\npipe2.PAY\n1\nauto.PAY\n");
  // Mode 1 takes the best adjacent pattern for each pipe.
  for (const char* name : {"pipe1.PAY", "pipe2.PAY"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(PayoutFile::read(folder / name).vars.at("$BAND-PAT-NO="), "1");
  }
  EXPECT_EQ(PayoutFile::read(folder / "auto.PAY").vars.at("$BAND-PAT-MODE="), "     1");
}

TEST_F(AutofibTest, TheMenuCommandAsksForTheFileAndShowsThePayout) {
  constexpr int kAutomatedAxsym = 321;
  constexpr int kBandPatternDialog = 112;
  constexpr int kViewPanel = 145;
  write_par("auto.par");
  host.files.queue(path_of("auto.par"));
  // Chosen by the user, the band pattern comes from its dialog.
  host.dialog_host.queue([](platform::Dialog& d) {
    d.user_select(1046, 0);
    d.user_click(platform::id_ok);
  });
  program.procedure.on_command(kAutomatedAxsym);
  // The design hands the payout creator its own path and band width: no
  // thickness options are asked.
  EXPECT_EQ(host.dialog_host.shown, (std::vector<int>{kBandPatternDialog, kViewPanel}));
  EXPECT_EQ(PayoutFile::read(folder / "auto.PAY").vars.at("$BAND-PAT-MODE="), "     2");
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

// A caller's record is not read from a file: a coefficient that is no
// number is named as such, and no path is made.
TEST_F(AutofibTest, RecordModeRefusesAFrictionThatIsNoNumber) {
  AUTOFIB_T record = design_record("cyl.mnd", 60, std::nan(""), 10, {{20, 90}, {150, 45}});
  std::string name = "nan.par";
  int status = 99;
  autofib_design(session, status, name, 1, &record, 1);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(wrote("maximum friction coefficient is not a number"));
  EXPECT_FALSE(std::filesystem::exists(folder / "nan.fib"));
}

TEST_F(AutofibTest, RecordModeSolvesTwoStationsAndGivesTheFrictionBack) {
  AUTOFIB_T record = design_record("cyl.mnd", 60, 0.3, 10, {{20, 90}, {150, 45}});
  std::string name = "rec.par";
  int status = 99;
  autofib_design(session, status, name, 1, &record, 1);
  EXPECT_EQ(status, 0);
  // The path in the store crosses X 150 at 45 degrees to the cylinder's
  // axis, turned there by right-hand friction within the limit.
  const PayoutState& path = session.payout;
  const CircuitRecord circuit = path.circuit_table[1];
  double angle = 0;
  for (int j = circuit.first + 1; j < circuit.first + circuit.count; ++j) {
    const Vec3& a = path.path_xyz[static_cast<std::size_t>(j - 1)];
    const Vec3& b = path.path_xyz[static_cast<std::size_t>(j)];
    if (std::fabs(b[0] - 150) > 1e-3) continue;
    const double length = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    angle = std::acos(std::fabs(b[0] - a[0]) / length) * 180 / M_PI;
    break;
  }
  EXPECT_NEAR(angle, 45, 0.5);
  EXPECT_NEAR(record.stations[1].achieved_angle, 45, 0.1);
  EXPECT_GT(record.stations[0].friction, 0);
  EXPECT_LE(record.stations[0].friction, 0.3);
  EXPECT_DOUBLE_EQ(record.stations[1].radius, 50);
  EXPECT_TRUE(std::filesystem::exists(folder / "rec.fib"));
  EXPECT_FALSE(std::filesystem::exists(folder / "rec.PAY"));
}

TEST_F(AutofibTest, DataErrorsAreListedAndNothingIsWritten) {
  struct Case {
    std::map<int, std::string> lines;
    std::string line;
  };
  const Case cases[] = {
      {{{5, "-2.5"}}, "invalid bandwidth: -2.50 - Band Width must be above 0 and at most 1000000"},
      {{{4, "-3"}},
       "invalid friction coefficient: -3.00 - Maximum Friction Coefficient must be at least 0 and "
       "at most 1.0E+76"},
      {{{6, "2"}}, "Too few data points: 2"},
      {{{7, " 20.0 80.0"}}, "First & last points must have 90 degrees wind angle"},
  };
  for (const Case& c : cases) {
    host.text = platform::fake::FakeTextWindow();
    write_par("bad.par", c.lines);
    EXPECT_EQ(run_batch("bad.par"), -1) << c.line;
    EXPECT_TRUE(wrote(c.line)) << c.line;
    EXPECT_FALSE(std::filesystem::exists(folder / "bad.fib")) << c.line;
  }
}

// A run whose payout is refused leaves no file of its own: neither the
// fibre path file it wrote on the way nor a payout, and whatever the folder
// held before stays as it was. Here the payout's name is taken by a folder.
TEST_F(AutofibTest, ARefusedPayoutLeavesNothingNew) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> earlier;  // files of an earlier run
  };
  const Case cases[] = {
      {"nothing before", {}},
      {"an earlier fibre path", {{"auto.fib", "an earlier fibre path\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.clear_output();
    const std::filesystem::path here = folder / (std::string("case ") + c.name);
    std::filesystem::create_directories(here / "auto.PAY");
    std::filesystem::current_path(here);
    ScratchFolder::write(here / "cyl.mnd", fixture("cyl.mnd"));
    ScratchFolder::write(here / "auto.par", fixture("auto.par"));
    for (const auto& [name, bytes] : c.earlier) ScratchFolder::write(here / name, bytes);
    const auto before = testing::folder_snapshot(here);

    EXPECT_EQ(run_batch("auto.par"), -1);
    EXPECT_EQ(testing::folder_snapshot(here), before);
    EXPECT_TRUE(std::filesystem::is_directory(here / "auto.PAY"));
    for (const std::string& line : program.lines())
      EXPECT_FALSE(line.starts_with("Created")) << line;
  }
}

// The element count around the mandrel is the design's own, asked of no one:
// one that makes more elements than a mesh holds (the test cylinder has six
// rings of them) is refused, naming it, and nothing is written or asked.
TEST_F(AutofibTest, TooManyElementsAroundAreRefusedWithoutADialog) {
  for (const char* elements : {"6000", "2147483647"}) {
    SCOPED_TRACE(elements);
    program.clear_output();
    const std::filesystem::path here = folder / (std::string("elements ") + elements);
    std::filesystem::create_directories(here);
    std::filesystem::current_path(here);
    ScratchFolder::write(here / "cyl.mnd", fixture("cyl.mnd"));
    write_par("auto.par", {{3, elements}});
    std::filesystem::rename(folder / "auto.par", here / "auto.par");
    const auto before = testing::folder_snapshot(here);

    EXPECT_EQ(run_batch("auto.par"), -1);
    EXPECT_TRUE(wrote(std::string("number of mandrel elements large: ") + elements));
    EXPECT_TRUE(host.dialog_host.shown.empty());
    EXPECT_LE(host.dialog_host.boxes.size(), 2u);
    EXPECT_EQ(testing::folder_snapshot(here), before);
  }
}

// The search near a geodesic arrival spans slippage tendencies up to
// sqrt(0.05 mu) either way, never beyond the coefficient; a friction path's
// coefficient is its slippage tendency.
TEST_F(AutofibTest, AGeodesicArrivalSearchesOnlyNearNoFriction) {
  for (const double mu : {0.3, 0.02}) {
    SCOPED_TRACE(mu);
    const double window = std::min(std::sqrt(0.05 * mu), mu);
    // On a cylinder a geodesic keeps its angle: 45 degrees at both stations.
    AUTOFIB_T record = design_record("cyl.mnd", 60, mu, 0, {{20, 45}, {150, 45}});
    std::string name = mu > 0.1 ? "geo.par" : "geo_low.par";  // no earlier outputs
    int status = 99;
    const std::size_t logged =
        testing::text_lines(ScratchFolder::read(session.program.log_path)).size();
    autofib_design(session, status, name, 1, &record, 1);
    EXPECT_EQ(status, 0);
    EXPECT_LE(std::fabs(record.stations[0].friction), window);
    EXPECT_NEAR(record.stations[1].achieved_angle, 45, 0.1);
    // The samples the log lists start at the window's low end and stay
    // within it.
    int samples = 0;
    double first = 1;
    const std::vector<std::string> lines =
        testing::text_lines(ScratchFolder::read(session.program.log_path));
    for (std::size_t k = logged; k < lines.size(); ++k) {
      std::istringstream values(lines[k]);
      int station = 0, j = 0;
      double angle = 0, x = 0, required = 0, f = 0;
      if (!(values >> station >> j >> angle >> x >> required >> f) || required != 45) continue;
      if (samples++ == 0) first = f;
      EXPECT_LE(std::fabs(f), window + 1e-5) << lines[k];
    }
    EXPECT_GT(samples, 0);
    EXPECT_NEAR(first, -window, 1e-5);
  }
}

// On the cylinder the path from the hoop at X 20 comes down to 40 degrees
// at X 150 with a friction coefficient of 0.212, to 40.6 with some 0.205:
// both just beyond a maximum of 0.2. The search reaches the maximum and no
// further: every sample it takes and the coefficient it settles on stay
// within 0.2, whether the segment is then solved within a wider tolerance
// of the angle or not at all.
TEST_F(AutofibTest, TheFrictionSearchEndsAtTheMaximum) {
  const double mu = 0.2;
  for (const double required : {40.0, 40.6}) {
    SCOPED_TRACE(required);
    AUTOFIB_T record = design_record("cyl.mnd", 60, mu, 10, {{20, 90}, {150, required}});
    std::string name = required == 40 ? "forty.par" : "forty_six.par";
    const std::size_t logged =
        testing::text_lines(ScratchFolder::read(session.program.log_path)).size();
    int status = 99;
    autofib_design(session, status, name, 1, &record, 1);
    EXPECT_LE(std::fabs(record.stations[0].friction), mu);
    int samples = 0;
    const std::vector<std::string> lines =
        testing::text_lines(ScratchFolder::read(session.program.log_path));
    for (std::size_t k = logged; k < lines.size(); ++k) {
      std::istringstream values(lines[k]);
      int station = 0, j = 0;
      double angle = 0, x = 0, wanted = 0, f = 0;
      if (!(values >> station >> j >> angle >> x >> wanted >> f)) continue;
      ++samples;
      EXPECT_LE(std::fabs(f), mu) << lines[k];
    }
    EXPECT_GT(samples, 0);
  }
}

// The wind angle (degrees from the axis) of the written path where it
// reaches x on a cylinder: the step into the point at x.
double written_angle_at(const std::vector<Vec3>& points, double x) {
  for (std::size_t j = 1; j < points.size(); ++j) {
    if (std::fabs(points[j][0] - x) > 1e-3) continue;
    const Vec3& a = points[j - 1];
    const Vec3& b = points[j];
    const double along = std::fabs(b[0] - a[0]);
    return std::atan2(std::hypot(b[1] - a[1], b[2] - a[2]), along) * 180 / M_PI;
  }
  return -1;
}

// On the cylinder of radius 50 a friction path at its limit turns by
// d(angle)/dx = -f sin^2(angle) / (R cos(angle)) (its geodesic curvature f
// times the normal curvature sin^2(angle) / R), so from 60 degrees at X 20
// to 55 at X 150 it needs f = R/L (1/sin 55 - 1/sin 60) = 0.0254. Any
// maximum from just above that to the largest the friction step takes is
// searched in full: the path written arrives at 55 degrees within the 0.1
// the search accepts, with that friction within what 0.1 degree moves it
// (some 2.3 %), and no sample goes beyond the maximum. A maximum of 1000 or
// 10,000 put the need between the search's first samples, which fail.
TEST_F(AutofibTest, AnyMaximumAboveTheNeedIsSearchedInFull) {
  const double rad = M_PI / 180;
  const double need = 50.0 / 130 * (1 / std::sin(55 * rad) - 1 / std::sin(60 * rad));
  const double maxima[] = {0.03, 1, 100, 1000, 1e4, 1e6, 1e30, 1e76};
  for (std::size_t k = 0; k < std::size(maxima); ++k) {
    const double mu = maxima[k];
    SCOPED_TRACE(mu);
    const std::filesystem::path here = folder / ("mu " + std::to_string(k));
    std::filesystem::create_directories(here);
    std::filesystem::copy_file(folder / "cyl.mnd", here / "cyl.mnd");
    std::filesystem::current_path(here);
    program.clear_output();
    const std::size_t logged =
        testing::text_lines(ScratchFolder::read(session.program.log_path)).size();
    AUTOFIB_T record = design_record("cyl.mnd", 60, mu, 10, {{20, 60}, {150, 55}});
    std::string name = "slip.par";
    int status = 99;
    autofib_design(session, status, name, 1, &record, 1);
    ASSERT_EQ(status, 0) << host.text.raw;
    EXPECT_NEAR(record.stations[0].friction, need, 0.03 * need);
    EXPECT_NEAR(record.stations[1].achieved_angle, 55, 0.1);
    EXPECT_NEAR(written_angle_at(testing::fibre_file_points(here / "slip.fib"), 150), 55, 0.15);
    const std::vector<std::string> lines =
        testing::text_lines(ScratchFolder::read(session.program.log_path));
    for (std::size_t j = logged; j < lines.size(); ++j) {
      std::istringstream values(lines[j]);
      int station = 0, sample = 0;
      double angle = 0, x = 0, required = 0, f = 0;
      if (!(values >> station >> sample >> angle >> x >> required >> f)) continue;
      EXPECT_LE(std::fabs(f), mu) << lines[j];
    }
  }
}

// An arrival angle is folded into 0..90 degrees: a required angle beyond it
// is never met. The samples run from below the geodesic angle towards the
// friction that turns the path back; a turn-back with the required angle not
// before it narrows nothing, and the segment fails after one pass of samples
// instead of closing on the hoop turn (after the sample that takes the
// search's scale).
TEST_F(AutofibTest, ATurnBackBeyondTheRequiredAngleDoesNotNarrowTheSearch) {
  AUTOFIB_T record = design_record("cyl.mnd", 16, 3, 0, {{20, 45}, {150, 120}});
  std::string name = "beyond.par";
  int status = 99;
  autofib_design(session, status, name, 1, &record, 1);
  EXPECT_EQ(status, -1);
  // The failure names the values of the file that decide it.
  EXPECT_TRUE(wrote(
      "Failed to solve for point number   2: maximum friction coefficient 3.0000, required wind "
      "angle 120.00"));
  for (const std::string& line : program.lines())
    EXPECT_FALSE(line.starts_with("Solution not possible")) << line;
  int samples = 0;
  bool turned_back = false;
  for (const std::string& line :
       testing::text_lines(ScratchFolder::read(session.program.log_path))) {
    std::istringstream values(line);
    int station = 0, j = 0;
    double angle = 0, x = 0, required = 0, f = 0;
    // The samples of the search, after the one that takes its scale (0).
    if (!(values >> station >> j >> angle >> x >> required >> f) || required != 120 || j == 0)
      continue;
    ++samples;
    // A turn-back after a sample that arrived.
    turned_back = turned_back || (angle > 90 && j > 1 && std::fabs(x - 150) > 1);
  }
  EXPECT_TRUE(turned_back);
  EXPECT_EQ(samples, 200);
}

// The files of tests/data/designs/autofib/bad, each with a line it must
// write (in the text window or a warning box).
struct BadAutofib {
  const char* name;
  const char* line;
  // For a line that ends in ": ", the least and the most count that may
  // follow it.
  double least = 0;
  double most = 0;
};

const BadAutofib kBadFiles[] = {
    {"elements_too_few.par", "number of mandrel elements small: 15"},
    {"elements_too_many.par", "number of mandrel elements large: 6000"},
    {"letter_in_friction.par",
     "Error Reading .PAR file letter_in_friction.par: Maximum Friction Coefficient (record 4) is "
     "not a number"},
    {"station_off_profile.par",
     "One or more X positions do not exactly match mandrel points: point number 2 X 151.0000"},
    {"last_angle_not_hoop.par", "First & last points must have 90 degrees wind angle"},
    // The path cannot start: the first point is named.
    {"mandrel_path_name.par",
     "One or more X positions do not exactly match mandrel points: point number 1 X 20.0000"},
    {"stations_missing.par",
     "Error Reading .PAR file stations_missing.par: Station 4 X, Required Wind Angle (record 10) "
     "is missing"},
    {"station_repeated.par", "Error - repeated X positions: point number 2 X 20.0000"},
    {"friction_negative.par",
     "invalid friction coefficient: -2.50 - Maximum Friction Coefficient must be at least 0 and "
     "at most 1.0E+76"},
    // One the friction step cannot compute with: it squares the square.
    {"friction_beyond_the_step.par",
     "Friction coefficient too large for the friction step (at most 1.0E+76): maximum friction "
     "coefficient 1.0000E+77"},
    {"first_station_far_off.par", "Error: Start position outside Mandrel ends"},
    // The band width is the design's own: none is taken from an earlier
    // command.
    {"band_width_zero.par",
     "invalid bandwidth: .00 - Band Width must be above 0 and at most 1000000"},
    {"band_width_huge.par",
     "invalid bandwidth: 2000000.00 - Band Width must be above 0 and at most 1000000"},
    {"band_width_missing.par",
     "Error Reading .PAR file band_width_missing.par: Band Width (record 5) is missing"},
    {"band_width_not_a_number.par",
     "Error Reading .PAR file band_width_not_a_number.par: Band Width (record 5) is not a number"},
    // More circuits than a payout records: the count is told (a line that
    // ends in ": " is followed by it). The band of 0.0001 covers the
    // mandrel's circumference where the path is flattest, R 50 at its 45
    // degrees, which the path reaches within the 0.1 degree its solver
    // accepts on a first attempt: near 2 pi 50 cos 45 / 0.0001, 2,221,441.
    // The band width is named, with the cycles near 2,221,441 in four digits.
    {"band_width_too_fine.par",
     "Band-Width (BW) 0.100000E-3: too narrow, the path covers the mandrel in 0.2224E+7 cycles "
     "of it, more than the 99999 a payout file holds"},
};

TEST_F(AutofibTest, EveryBadFileSaysWhatIsWrongAndFails) {
  const std::filesystem::path bad =
      std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "designs" / "autofib" / "bad";
  std::set<std::string> listed;
  for (const BadAutofib& c : kBadFiles) {
    listed.insert(c.name);
    program.clear_output();
    ScratchFolder::write(folder / c.name, ScratchFolder::read(bad / c.name));
    EXPECT_EQ(run_batch(c.name), -1) << c.name;
    const std::string stem = std::filesystem::path(c.name).stem().string();
    for (const std::string& written : {stem + ".fib", stem + ".PAY"})
      EXPECT_FALSE(std::filesystem::exists(folder / written)) << written;
    const std::string line = c.line;
    const auto says = [&line, &c](const std::string& text) {
      if (!line.ends_with(": ")) return text == line;
      // The count follows, the one worked out above.
      if (!text.starts_with(line)) return false;
      std::size_t used = 0;
      const double count = testing::read_double(text.substr(line.size()), &used);
      return used == text.size() - line.size() && count >= c.least && count <= c.most;
    };
    bool said = false;
    for (const std::string& written : host.text.lines()) said = said || says(written);
    for (const auto& box : host.dialog_host.boxes) said = said || says(box.text);
    std::string told;
    for (const std::string& written : host.text.lines()) told += written + "\n";
    EXPECT_TRUE(said) << c.name << "\n" << told;
  }
  for (const auto& entry : std::filesystem::directory_iterator(bad))
    EXPECT_TRUE(listed.count(entry.path().filename().string())) << entry.path();
}

// A vessel of hemispheres (radius 100, rows every 3 degrees) on a cylinder
// from X 0 to 400, wound from the hoop on the left dome at the 45-degree
// row, over the cylinder at 44 degrees, to the hoop at the same row of the
// right dome: the design solves the path to turn there, at R sin 45 =
// 70.71. The payout cut at the last hoop turns there too, within 0.1 %: on
// the turn itself, not on a traced point short of it, which lies some
// 0.2 % further out. At 45 degrees over the cylinder the geodesic itself
// turns at that station (Clairaut: R sin 45), and is wound as well.
TEST_F(AutofibTest, ThePayoutTurnsAtTheFarHoopStation) {
  const double r1 = 100;
  const double length = 400;
  std::string mandrel = "XRDATA   (WYNDRA AXISYMMETRIC)\n 0\n";
  std::vector<std::pair<double, double>> rows;
  const auto at = [&](int degrees) { return degrees * M_PI / 180; };
  for (int k = 25; k >= 0; --k)
    rows.emplace_back(-r1 * std::sin(at(3 * k)), r1 * std::cos(at(3 * k)));
  rows.emplace_back(length / 2, r1);
  for (int k = 0; k <= 25; ++k)
    rows.emplace_back(length + r1 * std::sin(at(3 * k)), r1 * std::cos(at(3 * k)));
  mandrel += " " + std::to_string(rows.size()) + "\n";
  for (const auto& [x, r] : rows)
    mandrel += testing::to_text(x) + " " + testing::to_text(r) + " 0 0\n";
  mandrel += " 4\n-150 20 0 0\n-100 130 0 0\n500 130 0 0\n550 20 0 0\n";
  ScratchFolder::write(folder / "tank.mnd", mandrel);

  const double opening = r1 * std::sin(at(45));
  // The stations on the rows as the file holds them.
  const double near_x = testing::read_double(testing::to_text(-r1 * std::sin(at(45))));
  const double far_x = testing::read_double(testing::to_text(length + r1 * std::sin(at(45))));
  for (const double middle : {44.0, 45.0}) {
    SCOPED_TRACE(middle);
    const std::filesystem::path run = folder / ("at " + std::to_string(int(middle)));
    std::filesystem::create_directories(run);
    std::filesystem::copy_file(folder / "tank.mnd", run / "tank.mnd");
    std::filesystem::current_path(run);
    host.text.raw.clear();
    AUTOFIB_T record =
        design_record("tank.mnd", 60, 0.2, 10, {{near_x, 90}, {length / 2, middle}, {far_x, 90}});
    std::string name = "tank.par";
    int status = 99;
    autofib_design(session, status, name, 1, &record, 0);
    ASSERT_EQ(status, 0) << host.text.raw;
    const PayoutFile pay = PayoutFile::read(run / "tank.PAY");
    ASSERT_GT(pay.fibre.size(), 10u);

    // The far turn: the written point furthest along the axis.
    std::size_t turn = 0;
    for (std::size_t i = 0; i < pay.fibre.size(); ++i)
      if (pay.fibre[i].x > pay.fibre[turn].x) turn = i;
    const auto radius = [&](std::size_t i) { return std::hypot(pay.fibre[i].y, pay.fibre[i].z); };
    EXPECT_NEAR(radius(turn) / opening, 1, 0.001) << radius(turn);
    EXPECT_NEAR(pay.fibre[turn].x, far_x, 0.5);
  }
}

}  // namespace
}  // namespace wyndra
