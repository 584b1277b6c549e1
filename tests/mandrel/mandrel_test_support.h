#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../support/scratch_folder.h"
#include "../support/vector_distance.h"
#include "base/catalogue.h"
#include "base/session.h"
#include "mandrel/mandrel_reader.h"
#include "mandrel/point_database.h"
#include "platform/fake/fake_host.h"

namespace wyndra::testing {

inline std::filesystem::path mandrel_data(const std::string& name) {
  return std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "mandrel" / name;
}

// A session working in a scratch folder, as the file chooser leaves it.
class MandrelFixture : public ::testing::Test {
 protected:
  MandrelFixture() { std::filesystem::current_path(folder.path()); }

  // Copies a fixture into the working folder under its own name.
  void copy_fixture(const std::string& relative) {
    const std::filesystem::path source = mandrel_data(relative);
    std::filesystem::copy_file(source, folder / source.filename().string(),
                               std::filesystem::copy_options::overwrite_existing);
  }
  void write_file(const std::string& name, const std::string& text) {
    ScratchFolder::write(folder / name, text);
  }
  std::string read_file(const std::string& name) const {
    return ScratchFolder::read(folder / name);
  }

  int read(const std::string& name) {
    session.mandrel.mandrel_file_name = name;
    int ask_name = 0;
    int status = 99;
    read_mnd(session, 0, ask_name, status);
    return status;
  }

  // Whether a warning box showed catalogue message n.
  bool box_shown(int n) const {
    const std::string text = get_message_utf8(session, n);
    return std::any_of(host.dialog_host.boxes.begin(), host.dialog_host.boxes.end(),
                       [&](const auto& box) { return box.text == text; });
  }
  std::vector<std::string> box_texts() const {
    std::vector<std::string> texts;
    for (const auto& box : host.dialog_host.boxes) texts.push_back(box.text);
    return texts;
  }
  int lines_equal_to(const std::string& text) const {
    const auto lines = host.text.lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }
  int message_lines(int n) const { return lines_equal_to(get_message_utf8(session, n)); }

  Vec3 node(int n) {
    Vec3 xyz{};
    double value = 0;
    dNODPT(session, n, xyz, value);
    return xyz;
  }

  ScratchFolder folder;
  platform::fake::FakeHost host;
  Session session{host};
};

// Directed edges of the element table; a consistent closed mesh has each
// edge once in each direction.
inline std::map<std::pair<int, int>, int> directed_edges(const MandrelState& m) {
  std::map<std::pair<int, int>, int> edges;
  for (int e = 0; e < m.element_count; ++e) {
    const auto& nodes = m.element_nodes[static_cast<std::size_t>(e)];
    const int corners = nodes[3] == 0 ? 3 : 4;
    for (int k = 0; k < corners; ++k)
      ++edges[{nodes[static_cast<std::size_t>(k)],
               nodes[static_cast<std::size_t>((k + 1) % corners)]}];
  }
  return edges;
}

// Every edge is used once and its reverse once: no hole, no flipped element.
inline void expect_closed_consistent_mesh(const MandrelState& m) {
  const auto edges = directed_edges(m);
  for (const auto& [edge, uses] : edges) {
    EXPECT_EQ(uses, 1) << "edge " << edge.first << "-" << edge.second;
    const auto reverse = edges.find({edge.second, edge.first});
    EXPECT_TRUE(reverse != edges.end() && reverse->second == 1)
        << "edge " << edge.first << "-" << edge.second << " has no opposite";
  }
}

}  // namespace wyndra::testing
