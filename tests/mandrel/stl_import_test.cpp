#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../support/numbers.h"
#include "mandrel/mandrel_commands.h"
#include "mandrel/node_merge.h"
#include "mandrel/stl_reader.h"
#include "mandrel_test_support.h"
#include "shell/connect_layers.h"
#include "shell/startup.h"

namespace wyndra {
namespace {

using testing::MandrelFixture;
using Facet = std::array<std::array<float, 3>, 3>;

// The 12 facets of the unit cube, outward normals, counter-clockwise seen
// from outside.
std::vector<Facet> cube() {
  const float c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                           {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  std::vector<Facet> facets;
  for (const auto& q : quads) {
    const auto v = [&](int k) { return std::array<float, 3>{c[q[k]][0], c[q[k]][1], c[q[k]][2]}; };
    facets.push_back({v(0), v(1), v(2)});
    facets.push_back({v(0), v(2), v(3)});
  }
  return facets;
}

std::string ascii_stl(const std::vector<Facet>& facets, bool capitals = false) {
  std::string text = "solid part\n";
  for (const Facet& f : facets) {
    text += "  facet normal 0 0 0\n    outer loop\n";
    for (const auto& v : f)
      text += "      vertex " + wyndra::testing::to_text(v[0]) + " " +
              wyndra::testing::to_text(v[1]) + " " + wyndra::testing::to_text(v[2]) + "\n";
    text += "    endloop\n  endfacet\n";
  }
  text += "endsolid part\n";
  if (capitals)
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

std::string binary_stl(const std::vector<Facet>& facets, const std::string& header = "binary") {
  std::string bytes(80, ' ');
  bytes.replace(0, header.size(), header);
  const auto put = [&](const void* p, std::size_t n) {
    bytes.append(static_cast<const char*>(p), n);
  };
  const std::int32_t count = static_cast<std::int32_t>(facets.size());
  put(&count, 4);
  for (const Facet& f : facets) {
    const float normal[3] = {0, 0, 1};
    put(normal, 12);
    for (const auto& v : f) put(v.data(), 12);
    bytes.append(2, '\0');
  }
  return bytes;
}

class StlImportTest : public MandrelFixture {
 protected:
  StlImportTest() {
    startup_init(session);
    connect_higher_layers(session);
  }
  // Imports the file as the mandrel with scale and datum typed into the two
  // prompts; the FETXT file is written under `saved`.
  void import(const std::string& name, const std::string& bytes, const std::string& scale = "1",
              const std::string& datum = "0", const std::string& saved = "part.mnd") {
    write_file(name, bytes);
    host.files.queue((folder / name).string());
    for (const auto& answer : {scale, datum})
      host.dialog_host.queue([answer](platform::Dialog& d) {
        d.user_set_text(1036, answer);
        d.user_click(platform::id_ok);
      });
    host.files.queue((folder / saved).string());
    int status = 99;
    stl_import(session, 1, status);
    EXPECT_EQ(status, 0);
  }
  std::vector<std::string> lines_starting(const std::string& start) const {
    std::vector<std::string> out;
    for (const auto& line : host.text.lines())
      if (line.starts_with(start)) out.push_back(line);
    return out;
  }
};

TEST_F(StlImportTest, ACubeMergesToEightNodesInEitherForm) {
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "ASCII");
    host.text = {};
    import("cube.stl", binary ? binary_stl(cube()) : ascii_stl(cube()));
    const MandrelState& m = session.mandrel;
    EXPECT_EQ(m.mesh_mandrel, 1);
    EXPECT_EQ(m.IPTOT, 8);
    EXPECT_EQ(m.element_count, 12);
    EXPECT_EQ(lines_starting(binary ? "BINARY (text) STL file" : "ASCII (text) STL file").size(),
              1u);
    EXPECT_EQ(lines_starting("No. of nodes="), std::vector<std::string>{"No. of nodes=    36"});
    EXPECT_EQ(lines_starting("No. of collapsed nodes="),
              std::vector<std::string>{"No. of collapsed nodes=    28"});
    EXPECT_EQ(lines_starting("Highest Used node ="),
              std::vector<std::string>{"Highest Used node =     8"});
    // Eight distinct corners, every edge between two facets.
    std::set<std::array<double, 3>> corners;
    for (int n = 1; n <= 8; ++n) {
      const Vec3 p = node(n);
      corners.insert({p[0], p[1], p[2]});
    }
    EXPECT_EQ(corners.size(), 8u);
    testing::expect_closed_consistent_mesh(m);
    EXPECT_EQ(session.program.reapay_count, 1);
    EXPECT_EQ(session.program.reapay_vars[0], "$IFTYPE=22");
  }
  // The file written reads back as the same mesh: its triangles are written
  // with their second and third nodes traded, which the reader trades back.
  const auto& table = session.mandrel.element_nodes;
  const std::vector<std::array<int, 4>> elements(table.begin(), table.begin() + 12);
  std::vector<Vec3> nodes;
  for (int n = 1; n <= 8; ++n) nodes.push_back(node(n));
  EXPECT_EQ(read("part.mnd"), 0);
  EXPECT_EQ(session.mandrel.IPTOT, 8);
  ASSERT_EQ(session.mandrel.element_count, 12);
  EXPECT_EQ((std::vector<std::array<int, 4>>(table.begin(), table.begin() + 12)), elements);
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(node(n), nodes[static_cast<std::size_t>(n - 1)]);
  testing::expect_closed_consistent_mesh(session.mandrel);
}

TEST_F(StlImportTest, ScaleAndDatumMoveEveryVertex) {
  const std::vector<Facet> facet{{{{1, 2, 3}, {4, 2, 3}, {1, 5, 3}}}};
  for (const bool binary : {false, true}) {
    import(binary ? "b.stl" : "a.stl", binary ? binary_stl(facet) : ascii_stl(facet), "2", "10");
    const Vec3 first = node(1);
    EXPECT_EQ(first, (Vec3{-8, 4, 6}));
  }
}

TEST_F(StlImportTest, ReadingFollowsTheKeywords) {
  const std::vector<Facet> two{cube()[0], cube()[1]};
  std::string missing_endloop = ascii_stl(two);
  missing_endloop.erase(missing_endloop.find("    endloop\n"), 12);
  std::string binary_keyword = binary_stl(two, "solid binary by a CAD program");
  binary_keyword.push_back('\n');  // one byte more than the layout: the keyword decides
  struct Case {
    const char* what;
    std::string bytes;
    int facets;
    const char* form;
  } cases[] = {
      {"keywords in capitals", ascii_stl(two, true), 2, "ASCII (text) STL file"},
      {"a facet without endloop is dropped", missing_endloop, 1, "ASCII (text) STL file"},
      {"solid binary selects the binary reader", binary_keyword, 2, "BINARY (text) STL file"},
      // Many CAD programs begin a binary header with "solid": the layout tells.
      {"a binary header beginning solid", binary_stl(two, "solid part"), 2,
       "BINARY (text) STL file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.text = {};
    import("part.stl", c.bytes);
    EXPECT_EQ(session.mandrel.element_count, c.facets);
    EXPECT_EQ(lines_starting(c.form).size(), 1u);
  }
}

// Four facets of an ASCII file, the second one damaged: it alone is
// dropped, the facets after it are read on (as the binary reader drops a
// facet that is no number), and the text window says how many were dropped
// and where the first was.
TEST_F(StlImportTest, AnAsciiFacetThatDoesNotReadIsDroppedAndTold) {
  const std::vector<Facet> four{cube()[0], cube()[1], cube()[2], cube()[3]};
  const std::string good = ascii_stl(four);
  // The lines of the second facet: "facet normal" on line 9, its vertices
  // on 11 to 13, "endloop" on 14.
  const auto with_line = [&](int number, const std::string& text) {
    std::string bytes = good;
    std::size_t at = 0;
    for (int n = 1; n < number; ++n) at = bytes.find('\n', at) + 1;
    const std::size_t end = bytes.find('\n', at);
    return text.empty() ? bytes.erase(at, end + 1 - at) : bytes.replace(at, end - at, text);
  };
  const std::string unread = "Facets dropped, coordinates not numbers:          1 (the first at ";
  const std::string missing = "Facets dropped, lines missing:          1 (the first at ";
  struct Case {
    const char* what;
    std::string bytes;
    std::string said;
  } cases[] = {
      {"letters in a vertex", with_line(12, "      vertex 1 abc 0"), unread + "line 12)"},
      {"a vertex not a number", with_line(11, "      vertex nan 0 0"), unread + "line 11)"},
      {"an infinite vertex", with_line(13, "      vertex 0 0 -inf"), unread + "line 13)"},
      {"a vertex beyond a float", with_line(12, "      vertex 1e39 0 0"), unread + "line 12)"},
      {"a vertex beyond a double", with_line(12, "      vertex 1e400 0 0"), unread + "line 12)"},
      {"a vertex of two numbers", with_line(12, "      vertex 1 0"), unread + "line 12)"},
      {"a normal not a number", with_line(9, "  facet normal 0 nan 1"), unread + "line 9)"},
      {"no endloop", with_line(14, ""), missing + "line 14)"},
      {"no outer loop", with_line(10, "    outer"), missing + "line 10)"},
      {"a vertex line without its keyword", with_line(12, "      1 0 0"), missing + "line 12)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.text = {};
    import("part.stl", c.bytes);
    EXPECT_EQ(session.mandrel.element_count, 3);
    EXPECT_EQ(lines_starting("Facets dropped").size(), 1u);
    EXPECT_EQ(lines_starting(c.said).size(), 1u);
  }
  // Whole, nothing is said.
  host.text = {};
  import("part.stl", good);
  EXPECT_EQ(session.mandrel.element_count, 4);
  EXPECT_TRUE(lines_starting("Facets dropped").empty());
}

TEST_F(StlImportTest, TheFacetArraysGrowOnceForSixThousandAndOne) {
  std::vector<Facet> facets;
  for (int i = 0; i < 6001; ++i) {
    const float x = static_cast<float>(i);
    facets.push_back({{{x, 0, 0}, {x + 0.5f, 1, 0}, {x, 1, 1}}});
  }
  const std::string text = ascii_stl(facets);
  StlFacets read;
  const StlRead report = read_stl(text, 1, 0, 100000, read);
  EXPECT_EQ(read.count(), 6001);
  EXPECT_EQ(report.growths, 1);
  // The import says so, before the node arrays grow on their own account.
  import("many.stl", text);
  EXPECT_EQ(session.mandrel.element_count, 6001);
  const auto lines = host.text.lines();
  const auto read_from = std::find(lines.begin(), lines.end(), "ASCII (text) STL file");
  ASSERT_NE(read_from, lines.end());
  EXPECT_EQ(*(read_from + 1), get_message_utf8(session, 699));
}

TEST_F(StlImportTest, TheMandrelFileIsNamedAfterTheStlFile) {
  import("part.STL", ascii_stl({cube()[0]}));
  ASSERT_EQ(host.files.requests.size(), 2u);
  EXPECT_EQ(host.files.requests[1].default_name, "part.mnd");
}

TEST_F(StlImportTest, NoFacetChangesNothing) {
  session.mandrel.mandrel_file_name = "before.mnd";
  session.mandrel.element_count = 5;
  write_file("nothing.stl", "solid empty\nendsolid empty\n");
  host.files.queue((folder / "nothing.stl").string());
  int status = 99;
  stl_import(session, 1, status);
  EXPECT_EQ(session.mandrel.mandrel_file_name, "before.mnd");
  EXPECT_EQ(session.mandrel.element_count, 5);
  EXPECT_EQ(lines_starting("No facet read from STL file nothing.stl").size(), 1u);
  EXPECT_EQ(host.files.requests.size(), 1u);  // no output file is asked for
  host.files.requests.clear();
  stl_import(session, 1, status);  // the chooser cancelled
  EXPECT_EQ(status, -1);
}

TEST_F(StlImportTest, TheStaticSceneComesFromTheProgramFolder) {
  session.program.program_folder = folder.path().string();
  struct Case {
    const char* name;
    const char* said;
  } cases[] = {
      {"   ", "value not set for $VISU-STATIC-SCENE-STL-FILE="},
      {"../scene.stl", "Static scene STL file name is not a bare name: ../scene.stl"},
      {"missing.stl", "Error opening file >"},
  };
  for (const auto& c : cases) {
    host.text = {};
    session.mandrel.scene_stl_file = c.name;
    int status = 0;
    stl_import(session, 0, status);
    ASSERT_EQ(host.text.lines().size(), 1u);
    EXPECT_TRUE(host.text.lines()[0].starts_with(c.said)) << host.text.lines()[0];
  }
  EXPECT_EQ(host.text.lines()[0], "Error opening file >" + (folder / "missing.stl").string());

  write_file("scene.stl", binary_stl(cube()));
  session.mandrel.scene_stl_file = "scene.stl";
  for (int i = 0; i < 2; ++i)
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
  int status = 0;
  stl_import(session, 0, status);
  EXPECT_EQ(session.mandrel.scene_triangles.size(), 12u * 9u);
  EXPECT_EQ(session.mandrel.mesh_mandrel, 0);
  // Without the 3D window there is no list to compile it into yet.
  EXPECT_TRUE(lines_starting("The \"Static Scene\" display list").empty());
}

TEST_F(StlImportTest, AnXrMandrelReadAfterAnImportKeepsItsWindingType) {
  import("cube.stl", ascii_stl(cube()));
  session.program.winding_type = 15;
  copy_fixture("xr_profile.mnd");
  session.mandrel.NOELEM = 24;
  EXPECT_EQ(read("xr_profile.mnd"), 0);
  EXPECT_EQ(session.program.winding_type, 15);
  // A mesh file that carries the type sets it.
  EXPECT_EQ(read("part.mnd"), 0);
  EXPECT_EQ(session.program.winding_type, 22);
}

// ---- the merge ----

// The merge rule taken literally: every later node within the tolerance of
// an earlier one takes its number, then the gaps are filled from the top.
NodeMergeCounts pairwise_merge(std::vector<Vec3>& xyz, int n,
                               std::vector<std::array<int, 4>>& elements) {
  NodeMergeCounts counts{n, 0, 0};
  std::vector<bool> marked(static_cast<std::size_t>(n) + 1, false);
  for (int i = 1; i < n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const Vec3& a = xyz[static_cast<std::size_t>(i - 1)];
      const Vec3& b = xyz[static_cast<std::size_t>(j - 1)];
      const double d2 = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                        (a[2] - b[2]) * (a[2] - b[2]);
      if (d2 >= kMergeTolerance2) continue;
      bool changed = false;
      for (auto& e : elements)
        for (int& slot : e)
          if (slot == j) {
            slot = i;
            changed = true;
          }
      if (changed) ++counts.collapsed;
      marked[static_cast<std::size_t>(j)] = true;
    }
  int last = n;
  for (int i = 1; i <= last; ++i) {
    if (!marked[static_cast<std::size_t>(i)]) continue;
    int k = last;
    while (k > i && marked[static_cast<std::size_t>(k)]) --k;
    if (k == i) {
      last = i - 1;
      break;
    }
    xyz[static_cast<std::size_t>(i - 1)] = xyz[static_cast<std::size_t>(k - 1)];
    for (auto& e : elements)
      for (int& slot : e)
        if (slot == k) slot = i;
    marked[static_cast<std::size_t>(i)] = false;
    marked[static_cast<std::size_t>(k)] = true;
    last = k - 1;
  }
  counts.nodes_after = last;
  return counts;
}

TEST(NodeMerge, GivesWhatThePairwiseRuleGivesOnClustersOfDuplicates) {
  // Points 1 apart, each repeated up to four times exactly or within 0.0003,
  // in shuffled order, joined into triangles of neighbouring points.
  std::mt19937 random(7);
  std::vector<Vec3> xyz;
  for (int p = 0; p < 400; ++p) {
    const int copies = 1 + static_cast<int>(random() % 4);
    for (int c = 0; c < copies; ++c) {
      const double jitter = c == 0 ? 0.0 : 0.0001 * static_cast<double>(random() % 3);
      xyz.push_back({p % 20 + jitter, p / 20 * 1.0, 0.5 - jitter});
    }
  }
  std::shuffle(xyz.begin(), xyz.end(), random);
  const int n = static_cast<int>(xyz.size());
  std::vector<std::array<int, 4>> elements;
  for (int e = 0; e < 900; ++e)
    elements.push_back({1 + static_cast<int>(random() % n), 1 + static_cast<int>(random() % n),
                        1 + static_cast<int>(random() % n),
                        e % 3 == 0 ? 1 + static_cast<int>(random() % n) : 0});
  std::vector<Vec3> reference_xyz = xyz;
  std::vector<std::array<int, 4>> reference_elements = elements;
  const NodeMergeCounts expected = pairwise_merge(reference_xyz, n, reference_elements);

  std::vector<double> value(xyz.size(), 0.0);
  const NodeMergeCounts counts = merge_coincident_nodes(xyz, value, n, elements);
  EXPECT_EQ(counts.nodes_after, expected.nodes_after);
  EXPECT_EQ(counts.collapsed, expected.collapsed);
  EXPECT_EQ(counts.nodes_after, 400);
  xyz.resize(static_cast<std::size_t>(counts.nodes_after));
  reference_xyz.resize(static_cast<std::size_t>(expected.nodes_after));
  EXPECT_EQ(xyz, reference_xyz);
  // The same elements once the reference's are cleaned as the merge cleans.
  std::vector<std::array<int, 4>> cleaned = reference_elements;
  {
    std::vector<Vec3> none;
    std::vector<double> no_values;
    merge_coincident_nodes(none, no_values, 0, cleaned);
  }
  EXPECT_EQ(elements, cleaned);
}

TEST(NodeMerge, NearPointsMergeWithinTheToleranceOnly) {
  for (const auto& [gap, merged] :
       std::vector<std::pair<double, bool>>{{0.0004, true}, {0.0006, false}}) {
    std::vector<Vec3> xyz{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {gap, 0, 0}, {1, 1, 0}, {1, 0, 0}};
    std::vector<double> value(6, 0.0);
    std::vector<std::array<int, 4>> elements{{1, 2, 3, 0}, {4, 5, 6, 0}};
    const NodeMergeCounts counts = merge_coincident_nodes(xyz, value, 6, elements);
    EXPECT_EQ(counts.nodes_after, merged ? 4 : 5) << gap;
    EXPECT_EQ(elements[1][0] == elements[0][0], merged) << gap;
  }
}

TEST(NodeMerge, FarPointsMergeWithinTheToleranceOnly) {
  // Far out the cells are held to the farthest one (from 4,000,000 on) and
  // are wider there; a point of no number is met by none.
  for (const double x : {-3.0e8, -4.0e6 + 0.0002, 4.0e6 - 0.0002, 4.0e6, 1.0e7, 1.0e300}) {
    const double y = x > 1e299 ? 0.0 : x;  // where y + 0.0006 is still y
    std::vector<Vec3> xyz{{x, y, 1}, {x + 0.0003, y, 1},      {x, y + 0.0006, 1},  {x, y, 1.0007},
                          {x, y, 1}, {x - 0.0004, y, 1.0001}, {std::nan(""), y, 1}};
    std::vector<double> value(xyz.size(), 0.0);
    std::vector<std::array<int, 4>> elements{{1, 2, 3, 0}, {4, 5, 6, 7}};
    const NodeMergeCounts counts =
        merge_coincident_nodes(xyz, value, static_cast<int>(xyz.size()), elements);
    // 2, 5 and 6 go to 1; 3, 4 and the point of no number stay.
    EXPECT_EQ(counts.nodes_after, 4) << x;
    EXPECT_EQ(counts.collapsed, 3) << x;
    EXPECT_EQ(elements[0], (std::array<int, 4>{})) << x;
    EXPECT_EQ(elements[1], (std::array<int, 4>{4, 1, 2, 0})) << x;
  }
}

TEST(NodeMerge, AChainOfNearPointsStaysOnItsSurvivingNode) {
  // B is near A and near C, C is not near A: C's element must still name a
  // node at A's or B's place, never one moved into a freed number.
  std::vector<Vec3> xyz{{0, 0, 0}, {0.0004, 0, 0}, {0.0008, 0, 0}, {5, 5, 5}, {6, 6, 6}, {7, 7, 7}};
  std::vector<double> value(6, 0.0);
  std::vector<std::array<int, 4>> elements{{3, 4, 5, 0}, {1, 5, 6, 0}};
  merge_coincident_nodes(xyz, value, 6, elements);
  const Vec3& corner = xyz[static_cast<std::size_t>(elements[0][0] - 1)];
  EXPECT_LT(corner[0], 0.001);
  EXPECT_EQ(corner[1], 0);
  EXPECT_EQ(elements[0][0], elements[1][0]);
}

TEST(NodeMerge, CollapsedElementsAreCleared) {
  std::vector<Vec3> xyz{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0},
                        {1, 1, 0}, {1, 1, 0}, {0, 1, 0}};
  std::vector<double> value(7, 0.0);
  std::vector<std::array<int, 4>> elements{{1, 2, 3, 0}, {1, 4, 5, 6}, {1, 4, 5, 7}};
  merge_coincident_nodes(xyz, value, 7, elements);
  EXPECT_EQ(elements[0], (std::array<int, 4>{}));  // a facet shrunk to a point
  EXPECT_EQ(elements[1][3], 0);                    // a quadrilateral become a triangle
  EXPECT_NE(elements[2][3], 0);
}

TEST(NodeMerge, CopiesOfAPointMergeOnlyWhenItIsFinite) {
  // Three copies of one point between two others: a finite point, however
  // large, merges into its first copy; a point with an infinite or NaN
  // coordinate is at no distance from anything and stays three nodes.
  const double inf = std::numeric_limits<double>::infinity();
  const double largest = std::numeric_limits<double>::max();
  for (const auto& [point, merged] :
       std::vector<std::pair<Vec3, bool>>{{{2, 3, 4}, true},
                                          {{largest, largest, largest}, true},
                                          {{-largest, largest, -largest}, true},
                                          {{inf, 0, 0}, false},
                                          {{0, -inf, 0}, false},
                                          {{inf, -inf, inf}, false},
                                          {{0, 0, std::nan("")}, false}}) {
    std::vector<Vec3> xyz{{0, 0, 0}, point, point, {1, 1, 1}, point};
    std::vector<double> value(xyz.size(), 0.0);
    std::vector<std::array<int, 4>> elements{{1, 2, 4, 0}, {3, 4, 5, 0}};
    const NodeMergeCounts counts =
        merge_coincident_nodes(xyz, value, static_cast<int>(xyz.size()), elements);
    const auto where = ::testing::Message() << point[0] << ' ' << point[1] << ' ' << point[2];
    EXPECT_EQ(counts.nodes_after, merged ? 3 : 5) << where;
    EXPECT_EQ(counts.collapsed, merged ? 2 : 0) << where;
    // The second element keeps three nodes only when its copies stayed apart.
    EXPECT_EQ(elements[1][0] == 0, merged) << where;
    EXPECT_EQ(elements[0][1], 2) << where;
  }
}

// ---- bad files ----

struct BadStl {
  const char* name;
  const char* said;
};

void PrintTo(const BadStl& bad, std::ostream* out) {
  *out << bad.name;
}

const BadStl kBadStls[] = {
    {"empty.stl", "No facet read from STL file empty.stl"},
    {"binary_count_beyond_the_file.stl",
     "STL file refused: it holds fewer facets than its count: binary_count_beyond_the_file.stl"},
    {"binary_negative_count.stl",
     "STL file refused: it holds fewer facets than its count: binary_negative_count.stl"},
    {"binary_truncated_header.stl",
     "STL file refused: it holds fewer facets than its count: binary_truncated_header.stl"},
    {"binary_more_facets_than_a_mandrel.stl",
     "STL file refused: more facets than a mandrel's 32000"},
    {"ascii_letters_in_vertex.stl", "No facet read from STL file ascii_letters_in_vertex.stl"},
    {"ascii_truncated.stl", "No facet read from STL file ascii_truncated.stl"},
    // The one facet dropped is told, where it was.
    {"ascii_only_facet_vertex_nan.stl",
     "Facets dropped, coordinates not numbers:          1 (the first at line 4)"},
    {"ascii_only_facet_without_endloop.stl",
     "Facets dropped, lines missing:          1 (the first at line 7)"},
};

class BadStlTest : public StlImportTest, public ::testing::WithParamInterface<BadStl> {};

TEST_P(BadStlTest, ImportsNothingAndSaysWhy) {
  const BadStl& bad = GetParam();
  copy_fixture(std::string("bad_stl/") + bad.name);
  host.files.queue((folder / bad.name).string());
  session.mandrel.element_count = 3;
  int status = 0;
  stl_import(session, 1, status);
  EXPECT_EQ(session.mandrel.element_count, 3);
  EXPECT_EQ(lines_starting(bad.said).size(), 1u);
  EXPECT_EQ(host.files.requests.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(BadStlFiles, BadStlTest, ::testing::ValuesIn(kBadStls));

}  // namespace
}  // namespace wyndra
