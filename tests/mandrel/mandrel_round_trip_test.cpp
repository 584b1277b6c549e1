/*
 * Checks that mandrel files survive being written and read back. Each test hands round_trip() a
 * fixture and a small function that writes the session under a given name, either through
 * write_mnd() with a kind number or through the mesh writer. round_trip() reads, writes, reads its
 * own output and writes again, then compares the two outputs. Afterwards the session holds what
 * was read from the first output, and the tests check counts and values there.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mandrel/fe_mesh_writer.h"
#include "mandrel/mandrel_writer.h"
#include "mandrel_test_support.h"

namespace wyndra {
namespace {

using testing::MandrelFixture;

// Each kind is read, written, read and written again: what the first write
// makes, the second makes byte for byte.
class MandrelRoundTripTest : public MandrelFixture {
 protected:
  // Set for all tests here, since some fixtures carry "$" header lines such as $IFTYPE that have
  // to come back out.
  MandrelRoundTripTest() { session.program.header_var_add_flag = 1; }

  void write_kind(const std::string& name, int kind) {
    session.mandrel.mandrel_file_name = name;
    int ask_name = 0;
    write_mnd(session, ask_name, kind);
  }
  void write_mesh(const std::string& name) {
    // The mesh writer gets its file name from the chooser, so the path has to be queued before the
    // call.
    host.files.queue((folder / name).string());
    write_fe_mandrel(session);
  }

  // Reads the fixture, writes it, reads that and writes again.
  void round_trip(const std::string& fixture,
                  const std::function<void(const std::string&)>& write) {
    // The outputs are compared with each other, not with the fixture, because a file may be
    // written differently from how it was given, such as an X,R profile with its extra points
    // expanded. A failed ASSERT leaves only this helper, and the caller's checks still run.
    copy_fixture(fixture);
    ASSERT_EQ(read(fixture), 0);
    write("first.mnd");
    ASSERT_EQ(read("first.mnd"), 0);
    write("second.mnd");
    const std::string first = read_file("first.mnd");
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, read_file("second.mnd"));
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(host.dialog_host.boxes.empty()) << host.dialog_host.boxes.front().text;
  }
};

TEST_F(MandrelRoundTripTest, XrProfile) {
  // Without a count the read would stop to ask for one.
  session.mandrel.NOELEM = 24;
  round_trip("xr_profile.mnd", [&](const std::string& name) { write_kind(name, 1); });
  EXPECT_EQ(session.mandrel.NOPNT, 10);  // written expanded, read back as it stands
  EXPECT_EQ(lines_equal_to("Created Mandrel File>>> second.mnd"), 1);
}

TEST_F(MandrelRoundTripTest, SpineCentreLineInTheEditor) {
  // Mode 1 keeps the rows raw. In mode 2 the same file becomes a tube mesh, with no 3 rows left to
  // write.
  session.program.display_mode = 1;
  round_trip("spine_mnd.mnd", [&](const std::string& name) { write_kind(name, 4); });
  EXPECT_EQ(session.mandrel.NOPNT, 3);
  EXPECT_EQ(session.mandrel.envelope_count, 2);
  EXPECT_DOUBLE_EQ(session.mandrel.spine_radius, 20.0);
}

TEST_F(MandrelRoundTripTest, SpineTubeAsAMesh) {
  round_trip("spine_mnd.mnd", [&](const std::string& name) { write_mesh(name); });
  // 12 centre points and 14 rings, one for each point and a second at both ends.
  EXPECT_EQ(session.mandrel.IPTOT, 12 + 60 * 14);
}

TEST_F(MandrelRoundTripTest, SpinePolylineAsAMesh) {
  round_trip("spine_pts.mnd", [&](const std::string& name) { write_mesh(name); });
  testing::expect_closed_consistent_mesh(session.mandrel);
}

TEST_F(MandrelRoundTripTest, SectionsAsAMesh) {
  round_trip("sections.mnd", [&](const std::string& name) { write_mesh(name); });
  const auto& m = session.mandrel;
  EXPECT_EQ(m.IPTOT, 66);
  EXPECT_EQ(m.element_count, 80);
  EXPECT_EQ(m.beam_count, 4);
  // The caps' property -1 is written as 0.
  EXPECT_EQ(m.element_property[79], 0);
  testing::expect_closed_consistent_mesh(m);
}

TEST_F(MandrelRoundTripTest, MorvaMeshKeepsItsNodeValues) {
  round_trip("mesh_morva.fle", [&](const std::string& name) { write_mesh(name); });
  const auto& m = session.mandrel;
  EXPECT_EQ(m.node_value[3], 0.5);
  EXPECT_EQ(m.element_nodes[0], (std::array<int, 4>{1, 2, 4, 3}));
  EXPECT_EQ(m.element_nodes[1], (std::array<int, 4>{1, 3, 4, 0}));
}

TEST_F(MandrelRoundTripTest, MeshWithGapsKeepsEveryNodeAndElement) {
  copy_fixture("mesh_fetxt.mnd");
  ASSERT_EQ(read("mesh_fetxt.mnd"), 0);
  // A copy is needed, because round_trip() reads into the same session.
  const MandrelState before = session.mandrel;
  round_trip("mesh_fetxt.mnd", [&](const std::string& name) { write_mesh(name); });
  const auto& m = session.mandrel;
  EXPECT_EQ(m.IPTOT, 5);
  EXPECT_EQ(m.node_max, 50);
  ASSERT_EQ(m.element_count, before.element_count);
  for (int e = 0; e < m.element_count; ++e) {
    EXPECT_EQ(m.element_nodes[static_cast<std::size_t>(e)],
              before.element_nodes[static_cast<std::size_t>(e)]);
    EXPECT_EQ(m.element_property[static_cast<std::size_t>(e)],
              before.element_property[static_cast<std::size_t>(e)]);
  }
  // A node's place in the tables is its number less one. n / 10 is an integer division, so node 30
  // is expected to hold 3.5.
  for (int n : {10, 20, 30, 40, 50}) {
    EXPECT_EQ(m.node_xyz[static_cast<std::size_t>(n - 1)],
              before.node_xyz[static_cast<std::size_t>(n - 1)]);
    EXPECT_EQ(m.node_value[static_cast<std::size_t>(n - 1)], n / 10 + 0.5);
  }
  EXPECT_EQ(m.beam_count, 1);
  EXPECT_NE(read_file("second.mnd").find("$IFTYPE=22\n"), std::string::npos);
}

}  // namespace
}  // namespace wyndra
