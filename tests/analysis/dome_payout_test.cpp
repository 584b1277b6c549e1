// The payout of a geodesic path traced by the Set Friction tool on a
// cylinder with domes, through every stage after the thickness build-up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../path/path_test_support.h"
#include "../support/text_lines.h"
#include "analysis/payout_creation/create_payout.h"
#include "analysis/thickness/thickness_dialog.h"
#include "base/header_variables.h"
#include "base/vector_math.h"
#include "base/written_digits.h"
#include "path/fibre_path_file.h"
#include "path/friction_dialog.h"
#include "path/patch_winding.h"
#include "path/path_commands.h"
#include "path/path_tool_support.h"
#include "path/payout_preparation.h"
#include "payout/payout_reader.h"
#include "shell/menu_commands.h"

namespace wyndra {
namespace {

using testing::PathFixture;

constexpr double kEnvelopeRadius = 90;  // of dome.mnd

struct Record {
  Vec3 fibre, direction, eye;
};

// The point records of a payout file and what stands after each.
struct PayoutFile {
  int stated = -1;
  std::vector<Record> records;
  std::vector<std::string> after;   // the annotation lines after record i, joined
  std::vector<std::string> before;  // the annotation lines before record i
};

PayoutFile parse(const std::string& text) {
  PayoutFile file;
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::size_t i = 3;
  while (i < lines.size() && lines[i].starts_with("$")) ++i;
  file.stated = std::stoi(lines[i++]);
  std::string pending;
  while (i < lines.size()) {
    if (lines[i].starts_with("ANR")) {
      pending += lines[i++] + "|";
      continue;
    }
    if (!file.records.empty()) file.after.back() = pending;
    file.before.push_back(file.records.empty() ? "" : pending);
    pending.clear();
    Record r;
    std::istringstream one(lines[i]), two(lines[i + 1]);
    one >> r.fibre[0] >> r.fibre[1] >> r.fibre[2] >> r.direction[0] >> r.direction[1] >>
        r.direction[2];
    two >> r.eye[0] >> r.eye[1] >> r.eye[2];
    file.records.push_back(r);
    file.after.push_back("");
    i += 2;
  }
  if (!file.after.empty()) file.after.back() = pending;
  return file;
}

class DomePayoutTest : public PathFixture {
 protected:
  void SetUp() override {
    for (const char* name : {"dome.mnd", "dome_geodesic.fib"})
      std::filesystem::copy_file(std::string(WYNDRA_TEST_DATA_DIR) + "/payout/" + name,
                                 folder / name);
    session.program.fibre_file_name = "dome_geodesic.fib";
    int status = -9;
    read_fib_file(session, 0, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(session.program.winding_type, 15);
  }
  // What the thickness build-up leaves: its cycles and the payout options.
  void built_up(bool filters) {
    BuildUpState& b = session.payout.build_up;
    b.band_width = 5;
    b.clearance = 50;
    b.filter_length = 50;
    b.filter_angle = 12;
    b.no_filter_flag = filters ? 0 : 1;
    b.no_reverse_filter_flag = filters ? 0 : 1;
    session.payout.no_passes = 12;
    store_header_line(session, "$BAND-PAT-MODE=0", 1);  // the best pattern, no dialog
    session.program.payout_file_name = "DOME.PAY";
  }
};

TEST_F(DomePayoutTest, TheGeodesicGivesAPayoutOfItsCountWithHoopMarkersAndRuns) {
  PreparedPath prepared;
  ASSERT_EQ(cut_payout_path(session, prepared), 0);
  const double turn = path_turn(prepared.points);
  built_up(false);
  ASSERT_EQ(payout_after_build_up(session, prepared, {}, 0), 0);

  // The band pattern scales the turn: no "DWELL-MODE", no dwell points.
  EXPECT_EQ(prepared.dwell_mode, 0);
  EXPECT_NE(prepared.factor, 1.0);
  EXPECT_NEAR(path_turn(prepared.points), prepared.factor * turn, 1e-9);

  const PayoutFile pay = parse(read_file("DOME.PAY"));
  const int n = static_cast<int>(prepared.points.size());
  ASSERT_EQ(pay.stated, static_cast<int>(pay.records.size()));
  ASSERT_GE(pay.stated, 2 * n - 6);  // the whole circuit, less a trimmed tail
  const std::string hoop = "ANR08 ; previous point was hoop point|";
  EXPECT_EQ(pay.after[0], hoop);
  EXPECT_EQ(pay.after[static_cast<std::size_t>(n - 1)], hoop);
  int runs = 0;
  for (const std::string& b : pay.before)
    if (b.starts_with("ANR05")) ++runs;
  EXPECT_GT(runs, 0);

  // Every eye on the envelope, ahead of its fibre point.
  for (const Record& r : pay.records) {
    EXPECT_NEAR(std::hypot(r.eye[1], r.eye[2]), kEnvelopeRadius, 2e-3);
    EXPECT_GT(vec::dot(vec::sub(r.eye, r.fibre), r.direction), 0);
  }
  // The return half mirrors the path: its steps are the path's steps.
  for (int j = 1; j < n - 6; ++j) {
    const auto& a = pay.records;
    EXPECT_NEAR(vec::distance(a[static_cast<std::size_t>(n - 1 + j)].fibre,
                              a[static_cast<std::size_t>(n - 2 + j)].fibre),
                vec::distance(a[static_cast<std::size_t>(n - 1 - j)].fibre,
                              a[static_cast<std::size_t>(n - j)].fibre),
                1e-6)
        << j;
  }

  // Each record states the way its fibre goes on from the point before:
  // over the cylinder (R 50 from X 0 to 200) at the angle its points wind
  // at, tan a = R dphi / dx, within 0.1 degrees. The mandrel turns as the
  // points say while the eye is aimed as the record says.
  const auto angle_of = [](const Vec3& p) { return std::atan2(p[2], p[1]); };
  const auto on_cylinder = [](const Vec3& p) { return p[0] > 0 && p[0] < 200; };
  int measured = 0;
  for (std::size_t i = 1; i < pay.records.size(); ++i) {
    const Record& a = pay.records[i - 1];
    const Record& b = pay.records[i];
    if (!on_cylinder(a.fibre) || !on_cylinder(b.fibre)) continue;
    const double turned = std::remainder(angle_of(b.fibre) - angle_of(a.fibre), 2 * M_PI);
    const double from_points = std::atan2(std::hypot(a.fibre[1], a.fibre[2]) * std::fabs(turned),
                                          std::fabs(b.fibre[0] - a.fibre[0]));
    const Vec3 round{0, -std::sin(angle_of(b.fibre)), std::cos(angle_of(b.fibre))};
    const Vec3 d = vec::unit(b.direction);
    const double stated = std::atan2(std::fabs(vec::dot(d, round)), std::fabs(d[0]));
    EXPECT_NEAR(from_points * 180 / M_PI, stated * 180 / M_PI, 0.1) << "record " << i;
    ++measured;
  }
  EXPECT_GT(measured, 10);

  session.payout.path_count = 1;
  ASSERT_EQ(read_pay(session, kReadPayAll), 0);
  EXPECT_EQ(session.payout.circuit_table[1].count, 2 * pay.stated);
}

TEST_F(DomePayoutTest, TheFiltersThinThePayoutAndItsCountFollows) {
  PreparedPath prepared;
  ASSERT_EQ(cut_payout_path(session, prepared), 0);
  built_up(true);
  ASSERT_EQ(payout_after_build_up(session, prepared, {}, 0), 0);
  const PayoutFile pay = parse(read_file("DOME.PAY"));
  EXPECT_LT(pay.records.size(), 2 * prepared.points.size() - 1);
  EXPECT_EQ(pay.stated, static_cast<int>(pay.records.size()));
  const std::string hoop = "ANR08 ; previous point was hoop point|";
  EXPECT_EQ(pay.after[0], hoop);

  // The second marker follows the first record kept at or past the hoop
  // point: every record before it is a point of the outward half.
  const auto marker = std::find(pay.after.begin() + 1, pay.after.end(), hoop);
  ASSERT_NE(marker, pay.after.end());
  EXPECT_EQ(std::find(marker + 1, pay.after.end(), hoop), pay.after.end());
  const auto h = static_cast<std::size_t>(marker - pay.after.begin());
  const auto outward = [&prepared](const Vec3& fibre) {
    for (std::size_t k = 0; k + 1 < prepared.points.size(); ++k)
      if (vec::distance(fibre, prepared.points[k]) < 1e-3) return true;
    return false;
  };
  for (std::size_t i = 0; i < h; ++i) EXPECT_TRUE(outward(pay.records[i].fibre)) << i;
  EXPECT_FALSE(outward(pay.records[h].fibre));
}

// "Create Payout Path" from the menu: the fibre file chosen, the thickness
// options with the .THK box checked, a band pattern picked, the .THK saved,
// and the payout written and read back.
TEST_F(DomePayoutTest, TheMenuCommandWritesThePayoutAndTheThicknessFile) {
  host.files.queue((folder / "dome_geodesic.fib").string());
  std::vector<std::string> titles;
  host.dialog_host.queue([&titles](platform::Dialog& d) {
    titles.push_back(d.title());
    d.user_set_text(kThkBandWidth, "5");
    d.user_set_text(kThkClearance, "50");
    d.user_check(kThkWriteThk, true);
    d.user_check(kThkNoFilter, true);
    d.user_check(kThkNoReverseFilter, true);
    d.user_click(platform::id_ok);
  });
  host.dialog_host.queue([&titles](platform::Dialog& d) {
    titles.push_back(d.title());
    d.user_select(1046, 0);
    d.user_click(1);
  });
  host.files.queue((folder / "DOME_GEODESIC.THK").string());
  host.files.queue((folder / "DOME_GEODESIC.PAY").string());
  ASSERT_TRUE(dispatch_menu_command(session, 107));
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Thickness  Options", "Band Pattern Selection Table"}));
  ASSERT_EQ(host.files.requests.size(), 3u);
  EXPECT_EQ(host.files.requests[1].default_name, "dome_geodesic.THK");
  EXPECT_EQ(host.files.requests[2].default_name, "dome_geodesic.PAY");
  // The new payout is open in the viewer.
  EXPECT_EQ(session.program.display_mode, 4);
  EXPECT_EQ(session.program.payout_file_name, "DOME_GEODESIC.PAY");
  EXPECT_EQ(session.payout.path_count, 1);

  const PayoutFile pay = parse(read_file("DOME_GEODESIC.PAY"));
  ASSERT_GT(pay.stated, 0);
  EXPECT_EQ(pay.stated, static_cast<int>(pay.records.size()));
  const std::string hoop = "ANR08 ; previous point was hoop point|";
  EXPECT_EQ(pay.after[0], hoop);
  EXPECT_EQ(std::count(pay.after.begin(), pay.after.end(), hoop), 2);
  EXPECT_TRUE(std::any_of(pay.before.begin(), pay.before.end(),
                          [](const std::string& b) { return b.starts_with("ANR05"); }));

  // The .THK: the point count, the mandrel, the cycles, a heading and a
  // record per point.
  const std::vector<std::string> thk = testing::text_lines(read_file("DOME_GEODESIC.THK"));
  ASSERT_GE(thk.size(), 4u);
  EXPECT_EQ(std::stoi(thk[0]), static_cast<int>(thk.size()) - 4);
  EXPECT_EQ(thk[1].find("dome.mnd"), 2u);
  EXPECT_EQ(std::stoi(thk[2]), session.payout.no_passes);

  session.payout.path_count = 1;
  ASSERT_EQ(read_pay(session, kReadPayAll), 0);
  EXPECT_EQ(session.payout.circuit_table[1].count, 2 * pay.stated);
}

// A geodesic traced with the Set Friction tool from the middle of the
// cylinder at 30 degrees, over the right dome and back over the left one,
// saved and made into a payout from the tool's question, which reads the
// file just saved as the menu's Create Payout Path does; with the payout's
// filters and with none. The payout turns on both domes where the path's
// radius meets its moment about the axis (Clairaut: r sin(angle) of its
// first step over the cylinder), within 0.1 % and the written digits; the eye never steps back
// round the axis against the turn; no line calls a hoop cut an error, nor beeps, and a hoop cut
// without a fit is told at an X the payout holds.
TEST_F(DomePayoutTest, APayoutOfATracedGeodesicTurnsWhereItsRadiusMeetsItsMoment) {
  for (const bool filters : {true, false}) {
    SCOPED_TRACE(filters ? "filtered" : "every point");
    const std::string name = filters ? "FILTERED" : "EVERY";
    AutoStartRecord& start = session.path.auto_start;
    start.auto_band_width = 5;
    start.auto_start_x = 100;
    start.auto_start_sense = 1;
    start.preset_angle_on = 1;
    start.preset_start_angle = 30;
    int status = 0;
    LAMSTT(session, 3, status);
    ASSERT_EQ(status, 0);
    open_friction_dialog(session);
    const auto tool = session.path.dialogs.friction_dialog_window;
    ASSERT_NE(tool, nullptr);
    // Steps of ten until the path has turned on both domes and gone a few
    // points on from the second turn.
    const auto reversals = [&] {
      const CircuitRecord& c = circuit(session.payout.path_count);
      std::vector<int> found;
      for (int i = c.first + 1; i + 1 < c.first + c.count; ++i)
        if ((point(i)[0] - point(i - 1)[0]) * (point(i + 1)[0] - point(i)[0]) <= 0)
          found.push_back(i);
      return std::pair{found, c.first + c.count - 1};
    };
    for (int k = 0; k < 100; ++k) {
      const auto [found, last] = reversals();
      if (found.size() >= 2 && last - found[1] >= 4) break;
      tool->user_select(friction_control::step_list, 2);  // "10"
      tool->user_click(friction_control::create);
    }
    const auto [found, last] = reversals();
    ASSERT_EQ(found.size(), 2u);
    ASSERT_LT((point(found[0])[0] - 100) * (point(found[1])[0] - 100), 0) << "turns on both domes";
    // The path's moment about the axis, from its first step over the
    // cylinder's facets (60 round): 50 sin 30 within cos(pi / 60).
    const int first = circuit(session.payout.path_count).first;
    const Vec3& a = point(first);
    const Vec3& b = point(first + 1);
    const double moment = std::fabs(a[1] * b[2] - a[2] * b[1]) / vec::distance(a, b);
    ASSERT_NEAR(moment, 25, 25 * (1 - std::cos(M_PI / 60)) + 1e-9);

    host.text.raw.clear();
    host.sys.beeps.clear();
    host.files.queue((folder / (name + ".fib")).string());
    answer(true);  // save
    answer(true);  // and make its payout
    host.dialog_host.queue([filters](platform::Dialog& d) {
      d.user_set_text(kThkBandWidth, "5");
      d.user_set_text(kThkClearance, "50");
      d.user_check(kThkNoFilter, !filters);
      d.user_check(kThkNoReverseFilter, !filters);
      d.user_click(platform::id_ok);
    });
    host.dialog_host.queue([](platform::Dialog& d) {
      d.user_select(1046, 0);
      d.user_click(1);
    });
    host.files.queue((folder / (name + ".PAY")).string());
    tool->user_click(friction_control::finish_save);
    EXPECT_EQ(host.dialog_host.pending(), 0u);
    ASSERT_TRUE(std::filesystem::exists(folder / (name + ".PAY"))) << host.text.raw;
    const PayoutFile pay = parse(read_file(name + ".PAY"));
    const auto& records = pay.records;
    ASSERT_GT(records.size(), 20u);

    // The digits of a record: 0.ddddd E+ee, half a unit in the fifth.
    const auto unit = [](double v) { return ::wyndra::half_last_digit(v, 5); };
    const auto radius = [](const Vec3& p) { return std::hypot(p[1], p[2]); };
    for (const double side : {-1.0, 1.0}) {
      const Record* turn = nullptr;
      for (const Record& r : records)
        if ((side < 0 ? r.fibre[0] < 0 : r.fibre[0] > 200) &&
            (!turn || radius(r.fibre) < radius(turn->fibre)))
          turn = &r;
      ASSERT_TRUE(turn) << "no turn on the dome at side " << side;
      const Vec3& t = turn->fibre;
      EXPECT_NEAR(radius(t) / moment, 1, 0.001 + (unit(t[1]) + unit(t[2])) / moment)
          << "at X " << t[0];
    }

    const auto angle = [](const Vec3& p) { return std::atan2(p[2], p[1]); };
    const double sense =
        std::remainder(angle(records[1].fibre) - angle(records[0].fibre), 2 * M_PI) > 0 ? 1 : -1;
    for (std::size_t i = 1; i < records.size(); ++i) {
      const Vec3& before = records[i - 1].eye;
      const Vec3& after = records[i].eye;
      const double back = -sense * std::remainder(angle(after) - angle(before), 2 * M_PI);
      const double digits = (unit(before[1]) + unit(before[2])) / radius(before) +
                            (unit(after[1]) + unit(after[2])) / radius(after);
      EXPECT_LE(back, digits) << "record " << i << ": the eye steps back by " << back * 180 / M_PI
                              << " degrees";
    }

    EXPECT_EQ(lines_equal_to("***ERROR**** UNBOUNDED TRHOOP SOLUTION"), 0);
    EXPECT_TRUE(host.sys.beeps.empty());
    const std::string said = "Info: Hoop not fitted, path cut at traced point X= ";
    for (const std::string& line : host.text.lines()) {
      if (!line.starts_with(said)) continue;
      const double x = testing::read_double(line.substr(said.size()));
      EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const Record& r) {
        return std::fabs(r.fibre[0] - x) < 1e-3;
      })) << line;
    }
  }
}

}  // namespace
}  // namespace wyndra
