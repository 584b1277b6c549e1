#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../support/choice_buttons.h"
#include "../design_bench.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "mandrel/mandrel_writer.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::PayoutFile;

constexpr int kEdgeWinding = 12;
constexpr int kValueDialog = 108;
constexpr int kValueEntry = 1036;

struct Answers {
  std::string xs = "10", xf = "20", alpha = "0", w = "4", t = "1", free = "30", n = "2";
};

class EdgeWindingTest : public DesignBench {
 protected:
  // Writes an X,R mandrel file of the profile with the project's writer.
  void mandrel(const std::string& name, std::vector<ProfileRow> rows) {
    MandrelState& m = session.mandrel;
    for (std::size_t i = 0; i < rows.size(); ++i) m.MAN[i] = rows[i];
    m.NOPNT = static_cast<int>(rows.size());
    m.envelope_profile[0] = {rows.front().x, 100, 0, 0};
    m.envelope_profile[1] = {rows.back().x, 100, 0, 0};
    m.envelope_count = 2;
    m.mandrel_file_name = name;
    int ask = 0;
    ASSERT_TRUE(write_mnd(session, ask, 1));
    m.NOPNT = 0;
    host.dialog_host.boxes.clear();
  }
  void answer_values(const Answers& a) {
    for (const std::string& text : {a.xs, a.xf, a.alpha, a.w, a.t, a.free, a.n})
      host.dialog_host.queue([text](platform::Dialog& d) {
        d.user_set_text(kValueEntry, text);
        d.user_click(platform::id_ok);
      });
  }
  void answer(int button) {
    host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
  }
  // Picks the mandrel file and answers the values; returns the name the
  // dispatcher hands back.
  std::string run(const std::string& file, const Answers& a) {
    host.files.queue(path_of(file));
    answer_values(a);
    answer(testing::kNoButton);  // "Change data?"
    std::string name;
    int length = 0;
    formwiz_dispatch(session, kEdgeWinding, name, length, 0, 30);
    EXPECT_EQ(length, static_cast<int>(name.size()));
    return name;
  }
  bool box_said(std::string_view text) const {
    for (const auto& box : host.dialog_host.boxes)
      if (box.text == text) return true;
    return false;
  }
};

TEST_F(EdgeWindingTest, CylinderAdvancesOneThicknessPerRevolutionToTheFinish) {
  mandrel("CONE1.MND", {{0, 50, 0, 0}, {100, 50, 0, 0}});
  EXPECT_EQ(run("CONE1.MND", Answers{}), "CONE1.PAY");
  EXPECT_TRUE(wrote("Edge Winding entered"));
  EXPECT_TRUE(wrote("Edge Winding Completed"));
  EXPECT_NE(session.program.display_mode, 6);
  const PayoutFile pay = PayoutFile::read(folder / "CONE1.PAY");
  EXPECT_EQ(pay.type, 26);
  EXPECT_EQ(pay.passes, 1);
  // Four points a millimetre from X 10 to 20, the centre offset by half the
  // width axially and radially; the eye at the free length.
  ASSERT_EQ(pay.fibre.size(), 41u);
  EXPECT_EQ(pay.stated_count, 41);
  for (std::size_t i = 0; i < pay.fibre.size(); ++i) {
    EXPECT_NEAR(pay.fibre[i].x, 8 + 0.25 * static_cast<double>(i), 1e-4) << i;
    EXPECT_NEAR(std::hypot(pay.fibre[i].y, pay.fibre[i].z), 52, 1e-3) << i;
    EXPECT_NEAR(pay.free_length[i], 30, 1e-3) << i;
  }
  EXPECT_NEAR(pay.summed_rotation(), 40 * 90, 1e-3);
}

TEST_F(EdgeWindingTest, AlphaLengthensTheAdvanceAndShortensTheOffset) {
  mandrel("CYL.MND", {{0, 50, 0, 0}, {100, 50, 0, 0}});
  Answers a;
  a.alpha = "60";
  run("CYL.MND", a);
  const PayoutFile pay = PayoutFile::read(folder / "CYL.PAY");
  ASSERT_EQ(pay.fibre.size(), 21u);
  EXPECT_NEAR(pay.fibre[1].x - pay.fibre[0].x, 0.5, 1e-4);
  EXPECT_NEAR(pay.fibre[0].x, 9, 1e-4);
  EXPECT_NEAR(std::hypot(pay.fibre[0].y, pay.fibre[0].z), 51, 1e-3);
}

TEST_F(EdgeWindingTest, SpiralFollowsTheProfileAroundItsCorner) {
  // From the first profile X (arc length 0 there) over a cylinder, then a
  // cone down to radius 30: along the cone the same arc advance covers less X.
  mandrel("STEP.MND", {{0, 50, 0, 0}, {50, 50, 0, 0}, {100, 30, 0, 0}});
  Answers a;
  a.xs = "0";
  a.xf = "60";
  run("STEP.MND", a);
  const PayoutFile pay = PayoutFile::read(folder / "STEP.PAY");
  ASSERT_GT(pay.fibre.size(), 240u);
  EXPECT_NEAR(pay.fibre[0].x, -2, 1e-4);
  EXPECT_NEAR(pay.fibre[200].x, 48, 1e-4);
  const double slope = 50 / std::hypot(50, 20);
  // The records hold five digits: the advance over 35 points.
  EXPECT_NEAR((pay.fibre[240].x - pay.fibre[205].x) / 35, 0.25 * slope, 1e-4);
  const double r = std::hypot(pay.fibre[240].y, pay.fibre[240].z) - 2;
  EXPECT_NEAR(r, 50 - 0.4 * (pay.fibre[240].x + 2 - 50), 5e-3);
}

TEST_F(EdgeWindingTest, ChangedDataIsAskedAgainAndTheLastAnswersWind) {
  mandrel("CYL.MND", {{0, 50, 0, 0}, {100, 50, 0, 0}});
  host.files.queue(path_of("CYL.MND"));
  answer_values(Answers{});
  answer(testing::kYesButton);
  Answers again;
  again.xf = "12";
  answer_values(again);
  answer(testing::kNoButton);
  std::string name;
  int length = 0;
  formwiz_dispatch(session, kEdgeWinding, name, length, 0, 30);
  EXPECT_EQ(count_shown(kValueDialog), 14);
  EXPECT_EQ(PayoutFile::read(folder / "CYL.PAY").fibre.size(), 9u);
}

TEST_F(EdgeWindingTest, StartsAndFinishesOffTheProfile) {
  mandrel("CYL.MND", {{0, 50, 0, 0}, {100, 50, 0, 0}});
  // A start at the profile's end: nothing is written, and the user is told.
  Answers at_end;
  at_end.xs = "100";
  at_end.xf = "120";
  EXPECT_EQ(run("CYL.MND", at_end), "");
  EXPECT_FALSE(std::filesystem::exists(folder / "CYL.PAY"));
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text,
            "Start Mandrel X Position must lie on the profile, from 0.00000 to before 100.000: "
            "100.000");
  host.dialog_host.boxes.clear();

  // A finish beyond it: the spiral ends with the profile, said once.
  Answers beyond;
  beyond.xs = "90";
  beyond.xf = "200";
  EXPECT_EQ(run("CYL.MND", beyond), "CYL.PAY");
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "Error In Man_Surf_Dist");
  const PayoutFile pay = PayoutFile::read(folder / "CYL.PAY");
  EXPECT_EQ(pay.stated_count, static_cast<long long>(pay.fibre.size()));
  EXPECT_NEAR(pay.fibre.back().x, 100 - 2 - 0.25, 1e-3);

  // No thickness: the spiral would never leave its start.
  host.dialog_host.boxes.clear();
  Answers flat;
  flat.t = "0";
  EXPECT_EQ(run("CYL.MND", flat), "");
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "Error: Value zero or negative");
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

// Answers that no tape can wind, and a mesh mandrel, are refused with a
// message that says why, and no payout is written.
TEST_F(EdgeWindingTest, AnswersOutsideTheGeometryAreRefused) {
  mandrel("CONE1.MND", {{0, 50, 0, 0}, {100, 50, 0, 0}});
  const struct {
    const char* name;
    std::string alpha, t;
    std::string message;
    std::string w = "4", xf = "20", free = "30";
  } cases[] = {
      {"negative thickness", "0", "-1", "Tape Thickness must be above 0: -1.00000"},
      {"flat tape", "90", "1", "Tape Alpha Angle (Degrees) must lie between -90 and 90: 90.0000"},
      {"backwards", "120", "1", "Tape Alpha Angle (Degrees) must lie between -90 and 90: 120.000"},
      // A payout of the tape's width as its band width, which its own reader
      // refuses, is not written; nor one point from a finish behind the start.
      {"no width", "0", "1", "Tape Width must be above 0: 0.00000", "0"},
      {"negative width", "0", "1", "Tape Width must be above 0: -4.00000", "-4"},
      {"width beyond any band", "0", "1", "Tape Width must be at most 1000000: 0.100000E+301",
       "1e300"},
      // The band width field is single-precision: a width it would store as
      // 0 is refused, not written as a band its reader refuses.
      {"width below any band", "0", "1",
       "Tape Width too small for a single-precision field: 0.100000E-299", "1e-300"},
      {"finish before start", "0", "1",
       "Finish Mandrel X Position must lie beyond the start 10.0000: 5.00000", "4", "5"},
      {"negative free length", "0", "1", "Free Tape Length must not be below 0: -30.0000", "4",
       "20", "-30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.dialog_host.boxes.clear();
    host.text.raw.clear();
    Answers a;
    a.alpha = c.alpha;
    a.t = c.t;
    a.w = c.w;
    a.xf = c.xf;
    a.free = c.free;
    EXPECT_EQ(run("CONE1.MND", a), "");
    ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
    EXPECT_EQ(host.dialog_host.boxes[0].text, c.message);
    EXPECT_FALSE(wrote("Edge Winding Completed"));
    EXPECT_FALSE(std::filesystem::exists(folder / "CONE1.PAY"));
  }
  // A mesh mandrel has no profile to follow.
  testing::ScratchFolder::write(
      folder / "mesh_fetxt.mnd",
      testing::ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/mandrel/mesh_fetxt.mnd"));
  host.dialog_host.boxes.clear();
  host.dialog_host.shown.clear();
  host.files.queue(path_of("mesh_fetxt.mnd"));
  std::string name;
  int length = 0;
  formwiz_dispatch(session, kEdgeWinding, name, length, 0, 30);
  EXPECT_TRUE(box_said("Option not available for non-axisymetric winding"));
  EXPECT_EQ(count_shown(kValueDialog), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "mesh_fetxt.PAY"));
}

// A spiral of more points than a payout holds is refused before it is laid.
TEST_F(EdgeWindingTest, TooManyPointsWritesNothing) {
  mandrel("LONG.MND", {{0, 50, 0, 0}, {100000, 50, 0, 0}});
  Answers a;
  a.xf = "90000";
  a.t = "1";
  a.n = "2";  // 4 points a revolution: 360000 of them
  EXPECT_EQ(run("LONG.MND", a), "");
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_TRUE(
      host.dialog_host.boxes[0].text.starts_with("Too many payout points for the edge winding: "))
      << host.dialog_host.boxes[0].text;
  EXPECT_FALSE(std::filesystem::exists(folder / "LONG.PAY"));
}

}  // namespace
}  // namespace wyndra
