#include "analysis/nastran/nastran_export.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "analysis/material_text.h"
#include "analysis/nastran/laminate_table.h"
#include "analysis/nastran/nastran_cards.h"
#include "analysis/nastran/thickness_choice.h"
#include "base/file_save.h"
#include "base/folder_paths.h"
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

constexpr std::string_view kHeader[] = {
    "$-------------------------------------------------", "$CARDS USED:",
    "$MAT8, GRID, CQUAD4, CTRIA3, CORD2R, PCOMP",         "$REPLACE MAT8 DATA BELOW WITH OWN DATA",
    "$-------------------------------------------------", "$Sample Unidirectional material data",
    "$Replace with correct data to suit materials used",  "$SCOTCHPLY 1002  - Glass-Epoxy",
    "$Note units are N,Kg and mm e.g. N/mm2, Kg/mm3",
};

Vec3 minus(const Vec3& a, const Vec3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// A zero vector stays zero: a degenerate element has no direction to give.
Vec3 unit(const Vec3& v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length == 0) return v;
  return {v[0] / length, v[1] / length, v[2] / length};
}

class NastranExport {
 public:
  NastranExport(Session& session, int path_flag)
      : session_(session), m_(session.mandrel), path_flag_(path_flag), deck_(session) {}

  void run() {
    if (!open_deck()) return;
    write_header();
    console_write_msg(session_, kMsgNodes);
    for (int n = 1; n <= m_.IPTOT; ++n) write_grid_card(deck_, n, node(n), n);
    const int path_grids = path_flag_ == 1 ? write_path_grids() : 0;
    console_write_msg(session_, kMsgElements);
    for (int e = 1; e <= m_.element_count; ++e) write_element(e);
    for (int i = 1; i <= path_grids - 1; ++i)
      write_bar_card(deck_, m_.element_count + i, m_.NOPNT + 1, m_.IPTOT + i, m_.IPTOT + i + 1);
    for (int e = 1; e <= m_.element_count; ++e) write_coordinate_system(e);

    const std::vector<ThicknessTable> tables = choose_thickness_tables(session_);
    if (!tables.empty()) write_properties(tables);
    deck_.write_record("ENDDATA");
    if (!deck_.commit()) {
      file_warning_box(session_, kMsgWriteError, name_);
      return;
    }
    if (!tables.empty() && !offer_laminate_table(session_, name_, tables)) return;
    view_in_text_editor(session_, name_);
    session_.program.pending_os_error = 0;
  }

 private:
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

  void write_header() {
    deck_.write_record("BEGIN BULK");
    deck_.write_record(std::string("$Nastran bdf file from wyndra, ") + kMakerAddress);
    deck_.write_record("$" + std::string(without_trailing_blanks(date_text(session_))) +
                       "NASTRAN V12");
    for (std::string_view line : kHeader) deck_.write_record(line);
    write_mat8_card(deck_);
  }

  Vec3 node(int n) {
    Vec3 p{};
    double value = 0;
    dNODPT(session_, n, p, value);
    return p;
  }

  // Every second point of the store: the payout eye of a payout held two
  // slots a record. Returns the number of path grids.
  int write_path_grids() {
    const PayoutState& path = session_.payout;
    const CircuitRecord& last = path.circuit_table[static_cast<std::size_t>(path.path_count)];
    const int end = std::min(last.first + last.count - 1, kPathCapacity);
    const int grids = std::max(end / 2, 0);
    for (int i = 1; i <= grids; ++i)
      write_grid_card(deck_, m_.IPTOT + i, path.path_xyz[static_cast<std::size_t>(2 * i)],
                      m_.IPTOT + 2 * i);
    return grids;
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
  // keeps its node count in NOPNT, which may run past the profile table:
  // it then has no profile.
  int profile_rows() const { return m_.NOPNT <= kProfileCapacity ? m_.NOPNT : 0; }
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
    outside_ = true;
    return kOutsidePid;
  }

  void write_element(int e) {
    const int count = node_count(e);
    if (count == 0) {
      text_window_write(
          session_, "Element " + std::to_string(e) + " has fewer than three nodes, not written");
      return;
    }
    const int pid = property_of(centroid(e)[0]);
    write_shell_card(deck_, e, pid, std::span<const int>(nodes_of(e).data(), std::size_t(count)));
  }

  // The element's normal as z axis and the mandrel axis (the radial
  // direction on a face across the axis) projected into its plane as x axis.
  void write_coordinate_system(int e) {
    const int count = node_count(e);
    if (count == 0) return;
    const auto& nodes = nodes_of(e);
    const Vec3 p1 = node(nodes[0]);
    const Vec3 p2 = node(nodes[1]);
    const Vec3 p3 = node(count == 4 ? nodes[3] : nodes[2]);
    Vec3 n{};
    cross_product(n, minus(p2, p1), minus(p3, p1));
    n = unit(n);
    if (m_.mesh_mandrel != 1 && std::fabs(n[1]) + std::fabs(n[2]) < 0.01)
      n = {n[0] < 0 ? -1.0 : 1.0, 0.0, 0.0};
    Vec3 t{};
    if (std::fabs(n[0]) <= 0.99) {
      cross_product(t, n, Vec3{1.0, 0.0, 0.0});
    } else {
      Vec3 radial = centroid(e);
      radial[0] = 0;
      cross_product(t, n, radial);
    }
    Vec3 c{};
    cross_product(c, t, n);
    write_coordinate_card(deck_, e, n, unit(c));
  }

  // A PCOMP for every profile interval that an element lies in and where a
  // table reaches; PCOMP 99, of zero thickness, for the elements outside
  // every interval and in place of the intervals no table reaches.
  void write_properties(const std::vector<ThicknessTable>& tables) {
    bool interval_missing = false;
    for (int j = 1; j <= last_interval_; ++j) {
      const float xm = (profile_x(j) + profile_x(j + 1)) / 2.0f;
      const auto plies = plies_at(tables, xm);
      bool reached = false;
      for (const auto& ply : plies) reached = reached || ply.has_value();
      if (!reached) {
        interval_missing = true;
        continue;
      }
      write_pcomp_card(deck_, kIntervalPidBase + j);
      for (std::size_t i = 0; i < tables.size(); ++i)
        if (plies[i] && plies[i]->thickness > 0)
          write_ply_pair(deck_, tables[i].matl_no, plies[i]->thickness, plies[i]->angle,
                         -plies[i]->angle);
    }
    if (interval_missing || outside_) {
      write_pcomp_card(deck_, kOutsidePid);
      write_ply_pair(deck_, tables.front().matl_no, 0.0f, 0.0f, 0.0f);
    }
  }

  Session& session_;
  MandrelState& m_;
  int path_flag_;
  FileSave deck_;
  std::string name_;
  int last_interval_ = 0;  // the highest profile interval an element lies in
  bool outside_ = false;   // an element lies outside every interval
};

}  // namespace

void export_nastran_bdf(Session& session, int path_flag) {
  NastranExport(session, path_flag).run();
}

}  // namespace wyndra
