/*
 * Checks how dNODPT finds a node by number in two ways: worked out from the profile rows and the
 * ring size NOELEM, or looked up among nodes that add_mesh_node stored, when mesh_mandrel is set.
 * The two answer a bad number differently: the first leaves the caller's values alone, the second
 * returns zeros. Storage is also followed as it grows, and as it turns from indexing by number to
 * handing out slots. A last test covers cross_product with its output on top of an input.
 */
#include "mandrel/point_database.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/catalogue.h"
#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

constexpr double kPi = 3.14159265358979;

class PointDatabaseTest : public ::testing::Test {
 protected:
  // Clears both mesh flags so that nodes are generated from these rows and not looked up in the
  // mesh arrays.
  void set_profile(std::initializer_list<std::pair<float, float>> rows, int elements) {
    auto& m = session.mandrel;
    int i = 0;
    for (const auto& [x, r] : rows) m.MAN[static_cast<std::size_t>(i++)] = {x, r, 0, 0};
    m.NOPNT = i;
    m.NOELEM = elements;
    m.mesh_mandrel = 0;
    m.mesh_nodes_direct = 0;
  }
  // The vector passed in holds start beforehand, so a result still equal to start shows that
  // dNODPT wrote nothing.
  Vec3 node(int n, Vec3 start = {7, 7, 7}) {
    double value = 9;
    dNODPT(session, n, start, value);
    return start;
  }
  int lines_with(const std::string& text) const {
    int count = 0;
    for (const auto& line : host.text.lines()) count += line == text;
    return count;
  }

  platform::fake::FakeHost host;
  Session session{host};
};

void expect_near(const Vec3& actual, const Vec3& expected) {
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-4) << "component " << i;
}

TEST_F(PointDatabaseTest, GeneratedNodesOfAClosedBodyStartAtTheSecondStation) {
  set_profile({{0, 0}, {10, 5}, {20, 6}, {30, 0}}, 60);
  expect_near(node(1), {0, 0, 0});
  expect_near(node(2), {10, 0, 5});  // station 2 at angle 0, on +z
  // Node 1 is on the axis and nodes 2 to 61 are the ring at station 2, so node 61 is 59 steps of 6
  // degrees round, turning from +z towards +y.
  expect_near(node(61), {10, 5 * std::sin(59 * 2 * kPi / 60), 5 * std::cos(59 * 2 * kPi / 60)});
  expect_near(node(62), {20, 0, 6});
  expect_near(node(122), {30, 0, 0});  // P = 60 (4 - 2) + 2
}

TEST_F(PointDatabaseTest, AnOpenFirstEndAddsARingAtTheFirstStation) {
  set_profile({{0, 5}, {10, 5}, {20, 5}, {30, 0}}, 60);
  expect_near(node(1), {0, 0, 0});
  expect_near(node(2), {0, 0, 5});
  expect_near(node(61), {0, 5 * std::sin(59 * 2 * kPi / 60), 5 * std::cos(59 * 2 * kPi / 60)});
  // Three open stations give three rings: 60 x 3 + 2 = 182 nodes, with the last on the axis.
  expect_near(node(182), {30, 0, 0});
}

TEST_F(PointDatabaseTest, ANegativeEndRadiusCountsAsAClosedEnd) {
  set_profile({{0, -1}, {10, 5}, {20, 0}}, 4);
  expect_near(node(2), {10, 0, 5});
  expect_near(node(6), {20, 0, 0});  // 4 (3 - 2) + 2 nodes
}

TEST_F(PointDatabaseTest, NodesOutsideTheGeneratedRangeLeaveTheCallersValues) {
  set_profile({{0, 0}, {10, 5}, {20, 6}, {30, 0}}, 60);
  // The profile has nodes 1 to 122, so these are the numbers just outside either end. Each logs
  // one message, and the zero ring size below adds the third.
  for (int n : {0, 123}) {
    expect_near(node(n, {1, 2, 3}), {1, 2, 3});
  }
  // No grid has been set up: no division by a zero ring size.
  session.mandrel.NOELEM = 0;
  expect_near(node(5, {1, 2, 3}), {1, 2, 3});
  EXPECT_EQ(lines_with("Point database- out of range"), 3);
}

TEST_F(PointDatabaseTest, MeshNodesOutsideTheArraysComeBackAsZeros) {
  session.mandrel.mesh_mandrel = 1;
  // The highest number that fits without growing, so the message below is for node 0 alone.
  add_mesh_node(session, kStartNodeCapacity, {1, 2, 3}, 4);
  expect_near(node(kStartNodeCapacity), {1, 2, 3});
  expect_near(node(0), {0, 0, 0});
  const auto lines = host.text.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Error getting node inode/max=");
  EXPECT_EQ(lines[1], "0/2000");
}

TEST_F(PointDatabaseTest, StoringBeyondTheCapacityDoublesItAndKeepsTheNodes) {
  auto& m = session.mandrel;
  m.mesh_mandrel = 1;
  add_mesh_node(session, 1, {1, 1, 1}, 0.5);
  for (int n = 2; n < 9000; ++n) add_mesh_node(session, n, {2, 2, 2}, 0);
  add_mesh_node(session, 9000, {9, 9, 9}, 9.5);
  // Three doublings, 2000 to 4000 to 8000 to 16000, each with its own message 699.
  EXPECT_EQ(m.node_capacity, 16000);
  EXPECT_TRUE(m.node_slots.empty());  // stored by number
  EXPECT_EQ(m.node_max, 9000);
  EXPECT_EQ(lines_with(get_message_utf8(session, 699)), 3);
  Vec3 xyz{};
  double value = 0;
  dNODPT(session, 1, xyz, value);
  expect_near(xyz, {1, 1, 1});
  EXPECT_EQ(value, 0.5);
  dNODPT(session, 9000, xyz, value);
  EXPECT_EQ(value, 9.5);
}

// Growing to fit nine million would waste memory on a few nodes, so storage changes to slots. Node
// 3 stays at index 2, its number less one; the far node takes index 3, and node 2, arriving later,
// takes index 4 and not index 1.
TEST_F(PointDatabaseTest, ANumberFarBeyondTheNodesHeldTakesTheNextSlot) {
  auto& m = session.mandrel;
  m.mesh_mandrel = 1;
  add_mesh_node(session, 3, {3, 3, 3}, 0.3);
  add_mesh_node(session, 9'000'000, {9, 9, 9}, 9.5);
  add_mesh_node(session, 2, {2, 2, 2}, 0.2);
  EXPECT_EQ(m.node_capacity, kStartNodeCapacity);
  EXPECT_EQ(m.node_max, 9'000'000);
  EXPECT_EQ(mesh_node_index(m, 3), 2);  // stored before the far number: where it was
  EXPECT_EQ(mesh_node_index(m, 9'000'000), 3);
  EXPECT_EQ(mesh_node_index(m, 2), 4);
  EXPECT_EQ(mesh_node_index(m, 1), -1);
  Vec3 xyz{};
  double value = 0;
  dNODPT(session, 9'000'000, xyz, value);
  expect_near(xyz, {9, 9, 9});
  EXPECT_EQ(value, 9.5);
  dNODPT(session, 2, xyz, value);
  expect_near(xyz, {2, 2, 2});
  // A new mandrel starts again from storage by number.
  reset_mesh_nodes(m);
  add_mesh_node(session, 1, {1, 1, 1}, 0);
  EXPECT_TRUE(m.node_slots.empty());
  EXPECT_EQ(mesh_node_index(m, 1), 0);
}

TEST_F(PointDatabaseTest, ThePayoutTransformTurnsNodesOnlyForPayoutViewsAndPosting) {
  auto& m = session.mandrel;
  m.mesh_mandrel = 1;
  m.pay_transform_on = 1;
  m.pay_transform = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // a quarter turn about z, by columns
  session.program.display_mode = 2;
  add_mesh_node(session, 1, {1, 0, 0}, 0);
  // Both nodes are read back in mode 4, yet only the second is turned: the transform is applied
  // when a node is stored, not when it is fetched.
  session.program.display_mode = 4;
  add_mesh_node(session, 2, {1, 0, 0}, 0);
  expect_near(node(1), {1, 0, 0});
  expect_near(node(2), {0, 1, 0});
}

TEST(CrossProduct, MayWriteOverEitherInput) {
  Vec3 a{1, 2, 3};
  const Vec3 b{4, 5, 6};
  // Writing each component straight into a would spoil the next: with x already -3, y would come
  // out as 3 x 4 + 3 x 6 = 30 and not 6.
  cross_product(a, a, b);
  EXPECT_EQ(a, (Vec3{-3, 6, -3}));
  Vec3 c{0, 0, 1};
  cross_product(c, {1, 0, 0}, c);
  EXPECT_EQ(c, (Vec3{0, -1, 0}));
}

}  // namespace
}  // namespace wyndra
