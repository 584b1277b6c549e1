// Windings of the tests' own laying (helices with turnarounds, hoops, cones)
// through Create Payout after the thickness build-up: what the thickness
// table says against closed forms.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "analysis/payout_creation/create_payout.h"
#include "base/free_form.h"
#include "base/header_variables.h"
#include "path/payout_preparation.h"
#include "thickness_fixture.h"
#include "wound_paths.h"

namespace wyndra {
namespace {

using testing::kPi;
using testing::kWindingDegree;
using testing::LaidWinding;
using testing::WindingMeridian;
using testing::WindingStretch;

// The rows of a thickness table as a free-form reader takes them: X, R,
// angle, t/t0, slope.
using Th2Rows = std::vector<std::array<double, 5>>;

class WoundPayoutTest : public testing::ThicknessTest {
 protected:
  // The winding as a path design leaves it in the store: one circuit of a
  // type with a mirrored return half.
  void lay(const LaidWinding& path) {
    set_path(path.points, path.start);
    session.path.step.path_direction = path.end;
    session.program.winding_type = 15;
  }
  // Create Payout from the cut of the path on: the thickness options
  // answered with the boxes and values, the best band pattern without its
  // dialog, the files named W.*.
  int create(std::vector<int> boxes, std::vector<std::pair<int, std::string>> typed) {
    BuildUpState& b = session.payout.build_up;
    b.work_file_name = "W";
    b.thickness_file_name = "W.THK";
    session.program.payout_file_name = "W.PAY";
    store_header_line(session, "$BAND-PAT-MODE=0", 1);
    prepared = PreparedPath{};
    const int cut = cut_payout_path(session, prepared);
    if (cut < 0) return cut;
    answer_options(std::move(boxes), std::move(typed));
    const int built = build_up();
    if (built < 0) return built;
    return payout_after_build_up(session, prepared, {flags[0], flags[1], flags[2]}, 0);
  }
  Th2Rows th2_rows(const std::string& name) {
    Th2Rows rows;
    const auto lines = lines_of(name);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      std::array<double, 5> v{};
      if (parse_free_form(lines[i], v[0], v[1], v[2], v[3], v[4]) != ReadStatus::ok) break;
      rows.push_back(v);
    }
    return rows;
  }

  PreparedPath prepared;
};

// A winding started on the symmetry plane of a mandrel with a symmetry end
// is mirrored through the plane into a hoop-to-hoop path: its table is the
// same on both sides of the plane, row for row, and in the body it is the
// band's closed form N BW / (pi R cos a), the angle a that of the helix the
// band pattern fitted (tan a = f tan 55 degrees on the cylinder).
TEST_F(WoundPayoutTest, ASymmetricWindingHasASymmetricTable) {
  write("HALF.MND", "XRDATA\n1\n2\n0 50 0 0\n100 50 0 0\n2\n0 80 0 0\n110 80 0 0\n");
  load_mandrel("HALF.MND");
  // From the plane at 55 degrees, round the hoop near X 71 and a few
  // points back.
  const WindingMeridian cylinder{0, 50, 0};
  lay(lay_winding(cylinder, 0, 0.3, {{55, 55, 65 / std::cos(55 * kWindingDegree)}, {55, 125, 40}},
                  1.0));
  ASSERT_EQ(create({kThkWriteTh2}, {{kThkBandWidth, "5"}, {kThkPlyThickness, "0.5"}}), 0);
  const Th2Rows rows = th2_rows("W.TH2");
  ASSERT_GT(rows.size(), 400u);
  std::map<long, std::array<double, 5>> at;  // by station, in quarters
  for (const auto& row : rows) at[std::lround(row[0] * 4)] = row;
  const long last = std::lround(rows.back()[0] * 4);
  EXPECT_EQ(std::lround(rows.front()[0] * 4), -last);
  for (const auto& [k, row] : at) {
    SCOPED_TRACE(::testing::Message() << "station " << row[0]);
    const auto mirror = at.find(-k);
    ASSERT_NE(mirror, at.end());
    EXPECT_NEAR(row[3], mirror->second[3], 2e-5 + 2e-4 * row[3]);
    EXPECT_NEAR(row[2], mirror->second[2], 2e-3);
  }
  const double n = session.payout.no_passes;
  const double a = std::atan(prepared.factor * std::tan(55 * kWindingDegree));
  const double closed = n * 5 / (kPi * 50 * std::cos(a));
  for (const double x : {-40.0, -20.0, 0.0, 20.0, 40.0})
    EXPECT_NEAR(at.at(std::lround(x * 4))[3], closed, 2e-3 * closed) << x;
}

}  // namespace
}  // namespace wyndra
