#include <algorithm>
#include <array>
#include <string>

#include "base/fatal_stop.h"
#include "base/log_record.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "base/warnings.h"
#include "mandrel/list_reader.h"
#include "mandrel/mandrel_bodies.h"
#include "mandrel/mandrel_messages.h"
#include "mandrel/point_database.h"
#include "mandrel/profile_geometry.h"

namespace wyndra {
namespace {

constexpr int kDefaultElements = 60;

bool read_rows(ListReader& list, std::array<ProfileRow, kProfileCapacity>& table, int count,
               int first_line, int& bad_line) {
  for (int i = 0; i < count; ++i) {
    ProfileRow& row = table[static_cast<std::size_t>(i)];
    row = ProfileRow{};
    if (list.read({row.x, row.r, row.extra_points, row.fit_radius}) != kReadOk) {
      bad_line = first_line + i;
      return false;
    }
  }
  return true;
}

// The raw rows as the file gives them; bad_line names the failing line.
bool read_raw_profile(Session& session, ListReader& list, int& bad_line) {
  MandrelState& m = session.mandrel;
  std::string word;
  if (list.read_word(word, 10) != kReadOk || !word.starts_with("XRDATA")) {
    warning_box_by_number(session, 67);  // "Invalid file type"
    bad_line = 1;
    return false;
  }
  int symmetry = 0;
  if (list.read({symmetry}) != kReadOk) {
    bad_line = 2;
    return false;
  }
  if (symmetry < 0 || symmetry > 2) {
    show_error_text(session, "Invalid symmetry flag in file. No Symmetry assumed");
    symmetry = 0;
  }
  m.symmetry_flag = symmetry;

  int rows = 0;
  bad_line = 3;
  if (list.read({rows}) != kReadOk) return false;
  if (rows > kMaxProfileRows) {
    warning_box_by_number(session, 68);  // "Too many mandrel points"
    return false;
  }
  if (rows < 0) {
    warning_box_by_number(session, 3);  // "Invalid Number of X,R points"
    return false;
  }
  if (!read_rows(list, m.MAN, rows, 4, bad_line)) return false;
  m.NOPNT = rows;

  int envelope = 0;
  bad_line = 4 + rows;
  if (list.read({envelope}) != kReadOk) return false;
  if (envelope > kMaxProfileRows) {
    warning_box_by_number(session, 69);  // "Too many Envelope points"
    return false;
  }
  if (envelope < 1) {
    warning_box_by_number(session, 70);  // "No envelope data in mandrel file"
    return false;
  }
  if (!read_rows(list, m.envelope_profile, envelope, 5 + rows, bad_line)) return false;
  m.envelope_count = envelope;
  return true;
}

// Replaces the rows by their expansion, mirrored when asked. False when the
// mirrored profile does not fit the table.
bool expand_table(Session& session, std::array<ProfileRow, kProfileCapacity>& table, int& count,
                  int mirror) {
  std::array<XrPoint, kMaxProfileRows> points{};
  int n = 0;
  if (expand_xr_arcs(session, 1, mirror, table, count, points, n, kMaxProfileRows) == -2)
    return false;
  table.fill(ProfileRow{});
  for (int i = 0; i < n; ++i)
    table[static_cast<std::size_t>(i)] = {points[static_cast<std::size_t>(i)].x,
                                          points[static_cast<std::size_t>(i)].r, 0.0f, 0.0f};
  count = n;
  return true;
}

// Asks for the elements per ring; false when the user cancels.
bool ask_elements(Session& session, int& e) {
  double value = e;
  int status = 0;
  ask_value(session, 0, 191, 0, 1, value, status, 0);  // "Number of elements per/rev"
  if (status != 0) return false;
  e = nint(value);
  return true;
}

void generate_node_table(Session& session) {
  MandrelState& m = session.mandrel;
  if (m.IPTOT > m.node_capacity) {
    m.mesh_nodes_direct = 0;
    return;
  }
  m.mesh_nodes_direct = 0;  // the table is not valid until it is filled
  for (int n = 1; n <= m.IPTOT; ++n) {
    if (!xr_generated_node(m, session.program.pi_value, n,
                           m.node_xyz[static_cast<std::size_t>(n - 1)])) {
      log_record(session, "POINT DATABASE ERROR", {n, m.NOELEM, m.NOPNT});
      fatal_stop(session, "10 nodbas");
    }
  }
  m.mesh_nodes_direct = 1;
}

}  // namespace

namespace {

// The rings of nodes round the X,R profile: a row of radius 0 at either end
// is a pole, not a ring.
int xr_rings(const MandrelState& m) {
  const int n = std::clamp(m.NOPNT, 0, kProfileCapacity);
  const bool first_ring = n >= 1 && m.MAN[0].r > 0.0f;
  const bool last_ring = n >= 1 && m.MAN[static_cast<std::size_t>(n - 1)].r > 0.0f;
  return n - (first_ring ? 0 : 1) - (last_ring ? 0 : 1);
}

}  // namespace

int most_xr_elements(const MandrelState& m) {
  return kMaxElements / (std::max(xr_rings(m), 0) + 1);
}

bool build_xr_mesh(Session& session) {
  MandrelState& m = session.mandrel;
  const int n = std::min(m.NOPNT, kProfileCapacity);
  const int rings = xr_rings(m);
  if (n < 2 || rings < 1) {
    warning_box_by_number(session, 3);  // "Invalid Number of X,R points"
    return false;
  }

  int e = m.NOELEM;
  bool grid = true;
  bool prompt = false;
  if (e < 1) {
    e = kDefaultElements;
    prompt = true;
  }
  for (;;) {
    if (prompt) {
      // A cancelled prompt skips the grid and the read goes on; the count
      // proposed was not chosen, and none (0) tells every reader of the
      // point database that there is no grid.
      if (!ask_elements(session, e)) {
        grid = false;
        e = 0;
        break;
      }
      prompt = false;
    }
    if (e < 16) {
      warning_box_by_number(session, 71);  // "Warning less than 16 elements"
      if (e < 3) {
        if (m.fixed_elements == 1) return false;
        prompt = true;
        continue;
      }
    }
    console_write_msg(session, 224);  // "Mesh calculation in progress"
    if (static_cast<long long>(rings + 1) * e > kMaxElements) {
      warning_box_by_number(session, 72);  // "Too many elements"
      if (m.fixed_elements == 1) return false;
      e = kMaxElements / (n + 1);
      prompt = true;
      continue;
    }
    break;
  }
  m.NOELEM = e;
  // The point database's count: E (n - 2) + 2 plus a ring at each open end;
  // without a grid there are no nodes.
  m.IPTOT = grid ? xr_node_total(n, e, m.MAN[0].r, m.MAN[static_cast<std::size_t>(n - 1)].r) : 0;

  m.element_count = 0;
  ++m.mesh_version;
  if (grid) {
    auto node = [&](int r, int k) { return (r - 1) * e + 1 + ((k - 1) % e) + 1; };
    int count = 0;
    auto element = [&](std::array<int, 4> nodes) {
      m.element_nodes[static_cast<std::size_t>(count)] = nodes;
      m.element_property[static_cast<std::size_t>(count)] = 0;
      ++count;
    };
    for (int k = 1; k <= e; ++k) element({1, node(1, k), node(1, k + 1), 0});
    for (int b = 1; b < rings; ++b)
      for (int k = 1; k <= e; ++k)
        element({node(b, k + 1), node(b, k), node(b + 1, k), node(b + 1, k + 1)});
    for (int k = 1; k <= e; ++k) element({node(rings, k + 1), node(rings, k), m.IPTOT, 0});
    m.element_count = count;
  }

  m.mesh_mandrel = 0;
  if (!grid) {
    // No mesh was calculated, and the node table still holds the grid of the
    // mandrel before: none of it may be served as this one's.
    m.mesh_nodes_direct = 0;
    return true;
  }
  console_write_msg(session, 225);  // "Mesh calculation finished"
  generate_node_table(session);
  return true;
}

void read_xr_body(Session& session, RecordReader& channel, int& status) {
  MandrelState& m = session.mandrel;
  m.mesh_mandrel = 0;
  ListReader list(channel);
  int bad_line = 0;
  if (!read_raw_profile(session, list, bad_line)) {
    status = -1;
    report_mandrel_line_error(session, bad_line, true);
    return;
  }
  status = 0;

  const int mode = session.program.display_mode;
  if (mode == 1) return;  // the X,R editor edits the raw rows
  const int type = session.program.winding_type;
  const bool joining = type == 13 || type == 47;
  const bool mirrored_view =
      mode == 4 || mode == 5 || mode == 6 || ((mode == 2 || mode == 3) && joining);
  const int mirror = mirrored_view ? m.symmetry_flag : 0;
  if (!expand_table(session, m.MAN, m.NOPNT, mirror) ||
      !expand_table(session, m.envelope_profile, m.envelope_count, mirror)) {
    status = -1;
    return;
  }
  if (mode == 3 && joining) m.symmetry_flag = 0;
  if (mode == 5 || mode == 6) return;
  if (!build_xr_mesh(session)) status = -1;
}

}  // namespace wyndra
