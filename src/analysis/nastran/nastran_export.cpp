#include "analysis/nastran/nastran_export.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "analysis/material_table.h"
#include "analysis/material_text.h"
#include "analysis/nastran/laminate_table.h"
#include "analysis/nastran/nastran_cards.h"
#include "analysis/nastran/thickness_choice.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/folder_paths.h"
#include "base/free_form.h"
#include "base/question_dialog.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_editor.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "mandrel/point_database.h"
#include "post/config/date_text.h"

namespace wyndra {
namespace {

constexpr int kKindDeck = 32;
constexpr int kDeckNameCapacity = 30;
constexpr std::size_t kShortestDeckName = 5;
constexpr int kMsgOverwrite = 170;   // "File exists, Overwrite?"
constexpr int kMsgNodes = 233;       // "Writing nodal data"
constexpr int kMsgElements = 234;    // "Writing element data"
constexpr int kMsgOpenError = 257;   // "Error opening file >"
constexpr int kMsgWriteError = 867;  // "Error writing file >"
constexpr int kYes = 1;
constexpr int kOutsidePid = 99;        // elements outside every profile interval
constexpr int kIntervalPidBase = 100;  // PID 100 + k for profile interval k
constexpr const char* kMakerAddress = "https://wyndra.example";
// A centre this close to the axis, against the element's size, gives no
// radial direction worth the name: rounding alone can put it there.
constexpr double kOnTheAxis = 1e-9;

constexpr std::string_view kRule = "$-------------------------------------------------";
constexpr std::string_view kSampleMaterial[] = {
    "$Sample Unidirectional material data",
    "$Replace with correct data to suit materials used",
    "$SCOTCHPLY 1002  - Glass-Epoxy",
};
constexpr std::string_view kUnits = "$Note units are N,Kg and mm e.g. N/mm2, Kg/mm3";
// Elements no thickness table reaches: a solver refuses a laminate without
// plies, so they get one ply the user is told to replace.
constexpr std::string_view kPlaceholderLaminate[] = {
    "$Placeholder laminate for elements that carry no wound laminate",
    "$No thickness table reaches these elements (PCOMP 99)",
    "$Replace the ply below with the laminate of these elements",
};
constexpr float kPlaceholderPly = 1.0f;  // mm, of material 1 at 0 degrees
constexpr int kPlaceholderMaterial = 1;
// The element ranges a warning names before it stops listing them.
constexpr std::size_t kListedRanges = 60;

Vec3 minus(const Vec3& a, const Vec3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// A zero vector stays zero: a degenerate element has no direction to give.
Vec3 unit(const Vec3& v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length == 0) return v;
  return {v[0] / length, v[1] / length, v[2] / length};
}

// A profile interval's PCOMP: the ply pairs of the tables that reach it.
struct IntervalPlies {
  int interval = 0;
  std::vector<std::pair<int, TablePly>> plies;  // table index, ply
};

// Elements as ranges, "1-3, 7"; a list longer than a warning can show ends
// in "...".
std::string element_ranges(const std::vector<int>& ids) {
  std::string text;
  for (std::size_t i = 0; i < ids.size();) {
    std::size_t j = i;
    while (j + 1 < ids.size() && ids[j + 1] == ids[j] + 1) ++j;
    if (!text.empty()) text += ", ";
    if (text.size() > kListedRanges) return text + "...";
    text += std::to_string(ids[i]);
    if (j > i) text += "-" + std::to_string(ids[j]);
    i = j + 1;
  }
  return text;
}

// A material of the deck: the sample values, or a composite of the
// material table by its name.
struct DeckMaterial {
  int number = 0;
  Mat8Values values;
  std::string table_name;  // its name in the material table; empty for the sample values
};

// A vector square to the bar from a to b: the radial direction at a with
// its part along the bar taken out, else (on the axis, or a radial bar)
// square to the bar and the coordinate axis least along it.
Vec3 bar_orientation(const Vec3& a, const Vec3& b) {
  const Vec3 d = unit(minus(b, a));
  Vec3 v{0.0, a[1], a[2]};
  const double along = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
  for (std::size_t k = 0; k < 3; ++k) v[k] -= along * d[k];
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 1e-6 * std::max(1.0, std::sqrt(a[1] * a[1] + a[2] * a[2]))) return unit(v);
  if (d[0] == 0 && d[1] == 0 && d[2] == 0) return {0.0, 1.0, 0.0};
  std::size_t least = 0;
  for (std::size_t k = 1; k < 3; ++k)
    if (std::fabs(d[k]) < std::fabs(d[least])) least = k;
  Vec3 e{0.0, 0.0, 0.0};
  e[least] = 1.0;
  cross_product(v, d, e);
  return unit(v);
}

class NastranExport {
 public:
  NastranExport(Session& session, int path_flag)
      : session_(session), m_(session.mandrel), path_flag_(path_flag), deck_(session) {}

  void run() {
    if (!nodes_held()) return;
    if (!open_deck()) return;
    console_write_msg(session_, kMsgNodes);
    const std::vector<int> grid_ids = mandrel_grid_ids(m_);
    const int path_base = grid_ids.empty() ? 0 : std::max(grid_ids.back(), m_.IPTOT);
    console_write_msg(session_, kMsgElements);
    std::vector<Element> elements;
    for (int e = 1; e <= m_.element_count; ++e) add_element(e, elements);
    if (!elements_have_area(elements)) return;

    const std::vector<ThicknessTable> tables = choose_thickness_tables(session_);
    const std::vector<IntervalPlies> intervals = interval_plies(tables);
    std::vector<int> unreached;
    for (Element& element : elements) {
      const bool has_pcomp = std::any_of(intervals.begin(), intervals.end(), [&](const auto& i) {
        return kIntervalPidBase + i.interval == element.pid;
      });
      if (!has_pcomp) {
        element.pid = kOutsidePid;
        unreached.push_back(element.id);
      }
    }
    if (!plies_fit(tables, intervals)) return;
    std::vector<DeckMaterial> materials;
    if (!collect_materials(tables, intervals, materials)) return;
    const std::vector<PathGrid> path_grids =
        path_flag_ == 1 ? path_grids_of_store() : std::vector<PathGrid>{};
    if (!grids_numbered_within_their_fields(grid_ids, path_base, path_grids)) return;

    // The cards the deck holds, in the order the header names them.
    const auto holds = [&](int nodes) {
      return std::any_of(elements.begin(), elements.end(),
                         [nodes](const Element& e) { return e.nodes == nodes; });
    };
    const bool bars = path_grids.size() > 1;
    std::vector<std::string_view> used{"MAT8", "GRID"};
    if (holds(4)) used.push_back("CQUAD4");
    if (holds(3)) used.push_back("CTRIA3");
    if (!elements.empty()) used.push_back("CORD2R");
    if (!intervals.empty() || !unreached.empty()) used.push_back("PCOMP");
    if (bars) used.insert(used.end(), {"CBAR", "PBAR", "MAT1"});
    write_header(materials, used);
    for (int n : grid_ids) write_grid_card(deck_, n, node(n), n);
    path_base_ = path_base;
    for (std::size_t i = 0; i < path_grids.size(); ++i)
      write_grid_card(deck_, path_base + static_cast<int>(i) + 1, path_grids[i].point,
                      static_cast<long long>(path_base) + path_grids[i].slot);
    for (const Element& element : elements)
      write_shell_card(
          deck_, element.id, element.pid,
          std::span<const int>(element.grids.data(), static_cast<std::size_t>(element.nodes)));
    if (bars) write_bars(path_grids, materials.back().number + 1);
    for (const Element& element : elements) write_coordinate_system(element);
    for (const IntervalPlies& interval : intervals) {
      write_pcomp_card(deck_, kIntervalPidBase + interval.interval);
      for (const auto& [i, ply] : interval.plies)
        write_ply_pair(deck_, tables[i].matl_no, ply.thickness, ply.angle, -ply.angle);
    }
    if (!unreached.empty()) {
      for (std::string_view line : kPlaceholderLaminate) deck_.write_record(line);
      write_pcomp_card(deck_, kOutsidePid);
      write_ply(deck_, kPlaceholderMaterial, kPlaceholderPly, 0.0f);
    }
    deck_.write_record("ENDDATA");
    if (!deck_.commit()) {
      file_warning_box(session_, kMsgWriteError, name_);
      return;
    }
    if (!unreached.empty()) {
      const std::size_t count = unreached.size();
      show_error_text(session_, "No thickness table reaches " + std::to_string(count) +
                                    (count == 1 ? " element (" : " elements (") +
                                    element_ranges(unreached) +
                                    "): given PCOMP 99, a placeholder ply of 1.0 mm of material 1 "
                                    "at 0 degrees, to be replaced in the deck");
    }
    if (!tables.empty() && !offer_laminate_table(session_, name_, tables)) return;
    view_in_text_editor(session_, name_);
    session_.program.pending_os_error = 0;
  }

 private:
  struct Element {
    int id = 0;
    int pid = 0;
    int nodes = 0;
    std::array<int, 4> grids{};  // a quadrilateral with a node twice becomes a triangle
  };

  // The normal of the element's corner at its first grid, as its coordinate
  // system takes it; for a quadrilateral whose corner is straight, the
  // normal of its diagonals.
  Vec3 corner_normal(const Element& element) {
    const Vec3 p1 = node(element.grids[0]);
    const Vec3 p2 = node(element.grids[1]);
    const Vec3 p3 = node(element.grids[static_cast<std::size_t>(element.nodes - 1)]);
    Vec3 n{};
    cross_product(n, minus(p2, p1), minus(p3, p1));
    if (element.nodes == 4 && n[0] == 0 && n[1] == 0 && n[2] == 0)
      cross_product(n, minus(node(element.grids[2]), p1), minus(p3, p2));
    return n;
  }

  // An element whose points coincide or lie on a line has no normal, and
  // its card and coordinate system would not read: the export stops naming
  // it.
  bool elements_have_area(const std::vector<Element>& elements) {
    const auto length = [](const Vec3& v) {
      return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    };
    for (const Element& element : elements) {
      double n = 0, a = 0, b = 0;
      if (element.nodes >= 3) {
        const Vec3 p1 = node(element.grids[0]);
        a = length(minus(node(element.grids[1]), p1));
        b = length(minus(node(element.grids[static_cast<std::size_t>(element.nodes - 1)]), p1));
        n = length(corner_normal(element));
      }
      if (element.nodes >= 3 && n > 1e-9 * a * b && n > 0) continue;
      show_error_text(session_, "Element " + std::to_string(element.id) +
                                    " has no area: the deck is not written");
      return false;
    }
    return true;
  }

  bool mesh() const { return m_.mesh_mandrel == 1; }

  // Whether node n is held: a stored mesh node, or a generated node.
  bool node_held(int n) const {
    if (mesh()) return mesh_node_index(m_, n) >= 0;
    return n >= 1 && n <= m_.IPTOT;
  }

  // The node table is emptied by a laminate table and refilled by a point
  // file: an element naming a node no longer held would name a grid that
  // the deck does not define.
  bool nodes_held() {
    // A mandrel without elements has nothing to export: an X,R mandrel read
    // without its grid (the element count prompt cancelled), or a mesh file
    // that holds none, where reading it again would not help.
    if (m_.element_count < 1) {
      show_error_text(session_,
                      mesh() ? "The mandrel has no elements: its file " + m_.mandrel_file_name +
                                   " holds none, so there is nothing for the Nastran export"
                             : std::string("The mandrel has no elements: read it again with a "
                                           "number of elements per revolution before the "
                                           "Nastran export"));
      return false;
    }
    bool held = m_.IPTOT > 0;
    for (int e = 1; e <= m_.element_count && held; ++e) {
      const int count = node_count(e);
      for (int k = 0; k < count; ++k)
        held = held && node_held(nodes_of(e)[static_cast<std::size_t>(k)]);
    }
    if (!held)
      show_error_text(session_,
                      "The mandrel's nodes are no longer held: read the mandrel again before the "
                      "Nastran export");
    return held;
  }

  bool open_deck() {
    std::string chosen;
    int length = 0;
    int status = 0;
    select_file(session_, kKindDeck, 0, chosen, kDeckNameCapacity, length, ".bdf", 0, status);
    name_ = std::string(without_trailing_blanks(chosen));
    if (status < 0 || name_.size() < kShortestDeckName) {
      warning_beep(session_);
      return false;
    }
    if (find_file_ignoring_case("", name_)) {
      int answer = 0;
      ask_yes_no(session_, kMsgOverwrite, answer, 0);
      if (answer != kYes) return false;
    }
    if (deck_.open(name_)) return true;
    file_warning_box(session_, kMsgOpenError, name_);
    return false;
  }

  // The header, naming the cards used, then the materials: MAT8 1 of sample
  // values with the lines that say so, or from the material table like
  // every other number.
  void write_header(const std::vector<DeckMaterial>& materials,
                    const std::vector<std::string_view>& used) {
    deck_.write_record("BEGIN BULK");
    deck_.write_record(std::string("$Nastran bdf file from wyndra, ") + kMakerAddress);
    deck_.write_record("$" + std::string(without_trailing_blanks(date_text(session_))) +
                       "NASTRAN V12");
    deck_.write_record(kRule);
    deck_.write_record("$CARDS USED:");
    std::string list = "$";
    for (std::string_view card : used) list += (list.size() > 1 ? ", " : "") + std::string(card);
    deck_.write_record(list);
    deck_.write_record("$REPLACE MAT8 DATA BELOW WITH OWN DATA");
    deck_.write_record(kRule);
    for (const DeckMaterial& material : materials) {
      if (material.table_name.empty()) {
        for (std::string_view line : kSampleMaterial) deck_.write_record(line);
      } else {
        // A comment line within the 80 columns of a card.
        std::string line = "$Material " + std::to_string(material.number) +
                           " from the material table: " + material.table_name;
        if (line.size() > 80) line.resize(80);
        deck_.write_record(line);
      }
      if (material.number == 1) deck_.write_record(kUnits);
      write_mat8_card(deck_, material.number, material.values);
    }
  }

  Vec3 node(int n) {
    Vec3 p{};
    double value = 0;
    dNODPT(session_, n, p, value);
    return p;
  }

  // A path grid: the store slot of its first point, that point and where
  // the deck puts it.
  struct PathGrid {
    int slot = 0;
    Vec3 point{};
    Vec3 at{};
  };

  // Every second point of the store: the payout eye of a payout held two
  // slots a record, numbered after the mandrel's highest grid. Where the eye
  // stands still (a dwell, a turnaround) consecutive points are one point
  // in the deck, and they share its grid: a bar between two grids at one
  // point has no length, and a solver finds no axis for it. Still means
  // still up to rounding noise, judged on the points as the deck writes
  // them: a coordinate that should be 0 comes out of the arithmetic as
  // 1e-15 or -2e-16, which six digits write apart.
  std::vector<PathGrid> path_grids_of_store() const {
    const PayoutState& path = session_.payout;
    const CircuitRecord& last = path.circuit_table[static_cast<std::size_t>(path.path_count)];
    const int end = std::min(last.first + last.count - 1, kPathCapacity);
    std::vector<PathGrid> grids;
    for (int i = 1; i <= end / 2; ++i) {
      const Vec3& point = path.path_xyz[static_cast<std::size_t>(2 * i)];
      const Vec3 at = grid_point_as_written(point);
      if (!grids.empty() && stands_at(at, grids.back().at)) continue;
      grids.push_back({2 * i, point, at});
    }
    return grids;
  }

  // Every grid number within the eight columns the element cards give it,
  // and every grid's continuation marker within its six; false after a
  // message naming the number that is not.
  bool grids_numbered_within_their_fields(const std::vector<int>& grid_ids, int path_base,
                                          const std::vector<PathGrid>& path_grids) {
    constexpr long long kLargestGrid = 99'999'999;
    const long long largest_node =
        grid_ids.empty() ? 0 : *std::max_element(grid_ids.begin(), grid_ids.end());
    if (largest_node > kLargestGrid) {
      show_error_text(session_, "Node " + std::to_string(largest_node) +
                                    " of the mandrel is numbered past the eight digits an element "
                                    "card gives a grid: the deck is not written");
      return false;
    }
    if (path_grids.empty()) return true;
    const long long last_grid = static_cast<long long>(path_base) + path_grids.size();
    const long long last_marker = static_cast<long long>(path_base) + path_grids.back().slot;
    if (last_grid > kLargestGrid || last_marker > largest_marked(6)) {
      show_error_text(session_, "The fibre path's grids, numbered after the mandrel's node " +
                                    std::to_string(path_base) + ", would run to " +
                                    std::to_string(last_grid) +
                                    ", past the eight digits an element card gives a grid: the "
                                    "deck is not written");
      return false;
    }
    return true;
  }

  // Two written points closer than a ten-millionth of their size: the deck's
  // six digits are a millionth, so points it writes apart in their larger
  // coordinates are never taken as one.
  static bool stands_at(const Vec3& a, const Vec3& b) {
    constexpr double kStill = 1e-7;
    const auto norm = [](const Vec3& v) {
      return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    };
    return norm(minus(a, b)) <= kStill * std::max({1.0, norm(a), norm(b)});
  }

  // The bars chaining the path grids, oriented along the radius at their
  // first grid, with a property and material of sample values.
  void write_bars(const std::vector<PathGrid>& grids, int material) {
    int pid = m_.NOPNT + 1;
    const int rows = profile_rows();
    if (pid == kOutsidePid || (pid > kIntervalPidBase && pid < kIntervalPidBase + rows))
      pid = kIntervalPidBase + rows;  // past every interval's PCOMP
    for (std::size_t i = 1; i < grids.size(); ++i) {
      const int grid = path_base_ + static_cast<int>(i);
      write_bar_card(deck_, m_.element_count + static_cast<int>(i), pid, grid, grid + 1,
                     bar_orientation(grids[i - 1].at, grids[i].at));
    }
    deck_.write_record("$Fibre path bars: sample section and material, replace with own data");
    write_pbar_card(deck_, pid, material, 1.0);
    const Mat8Values sample;
    write_mat1_card(deck_, material, sample.e1, sample.nu12, sample.rho);
  }

  const std::array<int, 4>& nodes_of(int e) const {
    return m_.element_nodes[static_cast<std::size_t>(e - 1)];
  }

  // Nodes of a quadrilateral (fourth node given) or a triangle (third node
  // given); none for an element with fewer than three nodes.
  int node_count(int e) const {
    const auto& n = nodes_of(e);
    return n[3] != 0 ? 4 : n[2] != 0 ? 3 : 0;
  }

  Vec3 centroid(int e) {
    Vec3 sum{0, 0, 0};
    int count = 0;
    for (int n : nodes_of(e)) {
      if (n <= 0) continue;
      const Vec3 p = node(n);
      for (std::size_t k = 0; k < 3; ++k) sum[k] += p[k];
      ++count;
    }
    if (count > 0)
      for (double& v : sum) v /= count;
    return sum;
  }

  // Rows of the X,R profile that number the properties. A mesh mandrel
  // keeps its node count in NOPNT and beam node numbers in the profile
  // table: it has no profile.
  int profile_rows() const { return !mesh() && m_.NOPNT <= kProfileCapacity ? m_.NOPNT : 0; }
  float profile_x(int k) const { return m_.MAN[static_cast<std::size_t>(k - 1)].x; }

  // PID of an element whose centroid lies at x: 100 + the first profile
  // interval holding it, else 99.
  int property_of(double x) {
    const float cx = static_cast<float>(x);
    for (int k = 1; k <= profile_rows() - 1; ++k) {
      if ((profile_x(k) - cx) * (profile_x(k + 1) - cx) <= 0.0f) {
        last_interval_ = std::max(last_interval_, k);
        return kIntervalPidBase + k;
      }
    }
    return kOutsidePid;
  }

  void add_element(int e, std::vector<Element>& elements) {
    const int count = node_count(e);
    if (count == 0) {
      text_window_write(
          session_, "Element " + std::to_string(e) + " has fewer than three nodes, not written");
      return;
    }
    Element element{e, property_of(centroid(e)[0]), 0, {}};
    for (int k = 0; k < count; ++k) {
      const int n = nodes_of(e)[static_cast<std::size_t>(k)];
      const auto end = element.grids.begin() + element.nodes;
      if (std::find(element.grids.begin(), end, n) == end)
        element.grids[static_cast<std::size_t>(element.nodes++)] = n;
    }
    elements.push_back(element);
  }

  // The element's normal as z axis and the mandrel axis (the radial
  // direction on a face across the axis) projected into its plane as x axis.
  // A face across the axis whose centre lies on it has no radial direction:
  // its x axis runs along its own first edge.
  void write_coordinate_system(const Element& element) {
    const int e = element.id;
    Vec3 n = corner_normal(element);
    n = unit(n);
    if (m_.mesh_mandrel != 1 && std::fabs(n[1]) + std::fabs(n[2]) < 0.01)
      n = {n[0] < 0 ? -1.0 : 1.0, 0.0, 0.0};
    Vec3 t{};
    if (std::fabs(n[0]) <= 0.99) {
      cross_product(t, n, Vec3{1.0, 0.0, 0.0});
    } else {
      Vec3 radial = centroid(e);
      radial[0] = 0;
      const Vec3 edge = minus(node(element.grids[1]), node(element.grids[0]));
      const double size = std::sqrt(edge[0] * edge[0] + edge[1] * edge[1] + edge[2] * edge[2]);
      const double off_axis = std::sqrt(radial[1] * radial[1] + radial[2] * radial[2]);
      cross_product(t, n, off_axis > kOnTheAxis * size ? radial : edge);
    }
    Vec3 c{};
    cross_product(c, t, n);
    write_coordinate_card(deck_, e, n, unit(c));
  }

  // A PCOMP for every profile interval that an element lies in and where a
  // table reaches with a ply of some thickness; elements elsewhere take
  // PCOMP 99, the placeholder laminate.
  std::vector<IntervalPlies> interval_plies(const std::vector<ThicknessTable>& tables) const {
    std::vector<IntervalPlies> intervals;
    if (tables.empty()) return intervals;
    for (int j = 1; j <= last_interval_; ++j) {
      const float xm = (profile_x(j) + profile_x(j + 1)) / 2.0f;
      const auto plies = plies_at(tables, xm);
      IntervalPlies interval{j, {}};
      for (std::size_t i = 0; i < tables.size(); ++i)
        if (plies[i] && plies[i]->thickness > 0) interval.plies.emplace_back(int(i), *plies[i]);
      if (!interval.plies.empty()) intervals.push_back(std::move(interval));
    }
    return intervals;
  }

  // Every ply's thickness and both its angles as the PCOMP card writes them:
  // a value that overflows its field, or a thickness that rounds to 0,
  // stops the export naming the table; false after the message.
  bool plies_fit(const std::vector<ThicknessTable>& tables,
                 const std::vector<IntervalPlies>& intervals) {
    const auto field = [](float v) { return format_real("(F8.3)", v).value_or("*"); };
    for (const IntervalPlies& interval : intervals)
      for (const auto& [i, ply] : interval.plies) {
        const std::string thickness = field(ply.thickness);
        const bool fits = thickness.find('*') == std::string::npos &&
                          thickness.find_first_of("123456789") != std::string::npos &&
                          field(ply.angle).find('*') == std::string::npos &&
                          field(-ply.angle).find('*') == std::string::npos;
        if (fits) continue;
        show_error_text(session_, "Thickness table " + tables[std::size_t(i)].name +
                                      " gives a ply (thickness " + readable_real(ply.thickness, 6) +
                                      ", angle " + readable_real(ply.angle, 6) +
                                      ") that the PCOMP card cannot hold: the deck is not written");
        return false;
      }
    return true;
  }

  // MAT8 1, which the placeholder laminate and the bars' neighbours name,
  // and every other material number a PCOMP names, from the material table:
  // material 1 falls back to the sample values where the table holds no
  // composite of that number. False after a message when a number has no
  // usable record.
  bool collect_materials(const std::vector<ThicknessTable>& tables,
                         const std::vector<IntervalPlies>& intervals,
                         std::vector<DeckMaterial>& materials) {
    std::vector<std::pair<int, std::string>> named{{1, ""}};  // number, the table naming it
    const auto name = [&](int number, const std::string& table) {
      for (auto& n : named)
        if (n.first == number) {
          if (n.second.empty()) n.second = table;
          return;
        }
      named.emplace_back(number, table);
    };
    for (const IntervalPlies& interval : intervals)
      for (const auto& ply : interval.plies)
        name(tables[std::size_t(ply.first)].matl_no, tables[std::size_t(ply.first)].name);
    std::sort(named.begin(), named.end());
    const MaterialDatabase& db = session_.analysis.materials;
    for (const auto& [number, table] : named) {
      const MaterialRecord* record =
          number >= 1 && number <= db.material_count ? db.record(number) : nullptr;
      if (number == 1 && (!record || record->kind != kComposite)) {
        materials.push_back({1, Mat8Values{}, ""});
        continue;
      }
      std::string why;
      const auto values = table_material(number, why);
      if (!values) {
        show_error_text(session_, "Material number " + std::to_string(number) +
                                      (table.empty() ? "" : " of thickness table " + table) + " " +
                                      why + ": the deck is not written");
        return false;
      }
      std::string material_name(without_trailing_blanks(record->name()));
      if (material_name.empty()) material_name = "record " + std::to_string(number);
      materials.push_back({number, *values, material_name});
    }
    return true;
  }

  // Record `number` of the material table (SI units) as a MAT8 in N, kg and
  // mm; nullopt, with what is wrong in `why`, when the table holds no
  // composite of that number or a value is one no solver can use: not a
  // number alone (a unit after it), not finite, a modulus or density
  // outside what any solid has, or a Poisson ratio that leaves the ply
  // without a positive stiffness.
  std::optional<Mat8Values> table_material(int number, std::string& why) const {
    const MaterialDatabase& db = session_.analysis.materials;
    const MaterialRecord* record =
        number >= 1 && number <= db.material_count ? db.record(number) : nullptr;
    if (!record) {
      why = "is not in the material table";
      return std::nullopt;
    }
    if (record->kind != kComposite) {
      why = "is not a composite in the material table";
      return std::nullopt;
    }
    // Moduli from softer than rubber (about 1 MPa) to stiffer than diamond
    // (about 1.2 TPa), densities up to past the densest metal: a value
    // outside was typed in other units or with its exponent wrong.
    constexpr double kLeastModulus = 1e5;  // Pa
    constexpr double kMostModulus = 1e13;  // Pa
    constexpr double kMostDensity = 1e5;   // kg/m3
    const auto value = [&](char column, const char* name, double least, double most,
                           const char* range) -> std::optional<double> {
      double v = 0;
      std::string_view text = without_trailing_blanks(record->column(column));
      while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
      const std::string quoted = "\"" + std::string(text) + "\"";
      if (text.empty()) {
        why = std::string("has a blank ") + name + " in the material table";
        return std::nullopt;
      }
      // The table holds plain SI values: a second word (a unit) is not
      // dropped but refused, as the value it goes with may be in other units.
      if (text.find_first_of(" \t,/*") != std::string_view::npos) {
        why = std::string("has ") + name + " " + quoted +
              " in the material table, not a number alone (values are in SI units, without "
              "a unit)";
        return std::nullopt;
      }
      if (parse_free_form(text, v) != ReadStatus::ok || !std::isfinite(v)) {
        why = std::string("has an unusable ") + name + " " + quoted + " in the material table";
        return std::nullopt;
      }
      if (!(v >= least && v <= most)) {
        why =
            std::string("has ") + name + " " + quoted + " in the material table, outside " + range;
        return std::nullopt;
      }
      return v;
    };
    const double kAny = std::numeric_limits<double>::max();
    const char* moduli = "1E5 to 1E13 Pa";
    const auto e1 = value('D', "modulus Ex", kLeastModulus, kMostModulus, moduli);
    const auto e2 =
        e1 ? value('E', "modulus Ey", kLeastModulus, kMostModulus, moduli) : std::nullopt;
    const auto nu = e2 ? value('F', "Poisson ratio", -kAny, kAny, "") : std::nullopt;
    const auto g12 =
        nu ? value('G', "shear modulus", kLeastModulus, kMostModulus, moduli) : std::nullopt;
    const auto rho = g12 ? value('I', "density", 0, kMostDensity, "0 to 1E5 kg/m3") : std::nullopt;
    if (!rho) return std::nullopt;
    // An orthotropic ply is stiff only while nu12 * nu21 < 1, nu21 being
    // nu12 * Ey / Ex: |nu12| below the root of Ex / Ey.
    const double most_nu = std::sqrt(*e1 / *e2);
    if (!(std::fabs(*nu) < most_nu)) {
      std::string root_text = readable_real(most_nu, 3);
      if (root_text.front() == '.') root_text.insert(0, "0");
      why = "has Poisson ratio " + std::string(without_trailing_blanks(record->column('F'))) +
            " in the material table, which no solver can use with moduli Ex " +
            std::string(without_trailing_blanks(record->column('D'))) + " and Ey " +
            std::string(without_trailing_blanks(record->column('E'))) +
            ": its size must stay below the root of Ex/Ey, " + root_text;
      return std::nullopt;
    }
    constexpr double kMm2 = 1e6;  // mm2 in a m2
    constexpr double kMm3 = 1e9;  // mm3 in a m3
    Mat8Values m;
    m.e1 = *e1 / kMm2;
    m.e2 = *e2 / kMm2;
    m.nu12 = *nu;
    m.g12 = m.g1z = m.g2z = *g12 / kMm2;
    m.rho = *rho / kMm3;
    return m;
  }

  Session& session_;
  MandrelState& m_;
  int path_flag_;
  FileSave deck_;
  std::string name_;
  int last_interval_ = 0;  // the highest profile interval an element lies in
  int path_base_ = 0;      // the path grids are numbered after it
};

}  // namespace

void export_nastran_bdf(Session& session, int path_flag) {
  NastranExport(session, path_flag).run();
}

}  // namespace wyndra
