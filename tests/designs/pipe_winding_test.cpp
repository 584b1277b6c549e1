#include "designs/axisymmetric/pipe_winding.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "../support/folder_snapshot.h"
#include "../support/small_disk.h"
#include "../support/turn_angle_law.h"
#include "../support/turn_step_angles.h"
#include "design_bench.h"
#include "designs/axisymmetric/taper_interpolation.h"
#include "eye_round_axis.h"
#include "payout/payout_point_limit.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::PayoutFile;

// Scratch files go to a folder of the test's own, so that what is left
// behind can be seen.
class PipeWindingTest : public DesignBench {
 protected:
  void SetUp() override {
    DesignBench::SetUp();
    std::filesystem::create_directories(scratch_dir);
    const char* old = std::getenv("TMPDIR");
    saved_tmpdir = old ? old : "";
    had_tmpdir = old != nullptr;
    ::setenv("TMPDIR", scratch_dir.c_str(), 1);
  }
  void TearDown() override {
    if (scratch_dir != folder / "tmp") std::filesystem::remove_all(scratch_dir);
    if (had_tmpdir) {
      ::setenv("TMPDIR", saved_tmpdir.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

  static PipeWinding pipe() {
    PipeWinding w;
    w.base = "pipe";
    w.cylinder_radius = 50;
    w.clearance_radius = 100;
    w.wind_angle = 45;
    w.length = 1000;
    w.friction = 0.2;
    w.band_width = 10;
    w.band_pattern_mode = 0;
    return w;
  }

  static std::vector<std::string> files_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    return names;
  }
  // Scratch files away from the working folder, so that a fault put on the
  // working folder meets the saves alone.
  void scratch_elsewhere() {
    scratch_dir = folder.str() + "-tmp";
    std::filesystem::create_directories(scratch_dir);
    ::setenv("TMPDIR", scratch_dir.c_str(), 1);
  }

  std::filesystem::path scratch_dir = folder / "tmp";
  std::string saved_tmpdir;
  bool had_tmpdir = false;
};

TEST_F(PipeWindingTest, PipeWritesOneCircuitWithItsPatternInTheHeader) {
  PipeWinding w = pipe();
  ASSERT_EQ(pipe_winding_generate(session, w), 0);

  EXPECT_EQ(files(), (std::vector<std::string>{"pipe.MND", "pipe.PAY", "tmp"}));
  EXPECT_TRUE(std::filesystem::is_empty(scratch_dir));
  const PayoutFile pay = PayoutFile::read(folder / "pipe.PAY");
  EXPECT_EQ(pay.type, 23);
  EXPECT_EQ(pay.passes, 22);
  EXPECT_EQ(w.circuits, 22);
  // Header values keep the width of their edit format.
  EXPECT_EQ(pay.vars.at("$PW-WIND-ANGLE="), "    45.000");
  EXPECT_EQ(pay.vars.at("$PW-MANDREL-RAD="), "    50.000");
  EXPECT_EQ(pay.vars.at("$PW-WIND-LENGTH="), "  1000.000");
  EXPECT_EQ(pay.vars.at("$PW-WIND-LAYER-NO="), "     0");
  EXPECT_EQ(pay.stated_count, static_cast<long long>(pay.fibre.size()));
  EXPECT_GT(pay.fibre.size(), 100u);

  const auto helix = pay.leads(200, 800);
  ASSERT_EQ(helix.size(), 2u);
  for (double lead : helix) EXPECT_NEAR(lead, 314.159, 0.01);
  EXPECT_NEAR(pay.summed_rotation(), pay.var("$ROTATION-POST-PATTERN="), 0.001);
  EXPECT_GE(pay.var("$PROGRESSION="), 1.0);

  // The mandrel spans the winding with a tenth of its length beyond each end.
  const std::string mandrel = testing::ScratchFolder::read(folder / "pipe.MND");
  EXPECT_TRUE(mandrel.starts_with("XRDATA"));
  EXPECT_NE(mandrel.find("-100.0000"), std::string::npos);
  EXPECT_NE(mandrel.find("1100.000"), std::string::npos);
}

TEST_F(PipeWindingTest, NegativeLengthWindsTowardsSmallerX) {
  PipeWinding w = pipe();
  w.start = 1000;
  w.length = -1000;
  ASSERT_EQ(pipe_winding_generate(session, w), 0);
  const PayoutFile pay = PayoutFile::read(folder / "pipe.PAY");
  ASSERT_GT(pay.fibre.size(), 10u);
  // The first pass goes down from the start; the circuit comes back to it.
  const auto lowest = std::min_element(pay.fibre.begin(), pay.fibre.end(),
                                       [](auto& a, auto& b) { return a.x < b.x; });
  EXPECT_NEAR(lowest->x, 0, 0.01);
  EXPECT_NEAR(pay.fibre.front().x, 1000, 0.01);
  EXPECT_NEAR(pay.fibre.back().x, 1000, 0.01);
}

TEST_F(PipeWindingTest, HoopAdvancesOneBandWidthPerTurnWithoutPattern) {
  PipeWinding w = pipe();
  w.type = kPayoutHoop;
  w.wind_angle = std::atan(2 * M_PI * 50 / 10) * 180 / M_PI;
  w.length = 100;
  w.band_pattern_mode = 2;  // a hoop never asks for a pattern
  ASSERT_EQ(pipe_winding_generate(session, w), 0);
  EXPECT_TRUE(host.dialog_host.shown.empty());
  const PayoutFile pay = PayoutFile::read(folder / "pipe.PAY");
  EXPECT_EQ(pay.passes, 1);
  EXPECT_EQ(pay.vars.at("$PW-WIND-ANGLE="), "    88.177");
  EXPECT_EQ(pay.vars.count("$BAND-PAT-NO="), 0u);
  const auto helix = pay.leads(20, 80);
  ASSERT_EQ(helix.size(), 2u);
  for (double lead : helix) EXPECT_NEAR(lead, 10.000, 0.001);
}

// A joining path along the pipe (radius 50) turns from the hoop at its
// start to its angle and back to the hoop at its end: each step between two
// records winds at tan a = R dphi / dx, the angle the record it leaves from
// states (within 0.1 degrees and what the records' five digits leave
// unknown), to which the payout eye is aimed. The hoop at the start and the
// helix between the turns state their own angles: their last points, where
// a turn sets out, are no turn's records.
TEST_F(PipeWindingTest, JoiningPathTurnsStateTheAngleTheirPointsWind) {
  for (const double length : {300.0, 1000.0}) {
    SCOPED_TRACE(length);
    PipeWinding w = pipe();
    w.type = kPayoutJoiningPath;
    w.wind_angle = 20;
    w.band_width = 1;
    w.length = length;
    ASSERT_EQ(pipe_winding_generate(session, w), 0);
    const auto steps = testing::cylinder_steps(folder / "pipe.PAY", 50);
    ASSERT_GT(steps.size(), 10u);
    double worst = 0;
    for (const auto& s : steps)
      if (std::fabs(s.stated - w.wind_angle) > 1e-4 && std::fabs(s.stated - 90) > 1e-4)
        worst = std::max(worst, std::fabs(s.wound - s.stated) - s.rounding);
    EXPECT_LT(worst, 0.1);
  }
}

// The rotation (radians) a payout's fibre points turn the mandrel from the
// first to the last, and the rotation per circuit its header states.
double written_rotation_of(const PayoutFile& pay) {
  double turned = 0;
  for (std::size_t i = 1; i < pay.fibre.size(); ++i)
    turned += std::remainder(std::atan2(pay.fibre[i].y, pay.fibre[i].z) -
                                 std::atan2(pay.fibre[i - 1].y, pay.fibre[i - 1].z),
                             2 * M_PI);
  return std::fabs(turned);
}

double stated_rotation_of(const std::filesystem::path& pay) {
  std::istringstream in(testing::ScratchFolder::read(pay));
  std::string line;
  for (int i = 0; i < 3; ++i) std::getline(in, line);
  std::istringstream fields(line);
  std::string field;
  for (int i = 0; i < 5; ++i) fields >> field;  // passes, elements, clearance, band, rotation
  return testing::read_double(field);
}

// A joining path's turns checked from its points against the length fit's
// angle law (tests/support/turn_angle_law.h), from 20 degrees down to 1: each
// step of a turn winds (tan a = R dphi / dx) at an angle between those the
// turn has reached at its two ends, the helix between them at the wind
// angle, and over each turn the mandrel turns by the integral of tan a / R
// along it, as a fibre that winds at its angle all along. The header states
// the rotation the points turn.
TEST_F(PipeWindingTest, JoiningPathTurnsWindByTheirAngleLawDownToOneDegree) {
  struct Case {
    double angle, friction, length;
  };
  // Shorter than 1000, so that the records' five digits hold X to 0.005.
  const Case cases[] = {{1, 2, 900}, {3, 1, 990}, {20, 0.2, 990}};
  const std::filesystem::path home = std::filesystem::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    const std::filesystem::path here = home / ("angle " + testing::to_text(c.angle));
    std::filesystem::create_directories(here);
    std::filesystem::current_path(here);
    PipeWinding w = pipe();
    w.type = kPayoutJoiningPath;
    w.wind_angle = c.angle;
    w.friction = c.friction;
    w.length = c.length;
    w.band_width = 1;
    ASSERT_EQ(pipe_winding_generate(session, w), 0);
    ASSERT_EQ(w.wind_angle, c.angle);  // the turns fit at the angle asked
    const double r = 50;
    const double scale = r / c.friction;
    const double turn =
        scale * (testing::turn_length_shape(c.angle) - testing::turn_length_shape(90));
    const auto steps = testing::cylinder_steps(here / "pipe.PAY", r);
    ASSERT_GT(steps.size(), 20u);
    double turned = 0;
    double expected = 0;
    int turn_steps = 0;
    for (const auto& s : steps) {
      SCOPED_TRACE(s.x);
      const double slack = testing::fifth_digit(s.x) + testing::fifth_digit(s.next_x);
      const double lo = std::min(s.x, s.next_x);
      const double hi = std::max(s.x, s.next_x);
      // How far each end has unfolded from the hoop its turn leaves or
      // arrives at; the helix lies between the turns.
      double ua = 0, ub = 0;
      if (hi <= turn + slack) {
        ua = s.x;
        ub = s.next_x;
      } else if (lo >= c.length - turn - slack) {
        ua = c.length - s.x;
        ub = c.length - s.next_x;
      } else {
        EXPECT_NEAR(s.wound, c.angle, 0.1 + s.rounding);
        continue;
      }
      ++turn_steps;
      const double near_hoop = testing::turn_angle_after(std::min(ua, ub) - slack, scale);
      const double far_from_it = testing::turn_angle_after(std::max(ua, ub) + slack, scale);
      EXPECT_GE(s.wound, far_from_it - s.rounding - 1e-9);
      EXPECT_LE(s.wound, near_hoop + s.rounding + 1e-9);
      const double a = testing::turn_angle_after(ua, scale);
      const double b = testing::turn_angle_after(ub, scale);
      // Near the hoop the rotation grows without bound, and the written
      // digits of X weigh on it by tan a / R.
      if (std::max(a, b) > 80) continue;
      turned += std::tan(s.wound * M_PI / 180) * std::fabs(s.next_x - s.x) / r;
      expected += testing::turn_rotation_between(a, b, scale, r);
    }
    EXPECT_GT(turn_steps, 20);
    EXPECT_NEAR(turned, expected, 0.001 * expected);
    EXPECT_NEAR(stated_rotation_of(here / "pipe.PAY"),
                written_rotation_of(PayoutFile::read(here / "pipe.PAY")), 1e-4);
  }
  std::filesystem::current_path(home);
}

TEST_F(PipeWindingTest, JoiningPathRaisesTheAngleUntilTheTurnsFit) {
  PipeWinding w = pipe();
  w.type = kPayoutJoiningPath;
  w.wind_angle = 20;
  w.band_width = 1;
  w.length = 300;
  ASSERT_EQ(pipe_winding_generate(session, w), 0);
  EXPECT_GT(w.wind_angle, 20);
  EXPECT_LE(w.turn_length, 300);
  // One degree less would not have fitted.
  const double t = [&](double a) {
    const double f = -0.8991425 * std::log(a) + 4.0664469;
    return 2 * (f * f - 0.00041929866230397503) * 50 / 0.2;
  }(w.wind_angle - 1);
  EXPECT_GT(t, 300);
  const PayoutFile pay = PayoutFile::read(folder / "pipe.PAY");
  EXPECT_DOUBLE_EQ(pay.var("$PW-WIND-ANGLE="), w.wind_angle);
  // One way only: it ends at the far end.
  EXPECT_NEAR(pay.fibre.back().x, 300, 0.01);
}

TEST_F(PipeWindingTest, JoiningPathThatNoAngleFitsFailsBelowTheHoop) {
  PipeWinding w = pipe();
  w.type = kPayoutJoiningPath;
  w.wind_angle = 20;
  w.band_width = 1;
  w.length = 0.001;
  EXPECT_EQ(pipe_winding_generate(session, w), -1);
  EXPECT_LT(w.wind_angle, 90);
  EXPECT_TRUE(wrote("Wind Length Is Too Short"));
  EXPECT_FALSE(std::filesystem::exists(folder / "pipe.PAY"));
}

struct RefusedCase {
  const char* what;
  PipeWinding (*make)(PipeWinding);
  const char* message;
};

TEST_F(PipeWindingTest, RefusedInputWritesNothing) {
  const RefusedCase cases[] = {
      {"band width",
       [](PipeWinding w) {
         w.band_width = 0;
         return w;
       },
       "Error: Band width zero or negative"},
      // Turns fitted to a friction of no finite size would be of nothing.
      {"friction infinite",
       [](PipeWinding w) {
         w.friction = HUGE_VAL;
         return w;
       },
       "friction value not valid"},
      {"friction not a number",
       [](PipeWinding w) {
         w.friction = std::nan("");
         return w;
       },
       "friction value not valid"},
      // Finite, but beyond what the sheet takes: a turn of nothing.
      {"friction beyond the sheet",
       [](PipeWinding w) {
         w.friction = 1e300;
         return w;
       },
       "Friction Coefficient e.g.0.2: Value out of range     0.000000     :     1000000."},
      {"friction negative",
       [](PipeWinding w) {
         w.friction = -0.2;
         return w;
       },
       "friction value not valid"},
      {"clearance",
       [](PipeWinding w) {
         w.clearance_radius = 40;
         return w;
       },
       "Error, clearance radius smaller than mandrel"},
      {"too short",
       [](PipeWinding w) {
         w.length = 150;
         return w;
       },
       "Wind Length Is Too Short"},
      {"equal stations",
       [](PipeWinding w) {
         w.type = kPayoutTaperSurface;
         w.x1 = w.x2 = 0;
         w.r1 = 50;
         w.r2 = 60;
         return w;
       },
       "Error: Value zero or negative"},
      {"start outside",
       [](PipeWinding w) {
         w.type = kPayoutTaperTwoAxis;
         w.x1 = 100;
         w.x2 = 1100;
         w.r1 = w.r2 = 50;
         return w;
       },
       "Error: Start position outside Mandrel ends"},
      // The header keys are written (F10.3): a value of more places would
      // be asterisks in the payout and in the NC program that copies it.
      {"start beyond its header key",
       [](PipeWinding w) {
         w.start = -100000;
         return w;
       },
       "Start Position Along Mandrel: Value out of range -99999.999 : 999999.999"},
      {"length beyond its header key",
       [](PipeWinding w) {
         w.length = 1000000;
         return w;
       },
       "Total Length of Winding: Value out of range -99999.999 : 999999.999"},
      // A joining path's key is its length: a finish inside its own range
      // is refused as the length it makes, not as the finish.
      {"joining length beyond its header key",
       [](PipeWinding w) {
         w.type = kPayoutJoiningPath;
         w.start = -50000;
         w.length = 1010000;
         return w;
       },
       "Finish Position Along Mandrel (less the start, as the length): Value out of range "
       "-99999.999 : 999999.999"},
      {"radius beyond its header key",
       [](PipeWinding w) {
         w.cylinder_radius = 1000000;
         w.clearance_radius = 1000100;
         return w;
       },
       "Cylinder Radius: Value out of range -99999.999 : 999999.999"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    host.text = {};
    PipeWinding w = c.make(pipe());
    EXPECT_EQ(pipe_winding_generate(session, w), -1);
    EXPECT_TRUE(wrote(c.message));
    EXPECT_FALSE(std::filesystem::exists(folder / "pipe.PAY"));
    EXPECT_TRUE(std::filesystem::is_empty(scratch_dir));
  }
}

TEST_F(PipeWindingTest, SteepTaperIsWoundAfterAWarning) {
  PipeWinding w = pipe();
  w.type = kPayoutTaperTwoAxis;
  w.x1 = -100;
  w.x2 = 1100;
  w.r1 = 50;
  w.r2 = 170;  // 1:10
  w.clearance_radius = 300;
  take_first_pattern();
  ASSERT_EQ(pipe_winding_generate(session, w), 0);
  EXPECT_TRUE(wrote("Warning: Mandrel Taper > 1:15"));
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  EXPECT_EQ(host.dialog_host.boxes[0].text, "Read Wyndra Text Window for errors and warnings");
  const PayoutFile pay = PayoutFile::read(folder / "pipe.PAY");
  EXPECT_EQ(pay.type, 29);
  EXPECT_EQ(pay.stated_count, static_cast<long long>(pay.fibre.size()));
  // The dry half circuit measured what the writing pass lays.
  EXPECT_NEAR(pay.summed_rotation(), pay.var("$ROTATION-POST-PATTERN="), 0.001);
}

// A tapered shaft wound with the eye on its clearance surface: the
// envelope runs the surface clearance C over the taper and on at the end
// radii beyond its ends (a tenth of the length), so that eyes near an end
// cross a kink. Widening, narrowing and turning either way: each eye on
// its fibre's line ahead of the fibre point, never inside the envelope, and
// never going back round the axis while the fibre goes on (the machine would
// turn the mandrel back under it).
TEST_F(PipeWindingTest, ATaperShaftEyeGoesOnRoundTheAxisWithTheFibre) {
  struct Case {
    const char* name;
    double r1, r2;
    int direction;
  };
  const Case cases[] = {
      {"widening", 50, 90, 1},
      {"widening, turning the other way", 50, 90, -1},
      {"narrowing", 90, 50, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder / "pipe.PAY");
    PipeWinding w = pipe();
    w.type = kPayoutTaperSurface;
    w.x1 = 0;
    w.x2 = 1000;
    w.r1 = c.r1;
    w.r2 = c.r2;
    w.surface_clearance = 50;
    w.clearance_radius = 150;
    w.direction = c.direction;
    take_first_pattern();
    ASSERT_EQ(pipe_winding_generate(session, w), 0);
    const PayoutFile pay = PayoutFile::read(folder / "pipe.PAY");
    ASSERT_GT(pay.fibre.size(), 100u);
    const auto envelope = [&](double x) {
      const double rows[][2] = {
          {-100, c.r1 + 50}, {0, c.r1 + 50}, {1000, c.r2 + 50}, {1100, c.r2 + 50}};
      for (std::size_t i = 1; i < std::size(rows); ++i)
        if (x >= rows[i - 1][0] && x <= rows[i][0])
          return rows[i - 1][1] + (x - rows[i - 1][0]) / (rows[i][0] - rows[i - 1][0]) *
                                      (rows[i][1] - rows[i - 1][1]);
      return 0.0;
    };
    testing::expect_eyes_on_their_lines_outside(pay, envelope);
  }
}

TEST_F(PipeWindingTest, CylindricalAxisCentreAboveTheAxisFailsBeforeAnyFile) {
  session.post.sm.t11_centre_coords = {0, 10, 0};
  PipeWinding w = pipe();
  EXPECT_EQ(pipe_winding_generate(session, w), -1);
  EXPECT_TRUE(wrote("$T11-CENTRE-AX5-COORD=         10.000"));
  EXPECT_TRUE(wrote(">0"));
  EXPECT_EQ(files(), std::vector<std::string>{"tmp"});
}

TEST_F(PipeWindingTest, PinPlungeKeysOnlyWhenConfigured) {
  PipeWinding w = pipe();
  ASSERT_EQ(pipe_winding_generate(session, w), 0);
  EXPECT_EQ(PayoutFile::read(folder / "pipe.PAY").vars.count("$PW-PIN-PLUNGE-OPT="), 0u);
  session.payout.emitter.settings.pin_plunge_opt = 1;
  session.payout.emitter.settings.pin_plunge_value = 2.5;
  ASSERT_EQ(pipe_winding_generate(session, w), 0);
  const PayoutFile pay = PayoutFile::read(folder / "pipe.PAY");
  EXPECT_EQ(pay.vars.at("$PW-PIN-PLUNGE-OPT="), "     1");
  EXPECT_EQ(pay.vars.at("$PW-PIN-PLUNGE-VALU="), "     2.500");
}

// A disk that fills while a design saves: the mandrel and payout files of
// the run before stay as they were, the run leaves no file of its own, and
// nothing is written after the file that failed.
TEST_F(PipeWindingTest, AFailedSaveKeepsTheFilesOfTheRunBefore) {
  scratch_elsewhere();
  PipeWinding w = pipe();
  ASSERT_EQ(pipe_winding_generate(session, w), 0);
  std::filesystem::remove(scratch_dir);  // the scratch is gone
  std::filesystem::remove(folder / "tmp");
  const auto before = testing::folder_snapshot(folder.path());
  const long long mandrel_size = static_cast<long long>(before.at("pipe.MND").size());
  struct Case {
    const char* what;
    long long room;
    std::string message;
  } cases[] = {
      {"mandrel file", mandrel_size / 2, "Error writing mandrel file pipe.MND"},
      {"payout file", mandrel_size + 5000, "Error writing to payout file pipe.PAY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directories(scratch_dir);
    host.disk = platform::fake::FakeFileSystem();
    host.disk.fill_after(folder.str(), c.room);
    host.dialog_host.boxes.clear();
    PipeWinding again = pipe();
    again.length = 900;
    EXPECT_EQ(pipe_winding_generate(session, again), -1);
    ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
    EXPECT_EQ(host.dialog_host.boxes[0].text, c.message);
    EXPECT_EQ(testing::folder_snapshot(folder.path()), before);
    EXPECT_EQ(files_in(scratch_dir), std::vector<std::string>{});
    std::filesystem::remove(scratch_dir);
  }
}

// The same on a real disk that fills: a tmpfs holding the working folder.
TEST_F(PipeWindingTest, AFullTmpfsKeepsTheFilesOfTheRunBefore) {
  scratch_elsewhere();
  const std::filesystem::path work = folder / "disk";
  testing::SmallDisk disk(work, 1 << 20);
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs: " << disk.reason();
  std::filesystem::current_path(work);
  PipeWinding w = pipe();
  ASSERT_EQ(pipe_winding_generate(session, w), 0);
  const auto before = testing::folder_snapshot(work);
  // A file fills the disk but for two pages: room for a mandrel file, not a payout.
  {
    std::ofstream filler(work / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {
    }
  }
  std::filesystem::resize_file(work / "filler", std::filesystem::file_size(work / "filler") - 8192);
  host.dialog_host.boxes.clear();
  PipeWinding again = pipe();
  again.length = 900;
  EXPECT_EQ(pipe_winding_generate(session, again), -1);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "Error writing to payout file pipe.PAY");
  std::filesystem::remove(work / "filler");
  EXPECT_EQ(testing::folder_snapshot(work), before);
  std::filesystem::current_path(folder.path());
}

TEST(TaperInterpolation, StraightLineAndWhetherBetween) {
  struct Case {
    double x, x1, y1, x2, y2, y;
    int flag;
  };
  const Case cases[] = {
      {0, 0, 100, 200, 50, 100, 0},  {200, 0, 100, 200, 50, 50, 0},
      {100, 0, 100, 200, 50, 75, 0}, {300, 0, 100, 200, 50, 25, -1},
      {100, 200, 50, 0, 100, 75, 0}, {5, 5, 7, 5, 9, 7, 0},  // no line: the first value
      {6, 5, 7, 5, 9, 7, -1},
  };
  for (const Case& c : cases) {
    int flag = 99;
    EXPECT_DOUBLE_EQ(interp_between_points(c.x, c.x1, c.y1, c.x2, c.y2, flag), c.y);
    EXPECT_EQ(flag, c.flag);
  }
}

TEST(AxisCentreReport, ValuesRightAlignedInFifteen) {
  platform::fake::FakeHost host;
  Session session{host};
  print_axis_centre(session, 12.5, -300);
  EXPECT_EQ(host.text.lines(), (std::vector<std::string>{"Cylindrical axis rotation centre data:",
                                                         "$T11-CENTRE-AX4-COORD=         12.500",
                                                         "$T11-CENTRE-AX5-COORD=       -300.000"}));
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

// A payout holds at most 99999 points. The points of a thin pipe grow with
// its length: two measured windings give the lengths that lay a little
// fewer and a little more than that. The longer one is refused before any
// file (the scratch one too) is written; the shorter one is written.
TEST_F(PipeWindingTest, APipeOfMorePointsThanAPayoutHoldsWritesNothing) {
  const auto thin = [](double length) {
    PipeWinding w = pipe();
    w.cylinder_radius = 2;
    w.clearance_radius = 20;
    w.band_width = 1;
    w.length = length;
    return w;
  };
  // Each winding in an empty folder: no file of an earlier one is read.
  const auto empty_folder = [this]() {
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      if (entry.path() != scratch_dir) std::filesystem::remove_all(entry.path());
  };
  const auto points_of = [&](double length) -> double {
    empty_folder();
    PipeWinding w = thin(length);
    if (pipe_winding_generate(session, w) != 0) return -1;
    const PayoutFile pay = PayoutFile::read(folder / "pipe.PAY");
    EXPECT_EQ(pay.stated_count, static_cast<long long>(pay.fibre.size()));
    return static_cast<double>(pay.fibre.size());
  };
  const double n1 = points_of(5000);
  const double n2 = points_of(10000);
  ASSERT_GT(n2, n1);
  ASSERT_GT(n1, 0);
  const double per_length = (n2 - n1) / 5000;
  const auto length_for = [&](double points) { return 10000 + (points - n2) / per_length; };

  empty_folder();
  host.dialog_host.boxes.clear();
  PipeWinding over = thin(length_for(kMaxPayoutPoints + 300.0));
  EXPECT_EQ(pipe_winding_generate(session, over), -1);
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  const std::string& text = host.dialog_host.boxes.back().text;
  EXPECT_TRUE(text.starts_with("Too many payout points for the pipe winding: 100")) << text;
  EXPECT_TRUE(text.ends_with(" (at most 99999)")) << text;
  EXPECT_EQ(files(), std::vector<std::string>{"tmp"});
  EXPECT_TRUE(std::filesystem::is_empty(scratch_dir));

  const double under = points_of(length_for(kMaxPayoutPoints - 300.0));
  EXPECT_LE(under, kMaxPayoutPoints);
  EXPECT_GT(under, kMaxPayoutPoints - 1000.0);
}

}  // namespace
}  // namespace wyndra
