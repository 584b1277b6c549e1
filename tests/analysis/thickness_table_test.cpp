#include "analysis/thickness/th2_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "analysis/nastran/thickness_table.h"
#include "base/free_form.h"
#include "thickness_fixture.h"

namespace wyndra {
namespace {

using testing::kPi;

// The table as the stations-by-points description gives it, one station at
// a time over every step, the band's width followed round the axis along its
// edges: the model the table is checked against.
Th2Table literal_table(const Th2Input& in) {
  Th2Table t;
  const std::size_t n = in.points.size();
  const double first = in.profile[0].x;
  const double last = in.profile[static_cast<std::size_t>(in.profile_rows - 1)].x;
  const auto theta = [](const Vec3& p) { return std::atan2(p[2], p[1]); };
  bool any = false;
  double lo = 0, hi = 0;
  // Each edge's angle about the axis followed along it, whole turns kept:
  // edge 2 starts within half a turn of edge 1.
  const auto wrap = [](double a) { return std::remainder(a, 2 * kPi); };
  std::vector<double> along[2];
  for (int e = 0; e < 2; ++e) {
    double u = theta(in.edges[0].plus);
    if (e == 1) u += wrap(theta(in.edges[0].minus) - u);
    for (std::size_t i = 0; i < n; ++i) {
      const Vec3& q = e == 0 ? in.edges[i].plus : in.edges[i].minus;
      if (i > 0) u += wrap(theta(q) - theta(e == 0 ? in.edges[i - 1].plus : in.edges[i - 1].minus));
      along[e].push_back(u);
    }
  }
  for (long long k = static_cast<long long>(first / in.spacing - 1);
       k <= static_cast<long long>(last / in.spacing + 1); ++k) {
    const double xs = std::min(last, std::max(first, k * in.spacing));
    int count[2] = {0, 0};
    double crossing[2] = {0, 0};
    for (std::size_t i = 1; i < n; ++i)
      for (int e = 0; e < 2; ++e) {
        const Vec3& a = e == 0 ? in.edges[i - 1].plus : in.edges[i - 1].minus;
        const Vec3& b = e == 0 ? in.edges[i].plus : in.edges[i].minus;
        if ((a[0] <= xs && xs < b[0]) || (b[0] < xs && xs <= a[0])) {
          const double f = (xs - a[0]) / (b[0] - a[0]);
          ++count[e];
          // Its angle, with the whole turns the edge has made to it.
          const double c = theta({xs, a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2])});
          crossing[e] =
              c + 2 * kPi * std::round((along[e][i - 1] + wrap(c - theta(a)) - c) / (2 * kPi));
        }
      }
    if (count[0] > 1 || count[1] > 1) continue;
    // Under an end of the path the band runs from the one edge that crosses
    // to where the band's end, from edge 1 to edge 2 of the end point,
    // crosses the station.
    const auto cap = [&](double th) {
      for (const std::size_t end : {std::size_t{0}, n - 1}) {
        const Vec3& e1 = in.edges[end].plus;
        const Vec3& e2 = in.edges[end].minus;
        if ((e1[0] <= xs && xs < e2[0]) || (e2[0] < xs && xs <= e1[0])) {
          const double f = (xs - e1[0]) / (e2[0] - e1[0]);
          const double c = theta({xs, e1[1] + f * (e2[1] - e1[1]), e1[2] + f * (e2[2] - e1[2])});
          return th -
                 (c + 2 * kPi * std::round((along[0][end] + wrap(c - theta(e1)) - c) / (2 * kPi)));
        }
      }
      return 0.0;
    };
    // The angle the band spans between its edges, however far round.
    const double width = std::fabs(count[0] == 1 && count[1] == 1 ? crossing[0] - crossing[1]
                                   : count[0] == 1                ? cap(crossing[0])
                                   : count[1] == 1                ? cap(crossing[1])
                                                                  : 0.0);
    // The first step across the station, else the one that comes nearest,
    // within a product of 0.01.
    const auto product = [&](std::size_t j) {
      return (in.points[j][0] - xs) * (in.points[j + 1][0] - xs);
    };
    std::size_t i = 0;
    while (i + 1 < n && !(product(i) <= 0)) ++i;
    if (i + 1 >= n) {
      for (std::size_t j = 0; j + 1 < n; ++j)
        if (product(j) <= 0.01 && (i + 1 >= n || product(j) < product(i))) i = j;
    }
    if (i + 1 >= n) continue;
    double r = 0, s = 0;
    for (int j = 0; j + 1 < in.profile_rows; ++j) {
      const ProfileRow& a = in.profile[static_cast<std::size_t>(j)];
      const ProfileRow& b = in.profile[static_cast<std::size_t>(j) + 1];
      if (a.x <= static_cast<float>(xs) && static_cast<float>(xs) <= b.x && a.x != b.x) {
        r = a.r + (xs - a.x) * (static_cast<double>(b.r) - a.r) / (static_cast<double>(b.x) - a.x);
        s = std::atan2(static_cast<double>(b.r) - a.r, static_cast<double>(b.x) - a.x);
        break;
      }
    }
    const auto unit = [](Vec3 v) {
      const double l = std::hypot(v[0], v[1], v[2]);
      return Vec3{v[0] / l, v[1] / l, v[2] / l};
    };
    const auto angle_at = [&](const Vec3& d, const Vec3& p) {
      const double th = theta(p);
      double g = d[0] * std::cos(s) + d[1] * std::sin(s) * std::cos(th) +
                 d[2] * std::sin(s) * std::sin(th);
      if (std::fabs(g) > 1) g /= std::fabs(g);
      const double a = std::acos(g);
      return a > kPi / 2 ? kPi - a : a;
    };
    // The fibre's direction at a point: across it from the point before to
    // the point after, one-sided at the path's ends.
    const auto along_path = [&](std::size_t j) {
      const Vec3& b = in.points[j == 0 ? 0 : j - 1];
      const Vec3& a = in.points[std::min(j + 1, n - 1)];
      return unit({a[0] - b[0], a[1] - b[1], a[2] - b[2]});
    };
    const Vec3& p0 = in.points[i];
    const Vec3& p1 = in.points[i + 1];
    const double a0 = angle_at(along_path(i), p0);
    const double a1 = angle_at(along_path(i + 1), p1);
    double angle =
        p1[0] != p0[0] ? std::fabs(a0 + (xs - p0[0]) * (a1 - a0) / (p1[0] - p0[0])) : (a0 + a1) / 2;
    if (angle > kPi / 2) angle = kPi - angle;
    t.rows.push_back({xs, r, angle * 180 / kPi, in.passes * width / kPi, s * 180 / kPi});
    if (width > 0) {
      lo = any ? std::min(lo, width) : width;
      hi = any ? std::max(hi, width) : width;
      any = true;
    }
  }
  if (any) {
    t.min_thickness = in.passes * lo * in.ply_thickness / kPi;
    t.max_thickness = in.passes * hi * in.ply_thickness / kPi;
    t.ratio = hi / lo;
    t.band_widths_around = std::lround(2 * kPi / lo);
  }
  return t;
}

class Th2TableTest : public testing::ThicknessTest {
 protected:
  Th2TableTest() {
    session.payout.build_up.work_file_name = "T";
    session.payout.build_up.ply_thickness = 0.5f;
    session.payout.band_width = 5;
    session.payout.no_passes = 31;
    session.payout.payout_type = 15;
  }
  // The table's input from the store, with the band edges DRWBND gives.
  Th2Input input(std::vector<BandEdgeRecord>& edges) {
    const PayoutState& p = session.payout;
    const int n = p.circuit_table[1].count;
    edges.clear();
    for (int i = 1; i <= n; ++i) {
      int status = 0;
      DRWBND(session, 0, i, kBandRecord, 0, &edges, 0.0, 0.0, status);
    }
    return {.points = {&p.path_xyz[1], static_cast<std::size_t>(n)},
            .edges = edges,
            .profile = session.mandrel.MAN,
            .profile_rows = session.mandrel.NOPNT,
            .passes = p.no_passes,
            .ply_thickness = 0.5,
            .spacing = session.post.sm.thk2_xstep > 0 ? session.post.sm.thk2_xstep : 0.25};
  }
  int write_table() {
    int status = 99;
    write_th2_file(session, status);
    return status;
  }
  // The rows a free-form reader takes from the table, and the values after
  // its keys.
  struct ReadBack {
    std::vector<std::array<double, 5>> rows;
    double min = -1, t0 = -1, ratio = -1;
    int material = -1;
    long long last = -1;
  };
  ReadBack read_back(const std::string& name) {
    ReadBack r;
    const auto lines = lines_of(name);
    std::size_t i = 1;
    for (; i < lines.size(); ++i) {
      std::array<double, 5> v{};
      if (parse_free_form(lines[i], v[0], v[1], v[2], v[3], v[4]) != ReadStatus::ok) break;
      r.rows.push_back(v);
    }
    for (; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      const auto after = [&l](const char* key) { return l.substr(l.find(key) + std::strlen(key)); };
      if (l.find("Minium Thickness=") != std::string::npos)
        parse_free_form(after("Minium Thickness="), r.min);
      if (l.find("Max/Min Ratio=") != std::string::npos)
        parse_free_form(after("Max/Min Ratio="), r.ratio);
      if (l.find("T0 (Ply Thickness)=") != std::string::npos)
        parse_free_form(after("T0 (Ply Thickness)="), r.t0);
      if (l.find("MATL_NO=") != std::string::npos) parse_free_form(after("MATL_NO="), r.material);
    }
    parse_free_form(lines.back(), r.last);
    return r;
  }
  static void expect_same(const Th2Table& a, const Th2Table& b) {
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
      EXPECT_EQ(a.rows[i].x, b.rows[i].x) << i;
      EXPECT_EQ(a.rows[i].radius, b.rows[i].radius) << i;
      EXPECT_NEAR(a.rows[i].angle, b.rows[i].angle, 1e-9) << i;
      EXPECT_NEAR(a.rows[i].layers, b.rows[i].layers, 1e-12) << i;
      EXPECT_EQ(a.rows[i].slope, b.rows[i].slope) << i;
    }
    EXPECT_NEAR(a.min_thickness, b.min_thickness, 1e-12);
    EXPECT_NEAR(a.max_thickness, b.max_thickness, 1e-12);
    EXPECT_NEAR(a.ratio, b.ratio, 1e-12 * b.ratio);
    EXPECT_EQ(a.band_widths_around, b.band_widths_around);
  }
};

TEST_F(Th2TableTest, NameComesFromTheWorkFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"PIPE", "PIPE.TH2"}, {"PIPE   ", "PIPE.TH2"}, {"PIPE.FIB", "PIPE.TH2"},
      {"A.B.C", "A.B.TH2"}, {"PIPE.", "PIPE.TH2"},   {"my pipe", "my pipe.TH2"}};
  for (const auto& [work, table] : cases) EXPECT_EQ(th2_file_name(work), table);
}

// A path that turns back: near the turn the band folds over itself, an
// edge crosses a station twice and the station has no row; elsewhere the
// table is the model's.
TEST_F(Th2TableTest, StationCrossedTwiceByAnEdgeHasNoRow) {
  cylinder(50);
  session.post.sm.thk2_xstep = 0.05;
  // A helix at 60 degrees whose last unit of length turns to the hoop: the
  // edge on the inside of the turn runs back along X there.
  std::vector<Vec3> points;
  double x = 10, phi = 0;
  const auto step = [&](double angle_degrees, double length) {
    points.push_back({x, 50 * std::sin(phi), 50 * std::cos(phi)});
    const double a = angle_degrees * kPi / 180.0;
    x += length * std::cos(a);
    phi += length * std::sin(a) / 50;
  };
  for (int i = 0; i < 30; ++i) step(60, 1.0);
  for (int k = 1; k <= 4; ++k) step(60 + 29.5 * k / 4, 0.25);
  points.push_back({x, 50 * std::sin(phi), 50 * std::cos(phi)});
  set_path(points, testing::ThicknessTest::helix_start(60));
  std::vector<BandEdgeRecord> edges;
  const Th2Input in = input(edges);
  const Th2Table table = thickness_table(in);
  expect_same(table, literal_table(in));
  // Some stations near the turn are crossed twice by an edge: none has a row.
  int twice = 0;
  for (int k = 0; k <= 2000; ++k) {
    const double xs = k * 0.05;
    for (auto edge : {&BandEdgeRecord::plus, &BandEdgeRecord::minus}) {
      int count = 0;
      for (std::size_t i = 1; i < edges.size(); ++i) {
        const double a = (edges[i - 1].*edge)[0], b = (edges[i].*edge)[0];
        count += (a <= xs && xs < b) || (b < xs && xs <= a);
      }
      if (count < 2) continue;
      ++twice;
      for (const Th2Row& row : table.rows) EXPECT_NE(row.x, xs);
    }
  }
  EXPECT_GT(twice, 0);
  EXPECT_GT(table.rows.size(), 100u);
}

// The edges stay in memory for any length of path: beyond 66,665 points
// the table is the one the model gives from edges read back per station.
TEST_F(Th2TableTest, LongPathGivesTheModelsTable) {
  cylinder(50);
  session.post.sm.thk2_xstep = 2.5;
  helix(50, 60, 10, 80, 80.0 / 0.5 / 66'670);
  ASSERT_GE(session.payout.circuit_table[1].count, 66'666);
  std::vector<BandEdgeRecord> edges;
  const Th2Input in = input(edges);
  const Th2Table model = literal_table(in);
  expect_same(thickness_table(in), model);
  // Made a batch at a time, over many batches, the edges give the same
  // table; a batch that cannot be made gives none.
  const auto copy_of = [&edges](std::size_t first, std::size_t count,
                                std::vector<BandEdgeRecord>& batch) {
    batch.insert(batch.end(), edges.begin() + static_cast<std::ptrdiff_t>(first),
                 edges.begin() + static_cast<std::ptrdiff_t>(first + count));
    return true;
  };
  const std::optional<Th2Table> batched = thickness_table(in, edges.size(), copy_of);
  ASSERT_TRUE(batched.has_value());
  expect_same(*batched, model);
  EXPECT_FALSE(thickness_table(
                   in, edges.size(),
                   [&](std::size_t first, std::size_t count, std::vector<BandEdgeRecord>& batch) {
                     return first < 50'000 && copy_of(first, count, batch);
                   })
                   .has_value());
  EXPECT_EQ(write_table(), 0);
  EXPECT_GT(read_back("T.TH2").rows.size(), 25u);
}

// A straight-lead helix of n points on a cylinder of radius 50, 0.1 along X
// a step, its edges 0.3 ahead and behind and 0.1 rad either side.
struct StraightBand {
  std::vector<Vec3> points;
  std::vector<BandEdgeRecord> edges;
  std::array<ProfileRow, 2> profile{};
};

StraightBand straight_band(int n) {
  StraightBand band;
  for (int k = 0; k < n; ++k) {
    const double x = 1 + 0.1 * k;
    const double phi = 0.002 * k;
    band.points.push_back({x, 50 * std::sin(phi), 50 * std::cos(phi)});
    band.edges.push_back({{x + 0.3, 50 * std::sin(phi + 0.1), 50 * std::cos(phi + 0.1)},
                          {x - 0.3, 50 * std::sin(phi - 0.1), 50 * std::cos(phi - 0.1)}});
  }
  band.profile = {ProfileRow{0, 50, 0, 0}, ProfileRow{static_cast<float>(0.1 * n + 2), 50, 0, 0}};
  return band;
}

Th2Input straight_input(const StraightBand& band) {
  return {.points = band.points,
          .edges = band.edges,
          .profile = band.profile,
          .profile_rows = 2,
          .passes = 2,
          .ply_thickness = 0.5,
          .spacing = 0.09};
}

// Around the batch size, with a spacing below one step so that every step
// crosses a station: the table made a batch at a time is the model's; the
// batches are asked for in order, none larger than 4,096 points, and none
// after one that fails.
TEST_F(Th2TableTest, BatchesAroundTheirSizeGiveTheModelsTable) {
  for (const int n : {4096, 4097, 8193}) {
    SCOPED_TRACE(::testing::Message() << n << " points");
    const StraightBand band = straight_band(n);
    const Th2Input in = straight_input(band);
    std::vector<std::pair<std::size_t, std::size_t>> asked;
    const auto copy_of = [&](std::size_t first, std::size_t count,
                             std::vector<BandEdgeRecord>& batch) {
      asked.emplace_back(first, count);
      batch.insert(batch.end(), band.edges.begin() + static_cast<std::ptrdiff_t>(first),
                   band.edges.begin() + static_cast<std::ptrdiff_t>(first + count));
      return true;
    };
    const std::optional<Th2Table> batched = thickness_table(in, band.points.size(), copy_of);
    ASSERT_TRUE(batched.has_value());
    const Th2Table model = literal_table(in);
    EXPECT_GT(model.rows.size(), static_cast<std::size_t>(n));
    expect_same(*batched, model);
    std::size_t next = 0;
    for (const auto& [first, count] : asked) {
      EXPECT_EQ(first, next);
      EXPECT_GT(count, 0u);
      EXPECT_LE(count, 4096u);
      next = first + count;
    }
    EXPECT_EQ(next, band.points.size());
    EXPECT_EQ(asked.size(), (band.points.size() + 4095) / 4096);

    // The second batch fails (the only one, for one batch): no table, and
    // no batch asked for after it.
    const std::size_t fails_at = std::min<std::size_t>(2, (band.points.size() + 4095) / 4096);
    asked.clear();
    EXPECT_FALSE(thickness_table(
                     in, band.points.size(),
                     [&](std::size_t first, std::size_t count, std::vector<BandEdgeRecord>& batch) {
                       return copy_of(first, count, batch) && asked.size() < fails_at;
                     })
                     .has_value());
    EXPECT_EQ(asked.size(), fails_at);
  }
}

// A batch that holds more records than asked for: the records beyond them
// belong to no point and are not walked; a batch that holds none gives no
// table.
TEST_F(Th2TableTest, RecordsBeyondTheBatchAreNotWalked) {
  const StraightBand band = straight_band(4097);
  const Th2Input in = straight_input(band);
  const auto with_extra = [&](std::size_t first, std::size_t count,
                              std::vector<BandEdgeRecord>& batch) {
    batch.insert(batch.end(), band.edges.begin() + static_cast<std::ptrdiff_t>(first),
                 band.edges.begin() + static_cast<std::ptrdiff_t>(first + count));
    // Back to the path's start: a walk through these folds the band over
    // every station it has passed.
    batch.insert(batch.end(), 3, band.edges.front());
    return true;
  };
  const std::optional<Th2Table> table = thickness_table(in, band.points.size(), with_extra);
  ASSERT_TRUE(table.has_value());
  expect_same(*table, literal_table(in));
  EXPECT_FALSE(
      thickness_table(in, band.points.size(),
                      [](std::size_t, std::size_t, std::vector<BandEdgeRecord>&) { return true; })
          .has_value());
}

// A profile of one row so far out along X that a step of 1 no longer moves
// a double: its one station is still counted out and the table is the
// model's.
TEST_F(Th2TableTest, ProfileBeyondTheDoublesStepStillEnds) {
  const ProfileRow profile[] = {{1e17f, 50, 0, 0}};
  const double x0 = profile[0].x;
  ASSERT_EQ(x0 + 1.0, x0);
  std::vector<Vec3> points;
  std::vector<BandEdgeRecord> edges;
  for (int k = 0; k < 4; ++k) {
    const double x = x0 + 2e10 * (k - 1.5);
    points.push_back({x, 0, 50});
    edges.push_back({{x + 1e9, 2, 50}, {x - 1e9, -2, 50}});
  }
  const Th2Input in{.points = points,
                    .edges = edges,
                    .profile = profile,
                    .profile_rows = 1,
                    .passes = 1,
                    .ply_thickness = 0.5,
                    .spacing = 1};
  const Th2Table table = thickness_table(in);
  expect_same(table, literal_table(in));
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0].x, x0);
}

// A spacing that asks for more stations than the table makes: no file, a
// message, and the status of a table that cannot be made.
TEST_F(Th2TableTest, SpacingTooFineForTheProfileMakesNoTable) {
  cylinder(50);
  helix(50, 60);
  session.post.sm.thk2_xstep = 100.0 / 2'500'000;
  EXPECT_EQ(write_table(), -1);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error writing thickness file T.TH2"});
  EXPECT_FALSE(exists("T.TH2"));
  EXPECT_EQ(session.payout.build_up.thickness_file_name, "");
}

// Edge and path points that lie exactly on stations, at spacings that are
// not exact in binary: a crossing at a grid line counts on the side the
// table's rule says (a <= xs < b going up, b < xs <= a going down),
// whichever way the division by the spacing rounds; the table is the
// model's, the path run forwards and backwards.
TEST_F(Th2TableTest, PointsOnTheStationsCountAsTheRuleSays) {
  const ProfileRow profile[] = {{0, 50, 0, 0}, {30, 50, 0, 0}};
  for (const double spacing : {0.1, 0.3, 0.7}) {
    for (const bool backwards : {false, true}) {
      std::vector<Vec3> points;
      std::vector<BandEdgeRecord> edges;
      for (int i = -4; i <= 44; ++i) {
        const int k = backwards ? 40 - i : i;
        const double phi = 0.01 * k;
        points.push_back({k * spacing, 50 * std::sin(phi), 50 * std::cos(phi)});
        edges.push_back({{(k + 3) * spacing, 50 * std::sin(phi + 0.1), 50 * std::cos(phi + 0.1)},
                         {(k - 3) * spacing, 50 * std::sin(phi - 0.1), 50 * std::cos(phi - 0.1)}});
      }
      const Th2Input in{.points = points,
                        .edges = edges,
                        .profile = profile,
                        .profile_rows = 2,
                        .passes = 3,
                        .ply_thickness = 0.5,
                        .spacing = spacing};
      SCOPED_TRACE(::testing::Message() << "spacing " << spacing << (backwards ? " back" : ""));
      const Th2Table table = thickness_table(in);
      expect_same(table, literal_table(in));
      // At station m the edges are those of points m - 3 and m + 3: 0.2 rad
      // apart less six steps of 0.01, 0.14 rad, times 3 passes over pi.
      ASSERT_GT(table.rows.size(), 20u);
      EXPECT_NEAR(table.rows[table.rows.size() / 2].layers, 3 * 0.14 / kPi, 1e-9);
    }
  }
}

// A radius of 10000 or more does not fit F10.5: it is written wider, and
// the reader still takes every row whole.
TEST_F(Th2TableTest, RadiusBeyondTheFieldReadsBackWhole) {
  cylinder(12'000, 100);
  session.post.sm.thk2_xstep = 5;
  helix(12'000, 60);
  session.payout.no_passes = 7540;
  ASSERT_EQ(write_table(), 0);
  const ReadBack r = read_back("T.TH2");
  ASSERT_GT(r.rows.size(), 10u);
  for (const auto& row : r.rows) EXPECT_NEAR(row[1], 12'000.0, 1e-9);
  // The Nastran export's reader takes every row too.
  const ThicknessTable nastran =
      parse_thickness_table(testing::ScratchFolder::read(folder / "T.TH2"));
  EXPECT_EQ(nastran.rows.size(), r.rows.size());
  EXPECT_EQ(nastran.t0, 0.5f);
  EXPECT_EQ(nastran.matl_no, 1);
  EXPECT_TRUE(nastran.unread_keys.empty());
  EXPECT_GT(r.min, 0.0);
  EXPECT_EQ(r.material, 1);
  EXPECT_EQ(lines_of("T.TH2")[0], "     X          R          Angle      t/t0        Slope");
}

// A hoop band never crosses a station with an edge: rows of no width, a
// trailer of zeros that still reads back; its steps along no X take the
// angle at their start.
TEST_F(Th2TableTest, HoopBandGivesRowsOfNoWidthAndATrailerOfZeros) {
  cylinder(50);
  std::vector<Vec3> points;
  for (int i = 0; i < 40; ++i)
    points.push_back({50.05, 50 * std::sin(0.1 * i), 50 * std::cos(0.1 * i)});
  set_path(points, {0, 1, 0});
  ASSERT_EQ(write_table(), 0);
  const ReadBack r = read_back("T.TH2");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][0], 50.0);
  EXPECT_EQ(r.rows[0][2], 90.0);
  EXPECT_EQ(r.rows[0][3], 0.0);
  EXPECT_EQ(r.min, 0.0);
  EXPECT_EQ(r.ratio, 0.0);
  EXPECT_EQ(r.t0, 0.5);
  EXPECT_EQ(r.last, 0);
  EXPECT_TRUE(
      parse_thickness_table(testing::ScratchFolder::read(folder / "T.TH2")).unread_keys.empty());
}

// A hoop layer wound a band width a turn lays its band round the whole
// circumference at every station of its body, going out and coming back:
// t/t0 is N BW / (pi R cos a) = 2 N there (cos a = BW over the length of a
// turn), as the thickness file gives it, and the Nastran export's rows too.
TEST_F(Th2TableTest, AHoopLayerHasTheHoopsThickness) {
  cylinder(50);
  session.payout.no_passes = 1;
  const double a = std::atan(2 * kPi * 50 / 5);
  helix(50, a * 180 / kPi, 10, 80, 2.0);
  std::vector<BandEdgeRecord> edges;
  const Th2Input in = input(edges);
  expect_same(thickness_table(in), literal_table(in));
  ASSERT_EQ(write_table(), 0);
  const double closed = 1 * 5 / (kPi * 50 * std::cos(a));
  const ReadBack r = read_back("T.TH2");
  int body = 0;
  for (const auto& row : r.rows) {
    if (row[0] < 20 || row[0] > 80) continue;
    ++body;
    EXPECT_NEAR(row[3], closed, 1e-3 * closed) << "X " << row[0];
  }
  EXPECT_GT(body, 200);
  const ThicknessTable nastran =
      parse_thickness_table(testing::ScratchFolder::read(folder / "T.TH2"));
  EXPECT_EQ(nastran.rows.size(), r.rows.size());
}

TEST_F(Th2TableTest, TableThatCannotBeMadeGivesAMessageAndNoFile) {
  cylinder(50);
  helix(50, 60);
  host.disk.make_read_only(folder.str());
  EXPECT_EQ(write_table(), -1);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error writing thickness file T.TH2"});
  EXPECT_FALSE(exists("T.TH2"));
  EXPECT_EQ(session.payout.build_up.thickness_file_name, "");

  // A payout type whose band cannot be drawn gives no edges.
  session.payout.payout_type = 38;
  EXPECT_EQ(write_table(), -1);
  EXPECT_EQ(host.text.lines().back(), "Band Option not avialable");
  EXPECT_FALSE(exists("T.TH2"));
}

// A profile that starts with a face across the axis: the station at its
// X lies on the cylinder beside it, not on the face, whose radius is
// undefined there.
TEST_F(Th2TableTest, StationAtAnEndFaceTakesTheRadiusBesideIt) {
  MandrelState& m = session.mandrel;
  m.MAN[0] = {0, 0, 0, 0};
  m.MAN[1] = {0, 50, 0, 0};
  m.MAN[2] = {100, 50, 0, 0};
  m.NOPNT = 3;
  // A straight path along the top from X 0, its edges a little either side.
  std::vector<Vec3> points;
  std::vector<BandEdgeRecord> edges;
  for (int i = 0; i <= 20; ++i) {
    points.push_back({1.0 * i, 0, 50});
    edges.push_back({{1.0 * i + 0.1, 2, 50}, {1.0 * i - 0.1, -2, 50}});
  }
  const Th2Table table = thickness_table({.points = points,
                                          .edges = edges,
                                          .profile = m.MAN,
                                          .profile_rows = 3,
                                          .passes = 1,
                                          .ply_thickness = 0.5,
                                          .spacing = 5});
  ASSERT_FALSE(table.rows.empty());
  EXPECT_EQ(table.rows.front().x, 0.0);
  EXPECT_EQ(table.rows.front().radius, 50.0);
  EXPECT_EQ(table.rows.front().slope, 0.0);
}

}  // namespace
}  // namespace wyndra
