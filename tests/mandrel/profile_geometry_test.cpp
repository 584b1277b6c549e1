#include "mandrel/profile_geometry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "../support/numbers.h"
#include "base/catalogue.h"
#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

double dot(const Vec3& a, const Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void expect_near(const Vec3& actual, const Vec3& expected, double tolerance = 1e-9) {
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

class ProfileGeometryTest : public ::testing::Test {
 protected:
  int normal_at(const Vec3& point, const std::vector<ProfileRow>& rows, Vec3& normal,
                Vec3& tangent) {
    int status = 7;
    AXMNRM(session, normal, tangent, point, rows, static_cast<int>(rows.size()), status);
    return status;
  }
  std::vector<XrPoint> expand(const std::vector<ProfileRow>& rows, int symmetry = 0,
                              int expand_flag = 1, int* result = nullptr,
                              std::size_t capacity = 127) {
    std::vector<XrPoint> out(capacity);
    int count = 0;
    const int r = expand_xr_arcs(session, expand_flag, symmetry, rows,
                                 static_cast<int>(rows.size()), out, count, 127);
    if (result) *result = r;
    out.resize(static_cast<std::size_t>(count));
    return out;
  }
  bool box_shown(int n) const {
    for (const auto& box : host.dialog_host.boxes)
      if (box.text == get_message_utf8(session, n)) return true;
    return false;
  }

  // The log's lines so far; the log is opened on first use, in a file of
  // the test's own (the tests may run side by side).
  std::string log_path() const {
    return ::testing::TempDir() + "profile_geometry_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(::getpid()) + ".log";
  }
  // The log lines written since the last call: a long walk reads each line
  // once, from a reader that stays where it stopped.
  std::vector<std::string> new_log_lines() {
    if (!session.program.log.is_open()) {
      EXPECT_TRUE(session.program.log.open(log_path()));
    }
    if (!log_reader_.is_open()) log_reader_.open(log_path(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(log_reader_, line);) lines.push_back(line);
    log_reader_.clear();
    return lines;
  }
  std::ifstream log_reader_;
  std::vector<std::string> log_lines() {
    const std::string path = log_path();
    if (!session.program.log.is_open()) {
      EXPECT_TRUE(session.program.log.open(path));
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  platform::fake::FakeHost host;
  Session session{host};
  std::size_t logs_before_ = 0;
  std::size_t shown_before_ = 0;
};

// R = 0 at X = 0 up to R = 50 at X = 100, and the same cone listed backwards.
const std::vector<ProfileRow> kCone{{0, 0, 0, 0}, {100, 50, 0, 0}};
const std::vector<ProfileRow> kConeBackwards{{100, 50, 0, 0}, {0, 0, 0, 0}};

TEST_F(ProfileGeometryTest, ConeNormalsAreTheAnalyticOnesWhicheverWayTheRowsRun) {
  const double root5 = std::sqrt(5.0);
  for (const auto* rows : {&kCone, &kConeBackwards}) {
    Vec3 normal, tangent;
    EXPECT_EQ(normal_at({50, 25, 0}, *rows, normal, tangent), 0);
    expect_near(tangent, {2 / root5, 1 / root5, 0});
    expect_near(normal, {-1 / root5, 2 / root5, 0});
    normal_at({50, 0, 25}, *rows, normal, tangent);
    expect_near(normal, {-1 / root5, 0, 2 / root5});
  }
}

TEST_F(ProfileGeometryTest, NormalsAreUnitAndSquareToTheTangentAllRoundTheProfile) {
  // A widening cone, a cylinder and a narrowing cone; points on and off the
  // surface, and on the axis.
  const std::vector<ProfileRow> rows{{0, 10, 0, 0}, {20, 30, 0, 0}, {60, 30, 0, 0}, {90, 5, 0, 0}};
  for (double x : {0.0, 5.0, 20.0, 40.0, 70.0, 90.0})
    for (double phi : {0.0, 1.0, 2.5, 4.0})
      for (double r : {0.0, 3.0, 30.0}) {
        Vec3 normal, tangent;
        normal_at({x, r * std::sin(phi), r * std::cos(phi)}, rows, normal, tangent);
        EXPECT_NEAR(dot(normal, normal), 1.0, 1e-12);
        EXPECT_NEAR(dot(tangent, tangent), 1.0, 1e-12);
        EXPECT_NEAR(dot(normal, tangent), 0.0, 1e-12);
        EXPECT_GE(tangent[0], 0.0);  // towards increasing x
      }
}

TEST_F(ProfileGeometryTest, SlopesBelowOneTwentiethAreCylinders) {
  Vec3 normal, tangent;
  normal_at({50, 3, 4}, {{0, 10, 0, 0}, {100, 14.99f, 0, 0}}, normal, tangent);
  expect_near(tangent, {1, 0, 0});
  expect_near(normal, {0, 0.6, 0.8});
  normal_at({50, 3, 4}, {{0, 10, 0, 0}, {100, 15, 0, 0}}, normal, tangent);
  EXPECT_GT(tangent[1], 0.0);  // exactly 0.05 is a cone
}

TEST_F(ProfileGeometryTest, PointsOffTheProfileGetDefaultsAndLeaveTheStatus) {
  Vec3 normal, tangent;
  EXPECT_EQ(normal_at({150, 1, 0}, kCone, normal, tangent), 7);
  expect_near(normal, {0, 1, 0});
  expect_near(tangent, {1, 0, 0});
  EXPECT_EQ(normal_at({0, 1, 0}, {{0, 0, 0, 0}}, normal, tangent), 7);
  EXPECT_EQ(host.text.lines().size(), 2u);
  EXPECT_EQ(host.text.lines()[0], "AXMNRM: POINT OUT OF MANDREL RANGE");
  // Rows too close in X: logged only, the defaults returned.
  EXPECT_EQ(normal_at({0, 1, 0}, {{0, 0, 0, 0}, {0.00005f, 5, 0, 0}}, normal, tangent), 7);
  expect_near(normal, {0, 1, 0});
  EXPECT_EQ(host.text.lines().size(), 2u);
}

// The normal in two steps: the search writes AXMNRM's messages and nothing
// else, and on the segment it finds gives AXMNRM's vectors to the bit.
// Where a segment is said to give a finite normal for every finite point it
// does, out to the largest and smallest coordinates; a cone does not, which
// is why it is never left out.
TEST_F(ProfileGeometryTest, NormalInTwoStepsIsTheOneInOne) {
  const std::vector<ProfileRow> rows{{0, 10, 0, 0},  {20, 30, 0, 0},    {60, 30, 0, 0},
                                     {90, 5, 0, 0},  {90, 7, 0, 0},     {120, 7.2f, 0, 0},
                                     {150, 7, 0, 0}, {170, 1e30f, 0, 0}};
  const auto bits = [](const Vec3& v) {
    return std::array<std::uint64_t, 3>{std::bit_cast<std::uint64_t>(v[0]),
                                        std::bit_cast<std::uint64_t>(v[1]),
                                        std::bit_cast<std::uint64_t>(v[2])};
  };
  const int count = static_cast<int>(rows.size());
  bool cone_not_finite = false;
  logs_before_ = log_lines().size();
  for (const double x : {-1.0, 0.0, 10.0, 20.0, 40.0, 75.0, 90.0, 100.0, 160.0, 200.0})
    for (const double r : {0.0, 1e-170, 1e-160, 3.0, 1e150, 1e200, 1.7e308})
      for (const double phi : {0.0, 0.7, 2.0, -2.9}) {
        const Vec3 point{x, r * std::sin(phi), r * std::cos(phi)};
        Vec3 normal{9, 9, 9}, tangent{9, 9, 9};
        const int status = normal_at(point, rows, normal, tangent);
        const std::vector<std::string> logged = log_lines();
        const std::vector<std::string> shown = host.text.lines();
        const int segment = normal_segment(session, point, rows, count);
        const std::vector<std::string> logged2 = log_lines();
        const std::vector<std::string> shown2 = host.text.lines();
        // The search writes what AXMNRM wrote, line for line.
        EXPECT_TRUE(std::equal(logged.begin() + static_cast<std::ptrdiff_t>(logs_before_),
                               logged.end(),
                               logged2.begin() + static_cast<std::ptrdiff_t>(logged.size()),
                               logged2.end()) &&
                    logged2.size() - logged.size() == logged.size() - logs_before_)
            << x;
        EXPECT_TRUE(
            std::equal(shown.begin() + static_cast<std::ptrdiff_t>(shown_before_), shown.end(),
                       shown2.begin() + static_cast<std::ptrdiff_t>(shown.size()), shown2.end()) &&
            shown2.size() - shown.size() == shown.size() - shown_before_)
            << x;
        logs_before_ = logged2.size();
        shown_before_ = shown2.size();
        EXPECT_EQ(segment >= 0, status == 0) << x;
        if (segment < 0) {
          EXPECT_EQ(normal, (Vec3{0, 1, 0}));
          continue;
        }
        Vec3 n2{}, t2{};
        normal_on_segment(n2, t2, point, rows, segment);
        EXPECT_EQ(bits(n2), bits(normal)) << x << " " << r;
        EXPECT_EQ(bits(t2), bits(tangent)) << x << " " << r;
        const bool finite =
            std::isfinite(normal[0]) && std::isfinite(normal[1]) && std::isfinite(normal[2]);
        if (normal_sure_finite(rows, segment)) {
          EXPECT_TRUE(finite) << x << " " << r;
        }
        cone_not_finite = cone_not_finite || !finite;
      }
  EXPECT_TRUE(cone_not_finite);
}

// A point whose segment is (nearly) no longer than a point: the search and
// AXMNRM both log the two rows by number and X, and give no segment. The
// first segment is the one found, so a point at its X takes that path.
TEST_F(ProfileGeometryTest, ASegmentOfNoLengthIsLoggedByBothSearches) {
  const struct {
    float second_x;  // the first row is at X = 20
    double at;
  } cases[] = {{20.0f, 20.0}, {20.00005f, 20.00002}, {20.00005f, 20.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second_x);
    const std::vector<ProfileRow> rows{{20, 10, 0, 0}, {c.second_x, 30, 0, 0}, {60, 30, 0, 0}};
    const Vec3 point{c.at, 3, 4};
    const auto logged_by = [&](const auto& search) {
      const std::size_t before = log_lines().size();
      search();
      const std::vector<std::string> lines = log_lines();
      return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before),
                                      lines.end());
    };
    Vec3 normal{9, 9, 9}, tangent{9, 9, 9};
    const auto by_axmnrm =
        logged_by([&] { EXPECT_EQ(normal_at(point, rows, normal, tangent), 7); });
    expect_near(normal, {0, 1, 0});
    expect_near(tangent, {1, 0, 0});
    const auto by_search = logged_by([&] {
      EXPECT_EQ(normal_segment(session, point, rows, static_cast<int>(rows.size())), -1);
    });
    EXPECT_EQ(by_search, by_axmnrm);
    ASSERT_EQ(by_axmnrm.size(), 3u);
    EXPECT_EQ(by_axmnrm[0], " AXMNRM: MANDREL X POSITION TOO close");
    const struct {
      std::string label;
      int row;
      float x;  // as the row holds it; logged to 16 digits
    } named[] = {{" IPT  ,MAN(1,IPT  )", 1, 20.0f}, {" IPT+1,MAN(1,IPT+1)", 2, c.second_x}};
    for (std::size_t k = 0; k < 2; ++k) {
      const std::string& line = by_axmnrm[k + 1];
      ASSERT_TRUE(line.starts_with(named[k].label)) << line;
      std::istringstream rest(line.substr(named[k].label.size()));
      int row = 0;
      double x = 0;
      ASSERT_TRUE(rest >> row >> x) << line;
      EXPECT_EQ(row, named[k].row) << line;
      EXPECT_EQ(static_cast<float>(x), named[k].x) << line;
      std::string more;
      EXPECT_FALSE(rest >> more) << line;
    }
    // Nothing shown: the log alone hears of it.
    EXPECT_TRUE(host.text.lines().empty());
  }
  // Past the short segment the next one is found, and nothing is logged.
  const std::vector<ProfileRow> rows{{20, 10, 0, 0}, {20, 30, 0, 0}, {60, 30, 0, 0}};
  const std::size_t before = log_lines().size();
  EXPECT_EQ(normal_segment(session, {40, 3, 4}, rows, 3), 1);
  EXPECT_EQ(log_lines().size(), before);
}

// The search that starts from the segment found last answers as the search
// from the first row, with the same messages, for points that walk along the
// profile, back, jump about or are not numbers, on profiles whose rows run
// either way, turn back, repeat an X, stand too close, or hold a row that is
// not a number; and its normal is AXMNRM's to the bit.
TEST_F(ProfileGeometryTest, SearchFromTheLastSegmentAnswersAsTheWholeSearch) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    std::vector<ProfileRow> rows;
    int count;
  } cases[] = {
      {{{0, 10, 0, 0}, {20, 30, 0, 0}, {60, 30, 0, 0}, {90, 5, 0, 0}}, 4},
      {{{90, 5, 0, 0}, {60, 30, 0, 0}, {20, 30, 0, 0}, {0, 10, 0, 0}}, 4},
      {{{0, 10, 0, 0}, {50, 30, 0, 0}, {30, 20, 0, 0}, {80, 5, 0, 0}, {10, 7, 0, 0}}, 5},
      {{{0, 10, 0, 0}, {40, 30, 0, 0}, {40, 20, 0, 0}, {80, 5, 0, 0}}, 4},
      {{{0, 10, 0, 0}, {40, 30, 0, 0}, {40.00005f, 20, 0, 0}, {80, 5, 0, 0}}, 4},
      {{{0, 10, 0, 0}, {nan, 30, 0, 0}, {40, 20, 0, 0}, {80, 5, 0, 0}}, 4},
      {{{0, 10, 0, 0}, {40, 30, 0, 0}, {nan, 20, 0, 0}, {20, 5, 0, 0}, {60, 5, 0, 0}}, 5},
      {{{-inf, 10, 0, 0}, {40, 30, 0, 0}, {inf, 20, 0, 0}}, 3},
      {{{0, 10, 0, 0}, {40, 30, 0, 0}, {80, 20, 0, 0}}, 2},
      {{{0, 10, 0, 0}, {40, 30, 0, 0}}, 9},
      {{{0, 10, 0, 0}}, 1},
      {{{0, 10, 0, 0}, {40, 30, 0, 0}}, -3},
  };
  std::vector<double> walk;
  for (int i = -20; i <= 200; ++i) walk.push_back(0.5 * i);
  for (int i = 200; i >= -20; --i) walk.push_back(0.5 * i);
  for (const double x : {40.00002, 40.00005, 40.0, 0.0, -1e300, 1e300, 55.5, 12.0, 85.0, 30.0})
    walk.push_back(x);
  walk.push_back(std::numeric_limits<double>::quiet_NaN());
  walk.push_back(20.0);
  const auto bits = [](const Vec3& v) {
    return std::array<std::uint64_t, 3>{std::bit_cast<std::uint64_t>(v[0]),
                                        std::bit_cast<std::uint64_t>(v[1]),
                                        std::bit_cast<std::uint64_t>(v[2])};
  };
  new_log_lines();
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    SCOPED_TRACE(c);
    const auto& rows = cases[c].rows;
    NormalSegmentSearch search(rows, cases[c].count);
    for (const double x : walk) {
      SCOPED_TRACE(testing::to_text(x));
      const Vec3 point{x, 3, 4};
      // Each search's lines on their own: what the normals below logged for
      // the point before is passed over, and the text window starts empty.
      new_log_lines();
      host.text = platform::fake::FakeTextWindow();
      const int wanted = normal_segment(session, point, rows, cases[c].count);
      const std::vector<std::string> logged_by_whole = new_log_lines();
      const std::vector<std::string> shown_by_whole = host.text.lines();
      host.text = platform::fake::FakeTextWindow();
      EXPECT_EQ(search.find(session, point), wanted);
      EXPECT_EQ(new_log_lines(), logged_by_whole);
      EXPECT_EQ(host.text.lines(), shown_by_whole);
      Vec3 normal{9, 9, 9}, tangent{9, 9, 9};
      Vec3 normal2{7, 7, 7}, tangent2{7, 7, 7};
      int status = 0;
      AXMNRM(session, normal, tangent, point, rows, cases[c].count, status);
      search.normal(session, normal2, tangent2, point);
      EXPECT_EQ(bits(normal2), bits(normal));
      EXPECT_EQ(bits(tangent2), bits(tangent));
    }
  }
}

TEST_F(ProfileGeometryTest, StraightSegmentsGetEvenlySpacedPoints) {
  const auto points = expand({{0, 0, 3, 0}, {8, 8, 0, 0}});
  ASSERT_EQ(points.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(points[static_cast<std::size_t>(i)].x, 2.0f * i);
    EXPECT_FLOAT_EQ(points[static_cast<std::size_t>(i)].r, 2.0f * i);
  }
  // Without expansion the extra points and radii are ignored.
  EXPECT_EQ(expand({{0, 0, 3, 5}, {8, 8, 0, 0}}, 0, 0).size(), 2u);
}

TEST_F(ProfileGeometryTest, ArcsBulgeOutwardsForPositiveRadiiAndInwardsForNegative) {
  auto points = expand({{0, 10, 1, 5}, {10, 10, 0, 0}});
  ASSERT_EQ(points.size(), 3u);
  EXPECT_NEAR(points[1].x, 5, 1e-5);
  EXPECT_NEAR(points[1].r, 15, 1e-5);
  points = expand({{0, 10, 1, -5}, {10, 10, 0, 0}});
  EXPECT_NEAR(points[1].x, 5, 1e-5);
  EXPECT_NEAR(points[1].r, 5, 1e-5);
}

TEST_F(ProfileGeometryTest, ArcPointsLieAtTheFilletRadiusFromTheCentre) {
  // A quarter circle about (50, 0) from the pole to the cylinder.
  const auto points = expand({{0, 0, 5, 50}, {50, 50, 0, 0}});
  ASSERT_EQ(points.size(), 7u);
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    EXPECT_NEAR(std::hypot(points[i].x - 50.0, points[i].r), 50.0, 1e-3);
    EXPECT_GT(points[i].x, points[i - 1].x);  // in order along the arc
  }
}

TEST_F(ProfileGeometryTest, AnArcShorterThanItsChordStaysStraight) {
  const auto points = expand({{0, 0, 1, 4}, {10, 0, 0, 0}});
  EXPECT_EQ(points.size(), 2u);
  EXPECT_TRUE(box_shown(62));
  EXPECT_EQ(host.dialog_host.boxes.back().text,
            "Arc between points   1  &  2 too small or invalid");
  // Two rows at one point give no arc either, and no division by zero.
  EXPECT_EQ(expand({{5, 5, 2, 3}, {5, 5, 0, 0}}).size(), 2u);
}

TEST_F(ProfileGeometryTest, ExpansionBeyondTheMaximumIsRefused) {
  int result = 0;
  EXPECT_EQ(expand({{0, 0, 50, 0}, {10, 10, 50, 0}, {20, 20, 0, 0}}, 0, 1, &result).size(), 103u);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(expand({{0, 0, 70, 0}, {10, 10, 70, 0}, {20, 20, 0, 0}}, 0, 1, &result).size(), 3u);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(host.dialog_host.boxes.back().text,
            "Max Data points  127. No. after expansion is    143, aborted.");
}

TEST_F(ProfileGeometryTest, NegativeExtraPointsCannotHideAnOverflow) {
  // 200 points wanted on the first segment; -200 on the second used to
  // cancel them out of the capacity sum.
  int result = 0;
  const auto points = expand({{0, 0, 200, 0}, {10, 10, -200, 0}, {20, 0, 0, 0}}, 0, 1, &result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(points.size(), 3u);
}

TEST_F(ProfileGeometryTest, SymmetricProfilesAreMirroredAboutTheirPlane) {
  const std::vector<ProfileRow> half{{0, 0, 0, 0}, {10, 5, 0, 0}, {20, 5, 0, 0}};
  auto about_first = expand(half, 1);
  const std::vector<std::pair<float, float>> first{{-20, 5}, {-10, 5}, {0, 0}, {10, 5}, {20, 5}};
  ASSERT_EQ(about_first.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_FLOAT_EQ(about_first[i].x, first[i].first);
    EXPECT_FLOAT_EQ(about_first[i].r, first[i].second);
  }
  auto about_last = expand(half, 2);
  const std::vector<std::pair<float, float>> last{{0, 0}, {10, 5}, {20, 5}, {30, 5}, {40, 0}};
  ASSERT_EQ(about_last.size(), last.size());
  for (std::size_t i = 0; i < last.size(); ++i) {
    EXPECT_FLOAT_EQ(about_last[i].x, last[i].first);
    EXPECT_FLOAT_EQ(about_last[i].r, last[i].second);
  }
}

TEST_F(ProfileGeometryTest, AMirrorThatDoesNotFitTheOutputIsRefused) {
  std::vector<ProfileRow> half;
  for (int i = 0; i < 65; ++i) half.push_back({static_cast<float>(i), 10, 0, 0});
  int result = 0;
  const auto points = expand(half, 1, 1, &result);  // 129 points into 127 rows
  EXPECT_EQ(result, -2);
  EXPECT_EQ(points.size(), 65u);
  EXPECT_FLOAT_EQ(points.front().x, 0.0f);
  // A larger output table takes it.
  EXPECT_EQ(expand(half, 1, 1, &result, 253).size(), 129u);
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace wyndra
