#include "designs/shaped/tee/tee_paths.h"
#include "designs/shaped/tee_reflection/tee_path_reflection.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../design_bench.h"
#include "designs/shaped/shaped_commands.h"
#include "designs/shaped/tee/t_winding_dialog.h"
#include "mandrel/fe_mesh_writer.h"
#include "mandrel/point_database.h"
#include "path/fibre_path_file.h"

namespace wyndra {
namespace {

using testing::DesignBench;

// A flat mesh in z = 0: squares of side 10 with corners at x = -50..50 and
// y = -25..25, numbered from the +X end so that the edges of the mesh come
// in the opposite order to a path along +X.
class TeePathTest : public DesignBench {
 protected:
  void SetUp() override {
    DesignBench::SetUp();
    MandrelState& m = session.mandrel;
    reset_mesh_nodes(m);
    const auto node = [](int i, int j) { return 6 * i + j + 1; };  // i: x index, j: y index
    for (int i = 0; i <= 10; ++i)
      for (int j = 0; j <= 5; ++j)
        add_mesh_node(session, node(i, j), {-50.0 + 10 * i, -25.0 + 10 * j, 0}, 0);
    m.IPTOT = m.node_max = 66;
    m.mesh_mandrel = 1;
    m.element_count = 0;
    for (int i = 9; i >= 0; --i)
      for (int j = 0; j < 5; ++j)
        m.element_nodes[static_cast<std::size_t>(m.element_count++)] = {
            node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)};
    ++m.mesh_version;
  }
  void set_path(const std::vector<Vec3>& points) {
    PayoutState& p = session.payout;
    p.path_count = 1;
    p.circuit_table[1] = {1, static_cast<int>(points.size())};
    for (std::size_t i = 0; i < points.size(); ++i) p.path_xyz[i + 1] = points[i];
  }
  // The path tools' state and the fibre path store as a fresh session has them.
  void clear_path() {
    session.path = PathState{};
    PayoutState fresh;
    PayoutState& p = session.payout;
    p.path_xyz = std::move(fresh.path_xyz);
    p.path_normal = std::move(fresh.path_normal);
    p.path_element = std::move(fresh.path_element);
    p.path_value = std::move(fresh.path_value);
    p.path_flag = std::move(fresh.path_flag);
    p.circuit_table = {};
    p.circuit_start_dir = {};
    p.path_count = 0;
    p.band_width = 0;
    p.no_passes = 0;
    p.joining_payout_names = {};
  }
  void answer(bool yes) { click_next_dialog(yes ? 3 : 2); }
  std::vector<Vec3> circuit(int c) const {
    const CircuitRecord& r = session.payout.circuit_table[static_cast<std::size_t>(c)];
    std::vector<Vec3> points;
    for (int i = r.first; i < r.first + r.count; ++i)
      points.push_back(session.payout.path_xyz[static_cast<std::size_t>(i)]);
    return points;
  }
};

TEST_F(TeePathTest, ReflectionRunsToThePlaneAndBack) {
  set_path({{-30, 5, 0}, {-15, 5, 0}, {0, 5, 0}});
  int status = -1;
  T_reflect(session, SymmetryPlane{{1, 0, 0}, 0}, status);
  EXPECT_EQ(status, 0);
  const auto points = circuit(1);
  ASSERT_EQ(points.size(), 5u);
  EXPECT_DOUBLE_EQ(points[3][0], 15);
  EXPECT_DOUBLE_EQ(points[4][0], 30);
  EXPECT_DOUBLE_EQ(points[4][1], 5);
  // The mirrored point at x = 30, y = 5 lies on the edge x = 30 of an
  // element that has that edge.
  const int e = session.payout.path_element[5];
  ASSERT_GT(e, 0);
  bool on_edge = false;
  for (int n : session.mandrel.element_nodes[static_cast<std::size_t>(e - 1)]) {
    Vec3 xyz{};
    double value = 0;
    dNODPT(session, n, xyz, value);
    on_edge = on_edge || xyz[0] == 30;
  }
  EXPECT_TRUE(on_edge);
  EXPECT_FALSE(wrote("Path End not on symmetry plane"));
}

TEST_F(TeePathTest, ReflectionOfAPathEndingOffThePlaneIsReported) {
  set_path({{-30, 5, 0}, {-2, 5, 0}});
  int status = -1;
  T_reflect(session, SymmetryPlane{{0, 1, 0}, 0}, status);
  // Shown in a warning box (and so in the text window) with the end point.
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "Path End not on symmetry plane");
  EXPECT_TRUE(wrote("Path End not on symmetry plane"));
  EXPECT_TRUE(wrote("-2.000       5.000       0.000"));
  const auto points = circuit(1);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_DOUBLE_EQ(points[2][1], 5 - 2 * 5);
}

// The parallel path: one point per crossed edge on the side chosen, one
// for the edge end two segments share, put in the order of the path.
TEST_F(TeePathTest, ParallelPathKeepsItsSideAndOrder) {
  set_path({{-20, 0, 0}, {-10, 0, 0}, {0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
  session.payout.band_width = 10;
  answer(true);
  int status = -1;
  tee_parallel_path(session, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(session.payout.path_count, 2);
  const auto points = circuit(2);
  ASSERT_EQ(points.size(), 5u);
  const double side = points.front()[1];
  EXPECT_DOUBLE_EQ(std::fabs(side), 10);
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_DOUBLE_EQ(points[i][1], side) << i;
    EXPECT_DOUBLE_EQ(points[i][0], -20 + 10.0 * static_cast<double>(i)) << i;
  }
  EXPECT_EQ(session.payout.circuit_table[2].first, 6);
}

// Every point of the new circuit names an element that holds it, however
// far the reordering moved it: the mesh numbers its elements from the +X
// end, so the crossings of each segment come against the path and are
// swapped. The path then goes on from the edge under the last point.
TEST_F(TeePathTest, ParallelPathPointsKeepTheElementThatHoldsThem) {
  struct Case {
    const char* name;
    double from_x, to_x, y;
    float width;
    int steps = 8;
  };
  const Case cases[] = {
      {"along +X", -40, 40, 0, 10},
      {"along -X", 40, -40, 0, 10},
      {"off the mesh lines", -40, 40, 3, 8},
      {"short steps", -45, 35, 1, 12},
      // Each step crosses two edges beyond its start, met against the
      // path: the last point found is not the last of the circuit.
      {"long steps", -40, 40, 0, 10, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_path();
    std::vector<Vec3> path;
    for (int i = 0; i <= c.steps; ++i)
      path.push_back({c.from_x + (c.to_x - c.from_x) * i / c.steps, c.y, 0});
    set_path(path);
    session.payout.band_width = c.width;
    answer(true);
    int status = -1;
    tee_parallel_path(session, status);
    ASSERT_EQ(status, 0);
    const CircuitRecord& r = session.payout.circuit_table[2];
    ASSERT_GE(r.count, 5);
    const double sense = c.to_x > c.from_x ? 1 : -1;
    for (int i = r.first; i < r.first + r.count; ++i) {
      const Vec3 q = session.payout.path_xyz[static_cast<std::size_t>(i)];
      if (i > r.first) {  // in the order of the path
        EXPECT_GT(sense * (q[0] - session.payout.path_xyz[static_cast<std::size_t>(i - 1)][0]), 0);
      }
      const int e = session.payout.path_element[static_cast<std::size_t>(i)];
      ASSERT_GE(e, 1);
      ASSERT_LE(e, session.mandrel.element_count);
      double lo_x = 1e9, hi_x = -1e9, lo_y = 1e9, hi_y = -1e9;
      for (int n : session.mandrel.element_nodes[static_cast<std::size_t>(e - 1)]) {
        Vec3 xyz{};
        double value = 0;
        dNODPT(session, n, xyz, value);
        lo_x = std::min(lo_x, xyz[0]);
        hi_x = std::max(hi_x, xyz[0]);
        lo_y = std::min(lo_y, xyz[1]);
        hi_y = std::max(hi_y, xyz[1]);
      }
      EXPECT_TRUE(q[0] >= lo_x - 1e-9 && q[0] <= hi_x + 1e-9 && q[1] >= lo_y - 1e-9 &&
                  q[1] <= hi_y + 1e-9)
          << "point " << i - r.first << " (" << q[0] << ", " << q[1] << ") element " << e
          << " spans x " << lo_x << ".." << hi_x << ", y " << lo_y << ".." << hi_y;
    }
    // The path goes on from the edge under the circuit's last point.
    const Vec3 last = session.payout.path_xyz[static_cast<std::size_t>(r.first + r.count - 1)];
    const auto edge = session.path.step.current_edge;
    ASSERT_LT(edge[0], edge[1]);
    Vec3 a{}, b{};
    double value = 0;
    dNODPT(session, edge[0], a, value);
    dNODPT(session, edge[1], b, value);
    const double along_edge = std::hypot(b[0] - a[0], b[1] - a[1]);
    EXPECT_NEAR(
        std::hypot(last[0] - a[0], last[1] - a[1]) + std::hypot(b[0] - last[0], b[1] - last[1]),
        along_edge, 1e-9)
        << "last point (" << last[0] << ", " << last[1] << ") off the edge (" << a[0] << ", "
        << a[1] << ")-(" << b[0] << ", " << b[1] << ")";
  }
}

// A circuit that would run past the end of the point store is not made in
// part: the store is full, as when the circuit table is.
TEST_F(TeePathTest, ParallelPathPastTheEndOfTheStoreIsRefused) {
  const int first = kPathCapacity - 4;  // three points at 199,996..199,998
  PayoutState& p = session.payout;
  p.path_count = 1;
  p.circuit_table[1] = {first, 3};
  const Vec3 points[] = {{-40, 0, 0}, {0, 0, 0}, {40, 0, 0}};
  for (int i = 0; i < 3; ++i) p.path_xyz[static_cast<std::size_t>(first + i)] = points[i];
  p.band_width = 10;
  answer(true);
  int status = 0;
  tee_parallel_path(session, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(p.path_count, 1);
  EXPECT_EQ(p.circuit_table[2].count, 0);
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  EXPECT_EQ(host.dialog_host.boxes.back().text, "Memory Full Error");

  // Further down the store the same circuit gets all its points, more than
  // the two slots that were left.
  clear_path();
  set_path({points[0], points[1], points[2]});
  p.band_width = 10;
  answer(true);
  tee_parallel_path(session, status);
  EXPECT_EQ(status, 0);
  EXPECT_GT(circuit(2).size(), 2u);
}

TEST_F(TeePathTest, ParallelPathRefusedEverywhereStaysEmpty) {
  set_path({{-20, 0, 0}, {0, 0, 0}});
  session.payout.band_width = 10;
  host.dialog_host.unscripted_result = 2;  // every "Save" answered No
  int status = -1;
  tee_parallel_path(session, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(session.payout.path_count, 2);
  EXPECT_TRUE(circuit(2).empty());
  EXPECT_GE(count_shown(109), 2);
}

TEST_F(TeePathTest, ParallelPathAsksForTheBandWidthOnlyWhenItHasNone) {
  set_path({{-20, 0, 0}, {0, 0, 0}});
  session.payout.band_width = 0;
  click_next_dialog(platform::id_cancel);
  int status = 0;
  tee_parallel_path(session, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(session.payout.path_count, 1);

  host.dialog_host.queue([](platform::Dialog& d) {
    d.user_set_text(1036, "10");
    d.user_click(platform::id_ok);
  });
  answer(true);
  tee_parallel_path(session, status);
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(session.payout.band_width, 10);
  EXPECT_EQ(circuit(2).size(), 3u);
}

// From the T Winding menu: the path read from its file, the parallel path
// beside it, and both saved as a new fibre path file.
TEST_F(TeePathTest, ParallelPathFromTheMenuIsSaved) {
  host.files.queue(path_of("flat.mnd"));
  ASSERT_TRUE(write_fe_mandrel(session));
  session.mandrel.mandrel_file_name = "flat.mnd";
  set_path({{-20, 0, 0}, {-10, 0, 0}, {0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
  session.program.winding_type = 41;
  session.payout.band_width = 10;
  session.program.fibre_file_name = "template.fib";
  int status = -1;
  write_fib_file(session, 0, status);
  ASSERT_EQ(status, 0);
  clear_path();
  session.program.winding_type = 0;
  session.program.fibre_file_name.clear();

  click_next_dialog(t_winding_id::parallel);
  host.files.queue(path_of("template.fib"));
  host.dialog_host.queue([](platform::Dialog& d) {  // the band width, when not kept
    if (d.number() == 108) {
      d.user_set_text(1036, "10");
      d.user_click(platform::id_ok);
    } else {
      d.user_click(3);
    }
  });
  answer(true);  // the first point offered: "Save"
  answer(true);  // "Save fibre path ?"
  host.files.queue(path_of("parallel.fib"));
  answer(false);  // "Create payout path ?"
  click_next_dialog(platform::id_ok);
  t_winding_command(session);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  EXPECT_EQ(session.payout.path_count, 2);
  EXPECT_EQ(circuit(2).size(), 5u);

  // The file read back holds both circuits.
  clear_path();
  session.program.winding_type = 0;
  session.program.fibre_file_name = "parallel.fib";
  read_fib_file(session, 0, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(session.payout.path_count, 2);
  EXPECT_NEAR(std::fabs(circuit(2).back()[1]), 10, 1e-6);
}

}  // namespace
}  // namespace wyndra
