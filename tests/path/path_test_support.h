#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../support/numbers.h"
#include "../support/scratch_folder.h"
#include "base/catalogue.h"
#include "base/session.h"
#include "mandrel/mandrel_reader.h"
#include "mandrel/point_database.h"
#include "path/patch_mesh.h"
#include "platform/fake/fake_host.h"
#include "shell/connect_layers.h"

namespace wyndra::testing {

inline std::filesystem::path path_data(const std::string& name) {
  return std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "path" / name;
}

// A mesh given by its nodes (node n at index n - 1) and elements.
struct MeshData {
  std::vector<Vec3> nodes;
  std::vector<std::array<int, 4>> elements;
  std::vector<int> properties;  // one per element; empty: all 1
};

// A surface of revolution about the X axis as the generated X,R mesh lays
// it out: rings at the stations, per_rev nodes each at angle 2 pi j /
// per_rev, the point (x, r sin a, r cos a); quadrilaterals numbered so that
// their normals point away from the axis. No caps: the end rings are free
// edges.
inline MeshData surface_of_revolution(const std::vector<std::array<double, 2>>& stations,
                                      int per_rev) {
  MeshData mesh;
  const int rings = static_cast<int>(stations.size());
  for (const auto& [x, r] : stations)
    for (int j = 0; j < per_rev; ++j) {
      const double a = j * 2.0 * M_PI / per_rev;
      mesh.nodes.push_back({x, r * std::sin(a), r * std::cos(a)});
    }
  auto node = [&](int i, int j) { return i * per_rev + (j % per_rev) + 1; };
  for (int i = 0; i + 1 < rings; ++i)
    for (int j = 0; j < per_rev; ++j)
      mesh.elements.push_back({node(i, j + 1), node(i, j), node(i + 1, j), node(i + 1, j + 1)});
  return mesh;
}

// The envelope records of the X,R mandrel files the tests write.
inline const std::string kEnvelope = "2\n-10 80 0 0\n210 80 0 0\n";

// The mesh as a mesh mandrel file: nodes, then elements of property 1 (or
// their own), stored as given.
inline std::string fetxt_text(const MeshData& mesh) {
  std::string text = " FETXT\n" + std::to_string(mesh.nodes.size()) + " " +
                     std::to_string(mesh.elements.size()) + " -1.0\n";
  char line[160];
  for (std::size_t n = 0; n < mesh.nodes.size(); ++n) {
    std::snprintf(line, sizeof line, "%zu", n + 1);
    text += line;
    for (double v : mesh.nodes[n]) text += " " + wyndra::testing::general(v, 17);
    text += "\n";
  }
  for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
    text += std::to_string(mesh.properties.empty() ? 1 : mesh.properties[e]);
    for (int n : mesh.elements[e])
      if (n != 0) text += " " + std::to_string(n);
    text += "\n";
  }
  return text;
}

// A session working in a scratch folder with its log open there.
class PathFixture : public ::testing::Test {
 protected:
  PathFixture() {
    std::filesystem::current_path(folder.path());
    session.program.log.open((folder / "wyndra.log").string());
    connect_higher_layers(session);
  }
  ~PathFixture() override { session.program.log.close(); }

  std::string log_text() const { return ScratchFolder::read(folder / "wyndra.log"); }
  int log_count(const std::string& text) const {
    const std::string log = log_text();
    int n = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
  void write_file(const std::string& name, const std::string& text) {
    ScratchFolder::write(folder / name, text);
  }
  std::string read_file(const std::string& name) const {
    return ScratchFolder::read(folder / name);
  }

  // Reads a mandrel file of the working folder as the path commands do.
  int read_mandrel(const std::string& name) {
    session.mandrel.mandrel_file_name = name;
    int ask = 0;
    int status = 99;
    read_mnd(session, 0, ask, status);
    return status;
  }
  // The X,R cylinder of radius r from X 0 to length, meshed with per_rev
  // elements per revolution.
  void read_cylinder(int per_rev = 60, double r = 50, double length = 100,
                     const std::string& name = "cyl.mnd") {
    write_file(name, "XRDATA\n0\n2\n0 " + testing::to_text(r) + " 0 0\n" +
                         testing::to_text(length) + " " + testing::to_text(r) + " 0 0\n" +
                         kEnvelope);
    session.mandrel.NOELEM = per_rev;
    ASSERT_EQ(read_mandrel(name), 0);
  }

  // Makes the mesh the current mesh mandrel, straight into the tables.
  void make_mesh(const MeshData& mesh) {
    MandrelState& m = session.mandrel;
    reset_mesh_nodes(m);
    m.mesh_mandrel = 1;
    m.spine_mandrel = 0;
    for (std::size_t n = 0; n < mesh.nodes.size(); ++n)
      add_mesh_node(session, static_cast<int>(n + 1), mesh.nodes[n], 0.0);
    m.NOPNT = m.IPTOT = static_cast<int>(mesh.nodes.size());
    m.element_count = static_cast<int>(mesh.elements.size());
    for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
      m.element_nodes[e] = mesh.elements[e];
      m.element_property[e] = mesh.properties.empty() ? 1 : mesh.properties[e];
    }
  }

  // Circuit 1 of one point p on the edge, going on into the element in the
  // direction d.
  void start_circuit(const Vec3& p, const Edge& edge, int element, const Vec3& d, int first = 1) {
    PathState& path = session.path;
    session.payout.path_count = 1;
    session.payout.circuit_table[1] = {first, 1};
    session.payout.path_xyz[static_cast<std::size_t>(first)] = p;
    session.payout.path_element[static_cast<std::size_t>(first)] = element;
    session.payout.circuit_start_dir[1] = d;
    path.step.current_edge = edge;
    path.step.path_direction = d;
    path.step.hoop_start = 0;
  }
  const CircuitRecord& circuit(int k = 1) const {
    return session.payout.circuit_table[static_cast<std::size_t>(k)];
  }
  const Vec3& point(int i) const { return session.payout.path_xyz[static_cast<std::size_t>(i)]; }
  int element(int i) const { return session.payout.path_element[static_cast<std::size_t>(i)]; }

  std::vector<std::string> box_texts() const {
    std::vector<std::string> texts;
    for (const auto& box : host.dialog_host.boxes) texts.push_back(box.text);
    return texts;
  }
  bool box_shown(int n) const {
    const auto texts = box_texts();
    return std::find(texts.begin(), texts.end(), get_message_utf8(session, n)) != texts.end();
  }
  int lines_equal_to(const std::string& text) const {
    const auto lines = host.text.lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }
  // Answers the next question box Yes (true) or No; records its message.
  void answer(bool yes) {
    host.dialog_host.queue([this, yes](platform::Dialog& d) {
      questions.push_back(d.at(1007).caption);
      d.user_click(yes ? 3 : 2);
    });
  }
  // Answers the next value prompt with the text.
  void enter(const std::string& text) {
    host.dialog_host.queue([text](platform::Dialog& d) {
      d.user_set_text(1036, text);
      d.user_click(platform::id_ok);
    });
  }
  std::vector<std::string> questions;  // captions of the questions answered

  ScratchFolder folder;
  platform::fake::FakeHost host;
  Session session{host};
};

inline void expect_near(const Vec3& a, const Vec3& b, double tolerance) {
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

}  // namespace wyndra::testing
