#include "designs/shaped/tee_reflection/tee_path_reflection.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../design_bench.h"
#include "mandrel/point_database.h"
#include "shaped_files.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::ScratchFolder;
using testing::text_lines;

// A strip of unit squares in the plane Z = 0 from X = -4 to 4, Y 0 to 2:
// node 2i + 1 at (i - 4, 0), node 2i + 2 at (i - 4, 2); element i + 1
// between X = i - 4 and i - 3.
class TeeReflectTest : public DesignBench {
 protected:
  TeeReflectTest() {
    MandrelState& m = session.mandrel;
    m.mesh_mandrel = 1;
    m.mesh_nodes_direct = 1;
    for (int i = 0; i <= 8; ++i) {
      add_mesh_node(session, 2 * i + 1, Vec3{i - 4.0, 0, 0}, 0);
      add_mesh_node(session, 2 * i + 2, Vec3{i - 4.0, 2, 0}, 0);
    }
    m.IPTOT = 18;
    for (int i = 0; i < 8; ++i)
      m.element_nodes[static_cast<std::size_t>(i)] = {2 * i + 1, 2 * i + 3, 2 * i + 4, 2 * i + 2};
    m.element_count = 8;
    session.program.log.open(path_of("wyndra.log"));
  }
  // One circuit of the points, each in the element it goes on into.
  void circuit(const std::vector<Vec3>& points, const std::vector<int>& elements) {
    PayoutState& path = session.payout;
    path.path_count = 1;
    path.circuit_table[1] = {1, static_cast<int>(points.size())};
    for (std::size_t i = 0; i < points.size(); ++i) {
      path.path_xyz[i + 1] = points[i];
      path.path_element[i + 1] = elements[i];
    }
  }
  std::vector<std::string> log() {
    session.program.log.close();
    return text_lines(ScratchFolder::read(folder / "wyndra.log"));
  }
  const PayoutState& path() const { return session.payout; }
};

TEST_F(TeeReflectTest, MirrorsTheCircuitBackFromItsEndAcrossThePlane) {
  circuit({{-4, 1, 0}, {-3, 1, 0}, {-2, 1, 0}, {-1, 1, 0}, {0, 1, 0}}, {1, 2, 3, 4, 5});
  int status = -1;
  T_reflect(session, SymmetryPlane{{1, 0, 0}, 0}, status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(path().circuit_table[1].count, 9);
  for (int j = 1; j <= 4; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(path().path_xyz[static_cast<std::size_t>(5 + j)], (Vec3{double(j), 1, 0}));
    // Each point lies on the edge X = j; the path goes on into the element
    // beyond it (none beyond the last).
    EXPECT_EQ(path().path_element[static_cast<std::size_t>(5 + j)], j < 4 ? 5 + j : 0);
  }
  EXPECT_EQ(session.path.step.current_edge, (std::array<int, 2>{17, 18}));
  EXPECT_TRUE(host.text.lines().empty());  // no progress below ten points
  EXPECT_TRUE(log().empty());
}

TEST_F(TeeReflectTest, OnePointStaysAndTheOtherPlaneMirrorsY) {
  circuit({{3, 4, 5}}, {0});
  int status = -1;
  T_reflect(session, SymmetryPlane{{1, 0, 0}, 0}, status);
  EXPECT_EQ(path().circuit_table[1].count, 1);
  EXPECT_EQ(path().path_xyz[2], (Vec3{0, 0, 0}));
  // The end off the plane is reported with its coordinates, and the
  // reflection goes on.
  EXPECT_EQ(host.dialog_host.boxes.back().text, "Path End not on symmetry plane");
  EXPECT_EQ(host.text.lines().back(), "3.000       4.000       5.000");

  circuit({{3, 4, 5}, {0, 1, 0}}, {0, 0});
  T_reflect(session, SymmetryPlane{{0, 1, 0}, 0}, status);
  EXPECT_EQ(path().path_xyz[3], (Vec3{3, -4, 5}));
  circuit({{3, 4, 5}, {0, 1, 0}}, {0, 0});
  T_reflect(session, SymmetryPlane{{1, 0, 0}, 0}, status);
  EXPECT_EQ(path().path_xyz[3], (Vec3{-3, 4, 5}));
}

TEST_F(TeeReflectTest, AmbiguousAndMissingEdgesAreLogged) {
  // The mirror of (-1, 0) is node (1, 0): two edges of element 5 hold it.
  circuit({{-1, 0, 0}, {0, 1, 0}}, {4, 5});
  int status = -1;
  T_reflect(session, SymmetryPlane{{1, 0, 0}, 0}, status);
  // A point in no element's edge is searched for in the whole mesh.
  circuit({{-1.5, 1, 0}, {0, 1, 0}}, {4, 5});
  T_reflect(session, SymmetryPlane{{1, 0, 0}, 0}, status);
  const auto lines = log();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " pos prob in T_reflect           5           2");
  EXPECT_EQ(lines[1], " problem in T_reflect           5           0");
}

TEST_F(TeeReflectTest, ProgressEveryTenthAndNoRoomLeavesThePath) {
  std::vector<Vec3> points;
  for (int i = 0; i < 20; ++i) points.push_back({-4 + 0.2 * i, 1, 0});
  points.push_back({0, 1, 0});
  circuit(points, std::vector<int>(points.size(), 0));
  int status = -1;
  T_reflect(session, SymmetryPlane{{1, 0, 0}, 0}, status);
  EXPECT_EQ(host.text.lines(),
            (std::vector<std::string>{"% complete =  4", "% complete = 14", "% complete = 23",
                                      "% complete = 33", "% complete = 42", "% complete = 52",
                                      "% complete = 61", "% complete = 71", "% complete = 80",
                                      "% complete = 90"}));
  EXPECT_EQ(path().circuit_table[1].count, 41);

  session.payout.circuit_table[1] = {kPathCapacity - 2, 5};
  T_reflect(session, SymmetryPlane{{1, 0, 0}, 0}, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(path().circuit_table[1].count, 5);
  EXPECT_EQ(host.dialog_host.boxes.back().text, "Path data storage full");
}

}  // namespace
}  // namespace wyndra
