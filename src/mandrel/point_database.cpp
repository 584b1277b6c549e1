/*
 * Supplies mandrel surface nodes by number, either from arrays filled by add_mesh_node or computed
 * on demand from the profile rows. Stored nodes sit at index n - 1 until a number is too large for
 * the nodes held; from then on node_slots maps numbers to indices and new nodes take the next free
 * index. An empty node_slots is the mark of storage by number, so reading and storing both branch
 * on it. reset_mesh_nodes empties the map and so brings storage by number back for the next mesh.
 */
#include "mandrel/point_database.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>

#include "base/edit_format.h"
#include "base/fatal_stop.h"
#include "base/log_record.h"
#include "base/session.h"
#include "base/text_output.h"

namespace wyndra {
namespace {

// The numbering tests R > 0 while the count tests R != 0 in older files;
// treating a negative end radius as 0 keeps the two in step.
bool has_ring(float end_radius) {
  return end_radius > 0.0f;
}

void report_mesh_node_error(Session& session, int n) {
  text_window_write(session, "Error getting node inode/max=");
  std::string line;
  if (const auto f = EditFormat::compile("(I0,'/',I0)"))
    (*f)(line, n, session.mandrel.node_capacity);
  text_window_write(session, line);
}

bool grow_node_arrays(Session& session) {
  MandrelState& m = session.mandrel;
  // Tested before doubling, so that the product cannot overflow an int.
  if (m.node_capacity > INT_MAX / 2) return false;
  const int doubled = 2 * m.node_capacity;
  console_write_msg(session, 699);  // "increasing memory allocation"
  try {
    m.node_value.resize(static_cast<std::size_t>(doubled));
    m.node_xyz.resize(static_cast<std::size_t>(doubled));
    m.node_defined.resize(static_cast<std::size_t>(doubled));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  // Raised only after all three arrays have grown: if a later resize throws, the old capacity
  // still holds for each of them.
  m.node_capacity = doubled;
  return true;
}

}  // namespace

// Each inner row gives a ring of e nodes, and each end gives one node on the axis, plus a ring
// when its radius is positive. With 4 rows, 10 nodes per ring and radii 0 and 5 at the ends: 10 *
// 2 + 2 + 10 = 32. The sum is held in 64 bits and capped at INT_MAX.
int xr_node_total(int n, int e, float first_radius, float last_radius) {
  long long total = static_cast<long long>(e) * (n - 2) + 2;
  if (has_ring(first_radius)) total += e;
  if (has_ring(last_radius)) total += e;
  if (total > INT_MAX) return INT_MAX;
  return static_cast<int>(total);
}

bool xr_generated_node(const MandrelState& m, double pi_value, int n, Vec3& xyz) {
  const int rows = m.NOPNT;
  const int e = m.NOELEM;
  const int total = xr_node_total(rows, e, m.MAN[0].r, m.MAN[static_cast<std::size_t>(rows - 1)].r);
  if (n == 1) {
    xyz = {m.MAN[0].x, 0.0, 0.0};
    return true;
  }
  if (n == total) {
    xyz = {m.MAN[static_cast<std::size_t>(rows - 1)].x, 0.0, 0.0};
    return true;
  }
  // Node 1 is the axis point, so ring nodes count from 2 and the last node of a ring leaves
  // remainder 0. With e = 10 and no first ring, node 2 gives station 2, j = 0; node 11 gives q =
  // 1, remainder 0, hence station 3 - 1 = 2, j = 9; node 12 starts station 3.
  const int q = (n - 1) / e;
  const int rem = (n - 1) % e;
  int station = has_ring(m.MAN[0].r) ? q + 1 : q + 2;
  int j = 0;
  if (rem == 0) {
    station -= 1;
    j = e - 1;
  } else {
    j = rem - 1;
  }
  if (station < 1 || station > rows || j >= e) return false;
  const ProfileRow& row = m.MAN[static_cast<std::size_t>(station - 1)];
  // Angle 0 lies on +Z and grows towards +Y.
  const double a = j * (2.0 * pi_value) / e;
  const double r = row.r;
  xyz = {row.x, r * std::sin(a), r * std::cos(a)};
  return true;
}

void dNODPT(Session& session, int n, Vec3& xyz, double& value) {
  MandrelState& m = session.mandrel;
  if (m.mesh_mandrel == 1) {
    // With storage by number the bounds test alone keeps the index inside the arrays; node_defined
    // is not consulted here.
    if (m.node_slots.empty() && n > 0 && n <= m.node_capacity && m.node_max <= m.node_capacity) {
      xyz = m.node_xyz[static_cast<std::size_t>(n - 1)];
      value = m.node_value[static_cast<std::size_t>(n - 1)];
      return;
    }
    if (const int i = mesh_node_index(m, n); i >= 0) {
      xyz = m.node_xyz[static_cast<std::size_t>(i)];
      value = m.node_value[static_cast<std::size_t>(i)];
      return;
    }
    xyz = {0.0, 0.0, 0.0};
    value = 0.0;
    // A gap in the numbering reads as the origin, as an unfilled slot does.
    if (!m.node_slots.empty() && n >= 1 && n <= m.node_max) return;
    report_mesh_node_error(session, n);
    return;
  }
  if (m.mesh_nodes_direct == 1 && n >= 1 && n <= m.node_capacity) {
    xyz = m.node_xyz[static_cast<std::size_t>(n - 1)];
    value = 0.0;
    return;
  }

  // Checked first because the total reads row NOPNT of MAN and the node computation divides by
  // NOELEM.
  const bool tables_valid = m.NOELEM >= 1 && m.NOPNT >= 1 && m.NOPNT <= kProfileCapacity;
  const int total = tables_valid ? xr_node_total(m.NOPNT, m.NOELEM, m.MAN[0].r,
                                                 m.MAN[static_cast<std::size_t>(m.NOPNT - 1)].r)
                                 : 0;
  if (!tables_valid || n < 1 || n > total) {
    log_record(session, "Point database- out of range");
    log_record(session, "INODE,NOPNT,NOELEM,IPTOT", {n, m.NOPNT, m.NOELEM, total});
    text_window_write(session, "Point database- out of range");
    return;
  }
  if (!xr_generated_node(m, session.program.pi_value, n, xyz)) {
    log_record(session, "Point database error", {n, m.NOPNT, m.NOELEM});
    fatal_stop(session, "10 dNODPT");
  }
  value = 0.0;
}

std::vector<int> stored_mesh_node_numbers(const MandrelState& m) {
  std::vector<int> numbers;
  if (m.node_slots.empty()) {
    const int last = std::min(m.node_max, m.node_capacity);
    for (int n = 1; n <= last; ++n)
      if (m.node_defined[static_cast<std::size_t>(n - 1)] != 0) numbers.push_back(n);
  } else {
    numbers.reserve(m.node_slots.size());
    for (const auto& [number, index] : m.node_slots) numbers.push_back(number);
    // Sorted here so that the result does not depend on the order in which the map is walked.
    std::sort(numbers.begin(), numbers.end());
  }
  return numbers;
}

namespace {

// Node numbers are stored by number while they stay within this many slots:
// a few times the nodes held, so that a dense numbering of any order fits
// and one large number does not claim megabytes.
long long direct_limit(const MandrelState& m) {
  return 4LL * (m.nodes_stored + 1) + kStartNodeCapacity;
}

// From storage by number to storage in order: every node stored so far
// keeps its index and is entered under its number.
void start_node_slots(MandrelState& m) {
  // Numbers 1, 2 and 5 keep indices 0, 1 and 4, and the next new node goes to index 5; the gaps
  // below are not reused. With nothing stored the map stays empty until index_for_node enters its
  // own node.
  const int last = std::min(m.node_max, m.node_capacity);
  for (int n = 1; n <= last; ++n)
    if (m.node_defined[static_cast<std::size_t>(n - 1)] != 0) m.node_slots.emplace(n, n - 1);
  m.node_slots_used = last;
}

// The index that takes node n, growing the arrays as needed; -1 when they
// cannot grow.
int index_for_node(Session& session, int n) {
  MandrelState& m = session.mandrel;
  if (m.node_slots.empty()) {
    // A number within the present capacity is always stored directly; the limit only decides
    // whether to grow for a larger one. With 9 nodes held it is 40 + kStartNodeCapacity.
    if (n <= m.node_capacity || n <= direct_limit(m)) {
      while (n > m.node_capacity)
        if (!grow_node_arrays(session)) return -1;
      return n - 1;
    }
    start_node_slots(m);
  }
  // A node stored again keeps its index, so its old data is overwritten and no slot is used up.
  if (const auto found = m.node_slots.find(n); found != m.node_slots.end()) return found->second;
  while (m.node_slots_used >= m.node_capacity)
    if (!grow_node_arrays(session)) return -1;
  m.node_slots.emplace(n, m.node_slots_used);
  return m.node_slots_used++;
}

}  // namespace

bool add_mesh_node(Session& session, int n, const Vec3& xyz, double value) {
  MandrelState& m = session.mandrel;
  if (n < 1) fatal_stop(session, " STOP add_mesh_node: INVALID NODE NUMBER");
  const int index = index_for_node(session, n);
  if (index < 0) {
    console_write_msg(session, 698);  // "memory allocation failed"
    return false;
  }
  // Must follow index_for_node: start_node_slots takes the old node_max as the extent of the slots
  // in use. Raised earlier to a number beyond the capacity, it would mark the whole array as used
  // and force needless growth.
  if (n > m.node_max) m.node_max = n;
  const std::size_t i = static_cast<std::size_t>(index);
  const int mode = session.program.display_mode;
  if (m.pay_transform_on == 1 && (mode == 4 || mode == 5)) {
    // The matrix is held by columns: the point (0, 1, 0) becomes (t[3], t[4], t[5]).
    const Mat3& t = m.pay_transform;
    for (int r = 0; r < 3; ++r)
      m.node_xyz[i][static_cast<std::size_t>(r)] = t[static_cast<std::size_t>(r)] * xyz[0] +
                                                   t[static_cast<std::size_t>(3 + r)] * xyz[1] +
                                                   t[static_cast<std::size_t>(6 + r)] * xyz[2];
  } else {
    m.node_xyz[i] = xyz;
  }
  m.node_value[i] = value;
  // Counts distinct nodes only, since direct_limit scales with this number.
  if (m.node_defined[i] == 0) ++m.nodes_stored;
  m.node_defined[i] = 1;
  return true;
}

void cross_product(Vec3& c, const Vec3& a, const Vec3& b) {
  // Computed in full before c is written, as c may share storage with a or b.
  const Vec3 r{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  c = r;
}

void reset_mesh_nodes(MandrelState& mandrel) {
  ++mandrel.mesh_version;
  mandrel.node_max = 0;
  mandrel.nodes_stored = 0;
  mandrel.node_slots.clear();
  mandrel.node_slots_used = 0;
  // Only the marks are cleared; the arrays keep their size, so node_capacity stays valid.
  std::fill(mandrel.node_defined.begin(), mandrel.node_defined.end(), std::uint8_t{0});
}

}  // namespace wyndra
