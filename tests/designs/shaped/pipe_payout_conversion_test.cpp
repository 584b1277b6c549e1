#include "designs/shaped/tee/pipe_payout_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "../../support/numbers.h"
#include "../../support/text_lines.h"
#include "../design_bench.h"
#include "base/header_variables.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::PayoutFile;
using testing::ScratchFolder;

// One pass of a pipe: three records turning 90 degrees about X, with the
// length and mass keys; four circuits.
std::string pipe_file(int type, int count) {
  return "    " + std::to_string(type) +
         " 0 1 1 1 1 1\n"
         " PIPE.MND\n"
         "     4    36  0.250000E+02  0.100000E+02  0.360000E+03\n"
         "$TOT-FIB-LEN=300.000\n"
         "$MASS-FIBRE=2.000\n"
         "$MASS-RESIN=1.000\n"
         "$MASS=3.000\n"
         "$FIBER-TEX=1200.000\n"
         "$FIBER-NUM-ROVINGS=2\n"
         "$FIBER-NAME=PIPE GLASS\n"
         "          " +
         std::to_string(count) +
         "\n"
         "ANR050000000003\n"
         " 0.0 50.0 0.0 0.0 1.0 0.0 0.0 1.0 0.0\n"
         "  0.00000E+00  0.75000E+02  0.00000E+00  0.25000E+02  0.00000E+00\n"
         " 50.0 35.355339 35.355339 0.0 0.7071068 0.7071068 0.0 0.7071068 0.7071068\n"
         "  0.50000E+02  0.53033E+02  0.53033E+02  0.25000E+02  0.10000E+03\n"
         " 100.0 0.0 50.0 0.0 0.0 1.0 0.0 0.0 1.0\n"
         "  0.10000E+03  0.00000E+00  0.75000E+02  0.25000E+02  0.20000E+03\n"
         "ANR08 ; previous point was hoop point\n";
}

class PipePayoutConversionTest : public DesignBench {
 protected:
  void SetUp() override {
    DesignBench::SetUp();
    ScratchFolder::write(folder / "tee.mnd", ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) +
                                                                 "/mandrel/mesh_fetxt.mnd"));
  }
  void choose(const std::string& name) { host.files.queue(path_of(name)); }
  void enter(const std::string& text) {
    host.dialog_host.queue([text](platform::Dialog& d) {
      d.user_set_text(1036, text);
      d.user_click(platform::id_ok);
    });
  }
  void cancel() { click_next_dialog(platform::id_cancel); }
  void answer(bool yes) { click_next_dialog(yes ? 3 : 2); }
  int convert() {
    int status = 99;
    convert_pipe_payfile(session, status);
    EXPECT_TRUE(host.dialog_host.faults.empty());
    return status;
  }
};

double angle_of(const PayoutFile::Point& p) {
  return std::atan2(p.z, p.y);
}

TEST_F(PipePayoutConversionTest, MoreCircuitsRepeatThePassTurnedAndScaleTheKeys) {
  ScratchFolder::write(folder / "pipe.pay", pipe_file(23, 3));
  choose("pipe.pay");
  enter("8");  // circuits
  choose("tee.mnd");
  answer(false);  // no sphere
  cancel();       // offset 0
  ASSERT_EQ(convert(), 0);

  const PayoutFile pay = PayoutFile::read(folder / "pipe.pay");
  EXPECT_EQ(pay.type, 42);
  EXPECT_EQ(pay.passes, 1);
  EXPECT_EQ(pay.stated_count, 24);
  ASSERT_EQ(pay.fibre.size(), 24u);
  EXPECT_DOUBLE_EQ(pay.var("$TOT-FIB-LEN="), 600);
  EXPECT_DOUBLE_EQ(pay.var("$PW-ANGLE-OFFSET="), 0);
  // Pass w starts (w - 1) quarter turns on; the first pass is the pipe's.
  for (std::size_t w = 0; w < 8; ++w) {
    const double expected = std::remainder(-M_PI / 2 * static_cast<double>(w), 2 * M_PI);
    EXPECT_NEAR(std::remainder(angle_of(pay.fibre[3 * w]) - expected, 2 * M_PI), 0, 1e-6) << w;
    EXPECT_NEAR(pay.free_length[3 * w], 25, 1e-3);
  }
  EXPECT_EQ(session.program.payout_file_name, "pipe.pay");
  EXPECT_EQ(session.mandrel.mandrel_file_name, "tee.mnd");
}

// A pipe payout that states no fibre length gives a tee that states the
// length of the fibre path it holds, never 0: each pass's two steps of
// sqrt(50^2 + 14.645^2 + 35.355^2), and a step of 100 * sqrt(2) from the end
// of one pass (X 100, on +Z) to the start of the next (X 0, a quarter turn on
// from +Y, on -Z).
TEST_F(PipePayoutConversionTest, APipeWithoutAFibreLengthGivesTheLengthOfTheTeesPath) {
  std::string text = pipe_file(23, 3);
  const std::string key = "$TOT-FIB-LEN=300.000\n";
  text.erase(text.find(key), key.size());
  ScratchFolder::write(folder / "pipe.pay", text);
  choose("pipe.pay");
  cancel();  // circuits stay 4
  choose("tee.mnd");
  answer(false);
  cancel();
  ASSERT_EQ(convert(), 0);
  const PayoutFile pay = PayoutFile::read(folder / "pipe.pay");
  ASSERT_EQ(pay.fibre.size(), 12u);
  const double in_pass = std::hypot(50.0, 50 - 50 * M_SQRT1_2, 50 * M_SQRT1_2);
  const double expected = 4 * 2 * in_pass + 3 * 100 * M_SQRT2;
  EXPECT_NEAR(pay.var("$TOT-FIB-LEN="), expected, 1e-3);
  // The same as the path the file holds, point after point.
  double held = 0;
  for (std::size_t i = 1; i < pay.fibre.size(); ++i)
    held += std::hypot(pay.fibre[i].x - pay.fibre[i - 1].x, pay.fibre[i].y - pay.fibre[i - 1].y,
                       pay.fibre[i].z - pay.fibre[i - 1].z);
  EXPECT_NEAR(pay.var("$TOT-FIB-LEN="), held, 1e-2);
}

TEST_F(PipePayoutConversionTest, KeptCircuitsAndOffsetTurnTheWholeWinding) {
  ScratchFolder::write(folder / "pipe.pay", pipe_file(23, 3));
  choose("pipe.pay");
  cancel();  // circuits stay 4
  choose("tee.mnd");
  answer(false);
  enter("90");
  ASSERT_EQ(convert(), 0);
  const PayoutFile pay = PayoutFile::read(folder / "pipe.pay");
  EXPECT_EQ(pay.stated_count, 12);
  EXPECT_DOUBLE_EQ(pay.var("$TOT-FIB-LEN="), 300);
  // The offset of 90 degrees turns the first point from +Y to -Z.
  EXPECT_NEAR(pay.fibre[0].y, 0, 1e-6);
  EXPECT_NEAR(pay.fibre[0].z, -50, 1e-6);
}

TEST_F(PipePayoutConversionTest, SphereTakesTheEyesOutToItsRadius) {
  ScratchFolder::write(folder / "pipe.pay", pipe_file(23, 3));
  choose("pipe.pay");
  cancel();
  choose("tee.mnd");
  answer(true);
  enter("110");  // radius: the point at X = 100 lies outside it
  cancel();
  ASSERT_EQ(convert(), 0);
  const PayoutFile pay = PayoutFile::read(folder / "pipe.pay");
  const auto radius = [](const PayoutFile::Point& p) {
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  };
  EXPECT_NEAR(radius(pay.eye[0]), 110, 1e-3);
  EXPECT_NEAR(radius(pay.eye[1]), 110, 1e-3);
  // X = 100 at radius 50 lies outside: reported, its eye kept.
  EXPECT_TRUE(wrote("fail to calculate spherical envelope payout point"));
  EXPECT_NEAR(pay.eye[2].z, 75, 1e-3);
  // The input file's mandrel is the current one afterwards.
  EXPECT_EQ(session.mandrel.mandrel_file_name, "PIPE.MND");
}

TEST_F(PipePayoutConversionTest, TeePayoutIsConvertedOnItsOwnMandrel) {
  ScratchFolder::write(folder / "tee.pay", [] {
    std::string text = pipe_file(42, 3);
    text.replace(text.find("PIPE.MND"), 8, "tee.mnd");
    return text;
  }());
  choose("tee.pay");
  answer(false);
  cancel();
  ASSERT_EQ(convert(), 0);
  EXPECT_EQ(host.files.requests.size(), 1u);
  EXPECT_EQ(PayoutFile::read(folder / "tee.pay").stated_count, 12);
}

// A tee payout on an X,R mandrel whose header gives no elements per
// revolution: the element prompt is cancelled, so no grid is built.
class TeeOnAProfileTest : public PipePayoutConversionTest {
 protected:
  void SetUp() override {
    PipePayoutConversionTest::SetUp();
    std::string text = pipe_file(42, 3);
    text.replace(text.find("PIPE.MND"), 8, "xr.mnd");
    text.replace(text.find("    36"), 6, "     0");
    ScratchFolder::write(folder / "tee.pay", text);
    choose("tee.pay");
    host.dialog_host.queue([this](platform::Dialog& d) {
      prompts.push_back(d.at(1037).caption);
      d.user_click(platform::id_cancel);
    });
  }
  std::vector<std::string> prompts;
};

// The sphere offered reaches the farthest point of the profile: its rows
// turned about X lie sqrt(x^2 + r^2) from the origin, the most at (90, 60).
TEST_F(TeeOnAProfileTest, TheSphereOfferedReachesTheFarthestPointOfTheProfile) {
  ScratchFolder::write(folder / "xr.mnd",
                       "XRDATA\n 0\n 4\n -30.0 0.0 0 0.0\n -30.0 60.0 0 0.0\n"
                       " 90.0 60.0 0 0.0\n 100.0 0.0 0 0.0\n 2\n -40 70 0 0\n 110 70 0 0\n");
  answer(true);
  std::string shown;
  host.dialog_host.queue([&shown](platform::Dialog& d) {
    shown = d.text(1036);
    d.user_click(platform::id_ok);
  });
  cancel();  // offset 0
  ASSERT_EQ(convert(), 0);
  EXPECT_EQ(prompts, std::vector<std::string>{"Number of elements per/rev"});
  const double farthest = std::hypot(90.0, 60.0);
  ASSERT_FALSE(shown.empty());
  // The prompt shows it to two decimals.
  EXPECT_NEAR(testing::read_double(shown), farthest, 0.005);
  EXPECT_TRUE(wrote("108.17"));  // after "Rsphere  MAX(EB,EC)+ED >"
  // The eyes of the points inside lie on the sphere taken, to the five
  // digits the file holds.
  const PayoutFile pay = PayoutFile::read(folder / "tee.pay");
  ASSERT_EQ(pay.eye.size(), 12u);
  EXPECT_NEAR(std::sqrt(pay.eye[0].x * pay.eye[0].x + pay.eye[0].y * pay.eye[0].y +
                        pay.eye[0].z * pay.eye[0].z),
              testing::read_double(shown), 0.01);
}

// A mandrel that cannot be read converts nothing and says so.
TEST_F(TeeOnAProfileTest, AMandrelThatIsNotReadConvertsNothing) {
  ScratchFolder::write(folder / "xr.mnd", "XRDATA\n 0\n 3\n 0.0 50.0 0 0.0\n x\n");
  const std::string original = ScratchFolder::read(folder / "tee.pay");
  EXPECT_EQ(convert(), -1);
  EXPECT_TRUE(wrote("Mandrel xr.mnd not read: the payout is not converted"));
  EXPECT_TRUE(wrote("Errors, Check Data"));
  EXPECT_EQ(ScratchFolder::read(folder / "tee.pay"), original);
}

// Line 1 of every point record: fibre point, direction and normal.
std::vector<std::array<double, 9>> first_lines(const std::string& text) {
  const auto lines = testing::text_lines(text);
  std::size_t at = 3;
  while (lines[at].starts_with("$")) ++at;
  std::vector<std::array<double, 9>> records;
  for (++at; at < lines.size(); ++at) {
    if (lines[at].starts_with("ANR")) continue;
    std::istringstream in(lines[at]);
    std::array<double, 9> r{};
    for (double& v : r) in >> v;
    EXPECT_FALSE(in.fail()) << lines[at];
    records.push_back(r);
    ++at;  // the eye line
  }
  return records;
}

// A pipe record has no surface normal: the converted record carries the
// arm's, the radial direction through the fibre point.
TEST_F(PipePayoutConversionTest, ConvertedRecordsCarryTheArmsNormal) {
  ScratchFolder::write(folder / "pipe.pay", pipe_file(23, 3));
  choose("pipe.pay");
  enter("6");
  choose("tee.mnd");
  answer(false);
  enter("30");  // an offset, so that no normal is a copy of the input's
  ASSERT_EQ(convert(), 0);
  const auto records = first_lines(ScratchFolder::read(folder / "pipe.pay"));
  ASSERT_EQ(records.size(), 18u);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& r = records[i];
    const double radius = std::hypot(r[1], r[2]);
    ASSERT_GT(radius, 1) << i;
    EXPECT_NEAR(r[6], 0, 1e-6) << i;
    EXPECT_NEAR(r[7], r[1] / radius, 1e-6) << i;
    EXPECT_NEAR(r[8], r[2] / radius, 1e-6) << i;
  }
}

// The pipe's masses (fibre 2, resin 1, total 3) times the circuit ratio,
// whether a material is set or not, beside the pipe's own material keys
// (those of the current material would not match the masses).
TEST_F(PipePayoutConversionTest, MassesAreThePipesTimesTheCircuitRatio) {
  struct Case {
    const char* name;
    const char* circuits;  // typed; empty keeps the pipe's 4
    bool material;
    double ratio;
  };
  const Case cases[] = {
      {"8 circuits", "8", false, 2},
      {"8 circuits, material set", "8", true, 2},
      {"kept, material set", "", true, 1},
      {"2 circuits", "2", false, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder / "pipe.pay");
    ScratchFolder::write(folder / "pipe.pay", pipe_file(23, 3));
    session.payout.material_data = MaterialData{};
    if (c.material) {
      MaterialData& m = session.payout.material_data;
      m.fibre_data_set = 1;
      m.num_rovings = 4;
      m.fibre_tex = 2400;
      m.fibre_mass_percent = 70;
      m.fibre_name = "CARBON";
    }
    choose("pipe.pay");
    if (*c.circuits != 0)
      enter(c.circuits);
    else
      cancel();
    choose("tee.mnd");
    answer(false);
    cancel();
    ASSERT_EQ(convert(), 0);
    const PayoutFile pay = PayoutFile::read(folder / "pipe.pay");
    EXPECT_DOUBLE_EQ(pay.var("$MASS-FIBRE="), 2 * c.ratio);
    EXPECT_DOUBLE_EQ(pay.var("$MASS-RESIN="), 1 * c.ratio);
    EXPECT_DOUBLE_EQ(pay.var("$MASS="), 3 * c.ratio);
    EXPECT_DOUBLE_EQ(pay.var("$TOT-FIB-LEN="), 300 * c.ratio);
    EXPECT_DOUBLE_EQ(pay.var("$FIBER-TEX="), 1200);
    EXPECT_DOUBLE_EQ(pay.var("$FIBER-NUM-ROVINGS="), 2);
    EXPECT_EQ(pay.vars.at("$FIBER-NAME="), "PIPE GLASS");
  }
}

// A circuit count below one, or more circuits than a payout takes, keeps
// the pipe file and says what is wrong with the count.
TEST_F(PipePayoutConversionTest, CircuitCountsThatCannotBeWoundAreNamed) {
  struct Case {
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"0", "Circuits value must be at least 1: 0"},
      {"-3", "Circuits value must be at least 1: -3"},
      {"33334", "Too many payout points for the converted tee: 100002 (at most 99999)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string original = pipe_file(23, 3);
    ScratchFolder::write(folder / "pipe.pay", original);
    choose("pipe.pay");
    enter(c.typed);  // refused at once: nothing more is asked
    EXPECT_EQ(convert(), -1);
    EXPECT_EQ(host.dialog_host.pending(), 0u);
    EXPECT_TRUE(wrote(c.message));
    EXPECT_FALSE(wrote("Point records do not match the header's point count"));
    EXPECT_EQ(ScratchFolder::read(folder / "pipe.pay"), original);
  }
}

// A length or mass key the circuits scale beyond what its (F16.3) field
// holds is refused by the key's name, and the pipe file stays as it was.
TEST_F(PipePayoutConversionTest, KeysScaledBeyondTheirFieldAreNamed) {
  struct Case {
    const char* key;
    const char* value;  // in the pipe file, for 4 circuits; 8 are asked
  };
  const Case cases[] = {
      {"$TOT-FIB-LEN=", "600000000000.000"},
      {"$MASS-FIBRE=", "500000000000.000"},
      {"$MASS=", "999999999999.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::string original = pipe_file(23, 3);
    const auto at = original.find("\n" + std::string(c.key)) + 1;
    const auto end = original.find('\n', at);
    original.replace(at, end - at, std::string(c.key) + c.value);
    ScratchFolder::write(folder / "pipe.pay", original);
    host.text = {};
    choose("pipe.pay");
    enter("8");
    choose("tee.mnd");
    answer(false);
    cancel();
    EXPECT_EQ(convert(), -1);
    EXPECT_TRUE(wrote(std::string(c.key) +
                      " of the pipe payout, scaled to the circuits: Value out of range "
                      "-99999999999.999 : 999999999999.999"))
        << host.text.raw;
    EXPECT_EQ(ScratchFolder::read(folder / "pipe.pay"), original);
  }
}

// A converted payout that cannot be made in its folder says so by name and
// leaves the pipe's file as it was.
TEST_F(PipePayoutConversionTest, PayoutThatCannotBeOpenedIsNamedAndKept) {
  const std::string original = pipe_file(23, 3);
  ScratchFolder::write(folder / "pipe.pay", original);
  choose("pipe.pay");
  enter("8");
  choose("tee.mnd");
  answer(false);
  cancel();
  host.disk.make_read_only(folder.str());
  EXPECT_EQ(convert(), -1);
  std::vector<std::string> boxes;
  for (const auto& box : host.dialog_host.boxes) boxes.push_back(box.text);
  EXPECT_EQ(boxes, std::vector<std::string>{"Unable to open .PAY file pipe.pay"});
  EXPECT_EQ(ScratchFolder::read(folder / "pipe.pay"), original);
}

// A payout of another kind is left alone without a message (files that
// give one are in the bad-input folder); a cancelled choice is reported.
TEST_F(PipePayoutConversionTest, OtherTypesAndCancelledChoicesConvertNothing) {
  const std::string other = ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) +
                                                "/designs/shaped/bad/pipe_of_another_type.pay");
  ScratchFolder::write(folder / "pipe.pay", other);
  choose("pipe.pay");
  EXPECT_EQ(convert(), -1);
  EXPECT_EQ(ScratchFolder::read(folder / "pipe.pay"), other);
  EXPECT_FALSE(wrote("Errors, Check Data"));
  host.files.queue(std::nullopt);
  EXPECT_EQ(convert(), -1);
  EXPECT_TRUE(wrote("Errors, Check Data"));
}

}  // namespace
}  // namespace wyndra
