/*
 * Turns the centre line read from a mandrel file into a closed tube mesh. The rows land in MAN,
 * are expanded there if planar, and are copied out as points, whose tangents are checked before
 * any node is made. Points and tangents then give the stations, a frame at each point, the rings
 * of nodes and the elements joining them. MAN serves twice: the mesh build overwrites the rows
 * with the node pairs of the spine segments, so the points must be copied out before that.
 */
#include "mandrel/spine_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/angle_constants.h"
#include "base/edit_format.h"
#include "base/higher_layers.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "mandrel/list_reader.h"
#include "mandrel/point_database.h"
#include "mandrel/profile_geometry.h"

namespace wyndra {
namespace {

Vec3 sub(const Vec3& a, const Vec3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 add(const Vec3& a, const Vec3& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
double dot(const Vec3& a, const Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double norm(const Vec3& a) {
  return std::sqrt(dot(a, a));
}
Vec3 scaled(const Vec3& a, double f) {
  return {a[0] * f, a[1] * f, a[2] * f};
}

void write_int_line(Session& session, int value) {
  std::string line;
  if (const auto f = EditFormat::compile("(i0)")) (*f)(line, value);
  text_window_write(session, line);
}

// Reads the centre line (and for SPINE_MND the envelope). False on a read
// failure or a count that does not fit the tables.
bool read_spine_rows(Session& session, ListReader& list, bool planar, int rows) {
  MandrelState& m = session.mandrel;
  for (int i = 0; i < rows; ++i) {
    ProfileRow& row = m.MAN[static_cast<std::size_t>(i)];
    // Cleared first, as a SPINE_PTS row reads three values only: its z goes into extra_points and
    // fit_radius stays 0.
    row = ProfileRow{};
    const int s = planar ? list.read({row.x, row.r, row.extra_points, row.fit_radius})
                         : list.read({row.x, row.r, row.extra_points});
    if (s != kReadOk) return false;
  }
  if (!planar) return true;
  int count = 0;
  if (list.read({count}) != kReadOk) return true;  // no envelope part
  if (count > kMaxProfileRows) {
    warning_box_by_number(session, 69);  // "Too many Envelope points"
    return false;
  }
  if (count < 0) return false;
  for (int i = 0; i < count; ++i) {
    ProfileRow& row = m.envelope_profile[static_cast<std::size_t>(i)];
    if (list.read({row.x, row.r, row.extra_points, row.fit_radius}) != kReadOk) return false;
  }
  // Set only once every row has been read, so a failure part way leaves the 0 the caller put
  // there.
  m.envelope_count = count;
  return true;
}

// Expands a profile in place: its rows become the plain (X, R) points.
int expand_in_place(Session& session, std::array<ProfileRow, kProfileCapacity>& table, int count) {
  // Gathered apart because the table is also the source. Callers must go on with the returned
  // count, not the one they passed in.
  std::array<XrPoint, kMaxProfileRows> points{};
  int n = 0;
  expand_xr_arcs(session, 1, 0, table, count, points, n, kMaxProfileRows);
  table.fill(ProfileRow{});
  for (int i = 0; i < n; ++i)
    table[static_cast<std::size_t>(i)] = {points[static_cast<std::size_t>(i)].x,
                                          points[static_cast<std::size_t>(i)].r, 0.0f, 0.0f};
  return n;
}

// Unit tangents along the spine; false where the spine has no direction (a
// repeated point, or a full reversal).
bool spine_tangents(const std::vector<Vec3>& points, std::vector<Vec3>& tangents) {
  // Needs at least two points; with none, m - 1 would wrap round.
  const std::size_t m = points.size();
  std::vector<Vec3> steps(m - 1);
  for (std::size_t i = 0; i + 1 < m; ++i) {
    const Vec3 d = sub(points[i + 1], points[i]);
    const double length = norm(d);
    // Written as a negated test so that a NaN length is refused too.
    if (!(length > 0.0)) return false;
    steps[i] = scaled(d, 1.0 / length);
  }
  tangents.resize(m);
  tangents[0] = steps[0];
  tangents[m - 1] = steps[m - 2];
  for (std::size_t i = 1; i + 1 < m; ++i) {
    // The sum of two unit steps halves the bend between them: (1, 0, 0) then (0, 1, 0) gives
    // (0.707, 0.707, 0). It vanishes when the steps oppose each other, and then has no direction
    // to scale.
    const Vec3 sum = add(steps[i - 1], steps[i]);
    const double length = norm(sum);
    if (length < 1e-9) return false;
    tangents[i] = scaled(sum, 1.0 / length);
  }
  return true;
}

// The frame at a spine point: tangent t, unit side s square to it and
// level where it can be, and u = t x s, so that rings are circles square to
// the spine. A tangent along Z keeps the side of the point before it.
Mat3 spine_frame(const Vec3& t, const Vec3* previous_side) {
  Vec3 side;
  // Z x t is (-ty, tx, 0), hence level: for t along X the side is Y and up is Z. Its length falls
  // to 0 as t nears Z.
  cross_product(side, {0.0, 0.0, 1.0}, t);
  double length = norm(side);
  if (length < 1e-9) {
    const Vec3 reference = previous_side ? *previous_side : Vec3{0.0, 1.0, 0.0};
    // Taking out the part along t leaves the reference square to it. Keeping the previous side
    // stops the rings twisting against each other on a vertical run; a spine that starts vertical
    // takes Y.
    side = sub(reference, scaled(t, dot(reference, t)));
    length = norm(side);
  }
  side = scaled(side, 1.0 / length);
  Vec3 up;
  cross_product(up, t, side);
  return {t[0], t[1], t[2], side[0], side[1], side[2], up[0], up[1], up[2]};
}

// Warns by the angle between the two segments meeting at each inner point, giving the point's
// number from 1: message 771 above 30 degrees, 772 above 15 and up to 30. The mesh is built either
// way. The norms are not 0 here, as spine_tangents has refused repeated points.
void check_bends(Session& session, const std::vector<Vec3>& points) {
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    const Vec3 a = sub(points[i], points[i - 1]);
    const Vec3 b = sub(points[i + 1], points[i]);
    // Rounding can carry the cosine of a straight run just past 1, where acos gives NaN.
    const double c = std::clamp(dot(a, b) / (norm(a) * norm(b)), -1.0, 1.0);
    const double degrees = std::acos(c) * kDegreesPerRadian;
    if (degrees > 30.0) {
      console_write_msg(session, 771);
      write_int_line(session, static_cast<int>(i + 1));
    } else if (degrees > 15.0) {
      console_write_msg(session, 772);
      write_int_line(session, static_cast<int>(i + 1));
    }
  }
}

// Grows the node arrays but does not shrink them. Growing discards the old nodes, which suits
// build_tube as it starts the mesh afresh. The capacity is raised last, so a failed allocation is
// not counted as room.
bool make_room(MandrelState& m, int nodes) {
  if (m.node_capacity >= nodes) return true;
  try {
    m.node_xyz.assign(static_cast<std::size_t>(nodes), Vec3{});
    m.node_value.assign(static_cast<std::size_t>(nodes), 0.0);
    m.node_defined.assign(static_cast<std::size_t>(nodes), 0);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  m.node_capacity = nodes;
  return true;
}

// The elements rely on the node order: spine points 1 to count, then the rings along the spine.
// Each end has a second ring at 0.99 of the radius in the same plane, a narrow flat rim between
// cap and wall, so three points give five rings.
void build_tube(Session& session, const std::vector<Vec3>& points,
                const std::vector<Vec3>& tangents) {
  MandrelState& m = session.mandrel;
  const int count = static_cast<int>(points.size());
  reset_mesh_nodes(m);
  for (int i = 0; i < count; ++i)
    add_mesh_node(session, i + 1, points[static_cast<std::size_t>(i)], 0.0);
  for (int i = 0; i + 1 < count; ++i)
    m.MAN[static_cast<std::size_t>(i)] = {static_cast<float>(i + 1), static_cast<float>(i + 2),
                                          0.0f, 0.0f};

  check_bends(session, points);

  m.spine_stations.assign(static_cast<std::size_t>(count), 0.0);
  // Running length along the spine: points (0, 0, 0), (3, 4, 0), (3, 4, 5) have stations 0, 5 and
  // 10, and the last is the spine length.
  for (int i = 1; i < count; ++i)
    m.spine_stations[static_cast<std::size_t>(i)] =
        m.spine_stations[static_cast<std::size_t>(i - 1)] +
        norm(sub(points[static_cast<std::size_t>(i)], points[static_cast<std::size_t>(i - 1)]));
  console_write_msg(session, 687);  // "Spine length"
  std::string length;
  if (const auto f = EditFormat::compile("(F20.4)")) (*f)(length, m.spine_stations.back());
  text_window_write(session, length);

  m.spine_frames.assign(static_cast<std::size_t>(count), Mat3{});
  const double radius = m.spine_radius;
  int next = count;  // rings follow the spine points
  auto ring = [&](const Vec3& p, const Mat3& frame, double rho) {
    const Vec3 side{frame[3], frame[4], frame[5]};
    const Vec3 up{frame[6], frame[7], frame[8]};
    // Starts at up and turns towards side on each ring, so nodes with equal k line up along the
    // tube.
    for (int k = 0; k < kSpineRingNodes; ++k) {
      const double a = (static_cast<double>(k) / kSpineRingNodes) * kTwoPi;
      const Vec3 node = add(p, add(scaled(side, rho * std::sin(a)), scaled(up, rho * std::cos(a))));
      add_mesh_node(session, ++next, node, 0.0);
    }
  };
  for (int i = 0; i < count; ++i) {
    const Vec3 previous_side = i > 0 ? Vec3{m.spine_frames[static_cast<std::size_t>(i - 1)][3],
                                            m.spine_frames[static_cast<std::size_t>(i - 1)][4],
                                            m.spine_frames[static_cast<std::size_t>(i - 1)][5]}
                                     : Vec3{};
    const Mat3 frame =
        spine_frame(tangents[static_cast<std::size_t>(i)], i > 0 ? &previous_side : nullptr);
    m.spine_frames[static_cast<std::size_t>(i)] = frame;
    const Vec3& p = points[static_cast<std::size_t>(i)];
    if (i == 0) ring(p, frame, 0.99 * radius);
    ring(p, frame, radius);
    if (i == count - 1) ring(p, frame, 0.99 * radius);
  }

  const int rings = count + 2;
  m.NOPNT = m.IPTOT = m.node_max = count + kSpineRingNodes * rings;
  // With three spine points node(1, 1) is 4. k = kSpineRingNodes + 1 comes back to the ring's
  // first node, which closes it.
  auto node = [&](int r, int k) {  // ring r, node k, both from 1; k wraps
    return count + kSpineRingNodes * (r - 1) + (k - 1) % kSpineRingNodes + 1;
  };
  int e = 0;
  auto element = [&](std::array<int, 4> nodes) {
    m.element_nodes[static_cast<std::size_t>(e)] = nodes;
    m.element_property[static_cast<std::size_t>(e)] = 0;
    ++e;
  };
  // The node orders of caps and wall all turn their faces outwards. A fourth node of 0 marks a
  // triangle; the cap centres are the spine's end points, nodes 1 and count.
  for (int k = 1; k <= kSpineRingNodes; ++k) element({1, node(1, k), node(1, k + 1), 0});
  for (int r = 1; r < rings; ++r)
    for (int k = 1; k <= kSpineRingNodes; ++k)
      element({node(r, k + 1), node(r, k), node(r + 1, k), node(r + 1, k + 1)});
  for (int k = 1; k <= kSpineRingNodes; ++k)
    element({node(rings, k + 1), node(rings, k), count, 0});
  m.element_count = e;
  m.beam_count = count - 1;
}

}  // namespace

void read_spine_mandrel(Session& session, RecordReader& channel, int& status) {
  MandrelState& m = session.mandrel;
  ListReader list(channel);
  status = 0;
  auto fail = [&](int code) {
    status = code;
    warning_box_by_number(session, 55);  // "Error reading mandrel data"
  };

  std::string word;
  int s = list.read_word(word, 20);
  const bool planar = word.starts_with("SPINE_MND");
  if (s != kReadOk || (!planar && !word.starts_with("SPINE_PTS"))) return fail(-1);

  int rows = 0;
  if ((s = list.read({m.spine_radius})) != kReadOk) return fail(s);
  if ((s = list.read({rows})) != kReadOk) return fail(s);
  // No rows at all pass here; outside editing they are refused below for want of two points.
  if (rows < 0 || rows > kMaxProfileRows) return fail(-1);
  m.beam_count = rows;
  m.mesh_mandrel = 1;
  m.spine_mandrel = 1;
  m.NOPNT = rows;
  m.envelope_count = 0;
  if (!read_spine_rows(session, list, planar, rows)) return fail(-1);

  const bool editing = session.program.display_mode == 1;
  std::vector<Vec3> points;
  if (planar) {
    // Status stays 0 though no mesh has been built.
    if (editing) return;  // the X,R editor edits the centre line as a profile
    if (m.envelope_count > 0)
      m.envelope_count = expand_in_place(session, m.envelope_profile, m.envelope_count);
    m.beam_count = expand_in_place(session, m.MAN, rows);
    // beam_count is the number of expanded points here; build_tube lowers it to the number of
    // segments.
    for (int i = 0; i < m.beam_count; ++i)
      points.push_back(
          {m.MAN[static_cast<std::size_t>(i)].x, m.MAN[static_cast<std::size_t>(i)].r, 0.0});
  } else {
    if (editing) {
      // These fields hold z and an unused 0 after the reading, and a profile would take them for
      // its own settings.
      for (int i = 0; i < rows; ++i) {
        m.MAN[static_cast<std::size_t>(i)].extra_points = 0;
        m.MAN[static_cast<std::size_t>(i)].fit_radius = 0;
      }
      return;
    }
    for (int i = 0; i < rows; ++i) {
      const ProfileRow& row = m.MAN[static_cast<std::size_t>(i)];
      points.push_back({row.x, row.r, row.extra_points});
    }
  }

  // A tube needs a length, a direction at every point and a radius.
  std::vector<Vec3> tangents;
  // The size test must come first, as spine_tangents cannot take fewer than two points.
  if (points.size() < 2 || !spine_tangents(points, tangents) || !(m.spine_radius > 0.0))
    return fail(-1);
  const int count = static_cast<int>(points.size());
  // The tube uses (kSpineRingNodes + 1) * count + 2 * kSpineRingNodes nodes; the 200 covers the
  // two extra end rings for up to 100 nodes a ring.
  if (!make_room(m, (kSpineRingNodes + 1) * count + 200)) return fail(-1);
  build_tube(session, points, tangents);
  draw_mandrel_outline(session);
}

}  // namespace wyndra
