// The sphere design swept over the range its sheets accept, each case in a
// folder of its own: what it writes held to the sphere computed here, its
// control file posted with the machine configuration that ships and the NC
// program replayed; or the case refused by name with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../../support/numbers.h"
#include "../../support/text_lines.h"
#include "../sweep_chain.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"

namespace wyndra {
namespace {

using testing::ChainPayout;
using testing::written_off;

constexpr double kDegree = M_PI / 180;

// The angle of a point about the axis, the way the sphere's circuits wind.
double round_axis(const Vec3& p) {
  return std::atan2(p[1], p[2]);
}

// A case as a user types it: the form and the sheet's rows.
struct SphereCase {
  const char* name;
  int form;
  std::map<int, std::string> rows;
  const char* refusal = nullptr;  // the message of a case that cannot be wound
  // The post-processor's refusal of a case the shipped machine cannot wind.
  const char* post_refusal = nullptr;
  // A parameter file read into the sheet, for values it shows no field of.
  std::string par;
};

// The sheet's values as this test reads them back.
struct Sphere {
  int form = 1;
  double radius = 0, band = 0, plus = 0, minus = 0, clearance = 0, shaft_plus = 0, shaft_minus = 0;
  int layers = 0, points = 0;
  std::vector<double> angles;  // degrees, the second form's

  explicit Sphere(const SphereCase& c) : form(c.form) {
    const auto at = [&](int row) { return testing::read_double(c.rows.at(row)); };
    radius = at(1);
    band = at(2);
    const int shift = form == 2 ? 0 : 2;
    if (form != 2) {
      plus = at(3);
      minus = at(4);
    }
    layers = static_cast<int>(at(3 + shift));
    points = static_cast<int>(at(4 + shift));
    if (form == 3 && points % 2 != 0) ++points;
    clearance = at(5 + shift);
    shaft_plus = at(6 + shift);
    shaft_minus = at(7 + shift);
    if (form == 2)
      for (int k = 0; k < layers; ++k) angles.push_back(at(8 + k));
  }
  double half_band() const { return band / (2 * radius); }
  // The polar angle (from the axis) at which layer k turns at the X+ end
  // (plus) or the X- end: its band's edge on the opening for the first
  // layer, on the way to a hoop for the last; the typed angle in the second
  // form.
  double turn_angle(int k, bool at_plus) const {
    if (form == 2) return angles[static_cast<std::size_t>(k - 1)] * kDegree;
    const double a = std::asin((at_plus ? plus : minus) / radius) + half_band();
    return layers == 1 ? a : a + (M_PI / 2 - a) * (k - 1) / (layers - 1);
  }
};

class SphereSweep : public testing::SweepChain {
 protected:
  // The form's sheet with the rows typed, calculated and saved as sph.par;
  // the control file's editor left at once.
  void design(const SphereCase& c, const std::filesystem::path& here) {
    const auto rows = c.rows;
    if (!c.par.empty()) {
      write((here / "in.par").string(), c.par);
      host.dialog_host.queue([](platform::Dialog& d) { d.user_click(kSheetReadParams); });
      host.files.queue((here / "in.par").string());
    }
    const bool typed = c.par.empty();
    host.dialog_host.queue([rows, typed](platform::Dialog& d) {
      if (typed)
        for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
      d.user_click(kSheetCalculate);
    });
    host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });
    host.files.queue((here / "sph.par").string());
    std::string name(30, ' ');
    int length = 0;
    formwiz_dispatch(session, c.form == 1 ? 3 : c.form == 2 ? 6 : 8, name, length, 0, 30);
    host.dialog_host.drop_pending();
  }
  // Holds what a case wrote to the sphere worked out here.
  void check_files(const Sphere& s, const std::filesystem::path& here) {
    const std::vector<std::string> control =
        testing::text_lines(read_text((here / "sph.CTL").string()));
    ASSERT_EQ(std::stoi(control.at(0)), 2 * s.layers - 1);
    for (int f = 1; f <= 2 * s.layers - 1; ++f) {
      const bool layer = f % 2 == 1;
      const int k = (f + 1) / 2;
      SCOPED_TRACE((layer ? "layer " : "transition after layer ") + std::to_string(k));
      const std::string name = control.at(static_cast<std::size_t>(2 * f));
      EXPECT_EQ(name, "sph" + std::string(f < 10 ? "0" : "") + std::to_string(f) + ".PAY");
      const ChainPayout pay = ChainPayout::read(here / name);
      EXPECT_EQ(pay.passes, layer ? 5 : 1);
      ASSERT_EQ(pay.points.size(), static_cast<std::size_t>(s.points + 1));
      double previous = 0;
      for (std::size_t i = 0; i < pay.points.size(); ++i) {
        const ChainPayout::Point& q = pay.points[i];
        SCOPED_TRACE(i + 1);
        // The fibre on the sphere; the eye on the fibre's line, on the
        // clearance sphere or on the shaft's clearance where that is wider.
        EXPECT_NEAR(std::hypot(q.fibre[0], q.fibre[1], q.fibre[2]), s.radius, written_off(q.fibre));
        const Vec3 free{q.eye[0] - q.fibre[0], q.eye[1] - q.fibre[1], q.eye[2] - q.fibre[2]};
        const Vec3& t = q.direction;
        const double off_line =
            std::hypot(free[1] * t[2] - free[2] * t[1], free[2] * t[0] - free[0] * t[2],
                       free[0] * t[1] - free[1] * t[0]);
        const double digits = written_off(q.fibre) + written_off(q.eye);
        EXPECT_LE(off_line, digits + 1e-6 * std::hypot(free[0], free[1], free[2]));
        EXPECT_GE(free[0] * t[0] + free[1] * t[1] + free[2] * t[2], -digits);
        const double shaft = q.eye[0] < 0 ? s.shaft_minus : s.shaft_plus;
        const double on_sphere = std::hypot(q.eye[0], q.eye[1], q.eye[2]) - s.clearance;
        const double on_shaft = std::hypot(q.eye[1], q.eye[2]) - shaft;
        EXPECT_TRUE(std::fabs(on_sphere) <= written_off(q.eye) ||
                    (std::fabs(on_shaft) <= written_off(q.eye) &&
                     std::hypot(q.eye[0], q.eye[1], q.eye[2]) >= s.clearance - written_off(q.eye)))
            << "eye " << q.eye[0] << " " << q.eye[1] << " " << q.eye[2];
        // Each record less than half a turn on from the one before, the
        // way the circuit winds: the mandrel follows the eye round.
        const double angle = round_axis(q.eye);
        if (i > 0) {
          double turn = std::remainder(angle - previous, 2 * M_PI);
          if (turn < -1e-9) turn += 2 * M_PI;
          EXPECT_LT(turn, M_PI) << "the eye turns " << turn / kDegree << " degrees";
        }
        previous = angle;
      }
      if (!layer) continue;
      // The layer's circuit turns at the X+ end at its first point, and at
      // the X- end halfway round: a great circle at polar angle psi turns
      // where its radius is R sin psi, at X = R cos psi.
      const double psi_plus = s.turn_angle(k, true);
      const double psi_minus = s.turn_angle(k, false);
      const Vec3& first = pay.points.front().fibre;
      EXPECT_NEAR(first[0], s.radius * std::cos(psi_plus), written_off(first));
      EXPECT_NEAR(std::hypot(first[1], first[2]), s.radius * std::sin(psi_plus),
                  written_off(first));
      if (s.points % 2 == 0) {
        const Vec3& far = pay.points[static_cast<std::size_t>(s.points / 2)].fibre;
        EXPECT_NEAR(far[0], -s.radius * std::cos(psi_minus), written_off(far));
      }
      // The first layer's band has its edge on the openings.
      if (k == 1 && s.form != 2)
        EXPECT_NEAR(s.radius * std::sin(std::asin(std::hypot(first[1], first[2]) / s.radius) -
                                        s.half_band()),
                    s.plus, 10 * written_off(first));
    }
  }
};

// The range of the sheets: openings from the least (half a band's width
// inside the pole) to almost the sphere's radius, one layer and the most,
// the fewest and the most points a circuit, an odd count, the smallest and
// the largest sphere, the second form's angles from the pole to the hoop
// and the band counts where a circuit advances one band or two. A circuit
// that passes a pole so near that its eye swings over to the shaft's
// clearance on the other side cannot be wound.
TEST_F(SphereSweep, EveryCaseIsWoundOnTheSphereOrRefusedByName) {
  const std::map<int, std::string> first = {{1, "100"}, {2, "10"},  {3, "20"}, {4, "30"}, {5, "3"},
                                            {6, "24"},  {7, "150"}, {8, "40"}, {9, "50"}};
  const auto with = [](std::map<int, std::string> rows, std::map<int, std::string> changes) {
    for (const auto& [row, text] : changes) rows[row] = text;
    return rows;
  };
  const auto second = [](std::vector<std::string> angles, std::string band = "10") {
    std::map<int, std::string> rows = {{1, "100"}, {2, band},  {3, std::to_string(angles.size())},
                                       {4, "24"},  {5, "150"}, {6, "30"},
                                       {7, "30"}};
    for (std::size_t k = 0; k < angles.size(); ++k) rows[8 + static_cast<int>(k)] = angles[k];
    return rows;
  };
  // Band widths that fit 22.5 and 23.5 bands round the circle at 10 degrees:
  // 45 bands advance one a circuit, 47 two.
  const double circle = M_PI * 100 * std::cos(10 * kDegree);
  const std::string w45 = testing::to_text(circle / 22.5);
  const std::string w47 = testing::to_text(circle / 23.5);
  // The second form's most layers, its angles beyond the sheet's eleven
  // from a parameter file.
  std::vector<std::string> twenty;
  std::string twenty_par = "SPHERE2   \n100\n10\n20 24\n150 30 30\n";
  for (int k = 0; k < 20; ++k) {
    twenty.push_back(testing::to_text(4.5 * k + 3));
    twenty_par += twenty.back() + "\n";
  }
  const SphereCase cases[] = {
      {"openings 20 and 30", 1, first},
      {"no openings", 1, with(first, {{3, "0"}, {4, "0"}})},
      {"openings half a band inside the poles", 1, with(first, {{3, "-4.99"}, {4, "-4.99"}}),
       "Sphere layer 1, point 9: the payout eye turns 180.44 degrees round the axis from the point "
       "before, half a turn or more, where the circuit passes too near the pole - X- End opening "
       "-4.9900, X- End shaft clearance radius 50.0000"},
      {"an opening beyond half a band inside the pole", 1, with(first, {{4, "-5.01"}}),
       "End Opening More -Ve than 0.5*Bandwidth"},
      {"openings almost the radius", 1, with(first, {{3, "99"}, {4, "99"}})},
      {"an opening the radius", 1, with(first, {{3, "100"}}),
       "End opening not smaller than the sphere radius"},
      {"one layer of 16 points", 1, with(first, {{5, "1"}, {6, "16"}})},
      {"fifty layers of 99 points", 1, with(first, {{5, "50"}, {6, "99"}})},
      {"an odd point count", 1, with(first, {{6, "17"}})},
      {"the third form", 3, with(first, {{6, "17"}})},
      {"the smallest sphere",
       1,
       {{1, "0.001"},
        {2, "0.001"},
        {3, "0"},
        {4, "0.0002"},
        {5, "3"},
        {6, "24"},
        {7, "0.002"},
        {8, "0.001"},
        {9, "0.001"}}},
      // Its carriage travels further than the shipped machine writes.
      {"the largest sphere",
       1,
       {{1, "666600"},
        {2, "66660"},
        {3, "133320"},
        {4, "199980"},
        {5, "3"},
        {6, "24"},
        {7, "999900"},
        {8, "266640"},
        {9, "333300"}},
       nullptr,
       "NC value too wide for its format, no NC program written\n@@AX-INC-4@@ (axis X), point 2, "
       "$BLOCK-SPF-START, format (F10.3), value -209380.00000000000"},
      // Where the eye's line meets the shaft's clearance rather than the
      // sphere's, it stands back round the axis.
      {"a shaft clearance the eye turns back on",
       1,
       {{1, "999000"},
        {2, "100000"},
        {3, "200000"},
        {4, "300000"},
        {5, "3"},
        {6, "24"},
        {7, "1000000"},
        {8, "400000"},
        {9, "500000"}},
       "Sphere transition after layer 1, point 2: the payout eye turns 357.40 degrees round the "
       "axis from the point before, half a turn or more, where the circuit passes too near the "
       "pole - X+ End opening 200000.0000, X+ End shaft clearance radius 400000.0000"},
      {"a clearance on the sphere", 1, with(first, {{7, "100"}}),
       "Error, clearance radius smaller than mandrel"},
      {"a shaft clearance beyond the sphere's", 1, with(first, {{9, "151"}}),
       "Error, shaft CLR greater than sphere CLR"},
      {"through the poles", 2, second({"0"}),
       "Sphere layer 1, point 10: the payout eye turns 180.48 degrees round the axis from the "
       "point before, half a turn or more, where the circuit passes too near the pole - Wind "
       "Angle Sequence .00 (layer 1), X- End shaft clearance radius 30.0000"},
      {"half a degree from the poles", 2, second({"0.5"})},
      {"a hoop", 2, second({"89.99"})},
      {"twenty angles", 2, second(twenty), nullptr, nullptr, twenty_par},
      {"45 bands", 2, second({"10"}, w45)},
      {"47 bands", 2, second({"10"}, w47)},
  };
  for (const SphereCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path here = fresh(c.name);
    host.dialog_host.boxes.clear();
    design(c, here);
    if (c.refusal) {
      ASSERT_FALSE(host.dialog_host.boxes.empty());
      EXPECT_EQ(host.dialog_host.boxes.back().text, c.refusal);
      EXPECT_TRUE(std::filesystem::is_empty(here));
      continue;
    }
    for (const auto& b : host.dialog_host.boxes) std::printf("TMP box %s\n", b.text.c_str());
    ASSERT_TRUE(std::filesystem::exists(here / "sph.CTL")) << host.text.raw;
    const Sphere s(c);
    check_files(s, here);
    host.dialog_host.boxes.clear();
    if (c.post_refusal) {
      post(here / "sph.CTL");
      ASSERT_FALSE(host.dialog_host.boxes.empty());
      EXPECT_EQ(host.dialog_host.boxes.back().text, c.post_refusal);
      EXPECT_FALSE(std::filesystem::exists(here / "CHAIN.MPF"));
      continue;
    }
    const Posted posted = post_and_check(here / "sph.CTL");
    EXPECT_EQ(posted.report.fault_count, 0) << ::testing::PrintToString(posted.report.faults);
    EXPECT_GE(posted.report.points_checked, (s.points + 1) * s.layers);
    // The mandrel turns one way throughout.
    EXPECT_EQ(posted.back, 0);
  }
}

}  // namespace
}  // namespace wyndra
